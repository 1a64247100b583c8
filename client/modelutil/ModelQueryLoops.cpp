/*
 * Classifies loops by the convexity of their edges and compares loops by box, by points, by edges
 * or by trial solids. Most functions first turn the loop into a vector of co-edge tags, which is
 * empty for a null loop, so their answer for an empty loop is also their answer for a null one.
 * The edge comparison builds up in steps: EdgesCoincide judges one pair, AreEdgeListsCoincident
 * pairs off two lists, and MatchLoopLists pairs off whole loops by it. Trial sheets and solids are
 * deleted before the answer is returned.
 */
#include "modelutil/ModelQueryLoops.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "containers/AQVLinList.h"
#include "geometry/PointSetUtil.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/PlanarLoopSheet.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The loop's co-edges in loop order; empty for a null loop.
std::vector<int> CoEdgesOf(const QVLoop& loop) {
    std::vector<int> out;
    if (loop.IsNull()) return out;
    QVTagList tags;
    loop.GetCoEdges(tags);
    for (int i = 0; i < tags.num_entry(); ++i) out.push_back(tags[i]);
    return out;
}

int CodeOf(int coedge) { return QVCoEdge(coedge).GetConvexity(); }

// Resets the caller's variable as well, so a deleted body cannot be used again through it.
void DeleteIfLive(QVBody& body) {
    if (!body.IsNull() && MDLIsEntity(body.GetTag())) body.DeleteBody();
    body = QVBody();
}

// Edge points at tenths of its parameter range lie on the other edge.
int TenthsLieOnEdge(const QVEdge& edge, const QVEdge& other) {
    double t0 = 0.0, t1 = 0.0;
    if (!edge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).IsOk()) return 0;
    // The ends are left out because EdgesCoincide has compared them already. For a range from 2 to
    // 4 the points lie at 2.2, 2.4 and so on up to 3.8.
    for (int i = 1; i <= 9; ++i) {
        QVPosition p;
        if (!edge.GetParamInfo(t0 + i * (t1 - t0) / 10.0, &p, nullptr).IsOk()) return 0;
        if (!other.IsOnEdge(p)) return 0;
    }
    return 1;
}

int EdgesCoincide(const QVEdge& a, const QVEdge& b) {
    // The cheap tests come first and settle most pairs that differ before any point is sampled.
    if (!(GetEdgeBox(a) == GetEdgeBox(b))) return 0;
    if (!(a.GetMidPos() == b.GetMidPos())) return 0;
    const int kind = GetEdgeCurveKind(a);
    if (kind != GetEdgeCurveKind(b)) return 0;
    // For these curve kinds an equal box, middle point and kind are taken as enough; other kinds
    // must also agree in their ends and in sampled points.
    if (kind == 0 || kind == 1 || kind == 2) return 1;
    QVPosition as, ae, bs, be;
    if (GetEdgeEndPoints(a, &as, &ae) != 2 || GetEdgeEndPoints(b, &bs, &be) != 2) return 0;
    // The ends may match crosswise, since two edges on the same curve can run in opposite
    // directions.
    if (!((as == bs && ae == be) || (as == be && ae == bs))) return 0;
    return TenthsLieOnEdge(a, b);
}

}  // namespace

int SplitLoopCoEdgesByConvexity(const QVLoop& loop, QVTagList& convex, QVTagList& concave) {
    const std::vector<int> coedges = CoEdgesOf(loop);
    for (int c : coedges) {
        switch (CodeOf(c)) {
            case EDGE_CONVEX:
            case EDGE_SMOOTH_CONVEX:
            case EDGE_FOLDED_CONVEX: convex.push(c); break;
            case EDGE_CONCAVE:
            case EDGE_SMOOTH_CONCAVE:
            case EDGE_FOLDED_CONCAVE: concave.push(c); break;
            default: break;
        }
    }
    // Counts all co-edges of the loop, also those whose code put them in neither list, so it can
    // exceed the number of tags added.
    return static_cast<int>(coedges.size());
}

// Folded convex edges do not count as convex here, although SplitLoopCoEdgesByConvexity lists them
// with the convex ones. An empty loop gives 1.
int LoopHasNoConvexEdge(const QVLoop& loop) {
    for (int c : CoEdgesOf(loop)) {
        const int code = CodeOf(c);
        if (code == EDGE_CONVEX || code == EDGE_SMOOTH_CONVEX) return 0;
    }
    return 1;
}

