// The mill-turn profile recognizer: turns one turned region of a part into a body of revolution.
//
// From a seed face of revolution it collects the faces of the region that lie about one turn axis,
// cuts them with a half-plane through the axis into the turn profile (a closed chain of profile
// segments in that plane), makes a planar profile sheet of the profile, revolves the sheet a full
// turn about the axis (the result body) and maps every face of the result body back to the part
// face whose section produced it.
//
// A recognizer lives for one run on its caller's stack: constructed, given its axis and options,
// driven through CollectFaces, PruneFaces (and PruneStrayFaces), Analyse, asked for its results and
// destroyed. The turn axis is class-wide: every constructor resets it, so only one recognizer may be
// in use at a time. Steps report failure as 0; nothing here writes messages. The stages are
// reported through the turn callback (requests 17 to 19 and 22 to 26): a 0 reply stops the step.
//
// Ownership: the recognizer owns its profile with all segments, the segments it took out of the
// profile, and the profile sheet (deleted by the destructor). The result body is handed to the
// caller, who owns it from then on; every copy handed out belongs to the receiver.
#pragma once

#include <map>
#include <tuple>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class ProfileBuilder;
class QVHoleFeature;

typedef AQVList<QVProfileSegment*> MillTurnSegmentList;

class AAQVMillTurn {
public:
    AAQVMillTurn();
    virtual ~AAQVMillTurn();
    AAQVMillTurn(const AAQVMillTurn&) = delete;
    AAQVMillTurn& operator=(const AAQVMillTurn&) = delete;

    // ---- Settings (stored as given) ---------------------------------------------------------------
    void SetAxisDirection(const QVUnitVector& direction) { s_axisDirection = direction; }
    void SetAxisPoint(const QVPosition& point) { s_axisPoint = point; }
    void SetRegionKind(int kind) { m_regionKind = kind; }
    void SetUseFaceList(int use) { m_useFaceList = use; }
    void SetRegionFlags(int reverseAxialOrder, int value2, int orderByEndDistance);
    void SetIncludeNeighbourFaces(int include) { m_includeNeighbourFaces = include; }
    void SetTolerances(int useGiven, double tolerance1, double tolerance2);
    QVUnitVector GetAxisDirection() const { return s_axisDirection; }
    static const QVUnitVector& AxisDirection() { return s_axisDirection; }
    static const QVPosition& AxisPoint() { return s_axisPoint; }

    // ---- Face collection and pruning ----------------------------------------------------------------
    // Collects the region breadth-first from the seed across the faces that the neighbour search
    // accepts (within the face list when one is given), with the circles about the axis between them.
    void CollectFaces(const QVFace& seed, const AQVList<int>* faces);
    // Removes planar faces that do not bound the region, and the circles that went with them.
    void PruneFaces();
    // Removes faces that hang off the region from inner loops of its faces (runs without face list).
    void PruneStrayFaces();
    // The faces connected to the face within the list; 1 when at least two were collected.
    int CollectConnectedRegionFaces(const QVFace& face, const AQVList<int>& within, AQVList<int>& out);
    // 1 when the edge is a circle whose axis lies on the turn axis.
    int IsCoaxialCircleEdge(const QVEdge& edge) const;

    // ---- Neighbour acceptance -------------------------------------------------------------------------
    // Adds to `accepted` the faces next to the face that belong to the region; its count after.
    int AcceptNeighbourFaces(const QVFace& face, AQVList<int>& accepted, const AQVList<int>* within);
    // 1 when the hole's first face meets non-turned geometry within the hole's axial span.
    int HasNonTurnedBoundary(const QVHoleFeature* hole) const;

    // ---- Turned-face tests ----------------------------------------------------------------------------
    int IsTurnedFace(const QVFace& face) const;
    int IsTurnedFreeFormFace(const QVFace& face) const;

