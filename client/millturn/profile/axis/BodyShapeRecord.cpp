// The tag-free record of a body's shape: every entity by its index in the body's lists, every piece
// of geometry by its class and by points of it.
#include "millturn/profile/axis/BodyShapeRecord.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "MIL/para/MDL/MDLReport.h"
#include "geometry/QVTolerance.h"

namespace {

// A list the kernel hands out, freed when it goes.
template <class T>
struct KernelList {
    int count = 0;
    T* items = nullptr;
    ~KernelList() {
        if (items) PK_MEMORY_free(items);
    }
    KernelList() = default;
    KernelList(const KernelList&) = delete;
    KernelList& operator=(const KernelList&) = delete;
};

class Recorder {
public:
    explicit Recorder(BodyShapeRecord& out) : m_out(out.exact), m_reals(out.reals), m_points(out.points) {}

    void Int(std::int64_t value) { m_out.push_back(value); }
    void Real(double value) { m_reals.push_back(value); }
    // A position: moves with the body.
    void Vector(const PK_VECTOR_t& v) {
        for (double c : v.coord) m_points.push_back(c);
    }
    // The outcome of a kernel call goes in too: a failure is part of what was read.
    bool Ok(PK_ERROR_code_t code) {
        Int(code);
        return code == PK_ERROR_no_errors;
    }

private:
    std::vector<std::int64_t>& m_out;
    std::vector<double>& m_reals;
    std::vector<double>& m_points;
};

// The index of each tag of a kernel list, -1 for a tag not in it.
class IndexOf {
public:
    template <class T>
    explicit IndexOf(const KernelList<T>& list) {
        for (int i = 0; i < list.count; ++i) m_index.emplace(list.items[i], i);
    }
    int operator()(int tag) const {
        const auto found = m_index.find(tag);
        return found == m_index.end() ? -1 : found->second;
    }

private:
    std::unordered_map<int, int> m_index;
};

bool BoundedBox(const PK_UVBOX_t& box) {
    for (double p : box.param)
        if (!(p > -1e6 && p < 1e6)) return false;
    return true;
}

// The surface of the face: class, whether the face runs with its normal, and three points of it.
void RecordSurface(Recorder& r, PK_FACE_t face) {
    PK_SURF_t surf = 0;
    PK_LOGICAL_t orientation = PK_LOGICAL_false;
    if (!r.Ok(PK_FACE_ask_oriented_surf(face, &surf, &orientation))) return;
    r.Int(orientation ? 1 : 0);
    if (!surf) return;
    PK_CLASS_t cls = 0;
    if (r.Ok(PK_ENTITY_ask_class(surf, &cls))) r.Int(cls);
    // Points inside the surface's own parameter box where it is bounded (a B-surface's), at fixed
    // parameters where it is not (a plane, a cylinder along its axis).
    PK_UVBOX_t box{};
    const bool boxed = r.Ok(PK_SURF_ask_uvbox(surf, &box)) && BoundedBox(box);
    for (const double f : {0.25, 0.5, 0.75}) {
        PK_UV_t uv{{f, 1.0 - f}};
        if (boxed) {
            uv.param[0] = box.param[0] + f * (box.param[2] - box.param[0]);
            uv.param[1] = box.param[1] + (1.0 - f) * (box.param[3] - box.param[1]);
        }
        PK_VECTOR_t p{};
        if (r.Ok(PK_SURF_eval(surf, uv, 0, 0, PK_LOGICAL_false, &p))) r.Vector(p);
    }
}

void RecordFace(Recorder& r, PK_FACE_t face, const IndexOf& edgeIndex, const IndexOf& vertexIndex) {
    RecordSurface(r, face);
    KernelList<PK_LOOP_t> loops;
    if (!r.Ok(PK_FACE_ask_loops(face, &loops.count, &loops.items))) return;
    r.Int(loops.count);
    for (int i = 0; i < loops.count; ++i) {
        KernelList<PK_FIN_t> fins;
        if (!r.Ok(PK_LOOP_ask_fins(loops.items[i], &fins.count, &fins.items))) continue;
        r.Int(fins.count);
        for (int j = 0; j < fins.count; ++j) {
            PK_EDGE_t edge = 0;
            PK_LOGICAL_t positive = PK_LOGICAL_false;
            if (r.Ok(PK_FIN_ask_edge(fins.items[j], &edge))) r.Int(edgeIndex(edge));
            if (r.Ok(PK_FIN_is_positive(fins.items[j], &positive))) r.Int(positive ? 1 : 0);
        }
        if (fins.count == 0) {
            // A loop of one vertex (the pole of a sphere, the apex of a cone).
            KernelList<PK_VERTEX_t> vertices;
            if (r.Ok(PK_LOOP_ask_vertices(loops.items[i], &vertices.count, &vertices.items)))
                for (int k = 0; k < vertices.count; ++k) r.Int(vertexIndex(vertices.items[k]));
        }
    }
}

// The edge's vertices, precision and curve: class, sense, its own interval (not the edge's, which
// is found by projecting the vertices, dear on a long B-curve) and two points within it. The edge's
// ends are its vertices, recorded with them.
void RecordEdge(Recorder& r, PK_EDGE_t edge, const IndexOf& vertexIndex) {
    PK_VERTEX_t vertices[2] = {0, 0};
    if (r.Ok(PK_EDGE_ask_vertices(edge, vertices)))
        for (PK_VERTEX_t v : vertices) r.Int(v ? vertexIndex(v) : -2);
    double precision = 0.0;
    if (r.Ok(PK_EDGE_ask_precision(edge, &precision))) r.Real(precision);
    PK_CURVE_t curve = 0;
    PK_LOGICAL_t sense = PK_LOGICAL_false;
    if (!r.Ok(PK_EDGE_ask_oriented_curve(edge, &curve, &sense))) return;
    r.Int(sense ? 1 : 0);
    if (!curve) return;
    PK_CLASS_t cls = 0;
    if (r.Ok(PK_ENTITY_ask_class(curve, &cls))) r.Int(cls);
    PK_INTERVAL_t interval{};
    if (!r.Ok(PK_CURVE_ask_interval(curve, &interval))) return;
    // An unbounded curve (a line) answers a huge interval: points at fixed parameters then.
    const bool bounded = std::fabs(interval.value[0]) < 1e6 && std::fabs(interval.value[1]) < 1e6;
    if (bounded) {
        r.Real(interval.value[0]);
        r.Real(interval.value[1]);
    }
    for (const double f : {1.0 / 3.0, 2.0 / 3.0}) {
        PK_VECTOR_t p{};
        const double t = bounded ? interval.value[0] + f * (interval.value[1] - interval.value[0]) : f;
        if (r.Ok(PK_CURVE_eval(curve, t, 0, &p))) r.Vector(p);
    }
}

void RecordVertex(Recorder& r, PK_VERTEX_t vertex) {
    PK_POINT_t point = 0;
    PK_POINT_sf_t sf{};
    if (r.Ok(PK_VERTEX_ask_point(vertex, &point)) && point && r.Ok(PK_POINT_ask(point, &sf))) r.Vector(sf.position);
    double precision = 0.0;
    if (r.Ok(PK_VERTEX_ask_precision(vertex, &precision))) r.Real(precision);
}

}  // namespace

