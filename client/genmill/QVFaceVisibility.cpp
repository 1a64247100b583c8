// The visibility analysis over the imprinted projection sheet: regions grouped into visible faces,
// the silhouette and the visible edges with the model edges behind them.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVLinList.h"
#include "genmill/FaceOrientation.h"
#include "genmill/QVFaceProjector.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "modelutil/PlanarLoopSheet.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace genmill {

namespace {

double VisDot(const QVVector& a, const QVVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
QVVector VisDiff(const QVPosition& a, const QVPosition& b) { return QVVector(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

QVPosition VisOnPlane(const QVPosition& p, const QVPosition& planePoint, const QVUnitVector& n) {
    const double s = VisDot(VisDiff(p, planePoint), QVVector(n[0], n[1], n[2]));
    return QVPosition(p[0] - s * n[0], p[1] - s * n[1], p[2] - s * n[2]);
}

QVTagList VisTagsOf(const QVBody& body, int edges) {
    QVTagList tags;
    if (body.IsNull()) return tags;
    if (edges)
        body.GetAllEdges(tags);
    else
        body.GetAllFaces(tags);
    return tags;
}

// The tolerance within which the sheet builder joins the ends of a loop's curves unless told
// otherwise.
constexpr double kLoopSheetTolerance = 1e-6;

// A planar sheet of one loop of a region of the projection sheet (MakeSheetFromFaceLoop). The
// builder joins curve ends that lie within its tolerance of each other into one vertex: an edge
// whose ends lie that close has them joined, and no wire closes through it. Such edges are real
// here: where a model has faces a few tenths of a micrometre apart across the view (two levels
// that nearly agree), their projections leave slivers of edges that the imprints keep. For a loop
// with an edge that short the ends are joined within half the shortest edge's span instead, which
// still joins the ends of neighbouring edges (they meet within the sheet's own precision) and no
// longer joins the two ends of one edge.
int MakeSheetOfRegionLoop(const QVFace& region, const QVLoop& loop, QVBody& out) {
    if (MakeSheetFromFaceLoop(region, loop, out, 0) && !out.IsNull()) return 1;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    if (coedges.num_entry() < 2) return 0;
    double shortest = 2.0 * kLoopSheetTolerance;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        shortest = std::min(shortest, GetCoEdgeStartPos(coedge).distance(GetCoEdgeEndPos(coedge)));
    }
    // No edge that short, or one whose ends coincide: the default tolerance was not the obstacle.
    if (!(shortest < 2.0 * kLoopSheetTolerance) || !(shortest > 0.0)) return 0;
    return MakeSheetFromFaceLoop(region, loop, out, 0, 0.5 * shortest) && !out.IsNull() ? 1 : 0;
}

// The nearest a point of the region comes to its boundary, once below `reach` (the answer is then
// below it too); `reach` when every edge lies farther.
double NearestToBoundary(const QVTagList& edges, const QVPosition& p, double reach) {
    double nearest = reach;
    for (int e = 0; e < edges.num_entry() && nearest >= reach; ++e) {
        const QVEdge edge(edges[e]);
        if (PointBoxDistance(p, GetEdgeBox(edge)) >= reach) continue;
        QVPosition q;
        if (GetClosestPointOnEdge(edge, p, q, nullptr)) nearest = std::fmin(nearest, q.distance(p));
    }
    return nearest;
}

// The region's visible model face: the nearest planar face behind its inner point, or the first
// non-planar face met before any planar one. Whether the point lies on a projected sheet (a search
// along the sheet's edges) is asked only of a sheet that would change the answer: a planar face no
// nearer than the best so far is passed by unasked, as it would be passed by once found on.
QVFaceProjection* BestProjectionForRegion(int region, const AQVList<QVFaceProjection*>& projections) {
    QVFaceUtil util;
    const QVPosition r = RegionPoint(region);
    const QVUnitVector m = util.GetFacePlaneNormalCached(region);
    QVFaceProjection* best = nullptr;
    double bestDistance = 0.0;
    const auto onSheet = [&r](const QVFaceProjection& j) {
        const QVFace first = QVBody(j.m_projectedBody).GetFirstFace();
        return !first.IsNull() && IsPointOnFace(first, r, 0) != 0;
    };
    for (int i = 0; i < projections.GetCount(); ++i) {
        QVFaceProjection* j = projections[i];
        if (!(j->m_projectedBox >> r)) continue;
        const int f = j->m_face;
        if (util.GetFaceKindCached(f) == 0) {
            const QVUnitVector n = util.GetFacePlaneNormalCached(f);
            const QVPosition rp = VisOnPlane(r, util.GetFaceInnerPointCached(f), n);
            double d = rp.distance(r);
            const double c = VisDot(QVVector(n[0], n[1], n[2]), QVVector(m[0], m[1], m[2]));
            if (!(c > 1.0 - QV_RESABS && c < 1.0 + QV_RESABS) && c != 0.0) d = std::fabs(d / c);
            if ((!best || bestDistance - QV_RESABS > d) && onSheet(*j)) {
                best = j;
                bestDistance = d;
            }
        } else if (!best && onSheet(*j)) {
            best = j;
            break;
        }
    }
    return best;
}

}  // namespace

int SurelyFartherInPlane(const QVBox& box, const QVPosition& p, const QVUnitVector& direction, double reach) {
    const QVPosition low = box.low(), high = box.high();
    double diagonal = 0.0, size = 0.0;
    for (int k = 0; k < 3; ++k) {
        if (!(low[k] <= high[k])) return 0;
        diagonal += (high[k] - low[k]) * (high[k] - low[k]);
        size += p[k] * p[k];
    }
    const double margin = 0.01 * std::sqrt(diagonal) + 1e-9 * (1.0 + std::sqrt(size));
    // The distance from the point to the widened box, and the largest offset along the direction
    // of one of its corners from the point.
    double gapSquared = 0.0, up = 0.0, down = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double lo = low[k] - margin - p[k], hi = high[k] + margin - p[k];
        const double d = lo > 0.0 ? lo : (hi < 0.0 ? -hi : 0.0);
        gapSquared += d * d;
        up += std::fmax(lo * direction[k], hi * direction[k]);
        down += std::fmin(lo * direction[k], hi * direction[k]);
    }
    const double across = std::fmax(std::fabs(up), std::fabs(down));
    const double inPlane = gapSquared - across * across;
    return inPlane > 0.0 && std::sqrt(inPlane) > reach;
}

namespace {

// A region's boundary in the coordinates of its plane, where every edge is a line or a circular arc
// round the plane's normal: it answers surely, by the crossings of a ray, that a point well off the
// boundary lies outside the region, so that the kernel's point test need not be asked.
class RegionCrossings {
public:
    explicit RegionCrossings(int region) {
        QVFaceUtil util;
        const QVUnitVector n = util.GetFacePlaneNormalCached(region);
        if (n == QVNullUnitVector) return;
        m_origin = util.GetFaceInnerPointCached(region);
        // A frame of the plane: its first axis x (y for a plane nearly across x) less its part
        // along the normal.
        const QVVector nv(n[0], n[1], n[2]);
        const QVVector seed = std::fabs(n[0]) < 0.9 ? QVVector(1, 0, 0) : QVVector(0, 1, 0);
        const double along = VisDot(seed, nv);
        m_e1 = QVVector(seed[0] - along * n[0], seed[1] - along * n[1], seed[2] - along * n[2]);
        m_e1 = m_e1 * (1.0 / m_e1.len());
        m_e2 = QVVector(n[1] * m_e1[2] - n[2] * m_e1[1], n[2] * m_e1[0] - n[0] * m_e1[2], n[0] * m_e1[1] - n[1] * m_e1[0]);
        // Every edge of the loops once: an edge the region lies on both sides of (met twice) is
        // crossed without leaving it, which the count of crossings would not tell.
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(region), &coedges);
        std::unordered_set<int> met;
        for (int i = 0; i < coedges.num_entry(); ++i) {
            const QVEdge edge = QVCoEdge(coedges[i]).GetEdge();
            if (edge.IsNull()) continue;
            if (!met.insert(edge.GetTag()).second) return;
            const QVCurve curve = GetCurveOfEdge(edge);
            if (curve.IsNull()) return;
            const int kind = GetCurveKind(curve);
            Piece piece;
            piece.a = In(GetEdgeStartPos(edge));
            piece.b = In(edge.GetEndPos());
            if (kind == MIL_CURVE_CIRCLE) {
                QVPosition centre;
                QVVector axis;
                double radius = 0.0;
                if (!edge.GetCircleParams(centre, axis, radius) || !(radius > 0.0)) return;
                const double axisLength = axis.len();
                if (!(axisLength > 0.0) || std::fabs(VisDot(axis, nv)) < (1.0 - 1e-9) * axisLength) return;
                piece.arc = true;
                piece.c = In(centre);
                piece.r = radius;
                const auto angle = [&](const P& q) { return std::atan2(q.y - piece.c.y, q.x - piece.c.x); };
                const P mid = In(edge.GetMidPos());
                const double from = angle(piece.a);
                if (Apart(piece.a, piece.b) <= 1e-12) {
                    piece.full = true;
                } else {
                    // The arc runs either way round: its middle tells which. Kept anticlockwise.
                    const double to = Turn(angle(piece.b) - from), middle = Turn(angle(mid) - from);
                    piece.start = middle < to ? from : from + to;
                    piece.sweep = middle < to ? to : kTurn - to;
                }
            } else if (kind != MIL_CURVE_LINE) {
                return;
            }
            m_pieces.push_back(piece);
        }
        m_usable = !m_pieces.empty();
    }

