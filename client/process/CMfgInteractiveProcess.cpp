#include "process/CMfgInteractiveProcess.h"

#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgModuleMapper.h"
#include "process/RecognitionLibrary.h"

CMfgInteractiveProcess::~CMfgInteractiveProcess() { found.RemoveAll(); }

CMfgModuleMapper* CMfgInteractiveProcess::CreateSweepMapper(const AQVList<int>& shell, int end) {
    // The sweep mapper stands above the processes: the registry makes it.
    CMfgMapperRequest request{CMfgMapperKind::Sweep};
    request.process = this;
    request.pickedFaces = &shell;
    request.endFace = end;
    return CreateRegisteredMapper(request);
}

int CMfgInteractiveProcess::AddSweepMapper(const CMfgFaceMap& referenceToWorking) {
    CMfgMappingContext scratch;
    AQVList<int> shell, end;
    scratch.MapFaceTags(referenceToWorking, shellFaces, shell, 0);
    AQVList<int> given;
    if (endFace) given.Append(endFace);
    scratch.MapFaceTags(referenceToWorking, given, end, 0);
    std::unique_ptr<CMfgModuleMapper> mapper(CreateSweepMapper(shell, end.GetCount() > 0 ? end[0] : 0));
    if (!mapper) return 0;
    mappers.push_back(std::move(mapper));
    return 1;
}

int CMfgInteractiveProcess::Run(int* workBody, CMfgPtrList& features, int* referenceBody) {
    int reference = referenceBody ? *referenceBody : 0;
    int working = workBody ? *workBody : 0;
    aqv_begin_body_recognition(reference, "TRXL-AQV");
    CMfgRecognitionOptions run;
    GetOptions(run);
    CMfgMappingContext context(reference);
    context.SetFaceMap(context.BuildFaceMap(&working, &reference));
    if (sweepRequested) AddSweepMapper(context.BuildFaceMap(&reference, &working));
    AQVList<int> current;
    context.TranslateFaceList(&reference, &working, shellFaces, current);
    for (const std::unique_ptr<CMfgModuleMapper>& mapper : mappers) {
        mapper->SetInteractiveProcess(this);
        int body = working;
        int outBody = 0;
        CMfgPtrList made;
        mapper->MapLocal(current, &body, made, &outBody, &context);
        found.AddTailList(&made);
        features.AddTailList(&made);
    }
    mappers.clear();
    aqv_end_body_recognition(reference);
    return features.GetCount();
}
