// Strategy 1 of blend-face removal: edge fillets whose spring edges are straight. The blend face is
// split along the sharp edge where the two support planes meet, between the corners of its end
// coedges, and each half gets the plane of its support; the driver's redundant-topology removal
// then merges the halves into the supports.
#include "Chamfil/Recognise/CflFilletRemover.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "Chamfil/Recognise/CflCoEdgeNormals.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVVertex.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"

namespace {

int StraightNext(int coedge) {
    return QVCoEdge(coedge).MILCoEdge::GetNext().GetTag();
}

// The radius class of a fillet's geometry: 1 when a radius is negative, else 2.
int StraightRadiusClass(const CflGeom* geom) {
    if (!geom)
        return 2;
    return geom->GetAngleType() == 1 ? 1 : 2;
}

// The coedge of the edge that lies in the list: its first coedge, else that one's partner; 0 when
// neither does.
int StraightCoEdgeIn(int edge, const AQVList<int>& coedges) {
    const QVCoEdge first(QVEdge(edge).MILEdge::GetFirstCoEdge().GetTag());
    if (first.IsNull())
        return 0;
    if (coedges.Find(first.GetTag()))
        return first.GetTag();
    const int partner = first.GetPartner().GetTag();
    return coedges.Find(partner) ? partner : 0;
}

// The edge's first coedge, or its partner when the first is not in the list.
QVCoEdge StraightLoopCoEdgeOf(const QVEdge& edge, const AQVList<int>& loop) {
    QVCoEdge first(edge.MILEdge::GetFirstCoEdge().GetTag());
    if (first.IsNull())
        return first;
    if (!loop.Find(first.GetTag()))
        first = QVCoEdge(first.GetPartner().GetTag());
    return first;
}

// The edge gets the line from `from` to `to` in its own sense (useResolution as for
// QVGeomAttacher::AttachCurve). 0 when the points give no line or the line cannot be put on.
int StraightPutLine(const QVEdge& edge, const QVPosition& from, const QVPosition& to, int useResolution = 1) {
    QVModelOps ops;
    QVCurve line = ops.CreateLine(from, to);
    if (line.IsNull())
        return 0;
    return QVGeomAttacher().AttachCurve(edge, line, 1, useResolution);
}

// The edges the replacement changed get their curves repaired, then the faulty faces around the
// half of the blend face split off.
void StraightRepairAround(CflFilletRemover& remover, const AQVList<int>& changed, const QVFace& half) {
    remover.RepairEdgeCurves(changed);
    QVTagList around;
    GetAdjacentFacesByLoop(half, around, nullptr, nullptr);
    remover.RepairFaultyFaces(around);
}

// 1 when `a` and `b` are both end points of the coedge from `start` to `end` and the coedge does not
// run from `a` to `b`: the order flag of an edge made between the two points.
bool StraightRunsAgainst(const QVPosition& start, const QVPosition& end, const QVPosition& a, const QVPosition& b) {
    const bool both = (a == start || a == end) && (b == start || b == end);
    return both && !(start == a && end == b);
}

// 1 when the coedge is a line, circle or ellipse.
bool StraightPlainCurveKind(const QVCoEdge& coedge) {
    QVPosition centre;
    double radius = 0.0;
    const int kind = coedge.GetCircleParams(&centre, &radius);
    return kind == 0 || kind == 1 || kind == 2;
}

// A slit face at the partner of the end coedge when the face across is curved; a face made is added
// to madeFaces. 0 when making it failed.
int StraightSlitEnd(CflFilletRemover& remover, const QVCoEdge& end, AQVList<int>& madeFaces) {
    int ok = 0;
    const int face = remover.MakeSlitFace(end.GetPartner().GetTag(), ok);
    if (!ok)
        return 0;
    if (face != 0)
        madeFaces.AddUnique(face);
    return 1;
}

} // namespace

int CflFilletRemover::RemoveStraightEdgeBlend(CflFeature* feature, int /*body*/) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data)
        return 0;
    const int radiusClass = StraightRadiusClass(feature->GetGeom());
    const AQVList<int> side1 = data->GetSide1Edges();
    const AQVList<int> side2 = data->GetSide2Edges();
    const QVFace blendFace(data->GetBlendFaces().FirstOrZero());
    if (blendFace.IsNull() || side1.GetCount() == 0)
        return 0;
    QVCoEdge start(side1[0]);
    if (start.GetFace().GetTag() != blendFace.GetTag())
        start = QVCoEdge(start.GetPartner().GetTag());
    if (start.IsNull())
        return 0;

    QVTagList adjacent;
    GetAdjacentFacesByLoop(blendFace, adjacent, nullptr, nullptr);

    AQVList<int> loop, cross;
    int c = start.GetTag();
    for (int guard = 0; guard < 100000 && c != 0; ++guard) {
        loop.Append(c);
        if (!side1.Find(c) && !side2.Find(c))
            cross.Append(c);
        c = StraightNext(c);
        if (c == start.GetTag())
            break;
    }
    AQVList<int> ends, far, near;
    ClassifyBlendEnds(side1, side2, ends, far, near);
    cross.RemoveList(ends);
    cross.RemoveList(far);
    cross.RemoveList(near);

    AQVList<int> endEdges, madeFaces;
    int odd = 0;
    for (int i = 0; i < ends.GetCount(); ++i) {
        const QVCoEdge end(ends[i]);
        endEdges.Append(end.GetEdge().GetTag());
        const bool plain = StraightPlainCurveKind(end);
        if (!plain)
            ++odd;
        if ((plain || radiusClass == 1) && !StraightSlitEnd(*this, end, madeFaces))
            return 0;
    }
    const bool oddEnd = odd == 1;
    int result = 0;
    if (endEdges.GetCount() == 2 && far.GetCount() == 0 && near.GetCount() == 0 && !oddEnd)
        result = ReplaceBlendBetweenTwoEnds(endEdges, loop, side1, side2, blendFace, madeFaces);
    else
        result = RemoveStraightBlendWithSteppedEnd(endEdges, loop, far, near, side1, side2, blendFace);
    if (oddEnd)
        result = ReplaceBlendWithOddEnd(endEdges, loop, side1, side2, blendFace);
    if (!result)
        return 0;
    ReattachIntersectionCurves(cross);
    RepairFaultyFaces(adjacent);
    FinishCreatedFaces(madeFaces);
    return 1;
}

