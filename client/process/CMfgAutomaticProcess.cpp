#include "process/CMfgAutomaticProcess.h"

#include <cmath>
#include <memory>

#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MDLRunDeadline.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "featuremodel/FeatureLists.h"
#include "genmill/CMfgPerimeterFeatureFinder.h"
#include "geometry/QVTolerance.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "pockets/EdgeFeatureStep.h"
#include "process/CMfgBlendFeatureUtil.h"
#include "process/CMfgFeatureListUtil.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"
#include "process/CMfgRunGuards.h"
#include "process/CMfgUserFeatureMapper.h"
#include "process/RecognitionLibrary.h"

namespace {

void FacesOf(CMfgFeature* feature, AQVList<int>& faces) {
    if (feature) feature->GetFaces(faces);
}

// Every feature named on the marks of the faces, each once, in order of discovery.
void FeaturesOnFaces(const AQVList<int>& faces, CMfgPtrList& found, int skipVolumes) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        CMfgFaceAttribute* mark = FindFaceFeatureAttrib(QVFace(faces[i]));
        if (!mark) continue;
        CMfgPtrList onFace;
        mark->GetFeatures(onFace);
        for (CMfgPtrList::POSITION pos = onFace.GetHeadPosition(); pos;) {
            auto* feature = static_cast<CMfgFeature*>(onFace.GetNext(pos));
            if (!feature || (skipVolumes && feature->GetType() == 7)) continue;
            if (!found.Find(feature)) found.AddTail(feature);
        }
    }
}

}  // namespace

void CMfgAutomaticProcess::SelectUserFeaturesOnly() {
    recognizeHoles = recognizeCompoundHoles = recognizePockets = includeFilletedPockets = 0;
    recognizePatterns = recognizeGenericMilling = 0;
    recognizeUserFeatures = 1;
}

int CMfgAutomaticProcess::CornerIslandMode(const GeneralRecognitionOptions& general) const {
    return (general.GetCornerIslandsInSlots() == 0 ? 1 : 0) + (general.GetCornerIslandsInPockets() == 0 ? 2 : 0);
}

int CMfgAutomaticProcess::SetupMode(const CMfgRecognitionOptions& o) const {
    double x, y, z;
    o.GetSetupDirection(x, y, z);
    const int given = std::sqrt(x * x + y * y + z * z) > 1e-8 ? 1 : 0;
    return given && o.GetSetupDirectionSwitch() == 0 ? 1 : 0;
}

int CMfgAutomaticProcess::IsStructuralMode() const {
    const StructuralFeatureOptions* structural = options.GetStructuralOptions();
    return structural &&
                   (structural->GetEndCut() == 1 || structural->GetEndSlots() == 1 ||
                    structural->GetLockingFeatures() == 1)
               ? 1
               : 0;
}

std::vector<CMfgAutomaticProcess::PlannedMapper> CMfgAutomaticProcess::PlanMappers() const {
    std::vector<PlannedMapper> plan;
    if (IsStructuralMode()) {
        plan.push_back({CMfgMapperKind::Hole, 1});
        plan.push_back({CMfgMapperKind::StructuralFeature, 0});
        return plan;
    }
    GeneralRecognitionOptions general;
    options.GetMillOptions(general);
    BodyOrientationOptions orientation;
    options.GetBodyOrientation(orientation);
    const int ci = CornerIslandMode(general);
    const int useMcPocket = ci == 3 ? 1 : general.GetUseMcPocket();
    const int fast = options.GetFastRecognition();
    const int pockets = recognizePockets == 1 || includeFilletedPockets == 1;

    if (recognizeHoles == 1 || recognizeCompoundHoles == 1) plan.push_back({CMfgMapperKind::Hole, 1});
    if (recognizeMcVolumes || recognizeMcVolumeSlabs) plan.push_back({CMfgMapperKind::McVolume, 1});
    if ((pockets || recognizeCorePockets == 1) && fast == 0 && SetupMode(options) == 0 &&
        orientation.GetBodySense() != 0) {
        plan.push_back({CMfgMapperKind::CorePocket, 1});
        if (ci == 2) plan.push_back({CMfgMapperKind::CorePocket, 1});
    }
    if (pockets && (useMcPocket == 1 || fast != 0 || orientation.GetBodySense() == 0))
        plan.push_back({CMfgMapperKind::McPocket, 0});
    if (recognizeUserFeatures == 1) plan.push_back({CMfgMapperKind::UserFeature, 0});
    return plan;
}

