// Bottom-edge analysis: the climb from each outer coedge of a candidate bottom face across the
// concave edge to the wall, along the wall to its rim and across the rim to the face above.
#include <cmath>

#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindBottomFaceTests.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

// The kind test guards the static_cast: only geometry of kind 1 may be read as a constant-radius
// fillet. The result points into the record, and callers take nullptr to mean any other blend or
// none.
CflConstEdgeFillet* ConstantFillet(CflFeature* feature) {
    if (!feature || !feature->GetGeom() || feature->GetGeom()->GetKind() != 1)
        return nullptr;
    return static_cast<CflConstEdgeFillet*>(feature->GetGeom());
}

// The nearest point of the face to the position (the position itself when the kernel finds none).
QVPosition NearestOnFace(const QVFace& face, const QVPosition& position) {
    const MILResult<QVPosition> nearest = face.GetClosestPointOn(position);
    return nearest.GetStatus() == 0 ? nearest.GetValue() : position;
}

QVCoEdge CoEdgeOnFace(const QVFace& face, const QVFace& other) {
    return McPocketRunCache::GetCoEdgeBetweenFaces(face, other);
}

} // namespace

// Each edge fills one McPocketBottomEdge step by step: bottom, wall, rim and top coedge. Each step
// reads what the earlier ones stored, so their order is fixed. An edge that is skipped lets the
// loop go on, while a failed wall-top or top-face check ends it and leaves the remaining edges
// unseen.
void McBlindPocketRecognizer::AnalyseBottomEdges(const QVFace& face, const AQVList<int>& outer,
                                                 int noDirections, int throughSlot, McPocketWallScan& scan) {
    // Both values live across the loop: radius keeps the first fillet radius met, with 0.0 for
    // none yet, and firstTop stays 1 until a top face differs in direction from the bottom.
    double radius = 0.0;
    int firstTop = 1;
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVCoEdge c(outer[i]);
        McPocketBottomEdge edge;
        if (IsShadowedShortEdge(face, c))
            continue;
        const int loose = scan.shallowConcaveFaces.Find(face.GetTag()) ? 1 : 0;
        edge.bottomCoEdge = c;
        CflFeature* blend = nullptr;
        int mark = 0;
        // An edge that does not lead to a wall is only counted as open; it adds nothing to the
        // wall and top-face maps.
        if (!m_context.ResolveBlendedConcaveEdge(c, edge.wallCoEdge, blend, mark, loose, 1)) {
            ++scan.openEdgeCount;
            continue;
        }
        // Must run before ResolveWallTopEdge, which takes blend and mark by reference and can
        // replace the bottom edge's blend with the one at the rim.
        RecordEdgeBlend(face, blend, radius, noDirections, scan);
        if (mark == 1 && blend)
            scan.edgeBlends.AddUnique(blend);
        if (!AnalyseWallFace(face, edge, scan) || !ResolveWallTopEdge(blend, mark, edge))
            continue;
        if (edge.rimConvex == 0) {
            MeasureTopFaceAngle(face, blend, mark, throughSlot, edge);
            DetectUndercutStep(face, edge);
            if (!CheckWallTop(edge, scan)) {
                // CheckWallTop has just cleared plainBottom. For a sliver the flag is set again
                // and the edge goes on; any other failing edge ends the scan.
                if (IsSliverEdge(face, c)) {
                    scan.plainBottom = 1;
                } else {
                    break;
                }
            }
        }
        UpdateWallDistance(face, edge, throughSlot, scan);
        if (!CheckTopFace(face, firstTop, edge, scan))
            break;
    }
    // The breaks above also arrive here, so the list serves a single analysis and the next one
    // must fill it anew to get the loose mode.
    scan.shallowConcaveFaces.RemoveAll();
}

