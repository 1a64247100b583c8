/*
 * Registers the core pocket mappers first, then a factory that builds a new structural feature
 * mapper per request; the request's process is only tested for null, not handed to the mapper.
 */
#include "genmill/structural/StructuralMapperRegistration.h"

#include "genmill/structural/CMfgStructuralFeatMapper.h"
#include "pockets/mapping/CorePocketMapperRegistration.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgProcess.h"

CMfgModuleMapper* CreateStructuralMapperForProcess(const CMfgMapperRequest& request) {
    if (!request.process) return nullptr;
    return new CMfgStructuralFeatMapper;
}

void RegisterStructuralFeatureMappers() {
    RegisterCorePocketMappers();
    RegisterMapperFactory(CMfgMapperKind::StructuralFeature, &CreateStructuralMapperForProcess);
}
