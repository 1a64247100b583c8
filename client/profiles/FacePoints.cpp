// Representative points, areas and parameters of faces: centroids and areas with holes filled,
// interior points, winding angles, parameters brought into the face's range and isoparametric
// curves.
#include <cmath>
#include <numbers>

#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/PlanarLoopSheet.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Fixed parameter tolerance, never scaled.
constexpr double kFacePointEps = 1e-8;

// The area of the first face of a planar sheet bounded by the loop; -1 when no sheet is made.
double LoopSheetArea(int face, const QVLoop& loop) {
    QVBody sheet;
    if (!MakeSheetFromFaceLoop(QVFace(face), loop, sheet, 0) || sheet.IsNull()) return -1.0;
    const double area = sheet.GetFirstFace().GetArea(0.1);
    // The sheet exists only for this measurement and is deleted before the area is returned.
    sheet.DeleteBody();
    return area;
}

}  // namespace

int QVFaceUtil::GetFaceCentroid(int face, QVPosition& out) {
    if (face == 0) return 0;
    // Only a face whose simplified type is a plane gets its holes filled; other faces use their
    // own centre of mass.
    if (GetFaceSimplifiedTypeCached(face) != 0) return GetFaceMassCentre(QVFace(face), out, -1.0);
    return GetPlanarFaceCentroidFilled(face, out);
}

// Uses the outer loop alone, so holes do not pull the centroid aside. For a 10 x 10 plate with a 2
// x 2 hole centred at (8,5) the result is (5,5), where the real material has its centre at x = 468
// / 96 = 4.875.
int QVFaceUtil::GetPlanarFaceCentroidFilled(int face, QVPosition& out) {
    if (face == 0) return 0;
    if (QVFace(face).GetNumInnerLoops() == 0) return GetFaceMassCentre(QVFace(face), out, -1.0);
    QVBody sheet;
    if (!MakeSheetFromFaceLoop(QVFace(face), QVFace(face).GetOuterLoop(), sheet, 0) || sheet.IsNull()) return 0;
    QVPosition centre;
    const int ok = sheet.GetMassProperties(&centre, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
    // The sheet goes before ok is tested, so a failed calculation leaves no body behind; out is
    // then untouched.
    sheet.DeleteBody();
    if (!ok) return 0;
    out = centre;
    return 1;
}

// Holes count as filled: a 10 x 10 face with a 2 x 2 hole gives 100, not 96. The sheet is built
// only when there are inner loops, since otherwise the face's own area is the answer. 0 stands for
// a face that is not planar or could not be measured.
double QVFaceUtil::GetPlanarFaceOuterArea(int face) {
    if (face == 0 || GetFaceSurfaceKind(QVFace(face)) != 0) return 0.0;
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(QVFace(face), &outer, &inner);
    if (outer.num_entry() == 0) return 0.0;
    if (inner.num_entry() == 0) return QVFace(face).GetArea(0.1);
    const double area = LoopSheetArea(face, QVLoop(outer[0]));
    return area < 0.0 ? 0.0 : area;
}

void QVFaceUtil::GetPlanarFaceWithLargestOuterArea(QVFace& out, const AQVList<int>& faces) {
    out = QVFace();
    // A single face is returned as it is, with neither its kind nor its area tested.
    if (faces.GetCount() == 1) {
        out = QVFace(faces[0]);
        return;
    }
    double best = 0.0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        if (GetFaceKindCached(face) != 0) continue;
        const double area = LoopSheetArea(face, QVFace(face).GetOuterLoop());
        if (area < 0.0) continue;
        // Areas within QV_RESABS of the best do not replace it, so among equals the earlier face
        // in the list stays. If no planar face can be measured, out remains null.
        if (area > best + QV_RESABS) {
            best = area;
            out = QVFace(face);
        }
    }
}

int QVFaceUtil::FindInteriorPoint(int face, QVPosition& out) {
    out = GetFaceInteriorPoint(QVFace(face));
    return 1;
}

// Adds the angles under which the point sees each pair of successive start points, the last pair
// closing the loop. From the centre of a square this is four times pi/2, or 2 pi. Edges enter only
// by their start points, which suits loops of straight edges.
double QVFaceUtil::GetWindingAngle(const QVTagList& coedges, const QVPosition& point) {
    const int n = coedges.num_entry();
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const QVVector a = GetCoEdgeStartPos(QVCoEdge(coedges[k])) - point;
        const QVVector b = GetCoEdgeStartPos(QVCoEdge(coedges[(k + 1) % n])) - point;
        double angle = 0.0;
        if (a.angle(b, angle)) sum += angle;
    }
    return sum;
}

