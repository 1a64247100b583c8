// Registers the generic milling mapper's factory with the processes' mapper registry. The processes
// ask for the mapper only when generic milling is switched on for their run.
#pragma once

class CMfgModuleMapper;
struct CMfgMapperRequest;

// A new generic milling mapper for the process of the request (null without one).
CMfgModuleMapper* CreateGenericMillingMapperForProcess(const CMfgMapperRequest& request);
void RegisterGenericMillingMappers();
