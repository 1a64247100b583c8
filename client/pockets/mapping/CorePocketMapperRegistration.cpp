#include "pockets/mapping/CorePocketMapperRegistration.h"

#include "pockets/mapping/CMfgCorePocketMapper.h"
#include "pockets/mapping/CMfgMcVolMapper.h"
#include "pockets/mapping/CMfgStructuralFeatMapper.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgProcess.h"

CMfgModuleMapper* CreateCorePocketMapperForProcess(const CMfgMapperRequest& request) {
    if (!request.process) return nullptr;
    auto* mapper = new CMfgCorePocketMapper;
    mapper->SetFilletedFeatures(request.process->GetIncludeFilletedPockets());
    return mapper;
}

CMfgModuleMapper* CreateMcVolumeMapperForProcess(const CMfgMapperRequest& request) {
    if (!request.process) return nullptr;
    return new CMfgMcVolMapper;
}

CMfgModuleMapper* CreateStructuralMapperForProcess(const CMfgMapperRequest& request) {
    if (!request.process) return nullptr;
    return new CMfgStructuralFeatMapper;
}

void RegisterCorePocketMappers() {
    RegisterMapperFactory(CMfgMapperKind::CorePocket, &CreateCorePocketMapperForProcess);
    RegisterMapperFactory(CMfgMapperKind::McVolume, &CreateMcVolumeMapperForProcess);
    RegisterMapperFactory(CMfgMapperKind::StructuralFeature, &CreateStructuralMapperForProcess);
}