    // ---- Analysis ---------------------------------------------------------------------------------------
    // Sections, orders, closes and revolves the collected region; 1 when a result body was made.
    int Analyse(ProfileBuilder& builder);
    // The block-profile road for a face list; 1 when the axis profile builder succeeded.
    int AnalyseAlongAxisProfile(const AQVList<int>& faces);
    // A new copy of every segment of the profile is added to the list; the receiver owns them.
    void ExportProfileSegments(MillTurnSegmentList& out) const;

    // ---- Results ----------------------------------------------------------------------------------------
    QVBody GetResultBody() const { return m_resultBody; }
    void GetResultFaceMap(AQVOrderedMap<int, int>& out) const { out = m_resultFaceToModelFace; }
    // A kernel copy of the profile sheet (a null handle without one); the receiver owns it.
    void GetProfileBodyCopy(QVBody& out) const;
    // Computed on the first call; every call copies the same map.
    void GetSameSurfaceFaces(AQVOrderedMap<int, AQVList<int>>& out);
    void GetNewResultFaces(AQVList<int>& out) const;
    int IsBodyUsableForProfile(const MillTurnSegmentList& segments, const QVBody& body) const;
    int HasBody(const QVBody& body) const { return body.IsNull() ? 0 : 1; }

    // ---- Read access for the callers' checks --------------------------------------------------------
    const AQVList<int>& GetFaces() const { return m_faces; }
    const AQVList<int>& GetCoaxialEdges() const { return m_coaxialEdges; }
    const MillTurnSegmentList* GetProfile() const { return m_profile; }
    const AQVOrderedMap<QVProfileSegment*, int>& GetSegmentFaces() const { return m_segmentFaces; }
    const AQVList<QVProfileSegment*>& GetClosingSegments() const { return m_closingSegments; }
    const QVBody& PeekProfileBody() const { return m_profileBody; }

    // ---- Face end edges (by surface kind) -------------------------------------------------------------
    // The caller owns the positions handed back (null when the end has an edge).
    void GetConicalFaceEnds(const QVFace& face, AQVList<int>& coedges, QVPosition*& first, QVPosition*& second);
    void GetToroidalFaceEnds(const QVFace& face, int& firstEdge, int& secondEdge, QVPosition& first,
                             QVPosition& second);
    void GetSphericalFaceEnds(const QVFace& face, int& firstEdge, int& secondEdge, QVPosition& first,
                              QVPosition& second);
    void GetRevolvedFaceEnds(const QVFace& face, int& firstEdge, int& secondEdge, QVPosition& first,
                             QVPosition& second);
    void GetExtrudedFaceEnds(const QVFace& face, int& firstEdge, int& secondEdge);

    // ---- Boundary coedge selection ------------------------------------------------------------------------
    void KeepOutermostCoEdgePairs(const QVFace& face, AQVList<int>& coedges, const QVUnitVector& direction);
    void TrimCoEdgeEnds(AQVList<int>& coedges, QVCoEdge& firstEnd, QVCoEdge& lastEnd, const QVUnitVector& direction,
                        const QVPosition& lower, const QVPosition& upper);
    QVCoEdge FindFarthestCoEdgeAlongLine(const QVCoEdge& reference, const QVTagList& coedges,
                                         const QVVector& direction, const QVPosition& point, double* distance,
                                         QVPosition* midPoint) const;
    int FindExtremeCoEdgeGroups(const QVTagList& coedges, const QVVector& direction, const QVPosition& point,
                                QVTagList& first, QVTagList& second, QVPosition& firstStation,
                                QVPosition& secondStation, double* distance, int mergeTies) const;

    // ---- Planar face coedges ----------------------------------------------------------------------------
    void SelectPlanarFaceCoEdges(const QVFace& face, AQVList<int>& coedges);
    void CollectSectionCoEdges(const QVFace& face, AQVList<int>& coedges);
    void FindExtremeSectionCircles(const QVFace& face, double* largestRadius, QVCoEdge& largest,
                                   double* smallestRadius, QVCoEdge& smallest) const;
    void TrimCoEdgesByNeighbourSide(AQVList<int>& coedges, QVCoEdge& outerEnd, QVCoEdge& innerEnd) const;
    void DropRepeatedNeighbourSides(const QVFace& face, AQVList<int>& coedges) const;

