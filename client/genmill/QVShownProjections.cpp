// Whether a projection surely shows beside the projections that can come before it: through its
// own edges, through holes of earlier ones and gaps between them, and along its edges.
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "genmill/QVProjectionSteps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace genmill {

using namespace projecting;

namespace {

// The largest precision of a sheet's edges and vertices: a boolean takes what lies within it of
// an edge or a vertex for a point of it.
double SheetPrecision(const QVBody& body) {
    double most = 0.0;
    const QVTagList edges = EdgesOf(body);
    for (int e = 0; e < edges.num_entry(); ++e) {
        double precision = 0.0;
        if (PK_EDGE_ask_precision(edges[e], &precision) == PK_ERROR_no_errors) most = std::fmax(most, precision);
        PK_VERTEX_t vertices[2] = {PK_ENTITY_null, PK_ENTITY_null};
        if (PK_EDGE_ask_vertices(edges[e], vertices) != PK_ERROR_no_errors) continue;
        for (const PK_VERTEX_t v : vertices)
            if (v != PK_ENTITY_null && PK_VERTEX_ask_precision(v, &precision) == PK_ERROR_no_errors)
                most = std::fmax(most, precision);
    }
    return most;
}

// An earlier projection as ShowsAlongEdges reads it: its faces, its edges with their boxes and the
// margin beyond which a point lies surely off it.
struct EarlierSheet {
    QVTagList faces;
    std::vector<std::pair<int, QVBox>> edges;
    double margin = 0.0;
    int read = 0;
};

// One edge of a sheet as the distance tests read it. A line edge's points lie within `slack` of
// the segment between its vertices (the vertices lie within their precision of the line's ends,
// the line within the edge's precision of the edge, and a nearest point found on it within
// rounding of the line), so no point of the edge, the nearest one found included, lies nearer to
// a point than the point's distance to that segment less the slack. Other edges give no bound.
struct EdgeReach {
    int edge = 0;
    int read = 0;  // whether the rest is read yet
    int line = 0;
    QVPosition a, b;
    double slack = 0.0;
};

// A lower bound on the distance from the point to any point of the edge (0 when there is none).
double LeastDistance(const EdgeReach& reach, const QVPosition& p) {
    if (!reach.line) return 0.0;
    const QVVector ab = Diff(reach.b, reach.a), ap = Diff(p, reach.a);
    const double len2 = Dot(ab, ab);
    double t = len2 > 0.0 ? Dot(ap, ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QVPosition at(reach.a[0] + t * ab[0], reach.a[1] + t * ab[1], reach.a[2] + t * ab[2]);
    return std::fmax(0.0, at.distance(p) - reach.slack);
}

// The edges of the sheets the tests of one question read, each sheet's listed once and each edge
// read when first asked for: the question tries many points against the same sheets, and most of
// a traced outline's edges lie far from each point, where the segment between their vertices
// settles what the nearest point would.
class SheetEdgeReaches {
  public:
    std::vector<EdgeReach>& Of(const QVBody& body) { return SheetOf(body).edges; }

    // Whether the point lies on the sheet's face, told by the parity of the edges' segments
    // crossed on the way out from it, where that tells what the face's nearest point would: the
    // sheet is one planar face bounded by line edges, the point lies within a tenth of the face's
    // tolerance of its plane and farther than `clear` from every edge (which the caller has
    // found), so that its nearest point on the face is its foot on the plane when the region holds
    // it and otherwise lies on an edge. Returns -1 where it does not tell.
    int OnFaceByParity(const QVBody& body, const QVPosition& p, double clear) {
        Sheet& sheet = SheetOf(body);
        if (sheet.planar < 0) ReadPlane(body, sheet);
        if (sheet.planar == 0 || !(clear >= kClear)) return -1;
        const QVVector d = Diff(p, sheet.origin);
        const QVVector n(sheet.normal[0], sheet.normal[1], sheet.normal[2]);
        if (!(std::fabs(Dot(d, n)) < 1e-7)) return -1;
        const double u = Dot(d, sheet.e1), v = Dot(d, sheet.e2);
        int crossings = 0;
        for (const auto& [a, b] : sheet.segments)
            if ((a.second > v) != (b.second > v) &&
                u < a.first + (v - a.second) * (b.first - a.first) / (b.second - a.second))
                ++crossings;
        return crossings % 2;
    }

    // Whether OnFaceByParity can tell for the sheet.
    bool Parity(const QVBody& body) {
        Sheet& sheet = SheetOf(body);
        if (sheet.planar < 0) ReadPlane(body, sheet);
        return sheet.planar == 1;
    }

    // Clearances beyond which OnFaceByParity tells: far beyond the face's tolerance of a
    // millionth, the segments' slack and the rounding of the crossings.
    static constexpr double kClear = 1e-5;

    // The edge, read.
    static const EdgeReach& Ready(EdgeReach& reach) {
        if (!reach.read) Read(reach);
        return reach;
    }

  private:
    struct Sheet {
        std::vector<EdgeReach> edges;
        int planar = -1;  // unknown yet
        QVPosition origin;
        QVUnitVector normal;
        QVVector e1, e2;
        std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> segments;
    };

    Sheet& SheetOf(const QVBody& body) {
        const auto found = m_sheets.find(body.GetTag());
        if (found != m_sheets.end()) return found->second;
        Sheet& sheet = m_sheets[body.GetTag()];
        const QVTagList edges = EdgesOf(body);
        sheet.edges.resize(static_cast<size_t>(edges.num_entry()));
        for (int e = 0; e < edges.num_entry(); ++e) sheet.edges[static_cast<size_t>(e)].edge = edges[e];
        return sheet;
    }

    // Whether the sheet is one planar face bounded by line edges with small slack, and then its
    // plane and its edges' segments in the plane.
    static void ReadPlane(const QVBody& body, Sheet& sheet) {
        sheet.planar = 0;
        const QVTagList faces = FacesOf(body);
        if (faces.num_entry() != 1 || sheet.edges.empty()) return;
        if (!GetPlanarFaceParams(QVFace(faces[0]), sheet.origin, sheet.normal)) return;
        const QVVector n(sheet.normal[0], sheet.normal[1], sheet.normal[2]);
        if (!(std::fabs(Length(n) - 1.0) < 1e-9)) return;
        const QVVector axis = std::fabs(n[0]) < 0.9 ? QVVector(1, 0, 0) : QVVector(0, 1, 0);
        QVVector e1(axis[1] * n[2] - axis[2] * n[1], axis[2] * n[0] - axis[0] * n[2], axis[0] * n[1] - axis[1] * n[0]);
        e1 = QVVector(e1[0] / Length(e1), e1[1] / Length(e1), e1[2] / Length(e1));
        const QVVector e2(n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2], n[0] * e1[1] - n[1] * e1[0]);
        sheet.e1 = e1, sheet.e2 = e2;
        for (EdgeReach& edge : sheet.edges) {
            const EdgeReach& reach = Ready(edge);
            if (!reach.line || !(reach.slack < 0.1 * kClear)) return;
            const QVVector da = Diff(reach.a, sheet.origin), db = Diff(reach.b, sheet.origin);
            // Vertices off the plane would put the segments' crossings off the face's.
            if (!(std::fabs(Dot(da, n)) < 1e-7) || !(std::fabs(Dot(db, n)) < 1e-7)) return;
            sheet.segments.push_back({{Dot(da, e1), Dot(da, e2)}, {Dot(db, e1), Dot(db, e2)}});
        }
        sheet.planar = 1;
    }

    static void Read(EdgeReach& reach) {
        reach.read = 1;
        const int edgeTag = reach.edge;
        const QVEdge edge(edgeTag);
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull() || GetCurveKind(curve) != MIL_CURVE_LINE) return;
        PK_VERTEX_t vertices[2] = {PK_ENTITY_null, PK_ENTITY_null};
        double edgePrecision = 0.0;
        if (PK_EDGE_ask_precision(edgeTag, &edgePrecision) != PK_ERROR_no_errors ||
            PK_EDGE_ask_vertices(edgeTag, vertices) != PK_ERROR_no_errors || vertices[0] == PK_ENTITY_null ||
            vertices[1] == PK_ENTITY_null)
            return;
        double vertexPrecision = 0.0;
        for (const PK_VERTEX_t v : vertices) {
            double precision = 0.0;
            if (PK_VERTEX_ask_precision(v, &precision) != PK_ERROR_no_errors) return;
            vertexPrecision = std::fmax(vertexPrecision, precision);
        }
        reach.a = GetEdgeStartPos(edge);
        reach.b = edge.GetEndPos();
        const double size = std::fmax(Length(Diff(reach.a, QVPosition())), Length(Diff(reach.b, QVPosition())));
        if (!std::isfinite(size) || !std::isfinite(edgePrecision) || !std::isfinite(vertexPrecision)) return;
        // Twice the precisions, and rounding far beyond that of the segment's and the nearest
        // point's arithmetic at the coordinates' size.
        reach.slack = 2.0 * (edgePrecision + vertexPrecision) + 1e-9 * (1.0 + size);
        reach.line = 1;
    }

