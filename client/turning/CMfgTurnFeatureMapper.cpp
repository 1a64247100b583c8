/*
 * Turns each region record into turn features whose faces are faces of the caller's input body.
 * Map drives the run: it reads the turn options, sends each record through MapRegionRecord, then
 * translates the collected features' faces in two steps, turn body to part and part to input.
 * MapRegionRecord has the turn body made, runs the shared region worker on it and dispatches the
 * turned features it reports. Segments, face maps and axis stay in members after Map, so the
 * getters give results only between Map and the mapper's deletion.
 */
#include "turning/CMfgTurnFeatureMapper.h"

#include "featuremodel/CflRecords.h"

#include "featuremodel/CMfgRecognitionOptions.h"
#include "turning/callback/AqvTurnCallback.h"

#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/TurnRegions.h"
#include "ffeature/control/AqvNotification.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeometryRecordCaches.h"
#include "process/CMfgMappingContext.h"
#include "profiles/QVFaceUtil.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "turning/TqvRegionWorker.h"
#include "turning/TurnInterface.h"

// Segments go first, then the bodies and blends, then the recognizers' caches. The features and
// region records are only unlinked, because features belong to whoever received them from Map and
// records were never owned.
CMfgTurnFeatureMapper::~CMfgTurnFeatureMapper() {
    for (AQVList<QVProfileSegment*>* list :
         {&outerSegments, &innerSegments, &rightSegments, &leftSegments, &leftEndSegments, &rightEndSegments})
        DeleteQVProfile(*list);
    for (auto pos = turnFaceSegments.GetStartPosition(); pos;) {
        int face = 0;
        QVProfileSegment* segment = nullptr;
        turnFaceSegments.GetNextAssoc(pos, face, segment);
        delete segment;
    }
    turnFaceSegments.RemoveAll();
    // Entries can be 0, since MapRegionRecord appends turnBody unchecked on its normal way out.
    for (int i = 0; i < turnBodies.GetCount(); ++i)
        if (turnBodies[i]) QVBody(turnBodies[i]).DeleteBody();
    turnBodies.RemoveAll();
    for (int i = 0; i < turnedBlends.GetCount(); ++i) delete turnedBlends[i];
    turnedBlends.RemoveAll();
    if (m_resultBody) QVBody(m_resultBody).DeleteBody();
    aqv_clear_face_property_cache();
    aqv_clear_entity_list_cache();
    aqv_clear_entity_map_cache();
    aqv_clear_record_cache();
    aqv_clear_array_cache();
    mappedFeatures.RemoveAll();
    regionRecords.RemoveAll();
}

void CMfgTurnFeatureMapper::SetRegionRecords(const CMfgPtrList& records) {
    regionRecords.RemoveAll();
    regionRecords.AddTailList(&records);
}

int CMfgTurnFeatureMapper::TurnCallback(int request, void* argument) {
    return TurnFeatureMapperCallback(request, argument);
}

// A direction and its opposite have sums of opposite sign, so both end up as the same axis: (0, 0,
// -1) sums to -1 and is turned, (0, 0, 1) is kept. When the components cancel, as in (1, -1, 0),
// neither direction is turned. A null direction gives 0.
int CMfgTurnFeatureMapper::NeedsAxisReversal(const double direction[3]) {
    return direction && direction[0] + direction[1] + direction[2] < -QV_RESABS ? 1 : 0;
}

void CMfgTurnFeatureMapper::SetAxis(const double point[3], const double direction[3]) {
    for (int i = 0; i < 3; ++i) {
        axisPoint[i] = point ? point[i] : 0.0;
        axisDirection[i] = direction ? direction[i] : 0.0;
    }
}