    // ---- Face profile records -----------------------------------------------------------------------------
    void BuildFaceProfileRecords(AQV_Lin_List& records, const AQVList<int>& faces, const AQVList<int>& coaxialEdges);
    void PairConicalFaceCoEdges(const QVFace& face, const QVPosition* start, const QVPosition* end,
                                const AQVList<int>& coedges, AQV_Lin_List& records) const;
    void PairPlanarFaceCoEdges(const QVFace& face, AQVList<int>& coedges, AQV_Lin_List& records) const;
    static int DeleteProfileRecords(AQV_Lin_List& records);
    static int DeleteProfileSegments(MillTurnSegmentList& segments);

    // ---- Half-plane section ----------------------------------------------------------------------------
    QVBody MakeHalfPlaneSheet(const QVPosition& point, const QVUnitVector& normal) const;
    int BuildSectionProfile(const QVBody& section, ProfileBuilder& builder);

    // ---- Profile and face bookkeeping --------------------------------------------------------------------
    void RemoveDuplicateSegments();
    void CopySegmentCurves();
    // Replaces the curve of every straight or circular segment by the exact line or arc through its
    // ends, so that the revolved faces meet their neighbours at the profile's corners.
    void StraightenLineSegments();
    void MatchResultFacesToSegments();
    void CollectInwardRegionFaces(const AQVList<int>& faces, AQVList<int>& out) const;
    void AddInwardFaces(const AQVList<int>& faces, AQVList<int>& out) const;
    QVProfileSegment* FindSegmentOfFace(const QVFace& face);
    QVProfileSegment* FindSegmentOnFace(const QVFace& face);
    void CollectUnmappedFaces();

    // ---- Face-list profile assembly and closing ------------------------------------------------------------
    void AssembleFaceListProfile();
    void MoveOuterSegmentToFront(MillTurnSegmentList& list) const;
    void RemoveDanglingSegments(MillTurnSegmentList& list);
    int IsProfileClosed(const MillTurnSegmentList& list) const;
    int CloseOpenProfile(MillTurnSegmentList& list);
    int ChooseClosingSide(const MillTurnSegmentList& list) const;
    int CompareFreeEnds(const QVPosition& a, const QVPosition& b, const QVPosition& low, const QVPosition& high) const;
    int GetProfileAxialExtent(const MillTurnSegmentList& list, QVPosition& low, QVPosition& high) const;
    int IsRadialLineSegment(const QVProfileSegment* segment) const;
    void CloseByOuterCap(MillTurnSegmentList& list);
    int AddCapSegments(MillTurnSegmentList& list, double capRadius);
    int CloseThroughAxis(MillTurnSegmentList& list);
    void TrimEndSegments(MillTurnSegmentList& list, int sense);
    int IsEndSegmentRadial(const QVProfileSegment* segment, int sense, int end) const;
    // 1 when the segment's curve meets a segment of the list away from all their end points.
    int SegmentCrossesProfile(const QVProfileSegment* segment, const MillTurnSegmentList& list) const;

