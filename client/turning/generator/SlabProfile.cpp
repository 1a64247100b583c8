#include "turning/generator/SlabProfile.h"

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"
#include "geometry/QVInterval.h"

namespace {

// Samples along an arc for its radial range; the chord's sagitta pads the range.
constexpr int kArcSamples = 256;
// Grid steps of a face's radial measure per slab: the face is sampled so that a slab holds about
// this many rows, within the bounds below.
constexpr int kRowsPerSlab = 32;
constexpr int kMaxGrid = 64;
// Samples along each coedge when testing that a face lies on its segment.
constexpr int kEdgeSamples = 8;
// Samples along each coedge of a face when bounding its radii over a slab.
constexpr int kBoundarySamples = 32;

// A face of the part: its segment when it is of revolution, and its axial range.
struct SlabFace {
    QVFace face;
    int revolution = 0;
    HalfProfileSegment segment;
    double x0 = 0.0, x1 = 0.0;
    double largest = 0.0;  // its largest radius over the whole face (a bound)
    // For a face not of revolution: bounds of its radii over the whole face, the largest from
    // above and the smallest from below.
    double upper = 0.0, lower = 0.0;
};

// One rim of a slab: a line or arc of a face of revolution, or the line r = bound.
struct Rim {
    int exact = 0;
    HalfProfileSegment segment;  // when exact, running from xa to xb
    double bound = 0.0;
};

struct Slab {
    double xa = 0.0, xb = 0.0;
    std::vector<int> faces;
    Rim outer, inner;
    // No face of the slab comes nearer the axis than `reach`; within it the part holds the axis
    // (1) or not (0), -1 when a face reaches the axis.
    double reach = 0.0;
    int holds = -1;
};

// The segment running from its lower x to its higher x.
HalfProfileSegment LeftToRight(const HalfProfileSegment& s) {
    if (s.start.x() <= s.end.x()) return s;
    HalfProfileSegment r = s;
    std::swap(r.start, r.end);
    return r;
}

// The line's point at x (the line is not square to the axis).
QVPosition LineAt(const HalfProfileSegment& s, double x) {
    const double t = (x - s.start.x()) / (s.end.x() - s.start.x());
    return QVPosition(x, s.start.y() + t * (s.end.y() - s.start.y()), 0.0);
}

// The piece of a face of revolution's segment over [xa, xb] as a rim piece from xa to xb: lines
// are clipped, arcs only taken when they span the slab exactly (and run monotone in x, so that one
// point of the arc lies over each x). 0 when the segment gives no such piece.
int ExactPiece(const HalfProfileSegment& s, double xa, double xb, double tolerance, HalfProfileSegment& piece) {
    const HalfProfileSegment lr = LeftToRight(s);
    if (lr.start.x() > xa + tolerance || lr.end.x() < xb - tolerance) return 0;
    if (lr.end.x() - lr.start.x() < tolerance) return 0;
    if (!s.isArc) {
        piece = HalfProfileSegment();
        piece.start = LineAt(lr, xa);
        piece.end = LineAt(lr, xb);
        piece.mid = interpolate(0.5, piece.start, piece.end);
        return 1;
    }
    if (std::fabs(lr.start.x() - xa) > tolerance || std::fabs(lr.end.x() - xb) > tolerance) return 0;
    // Monotone in x: the arc does not pass over the circle's leftmost or rightmost point.
    for (int k = 1; k < 16; ++k) {
        const double x = HalfProfileArcPoint(lr, k / 16.0).x();
        if (x < xa - tolerance || x > xb + tolerance) return 0;
    }
    piece = lr;
    return 1;
}

// The rim piece's distance from the axis at x.
double PieceAt(const HalfProfileSegment& piece, double x) {
    if (!piece.isArc) return LineAt(piece, x).y();
    const double dx = x - piece.centre.x();
    const double h = std::sqrt(std::max(0.0, piece.radius * piece.radius - dx * dx));
    return piece.mid.y() >= piece.centre.y() ? piece.centre.y() + h : piece.centre.y() - h;
}

void BoundaryRadii(const QVFace& face, double xa, double xb, double& smallest, double& largest);

// Bounds of the face's radii over the whole face, from the samples of its parameter box (a box
// that holds the face) and its coedges, widened as the slabs' measures are.
void WholeFaceBounds(SlabFace& f, double tolerance) {
    QVModelOps ops;
    const QVPosition axisPoint(0.0, 0.0, 0.0), s0(f.x0 - 1.0, 0.0, 0.0), s1(f.x1 + 1.0, 0.0, 0.0);
    double smallest = 0.0;
    if (!ops.GetFaceMinRadiusInSegment(f.face, axisPoint, QVVector(1.0, 0.0, 0.0), s0, s1, 0, kRowsPerSlab, smallest))
        smallest = 0.0;
    double largest = f.largest;
    BoundaryRadii(f.face, f.x0 - 1.0, f.x1 + 1.0, smallest, largest);
    f.upper = largest + 10.0 * tolerance;
    f.lower = std::max(0.0, smallest - 2.0e-4 - 10.0 * tolerance);
}

// The radii of the points along the face's coedges whose x lies in [xa, xb], folded into the
// smallest and largest so far.
void BoundaryRadii(const QVFace& face, double xa, double xb, double& smallest, double& largest) {
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    for (int j = 0; j < coedges.GetCount(); ++j) {
        const QVCoEdge coedge(coedges[j]);
        double t0 = 0.0, t1 = 0.0;
        if (!CoEdgeParamRange(coedge, t0, t1)) continue;
        for (int k = 0; k <= kBoundarySamples; ++k) {
            const QVPosition p = CoEdgePositionAtParam(coedge, t0 + (t1 - t0) * k / kBoundarySamples);
            if (p.x() < xa || p.x() > xb) continue;
            const double r = std::hypot(p.y(), p.z());
            largest = std::max(largest, r);
            smallest = std::min(smallest, r);
        }
    }
}

// The face's largest (or smallest) distance from the axis over the slab, from samples refined round
// the extreme with the kernel layer's margin, and the points along its coedges within the slab
// (the grid comes no nearer the boundary, where extremes often lie, than a step); the bound widens
// by a few tolerances for what lies between samples. 0 when the face has no sample in the slab.
int SampledFaceExtreme(const SlabFace& f, double xa, double xb, double tolerance, bool largestWanted,
                       double& value) {
    QVModelOps ops;
    const QVPosition axisPoint(0.0, 0.0, 0.0), s0(xa, 0.0, 0.0), s1(xb, 0.0, 0.0);
    const QVVector axis(1.0, 0.0, 0.0);
    const double share = (xb - xa) / std::max(f.x1 - f.x0, 1e-12);
    const int grid = std::clamp(static_cast<int>(kRowsPerSlab / std::max(share, 1e-3)), kRowsPerSlab, kMaxGrid);
    double measured = 0.0;
    const int ok = largestWanted ? ops.GetFaceMaxRadiusInSegment(f.face, axisPoint, axis, s0, s1, 1, grid, measured)
                                 : ops.GetFaceMinRadiusInSegment(f.face, axisPoint, axis, s0, s1, 1, grid, measured);
    if (!ok) return 0;
    double smallest = measured, largest = measured;
    BoundaryRadii(f.face, xa, xb, smallest, largest);
    value = largestWanted ? largest + 10.0 * tolerance : std::max(0.0, smallest - 2.0e-4 - 10.0 * tolerance);
    return 1;
}

// Whether the part holds the axis in the slab, no face coming nearer the axis than `low`
// (`innermost` the face that comes that near, -1 for none).
int SlabHoldsAxis(const QVBody& body, const std::vector<SlabFace>& faces, double tolerance,
                  std::vector<int>& axisAnswers, const Slab* before, double barrier, const Slab& slab, double low,
                  int innermost) {
    const double xa = slab.xa, xb = slab.xb;
    // No face of the slab comes nearer the axis than `low`: a point between the axis and that
    // radius (off the axis, where the kernel's ray tests do not run along the faces' common axis)
    // lies in the part exactly when the axis does, and then the envelope runs along the axis.
    int holdsAxis = low <= 10.0 * tolerance;
    // The innermost face, when it turns a line about the axis, faces the axis from the material's
    // side all along: toward the axis for a bore, away from it for a shaft.
    int side = 0;
    if (!holdsAxis && innermost >= 0 && faces[innermost].revolution && !faces[innermost].segment.isArc)
        side = GetFaceSideAboutAxis(faces[innermost].face, QVPosition(0.0, 0.0, 0.0), QVUnitVector(1.0, 0.0, 0.0));
    if (side == 1) holdsAxis = 1;
    const bool inherits = before && before->holds >= 0 && barrier > 0.5 * std::min(before->reach, low) + 10.0 * tolerance;
    if (!holdsAxis && side == 0 && inherits) holdsAxis = before->holds;
    else if (!holdsAxis && side == 0 && innermost >= 0 && axisAnswers[innermost] >= 0) holdsAxis = axisAnswers[innermost];
    else if (!holdsAxis && side == 0) {
        int code = 1;
        QVTagList topology;
        const double r = 0.5 * low;
        if (body.ClassifyPoint(QVPosition(0.5 * (xa + xb), r * std::cos(0.7), r * std::sin(0.7)), code, topology) &&
            (code == 0 || code == 2))
            holdsAxis = 1;
        if (innermost >= 0) axisAnswers[innermost] = holdsAxis;
    }
    return holdsAxis;
}

// The radial range of every face in the slab and the rims they give.
// What the kernel said of the axis in earlier slabs, by their innermost face: -1 not asked yet,
// else whether the part holds the axis there. Slabs that share their innermost face share the
// answer, since no face parts the material between the axis and that face across them.
// The slab before (null for the first) hands on its answer when nothing parts the material near the
// axis between the two: no face square to the axis at their common end comes within half the
// nearer reach (`barrier`, the nearest such face's smallest radius).
int MeasureSlab(const QVBody& body, const std::vector<SlabFace>& faces, double tolerance, std::vector<int>& axisAnswers,
                const Slab* before, double barrier, Slab& slab) {
    const double xa = slab.xa, xb = slab.xb;
    std::vector<double> lows(slab.faces.size()), highs(slab.faces.size());
    double high = 0.0, low = 1e300;
    int innermost = -1;
    std::vector<std::size_t> sampled;
    for (std::size_t i = 0; i < slab.faces.size(); ++i) {
        const SlabFace& f = faces[slab.faces[i]];
        if (!f.revolution) {
            sampled.push_back(i);
            continue;
        }
        double lo = 0.0, hi = 0.0;
        if (!SegmentRadialRange(f.segment, xa, xb, lo, hi)) continue;
        lows[i] = lo;
        highs[i] = hi;
        high = std::max(high, hi);
        if (lo < low) {
            low = lo;
            innermost = slab.faces[i];
        }
    }
    // The other faces are measured in the order of their bounds over the whole face, and only while
    // a bound can still pass what the slab reaches so far: a face that cannot keeps its bound.
    std::sort(sampled.begin(), sampled.end(),
              [&](std::size_t a, std::size_t b) { return faces[slab.faces[a]].upper > faces[slab.faces[b]].upper; });
    for (std::size_t i : sampled) {
        const SlabFace& f = faces[slab.faces[i]];
        highs[i] = f.upper;
        if (f.upper > high && !SampledFaceExtreme(f, xa, xb, tolerance, true, highs[i])) highs[i] = f.upper;
        high = std::max(high, highs[i]);
    }
    std::sort(sampled.begin(), sampled.end(),
              [&](std::size_t a, std::size_t b) { return faces[slab.faces[a]].lower < faces[slab.faces[b]].lower; });
    for (std::size_t i : sampled) {
        const SlabFace& f = faces[slab.faces[i]];
        lows[i] = f.lower;
        if (f.lower < low && !SampledFaceExtreme(f, xa, xb, tolerance, false, lows[i])) lows[i] = f.lower;
        if (lows[i] < low) {
            low = lows[i];
            innermost = slab.faces[i];
        }
    }
    if (high <= 0.0) return 0;
    int holdsAxis = SlabHoldsAxis(body, faces, tolerance, axisAnswers, before, barrier, slab, low, innermost);
    slab.reach = low;
    slab.holds = low <= 10.0 * tolerance ? -1 : holdsAxis;
    if (holdsAxis) low = 0.0;
    slab.outer = Rim{0, HalfProfileSegment(), high};
    slab.inner = Rim{0, HalfProfileSegment(), low};
    // A face of revolution outside all others, and one inside all others, give exact rims.
    double bestOuter = -1.0, bestInner = 1e300;
    for (std::size_t i = 0; i < slab.faces.size(); ++i) {
        const SlabFace& f = faces[slab.faces[i]];
        HalfProfileSegment piece;
        if (!f.revolution || !ExactPiece(f.segment, xa, xb, tolerance, piece)) continue;
        double othersHigh = 0.0, othersLow = 1e300;
        for (std::size_t j = 0; j < slab.faces.size(); ++j) {
            if (j == i) continue;
            othersHigh = std::max(othersHigh, highs[j]);
            othersLow = std::min(othersLow, lows[j]);
        }
        if (lows[i] >= othersHigh - tolerance && lows[i] > bestOuter) {
            bestOuter = lows[i];
            slab.outer = Rim{1, piece, high};
        }
        if (!holdsAxis && highs[i] <= othersLow + tolerance && highs[i] < bestInner) {
            bestInner = highs[i];
            slab.inner = Rim{1, piece, low};
        }
    }
    // The rims stay apart over the slab; else both fall back to their bounds.
    auto at = [](const Rim& rim, double x) { return rim.exact ? PieceAt(rim.segment, x) : rim.bound; };
    for (double x : {xa, 0.5 * (xa + xb), xb})
        if (at(slab.outer, x) <= at(slab.inner, x) + tolerance) {
            slab.outer.exact = 0;
            slab.inner.exact = 0;
            break;
        }
    return slab.outer.bound > slab.inner.bound + tolerance ? 1 : 0;
}

// The rim's piece over its slab, running left to right.
HalfProfileSegment RimPiece(const Rim& rim, double xa, double xb) {
    if (rim.exact) return rim.segment;
    HalfProfileSegment s;
    s.start = QVPosition(xa, rim.bound, 0.0);
    s.end = QVPosition(xb, rim.bound, 0.0);
    s.mid = interpolate(0.5, s.start, s.end);
    return s;
}

HalfProfileSegment StraightPiece(const QVPosition& a, const QVPosition& b) {
    HalfProfileSegment s;
    s.start = a;
    s.end = b;
    s.mid = interpolate(0.5, a, b);
    return s;
}

HalfProfileSegment ReversedPiece(HalfProfileSegment s) {
    std::swap(s.start, s.end);
    return s;
}

// Appends the segment, joining it to the chain's end with a line where they do not meet.
void Append(std::vector<HalfProfileSegment>& loop, const HalfProfileSegment& s, double tolerance) {
    if (!loop.empty() && loop.back().end.distance(s.start) > tolerance) loop.push_back(StraightPiece(loop.back().end, s.start));
    loop.push_back(s);
}

// Drops the segments shorter than the tolerance and merges consecutive lines along one line.
void Tidy(std::vector<HalfProfileSegment>& loop, double tolerance) {
    std::vector<HalfProfileSegment> out;
    for (const HalfProfileSegment& s : loop) {
        if (s.start.distance(s.end) <= tolerance) continue;
        if (!out.empty() && !out.back().isArc && !s.isArc) {
            const QVPosition a = out.back().start, b = s.end;
            const QVVector ab = b - a;
            const double len = ab.len();
            if (len > tolerance && (QVVector(s.start - a) * ab).len() / len <= tolerance) {
                out.back() = StraightPiece(a, b);
                continue;
            }
        }
        out.push_back(s);
    }
    // The last line may continue into the first.
    while (out.size() > 2 && !out.back().isArc && !out.front().isArc) {
        const QVPosition a = out.back().start, b = out.front().end;
        const QVVector ab = b - a;
        const double len = ab.len();
        if (len <= tolerance || (QVVector(out.front().start - a) * ab).len() / len > tolerance) break;
        out.front() = StraightPiece(a, b);
        out.pop_back();
    }
    loop.swap(out);
}

// The distance of the point from the segment (arcs taken as fine chords).
double DistanceToPiece(const HalfProfileSegment& s, const QVPosition& p) {
    auto toChord = [&](const QVPosition& a, const QVPosition& b) {
        const QVVector ab = b - a;
        const double len2 = ab % ab;
        const double t = len2 > 0.0 ? std::clamp((QVVector(p - a) % ab) / len2, 0.0, 1.0) : 0.0;
        return p.distance(a + t * ab);
    };
    if (!s.isArc) return toChord(s.start, s.end);
    double best = 1e300;
    QVPosition previous = s.start;
    for (int k = 1; k <= kArcSamples; ++k) {
        const QVPosition next = HalfProfileArcPoint(s, static_cast<double>(k) / kArcSamples);
        best = std::min(best, toChord(previous, next));
        previous = next;
    }
    return best;
}

// 1 when the face's boundary and an interior point, turned into the half plane, lie on its segment:
// then the face is the segment turned about the axis, not a face that only shares its corners.
int FaceLiesOnSegment(const QVFace& face, const HalfProfileSegment& segment, double slack) {
    auto image = [](const QVPosition& p) { return QVPosition(p.x(), std::hypot(p.y(), p.z()), 0.0); };
    if (DistanceToPiece(segment, image(GetFaceInteriorPoint(face))) > slack) return 0;
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    for (int j = 0; j < coedges.GetCount(); ++j) {
        const QVCoEdge coedge(coedges[j]);
        double t0 = 0.0, t1 = 0.0;
        if (!CoEdgeParamRange(coedge, t0, t1)) continue;
        for (int k = 0; k <= kEdgeSamples; ++k)
            if (DistanceToPiece(segment, image(CoEdgePositionAtParam(coedge, t0 + (t1 - t0) * k / kEdgeSamples))) >
                slack)
                return 0;
    }
    return 1;
}

}  // namespace

