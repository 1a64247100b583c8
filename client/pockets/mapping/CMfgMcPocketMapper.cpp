#include "pockets/mapping/CMfgMcPocketMapper.h"

#include <optional>
#include <vector>

#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "geometry/QVUnitVector.h"
#include "parameterizers/QVSweepParameterizer.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/model/McPocketModuleLists.h"
#include "pockets/model/McPocketPartBox.h"
#include "pockets/pipeline/McPocketSecondGeneration.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgProcess.h"

namespace {

// Sends one progress event with a fresh percentage; the application's answer.
int ReportPocketProgress(int code, double percent) {
    CMfgProgressRecord record(code, new CMfgCallBackInfo);
    record.GetInfo()->SetProgress(percent);
    const int answer = aqv_invoke_progress_callback(&record);
    record.DeleteInfo();
    return answer;
}

// Deletes every feature of the list (each once) and empties it.
void DeleteFeatureList(CMfgPtrList& features) {
    AQVList<CMfgFeature*> unique;
    for (auto pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (feature)
            unique.AddUnique(feature);
    }
    features.RemoveAll();
    for (int i = 0; i < unique.GetCount(); ++i)
        delete unique[i];
}

} // namespace

CMfgMcPocketMapper::CMfgMcPocketMapper() {
    // The statuses are dropped: a failed start leaves the mapper usable without those definitions.
    aqv_mcpocket_initialize();
    aqv_cfl_initialize();
    slotAlternativesSwitch = 1;
    stepPassSwitch = 1;
    mappingContext = nullptr;
    sheetReviewSwitch = 0;
}

CMfgMcPocketMapper::~CMfgMcPocketMapper() {
    aqv_cfl_terminate();
    aqv_mcpocket_terminate(lastBodyTag);
    ReleaseRecordMap();
    mappingContext = nullptr;
    // The blind recognizer's merged-pocket marks are keyed by feature id; ids of a later run must
    // not find this run's marks.
    g_mergedPocketIds.RemoveAll();
    // The shared recognition caches are emptied by the base.
}

void CMfgMcPocketMapper::ReleaseRecordMap() {
    AQVList<CMfgMcPocketInfo*> records;
    auto pos = recordMap.GetStartPosition();
    while (pos) {
        CMfgFeature* feature = nullptr;
        CMfgMcPocketInfo* record = nullptr;
        recordMap.GetNextAssoc(pos, feature, record);
        if (record)
            records.AddUnique(record);
    }
    recordMap.RemoveAll();
    replacementMap.RemoveAll();
    for (int i = 0; i < records.GetCount(); ++i)
        delete records[i];
}

void CMfgMcPocketMapper::StoreRunSettings(const McPocketRecognitionSettings& settings, CMfgProcess* process) {
    runSettings = settings;
    runSettings.SetHoleCheck(process ? process->GetRecognizeHoles() : 0);
}

int CMfgMcPocketMapper::Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) {
    return RunEntry(McPocketMappingEntry::Body, nullptr, workBody, features, outBody, context, nullptr, 0, 0);
}

int CMfgMcPocketMapper::MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                                 CMfgMappingContext* context) {
    return RunEntry(McPocketMappingEntry::Local, &faces, workBody, features, outBody, context, nullptr, 0, 0);
}

int CMfgMcPocketMapper::MapFacesWithOptions(AQVList<int>& faces, int* workBody, CMfgPtrList& features,
                                            int* outBody, CMfgMappingContext* context,
                                            CMfgRecognitionOptions options) {
    return RunEntry(McPocketMappingEntry::Faces, &faces, workBody, features, outBody, context, &options, 0,
                    0);
}

int CMfgMcPocketMapper::MapFacesWithStepOptions(AQVList<int>& faces, int* workBody, CMfgPtrList& features,
                                                int* outBody, CMfgMappingContext* context,
                                                CMfgRecognitionOptions options, int stepA, int stepB) {
    return RunEntry(McPocketMappingEntry::StepFaces, &faces, workBody, features, outBody, context, &options,
                    stepA, stepB);
}

