// Placement of a pocket's profile sheet on its cluster's bottom sheet and the checks of the face
// an imprint gave the pocket. Free functions without state.
#pragma once

#include <functional>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class QVMcPocketFeature;

// A copy of the pocket sheet moved along the direction onto the level of the cluster sheet's
// first face; 1 when made and moved. The caller owns the copy (also an unmoved one on 0).
int PlacePocketSheetCopy(const QVBody& pocketSheet, const QVBody& clusterSheet, const QVUnitVector& direction,
                         QVBody& placed);
// The first face beside an edge of the list that holds the point away from its boundary; 1 when
// found, 0 with the face left as it was.
int FindImprintFaceAtPoint(const QVTagList& edges, const QVPosition& point, QVFace& face);
// An interior point of the pocket's first floor face (or of its profile sheet's first face when it
// has no floor) projected on the plane of the cluster sheet's first face; 0 with the point left
// as it was when the sheet is not planar or there is no such face.
int ProjectPocketPointOnSheet(QVMcPocketFeature* pocket, const QVBody& clusterSheet, QVPosition& point);
// The same with the floor face's interior point given by `floorPoint` (a caller that keeps those
// of the part's faces); a profile sheet's face is always measured afresh.
int ProjectPocketPointOnSheet(QVMcPocketFeature* pocket, const QVBody& clusterSheet, QVPosition& point,
                              const std::function<QVPosition(const QVFace&)>& floorPoint);
// 1 when the sheet face agrees in size with the profile face (box diagonals within a tenth of the
// profile face's, outer-loop areas within the square of that tenth) or either is null; else 0
// with the sheet face cleared.
int CheckSheetFaceSize(const QVFace& profileFace, QVFace& sheetFace);

// The |cosine| between the axis and the way from the closest point on p to `point` (the middle
// of an edge q); -1 when p is null, has no closest point or `point` lies on it.
double AxisAlignment(const QVEdge& p, const QVPosition& point, const QVUnitVector& axis);
// 0 when no point of the box (an edge's box) lies along the axis from `point` within the window:
// the |cosine| between the axis and the way from any point of the box to `point` is at most
// 1 - window, so AxisAlignment of an edge inside the box answers no more than that; 1 otherwise
// (also for an empty box). Measured on a ball about the box, grown by a hundredth of its size and
// 1e-5, so that a box a little short of its edge's extremes still holds it.
int MayAlignAlongAxis(const QVBox& box, const QVPosition& point, const QVUnitVector& axis, double window);
// 1 when the middle of q lies along the axis from its closest point on p (|cosine| within 1 +- r).
int IsAlignedAlongAxis(const QVEdge& p, const QVEdge& q, const QVUnitVector& axis, double r);
// IsAlignedAlongAxis, and for a q shorter than QV_RESABS whose closest point is an end of p, a
// straight neighbour of p across that end that also lines up (p itself not straight) in
// `substitute`, which the caller then uses in place of p.
int MatchEdgeAlongAxis(const QVEdge& p, const QVEdge& q, const QVUnitVector& axis, double r, QVEdge& substitute);

// Brings the body onto the plane of the planar face: moved along the face normal by the signed
// distance of an interior point of its first face, from either side; not moved within 1e-8.
void MoveBodyOntoFacePlane(QVBody& body, const QVFace& face);
// 1 when the two faces have equal boxes; 0 when either is null or they differ.
int FacesCoincideByBox(const QVFace& a, const QVFace& b);

// ---- Exclusion tests before the sheet imprint ---------------------------------------------------
// Each answers 1 for yes and 0 for no (0 for a missing pocket) and changes nothing.
// An edge of the corner-edge list (list 8) shorter than QV_RESABS.
int HasShortCornerEdge(QVMcPocketFeature* pocket);
// A kind-1 pocket with the depth flag, or whose floor faces' outer loops are all convex.
int HasConvexFloorBoundary(QVMcPocketFeature* pocket);
// A pocket with a convex floor boundary whose floor is also the floor of a kind-4 pocket of the
// list that is bounded by one of the published faces.
int SharesFloorWithKind4Pocket(QVMcPocketFeature* pocket, const AQVList<QVMcPocketFeature*>& pockets,
                               const AQVList<int>& published);
// The floor face of a kind-1 pocket with exactly one; the null face otherwise.
QVFace GetSingleFloorFace(QVMcPocketFeature* pocket);
// The two pockets have a wall face (list 9) in common.
int ShareWallFaces(QVMcPocketFeature* a, QVMcPocketFeature* b);
// b's sheet plane lies on the negative side of a's along a's axis.
int IsSheetBelow(QVMcPocketFeature* a, QVMcPocketFeature* b);
// The ranges where the boxes overlap in the axis pairs (x, y), (y, z), (z, x), written into `out`;
// 1 when some pair overlaps over more than QV_RESABS.
int GetBoxOverlapRanges(const QVBox& a, const QVBox& b, QVBox& out);
// The first empty range of the target (x, then y, then z) takes the source's range.
void FillFirstEmptyRange(const QVBox& source, QVBox& target);
// A kind-1 pocket with one floor face whose sheet overlaps, across the axis, the floor of a kind-1
// pocket of the list whose sheet lies lower and with which it shares no wall.
int IsFloorCoveredByLowerPocket(QVMcPocketFeature* pocket, const AQVList<QVMcPocketFeature*>& pockets);
int FacesOverlapAlongEdges(const QVFace& p, const QVFace& q, const QVBox& overlap);
int CoEdgeSamplesOverlap(const QVCoEdge& coedge, const QVBox& overlap, const QVFace& a, const QVFace& b);
// A pocket of the map that shares a wall with the pocket was swept (value 0).
int TouchesSweptPocket(QVMcPocketFeature* pocket, AQVOrderedMap<QVMcPocketFeature*, int>& imprinted);