// Gives 1 for an edge of almost no length when the same two faces also share a longer edge, which
// leads to the same wall. Without such a longer edge the short one is kept, as it is the only way
// to that wall.
int McBlindPocketRecognizer::IsShadowedShortEdge(const QVFace& face, const QVCoEdge& coedge) {
    // A curve is no shorter than the distance between its ends, and an edge's curve meets its
    // vertices within the tolerance: an edge whose vertices lie farther apart than the short length
    // and twice the tolerance is not short, and its length is not measured.
    if (!coedge.IsNull()) {
        const QVEdge edge = coedge.GetEdge();
        if (!edge.IsNull() && !edge.GetCurve().IsNull()) {
            const auto start = coedge.GetStartPos();
            const auto end = coedge.GetEndPos();
            if (start.GetStatus() == MIL_OK && end.GetStatus() == MIL_OK &&
                start.GetValue().distance(end.GetValue()) > 1e-7 + 2.0 * QV_RESABS)
                return 0;
        }
    }
    const double length = GetCoEdgeCurveLength(coedge);
    // Written as a negated comparison so that a length that is not a number is also treated as not
    // short.
    if (!(length < 1e-7))
        return 0;
    const QVFace across = coedge.GetAdjacentFace();
    if (across.IsNull())
        return 0;
    const QVTagList shared = McPocketRunCache::GetSharedEdges(face, across);
    for (int i = 0; i < shared.num_entry(); ++i)
        if (GetCoEdgeCurveLength(QVCoEdge(shared[i])) > length + QV_RESABS)
            return 1;
    return 0;
}

// Compares each constant fillet with the first one met. Radii 3.0, 3.0, 4.0 store 3.0, pass the
// second and clear the flag at the third; after that the early return keeps it cleared. Blends of
// other kinds are ignored.
void McBlindPocketRecognizer::TrackFilletRadius(CflFeature* blend, double& radius, McPocketWallScan& scan) {
    const CflConstEdgeFillet* fillet = ConstantFillet(blend);
    if (scan.uniformFilletRadius != 1 || !fillet)
        return;
    const double r = fillet->GetRadius();
    if (std::fabs(radius) < QV_RESABS)
        radius = r;
    else if (std::fabs(r - radius) >= QV_RESABS)
        scan.uniformFilletRadius = 0;
}

// Any blend sets hasBlendedEdge, but only constant fillets reach the radius check, and they enter
// bottomFillets only when noDirections is 1.
void McBlindPocketRecognizer::RecordEdgeBlend(const QVFace& face, CflFeature* blend, double& radius,
                                              int noDirections, McPocketWallScan& scan) {
    if (!blend)
        return;
    TrackFilletRadius(blend, radius, scan);
    const CflConstEdgeFillet* fillet = ConstantFillet(blend);
    if (noDirections == 1 && fillet) {
        CflFeatureData* data = blend->GetData();
        // One hit is enough for the whole scan, so the search is not repeated for later edges once
        // the flag is set.
        if (scan.filletMeetsOtherFillet == 0 && data && data->GetFifthIdList().GetCount() > 0) {
            const double r0 = fillet->GetRadius();
            const AQVList<int>& tags = data->GetFifthIdList();
            for (int t = 0; t < tags.GetCount(); ++t) {
                const QVFace f2 = QVCoEdge(tags[t]).GetAdjacentFace();
                McPocketCflFaceAttribute* attrib =
                    f2.IsNull() ? nullptr : GetMcPocketCflFaceAttribute(f2.GetTag());
                CflFeature* b2 = attrib ? attrib->GetFeature() : nullptr;
                const CflConstEdgeFillet* other = ConstantFillet(b2);
                // Neighbours with the same radius do not count: the search is for a fillet of
                // another radius that also has this bottom face as one of its sides.
                if (!other || !b2->GetData() || std::fabs(r0 - other->GetRadius()) < QV_RESABS)
                    continue;
                if (b2->GetData()->GetSide1Faces().Find(face.GetTag()) ||
                    b2->GetData()->GetSide2Faces().Find(face.GetTag())) {
                    scan.filletMeetsOtherFillet = 1;
                    break;
                }
            }
        }
        scan.bottomFillets.AddUnique(blend);
    }
    scan.hasBlendedEdge = 1;
}