int CMfgMcPocketMapper::FillRunSettings(McPocketMappingEntry entry, const CMfgRecognitionOptions& options,
                                        int stepA, int stepB, McPocketRecognitionSettings& settings,
                                        QVVector& direction) const {
    const bool body = entry == McPocketMappingEntry::Body;
    const bool local = entry == McPocketMappingEntry::Local;
    const bool faces = entry == McPocketMappingEntry::Faces;
    const bool step = entry == McPocketMappingEntry::StepFaces;
    GeneralRecognitionOptions mill;
    options.GetMillOptions(mill);
    HoleRecognitionOptions hole;
    options.GetHoleOptions(hole);

    settings = McPocketRecognitionSettings();
    // The face entries always recognize the blends (they switch the filleted-pocket mode on).
    settings.SetRecognizeBlends((faces || step || filletedPocketMode != 0) ? 1 : 0);
    if (body) {
        const int overhangs = options.GetOverhangsAndMultilevelThroughPockets() == 1 ? 1 : 0;
        settings.SetMultilevelBlind(overhangs);
        settings.SetMultilevelThrough(overhangs);
    }
    if (faces)
        settings.SetCAxisFeatures(options.GetRecognizeCAxisFeatures() != 0 ? 1 : 0);
    if (step) {
        const int k = mill.GetSteppedPocketAsIsland();
        if (k != 0) {
            settings.SetSteppedPocketAsIsland(k);
            if (stepA != 0)
                settings.SetSteppedPocketFlag2(stepA);
            if (stepB != 0)
                settings.SetSteppedPocketFlag3(stepB);
        }
        settings.SetAngleTolerance(0.0);
    }
    // At most 20 preferred directions are passed on; none leaves the settings without an array.
    const int count = mill.GetPreferredDirectionCount();
    if (count > 0) {
        std::vector<double> all(3 * static_cast<size_t>(count));
        mill.GetPreferredDirections(all.data());
        settings.SetPreferredDirections(count < 20 ? count : 20, all.data());
    }
    settings.SetIgnoreOtherClueDirections(mill.GetIgnoreOtherClueDirections());
    settings.SetGenericProtrusions(mill.GetGenericProtrusions());
    if (!body)
        settings.SetMillTurnFlats(mill.GetMillTurnFlats());
    if (body || local) {
        settings.SetProfileMerging(mill.GetProfileMerging());
        settings.SetNonUniformDraftAngle(mill.GetNonUniformDraftAngle());
        settings.SetFastRecognition(mill.GetFastRecognitionActive());
    }
    if (!body) {
        double axis[3] = {0.0, 0.0, 0.0};
        double point[3] = {0.0, 0.0, 0.0};
        mill.GetMillTurnAxis(axis, point);
        if (axis[0] != 0.0 || axis[1] != 0.0 || axis[2] != 0.0)
            settings.SetTurnAxis(QVVector(axis[0], axis[1], axis[2]), QVVector(point[0], point[1], point[2]));
    }
    settings.SetBodyOrientation(m_bodySense);
    settings.SetHoleCheck(1);
    settings.SetHoleUpperLimitDiameter(hole.GetUpperLimitDiameter());
    settings.SetHoleMinimumWrapAngle(hole.GetMinimumWrapAngle());
    settings.SetRecognizeCornerThroughPockets(options.GetMcCornerThroughPocket() == 1 ? 1 : 0);
    if (body) {
        settings.SetPartialVisibleFeatures(mill.GetPartialVisibleFeature());
        settings.SetRecognizeThroughSlots(mill.GetRecognizeThroughSlot());
        settings.SetRecognizeTeeGrooves(mill.GetRecognizeTeeGroove());
        settings.SetObstructedFeatures(mill.GetObstructedFeature());
    }

    double x = 0.0, y = 0.0, z = 0.0;
    options.GetSetupDirection(x, y, z);
    const QVUnitVector setup(x, y, z);
    direction = setup;
    const int useDirection = (!(setup == QVNullUnitVector) && options.GetSetupDirectionSwitch() == 0) ? 1 : 0;
    if (useDirection)
        settings.SetMachiningDirection(setup);
    return useDirection;
}

