/*
 * Thin wrappers over PK calls that the sheet builders share: they look up parts of bodies, edges,
 * fins and faces, and they check and delete entities. Most lookups first ask IsEntity, so a dead
 * tag gives the failure value without reaching the real query. Failure is reported as 0, an empty
 * vector or a default position, not by an exception. Arrays that PK allocates are released here,
 * either directly or through TakeArray, so callers never free them. Edge ends come from one
 * routine, which the fin functions reuse and swap by sense.
 */
#include "MIL/para/MDL/QVModelOpsSupport.h"

#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "geometry/QVTolerance.h"

namespace modelops {

// An error from PK counts as not alive, the same as a false answer.
int IsEntity(int tag) {
    if (tag == 0) return 0;
    PK_LOGICAL_t is = PK_LOGICAL_false;
    return PK_ENTITY_is(tag, &is) == PK_ERROR_no_errors && is ? 1 : 0;
}

// The caller's variable is set to 0 even when nothing was alive, so a repeated call does nothing.
// Loops over tags must iterate by reference for this to reach the container.
void DeleteEntity(int& tag) {
    if (IsEntity(tag)) PK_ENTITY_delete(1, &tag);
    tag = 0;
}

// Takes over the PK array: it is copied and then freed, also when n is 0 or negative, and must not
// be used afterwards.
std::vector<int> TakeArray(int n, int* array) {
    std::vector<int> out;
    if (array) out.assign(array, array + (n > 0 ? n : 0));
    PK_MEMORY_free(array);
    return out;
}

// For (0,0,2) the components are 0, 0 and 1, so x is chosen and the result is z cross x = (0,1,0).
// Taking the smallest component keeps the cross product well away from zero length.
QVUnitVector PerpendicularTo(const QVVector& direction) {
    const QVUnitVector d = normalise(direction);
    // A unit vector has length 1 and a failed one 0, so 0.5 separates them without worrying about
    // rounding.
    if (d.len() < 0.5) return QVUnitVector();
    // Cross with the axis least aligned with the direction.
    const double ax = std::fabs(d.x()), ay = std::fabs(d.y()), az = std::fabs(d.z());
    QVVector other = ax <= ay && ax <= az ? QVVector(1, 0, 0) : (ay <= az ? QVVector(0, 1, 0) : QVVector(0, 0, 1));
    return normalise(d * other);
}

// The reference direction is just some perpendicular to the axis, so callers must not depend on
// where it points. On failure the placement is left as it was.
int MakeAxisPlacement(const QVPosition& location, const QVVector& axis, PK_AXIS2_sf_t& placement) {
    if (axis.len() < QV_RESNOR) return 0;
    const QVUnitVector a = normalise(axis);
    const QVUnitVector r = PerpendicularTo(a);
    if (r.len() < 0.5) return 0;
    placement.location = ToVector(location);
    placement.axis = ToVector(a);
    placement.ref_direction = ToVector(r);
    return 1;
}

int ClosestOnCurve(int curve, const QVPosition& p, QVPosition& closest, double* t) {
    if (!IsEntity(curve)) return 0;
    return GetClosestPointOnCurve(MILCurve(curve), p, closest, t);
}

// The points should already lie on the curve; MakeSheetFromCurves passes the ones ClosestOnCurve
// returned. There is no IsEntity test, so a bad tag shows up as a PK error.
int VectorInterval(int curve, const QVPosition& from, const QVPosition& to, PK_INTERVAL_t& interval) {
    return PK_CURVE_find_vector_interval(curve, ToVector(from), ToVector(to), &interval) == PK_ERROR_no_errors ? 1
                                                                                                              : 0;
}

// A failed lookup gives a default position, which the caller cannot tell from a real vertex at
// that place.
static QVPosition VertexPosition(int vertex) {
    PK_POINT_t point = 0;
    if (vertex == 0 || PK_VERTEX_ask_point(vertex, &point) != PK_ERROR_no_errors || point == 0) return QVPosition();
    PK_POINT_sf_t sf;
    if (PK_POINT_ask(point, &sf) != PK_ERROR_no_errors) return QVPosition();
    return ToPosition(sf.position);
}

static int EdgeEnds(int edge, QVPosition& start, QVPosition& end) {
    if (!IsEntity(edge)) return 0;
    PK_VERTEX_t v[2] = {0, 0};
    if (PK_EDGE_ask_vertices(edge, v) != PK_ERROR_no_errors) return 0;
    // PK gives no vertices for a ring edge, so a zero first tag selects the curve route below.
    if (v[0] != 0) {
        start = VertexPosition(v[0]);
        end = VertexPosition(v[1]);
        return 1;
    }
    // A ring edge starts and ends at the start of its interval.
    PK_INTERVAL_t interval;
    const int curve = EdgeCurve(edge);
    if (curve == 0 || PK_EDGE_find_interval(edge, &interval) != PK_ERROR_no_errors) return 0;
    PK_VECTOR_t p[1];
    if (PK_CURVE_eval(curve, interval.value[0], 0, p) != PK_ERROR_no_errors) return 0;
    start = end = ToPosition(p[0]);
    return 1;
}

// The status of EdgeEnds is dropped, so a failure comes back as a default position. EdgeEnd does
// the same.
QVPosition EdgeStart(int edge) {
    QVPosition s, e;
    EdgeEnds(edge, s, e);
    return s;
}

QVPosition EdgeEnd(int edge) {
    QVPosition s, e;
    EdgeEnds(edge, s, e);
    return e;
}

int EdgeCurve(int edge) {
    PK_CURVE_t curve = 0;
    if (!IsEntity(edge) || PK_EDGE_ask_curve(edge, &curve) != PK_ERROR_no_errors) return 0;
    return curve;
}

// When the sense cannot be read the answer is 1, the same as for an edge that runs along its
// curve.
int EdgeRunsAlongCurve(int edge) {
    PK_CURVE_t curve = 0;
    PK_LOGICAL_t along = PK_LOGICAL_true;
    if (!IsEntity(edge) || PK_EDGE_ask_oriented_curve(edge, &curve, &along) != PK_ERROR_no_errors) return 1;
    return along ? 1 : 0;
}

// A failure also gives 0.0, so a zero here need not mean a degenerate edge.
double EdgeLength(int edge) {
    const MILResult<double> length = MDLEdge(edge).GetLength();
    return length.GetStatus() == MIL_OK ? length.GetValue() : 0.0;
}

// The loosest precision of the edge and its end vertices decides: an edge at 1e-6 with a vertex at
// 1e-5 gives 1e-5. Values that cannot be read are left out, and a ring edge has only its own.
double EdgePrecision(int edge) {
    double p = 0.0, q = 0.0;
    if (PK_EDGE_ask_precision(edge, &q) == PK_ERROR_no_errors) p = std::max(p, q);
    PK_VERTEX_t v[2] = {0, 0};
    if (PK_EDGE_ask_vertices(edge, v) == PK_ERROR_no_errors)
        for (int k = 0; k < 2; ++k)
            if (v[k] != 0 && PK_VERTEX_ask_precision(v[k], &q) == PK_ERROR_no_errors) p = std::max(p, q);
    return p;
}

static int FinEnds(int fin, QVPosition& start, QVPosition& end) {
    PK_EDGE_t edge = 0;
    PK_LOGICAL_t positive = PK_LOGICAL_true;
    if (!IsEntity(fin) || PK_FIN_ask_edge(fin, &edge) != PK_ERROR_no_errors || edge == 0) return 0;
    if (PK_FIN_is_positive(fin, &positive) != PK_ERROR_no_errors) return 0;
    QVPosition s, e;
    if (!EdgeEnds(edge, s, e)) return 0;
    // A negative fin runs against its edge, so for an edge from A to B it starts at B and ends at
    // A.
    start = positive ? s : e;
    end = positive ? e : s;
    return 1;
}

QVPosition CoEdgeStart(int fin) {
    QVPosition s, e;
    FinEnds(fin, s, e);
    return s;
}

QVPosition CoEdgeEnd(int fin) {
    QVPosition s, e;
    FinEnds(fin, s, e);
    return e;
}

int CoEdgeLoop(int fin) {
    PK_LOOP_t loop = 0;
    if (!IsEntity(fin) || PK_FIN_ask_loop(fin, &loop) != PK_ERROR_no_errors) return 0;
    return loop;
}

int LoopFinCount(int loop) {
    int n = 0;
    PK_FIN_t* fins = nullptr;
    // PK has no use for the fins here beyond their count, but it still allocates the array.
    if (!IsEntity(loop) || PK_LOOP_ask_fins(loop, &n, &fins) != PK_ERROR_no_errors) return 0;
    PK_MEMORY_free(fins);
    return n;
}

int FaceBody(int face) {
    PK_BODY_t body = 0;
    if (!IsEntity(face) || PK_FACE_ask_body(face, &body) != PK_ERROR_no_errors) return 0;
    return body;
}

int FaceSurface(int face) {
    PK_SURF_t surf = 0;
    if (!IsEntity(face) || PK_FACE_ask_surf(face, &surf) != PK_ERROR_no_errors) return 0;
    return surf;
}

// An empty result means either that no loop counts as outer or that the query failed.
std::vector<int> FaceOuterLoops(int face) {
    std::vector<int> outer;
    int n = 0;
    PK_LOOP_t* loops = nullptr;
    if (!IsEntity(face) || PK_FACE_ask_loops(face, &n, &loops) != PK_ERROR_no_errors) return outer;
    for (int loop : TakeArray(n, loops))
        if (IsOuterLoop(MILLoop(loop))) outer.push_back(loop);
    return outer;
}

int FaceUVBox(int face, double& ulo, double& uhi, double& vlo, double& vhi) {
    PK_UVBOX_t box;
    if (!IsEntity(face) || PK_FACE_find_uvbox(face, &box) != PK_ERROR_no_errors) return 0;
    // The box stores both lows before both highs (u low, v low, u high, v high), while the
    // arguments pair low and high per direction, so indexes 1 and 2 cross over. On failure the
    // arguments keep their values.
    ulo = box.param[0];
    vlo = box.param[1];
    uhi = box.param[2];
    vhi = box.param[3];
    return 1;
}

int BodyPassesCheck(int body) {
    if (!IsEntity(body)) return 0;
    PK_BODY_check_o_t options = MDLFullCheckOptions();
    // Only whether there is a fault matters: the check stops at the first, so that a sheet its loop
    // test already refuses (a first try turned the wrong way round) is not analysed further.
    options.max_faults = 1;
    int nFaults = 0;
    PK_check_fault_t* faults = nullptr;
    const PK_ERROR_code_t err = PK_BODY_check(body, &options, &nFaults, &faults);
    PK_MEMORY_free(faults);
    return err == PK_ERROR_no_errors && nFaults == 0 ? 1 : 0;
}

// Lighter than BodyPassesCheck and meant only for a sheet with one planar face. A body with
// several faces needs the other function, because faces crossing each other would go unnoticed
// here.
int SheetPassesCheck(int body) {
    if (!IsEntity(body)) return 0;
    PK_BODY_check_o_t options = MDLFullCheckOptions();
    options.max_faults = 1;
    // The sheet's edges hold copies of the caller's curves and its one face a plane through them: the
    // sheet lies where those curves lie, so the size-box test finds nothing the curves did not already
    // have, and one face has no other face to cross.
    options.size_box = PK_check_size_box_no_c;
    options.fa_fa = PK_check_fa_fa_no_c;
    int nFaults = 0;
    PK_check_fault_t* faults = nullptr;
    const PK_ERROR_code_t err = PK_BODY_check(body, &options, &nFaults, &faults);
    PK_MEMORY_free(faults);
    return err == PK_ERROR_no_errors && nFaults == 0 ? 1 : 0;
}

// The order is the one PK returns, and callers rely on index 0 being present only after testing
// for an empty result.
std::vector<int> BodyFaces(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    if (!IsEntity(body) || PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return {};
    return TakeArray(n, faces);
}

std::vector<int> BodyEdges(int body) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    if (!IsEntity(body) || PK_BODY_ask_edges(body, &n, &edges) != PK_ERROR_no_errors) return {};
    return TakeArray(n, edges);
}

int SessionPartCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_SESSION_ask_parts(&n, &parts) != PK_ERROR_no_errors) return 0;
    PK_MEMORY_free(parts);
    return n;
}

double BodyBoxDiagonal(int body) {
    PK_BOX_t box;
    if (!IsEntity(body) || PK_TOPOL_find_box(body, &box) != PK_ERROR_no_errors) return 0.0;
    const QVPosition lo(box.coord[0], box.coord[1], box.coord[2]);
    const QVPosition hi(box.coord[3], box.coord[4], box.coord[5]);
    // A box from (0,0,0) to (3,4,12) gives 13.
    return lo.distance(hi);
}

int ReverseSheet(int body) {
    if (!IsEntity(body)) return 0;
    int ifail = 1;
    // Turns the body round in place, so the caller goes on using the same tag.
    NEGENT(&body, &ifail);
    return ifail == 0 ? 1 : 0;
}

}  // namespace modelops