// Steps from the wall coedge to the opposite side of the wall. The edge count and hasBlendWall are
// updated before the rim is known, so they include walls for which 0 is returned.
int McBlindPocketRecognizer::AnalyseWallFace(const QVFace& face, McPocketBottomEdge& edge,
                                             McPocketWallScan& scan) {
    const QVFace wall = edge.wallCoEdge.GetFace();
    CflFeature* wallBlend = nullptr;
    if (!wall.IsNull() && m_context.GetFaceCflFeature(wall.GetTag(), wallBlend) && wallBlend)
        scan.hasBlendWall = 1;
    else
        wallBlend = nullptr;
    ++scan.edgeCount;
    QVCoEdge rim;
    m_context.FindOppositeCoEdgeAcrossBlends(edge.wallCoEdge, rim, 1, 0, 0, 0);
    if (rim.IsNull())
        return 0;
    edge.rimCoEdge = ChooseWallCoEdgeBeyondBlend(edge.wallCoEdge, rim, wallBlend);
    CflFeatureData* data = wallBlend ? wallBlend->GetData() : nullptr;
    // A blend face that has the bottom as one of its sides is the transition to the bottom rather
    // than a wall, so it stays out of the wall lists.
    const bool restsOnBottom =
        data && (data->GetSide1Faces().Find(face.GetTag()) || data->GetSide2Faces().Find(face.GetTag()));
    if (!wallBlend || !restsOnBottom) {
        scan.wallFaces.AddUnique(wall.GetTag());
        // Keyed by the edge's tag, not the coedge's, as is the top-face map in CheckTopFace, so
        // both can be read with one key.
        scan.edgeFaces.SetAt(edge.bottomCoEdge.GetEdge().GetTag(), wall.GetTag());
    }
    return 1;
}

// The return value says whether there is a rim to work with, not whether it is convex; that is
// left in rimConvex, which can still be 0 after the second try.
int McBlindPocketRecognizer::ResolveWallTopEdge(CflFeature*& blend, int& mark, McPocketBottomEdge& edge) {
    edge.rimConvex = m_context.ResolveBlendedEdge(edge.rimCoEdge, edge.topCoEdge, blend, mark, 1);
    if (edge.rimConvex == 1)
        return 1;
    QVCoEdge rim;
    // The second search differs only in its fourth argument. It starts again from the wall coedge,
    // so the rim chosen by AnalyseWallFace is replaced.
    m_context.FindOppositeCoEdgeAcrossBlends(edge.wallCoEdge, rim, 1, 1, 0, 0);
    if (rim.IsNull())
        return 0;
    edge.rimCoEdge = rim;
    edge.rimConvex = m_context.ResolveBlendedEdge(edge.rimCoEdge, edge.topCoEdge, blend, mark, 1);
    return 1;
}

// The cosine is taken only when the top has a plane normal. A unit vector has length 1, so a
// length under 0.5 stands for no normal, and the face is then noted as not planar only in the
// throughSlot mode.
void McBlindPocketRecognizer::MeasureTopFaceAngle(const QVFace& face, CflFeature*&, int&, int throughSlot,
                                                  McPocketBottomEdge& edge) {
    const QVUnitVector n = m_context.GetCachedPlaneNormal(face);
    const QVFace top = edge.topCoEdge.GetFace();
    const QVUnitVector nt = top.IsNull() ? QVUnitVector() : m_context.GetCachedPlaneNormal(top);
    if (nt.len() > 0.5)
        edge.topCosine = n % nt;
    else
        edge.topNotPlanar = throughSlot != 0 ? 1 : 0;
    // A right angle alone is not enough: the top must also share a coedge with the bottom, and the
    // climb from there must resolve. Otherwise -1.0 is stored, which makes CheckWallTop reject the
    // edge.
    if (std::fabs(edge.topCosine) < QV_RESABS) {
        const QVCoEdge b = CoEdgeOnFace(top, face);
        QVCoEdge c;
        if (!b.IsNull())
            m_context.FindOppositeCoEdgeAcrossBlends(b, c, 1, 0, 0, 0);
        QVCoEdge across;
        CflFeature* x = nullptr;
        int m = 0;
        if (b.IsNull() || c.IsNull() || !m_context.ResolveBlendedEdge(c, across, x, m, 1))
            edge.topCosine = -1.0;
    }
}