    // ---- Profile chain ordering and joint tests ----------------------------------------------------
    // The outer boundary chain of the profile pool; the chained segments leave the pool.
    MillTurnSegmentList OrderProfileSegments();
    QVProfileSegment* FindStartSegment(MillTurnSegmentList& candidates, int kind);
    int IsExtremeSegment(const QVProfileSegment* segment, int inner) const;
    int ExtendProfileChain(MillTurnSegmentList& chain);
    void CollectSegmentsAtPoint(const QVProfileSegment* from, const QVPosition& point, MillTurnSegmentList& found);
    void ResolveOverlappingCandidates(MillTurnSegmentList& candidates) const;
    void ClassifyJoint(const QVProfileSegment* previous, const QVProfileSegment* next, const QVPosition& point,
                       int& turn, double& angle) const;
    int IsJointAcceptable(const QVProfileSegment* previous, const QVProfileSegment* next, const QVPosition& point,
                          int turn, double angle) const;
    void AlignSegmentCurve(QVProfileSegment* segment) const;
    // Pairs of parallel overlapping neighbours along the axis, and their trimming.
    void FindParallelOverlapPairs(MillTurnSegmentList& list, MillTurnSegmentList& pairs) const;
    void TrimParallelOverlapPairs(const MillTurnSegmentList& pairs, const QVProfileSegment* start);
    int AreParallelOverlappingSegments(const QVProfileSegment* a, const QVProfileSegment* b) const;

    // ---- Neighbour faces and their profile ----------------------------------------------------------------
    int CollectNeighbourFaces();
    int BuildNeighbourProfile(const QVBody& section);
    // Both delete the segments they drop, and forget them in the neighbour segment map.
    int RemoveRepeatedSegments(MillTurnSegmentList& list);
    int DropOutwardNeighbourSegments(MillTurnSegmentList& list);
    int MergeNeighbourProfile(MillTurnSegmentList& main, MillTurnSegmentList& neighbour);
    int BuildBridgeSegments(const MillTurnSegmentList& main, const MillTurnSegmentList& neighbour,
                            MillTurnSegmentList& bridges) const;
    int GetSegmentFarEnd(const MillTurnSegmentList& list, int i, QVPosition& point) const;
    int BridgeSegmentEnds(const QVProfileSegment* previous, const QVPosition& free, const QVProfileSegment* next,
                          MillTurnSegmentList& bridges, QVPosition& exit) const;

    // ---- Block profiles and revolution ------------------------------------------------------------------
    void ApplyBlockProfiles();
    void MergeBlockProfileDifferences(int outline, int faces, const AQVList<int>& stepEdges);
    void GetBodyRadialAndNormal(int body, QVUnitVector& radial, QVUnitVector& normal) const;
    int RevolveProfileBody(const QVBody& sheet, QVBody& result) const;
    // 1 when the kernel's body check finds no fault in the body revolved from the sheet.
    int IsRevolvedBodyValid(const QVBody& body, const QVBody& sheet) const;
    // 1 when the body revolved from the sheet passes the kernel's body check, or passes it in full
    // once the edges the check finds bad are repaired (QVBody::CheckAndRepair's verdict).
    int CheckAndRepairRevolvedBody(QVBody& body, const QVBody& sheet) const;
    // 1 when the sheet passes its own check and lies on one side of the axis: its revolution then
    // has no two faces crossing, and its check leaves that test out.
    int IsPlainRevolvedSheet(const QVBody& sheet) const;
    void RotateBodyToReference(int body) const;
    int BodyTouchesEdges(const QVBody& body, const AQVList<int>& edges) const;
    QVBody FindBodyOnEdgeMidPoints(const QVBody& body, const QVTagList& bodies) const;
    int BodyMeetsClosingChords(const QVBody& body) const;
    void CollectKeysOfValues(AQVOrderedMap<int, int> map, const AQVList<int>& values, AQVList<int>& keys) const;
    void DeleteBodies(const QVTagList& bodies) const;

    // ---- Same-surface face groups ---------------------------------------------------------------------
    void BuildSameSurfaceFaces();
    void CollectSegmentsInAxialSpan(const MillTurnSegmentList& list, const QVPosition& a, const QVPosition& b,
                                    MillTurnSegmentList& out) const;

    // ---- Axis-profile road with a bore -------------------------------------------------------------------
    QVFace FindCoaxialInnerFace(const AQVList<int>& faces, const QVPosition& point,
                                const QVUnitVector& direction) const;
    int BuildProfileFromAxisProfile(const QVCoEdge& coedge, const QVBody& profileBody, const QVFace& boreFace,
                                    const AQVList<int>& faces);
    int CloseSectionProfile(const QVCoEdge& coedge);
    void CollectLoopSegments(const QVCoEdge& start, MillTurnSegmentList& out);
    QVProfileSegment* MakeSegmentFromCoEdge(const QVCoEdge& coedge) const;

