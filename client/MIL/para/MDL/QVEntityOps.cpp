// Recognizer-level operations on loops, co-edges, faces, edges, vertices and surfaces, and the
// kernel error handler's silencing.
#include "MIL/para/MDL/QVEntityOps.h"

#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk_oldstyle.h"

// ---- Loops -----------------------------------------------------------------------------------------

QVCoEdge QVLoop::GetFirstCoEdge() const { return QVCoEdge(MILLoop::GetFirstCoEdge().GetTag()); }

// The base walk returns a base handle, so its tag is wrapped again as a QVLoop. The MILLoop::
// qualifier is needed: without it GetNext would call itself without end. GetFace and GetEntity
// below follow the same pattern.
QVLoop QVLoop::GetNext() const { return QVLoop(MILLoop::GetNext().GetTag()); }

QVFace QVLoop::GetFace() const { return QVFace(MILLoop::GetFace().GetTag()); }

QVEntity QVLoop::GetEntity() const { return QVEntity(MILLoop::GetEntity().GetTag()); }

// The list is not cleared here, and the result is its growth alone: with 3 entries before the base
// call and 7 after it, the method returns 4.
int QVLoop::GetCoEdges(QVTagList& coedges) const {
    const int before = coedges.num_entry();
    MILLoop::GetCoEdges(coedges);
    return coedges.num_entry() - before;
}

void QVLoop::GetAdjacentFaces(QVTagList& faces) const { MILLoop::GetAdjacentFaces(faces); }

int QVLoop::GetNumEdges() const { return MILLoop::GetEdgeCount().GetValue(); }

// The array comes from new[], so the caller owns it and releases it with delete[]. A count that is
// not positive gives nullptr, with count set to 0.
QVCoEdge* QVLoop::GetCoEdgeArray(int& count) const {
    count = GetNumEdges();
    if (count <= 0) {
        count = 0;
        return nullptr;
    }
    QVCoEdge* array = new QVCoEdge[count];
    array[0] = GetFirstCoEdge();
    // Each co-edge is reached from the one before it, so the array follows the loop's own order. A
    // count of 4 takes 3 steps and stops before the walk would come back to the start.
    for (int i = 1; i < count; ++i) array[i] = array[i - 1].GetNext();
    return array;
}

// ---- Co-edges, faces and edges -----------------------------------------------------------------------

int QVCoEdge::EvalAtParam(double t, QVPosition* position, QVUnitVector* tangent, QVUnitVector* normal) const {
    // Tangent and normal are optional. They are reset before the evaluation so that a failed call
    // does not leave the values of an earlier one in them.
    if (tangent) *tangent = QVUnitVector();
    if (normal) *normal = QVUnitVector();
    return MILCoEdge::EvalAtParam(t, position, tangent, normal).GetValue();
}

double QVCoEdge::GetMidParam() const {
    double t0 = 0.0, t1 = 0.0;
    // A failed query gives 0.0, which is also the true middle of an interval centred on zero, so
    // the result cannot be used to detect failure. Parameters 2 and 6 give 4.
    if (!GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).IsOk()) return 0.0;
    return 0.5 * (t0 + t1);
}

QVLoop QVFace::GetOuterLoop() const {
    // Every loop is visited once: the walk ends at the null loop or when it comes back round.
    const MILLoop first = GetFirstLoop();
    for (MILLoop loop = first; !loop.IsNull();) {
        if (loop.IsExternal().GetValue() == 1) return QVLoop(loop.GetTag());
        // The MDLLoop step is named explicitly because its result carries a status, which lets a
        // failed step end the walk; MILLoop::GetNext hands back a bare handle.
        const MILResult<MDLLoop> next = loop.MDLLoop::GetNext();
        if (!next.IsOk() || next.Value().GetTag() == first.GetTag()) break;
        loop = MILLoop(next.Value().GetTag());
    }
    return QVLoop();
}

