// Registers the factory of the structural feature mapper with the processes' mapper registry.
#pragma once

class CMfgModuleMapper;
struct CMfgMapperRequest;

// A new structural feature mapper for the process of the request (null without one).
CMfgModuleMapper* CreateStructuralMapperForProcess(const CMfgMapperRequest& request);
// The core pocket and machining-volume mappers (RegisterCorePocketMappers) and the structural
// feature mapper.
void RegisterStructuralFeatureMappers();
