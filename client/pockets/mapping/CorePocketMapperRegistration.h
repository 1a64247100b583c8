// Registers the factories of the core pocket and machining-volume mappers with the processes' mapper
// registry (the structural feature mapper, which stands above the pocket road, registers with them
// through RegisterStructuralFeatureMappers).
#pragma once

class CMfgModuleMapper;
struct CMfgMapperRequest;

// A new core pocket mapper for the process of the request (null without one), with the process's
// "Include Filleted Pockets" selection as its filleted-features flag and, for an automatic process,
// the hole faces left out when the run does not recognize holes.
CMfgModuleMapper* CreateCorePocketMapperForProcess(const CMfgMapperRequest& request);
// A new machining-volume mapper for the automatic process of the request (null without one), in slab
// mode when the process asks for machining-volume slabs.
CMfgModuleMapper* CreateMcVolumeMapperForProcess(const CMfgMapperRequest& request);
void RegisterCorePocketMappers();
