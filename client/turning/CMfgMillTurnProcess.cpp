/*
 * Recognizes turned and milled features region by region and gives the results to each region's
 * record and to the caller's list. Run creates one mapping context and one local process for all
 * regions; in each region a turn mapper works first, and RecognizeMilledFaces then takes the faces
 * its features left unused. The combined list is refined, grouped and filtered before it is handed
 * on. Regions depend on their order, because the axis, the profile start point and the features
 * found so far carry over from earlier ones. A region's faces are working-body tags during the
 * loop and reference-body tags again at the end.
 */
#include "turning/CMfgMillTurnProcess.h"

#include <memory>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureUnlink.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/MillTurnFeatureLists.h"
#include "featuremodel/TurnRegions.h"
#include "geometry/QVVector.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"
#include "process/MillTurnFeatureInfo.h"
#include "turning/MillTurnRefinement.h"
#include "process/RecognitionLibrary.h"
#include "profiles/QVFaceUtil.h"
#include "turning/CMfgMillTurnFeatureFilter.h"
#include "turning/CMfgTurnFeatureMapper.h"
#include "turning/TurnRegionFeatureFilter.h"
#include "turning/TurnRegionResidualContext.h"

namespace {

// Faces of every listed feature, each once.
AQVList<int> FacesOfFeatures(CMfgPtrList& features) {
    AQVList<int> faces;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
        if (auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos))) feature->GetFaces(faces);
    return faces;
}

// The listed faces without the planar ones whose normal runs along the axis.
AQVList<int> WithoutAxialPlanes(const AQVList<int>& faces, const double axis[3]) {
    const QVVector a(axis[0], axis[1], axis[2]);
    AQVList<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVUnitVector n = QVFace(faces[i]).GetPlaneNormal();
        // A zero normal counts as not planar, so that face stays. With the axis (0, 0, 1), a
        // normal of (0, 0, 1) drops the face, while (1, 0, 0) or (0, 0, 0) keeps it.
        const int planar = n.x() != 0.0 || n.y() != 0.0 || n.z() != 0.0;
        if (planar && parallel(QVVector(n.x(), n.y(), n.z()), a) != 0) continue;
        out.Append(faces[i]);
    }
    return out;
}

}  // namespace

// The process owns the stored segments and the replaced bores and deletes both here. The region
// records are only referred to, so their list is emptied without deleting them.
CMfgMillTurnProcess::~CMfgMillTurnProcess() {
    for (auto pos = profileSegments.GetStartPosition(); pos;) {
        int key = 0;
        QVProfileSegment* segment = nullptr;
        profileSegments.GetNextAssoc(pos, key, segment);
        delete segment;
    }
    profileSegments.RemoveAll();
    regionRecords.RemoveAll();
    for (CMfgPtrList::POSITION pos = replacedBores.GetHeadPosition(); pos;) {
        auto* bore = static_cast<CMfgFeature*>(replacedBores.GetNext(pos));
        UnlinkFeatureFromRelatives(bore);
        delete bore;
    }
    replacedBores.RemoveAll();
}

void CMfgMillTurnProcess::AddRegionRecords(const CMfgPtrList& records) { regionRecords.AddTailList(&records); }

// Hands out a copy, so the caller's segment does not depend on the map entry. When the key is
// missing or its entry is null, the result is 0 and the output is left as it was.
int CMfgMillTurnProcess::GetProfileSegment(int key, QVProfileSegment& segment) const {
    QVProfileSegment* stored = nullptr;
    if (!profileSegments.Lookup(key, stored) || !stored) return 0;
    segment = *stored;
    return 1;
}

// Run takes ownership of the object. A null here would end Run early with the caller's list
// unchanged, whereas a null turn mapper only skips the turning steps.
CMfgLocalProcess* CMfgMillTurnProcess::CreateLocalProcess() { return new CMfgLocalProcess; }

CMfgTurnFeatureMapper* CMfgMillTurnProcess::CreateTurnMapper() { return new CMfgTurnFeatureMapper; }

