// Registers the factories of the core pocket, machining-volume and structural feature mappers with
// the processes' mapper registry.
#pragma once

class CMfgModuleMapper;
struct CMfgMapperRequest;

// A new core pocket mapper for the process of the request (null without one), with the process's
// "Include Filleted Pockets" selection as its filleted-features flag.
CMfgModuleMapper* CreateCorePocketMapperForProcess(const CMfgMapperRequest& request);
// A new machining-volume mapper for the process of the request (null without one).
CMfgModuleMapper* CreateMcVolumeMapperForProcess(const CMfgMapperRequest& request);
// A new structural feature mapper for the process of the request (null without one).
CMfgModuleMapper* CreateStructuralMapperForProcess(const CMfgMapperRequest& request);
void RegisterCorePocketMappers();
