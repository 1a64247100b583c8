// The profile builder: cuts chains of faces with a planar section into ordered lists of profile
// segments, and chains, orients, edits and closes such lists into planar sheet bodies.
//
// A profile is an AQVList of QVProfileSegment pointers. The list and its segments belong to whoever
// received them and are freed with FreeProfileSegmentList (or DeleteQVProfile). Each segment owns a
// kernel copy of its curve, which runs from the segment's start to its end.
//
// A builder is a short-lived stack object: make one, optionally copy options into it, call its
// operations, read the segment list, the segment-to-face map and the sheet body, and destroy it.
// Most operations use none of its fields. Operations report success as 1 and failure as 0 (-1 or
// null where they return an index or an object) and write no messages; temporary kernel entities
// are deleted before they return.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"

class ProfileBuilder;

typedef AQVList<QVProfileSegment*> QVSegmentList;

// Options copied by value into a builder.
class ProfileBuilderOptions {
public:
    ProfileBuilderOptions() = default;

    void SetMakeSheet(int make) { makeSheet = make; }
    int GetMakeSheet() const { return makeSheet; }
    void SetUseAnalyticFallback(int use) { useAnalyticFallback = use; }
    int GetUseAnalyticFallback() const { return useAnalyticFallback; }
    void SetAxis(const QVUnitVector& direction, const QVPosition& point) {
        axisDirection = direction;
        axisPoint = point;
    }
    void GetAxis(QVUnitVector& direction, QVPosition& point) const {
        direction = axisDirection;
        point = axisPoint;
    }
    // Copies this whole record into the builder's options.
    void CopyInto(ProfileBuilder& builder) const;

    // After a successful build, chain and orient the segments and make the profile sheet.
    int makeSheet = 1;
    // The turning axis that the meridian sections read.
    QVUnitVector axisDirection;
    QVPosition axisPoint;
    // Search end points again on the record's edge taken as an exact circle or line.
    int useAnalyticFallback = 0;
};

// A circle (kind 1) read from an edge: centre, radius, a second size (the radius again), axis and a
// reference direction from the centre to the edge's middle. kind stays 8 when the edge is no circle.
struct ProfileEdgeCircle {
    QVPosition centre;
    double radius = 0.0;
    double second = 0.0;
    QVUnitVector axis;
    QVUnitVector reference;
    int kind = 8;
};

// The circle in which a cylinder or cone meets the section plane.
struct SectionCircle {
    QVPosition centre;
    double radius = 0.0;
};

class ProfileBuilder {
public:
    ProfileBuilder() = default;
    // Deletes the profile sheet when the builder holds one.
    ~ProfileBuilder();
    ProfileBuilder(const ProfileBuilder&) = delete;
    ProfileBuilder& operator=(const ProfileBuilder&) = delete;

    // ---- The object ---------------------------------------------------------------------------
    // A kernel copy of the sheet (a null handle when there is none); the builder keeps its own.
    QVBody GetBody() const;
    // The builder's own sheet, still owned by the builder.
    const QVBody& PeekBody() const { return body; }
    AQVOrderedMap<QVProfileSegment*, int> GetSegmentFaces() const { return segmentFaces; }
    const ProfileBuilderOptions& GetOptions() const { return options; }
    void SetOptions(const ProfileBuilderOptions& value) { options = value; }
    QVUnitVector GetDirection() const { return direction; }
    // Stores the three components as given (no normalisation).
    void SetDirection(double x, double y, double z);
    QVPosition GetOrigin() const { return origin; }
    void SetOrigin(const QVPosition& point) { origin = point; }

    // ---- Point, curve, edge and face queries ------------------------------------------------------