    // 1 when the ray from the point along the first axis crosses the boundary an even number of
    // times, no end of an edge lying within `doubt` of the ray and no crossing or touching within
    // `doubt` of the point or of an arc's end; else 0 (inside, or not surely told).
    int SurelyOutside(const QVPosition& point, double doubt) const {
        if (!m_usable) return 0;
        const P p = In(point);
        int crossings = 0;
        for (const Piece& e : m_pieces) {
            if (std::fabs(e.a.y - p.y) <= doubt || std::fabs(e.b.y - p.y) <= doubt) return 0;
            if (!e.arc) {
                if ((e.a.y > p.y) == (e.b.y > p.y)) continue;
                const double x = e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
                if (std::fabs(x - p.x) <= doubt) return 0;
                if (x > p.x) ++crossings;
                continue;
            }
            const double dy = p.y - e.c.y;
            if (std::fabs(std::fabs(dy) - e.r) <= doubt) return 0;
            if (std::fabs(dy) > e.r) continue;
            const double dx = std::sqrt(e.r * e.r - dy * dy);
            for (const double x : {e.c.x + dx, e.c.x - dx}) {
                if (std::fabs(x - p.x) <= doubt) return 0;
                if (x < p.x) continue;
                if (e.full || Turn(std::atan2(dy, x - e.c.x) - e.start) <= e.sweep) ++crossings;
            }
        }
        return crossings % 2 == 0 ? 1 : 0;
    }

private:
    static constexpr double kTurn = 6.283185307179586476925286766559;
    struct P {
        double x = 0.0, y = 0.0;
    };
    struct Piece {
        bool arc = false, full = false;
        P a, b, c;
        double r = 0.0, start = 0.0, sweep = 0.0;
    };
    static double Turn(double angle) {
        double a = std::fmod(angle, kTurn);
        if (a < 0.0) a += kTurn;
        return a >= kTurn ? 0.0 : a;
    }
    static double Apart(const P& a, const P& b) { return std::hypot(a.x - b.x, a.y - b.y); }
    P In(const QVPosition& q) const {
        const QVVector v = VisDiff(q, m_origin);
        return {VisDot(v, m_e1), VisDot(v, m_e2)};
    }

