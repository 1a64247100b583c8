// The mill-turn recognition process: recognizes a turned or mill-turn part region by region.
// The add-on divides the part into turn regions along an axis and the user types each region;
// for every region the process runs the turn feature mapper for the turned geometry, a local
// process on the region's remaining faces for the milled geometry, removes milled features that
// merely repeat turned geometry, records how every feature sits about the axis, optionally
// groups the turned features into turn blocks, and hands everything to the caller's list.
//
// Region types: 0 "Mill Type", 1 "Turn Type", 2 "Mill-Turn Type", 3 "Turn and C Axis Mill
// Type", 4 "Turn and C Axis/Y Axis Mill Type", 5 not yet typed.
#pragma once

#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "process/CMfgProcess.h"

class CMfgLocalProcess;
class CMfgMappingContext;
class CMfgTurnFeatureMapper;
class TqvRegionInfo;
class TurnRegionResidualContext;

class CMfgMillTurnProcess : public CMfgProcess {
public:
    CMfgMillTurnProcess() = default;
    // Deletes the profile segments; the region records belong to the caller.
    ~CMfgMillTurnProcess() override;

    // Recognizes every region record with a region; the features go to `features` and to their
    // record's feature list. The count of `features`. Afterwards every region's faces are faces
    // of the reference body again.
    int Run(int* workBody, CMfgPtrList& features, int* referenceBody) override;
    int GetProcessType() override { return 2; }

    // Appends every record of the list (not owned).
    void AddRegionRecords(const CMfgPtrList& records);
    // Copies the turn profile segment stored under the key (a face of the reference body) into
    // `segment`: 1, or 0 when there is none.
    int GetProfileSegment(int key, QVProfileSegment& segment) const;
    // The faces that lie on one turned face with the key face, as the turn mapper gave them.
    void GetRegionFaces(AQVOrderedMap<int, AQVList<int>>& faces) const { faces = regionFaces; }

    // Appends every listed face that no feature's faces hold.
    static void CollectFreeFaces(const AQVList<int>& faces, CMfgPtrList& features, AQVList<int>& out);
    // Appends every listed face that some feature's faces hold.
    static void CollectUsedFaces(const AQVList<int>& faces, CMfgPtrList& features, AQVList<int>& out);
    // The start point of the first profile segment of the first turned feature whose location is
    // neither 3 nor 4; 1 when one was found.
    static int FindProfileStartPoint(CMfgPtrList& features, double point[3]);
    // Removes (unlinks and deletes) the pockets, slots and bosses without a top or a bottom
    // profile sheet with faces, and the islands without both sheet tags; the other islands of a
    // removed feature join the list (RemoveProfilelessMillingFeatures).
    static void DropFeaturesWithoutProfile(CMfgPtrList& features);
    // Keeps of `features` the turned ones and the others that the tests of the region type accept
    // (CMfgMillTurnFeatureFilter: in a pocket, slot or boss chain a later interpretation that is
    // accepted replaces the ones before it); the rest, refused interpretations behind the kept one
    // and every member of a chain with none accepted included, is unlinked and deleted.
    static void FilterFeaturesForRegionType(CMfgPtrList& features, int type);

    // With exactly one of "Corner Islands in Pockets" and "Corner Islands in Slots" on, the
    // slots (pockets on) or pockets (slots on) of `milled` that have islands are recognized again
    // by a local process around their faces and their islands' faces, and replaced by what it
    // finds.
    void RerecognizeCornerIslands(int* workBody, int* referenceBody, CMfgPtrList& milled);

    // The steps of the turn feature subsystem that the run calls. The region profile of a
    // mapped region and of a milled region; 1 when a profile was stored.
    int BuildMappedRegionProfile(TqvRegionInfo* record, int resultBody, const double point[3], int found);
    int BuildRegionFaceProfile(TqvRegionInfo* record, const double point[3], int found);
    // Small bores on the axis handed over to hole recognition.
    void ConvertSmallBores(const double axis[3], const double point[3], CMfgPtrList& features);
    // Residual recognition on a region's unexplained faces; 1, 0 for a null record.
    int RecognizeRegionResidue(TurnRegionResidualContext& context, int partBody, CMfgPtrList& input,
                               TqvRegionInfo* record, CMfgPtrList& output);

protected:
    // A new local process for the milled faces, owned by the caller.
    virtual CMfgLocalProcess* CreateLocalProcess();
    // A new turn feature mapper, owned by the caller.
    virtual CMfgTurnFeatureMapper* CreateTurnMapper();

    CMfgPtrList regionRecords;
    AQVOrderedMap<int, QVProfileSegment*> profileSegments;
    AQVOrderedMap<int, AQVList<int>> regionFaces;

private:
    // The milled part of one region (steps of a region of type 0, 2, 3 and 4).
    void RecognizeMilledFaces(TqvRegionInfo* record, int type, int* workBody, int* referenceBody,
                              CMfgMappingContext& context, CMfgLocalProcess* local, CMfgPtrList& turned,
                              CMfgPtrList& found, CMfgPtrList& result, const double axis[3], const double point[3],
                              int exactlyOneCornerSwitch);
    void StoreMapperResults(CMfgTurnFeatureMapper* mapper, CMfgMappingContext& context);

    int priorFeaturesGiven = 0;
};
