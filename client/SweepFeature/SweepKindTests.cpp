// Sweep kind tests: section planes cut the side faces and the profile must stay the same in every
// plane, measured as the gaps between neighbouring rail edges of a ring or as the length of the
// closed section curve of a one-face ring. A straight sweep keeps within 0.5 per cent, a path
// sweep within 2 per cent; within the first ring the gaps must agree to QV_RESABS.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "SweepFeature/SweepSectionRecord.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

using namespace sweep_detail;

namespace {

constexpr int kStraightPlanes = 8;
constexpr double kStraightMargin = 0.005;
constexpr double kPathMargin = 0.02;

void DeletePlanes(QVTagList& planes) {
    for (int i = 0; i < planes.num_entry(); ++i) QVSurface(planes[i]).Delete();
    planes.clear();
}

void DeleteGaps(AQVList<double*>& gaps) {
    for (int i = 0; i < gaps.GetCount(); ++i) delete gaps[i];
    gaps.RemoveAll();
}

// The gaps between neighbouring edges of the ring in the planes. The first ring measured fills
// `gaps`, its gaps agreeing to QV_RESABS across the planes; a later ring must keep each gap within
// the relative margin of the first ring's.
int MeasureRingGaps(WQCSweepRecognizer& recognizer, const AQVList<int>& ring, const QVTagList& planes, double margin,
                    AQVList<double*>& gaps) {
    const int first = gaps.GetCount() == 0;
    double allowed = QV_RESABS;
    int ok = 0;
    for (int i = 0; i + 1 < ring.GetCount(); ++i) {
        double value = 0.0;
        if (!first) {
            if (i >= gaps.GetCount() || !gaps[i]) return 0;
            value = *gaps[i];
            allowed = margin * value;
        }
        ok = recognizer.MeasureEdgeGap(ring[i], ring[i + 1], planes, value, allowed);
        if (!ok) return 0;
        if (first) gaps.Append(new double(value));
    }
    return ok;
}

QVPosition SegmentStart(const QVProfileSegment* s) {
    double p[3];
    s->GetStartPos(p);
    return QVPosition(p);
}

QVPosition SegmentEnd(const QVProfileSegment* s) {
    double p[3];
    s->GetEndPos(p);
    return QVPosition(p);
}

// v turned by the angle about the unit axis (right hand).
QVVector RotateAbout(const QVVector& v, const QVVector& axis, double angle) {
    if (axis.len() < QV_RESABS) return v;
    const QVVector k = QVVector(normalise(axis));
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + (k * v) * s + k * ((k % v) * (1.0 - c));
}

// The unit tangent of the segment's curve at its start, the angle between it and d, and the axis
// that turns it onto d.
int PathStartFrame(const QVProfileSegment* first, const QVVector& d, QVVector& axis, double& angle) {
    if (!first) return 0;
    const QVCurve curve(first->GetCurve());
    double t = 0.0;
    if (!GetCurveParamAt(curve, SegmentStart(first), &t)) return 0;
    QVUnitVector tangent;
    EvalCurveAt(curve, t, &tangent);
    angle = 0.0;
    QVVector(tangent).angle(d, angle);
    axis = QVVector(tangent) * d;
    if (axis.len() > QV_RESABS) axis = QVVector(normalise(axis));
    return 1;
}

// 1 when x lies strictly within the margin of the reference.
int WithinMargin(double x, double reference, double margin) { return x > reference - margin && x < reference + margin; }

// The length of the curve over [t0, t1] with a bounded number of evaluations: a line's from its
// ends, a circle's from its radius and the angle, a B-curve's by 7-point Gauss-Legendre on two
// halves of every knot span (the speed is smooth within a span); any other curve, or one whose
// data cannot be read, by the kernel's adaptive rule.
double SectionCurveLength(const QVCurve& c, double t0, double t1) {
    const MDLCurve curve(c.GetTag());
    int type = -1;
    curve.GetType(type);
    const double a = std::min(t0, t1), b = std::max(t0, t1);
    if (type == MIL_CURVE_LINE) {
        QVPosition p, q;
        if (curve.EvalDerivatives(a, 0, p, nullptr, nullptr).GetValue() == 1 &&
            curve.EvalDerivatives(b, 0, q, nullptr, nullptr).GetValue() == 1)
            return (q - p).len();
    } else if (type == MIL_CURVE_CIRCLE) {
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        if (curve.GetCircleParams(centre, axis, radius).GetValue() == 1) return radius * (b - a);
    } else if (type == MIL_CURVE_BCURVE) {
        int* header = nullptr;
        double* knots = nullptr;
        double* vertices = nullptr;
        std::vector<double> cuts{a};
        bool read = curve.GetBCurveData(header, knots, vertices).GetValue() == 1 && header;
        if (read) {
            const int count = header[1] + header[2];
            for (int i = 0; i < count; ++i)
                if (knots[i] > cuts.back() && knots[i] < b) cuts.push_back(knots[i]);
        }
        delete[] header;
        delete[] knots;
        delete[] vertices;
        cuts.push_back(b);
        static const double x[7] = {-0.9491079123427585, -0.7415311855993945, -0.4058451513773972, 0.0,
                                    0.4058451513773972,  0.7415311855993945,  0.9491079123427585};
        static const double w[7] = {0.1294849661688697, 0.2797053914892766, 0.3818300505051189, 0.4179591836734694,
                                    0.3818300505051189, 0.2797053914892766, 0.1294849661688697};
        double sum = 0.0;
        for (size_t i = 0; read && i + 1 < cuts.size(); ++i) {
            for (int half = 0; half < 2 && read; ++half) {
                const double lo = cuts[i] + 0.5 * half * (cuts[i + 1] - cuts[i]);
                const double m = lo + 0.25 * (cuts[i + 1] - cuts[i]), h = 0.25 * (cuts[i + 1] - cuts[i]);
                for (int k = 0; k < 7 && read; ++k) {
                    QVPosition p;
                    QVVector d[2];
                    read = curve.EvalDerivatives(m + h * x[k], 1, p, d, nullptr).GetValue() == 1;
                    sum += w[k] * h * d[1].len();
                }
            }
        }
        if (read) return sum;
    }
    return c.GetLength(a, b);
}

}  // namespace

