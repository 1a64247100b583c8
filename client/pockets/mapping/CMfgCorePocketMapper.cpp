#include "pockets/mapping/CMfgCorePocketMapper.h"

#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/QVOutcome.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/control/driver/RecognitionDriver.h"
#include "holes/HoleEntryPoints.h"
#include "kerdepen/API/FeatureTree.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgProcess.h"

namespace {

// One core pocket run at a time: its mapping context and the face map of its result body.
CMfgMappingContext* g_aqvMappingContext = nullptr;
AQVOrderedMap<int, int> g_aqvRecognitionFaceMap;

int ReportCorePocketProgress(int code, double percent) {
    CMfgProgressRecord record(code, new CMfgCallBackInfo);
    record.GetInfo()->SetProgress(percent);
    const int answer = aqv_invoke_progress_callback(&record);
    record.DeleteInfo();
    return answer;
}

// Tells the application that the run found nothing because the recognizer did not run, as a
// failure record with the reason in words (the feature-model manager keeps it among its messages).
void ReportCorePocketNotRun() {
    QVOutcome notice(CodeOf(QV_BASE_CATEGORY, "QV_FAILED"),
                     new QVTextErrorInfo(kCorePocketNotRunText));
    (void)aqv_notify_application(notice.GetCode(), &notice);
}

// Tells the application that the recognizer ran and extracted nothing.
void ReportCorePocketNothingFound() {
    QVOutcome notice(CodeOf(QV_BASE_CATEGORY, "QV_FAILED"), new QVTextErrorInfo(kCorePocketNothingFoundText));
    (void)aqv_notify_application(notice.GetCode(), &notice);
}

// The mapper whose recognizer runs: the recognizer's post-recognition notice reaches it.
CMfgCorePocketMapper* g_runningCoreMapper = nullptr;

int RelayPostRecognition(int* body) {
    return g_runningCoreMapper ? g_runningCoreMapper->OnPostRecognition(body) : 0;
}

void DeleteCoreBodyIfAny(int tag) {
    if (tag != 0 && MDLIsEntity(tag)) QVBody(tag).DeleteBody();
}

} // namespace

int CorePocketTypeCode(int shapeKind, int endKind, int protrusion) {
    if (endKind == 1) return 0;
    if (protrusion == 1) return 8;
    switch (shapeKind) {
    case 1:
    case 5:
    case 9:
        return 4;
    case 2:
    case 3:
    case 6:
    case 7:
        return 6;
    default:
        return 0;
    }
}

int CorePocketEndType(int endKind) {
    switch (endKind) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

int CorePocketVolumeType(int protrusion) {
    if (protrusion == 0) return 1;
    if (protrusion == 1) return 2;
    return 0;
}

CMfgCorePocketMapper::CMfgCorePocketMapper() {
    g_aqvMappingContext = nullptr;
    (void)aqv_cfl_initialize();
}

CMfgCorePocketMapper::~CMfgCorePocketMapper() {
    aqv_delete_feature_tree(m_tree);
    m_tree = nullptr;
    if (g_runningCoreMapper == this) g_runningCoreMapper = nullptr;
    (void)aqv_cfl_terminate();
    g_aqvRecognitionFaceMap.RemoveAll();
    g_aqvMappingContext = nullptr;
}

const AQVOrderedMap<int, int>& CMfgCorePocketMapper::GetRecognitionFaceMap() const { return g_aqvRecognitionFaceMap; }

void CMfgCorePocketMapper::ApplyRecognitionControls(const CMfgRecognitionOptions& options) {
    GeneralRecognitionOptions general;
    options.GetMillOptions(general);
    aqv_set_control_state(AQV_CTRL_AllowCornerProtrusion, general.GetCornerProtrusion() != 0 ? 1 : 0);
    aqv_set_control_state(AQV_CTRL_FilletedFeature, m_filletedFeatures);
    aqv_set_control_state(AQV_CTRL_AllowRemoveRedundantTopology, 0);
    aqv_set_control_state(AQV_CTRL_ClosedContourCheck, 1);
    aqv_set_control_state(AQV_CTRL_FeatureSubTypePreference, 1);
    aqv_set_control_state(AQV_CTRL_BlindType, 1);
    aqv_set_control_state(AQV_CTRL_ThroughType, 1);
    aqv_set_control_state(AQV_CTRL_DoubleBlindType, 0);
    aqv_set_control_state(AQV_CTRL_MultiChainCsfCheck, 0);
    m_filterWithoutProfile = general.GetFilterPocketWithoutProfile();
    aqv_set_control_state(AQV_CTRL_EstimateFeatures, 1);
}

int CMfgCorePocketMapper::OnPostRecognition(int* body) {
    if (!body || !g_aqvMappingContext) return 0;
    const CMfgFaceMap context = g_aqvMappingContext->GetFaceMap();
    AQVOrderedMap<int, int> mapped;
    QVTagList faces;
    QVBody(*body).GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace link = GetPartLinkOfFace(QVFace(faces[i]));
        int target = 0;
        if (!link.IsNull() && context.Lookup(link.GetTag(), target)) mapped.SetAt(faces[i], target);
    }
    if (faces.GetCount() == 0) return 0;
    g_aqvRecognitionFaceMap = mapped;
    return 1;
}

