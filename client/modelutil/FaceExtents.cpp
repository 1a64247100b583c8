/*
 * Measures how far a face reaches from an axis by evaluating its surface on a parameter grid and
 * projecting each sample onto the axis. MeasureLargest walks the whole parameter box once, then
 * hands a small box around the last accepted sample to Refine, which keeps shrinking it until the
 * patch is nearly flat. One Filter travels through both steps and limits samples to an axis
 * segment and, on request, to the outer boundary polygon. The radius profile walks a single grid
 * of its own with the same filter and does not refine.
 */
#include "modelutil/FaceExtents.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVCurve.h"
#include "containers/AQVLinList.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/FaceSurfaceParams.h"

namespace {

// Lower limit for the segment forms' step count, and the fixed count for the axis form's grid and
// for the refinement inside MeasureLargest.
constexpr int kMinSteps = 32;
// The finest grid walked: (N + 1)^2 surface evaluations per grid, so a huge step count from a
// caller (up to the largest int, where the index walk would never end) is cut down to this.
constexpr int kMaxSteps = 256;
// MeasureLargest adds the final tolerance to its result, and Refine can only lower it, so the
// measured radius is raised by at most this much.
constexpr double kStartTolerance = 1e-4;
// Each refinement level shrinks the box by steps / 2; this bounds the depth whatever the box.
constexpr int kMaxRefineDepth = 64;
// Co-edges of a loop beyond this number are left out of the polygon.
constexpr int kMaxLoopCoEdges = 100000;

// The sample filters of the segment forms.
struct Filter {
    // Borrowed pointers, both null when there is no segment; only e1 is tested, so they must be
    // set together.
    const QVPosition* e1 = nullptr;
    const QVPosition* e2 = nullptr;
    // Borrowed too: SegmentFilter owns the arrays it builds, while RefineSegmentDeviation is lent
    // its caller's.
    const double* us = nullptr;
    const double* vs = nullptr;
    int count = 0;
    int usePolygon = 0;
};

struct Axis {
    QVPosition point;
    QVVector direction;
};

QVPosition Foot(const QVPosition& p, const Axis& axis) { return p.project(axis.point, axis.direction); }

// A foot between the ends splits the segment, so its two distances add up to the length. With ends
// at 0 and 10, a foot at 4 gives 4 + 6 - 10 = 0 and passes; one at 12 gives 12 + 2 - 10 = 4 and
// fails. Both ends must lie on the axis, since otherwise even a foot between them gives a sum
// above the length.
int Alongside(const QVPosition& foot, const Filter& f) {
    if (!f.e1) return 1;
    const double length = f.e1->distance(*f.e2);
    return std::fabs(foot.distance(*f.e1) + foot.distance(*f.e2) - length) < QV_RESABS ? 1 : 0;
}

int Passes(double u, double v, const QVPosition& foot, const Filter& f) {
    if (!Alongside(foot, f)) return 0;
    if (f.usePolygon && !IsInsideUVPolygon(u, v, f.us, f.vs, f.count)) return 0;
    return 1;
}

QVPosition Eval(const MILSurface& surface, double u, double v) {
    QVPosition p;
    QVUnitVector n;
    surface.Evaluate(u, v, p, n);
    return p;
}

// Samples the grid of the box; the largest radius of accepted samples (-1 when none) and the
// parameters of the last accepted sample.
double SampleGrid(const MILSurface& surface, const double box[4], int steps, const Axis& axis, const Filter& f,
                  double& lastU, double& lastV) {
    const double du = (box[1] - box[0]) / steps;
    const double dv = (box[3] - box[2]) / steps;
    // No distance is negative, so -1 stays distinct from a face lying on the axis, whose radius is
    // 0.
    double largest = -1.0;
    for (int i = 0; i <= steps; ++i) {
        const double u = box[0] + i * du;
        for (int j = 0; j <= steps; ++j) {
            const double v = box[2] + j * dv;
            const QVPosition p = Eval(surface, u, v);
            const QVPosition foot = Foot(p, axis);
            if (!Passes(u, v, foot, f)) continue;
            largest = std::max(largest, p.distance(foot));
            lastU = u;
            lastV = v;
        }
    }
    return largest;
}

// The box of one step on each side of (u, v), clamped to `outer`.
void StepBox(const double outer[4], int steps, double u, double v, double out[4]) {
    const double du = (outer[1] - outer[0]) / steps;
    const double dv = (outer[3] - outer[2]) / steps;
    // With outer from 0 to 32 and 32 steps, u = 10 gives 9 to 11, while u = 32 gives 31 to 32
    // because the upper side is clamped.
    out[0] = std::max(outer[0], u - du);
    out[1] = std::min(outer[1], u + du);
    out[2] = std::max(outer[2], v - dv);
    out[3] = std::min(outer[3], v + dv);
}

double DistanceToPlane(const QVPosition& p, const QVPosition& origin, const QVVector& normal) {
    // Callers pass plain cross products, whose length depends on the patch size.
    const QVUnitVector n = normalise(normal);
    return p.distance(p.project_on_plane(origin, n));
}

// Each level measures the samples of the current box and their distance from two planes through
// its corners. Once that distance is below the tolerance the patch counts as flat and the walk
// ends; otherwise the next level takes a smaller box. A null face, a zero direction or a step
// count below 1 leaves both outputs untouched.
void Refine(const MILFace& face, const double start[4], int steps, double& tolerance, const Axis& axis,
            const Filter& f, double& largest) {
    if (face.IsNull() || axis.direction.len() < QV_RESNOR || steps <= 0) return;
    steps = std::min(steps, kMaxSteps);
    const MILSurface surface = face.GetSurface();
    double box[4] = {start[0], start[1], start[2], start[3]};
    // Carried across levels, so a smaller box can raise the result but never lower it.
    double best = -1.0;
    // With steps at 1 the step box equals the box it came from, so this limit is then what ends a
    // walk that never gets flat.
    for (int depth = 0; depth < kMaxRefineDepth; ++depth) {
        const QVPosition c1 = Eval(surface, box[0], box[2]);
        const QVPosition c2 = Eval(surface, box[0], box[3]);
        const QVPosition c3 = Eval(surface, box[1], box[2]);
        const QVPosition c4 = Eval(surface, box[1], box[3]);
        const QVVector n1 = (c2 - c1) * (c3 - c1);
        // The two planes belong to the triangles on either side of the diagonal c2-c3. Taking the
        // larger distance means a patch folded along that diagonal does not pass as flat.
        const QVVector n2 = (c3 - c4) * (c2 - c4);
        const double du = (box[1] - box[0]) / steps;
        const double dv = (box[3] - box[2]) / steps;
        double deviation = 0.0;
        double lastU = box[0], lastV = box[2];
        for (int i = 0; i <= steps; ++i) {
            const double u = box[0] + i * du;
            for (int j = 0; j <= steps; ++j) {
                const double v = box[2] + j * dv;
                const QVPosition p = Eval(surface, u, v);
                const QVPosition foot = Foot(p, axis);
                lastU = u;
                lastV = v;
                if (!Passes(u, v, foot, f)) continue;
                best = std::max(best, p.distance(foot));
                deviation = std::max(deviation, std::max(DistanceToPlane(p, c1, n1), DistanceToPlane(p, c4, n2)));
            }
        }
        // Without an accepted sample the caller's value survives, which is how MeasureLargest's -1
        // gets through.
        if (best >= 0.0) largest = best;
        if (deviation < tolerance - QV_RESABS) {
            tolerance = deviation;
            return;
        }
        double next[4];
        StepBox(box, steps, lastU, lastV, next);
        // The box can no longer shrink usefully in one direction, so the walk stops with the
        // tolerance as it was. A box of zero width ends here after its first level.
        if (next[1] - next[0] < QV_RESABS || next[3] - next[2] < QV_RESABS) return;
        std::copy(next, next + 4, box);
    }
}

// The grid measure with refinement; -1 when no sample passed the filters.
double MeasureLargest(const MILFace& face, int steps, const Axis& axis, const Filter& f, double& tolerance) {
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    face.GetUVBounds(box);
    const MILSurface surface = face.GetSurface();
    double lastU = box[0], lastV = box[2];
    const double grid = SampleGrid(surface, box, steps, axis, f, lastU, lastV);
    if (grid < 0.0) return -1.0;
    double sub[4];
    StepBox(box, steps, lastU, lastV, sub);
    double refined = -1.0;
    Refine(face, sub, kMinSteps, tolerance, axis, f, refined);
    // If the filter rejected the whole sub-box, refined is still -1 and the grid value wins. A
    // grid value of 5.0, a refined 5.0002 and a final tolerance of 0.00002 give 5.00022.
    return std::max(grid, refined) + tolerance;
}

// The filter alongside the segment e1-e2, owning the outer boundary polygon of the face when it is
// asked for; the polygon is freed with the filter.
class SegmentFilter {
public:
    SegmentFilter(const MILFace& face, const QVPosition& e1, const QVPosition& e2, int usePolygon) {
        // The addresses of the caller's positions are kept, so both must outlive this object.
        m_filter.e1 = &e1;
        m_filter.e2 = &e2;
        m_filter.usePolygon = usePolygon;
        if (usePolygon) GetOuterLoopUVPolygon(face, m_us, m_vs, m_filter.count);
        // Set only after the polygon call, because that call allocates the arrays.
        m_filter.us = m_us;
        m_filter.vs = m_vs;
    }
    ~SegmentFilter() {
        delete[] m_us;
        delete[] m_vs;
    }
    // A copy would free the same arrays a second time.
    SegmentFilter(const SegmentFilter&) = delete;
    SegmentFilter& operator=(const SegmentFilter&) = delete;
    const Filter& Get() const { return m_filter; }

private:
    Filter m_filter;
    double* m_us = nullptr;
    double* m_vs = nullptr;
};

}  // namespace

