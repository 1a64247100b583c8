// How far a face reaches from an axis: the largest and smallest distance of its surface from the
// axis, refined in ever smaller parameter boxes, over the whole face or a stretch of the axis, and
// the face's range along the axis.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "geometry/QVTolerance.h"

using namespace modelops;

namespace {

// Samples a face's surface on a parameter grid and measures each point's distance from an axis and
// its place along it. WalkGrid does the sampling for the public queries and for Refine, and a
// SampleFilter can limit it to a stretch of the axis and to a polygon in parameter space. The
// extent and segment queries first walk the whole parameter box, then have a smaller box refined
// and combine both results with a flatness margin. The profile query sorts the samples into bins
// along the axis instead. Parameter boxes must pass GoodSteps before they are walked.
constexpr double kMargin = 0.0001;

struct Axis {
    QVPosition point;
    QVVector direction;
    double Radius(const QVPosition& p) const { return p.distance(p.project(point, direction)); }
    // The projection of the point onto the axis. WalkGrid takes both the radius and the axial
    // position of a sample from this one point.
    QVPosition Foot(const QVPosition& p) const { return p.project(point, direction); }
};

// The stretch of the axis between s0 and s1 and the boundary polygon that samples must fall in.
struct SampleFilter {
    // s0 and s1 count only when this is set; otherwise samples are kept wherever they fall along
    // the axis.
    bool segment = false;
    QVPosition s0, s1;
    bool inside = false;
    // The polygon arrays are borrowed. Whoever fills the filter must keep them alive during the
    // walk and release them afterwards.
    const double* us = nullptr;
    const double* vs = nullptr;
    const int* count = nullptr;
};

// A sample of the grid: its parameters, radius and axial position.
struct GridTrack {
    // Tells whether a sample has been seen. The first one has to overwrite smallest and largest,
    // because a starting value of 0 would otherwise win as the smallest radius.
    bool any = false;
    double smallest = 0.0, largest = 0.0;
    double bu = 0.0, bv = 0.0;
};

// The grid walk over [ulo, uhi] x [vlo, vhi] with N steps each way; `visit` gets each kept sample.
// The caller ensures the steps are positive and finite, so the walk ends.
template <class Visit>
void WalkGrid(QVModelOps& ops, const QVSurface& surface, double ulo, double uhi, double vlo, double vhi, int N,
              const Axis& axis, const SampleFilter& filter, Visit visit) {
    const double du = (uhi - ulo) / N, dv = (vhi - vlo) / N;
    const double L = filter.s0.distance(filter.s1);
    for (double u = ulo; u <= uhi; u += du)
        for (double v = vlo; v <= vhi; v += dv) {
            // The polygon test needs only the parameters, so it comes before the costlier surface
            // evaluation.
            if (filter.inside && !ops.IsInsideUVPolygon(u, v, filter.us, filter.vs, filter.count)) continue;
            QVPosition p;
            QVUnitVector n;
            surface.Evaluate(u, v, p, n);
            const QVPosition q = axis.Foot(p);
            double t = 0.0;
            if (filter.segment) {
                const double a = q.distance(filter.s0), b = q.distance(filter.s1);
                // The foot lies between s0 and s1 when its distances to both add up to the length
                // of the stretch. With a length of 10, distances 3 and 7 are kept and t becomes 3;
                // a foot 2 beyond s1 gives 12 + 2 = 14 and is dropped.
                if (!(a + b > L - QV_RESABS && a + b < L + QV_RESABS)) continue;
                t = a;
            }
            visit(u, v, p, p.distance(q), t);
        }
}

// Checks the widths of the box, from which WalkGrid derives its steps. A zero width would give a
// step that never reaches the end of the loop, and a width that is not a number fails the
// comparisons with zero.
bool GoodSteps(double ulo, double uhi, double vlo, double vhi) {
    const double du = uhi - ulo, dv = vhi - vlo;
    return std::isfinite(du) && std::isfinite(dv) && du > 0.0 && dv > 0.0;
}

bool BadInput(const QVFace& face, const QVVector& direction) {
    return face.IsNull() || direction == QVNullVector;
}

// Refines the largest radius around the best sample of the box until the surface is flat there
// within the margin. Each level shrinks the box to two grid steps each way (N is at least 32), and
// a box narrower than the linear tolerance or with a width that is not a number stops it.
void Refine(QVModelOps& ops, const QVSurface& surface, double ulo, double uhi, double vlo, double vhi, int N,
            double* margin, const Axis& axis, const SampleFilter& filter, double& largest) {
    // The cap ends the work even when the box does not shrink. The public entries accept N = 1,
    // where one step is as wide as the box and each level would start from the same box again.
    for (int level = 0; level < 64; ++level) {
        if (!GoodSteps(ulo, uhi, vlo, vhi)) return;
        QVPosition pa, pb, pc, pd;
        QVUnitVector n;
        surface.Evaluate(ulo, vlo, pa, n);
        surface.Evaluate(ulo, vhi, pb, n);
        surface.Evaluate(uhi, vlo, pc, n);
        surface.Evaluate(uhi, vhi, pd, n);
        // The four corners give two planes, one through pa, pb and pc and one through pd, pb and
        // pc. A sample's deviation is the larger of its distances to the two, so a flat patch
        // gives about 0 and a curved one its bulge.
        const QVUnitVector n1 = normalise((pb - pa) * (pc - pa));
        const QVUnitVector n2 = normalise((pc - pd) * (pb - pd));
        GridTrack track;
        double deviation = 0.0;
        WalkGrid(ops, surface, ulo, uhi, vlo, vhi, N, axis, filter,
                 [&](double u, double v, const QVPosition& p, double r, double) {
                     const double d1 = p.distance(p.project_on_plane(pa, n1));
                     const double d2 = p.distance(p.project_on_plane(pd, n2));
                     deviation = std::max(deviation, std::max(d1, d2));
                     if (!track.any) {
                         track.any = true;
                         track.smallest = track.largest = r;
                     }
                     track.smallest = std::min(track.smallest, r);
                     track.largest = std::max(track.largest, r);
                     track.bu = u;
                     track.bv = v;
                 });
        // Overwritten at each level with the maximum of that level's box alone. This is why
        // callers keep the maximum of their own grid and take the larger of the two.
        largest = track.largest;
        // Once the patch is flatter than the margin, the margin is tightened to the deviation
        // found. The caller adds it to the radius, so a patch that never gets this flat leaves the
        // wider starting margin in place.
        if (deviation < *margin - QV_RESABS) {
            *margin = deviation;
            return;
        }
        const double du = (uhi - ulo) / N, dv = (vhi - vlo) / N;
        const double nulo = std::max(ulo, track.bu - du), nuhi = std::min(uhi, track.bu + du);
        const double nvlo = std::max(vlo, track.bv - dv), nvhi = std::min(vhi, track.bv + dv);
        // Written as a negated comparison so that a width that is not a number also ends the
        // refinement.
        if (!(nuhi - nulo >= QV_RESABS) || !(nvhi - nvlo >= QV_RESABS)) return;
        ulo = nulo;
        uhi = nuhi;
        vlo = nvlo;
        vhi = nvhi;
    }
}

QVSurface SurfaceOf(const QVFace& face) { return QVSurface(FaceSurface(face.GetTag())); }

// The grid over a stretch of the axis, shared by the largest and the smallest radius: 0 when no
// sample was kept.
int SegmentExtremes(QVModelOps& ops, const QVFace& face, const Axis& axis, const QVPosition& s0,
                    const QVPosition& s1, int inside, int N, bool minimum, double& value) {
    double ulo, uhi, vlo, vhi;
    if (!FaceUVBox(face.GetTag(), ulo, uhi, vlo, vhi) || !GoodSteps(ulo, uhi, vlo, vhi)) return 0;
    // Smaller requests are raised to 32 steps each way, so a caller can make the grid finer but
    // not coarser than that.
    N = std::max(N, 32);
    double* us = nullptr;
    double* vs = nullptr;
    int count = 0;
    // The pointers stay null when the face yields no polygon, and IsInsideUVPolygon then accepts
    // every sample.
    if (inside) ops.GetFaceUVPolygon(face, &us, &vs, count);
    SampleFilter filter{true, s0, s1, inside != 0, us, vs, &count};
    const QVSurface surface = SurfaceOf(face);
    double smallest = minimum ? 1e10 : -1.0, largest = -1.0;
    double bu = ulo, bv = vlo;
    bool first = true;
    WalkGrid(ops, surface, ulo, uhi, vlo, vhi, N, axis, filter, [&](double u, double v, const QVPosition&, double r, double) {
        if (first && u == ulo && v == vlo) {
            smallest = largest = r;
        }
        first = false;
        smallest = std::min(smallest, r);
        if (minimum) {
            if (r > largest) {
                bu = u;
                bv = v;
            }
        } else {
            bu = u;
            bv = v;
        }
        largest = std::max(largest, r);
    });
    // A radius is a distance and cannot be negative, so -1 still standing here means that the
    // filter dropped all samples. The polygon arrays have to be released on this way out as well.
    if (largest == -1.0) {
        delete[] us;
        delete[] vs;
        return 0;
    }
    const double du = (uhi - ulo) / N, dv = (vhi - vlo) / N;
    // The starting margin is the flatness that Refine has to beat; refined stays 0 if the
    // refinement stops before its first walk.
    double margin = kMargin, refined = 0.0;
    ops.RefineFaceMaxRadiusInSegment(face, std::max(ulo, bu - du), std::min(uhi, bu + du), std::max(vlo, bv - dv),
                                     std::min(vhi, bv + dv), &N, &margin, axis.point, axis.direction, s0, s1, us, vs,
                                     &count, inside, refined);
    value = minimum ? std::min(smallest, refined) + margin : std::max(largest, refined) + margin;
    // The refinement above still reads these arrays through the pointers handed to it, so they are
    // deleted only after it returns.
    delete[] us;
    delete[] vs;
    return 1;
}

}  // namespace

