// The sweep path as profile segments, one per section ring from the start face on: along a rail
// (copies of the rail edges' curves) or through the faces of one-face rings (the isoparametric
// curve of each face that crosses it from one section boundary to the opposite one).
#include <cmath>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

using namespace sweep_detail;

namespace {

constexpr double kIsoFine = 1e-8;

int IsClosedIsoCurve(const QVCurve& curve) {
    if (curve.IsNull()) return 0;
    if (IsCurvePeriodic(curve)) return 1;
    QVInterval range;
    if (!GetCurveInterval(curve, range)) return 0;
    if (!std::isfinite(range.low()) || !std::isfinite(range.high())) return 0;
    return EvalCurveAt(curve, range.low()) == EvalCurveAt(curve, range.high());
}

}  // namespace

int WQCSweepRecognizer::BuildPathThroughFaces(const AQVList<int>& faces, int startFace,
                                              AQVList<QVProfileSegment*>& segments) {
    AQVList<int> work(faces);
    if (work.GetCount() == 0) return 0;
    AQVList<int> chain;
    chain.Append(startFace);
    while (work.GetCount() > 0) {
        const int last = chain[chain.GetCount() - 1];
        int next = 0;
        for (int i = 0; i < work.GetCount() && !next; ++i)
            if (SharedCoEdges(last, work[i]).GetCount() > 0) next = work[i];
        if (!next) break;
        chain.Append(next);
        work.Remove(next);
    }
    if (chain.GetCount() < 2) return 0;
    const QVCoEdge entry = GetCoEdgeBetweenFaces(QVFace(chain[1]), QVFace(chain[0]), nullptr);
    if (entry.IsNull()) return 0;
    QVPosition p = entry.GetMidPos();
    for (int i = 1; i < chain.GetCount(); ++i) {
        QVPosition q;
        QVProfileSegment* segment = MakeFacePathSegment(chain[i - 1], chain[i], p, q);
        if (!segment) return 0;
        segments.Append(segment);
        p = q;
    }
    return 1;
}

QVProfileSegment* WQCSweepRecognizer::MakeFacePathSegment(int previous, int face, const QVPosition& start,
                                                          QVPosition& end) {
    const QVCoEdge s = GetCoEdgeBetweenFaces(QVFace(face), QVFace(previous), nullptr);
    if (s.IsNull()) return nullptr;
    QVCurve iso;
    PickCrossIsoCurve(face, s, start, iso);
    if (iso.IsNull()) return nullptr;
    QVTagList opposite;
    {
        QVTagList found;
        GeomUtil().FindOppositeCoEdges(s, &found, 0, 0, 0);
        for (int i = 0; i < found.num_entry(); ++i)
            if (found[i] != s.GetTag()) opposite.push(found[i]);
    }
    if (opposite.num_entry() == 0) {
        // A band of two closed loops (a torus or cylinder ring): the other loop lies opposite.
        const QVLoop own = s.GetLoop();
        const QVTagList outer = OuterCoEdges(face);
        for (int i = 0; i < outer.num_entry(); ++i)
            if (QVCoEdge(outer[i]).GetLoop().GetTag() != own.GetTag()) opposite.push(outer[i]);
    }
    QVProfileSegment* segment = nullptr;
    int count = 0;
    QVPosition* points = nullptr;
    for (int i = 0; i < opposite.num_entry() && count == 0; ++i) {
        const QVCurve edgeCurve = QVCoEdge(opposite[i]).GetEdge().GetCurve();
        if (edgeCurve.IsNull()) continue;
        if (!QVGeomUtil().CurveCurveXn(iso, edgeCurve, count, points) || !points) {
            count = 0;
            points = nullptr;
        }
    }
    if (count > 0 && points) {
        end = points[0];
        double t1 = 0.0, t2 = 0.0;
        GetCurveParamAt(iso, start, &t1);
        GetCurveParamAt(iso, end, &t2);
        const QVPosition mid = EvalCurveAt(iso, (t1 + t2) / 2.0);
        // The curve must run across the face from the start to the end: a closed curve whose
        // forward run leaves the face is taken the other way round.
        if (t2 > t1 + QV_RESABS && !IsPointOnFace(QVFace(face), mid, 0)) {
            QVCurve reversed = iso.GetReversed();
            if (!reversed.IsNull()) {
                DeleteCurveEntity(iso);
                iso = reversed;
            }
        }
        double a[3] = {start.x(), start.y(), start.z()}, b[3] = {end.x(), end.y(), end.z()};
        const int tag = iso.GetTag();
        segment = new QVProfileSegment(tag, a, b, 0);
    }
    delete[] points;
    DeleteCurveEntity(iso);
    return segment;
}