    bool m_usable = false;
    QVPosition m_origin;
    QVVector m_e1, m_e2;
    std::vector<Piece> m_pieces;
};

}  // namespace

// The point a region is judged by. Its inner point is found between the middles of two of its
// edges, which may put it in a sliver a micrometre wide that the imprint left where two outlines
// nearly meet (the end of a traced outline a few micrometres off the part's edge): there it lies on
// the neighbouring projections too, within their tolerance, and the face of one of them would be
// taken for the whole region. So a point farther than the tolerance from the region's boundary is
// sought the same way, between the middles of two edges; when the region has none (a region that
// narrow throughout), its inner point stands.
QVPosition RegionPoint(int region) {
    QVFaceUtil util;
    const QVPosition inner = util.GetFaceInnerPointCached(region);
    QVTagList edges;
    MILFace(region).GetEdges(edges);
    if (NearestToBoundary(edges, inner, QV_RESABS) >= QV_RESABS) return inner;
    std::vector<QVPosition> middles;
    for (int i = 0; i < edges.num_entry(); ++i) middles.push_back(QVEdge(edges[i]).GetMidPos());
    const size_t n = middles.size();
    // A point that the crossings of a ray surely put outside is off the face: the kernel's test, a
    // nearest-point search, is asked only of the others. The points tried lie the tolerance or more
    // off the boundary, so the ray's answer is sure well within that.
    const RegionCrossings crossings(region);
    // A region with many edges is searched along a bounded number of pairs.
    int tries = 4096;
    for (size_t i = 0; i < n && tries > 0; ++i) {
        for (size_t j = i + 1; j < n && tries > 0; ++j, --tries) {
            const QVPosition p = (middles[i] + middles[j]) * 0.5;
            if (NearestToBoundary(edges, p, QV_RESABS) < QV_RESABS) continue;
            if (crossings.SurelyOutside(p, 1e-3 * QV_RESABS)) continue;
            // On the face and on none of its edges: the first test, one nearest-point search, throws
            // out most points of a narrow region before the second asks each edge.
            if (IsPointOnFace(QVFace(region), p, 0) && IsPointOnFace(QVFace(region), p, 1)) return p;
        }
    }
    return inner;
}