int CMfgAutomaticProcess::LaterMapperTakesSuppressedBody(const std::vector<PlannedMapper>& plan, size_t index) {
    for (size_t i = index + 1; i < plan.size(); ++i) {
        const CMfgMapperKind kind = plan[i].kind;
        const bool taker = kind == CMfgMapperKind::CorePocket || kind == CMfgMapperKind::McPocket ||
                           kind == CMfgMapperKind::StructuralFeature;
        if (taker && FindMapperFactory(kind)) return 1;
    }
    return 0;
}

CMfgModuleMapper* CMfgAutomaticProcess::CreateMapper(CMfgMapperKind kind) {
    if (kind == CMfgMapperKind::UserFeature) return new CMfgUserFeatureMapper;
    CMfgMapperRequest request{kind};
    request.process = this;
    request.structuralMode = IsStructuralMode();
    request.suppressedBodyTaken = suppressedBodyTaken;
    return CreateRegisteredMapper(request);
}

int CMfgAutomaticProcess::Run(int* workBody, CMfgPtrList& features, int* referenceBody) {
    int reference = referenceBody ? *referenceBody : 0;
    const int entryBody = workBody ? *workBody : 0;

    // 1-2: recognition on the reference body; the options of the run.
    aqv_begin_body_recognition(reference, "TRXL-AQV");
    CMfgRecognitionOptions run;
    GetOptions(run);
    BodyOrientationOptions orientation;
    run.GetBodyOrientation(orientation);
    const int bodySense = orientation.GetBodySense();
    GeneralRecognitionOptions general;
    run.GetMillOptions(general);
    // The comparison mode of the simplified geometry is the run's, and it stays so after the run.
    SetQVGlobalMode(2, run.GetSimplifiedGeometry() ? 1 : 0);

    // 3-4: set-up mode and corner-island mode.
    double setup[3];
    run.GetSetupDirection(setup[0], setup[1], setup[2]);
    const double setupLength = std::sqrt(setup[0] * setup[0] + setup[1] * setup[1] + setup[2] * setup[2]);
    const int setupMode = SetupMode(run);
    const int ci = CornerIslandMode(general);
    if (ci == 2 || ci == 3) {
        general.SetCornerProtrusion(0);
        run.SetMillOptions(general);
        SetOptions(run);
    }

    // 5: the mapper list.
    std::vector<std::unique_ptr<CMfgModuleMapper>> mappers;
    int lastCounted = -1;
    const std::vector<PlannedMapper> plan = PlanMappers();
    for (size_t p = 0; p < plan.size(); ++p) {
        const PlannedMapper& planned = plan[p];
        // A mapper's suppressed body is only worth making when a later mapper takes it.
        suppressedBodyTaken = LaterMapperTakesSuppressedBody(plan, p);
        std::unique_ptr<CMfgModuleMapper> mapper(CreateMapper(planned.kind));
        suppressedBodyTaken = 1;
        if (!mapper) {
            if (planned.kind != CMfgMapperKind::McVolume) continue;
            // Without the machining-volume mapper the run ends at once.
            mappers.clear();
            aqv_end_body_recognition(reference);
            return 0;
        }
        if (planned.kind == CMfgMapperKind::Hole || planned.kind == CMfgMapperKind::McPocket) mapper->SetBodySense(bodySense);
        if (planned.counted) lastCounted = static_cast<int>(mappers.size());
        mappers.push_back(std::move(mapper));
    }

    // 6: one mapping context for the whole run.
    CMfgMappingContext context(reference);
    int working = entryBody;
    context.SetFaceMap(context.BuildFaceMap(&working, &reference));
    context.SetOptions(&run);

    // 7: the mapping loop.
    int body = entryBody;
    int outBody = 0;
    CMfgAbortLatch stop;
    for (size_t i = 0; i < mappers.size(); ++i) {
        CMfgPtrList mapped;
        if (ci == 2 && static_cast<int>(i) == lastCounted) {
            general.SetCornerProtrusion(1);
            run.SetMillOptions(general);
            SetOptions(run);
        }
        mappers[i]->SetAutomaticProcess(this);
        if (mappers[i]->Map(&body, mapped, &outBody, &context)) {
            // A mapper that hands on a new body (the core pocket mapper's result) owns nothing of
            // the one it was given: a body made during the run goes when the next one comes, the
            // entry body at the end of the run.
            if (outBody != 0 && outBody != body && body != entryBody && body != reference) QVBody(body).DeleteBody();
            if (outBody != 0) body = outBody;
            ReconcileMappedFeatures(mapped);
            accumulated.AddTailList(&mapped);
        } else {
            // A mapper that failed hands nothing on; what it left in the list is freed.
            FeatureView::DeleteAll(mapped);
        }
        if (stop.aborted()) break;
    }

    // 8: generic milling on the features so far.
    if (recognizeGenericMilling == 1 && !stop.aborted()) {
        if (std::unique_ptr<CMfgModuleMapper> mapper{CreateMapper(CMfgMapperKind::GenericMilling)}) {
            mapper->AddInputFeatures(accumulated);
            CMfgPtrList milling;
            if (mapper->Map(&body, milling, &outBody, &context)) {
                ReconcileFeatureChains(milling);
                accumulated.AddTailList(&milling);
            } else {
                FeatureView::DeleteAll(milling);
            }
        }
    }

    // 9: the milling face sets are completed and the profiles refreshed.
    {
        CMfgFeatureGrouper completer(&run);
        completer.CompleteMillingFaceSets(accumulated);
    }

    // 10: chamfer and fillet features on the faces that no feature covers.
    // The faces the features held then are kept: a slot or pocket interpretation put behind later
    // gives its blends back.
    AQVList<int> heldAtBlends;
    const bool blendStep =
        setupMode == 0 && !stop.seen() && (run.GetRecognizeFillets() == 1 || run.GetRecognizeChamfers() == 1);
    if (blendStep) {
        CMfgBlendFeatureUtil blends;
        blends.FacesOfFeatures(reference, accumulated, heldAtBlends);
        blends.BeginBlendRecognition();
        blends.RecognizeBlendFeatures(reference, accumulated, run.GetRecognizeFillets() == 1,
                                      run.GetRecognizeChamfers() == 1, run.GetIsolatedFilletAngle());
        blends.EndBlendRecognition();
    }

    // 11: patterns, on the body as it was on entry, appended to the accumulated features.
    if (recognizePatterns == 1 && !stop.aborted()) {
        if (std::unique_ptr<CMfgModuleMapper> mapper{CreateMapper(CMfgMapperKind::Pattern)}) {
            mapper->SetAutomaticProcess(this);
            int patternBody = entryBody;
            int patternOut = 0;
            mapper->Map(&patternBody, accumulated, &patternOut, &context);
        }
    }

    // 12-13: the mappers go; the features are handed over with the last body.
    mappers.clear();
    features.AddTailList(&accumulated);
    accumulated.RemoveAll();
    if (workBody) *workBody = body;

    // 14: grouping, chain members, C-axis and stepped pockets, merging, interpretation order.
    CMfgFeatureGrouper grouper(&run);
    CMfgFeatureListUtil util;
    if (!stop.aborted()) {
        grouper.Run(features);
        if (recognizeGenericMilling != 0) RelinkChainMembers(features);
        if (setupMode == 0 && !stop.aborted()) {
            CMfgFeatureGrouper regrouper(&run);
            const int cAxis = run.GetRecognizeCAxisFeatures();
            if (cAxis != 0 && !MDLSkipPastDeadline("C-axis pocket regrouping"))
                regrouper.RegroupCAxisPockets(reference, features, cAxis);
            if (general.GetSteppedPocketAsIsland() != 0 && !MDLSkipPastDeadline("stepped pocket remapping")) {
                regrouper.RemapSteppedPockets(reference, features, run);
                grouper.Run(features);
            }
        }
        if (!stop.aborted()) {
            // 14.4: intersecting pockets and slots.
            if (run.GetMergeIntersectingPockets() == 1 && !MDLSkipPastDeadline("merging intersecting pockets")) {
                util.MergeIntersectingFeatures(features);
                grouper.Run(features);
            }
            util.OrderInterpretations(features);
        }
    }

    // 15-16: preferred and set-up directions filter the pockets, slots and bosses.
    const int preferredCount = general.GetPreferredDirectionCount();
    if (preferredCount > 0 && !stop.aborted()) {
        double directions[3 * GeneralRecognitionOptions::kMaxPreferredDirections];
        const int n = general.GetPreferredDirections(directions);
        int entry = entryBody;
        if (general.GetIsolatedCornerProtrusions() == 0) RunBossPocketPass(&entry, features, &reference);
        CMfgFeaturePostProcessor post;
        post.SetDirections(n, directions);
        post.SetRemoveInvalid(general.GetIgnoreOtherClueDirections());
        post.Run(features);
    }
    if (setupLength > 1e-8 && run.GetSetupDirectionSwitch() != 0 && !stop.aborted()) {
        int entry = entryBody;
        if (general.GetIsolatedCornerProtrusions() == 0 && bossPocketPass == 1)
            RunBossPocketPass(&entry, features, &reference);
        CMfgFeaturePostProcessor post;
        post.SetDirections(1, setup);
        post.SetRemoveInvalid(1);
        post.Run(features);
    }

    // The blends on faces that the features held at the chamfer and fillet step and hold no longer
    // (an interpretation put behind, a feature the directions filtered out), so that no blend the
    // features let go of is lost.
    if (blendStep && heldAtBlends.GetCount() > 0 && !stop.aborted()) {
        CMfgBlendFeatureUtil blends;
        AQVList<int> released(heldAtBlends);
        blends.RemoveFeatureFaces(released, features);
        if (released.GetCount() > 0 && !MDLSkipPastDeadline("chamfers and fillets on faces the features let go")) {
            blends.BeginBlendRecognition();
            blends.RecognizeBlendFeaturesOnFaces(released, features, run.GetRecognizeFillets() == 1,
                                                 run.GetRecognizeChamfers() == 1, run.GetIsolatedFilletAngle());
            blends.EndBlendRecognition();
        }
    }

    // 17-18: edge features and perimeter features along the set-up direction (null when none).
    const QVUnitVector setupDirection(setup[0], setup[1], setup[2]);
    // Along a set-up direction the edges seen come from a projection of the whole body, an outline
    // analysis that the run's deadline may cut as it does the perimeter's.
    const bool alongDirection = setup[0] != 0.0 || setup[1] != 0.0 || setup[2] != 0.0;
    if (run.GetRecognizeEdgeFeatures() != 0 && !stop.aborted() &&
        !(alongDirection && MDLSkipPastDeadline("edge features along the set-up direction")))
        EdgeFeatureStep().Run(QVBody(reference), setupDirection, features);
    // The perimeter outline is a projection of the whole body, the longest of the analyses.
    if (run.GetRecognizePerimeterFeatures() == 1 && !MDLSkipPastDeadline("perimeter features"))
        CMfgPerimeterFeatureFinder().RecognizePerimeterFeatures(QVBody(reference), setupDirection, features);

    // 19: bosses inside pockets and slots become their islands.
    aqv_begin_simple_progress();
    const bool bossPass = ci == 1 || general.GetIsolatedCornerProtrusions() == 0;
    if (!stop.aborted() && bossPass && !MDLSkipPastDeadline("boss islands in pockets and slots")) {
        int entry = entryBody;
        if (ci == 1) RerecognizeSlotsWithBossIslands(&entry, features, &reference);
        if (general.GetIsolatedCornerProtrusions() == 0) RunBossPocketPass(&entry, features, &reference);
    }

    // 20: recognition on the reference body ends.
    aqv_end_body_recognition(reference);

    // 21: islands checked against their parents.
    if (general.GetChildParentIslandCheck() == 1) {
        CMfgFeatureGrouper checker(&run);
        if (general.GetProfileMerging() == 1)
            checker.CheckIslandParentsMergingProfiles(features);
        else
            checker.CheckIslandParents(features);
    }

    // 22-24: corrections, also after an interruption.
    util.CorrectDraftedThroughFeatures(features);
    if (run.GetFeatureAxisCorrection() != 0) {
        int firingPoints = run.GetFiringPointCount();
        util.CorrectFeatureAxes(features, firingPoints);
    }

    // 24: milling interpretation correction.
    if (run.GetMillingInterpretationCorrection() == 1) util.CorrectMillingInterpretations(features);

    // 25: slot profiles extended over blended convex edges.
    if (run.GetExtendSlotProfile() == 1) {
        CMfgFeatureGrouper extender(&run);
        extender.ExtendSlotProfiles(features);
    }
    aqv_end_simple_progress();

    // The simplified geometry fitted during the run is not kept on the bodies it ran on.
    ClearBodySimGeomCache(MILBody(reference));
    const int worked = workBody ? *workBody : 0;
    if (worked != 0 && worked != reference) ClearBodySimGeomCache(MILBody(worked));
    // The caller gets the last body back; the entry body that a mapper replaced is the run's to free.
    if (worked != 0 && worked != entryBody && entryBody != 0 && entryBody != reference) {
        ClearBodySimGeomCache(MILBody(entryBody));
        QVBody(entryBody).DeleteBody();
    }

    return features.GetCount();
}