    // The two of the n points farthest apart along the axis line, the lower one along the axis
    // first (a later pair wins only by more than QV_RESABS). 0 for a null array, else 1; with fewer
    // than two points the outputs keep what they held.
    int ExtremePointsAlongAxis(int n, const QVPosition* points, const QVVector& axis, const QVPosition& axisPoint,
                               QVPosition& first, QVPosition& second) const;
    // Two vectors perpendicular to v and to each other, not normalised: a solves v's first
    // component not below QV_RESABS from (1, 1, 1), b = v x a. 0 when an output is missing or v is
    // null.
    int PerpendicularVectors(const QVVector& v, QVVector* a, QVVector* b) const;
    // 1 when F's surface normal stays the same across the co-edge's direction over F's parameter
    // box (sampled on an 8 x 8 grid inside the box); 1 also when the co-edge, F or G is null, 0 when
    // F has no surface.
    int IsFaceFlatAcrossCoEdge(const QVCoEdge& coedge, const QVFace& F, const QVFace& G) const;
    // The circle through three points; its axis points against their turning sense. 0 for collinear
    // points.
    int CircleThroughThreePoints(const QVPosition& p1, const QVPosition& p2, const QVPosition& p3, QVPosition& centre,
                                 QVUnitVector& axis, double& radius) const;
    // 1 when every face of P's body on Q's surface, other than Q and P, meets P at an edge.
    int SameSurfaceFacesAdjacent(const QVFace& P, const QVFace& Q) const;
    // Adds, once each, the faces of the list other than P that lie on P's surface.
    void FindFacesOnSameSurface(const QVFace& P, const QVTagList& faces, QVTagList& out) const;
    // The first listed face holding the edge, then the face across the edge's first co-edge when it
    // is listed; 1 when a face was found.
    int FindFacesOfEdge(const QVTagList& faces, const QVEdge& edge, QVTagList& out) const;
    // The first edge of the list through the point; out untouched when there is none.
    void FindEdgeAtPoint(const QVPosition& point, const QVTagList& edges, QVEdge& out) const;
    int IsPointOnAnyFace(const QVPosition& point, const QVTagList& faces) const;
    // 1 when the curve's ends lie within 1e-8 of each other.
    int IsClosedCurve(const QVCurve& curve) const;
    // 1 when the two points have the same parameter on the curve.
    int IsDegenerateCurveSpan(const QVCurve& curve, const QVPosition& a, const QVPosition& b) const;
    // 1 when the point lies within limit + QV_RESABS of the curve.
    int IsPointNearCurve(const QVCurve& curve, const QVPosition& point, double limit) const;
    // 1 with the record filled for a circular edge, else 0 with the record untouched.
    int GetEdgeCircle(const QVEdge& edge, ProfileEdgeCircle& circle) const;
    // Adds, once each, the circular edges of the listed faces other than the edge with the edge's
    // radius (within 1e-8) on the same axis line (within QV_RESABS). Nothing when the edge is null
    // or no circle.
    void FindCoaxialCircularEdges(const QVEdge& edge, const QVTagList& faces, QVTagList& out) const;
    // The running sense of the closed curve W from A to B against the faces of the record face's
    // surface that hold the start edge's coaxial circle through A: 1 when W's point half-way from A
    // to B lies on those faces and B follows A on W, or when it does not and B does not follow A;
    // else 2. code is written only when such faces are found.
    void ClosedCurveDirection(const QVFace& recordFace, const QVEdge& startEdge, const QVCurve& W,
                              const QVPosition& A, const QVPosition& B, int& code) const;
    QVSurface NullSurfaceHandle() const { return QVSurface(); }
    // 1 when P and Q meet the faces of the set at convex co-edges only and the first such co-edge
    // of P runs along P's or Q's direction (either sense); 0 when either has no direction.
    int FacesAlignedAlongCommonEdge(const QVFace& P, const QVFace& Q, const AQVList<int>& faces) const;

    // ---- Section of a chain of faces ------------------------------------------------------------
    // Cuts the faces of the records with the plane of the section body's first face: one segment per
    // record. The new segment list is handed out also on failure. Dropped corner records are removed
    // from the caller's list (never deleted). 1 when every remaining record gave a segment.
    int BuildProfileSegments(AQV_Lin_List& records, const QVBody& section, QVSegmentList*& segments, int allowOpen,
                             int spare, int circleCheck, int trim, int snapMode);
    // The same contract, finding each face's section curve by imprinting the record's surface and
    // the section on each other (by surface intersection when the imprint gives no edge).
    int BuildProfileSegmentsByImprint(AQV_Lin_List& records, const QVBody& section, QVSegmentList*& segments,
                                      int allowOpen, int spare);
    int FindSectionEndCandidates(const QVEdge& edge, const QVCurve& curve, const QVPosition& planePoint,
                                 const QVUnitVector& planeNormal, int& count, QVPosition*& points) const;
    int FindAnalyticEndCandidates(const QVEdge& edge, const QVPosition& planePoint, const QVUnitVector& planeNormal,
                                  int& count, QVPosition*& points) const;
    // The candidate points of one end of the record on the section plane (through the point with
    // the normal; `section` its surface): where the end's bounding edge meets the plane (with the
    // analytic fallback on, also its simplified line or circle), else where its bounding curve meets
    // the section surface. The record's fixed point is not looked at; the caller owns `points`.
    void FindRecordEndCandidates(const ProfileEdgeRecord* record, int atStart, const QVSurface& section,
                                 const QVPosition& planePoint, const QVUnitVector& planeNormal, int& count,
                                 QVPosition*& points) const;
    int IntersectEdgeCircleWithPlane(const QVEdge& edge, const QVPosition& planePoint,
                                     const QVUnitVector& planeNormal, int& count, QVPosition*& points) const;
    int IntersectEdgeLineWithPlane(const QVEdge& edge, const QVPosition& planePoint, const QVUnitVector& planeNormal,
                                   int& count, QVPosition*& points) const;

