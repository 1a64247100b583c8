// The imprints of the projected sheets' outlines on the projection sheet, and the tests that spare
// an imprint that would add nothing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "genmill/QVPlaneEdgeSteps.h"
#include "modelutil/TopologyAccessors.h"

namespace genmill {

using namespace projecting;

namespace {

// 1 when each of the edges is a line or an arc that the sheet holds as one of its own edges: one
// of the same kind with the same ends and the same middle, within a distance far below any the
// imprint tells apart. 0 when some edge is of another kind or has no such twin.
int SheetHoldsEdges(const QVBody& sheet, const QVTagList& edges) {
    constexpr double kSame = 1e-7;
    struct Ends {
        int tag = 0;
        int kind = 0;
        QVPosition a, b, middle;
        bool hasMiddle = false;
    };
    // The kind and the ends; the middle, which costs more, only once the ends have matched.
    const auto ends = [](int tag, Ends& out) {
        const QVEdge edge(tag);
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull()) return false;
        out.tag = tag;
        out.kind = GetCurveKind(curve);
        if (out.kind != MIL_CURVE_LINE && out.kind != MIL_CURVE_CIRCLE) return false;
        out.a = GetEdgeStartPos(edge);
        out.b = edge.GetEndPos();
        return true;
    };
    const auto middleOf = [](Ends& e) -> const QVPosition& {
        if (!e.hasMiddle) e.middle = QVEdge(e.tag).GetMidPos();
        e.hasMiddle = true;
        return e.middle;
    };
    const QVTagList own = EdgesOf(sheet);
    std::vector<Ends> held;
    for (int i = 0; i < own.num_entry(); ++i) {
        Ends e;
        if (ends(own[i], e)) held.push_back(e);
    }
    for (int i = 0; i < edges.num_entry(); ++i) {
        Ends t;
        if (!ends(edges[i], t)) return 0;
        const auto twin = [&](Ends& h) {
            if (h.kind != t.kind) return false;
            if (!((h.a.distance(t.a) < kSame && h.b.distance(t.b) < kSame) ||
                  (h.a.distance(t.b) < kSame && h.b.distance(t.a) < kSame)))
                return false;
            return middleOf(h).distance(middleOf(t)) < kSame;
        };
        if (std::none_of(held.begin(), held.end(), twin)) return 0;
    }
    return 1;
}

// 1 when every one of the edges is already an edge of the sheet, so that imprinting them leaves the
// sheet as it is. A line, or an arc short of a whole turn, counts in the strict sense in which the
// face imprint leaves such an edge out as present: a twin of the same kind with the same ends (apart
// from each other), the same middle and, for an arc, the same centre, radius and axis. A B-curve
// edge counts when its twin lies on a B-curve of the very same data, between the same ends through
// the same middle, with no smaller tolerance: the imprint's splitter then finds the sheet's own edge
// along the whole of it and keeps that edge as it is. Either way the outline does not lie inside one
// face away from its edges, and nothing is left to split the faces along. The distances allowed are
// a tenth of those the imprint allows, so that rounding in the two ways of reading the edges cannot
// tell them apart.
int SheetHasEveryEdgeOf(const QVBody& sheet, const QVTagList& edges) {
    constexpr double kSame = 1e-8;
    constexpr double kApart = 1e-6;
    struct Own {
        int kind = 0;
        QVPosition a, b, middle, centre;
        QVVector axis;
        double radius = 0.0, tolerance = 0.0;
        int tag = 0;
    };
    const auto read = [](int tag, Own& out) {
        const QVEdge edge(tag);
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull()) return false;
        out.kind = GetCurveKind(curve);
        if (out.kind != MIL_CURVE_LINE && out.kind != MIL_CURVE_CIRCLE && out.kind != MIL_CURVE_BCURVE) return false;
        out.tag = tag;
        out.a = GetEdgeStartPos(edge);
        out.b = edge.GetEndPos();
        out.middle = edge.GetMidPos();
        if (out.a.distance(out.b) < kApart) return false;
        if (!GetEdgePrecision(edge, out.tolerance)) return false;
        if (out.kind == MIL_CURVE_CIRCLE) {
            if (!edge.GetCircleParams(out.centre, out.axis, out.radius)) return false;
            const double length = Length(out.axis);
            if (!(length > 0.5)) return false;
            out.axis = QVVector(out.axis[0] / length, out.axis[1] / length, out.axis[2] / length);
        }
        return true;
    };
    if (edges.num_entry() == 0) return 0;
    // The tool's edges first (they are few), then only those edges of the sheet whose middles are
    // the middle of one of them are read in full.
    std::vector<Own> wanted(static_cast<size_t>(edges.num_entry()));
    std::vector<SplineData> splines(wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (!read(edges[static_cast<int>(i)], wanted[i])) return 0;
        if (wanted[i].kind == MIL_CURVE_BCURVE && !ReadSplineData(GetCurveOfEdge(QVEdge(wanted[i].tag)), splines[i]))
            return 0;
    }
    const auto twin = [&](const Own& h, size_t i) {
        const Own& t = wanted[i];
        if (h.kind != t.kind || h.middle.distance(t.middle) >= kSame) return false;
        if (!((h.a.distance(t.a) < kSame && h.b.distance(t.b) < kSame) ||
              (h.a.distance(t.b) < kSame && h.b.distance(t.a) < kSame)))
            return false;
        if (t.kind == MIL_CURVE_LINE) return true;
        if (t.kind == MIL_CURVE_BCURVE) {
            SplineData other;
            return t.tolerance <= h.tolerance && ReadSplineData(GetCurveOfEdge(QVEdge(h.tag)), other) &&
                   other == splines[i];
        }
        return h.centre.distance(t.centre) < kSame && std::fabs(h.radius - t.radius) < kSame &&
               Length(h.axis * t.axis) < 1e-13;
    };
    std::vector<char> found(wanted.size(), 0);
    size_t left = wanted.size();
    const QVTagList own = EdgesOf(sheet);
    for (int e = 0; e < own.num_entry() && left > 0; ++e) {
        // A twin has the ends of a tool edge, which cost less to read than the middle.
        const QVEdge edge(own[e]);
        const QVPosition a = GetEdgeStartPos(edge), b = edge.GetEndPos();
        size_t i = 0;
        for (; i < wanted.size(); ++i) {
            const Own& t = wanted[i];
            if (!found[i] && ((a.distance(t.a) < kSame && b.distance(t.b) < kSame) ||
                              (a.distance(t.b) < kSame && b.distance(t.a) < kSame)))
                break;
        }
        if (i == wanted.size()) continue;
        const QVPosition middle = edge.GetMidPos();
        Own h;
        int isRead = 0;
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (found[i] || middle.distance(wanted[i].middle) >= kSame) continue;
            if (!isRead) isRead = read(own[e], h) ? 1 : -1;
            if (isRead == 1 && twin(h, i)) {
                found[i] = 1;
                --left;
            }
        }
    }
    return left == 0 ? 1 : 0;
}

}  // namespace