void CMfgAutomaticProcess::ReconcileMappedFeatures(CMfgPtrList& features) {
    if (accumulated.IsEmpty()) return;
    MarkFeatureFaces(accumulated);
    for (int i = 0; i < features.GetCount();) {
        CMfgFeature* feature = FeatureView(features).At(i);
        if (!feature) {
            ++i;
            continue;
        }
        AQVList<int> faces;
        FacesOf(feature, faces);
        CMfgPtrList candidates;
        FeaturesOnFaces(faces, candidates, 1);

        int duplicate = 0;
        for (CMfgPtrList::POSITION pos = candidates.GetHeadPosition(); pos && !duplicate;) {
            auto* earlier = static_cast<CMfgFeature*>(candidates.GetNext(pos));
            AQVList<int> earlierFaces;
            FacesOf(earlier, earlierFaces);
            if (earlierFaces.GetCount() < faces.GetCount()) continue;
            duplicate = 1;
            for (int f = 0; f < faces.GetCount() && duplicate; ++f)
                if (!earlierFaces.Find(faces[f])) duplicate = 0;
        }

        if (duplicate) {
            DeleteFeatureKeepingIslands(features, i);
            continue;
        }
        if (!candidates.IsEmpty() && CoversFeatureFaces(feature, candidates))
            TakeOverCoveredFeatures(feature, candidates, accumulated);
        ++i;
    }
    ClearFeatureFaceMarks();
}