int CMfgTurnFeatureMapper::Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) {
    if (!workBody || *workBody == 0 || !context) return 0;
    partBody = *workBody;
    if (outBody) *outBody = 0;
    partToInputFaces = context->GetFaceMap();
    const AQVOrderedMap<int, int> contextCopy = partToInputFaces;
    // Turn faces are known by their part faces once a region is recognized; until then the map
    // brings part faces (which the turn body's faces stand for) to the input body.
    turnToInputFaces = partToInputFaces;
    if (!m_millTurnProcess) return 0;
    // The user's turn choices for the groove recognition of the regions, once per run.
    recognitionParams = TqvRecognitionParams();
    // These values hold when the context brings no options; the block below overwrites them, so
    // nothing carries over from an earlier run.
    orderedGrooveProfile = faceFeatures = suppressTurnedBlends = userCompoundHolesInTurn = 0;
    lockSeats = sphericalSeats = 0;
    uniformGrooveClusters = 1;
    minLockSeatAngle = 10.0;
    maxLockSeatAngle = 45.0;
    if (const CMfgRecognitionOptions* options = context->GetOptions()) {
        CMfgTurnOptions turn;
        options->GetTurnOptions(turn);
        FillRecognitionParams(turn, recognitionParams);
        orderedGrooveProfile = turn.GetOrderedGrooveProfile();
        faceFeatures = turn.GetFaceFeature();
        lockSeats = turn.GetLockSeats();
        sphericalSeats = turn.GetSphericalSeats();
        uniformGrooveClusters = turn.GetUniformGrooveCluster();
        minLockSeatAngle = turn.GetMinLockSeatAngle();
        maxLockSeatAngle = turn.GetMaxLockSeatAngle();
        // Only the value 1 switches suppression on; any other nonzero setting counts as off.
        suppressTurnedBlends = turn.GetSuppressFilletsAndChamfers() == 1 ? 1 : 0;
        userCompoundHolesInTurn = turn.GetUserCompoundHoleInTurnId() != 0 ? 1 : 0;
    }
    CMfgPtrList result;
    for (CMfgPtrList::POSITION pos = regionRecords.GetHeadPosition(); pos;) {
        auto* record = static_cast<TqvRegionInfo*>(regionRecords.GetNext(pos));
        if (!record || !record->GetRegion()) continue;
        CMfgProgressRecord progress(25, nullptr);
        if (aqv_invoke_progress_callback(&progress) == 0) {
            // Nothing of this run reaches the caller; what was mapped so far is deleted.
            for (CMfgPtrList::POSITION p = result.GetHeadPosition(); p;)
                delete static_cast<CMfgFeature*>(result.GetNext(p));
            // This list holds the same pointers as the result list just deleted, so it must be
            // emptied too.
            mappedFeatures.RemoveAll();
            return 0;
        }
        MapRegionRecord(record, result, contextCopy);
        // The first region that yields a result body fills outBody. Zeroing m_resultBody passes
        // ownership on; otherwise the next region or the destructor would delete the caller's
        // body. Bodies of later regions stay in m_resultBody and are deleted, as are all of them
        // when outBody is null.
        if (outBody && *outBody == 0 && m_resultBody != 0) {
            *outBody = m_resultBody;
            m_resultBody = 0;
        }
    }
    if (m_resultBody != 0) {
        QVBody(m_resultBody).DeleteBody();
        m_resultBody = 0;
    }
    // outBody may already hold a body here, so the caller owns it even when the answer is 0.
    if (mappedFeatures.IsEmpty()) return 0;
    context->TranslateTurnFeatures(turnToPartFaces, mappedFeatures);
    // Must stand between the two translations: the coincident faces are stored by part face, so
    // the features have to name part faces at this moment.
    AddCoincidentFacesToAll(mappedFeatures);
    context->TranslateTurnFeatures(partToInputFaces, mappedFeatures);
    for (AQVList<int>* list : {&externalElementFaces, &internalElementFaces, &outerGrooveFaces, &innerGrooveFaces}) {
        AQVList<int> translated;
        context->MapFaceTags(turnToInputFaces, *list, translated, 0);
        *list = translated;
    }
    // The caller's list is touched only here, so every return of 0 leaves it as it was.
    features.AddTailList(&result);
    return 1;
}