int SegmentRadialRange(const HalfProfileSegment& segment, double xa, double xb, double& low, double& high) {
    low = 1e300;
    high = -1.0;
    auto take = [&](const QVPosition& p) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    };
    if (!segment.isArc) {
        const HalfProfileSegment lr = LeftToRight(segment);
        const double x0 = std::max(xa, lr.start.x()), x1 = std::min(xb, lr.end.x());
        if (x0 > x1) return 0;
        if (lr.end.x() - lr.start.x() < 1e-12) {
            take(lr.start);
            take(lr.end);
        } else {
            take(LineAt(lr, x0));
            take(LineAt(lr, x1));
        }
        return 1;
    }
    const double sweep = std::fabs(HalfProfileArcSweep(segment));
    const double sagitta = segment.radius * (1.0 - std::cos(0.5 * sweep / kArcSamples));
    for (int k = 0; k <= kArcSamples; ++k) {
        const QVPosition p = HalfProfileArcPoint(segment, static_cast<double>(k) / kArcSamples);
        if (p.x() >= xa - 1e-12 && p.x() <= xb + 1e-12) take(p);
    }
    if (high < 0.0) return 0;
    low = std::max(0.0, low - sagitta);
    high += sagitta;
    return 1;
}

namespace {

// The face's axial range and bounds, and its segment when it is of revolution: a face of
// revolution counts as one only when its segment spans the face along the axis and the face lies on
// it. The cuts of the axis the face asks for are appended. 0 for a face with no extent at all.
int DescribeFace(const QVFace& face, double tolerance, SlabFace& f, std::vector<double>& cuts) {
    QVModelOps ops;
    f.face = face;
    QVInterval range;
    if (ops.GetFaceRadialExtent(f.face, QVPosition(0.0, 0.0, 0.0), QVVector(1.0, 0.0, 0.0), f.largest, range)) {
        f.x0 = range.low();
        f.x1 = range.high();
    } else {
        // A face the radial measure cannot sample is bounded by its box.
        const QVBox box = f.face.GetBox();
        if (box.empty()) return 0;
        f.x0 = box.x_range().low();
        f.x1 = box.x_range().high();
        const double y = std::max(std::fabs(box.y_range().low()), std::fabs(box.y_range().high()));
        const double z = std::max(std::fabs(box.z_range().low()), std::fabs(box.z_range().high()));
        f.largest = std::hypot(y, z);
    }
    HalfProfileSegment s;
    if (MakeFaceHalfProfileSegment(f.face, tolerance, s)) {
        const double sx0 = std::min(s.start.x(), s.end.x()), sx1 = std::max(s.start.x(), s.end.x());
        double lo = 0.0, hi = 0.0;
        SegmentRadialRange(s, sx0 - 1.0, sx1 + 1.0, lo, hi);
        if (std::fabs(sx0 - f.x0) < 10.0 * tolerance && std::fabs(sx1 - f.x1) < 10.0 * tolerance &&
            hi <= f.largest + 10.0 * tolerance && FaceLiesOnSegment(f.face, s, 100.0 * tolerance)) {
            f.revolution = 1;
            f.segment = s;
            // Arcs cut at their leftmost and rightmost points run monotone in x in each slab.
            if (s.isArc)
                for (double x : {s.centre.x() - s.radius, s.centre.x() + s.radius})
                    if (x > sx0 + tolerance && x < sx1 - tolerance) cuts.push_back(x);
        }
    }
    cuts.push_back(f.x0);
    cuts.push_back(f.x1);
    if (!f.revolution) WholeFaceBounds(f, tolerance);
    return 1;
}

}  // namespace

