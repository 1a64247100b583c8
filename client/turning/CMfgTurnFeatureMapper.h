// The module mapper of turned parts. The mill-turn process makes one for each turned region
// record it wants mapped, hands it the record, calls Map once, reads back the per-location
// profile segments, the turning axis, the profile segment and the coincident faces of each
// input-body face, and deletes it.
//
// Turned-feature recognition itself (the turn body of a region, the region feature worker and
// the groove recognizer) is not part of this build: Map checks its inputs, takes the region's
// axis and asks the application whether to go on, and then maps no feature (it returns 0 and
// leaves the caller's list as it was). The read-back operations answer what the mapper holds,
// which after such a run is nothing.
#pragma once

#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "process/CMfgModuleMapper.h"
#include "turning/callback/TqvRecognitionParams.h"

class CMfgTurnFeatureMapper : public CMfgModuleMapper {
public:
    CMfgTurnFeatureMapper() = default;
    // Deletes the owned profile segments and turn bodies and empties the recognizers' caches.
    ~CMfgTurnFeatureMapper() override;

    // The records to map (not owned); replaces the earlier ones.
    void SetRegionRecords(const CMfgPtrList& records);
    // 1 when at least one feature was mapped (appended to `features`), else 0. `outBody` receives
    // the region's result body (0 when none; the caller owns it). 0 at once without a body, a
    // context or the mill-turn process, and when the application answers 0 to progress code 25.
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;

    // The segments of turned location 1, 2, 3, 4, 7 or 8 (pointers, still owned by the mapper);
    // any other code leaves the list unchanged.
    void CopyLocationSegments(int location, AQVList<QVProfileSegment*>& segments) const;
    // The axis of the last region mapped, pointing the positive way.
    void GetAxisDirection(double direction[3]) const;
    void GetAxisPoint(double point[3]) const;
    // Input-body face -> the profile segment on it (segments still owned by the mapper).
    void GetFaceSegments(AQVOrderedMap<int, QVProfileSegment*>& segments) const;
    // Input-body face -> the other input-body faces that lie on the same turned face. The walk
    // stops at the first entry whose faces do not all translate.
    void GetCoincidentFaces(AQVOrderedMap<int, AQVList<int>>& faces, CMfgMappingContext* context) const;

    // The per-location segment list of a location code; null for any other code.
    AQVList<QVProfileSegment*>* LocationSegments(int location) {
        return const_cast<AQVList<QVProfileSegment*>*>(
            static_cast<const CMfgTurnFeatureMapper*>(this)->LocationSegments(location));
    }
    const AQVList<QVProfileSegment*>* LocationSegments(int location) const;
    // The turn choices of the last run, from the options of its mapping context.
    const TqvRecognitionParams& GetRecognitionParams() const { return recognitionParams; }
    // The turn callback installed while a region is recognized: the groove stages 12 to 15 become
    // the application's progress events 27 to 30, every other request goes to the groove template
    // library.
    static int TurnCallback(int request, void* argument);
    // 1 when the axis sum rule turns the direction around (sum of components below -QV_RESABS).
    static int NeedsAxisReversal(const double direction[3]);

protected:
    CMfgPtrList mappedFeatures;
    CMfgPtrList regionRecords;
    int partBody = 0;
    double axisDirection[3] = {0.0, 0.0, 0.0};
    double axisPoint[3] = {0.0, 0.0, 0.0};
    // Turn-body face -> segment (owned).
    AQVOrderedMap<int, QVProfileSegment*> turnFaceSegments;
    // Per location: 1 outer diameter, 2 inner diameter, 8 right, 7 left, 3 left face, 4 right
    // face (owned).
    AQVList<QVProfileSegment*> outerSegments, innerSegments, rightSegments, leftSegments, leftEndSegments,
        rightEndSegments;
    AQVOrderedMap<int, int> turnToPartFaces;
    AQVOrderedMap<int, AQVList<int>> coincidentPartFaces;
    AQVOrderedMap<int, int> partToInputFaces;
    AQVList<int> turnBodies;
    TqvRecognitionParams recognitionParams;
};
