#include "holes/mapping/CMfgHoleMapper.h"

#include <cmath>
#include <memory>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLRunDeadline.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "containers/AQVLinList.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/PocketIdMarks.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVUnitVector.h"
#include "holes/HoleEntryPoints.h"
#include "holes/HoleRecognizerOptions.h"
#include "holes/chains/QVHoleLayer.h"
#include "holes/coaxial/QVCoaxialChainBuilder.h"
#include "holes/compound/CompoundHoleMapping.h"
#include "holes/compound/CompoundHoleShapeTests.h"
#include "holes/compound/QVCompoundHole.h"
#include "holes/compound/QVCompoundHoleTemplate.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/GeometryRecordCaches.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgProcess.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Progress codes of a hole mapping run.
constexpr int kHoleProgressStart = 2;
constexpr int kHoleProgressLayersBuilt = 4;
constexpr int kHoleProgressBeforeMatching = 5;
constexpr int kHoleProgressAfterMatching = 7;
constexpr int kHoleProgressBeforeSuppression = 8;
constexpr int kHoleProgressEnd = 10;

// Sends the record with the code and, when given, a new percentage; the application's reply.
int ReportHoleProgress(CMfgProgressRecord& record, int code, double percent = -1.0) {
    record.SetCode(code);
    if (percent >= 0.0 && record.GetInfo()) record.GetInfo()->SetProgress(percent);
    return aqv_invoke_progress_callback(&record);
}

// Deletes the faces of the recognized holes from the body. The holes stay recognized and mapped
// whatever happens here: a suppression that fails (its step threw, or an exception left the entry)
// is reported to the application as a failure carrying its status, and the body goes back to the
// mark made before it, so that the mappers that follow get the body whole, with its hole faces,
// never one suppressed part of the way; the chains are then no longer taken for suppressed. A stop
// that the application asked for is no failure: the body stays as the suppression left it.
// 1 when the suppression did not fail.
int SuppressRecognizedHoles(int body, AQVList<QVHoleLayer*>& layers, const HoleSuppressionOptions& options) {
    // Past the run's deadline the body goes on whole, as after a suppression undone.
    if (MDLSkipPastDeadline("hole suppression")) return 1;
    const QVBody target(body);
    MILPartitionMark mark;
    const int marked = mark.Make(target);
    QVOutcome status;
    try {
        status = aqv_suppress_hole_layers(body, &layers, &options);
    } catch (...) {
        status = QVOutcome(aqv_hole_exception_status_code());
    }
    const bool failed = !status.IsOk() && status.GetCode() != aqv_hole_termination_status_code();
    if (failed) {
        // When the kernel cannot go back to the mark the flags keep saying which chains went.
        if (marked && mark.GoTo(target))
            for (int l = 0; l < layers.GetCount(); ++l) {
                QVHoleLayer* layer = layers[l];
                if (!layer) continue;
                for (int c = 0; c < layer->GetCount(); ++c)
                    if ((*layer)[c]) (*layer)[c]->SetSuppressed(0);
            }
        aqv_notify_application(make_category_error_code(QV_BASE_CATEGORY, 0), &status);
    }
    if (marked) mark.Delete(target);
    return failed ? 0 : 1;
}

// The working lists of one run; their destructor frees lists only (the objects in them are freed
// by the run's steps where it says so).
struct HoleRunLists {
    AQVList<QVHoleFeature*> holes;
    AQVList<QVHoleLayer*> layers;
    AQVList<QVCoaxialChainInfo*> coaxial;
    AQVList<QVHoleChain*> result;
    AQVList<QVHoleChain*> absorbed;
    AQVList<QVHoleChain*> leftovers;
    AQVList<QVHoleChain*> related;
    AQVList<QVHoleGrooveFeature*> grooves;
    CMfgHoleChainFeatureMap chainFeatures;
};

}  // namespace

CMfgHoleMapper::CMfgHoleMapper() : CMfgHoleMapper(1) {}

CMfgHoleMapper::CMfgHoleMapper(int startLibrary) : m_startedLibrary(startLibrary ? 1 : 0) {
    if (m_startedLibrary) aqv_hole_initialize();
}