int CMfgCorePocketMapper::RecognizeFeatures(int body, const AQVList<int>* faces, int switches, int& resultBody,
                                            int& shapes) {
    resultBody = 0;
    shapes = 0;
    // The core's extraction runs only when the process asks for it.
    CMfgProcess* process = faces ? m_localProcess : m_automaticProcess;
    if (!process || process->GetRecognizeCorePockets() != 1) return 0;
    aqv_delete_feature_tree(m_tree);
    m_tree = nullptr;
    m_copyFaces.RemoveAll();
    AQVList<int> selection;
    const bool local = faces != nullptr || m_excludeHoleFaces != 0;
    if (faces) {
        selection = *faces;
    } else if (m_excludeHoleFaces) {
        const AQVList<int> holes = CollectHoleFaces(body);
        QVTagList all;
        QVBody(body).GetAllFaces(all);
        for (int i = 0; i < all.GetCount(); ++i)
            if (!holes.Find(all[i])) selection.Add(all[i]);
    }
    int treeBody = 0;
    g_runningCoreMapper = this;
    SetAqvPostRecognitionHook(&RelayPostRecognition);
    shapes = local ? aqv_create_local_feature_tree(body, &selection, &treeBody, &m_tree, switches, switches)
                   : aqv_create_feature_tree(body, &treeBody, &m_tree);
    SetAqvPostRecognitionHook(nullptr);
    g_runningCoreMapper = nullptr;
    if (!m_tree) {
        shapes = 0;
        return 1;
    }
    // The next mapper works on a copy of the result body; the face map follows the copy, whose
    // faces come in the same order.
    const QVBody copy = QVBody(m_tree->body).Copy();
    resultBody = copy.GetTag();
    QVTagList from, to;
    QVBody(m_tree->body).GetAllFaces(from);
    if (resultBody != 0) copy.GetAllFaces(to);
    for (int i = 0; i < from.GetCount() && i < to.GetCount(); ++i) m_copyFaces.SetAt(from[i], to[i]);
    return 1;
}

AQVList<int> CMfgCorePocketMapper::CollectHoleFaces(int body) {
    AQVList<int> faces;
    AQVList<QVHoleFeature*> holes;
    (void)aqv_recognize_holes(body, &holes, nullptr);
    for (int i = 0; i < holes.GetCount(); ++i) {
        if (!holes[i]) continue;
        AQVList<int> own;
        holes[i]->GetAllFaces(own, 0);
        faces.AddAllUnique(own);
    }
    (void)aqv_delete_hole_features(&holes);
    return faces;
}

int CMfgCorePocketMapper::Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) {
    if (!context || !m_automaticProcess) return 0;
    return Run(nullptr, workBody, features, outBody, context);
}

int CMfgCorePocketMapper::MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                                   CMfgMappingContext* context) {
    if (!context || !m_localProcess) return 0;
    m_local = 1;
    return Run(&faces, workBody, features, outBody, context);
}

int CMfgCorePocketMapper::Run(AQVList<int>* faces, int* workBody, CMfgPtrList& features, int* outBody,
                              CMfgMappingContext* context) {
    const int body = workBody ? *workBody : 0;
    CMfgFaceMap local = context->GetFaceMap();
    g_aqvMappingContext = context;
    if (outBody) *outBody = body;
    // No body: nothing was recognized, which is no result.
    if (body == 0) return 0;

    CMfgProcess* process = faces ? m_localProcess : m_automaticProcess;
    CMfgRecognitionOptions options;
    process->GetOptions(options);
    ApplyRecognitionControls(options);

    // A stop at the first question ends the run with no result; the body stays as it was.
    if (ReportCorePocketProgress(kCorePocketProgressStart, 0.0) == 0) return 0;

    int resultBody = 0, shapes = 0, ran = 0;
    g_aqvRecognitionFaceMap.RemoveAll();
    try {
        if (faces) {
            const int mode = GetLocalMode();
            const int switches = mode == 1 || mode == 2 ? 1 : 0;
            ran = RecognizeFeatures(body, faces, switches, resultBody, shapes);
        } else {
            ran = RecognizeFeatures(body, nullptr, 0, resultBody, shapes);
        }
    } catch (...) {
        ran = 0;
    }
    (void)ReportCorePocketProgress(kCorePocketProgressEnd, 100.0);
    if (!ran) {
        // A failed recognizer hands nothing on: its result body goes, and the application learns
        // that the run found nothing and why.
        if (resultBody != body) DeleteCoreBodyIfAny(resultBody);
        ReportCorePocketNotRun();
        return 0;
    }
    if (shapes == 0) {
        // Nothing extracted is no result either, and is said so.
        if (resultBody != body) DeleteCoreBodyIfAny(resultBody);
        ReportCorePocketNothingFound();
        return 0;
    }
    MapFeatureTree();
    // The recognizer's face map is keyed by the faces of its result body; the next mapper works on
    // the copy.
    if (!m_copyFaces.IsEmpty()) {
        AQVOrderedMap<int, int> rekeyed;
        auto pos = g_aqvRecognitionFaceMap.GetStartPosition();
        while (pos) {
            int from = 0, to = 0, copied = 0;
            g_aqvRecognitionFaceMap.GetNextAssoc(pos, from, to);
            if (m_copyFaces.Lookup(from, copied)) rekeyed.SetAt(copied, to);
        }
        g_aqvRecognitionFaceMap = rekeyed;
    }

    // The result body is handed on as the working body of the next mapper; the faces of the
    // created features are translated to the part through the context's map, and the context's
    // map is keyed by the result body's faces from then on.
    if (resultBody != 0 && resultBody != body) {
        if (outBody) {
            *outBody = resultBody;
        } else {
            DeleteCoreBodyIfAny(resultBody);
            resultBody = 0;
        }
    }
    if (!m_features.IsEmpty()) context->TranslateFeatureList(local, m_features);
    if (resultBody != 0 && resultBody != body) context->SetFaceMap(g_aqvRecognitionFaceMap);
    features.AddTailList(&m_features);
    m_features.RemoveAll();
    return 1;
}