int WQCSweepRecognizer::ClassifySweep(SweepSectionRecord& record) {
    if (TestStraightSweep(record, 0)) return 1;
    auto reverse = [&] {
        record.regions.Reverse();
        record.regionEdgeLists.Reverse();
        ReverseRails(record.edgeRegions);
    };
    reverse();
    if (TestStraightSweep(record, 1)) return 1;
    if (TestPathSweep(record, 1)) return 1;
    reverse();
    return TestPathSweep(record, 0);
}

int WQCSweepRecognizer::TestStraightSweep(SweepSectionRecord& record, int swap) {
    if (record.capFaces.GetCount() < 2) return 0;
    const int a = record.capFaces[swap ? 1 : 0], b = record.capFaces[swap ? 0 : 1];
    const QVVector d = IsPlanar(a) ? -QVVector(QVFace(a).GetPlaneNormal()) : QVVector();
    int ok = 0;
    AQVList<double*> gaps;
    if (record.edgeRegions.GetCount() == 0) {
        ok = TestStraightClosedSections(record, d);
    } else {
        QVEdgeRegion* rail = record.edgeRegions[0];
        if (!rail || rail->GetEdges().GetCount() != record.regionEdgeLists.GetCount()) return 0;
        for (int i = 0; i < record.regionEdgeLists.GetCount(); ++i) {
            const AQVList<int>* ring = record.regionEdgeLists[i];
            if (!ring || ring->GetCount() == 0) break;
            ok = TestStraightRingWidths(d, rail->GetEdges()[i], *ring, gaps);
            if (!ok) break;
        }
    }
    if (ok) {
        record.startFace = QVFace(a);
        record.endFace = QVFace(b);
        record.pathKind = 1;
        AQVList<QVProfileSegment*> path;
        if (record.edgeRegions.GetCount() == 0)
            BuildPathThroughFaces(record.faces, a, path);
        else
            BuildPathAlongRail(record.edgeRegions[0]->GetEdges(), a, path);
        DeleteQVProfile(record.pathSegments);
        record.pathSegments = path;
    }
    DeleteGaps(gaps);
    return ok;
}

