/*
 * Measures a blend face mostly in its parameter plane, where the coedges' middles become points
 * (u, v, 0) and plain vector arithmetic replaces work on the curved surface. The coedge searches
 * read the cached side geometry of each proxy and leave out coedges that have none. The radius
 * measurements pick three parameter points along the face's circular direction, turn them into 3-D
 * points and fit a circle through them. Results go back through reference arguments, and the
 * return value tells whether there is one to use.
 */
#include "Chamfil/Recognise/CflMeasures.h"

#include <cmath>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/MILSurfaceFit.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "geometry/QVParBox.h"

namespace {

// The fixed comparison margin of the parameter-space measurements.
constexpr double kMeasureMargin = 1e-11;
// The sine below which a coedge follows a parameter line.
constexpr double kIsoSine = 0.001;

QVVector ParamPointOf(const CflSideGeom& g) { return QVVector(g.u, g.v, 0.0); }

// Works with absolute distances, so x may lie outside the range too: x = 2 in 0..10 gives 2, and x
// = 12 also gives 2.
double NearestBoundDistance(double x, double a, double b) {
    return std::fabs(a - x) <= std::fabs(b - x) ? std::fabs(a - x) : std::fabs(b - x);
}

// Needs at least one value, as values[0] is the starting best. The strict comparison lets the
// earliest of equal values win: {3, 1, 1} gives 1.
int IndexOfMinimum(const double* values, int count) {
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (values[i] < values[best]) best = i;
    return best;
}

QVPosition SurfacePointAt(const MILSurface& surface, double u, double v) {
    QVPosition p;
    QVUnitVector n;
    surface.Evaluate(u, v, p, n);
    return p;
}

// The fit hands back a radius vector, whose length is the radius. When no circle fits, radius
// becomes 0 while centre and axis keep what the caller had in them; either pointer may be null.
int FitRadiusThrough(const QVPosition points[3], double& radius, QVPosition* centre, QVUnitVector* axis) {
    QVPosition c;
    QVVector r;
    QVUnitVector n;
    if (!FitCircleToPoints(points, 3, c, r, n)) {
        radius = 0.0;
        return 0;
    }
    radius = r.len();
    if (centre) *centre = c;
    if (axis) *axis = n;
    return 1;
}

}  // namespace

// With no side geometry on p, or no candidate that qualifies, `out` stays as it was, so read it
// after a return of 1 and not otherwise.
int FindOppositeCoEdge(const CoEdgeProxy& p, const CoEdgeProxyList& candidates, CoEdgeProxy& out) {
    const CflSideGeom* g = p.GetSideGeom();
    if (!g) return 0;
    const QVVector p0 = ParamPointOf(*g), t0 = g->paramTangent;
    double best = 0.0;
    int found = 0;
    for (const CoEdgeProxy& s : candidates) {
        const CflSideGeom* gs = s.GetSideGeom();
        if (!gs) continue;
        const QVVector d = ParamPointOf(*gs) - p0;
        // Takes the part of d along t0 away, leaving the offset square to p's direction; this
        // holds for a unit t0.
        const QVVector w = d - (d % t0) * t0;
        // With p at (0, 0) heading (1, 0), a candidate at (5, 2) heading (-1, 0) has w = (0, 2)
        // and the value -2 * -1 = 2. The same candidate heading (1, 0) gives -2 and cannot beat
        // the starting 0, so coedges running the same way drop out.
        const double value = -w.len() * (gs->paramTangent % t0);
        if (value > best + kMeasureMargin) {
            best = value;
            out = s;
            found = 1;
        }
    }
    return found;
}

double MeasureAcrossWidth(const CoEdgeProxy& p, const CoEdgeProxyList& candidates, CoEdgeProxy& out) {
    const CflSideGeom* g = p.GetSideGeom();
    if (!g) return 0.0;
    const QVVector p0 = ParamPointOf(*g), t0 = g->paramTangent;
    QVVector foot(0.0, 0.0, 0.0);
    double best = 0.0;
    // `out` is written inside the loop and may be an element of the caller's list, so the loop
    // walks its own copy.
    const CoEdgeProxyList copy = candidates;
    for (const CoEdgeProxy& s : copy) {
        const CflSideGeom* gs = s.GetSideGeom();
        if (!gs) continue;
        const QVVector d = ParamPointOf(*gs) - p0;
        const QVVector w = d - (d % t0) * t0;
        // Unlike FindOppositeCoEdge, direction plays no part here. A later candidate must be
        // farther by more than the margin, so near ties keep the earlier one.
        if (w.len() > best + kMeasureMargin) {
            best = w.len();
            // The foot is p's own middle moved straight across, not the candidate's middle: with p
            // at (0, 0) along u and a candidate at (5, 2), it is (0, 2).
            foot = p0 + w;
            out = s;
        }
    }
    const MILSurface surface = MILFace(p.GetCoEdge().MILCoEdge::GetFace().GetTag()).GetSurface();
    return SurfacePointAt(surface, foot.x(), foot.y()).distance(g->point);
}

int IsIsoParametric(const CoEdgeProxy& p) {
    const CflSideGeom* g = p.GetSideGeom();
    if (!g) return 0;
    // The length of the cross product of two unit vectors is the sine of their angle, so running
    // with or against the parameter line counts alike. The limit of 0.001 is about 0.06 degrees.
    return (QVVector(g->GetParamDirAlong()) * QVVector(g->tangent)).len() < kIsoSine ? 1 : 0;
}