    // ---- Section records ------------------------------------------------------------------------
    // Segment i to the face of record i; nothing when the lists differ in length.
    void RecordSegmentFaces(const QVSegmentList* segments, const AQV_Lin_List& records);

    // ---- Section records from wall loops --------------------------------------------------------
    // Face lists are in loop order; records are appended. The loop is cyclic.
    void GetLoopNeighbours(int i, const AQVList<int>& faces, int& current, int& next, int& previous) const;
    int IsFaceNotExcluded(int i, const AQVList<int>& faces, int spare, const AQVList<int>* excluded) const;
    // One record (face, edge i, edge i + 1) per corner of the edge loop that a candidate face holds.
    void FindFacesAtEdgeLoopCorners(const AQVList<int>& edges, const AQVList<int>& faces,
                                    AQV_Lin_List& records) const;
    // One record per face of the loop; the number of faces.
    int ProcessFaceLoopCorners(const AQVList<int>& faces, AQV_Lin_List& records, const AQVList<int>* excluded,
                               int spare) const;
    int AddEdgeBoundedRecord(int i, const AQVList<int>& faces, QVCoEdge pair[2], AQV_Lin_List& records) const;
    // 1 when the two faces' surfaces meet in exactly one curve (left in the list for the caller);
    // two planar faces, either on a B-surface, meet in the line of their planes, made directly.
    int FindSingleFacePairCurve(const QVFace& face, const QVFace& neighbour, QVTagList& curves,
                                const QVTagList* spare, QVCurve& curve) const;
    void OrientBoundingCurvesOnCurvedFace(const QVFace& face, const QVCoEdge& startCoEdge, const QVCoEdge& endCoEdge,
                                          QVCurve& startCurve, QVCurve& endCurve) const;
    void OrientCurveAlongCoEdge(const QVFace& face, const QVCoEdge& coedge, QVCurve& curve) const;
    void AddCurveBoundedRecord(const QVFace& face, const QVCurve& startCurve, const QVCurve& endCurve,
                               AQV_Lin_List& records) const;
    void DeleteCurves(QVTagList& curves) const;
    // Runs FindFacesAtEdgeLoopCorners, then gives every face of the loop without a record one
    // bounded by its corner edges, or else by the curves where it meets its neighbours.
    void CompleteFaceLoopRecords(const AQVList<int>& edges, const AQVList<int>& faces,
                                 AQV_Lin_List& records) const;
    int FindCornerCoEdges(int i, const AQVList<int>& faces, QVCoEdge pair[2], const AQV_Lin_List& records) const;
    // 1 when a meeting curve of the two faces was chosen (the one whose middle over the face lies
    // on both faces when there are several); the curves stay in the list for the caller.
    int FindFacePairCurve(const QVFace& face, const QVFace& neighbour, QVTagList& curves, const QVTagList* spare,
                          QVCurve& curve) const;
    int AddCylinderCornerRecord(int i, const AQVList<int>& faces, const QVCoEdge& endCoEdge,
                                const QVCoEdge& startCoEdge, AQV_Lin_List& records) const;
    void SetRecordDirectionsFromFaceSets(AQV_Lin_List& records, const QVUnitVector& axis, const AQVList<int>& a,
                                         const AQVList<int>& b) const;
    void SetRecordDirectionsFromPlaneFace(AQV_Lin_List& records, const AQVList<int>& planeFaces,
                                          const AQVList<int>* skipA, const AQVList<int>* skipB) const;
    void SetRecordDirectionsBehindPlaneFace(AQV_Lin_List& records, const AQVList<int>& planeFaces,
                                            const AQVList<int>& selected) const;
    void SetRecordDirectionsFromCoEdges(AQV_Lin_List& records, const QVUnitVector& axis) const;
    // 0 when the two faces give no proper corner of a section: parallel planes, one cylinder or
    // cone split in two, or a plane touching a cylinder or cone.
    int FacesFormCorner(const QVFace& p, const QVFace& q) const;