    std::unordered_map<int, Sheet> m_sheets;
};

// How far off the edge ShowsBesideEarlier tries its points: ten margins, or a thousandth of the
// edge's length when more. A line edge is no longer than its vertices' distance and its slack, so
// one surely shorter than ten thousand margins (by far more than any rounding) gives ten margins
// without measuring its length.
double BesideOffset(EdgeReach& edgeReach, const QVEdge& edge, double margin) {
    const EdgeReach& reach = SheetEdgeReaches::Ready(edgeReach);
    if (reach.line && reach.a.distance(reach.b) + reach.slack < (1.0 - 1e-9) * 1e4 * margin) return 10.0 * margin;
    return std::fmax(10.0 * margin, 1e-3 * edge.GetLength());
}

// 1 when the point lies farther than `margin` from every edge of the sheet, each edge's nearest
// point sought unless its bound settles it; 0 as soon as one lies within it (or its nearest point
// cannot be found).
int FartherThanFromEdges(std::vector<EdgeReach>& edges, const QVPosition& p, double margin) {
    for (EdgeReach& reach : edges) {
        if (LeastDistance(SheetEdgeReaches::Ready(reach), p) > margin) continue;
        QVPosition q;
        if (!GetClosestPointOnEdge(QVEdge(reach.edge), p, q, nullptr) || q.distance(p) <= margin) return 0;
    }
    return 1;
}