int CflFilletRemover::ReplaceBlendBetweenTwoEnds(const AQVList<int>& endEdges, const AQVList<int>& loop,
                                                 const AQVList<int>& side1, const AQVList<int>& side2,
                                                 const QVFace& blendFace, AQVList<int>& madeFaces) {
    if (endEdges.GetCount() != 2 || side1.GetCount() == 0 || side2.GetCount() == 0)
        return 0;
    const QVEdge x1(endEdges[0]), x2(endEdges[1]);
    if (x1.IsNull() || x2.IsNull())
        return 0;
    const QVCoEdge q1(StraightCoEdgeIn(x1.GetTag(), loop)), q2(StraightCoEdgeIn(x2.GetTag(), loop));
    if (q1.IsNull() || q2.IsNull())
        return 0;
    const QVCoEdge m(side1[0]), l(side2[0]);
    if (m.IsNull() || l.IsNull())
        return 0;
    if (madeFaces.GetCount() < 2) {
        for (const QVCoEdge* end : {&q1, &q2})
            if (!StraightSlitEnd(*this, *end, madeFaces))
                return 0;
    }
    QVPosition k1, k2;
    if (!GetCoEdgeCorner(q1.GetTag(), k1) || !GetCoEdgeCorner(q2.GetTag(), k2))
        return 0;
    QVSurface plane1, plane2;
    if (!MakeSupportPlanes(m, l, plane1, plane2, k1))
        return 0;

    const QVPosition p1 = x1.MILEdge::GetStartPos().GetValue(), r1 = x1.MILEdge::GetEndPos().GetValue();
    const QVPosition p2 = x2.MILEdge::GetStartPos().GetValue(), r2 = x2.MILEdge::GetEndPos().GetValue();
    const QVPosition u = m.MILCoEdge::GetStartPos().GetValue(), v = m.MILCoEdge::GetEndPos().GetValue();

    const QVEulerOps euler;
    MILVertex h1, h2;
    QVEdge y1, y2;
    if (!euler.SplitEdge(x1, x1.MILEdge::GetStartVertex(), h1, y1))
        return 0;
    if (!euler.SplitEdge(x2, x2.MILEdge::GetStartVertex(), h2, y2))
        return 0;

    const int order = StraightRunsAgainst(u, v, p1, p2) ? 1 : 0;

    QVEdge sharp;
    QVFace half;
    if (!SplitBlendFace(m, blendFace, half, order, h1, h2, sharp, plane1, plane2))
        return 0;

    AQVList<int> changed;
    if (!StraightenSplitEdge(x1, k1, h1, y1, p1, r1, changed))
        return 0;
    if (!StraightenSplitEdge(x2, k2, h2, y2, p2, r2, changed))
        return 0;

    if (!StraightPutLine(sharp, order ? k1 : k2, order ? k2 : k1, 0))
        return 0;
    changed.Append(sharp.GetTag());
    StraightRepairAround(*this, changed, half);
    return 1;
}

void CflFilletRemover::ClassifyBlendEnds(const AQVList<int>& side1, const AQVList<int>& side2,
                                         AQVList<int>& ends, AQVList<int>& far, AQVList<int>& near) const {
    if (side1.GetCount() == 0 || side2.GetCount() == 0)
        return;
    AQVList<int> endClass, farClass, nearClass;
    for (int walk = 0; walk < 2; ++walk) {
        const AQVList<int>& own = walk == 0 ? side1 : side2;
        const AQVList<int>& other = walk == 0 ? side2 : side1;
        AQVList<int> work;
        int p = own[0];
        // Every coedge of the loop is passed once at most, also when the other side is never met.
        int loopSize = 1;
        for (int c = StraightNext(p); c != 0 && c != own[0] && loopSize < 100000; c = StraightNext(c))
            ++loopSize;
        int q = StraightNext(p);
        for (int step = 0; step < loopSize && q != 0; ++step) {
            if (other.Find(q)) {
                AQVList<int> farthest;
                FindFarthestEndCoEdges(work, QVCoEdge(p), farthest);
                work.RemoveList(farthest);
                if (work.GetCount() > 0) {
                    farClass.AddAllUnique(farthest);
                    nearClass.AddAllUnique(work);
                } else {
                    endClass.AddAllUnique(farthest);
                }
                break;
            }
            if (own.Find(q)) {
                work.RemoveAll();
                p = q;
            } else if (q != p) {
                work.Append(q);
            }
            q = StraightNext(q);
        }
    }
    ends.AddAll(endClass);
    far.AddAll(farClass);
    near.AddAll(nearClass);
}

void CflFilletRemover::FindFarthestEndCoEdges(const AQVList<int>& coedges, const QVCoEdge& reference,
                                              AQVList<int>& farthest) const {
    if (coedges.GetCount() == 0)
        return;
    const QVPosition m0 = reference.MILCoEdge::GetMidPos().GetValue();
    // The reference is a straight spring coedge: the distance is measured along the line through
    // its ends. Its own curve would do only while it is unbounded; a bounded one (the B-curve of a
    // converted line) would stop every point beyond its ends at the same distance.
    const QVVector chord =
        reference.MILCoEdge::GetEndPos().GetValue() - reference.MILCoEdge::GetStartPos().GetValue();
    const double chordLength = chord.len();
    const MILCurve curve = reference.MILCoEdge::GetCurve().IsNull()
                               ? QVEdge(reference.GetEdge()).MILEdge::GetCurve()
                               : reference.MILCoEdge::GetCurve();
    std::vector<double> values;
    double d = 0.0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVPosition mid = QVCoEdge(coedges[i]).MILCoEdge::GetMidPos().GetValue();
        double v = 0.0;
        if (chordLength > QV_RESABS) {
            v = std::fabs((mid - m0) % (chord / chordLength));
        } else {
            QVPosition closest = mid;
            GetClosestPointOnCurve(curve, mid, closest, nullptr);
            v = (m0 - closest).len();
        }
        values.push_back(v);
        if (v > d + QV_RESABS)
            d = v;
    }
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (values[i] > d - QV_RESABS && values[i] < d + QV_RESABS)
            farthest.Append(coedges[i]);
}

namespace {

// 1 when an end point of one coedge is an end point of the other.
bool StraightCoEdgesTouch(const QVCoEdge& a, const QVCoEdge& b) {
    if (a.IsNull() || b.IsNull())
        return false;
    const QVPosition a0 = a.MILCoEdge::GetStartPos().GetValue(), a1 = a.MILCoEdge::GetEndPos().GetValue();
    const QVPosition b0 = b.MILCoEdge::GetStartPos().GetValue(), b1 = b.MILCoEdge::GetEndPos().GetValue();
    return a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1;
}

// The point of the line (p, u) nearest to the line (q, v); 0 for parallel lines.
int StraightLineLineNearestPoint(const QVPosition& p, const QVUnitVector& u, const QVPosition& q,
                                 const QVUnitVector& v, QVPosition& nearest) {
    const double b = u % v;
    const double denominator = 1.0 - b * b;
    if (std::fabs(denominator) < QV_RESABS * QV_RESABS)
        return 0;
    const QVVector w = p - q;
    const double d = u % w, e = v % w;
    const double s = (b * e - d) / denominator;
    nearest = p + u * s;
    return 1;
}

// The first edge at the vertex other than those given; null when there is none.
QVEdge StraightOtherEdgeAt(const MILVertex& vertex, int notA, int notB, int notC = 0) {
    QVTagList edges;
    QVVertex(vertex.GetTag()).GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i)
        if (edges[i] != 0 && edges[i] != notA && edges[i] != notB && edges[i] != notC)
            return QVEdge(edges[i]);
    return QVEdge();
}

// The first point where the plane meets the curve; 0 when none.
int StraightPlaneCurvePoint(const QVSurface& plane, const QVCurve& curve, QVPosition& point) {
    int count = 0;
    QVPosition* points = nullptr;
    const int met = QVGeomUtil().SurfaceCurveXn(plane, curve, count, points) && count > 0;
    if (met)
        point = points[0];
    delete[] points;
    return met ? 1 : 0;
}

// The first point where the two curves meet; 0 when they do not.
int StraightCurvesMeet(const QVCurve& a, const QVCurve& b, QVPosition& point) {
    int count = 0;
    QVPosition* points = nullptr;
    const int met = !a.IsNull() && !b.IsNull() && QVGeomUtil().CurveCurveXn(a, b, count, points) && count > 0;
    if (met)
        point = points[0];
    delete[] points;
    return met ? 1 : 0;
}