// Stricter than the two tests beside it: a smooth or folded concave edge already makes the answer
// 0. An empty loop gives 1.
int IsLoopAllConcave(const QVLoop& loop) {
    for (int c : CoEdgesOf(loop))
        if (CodeOf(c) != EDGE_CONCAVE) return 0;
    return 1;
}

int LoopHasNoConcaveEdge(const QVLoop& loop) {
    for (int c : CoEdgesOf(loop)) {
        const int code = CodeOf(c);
        if (code == EDGE_CONCAVE || code == EDGE_SMOOTH_CONCAVE) return 0;
    }
    return 1;
}

int AreLoopEdgesAtRightAngles(const QVLoop& loop) {
    AQVList<int> tags;
    for (int c : CoEdgesOf(loop)) tags.Add(c);
    return AllCoEdgesPerpendicular(tags);
}

int IsPositionOnLoopEdge(const QVPosition& position, const QVLoop& loop) {
    for (int c : CoEdgesOf(loop))
        if (QVCoEdge(c).GetEdge().IsOnEdge(position)) return 1;
    return 0;
}

int LoopLiesOnLoop(const QVLoop& loop, const QVLoop& target) {
    const std::vector<int> coedges = CoEdgesOf(loop);
    if (coedges.empty()) return 0;
    const QVCoEdge q0 = target.GetFirstCoEdge();
    if (q0.IsNull()) return 0;
    QVUnitVector n = q0.GetFace().GetPlaneNormal();
    // A unit normal has length 1, so a length below 0.5 means that the face delivered none; the
    // plane is then taken from the face across the edge.
    if (QVVector(n.x(), n.y(), n.z()).len() < 0.5) n = q0.GetAdjacentFace().GetPlaneNormal();
    const QVPosition origin = GetCoEdgeStartPos(q0);
    // Start, end and middle of each co-edge are projected into the target's plane first, so a loop
    // lying parallel above the target passes too. The test goes one way only: the loop may cover
    // just a part of the target.
    for (int c : coedges) {
        const QVCoEdge coedge(c);
        for (const QVPosition& p : {GetCoEdgeStartPos(coedge), GetCoEdgeEndPos(coedge), coedge.GetMidPos()})
            if (!IsPositionOnLoopEdge(p.project_on_plane(origin, n), target)) return 0;
    }
    return 1;
}

int AreLoopsCoincident(const QVLoop& first, const QVLoop& second) {
    if (first.IsNull() || second.IsNull()) return 0;
    const QVBox a = first.GetBox().Value(), b = second.GetBox().Value();
    // Equal boxes make up for the one-way point test that follows, which by itself would accept a
    // loop covering part of the other or lying off its plane.
    if (!(a && b) || !(a == b)) return 0;
    return LoopLiesOnLoop(first, second);
}

int CompareLoopBoxes(const QVLoop& first, const QVLoop& second) {
    if (first.IsNull() || second.IsNull()) return 0;
    const QVBox a = first.GetBox().Value(), b = second.GetBox().Value();
    if (!(a && b)) return 0;
    // The first loop is asked first, so 1 is returned if the relation holds both ways. A 0 can
    // also come from a null loop or from the test above.
    if (a >> b) return 1;
    if (b >> a) return -1;
    return 0;
}

// Both loops become sheets of the same face and are thickened by the same amount, so how the
// solids lie to each other stands for how the loops do. Each early return deletes the bodies made
// up to that point.
int CompareLoopSolids(const QVFace& face, const QVLoop& first, const QVLoop& second, const double* thickness,
                      double tolerance) {
    if (first.IsNull() || second.IsNull() || !thickness) return 0;
    QVModelOps& ops = TheModelOps();
    QVBody a, b;
    MakeSheetFromFaceLoop(face, first, a, 0);
    if (a.IsNull()) return 0;
    if (!ops.ThickenSheet(a, thickness, 1)) {
        DeleteIfLive(a);
        return 0;
    }
    MakeSheetFromFaceLoop(face, second, b, 0);
    if (b.IsNull()) {
        DeleteIfLive(a);
        return 0;
    }
    if (!ops.ThickenSheet(b, thickness, 1)) {
        DeleteIfLive(a);
        DeleteIfLive(b);
        return 0;
    }
    const int r = ModelQueryFaces().CompareBodies(a, b, tolerance);
    DeleteIfLive(a);
    DeleteIfLive(b);
    // Coincidence and containment either way all count as 1; which of them held is not passed on.
    return r != 0 ? 1 : 0;
}

