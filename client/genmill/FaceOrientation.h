// How a face lies with respect to a direction: whether it can face the direction at all, whether
// it stands side-on to it (a wall seen from above), and how its edge tangents and surface normals
// point along it. Every comparison uses the linear resolution QV_RESABS as read at run time.
//
// The out flags `sideOn` and `allPerpendicular` are only ever set to 1 (CanFaceAlong and
// CanFaceAgainst reset sideOn first); callers initialise them.
#pragma once

class QVFace;
class QVUnitVector;

// 0 for a plane turned away from the direction or side-on to it, and for a cylinder or straight
// extrusion parallel to it (both side-on); 1 for every other face.
int CanFaceAlong(const QVFace& face, const QVUnitVector& direction, int& sideOn);
// The same seen from the other side: 0 for a plane facing along the direction or side-on to it.
int CanFaceAgainst(const QVFace& face, const QVUnitVector& direction, int& sideOn);
// Edge tangents (at both ends of every co-edge) and face normals at the co-edges' middles against
// the direction (its reverse when `against` is 1): 0 when none points along it (allPerpendicular 1
// when none points against it either), 1 when some point along and none against, 2 when both.
int ClassifyCoEdgeDirections(const QVFace& face, const QVUnitVector& direction, int& allPerpendicular, int against);
// The same over the outward surface normals at the 4 x 4 interior points of the face's parameter
// box; 0 when the box cannot be had.
int ClassifySurfaceNormals(const QVFace& face, const QVUnitVector& direction, int& allPerpendicular, int against);
// 1 when the face can be seen along the direction; the classes are 1 for a plane and else come
// from the edge and normal classifications. 0 for a face that cannot be seen, with sideOn 1 for a
// face lying along the direction.
int ClassifyFaceAlong(const QVFace& face, const QVUnitVector& direction, int& edgeClass, int& normalClass,
                      int& sideOn);
int ClassifyFaceAgainst(const QVFace& face, const QVUnitVector& direction, int& edgeClass, int& normalClass,
                        int& sideOn);
