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

class CMfgEndProfileFeature;
class QVBody;
class QVCoEdge;
class QVCurve;
class QVUnitVector;
class CMfgLocalProcess;
class CMfgMappingContext;
class CMfgTurnFeature;
class QVPosition;
class QVVector;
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
    // mapped region (the axis profile of the result body's faces united off the axis with that of
    // the region's faces, corner pieces left by the result body removed) and of a milled region
    // (the axis profile of its faces), turned into the half-plane of the reference point when one
    // was found; 1 when a profile was stored in the record, which keeps its earlier one otherwise.
    int BuildMappedRegionProfile(TqvRegionInfo* record, int resultBody, const double point[3], int found);
    int BuildRegionFaceProfile(TqvRegionInfo* record, const double point[3], int found);
    // The steps of the region profiles. `combined` becomes a copy of the second profile united
    // with the pieces of the first beyond it that do not touch the axis; 1, 0 without a record.
    static int UniteProfilesOffAxis(TqvRegionInfo* record, QVBody& first, QVBody& second, QVBody& combined);
    // Three-edged pieces of `combined` beyond `first` go, unless an edge lies on a profile edge of
    // an envelope face; 0 when a subtraction failed.
    static int RemoveCornerPieces(QVBody& first, QVBody& combined, const AQVOrderedMap<int, int>& edgeFaces,
                                  const AQVList<int>& envelopeFaces);
    static void AlignProfileToReference(QVBody& profile, const double reference[3], const QVUnitVector& direction,
                                        const QVPosition& point);
    // The angle that turns u onto v about the axis (0 for a null vector).
    static double SignedAngleAboutAxis(const QVVector& u, const QVVector& v, const QVVector& axis);
    // The coedge after the profile's axis edge in its first loop; null when it has none.
    static QVCoEdge FindProfileStartCoEdge(const QVBody& profile, const QVUnitVector& direction,
                                           const QVPosition& point);
    // The record's profile becomes the profile's edges from the start coedge round, the axis edge
    // and flat ends at the axis left out.
    static void StoreRegionProfile(TqvRegionInfo* record, const QVBody& profile, const QVCoEdge& start,
                                   const QVUnitVector& direction);
    static int IsLinePerpendicularToAxis(const QVCurve& curve, const QVVector& axis);
    // Small bores on the axis handed over to hole recognition: with "Maximum Diameter For Hole
    // Feature" set, the inner elements of one straight segment below it (and such members of inner
    // end profiles) give way to the holes found on their faces, appended to the list; each hole's
    // next feature is the bore it replaces, which the process keeps (or deletes at once when no
    // hole took it).
    void ConvertSmallBores(const double axis[3], const double point[3], CMfgPtrList& features);
    // The steps of ConvertSmallBores. An internal element that is a small bore leaves the list
    // (its faces go to `faces`), any other goes to `kept`; 1, 0 for a null feature.
    int ConvertInternalElement(CMfgTurnFeature* feature, double limit, const double axis[3], const double point[3],
                               AQVList<int>& faces, CMfgPtrList& kept);
    // The small members of an inner end profile leave it; the profile keeps its members ahead of
    // the first small one (deleted with fewer than two), the others go to `kept` after it.
    int ConvertEndProfileMembers(CMfgEndProfileFeature* profile, double limit, const double axis[3],
                                 const double point[3], AQVList<int>& faces, CMfgPtrList& kept);
    // 1 when judged: a feature of exactly one straight segment whose larger end diameter is below
    // limit + QV_RESABS adds its faces less its element faces to `faces`; 1 without adding for a
    // curved segment; 0 for a null feature or another count of segments.
    static int CollectSmallBoreFaces(CMfgTurnFeature* feature, double limit, const double axis[3],
                                     const double point[3], AQVList<int>& faces);
    int TrimEndProfile(CMfgEndProfileFeature* profile, const CMfgPtrList& selected, CMfgPtrList& kept);
    static void ReplaceEndProfileMembers(CMfgEndProfileFeature* profile, const CMfgPtrList& members);
    // The end profile's own segments up to the one that ends where its last member's last segment
    // ends (the rest deleted).
    static void TrimEndProfileSegments(CMfgEndProfileFeature* profile);
    // The holes recognized locally on a copy of the faces' body; their count (0 for no faces).
    int RecognizeHolesOnFaces(const AQVList<int>& faces, CMfgPtrList& found);
    // Each hole of the found chains takes the turned feature marked on its faces as next feature.
    static void LinkHolesToReplacedFeatures(CMfgPtrList& found);
    // The end of the segment that lies farther along the direction from the base point.
    static QVPosition GetSegmentFarEnd(const QVProfileSegment* segment, const QVPosition& base,
                                       const QVVector& direction);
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
    // 1 when a hole of one of the chains has the feature as its next feature.
    static int IsNextFeatureOfAny(CMfgPtrList& chains, CMfgFeature* feature);

    // The bores that holes replaced: the holes point to them, the process owns them.
    CMfgPtrList replacedBores;

    int priorFeaturesGiven = 0;
};