// A real distance is zero or more, so -1.0 marks a failed search and callers have to test for a
// negative result.
double QVFace::GetDistanceTo(const QVPosition& position) const {
    const MILResult<QVPosition> nearest = GetClosestPointOn(position);
    return nearest.IsOk() ? (nearest.Value() - position).len() : -1.0;
}

double QVEdge::GetLength() const { return MILEdge::GetLength().GetValue(); }

// ---- Vertices ------------------------------------------------------------------------------------------

MILEntity MILVertex::GetEntity() const { return MILEntity(MDLVertex::GetEntity().GetValue().GetTag()); }

// Collects the end vertices of the edges at this vertex. Both ends of an edge are pushed, this
// vertex among them, and PushUnique drops repeats: into an empty list, three edges leading to
// three different vertices give 4 entries. The result is the length of the whole list, including
// what the caller had in it.
MILResult<int> MILVertex::GetAdjacentVertices(AqvLinkList<int>& vertices) const {
    AqvLinkList<int> edges;
    const MILResult<int> all = GetAllEdges(edges);
    if (!all.IsOk()) return MILResult<int>(0, all.GetStatus());
    for (int i = 0; i < edges.num_entry(); ++i) {
        const MDLEdge edge(edges[i]);
        const MILResult<MDLVertex> ends[2] = {edge.GetStartVertex(), edge.GetEndVertex()};
        for (const MILResult<MDLVertex>& end : ends)
            if (end.IsOk() && !end.Value().IsNull()) vertices.PushUnique(end.Value().GetTag());
    }
    return MILResult<int>(vertices.num_entry());
}

// 0 stands for a tag that is no entity as well as for a refused query.
int QVVertex::GetIdentifier() const {
    int identifier = 0;
    if (!MDLIsEntity(GetTag()) || PK_ENTITY_ask_identifier(GetTag(), &identifier) != PK_ERROR_no_errors) return 0;
    return identifier;
}

// ---- Surfaces --------------------------------------------------------------------------------------------

int ToSurfaceKind(int type) {
    // As examples, code 2 stays 2, code 5 becomes 4, and both 7 and -1 become 5.
    if (type >= 0 && type <= 3) return type;
    if (type >= 4 && type <= 6) return 4;
    return 5;
}

int ToCurveKind(int type) { return type >= 0 && type <= 7 ? type : 8; }

int QVSurface::GetType() const {
    // The status of the query is dropped, so this preset is what gets mapped when the call writes
    // nothing.
    int type = MIL_SURFACE_UNKNOWN;
    MILSurface::GetType(&type);
    return ToSurfaceKind(type);
}

int QVSurface::EvalAtPos(const QVPosition& position, QVVector& direction1, double& curvature1, QVVector& direction2,
                         double& curvature2, QVUnitVector& normal) const {
    return EvalAtPoint(position, direction1, curvature1, direction2, curvature2, normal).GetValue();
}

// derivatives may be null; otherwise it needs room for 3 * (nu + 1) * (nv + 1) doubles. With nu =
// 2 and nv = 1 there are 6 vectors and 18 doubles, and the vector at index 4 fills elements 12 to
// 14.
int QVSurface::EvalDerivatives(double u, double v, int nu, int nv, QVPosition& position, double* derivatives,
                               QVVector& normal) const {
    if (nu < 0 || nv < 0) return 0;
    // As many vectors as the orders ask for, whatever they are.
    std::vector<QVVector> vectors(static_cast<size_t>(nu + 1) * static_cast<size_t>(nv + 1));
    const int value = EvaluateDerivatives(u, v, nu, nv, position, vectors.data(), &normal).GetValue();
    if (value && derivatives)
        for (size_t i = 0; i < vectors.size(); ++i) {
            derivatives[3 * i] = vectors[i].x();
            derivatives[3 * i + 1] = vectors[i].y();
            derivatives[3 * i + 2] = vectors[i].z();
        }
    return value;
}