int QVFaceProjector::Analyse(const QVBody& body, const AQVList<int>& faces, const QVPosition& planePoint,
                             const QVUnitVector& direction, QVVisibilityInfo*& out) {
    QVProjectionSet* set = nullptr;
    int result = 0;
    m_tooComplex = 0;
    m_inexact = 0;
    try {
        if (!CreateProjectionSet(body, faces, planePoint, direction, set) || !set) return 0;
        BuildProjections(set);
        // A silhouette that outgrew the limit is not the union of the body's outlines, and one sure
        // to be inexact is thrown away: no visibility is worked out from either.
        if (!m_tooComplex && !m_inexact) result = ComputeVisibility(set, out);
    } catch (...) {
        result = 0;
    }
    if (set) ReleaseProjectionSet(set);
    return result;
}

int QVFaceProjector::AnalyseAndReport(const QVBody& body, const AQVList<int>& faces, const QVPosition& planePoint,
                                      const QVUnitVector& direction, AQVList<int>& silhouettes,
                                      AQVList<int>& uncovered, QVVisibilityInfo*& out) {
    if (!Analyse(body, faces, planePoint, direction, out) || !out) return 0;
    const QVBody copy = QVBody(out->GetSilhouetteBody()).Copy();
    if (!copy.IsNull()) silhouettes.AddUnique(copy.GetTag());
    AQVList<int> regions;
    const AQVList<QVVisibleFace*>& visible = out->GetVisibleFaces();
    for (int i = 0; i < visible.GetCount(); ++i)
        if (visible[i]->m_modelFaces.GetCount() == 0) regions.AddAllUnique(visible[i]->m_regions);
    for (int i = 0; i < regions.GetCount(); ++i) {
        const QVBody sheet = CreateFaceSheetBody(QVFace(regions[i]));
        if (!sheet.IsNull()) uncovered.Add(sheet.GetTag());
    }
    return 1;
}