int CMfgMcPocketMapper::RunEntry(McPocketMappingEntry entry, AQVList<int>* faces, int* workBody,
                                 CMfgPtrList& features, int* outBody, CMfgMappingContext* context,
                                 const CMfgRecognitionOptions* given, int stepA, int stepB) {
    const bool body = entry == McPocketMappingEntry::Body;
    const bool local = entry == McPocketMappingEntry::Local;
    const bool faceEntry = entry == McPocketMappingEntry::Faces || entry == McPocketMappingEntry::StepFaces;
    sectionBoxBody = 0;

    // 1-2: the context, the process link and the options.
    if (!context)
        return 0;
    if (body && !m_automaticProcess)
        return 0;
    const int bodyTag = workBody ? *workBody : 0;
    if (outBody)
        *outBody = bodyTag;
    lastBodyTag = bodyTag;
    mappingContext = context;
    if (local && !m_localProcess)
        return 0;
    CMfgRecognitionOptions options;
    if (given) {
        options = *given;
    } else {
        (body ? m_automaticProcess : m_localProcess)->GetOptions(options);
    }
    // 3-4: the working tag map and the body.
    const CMfgFaceMap tagMap = context->GetFaceMap();
    if (bodyTag == 0)
        return 0;
    // A sheet body has no material to cut pockets from; its open edges have no faces across.
    if (QVBody(bodyTag).IsSheet())
        return 0;
    // Every run starts afresh: the features of an earlier run belong to its caller already, and the
    // step pass and slot alternatives are on unless this run uses a setup direction.
    mappedFeatures.RemoveAll();
    ReleaseRecordMap();
    slotAlternativesSwitch = 1;
    stepPassSwitch = 1;

    // 5-7: the run settings and the setup direction.
    if (faceEntry)
        filletedPocketMode = 1;
    McPocketRecognitionSettings settings;
    QVVector direction;
    const int useDirection = FillRunSettings(entry, options, stepA, stepB, settings, direction);
    if (useDirection) {
        slotAlternativesSwitch = 0;
        stepPassSwitch = 0;
    }

    // 8: the start event; a stop from the application ends the run. An earlier stop does not
    // latch: the application is asked afresh for this run.
    const bool progress = entry != McPocketMappingEntry::StepFaces;
    if (progress) {
        aqv_set_continue_flag(1);
        if (ReportPocketProgress(kMcPocketProgressStart, 0.0) == 0)
            return 0;
    }

    // 9: a whole-body run keeps the chamfer/fillet face marks on the body for the mapping flow; the
    // pipeline puts its switch back after that one run.
    if (body)
        g_removeCflFaceMarks = 0;

    // 10: the face list growth.
    if (faces && !useDirection &&
        (local || (entry == McPocketMappingEntry::Faces && options.GetRecognizeCAxisFeatures() == 0))) {
        const int kind = GetLocalMode();
        if (kind == 0) {
            ExpandPickedFacesByEnclosure(*faces);
        } else if (kind == 1 || kind == 2) {
            ExpandPickedFacesByConcaveEdges(*faces);
        }
    }

    // 11: the driver. Work bodies listed before this run are not this run's to delete: their tags
    // may name other bodies by now.
    McPocketWorkBodies().clear();
    // The recognizers, the profiler and the mapping flow bound their measures and sections by the
    // part's box: it is found once for the recognition and the mapping flow, which change no face
    // of the part.
    std::optional<McPocketPartBox::Scope> partBox(std::in_place, bodyTag);
    AQVList<QVMcPocketCluster*> clusters;
    const bool faceRun = !body && faces;
    if (useDirection) {
        if (faceRun) {
            aqv_mcpocket2_recognize_faces(bodyTag, *faces, clusters, settings);
        } else {
            aqv_mcpocket2_recognize_body(bodyTag, clusters, settings);
        }
    } else if (faceRun) {
        aqv_mcpocket_recognize_faces(bodyTag, *faces, clusters, &settings);
    } else {
        aqv_mcpocket_recognize_body(bodyTag, clusters, &settings);
    }
    g_removeCflFaceMarks = 1;

    // 12-13.
    if (progress)
        ReportPocketProgress(kMcPocketProgressEnd, 100.0);
    if (body)
        StoreRunSettings(settings, m_automaticProcess);

    // 14: the mapping flow; a failed flow has deleted what it made and reports nothing found. A
    // feature remade from its record (a stepped feature without its inner faces, a sub-feature)
    // may ask the sweep-edge search about a single swept wall asked about before, with other
    // floors and sides: the flow changes no face of the part, so the first answer about the
    // part's walls serves every later question.
    int mapped = 0;
    {
        const QVSweepEdgeScope sweepEdges(bodyTag);
        mapped = MapClusters(clusters, mappedFeatures);
    }
    partBox.reset();
    aqv_mcpocket_delete_clusters(clusters);
    // The profiler's one-face work bodies have served the mapping flow.
    DeletePocketWorkBodies();
    if (mapped == 0) {
        DeleteFeatureList(mappedFeatures);
        return 0;
    }

    // 15-17.
    if (mappedFeatures.IsEmpty())
        return 0;
    if (body || local)
        context->TranslateFeatureList(tagMap, mappedFeatures);
    features.AddTailList(&mappedFeatures);
    return 1;
}