// Faces are compared by tag, so the list and the features must name faces of the same body.
// Matches are appended in the order of the input, and what the output already holds stays.
void CMfgMillTurnProcess::CollectFreeFaces(const AQVList<int>& faces, CMfgPtrList& features, AQVList<int>& out) {
    const AQVList<int> used = FacesOfFeatures(features);
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!used.Find(faces[i])) out.Append(faces[i]);
}

void CMfgMillTurnProcess::CollectUsedFaces(const AQVList<int>& faces, CMfgPtrList& features, AQVList<int>& out) {
    const AQVList<int> used = FacesOfFeatures(features);
    for (int i = 0; i < faces.GetCount(); ++i)
        if (used.Find(faces[i])) out.Append(faces[i]);
}

// Turned features at locations 3 and 4 are passed over, as are features of other classes. The
// point is written only when the result is 1, so the caller's starting value survives a failure.
int CMfgMillTurnProcess::FindProfileStartPoint(CMfgPtrList& features, double point[3]) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* turned = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
        if (!turned) continue;
        const int location = turned->GetFeatureLocation();
        if (location == 3 || location == 4) continue;
        TurnSegmentList segments;
        turned->GetProfile(segments);
        for (int i = 0; i < segments.GetCount(); ++i) {
            if (!segments[i]) continue;
            segments[i]->GetStartPos(point);
            return 1;
        }
        // The first qualifying feature decides; without a segment it gives no point.
        return 0;
    }
    return 0;
}

void CMfgMillTurnProcess::DropFeaturesWithoutProfile(CMfgPtrList& features) {
    RemoveProfilelessMillingFeatures(features);
}

void CMfgMillTurnProcess::FilterFeaturesForRegionType(CMfgPtrList& features, int type) {
    CMfgMillTurnFeatureFilter filter;
    filter.SetMode(type);
    CMfgPtrList kept;
    filter.Filter(features, type, kept);
    // Filter has deleted the rejected features and filled kept; the survivors go back into the
    // same list object, so the caller goes on using its own list.
    features.RemoveAll();
    features.AddTailList(&kept);
}

void CMfgMillTurnProcess::StoreMapperResults(CMfgTurnFeatureMapper* mapper, CMfgMappingContext& context) {
    mapper->GetCoincidentFaces(regionFaces, &context);
    AQVOrderedMap<int, QVProfileSegment*> segments;
    mapper->GetFaceSegments(segments);
    for (auto pos = segments.GetStartPosition(); pos;) {
        int key = 0;
        QVProfileSegment* segment = nullptr;
        segments.GetNextAssoc(pos, key, segment);
        if (!segment) continue;
        QVProfileSegment* earlier = nullptr;
        // A key that an earlier region stored is replaced, so the latest region wins and the old
        // copy is freed. A null segment is skipped above and leaves the earlier entry in place.
        if (profileSegments.Lookup(key, earlier)) delete earlier;
        // The copy is needed because the mapper is destroyed at the end of its region, while these
        // entries last as long as the process.
        profileSegments.SetAt(key, new QVProfileSegment(*segment));
    }
}