// 1 when the point lies on one of the sheet's faces.
int OnSheetFace(const QVBody& body, const QVPosition& p) {
    const QVTagList faces = FacesOf(body);
    for (int f = 0; f < faces.num_entry(); ++f)
        if (IsPointOnFace(QVFace(faces[f]), p, 0) != 0) return 1;
    return 0;
}

// Whether the point lies on one of the sheet's faces, the point lying farther than `clear` from
// every edge of the sheet: by the parity of the edges where that tells, else by the faces' search.
int OnSheetFaceClear(const QVBody& body, const QVPosition& p, double clear, SheetEdgeReaches& reaches) {
    const int told = reaches.OnFaceByParity(body, p, clear);
    return told >= 0 ? told : OnSheetFace(body, p);
}

// 1 when the point lies inside the projection by more than `margin` from its edges. Both questions
// only read the sheet, so the edges (mostly settled by their bounds) are asked first and the
// faces only when they pass.
int IsWellInside(const QVBody& body, const QVPosition& p, double margin, SheetEdgeReaches& reaches) {
    return FartherThanFromEdges(reaches.Of(body), p, margin) && OnSheetFaceClear(body, p, margin, reaches);
}

// 1 when the point lies off the sheet's faces and farther than `margin` from its edges. Where the
// faces are told by the edges' parity the edges are asked first (the answer is 0 whenever they
// fail, whatever the faces say); else the faces' dearer search first, as most points asked lie
// on them.
int OffSheet(const QVBody& body, const QVPosition& p, double margin, SheetEdgeReaches& reaches) {
    if (reaches.Parity(body) && margin >= SheetEdgeReaches::kClear) {
        if (!FartherThanFromEdges(reaches.Of(body), p, margin)) return 0;
        return !OnSheetFaceClear(body, p, margin, reaches);
    }
    return !OnSheetFace(body, p) && FartherThanFromEdges(reaches.Of(body), p, margin);
}