// Accepts a fillet on top of a sloping planar wall when its diameter is less than the wall's
// extent along the bottom plane's normal direction, as d * h measures it. With radius 1, h = 6 and
// d = 0.5 the test is 2 < 3 and holds; with d = 0.1 it is 2 < 0.6 and fails. A wall at right
// angles to the bottom has d = 0 and never passes.
int McBlindPocketRecognizer::IsNarrowFilletStep(const QVFace& face, McPocketBottomEdge& edge) {
    if (edge.topNotPlanar != 1)
        return 0;
    const QVFace wall = edge.wallCoEdge.GetFace();
    const QVUnitVector nw = m_context.GetCachedPlaneNormal(wall);
    if (nw.len() < 0.5)
        return 0;
    const QVFace top = edge.topCoEdge.GetFace();
    const QVCoEdge q = CoEdgeOnFace(wall, top);
    double r = 0.0;
    if (q.IsNull() || q != edge.rimCoEdge || !GetFilletRadius(top, r))
        return 0;
    const QVUnitVector n = m_context.GetCachedPlaneNormal(face);
    const QVPosition m = edge.rimCoEdge.GetMidPos();
    const QVPosition p = NearestOnFace(face, m);
    // The cross product vanishes when the rim's middle lies straight over its nearest point on the
    // bottom; only a rim that reaches sideways past the face goes on.
    if (((m - p) * QVVector(n)).len() < QV_RESABS)
        return 0;
    QVPosition closest;
    const QVPosition wallMiddle = edge.wallCoEdge.GetMidPos();
    GetClosestPointOnEdge(edge.rimCoEdge.GetEdge(), wallMiddle, closest, nullptr);
    const double h = (wallMiddle - closest).len();
    const double d = std::fabs(n % nw);
    return 2.0 * std::fabs(r) < d * h - QV_RESABS ? 1 : 0;
}

void McBlindPocketRecognizer::DetectUndercutStep(const QVFace& face, McPocketBottomEdge& edge) {
    if (!IsNarrowFilletStep(face, edge))
        return;
    QVCoEdge r;
    m_context.FindOppositeCoEdgeAcrossBlends(edge.topCoEdge, r, 1, 0, 0, 0);
    if (r.IsNull())
        return;
    const QVFace beyond = r.GetAdjacentFace();
    const QVUnitVector nf = beyond.IsNull() ? QVUnitVector() : m_context.GetCachedPlaneNormal(beyond);
    // The small negative limit lets a face at right angles to the bottom pass despite rounding;
    // only one turned against the bottom's normal is refused.
    if (nf.len() > 0.5 && m_context.GetCachedPlaneNormal(face) % nf > -1e-8)
        edge.stepFacesUp = 1;
}

// Only a top at right angles to the bottom passes outright. For any other, the step found by
// DetectUndercutStep decides whether the scan may go on, so that method must run first.
int McBlindPocketRecognizer::CheckWallTop(McPocketBottomEdge& edge, McPocketWallScan& scan) {
    if (std::fabs(edge.topCosine) < QV_RESABS)
        return 1;
    scan.plainBottom = 0;
    scan.undercutStep = edge.stepFacesUp;
    return scan.undercutStep;
}