int QVModelOps::GetFaceRadialExtent(const QVFace& face, const QVPosition& axisPoint, const QVVector& axisDirection,
                                    double& largestOut, QVInterval& axialRange) {
    if (BadInput(face, axisDirection)) return 0;
    double ulo, uhi, vlo, vhi;
    // A face without extent in u or v has no grid to walk.
    if (!FaceUVBox(face.GetTag(), ulo, uhi, vlo, vhi) || !GoodSteps(ulo, uhi, vlo, vhi)) return 0;
    const Axis axis{axisPoint, axisDirection};
    const QVSurface surface = SurfaceOf(face);
    const int N = 32;
    GridTrack track;
    track.bu = ulo;
    track.bv = vlo;
    // An empty filter keeps all samples, so the whole parameter box counts here, including parts
    // outside the face's trimming loops.
    WalkGrid(*this, surface, ulo, uhi, vlo, vhi, N, axis, SampleFilter{},
             [&](double u, double v, const QVPosition&, double r, double) {
                 if (!track.any) {
                     track.any = true;
                     track.smallest = track.largest = r;
                 }
                 track.smallest = std::min(track.smallest, r);
                 track.largest = std::max(track.largest, r);
                 track.bu = u;
                 track.bv = v;
             });
    const double du = (uhi - ulo) / N, dv = (vhi - vlo) / N;
    double margin = kMargin, refined = 0.0;
    RefineFaceMaxRadius(face, std::max(ulo, track.bu - du), std::min(uhi, track.bu + du), std::max(vlo, track.bv - dv),
                        std::min(vhi, track.bv + dv), &N, &margin, axisPoint, axisDirection, refined);
    // The larger of grid and refinement plus the margin, so that the result leans outward: 4.2
    // from the grid, 4.25 refined and a margin of 0.0001 give 4.2501.
    largestOut = std::max(track.largest, refined) + margin;
    // The range is measured along the axis direction: the coordinates along it of the face's
    // extreme points along the axis and against it.
    const QVUnitVector a = normalise(axisDirection);
    // The two further directions complete a right-angled frame with the axis, which the extreme
    // search takes along with its main direction. If a search fails, largestOut has already been
    // written but axialRange has not.
    const QVUnitVector b = PerpendicularTo(a);
    const QVUnitVector c = normalise(a * b);
    PK_VECTOR_t hi, lo;
    PK_TOPOL_t topol = 0;
    if (PK_FACE_find_extreme(face.GetTag(), ToVector(a), ToVector(b), ToVector(c), &hi, &topol) != PK_ERROR_no_errors ||
        PK_FACE_find_extreme(face.GetTag(), ToVector(-a), ToVector(b), ToVector(c), &lo, &topol) != PK_ERROR_no_errors)
        return 0;
    // Positions along the axis are measured from the origin of space, not from axisPoint. For the
    // axis (0,0,1), extreme points at z = 5 and z = -2 give the range -2 to 5.
    const double t1 = ToPosition(hi) % a, t2 = ToPosition(lo) % a;
    axialRange = t1 > t2 + QV_RESABS ? QVInterval(t2, t1) : QVInterval(t1, t2);
    return 1;
}

