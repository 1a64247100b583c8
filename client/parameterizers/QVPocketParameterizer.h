// Shape parameters of a pocket-like feature from the six face lists of its face-set record: the
// machining direction (from the opening toward the floor), the depth along it with the two points
// that bound it, and the checks and partial measures these use. The object holds no data; make one
// on the stack per computation. Results go to out-parameters; operations return 1 or 0.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVBox.h"
#include "containers/AQVList.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"
#include "parameterizers/QVUtilPocketFeature.h"

class ProfileBuilder;

class QVPocketParameterizer {
public:
    QVPocketParameterizer() = default;
    virtual ~QVPocketParameterizer() = default;

    // ---- Machining direction ----
    // The direction from the common axis of curved walls, else against a planar floor's normal,
    // else from the edges between adjacent walls. 0 (direction null) when none gives one; a null
    // record leaves the direction unchanged.
    int ComputeMachiningDirection(QVUtilPocketFeature* record, QVUnitVector& direction);
    // 0 a curved wall cannot be used, 1 every tested wall is planar, 2 the curved walls share the
    // axis now in the direction, 3 two curved walls have non-parallel axes. A non-null direction on
    // entry is the axis the curved walls must match.
    int ComputeWallAxisDirection(const AQVList<int>& faces, QVUtilPocketFeature* record, QVUnitVector& direction);
    int DirectionFromWallNormals(QVUtilPocketFeature* record, QVUnitVector& direction);
    void DirectionFromFloors(QVUtilPocketFeature* record, const AQVList<int>& floors, const AQVList<int>& ends,
                             const AQVList<int>& walls, QVUnitVector& direction);
    int DirectionFromWallEdges(QVUtilPocketFeature* record, QVUnitVector& direction);
    int SumWallEdgeDirections(const AQVList<int>& faces, QVVector reference, QVUnitVector& direction);
    void OrientAgainstFloor(const AQVList<int>& floors, QVUnitVector& direction);
    int HasConsistentWallTilt(const AQVList<int>& walls, const AQVList<int>& ends);
    // The same test where an end may also be a cylinder: it then offers its normal along the edge it
    // shares with each wall.
    int HasConsistentWallTiltOnCurvedFloors(const AQVList<int>& walls, const AQVList<int>& ends);
    int AreFloorsParallel(const AQVList<int>& faces);
    static void OpposedPlanarPairNormal(const AQVList<int>& faces, QVUnitVector& direction);

    // ---- Wall axis check ----
    // 0 a curved wall fails, 1 no tested face is curved (planar faces and faces of the second list
    // are passed over), 2 every curved wall passed. Exact cone and extrusion axes must be parallel
    // to the direction; with a single floor (and a flag to report it) fitted surfaces, axes within
    // the box slope and nearly vertical fitted planes pass too, and the flag is 1 when such an
    // approximate acceptance happened and no face failed. Without a flag the check is strict.
    int CheckPocketWallAxes(const AQVList<int>& faces, QVUtilPocketFeature* record, const QVUnitVector& direction,
                            int* flag);
    // 1 when the record has exactly one floor; sets the flag to 0 first. 0 without a flag.
    static int HasSingleFloor(int* flag, QVUtilPocketFeature* record);
    // The tolerance at which a wall is fitted: a tenth of its typical edge size, within
    // [10 x QV_RESABS, 1]; 0 for a null direction or a tiny face.
    static double ComputeFitTolerance(const QVFace& face, const QVUnitVector& direction);
    // 1 when the face's box diagonal is at most 10 x QV_RESABS.
    static int IsTinyFace(const QVFace& face);
    // 1 when the axis lies within atan 0.1 of the line of the direction.
    static int IsAxisWithinBoxSlope(const QVVector& axis, const QVVector& direction, const QVBox& box);
    // 1 when the plane fitted to the face (which must fit a plane unless typeKnown) has a normal
    // within 0.1 of perpendicular to the direction.
    static int IsNearlyVerticalPlane(const QVFace& face, const QVUnitVector& direction, int typeKnown);