// The first point where the curves of the two edges meet; 0 when they do not. Two straight edges
// meet where their lines do, also beyond their ends: a free-form line (as on a converted body) ends
// with its edge, which a kernel line does not.
int StraightEdgesMeet(const QVEdge& a, const QVEdge& b, QVPosition& point) {
    const QVCoEdge ca(a.MILEdge::GetFirstCoEdge().GetTag()), cb(b.MILEdge::GetFirstCoEdge().GetTag());
    QVPosition centre;
    double radius = 0.0;
    if (!ca.IsNull() && !cb.IsNull() && ca.GetCircleParams(&centre, &radius) == 0 &&
        cb.GetCircleParams(&centre, &radius) == 0) {
        const QVPosition a0 = a.MILEdge::GetStartPos().GetValue(), a1 = a.MILEdge::GetEndPos().GetValue();
        const QVPosition b0 = b.MILEdge::GetStartPos().GetValue(), b1 = b.MILEdge::GetEndPos().GetValue();
        if ((a1 - a0).len() > QV_RESABS && (b1 - b0).len() > QV_RESABS) {
            const QVUnitVector da = normalise(a1 - a0), db = normalise(b1 - b0);
            QVPosition onA, onB;
            if (!StraightLineLineNearestPoint(a0, da, b0, db, onA) ||
                !StraightLineLineNearestPoint(b0, db, a0, da, onB) || (onA - onB).len() > QV_RESABS)
                return 0;
            point = onA;
            return 1;
        }
    }
    return StraightCurvesMeet(QVCurve(a.MILEdge::GetCurve().GetTag()), QVCurve(b.MILEdge::GetCurve().GetTag()),
                              point);
}

// The first point where the plane (through `on` with the unit normal) meets the edge's curve; 0
// when none. A straight edge meets it where its line does, also beyond its ends, as in
// StraightEdgesMeet.
int StraightPlaneEdgePoint(const QVSurface& plane, const QVPosition& on, const QVUnitVector& normal,
                           const QVEdge& edge, QVPosition& point) {
    const QVCoEdge first(edge.MILEdge::GetFirstCoEdge().GetTag());
    QVPosition centre;
    double radius = 0.0;
    if (!first.IsNull() && first.GetCircleParams(&centre, &radius) == 0) {
        const QVPosition a0 = edge.MILEdge::GetStartPos().GetValue(), a1 = edge.MILEdge::GetEndPos().GetValue();
        const QVVector along = a1 - a0;
        const double across = along % normal;
        if (along.len() > QV_RESABS) {
            if (std::fabs(across) < 1e-8 * along.len())
                return 0;
            point = a0 + along * (((on - a0) % normal) / across);
            return 1;
        }
    }
    return StraightPlaneCurvePoint(plane, QVCurve(edge.MILEdge::GetCurve().GetTag()), point);
}

// The point projected onto the plane through `on` with the unit normal.
QVPosition StraightOntoPlane(const QVPosition& point, const QVPosition& on, const QVUnitVector& normal) {
    return point - normal * ((point - on) % normal);
}

// 1 when the face across the coedge holds the direction at both of the coedge's ends (its normal
// there is square to the direction), so that a point of the coedge moved along the direction stays
// on that face.
bool StraightFaceAcrossHolds(const QVCoEdge& coedge, const QVUnitVector& direction) {
    const QVCoEdge across(coedge.GetPartner().GetTag());
    if (across.IsNull())
        return false;
    const QVUnitVector a = GetCoEdgeStartFaceNormal(across), b = GetCoEdgeEndFaceNormal(across);
    return std::fabs(a % direction) < 1e-8 && std::fabs(b % direction) < 1e-8 && a.len() > 0.5 &&
           b.len() > 0.5;
}

// A B-curve through the coedge's points projected onto the plane, from its start to its end point
// (the sampling stops one step short of the end; the projected end point closes the curve so that
// it reaches the end vertex). Null when it cannot be made.
QVCurve StraightProjectedSpline(const CflFilletRemover& remover, const QVCoEdge& coedge, const QVPosition& on,
                                const QVUnitVector& normal) {
    QVPosition* samples = remover.SampleCoEdgeOnPlane(coedge, on, normal);
    if (!samples)
        return QVCurve();
    QVPosition through[101];
    for (int i = 0; i < 100; ++i)
        through[i] = samples[i];
    delete[] samples;
    through[100] = StraightOntoPlane(coedge.MILCoEdge::GetEndPos().GetValue(), on, normal);
    QVModelOps ops;
    QVCurve spline = ops.CreateSplineThroughPoints(through, 101);
    if (spline.IsNull())
        return spline;
    QVCurve copy = spline.Copy();
    DeleteCurveEntity(spline);
    return copy;
}

// The face across the coedge, when its surface is a free-form one standing for a plane (as on a
// converted body), gets that plane: such a surface ends where the face ended when it was made, and
// the faces across a stepped end grow past that to take the sharp corner back. 1 when the face is
// left on a plane (or, without `apply`, would be), 0 when it is no plane or the plane could not be
// put on.
int StraightPlaneAcross(const QVCoEdge& coedge, bool apply) {
    const QVCoEdge across(coedge.GetPartner().GetTag());
    if (across.IsNull())
        return 0;
    const QVFace face = across.GetFace();
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    if (face.GetSurfaceType(type, fromCache).GetValue() != 1 || type != MIL_SURFACE_PLANE)
        return 0;
    if (!fromCache || !apply)
        return 1;
    const QVUnitVector normal = GetCoEdgeStartFaceNormal(across);
    if (normal.len() < 0.5)
        return 0;
    QVModelOps ops;
    QVSurface plane;
    if (!ops.CreatePlane(across.MILCoEdge::GetStartPos().GetValue(), normal, plane) || plane.IsNull())
        return 0;
    return QVGeomAttacher().AttachSurface(face, plane, 1);
}

// The straight edges at a vertex that was moved, other than those given, go onto the line between
// their vertices: a free-form line (as on a converted body) ends where the edge ended and would leave
// the vertex off its curve. Edges already on a kernel line keep it; the edges changed are appended.
void StraightLinesAt(const MILVertex& vertex, const AQVList<int>& skip, AQVList<int>& changed) {
    QVTagList edges;
    QVVertex(vertex.GetTag()).GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge edge(edges[i]);
        if (edge.IsNull() || skip.Find(edge.GetTag()))
            continue;
        const QVCurve curve(edge.MILEdge::GetCurve().GetTag());
        const QVCoEdge first(edge.MILEdge::GetFirstCoEdge().GetTag());
        if (curve.IsNull() || first.IsNull() || GetCurveKind(curve) == MIL_CURVE_LINE)
            continue;
        QVPosition centre;
        double radius = 0.0;
        if (first.GetCircleParams(&centre, &radius) != 0)
            continue;
        QVModelOps ops;
        QVCurve line =
            ops.CreateLine(edge.MILEdge::GetStartPos().GetValue(), edge.MILEdge::GetEndPos().GetValue());
        if (!line.IsNull() && QVGeomAttacher().AttachCurve(edge, line, 1, 1))
            changed.AddUnique(edge.GetTag());
    }
}

