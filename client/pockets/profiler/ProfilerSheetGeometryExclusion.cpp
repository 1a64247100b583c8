// The questions that keep a pocket's sheet off the cluster's bottom sheet (a degenerate corner
// edge, a convex floor shared with an island, a floor covered by a lower pocket) and the one that
// decides whether a pocket is swept rather than moved there. They only read.
#include <cmath>
#include <optional>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/profiler/ProfilerSheetGeometry.h"

namespace {

// Stops at the first element of a that b also holds, so an empty a gives false. The order of the
// arguments changes only which list is walked and which is searched.
bool IntersectsAny(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i)
        if (b.Find(a[i]))
            return true;
    return false;
}

// A missing pocket and a sheet tag of 0 both give a null face, so callers need a single IsNull
// test before they ask for the plane.
QVFace SheetFace(QVMcPocketFeature* pocket) {
    return pocket && pocket->GetSheetBodyTag() != 0 ? QVBody(pocket->GetSheetBodyTag()).GetFirstFace() : QVFace();
}

// Inside the face, its boundary excluded.
bool Inside(const QVFace& face, const QVPosition& p) { return IsPointOnFace(face, p, 1) == 1; }

// The face's nearest point to p lies inside the face, its boundary excluded.
bool ClosestInside(const QVFace& face, const QVPosition& p) { return face.IsClosestPointInside(p).GetValue() == 1; }

} // namespace

// One edge of the eighth list shorter than QV_RESABS is enough for 1. An empty list gives 0.
int HasShortCornerEdge(QVMcPocketFeature* pocket) {
    if (!pocket)
        return 0;
    AQVList<int>& edges = pocket->GetEdgeList8();
    for (int i = 0; i < edges.GetCount(); ++i)
        if (QVEdge(edges[i]).GetLength() < QV_RESABS)
            return 1;
    return 0;
}

// Only kind 1 can answer 1. A pocket whose GetHasDepth is 1 does so without any geometry being
// read; otherwise every coedge on the outer loops of its floor faces has to be convex. Inner loops
// are not collected, so edges around a hole in the floor have no say.
int HasConvexFloorBoundary(QVMcPocketFeature* pocket) {
    if (!pocket || pocket->GetKind() != 1)
        return 0;
    if (pocket->GetHasDepth() == 1)
        return 1;
    QVTagList coedges;
    const AQVList<int>& floors = pocket->GetFaceList4();
    for (int i = 0; i < floors.GetCount(); ++i) {
        QVTagList loop;
        QVFace(floors[i]).GetOuterLoop().GetCoEdges(loop);
        for (int k = 0; k < loop.num_entry(); ++k)
            if (!coedges.find(loop[k]))
                coedges.push(loop[k]);
    }
    // The count is tested first so that floors without any outer coedge give 0 instead of leaving
    // the question to an empty list.
    return coedges.num_entry() > 0 && GeomUtil().AllCoEdgesConvex(coedges) ? 1 : 0;
}

// Another pocket counts when it is of kind 4, has a floor face in common with this one, and has a
// face of its fifth or sixth list among the published ones.
int SharesFloorWithKind4Pocket(QVMcPocketFeature* pocket, const AQVList<QVMcPocketFeature*>& pockets,
                               const AQVList<int>& published) {
    if (!pocket || pockets.GetCount() == 0)
        return 0;
    // The floor boundary's convexity is measured along every floor coedge: it is asked only once a
    // kind-4 pocket shares the floor.
    const AQVList<int>& floors = pocket->GetFaceList4();
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* other = pockets[i];
        if (!other || other == pocket || other->GetKind() != 4)
            continue;
        AQVList<int> bounding;
        other->AppendFaceLists5And6(bounding);
        // The first such pocket settles the answer. HasConvexFloorBoundary depends on this pocket
        // alone, so going on to further pockets could not change it.
        if (IntersectsAny(floors, other->GetFaceList4()) && IntersectsAny(published, bounding))
            return HasConvexFloorBoundary(pocket);
    }
    return 0;
}

// Null for other kinds and for a pocket with no floor face or several. IsFloorCoveredByLowerPocket
// therefore leaves such pockets out on both sides of its comparison.
QVFace GetSingleFloorFace(QVMcPocketFeature* pocket) {
    if (!pocket || pocket->GetKind() != 1 || pocket->GetFaceList4().GetCount() != 1)
        return QVFace();
    return QVFace(pocket->GetFaceList4()[0]);
}

int ShareWallFaces(QVMcPocketFeature* a, QVMcPocketFeature* b) {
    if (!a || !b)
        return 0;
    return IntersectsAny(b->GetFaceList9(), a->GetFaceList9()) ? 1 : 0;
}