CMfgHoleMapper::~CMfgHoleMapper() {
    if (m_startedLibrary) aqv_hole_terminate();
    aqv_clear_face_property_cache();
    aqv_clear_entity_list_cache();
    aqv_clear_entity_map_cache();
    aqv_clear_record_cache();
    aqv_clear_array_cache();
    aqv_clear_global_id_map();
    m_simpleHoleChains.RemoveAll();
    m_pickedFaces.RemoveAll();
    m_emptiedChains.RemoveAll();
}

int CMfgHoleMapper::Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) {
    return Run(0, nullptr, workBody, features, outBody, context);
}

int CMfgHoleMapper::MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                             CMfgMappingContext* context) {
    return Run(1, &faces, workBody, features, outBody, context);
}

int CMfgHoleMapper::ReadProcessOptions(CMfgRecognitionOptions& options) const {
    CMfgProcess* process = m_automaticProcess ? m_automaticProcess : m_localProcess;
    if (!process) return 0;
    process->GetOptions(options);
    return 1;
}

int CMfgHoleMapper::Run(int local, AQVList<int>* faces, int* workBody, CMfgPtrList& features, int* outBody,
                        CMfgMappingContext* context) {
    // 1: the context, the face map and the body.
    if (!context) return 0;
    const CMfgFaceMap faceMap = context->GetFaceMap();
    const int body = workBody ? *workBody : 0;
    if (outBody) *outBody = body;
    CMfgProcess* process = local ? m_localProcess : m_automaticProcess;
    if (body == 0 || !process) return 1;
    m_simpleHoleChains.RemoveAll();
    m_emptiedChains.RemoveAll();

    // 2: the options.
    CMfgRecognitionOptions options;
    process->GetOptions(options);
    HoleRecognitionOptions hole;
    options.GetHoleOptions(hole);
    m_associateFilletInfo = hole.GetAssociateFilletInformation();
    double setup[3];
    options.GetSetupDirection(setup[0], setup[1], setup[2]);
    if (!(QVUnitVector(setup[0], setup[1], setup[2]) == QVNullUnitVector)) m_hasSetupDirection = 1;

    // 3: the recognizer's options.
    HoleRecognizerOptions recognizer;
    recognizer.SetPositionTolerance(hole.GetHolePositionTolerance());
    recognizer.SetAngleTolerance(hole.GetAngleTolerance());
    recognizer.SetVertexPropagation(hole.GetVertexPropagation());
    recognizer.SetUpperLimitDiameter(hole.GetUpperLimitDiameter());
    recognizer.SetDepressionSense(m_bodySense);
    if (local) recognizer.SetMergeDisconnectedHoles(1);
    recognizer.SetMergeDisconnectedHoles(hole.GetDisconnectedHoles());
    recognizer.SetRecognizePartialHoleWithInteraction(hole.GetPartialHoleWithInteraction());
    recognizer.SetRecognizeHoleWithProtrusion(hole.GetHoleWithProtrusion());
    recognizer.SetRecognizeBoss(hole.GetBoss());
    recognizer.SetRecognizeMixedTypeHole(hole.GetMixedTypeHole());
    recognizer.SetRecognizePartialBoss(hole.GetPartialBoss());
    int skipRegionCheck = 0;
    recognizer.SetSkipRegionCheck(skipRegionCheck);
    if (m_bodySense == 0) m_suppressHoles = 0;
    recognizer.SetRecognizeSphericalHole(hole.GetSphericalHole());

    // 4: the chain builder's options.
    HoleChainBuilderOptions builder;
    builder.SetPositionTolerance(hole.GetHolePositionTolerance());
    builder.SetAngleTolerance(hole.GetAngleTolerance());
    builder.SetToleranceFactor(hole.GetToleranceFactor());
    if (m_hasSetupDirection == 1) builder.SetDirection(setup, 0);
    builder.SetPartialHole(hole.GetPartialHole());
    builder.SetMinimumWrapAngle(hole.GetMinimumWrapAngle());
    builder.SetMixedTypeHole(hole.GetMixedTypeHole());
    if (!local) {
        builder.SetSplitInaccessibleHoleChain(hole.GetSplitInaccessibleHoleChain());
        builder.SetCorrectHoleChainAxis(hole.GetCorrectHoleChainAxis());
    }
    builder.SetBoss(hole.GetBoss() || hole.GetPartialBoss() ? 1 : 0);

    // 5: the suppression's options.
    HoleSuppressionOptions suppression;
    suppression.SetFifthSwitch(0);
    if (!local) suppression.SetAllowVoidRegion(hole.GetVoidRegion());

    // Local runs: how far recognition grows from the picked faces.
    HoleGrowthSettings growth;
    if (local) {
        const int mode = GetLocalMode();
        if (m_hasSetupDirection == 0 && mode == 0) {
            growth.mode = 0;
        } else if (mode == 1 || mode == 2) {
            m_pickedFaces = *faces;
            growth.mode = 1;
            ExtendPickedFaces(*faces);
        }
    }

    // 6: the working lists and the progress record.
    HoleRunLists lists;
    CMfgProgressRecord progress(kHoleProgressStart, new CMfgCallBackInfo);
    struct InfoRelease {
        CMfgProgressRecord& record;
        ~InfoRelease() { record.DeleteInfo(); }
    } releaseInfo{progress};
    progress.GetInfo()->SetProgress(0.0);
    if (aqv_invoke_progress_callback(&progress) == 0) return 1;

    // 7: the holes. A step that threw comes back from the entry as its exception status: that run
    // failed as surely as one whose exception left the entry, and is not taken for a success.
    try {
        const QVOutcome status = local ? aqv_recognize_holes_on_faces(*faces, &lists.holes, &recognizer, &growth)
                                       : aqv_recognize_holes(body, &lists.holes, &recognizer);
        if (status.GetCode() == aqv_hole_exception_status_code()) {
            aqv_delete_hole_features(&lists.holes);
            return 0;
        }
    } catch (...) {
        aqv_delete_hole_features(&lists.holes);
        return 0;
    }

    // 8: chains and layers.
    aqv_build_hole_layers(&lists.holes, &lists.layers, &builder);

    // 9: coaxial chain groups.
    const int coaxialGroups = hole.GetSplitHoles() || hole.GetCoaxialHoleChainsAcrossLayers();
    if (coaxialGroups) {
        CoaxialChainOptions coaxial;
        coaxial.SetObstructionSamples(hole.GetObstructionCheckSamples());
        if (hole.GetCoaxialHoleChainsAcrossLayers()) coaxial.SetAcrossLayers(1);
        aqv_find_coaxial_chain_info(&lists.layers, &lists.coaxial, &coaxial);
    }

    // 10-11: progress; nothing more to do without a layer.
    ReportHoleProgress(progress, kHoleProgressLayersBuilt, 20.0);
    if (lists.layers.GetCount() == 0) {
        aqv_delete_hole_features(&lists.holes);
        aqv_delete_coaxial_chain_info(&lists.coaxial);
        ReportHoleProgress(progress, kHoleProgressLayersBuilt, 100.0);
        return 1;
    }

    // 12: the result chains.
    if (coaxialGroups) {
        CollectCoaxialResultChains(lists.coaxial, lists.result, lists.absorbed);
    } else {
        for (int l = 0; l < lists.layers.GetCount(); ++l) {
            QVHoleLayer* layer = lists.layers[l];
            if (!layer) continue;
            for (int c = 0; c < layer->GetCount(); ++c)
                if ((*layer)[c]) lists.result.AddUnique((*layer)[c]);
        }
    }
    aqv_delete_coaxial_chain_info(&lists.coaxial);
    DropChainsEmptiedByMerge(lists.result, lists.absorbed, lists.leftovers);

    // 13: grooves inside the chains.
    if (hole.GetInaccessibleHolesAsGrooves() == 1) aqv_find_hole_grooves(&lists.result, &lists.grooves);

    // 14: chains without holes are not mapped.
    if (!local) {
        const AQVList<QVHoleChain*> all(lists.result);
        for (int i = 0; i < all.GetCount(); ++i) {
            QVHoleChain* chain = all[i];
            if (chain && chain->GetHoleCount() == 0) {
                lists.result.Remove(chain);
                lists.leftovers.AddUnique(chain);
            }
        }
    }

    // 15: chain ends, picked faces and holes that no chain holds.
    CheckThroughChainEnds(lists.result);
    if (local && m_hasSetupDirection == 0 && (GetLocalMode() == 1 || GetLocalMode() == 2))
        ClearChainsOutsidePickedFaces(lists.result);
    DropUnchainedHoles(lists.result, lists.holes, lists.layers);

    // 16: the chains to relate; chains the set-up direction cannot reach are left over.
    lists.related = lists.result;
    DropChainsOffSetupDirection(&options, lists.result, lists.leftovers);

    // 17: compound holes.
    const int stopped = aqv_check_user_abort();
    // "User Defined Compound Hole" matches the user's templates alone and maps no plain chains; with
    // no user template active that would lose every hole, so the run then maps as without it.
    const AQV_Lin_List* activeUserTemplates = CMfgProcess::GetActiveUserHoleTemplates();
    const bool userTemplatesOnly =
        hole.GetUserDefinedCompoundHole() && activeUserTemplates && activeUserTemplates->num_entry() > 0;
    if (stopped == 0 && m_mapCompoundHoles && (local || lists.result.GetCount() > 0)) {
        AQV_Lin_List* templates = new AQV_Lin_List;
        AQV_Lin_List* active = CMfgProcess::GetActiveUserHoleTemplates();
        if (active) *templates = *active;
        if (!userTemplatesOnly) AddHoleMapperCompoundHoleTemplates(&templates);

        AQV_Lin_List* matches = nullptr;
        int matchCount = 0;
        if (ReportHoleProgress(progress, kHoleProgressBeforeMatching) != 0) {
            matchCount = aqv_match_compound_holes(lists.result, QVNullVector, &matches, templates);
            if (matchCount < 0) matchCount = 0;
        }
        ReportHoleProgress(progress, kHoleProgressAfterMatching, 25.0);

        AQVList<QVHoleChain*> matched;
        for (int m = 0; m < matchCount && matches; ++m) {
            void* match = nullptr;
            aqv_get_list_item(matches, m, &match);
            QVHoleFeature* first = nullptr;
            aqv_get_compound_hole_segment(static_cast<QVCompoundHole*>(match), 0, &first);
            // One chain per match, in match order: the compound mapping pairs them by index.
            matched.Add(first ? first->GetChain() : nullptr);
        }
        if (!local) OrientTwoHoleChains(matched);
        lists.result.RemoveList(matched);

        if (active)
            for (int t = 0; t < active->num_entry(); ++t) templates->remove((*active)[t]);
        aqv_free_compound_hole_templates(&templates);

        {
            CMfgCompoundHoleMapper compound;
            CMfgPtrList made;
            MapCompoundHoles(compound.GetCompoundFeatures(), matched, matchCount, matches, made, lists.chainFeatures,
                             lists.leftovers);
            features.AddTailList(&made);
            aqv_free_compound_hole_matches(matches);
        }
    }

    // 18: plain hole chains.
    const int mapPlain = local ? m_mapSimpleHoles != 0 : m_mapSimpleHoles == 1;
    if (lists.result.GetCount() == 0 || !mapPlain || userTemplatesOnly) {
        lists.leftovers.AddAllUnique(lists.result);
    } else {
        MapSimpleHoleChains(lists.result, lists.chainFeatures, lists.leftovers);
        features.AddTailList(&m_simpleHoleChains);
    }

    // 19-20: grooves and relations.
    CMfgPtrList grooveFeatures;
    MapHoleGrooves(lists.grooves, lists.chainFeatures, grooveFeatures);
    features.AddTailList(&grooveFeatures);
    SetChainRelations(lists.related, lists.chainFeatures);

    // 21: the suppression of the recognized holes. Its failure costs none of the features made
    // above: they are handed out and the run answers 1, with the body as it was before the
    // suppression (see SuppressRecognizedHoles), so that nothing recognized is lost.
    if (ReportHoleProgress(progress, kHoleProgressBeforeSuppression) != 0 && m_suppressHoles == 1)
        SuppressRecognizedHoles(body, lists.layers, suppression);

    // 22: the end; faces go back to the caller's body.
    ReportHoleProgress(progress, kHoleProgressEnd, 100.0);
    aqv_delete_hole_layers(&lists.layers);
    context->TranslateHoleChains(faceMap, lists.related);
    context->TranslateHoleGrooves(faceMap, lists.grooves);
    // A chain may have been both related and left over (set-up direction): it is deleted here and
    // nothing refers to it afterwards.
    DeleteChainsAndHoles(lists.leftovers);
    if (lists.absorbed.GetCount() > 0) aqv_delete_hole_chains(&lists.absorbed);
    // Grooves of unmapped chains went with their chains; the mapped ones stay with their chain.
    lists.grooves.RemoveAll();
    return 1;
}
