#include "modelutil/paramplane/LoopPolylines.h"

#include <cfloat>
#include <cmath>

#include "MIL/para/MDL/QVHandleUtil.h"
#include "MIL/para/MDL/QVSurface.h"
#include "modelutil/ParameterBoxSides.h"
#include "modelutil/ParameterWrap.h"
#include "modelutil/TopologyAccessors.h"
#include "modelutil/paramplane/CoEdgeSampling.h"

namespace {

// No face of a real model has loops this long; a corrupt chain of links stops here.
constexpr size_t kMaxLoopCoEdges = 100000;
constexpr double kStep = 0.04;

struct Periods {
    int u = 0, v = 0;
    double lu = 0.0, lv = 0.0;
};

const UVPolyline* FirstPolyline(const CoEdgeUVMap& map, const QVCoEdge& coedge) {
    const auto it = map.find(coedge);
    return it == map.end() ? nullptr : &it->second;
}

QVParPosition ParamsOf(const QVSurface& surface, const QVPosition& p) {
    double uv[2] = {0.0, 0.0};
    surface.GetParam(p, uv);
    return QVParPosition(uv[0], uv[1]);
}

double StepOff(const QVCoEdge& coedge, const double* fraction, const QVPosition& reference,
               CurveSurfaceSample& sample, double sign) {
    double f = fraction ? *fraction : 0.0;
    for (int k = 1; k <= 6; ++k) {
        // Kept on the co-edge: a second call from the first call's result must not run past the
        // co-edge's end onto the rest of its curve.
        f = std::fmin(1.0, std::fmax(0.0, f + sign * k * kStep));
        SampleCoEdgeAtFraction(coedge, f, sample);
        const QVVector d = sample.GetPosition() - reference;
        if (d % d >= QV_POS_EPS * QV_POS_EPS) break;
    }
    return f;
}

}  // namespace

std::vector<QVCoEdge> WalkLoopFrom(const QVCoEdge& first) {
    std::vector<QVCoEdge> coedges;
    if (first.IsNull()) return coedges;
    QVCoEdge c = first;
    do {
        coedges.push_back(c);
        c = c.GetNext();
    } while (!c.IsNull() && c.GetTag() != first.GetTag() && coedges.size() < kMaxLoopCoEdges);
    return coedges;
}

double StepOffCoEdgeStart(const QVCoEdge& coedge, const double* fraction, const QVPosition& reference,
                          CurveSurfaceSample& sample) {
    return StepOff(coedge, fraction, reference, sample, 1.0);
}

double StepOffCoEdgeEnd(const QVCoEdge& coedge, const double* fraction, const QVPosition& reference,
                        CurveSurfaceSample& sample) {
    return StepOff(coedge, fraction, reference, sample, -1.0);
}

double ShiftParamAtPole(double x, double r, double period, const int* side) {
    if (period >= std::fabs(x - r)) return x;
    const int s = side ? *side : 6;
    if (s == 1 || s == 4) return r + period;
    if (s == 0 || s == 3) return r - period;
    return x;
}

void GetParPositionsNearCoEdgeEnd(const QVCoEdge& coedge, const int* index, const QVParPosition& previous,
                                  QVParPosition& a, QVParPosition& b) {
    CurveSurfaceSample at, first, second;
    if (!index || *index == 0) {
        const double zero = 0.0;
        SampleCoEdgeAtFraction(coedge, zero, at);
        const double f1 = StepOffCoEdgeStart(coedge, &zero, at.GetPosition(), first);
        StepOffCoEdgeStart(coedge, &f1, first.GetPosition(), second);
        a = QVParPosition(first.GetU(), first.GetV());
        b = QVParPosition(second.GetU(), second.GetV());
        return;
    }
    const double one = 1.0;
    SampleCoEdgeAtFraction(coedge, one, at);
    const double f1 = StepOffCoEdgeEnd(coedge, &one, at.GetPosition(), first);
    StepOffCoEdgeEnd(coedge, &f1, first.GetPosition(), second);
    int periodicU = 0, periodicV = 0, side = 6;
    ClassifySurfaceDegenerateSides(coedge.GetFace(), periodicU, periodicV, side);
    QVParBox box;
    GetSurfaceOfFace(coedge.GetFace()).GetUVRange(box);
    const double lu = box.u_range().length(), lv = box.v_range().length();
    auto shifted = [&](const CurveSurfaceSample& s) {
        double u = s.GetU(), v = s.GetV();
        if (periodicU && std::fabs(u - previous.u()) > lu / 2) u = WrapParameterNear(u, previous.u(), lu);
        if (periodicV && std::fabs(v - previous.v()) > lv / 2) v = WrapParameterNear(v, previous.v(), lv);
        return QVParPosition(u, v);
    };
    a = shifted(second);
    b = shifted(first);
}