namespace {

// A step of the outline shorter than the linear tolerance is an edge the kernel cannot build (the
// sampled crest of a thread differs that little from slab to slab): a run of neighbouring bound
// rims whose steps are all that small takes the bound farthest out of the material (the largest
// for the outer rims, the smallest for the inner), so that the envelope still holds the part.
void LevelSmallSteps(std::vector<Slab>& slabs, bool outer) {
    const auto rim = [&](std::size_t k) -> Rim& { return outer ? slabs[k].outer : slabs[k].inner; };
    std::size_t k = 0;
    while (k < slabs.size()) {
        if (rim(k).exact) {
            ++k;
            continue;
        }
        std::size_t e = k + 1;
        while (e < slabs.size() && !rim(e).exact && std::fabs(rim(e).bound - rim(e - 1).bound) < QV_RESABS) ++e;
        double level = rim(k).bound;
        for (std::size_t i = k; i < e; ++i) level = outer ? std::max(level, rim(i).bound) : std::min(level, rim(i).bound);
        for (std::size_t i = k; i < e; ++i) rim(i).bound = level;
        k = e;
    }
}

}  // namespace

int BuildSlabHalfProfile(const QVBody& body, double tolerance, std::vector<HalfProfileSegment>& loop) {
    loop.clear();
    QVTagList tags;
    body.GetAllFaces(tags);
    std::vector<SlabFace> faces;
    std::vector<double> cuts;
    for (int i = 0; i < tags.GetCount(); ++i) {
        SlabFace f;
        if (!DescribeFace(QVFace(tags[i]), tolerance, f, cuts)) return 0;
        faces.push_back(f);
    }
    if (faces.empty()) return 0;
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> xs;
    for (double x : cuts)
        if (xs.empty() || x - xs.back() > 10.0 * tolerance) xs.push_back(x);
    if (xs.size() < 2) return 0;
    std::vector<Slab> slabs(xs.size() - 1);
    for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
        slabs[k].xa = xs[k];
        slabs[k].xb = xs[k + 1];
    }
    // Each face joins the slabs its axial range overlaps (found by bisection).
    for (std::size_t i = 0; i < faces.size(); ++i) {
        auto first = std::upper_bound(xs.begin(), xs.end(), faces[i].x0 + 10.0 * tolerance);
        for (std::size_t k = std::max<std::ptrdiff_t>(first - xs.begin() - 1, 0); k < slabs.size(); ++k) {
            if (slabs[k].xa >= faces[i].x1 - 10.0 * tolerance) break;
            if (slabs[k].xb > faces[i].x0 + 10.0 * tolerance) slabs[k].faces.push_back(static_cast<int>(i));
        }
    }
    // The faces square to the axis at each cut (they join no slab): the nearest they come to the
    // axis there.
    std::vector<double> barriers(xs.size(), 1e300);
    for (const SlabFace& f : faces) {
        if (f.x1 - f.x0 > 10.0 * tolerance) continue;
        const auto at = std::lower_bound(xs.begin(), xs.end(), 0.5 * (f.x0 + f.x1) - 10.0 * tolerance);
        if (at == xs.end() || std::fabs(*at - 0.5 * (f.x0 + f.x1)) > 10.0 * tolerance) continue;
        double lo = f.lower, hi = 0.0;
        if (f.revolution) SegmentRadialRange(f.segment, f.x0 - 1.0, f.x1 + 1.0, lo, hi);
        double& barrier = barriers[at - xs.begin()];
        barrier = std::min(barrier, lo);
    }
    std::vector<int> axisAnswers(faces.size(), -1);
    for (std::size_t k = 0; k < slabs.size(); ++k)
        if (slabs[k].faces.empty() ||
            !MeasureSlab(body, faces, tolerance, axisAnswers, k ? &slabs[k - 1] : nullptr, barriers[k], slabs[k]))
            return 0;
    LevelSmallSteps(slabs, true);
    LevelSmallSteps(slabs, false);
    // Neighbouring slabs overlap radially, so that the region is one.
    for (std::size_t k = 0; k + 1 < slabs.size(); ++k)
        if (slabs[k].inner.bound >= slabs[k + 1].outer.bound - tolerance ||
            slabs[k + 1].inner.bound >= slabs[k].outer.bound - tolerance)
            return 0;
    // Counter-clockwise: along the inner rims left to right, up the right end, along the outer rims
    // right to left and down the left end.
    for (const Slab& slab : slabs) Append(loop, RimPiece(slab.inner, slab.xa, slab.xb), tolerance);
    for (auto it = slabs.rbegin(); it != slabs.rend(); ++it)
        Append(loop, ReversedPiece(RimPiece(it->outer, it->xa, it->xb)), tolerance);
    if (loop.back().end.distance(loop.front().start) > tolerance) loop.push_back(StraightPiece(loop.back().end, loop.front().start));
    Tidy(loop, tolerance);
    if (loop.size() < 3) {
        loop.clear();
        return 0;
    }
    for (std::size_t i = 0; i < loop.size(); ++i) {
        HalfProfileSegment& s = loop[i];
        s.end = loop[(i + 1) % loop.size()].start;
        s.face = 0;
    }
    if (HalfProfileSweptVolumeFactor(loop) <= 0.0) {
        loop.clear();
        return 0;
    }
    return 1;
}

