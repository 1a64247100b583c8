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
    // The holes are suppressed for the mappers after this one: without one that takes the body, not at all.
    if (!request.suppressedBodyTaken) mapper->SetSuppressHoles(0);
    return mapper;
}

void RegisterHoleMappers() { RegisterMapperFactory(CMfgMapperKind::Hole, &CreateHoleMapperForProcess); }