// The edge gets the line between the two points in its own direction: from the point at its start
// vertex. 0 as for StraightPutLine.
int StraightPutLineAlong(const QVEdge& edge, const MILVertex& atA, const QVPosition& a, const QVPosition& b) {
    return edge.MILEdge::GetStartVertex().GetTag() == atA.GetTag() ? StraightPutLine(edge, a, b)
                                                                  : StraightPutLine(edge, b, a);
}

// The plain end of a stepped blend: the first end edge, its coedge in the blend loop and that
// coedge's corner point. 0 when the edge or the coedge is missing or the coedge has no corner.
int StraightPlainEndCorner(const CflFilletRemover& remover, const AQVList<int>& endEdges, const AQVList<int>& loop,
                           QVEdge& edge, QVCoEdge& coedge, QVPosition& corner) {
    edge = QVEdge(endEdges[0]);
    if (edge.IsNull())
        return 0;
    coedge = StraightLoopCoEdgeOf(edge, loop);
    if (coedge.IsNull())
        return 0;
    return remover.GetCoEdgeCorner(coedge.GetTag(), corner);
}

// The two support planes at a stepped end whose far coedge P meets a spring coedge at R: the far
// side's plane through R with the normal of P's face there, and the other side's plane through the
// start of that side's first spring coedge F with the normal of F's face there.
struct StraightStepPlanes {
    int side = 0;             // the spring list whose coedge P meets: 1 or 2, 0 for neither
    int code = 0;             // 1: P follows that spring coedge in the loop, 2: P precedes it
    MILVertex farP, farQ;     // the far vertices of P and of the near coedge Q
    QVPosition shared;        // R
    QVUnitVector normal;      // the normal at R
    QVSurface plane;          // the far side's plane
    QVCoEdge other;           // F
    QVPosition otherStart;    // F's start point
    QVUnitVector otherNormal; // the normal at F's start point
    QVSurface otherPlane;     // the other side's plane
};

// The side where P meets a spring coedge, side 1 tried first; 0 when P meets none.
int StraightStepSide(const CflFilletRemover& remover, const QVCoEdge& p, const QVCoEdge& q,
                     const AQVList<int>& side1, const AQVList<int>& side2, StraightStepPlanes& step) {
    if (remover.FindSpringNeighbour(p, q, side1, step.farP, step.farQ, step.shared, step.code))
        step.side = 1;
    else if (remover.FindSpringNeighbour(p, q, side2, step.farP, step.farQ, step.shared, step.code))
        step.side = 2;
    return step.side;
}

// The two planes, once the side is found (the results of making them are not looked at); 0 when F
// is null, the far side's plane made already.
int StraightMakeStepPlanes(const QVCoEdge& p, const AQVList<int>& side1, const AQVList<int>& side2,
                           StraightStepPlanes& step) {
    step.normal = step.code == 1 ? GetCoEdgeStartFaceNormal(p) : GetCoEdgeEndFaceNormal(p);
    QVModelOps ops;
    ops.CreatePlane(step.shared, step.normal, step.plane);
    step.other = QVCoEdge(step.side == 1 ? side2[0] : side1[0]);
    if (step.other.IsNull())
        return 0;
    step.otherStart = step.other.MILCoEdge::GetStartPos().GetValue();
    step.otherNormal = GetCoEdgeStartFaceNormal(step.other);
    ops.CreatePlane(step.otherStart, step.otherNormal, step.otherPlane);
    return 1;
}

} // namespace

int CflFilletRemover::RemoveStraightBlendWithSteppedEnd(const AQVList<int>& endEdges,
                                                        const AQVList<int>& loop, const AQVList<int>& far,
                                                        const AQVList<int>& near, const AQVList<int>& side1,
                                                        const AQVList<int>& side2, const QVFace& blendFace) {
    if (far.GetCount() == 0 || near.GetCount() == 0 || side1.GetCount() == 0 || side2.GetCount() == 0 ||
        endEdges.GetCount() != 1)
        return 0;
    const QVCoEdge u(far[0]);
    QVCoEdge w(near[0]);
    if (near.GetCount() > 1 && !StraightCoEdgesTouch(u, w))
        w = QVCoEdge(near[1]);
    const QVCoEdge s1(side1[0]), s2(side2[0]);
    if (!StraightCoEdgesTouch(s1, w) && !StraightCoEdgesTouch(s2, w))
        return ReplaceBlendWithProjectedEdge(endEdges, loop, u, w, side1, side2, blendFace);

    StraightStepPlanes step;
    if (!StraightStepSide(*this, u, w, side1, side2, step))
        return ReplaceBlendAtJunctionCorner(endEdges, loop, far, near, side1, side2, blendFace);
    if (!StraightMakeStepPlanes(u, side1, side2, step))
        return 0;
    const int side = step.side;
    const MILVertex &farU = step.farP, &farS = step.farQ;
    const QVPosition& x = step.shared;
    const QVUnitVector t = step.code == 1 ? u.GetStartTangent() : QVUnitVector(-u.GetEndTangent());
    const QVUnitVector &n = step.normal, &nz = step.otherNormal;
    const QVSurface &y = step.plane, &z = step.otherPlane;
    const QVCoEdge& o = step.other;

    const int uEdgeTag = u.GetEdge().GetTag(), wEdgeTag = w.GetEdge().GetTag();
    const QVEdge eU = StraightOtherEdgeAt(farU, uEdgeTag, wEdgeTag);
    if (eU.IsNull())
        return 0;
    const QVEdge eS = StraightOtherEdgeAt(farS, wEdgeTag, o.GetEdge().GetTag());
    if (eS.IsNull())
        return 0;
    const QVPosition ps = farS.GetPoint().GetValue();

    // Branch B when the edges leaving the step meet behind the far coedge's side plane. Straight
    // edges are taken as their lines (a converted body's free-form lines end with their edges).
    QVPosition rc, rd;
    bool branchB = false;
    {
        QVPosition met;
        if (StraightEdgesMeet(eU, eS, met) && ((met - x) % n) < -QV_RESABS) {
            branchB = true;
            rd = met;
            rc = PointAlongToPlane(nz, ps, x, t);
        }
    }
    if (!branchB && (!StraightPlaneEdgePoint(y, x, n, eU, rc) || !StraightPlaneEdgePoint(y, x, n, eS, rd)))
        return 0;
    // The faces across the step grow to the sharp corner: on a converted body they get their planes.
    (void)StraightPlaneAcross(u, true);
    (void)StraightPlaneAcross(w, true);

    const QVEulerOps euler;
    const QVEdge uEdge(uEdgeTag), wEdge(wEdgeTag);
    MILVertex mv;
    QVEdge nn;
    if (!euler.SplitEdge(branchB ? uEdge : wEdge, farU, mv, nn))
        return 0;

    const QVEdge e(endEdges[0]);
    const QVCoEdge f = StraightLoopCoEdgeOf(e, loop);
    if (e.IsNull() || f.IsNull())
        return 0;
    QVPosition k;
    if (!StraightLineLineNearestPoint(f.MILCoEdge::GetEndPos().GetValue(), QVUnitVector(-f.GetEndTangent()),
                                      f.MILCoEdge::GetStartPos().GetValue(), f.GetStartTangent(), k))
        return 0;
    const QVPosition ea = e.MILEdge::GetStartPos().GetValue(), eb = e.MILEdge::GetEndPos().GetValue();
    MILVertex wv;
    QVEdge l;
    if (!euler.SplitEdge(e, e.MILEdge::GetStartVertex(), wv, l))
        return 0;

    const QVCoEdge p3(side == 1 ? side1[0] : side2[0]);
    QVEdge oe;
    QVFace half;
    if (!SplitBlendFace(p3, blendFace, half, 1, wv, mv, oe, y, z))
        return 0;
    AQVList<int> changed;
    if (!StraightenSplitEdge(e, k, wv, l, ea, eb, changed))
        return 0;

    const QVGeomAttacher attacher;
    if (!branchB) {
        (void)attacher.AttachPoint(mv, rd);
        StraightPutLine(nn, rd, ps);
        (void)attacher.AttachPoint(farU, rc);
        StraightPutLine(uEdge, x, rc);
        StraightPutLine(wEdge, rc, rd);
        StraightPutLine(oe, rd, k);
    } else {
        (void)attacher.AttachPoint(mv, rc);
        StraightPutLine(nn, x, rc);
        (void)attacher.AttachPoint(farU, rd);
        StraightPutLine(uEdge, rc, rd);
        StraightPutLine(wEdge, rd, ps);
        StraightPutLine(oe, rc, k);
    }
    changed.Append(nn.GetTag());
    changed.Append(uEdgeTag);
    changed.Append(wEdgeTag);
    changed.Append(oe.GetTag());
    {
        AQVList<int> skip;
        skip.AddAll(changed);
        StraightLinesAt(farU, skip, changed);
        StraightLinesAt(mv, skip, changed);
    }
    RepairEdgeCurves(changed);
    return 1;
}