// Counts the polygon edges crossed by a ray from (u, v) towards larger u; an odd count means
// inside. Edges join consecutive points only, so the polygon has to repeat its first point at the
// end. In a square from 0 to 4, the point (1, 2) crosses just the side at u = 4 and is inside,
// while (5, 2) crosses none.
int IsInsideUVPolygon(double u, double v, const double* us, const double* vs, int count) {
    if (!us || !vs || count <= 1) return 1;
    int crossings = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const double x0 = us[i], y0 = vs[i], x1 = us[i + 1], y1 = vs[i + 1];
        // The lower end is excluded and the upper end included, so a ray through a corner shared
        // by a rising pair of edges counts one of them, not both.
        if (!(v > std::min(y0, y1) + QV_RESABS && v < std::max(y0, y1) + QV_RESABS)) continue;
        if (!(u < std::max(x0, x1) + QV_RESABS)) continue;
        // Also keeps the division by y1 - y0 below away from zero.
        if (std::fabs(y0 - y1) < QV_RESABS) continue;
        // A vertical edge needs no intersection, as u is already known to be left of it. An edge
        // from (0, 0) to (4, 2) is met at u = 2 when v = 1.
        if (std::fabs(x0 - x1) < QV_RESABS || u < x0 + (v - y0) * (x1 - x0) / (y1 - y0) + 1e-8) ++crossings;
    }
    return crossings % 2 == 1 ? 1 : 0;
}