// Returns 0 and leaves largest unchanged when no sample falls within the stretch.
int QVModelOps::GetFaceMaxRadiusInSegment(const QVFace& face, const QVPosition& axisPoint,
                                          const QVVector& axisDirection, const QVPosition& s0, const QVPosition& s1,
                                          int inside, int N, double& largest) {
    if (BadInput(face, axisDirection)) return 0;
    return SegmentExtremes(*this, face, Axis{axisPoint, axisDirection}, s0, s1, inside, N, false, largest);
}

int QVModelOps::GetFaceMinRadiusInSegment(const QVFace& face, const QVPosition& axisPoint,
                                          const QVVector& axisDirection, const QVPosition& s0, const QVPosition& s1,
                                          int inside, int N, double& smallest) {
    if (BadInput(face, axisDirection)) return 0;
    return SegmentExtremes(*this, face, Axis{axisPoint, axisDirection}, s0, s1, inside, N, true, smallest);
}

// Cuts the stretch from s0 to s1 into B equal bins and keeps the largest radius met in each. Both
// output arrays must have room for B values, and at least two bins are required.
int QVModelOps::GetFaceRadialProfile(const QVFace& face, const QVPosition& axisPoint, const QVVector& axisDirection,
                                     const QVPosition& s0, const QVPosition& s1, int inside, int N, int B,
                                     double* radii, double* axial) {
    if (BadInput(face, axisDirection)) return 0;
    if (!radii || !axial || B < 2) return 0;
    double ulo, uhi, vlo, vhi;
    if (!FaceUVBox(face.GetTag(), ulo, uhi, vlo, vhi) || !GoodSteps(ulo, uhi, vlo, vhi)) return 0;
    N = std::max(N, 32);
    const double bin = s0.distance(s1) / B;
    // The value -1 marks an empty bin, which no real radius can equal. The arrays are overwritten
    // even if the call later returns 0.
    for (int i = 0; i < B; ++i) radii[i] = axial[i] = -1.0;
    double* us = nullptr;
    double* vs = nullptr;
    int count = 0;
    if (inside) GetFaceUVPolygon(face, &us, &vs, count);
    const SampleFilter filter{true, s0, s1, inside != 0, us, vs, &count};
    WalkGrid(*this, SurfaceOf(face), ulo, uhi, vlo, vhi, N, Axis{axisPoint, axisDirection}, filter,
             [&](double, double, const QVPosition&, double r, double t) {
                 // With a stretch of 10 and 5 bins a bin is 2 long, so t = 3 falls into bin 1. A
                 // sample at the far end, t = 10, would give 5 and is clamped to the last bin, 4.
                 // If s0 equals s1, all samples land in bin 0.
                 int k = bin > 0.0 ? static_cast<int>(t / bin) : 0;
                 k = std::clamp(k, 0, B - 1);
                 radii[k] = radii[k] == -1.0 ? r : std::max(radii[k], r);
                 axial[k] = t;
             });
    delete[] us;
    delete[] vs;
    // A single bin without a sample makes the whole profile fail, so a stretch that reaches beyond
    // the face, or too many bins for the grid, gives 0.
    for (int i = 0; i < B; ++i)
        if (radii[i] == -1.0) return 0;
    return 1;
}