int QVFaceProjector::ComputeVisibility(QVProjectionSet* set, QVVisibilityInfo*& out) {
    if (!set) return 0;
    // The edge boxes read for one pass are forgotten when it ends, however it ends: the sheets
    // they describe go with the pass's projections.
    m_edgeBoxes.clear();
    struct Forget {
        std::unordered_map<const QVFaceProjection*, SheetEdgeBoxes>& boxes;
        ~Forget() { boxes.clear(); }
    } forget{m_edgeBoxes};
    auto* info = new QVVisibilityInfo;
    out = info;
    info->SetProjectionSheet(set->m_projectionSheet.GetTag());
    set->m_projectionSheet = QVBody();
    const QVBody sheet(info->GetProjectionSheet());
    const AQVList<QVFaceProjection*> projections = set->m_projections;

    // The outer region spans the whole sheet.
    AQVList<int> regions;
    const QVTagList sheetFaces = VisTagsOf(sheet, 0);
    for (int i = 0; i < sheetFaces.num_entry(); ++i) regions.Add(sheetFaces[i]);
    const QVBox sheetBox = sheet.GetBox();
    int outer = 0;
    for (int i = 0; i < regions.GetCount() && outer == 0; ++i)
        if (QVFace(regions[i]).GetBox() == sheetBox) outer = regions[i];
    if (outer == 0) return 0;
    regions.Remove(outer);

    // One record per region with the projection nearest behind it. The regions that show one face
    // share its projection: the result owns each once (below).
    AQVList<QVVisibleFace*> perRegion;
    AQVList<QVFaceProjection*> taken;
    for (int i = 0; i < regions.GetCount(); ++i) {
        auto* v = new QVVisibleFace;
        v->m_regions.Add(regions[i]);
        perRegion.Add(v);
        QVFaceProjection* best = BestProjectionForRegion(regions[i], projections);
        if (!best) continue;
        taken.AddUnique(best);
        v->m_projections.AddUnique(best);
        v->m_modelFaces.AddUnique(best->m_face);
        v->m_depth = best->m_nearDepth;
        v->m_isFlat = best->m_isFlat;
        v->m_method = best->m_method;
    }
    for (int i = 0; i < taken.GetCount(); ++i) set->m_projections.Remove(taken[i]);

    // Grouping: a region joins the seed's group when it shows the same model face, or when both are
    // flat at the same depth.
    std::unordered_map<int, int> regionIndex;
    for (int i = 0; i < regions.GetCount(); ++i) regionIndex[regions[i]] = i;
    std::unordered_map<int, QVVisibleFace*> groupOfRegion;
    AQVList<QVVisibleFace*> visibleFaces;
    for (int i = 0; i < perRegion.GetCount(); ++i) {
        QVVisibleFace* v = perRegion[i];
        AQVList<QVFaceProjection*> ps = v->m_projections;
        v->m_projections.RemoveAll();
        if (v->m_depth == -1.0) continue;
        const int seed = v->m_regions[0];
        const int e = v->m_modelFaces.GetCount() > 0 ? v->m_modelFaces[0] : 0;
        AQVList<int> groupRegions, groupFaces, queue;
        groupRegions.Add(seed);
        if (e != 0) groupFaces.Add(e);
        queue.Add(seed);
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(seed), adjacent, nullptr, nullptr);
        for (int a = 0; a < adjacent.num_entry(); ++a) queue.AddUnique(adjacent[a]);
        for (int q = 1; q < queue.GetCount(); ++q) {
            const int d = queue[q];
            const auto index = regionIndex.find(d);
            if (index == regionIndex.end()) continue;
            QVVisibleFace* l = perRegion[index->second];
            if (l == v || l->m_depth == -1.0 || l->m_modelFaces.GetCount() == 0) continue;
            const int o = l->m_modelFaces[0];
            const int sameLevel = v->m_isFlat && l->m_isFlat && l->m_depth - QV_RESABS < v->m_depth &&
                                  v->m_depth < l->m_depth + QV_RESABS;
            if (o != e && !sameLevel) continue;
            groupRegions.AddUnique(d);
            groupFaces.AddUnique(o);
            QVTagList next;
            GetAdjacentFacesByLoop(QVFace(d), next, nullptr, nullptr);
            for (int a = 0; a < next.num_entry(); ++a) queue.AddUnique(next[a]);
            for (int p = 0; p < l->m_projections.GetCount(); ++p) ps.AddUnique(l->m_projections[p]);
            l->m_projections.RemoveAll();
            l->m_depth = -1.0;
        }
        auto* g = new QVVisibleFace;
        g->m_regions = groupRegions;
        g->m_modelFaces = groupFaces;
        g->m_projections = ps;
        g->m_depth = v->m_depth;
        g->m_isFlat = v->m_isFlat;
        g->m_method = v->m_method;
        visibleFaces.Add(g);
        for (int r = 0; r < groupRegions.GetCount(); ++r) groupOfRegion.emplace(groupRegions[r], g);
    }
    // The result owns the projections the groups hold, each once; one left with a record that joined
    // no group (one already merged) is given up.
    std::unordered_set<const QVFaceProjection*> held;
    AQVList<QVFaceProjection*> owned;
    for (int i = 0; i < visibleFaces.GetCount(); ++i) {
        const AQVList<QVFaceProjection*>& ps = visibleFaces[i]->m_projections;
        for (int p = 0; p < ps.GetCount(); ++p)
            if (held.insert(ps[p]).second) owned.Add(ps[p]);
    }
    info->SetProjections(owned);
    for (int i = 0; i < perRegion.GetCount(); ++i) {
        for (int p = 0; p < perRegion[i]->m_projections.GetCount(); ++p) {
            QVFaceProjection* left = perRegion[i]->m_projections[p];
            if (!held.insert(left).second) continue;
            set->TakeOverPending(left->m_projectedBody);
            delete left;
        }
        perRegion[i]->m_projections.RemoveAll();
        delete perRegion[i];
    }
    info->SetVisibleFaces(visibleFaces);

    // The silhouette: the template sheet less the outer region, that is the pieces bounded by the
    // outer region's inner loops (made from the loops, which needs no boolean on sheets whose
    // edges may nearly coincide).
    QVBody silhouette;
    QVTagList outerLoops, innerLoops;
    GetFaceOuterInnerLoops(QVFace(outer), &outerLoops, &innerLoops);
    int complete = innerLoops.num_entry() > 0;
    for (int i = 0; i < innerLoops.num_entry() && complete; ++i) {
        QVBody piece;
        if (!MakeSheetOfRegionLoop(QVFace(outer), QVLoop(innerLoops[i]), piece)) {
            complete = 0;
        } else if (silhouette.IsNull()) {
            silhouette = piece;
        } else if (!silhouette.UniteAllowingPieces(piece)) {
            if (MDLIsEntity(piece.GetTag())) piece.DeleteBody();
            complete = 0;
        }
    }
    if (regions.GetCount() == 0) {
        // Nothing was projected: the silhouette is empty.
        complete = 1;
    } else if (!complete) {
        // No inner loop to make it of (an imprint that left the outer region's inner boundary on
        // another region), or a loop no planar sheet can be made of: the union of the kept
        // projections stands in, else the outer region is subtracted from a copy of the template.
        if (!silhouette.IsNull() && MDLIsEntity(silhouette.GetTag())) silhouette.DeleteBody();
        silhouette = QVBody();
        MakeSilhouetteWhole(*set);
        if (!set->m_silhouette.IsNull()) silhouette = set->m_silhouette.Copy();
        if (silhouette.IsNull()) {
            QVBody outerSheet = CreateFaceSheetBody(QVFace(outer));
            silhouette = set->m_templateSheet.Copy();
            if (!silhouette.IsNull() && !outerSheet.IsNull()) silhouette.TrySubtract(outerSheet);
            if (!outerSheet.IsNull() && MDLIsEntity(outerSheet.GetTag())) outerSheet.DeleteBody();
        }
    }
    info->SetSilhouetteBody(silhouette.GetTag());
    // The silhouette stays as it is while the visible edges are found: its edges are read once.
    const QVSilhouetteEdges onSilhouette(m_mode == 1 ? info->GetSilhouetteBody() : 0);

    // Visible edges.
    AQVList<QVVisibleEdge*> visibleEdges;
    const QVTagList sheetEdges = VisTagsOf(sheet, 1);
    for (int i = 0; i < sheetEdges.num_entry(); ++i) {
        // A visible edge that was left without a model edge makes the result inexact whatever the
        // rest gives (the caller that asked for the stop throws such a result away as soon as one
        // of its visible edges has none): the rest is not worked out. The pass has no way left to
        // answer 0 by now, and what follows only reads the sheet; the result is handed out as it
        // stands, visible edges so far and all.
        if (m_stopWhenInexact && visibleEdges.GetCount() > 0 &&
            visibleEdges[visibleEdges.GetCount() - 1]->m_modelEdges.GetCount() == 0) {
            m_inexact = 1;
            break;
        }
        const int edge = sheetEdges[i];
        const QVCoEdge c = GetEdgeFirstCoEdge(QVEdge(edge));
        if (c.IsNull()) continue;
        const int f1 = c.GetFace().GetTag();
        const QVCoEdge partner = GetPartnerCoEdge(c);
        const int f2 = partner.IsNull() ? 0 : partner.GetFace().GetTag();
        const auto i1 = groupOfRegion.find(f1);
        const auto i2 = f2 ? groupOfRegion.find(f2) : groupOfRegion.end();
        if (i1 == groupOfRegion.end() && i2 == groupOfRegion.end()) continue;
        if (m_mode == 1 && !onSilhouette.Holds(edge)) continue;
        auto* x = new QVVisibleEdge;
        x->m_sheetEdges.Add(edge);
        visibleEdges.Add(x);
        QVVisibleFace* a = i1 != groupOfRegion.end() ? i1->second : nullptr;
        QVVisibleFace* b = i2 != groupOfRegion.end() ? i2->second : nullptr;
        if (a == b) continue;
        if (a) a->m_edges.AddUnique(x);
        if (b) b->m_edges.AddUnique(x);
        const double hA = a ? a->m_depth : -1.0, hB = b ? b->m_depth : -1.0;
        QVVisibleFace* first = a;
        QVVisibleFace* second = b;
        const int closeDepths = hB - QV_RESABS < hA && hA < hB + QV_RESABS;
        if ((hB > hA && hA > 0) || hB <= 0 || (closeDepths && a && a->m_isFlat && b && !b->m_isFlat)) {
            first = b;
            second = a;
        }
        x->m_upperFace = second;
        x->m_lowerFace = first;
        if (!x->m_upperFace) continue;
        const QVPosition mid = QVEdge(edge).GetMidPos();
        const AQVList<int> lowerFaces = x->m_lowerFace ? x->m_lowerFace->m_modelFaces : AQVList<int>();
        if (MapEdgeToModel(set, mid, x->m_upperFace->m_projections, x, lowerFaces) != 1 && x->m_lowerFace &&
            IsLowerSideReachable(x->m_upperFace->m_projections, x->m_lowerFace->m_projections)) {
            const AQVList<int> upperFaces = x->m_upperFace->m_modelFaces;
            MapEdgeToModel(set, mid, x->m_lowerFace->m_projections, x, upperFaces);
        }
    }
    info->SetVisibleEdges(visibleEdges);
    return 1;
}

