// Makes the sweep mapper known to the recognition processes. The processes stand below this module
// and cannot create the sweep mapper themselves; they ask the family-mapper registry
// (process/CMfgMapperRegistry.h), which this call fills. Whatever starts the recognition library
// calls it once before the first run; calling it again changes nothing.
#pragma once

struct CMfgMapperRequest;
class CMfgModuleMapper;

void RegisterSweepMappers();

// The sweep family's factory: a CMfgSweepMapper with the request's picked faces and end face. Null
// without a process.
CMfgModuleMapper* CreateSweepMapperForProcess(const CMfgMapperRequest& request);