void QVModelOps::RefineFaceMaxRadius(const QVFace& face, double ulo, double uhi, double vlo, double vhi, const int* N,
                                     double* margin, const QVPosition& axisPoint, const QVVector& axisDirection,
                                     double& largest) {
    // N and margin are pointers, and margin is also an output that Refine may tighten. When these
    // checks fail, largest keeps the caller's value.
    if (!N || !margin || *N < 1) return;
    Refine(*this, SurfaceOf(face), ulo, uhi, vlo, vhi, *N, margin, Axis{axisPoint, axisDirection}, SampleFilter{},
           largest);
}

void QVModelOps::RefineFaceMaxRadiusInSegment(const QVFace& face, double ulo, double uhi, double vlo, double vhi,
                                              const int* N, double* margin, const QVPosition& axisPoint,
                                              const QVVector& axisDirection, const QVPosition& s0,
                                              const QVPosition& s1, const double* us, const double* vs,
                                              const int* count, int inside, double& largest) {
    if (!N || !margin || *N < 1) return;
    // The same refinement with the caller's stretch and polygon, so that samples rejected on the
    // first grid cannot come back through the finer one.
    const SampleFilter filter{true, s0, s1, inside != 0, us, vs, count};
    Refine(*this, SurfaceOf(face), ulo, uhi, vlo, vhi, *N, margin, Axis{axisPoint, axisDirection}, filter, largest);
}

