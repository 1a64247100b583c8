#include "pockets/mapping/PocketMapperRegistration.h"

#include "pockets/blind/McVirtualBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgProcess.h"
#include "process/GroupingMapperRegistration.h"

namespace {

// The grouping passes' face-set entries: a pocket mapper without process links for the one call,
// run with a copy of the caller's options.
int MapPocketFaces(AQVList<int>& faces, int body, CMfgPtrList& out, CMfgMappingContext& context,
                   const CMfgRecognitionOptions& options) {
    CMfgMcPocketMapper mapper;
    int work = body, outBody = 0;
    return mapper.MapFacesWithOptions(faces, &work, out, &outBody, &context, options);
}

int MapPocketFaceList(AQVList<int>& faces, int body, CMfgPtrList& out, CMfgMappingContext& context,
                      const CMfgRecognitionOptions& options, int through, int second) {
    CMfgMcPocketMapper mapper;
    int work = body, outBody = 0;
    return mapper.MapFacesWithStepOptions(faces, &work, out, &outBody, &context, options, through, second);
}

} // namespace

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
    // The feature grouper's C-axis regrouping and stepped pocket re-mapping map chosen faces.
    CMfgPocketFaceMapping faceMapping;
    faceMapping.mapFaces = &MapPocketFaces;
    faceMapping.mapFaceList = &MapPocketFaceList;
    RegisterPocketFaceMapping(faceMapping);
    // The pipeline stages the mapper's runs rely on: pockets rimmed by blends all round, and the
    // profile sheets of the clusters.
    RegisterMcVirtualBlindPocketRecognizer();
    RegisterMcPocketProfilerStage();
}
