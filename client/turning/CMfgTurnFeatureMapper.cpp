#include "turning/CMfgTurnFeatureMapper.h"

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
    for (int i = 0; i < turnBodies.GetCount(); ++i)
        if (turnBodies[i]) QVBody(turnBodies[i]).DeleteBody();
    turnBodies.RemoveAll();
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

int CMfgTurnFeatureMapper::NeedsAxisReversal(const double direction[3]) {
    return direction && direction[0] + direction[1] + direction[2] < -QV_RESABS ? 1 : 0;
}

int CMfgTurnFeatureMapper::Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) {
    if (!workBody || *workBody == 0 || !context) return 0;
    partBody = *workBody;
    if (outBody) *outBody = 0;
    partToInputFaces = context->GetFaceMap();
    if (!m_millTurnProcess) return 0;
    // The user's turn choices for the groove recognition of the regions, once per run.
    recognitionParams = TqvRecognitionParams();
    if (const CMfgRecognitionOptions* options = context->GetOptions()) {
        CMfgTurnOptions turn;
        options->GetTurnOptions(turn);
        FillRecognitionParams(turn, recognitionParams);
    }
    {
        QVTagList all;
        QVBody(partBody).GetAllFaces(all);
        AQVList<int> unmapped;
        for (int i = 0; i < all.GetCount(); ++i) {
            int mapped = 0;
            if (!partToInputFaces.Lookup(all[i], mapped)) unmapped.Append(all[i]);
        }
        recognitionParams.SetFaces(unmapped);
    }
    for (CMfgPtrList::POSITION pos = regionRecords.GetHeadPosition(); pos;) {
        auto* record = static_cast<TqvRegionInfo*>(regionRecords.GetNext(pos));
        if (!record || !record->GetRegion()) continue;
        CMfgProgressRecord progress(25, nullptr);
        if (aqv_invoke_progress_callback(&progress) == 0) return 0;
        record->GetAxisDirection(axisDirection);
        record->GetAxisPosition(axisPoint);
        if (NeedsAxisReversal(axisDirection))
            for (double& c : axisDirection) c = -c;
        // The turn recognizers of the region report to the application through the mapper's
        // callback for as long as the region is worked on, and no longer.
        TurnCallbackScope callback(&CMfgTurnFeatureMapper::TurnCallback);
        // The region's turn body and its turned features would be made here; without the turned
        // feature recognizer in this build the region yields no feature.
    }
    if (mappedFeatures.IsEmpty()) return 0;
    features.AddTailList(&mappedFeatures);
    return 1;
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
        source.InsertAt(part, 0);
        AQVList<int> translated;
        context->MapFaceTags(partToInputFaces, source, translated, 0);
        if (translated.GetCount() == 0 || translated.GetCount() != source.GetCount()) return;
        const int key = translated[0];
        translated.remove(0);
        faces.SetAt(key, translated);
    }
}