// Turns the face's outer loops into a polygon in the surface's parameter space. The arrays are
// allocated here with new[] and the caller must release them with delete[]. When there is no loop
// to work from, the pointers and the count keep the values they came in with, so callers start
// them at null and 0.
void QVModelOps::GetFaceUVPolygon(const QVFace& face, double** us, double** vs, int& count) {
    if (face.IsNull() || !us || !vs) return;
    const std::vector<int> loops = FaceOuterLoops(face.GetTag());
    if (loops.empty()) return;
    const QVSurface surface = SurfaceOf(face);
    std::vector<std::vector<int>> fins;
    int total = 0;
    for (int loop : loops) {
        fins.emplace_back();
        int n = 0;
        PK_FIN_t* ring = nullptr;
        if (PK_LOOP_ask_fins(loop, &n, &ring) != PK_ERROR_no_errors) continue;
        fins.back() = TakeArray(n, ring);
        for (int fin : fins.back()) {
            PK_EDGE_t edge = 0;
            PK_FIN_ask_edge(fin, &edge);
            // Curves of kind 0 contribute one point and others ten, plus one closing point for the
            // loop. Four edges of kind 0 need 4 + 1 = 5, a single circle 10 + 1 = 11. The filling
            // pass below must count the same way.
            total += GetCurveKind(QVCurve(EdgeCurve(edge))) == 0 ? 1 : 10;
        }
        total += 1;
    }
    if (total == 1) return;
    *us = new double[static_cast<size_t>(total + 1)];
    *vs = new double[static_cast<size_t>(total + 1)];
    int k = 0;
    auto add = [&](const QVPosition& p) {
        // Guards the arrays: points beyond the counted total are dropped.
        if (k >= total) return;
        double uv[2] = {0.0, 0.0};
        surface.GetParam(p, uv);
        (*us)[k] = uv[0];
        (*vs)[k] = uv[1];
        ++k;
    };
    for (const std::vector<int>& ring : fins) {
        for (int fin : ring) {
            PK_EDGE_t edge = 0;
            PK_FIN_ask_edge(fin, &edge);
            const QVCurve curve(EdgeCurve(edge));
            if (GetCurveKind(curve) == 0) {
                add(EdgeEnd(edge));
                continue;
            }
            double t0 = 0.0, t1 = 0.0;
            GetCurveParamAt(curve, EdgeStart(edge), &t0);
            GetCurveParamAt(curve, EdgeEnd(edge), &t1);
            // Ten equal steps in parameter, leaving out the starting value: t0 = 0 and t1 = 2 give
            // 0.2, 0.4 and so on up to 2.
            for (int step = 1; step <= 10; ++step) add(EvalCurveAt(curve, t0 + step * (t1 - t0) / 10.0));
        }
        if (k > 0 && k < total) {
            (*us)[k] = (*us)[0];
            (*vs)[k] = (*vs)[0];
            ++k;
        }
    }
    // The arrays are one longer than the count. Slots still free, the spare one included, get the
    // first vertex, so they add only edges of no length there.
    for (; k <= total; ++k) {
        (*us)[k] = (*us)[0];
        (*vs)[k] = (*vs)[0];
    }
    count = total;
}

int QVModelOps::IsInsideUVPolygon(double a, double b, const double* us, const double* vs, const int* count) {
    // Without a polygon of at least two points there is nothing to test against, and the point
    // counts as inside.
    if (!us || !vs || !count || *count <= 1) return 1;
    int c = 0;
    // Counts the edges crossed by a ray from the point towards larger u; an odd count means
    // inside. For the unit square, (0.5, 0.5) crosses only the edge at u = 1 and is inside, while
    // (-0.5, 0.5) crosses those at u = 0 and u = 1 and is outside.
    for (int i = 1; i < *count; ++i) {
        const double u0 = us[i - 1], u1 = us[i], v0 = vs[i - 1], v1 = vs[i];
        // The lower end is shut out and the upper end let in, so a ray through a vertex shared by
        // two rising edges counts one of them, not both.
        if (!(b > std::min(v0, v1) + QV_RESABS && b < std::max(v0, v1) + QV_RESABS)) continue;
        if (!(a < std::max(u0, u1) + QV_RESABS)) continue;
        // Edges of nearly constant v run along the ray and are skipped, which also keeps the
        // division below away from zero.
        if (std::fabs(v0 - v1) < QV_RESABS) continue;
        if (std::fabs(u0 - u1) < QV_RESABS || a < (b - v0) * (u1 - u0) / (v1 - v0) + u0 + kPosEps) ++c;
    }
    return c % 2 == 1 ? 1 : 0;
}