    // ---- Wall loop walk and plane section ----
    // The edges crossed once around the ring of walls (walls, then new side faces, then new wall
    // blends), in ring order; 1 when every step found a next wall. The list is emptied first and
    // keeps the edges found when the walk stops.
    int WalkWallLoop(QVUtilPocketFeature* record, AQVList<int>& edges);
    // The walls cut by the plane: the section body (a copy owned by the caller) and each of its
    // edges mapped to the wall it came from. The profile build's result when the section has a
    // face, else 0.
    int SectionWallsByPlane(QVUtilPocketFeature* record, const QVPosition& point, const QVVector& normal,
                            QVBody& body, AQVOrderedMap<int, int>& map);
    // Each coedge of the outer loops of the body's first face to the face of the profile segment
    // it lies on (0 when none).
    void MapSectionEdgesToWalls(ProfileBuilder& builder, AQVList<QVProfileSegment*>* segments,
                                const AQV_Lin_List& records, const QVBody& body, AQVOrderedMap<int, int>& map);
    // Each body edge to the face of the first record with the same two end points; 1 when the map
    // is not empty.
    int MapBodyEdgesToRecordFaces(const QVBody& body, const AQV_Lin_List& records, AQVOrderedMap<int, int>& map);
    // The faces across the face's outer loops that the list holds, in adjacency order.
    static AQVList<int>& OuterLoopNeighboursIn(AQVList<int>& out, const QVFace& face, const AQVList<int>& list);
    // The walls in walk order: walls, then side faces and wall blends not yet held.
    static AQVList<int> CollectRingWalls(QVUtilPocketFeature* record);

    // ---- Depth ----
    // The depth along the direction and, when both pointers are given, its bounding points (first
    // on the opening side). 0 with depth 0 when no measure succeeded.
    int ComputeDepth(QVUtilPocketFeature* record, const QVUnitVector& direction, double& depth, QVPosition* first,
                     QVPosition* second);
    // The depth of a virtual pocket: the extent along the direction of the loops of its floors
    // (the third list less the sixth), with its bounding points as ComputeDepth gives them. 0, with
    // depth 0 and the points at the origin, without floors or when the loops have no extent.
    int ComputeVirtualDepthPoints(QVUtilPocketFeature* record, const QVUnitVector& direction, double& depth,
                                  QVPosition* first, QVPosition* second);
    int ComputeParallelFloorDepth(const AQVList<int>& faces, const AQVList<int>& walls, const QVUnitVector& direction,
                                  double& depth, QVPosition* first, QVPosition* second);
    int ComputeOpposedFloorDepth(const AQVList<int>& floors, const AQVList<int>& ends, const AQVList<int>& walls,
                                 const QVUnitVector& direction, double& depth, QVPosition* first, QVPosition* second);
    // 1 when a concave step on a wall between the floor and the end face rejects the pair.
    int HasWallStep(const AQVList<int>& walls, int floor, int end, const QVUnitVector& direction);
    int ComputeEdgeSetDepth(const AQVList<int>& floorCoEdges, const AQVList<int>& endCoEdges,
                            const QVUnitVector& direction, double& depth, QVPosition* first, QVPosition* second);
    // 1 when the extent of the co-edges along the direction beats the depth given on entry.
    int ComputeEdgeExtent(const AQVList<int>& coedges, const QVUnitVector& direction, double& depth,
                          QVPosition* first, QVPosition* second);
    // The largest distance along the direction between the extreme points of the two sets.
    int ComputeEdgeSetSeparation(const AQVList<int>& a, const AQVList<int>& b, const QVUnitVector& direction,
                                 double& separation);
    void CollectEdgeExtremes(const AQVList<int>& coedges, const QVUnitVector& direction, AQV_Lin_List& points);
    void RemoveFacesBelowFloor(const AQVList<int>& floors, AQVList<int>& ends);

