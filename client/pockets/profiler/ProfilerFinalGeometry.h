// Geometry tests of a pocket's final profile against the cluster sheet and the part: the closest
// point of a coedge with its parameter along the coedge, the side of the material a point lies on,
// the boundary of a region that starts on a plane, the floor faces that touch a pocket and the
// closed curved faces among leftover sheet faces. Free functions without state.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class McPocketSheetModel;
class QVBoundary;
class QVMcPocketFeature;
class QVUtilSheetFeature;

// The closest point of the coedge's edge to the point, with its parameter measured along the
// coedge (u); the origin and the largest double for a null coedge.
QVPosition GetClosestPointOnCoEdge(const QVPosition& point, const QVCoEdge& coedge, double& u);
// The middle of the face's outer-loop coedge that resolves convex (directly or through a blend)
// and lies nearest to the coedge g straight along the direction (either sense); a later coedge
// wins only when nearer by more than QV_RESABS. Out: that coedge and the parameter of its middle's
// closest point along g. The origin, with the outputs untouched, when none qualifies.
QVPosition FindNearestBlendedCoEdge(const QVFace& face, const QVCoEdge& g, const QVVector& direction,
                                    QVCoEdge& nearest, double& u);
// 1 when the point lies in the body's material: its nearest point on the body lies on a concave
// edge, or ahead of it along the outward normal of a face; 0 on the surface (within 1e-8), on a
// convex edge, or outside.
int IsPointInsideBody(const QVPosition& point, const QVBody& body);
// The first boundary whose first fin's coedge starts on the plane through the point with the
// normal (within 1e-8), else the first boundary; null for an empty list.
QVBoundary* FindBoundaryOnPlane(const AQVList<QVBoundary*>& boundaries, const QVPosition& point,
                                const QVUnitVector& normal);
// Trims the faces to those with an edge in common with a's first-list, floor and blend faces when
// b has no sixth-list face and there is more than one face; 0 when none is left. A util sheet the
// model already marked keeps its faces (1).
int KeepFacesTouchingPocket(const McPocketSheetModel* model, QVMcPocketFeature* a, QVMcPocketFeature* b,
                            const QVUtilSheetFeature* sheet, AQVList<int>& faces);
// Drops the faces whose outer loop is curved all round and winds once about the face's interior
// point; faces with a straight outer edge move to the end, in the order they were met.
void DropClosedCurvedFaces(AQVList<int>& faces);