void CMfgMillTurnProcess::RecognizeMilledFaces(TqvRegionInfo* record, int type, int* workBody, int* referenceBody,
                                               CMfgMappingContext& context, CMfgLocalProcess* local,
                                               CMfgPtrList& turned, CMfgPtrList& found, CMfgPtrList& result,
                                               const double axis[3], const double point[3],
                                               int exactlyOneCornerSwitch) {
    TqvRegion* region = record->GetRegion();

    // 1: the region's faces on the reference body that no turned feature uses.
    AQVList<int> onWork, onReference, freeFaces;
    // Run has set the region to working-body faces, so they are mapped back to the reference body
    // before being compared with the faces of the turned features.
    region->GetFaces(onWork);
    context.MapFaceTags(context.GetFaceMap(), onWork, onReference, 0);
    CollectFreeFaces(onReference, turned, freeFaces);

    GeneralRecognitionOptions general;
    options.GetMillOptions(general);

    // 2: the local process works on a copy of the reference body.
    const int copy = local ? QVBody(*referenceBody).Copy().GetTag() : 0;
    // Stays empty when there is no local process or the copy failed; the pass over the flats below
    // can still add to it.
    CMfgPtrList milled;
    if (copy != 0) {
        // 3: a mill-turn region also tells the local process which faces are turned.
        if (type == 2) {
            local->SetMillTurnPocketMode(1);
            AQVList<int> used, usedOnCopy;
            CollectUsedFaces(onReference, turned, used);
            double regionPoint[3];
            record->GetAxisPosition(regionPoint);
            // The direction is that of the whole run, but the point is this region's own.
            local->SetCAxis(axis, regionPoint);
            int from = *referenceBody, to = copy;
            // The correspondence has to exist before the faces are translated: the used faces
            // carry reference-body tags, while the local process works on the copy.
            local->BuildCopyCorrespondence(&from, &to);
            local->TranslateFaces(used, usedOnCopy);
            local->SetTurnFaces(usedOnCopy);
        }
        // 4: the free faces are the picks; what the run found so far counts as found before.
        local->SetSelectedFaces(freeFaces);
        CMfgPtrList prior;
        int index = 0;
        // Only features added since the last hand-over are given. With 8 features in the list and
        // a counter of 5, indices 5, 6 and 7 go out and the counter becomes 8. A region that skips
        // this step leaves the counter alone, so its features go out with the next hand-over.
        for (CMfgPtrList::POSITION pos = found.GetHeadPosition(); pos; ++index) {
            void* feature = found.GetNext(pos);
            if (index >= priorFeaturesGiven) prior.AddTail(feature);
        }
        local->AddPriorFeatures(prior);
        priorFeaturesGiven = found.GetCount();
        // The tags are passed through local variables, so a change made by the call cannot alter
        // which copy is deleted below or which reference body the run uses.
        int working = copy;
        int reference = *referenceBody;
        local->Run(&working, milled, &reference);
        // 5: corner islands when only one of the two switches is on.
        if (exactlyOneCornerSwitch) RerecognizeCornerIslands(workBody, referenceBody, milled);
        // 6: features that lack a profile sheet.
        if (general.GetFilterPocketWithoutProfile()) DropFeaturesWithoutProfile(milled);
        QVBody(copy).DeleteBody();
    }

    // 7: the flats of the region's faces that are not planes across the axis.
    if (general.GetBaseBody() && recognizePockets == 1) {
        AQVList<int> saved;
        region->GetFaces(saved);
        // The residue step receives the region through its record, so the region is narrowed for
        // that call alone. The saved working-body faces must be put back, because the last step of
        // Run maps them to the reference body.
        region->SetFaces(WithoutAxialPlanes(freeFaces, axis));
        TurnRegionResidualContext residual;
        CMfgPtrList flats;
        RecognizeRegionResidue(residual, *referenceBody, milled, record, flats);
        region->SetFaces(saved);
        if (general.GetFilterPocketWithoutProfile()) DropFeaturesWithoutProfile(flats);
        // The flats join the list before grouping, so the grouper sees them together with the
        // other milled features.
        milled.AddTailList(&flats);
        CMfgFeatureGrouper(&options).Run(milled);
    }

    // 8: mill-turn types keep what does not repeat the turned geometry.
    if (type == 2 || type == 3 || type == 4) {
        CMfgPtrList kept;
        DropTurnedDuplicates(turned, milled, axis, point, kept);
        result.AddTailList(&kept);
    } else {
        result.AddTailList(&milled);
    }
}