int AreCoEdgesTangentContinuous(const QVCoEdge& first, const QVCoEdge& second) {
    if (first.IsNull() || second.IsNull()) return 0;
    MILCoEdge a = first, b = second;
    // Brings the pair into loop order, so that a's end is the shared vertex and b's start lies on
    // it; all later tests rely on this.
    if (a.GetNext().GetTag() != b.GetTag()) {
        if (a.GetPrevious().GetTag() != b.GetTag()) return 0;
        std::swap(a, b);
    }
    if (parallel(a.GetEndTangent().GetValue(), b.GetStartTangent().GetValue()) == 0) return 0;
    if (a.GetAdjacentFace().GetTag() == b.GetAdjacentFace().GetTag()) return 1;
    const MILCoEdge pa = a.GetPartner(), pb = b.GetPartner();
    if (pa.IsNull() || pb.IsNull()) return 0;
    // Partners run the opposite way along the edge, so the shared vertex is at the start of pa and
    // at the end of pb. The tangent test above refuses just a 0, while the normals must answer
    // exactly 1.
    if (parallel(pa.GetStartFaceNormal().GetValue(), pb.GetEndFaceNormal().GetValue()) != 1) return 0;
    // 8 stands for an unknown convexity: a query that leaves it in place makes the answer 0, even
    // when both sides are unknown alike.
    int ka = 8, kb = 8;
    double angle = 0.0;
    a.GetEndConvexity(ka, angle);
    b.GetStartConvexity(kb, angle);
    if (ka == 8 || kb == 8) return 0;
    return ka == kb ? 1 : 0;
}

int ClosestPointOnCoEdgeEdge(const CoEdgeProxy& p, const QVPosition& position, QVPosition& point) {
    double t = 0.0;
    MILEdge(p.GetCoEdge().MILCoEdge::GetEdge().GetTag()).GetClosestPointOn(position, point, t);
    return 1;
}

int MeasureRadiusAtCoEdge(const CoEdgeProxy& p, const double* tolerance, double samples, double& radius,
                          QVPosition& point) {
    const FaceProxy face = p.GetFaceProxy();
    // A null tolerance counts as 0.0, and the sample count loses its fraction: 2.9 becomes 2.
    const int dir = face.GetCurvature(tolerance ? *tolerance : 0.0, static_cast<int>(samples)).GetCircularDirection();
    const MILFace f(face.GetFace().GetTag());
    const MILSurface surface = f.GetSurface();
    const MILCoEdge c = p.GetCoEdge();
    const MILEdge edge = c.GetEdge();
    const double t0 = edge.GetStartParam().GetValue(), t1 = edge.GetEndParam().GetValue();
    const double ts[3] = {t0, (t0 + t1) / 2.0, t1};
    double u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        double uv[2] = {0.0, 0.0};
        // Samples the coedge at its edge's start, middle and end, as parameters on the face's
        // surface.
        c.GetSurfaceParam(&ts[i], uv);
        u[i] = uv[0];
        v[i] = uv[1];
    }
    QVParBox box;
    GetFaceUVRange(f, box);
    const double ulo = box.u_range().low(), uhi = box.u_range().high();
    const double vlo = box.v_range().low(), vhi = box.v_range().high();
    double du[3], dv[3];
    for (int i = 0; i < 3; ++i) {
        du[i] = NearestBoundDistance(u[i], ulo, uhi);
        dv[i] = NearestBoundDistance(v[i], vlo, vhi);
    }
    const int iu = IndexOfMinimum(du, 3), iv = IndexOfMinimum(dv, 3);
    const double uFix = u[iu], vFix = v[iv];
    for (int i = 0; i < 3; ++i) {
        // Direction 1 puts the three samples on one v line and direction 2 on one u line. With v =
        // {0.2, 0.1, 0.3} in a range of 0..1, the second sample is nearest a bound and all three
        // get v = 0.1. Any other direction leaves the coedge's own samples for the fit.
        if (dir == 1) v[i] = vFix;
        if (dir == 2) u[i] = uFix;
    }
    QVPosition q[3];
    for (int i = 0; i < 3; ++i) q[i] = SurfacePointAt(surface, u[i], v[i]);
    // The sample that supplied the fixed value kept both of its parameters, so this point lies
    // where the coedge was sampled.
    point = dir == 1 ? q[iv] : q[iu];
    return FitRadiusThrough(q, radius, nullptr, nullptr);
}

int MeasureRadiusAtPosition(const CoEdgeProxy& p, const double* tolerance, double samples, const QVPosition& position,
                            double& radius, QVPosition* centre, QVUnitVector* axis) {
    const FaceProxy face = p.GetFaceProxy();
    const int dir = face.GetCurvature(tolerance ? *tolerance : 0.0, static_cast<int>(samples)).GetCircularDirection();
    const MILFace f(face.GetFace().GetTag());
    const MILSurface surface = f.GetSurface();
    double uv[2] = {0.0, 0.0};
    surface.GetParam(position, uv);
    QVParBox box;
    GetFaceUVRange(f, box);
    const double ulo = box.u_range().low(), uhi = box.u_range().high();
    const double vlo = box.v_range().low(), vhi = box.v_range().high();
    QVPosition q[3];
    if (dir == 1) {
        const double us[3] = {ulo, (ulo + uhi) / 2.0, uhi};
        // Here the coedge matters just for finding the face: the position gives the fixed
        // parameter and the face's range the other three, so 0..3 is sampled at 0, 1.5 and 3.
        // Every direction other than 1 takes the v branch.
        for (int i = 0; i < 3; ++i) q[i] = SurfacePointAt(surface, us[i], uv[1]);
    } else {
        const double vs[3] = {vlo, (vlo + vhi) / 2.0, vhi};
        for (int i = 0; i < 3; ++i) q[i] = SurfacePointAt(surface, uv[0], vs[i]);
    }
    return FitRadiusThrough(q, radius, centre, axis);
}
