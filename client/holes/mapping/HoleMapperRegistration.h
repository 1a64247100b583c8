// Makes the hole mappers known to the recognition processes. The processes stand below this
// module and cannot create the hole mapper themselves; they ask the family-mapper registry
// (process/CMfgMapperRegistry.h), which this call fills. Whatever starts the recognition library
// calls it once before the first run; calling it again changes nothing.
#pragma once

struct CMfgMapperRequest;
class CMfgModuleMapper;

void RegisterHoleMappers();

// The hole family's factory: a CMfgHoleMapper whose switches follow the asking process (holes and
// compound-hole flags; no suppression when no pocket family follows or no later mapper is registered
// to take the suppressed body); in the structural-feature
// mode the switches keep their defaults. Null without a process.
CMfgModuleMapper* CreateHoleMapperForProcess(const CMfgMapperRequest& request);