void GetOuterLoopUVPolygon(const MILFace& face, double*& us, double*& vs, int& count) {
    // Reset before any early return, so the caller can always apply delete[] to the results.
    us = vs = nullptr;
    count = 0;
    QVTagList outer;
    ClassifyFaceLoops(face, &outer, nullptr);
    if (outer.num_entry() == 0) return;
    std::vector<std::vector<int>> loops;
    int total = 0;
    for (int l = 0; l < outer.num_entry(); ++l) {
        QVTagList coedges;
        MILLoop(outer[l]).GetCoEdges(coedges);
        std::vector<int> edges;
        for (int i = 0; i < coedges.num_entry() && i < kMaxLoopCoEdges; ++i) {
            const MILEdge edge = MILCoEdge(coedges[i]).GetEdge();
            edges.push_back(edge.GetTag());
            // This pass fixes the array size, so its count per edge must match what the filling
            // pass adds. A loop of two lines and two arcs needs 2 + 20 points plus 1 to close it,
            // which is 23.
            total += GetCurveKind(QVCurve(edge.GetCurve().GetTag())) == 0 ? 1 : 10;
        }
        loops.push_back(edges);
        total += 1;
    }
    if (total <= 1) return;
    us = new double[total + 1];
    vs = new double[total + 1];
    const MILSurface surface = face.GetSurface();
    auto add = [&](const QVPosition& p) {
        double uv[2] = {0.0, 0.0};
        surface.GetParam(p, uv);
        us[count] = uv[0];
        vs[count] = uv[1];
        ++count;
    };
    for (const std::vector<int>& edges : loops) {
        const int first = count;
        for (int tag : edges) {
            const MILEdge edge(tag);
            const QVCurve curve(edge.GetCurve().GetTag());
            const QVPosition start = edge.GetStartPos().Value();
            const QVPosition end = edge.GetEndPos().Value();
            if (GetCurveKind(curve) == 0) {
                add(end);
                continue;
            }
            double t0 = 0.0, t1 = 0.0;
            GetCurveParamAt(curve, start, &t0);
            GetCurveParamAt(curve, end, &t1);
            if (start == end) {
                // A closed edge runs once around its curve.
                QVInterval whole;
                // Start and end are one point and so give one parameter; without the added length
                // all ten points would coincide.
                if (GetCurveInterval(curve, whole)) t1 = t0 + whole.length();
            }
            const double step = (t1 - t0) / 10.0;
            for (int k = 1; k <= 10; ++k) add(EvalCurveAt(curve, t0 + k * step));
        }
        // A loop that added no points has nothing to repeat, and the bound keeps the closing point
        // inside the arrays.
        if (count < total + 1 && count > first) {
            us[count] = us[first];
            vs[count] = vs[first];
            ++count;
        }
    }
}