void CMfgAutomaticProcess::ReconcileFeatureChains(CMfgPtrList& chains) {
    if (accumulated.IsEmpty()) return;
    MarkFeatureFaces(accumulated);
    for (int i = 0; i < chains.GetCount();) {
        auto* chain = dynamic_cast<CMfgFeatureChain*>(FeatureView(chains).At(i));
        if (!chain) {
            ++i;
            continue;
        }
        CMfgPtrList members;
        chain->GetFeatures(members);
        int chainDeleted = 0;
        for (int m = 0; m < members.GetCount();) {
            CMfgFeature* member = FeatureView(members).At(m);
            if (!member || member->GetCategory() != 4) {
                ++m;
                continue;
            }
            AQVList<int> faces;
            member->GetFaces(faces);
            CMfgPtrList owners;
            FeaturesOnFaces(faces, owners, 0);
            AQVList<int> remaining(faces);
            int removed = 0;
            for (CMfgPtrList::POSITION pos = owners.GetHeadPosition(); pos;) {
                AQVList<int> ownerFaces;
                FacesOf(static_cast<CMfgFeature*>(owners.GetNext(pos)), ownerFaces);
                for (int f = 0; f < faces.GetCount(); ++f)
                    if (ownerFaces.Find(faces[f]) && remaining.Remove(faces[f])) removed = 1;
            }
            if (!removed && faces.GetCount() > 0) {
                ++m;
                continue;
            }
            if (auto* milling = dynamic_cast<CMfgGenericMillingFeature*>(member)) milling->SetCSFs(remaining);
            int memberLeft = 0;
            if (remaining.GetCount() == 0) {
                CMfgFeatureGrouper().DetachFeature(member);
                members.RemoveAt(members.FindIndex(m));
                memberLeft = 1;
            }
            if (!members.IsEmpty()) {
                chain->SetFeatures(members);
                // The chain owned the member it let go; nothing refers to it any more.
                if (memberLeft) delete member;
            } else {
                chains.RemoveAt(chains.FindIndex(i));
                delete chain;
                chainDeleted = 1;
                break;
            }
            if (!memberLeft) ++m;
        }
        if (!chainDeleted) ++i;
    }
    ClearFeatureFaceMarks();
}

void CMfgAutomaticProcess::RelinkChainMembers(CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* chain = dynamic_cast<CMfgFeatureChain*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
        if (!chain) continue;
        CMfgPtrList members;
        chain->GetFeatures(members);
        for (CMfgPtrList::POSITION m = members.GetHeadPosition(); m;) {
            auto* y = static_cast<CMfgFeature*>(members.GetNext(m));
            if (!y) continue;
            CMfgPtrList linked, relatives;
            y->GetInteractingFeatures(linked);
            y->GetChildFeatures(relatives);
            y->GetParentFeatures(relatives);
            for (CMfgPtrList::POSITION z = linked.GetHeadPosition(); z;) {
                auto* other = static_cast<CMfgFeature*>(linked.GetNext(z));
                if (!other) continue;
                if (relatives.Find(other) || !features.Find(other))
                    y->RemoveInteractingFeature(other);
                else
                    other->AddInteractingFeature(y);
            }
        }
    }
}
