// Small kernel queries shared by the files of the modelling-operations object. They call the
// kernel directly and report nothing: a failed query gives its neutral answer.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVModelOps.h"
#include "pk/api/pk.h"

namespace modelops {

// The coincidence tolerance of space points, fixed whatever the unit factor.
constexpr double kPosEps = 1e-8;

inline PK_VECTOR_t ToVector(const QVPosition& p) {
    PK_VECTOR_t v;
    v.coord[0] = p.x();
    v.coord[1] = p.y();
    v.coord[2] = p.z();
    return v;
}
inline PK_VECTOR_t ToVector(const QVVector& p) {
    PK_VECTOR_t v;
    v.coord[0] = p.x();
    v.coord[1] = p.y();
    v.coord[2] = p.z();
    return v;
}
inline QVPosition ToPosition(const PK_VECTOR_t& v) { return QVPosition(v.coord[0], v.coord[1], v.coord[2]); }
inline QVVector ToVec(const PK_VECTOR_t& v) { return QVVector(v.coord[0], v.coord[1], v.coord[2]); }

// The options of a wire body made from curves for a sheet: general (branching) wires allowed, no
// check, no edge list asked, within `tolerance`; disjoint wires only when `allowDisjoint`.
inline PK_CURVE_make_wire_body_o_t SheetWireOptions(double tolerance, bool allowDisjoint) {
    PK_CURVE_make_wire_body_o_t options;
    PK_CURVE_make_wire_body_o_m(options);
    options.o_t_version = 2;
    options.tolerance = tolerance;
    options.allow_disjoint = allowDisjoint ? PK_LOGICAL_true : PK_LOGICAL_false;
    options.allow_general = PK_LOGICAL_true;
    options.check = PK_LOGICAL_false;
    options.want_edges = PK_LOGICAL_false;
    options.mode = 23460;
    return options;
}

// 1 when the tag names a live kernel entity.
int IsEntity(int tag);
// Deletes the entity when it is one; the tag is then 0.
void DeleteEntity(int& tag);
// The kernel's array into a vector, then freed.
std::vector<int> TakeArray(int n, int* array);

// A unit vector perpendicular to the direction; the zero vector for a null direction.
QVUnitVector PerpendicularTo(const QVVector& direction);
// The axis placement of a location and an axis with a reference direction perpendicular to it;
// 0 when the axis is shorter than the direction resolution.
int MakeAxisPlacement(const QVPosition& location, const QVVector& axis, PK_AXIS2_sf_t& placement);

// The closest point of a curve to p (its parameter when asked); 0 when the kernel has none.
int ClosestOnCurve(int curve, const QVPosition& p, QVPosition& closest, double* t = nullptr);
// The parameter interval of the curve from one point to another; 0 on failure.
int VectorInterval(int curve, const QVPosition& from, const QVPosition& to, PK_INTERVAL_t& interval);

// Edge queries: the ends in the edge's direction, its curve, 1 when it runs along its curve.
QVPosition EdgeStart(int edge);
QVPosition EdgeEnd(int edge);
int EdgeCurve(int edge);
int EdgeRunsAlongCurve(int edge);
double EdgeLength(int edge);
// The largest kernel precision of the edge and its vertices (0 when none is told).
double EdgePrecision(int edge);

// Coedge (fin) queries: the ends in the coedge's direction and its middle.
QVPosition CoEdgeStart(int fin);
QVPosition CoEdgeEnd(int fin);
int CoEdgeLoop(int fin);
int LoopFinCount(int loop);

// The body of a face, its surface; the outer loops of the face.
int FaceBody(int face);
int FaceSurface(int face);
std::vector<int> FaceOuterLoops(int face);
// The face's parameter box; 0 on failure.
int FaceUVBox(int face, double& ulo, double& uhi, double& vlo, double& vhi);

// The body check of the recognition layer (the options of the body's full check): 1 when it ran
// and found no fault.
int BodyPassesCheck(int body);
// The check of a planar sheet just made from one closed loop of curves with a plane attached: the
// tests that can find a fault in such a sheet (its records, its geometry, the fit of the loop to the
// plane and its orientation, and the loop's soundness); 1 when it ran and found no fault.
int SheetPassesCheck(int body);
// The faces and edges of a body in kernel order.
std::vector<int> BodyFaces(int body);
std::vector<int> BodyEdges(int body);
// The number of parts of the session.
int SessionPartCount();
// The corner of the box diagonal: the distance between its low and high corners (0 for none).
double BodyBoxDiagonal(int body);
// Reverses a sheet (the normals of its faces turn round); 1 on success.
int ReverseSheet(int body);

}  // namespace modelops
