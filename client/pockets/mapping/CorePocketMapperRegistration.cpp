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
    // An automatic run that does not recognize holes keeps the hole faces out of the pockets; the
    // local run sets the filleted-features flag only.
    if (request.process->GetProcessType() == 0)
        mapper->SetExcludeHoleFaces(request.process->GetRecognizeHoles() == 0 ? 1 : 0);
    return mapper;
}

CMfgModuleMapper* CreateMcVolumeMapperForProcess(const CMfgMapperRequest& request) {
    auto* automatic = dynamic_cast<CMfgAutomaticProcess*>(request.process);
    if (!automatic) return nullptr;
    auto* mapper = new CMfgMcVolMapper;
    mapper->SetSlabMode(automatic->GetRecognizeMcVolumeSlabs());
    return mapper;
}

void RegisterCorePocketMappers() {
    RegisterMapperFactory(CMfgMapperKind::CorePocket, &CreateCorePocketMapperForProcess);
    RegisterMapperFactory(CMfgMapperKind::McVolume, &CreateMcVolumeMapperForProcess);
}