int WQCSweepRecognizer::PickCrossIsoCurve(int face, const QVCoEdge& boundary, const QVPosition& point, QVCurve& out) {
    const QVSurface surface(QVFace(face).GetSurface());
    double uv[2] = {0.0, 0.0};
    surface.GetParam(point, uv);
    for (double& t : uv)
        if (std::fabs(t) < kIsoFine) t = 0.0;
    QVCurve cu, cv;
    surface.MakeIsoparamCurve(cu, 0, uv[0]);
    surface.MakeIsoparamCurve(cv, 1, uv[1]);
    int takeU = 0;
    const int closedU = IsClosedIsoCurve(cu), closedV = IsClosedIsoCurve(cv);
    if (cu.IsNull()) {
        takeU = 0;
    } else if (cv.IsNull()) {
        takeU = 1;
    } else if (closedU && !closedV) {
        takeU = 0;
    } else if (closedV && !closedU) {
        takeU = 1;
    } else {
        // The curve that crosses the boundary more squarely wins; ties go to v.
        const QVVector along(boundary.GetMidTangent());
        const double du = std::fabs(QVVector(CurveEvalTangentAt(cu, point)) % along);
        const double dv = std::fabs(QVVector(CurveEvalTangentAt(cv, point)) % along);
        takeU = du < dv - kIsoFine;
    }
    out = takeU ? cu : cv;
    QVCurve& other = takeU ? cv : cu;
    if (!other.IsNull()) DeleteCurveEntity(other);
    return 1;
}

int WQCSweepRecognizer::BuildPathAlongRail(const AQVList<int>& edges, int startFace,
                                           AQVList<QVProfileSegment*>& segments) {
    if (edges.GetCount() == 0) return 1;
    QVPosition first, last;
    GetEdgeEndPoints(QVEdge(edges[0]), &first, &last);
    QVPosition current = IsPointOnFace(QVFace(startFace), first, 0) ? first : last;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge edge(edges[i]);
        QVPosition s, t;
        if (GetEdgeEndPoints(edge, &s, &t) != 2) continue;
        const QVCurve curve = edge.GetCurve();
        if (curve.IsNull()) continue;
        // The edge's own sense along its curve; a rail met at its end is walked backwards.
        const int withCurve = GetEdgeCurveOrientation(edge) != 0;
        const int forward = std::fabs(current.x() - s.x()) < QV_RESABS && std::fabs(current.y() - s.y()) < QV_RESABS &&
                            std::fabs(current.z() - s.z()) < QV_RESABS;
        const int reverse = forward ? !withCurve : withCurve;
        QVCurve used = reverse ? curve.GetReversed() : curve;
        if (used.IsNull()) continue;
        const QVPosition from = forward ? s : current;
        const QVPosition to = forward ? t : s;
        double a[3] = {from.x(), from.y(), from.z()}, b[3] = {to.x(), to.y(), to.z()};
        const int tag = used.GetTag();
        segments.Append(new QVProfileSegment(tag, a, b, 0));
        if (reverse) DeleteCurveEntity(used);
        current = to;
    }
    return 1;
}