int WQCSweepRecognizer::TestStraightClosedSections(SweepSectionRecord& record, const QVVector& direction) {
    const int n = record.regions.GetCount();
    if (n == 0) return 0;
    // The first section of a region, measured into firsts[i].
    std::vector<double> firsts(n, 0.0);
    auto measureFirst = [&](int i) {
        int face = 0;
        QVTagList planes;
        if (!MakeStraightClosedSectionPlanes(record.regions[i], direction, face, planes)) return 0;
        if (planes.num_entry() > 0) MeasureClosedSection(face, QVSurface(planes[0]), firsts[i]);
        DeletePlanes(planes);
        return 1;
    };
    if (!measureFirst(0)) return 0;
    const double reference = firsts[0];
    // Once the first section has set the reference, any later section outside its margin fails the
    // test whatever lies between. The first section of every later region is measured before the
    // rest, the regions on quadric surfaces (whose cuts are quick) before tori and those before
    // B-surfaces, so that a face that is no straight sweep (a bend) fails the test at once; each
    // region then goes on from its first section. Without a reference from the first section
    // the order of the measures matters: each region is measured in turn.
    int probed = 1;
    if (std::fabs(reference) >= QV_RESABS) {
        auto rank = [&](int i) {
            QVRegion* region = record.regions[i];
            if (!region || region->GetFaceList().GetCount() != 1) return 0;
            const QVSurface surface(QVFace(region->GetFaceList()[0]).GetSurface());
            if (surface.IsNull() || surface.IsBSurface()) return 2;
            const int kind = surface.GetType();
            return kind == 0 || kind == 1 || kind == 2 ? 0 : 1;
        };
        std::vector<std::pair<int, int>> order;
        for (int i = 1; i < n; ++i) order.emplace_back(rank(i), i);
        std::stable_sort(order.begin(), order.end(),
                         [](const std::pair<int, int>& x, const std::pair<int, int>& y) { return x.first < y.first; });
        for (const auto& entry : order) {
            const int i = entry.second;
            if (!measureFirst(i)) return 0;
            if (!(firsts[i] > reference - kStraightMargin * reference &&
                  firsts[i] < reference + kStraightMargin * reference))
                return 0;
        }
        probed = n;
    }
    double length = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!TestStraightClosedSectionFrom(record.regions[i], direction, length, i < probed ? &firsts[i] : nullptr))
            return 0;
    }
    return 1;
}

int WQCSweepRecognizer::MakeStraightClosedSectionPlanes(QVRegion* region, const QVVector& direction, int& face,
                                                        QVTagList& planes) {
    if (!region || region->GetFaceList().GetCount() != 1) return 0;
    face = region->GetFaceList()[0];
    if (direction.len() < QV_RESABS) return 0;
    // Two directions across d break ties between extreme points.
    const QVUnitVector d = normalise(direction);
    QVVector across = QVVector(d) * QVVector(1.0, 0.0, 0.0);
    if (across.len() < 0.1) across = QVVector(d) * QVVector(0.0, 1.0, 0.0);
    const QVVector e1 = QVVector(normalise(across));
    const QVVector e2 = QVVector(d) * e1;
    QVPosition high, low;
    if (!FindFaceExtremePos(QVFace(face), QVVector(d), e1, e2, high)) return 0;
    if (!FindFaceExtremePos(QVFace(face), -QVVector(d), -e1, -e2, low)) return 0;
    // The far point is brought onto the line through the near one along d.
    const QVPosition projected = high + QVVector(d) * ((low - high) % QVVector(d));
    MakeStraightSectionPlanes(direction, high, projected, planes);
    return 1;
}

int WQCSweepRecognizer::TestStraightClosedSection(QVRegion* region, const QVVector& direction, double& length) {
    return TestStraightClosedSectionFrom(region, direction, length, nullptr);
}

int WQCSweepRecognizer::TestStraightClosedSectionFrom(QVRegion* region, const QVVector& direction, double& length,
                                                      const double* first) {
    int face = 0;
    QVTagList planes;
    if (!MakeStraightClosedSectionPlanes(region, direction, face, planes)) return 0;
    for (int i = 0; i < planes.num_entry(); ++i) {
        double len = 0.0;
        if (i == 0 && first)
            len = *first;
        else
            MeasureClosedSection(face, QVSurface(planes[i]), len);
        if (std::fabs(length) < QV_RESABS) {
            length = len;
        } else if (!(len > length - kStraightMargin * length && len < length + kStraightMargin * length)) {
            DeletePlanes(planes);
            return 0;
        }
    }
    DeletePlanes(planes);
    return 1;
}