// Tells whether b's sheet plane lies against a's axis as seen from a's sheet. Both sheets need a
// planar first face and a needs an axis of non-zero length, otherwise the answer is 0. The
// direction is a's alone, so swapping the arguments also changes the axis used.
int IsSheetBelow(QVMcPocketFeature* a, QVMcPocketFeature* b) {
    const QVFace fa = SheetFace(a);
    const QVFace fb = SheetFace(b);
    QVPosition pa;
    QVPosition pb;
    QVUnitVector na;
    QVUnitVector nb;
    if (fa.IsNull() || fb.IsNull() || !GetPlanarFaceParams(fa, pa, na) || !GetPlanarFaceParams(fb, pb, nb))
        return 0;
    const QVVector axisVector = a->GetAxis();
    if (axisVector.len() <= 0.0)
        return 0;
    const QVVector axis = axisVector / axisVector.len();
    // Drops the sideways part of the way from pa to pb. With axis (0,0,1), pa at height 10 and pb
    // at height 4 the offset is (0,0,-6), its direction against the axis is -1 and the result is
    // 1. At height 12 it is +1 and the result is 0; at equal heights the length test below returns
    // 0 before the division.
    const QVPosition onLine = pa + ((pb - pa) % axis) * axis;
    const QVVector offset = onLine - pa;
    if (offset.len() <= 0.0)
        return 0;
    return (offset / offset.len()) % axis < -QV_RESABS ? 1 : 0;
}

// Looks for two axes along which both boxes overlap by more than a point. For a = [0,10] x [0,10]
// x [5,5] and b = [6,20] x [2,8] x [0,0] only the x-y pair passes: x becomes [6,10], y becomes
// [2,8], the diagonal is about 7.2 and the result is 1. The z range stays empty for
// FillFirstEmptyRange. The box is written even when the result is 0.
int GetBoxOverlapRanges(const QVBox& a, const QVBox& b, QVBox& out) {
    const QVInterval ranges[2][3] = {{a.x_range(), a.y_range(), a.z_range()}, {b.x_range(), b.y_range(), b.z_range()}};
    QVInterval found[3] = {QVInterval(), QVInterval(), QVInterval()};
    int result = 0;
    const int pairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& pair : pairs) {
        const int i = pair[0];
        const int k = pair[1];
        if (!(ranges[0][i] && ranges[1][i]) || !(ranges[0][k] && ranges[1][k]))
            continue;
        const QVInterval first = ranges[0][i] & ranges[1][i];
        const QVInterval second = ranges[0][k] & ranges[1][k];
        if (first.scalar() || second.scalar())
            continue;
        found[i] = first;
        found[k] = second;
        if (std::sqrt(first.length() * first.length() + second.length() * second.length()) > QV_RESABS)
            result = 1;
    }
    out = QVBox(found[0], found[1], found[2]);
    return result;
}

// Fills one range at most. After GetBoxOverlapRanges has returned 1 two ranges are already set, so
// this completes the box.
void FillFirstEmptyRange(const QVBox& source, QVBox& target) {
    if (target.x_range().empty())
        target.x_setrange(source.x_range());
    else if (target.y_range().empty())
        target.y_setrange(source.y_range());
    else if (target.z_range().empty())
        target.z_setrange(source.z_range());
}

// Walks sample points along the coedge, steps from each a little into face a, and returns 1 once
// such a point is inside a and its nearest point on b is inside b. Face a has to be planar,
// because its normal gives the direction of the step.
int CoEdgeSamplesOverlap(const QVCoEdge& coedge, const QVBox& overlap, const QVFace& a, const QVFace& b) {
    if (coedge.IsNull() || a.IsNull() || b.IsNull())
        return 0;
    constexpr double kSharp = 2.0943951023931957;
    int first = 0;
    int last = 20;
    double angle = 0.0;
    // A sharp turn at the start drops samples 1 to 8, one at the end drops 12 to 18; with both
    // only 9, 10 and 11 remain. If the angle cannot be found, that side keeps its full reach.
    if (CoEdgePrevious(coedge).GetEndTangent().angle(coedge.GetStartTangent(), angle) && angle > kSharp)
        first = 9;
    if (coedge.GetEndTangent().angle(coedge.GetNext().GetStartTangent(), angle) && angle > kSharp)
        last = 11;
    QVPosition planePoint;
    QVUnitVector normal;
    if (!GetPlanarFaceParams(a, planePoint, normal))
        return 0;
    const QVCurve curve = coedge.GetCurve();
    const MILResult<QVPosition> s = coedge.MILCoEdge::GetStartPos();
    const MILResult<QVPosition> e = coedge.MILCoEdge::GetEndPos();
    QVInterval range;
    if (curve.IsNull() || !s.IsOk() || !e.IsOk())
        return 0;
    const QVPosition start = s.Value();
    const QVPosition end = e.Value();
    if (!GetCurveInterval(curve, range, &start, &end))
        return 0;
    const double t0 = range.low();
    const double t1 = range.high();
    // The tangent along the coedge.
    const double sense = ((EvalCurveAt(curve, t1) - EvalCurveAt(curve, t0)) % (end - start)) < 0.0 ? -1.0 : 1.0;
    const QVPosition centre = overlap.mid();
    for (int i = 1; i <= 18; ++i) {
        if (i < first || i > last)
            continue;
        // Dividing by 19 keeps the samples off the ends of the range: i = 1 lies at 1/19 and i =
        // 18 at 18/19.
        const double t = t0 + i * (t1 - t0) / 19.0;
        QVUnitVector tangent;
        const QVPosition sample = EvalCurveAt(curve, t, &tangent);
        if (!(overlap >> sample) || (sample - centre).len() < QV_RESABS)
            continue;
        // The cross product lies in the plane of a, square to the edge. With normal (0,0,1) and
        // tangent (1,0,0) it is (0,1,0), the left side of the coedge. Without sense, a curve
        // running against its coedge would send the step to the other side.
        const QVVector w = normal * (sense * QVVector(tangent.x(), tangent.y(), tangent.z()));
        if (w.len() <= 0.0)
            continue;
        const QVPosition r = sample + (10.0 * 1e-8) * (w / w.len());
        // The sample itself is on the boundary, which Inside excludes, hence the step of 1e-7.
        // Face b is asked by nearest point because it may lie at another level than r.
        if (Inside(a, r) && ClosestInside(b, r))
            return 1;
    }
    return 0;
}

