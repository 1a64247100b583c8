// Registers the pattern mapper's factory with the processes' mapper registry.
#pragma once

class CMfgModuleMapper;
struct CMfgMapperRequest;

CMfgModuleMapper* CreatePatternMapperForProcess(const CMfgMapperRequest& request);
void RegisterPatternMappers();
