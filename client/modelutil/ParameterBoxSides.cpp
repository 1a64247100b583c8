/*
 * Tests the four sides of a surface's parameter box for collapse to one model point and sums the
 * result up in a side code. ClassifySurfaceDegenerateSides makes that code from a trial curve per
 * side; the other two functions take it as input, one to tell whether a parameter point sits on a
 * collapsed side, the other to carry a parameter line on to such a side. No state is kept between
 * calls, so the caller has to pass the code along with the surface or box it was made from.
 */
#include "modelutil/ParameterBoxSides.h"

#include <cmath>

#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/QVVertex.h"
#include "containers/AQVLinList.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// 1 when the isoparametric curve of the surface at the parameter (direction 0: constant u,
// 1: constant v) collapses to a point; the trial curve is deleted.
int SideCollapses(const QVSurface& surface, double value, int direction) {
    const int curve = MakeIsoparamCurve(surface.GetTag(), value, direction);
    const int collapsed = IsCurveHandleNull(QVCurve(curve));
    if (curve != 0) DeleteLiveEntity(curve);
    return collapsed;
}

QVPosition Eval(const QVSurface& surface, double u, double v) {
    QVPosition p;
    QVUnitVector n;
    surface.Evaluate(u, v, p, n);
    return p;
}

}  // namespace

int IsCurveHandleNull(const QVCurve& curve) { return curve.IsNull(); }

void ClassifySurfaceDegenerateSides(const QVFace& face, int& periodicU, int& periodicV, int& sideCode) {
    periodicU = periodicV = 0;
    sideCode = 6;
    const QVSurface surface = GetSurfaceOfFace(face);
    // Without a surface no side can be judged; the trial curves would all be missing and every
    // side would look collapsed.
    if (surface.IsNull()) return;
    // Kind 5 also stands in when the query fails, so a failure is never mistaken for kind 0 or 1,
    // which have their own exits.
    int kind = 5;
    if (surface.GetType(&kind).GetStatus() != MIL_OK) kind = 5;
    if (kind == 0) return;
    periodicU = surface.IsPeriodic_U();
    periodicV = surface.IsPeriodic_V();
    // A cylinder arrives here as a cone with half angle 0. It leaves with code 6, but its periodic
    // flags are already set.
    if (kind == 1) {
        QVPosition origin;
        double radius = 0.0, halfAngle = 0.0;
        QVUnitVector axis;
        surface.GetConeParams(origin, radius, halfAngle, axis);
        if (std::fabs(halfAngle) < 1e-8) return;
    }
    QVParBox box;
    surface.GetUVRange(box);
    double u0 = box.u_range().start_pt(), u1 = box.u_range().end_pt();
    double v0 = box.v_range().start_pt(), v1 = box.v_range().end_pt();
    if (std::fabs(u1 - u0) < QV_RESNOR || std::fabs(v1 - v0) < QV_RESNOR) {
        // An unbounded direction: the box of the face's vertices instead.
        const double su = u0, sv = v0;
        QVTagList vertices;
        GetFaceVertices(face, vertices);
        for (int i = 0; i < vertices.num_entry(); ++i) {
            if (vertices[i] == 0) continue;
            // uv restarts from the surface's original corner for every vertex, so one vertex's
            // result does not carry over into the next.
            double uv[2] = {su, sv};
            if (!surface.GetParam(QVVertex(vertices[i]).GetPoint().Value(), uv)) continue;
            u0 = std::fmin(u0, uv[0]);
            u1 = std::fmax(u1, uv[0]);
            v0 = std::fmin(v0, uv[1]);
            v1 = std::fmax(v1, uv[1]);
        }
    }
    const int uMin = SideCollapses(surface, u0, 0);
    const int vMin = SideCollapses(surface, v0, 1);
    const int uMax = SideCollapses(surface, u1, 0);
    const int vMax = SideCollapses(surface, v1, 1);
    // Pairs are tested before single sides, otherwise code 5 could never be reached: with vMin and
    // vMax both set the answer is 5, not 3. One code cannot name a u side and a v side together;
    // uMin with vMin alone gives 0.
    if (uMin && uMax) {
        sideCode = 2;
    } else if (vMin && vMax) {
        sideCode = 5;
    } else if (uMin) {
        sideCode = 0;
    } else if (uMax) {
        sideCode = 1;
    } else if (vMin) {
        sideCode = 3;
    } else if (vMax) {
        sideCode = 4;
    }
}

// Compares model points rather than parameters: all of a collapsed side maps to one point, so p
// may differ from the side's middle in the free parameter and still match. The middle of each side
// therefore serves as its sample.
int FindDegenerateSideOfPoint(const QVSurface& surface, const int& sideCode, const QVParPosition& p, int* side) {
    if (sideCode == 6) return 0;
    QVParBox box;
    surface.GetUVRange(box);
    const double u0 = box.u_range().start_pt(), u1 = box.u_range().end_pt();
    const double v0 = box.v_range().start_pt(), v1 = box.v_range().end_pt();
    const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
    const QVPosition at = Eval(surface, p.u(), p.v());
    // Codes 2 and 5 each switch on two rows, but a row carries its own single-side code, so *side
    // receives 0, 1, 3 or 4.
    struct Side {
        bool named;
        double u, v;
        int code;
    } sides[] = {
        {sideCode == 0 || sideCode == 2, u0, vm, 0},
        {sideCode == 1 || sideCode == 2, u1, vm, 1},
        {sideCode == 3 || sideCode == 5, um, v0, 3},
        {sideCode == 4 || sideCode == 5, um, v1, 4},
    };
    for (const Side& s : sides) {
        if (s.named && POSEQ(at, Eval(surface, s.u, s.v), 1e-8)) {
            if (side) *side = s.code;
            return 1;
        }
    }
    return 0;
}

QVParPosition MoveUVPointOntoSide(const QVParPosition& x, const QVParPosition& p1, const QVParPosition& p2,
                                  const int& sideCode, const QVParBox& box) {
    const double du = p2.u() - p1.u();
    const double dv = p2.v() - p1.v();
    switch (sideCode) {
        case 0:
        case 1: {
            // A line parallel to the side never crosses it, and du is the divisor below.
            if (std::fabs(du) < QV_RESNOR) return x;
            const double u = sideCode == 0 ? box.u_range().start_pt() : box.u_range().end_pt();
            // With p1 = (1, 2), p2 = (3, 6) and a side at u = 0, du is 2 and dv is 4, so v = 6 -
            // (3 - 0) * 4 / 2 = 0.
            return QVParPosition(u, p2.v() - (p2.u() - u) * dv / du);
        }
        case 3:
        case 4: {
            if (std::fabs(dv) < QV_RESNOR) return x;
            const double v = sideCode == 3 ? box.v_range().start_pt() : box.v_range().end_pt();
            return QVParPosition(p2.u() - (p2.v() - v) * du / dv, v);
        }
        default: return x;
    }
}