// Only the edges of the face with fewer edges are sampled, those of p on a tie; that face becomes
// a and must be planar.
int FacesOverlapAlongEdges(const QVFace& p, const QVFace& q, const QVBox& overlap) {
    if (p.IsNull() || q.IsNull())
        return 0;
    QVTagList pe;
    QVTagList qe;
    GetFaceEdges(p, pe);
    GetFaceEdges(q, qe);
    const bool pFirst = pe.num_entry() <= qe.num_entry();
    const QVFace a = pFirst ? p : q;
    const QVFace b = pFirst ? q : p;
    const QVTagList& edges = pFirst ? pe : qe;
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        const MILResult<QVBox> edgeBox = edge.GetBox();
        if (!edgeBox.IsOk() || !(edgeBox.Value() && overlap))
            continue;
        QVCoEdge c = GetEdgeFirstCoEdge(edge);
        if (c.IsNull())
            continue;
        // The first coedge may run on a neighbouring face. Its partner is taken then, since the
        // direction of the coedge decides to which side the samples are moved.
        if (c.GetFace().GetTag() != a.GetTag() && c.GetFace().GetTag() != b.GetTag())
            c = GetPartnerCoEdge(c);
        if (CoEdgeSamplesOverlap(c, overlap, a, b))
            return 1;
    }
    return 0;
}

// Tests each other kind-1 pocket from cheap to costly: shared walls and level, then boxes, then
// one projected point, and edge sampling last. The first pocket that passes them all gives 1.
int IsFloorCoveredByLowerPocket(QVMcPocketFeature* pocket, const AQVList<QVMcPocketFeature*>& pockets) {
    if (!pocket || pocket->GetKind() != 1 || pockets.GetCount() == 0)
        return 0;
    const QVFace q = GetSingleFloorFace(pocket);
    if (q.IsNull() || pocket->GetSheetBodyTag() == 0)
        return 0;
    const QVBody sheet(pocket->GetSheetBodyTag());
    // The sheet's box is found when a lower pocket first gets past the cheap tests, most never do.
    std::optional<QVBox> sheetBox;
    const int qEdges = GetFaceNumEdges(q);
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* other = pockets[i];
        if (!other || other == pocket || other->GetKind() != 1)
            continue;
        const QVFace p = GetSingleFloorFace(other);
        if (p.IsNull())
            continue;
        if (ShareWallFaces(pocket, other) || !IsSheetBelow(pocket, other))
            continue;
        if (!sheetBox)
            sheetBox = sheet.GetBox();
        const QVBox floorBox = p.GetBox();
        QVBox overlap;
        if (!GetBoxOverlapRanges(*sheetBox, floorBox, overlap))
            continue;
        // Follows the choice made in FacesOverlapAlongEdges: with 6 edges on q and 4 on p, p's
        // edges are sampled and p's box supplies the missing range; on a tie it is q's side.
        // Samples outside the overlap are dropped, so the range has to come from the side being
        // sampled.
        FillFirstEmptyRange(qEdges > GetFaceNumEdges(p) ? floorBox : *sheetBox, overlap);
        if (!ClosestInside(sheet.GetFirstFace(), overlap.mid()))
            continue;
        if (FacesOverlapAlongEdges(q, p, overlap))
            return 1;
    }
    return 0;
}

// An entry with value 0 stands for a swept pocket; entries with another value are passed over even
// when they share walls.
int TouchesSweptPocket(QVMcPocketFeature* pocket, AQVOrderedMap<QVMcPocketFeature*, int>& imprinted) {
    if (!pocket)
        return 0;
    AQVOrderedMap<QVMcPocketFeature*, int>::POSITION pos = imprinted.GetStartPosition();
    while (pos) {
        QVMcPocketFeature* other = nullptr;
        int moved = 0;
        imprinted.GetNextAssoc(pos, other, moved);
        if (moved == 0 && ShareWallFaces(pocket, other))
            return 1;
    }
    return 0;
}