namespace {

// The near coedge met next to a spring coedge of the list: the second near coedge when it is, else
// the first; 0 when neither.
int StraightJunctionNearCoEdge(const CflFilletRemover& remover, const AQVList<int>& near,
                               const AQVList<int>& springs, MILVertex& shared, int& side) {
    if (near.GetCount() > 1 && remover.FindSpringJunctionVertex(QVCoEdge(near[1]), springs, shared, side))
        return near[1];
    if (remover.FindSpringJunctionVertex(QVCoEdge(near[0]), springs, shared, side))
        return near[0];
    return 0;
}

// When the face (a tag) is one of the two halves of the split blend face, that half gets the
// surface `own` and the face made next to it `other`: 0 when either cannot be put on. 1 also when
// the face is neither half (nothing is put on).
int StraightSurfacesOnHalf(int face, const QVFace& blendFace, const QVFace& newFace, const QVSurface& own,
                           const QVFace& made, const QVSurface& other) {
    if (face != blendFace.GetTag() && face != newFace.GetTag())
        return 1;
    const QVGeomAttacher attacher;
    if (!attacher.AttachSurface(face == blendFace.GetTag() ? blendFace : newFace, own, 1))
        return 0;
    return attacher.AttachSurface(made, other, 1) ? 1 : 0;
}

} // namespace

int CflFilletRemover::ReplaceBlendAtJunctionCorner(const AQVList<int>& endEdges, const AQVList<int>& loop,
                                                   const AQVList<int>& far, const AQVList<int>& near,
                                                   const AQVList<int>& side1, const AQVList<int>& side2,
                                                   const QVFace& blendFace) {
    if (far.GetCount() == 0 || near.GetCount() < 2 || side1.GetCount() == 0 || side2.GetCount() == 0 ||
        endEdges.GetCount() == 0)
        return 0;
    MILVertex j1, j2;
    int c1 = 0, c2 = 0;
    const QVCoEdge w(StraightJunctionNearCoEdge(*this, near, side1, j1, c1));
    if (w.IsNull())
        return 0;
    const QVCoEdge v(StraightJunctionNearCoEdge(*this, near, side2, j2, c2));
    if (v.IsNull())
        return 0;
    const QVCoEdge u(side1[0]), t(side2[0]);
    if (u.IsNull() || t.IsNull())
        return 0;
    QVEdge e;
    QVCoEdge m;
    QVPosition k0;
    if (!StraightPlainEndCorner(*this, endEdges, loop, e, m, k0))
        return 0;
    const QVCoEdge l(far[0]);
    const QVEdge h(l.GetEdge().GetTag());
    if (l.IsNull() || h.IsNull())
        return 0;

    // The corner of the far edge: where the edges leaving its two vertices meet.
    const int wEdgeTag = w.GetEdge().GetTag(), vEdgeTag = v.GetEdge().GetTag();
    QVEdge leaving[2];
    const MILVertex hEnds[2] = {h.MILEdge::GetStartVertex(), h.MILEdge::GetEndVertex()};
    for (int i = 0; i < 2; ++i) {
        leaving[i] = StraightOtherEdgeAt(hEnds[i], h.GetTag(), wEdgeTag, vEdgeTag);
        if (leaving[i].IsNull())
            return 0;
    }
    QVPosition k1;
    if (!StraightEdgesMeet(leaving[0], leaving[1], k1) &&
        !GetCoEdgeCorner(l.GetTag(), k1))
        return 0;
    const bool uTouchesM = StraightCoEdgesTouch(u, m);
    const QVPosition ke = uTouchesM ? k0 : k1, kh = uTouchesM ? k1 : k0;

    QVSurface pu, pt;
    if (!MakeSupportPlanes(u, t, pu, pt, k0))
        return 0;
    QVModelOps ops;
    QVSurface qu, qw;
    {
        const QVPosition us = u.MILCoEdge::GetStartPos().GetValue(), ue = u.MILCoEdge::GetEndPos().GetValue();
        const QVPosition ts = t.MILCoEdge::GetStartPos().GetValue();
        ops.CreatePlane(us, QVUnitVector((us - ts) * (ue - ts)), qu);
        const QVPosition ws = w.MILCoEdge::GetStartPos().GetValue(), we = w.MILCoEdge::GetEndPos().GetValue();
        const QVPosition vs = v.MILCoEdge::GetStartPos().GetValue();
        ops.CreatePlane(ws, QVUnitVector((ws - vs) * (we - vs)), qw);
    }

    // The junction point: where the edges leaving J1 and J2 meet, else where the J1 edge crosses PU.
    const QVEdge atJ1 = StraightOtherEdgeAt(j1, u.GetEdge().GetTag(), wEdgeTag);
    const QVEdge atJ2 = StraightOtherEdgeAt(j2, t.GetEdge().GetTag(), vEdgeTag);
    if (atJ1.IsNull() || atJ2.IsNull())
        return 0;
    const QVCurve j1Curve(atJ1.MILEdge::GetCurve().GetTag()), j2Curve(atJ2.MILEdge::GetCurve().GetTag());
    QVPosition k2;
    if (!StraightEdgesMeet(atJ1, atJ2, k2) && !StraightPlaneCurvePoint(pu, j1Curve, k2))
        return 0;
    QVSurface rw, rv;
    if (!MakeSupportPlanes(w, v, rw, rv, k2))
        return 0;

    const int order = c1 == 2 && c2 == 1 ? 1 : 0;
    QVFace nFace;
    QVEdge g;
    if (!SplitBlendFace(u, blendFace, nFace, order, j2, j1, g, qu, qw))
        return 0;
    const QVPosition j1Point = j1.GetPoint().GetValue(), j2Point = j2.GetPoint().GetValue();
    const QVGeomAttacher attacher;
    if (!StraightPutLine(g, order ? j2Point : j1Point, order ? j1Point : j2Point))
        return 0;
    const QVPosition es = e.MILEdge::GetStartPos().GetValue(), ee = e.MILEdge::GetEndPos().GetValue();
    const QVPosition hs = h.MILEdge::GetStartPos().GetValue(), he = h.MILEdge::GetEndPos().GetValue();
    const QVPosition gs = g.MILEdge::GetStartPos().GetValue(), ge = g.MILEdge::GetEndPos().GetValue();
    const QVEulerOps euler;
    MILVertex ve, vh, vg;
    QVEdge e2, h2, g2;
    if (!euler.SplitEdge(e, e.MILEdge::GetStartVertex(), ve, e2) ||
        !euler.SplitEdge(h, h.MILEdge::GetStartVertex(), vh, h2) ||
        !euler.SplitEdge(g, g.MILEdge::GetStartVertex(), vg, g2))
        return 0;

    const bool wForward =
        !StraightRunsAgainst(w.MILCoEdge::GetStartPos().GetValue(), w.MILCoEdge::GetEndPos().GetValue(), gs, hs);
    QVEdge d1;
    QVFace z;
    if (!euler.MakeEdgeFace(w.GetLoop(), wForward ? vh : vg, wForward ? vg : vh, d1, z))
        return 0;
    const bool uForward =
        !StraightRunsAgainst(u.MILCoEdge::GetStartPos().GetValue(), u.MILCoEdge::GetEndPos().GetValue(), es, gs);
    QVEdge d2;
    QVFace y;
    if (!euler.MakeEdgeFace(u.GetLoop(), uForward ? vg : ve, uForward ? ve : vg, d2, y))
        return 0;
    QVCurve d2Line = uForward ? ops.CreateLine(k2, ke) : ops.CreateLine(ke, k2);

    AQVList<int> changed;
    if (!StraightenSplitEdge(e, ke, ve, e2, es, ee, changed) ||
        !StraightenSplitEdge(h, kh, vh, h2, hs, he, changed) ||
        !StraightenSplitEdge(g, k2, vg, g2, gs, ge, changed))
        return 0;
    QVCurve d1Line = wForward ? ops.CreateLine(kh, k2) : ops.CreateLine(k2, kh);
    if (d1Line.IsNull() || d2Line.IsNull())
        return 0;
    if (!attacher.AttachCurve(d2, d2Line, 1, 1) || !attacher.AttachCurve(d1, d1Line, 1, 1))
        return 0;

    const int wFace = w.GetFace().GetTag(), uFace = u.GetFace().GetTag();
    if (!StraightSurfacesOnHalf(wFace, blendFace, nFace, rw, z, rv) ||
        !StraightSurfacesOnHalf(uFace, blendFace, nFace, pu, y, pt))
        return 0;
    changed.Append(d2.GetTag());
    changed.Append(d1.GetTag());
    RepairEdgeCurves(changed);
    for (const QVFace* face : std::initializer_list<const QVFace*>{&blendFace, &nFace, &y, &z}) {
        QVTagList around;
        (void)GetAdjacentFaces(*face, around);
        RepairFaultyFaces(around);
    }
    return 1;
}