// Used only with partly visible features. The edge must be tiny in itself and also in proportion:
// neighbours of 25 and 30 times its length pass with a face diagonal of 400 times, but not with
// one of 250 times.
int McBlindPocketRecognizer::IsSliverEdge(const QVFace& face, const QVCoEdge& coedge) {
    if (m_settings.GetPartialVisibleFeatures() == 0)
        return 0;
    const double length = GetCoEdgeCurveLength(coedge);
    // Zero length is refused here because the length is the divisor below.
    if (!(length < 10.0 * QV_RESABS) || length <= 0.0)
        return 0;
    const QVCoEdge previous(coedge.GetPrevious());
    const QVCoEdge next = coedge.GetNext();
    const double lp = GetCoEdgeCurveLength(previous);
    const double ln = GetCoEdgeCurveLength(next);
    const QVBox box = face.GetBox();
    const double diagonal = (box.high() - box.low()).len();
    return lp / length > 20.0 && ln / length > 20.0 && diagonal / length > 300.0 ? 1 : 0;
}

// Keeps the smallest height of a top coedge's middle over the bottom. Only the part along the
// normal counts: a point 5 up and 2 aside from its nearest face point gives 5.
void McBlindPocketRecognizer::UpdateWallDistance(const QVFace& face, McPocketBottomEdge& edge,
                                                 int throughSlot, McPocketWallScan& scan) {
    if (throughSlot == 0 || edge.topCoEdge.IsNull())
        return;
    const QVUnitVector n = m_context.GetCachedPlaneNormal(face);
    const QVPosition m = edge.topCoEdge.GetMidPos();
    const QVPosition p = NearestOnFace(face, m);
    const double d = std::fabs(n % (m - p));
    if (d < scan.minWallDistance)
        scan.minWallDistance = d;
}

// Compares directions only while firstTop is 1. After the first mismatch topFacesParallel stays 0
// for the rest of the scan, and later edges are just recorded.
int McBlindPocketRecognizer::CheckTopFace(const QVFace& face, int& firstTop, McPocketBottomEdge& edge,
                                          McPocketWallScan& scan) {
    const QVFace top = edge.topCoEdge.GetFace();
    if (firstTop == 1) {
        const QVUnitVector nt = top.IsNull() ? QVUnitVector() : m_context.GetCachedPlaneNormal(top);
        const QVUnitVector n = m_context.GetCachedPlaneNormal(face);
        if (m_settings.GetCAxisFeatures() != 0 && nt.len() < 0.5 && n.len() < 0.5 && !top.IsNull()) {
            int typeTop = 7;
            int typeBottom = 7;
            int cached = 0;
            top.GetSimplifiedSurfaceType(typeTop, cached);
            face.GetSimplifiedSurfaceType(typeBottom, cached);
            if (typeTop == 1 && typeBottom == 1) {
                QVPosition origin;
                double radius = 0.0;
                double half = 0.0;
                QVUnitVector axisTop;
                QVUnitVector axisBottom;
                top.GetConeParams(origin, radius, half, axisTop);
                face.GetConeParams(origin, radius, half, axisBottom);
                // Opposite axes count as parallel, so (0,0,1) and (0,0,-1) pass. Axes such as
                // (1,0,0) and (0,0,1) end the scan before this edge is entered in the top-face
                // maps.
                if (!(QVVector(axisTop) == QVVector(axisBottom)) &&
                    !(QVVector(axisTop) == -QVVector(axisBottom))) {
                    scan.plainBottom = 0;
                    scan.undercutStep = 0;
                    return 0;
                }
                scan.topFacesParallel = 1;
                scan.parallelCurvedAxes = 1;
            }
        }
        if (QVVector(nt) == QVVector(n)) {
            scan.topFacesParallel = 1;
        } else {
            firstTop = 0;
            scan.topFacesParallel = 0;
        }
    }
    const int bottomEdge = edge.bottomCoEdge.GetEdge().GetTag();
    if (!top.IsNull())
        scan.topFaces.AddUnique(top.GetTag());
    scan.edgeTopFaces.SetAt(bottomEdge, top.GetTag());
    // Stores the flag as it stands at this edge, so edges before a mismatch keep 1 while those
    // after it get 0.
    scan.edgeTopFlags.emplace_back(bottomEdge, scan.topFacesParallel);
    return 1;
}