bool RecordBodyShape(int body, BodyShapeRecord& record) {
    record = BodyShapeRecord();
    PK_LOGICAL_t live = PK_LOGICAL_false;
    PK_CLASS_t cls = 0;
    if (body == 0 || PK_ENTITY_is(body, &live) != PK_ERROR_no_errors || !live ||
        PK_ENTITY_ask_class(body, &cls) != PK_ERROR_no_errors || cls != PK_CLASS_body)
        return false;
    KernelList<PK_FACE_t> faces;
    KernelList<PK_EDGE_t> edges;
    KernelList<PK_VERTEX_t> vertices;
    if (PK_BODY_ask_faces(body, &faces.count, &faces.items) != PK_ERROR_no_errors ||
        PK_BODY_ask_edges(body, &edges.count, &edges.items) != PK_ERROR_no_errors ||
        PK_BODY_ask_vertices(body, &vertices.count, &vertices.items) != PK_ERROR_no_errors)
        return false;
    const IndexOf edgeIndex(edges), vertexIndex(vertices);
    Recorder r(record);
    PK_BODY_type_t type{};
    if (r.Ok(PK_BODY_ask_type(body, &type))) r.Int(static_cast<std::int64_t>(type));
    r.Int(faces.count);
    r.Int(edges.count);
    r.Int(vertices.count);
    for (int i = 0; i < vertices.count; ++i) RecordVertex(r, vertices.items[i]);
    for (int i = 0; i < edges.count; ++i) RecordEdge(r, edges.items[i], vertexIndex);
    for (int i = 0; i < faces.count; ++i) RecordFace(r, faces.items[i], edgeIndex, vertexIndex);
    record.faces.assign(faces.items, faces.items + faces.count);
    return true;
}