int CflFilletRemover::ReplaceBlendWithOddEnd(const AQVList<int>& endEdges, const AQVList<int>& loop,
                                             const AQVList<int>& side1, const AQVList<int>& side2,
                                             const QVFace& blendFace) {
    if (endEdges.GetCount() != 2 || side1.GetCount() == 0 || side2.GetCount() == 0)
        return 0;
    QVEdge e1(endEdges[0]), e2(endEdges[1]);
    if (e1.IsNull() || e2.IsNull())
        return 0;
    QVCoEdge q1 = StraightLoopCoEdgeOf(e1, loop), q2 = StraightLoopCoEdgeOf(e2, loop);
    if (q1.IsNull() || q2.IsNull())
        return 0;
    QVCoEdge u(side1[0]), t(side2[0]);
    if (u.IsNull() || t.IsNull())
        return 0;
    // Q1 is the regular end, Q2 the odd one.
    if (!StraightPlainCurveKind(q1)) {
        std::swap(q1, q2);
        e1 = QVEdge(q1.GetEdge().GetTag());
        e2 = QVEdge(q2.GetEdge().GetTag());
    }
    QVPosition k1;
    if (!GetCoEdgeCorner(q1.GetTag(), k1))
        return 0;
    if (t.GetLength() < u.GetLength())
        std::swap(u, t);

    const QVPosition s1 = e1.MILEdge::GetStartPos().GetValue(), z1 = e1.MILEdge::GetEndPos().GetValue();
    const QVPosition s2 = e2.MILEdge::GetStartPos().GetValue(), z2 = e2.MILEdge::GetEndPos().GetValue();
    const QVPosition oddMiddle = q2.GetMidPos();

    const QVEulerOps euler;
    MILVertex v1, v2;
    QVEdge e1b, e2b;
    if (!euler.SplitEdge(e1, e1.MILEdge::GetStartVertex(), v1, e1b))
        return 0;
    if (!euler.SplitEdge(e2, e2.MILEdge::GetStartVertex(), v2, e2b))
        return 0;

    QVSurface pu, pt;
    if (!MakeSupportPlanes(u, t, pu, pt, k1))
        return 0;
    QVTagList supportLines;
    {
        QVSurface puCopy = pu.Copy(), ptCopy = pt.Copy();
        if (puCopy.IsValid() && ptCopy.IsValid())
            QVGeomUtil().SurfaceSurfaceXn(puCopy, ptCopy, supportLines);
        if (puCopy.IsValid())
            puCopy.Delete();
        if (ptCopy.IsValid())
            ptCopy.Delete();
    }
    if (supportLines.GetCount() == 0)
        return 0;
    const QVCurve g(supportLines[0]);
    const auto giveUp = [&](const QVTagList* more1, const QVTagList* more2) {
        DeleteCurves(supportLines);
        if (more1)
            DeleteCurves(*more1);
        if (more2)
            DeleteCurves(*more2);
        pu.Delete();
        pt.Delete();
        return 0;
    };
    QVTagList onU, onT;
    FindCrossingIntersectionCurves(q2, g, pu, onU);
    if (onU.GetCount() == 0)
        return giveUp(nullptr, nullptr);
    FindCrossingIntersectionCurves(q2, g, pt, onT);
    if (onT.GetCount() == 0)
        return giveUp(&onU, nullptr);

    // Where the odd end's face leaves both support planes; the second curves are tried when the
    // first ones do not meet.
    QVCurve f(onU[0]), h(onT[0]);
    int count = 0;
    QVPosition* points = nullptr;
    const QVGeomUtil util;
    int met = util.CurveCurveXn(f, h, count, points) && count > 0;
    if (!met && onU.GetCount() > 1) {
        f = QVCurve(onU[1]);
        met = util.CurveCurveXn(f, h, count, points) && count > 0;
    }
    if (!met && onT.GetCount() > 1) {
        h = QVCurve(onT[1]);
        met = util.CurveCurveXn(f, h, count, points) && count > 0;
    }
    if (!met) {
        delete[] points;
        return giveUp(&onU, &onT);
    }
    QVCurve fCopy = f.Copy(), hCopy = h.Copy();
    DeleteCurves(supportLines);
    DeleteCurves(onU);
    DeleteCurves(onT);
    QVPosition r = points[0];
    if (count >= 2 && (points[1] - oddMiddle).len() < (r - oddMiddle).len())
        r = points[1];
    delete[] points;

    const QVPosition uStart = u.MILCoEdge::GetStartPos().GetValue(),
                     uEnd = u.MILCoEdge::GetEndPos().GetValue();
    const int order = StraightRunsAgainst(uStart, uEnd, s1, s2) ? 1 : 0;

    QVEdge sharp;
    QVFace half;
    if (!SplitBlendFace(u, blendFace, half, order, v1, v2, sharp, pu, pt))
        return 0;
    AQVList<int> changed;
    if (!StraightenSplitEdge(e1, k1, v1, e1b, s1, z1, changed))
        return 0;
    if (!StraightenSplitEdge(e2, r, v2, e2b, s2, z2, changed))
        return 0;
    const bool s2OnU = s2 == uEnd || s2 == uStart;
    const QVCurve& onE2 = s2OnU ? fCopy : hCopy;
    const QVCurve& onE2b = s2OnU ? hCopy : fCopy;
    if (onE2.IsNull() || onE2b.IsNull())
        return 0;
    const QVGeomAttacher attacher;
    if (!attacher.AttachCurve(e2, onE2, 1, 1) || !attacher.AttachCurve(e2b, onE2b, 1, 1))
        return 0;
    if (!StraightPutLine(sharp, order == 0 ? r : k1, order == 0 ? k1 : r, 0))
        return 0;
    changed.Append(sharp.GetTag());
    StraightRepairAround(*this, changed, half);
    return 1;
}

