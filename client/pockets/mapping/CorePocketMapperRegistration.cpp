#include "pockets/mapping/CorePocketMapperRegistration.h"

#include "pockets/mapping/CMfgCorePocketMapper.h"
#include "pockets/mapping/CMfgMcVolMapper.h"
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

void RegisterCorePocketMappers() {
    RegisterMapperFactory(CMfgMapperKind::CorePocket, &CreateCorePocketMapperForProcess);
    RegisterMapperFactory(CMfgMapperKind::McVolume, &CreateMcVolumeMapperForProcess);
}