int QVSurface::EvalPositionAndNormal(const QVParPosition& uv, QVPosition& position, QVUnitVector& normal) const {
    // The evaluation writes to locals, so the caller's position and normal keep their values when
    // it fails.
    QVPosition p;
    QVUnitVector n;
    if (!MILSurface::Evaluate(uv.u(), uv.v(), p, n).IsOk()) return 0;
    position = p;
    normal = n;
    return 1;
}

int QVSurface::GetUnitDerivatives(double u, double v, QVPosition& position, QVUnitVector& derivativeU,
                                  QVUnitVector& derivativeV, QVUnitVector& normal) const {
    QVVector du, dv;
    const int value = EvaluateFirstDerivatives(u, v, du, dv, position, normal).GetValue();
    // The two directions are written on success alone, while position and normal are handed
    // straight to the evaluation.
    if (value) {
        derivativeU = du.normalize();
        derivativeV = dv.normalize();
    }
    return value;
}

QVEntity QVSurface::GetEntity() const { return QVEntity(MILSurface::GetEntity().GetTag()); }

int QVSurface::IsSameGeometry(const QVSurface& other) const {
    // Surfaces of different kinds are told apart here without the kernel comparison.
    if (GetType() != other.GetType()) return 0;
    const int a = GetTag(), b = other.GetTag();
    int equal = 0, ifail = 0;
    ENEQGE(&a, &b, &equal, &ifail);
    return ifail == 0 && equal == 1 ? 1 : 0;
}

namespace {

// OUTSUR's type and data; 0 when it fails.
int DescribeSurface(int surface, int& type, double data[KI_DESCRIPTION_SIZE]) {
    int ifail = 0;
    type = 0;
    // The data is zeroed first, so an element that OUTSUR does not write reads as 0.0 instead of
    // an indeterminate value.
    for (int i = 0; i < KI_DESCRIPTION_SIZE; ++i) data[i] = 0.0;
    OUTSUR(&surface, &type, data, &ifail);
    return ifail == 0 ? 1 : 0;
}

}  // namespace

QVUnitVector QVSurface::GetDefinitionAxis() const {
    int type = 0;
    double data[KI_DESCRIPTION_SIZE];
    if (!DescribeSurface(GetTag(), type, data)) return QVUnitVector();
    return QVVector(data[3], data[4], data[5]).normalize();
}

int QVSurface::IsBSurface() const {
    int type = 0;
    double data[KI_DESCRIPTION_SIZE];
    return DescribeSurface(GetTag(), type, data) && type == KI_surf_bsurf_c ? 1 : 0;
}

QVCurve QVSurface::MakeIsoparamCurve(QVCurve& curve, int direction, double parameter) const {
    // The output is cleared first, so a bad tag, a direction other than 0 or 1, or a kernel
    // refusal leaves a default handle. The return value is a copy of the same handle.
    curve = QVCurve();
    if (!MDLIsEntity(GetTag()) || (direction != 0 && direction != 1)) return curve;
    PK_CURVE_t made = 0;
    PK_ERROR_code_t error;
    // B-surfaces go through the kernel's own calls for them, which make B-curves. Direction 0
    // selects the u call and 1 the v call in both branches.
    if (IsBSurface())
        error = direction == 0 ? PK_BSURF_make_bcurve_u_isoparam(GetTag(), parameter, &made)
                               : PK_BSURF_make_bcurve_v_isoparam(GetTag(), parameter, &made);
    else
        error = direction == 0 ? PK_SURF_make_curve_u_isoparam(GetTag(), parameter, &made)
                               : PK_SURF_make_curve_v_isoparam(GetTag(), parameter, &made);
    if (error == PK_ERROR_no_errors) curve = QVCurve(made);
    return curve;
}

int QVSurface::Delete() { return DeleteSurf().GetValue(); }