int CflFilletRemover::ReplaceBlendWithProjectedEdge(const AQVList<int>& endEdges, const AQVList<int>& loop,
                                                    const QVCoEdge& p, const QVCoEdge& q,
                                                    const AQVList<int>& side1, const AQVList<int>& side2,
                                                    const QVFace& blendFace) {
    if (p.IsNull() || q.IsNull() || endEdges.GetCount() == 0 || side1.GetCount() == 0 ||
        side2.GetCount() == 0)
        return 0;
    if (QVCoEdge(side1[0]).IsNull() || QVCoEdge(side2[0]).IsNull())
        return 0;
    const QVPosition pEnd = p.MILCoEdge::GetEndPos().GetValue();

    // The side where the far coedge meets a spring coedge; without one there is no edge at N.
    StraightStepPlanes step;
    if (!StraightStepSide(*this, p, q, side1, side2, step) || !StraightMakeStepPlanes(p, side1, side2, step))
        return 0;
    const int side = step.side;
    const MILVertex &o = step.farP, &n = step.farQ;
    const QVPosition& r = step.shared;
    const QVUnitVector &normal = step.normal, &fNormal = step.otherNormal;
    const QVSurface &pm = step.plane, &pl = step.otherPlane;
    const QVPosition& fStart = step.otherStart;

    const QVEdge k(q.GetEdge().GetTag()), j(p.GetEdge().GetTag());
    if (j.IsNull())
        return 0;
    const QVPosition jStart = j.MILEdge::GetStartPos().GetValue();
    const MILVertex jStartVertex = j.MILEdge::GetStartVertex(), jEndVertex = j.MILEdge::GetEndVertex();

    const QVPosition oPoint = o.GetPoint().GetValue(), nPoint = n.GetPoint().GetValue();

    QVEdge i;
    FindLoopEdgeAtVertex(n, q, loop, i);
    if (i.IsNull())
        return 0;

    // The near edge goes onto the far side's plane PM when the face across it holds PM's normal: a
    // step down in the other side's support. When that face is parallel to PM instead (a step back
    // in the other side's support, its face holding the other plane's normal), a projection onto PM
    // would leave the face across Q: the near edge then goes onto the other side's plane PL, the
    // far edge is split where it crosses PL and the sharp edge runs to that point.
    if (!StraightFaceAcrossHolds(q, normal) && StraightFaceAcrossHolds(q, fNormal))
        return ReplaceBlendWithSteppedBackEdge(endEdges, loop, p, q, i, side == 1 ? side1 : side2, r, normal, pm,
                                               fStart, fNormal, pl, blendFace);

    const QVPosition vDash = StraightOntoPlane(oPoint, r, normal);
    const QVPosition wDash = StraightOntoPlane(nPoint, r, normal);
    const QVPosition xDash = StraightOntoPlane(wDash, fStart, fNormal);

    // The near edge projected onto the plane of the far coedge's side.
    QVCurve splineCopy = StraightProjectedSpline(*this, QVCoEdge(k.MILEdge::GetFirstCoEdge().GetTag()), r, normal);
    if (splineCopy.IsNull())
        return 0;

    // The faces across the step grow to the sharp corner: on a converted body they get their planes.
    const QVCoEdge iCoEdge(StraightCoEdgeIn(i.GetTag(), loop));
    for (const QVCoEdge* c : {&p, &q, &iCoEdge})
        if (!c->IsNull())
            (void)StraightPlaneAcross(*c, true);
    const MILVertex iStartVertex = i.MILEdge::GetStartVertex(), iEndVertex = i.MILEdge::GetEndVertex();
    QVPosition ip0 = i.MILEdge::GetStartPos().GetValue(), ip1 = i.MILEdge::GetEndPos().GetValue();
    const QVEulerOps euler;
    MILVertex vi;
    QVEdge i2;
    if (!euler.SplitEdge(i, iStartVertex, vi, i2))
        return 0;

    QVEdge e;
    QVCoEdge m;
    QVPosition km;
    if (!StraightPlainEndCorner(*this, endEdges, loop, e, m, km))
        return 0;
    const QVPosition es = e.MILEdge::GetStartPos().GetValue(), ee = e.MILEdge::GetEndPos().GetValue();
    MILVertex ve;
    QVEdge e2;
    (void)euler.SplitEdge(e, e.MILEdge::GetStartVertex(), ve, e2);

    const QVCoEdge sc(side == 1 ? side1[0] : side2[0]);
    const int order = sc.MILCoEdge::GetStartPos().GetValue() == pEnd ? 1 : 0;
    QVEdge sharp;
    QVFace half;
    if (!SplitBlendFace(sc, blendFace, half, order, ve, vi, sharp, pm, pl))
        return 0;
    AQVList<int> changed;
    if (!StraightenSplitEdge(e, km, ve, e2, es, ee, changed))
        return 0;

    const QVGeomAttacher attacher;
    if (!attacher.AttachPoint(n, wDash))
        return 0;
    if (ip1 == nPoint) {
        ip1 = wDash;
        if (!attacher.AttachPoint(iEndVertex, wDash))
            return 0;
    } else {
        ip0 = wDash;
        if (!attacher.AttachPoint(iStartVertex, wDash))
            return 0;
    }
    if (!StraightenSplitEdge(i, xDash, vi, i2, ip0, ip1, changed))
        return 0;

    QVModelOps ops;
    QVCurve jLine;
    if (jStart == oPoint) {
        jLine = ops.CreateLine(vDash, r);
        if (!attacher.AttachPoint(jEndVertex, r))
            return 0;
    } else {
        jLine = ops.CreateLine(r, vDash);
        if (!attacher.AttachPoint(jStartVertex, r))
            return 0;
    }
    // The last three curves are put on as well as they go: the repair below mends what they miss.
    if (!jLine.IsNull())
        (void)attacher.AttachCurve(j, jLine, 1, 1);
    (void)attacher.AttachCurve(k, splineCopy, 1, 1);
    (void)StraightPutLine(sharp, order == 1 ? km : xDash, order == 1 ? xDash : km);
    changed.Append(j.GetTag());
    changed.Append(k.GetTag());
    changed.Append(sharp.GetTag());
    {
        AQVList<int> skip;
        skip.Append(j.GetTag());
        skip.Append(k.GetTag());
        skip.Append(i.GetTag());
        skip.Append(i2.GetTag());
        StraightLinesAt(o, skip, changed);
        StraightLinesAt(n, skip, changed);
    }
    RepairEdgeCurves(changed);
    return 1;
}

