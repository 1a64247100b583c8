#include "pockets/mapping/PocketMapperRegistration.h"

#include "pockets/blind/McVirtualBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgProcess.h"

CMfgModuleMapper* CreatePocketMapperForProcess(const CMfgMapperRequest& request) {
    if (!request.process)
        return nullptr;
    auto* mapper = new CMfgMcPocketMapper;
    mapper->SetFilletedPocketMode(request.process->GetIncludeFilletedPockets());
    CMfgRecognitionOptions options;
    request.process->GetOptions(options);
    GeneralRecognitionOptions mill;
    options.GetMillOptions(mill);
    mapper->SetSheetReviewSwitch(mill.GetOpenCliffSlotProfile());
    return mapper;
}

void RegisterPocketMappers() {
    RegisterMapperFactory(CMfgMapperKind::McPocket, &CreatePocketMapperForProcess);
    // The pipeline stages the mapper's runs rely on: pockets rimmed by blends all round, and the
    // profile sheets of the clusters.
    RegisterMcVirtualBlindPocketRecognizer();
    RegisterMcPocketProfilerStage();
}