    // ---- Corner coedges and edge side tests -------------------------------------------------------
    // A length small against the face (its box diagonal / 20, at least 1e-7, at most a tenth of a
    // cylinder's radius).
    double FaceSampleStep(const QVFace& face) const;
    int IsConcaveCoEdge(const QVCoEdge& coedge) const;
    // 1 when the concave coedges that precede the coedge tangentially (it included) add up to no
    // more than the smaller sample step of its two faces.
    int IsShortConcaveTangentChain(const QVCoEdge& coedge) const;
    int IsEdgeBehindPlaneFace(const QVFace& face, const QVEdge& q, const QVEdge& r, const QVFace& plane,
                              const int* guard) const;
    QVCoEdge FindListedCoEdgeAroundLoop(const QVTagList& listed, const QVCoEdge& coedge, const int* mode) const;
    void ChooseCornerCoEdges(const QVTagList& a, const QVTagList& b, QVCoEdge& outA, QVCoEdge& outB,
                             const int* mode) const;
    void KeepCoEdgesOfEndEdge(const ProfileEdgeRecord* record, QVTagList& coedges) const;

    // ---- Chaining, orientation and sheets ---------------------------------------------------------
    // Deletes zero-length lines and duplicates (only for more than two segments).
    void RemoveDegenerateSegments(QVSegmentList* profile);
    int ChainProfileSegments(const QVSegmentList* profile, AQV_Lin_List& chain, const double* tolerance) const;
    // tolerance 0 means 1e-8. 1 when the aligned chain is closed within 1e-6.
    int AlignSegmentDirections(QVSegmentList* profile, double tolerance) const;
    int OrderSegmentsByNearestEnd(const QVSegmentList* profile, AQV_Lin_List& chain) const;
    int FindNearestSegment(const QVProfileSegment* segment, const QVSegmentList* profile,
                           QVProfileSegment*& nearest) const;
    // New[] arrays (freed by the caller with delete[]); an open profile gets a closing line copy as
    // its last curve, which the caller deletes.
    int CollectProfileVertices(const QVSegmentList* profile, double*& points, int*& curves, int closed) const;
    int OrientClosedProfile(QVSegmentList* profile, const QVUnitVector& normal, ProfileBuilder* owner, int allowOpen,
                            int spare, double alignTolerance, double chainTolerance);
    int MakeSheetFromProfile(const QVSegmentList* profile, const QVUnitVector& normal, ProfileBuilder* owner,
                             double tolerance) const;
    // Chains and aligns the segments and makes the sheet that the closed chain bounds, oriented
    // counter-clockwise about the chain's own plane normal, into the owner's body.
    int MakeProfileSheetFromChain(QVSegmentList* profile, double tolerance, ProfileBuilder* owner) const;
    int FindEdgeOfSegment(const QVSegmentList* profile, const QVBody& sheet) const;
    QVSegmentList* CopyProfile(const QVSegmentList* profile) const;
    static void FreeProfileSegmentList(QVSegmentList*& profile);
    static int DeleteSectionRecords(AQV_Lin_List& records);

    // ---- Sheets and wire bodies from loops and profiles ------------------------------------------
    int MakeSheetFromFaceLoop(const QVFace& face, const QVLoop& loop, QVBody& sheet, int reverse) const;
    int MakeProfileSheet(QVSegmentList* profile, const QVUnitVector& normal, QVBody& sheet, int makeOpen);
    void JoinProfileLines(QVSegmentList* profile);
    // Takes ownership of both arrays and nulls the caller's pointers.
    QVBody MakeSheetFromProfileArrays(QVBody& sheet, const QVUnitVector& normal, int count, double*& points,
                                      int*& curves) const;
    int MakeWireBodyFromProfile(const QVSegmentList* profile, QVBody& wire, int closed) const;
    void CopySegmentCurves(QVSegmentList* profile) const;
    // The sheet of a planar face's loop with runs of collinear lines merged into one segment each;
    // the coedges of merged runs are appended to the optional list. 1 when a run was merged and
    // the sheet made.
    int MakeLoopSheetMergingLines(const QVLoop& loop, QVBody& sheet, AQVList<int>* mergedCoEdges) const;
    // The sheet of the region that the closed profile bounds in the plane (the profile lies in the plane).
    int MakeBoundedPlaneSheet(const QVSegmentList* profile, const QVLoop& loop, const QVPosition& planePoint,
                              const QVUnitVector& planeNormal, QVBody& sheet) const;
    // A rectangle in the plane covering the loop's box grown by 5 on every side.
    void MakeCoveringRectangleSheet(const QVLoop& loop, const QVPosition& planePoint,
                                    const QVUnitVector& planeNormal, QVBody& sheet) const;
    int OtherFaceOfTwoFaceBody(const QVBody& sheet, const QVBox& box, QVFace& face) const;
    void DeletePositionList(AQVList<QVPosition*>& positions) const;

