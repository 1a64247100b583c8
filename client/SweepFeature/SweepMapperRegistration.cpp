#include "SweepFeature/SweepMapperRegistration.h"

#include "SweepFeature/CMfgSweepMapper.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"

CMfgModuleMapper* CreateSweepMapperForProcess(const CMfgMapperRequest& request) {
    if (!request.process) return nullptr;
    auto* mapper = new CMfgSweepMapper;
    if (request.pickedFaces) mapper->SetPickedFaces(*request.pickedFaces);
    mapper->SetEndFace(request.endFace);
    return mapper;
}

void RegisterSweepMappers() { RegisterMapperFactory(CMfgMapperKind::Sweep, &CreateSweepMapperForProcess); }
