// Whether a projection will surely leave the silhouette an edge that no model edge lies behind.
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "genmill/QVProjectionSteps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace genmill {

using namespace projecting;

namespace {

// 1 when the segment from a to b meets the box.
int SegmentMeetsBox(const QVPosition& a, const QVPosition& b, const QVBox& box) {
    const QVPosition low = box.low(), high = box.high();
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 3; ++k) {
        const double d = b[k] - a[k];
        if (std::fabs(d) < 1e-300) {
            if (a[k] < low[k] || a[k] > high[k]) return 0;
            continue;
        }
        double u = (low[k] - a[k]) / d, v = (high[k] - a[k]) / d;
        if (u > v) std::swap(u, v);
        t0 = std::fmax(t0, u);
        t1 = std::fmin(t1, v);
        if (t0 > t1) return 0;
    }
    return 1;
}

// 1 when the segments ab and cd (in one plane) come nowhere nearer each other than `margin`.
int SegmentsApart(const QVPosition& a, const QVPosition& b, const QVPosition& c, const QVPosition& d, double margin) {
    // The nearest points of two segments: solved on the lines, then clamped to the segments.
    const QVVector u = Diff(b, a), v = Diff(d, c), w = Diff(a, c);
    const double uu = Dot(u, u), uv = Dot(u, v), vv = Dot(v, v), uw = Dot(u, w), vw = Dot(v, w);
    if (!(uu > 0.0) || !(vv > 0.0)) return 0;
    const double det = uu * vv - uv * uv;
    double s = det > 1e-12 * uu * vv ? (uv * vw - vv * uw) / det : 0.0;
    s = std::fmin(1.0, std::fmax(0.0, s));
    double t = (uv * s + vw) / vv;
    if (t < 0.0 || t > 1.0) {
        t = std::fmin(1.0, std::fmax(0.0, t));
        s = std::fmin(1.0, std::fmax(0.0, (uv * t - uw) / uu));
    }
    const QVVector gap(w[0] + s * u[0] - t * v[0], w[1] + s * u[1] - t * v[1], w[2] + s * u[2] - t * v[2]);
    // The nearest points found may miss the true ones by rounding; the margin is taken twice over.
    return Dot(gap, gap) > 4.0 * margin * margin ? 1 : 0;
}

// 1 when the segment from `from` (which the caller knows to lie outside the projection, farther
// than `margin` from its edges) to `to` meets the projected sheet nowhere: it comes near none of the sheet's edges (their boxes
// widened by `margin` for curves, the segments themselves for straight edges), so it never crosses
// the sheet's boundary and stays outside it all along.
int RayMissesSheet(const QVPosition& from, const QVPosition& to, const QVFaceProjection& projection, double margin) {
    if (!SegmentMeetsBox(from, to, Grown(projection.m_projectedBox, margin))) return 1;
    const QVTagList edges = EdgesOf(QVBody(projection.m_projectedBody));
    for (int e = 0; e < edges.num_entry(); ++e) {
        const QVEdge edge(edges[e]);
        if (!SegmentMeetsBox(from, to, Grown(GetEdgeBox(edge), margin))) continue;
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull() || GetCurveKind(curve) != MIL_CURVE_LINE ||
            !SegmentsApart(from, to, GetEdgeStartPos(edge), edge.GetEndPos(), margin))
            return 0;
    }
    return 1;
}

}  // namespace

