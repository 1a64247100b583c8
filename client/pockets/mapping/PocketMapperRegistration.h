// Registers the pocket mapper's factory with the processes' mapper registry, its two face-set
// entries for the feature grouper's re-mapping passes, and the pocket pipeline's virtual blind and
// profiler stages that its runs use.
#pragma once

class CMfgModuleMapper;
struct CMfgMapperRequest;

// A new pocket mapper for the process of the request (null without one), with the process's
// "Include Filleted Pockets" selection as its filleted-pocket mode.
CMfgModuleMapper* CreatePocketMapperForProcess(const CMfgMapperRequest& request);
void RegisterPocketMappers();
