#include "modelutil/PlanarLoopSheet.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/MDLVertex.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "modelutil/GeomUtil.h"
#include "pk/api/pk.h"

namespace {

PK_VECTOR_t Vec(const QVPosition& p) { return PK_VECTOR_t{{p.x(), p.y(), p.z()}}; }

// Twice the signed area of the closed polyline about the normal.
double SignedArea(const std::vector<QVPosition>& points, const QVUnitVector& normal) {
    QVVector sum;
    for (size_t i = 0; i < points.size(); ++i) {
        const QVPosition& a = points[i];
        const QVPosition& b = points[(i + 1) % points.size()];
        sum = sum + (a - QVPosition()) * (b - QVPosition());
    }
    return sum % QVVector(normal.x(), normal.y(), normal.z());
}

void DeleteEntity(int tag) {
    if (tag == PK_ENTITY_null) return;
    PK_ENTITY_t t = tag;
    PK_ENTITY_delete(1, &t);
}

}  // namespace

QVBody MakePlanarSheetFromCoEdges(const std::vector<int>& coedges, const QVUnitVector& normal) {
    const int n = static_cast<int>(coedges.size());
    if (n == 0 || QVVector(normal.x(), normal.y(), normal.z()).len() < 0.5) return QVBody();

    struct Span {
        int edge = 0;
        int curve = 0;
        bool alongEdge = true;  // the co-edge runs the way its edge does
        int start = 0, end = 0; // the edge's own vertices (0 for a ring edge)
    };
    std::vector<Span> spans;
    std::vector<QVPosition> samples;
    for (int tag : coedges) {
        const QVCoEdge coedge(tag);
        Span s;
        s.edge = coedge.GetEdge().GetTag();
        if (s.edge == 0) return QVBody();
        for (const Span& other : spans)
            if (other.edge == s.edge) return QVBody();
        PK_CURVE_t curve = PK_ENTITY_null;
        if (PK_EDGE_ask_curve(s.edge, &curve) != PK_ERROR_no_errors || curve == PK_ENTITY_null) return QVBody();
        s.curve = curve;
        PK_LOGICAL_t positive = PK_LOGICAL_true;
        if (PK_FIN_is_positive(tag, &positive) != PK_ERROR_no_errors) return QVBody();
        s.alongEdge = positive == PK_LOGICAL_true;
        s.start = QVEdge(s.edge).GetStartVertex().GetTag();
        s.end = QVEdge(s.edge).GetEndVertex().GetTag();
        if ((s.start == 0) != (s.end == 0) || (s.start == 0 && n > 1)) return QVBody();
        spans.push_back(s);
        QVPosition points[5];
        double params[5];
        int count = 5;
        if (!SampleCoEdgeEvenly(coedge, count, points, params)) return QVBody();
        samples.insert(samples.end(), points, points + 4);  // the end is the next one's start
    }
    // The loop must close: each co-edge ends at the vertex where the next starts.
    for (int i = 0; i < n && n > 1; ++i) {
        const Span& a = spans[static_cast<size_t>(i)];
        const Span& b = spans[static_cast<size_t>((i + 1) % n)];
        if ((a.alongEdge ? a.end : a.start) != (b.alongEdge ? b.start : b.end)) return QVBody();
    }
    // Outer boundaries run anticlockwise about the face's normal.
    const bool reverse = SignedArea(samples, normal) < 0.0;
    if (reverse) {
        std::reverse(spans.begin(), spans.end());
        for (Span& s : spans) s.alongEdge = !s.alongEdge;
    }

    std::map<int, int> vertexIndex;  // kernel vertex -> index into the topology list
    std::vector<int> vertices;
    std::vector<PK_CLASS_t> classes = {PK_CLASS_shell, PK_CLASS_face, PK_CLASS_loop};
    for (size_t i = 0; i < spans.size(); ++i) classes.push_back(PK_CLASS_edge);
    for (const Span& s : spans)
        for (int v : {s.start, s.end})
            if (v != 0 && !vertexIndex.count(v)) {
                vertexIndex[v] = static_cast<int>(classes.size());
                classes.push_back(PK_CLASS_vertex);
                vertices.push_back(v);
            }
    std::vector<int> parents = {0, 1}, children = {1, 2};
    std::vector<PK_TOPOL_sense_t> senses = {PK_TOPOL_sense_none_c, PK_TOPOL_sense_none_c};
    for (size_t i = 0; i < spans.size(); ++i) {
        parents.push_back(2);
        children.push_back(3 + static_cast<int>(i));
        senses.push_back(spans[i].alongEdge ? PK_TOPOL_sense_positive_c : PK_TOPOL_sense_negative_c);
    }
    for (size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].start == 0) continue;
        for (int v : {spans[i].start, spans[i].end}) {
            parents.push_back(3 + static_cast<int>(i));
            children.push_back(vertexIndex[v]);
            senses.push_back(PK_TOPOL_sense_none_c);
        }
    }
    PK_BODY_t body = PK_ENTITY_null;
    PK_TOPOL_t* topols = nullptr;
    if (PK_BODY_create_sheet_topology(static_cast<int>(classes.size()), classes.data(), static_cast<int>(parents.size()),
                                      parents.data(), children.data(), senses.data(), &body,
                                      &topols) != PK_ERROR_no_errors)
        return QVBody();
    const std::vector<int> made(topols, topols + classes.size());
    PK_MEMORY_free(topols);

    bool ok = true;
    for (size_t i = 0; i < vertices.size() && ok; ++i) {
        PK_POINT_sf_t sf;
        sf.position = Vec(MDLVertex(vertices[i]).GetPoint().Value());
        PK_POINT_t point = PK_ENTITY_null;
        PK_VERTEX_t vertex = made[static_cast<size_t>(vertexIndex[vertices[i]])];
        ok = PK_POINT_create(&sf, &point) == PK_ERROR_no_errors &&
             PK_VERTEX_attach_points(1, &vertex, &point) == PK_ERROR_no_errors;
    }
    for (size_t i = 0; i < spans.size() && ok; ++i) {
        PK_EDGE_t edge = made[3 + i];
        PK_CURVE_t curve = spans[i].curve;
        ok = PK_EDGE_attach_curves(1, &edge, &curve) == PK_ERROR_no_errors;
    }
    if (ok) {
        PK_PLANE_sf_t sf;
        sf.basis_set.location = Vec(samples.front());
        sf.basis_set.axis = PK_VECTOR1_t{{normal.x(), normal.y(), normal.z()}};
        const QVVector ref = (std::fabs(normal.x()) < 0.9 ? QVVector(1, 0, 0) : QVVector(0, 1, 0)) *
                             QVVector(normal.x(), normal.y(), normal.z());
        const QVUnitVector u = normalise(ref);
        sf.basis_set.ref_direction = PK_VECTOR1_t{{u.x(), u.y(), u.z()}};
        PK_PLANE_t plane = PK_ENTITY_null;
        PK_FACE_t face = made[1];
        const PK_LOGICAL_t sense = PK_LOGICAL_true;
        ok = PK_PLANE_create(&sf, &plane) == PK_ERROR_no_errors &&
             PK_FACE_attach_surfs(1, &face, &plane, &sense) == PK_ERROR_no_errors;
    }
    if (ok) ok = MDLBody(body).CheckValid().GetValue() == 1;
    if (!ok) {
        DeleteEntity(body);
        return QVBody();
    }
    return QVBody(body);
}

int MakeSheetFromFaceLoop(const QVFace& face, const QVLoop& loop, QVBody& out, int flip) {
    out = QVBody();
    if (face.IsNull() || loop.IsNull()) return 0;
    QVUnitVector normal = face.GetPlaneNormal();
    if (flip) normal = -normal;
    QVTagList tags;
    loop.GetCoEdges(tags);
    std::vector<int> coedges;
    for (int i = 0; i < tags.num_entry(); ++i) coedges.push_back(tags[i]);
    out = MakePlanarSheetFromCoEdges(coedges, normal);
    return out.IsNull() ? 0 : 1;
}