const QVFaceProjector::SheetEdgeBoxes& QVFaceProjector::EdgeBoxesOf(const QVFaceProjection& projection) {
    const auto found = m_edgeBoxes.find(&projection);
    if (found != m_edgeBoxes.end()) return found->second;
    SheetEdgeBoxes& sheet = m_edgeBoxes[&projection];
    const QVTagList edges = VisTagsOf(QVBody(projection.m_projectedBody), 1);
    double low[3] = {0.0, 0.0, 0.0}, high[3] = {0.0, 0.0, 0.0};
    for (int e = 0; e < edges.num_entry(); ++e) {
        EdgeBox entry;
        entry.edge = edges[e];
        const MILResult<QVBox> box = QVEdge(edges[e]).GetBox();
        if (box.GetStatus() == MIL_OK) {
            entry.boxed = 1;
            entry.box = box.Value();
            const QVPosition l = entry.box.low(), h = entry.box.high();
            for (int k = 0; k < 3; ++k) {
                // A box with a side out of order (or not a number) says nothing of its edge.
                if (!(l[k] <= h[k])) sheet.allBoxed = 0;
                low[k] = e == 0 ? l[k] : std::fmin(low[k], l[k]);
                high[k] = e == 0 ? h[k] : std::fmax(high[k], h[k]);
            }
        } else {
            sheet.allBoxed = 0;
        }
        sheet.edges.push_back(entry);
    }
    if (sheet.edges.empty()) sheet.allBoxed = 0;
    if (sheet.allBoxed) sheet.box = QVBox(QVPosition(low[0], low[1], low[2]), QVPosition(high[0], high[1], high[2]));
    return sheet;
}