// A null body pointer is treated as tag 0. The return value is the size of the caller's whole
// list, including features it held before the call.
int CMfgMillTurnProcess::Run(int* workBody, CMfgPtrList& features, int* referenceBody) {
    int reference = referenceBody ? *referenceBody : 0;
    int working = workBody ? *workBody : 0;

    // 1: recognition on the reference body, one mapping context for the run.
    aqv_begin_body_recognition(reference, "TRXL-AQV");
    CMfgMappingContext context(reference);
    context.SetFaceMap(context.BuildFaceMap(&working, &reference));

    // 2: the local process for the milled faces, with a copy of the options as they were given.
    std::unique_ptr<CMfgLocalProcess> owner(CreateLocalProcess());
    CMfgLocalProcess* local = owner.get();
    if (!local) {
        // The early return has to close the recognition opened above, just as the normal end does.
        aqv_end_body_recognition(reference);
        return features.GetCount();
    }
    local->SetRecognizeCompoundHoles(recognizeCompoundHoles);
    local->SetIncludeFilletedPockets(includeFilletedPockets);
    local->SetRecognizeHoles(recognizeHoles);
    local->SetRecognizePockets(recognizePockets);
    local->SetRegroupAfterRun(1);
    local->SetSelectionMode(CMfgLocalProcess::FacePick);
    local->SetBossPocketPass(0);
    local->SetOptions(options);
    // Starting from zero makes the first hand-over cover everything in the caller's list, even if
    // this object has run before.
    priorFeaturesGiven = 0;

    // 3: corner islands.
    GeneralRecognitionOptions general;
    options.GetMillOptions(general);
    const int inPockets = general.GetCornerIslandsInPockets() ? 1 : 0;
    const int inSlots = general.GetCornerIslandsInSlots() ? 1 : 0;
    general.SetCornerProtrusion(inPockets || inSlots ? 1 : 0);
    options.SetMillOptions(general);
    // Pockets on and slots off gives corner protrusion 1 and exactlyOne true, so corner islands
    // are recognized again later. Both on also gives 1, but exactlyOne is false and that second
    // pass is skipped.
    const int exactlyOne = inPockets != inSlots;

    // 4: the axis of the first record is the axis of the run.
    double axis[3] = {0.0, 0.0, 0.0}, point[3] = {0.0, 0.0, 0.0};
    // Without a first record, the axis and the point both stay zero.
    if (!regionRecords.IsEmpty()) {
        if (auto* first = static_cast<TqvRegionInfo*>(regionRecords.GetAt(regionRecords.GetHeadPosition()))) {
            first->GetAxisDirection(axis);
            first->GetAxisPosition(point);
        }
    }
    {
        CMfgRecognitionOptions localOptions;
        // The options are read back from the local process and not taken from the member, whose
        // corner setting has just changed; only the axis is added to them.
        local->GetOptions(localOptions);
        GeneralRecognitionOptions localGeneral;
        localOptions.GetMillOptions(localGeneral);
        localGeneral.SetMillTurnAxis(axis, point);
        localOptions.SetMillOptions(localGeneral);
        local->SetOptions(localOptions);
    }
    local->SetRecognizeGenericMilling(recognizeGenericMilling);
    if (options.GetRecognizeCAxisFeatures()) {
        local->SetCAxis(axis, point);
        local->SetRecognizeCAxisFeatures(1);
    }
    CMfgTurnOptions turnOptions;
    options.GetTurnOptions(turnOptions);

    // 5: region by region.
    double startPoint[3] = {0.0, 0.0, 0.0};
    // The search is made once, in the first region that yields turned features. If it finds
    // nothing there, startFound stays 0 for the rest of the run, even if later regions have
    // profiles.
    int startFound = 0, startTried = 0;
    for (CMfgPtrList::POSITION pos = regionRecords.GetHeadPosition(); pos;) {
        auto* record = static_cast<TqvRegionInfo*>(regionRecords.GetNext(pos));
        TqvRegion* region = record ? record->GetRegion() : nullptr;
        if (!region) continue;
        const int type = record->GetRegionType();

        // 5.1: the region's faces on the working body.
        AQVList<int> onReference, onWork;
        region->GetFaces(onReference);
        context.TranslateFaceList(&reference, &working, onReference, onWork);
        // From here until the last step the region holds working-body tags; code that needs
        // reference-body faces has to map them first.
        region->SetFaces(onWork);

        // 5.2-5.3: the turned features.
        CMfgPtrList result, turned;
        std::unique_ptr<CMfgTurnFeatureMapper> ownedMapper;
        CMfgTurnFeatureMapper* mapper = nullptr;
        // A type 0 region gets a mapper only when turning is forced. Its profile is then not built
        // from the mapper's body but in step 6, with the other type 0 regions.
        if ((type >= 1 && type <= 4) || record->GetForceTurn()) ownedMapper.reset(CreateTurnMapper());
        // Without a turn mapper the region's faces go to the milled-feature steps alone.
        if (ownedMapper) {
            mapper = ownedMapper.get();
            aqv_begin_body_recognition(reference, nullptr);
            mapper->SetMillTurnProcess(this);
            CMfgPtrList only;
            // The mapper is given this record alone, so its turned features belong to one region.
            only.AddTail(record);
            mapper->SetRegionRecords(only);
            // Zero means that the mapper made no body, and nothing is deleted below.
            int outBody = 0;
            mapper->Map(&working, turned, &outBody, &context);
            if (!turned.IsEmpty()) {
                if (!startTried) {
                    startTried = 1;
                    startFound = FindProfileStartPoint(turned, startPoint);
                }
                if (type != 0) BuildMappedRegionProfile(record, outBody, startPoint, startFound);
                result.AddTailList(&turned);
            }
            ClearMapperCaches();
            aqv_end_body_recognition(reference);
            // The result body is the mapper's own; never one of the run's bodies.
            if (outBody != 0 && outBody != working && outBody != reference) QVBody(outBody).DeleteBody();
        }

        // 5.4: the milled features.
        if (type != 1 && type != 5)
            RecognizeMilledFaces(record, type, &working, &reference, context, local, turned, features, result, axis,
                                 point, exactlyOne);

        // 5.5: small bores on the axis.
        ConvertSmallBores(axis, point, result);

        // 5.6: relations between turned and milled features.
        if (type == 2 || type == 3 || type == 4) {
            aqv_begin_body_recognition(reference, nullptr);
            // The face marks serve this one grouping and are cleared before the recognition
            // closes, so none carry over to the next region.
            MarkFeatureFaces(result);
            CMfgFeatureGrouper(&options).Run(result);
            ClearFeatureFaceMarks();
            aqv_end_body_recognition(reference);
        }

        // 5.7-5.9: machining information, the region-type filter and the turn blocks.
        AttachMillTurnInfoToAll(result, axis, point);
        // The filter deletes features, so it must run before the list reaches the record and the
        // caller; otherwise both could hold pointers to deleted ones.
        if (type == 3 || type == 4) FilterFeaturesForRegionType(result, type);
        // The mapper is null here when the region had no turning step.
        if (turnOptions.GetGroupTurnFeaturesInBlock()) GroupTurnFeaturesInBlocks(result, mapper);

        // 5.10-5.11: the features go to the record and the caller; the mapper's results stay.
        record->AddFeatures(result);
        // The list grows after each region, and the next call of RecognizeMilledFaces takes its
        // prior features from it.
        features.AddTailList(&result);
        // This has to happen inside the loop body, as the mapper is destroyed when the iteration
        // ends.
        if (mapper) StoreMapperResults(mapper, context);
    }

    // 6: the profiles of the milled regions.
    for (CMfgPtrList::POSITION pos = regionRecords.GetHeadPosition(); pos;) {
        // This loop runs after all regions are done because the start point may come from a later
        // one: a type 0 region listed first can still use the point found in a type 2 region
        // listed second.
        auto* record = static_cast<TqvRegionInfo*>(regionRecords.GetNext(pos));
        if (!record || !record->GetRegion() || record->GetRegionType() != 0) continue;
        aqv_begin_body_recognition(reference, nullptr);
        BuildRegionFaceProfile(record, startPoint, startFound);
        aqv_end_body_recognition(reference);
    }

    // 7: the local process goes.
    owner.reset();

    // 8: every region names faces of the reference body again; the caller keeps the records past
    // the run, and their profiles with them.
    const CMfgFaceMap map = context.GetFaceMap();
    for (CMfgPtrList::POSITION pos = regionRecords.GetHeadPosition(); pos;) {
        auto* record = static_cast<TqvRegionInfo*>(regionRecords.GetNext(pos));
        // The mark is set even on a record without a region, since it comes before the region
        // test.
        if (record) record->KeepProfilePastRun();
        TqvRegion* region = record ? record->GetRegion() : nullptr;
        if (!region) continue;
        AQVList<int> onWork, onReference;
        region->GetFaces(onWork);
        context.MapFaceTags(map, onWork, onReference, 0);
        region->SetFaces(onReference);
    }

    // 9: recognition on the reference body ends.
    aqv_end_body_recognition(reference);
    return features.GetCount();
}