namespace {

struct Vec {
    double x, y, z;
};
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Scaled(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

Vec PointOf(const std::vector<double>& points, std::size_t i) { return {points[3 * i], points[3 * i + 1], points[3 * i + 2]}; }

// A right-handed orthonormal frame from three points: along p1 - p0, then towards p2.
bool FrameOf(const Vec& p0, const Vec& p1, const Vec& p2, Vec frame[3]) {
    const Vec u = p1 - p0;
    const double lu = std::sqrt(Dot(u, u));
    if (!(lu > 0.0)) return false;
    frame[0] = Scaled(u, 1.0 / lu);
    const Vec n = Cross(frame[0], p2 - p0);
    const double ln = std::sqrt(Dot(n, n));
    if (!(ln > 0.0)) return false;
    frame[2] = Scaled(n, 1.0 / ln);
    frame[1] = Cross(frame[2], frame[0]);
    return true;
}

}  // namespace

bool SameShapeMoved(const BodyShapeRecord& a, const BodyShapeRecord& b) {
    if (a.exact != b.exact || a.reals.size() != b.reals.size() || a.points.size() != b.points.size() ||
        a.points.size() % 3 != 0)
        return false;
    for (std::size_t i = 0; i < a.reals.size(); ++i)
        if (!(std::fabs(a.reals[i] - b.reals[i]) <= 1e-10 * std::max(1.0, std::fabs(a.reals[i])))) return false;
    const std::size_t n = a.points.size() / 3;
    if (n == 0) return true;
    double size = 0.0;
    for (double c : a.points) {
        if (!std::isfinite(c)) return false;
        size = std::max(size, std::fabs(c));
    }
    for (double c : b.points)
        if (!std::isfinite(c)) return false;
    // Three points of a that span it best fix the motion: the first, the farthest from it, and the
    // farthest from the line through both.
    const Vec a0 = PointOf(a.points, 0);
    std::size_t i1 = 0, i2 = 0;
    double best = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        const Vec d = PointOf(a.points, i) - a0;
        if (Dot(d, d) > best) best = Dot(d, d), i1 = i;
    }
    const Vec axis = PointOf(a.points, i1) - a0;
    best = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        const Vec c = Cross(axis, PointOf(a.points, i) - a0);
        if (Dot(c, c) > best) best = Dot(c, c), i2 = i;
    }
    const double tolerance = 1e-10 * std::max(size, 1e-3);
    Vec fa[3], fb[3];
    const Vec b0 = PointOf(b.points, 0);
    if (i1 == 0 || i2 == 0 || !FrameOf(a0, PointOf(a.points, i1), PointOf(a.points, i2), fa) ||
        !FrameOf(b0, PointOf(b.points, i1), PointOf(b.points, i2), fb)) {
        // No three points span a plane: only positions that are the same say nothing moved.
        for (std::size_t i = 0; i < a.points.size(); ++i)
            if (std::fabs(a.points[i] - b.points[i]) > tolerance) return false;
        return true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Vec d = PointOf(a.points, i) - a0;
        const double c0 = Dot(d, fa[0]), c1 = Dot(d, fa[1]), c2 = Dot(d, fa[2]);
        const Vec moved = {b0.x + c0 * fb[0].x + c1 * fb[1].x + c2 * fb[2].x,
                           b0.y + c0 * fb[0].y + c1 * fb[1].y + c2 * fb[2].y,
                           b0.z + c0 * fb[0].z + c1 * fb[1].z + c2 * fb[2].z};
        const Vec off = moved - PointOf(b.points, i);
        if (!(Dot(off, off) <= tolerance * tolerance)) return false;
    }
    return true;
}

int OwningBodyOfFaces(const AQVList<int>& faces) {
    int body = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        PK_LOGICAL_t live = PK_LOGICAL_false;
        PK_CLASS_t cls = 0;
        PK_BODY_t owner = 0;
        if (PK_ENTITY_is(faces[i], &live) != PK_ERROR_no_errors || !live ||
            PK_ENTITY_ask_class(faces[i], &cls) != PK_ERROR_no_errors || cls != PK_CLASS_face ||
            PK_FACE_ask_body(faces[i], &owner) != PK_ERROR_no_errors || owner == 0)
            return 0;
        if (body != 0 && owner != body) return 0;
        body = owner;
    }
    return body;
}

std::vector<double> ModelTolerances() {
    std::vector<double> values = {UNIT_CONV_FACTOR,       QV_RESABS,          QV_RESNOR,
                                  QV_SPLINE_POS_TOL,      QV_AREA_TOLERANCE,  QV_VOLUME_TOLERANCE,
                                  QV_LINEAR_RESOLUTION,   QV_ANGULAR_RESOLUTION,
                                  double(QV_RELATIVE_TOLERANCE_MODE), QV_LINEAR_COMPARE_TOL,
                                  QV_ANGULAR_COMPARE_TOL};
    for (int kind = 0; kind < 4; ++kind) {
        int mode = -1;
        GetQVGlobalMode(kind, &mode);
        values.push_back(mode);
    }
    return values;
}
