#include "holes/mapping/HoleMapperRegistration.h"

#include "holes/mapping/CMfgHoleMapper.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgProcess.h"

CMfgModuleMapper* CreateHoleMapperForProcess(const CMfgMapperRequest& request) {
    if (!request.process) return nullptr;
    auto* mapper = new CMfgHoleMapper;
    if (request.structuralMode == 0) {
        CMfgProcess* process = request.process;
        mapper->SetMapCompoundHoles(process->GetRecognizeCompoundHoles());
        mapper->SetMapSimpleHoles(process->GetRecognizeHoles());
        if (process->GetRecognizePockets() != 1 && process->GetIncludeFilletedPockets() != 1)
            mapper->SetSuppressHoles(0);
    }
    return mapper;
}

void RegisterHoleMappers() { RegisterMapperFactory(CMfgMapperKind::Hole, &CreateHoleMapperForProcess); }