int CflFilletRemover::ReplaceBlendWithSteppedBackEdge(const AQVList<int>& endEdges, const AQVList<int>& loop,
                                                      const QVCoEdge& p, const QVCoEdge& q, const QVEdge& i,
                                                      const AQVList<int>& farSide, const QVPosition& r,
                                                      const QVUnitVector& normal, const QVSurface& pm,
                                                      const QVPosition& fStart, const QVUnitVector& fNormal,
                                                      const QVSurface& pl, const QVFace& blendFace) {
    const QVEdge k(q.GetEdge().GetTag()), j(p.GetEdge().GetTag());
    if (k.IsNull() || j.IsNull() || i.IsNull() || farSide.GetCount() == 0)
        return 0;
    // O, N: the far ends of P and Q; I runs from N to a point that must already lie on PL (where
    // the other side's spring ends), and the faces across P and I must hold PL's normal, so that
    // O, N and the point where P crosses PL move along that normal on their own faces.
    MILVertex o, n;
    {
        QVPosition shared;
        int code = 0;
        if (!FindSpringNeighbour(p, q, farSide, o, n, shared, code))
            return 0;
    }
    const MILVertex iStartVertex = i.MILEdge::GetStartVertex(), iEndVertex = i.MILEdge::GetEndVertex();
    const bool iStartsAtN = iStartVertex.GetTag() == n.GetTag();
    if (!iStartsAtN && iEndVertex.GetTag() != n.GetTag())
        return 0;
    const QVPosition iFar = (iStartsAtN ? iEndVertex : iStartVertex).GetPoint().GetValue();
    if ((StraightOntoPlane(iFar, fStart, fNormal) - iFar).len() > QV_RESABS)
        return 0;
    const QVCoEdge iCoEdge(StraightCoEdgeIn(i.GetTag(), loop));
    // P's and I's edges become lines on the faces across them: those must be planes.
    if (iCoEdge.IsNull() || !StraightFaceAcrossHolds(p, fNormal) || !StraightFaceAcrossHolds(iCoEdge, fNormal) ||
        !StraightPlaneAcross(p, false) || !StraightPlaneAcross(iCoEdge, false))
        return 0;
    // The corner must lie on both planes: PM holds PL's normal.
    if (std::fabs(normal % fNormal) > 1e-8)
        return 0;

    QVEdge e;
    QVCoEdge m;
    QVPosition km;
    if (!StraightPlainEndCorner(*this, endEdges, loop, e, m, km))
        return 0;

    const QVPosition oDash = StraightOntoPlane(o.GetPoint().GetValue(), fStart, fNormal);
    const QVPosition nDash = StraightOntoPlane(n.GetPoint().GetValue(), fStart, fNormal);
    const QVPosition rDash = StraightOntoPlane(r, fStart, fNormal);
    // Q's edge on PL, in the direction of its first coedge (that of the edge or against it).
    const QVCoEdge kFirst(k.MILEdge::GetFirstCoEdge().GetTag());
    QVCurve kCurve = StraightProjectedSpline(*this, kFirst, fStart, fNormal);
    if (kCurve.IsNull())
        return 0;
    const int kSense = kFirst.MDLCoEdge::GetSense().GetValue();

    const QVPosition js = j.MILEdge::GetStartPos().GetValue(), je = j.MILEdge::GetEndPos().GetValue();
    const bool jStartsAtO = j.MILEdge::GetStartVertex().GetTag() == o.GetTag();
    const QVPosition es = e.MILEdge::GetStartPos().GetValue(), ee = e.MILEdge::GetEndPos().GetValue();

    (void)StraightPlaneAcross(q, true);
    if (!StraightPlaneAcross(p, true) || !StraightPlaneAcross(iCoEdge, true))
        return 0;
    const QVEulerOps euler;
    MILVertex vj, ve;
    QVEdge j2, e2;
    if (!euler.SplitEdge(j, j.MILEdge::GetStartVertex(), vj, j2))
        return 0;
    if (!euler.SplitEdge(e, e.MILEdge::GetStartVertex(), ve, e2))
        return 0;

    const QVCoEdge sc(farSide[0]);
    const int order = sc.MILCoEdge::GetStartPos().GetValue() == p.MILCoEdge::GetEndPos().GetValue() ? 1 : 0;
    QVEdge sharp;
    QVFace half;
    if (!SplitBlendFace(sc, blendFace, half, order, ve, vj, sharp, pm, pl))
        return 0;

    AQVList<int> changed;
    if (!StraightenSplitEdge(e, km, ve, e2, es, ee, changed))
        return 0;
    const QVGeomAttacher attacher;
    if (!attacher.AttachPoint(o, oDash) || !attacher.AttachPoint(n, nDash))
        return 0;
    // P's edge: from R up to PL on PM, then on PL to O'.
    if (!StraightenSplitEdge(j, rDash, vj, j2, jStartsAtO ? oDash : js, jStartsAtO ? je : oDash, changed))
        return 0;
    // I's edge: straight on PL from N' to its far end.
    if (!StraightPutLineAlong(i, n, nDash, iFar))
        return 0;
    changed.Append(i.GetTag());
    if (!attacher.AttachCurve(k, kCurve, kSense, 1))
        return 0;
    changed.Append(k.GetTag());
    {
        AQVList<int> skip;
        skip.Append(j.GetTag());
        skip.Append(j2.GetTag());
        skip.Append(k.GetTag());
        skip.Append(i.GetTag());
        StraightLinesAt(o, skip, changed);
        StraightLinesAt(n, skip, changed);
    }
    if (!StraightPutLineAlong(sharp, ve, km, rDash))
        return 0;
    changed.Append(sharp.GetTag());
    StraightRepairAround(*this, changed, half);
    return 1;
}

void CflFilletRemover::ReattachIntersectionCurves(const AQVList<int>& coedges) const {
    const QVGeomAttacher attacher;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        const QVSurface across(coedge.GetAdjacentFace().MILFace::GetSurface().GetTag());
        const QVSurface own(coedge.GetFace().MILFace::GetSurface().GetTag());
        if (across.IsNull() || own.IsNull())
            continue;
        QVTagList curves;
        QVGeomUtil().SurfaceSurfaceXn(across, own, curves);
        if (curves.GetCount() == 0)
            continue;
        QVCurve first(curves[0]);
        for (int k = 1; k < curves.GetCount(); ++k) {
            QVCurve other(curves[k]);
            DeleteCurveEntity(other);
        }
        const QVEdge edge(coedge.GetEdge());
        const int attached =
            GetCurveKind(first) == 0
                ? attacher.AttachCurve(edge, first, coedge.MDLCoEdge::GetSense().GetValue(), 0)
                : attacher.AttachCurve(edge, first, 1, 1);
        if (!attached && first.IsValid())
            DeleteCurveEntity(first);
    }
}
