/*
 * Supplies the factory that hands out a new pattern mapper for a request with a process, and null
 * for one without.
 */
#include "patterns/PatternMapperRegistration.h"

#include "patterns/CMfgPatternFeatureMapper.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"

CMfgModuleMapper* CreatePatternMapperForProcess(const CMfgMapperRequest& request) {
    if (!request.process) return nullptr;
    return new CMfgPatternFeatureMapper;
}

void RegisterPatternMappers() { RegisterMapperFactory(CMfgMapperKind::Pattern, &CreatePatternMapperForProcess); }