namespace projecting {

// 1 when a straight boundary edge of the projected sheet of `projection` will surely bound the
// outer region of the projection sheet with no model edge behind it, whatever the other
// projections (`others`, this one among them or not) and the imprints make of the rest: the
// visibility pass then gives a visible edge without a model edge (in either mode, as the edge lies
// on the silhouette), and the result is inexact.
//
// Such an edge e has one face of the sheet beside it, and its middle q lies outside every other
// projection, farther than `margin` from their edges; a ray from q, across e and away from the
// sheet's face, runs past the sheet made for the projections (`sheetBox`) meeting no other
// projection and coming near none of the sheet's other edges. The imprints only split the
// projection sheet along the imprinted outlines, so once the projection is imprinted a sheet edge
// x runs along e through q, and the two regions beside x are those beside q: the inner one lies
// within this projection and no other, the outer one within none, and as the ray joins it to the
// sheet's own boundary, it is the outer region (the only region whose box is the sheet's, as every
// projection lies well inside the sheet; so the visibility pass finds it and goes on). x thus lies
// on the silhouette, made of that region's inner loops (or, where no sheet can be made of them,
// the union of the kept projections, whose boundary near q is this projection's; the one case left
// open is the kernel refusing to unite this projection into that union). The inner region shows
// the projection's face or nothing (as the projection's first face holds the region's inner point
// or not); as the face is not flat and no other projection is of it, its group holds only regions
// showing that face, with this projection (or copies of it) alone, and the outer region belongs to
// no group, so the inner group (or nothing) is the upper face of x and the only place its model
// edge is looked for, among the edges of this projection within a few QV_RESABS of x's middle.
// That middle lies on the middle half of e (x holds e's middle and lies within e): e is not mapped
// to a model edge, nor is any edge whose box comes near that half, so x keeps no model edge. The
// projection itself is not dropped as hidden (q lies outside the others), and an analysis that
// stops as too complex before it is imprinted is answered as an inexact one is.
//
// Projections not made yet stand in the test as boxes that surely hold them widened by `margin`
// (`unmade`): q lies outside each box and the ray misses it, so that q lies surely outside the
// projection the box will hold and the ray misses that, whatever it turns out to be.
int HasUnmappedOutlineEdge(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& others,
                           const std::vector<QVBox>& unmade, const QVUnitVector& normal, const QVBox& sheetBox,
                           double margin, CoveredOutline* covered) {
    if (projection.m_isFlat || projection.m_projectedBody == 0) return 0;
    const QVBody body(projection.m_projectedBody);
    const QVTagList edges = EdgesOf(body);
    const QVTagList faces = FacesOf(body);
    std::vector<QVBox> boxes;
    boxes.reserve(static_cast<size_t>(edges.num_entry()));
    AQVList<int> mapped;
    for (int e = 0; e < edges.num_entry(); ++e) {
        boxes.push_back(GetEdgeBox(QVEdge(edges[e])));
        int model = 0;
        if (projection.m_edgeMap.Lookup(edges[e], model)) mapped.Add(e);
    }
    // Twice the farthest the mapping of visible edges looks (16 QV_RESABS; it looks no farther
    // than QV_RESABS once e itself lies within that of the middle, as it does here). A reach
    // measured in hundreds of QV_RESABS would take every outline edge of a part a few millimetres
    // across for one near a mapped edge, and the analysis of such parts would never stop here.
    const double mappingReach = 32.0 * QV_RESABS;
    // Long enough to leave the sheet from any point of it.
    const double rayLength = 2.0 * sheetBox.low().distance(sheetBox.high()) + 1.0;
    for (int e = 0; e < edges.num_entry(); ++e) {
        if (mapped.Find(e)) continue;
        const QVEdge edge(edges[e]);
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull() || GetCurveKind(curve) != MIL_CURVE_LINE) continue;
        const QVCoEdge coedge = GetEdgeFirstCoEdge(edge);
        if (coedge.IsNull() || !GetPartnerCoEdge(coedge).IsNull()) continue;
        const QVPosition a = GetEdgeStartPos(edge), b = edge.GetEndPos();
        const QVVector along = Diff(b, a);
        const double length = std::sqrt(Dot(along, along));
        if (!(length > 4.0 * margin)) continue;
        const QVPosition q(0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2]));
        const QVPosition h0(0.75 * a[0] + 0.25 * b[0], 0.75 * a[1] + 0.25 * b[1], 0.75 * a[2] + 0.25 * b[2]);
        const QVPosition h1(0.25 * a[0] + 0.75 * b[0], 0.25 * a[1] + 0.75 * b[1], 0.25 * a[2] + 0.75 * b[2]);
        QVBox half(h0, h0);
        half |= QVBox(h1, h1);
        int nearMapped = 0;
        for (int m = 0; m < mapped.GetCount() && !nearMapped; ++m)
            if (!BoxesApart(boxes[static_cast<size_t>(mapped[m])], half, mappingReach)) nearMapped = 1;
        if (nearMapped) continue;
        int clear = 1;
        CoveredOutline::Middle* known = nullptr;
        if (covered) {
            auto [it, added] = covered->middles.try_emplace(edges[e]);
            known = &it->second;
            if (!added && !(known->at[0] == q[0] && known->at[1] == q[1] && known->at[2] == q[2])) {
                *known = CoveredOutline::Middle();
                added = true;
            }
            if (added) known->at = q;
            // Covered before by a projection still among the others, with the same sheet: it covers
            // the same middle again.
            if (known->by && known->by->m_projectedBody == known->byBody &&
                others.Find(const_cast<QVFaceProjection*>(known->by)))
                continue;
        }
        for (int i = 0; i < others.GetCount() && clear; ++i) {
            if (others[i] == &projection) continue;
            if (known) {
                const auto was = known->outside.find(others[i]);
                if (was != known->outside.end() && was->second == others[i]->m_projectedBody) continue;
            }
            if (!IsSurelyOutside(*others[i], q, margin)) {
                clear = 0;
                if (known) {
                    known->by = others[i];
                    known->byBody = others[i]->m_projectedBody;
                }
            } else if (known) {
                known->outside[others[i]] = others[i]->m_projectedBody;
            }
        }
        for (size_t i = 0; i < unmade.size() && clear; ++i)
            if (unmade[i] >> q) clear = 0;
        if (!clear) continue;
        // Rays in a fan of directions round q, none along e: one that leaves the sheet's face and
        // meets nothing is wanted.
        const QVVector n = Vec(normal);
        const QVVector across(along[1] * n[2] - along[2] * n[1], along[2] * n[0] - along[0] * n[2],
                              along[0] * n[1] - along[1] * n[0]);
        const double acrossLength = std::sqrt(Dot(across, across));
        if (!(acrossLength > 0.0)) continue;
        constexpr int kRays = 16;
        for (int k = 0; k < kRays; ++k) {
            const double angle = 3.14159265358979323846 * (k + 0.5) / (0.5 * kRays);
            const double c = std::cos(angle) / length, sn = std::sin(angle) / acrossLength;
            const QVVector u(c * along[0] + sn * across[0], c * along[1] + sn * across[1], c * along[2] + sn * across[2]);
            const QVPosition far(q[0] + rayLength * u[0], q[1] + rayLength * u[1], q[2] + rayLength * u[2]);
            int open = 1;
            for (int o = 0; o < edges.num_entry() && open; ++o)
                if (o != e && SegmentMeetsBox(q, far, Grown(boxes[static_cast<size_t>(o)], margin))) open = 0;
            for (int i = 0; i < others.GetCount() && open; ++i)
                if (others[i] != &projection && !RayMissesSheet(q, far, *others[i], margin)) open = 0;
            for (size_t i = 0; i < unmade.size() && open; ++i)
                if (SegmentMeetsBox(q, far, unmade[i])) open = 0;
            if (!open) continue;
            // The ray meets the sheet's boundary only at q (its other edges it misses, e's line it
            // crosses once), so it lies outside the sheet's faces all along when it does at one
            // point: one twice the margin off e's line, and farther than the margin from the
            // other edges.
            const double off = 2.0 * margin / std::fabs(std::sin(angle));
            const QVPosition probe(q[0] + off * u[0], q[1] + off * u[1], q[2] + off * u[2]);
            for (int f = 0; f < faces.num_entry() && open; ++f)
                if (IsPointOnFace(QVFace(faces[f]), probe, 0) != 0) open = 0;
            if (open) return 1;
        }
    }
    return 0;
}

// 1 when some projection not in `dropped` has an edge that will surely lie on the silhouette with
// no model edge behind it (HasUnmappedOutlineEdge), against all the others not in `dropped`: those
// the silhouette step drops later are hidden ones and take nothing from the test.
int HasSurelyUnmappedOutline(const AQVList<QVFaceProjection*>& projections, const AQVList<QVFaceProjection*>& dropped,
                             const QVUnitVector& normal, const QVBox& sheetBox) {
    AQVList<QVFaceProjection*> made;
    std::unordered_map<int, int> perFace;
    for (int i = 0; i < projections.GetCount(); ++i) {
        if (dropped.Find(projections[i])) continue;
        made.Add(projections[i]);
        ++perFace[projections[i]->m_face];
    }
    // Far beyond the modeller's confusion distance, as in the projection pass.
    const double margin = 1e-5;
    for (int i = 0; i < made.GetCount(); ++i)
        if (perFace[made[i]->m_face] == 1 && HasUnmappedOutlineEdge(*made[i], made, {}, normal, sheetBox, margin))
            return 1;
    return 0;
}

}  // namespace projecting
}  // namespace genmill