int WQCSweepRecognizer::TestStraightRingWidths(const QVVector& direction, int railEdge, const AQVList<int>& ring,
                                               AQVList<double*>& gaps) {
    QVPosition s, e;
    if (GetEdgeEndPoints(QVEdge(railEdge), &s, &e) != 2) return 0;
    QVTagList planes;
    MakeStraightSectionPlanes(direction, s, e, planes);
    const int ok = MeasureRingGaps(*this, ring, planes, kStraightMargin, gaps);
    DeletePlanes(planes);
    return ok;
}

int WQCSweepRecognizer::TestPathSweep(SweepSectionRecord& record, int swap) {
    if (record.capFaces.GetCount() < 2) return 0;
    const int a = record.capFaces[swap ? 1 : 0], b = record.capFaces[swap ? 0 : 1];
    const QVVector d = IsPlanar(a) ? -QVVector(QVFace(a).GetPlaneNormal()) : QVVector();
    AQVList<QVProfileSegment*> path;
    int ok = 0;
    if (record.edgeRegions.GetCount() == 0) {
        ok = TestPathClosedSections(record, a, d, path);
        if (!ok) DeleteQVProfile(path);
    } else {
        const AQVList<QVEdgeRegion*> rails(record.edgeRegions);
        for (int i = 0; i < rails.GetCount() && !ok; ++i) {
            if (!rails[i]) continue;
            BuildPathAlongRail(rails[i]->GetEdges(), a, path);
            ok = TestPathRings(record.regionEdgeLists, path, d);
            if (!ok) DeleteQVProfile(path);
        }
    }
    if (ok) {
        record.startFace = QVFace(a);
        record.endFace = QVFace(b);
        record.pathKind = 0;
        DeleteQVProfile(record.pathSegments);
        record.pathSegments = path;
    }
    return ok;
}

int WQCSweepRecognizer::TestPathRings(const AQVList<AQVList<int>*>& rings, AQVList<QVProfileSegment*> path,
                                      const QVVector& direction) {
    if (path.GetCount() == 0 || !path[0]) return 0;
    QVVector axis;
    double angle = 0.0;
    if (!PathStartFrame(path[0], direction, axis, angle)) return 0;
    if (path.GetCount() != rings.GetCount()) return 0;
    AQVList<double*> gaps;
    int ok = 0;
    for (int i = 0; i < rings.GetCount(); ++i) {
        if (!rings[i] || !path[i]) continue;
        ok = TestPathRingWidths(*rings[i], axis, angle, path[i], gaps);
        if (!ok) break;
    }
    DeleteGaps(gaps);
    return ok;
}

int WQCSweepRecognizer::TestPathRingWidths(const AQVList<int>& ring, const QVVector& axis, double angle,
                                           QVProfileSegment* segment, AQVList<double*>& gaps) {
    QVTagList planes;
    MakePathSectionPlanes(segment, axis, angle, planes);
    const int ok = MeasureRingGaps(*this, ring, planes, kPathMargin, gaps);
    DeletePlanes(planes);
    return ok;
}

int WQCSweepRecognizer::TestPathClosedSections(SweepSectionRecord& record, int startFace, const QVVector& direction,
                                               AQVList<QVProfileSegment*>& path) {
    if (!BuildPathThroughFaces(record.faces, startFace, path)) return 0;
    if (path.GetCount() != record.regions.GetCount() || path.GetCount() == 0 || !path[0]) return 0;
    QVVector axis;
    double angle = 0.0;
    if (!PathStartFrame(path[0], direction, axis, angle)) return 0;
    double length = 0.0;
    int ok = 0;
    for (int i = 0; i < record.regions.GetCount(); ++i) {
        ok = TestPathClosedSection(record.regions[i], axis, angle, path[i], length);
        if (!ok) break;
    }
    return ok;
}

int WQCSweepRecognizer::TestPathClosedSection(QVRegion* region, const QVVector& axis, double angle,
                                              QVProfileSegment* segment, double& length) {
    if (!region || region->GetFaceList().GetCount() != 1 || !segment) return 0;
    const int face = region->GetFaceList()[0];
    QVTagList planes;
    MakePathSectionPlanes(segment, axis, angle, planes);
    for (int i = 0; i < planes.num_entry(); ++i) {
        double len = 0.0;
        MeasureClosedSection(face, QVSurface(planes[i]), len);
        // A plane that cuts no closed curve is passed over.
        if (len < QV_RESABS) continue;
        if (std::fabs(length) < QV_RESABS) {
            length = len;
        } else if (!(len > length - kPathMargin * length && len < length + kPathMargin * length)) {
            DeletePlanes(planes);
            return 0;
        }
    }
    DeletePlanes(planes);
    return 1;
}