int QVFaceProjector::MapEdgeToModel(QVProjectionSet* set, const QVPosition& mid,
                                    const AQVList<QVFaceProjection*>& projections, QVVisibleEdge* edge,
                                    const AQVList<int>& excluded) {
    if (!set || !edge || projections.GetCount() == 0) return 0;
    int found = 0;
    for (double tolerance = QV_RESABS; !found && tolerance < 20.0 * QV_RESABS; tolerance *= 2.0) {
        for (int i = 0; i < projections.GetCount(); ++i) {
            const QVFaceProjection* j = projections[i];
            const SheetEdgeBoxes& sheet = EdgeBoxesOf(*j);
            // A sheet whose edges' boxes together lie well beyond the tolerance has no edge nearer
            // (each edge's box would say so too).
            if (sheet.allBoxed && SurelyFartherInPlane(sheet.box, mid, set->m_direction, 2.0 * tolerance)) continue;
            for (const EdgeBox& e : sheet.edges) {
                // An edge whose box lies well beyond the tolerance (twice it, clear of any rounding of
                // the distance below) is no nearer than that; its nearest point is not sought.
                if (e.boxed && SurelyFartherInPlane(e.box, mid, set->m_direction, 2.0 * tolerance)) continue;
                QVPosition q;
                if (!GetClosestPointOnEdge(QVEdge(e.edge), mid, q, nullptr)) continue;
                q = VisOnPlane(q, mid, set->m_direction);
                if (!(q.distance(mid) < tolerance)) continue;
                found = 1;
                int model = 0;
                if (!j->m_edgeMap.Lookup(e.edge, model)) continue;
                edge->m_modelEdges.AddUnique(model);
                const QVCoEdge firstCoEdge = GetEdgeFirstCoEdge(QVEdge(model));
                QVCoEdge across = firstCoEdge;
                if (!firstCoEdge.IsNull() && firstCoEdge.GetFace().GetTag() == j->m_face)
                    across = GetPartnerCoEdge(firstCoEdge);
                const int n = across.IsNull() ? 0 : across.GetFace().GetTag();
                int sideOn = 0;
                if (n != 0 && !excluded.Find(n)) {
                    CanFaceAlong(QVFace(n), set->m_direction, sideOn);
                    if (sideOn == 1) edge->m_sideFaces.AddUnique(n);
                }
                break;
            }
        }
    }
    return found;
}

int QVFaceProjector::IsLowerSideReachable(const AQVList<QVFaceProjection*>& upper,
                                          const AQVList<QVFaceProjection*>& lower) {
    for (int l = 0; l < lower.GetCount(); ++l)
        for (int u = 0; u < upper.GetCount(); ++u)
            if (lower[l]->m_farDepth > upper[u]->m_farDepth - QV_RESABS) return 1;
    return 0;
}

}  // namespace genmill