// How far the point lies inside the projection: the distance to its nearest edge when the point
// lies on one of its faces, else 0. An edge whose bound lies beyond the nearest distance found so
// far cannot lower it.
double DepthInside(const QVFaceProjection& projection, const QVPosition& p, SheetEdgeReaches& reaches) {
    const QVBody body(projection.m_projectedBody);
    const auto nearest = [&] {
        double depth = 1e300;
        for (EdgeReach& reach : reaches.Of(body)) {
            if (LeastDistance(SheetEdgeReaches::Ready(reach), p) > depth) continue;
            QVPosition q;
            if (!GetClosestPointOnEdge(QVEdge(reach.edge), p, q, nullptr)) return 0.0;
            depth = std::fmin(depth, q.distance(p));
        }
        return depth;
    };
    // Where the faces are told by the edges' parity, the edges are measured first (a search that
    // fails gives 0 either way) and their nearest distance is the clearance the parity needs.
    if (reaches.Parity(body)) {
        const double depth = nearest();
        if (depth == 0.0) return 0.0;
        return OnSheetFaceClear(body, p, depth, reaches) ? depth : 0.0;
    }
    if (!OnSheetFace(body, p)) return 0.0;
    return nearest();
}

// IsSurelyOutside, the sheet's edges read from `reaches`.
int IsSurelyOutsideOf(const QVFaceProjection& projection, const QVPosition& p, double margin,
                      SheetEdgeReaches& reaches) {
    const QVPosition low = projection.m_projectedBox.low(), high = projection.m_projectedBox.high();
    const QVBox box(QVPosition(low[0] - margin, low[1] - margin, low[2] - margin),
                    QVPosition(high[0] + margin, high[1] + margin, high[2] + margin));
    if (!(box >> p)) return 1;
    return OffSheet(QVBody(projection.m_projectedBody), p, margin, reaches);
}

// The nearest of the closer points ShowsThroughNarrowGap tries off an edge whose point lies `off`
// from it.
double NearestCloserPoint(double off, double margin) {
    double d = 0.5 * off;
    while (0.5 * d > 1.2 * margin) d *= 0.5;
    return d;
}

// 1 when the point lies well inside the projection (whose box, widened by the margin, is `box`) and
// surely outside every projection that can come before it (`holding` lists, made, those whose
// boxes may hold a point); `inside` tells whether it lies well inside the projection, and `depth`
// (when asked for) then how far inside the first projection found covering it (DepthInside).
int ShowsAt(const QVFaceProjection& projection, const QVBox& box, const QVPosition& p, double margin,
            const std::function<void(const QVPosition&, AQVList<QVFaceProjection*>&)>& holding, int& inside,
            double* depth, SheetEdgeReaches& reaches) {
    inside = (box >> p) && IsWellInside(QVBody(projection.m_projectedBody), p, margin, reaches);
    if (!inside) return 0;
    AQVList<QVFaceProjection*> others;
    holding(p, others);
    for (int k = 0; k < others.GetCount(); ++k)
        if (others[k] != &projection && !IsSurelyOutsideOf(*others[k], p, margin, reaches)) {
            if (depth) *depth = DepthInside(*others[k], p, reaches);
            return 0;
        }
    return 1;
}

}  // namespace