void QVFaceProjector::ImprintProjection(const QVBody& projected, const QVBody& projectionSheet) {
    if (projected.IsNull()) return;
    // Only the projection sheet is imprinted: the projected sheet is the tool and stays as it is.
    // The imprint looks for the tool's edges in the target faces and for the one face that may hold
    // the tool's outline inside it, and splits the whole sheet along what it found: faces of the
    // sheet far from the tool take no part in either search, so only those whose boxes come near
    // the tool's are handed to it. Near is far beyond the distances those searches allow (some
    // hundred times the tolerances of the tool's edges and of the sheet's faces; the sheet's faces
    // all have the tolerance of the plane sheet they were cut from).
    const QVTagList toolEdges = EdgesOf(projected);
    // Outlines that coincide with ones imprinted before (the two ends of a through hole) give the
    // sheet nothing; the imprint would only convert the sheet and search it to find that out.
    if (SheetHasEveryEdgeOf(projectionSheet, toolEdges)) return;
    const QVBox toolBox = projected.GetBox();
    double precision = 1e-7;
    for (int i = 0; i < toolEdges.num_entry(); ++i) {
        double p = 0.0;
        if (GetEdgePrecision(QVEdge(toolEdges[i]), p)) precision = std::fmax(precision, p);
    }
    const double reach = 1e3 * precision + 1e-3 * toolBox.low().distance(toolBox.high());
    const QVTagList sheetFaces = FacesOf(projectionSheet);
    QVTagList near;
    for (int i = 0; i < sheetFaces.num_entry(); ++i)
        if (!BoxesApart(QVFace(sheetFaces[i]).GetBox(), toolBox, reach)) near.push(sheetFaces[i]);
    QVTagList first, second, third, fourth;
    const int imprinted =
        ImprintFaceSets(near.num_entry() > 0 ? near : sheetFaces, FacesOf(projected), first, second, third, fourth);
    // Faces lying in one plane give the face imprint no section to cut along; the projected sheet's
    // edges, which lie in the projection plane, are then imprinted along the sheet's normal. When
    // the face imprint went through and the sheet holds every one of those edges already (the
    // outline of a pocket's floor on the hole its rim left), that imprint has nothing to add and is
    // not made.
    if (first.num_entry() == 0 && !(imprinted && SheetHoldsEdges(projectionSheet, toolEdges))) {
        QVTagList made;
        TheModelOps().ImprintEdgeCurvesNormal(projectionSheet, EdgesOf(projected), made, 0);
    }
}

void QVFaceProjector::ImprintAll(const QVTagList& projectedSheets, const QVBody& projectionSheet) {
    if (projectedSheets.num_entry() == 0) return;
    // One outline is imprinted as in its step, where the imprint's direct roads can take it without
    // the splitter (an outline inside one face of the sheet).
    if (projectedSheets.num_entry() == 1) {
        ImprintProjection(QVBody(projectedSheets[0]), projectionSheet);
        return;
    }
    // The outlines all lie in the sheet's plane: their edges are imprinted where they lie, in one go
    // and with no tolerance beyond the edges' own, so that ends a few micrometres apart stay apart as
    // they do when the outlines are imprinted one by one. The sheet holding every outline is the
    // same whatever the order they come in. Where that imprint cannot be made, each outline is
    // imprinted as in its step, in their order.
    QVTagList edges;
    for (int i = 0; i < projectedSheets.num_entry(); ++i) {
        const QVTagList own = EdgesOf(QVBody(projectedSheets[i]));
        for (int k = 0; k < own.num_entry(); ++k) edges.push(own[k]);
    }
    if (edges.num_entry() > 0 && TheModelOps().ImprintEdgeCurvesNormalExactly(projectionSheet, edges)) return;
    for (int i = 0; i < projectedSheets.num_entry(); ++i) ImprintProjection(QVBody(projectedSheets[i]), projectionSheet);
}

}  // namespace genmill