    // ---- Section points on curves -----------------------------------------------------------------
    int IntersectLineCurveWithPlane(const QVCurve& curve, const QVPosition& planePoint,
                                    const QVUnitVector& planeNormal, int& count, QVPosition*& points) const;
    int IntersectCircleCurveWithPlane(const QVCurve& curve, const QVPosition& planePoint,
                                      const QVUnitVector& planeNormal, int& count, QVPosition*& points) const;
    int ChooseSectionPointOnFace(const std::vector<QVPosition>& candidates, const QVFace& face,
                                 const QVCoEdge& coedge, const QVCurve& curve, QVPosition& point) const;
    QVPosition NearestPointToCoEdgeEnds(const std::vector<QVPosition>& points, const QVCoEdge& coedge) const;
    void SnapPointsToCurve(const QVCurve& curve, QVPosition& a, QVPosition& b, int& movedA, int& movedB) const;
    void TestPointsOnCurve(const QVCurve& curve, const QVPosition& a, const QVPosition& b, int& offA,
                           int& offB) const;
    void TestFirstPointOffCurve(const QVCurve& curve, const QVPosition& a, const QVPosition& b, int& offA,
                                int& offB) const;
    void OrientCircleForArc(QVCurve& curve, const QVPosition& start, const QVPosition& end, int& decided) const;
    QVInterval CurveIntervalOverBox(const QVBox& box, const QVCurve& curve) const;
    int CurveMidPointOnFace(const QVCurve& curve, const QVFace& face) const;

    // ---- Tangent trimming of profile ends -----------------------------------------------------------
    // Appends the two tangent points from p to the circle. From a point on or inside the circle,
    // where no tangent exists, it appends the point of the circle nearest to p twice (p itself
    // when it is the centre).
    void CircleTangentPointsFromPoint(const SectionCircle& circle, const QVPosition& p,
                                      std::vector<QVPosition>& points) const;
    void CircleCircleTangentPoints(const SectionCircle& a, const SectionCircle& b,
                                   std::vector<QVPosition>& points) const;
    int PositionsShareCoordinate(const QVPosition& a, const QVPosition& b) const;
    int FindFaceEdgeBetweenPoints(const QVSurface& plane, const QVFace& face, const QVPosition& a,
                                  const QVPosition& b, QVEdge& edge) const;
    int EdgeMissesFaceSurface(const QVEdge& edge, const QVFace& face) const;
    int ProfileChainStartPoint(const QVSegmentList* profile, QVPosition& point) const;
    int FirstPointOnEdge(const QVEdge& edge, const std::vector<QVPosition>& points, QVPosition& point) const;
    int TrimSegmentToCommonTangent(const QVSurface& plane, const QVFace& r, const QVFace& s, QVPosition& a,
                                   QVPosition& b) const;
    int TrimSegmentToTangentFromChainStart(const QVSurface& plane, const QVSegmentList* profile, const QVFace& r,
                                           QVPosition& a, QVPosition& b) const;
    int TrimFirstSegmentToTangentFromPoint(const QVSurface& plane, QVSegmentList* profile, const QVFace& r,
                                           const QVPosition& p) const;

    // ---- Planes of edge loops -----------------------------------------------------------------------
    int MakePlaneOfEdges(const QVTagList& edges, QVSurface& plane) const;
    int DistanceToPlaneSurface(const QVPosition& p, const QVSurface& surface, double& distance) const;
    int DistanceBetweenParallelPlanes(const QVSurface& a, const QVSurface& b, double& distance) const;
    int EdgeDistanceRangeFromPlane(const QVTagList& edges, const QVSurface& plane, double& minimum,
                                   double& maximum) const;