int GetClosestPointOnGeometry(const QVEntity& entity, const QVPosition& position, QVPosition& nearest) {
    const int tag = entity.GetTag();
    if (!MDLIsEntity(tag)) return 0;
    // The geometry of a face or an edge; other entities are geometry themselves.
    int geometry = tag;
    // The class stays 0 when this query fails, and the tag is then treated as geometry itself.
    PK_CLASS_t kind = 0;
    PK_ENTITY_ask_class(tag, &kind);
    if (kind == PK_CLASS_face && PK_FACE_ask_surf(tag, &geometry) != PK_ERROR_no_errors) return 0;
    if (kind == PK_CLASS_edge && PK_EDGE_ask_curve(tag, &geometry) != PK_ERROR_no_errors) return 0;
    if (!MDLIsEntity(geometry)) return 0;
    PK_GEOM_range_vector_o_t options;
    PK_GEOM_range_vector_o_m(options);
    PK_range_result_t result = 0;
    PK_range_1_r_t range{};
    // A successful call is not enough, since the separate result code says whether a point was
    // found. nearest is written after both tests, so it keeps its value on failure.
    if (PK_GEOM_range_vector(geometry, MDLToVector(position), &options, &result, &range) != PK_ERROR_no_errors ||
        result != PK_range_result_found_c)
        return 0;
    nearest = MDLToPosition(range.end.vector);
    return 1;
}

int MakeAxisPlacement(const QVPosition& position, const QVVector& direction, PK_AXIS2_sf_t& placement) {
    // A direction this short does not define an axis, so it is refused before the kernel is asked
    // for a perpendicular. placement is filled only after the perpendicular has passed the same
    // length test.
    if (direction.len() < QV_RESNOR) return 0;
    const PK_VECTOR_t none = {{0.0, 0.0, 0.0}};
    PK_VECTOR_t perpendicular;
    if (PK_VECTOR_perpendicular(MDLToVector(direction), none, &perpendicular) != PK_ERROR_no_errors) return 0;
    if (MDLToQVVector(perpendicular).len() < QV_RESNOR) return 0;
    placement.location = MDLToVector(position);
    placement.axis = MDLToVector(direction);
    placement.ref_direction = perpendicular;
    return 1;
}

// ---- Kernel error handler ----------------------------------------------------------------------------------

namespace {

// The handler registered before the silent one, while it is kept.
struct KeptHandler {
    // The flag is separate from the pointer because the handler that was kept may itself be null.
    int kept = 0;
    PK_ERROR_handler_fn_t handler = nullptr;
};

// There is one slot and no counter, so silencing does not nest: after two calls to silence, a
// single restore brings the kept handler back.
KeptHandler g_keptHandler;

}  // namespace

// Its address also serves as the mark by which SilenceKernelErrors recognizes that silence is
// already in force.
PK_ERROR_code_t NoOpKernelErrorHandler(PK_ERROR_sf_t*) { return 0; }

int SilenceKernelErrors() {
    PK_ERROR_frustrum_t callbacks{};
    PK_ERROR_ask_callbacks(&callbacks);
    // Without this test a second call would keep the silent handler as the one to restore, and the
    // real one would be lost.
    if (callbacks.handler_fn == &NoOpKernelErrorHandler) return 1;
    g_keptHandler.kept = 1;
    g_keptHandler.handler = callbacks.handler_fn;
    PK_ERROR_frustrum_t silent{};
    silent.handler_fn = &NoOpKernelErrorHandler;
    PK_ERROR_register_callbacks(silent);
    return 1;
}

int RestoreKernelErrors() {
    // Nothing was kept: the handler in force is the session's own and stays.
    if (!g_keptHandler.kept) return 1;
    PK_ERROR_frustrum_t callbacks{};
    callbacks.handler_fn = g_keptHandler.handler;
    PK_ERROR_register_callbacks(callbacks);
    // Clearing the slot makes a second restore do nothing, so it cannot overwrite a handler
    // registered in the meantime.
    g_keptHandler = KeptHandler{};
    return 1;
}
