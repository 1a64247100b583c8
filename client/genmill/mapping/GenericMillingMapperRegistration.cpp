/*
 * Hands the mapper registry a factory function for the generic milling mapper; each request that
 * carries a process gets a new mapper, or null when memory runs out.
 */
#include "genmill/mapping/GenericMillingMapperRegistration.h"

#include <new>

#include "genmill/mapping/CMfgGenericMillingFeatureMapper.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"

CMfgModuleMapper* CreateGenericMillingMapperForProcess(const CMfgMapperRequest& request) {
    if (!request.process) return nullptr;
    return new (std::nothrow) CMfgGenericMillingFeatureMapper;
}

void RegisterGenericMillingMappers() {
    RegisterMapperFactory(CMfgMapperKind::GenericMilling, &CreateGenericMillingMapperForProcess);
}