    // ---- Depth edge sets ----
    // The extent along the direction of the floors' loop edges and the end faces' edges at walls
    // and end blends (with the boundary of the walls and end blends when there is no floor).
    int ComputeLoopDepth(QVUtilPocketFeature* record, const QVUnitVector& direction, double& depth,
                         QVPosition* first, QVPosition* second);
    // all: every collected co-edge; floorEdges: the floors' loop co-edges; endEdges: the end faces'
    // kept co-edges. Appended; nothing for a null record or direction.
    void CollectDepthEdgeSets(QVUtilPocketFeature* record, const QVUnitVector& direction, AQVList<int>& all,
                              AQVList<int>& floorEdges, AQVList<int>& endEdges);
    void CollectFloorLoopEdges(const AQVList<int>& floors, AQVList<int>& all, AQVList<int>& floorEdges);
    void CollectEndFaceEdges(QVUtilPocketFeature* record, const QVUnitVector& direction, int bothSenses,
                             AQVList<int>& all, AQVList<int>& endEdges);
    void FilterEndFaceOuterEdges(QVUtilPocketFeature* record, int end, const QVUnitVector& direction,
                                 int bothSenses, AQVList<int>& coedges);
    void KeepEdgesAtWallsOrBlends(QVUtilPocketFeature* record, AQVList<int>& coedges);
    // The boundary of the walls (without wall blends) and end blends; empty unless they form one
    // connected region.
    void CollectWallRegionBoundary(QVUtilPocketFeature* record, AQVList<int>& coedges);
    AQVList<int>& GetRegionBoundaryEdges(const AQVList<int>& faces, AQVList<int>& coedges);
    void CollectEndFaceLoopEdges(const QVUnitVector& direction, QVUtilPocketFeature* record,
                                 AQVList<int>& coedges);
    void AppendWallRegionBoundary(QVUtilPocketFeature* record, AQVList<int>& coedges);
    // 1 when among the planar faces one normal runs along the direction and another against it.
    int HasBothNormalSenses(const AQVList<int>& faces, const QVUnitVector& direction);

    // ---- Wall taper ----
    // One record per wall and wall blend (pi/2 minus the angle between the direction and the outward
    // normal, radians; unmeasured for faces of other kinds), and the pocket's angle with the uniform
    // flag when every face is measured at one angle. 1 when the taper record holds face records.
    int ComputeWallTaper(QVUtilPocketFeature* record, const QVVector& direction, QVPocketTaperInfo* taper);
    // The axis about which planar walls taper by one angle: their normals must lie on a circle of
    // the unit sphere. Sets the direction and the uniform taper on success; else 0, nothing changed.
    int ComputeConicalTaper(QVUtilPocketFeature* record, QVUnitVector& direction, QVPocketTaperInfo* taper);

    // ---- Radial direction on cylindrical floors ----
    // The direction toward the axis of the first floor's cylinder, from chords between opposite
    // edges of the non-cylindrical walls that lie in planes through that axis; the last pair of
    // edges decides. largest grows to the longest chord met. The int is not used. 1 when found.
    int ComputeRadialDirection(QVUtilPocketFeature* record, QVUnitVector& direction, int mode, double& largest);
    // Appends (once each) the co-edges of the list tangent to the co-edge at a shared end, and adds
    // their lengths.
    void CollectTangentChain(int coedge, const QVTagList& coedges, QVTagList& chain, double& length);
    // g becomes the one of q and z with the smaller arc angle (e the other; both set by the caller
    // to q and z first); 1 when the pair is equidistant.
    int PairOpposedCoEdges(int q, int z, int& e, int& g);
    // The angle between the ends of a circular edge seen from its centre; 0 for other edges.
    double GetArcAngle(int coedge);
    // 1 when both ends of g lie at one distance (within 0.001) from e's edge.
    int AreCoEdgesEquidistant(int g, int e);
    // The normalised sum of the radial chords from samples of g to e's edge (null when none).
    QVUnitVector SumRadialChords(int face, int samples, int g, int e, double& largest);
};

// Deletes every position item of the list, empties it and returns how many there were.
int DeletePositionItems(AQV_Lin_List& points);