    // ---- Meridian sections of faces of revolution -----------------------------------------------------
    int AddMeridianSegment(ProfileEdgeRecord** record, QVSegmentList** profile, const QVBody& section);
    int FindMeridianCurve(const QVFace& r, const ProfileEdgeRecord* record, QVCurve& curve, QVInterval& interval,
                          const QVFace& section) const;
    int MeridianSpan(const QVFace& r, const ProfileEdgeRecord* record, const QVCurve& meridian, double uQ, double vQ,
                     int side, QVInterval& interval) const;
    int MatchAxisCircle(const QVCurve& curve, double* radius, QVPosition* centre) const;
    double DistanceToAxis(const QVPosition& p) const;
    // 1 when the normals of a torus or a surface of revolution at its coedges' middles face its own
    // axis at some coedges and away from it at others.
    int FaceMeetsAxisBothWays(const QVFace& face) const;
    // 1 when F's normal along W between A and B turns from facing the builder's axis to facing
    // away from it (or back).
    int CurveSwitchesAxisSide(const QVCurve& w, const QVFace& f, const QVPosition& a, const QVPosition& b,
                              int side) const;

    // ---- Profile list editing ---------------------------------------------------------------------------
    QVProfileSegment* MakeLineSegment(const QVPosition& a, const QVPosition& b) const;
    int CloseProfileGaps(QVSegmentList* profile) const;
    int ConnectProfileSegments(QVSegmentList* profile) const;
    void MergeCollinearLineSegments(QVSegmentList* profile) const;
    void SnapProfileStartToEnd(QVSegmentList* profile) const;
    int AreSegmentEndsCollinear(const QVProfileSegment* a, const QVProfileSegment* b) const;
    void BridgeSegmentsAtIntersection(const QVProfileSegment* a, const QVProfileSegment* b, QVProfileSegment*& s1,
                                      QVProfileSegment*& s2) const;
    int SegmentsGapAtAdjacentCoEdges(const QVProfileSegment* a, const QVProfileSegment* b,
                                     const AQVOrderedMap<QVProfileSegment*, int>& coedges) const;
    // Neighbour faces on surfaces not seen before, with their surfaces and the edges they share
    // with the face.
    void CollectDistinctSurfaceNeighbours(const AQVList<int>& neighbours, const QVFace& face, AQVList<int>& faces,
                                          AQVList<int>& surfaces, AQVList<int>& edges) const;
    // The segment's wire body: a new wire of its curve between its ends (null when none can be made).
    void MakeSegmentBody(const QVProfileSegment* segment, QVBody& wire) const;
    // Appends each segment's new wire body to the tag list (owned by the caller); the list's length.
    int CollectSegmentBodies(const QVSegmentList* profile, AQVList<int>& bodies) const;

private:
    // The points where the circle (centre, axis, radius) meets the plane, in a new array of
    // `count` points: their number, 0 (nothing allocated) when it misses the plane.
    static int CirclePlanePoints(const QVPosition& centre, const QVVector& axis, double radius,
                                 const QVPosition& planePoint, const QVUnitVector& planeNormal, int& count,
                                 QVPosition*& points);
    // The point where the line (point, direction) meets the plane, in a new array of one point
    // (`count` 1): 1, or 0 (nothing allocated) when it misses the plane.
    static int LinePlanePoint(const QVPosition& point, const QVVector& direction, const QVPosition& planePoint,
                              const QVUnitVector& planeNormal, int& count, QVPosition*& points);
    // The tags of the curve and of the edge that bound the record at its start (atStart) or end.
    static void EndBounds(const ProfileEdgeRecord* record, int atStart, int& curveTag, int& edgeTag);
    friend class ProfileBuilderOptions;
    // Replaces the builder's sheet, deleting the one it held.
    void SetSheet(const QVBody& sheet);
    void ExtendLineToNextStart(QVSegmentList* profile, QVProfileSegment* a, QVProfileSegment* b, int i);
    void ExtendNextLineToEnd(QVSegmentList* profile, QVProfileSegment* a, QVProfileSegment* b, int j);
    void ForgetSegment(QVProfileSegment* segment);

    QVBody body;
    AQVOrderedMap<QVProfileSegment*, int> segmentFaces;
    ProfileBuilderOptions options;
    QVUnitVector direction;
    QVPosition origin;
};

// Start and end of a segment as positions.
QVPosition SegmentStartPos(const QVProfileSegment* segment);
QVPosition SegmentEndPos(const QVProfileSegment* segment);

// Always 1: closed 1 and the period (the interval's length) when the curve's interval ends meet.
int IsClosedCurveWithPeriod(const QVCurve& curve, int& closed, double& period);

// The first record of the list whose face is the given face; null for a null face or none.
ProfileEdgeRecord* FindRecordOfFace(const QVFace& face, const AQV_Lin_List& records);