int AreEdgeListsCoincident(const AQVList<int>& first, const AQVList<int>& second) {
    // Two empty lists do not coincide, so two null loops compare as 0 in AreLoopEdgesCoincident.
    if (first.GetCount() != second.GetCount() || first.GetCount() == 0) return 0;
    AQVList<int> remaining(second);
    for (int i = 0; i < first.GetCount(); ++i) {
        int match = -1;
        for (int j = 0; j < remaining.GetCount() && match < 0; ++j)
            if (EdgesCoincide(QVEdge(first[i]), QVEdge(remaining[j]))) match = j;
        if (match < 0) return 0;
        remaining.remove(match);
    }
    return 1;
}

int AreLoopEdgesCoincident(const QVLoop& first, const QVLoop& second) {
    AQVList<int> a, b;
    GetLoopEdgeTags(first, a);
    GetLoopEdgeTags(second, b);
    return AreEdgeListsCoincident(a, b);
}

int MatchLoopLists(const QVTagList& loops, const QVTagList& others) {
    // Two empty lists pass this test and match with 1, unlike two empty edge lists. Past it, equal
    // lengths mean that a partner for each loop uses up the other list exactly.
    if (loops.num_entry() != others.num_entry()) return 0;
    std::vector<int> work;
    for (int i = 0; i < others.num_entry(); ++i) work.push_back(others[i]);
    for (int i = 0; i < loops.num_entry(); ++i) {
        bool found = false;
        for (size_t j = 0; j < work.size() && !found; ++j) {
            if (!AreLoopEdgesCoincident(QVLoop(loops[i]), QVLoop(work[j]))) continue;
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(j));
            found = true;
        }
        if (!found) return 0;
    }
    return 1;
}

int GetLoopAdjacentFaceTags(const QVLoop& loop, AQVList<int>& out) {
    if (!loop.IsNull()) {
        QVTagList faces;
        loop.GetAdjacentFaces(faces);
        for (int i = 0; i < faces.num_entry(); ++i) out.Add(faces[i]);
    }
    // The lists are appended to, here and in the next two functions, so the count includes what
    // out held before the call.
    return out.GetCount();
}

int GetLoopCoEdgeTags(const QVLoop& loop, AQVList<int>& out) {
    for (int c : CoEdgesOf(loop)) out.Add(c);
    return out.GetCount();
}

int GetLoopEdgeTags(const QVLoop& loop, AQVList<int>& out) {
    // One tag is added per co-edge, so an edge that the loop runs along twice, such as a seam, is
    // listed twice.
    for (int c : CoEdgesOf(loop)) out.Add(QVCoEdge(c).GetEdge().GetTag());
    return out.GetCount();
}

QVCoEdge FindNonCollinearCoEdge(const QVLoop& loop) {
    const std::vector<int> coedges = CoEdgesOf(loop);
    const GeomUtil util;
    for (int c : coedges) {
        const QVCoEdge q(c);
        // Both neighbours must bend away. Where a straight side is split in two, each half is
        // collinear with the other and is skipped.
        if (!util.AreCoEdgesCollinear(q, q.GetNext()) && !util.AreCoEdgesCollinear(q, CoEdgePrevious(q))) return q;
    }
    return QVCoEdge();
}

void MakeSheetFromPlanarLoop(const QVLoop& loop, QVBody& sheet) {
    const QVFace face(loop.GetFace().GetTag());
    // For a null or non-planar face the caller's sheet stays untouched, as it does when the sheet
    // cannot be made.
    if (face.IsNull() || !IsPlanarFace(face).GetValue()) return;
    QVTagList coedges, edges;
    loop.GetCoEdges(coedges);
    GeomUtil().CollectEdgesOfCoEdges(coedges, edges);
    // No corner points, the curve count taken from the chain, kernel precision not consulted.
    const QVBody made = TheModelOps().MakeSheetFromEdges(edges, nullptr, 0, face.GetPlaneNormal(), 0);
    if (!made.IsNull()) sheet = made;
}