void CMfgTurnFeatureMapper::MapRegionRecord(TqvRegionInfo* record, CMfgPtrList& result,
                                            const AQVOrderedMap<int, int>&) {
    AQVList<TqvFeature*> turned;
    // The turn recognizers of the region report to the application through the mapper's
    // callback for as long as the region is worked on, and no longer (also on an early way out).
    TurnCallbackScope callback(&CMfgTurnFeatureMapper::TurnCallback);
    record->GetAxisDirection(axisDirection);
    record->GetAxisPosition(axisPoint);
    // The turned direction stays in the member, and the region below takes its axis from there
    // instead of from the record, so worker and mapper agree on which way is positive.
    if (NeedsAxisReversal(axisDirection))
        for (double& c : axisDirection) c = -c;
    aqv_turn_create_worker();
    TqvRegionWorker* worker = aqv_turn_get_worker();
    if (!worker) return;
    // The previous region's body is already in turnBodies; clearing the member keeps it from being
    // taken for this region's.
    turnBody = 0;
    // A copy for each region, because the steps below write region-specific faces into it while
    // recognitionParams must stay the same for the next record.
    TqvRecognitionParams params = recognitionParams;
    if (!RecognizeRegion(record, params)) {
        aqv_turn_release_features(turned);
        return;
    }
    RemapMergedTurnFaces();
    MapCounterboreChains();
    // Faces are read only after the merge step, as a face merged away no longer exists on the
    // body.
    QVTagList all;
    QVBody(turnBody).GetAllFaces(all);
    AQVList<int> faces;
    for (int i = 0; i < all.GetCount(); ++i) faces.Append(all[i]);
    TqvRegion region(faces, 1);
    region.SetAxisPosition(axisPoint);
    region.SetAxisDirection(axisDirection);
    region.SetIndex(0);
    region.SetRegionCount(1);
    // Has to precede the worker's run, which then sees neither the suppressed blends nor their
    // faces.
    if (suppressTurnedBlends) TakeTurnedBlends(turnBody, &region);
    SetUnmatchedTurnFaces(params);
    const int ran = worker->Run(turnBody, &region, turned, &params);
    TqvGrooveRecognizerPort* recognizer = worker->GetRecogniser();
    if (!ran || !recognizer) {
        aqv_turn_release_features(turned);
        if (turnBody) turnBodies.Append(turnBody);
        return;
    }
    BuildTurnFaceSegments(worker);
    // The recognizer works in its profile frame. A copy is moved back to the part's frame, leaving
    // the recognizer's own body untouched; if the move fails, the copy is deleted and any earlier
    // result body stays.
    QVBody copy = QVBody(recognizer->GetWorkingBody()).Copy();
    if (!copy.IsNull()) {
        if (copy.MILBody::Transform(recognizer->GetFromProfileTransf()).IsOk()) {
            if (m_resultBody) QVBody(m_resultBody).DeleteBody();
            m_resultBody = copy.GetTag();
        } else {
            copy.DeleteBody();
        }
    }
    CMfgProgressRecord done(26, nullptr);
    // Code 26 only reports that the region is done; its answer is ignored, so cancelling is
    // possible only at code 25.
    aqv_invoke_progress_callback(&done);
    CMfgPtrList mapped;
    if (turned.GetCount() > 0) MapTurnedFeatures(turned, mapped);
    // Both lists get the same pointers: mappedFeatures serves the face translation in Map, result
    // is what the caller receives.
    mappedFeatures.AddTailList(&mapped);
    result.AddTailList(&mapped);
    aqv_turn_free_features(turned);
    // The body is kept until the destructor, since turnToPartFaces is keyed by its faces and Map
    // translates through it after the last region.
    turnBodies.Append(turnBody);
}

const AQVList<QVProfileSegment*>* CMfgTurnFeatureMapper::LocationSegments(int location) const {
    switch (location) {
    case 1: return &outerSegments;
    case 2: return &innerSegments;
    case 8: return &rightSegments;
    case 7: return &leftSegments;
    case 3: return &leftEndSegments;
    case 4: return &rightEndSegments;
    default: return nullptr;
    }
}

void CMfgTurnFeatureMapper::CopyLocationSegments(int location, AQVList<QVProfileSegment*>& segments) const {
    // A known location replaces the target's contents, so an empty list empties it; code 5, for
    // one, changes nothing.
    if (const AQVList<QVProfileSegment*>* list = LocationSegments(location)) segments = *list;
}

void CMfgTurnFeatureMapper::GetAxisDirection(double direction[3]) const {
    for (int i = 0; i < 3; ++i) direction[i] = axisDirection[i];
}

void CMfgTurnFeatureMapper::GetAxisPoint(double point[3]) const {
    for (int i = 0; i < 3; ++i) point[i] = axisPoint[i];
}

void CMfgTurnFeatureMapper::GetFaceSegments(AQVOrderedMap<int, QVProfileSegment*>& segments) const {
    for (auto pos = turnFaceSegments.GetStartPosition(); pos;) {
        int turnFace = 0, part = 0, input = 0;
        QVProfileSegment* segment = nullptr;
        turnFaceSegments.GetNextAssoc(pos, turnFace, segment);
        // Follows two maps, for example turn face 12 to part face 40 to input face 7, and skips
        // the segment if either step is missing. If two turn faces lead to one input face, the one
        // met later stays.
        if (segment && turnToPartFaces.Lookup(turnFace, part) && partToInputFaces.Lookup(part, input))
            segments.SetAt(input, segment);
    }
}

void CMfgTurnFeatureMapper::GetCoincidentFaces(AQVOrderedMap<int, AQVList<int>>& faces,
                                               CMfgMappingContext* context) const {
    if (coincidentPartFaces.GetCount() == 0 || !context) return;
    for (auto pos = coincidentPartFaces.GetStartPosition(); pos;) {
        int part = 0;
        AQVList<int> source;
        coincidentPartFaces.GetNextAssoc(pos, part, source);
        // The key face goes in front so that it is translated along with the others and can be
        // taken off again: 40 with {41, 42} becomes {40, 41, 42}, then {7, 8, 9}, stored as 7 with
        // {8, 9}.
        source.InsertAt(part, 0);
        AQVList<int> translated;
        context->MapFaceTags(partToInputFaces, source, translated, 0);
        // With a face dropped, the first translated one might not be the key's, so the counts must
        // match. Entries stored before the stop remain in the output.
        if (translated.GetCount() == 0 || translated.GetCount() != source.GetCount()) return;
        const int key = translated[0];
        translated.remove(0);
        faces.SetAt(key, translated);
    }
}