    // ---- Face ring and inner-loop tests -------------------------------------------------------------------
    int AreEdgesOnOneRing(const QVFace& face, const AQVList<int>& coedges) const;
    void CollectInnerLoopFaces(const QVFace& face, const AQVList<int>& allowed, AQVList<int>& found);

private:
    int IsCoaxialEdgeTag(int edge) const;
    void RemovePrunedFace(int face, AQVList<int>& candidates, int& index);
    QVProfileSegment* MakeLineSegment(const QVPosition& a, const QVPosition& b) const;
    void TakeOutOfProfile(QVProfileSegment* segment);
    int RadialSenseAtCoEdge(const QVFace& neighbour, const QVCoEdge& coedge) const;
    void RevolveAndMap(int mapFaces);
    QVBody RemakeProfileSheet() const;
    // Orients the profile into the profile sheet with the builder; segments the builder deleted as
    // degenerate leave the segment maps too. The builder's result.
    int OrientProfileIntoSheet(ProfileBuilder& builder, const QVUnitVector& normal, double retryTolerance);
    // The side of the face's normal along the direction (GetFaceNormalSide), asked once per face and
    // direction in a run: the faces next to a region's faces (the teeth of a pulley, the facets of a
    // knurl) are met from many coedges, and each answer needs a point inside the face.
    int NormalSideOf(const QVFace& face, const QVUnitVector& direction);

    static QVUnitVector s_axisDirection;
    static QVPosition s_axisPoint;

    AQVList<int> m_faces;
    AQVList<int> m_coaxialEdges;
    std::map<std::tuple<int, double, double, double>, int> m_normalSides;
    QVBody m_resultBody;
    QVBody m_profileBody;
    MillTurnSegmentList* m_profile = nullptr;
    int* m_segmentUsed = nullptr;
    AQVOrderedMap<QVProfileSegment*, int> m_unmatchedSegmentFaces;
    AQVList<QVProfileSegment*> m_closingSegments;
    int m_useFaceList = 0;
    int m_regionValue2 = 0;
    int m_reverseAxialOrder = 0;
    int m_orderByEndDistance = 0;
    AQVOrderedMap<int, int> m_resultFaceToModelFace;
    QVUnitVector m_radialDirection;
    AQVOrderedMap<QVProfileSegment*, int> m_segmentFaces;
    AQVList<int> m_givenFaces;
    AQVList<int> m_workFaces;
    AQVOrderedMap<int, AQVList<int>> m_sameSurfaceFaces;
    int m_sameSurfaceFacesDone = 0;
    AQVOrderedMap<int, void*> m_modelFaceSegment;
    AQVList<QVProfileSegment*> m_ownedSegments;
    int m_regionKind = 0;
    AQVList<int> m_newResultFaces;
    AQVOrderedMap<QVProfileSegment*, int> m_auxSegmentFaces;
    int m_includeNeighbourFaces = 0;
    AQVList<int> m_extraFaces;
    AQVList<int> m_extraCoaxialEdges;
    AQVList<int> m_rejectedNeighbours;
    AQVList<int> m_acceptedNeighbours;
    MillTurnSegmentList* m_extraProfile = nullptr;
    AQVOrderedMap<QVProfileSegment*, int> m_extraSegmentFaces;
    AQVOrderedMap<QVProfileSegment*, QVProfileSegment*> m_segmentPartner;
    int m_useGivenTolerances = 0;
    double m_tolerance1 = 0.002;
    double m_tolerance2 = 0.001;
    int m_hasSegmentPartners = 0;
    QVUnitVector m_profileNormal;
    QVUnitVector m_profileInPlaneDirection;
};