namespace projecting {

// 1 when some of the projection surely lies outside all the projections before it, and so outside
// the silhouette they make up: the silhouette step cannot then find it hidden. The starts and
// middles of its edges are tried, first for one away from the boxes of the earlier projections,
// then for one outside the faces of those whose boxes hold it and farther than `margin` from their
// edges.
int IsSurelyShown(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& earlier, double margin) {
    if (earlier.GetCount() == 0) return 1;
    std::vector<QVPosition> points;
    const QVTagList edges = EdgesOf(QVBody(projection.m_projectedBody));
    for (int e = 0; e < edges.num_entry(); ++e) {
        const QVEdge edge(edges[e]);
        points.push_back(GetEdgeStartPos(edge));
        points.push_back(edge.GetMidPos());
    }
    std::vector<QVBox> boxes;
    for (int i = 0; i < earlier.GetCount(); ++i) {
        const QVPosition low = earlier[i]->m_projectedBox.low(), high = earlier[i]->m_projectedBox.high();
        boxes.emplace_back(QVPosition(low[0] - margin, low[1] - margin, low[2] - margin),
                           QVPosition(high[0] + margin, high[1] + margin, high[2] + margin));
    }
    std::vector<const QVPosition*> boxed;
    for (const QVPosition& p : points) {
        size_t i = 0;
        while (i < boxes.size() && !(boxes[i] >> p)) ++i;
        if (i == boxes.size()) return 1;
        boxed.push_back(&p);
    }
    SheetEdgeReaches reaches;
    for (const QVPosition* point : boxed) {
        const QVPosition& p = *point;
        int outside = 1;
        for (int i = 0; i < earlier.GetCount() && outside; ++i) {
            if (!(boxes[static_cast<size_t>(i)] >> p)) continue;
            outside = OffSheet(QVBody(earlier[i]->m_projectedBody), p, margin, reaches);
        }
        if (outside) return 1;
    }
    return 0;
}

// 1 when each of the projections can come before `later` in the projection order as the projection
// pass (QVFaceProjector::ProjectUntilSureToStop) sees it: of an earlier group, or of its group
// and no deeper than its depth and the order's tolerance.
int AllCanComeBefore(const AQVList<QVFaceProjection*>& projections, const QVFaceProjection& later) {
    const int group = later.m_edgeClass != 0 ? 0 : 1;
    for (int i = 0; i < projections.GetCount(); ++i) {
        const int g = projections[i]->m_edgeClass != 0 ? 0 : 1;
        if (g > group || (g == group && projections[i]->m_nearDepth > later.m_nearDepth + QV_RESABS)) return 0;
    }
    return 1;
}

// 1 when the point lies outside the projected sheet and farther than `margin` from its edges.
int IsSurelyOutside(const QVFaceProjection& projection, const QVPosition& p, double margin) {
    SheetEdgeReaches reaches;
    return IsSurelyOutsideOf(projection, p, margin, reaches);
}

// 1 when a point just beside an edge of one of the `earlier` projections, on the side away from
// its faces, shows (ShowsAt): the projection then shows through a hole of an earlier one, or
// through a gap between earlier ones, even where its own edges all lie under them. The points lie
// ten margins off the edge, or a thousandth of its length when more. Those that lie well inside
// the projection but not outside the others go into `covered` where a gap narrower than that
// distance may lie between them and the edge.
int ShowsBesideEarlier(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& earlier,
                       const QVUnitVector& normal, double margin,
                       const std::function<void(const QVPosition&, AQVList<QVFaceProjection*>&)>& holding,
                       std::vector<BesidePoint>& covered) {
    const QVBox box = Grown(projection.m_projectedBox, margin);
    const QVVector n(normal[0], normal[1], normal[2]);
    SheetEdgeReaches reaches;
    for (int i = 0; i < earlier.GetCount(); ++i) {
        for (EdgeReach& reach : reaches.Of(QVBody(earlier[i]->m_projectedBody))) {
            const QVEdge edge(reach.edge);
            const QVPosition mid = edge.GetMidPos();
            if (!(box >> mid)) continue;
            // Across the edge at its middle: square to the chord, which for a circular arc runs
            // along its tangent there; a closed edge's middle lies across from its start.
            const QVPosition start = GetEdgeStartPos(edge), end = edge.GetEndPos();
            QVVector across;
            if (start.distance(end) > 10.0 * margin) {
                const QVVector chord = Diff(end, start);
                across = QVVector(n[1] * chord[2] - n[2] * chord[1], n[2] * chord[0] - n[0] * chord[2],
                                  n[0] * chord[1] - n[1] * chord[0]);
            } else {
                across = Diff(mid, start);
            }
            const double length = Length(across);
            if (!(length > 0.0)) continue;
            const double off = BesideOffset(reach, edge, margin);
            for (const double side : {1.0, -1.0}) {
                BesidePoint beside{mid, across, length, side, off};
                int inside = 0;
                if (ShowsAt(projection, box, beside.At(off), margin, holding, inside, &beside.depth, reaches)) return 1;
                // A projection covering the point this deep covers the closer points too.
                if (inside && off - NearestCloserPoint(off, margin) >= beside.depth + margin) covered.push_back(beside);
            }
        }
    }
    return 0;
}

// 1 when one of the points at a half, a quarter and so on of the distance off the edge of a point
// that ShowsBesideEarlier found covered, down to above one margin and a fifth, shows (ShowsAt):
// those find gaps narrower than that distance (outlines of neighbouring faces traced from a mesh
// may stop a few margins short of each other).
int ShowsThroughNarrowGap(const QVFaceProjection& projection, const std::vector<BesidePoint>& covered, double margin,
                          const std::function<void(const QVPosition&, AQVList<QVFaceProjection*>&)>& holding) {
    const QVBox box = Grown(projection.m_projectedBox, margin);
    SheetEdgeReaches reaches;
    for (const BesidePoint& b : covered)
        for (double d = 0.5 * b.off; d > 1.2 * margin; d *= 0.5) {
            // Within the depth and the margin of the point found covered, the projection covering
            // it covers this one as well.
            if (b.off - d < b.depth + margin) continue;
            int inside = 0;
            if (ShowsAt(projection, box, b.At(d), margin, holding, inside, nullptr, reaches)) return 1;
        }
    return 0;
}

}  // namespace projecting