CoEdgeUVMap BuildCoEdgeUVMap(const QVCoEdge& first, const int* periodicU, const int* periodicV, const int* poleSide) {
    CoEdgeUVMap map;
    if (first.IsNull()) return map;
    const QVFace face = first.GetFace();
    const QVSurface surface = GetSurfaceOfFace(face);
    QVParBox box;
    surface.GetUVRange(box);
    Periods periods;
    periods.u = periodicU ? *periodicU : 0;
    periods.v = periodicV ? *periodicV : 0;
    periods.lu = box.u_range().length();
    periods.lv = box.v_range().length();
    const int pole = poleSide ? *poleSide : 6;
    int mode = GetFaceSurfaceKind(face);
    QVParPosition previous(DBL_MAX, DBL_MAX);
    const std::vector<QVCoEdge> coedges = WalkLoopFrom(first);
    QVPositionList points;
    for (size_t ci = 0; ci < coedges.size(); ++ci) {
        const QVCoEdge& c = coedges[ci];
        const int n = SampleCoEdgePoints(c, &mode, points);
        UVPolyline polyline;
        for (int i = 0; i < n; ++i) {
            const QVPosition* p = points.GetAtOrNull(i);
            if (!p) continue;
            QVParPosition uv = ParamsOf(surface, *p);
            double u = uv.u(), v = uv.v();
            int side = 6;
            if (FindDegenerateSideOfPoint(surface, pole, uv, &side)) {
                QVParPosition a, b;
                GetParPositionsNearCoEdgeEnd(c, &i, previous, a, b);
                const QVParPosition moved = MoveUVPointOntoSide(uv, a, b, side, box);
                u = moved.u();
                v = moved.v();
            }
            if (previous.u() == DBL_MAX && previous.v() == DBL_MAX) previous = QVParPosition(u, v);
            const double du = std::fabs(u - previous.u()), dv = std::fabs(v - previous.v());
            if (periods.u && !periods.v) {
                if (side == 3 || side == 4) {
                    if (i == 0) u = ShiftParamAtPole(u, previous.u(), periods.lu, &side);
                } else if (du > periods.lu / 2) {
                    u = WrapParameterNear(u, previous.u(), periods.lu);
                }
            } else if (periods.v && !periods.u) {
                if (side == 0 || side == 1) {
                    if (i == 0) v = ShiftParamAtPole(v, previous.v(), periods.lv, &side);
                } else if (dv > periods.lv / 2) {
                    v = WrapParameterNear(v, previous.v(), periods.lv);
                }
            } else if (periods.u && periods.v) {
                if (du > periods.lu / 2) u = WrapParameterNear(u, previous.u(), periods.lu);
                if (dv > periods.lv / 2) v = WrapParameterNear(v, previous.v(), periods.lv);
            }
            if (side == 6 && (i == 0 || i == n - 1)) {
                const QVCoEdge neighbour = i == 0 ? CoEdgePrevious(c) : c.GetNext();
                const UVPolyline* other = neighbour.IsNull() ? nullptr : FirstPolyline(map, neighbour);
                if (other && !other->empty()) {
                    const QVParPosition& q = i == 0 ? other->back() : other->front();
                    const bool periodic = periods.u || periods.v;
                    if (!periodic || (std::fabs(q.u() - previous.u()) < periods.lu / 2 &&
                                      std::fabs(q.v() - previous.v()) < periods.lv / 2)) {
                        u = q.u();
                        v = q.v();
                    }
                }
            }
            polyline.emplace_back(u, v);
            previous = QVParPosition(u, v);
        }
        map.emplace(c, std::move(polyline));
        points.ClearDeleteItems(1);
    }
    return map;
}

void AddPoleGapSegments(const QVLoop& loop, const int* poleSide, CoEdgeUVMap& map) {
    const int pole = poleSide ? *poleSide : 6;
    if (pole == 6) return;
    const QVSurface surface = GetSurfaceOfFace(QVFace(loop.GetFace().GetTag()));
    const std::vector<QVCoEdge> coedges = WalkLoopFrom(QVCoEdge(loop.GetFirstCoEdge()));
    for (const QVCoEdge& c : coedges) {
        const UVPolyline* own = FirstPolyline(map, c);
        const UVPolyline* next = FirstPolyline(map, c.GetNext());
        // A co-edge without points has no end to bridge.
        if (!own || !next || own->empty() || next->empty()) continue;
        const QVParPosition b = own->back();
        const QVParPosition g = next->front();
        if (FindDegenerateSideOfPoint(surface, pole, b, nullptr) && !AreParPositionsEqual(b, g)) {
            map.emplace(CoEdgeFromTag(0), UVPolyline{b, g});
        }
    }
}
