#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CurveEdgeGeometry.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

QVEdge EdgeOf(const QVCoEdge& c) { return QVEdge(c.GetEdge().GetTag()); }

int FaceKind(const QVFace& face) {
    int kind = 7, approximated = 0;
    face.GetSurfaceType(kind, approximated);
    return kind;
}

}  // namespace

QVPosition GeomUtil::ProjectPointOnCoEdge(const QVCoEdge& coedge, const QVPosition& point) const {
    const QVCurve curve = GetCurveOfEdge(EdgeOf(coedge));
    if (GetCurveKind(curve) == 0) return point.project(GetCoEdgeStartPos(coedge), coedge.GetStartTangent());
    QVPosition closest = point;
    GetClosestPointOnCurve(curve, point, closest, nullptr);
    return closest;
}

QVPosition GeomUtil::FindNearestProjectionOnCoEdges(const AQVList<int>& coedges, const QVPosition& point) const {
    QVPosition best;
    double bestDistance = 0.0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVPosition p = ProjectPointOnCoEdge(QVCoEdge(coedges[i]), point);
        const double d = point.distance(p);
        if (d < bestDistance + 1e-8 || std::fabs(bestDistance) < 1e-8) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

QVCoEdge GeomUtil::FindCoEdgeNearestByMidPoint(const QVCoEdge& reference, const QVTagList& candidates) const {
    const QVPosition m = reference.GetMidPos();
    QVCoEdge best;
    double bestDistance = 0.0;
    for (int i = 0; i < candidates.num_entry(); ++i) {
        const QVCoEdge c(candidates[i]);
        const double d = m.distance(c.GetMidPos());
        if (std::fabs(bestDistance) < QV_RESABS || d < bestDistance - QV_RESABS) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

void GeomUtil::FindFarthestCoEdgeFromPlane(const QVCoEdge& reference, const QVTagList& candidates,
                                           QVCoEdge& result) const {
    if (candidates.num_entry() == 0) return;
    if (candidates.num_entry() == 1) {
        result = QVCoEdge(candidates[0]);
        return;
    }
    const QVPosition origin = reference.GetMidPos();
    const QVUnitVector normal = CoEdgeFaceNormalAtMid(reference);
    double farthest = 0.0;
    for (int i = 0; i < candidates.num_entry(); ++i) {
        const QVCoEdge c(candidates[i]);
        if (c == reference) continue;
        const QVPosition m = c.GetMidPos();
        const double d = m.distance(m.project_on_plane(origin, normal));
        if (d > farthest) {
            farthest = d;
            result = c;
        }
    }
}

QVCoEdge GeomUtil::FindNearestCoEdgeOnSameSurfaceKind(const QVCoEdge& reference, const QVTagList& candidates,
                                                      double* distance, QVPosition* point) const {
    if (candidates.num_entry() == 0) return QVCoEdge();
    const QVPosition m = reference.GetMidPos();
    const int kind = FaceKind(reference.GetFace());
    double bestDistance = -1.0;
    QVPosition bestPoint;
    QVCoEdge best;
    for (int i = 0; i < candidates.num_entry(); ++i) {
        const QVCoEdge c(candidates[i]);
        QVPosition p;
        GetClosestPointOnEdge(EdgeOf(c), m, p, nullptr);
        const double d = m.distance(p);
        if (bestDistance >= 0.0 && !(std::fabs(bestDistance) > std::fabs(d))) continue;
        if (FaceKind(c.GetFace()) != kind) continue;
        bestDistance = d;
        bestPoint = p;
        best = c;
    }
    if (distance) *distance = bestDistance;
    if (point) *point = bestPoint;
    return best;
}

int GeomUtil::GetCoEdgeExtremePoints(const QVCoEdge& coedge, const QVUnitVector& direction, QVPosition& along,
                                     QVPosition& against) const {
    double t0 = 0.0, t1 = 0.0;
    coedge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    const double step = (t1 - t0) / 20.0;
    const QVPosition start = coedge.GetStartPos().Value();
    QVPosition high = start, low = start;
    int value = 1;
    for (int i = 0; i <= 20; ++i) {
        QVPosition a;
        if (i == 0) {
            a = start;
        } else if (i == 20) {
            a = coedge.GetEndPos().Value();
        } else {
            value = coedge.MILCoEdge::EvalAtParam(t0 + i * step, &a, nullptr, nullptr).IsOk();
        }
        if (QVVector(normalise(a - low)) % QVVector(direction) < -QV_RESABS) low = a;
        if (QVVector(normalise(high - a)) % QVVector(direction) < -QV_RESABS) high = a;
    }
    along = high;
    against = low;
    return value;
}

int SampleCoEdgeByLength(const QVCoEdge& coedge, QVPositionArray& points) {
    double t0 = 0.0, t1 = 0.0;
    QVPosition start, end;
    if (!CoEdgeParamRange(coedge, t0, t1, &start, &end)) return 0;
    int n = 2;
    if (coedge.GetSimpleCurveKind(nullptr, nullptr) != 0) {
        const double c = std::trunc(coedge.GetLength() / (100.0 * QV_RESABS));
        // A length that is no number gives the fewest points rather than an undefined count.
        n = c > 100.0 ? 100 : (c >= 3.0 ? static_cast<int>(c) : 3);
    }
    points.Append(start);
    for (int i = 1; i <= n - 2; ++i) points.Append(CoEdgePositionAtParam(coedge, t0 + i * (t1 - t0) / n));
    points.Append(end);
    return points.GetSize();
}

int SampleCoEdgeEvenly(const QVCoEdge& coedge, int& n, QVPosition* points, double* params) {
    if (coedge.IsNull() || n == 1 || n < 1 || !points || !params) return 0;
    double t0 = 0.0, t1 = 0.0;
    QVPosition start, end;
    CoEdgeParamRange(coedge, t0, t1, &start, &end);
    const double step = (t1 - t0) / (n - 1);
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            points[i] = start;
            params[i] = t0;
        } else if (i == n - 1) {
            points[i] = end;
            params[i] = t1;
        } else {
            params[i] = t0 + i * step;
            points[i] = coedge.GetPosAtParam(params[i]).Value();
        }
    }
    return 1;
}

int GetCoEdgeFarthestPointAlong(const QVCoEdge& coedge, const QVVector& d, const QVPosition& o, QVPosition& result,
                                double margin) {
    const QVEdge edge = EdgeOf(coedge);
    auto along = [&](const QVPosition& q) { return (q.project(o, d) - o) % d; };
    int type = 8;
    edge.GetCurveType(type, 0);
    if (type == 0) {
        const QVPosition s = edge.GetStartPos().Value(), e = edge.GetEndPos();
        result = along(s) > along(e) + margin ? s : e;
        return 1;
    }
    double t0 = 0.0, t1 = 0.0;
    edge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    double best = 0.0;
    for (int i = 0; i <= 20; ++i) {
        QVPosition p;
        edge.GetParamInfo(t0 + i * (t1 - t0) / 20.0, &p, nullptr);
        const double x = along(p);
        if (i == 0 || x > best + margin) {
            best = x;
            result = p;
        }
    }
    return 1;
}

void CoEdgeSegmentDistance(QVCoEdge first, QVCoEdge second, double& distance) {
    const double eps = QV_RESABS;
    const QVPosition p0 = GetCoEdgeStartPos(first), p1 = GetCoEdgeEndPos(first);
    const QVPosition q0 = GetCoEdgeStartPos(second), q1 = GetCoEdgeEndPos(second);
    const QVVector u = p1 - p0, v = q1 - q0, w = p0 - q0;
    const double uu = u % u, uv = u % v, vv = v % v, uw = u % w, vw = v % w;
    const double delta = uu * vv - uv * uv;
    double sN, sD = delta, tN, tD = delta;
    if (delta < eps) {
        sN = 0.0;
        sD = 1.0;
        tN = vw;
        tD = vv;
    } else {
        sN = uv * vw - vv * uw;
        tN = uu * vw - uv * uw;
        if (sN < 0.0) {
            sN = 0.0;
            tN = vw;
            tD = vv;
        } else if (sN > sD) {
            sN = sD;
            tN = vw + uv;
            tD = vv;
        }
    }
    if (tN < 0.0) {
        tN = 0.0;
        if (-uw < 0.0) {
            sN = 0.0;
        } else if (-uw > uu) {
            sN = sD;
        } else {
            sN = -uw;
            sD = uu;
        }
    } else if (tN > tD) {
        tN = tD;
        const double f = uv - uw;
        if (f < 0.0) {
            sN = 0.0;
        } else if (f > uu) {
            sN = sD;
        } else {
            sN = f;
            sD = uu;
        }
    }
    const double s = std::fabs(sN) < eps ? 0.0 : sN / sD;
    const double t = std::fabs(tN) < eps ? 0.0 : tN / tD;
    distance = (w + s * u - t * v).len();
}

void MinLinearCoEdgeDistance(const AQVList<int>& a, const AQVList<int>& b, double& distance) {
    double best = 1e11;
    for (int i = 0; i < a.GetCount(); ++i) {
        const QVCoEdge ca(a[i]);
        if (ca.GetCurveCircleParams(nullptr, nullptr) != 0) continue;
        for (int j = 0; j < b.GetCount(); ++j) {
            const QVCoEdge cb(b[j]);
            if (cb.GetCurveCircleParams(nullptr, nullptr) != 0) continue;
            double d = 0.0;
            CoEdgeSegmentDistance(ca, cb, d);
            best = std::min(best, d);
        }
    }
    if (best < 1e11) distance = best;
}

int AddCoEdgesToBox(const AQVList<int>& coedges, QVBox& box) {
    for (int i = 0; i < coedges.GetCount(); ++i) box |= EdgeOf(QVCoEdge(coedges[i])).GetBox().Value();
    return coedges.GetCount();
}

namespace {

int VertexCurveGap(const QVVertex& vertex, double& gap) {
    gap = 0.0;
    if (vertex.IsNull()) return 0;
    const QVPosition p = vertex.GetPoint().Value();
    QVTagList edges;
    vertex.GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVCurve curve = GetCurveOfEdge(QVEdge(edges[i]));
        if (curve.IsNull()) continue;
        QVPosition closest;
        if (GetClosestPointOnCurve(curve, p, closest, nullptr)) gap = std::max(gap, p.distance(closest));
    }
    return 1;
}

int Gap(const QVCoEdge& coedge, bool other, double& gap) {
    if (coedge.IsNull()) return 0;
    const QVEdge edge = EdgeOf(coedge);
    if (edge.IsNull()) return 0;
    const bool atStart = (coedge.GetSense().GetValue() == GetEdgeCurveOrientation(edge)) != other;
    return VertexCurveGap(atStart ? GetEdgeStartVertex(edge) : GetEdgeEndVertex(edge), gap);
}

}  // namespace

int GetCoEdgeVertexGap(const QVCoEdge& coedge, double& gap) { return Gap(coedge, false, gap); }
int GetCoEdgeOtherVertexGap(const QVCoEdge& coedge, double& gap) { return Gap(coedge, true, gap); }