// Tries points halfway between the midpoints of two edges until one passes the winding test. For a
// 2 x 1 rectangle, midpoints (1,0) and (2,0.5) lead to (1.5,0.25), which lies inside. found is
// only ever set to 1, so the caller zeroes it beforehand.
void QVFaceUtil::FindInteriorPointOfStraightPlanarFace(int face, QVPosition& out, int& found) {
    if (GetFaceKindCached(face) != 0 || !AllFaceEdgesStraight(face)) return;
    QVTagList edges;
    GetFaceEdges(MILFace(face), edges);
    const MILSurface surface = QVFace(face).GetSurface();
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    QVTagList loop;
    for (int i = 0; i < outer.num_entry(); ++i) loop.PushUnique(outer[i]);
    const int n = edges.num_entry();
    for (int i = 0; i < n; ++i) {
        const QVPosition mi = QVEdge(edges[i]).GetMidPos();
        // Starting at 1 loses no pair, because edge 0 meets each of the others while i is 0.
        for (int j = 1; j < n; ++j) {
            if (j == i) continue;
            QVPosition mj = QVEdge(edges[j]).GetMidPos();
            QVPosition s, e;
            // An edge that ends where it starts is represented by its point closest to mi instead
            // of its midpoint.
            if (GetEdgeEndPoints(QVEdge(edges[j]), &s, &e) == 2 && s == e)
                GetClosestPointOnEdge(QVEdge(edges[j]), mi, mj, nullptr);
            double a[2] = {0.0, 0.0}, b[2] = {0.0, 0.0};
            if (!surface.GetParam(mi, a).IsOk() || !surface.GetParam(mj, b).IsOk()) continue;
            QVPosition p;
            QVUnitVector normal;
            // The halfway point is taken in the surface's parameters and evaluated there, so the
            // candidate lies on the surface.
            if (!surface.Evaluate((a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0, p, normal).IsOk()) continue;
            if (std::fabs(GetWindingAngle(loop, p) - 2.0 * std::numbers::pi) <= kFacePointEps) {
                out = p;
                found = 1;
                return;
            }
        }
    }
}

// Looks up the parameters of point and, on a closed surface, moves them by one period towards the
// face's range. The return value is 1 on every route; when a read fails, u and v keep the values
// they came with.
int QVFaceUtil::AdjustParamsToFaceRange(int face, const QVPosition& point, double& u, double& v) {
    const MILSurface surface = QVFace(face).GetSurface();
    double uv[2] = {u, v};
    if (!surface.GetParam(point, uv).IsOk()) return 1;
    double uLow = 0.0, uHigh = 0.0, vLow = 0.0, vHigh = 0.0;
    if (!GetFaceUVBox(QVFace(face), uLow, uHigh, vLow, vHigh)) return 1;
    QVParBox range;
    if (!surface.GetUVRange(range).IsOk()) return 1;
    const QVInterval ur = range.u_range(), vr = range.v_range();
    const double pu = ur.high() - ur.low(), pv = vr.high() - vr.low();
    auto at = [&surface](double a, double b) {
        QVPosition p;
        QVUnitVector n;
        surface.Evaluate(a, b, p, n);
        return p;
    };
    // A direction is closed when both ends of the range give the same point on both borders of the
    // other parameter.
    const int closedU = at(ur.low(), vr.low()) == at(ur.high(), vr.low()) && at(ur.low(), vr.high()) == at(ur.high(), vr.high());
    const int closedV = at(ur.low(), vr.low()) == at(ur.low(), vr.high()) && at(ur.high(), vr.low()) == at(ur.high(), vr.high());
    double nu = uv[0], nv = uv[1];
    if (closedU && std::isfinite(pu)) {
        // Shifts only if that brings the value nearer to the range. With a period of 6.28 and a
        // face from 5 to 7, nu = 0.5 lies 4.5 below the range, while 6.78 is 0.22 from its upper
        // end, so 6.78 is taken.
        if (nu < uLow - QV_RESABS && std::fabs(uLow - nu) > std::fabs(nu + pu - uHigh)) nu += pu;
        else if (nu > uHigh + QV_RESABS && std::fabs(nu - uHigh) > std::fabs(uLow - nu + pu)) nu -= pu;
    }
    if (closedV && std::isfinite(pv)) {
        if (nv < vLow - QV_RESABS && std::fabs(vLow - nv) > std::fabs(nv + pv - vHigh)) nv += pv;
        else if (nv > vHigh + QV_RESABS && std::fabs(nv - vHigh) > std::fabs(vLow - nv + pv)) nv -= pv;
    }
    u = uv[0];
    v = uv[1];
    // The shifted pair is accepted only if it still evaluates to the given point; otherwise the
    // surface's own parameters stand.
    if ((nu != uv[0] || nv != uv[1]) && at(nu, nv) == point) {
        u = nu;
        v = nv;
    }
    return 1;
}

// Appends nu curves to uCurves and nv curves to vCurves, skipping tags already there. A count of
// zero or less skips its loop, so the division by it is never reached.
int QVFaceUtil::MakeFaceIsoCurves(int face, int nu, int nv, QVTagList& uCurves, QVTagList& vCurves) {
    if (nu <= 0 && nv <= 0) return 0;
    double uLow = 0.0, uHigh = 0.0, vLow = 0.0, vHigh = 0.0;
    GetFaceUVBox(QVFace(face), uLow, uHigh, vLow, vHigh);
    // Clears rounding noise, so that a range meant to start at zero places its first curve exactly
    // there.
    if (std::fabs(uLow) < kFacePointEps) uLow = 0.0;
    if (std::fabs(vLow) < kFacePointEps) vLow = 0.0;
    const QVSurface surface = GetSurfaceOfFace(QVFace(face));
    for (int i = 0; i < nu; ++i) {
        QVCurve curve;
        // The steps start at the low end and stop one short of the high end: a range from 0 to 10
        // with nu = 5 gives 0, 2, 4, 6 and 8.
        surface.MakeIsoparamCurve(curve, 0, uLow + i * std::fabs(uHigh - uLow) / nu);
        if (!curve.IsNull()) uCurves.PushUnique(curve.GetTag());
    }
    for (int i = 0; i < nv; ++i) {
        QVCurve curve;
        surface.MakeIsoparamCurve(curve, 1, vLow + i * std::fabs(vHigh - vLow) / nv);
        if (!curve.IsNull()) vCurves.PushUnique(curve.GetTag());
    }
    return 1;
}