// 1 when a point spread along the edges of the projection lies outside every earlier projection
// and farther from their edges than a margin of ten times the precision of both sheets (and
// never less than 1e-6, far beyond the modeller's confusion distance): a boolean cannot take that
// point for one of the earlier projections, so the subtraction of the silhouette they make up
// leaves a piece of the projection around it, and the projection is not hidden. This settles
// what IsSurelyShown cannot where the projection's curved edges run along the polygon that traces
// the same circle on an earlier projection: between the polygon's corners the circle lies outside
// it by less than IsSurelyShown's margin, but by far more than the modeller's precision.
int ShowsAlongEdges(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& earlier) {
    if (earlier.GetCount() == 0) return 1;
    const QVBody body(projection.m_projectedBody);
    const double own = SheetPrecision(body);
    std::vector<EarlierSheet> sheets(static_cast<size_t>(earlier.GetCount()));
    const auto readSheet = [&](int i) -> EarlierSheet& {
        EarlierSheet& sheet = sheets[static_cast<size_t>(i)];
        if (sheet.read) return sheet;
        sheet.read = 1;
        const QVBody other(earlier[i]->m_projectedBody);
        sheet.faces = FacesOf(other);
        const QVTagList edges = EdgesOf(other);
        for (int e = 0; e < edges.num_entry(); ++e) {
            PK_BOX_t box;
            if (PK_TOPOL_find_box(edges[e], &box) != PK_ERROR_no_errors) {
                // An edge without a box is tried at every point.
                box.coord[0] = box.coord[1] = box.coord[2] = -1e300;
                box.coord[3] = box.coord[4] = box.coord[5] = 1e300;
            }
            sheet.edges.emplace_back(edges[e], QVBox(QVPosition(box.coord[0], box.coord[1], box.coord[2]),
                                                     QVPosition(box.coord[3], box.coord[4], box.coord[5])));
        }
        sheet.margin = std::fmax(1e-6, 10.0 * (own + SheetPrecision(other)));
        return sheet;
    };
    const auto surelyOff = [&](int i, const QVPosition& p) {
        EarlierSheet& sheet = readSheet(i);
        if (!(Grown(earlier[i]->m_projectedBox, sheet.margin) >> p)) return true;
        for (int f = 0; f < sheet.faces.num_entry(); ++f)
            if (IsPointOnFace(QVFace(sheet.faces[f]), p, 0) != 0) return false;
        for (const auto& [edge, box] : sheet.edges) {
            if (!(Grown(box, sheet.margin) >> p)) continue;
            QVPosition q;
            if (!GetClosestPointOnEdge(QVEdge(edge), p, q, nullptr) || q.distance(p) <= sheet.margin) return false;
        }
        return true;
    };
    // Sixteen points on each edge, away from its ends (which the edges it meets share).
    constexpr int kPerEdge = 16;
    const QVTagList edges = EdgesOf(body);
    for (int e = 0; e < edges.num_entry(); ++e) {
        PK_CURVE_t curve = PK_ENTITY_null;
        PK_INTERVAL_t interval;
        if (PK_EDGE_ask_curve(edges[e], &curve) != PK_ERROR_no_errors || curve == PK_ENTITY_null ||
            PK_EDGE_find_interval(edges[e], &interval) != PK_ERROR_no_errors)
            continue;
        for (int k = 0; k < kPerEdge; ++k) {
            const double t = interval.value[0] + (k + 0.5) / kPerEdge * (interval.value[1] - interval.value[0]);
            PK_VECTOR_t at;
            if (PK_CURVE_eval(curve, t, 0, &at) != PK_ERROR_no_errors) continue;
            const QVPosition p(at.coord[0], at.coord[1], at.coord[2]);
            int off = 1;
            for (int i = 0; i < earlier.GetCount() && off; ++i) off = surelyOff(i, p) ? 1 : 0;
            if (off) return 1;
        }
    }
    return 0;
}

}  // namespace genmill