int GetMaxRadiusAboutAxis(const MILFace& face, const QVPosition& axisPoint, const QVVector& direction,
                          double& largest, QVInterval& extent) {
    if (face.IsNull() || direction.len() < QV_RESNOR) return 0;
    const Axis axis{axisPoint, direction};
    double tolerance = kStartTolerance;
    largest = std::max(0.0, MeasureLargest(face, kMinSteps, axis, Filter(), tolerance));
    const QVVector d = direction;
    const QVVector w(-d.y(), d.x(), 0.0);
    const QVVector v = d * w;
    QVPosition high, low;
    GetFaceExtremePos(face, d, w, v, high);
    GetFaceExtremePos(face, -d, -w, -v, low);
    // When the direction points towards negative z, the extreme along it has the lower z, so the
    // two are put in order: 2 and 7 give the interval 2 to 7 either way.
    extent = QVInterval(std::min(high.z(), low.z()), std::max(high.z(), low.z()));
    return 1;
}

int GetMaxRadiusAboutSegment(const MILFace& face, const QVPosition& axisPoint, const QVVector& direction,
                             const QVPosition& e1, const QVPosition& e2, int usePolygon, int& steps, double& largest) {
    if (face.IsNull() || direction.len() < QV_RESNOR) return 0;
    // The caller sees the count really used: 10 comes back as 32 and 1000 as 256.
    steps = std::clamp(steps, kMinSteps, kMaxSteps);
    const SegmentFilter filter(face, e1, e2, usePolygon);
    double tolerance = kStartTolerance;
    const double measured = MeasureLargest(face, steps, Axis{axisPoint, direction}, filter.Get(), tolerance);
    if (measured < 0.0) return 0;
    largest = measured;
    return 1;
}

// Walks one grid and sorts the accepted samples into equal bins by their distance from e1 along
// the segment. Both arrays must hold at least bins elements.
int GetRadiusProfileAlongSegment(const MILFace& face, const QVPosition& axisPoint, const QVVector& direction,
                                 const QVPosition& e1, const QVPosition& e2, int usePolygon, int steps, int bins,
                                 double* radii, double* positions) {
    if (face.IsNull() || direction.len() < QV_RESNOR || !radii || !positions || bins < 2) return 0;
    steps = std::clamp(steps, kMinSteps, kMaxSteps);
    for (int b = 0; b < bins; ++b) radii[b] = positions[b] = -1.0;
    const double width = e1.distance(e2) / bins;
    const SegmentFilter filter(face, e1, e2, usePolygon);
    const Filter& f = filter.Get();
    const Axis axis{axisPoint, direction};
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    face.GetUVBounds(box);
    const MILSurface surface = face.GetSurface();
    const double du = (box[1] - box[0]) / steps;
    const double dv = (box[3] - box[2]) / steps;
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            const double u = box[0] + i * du, v = box[2] + j * dv;
            const QVPosition p = Eval(surface, u, v);
            const QVPosition foot = Foot(p, axis);
            if (!Passes(u, v, foot, f)) continue;
            const double along = foot.distance(e1);
            // With a length of 10 and 5 bins the width is 2, so 3 falls in bin 1, and 10 gives 5,
            // which is clamped to 4. A segment of zero length puts everything in the last bin, and
            // since there are at least two bins the result is then 0.
            int bin = width > 0.0 ? static_cast<int>(std::floor(along / width)) : bins - 1;
            bin = std::clamp(bin, 0, bins - 1);
            const double r = p.distance(foot);
            radii[bin] = radii[bin] < 0.0 ? r : std::max(radii[bin], r);
            positions[bin] = along;
        }
    }
    for (int b = 0; b < bins; ++b) {
        // The arrays stay filled on this failure, with -1 marking the bins that got no sample.
        if (radii[b] < 0.0) return 0;
    }
    return 1;
}

void RefineAxisDeviation(const MILFace& face, const double box[4], int steps, double& tolerance,
                         const QVPosition& axisPoint, const QVVector& direction, double& largest) {
    Refine(face, box, steps, tolerance, Axis{axisPoint, direction}, Filter(), largest);
}

void RefineSegmentDeviation(const MILFace& face, const double box[4], int steps, double& tolerance,
                            const QVPosition& axisPoint, const QVVector& direction, const QVPosition& e1,
                            const QVPosition& e2, const double* us, const double* vs, int count, int usePolygon,
                            double& largest) {
    // The polygon arrays remain the caller's property and are not freed here.
    Filter f;
    f.e1 = &e1;
    f.e2 = &e2;
    f.us = us;
    f.vs = vs;
    f.count = count;
    f.usePolygon = usePolygon;
    Refine(face, box, steps, tolerance, Axis{axisPoint, direction}, f, largest);
}