int WQCSweepRecognizer::MakeStraightSectionPlanes(const QVVector& direction, const QVPosition& from,
                                                  const QVPosition& to, QVTagList& planes) {
    const QVVector span = to - from;
    const double dist = span.len();
    const QVVector unit = dist > 0.0 ? span * (1.0 / dist) : QVVector();
    QVModelOps ops;
    for (int i = 1; i <= kStraightPlanes; ++i) {
        QVSurface plane;
        if (ops.CreatePlane(from + unit * (dist * i / 10.0), direction, plane) && !plane.IsNull())
            planes.push(plane.GetTag());
    }
    return 1;
}

int WQCSweepRecognizer::MakePathSectionPlanes(QVProfileSegment* segment, const QVVector& axis, double angle,
                                              QVTagList& planes) {
    if (!segment) return 1;
    const QVCurve curve(segment->GetCurve());
    double t0 = 0.0, t1 = 0.0;
    if (!GetCurveParamAt(curve, SegmentStart(segment), &t0) || !GetCurveParamAt(curve, SegmentEnd(segment), &t1))
        return 1;
    // A closed curve run through its seam: the end parameter lies a period on.
    if (t1 <= t0 && IsCurvePeriodic(curve)) {
        QVInterval whole;
        if (GetCurveInterval(curve, whole)) t1 += whole.high() - whole.low();
    }
    QVModelOps ops;
    for (int i = 2; i <= 7; ++i) {
        const double t = t0 + (t1 - t0) * i / 10.0;
        QVUnitVector tangent;
        const QVPosition q = EvalCurveAt(curve, t, &tangent);
        QVSurface plane;
        if (ops.CreatePlane(q, RotateAbout(QVVector(tangent), axis, angle), plane) && !plane.IsNull())
            planes.push(plane.GetTag());
    }
    return 1;
}

int WQCSweepRecognizer::MeasureEdgeGap(int first, int second, const QVTagList& planes, double& value,
                                       double& margin) {
    int measured = 0;
    for (int i = 0; i < planes.num_entry(); ++i) {
        QVPosition a, b;
        const QVSurface plane(planes[i]);
        if (!IntersectPlaneWithEdge(plane, first, a) || !IntersectPlaneWithEdge(plane, second, b)) continue;
        const double gap = (a - b).len();
        if (std::fabs(value) < QV_RESABS)
            value = gap;
        else if (!WithinMargin(gap, value, margin))
            return 0;
        measured = 1;
    }
    return measured;
}

int WQCSweepRecognizer::IntersectPlaneWithEdge(const QVSurface& plane, int edge, QVPosition& point) {
    const QVCurve curve = QVEdge(edge).GetCurve();
    if (curve.IsNull()) return 0;
    int count = 0;
    QVPosition* points = nullptr;
    QVGeomUtil().SurfaceCurveXn(plane, curve, count, points);
    if (count <= 0 || !points) {
        delete[] points;
        return 0;
    }
    // Of two meeting points the one on the edge; with neither on it the plane misses the edge.
    int found = 1;
    if (count == 2) {
        if (QVEdge(edge).IsOnEdge(points[0]))
            point = points[0];
        else if (QVEdge(edge).IsOnEdge(points[1]))
            point = points[1];
        else
            found = 0;
    } else {
        point = points[0];
    }
    delete[] points;
    return found;
}

int WQCSweepRecognizer::MeasureClosedSection(int face, const QVSurface& plane, double& length) {
    const QVSurface surface(QVFace(face).GetSurface());
    if (surface.IsNull() || plane.IsNull()) return 1;
    QVTagList curves;
    QVGeomUtil().SurfaceSurfaceXn(plane, surface, curves);
    if (curves.num_entry() == 1) {
        const QVCurve c(curves[0]);
        QVInterval range;
        if (GetCurveInterval(c, range)) {
            const QVPosition s = EvalCurveAt(c, range.low()), e = EvalCurveAt(c, range.high());
            if (std::fabs(s.x() - e.x()) < QV_RESABS && std::fabs(s.y() - e.y()) < QV_RESABS &&
                std::fabs(s.z() - e.z()) < QV_RESABS)
                length = SectionCurveLength(c, range.low(), range.high());
        }
    }
    for (int i = 0; i < curves.num_entry(); ++i) {
        QVCurve c(curves[i]);
        DeleteCurveEntity(c);
    }
    return 1;
}