int LoopVertexCountDiffers(const QVLoop& loop) {
    const std::vector<int> coedges = CoEdgesOf(loop);
    if (coedges.empty()) return -1;
    std::vector<int> vertices;
    for (int c : coedges) {
        const QVEdge edge = QVCoEdge(c).GetEdge();
        // Neighbouring edges share a vertex, so each tag is kept once. A square gives 4 co-edges
        // and 4 vertices; a cylinder side whose loop runs along the seam twice gives 4 co-edges
        // but 2 vertices, hence 1.
        for (const QVVertex& v : {GetEdgeStartVertex(edge), GetEdgeEndVertex(edge)}) {
            if (v.IsNull()) continue;
            bool listed = false;
            for (int w : vertices) listed = listed || w == v.GetTag();
            if (!listed) vertices.push_back(v.GetTag());
        }
    }
    const size_t c = coedges.size(), v = vertices.size();
    // A ring edge has no vertex at all and is accepted as a regular loop despite the counts of 1
    // and 0.
    if (c == 1 && v == 0) return 0;
    return v != c ? 1 : 0;
}

int AreLoopEdgesConcentricCircles(const QVLoop& loop) {
    const std::vector<int> coedges = CoEdgesOf(loop);
    if (coedges.empty()) return 0;
    QVPosition centre0;
    QVVector axis0;
    double radius0 = 0.0;
    for (size_t i = 0; i < coedges.size(); ++i) {
        const QVEdge edge = QVCoEdge(coedges[i]).GetEdge();
        if (GetEdgeCurveKind(edge) != 1) return 0;
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        if (!edge.GetCircleParams(centre, axis, radius)) return 0;
        if (i == 0) {
            centre0 = centre;
            axis0 = axis;
            radius0 = radius;
            continue;
        }
        // Centre, axis line and radius must all agree with the first edge, so the edges are arcs
        // of one circle: two arcs of radius 5 pass, while radii 5 and 6 about one centre do not.
        if (!POSEQ(centre, centre0, QV_RESABS) || parallel(axis, axis0) == 0 ||
            !(std::fabs(radius - radius0) < QV_RESABS))
            return 0;
    }
    return 1;
}

int GetVertexEdgeGap(const QVVertex& vertex, double& gap) {
    gap = 0.0;
    if (vertex.IsNull()) return 0;
    const QVPosition point = vertex.GetPoint().Value();
    QVTagList edges;
    vertex.GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        if (edge.IsNull()) continue;
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull()) continue;
        QVPosition closest;
        // The distance is taken to the edge's curve; an edge without a curve or without a closest
        // point is passed over. The largest distance wins: 0, 2e-6 and 5e-7 give 2e-6.
        if (!GetClosestPointOnCurve(curve, point, closest, nullptr)) continue;
        const double d = point.distance(closest);
        if (d > gap) gap = d;
    }
    return 1;
}

int FindExtremeVerticesAlongDirection(const AQVList<int>& vertices, const QVVector& direction,
                                      const QVPosition& point, int& first, int& last) {
    if (vertices.GetCount() < 2) return 0;
    AQV_Lin_List projected;
    std::vector<std::pair<QVPosition*, int>> origin;
    for (int i = 0; i < vertices.GetCount(); ++i) {
        const QVVertex v(vertices[i]);
        if (v.IsNull()) continue;
        // The list to be sorted holds bare pointers, so each projected point is allocated here,
        // and origin keeps the pointer with its vertex tag for the lookup and the deletion.
        QVPosition* p = new QVPosition(v.GetPoint().Value().project(point, direction));
        projected.push(p);
        origin.emplace_back(p, v.GetTag());
    }
    PointSetUtil().SortPositionsAlongDirection(direction, projected, 0);
    // Points are recognised by address, not by coordinates, so two vertices that project to the
    // same place keep their own tags.
    auto tagOf = [&](void* item) {
        for (const auto& [p, tag] : origin)
            if (p == item) return tag;
        return 0;
    };
    if (projected.num_entry() > 0) {
        first = tagOf(projected[0]);
        last = tagOf(projected[projected.num_entry() - 1]);
    }
    // The list is emptied before the points are deleted, so it never holds pointers to freed
    // points.
    projected.clear();
    for (const auto& entry : origin) delete entry.first;
    return 1;
}

int AreFaceLoopEdgesAtRightAngles(const QVFace& face) {
    const double quarter = 1.570796326794895, threeQuarters = 4.712388980384685;
    // Only the face's first loop is examined, and a loop without co-edges gives 1. The angle
    // between the faces decides here, through the output of GetConvexity; its returned code is not
    // used.
    for (int c : CoEdgesOf(GetFaceFirstLoop(face))) {
        double angle = 0.0;
        QVCoEdge(c).GetConvexity(&angle);
        const double a = std::fmod(angle, QV_PI_2);
        if (!(std::fabs(a - quarter) <= QV_RESABS || std::fabs(a - threeQuarters) <= QV_RESABS)) return 0;
    }
    return 1;
}
