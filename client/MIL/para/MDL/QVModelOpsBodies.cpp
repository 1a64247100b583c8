// Whole bodies built in the kernel: sheets from curve lists and gapped curve chains, wires, a solid
// cylinder, lofts, sweeps, sewing, thickening, planar-wire offsets, blends, level assemblies and
// the transmission of bodies to a part file.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "geometry/QVTolerance.h"

using namespace modelops;

namespace {

// The kernel calls below take a pointer and a count, so the list is copied into contiguous storage
// in its own order. The copy must stay alive until the call that uses its data returns.
std::vector<int> Tags(const QVTagList& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

// One piece of a curve chain whose ends may miss their neighbours: a line, an arc (kept as its
// three points) or any other curve, kept with samples along it so that it can be fitted again
// through moved ends.
struct ChainSegment {
    // The kind decides how the sheet builder gets the final curve: a line is rebuilt from its two
    // ends, an arc from its three points, and any other curve is used as it stands unless refit is
    // set.
    enum Kind { kLine, kArc, kOther } kind = kOther;
    QVPosition start, middle, end;
    // Reused directly when the segment is closed or is a free-form curve whose ends stayed put, so
    // it must never be put on a list of curves to delete.
    int curve = 0;  // the curve itself (not owned)
    std::vector<QVPosition> samples;
    bool refit = false;  // an end moved: the curve is fitted again through the samples
};

// Number of steps, not of points: a segment holds 17 samples, numbers 0 to 16. It must stay even
// so that sample 8 lies exactly halfway along the parameter range and can serve as the middle
// point.
constexpr int kSegmentSamples = 16;

// The centre of the circle through three points; 0 when they lie on one line.
int CircleCentre(const QVPosition& a, const QVPosition& b, const QVPosition& c, QVPosition& centre) {
    // Here * between vectors is the cross product and % the dot product. With a = (0,0,0), b =
    // (2,0,0) and c = (0,2,0), n is (0,0,4) and nn is 16; the bracket adds (32,0,0) and (0,32,0),
    // and dividing by 32 gives the centre (1,1,0).
    const QVVector ab = b - a, ac = c - a;
    const QVVector n = ab * ac;
    const double nn = n % n;
    // nn is the squared length of the cross product, so the limit stands for a length of 1e-10. It
    // also catches two coinciding points and keeps the division below away from zero.
    if (nn < 1e-20) return 0;
    const QVVector toCentre = (((ab % ab) * (ac * n)) + ((ac % ac) * (n * ab))) / (2.0 * nn);
    centre = a + toCentre;
    return 1;
}

// Fills a fresh segment from a curve and returns 0 if it can't be used. A given part replaces the
// curve's own parameter range. Samples are appended, so a segment that already holds some must not
// be passed in again.
int SegmentOf(int curve, const QVInterval* part, ChainSegment& segment) {
    PK_INTERVAL_t interval;
    if (!IsEntity(curve) || PK_CURVE_ask_interval(curve, &interval) != PK_ERROR_no_errors) return 0;
    if (part) {
        interval.value[0] = part->low();
        interval.value[1] = part->high();
    }
    // An unbounded curve, such as a kernel line, has no finite ends to sample and is accepted only
    // with a part that bounds it.
    if (!std::isfinite(interval.value[0]) || !std::isfinite(interval.value[1])) return 0;
    PK_VECTOR_t p[1];
    // The loop includes both ends. For a range from 0 to 8 the step is 0.5, the first sample is at
    // 0, the middle at 4 and the last at 8.
    for (int k = 0; k <= kSegmentSamples; ++k) {
        const double t = interval.value[0] + k * (interval.value[1] - interval.value[0]) / kSegmentSamples;
        if (PK_CURVE_eval(curve, t, 0, p) != PK_ERROR_no_errors) return 0;
        segment.samples.push_back(ToPosition(p[0]));
    }
    segment.start = segment.samples.front();
    segment.middle = segment.samples[kSegmentSamples / 2];
    segment.end = segment.samples.back();
    // Equal ends alone are allowed, because a closed curve has them. The curve is refused only
    // when its middle lies on the start as well, which means that it has no usable extent.
    if (segment.start.distance(segment.end) < kPosEps && segment.start.distance(segment.middle) < kPosEps) return 0;
    // Starting from 0 means that a failed class query matches neither class below and falls
    // through to the geometric test.
    PK_CLASS_t cls = 0;
    PK_ENTITY_ask_class(curve, &cls);
    segment.curve = curve;
    if (cls == PK_CLASS_line) {
        segment.kind = ChainSegment::kLine;
    } else if (cls == PK_CLASS_circle) {
        segment.kind = ChainSegment::kArc;
    } else {
        // Any other curve counts as an arc when every sample keeps one distance from the centre of
        // the circle through its ends and middle.
        QVPosition centre;
        // A closed curve that isn't of the circle class has equal start and end, so no centre is
        // found and it stays kOther. Once arc is false the loop below no longer evaluates the
        // distance, so the unset centre isn't used.
        bool arc = CircleCentre(segment.start, segment.middle, segment.end, centre) != 0;
        const double r = arc ? centre.distance(segment.start) : 0.0;
        for (const QVPosition& q : segment.samples) arc = arc && std::fabs(centre.distance(q) - r) < 1e-8;
        segment.kind = arc ? ChainSegment::kArc : ChainSegment::kOther;
    }
    return 1;
}

// The point where the line through a along u comes closest to the line through b along v; a's end
// when they are parallel.
QVPosition LineMeeting(const QVPosition& a, const QVVector& u, const QVPosition& b, const QVVector& v) {
    // Solves for the s that minimises the distance between a + s*u and the other line. With a =
    // (0,0,0), u = (1,0,0), b = (3,1,0) and v = (0,1,0), w is (-3,-1,0), den is 1 and s is 3,
    // giving (3,0,0).
    const double uu = u % u, uv = u % v, vv = v % v;
    const QVVector w = a - b;
    const double den = uu * vv - uv * uv;
    // den equals uu * vv times the squared sine of the angle between the lines, so the test is
    // independent of the segments' lengths. It treats lines within about 1e-7 radians as parallel.
    if (std::fabs(den) < 1e-14 * uu * vv) return a;
    const double s = (uv * (v % w) - vv * (u % w)) / den;
    return a + s * u;
}

// Lines and arcs need only the new end point, since they are rebuilt from their points later. An
// arc keeps its middle point, so moving an end changes its centre and radius.
void MoveEnd(ChainSegment& segment, bool atStart, const QVPosition& to) {
    if (atStart) segment.start = to;
    else segment.end = to;
    // A free-form curve is rebuilt from its samples, so the end sample has to move with the end,
    // or the new spline would still stop at the old place.
    if (segment.kind == ChainSegment::kOther) {
        (atStart ? segment.samples.front() : segment.samples.back()) = to;
        segment.refit = true;
    }
}

// Moves the ends of consecutive segments together: two lines meet at the crossing of their lines,
// an arc or a line takes the end of a curved neighbour, and a free-form curve is fitted again
// through its samples with the moved end. A line that shrinks to a point is removed.
int CloseChainGaps(std::vector<ChainSegment>& segments) {
    const size_t n = segments.size();
    for (size_t i = 0; i < n; ++i) {
        ChainSegment& a = segments[i];
        // The index wraps round, so the last segment is also joined to the first and the chain
        // comes out closed. A single open line is paired with itself: it counts as parallel, both
        // ends become its end point, and it is removed below as a point, so the function returns
        // 0.
        ChainSegment& b = segments[(i + 1) % n];
        if (a.end.distance(b.start) < kPosEps) continue;
        if (a.kind == ChainSegment::kLine && b.kind == ChainSegment::kLine) {
            const QVPosition m = LineMeeting(a.end, a.end - a.start, b.start, b.end - b.start);
            // Both ends get the same point, so the corner is shared exactly. For parallel lines
            // the point is a's end, and b's start moves there.
            a.end = b.start = m;
        } else if (b.kind == ChainSegment::kLine || (b.kind == ChainSegment::kArc && a.kind != ChainSegment::kLine)) {
            // The simpler curve gives way: a line moves to meet an arc or a free-form curve, and
            // an arc moves to meet a free-form curve. Between two arcs b's start moves. A
            // free-form curve is changed only when both neighbours are free-form, and then it is
            // a's end that moves.
            MoveEnd(b, true, a.end);
        } else {
            MoveEnd(a, false, b.start);
        }
    }
    // This has to wait until the gaps are closed, because erasing inside the loop would invalidate
    // the references and the neighbour indices. A removed line leaves its neighbours nearly
    // touching, as both of its ends lie within the tolerance of each other.
    segments.erase(std::remove_if(segments.begin(), segments.end(),
                                  [](const ChainSegment& s) {
                                      return s.kind == ChainSegment::kLine && s.start.distance(s.end) < kPosEps;
                                  }),
                   segments.end());
    if (segments.empty()) return 0;
    // Only a chain of one segment may close on itself.
    if (segments.size() > 1)
        for (const ChainSegment& s : segments)
            if (s.start.distance(s.end) < kPosEps) return 0;
    return 1;
}

}  // namespace

QVBody QVModelOps::MakeSheetFromCurveList(int n, const int* curves, const double* corners,
                                          const QVUnitVector& normal) {
    // The max keeps a negative count from forming an invalid range, while n itself is passed on
    // unchanged.
    if (!curves) return QVBody();
    const std::vector<int> copy(curves, curves + std::max(n, 0));
    return MakeSheetFromCurves(n, copy.data(), corners, normal, nullptr, 0.0);
}

// When intervals is given it must hold one entry per curve, in the same order; when it is null
// each curve's own range is used. The result is a null body if a curve can't be sampled, the chain
// can't be closed or a replacement curve can't be made.
QVBody QVModelOps::MakeSheetFromCurveChain(const QVTagList& curves, const QVUnitVector& normal,
                                           const QVInterval* intervals) {
    const int n = curves.GetCount();
    if (n == 0) return QVBody();
    std::vector<ChainSegment> segments(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (!SegmentOf(curves[i], intervals ? &intervals[i] : nullptr, segments[static_cast<size_t>(i)]))
            return QVBody();
    if (!CloseChainGaps(segments)) return QVBody();
    std::vector<int> made;
    std::vector<int> tags;
    std::vector<double> corners;
    // Clears up on every failure after this point. Only curves created here are in made, so the
    // caller's curves survive a failed call.
    auto fail = [&]() {
        for (int& t : made) DeleteEntity(t);
        return QVBody();
    };
    for (const ChainSegment& s : segments) {
        int curve = s.curve;
        // This test must come first: a full circle is of kind kArc, but its start and end
        // coincide, so CircleCentre would fail on it.
        if (s.start.distance(s.end) < kPosEps) {
            // A closed curve bounds the sheet by itself.
        } else if (s.kind == ChainSegment::kLine) {
            curve = CreateLine(s.start, s.end).GetTag();
            made.push_back(curve);
        } else if (s.kind == ChainSegment::kArc) {
            QVPosition centre;
            if (!CircleCentre(s.start, s.middle, s.end, centre)) return fail();
            // The cross product of the two chords gives the axis about which the arc turns from
            // start through middle to end. For (1,0,0), (0,1,0), (-1,0,0) the chords are (-1,1,0)
            // and (-1,-1,0), and the axis points along +z, which is counterclockwise. The opposite
            // axis would select the other part of the circle.
            const QVUnitVector axis = normalise((s.middle - s.start) * (s.end - s.middle));
            curve = CreateArc(centre, axis, centre.distance(s.start), s.start, s.end).GetTag();
            made.push_back(curve);
        } else if (s.refit) {
            curve = CreateSplineThroughPoints(s.samples.data(), static_cast<int>(s.samples.size())).GetTag();
            made.push_back(curve);
        }
        if (curve == 0) return fail();
        tags.push_back(curve);
        // Three coordinates per curve, holding its start only. Its end is the start of the next
        // one, so corners and tags must stay in step.
        for (int k = 0; k < 3; ++k) corners.push_back(s.start[k]);
    }
    const QVBody sheet =
        MakeSheetFromCurves(static_cast<int>(tags.size()), tags.data(), corners.data(), normal, nullptr, 0.0);
    if (sheet.IsNull()) return fail();
    // The sheet's edges hold copies of the curves: the ones made here go, the caller's stay.
    for (int& t : made) DeleteEntity(t);
    return sheet;
}

// first must hold a + 1 points and second b + 1, since n lines need n + 1 points. When closed is 0
// one more line is added to shut the loop.
QVBody QVModelOps::MakeSheetFromPolylinesAndEdges(const QVTagList& edges, const QVPosition* first,
                                                  const QVPosition* second, int a, int b, const QVUnitVector& normal,
                                                  int closed) {
    const int e = edges.GetCount();
    if (a < 0 || b < 0 || (a > 0 && !first) || (b > 0 && !second)) return QVBody();
    // The closing line runs from the end of the second polyline to the start of the first.
    if (closed == 0 && (!first || !second)) return QVBody();
    // The pieces fill the arrays in loop order. With a = 2, three edges, b = 1 and closed = 0, n
    // is 7: slots 0 and 1 hold the first polyline, 2 to 4 the edges, 5 the second polyline and 6
    // the closing line.
    const int n = a + e + b + (closed == 0 ? 1 : 0);
    if (n <= 0) return QVBody();
    std::vector<QVPosition> corners(static_cast<size_t>(n));
    std::vector<int> curves(static_cast<size_t>(n), 0);
    // Gives 0 when the kernel refuses the line. A kernel line has no ends of its own, so the
    // corner stored beside it marks where the piece begins.
    auto line = [](const QVPosition& from, const QVPosition& to) {
        PK_LINE_sf_t sf;
        sf.basis_set.location = ToVector(from);
        sf.basis_set.axis = ToVector(normalise(to - from));
        PK_LINE_t made = 0;
        return PK_LINE_create(&sf, &made) == PK_ERROR_no_errors ? made : 0;
    };
    for (int i = 0; i < a; ++i) {
        corners[static_cast<size_t>(i)] = first[i];
        curves[static_cast<size_t>(i)] = line(first[i], first[i + 1]);
    }
    // A lone edge has no neighbour to show its direction, and the pairwise loop below does nothing
    // for it, so it is handled here.
    if (e == 1) {
        // A single edge runs from its start to its end.
        const int edge = edges[0];
        corners[static_cast<size_t>(a)] = EdgeStart(edge);
        QVCurve copy = QVCurve(EdgeCurve(edge)).Copy();
        if (copy.IsValid() && !EdgeRunsAlongCurve(edge)) {
            QVCurve reversed = copy.GetReversed();
            DeleteCurveEntity(copy);
            copy = reversed;
        }
        curves[static_cast<size_t>(a)] = copy.GetTag();
    }
    for (int i = 0; i + 1 < e; ++i) {
        const int edge = edges[i], next = edges[i + 1];
        const QVPosition s = EdgeStart(edge), en = EdgeEnd(edge);
        const QVPosition ns = EdgeStart(next), ne = EdgeEnd(next);
        // The direction of travel comes from the vertex shared with the next edge. If this edge
        // goes from (1,0,0) to (0,0,0) and the next starts at (1,0,0), the shared point is this
        // edge's start, so it is walked backwards: firstPos is (0,0,0) and farPos is (1,0,0).
        const bool reversed = s == ns || s == ne;
        const QVPosition firstPos = reversed ? en : s;
        const QVPosition farPos = reversed ? s : en;
        if (farPos == ns || farPos == ne) corners[static_cast<size_t>(a + i)] = firstPos;
        QVCurve copy = QVCurve(EdgeCurve(edge)).Copy();
        if (copy.IsValid() && reversed) {
            QVCurve r = copy.GetReversed();
            DeleteCurveEntity(copy);
            copy = r;
        }
        curves[static_cast<size_t>(a + i)] = copy.GetTag();
        // The last edge has no successor, so the final pair fills its slot too. It begins at the
        // vertex shared with the edge before it.
        if (i + 2 == e) {
            corners[static_cast<size_t>(a + i + 1)] = farPos;
            QVCurve last = QVCurve(EdgeCurve(next)).Copy();
            if (last.IsValid() && ne == farPos) {
                QVCurve r = last.GetReversed();
                DeleteCurveEntity(last);
                last = r;
            }
            curves[static_cast<size_t>(a + i + 1)] = last.GetTag();
        }
    }
    for (int i = 0; i < b; ++i) {
        corners[static_cast<size_t>(a + e + i)] = second[i];
        curves[static_cast<size_t>(a + e + i)] = line(second[i], second[i + 1]);
    }
    if (closed == 0) {
        corners[static_cast<size_t>(n - 1)] = second[b];
        curves[static_cast<size_t>(n - 1)] = line(second[b], first[0]);
    }
    std::vector<double> coordinates;
    for (const QVPosition& p : corners)
        for (int k = 0; k < 3; ++k) coordinates.push_back(p[k]);
    const QVBody sheet = MakeSheetFromCurves(n, curves.data(), coordinates.data(), normal, nullptr, 0.0);
    // The curves are all made here, and the sheet's edges hold copies of them.
    for (int& c : curves) DeleteEntity(c);
    return sheet;
}

// corners holds three doubles per point: two points for a single curve, one per curve when closed
// is 1, and otherwise one more than the number of curves.
QVBody QVModelOps::MakeWireFromCurves(const int* n, const int* curves, const double* corners, int closed) {
    if (!n || !curves || !corners || *n <= 0) return QVBody();
    const int count = *n;
    std::vector<PK_INTERVAL_t> intervals(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QVPosition from(corners + 3 * i);
        // With three curves the end corners are 1, 2 and then 0 if closed, or 3 if open. A single
        // curve always ends at corner 1, whatever closed says.
        const int j = count == 1 ? 1 : (i + 1 < count ? i + 1 : (closed == 1 ? 0 : count));
        const QVPosition to(corners + 3 * j);
        QVPosition a = from, b = to;
        if (count > 1) {
            // In a chain each corner must lie on both curves that meet there; a corner whose
            // closest point on the curve differs from it rejects the whole wire. For a single
            // curve the given points go straight to the interval calculation.
            if (!ClosestOnCurve(curves[i], from, a) || a != from) return QVBody();
            if (!ClosestOnCurve(curves[i], to, b) || b != to) return QVBody();
        }
        if (!VectorInterval(curves[i], a, b, intervals[static_cast<size_t>(i)])) return QVBody();
    }
    PK_CURVE_make_wire_body_o_t options = SheetWireOptions(1e-6, false);
    const std::vector<PK_CURVE_t> tags(curves, curves + count);
    PK_BODY_t wire = 0;
    int nNew = 0;
    PK_EDGE_t* edges = nullptr;
    int* index = nullptr;
    const PK_ERROR_code_t err =
        PK_CURVE_make_wire_body_2(count, tags.data(), intervals.data(), &options, &wire, &nNew, &edges, &index);
    // The edge and index arrays aren't needed, but the kernel allocates them, so they are released
    // before the error code is looked at.
    PK_MEMORY_free(edges);
    PK_MEMORY_free(index);
    return err == PK_ERROR_no_errors ? QVBody(wire) : QVBody();
}

// wire is written only on success, so the caller's old value survives a return of 0.
int QVModelOps::MakeWireFromEdges(const QVTagList& edges, QVBody& wire) {
    if (edges.GetCount() == 0) return 0;
    const std::vector<int> tags = Tags(edges);
    PK_EDGE_make_wire_body_o_t options;
    PK_EDGE_make_wire_body_o_m(options);
    PK_BODY_t body = 0;
    PK_TOPOL_track_r_t tracking{};
    const PK_ERROR_code_t err =
        PK_EDGE_make_wire_body(static_cast<int>(tags.size()), tags.data(), &options, &body, &tracking);
    if (err != PK_ERROR_no_errors) return 0;
    // The tracking record is needed only to satisfy the call. It is released here, after a success
    // has filled it.
    PK_TOPOL_track_r_f(&tracking);
    wire = QVBody(body);
    return 1;
}

QVBody QVModelOps::CreateSolidCylinder(const QVPosition& base, const QVVector& axis, double radius, double height) {
    PK_AXIS2_sf_t placement;
    if (!MakeAxisPlacement(base, axis, placement)) return QVBody();
    PK_BODY_t body = 0;
    // Radius and height go to the kernel as given; values it refuses come back as a null body.
    if (PK_BODY_create_solid_cyl(radius, height, &placement, &body) != PK_ERROR_no_errors) return QVBody();
    return QVBody(body);
}

QVBody QVModelOps::MakeBodyFromFaces(const QVTagList& faces, int option) {
    const MILResult<MDLBody> made = MDLBody::CreateBodyFromFaces(faces, option);
    return made.GetStatus() == MIL_OK ? QVBody(made.GetValue().GetTag()) : QVBody();
}

QVBody QVModelOps::MakeEmptyBody(int, int) { return QVBody(); }

int QVModelOps::MakeLoftedBody(const QVTagList& profiles, const QVTagList& startVertices,
                               const QVLoftConditions& conditions, QVBody& body) {
    const std::vector<int> p = Tags(profiles);
    std::vector<int> v = Tags(startVertices);
    if (p.empty()) return 0;
    // The kernel reads one start vertex per profile, so the list is brought to that length. Three
    // profiles with one vertex v give v, 0, 0, and surplus vertices are dropped.
    v.resize(p.size(), 0);
    PK_BODY_make_lofted_body_o_t options;
    PK_BODY_make_lofted_body_o_m(options);
    options.fit = 21832;
    options.periodic = conditions.periodic == 1 ? 18021 : 18020;
    options.start_condition = conditions.startCondition == 1 ? 21530 : 21531;
    options.end_condition = conditions.endCondition == 1 ? 21530 : 21531;
    // Declared outside the conditions on purpose: options keeps bare pointers into these arrays,
    // so they must live until the loft call returns and must not grow after their address is
    // taken.
    std::vector<PK_VECTOR_t> startVectors, endVectors;
    if (conditions.startDerivatives == 1 && conditions.startVectors) {
        options.start_derivs = 21541;
        options.n_start_derivs = conditions.startCount;
        // The vectors come as a flat array of x, y, z triples, so startVectors must hold three
        // times startCount doubles. The end vectors follow the same layout.
        for (int i = 0; i < conditions.startCount; ++i)
            startVectors.push_back({{conditions.startVectors[3 * i], conditions.startVectors[3 * i + 1],
                                     conditions.startVectors[3 * i + 2]}});
        options.start_derivs_vectors = startVectors.data();
    }
    if (conditions.endDerivatives == 1 && conditions.endVectors) {
        options.end_derivs = 21541;
        options.n_end_derivs = conditions.endCount;
        for (int i = 0; i < conditions.endCount; ++i)
            endVectors.push_back({{conditions.endVectors[3 * i], conditions.endVectors[3 * i + 1],
                                   conditions.endVectors[3 * i + 2]}});
        options.end_derivs_vectors = endVectors.data();
    }
    PK_BODY_made_r_t result{};
    if (PK_BODY_make_lofted_body(static_cast<int>(p.size()), p.data(), v.data(), &options, &result) !=
        PK_ERROR_no_errors)
        return 0;
    body = QVBody(result.body);
    return 1;
}

int QVModelOps::MakeSweptBody(const int* profile, const int* path, int alignment, QVBody& body) {
    if (!profile || !path || !IsEntity(*profile)) return 0;
    PK_BODY_make_swept_body_o_t options;
    PK_BODY_make_swept_body_o_m(options);
    options.fit = 21832;
    PK_BODY_made_r_t result{};
    if (PK_BODY_make_swept_body(*profile, *path, alignment, &options, &result) != PK_ERROR_no_errors) return 0;
    body = QVBody(result.body);
    return 1;
}

// Succeeds only if the bodies join into exactly one; two or more sewn pieces count as failure. The
// unnamed argument has no effect.
int QVModelOps::SewBodies(const QVTagList& bodies, QVBody& sewn, int, int check) {
    if (bodies.GetCount() < 2) return 0;
    const std::vector<int> tags = Tags(bodies);
    PK_BODY_sew_bodies_o_t options;
    PK_BODY_sew_bodies_o_m(options);
    int nSewn = 0, nUnsewn = 0;
    PK_BODY_t *sewnBodies = nullptr, *unsewn = nullptr;
    const PK_ERROR_code_t err = PK_BODY_sew_bodies(static_cast<int>(tags.size()), tags.data(), 1e-5, &options, &nSewn,
                                                   &sewnBodies, &nUnsewn, &unsewn);
    // The tag is taken out before the array that holds it is freed.
    const int one = err == PK_ERROR_no_errors && nSewn == 1 ? sewnBodies[0] : 0;
    PK_MEMORY_free(sewnBodies);
    PK_MEMORY_free(unsewn);
    if (one == 0) return 0;
    sewn = QVBody(one);
    // A negative volume means that the faces point inwards, so the body is turned inside out. If
    // the mass properties can't be computed the orientation is left as it is.
    double volume = 0.0;
    if (sewn.GetMassProperties(nullptr, &volume, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr) == 1 &&
        volume < 0.0)
        ReverseSheet(one);
    // The check runs after the reversal, so it judges the final body. A body that fails is deleted
    // and the handle reset, so the caller is not left with a dead tag.
    if (check && !BodyPassesCheck(one)) {
        int doomed = one;
        DeleteEntity(doomed);
        sewn = QVBody();
        return 0;
    }
    return 1;
}

int QVModelOps::ThickenSheet(const QVBody& sheet, const double* thickness, int bothSides) {
    if (!thickness || !IsEntity(sheet.GetTag())) return 0;
    PK_BODY_thicken_o_t options;
    PK_BODY_thicken_o_m(options);
    PK_BODY_thicken_r_t result{};
    // The two values are the offsets on either side of the sheet. A thickness of 0.002 on both
    // sides gives 0.004 in all; otherwise the first offset is 0. The kernel changes the sheet's
    // own body, so no new handle is returned.
    const PK_ERROR_code_t err =
        PK_BODY_thicken_3(sheet.GetTag(), bothSides ? *thickness : 0.0, *thickness, QV_RESABS, &options, &result);
    if (err == PK_ERROR_no_errors) PK_MEMORY_free(result.faces);
    return err == PK_ERROR_no_errors ? 1 : 0;
}

QVBody QVModelOps::OffsetPlanarWire(const QVBody& wire, const double* distance, const QVVector& normal,
                                    const QVEdge& reference) {
    if (wire.IsNull() || !distance) return QVBody();
    PK_BODY_offset_planar_wire_o_t options;
    PK_BODY_offset_planar_wire_o_m(options);
    PK_TOPOL_track_r_t tracking{};
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    const PK_ERROR_code_t err = PK_BODY_offset_planar_wire(wire.GetTag(), *distance, ToVector(normalise(normal)),
                                                           reference.GetTag(), &options, &tracking, &n, &bodies);
    // Only an offset that yields a single body is accepted; any other outcome becomes tag 0.
    const int one = err == PK_ERROR_no_errors && n == 1 ? bodies[0] : 0;
    if (err == PK_ERROR_no_errors) PK_TOPOL_track_r_f(&tracking);
    PK_MEMORY_free(bodies);
    return QVBody(one);
}

// Works in two steps: the radius is first attached to the edges, then the body is told to turn the
// attached blends into faces. blended is added to, not cleared, while others is overwritten.
int QVModelOps::FixConstantBlends(const int* body, const QVTagList& edges, const double* radius, QVTagList& blended,
                                  QVTagList& others) {
    if (edges.GetCount() == 0 || !body || !radius) return 0;
    const std::vector<int> tags = Tags(edges);
    PK_EDGE_set_blend_constant_o_t setOptions;
    PK_EDGE_set_blend_constant_o_init(&setOptions);
    int nMarked = 0;
    PK_EDGE_t* marked = nullptr;
    PK_EDGE_set_blend_constant(static_cast<int>(tags.size()), tags.data(), *radius, &setOptions, &nMarked, &marked);
    PK_blend_fault_t fault = 0;
    if (IsEntity(*body)) {
        PK_BODY_fix_blends_o_t fixOptions;
        PK_BODY_fix_blends_o_init(&fixOptions);
        int nBlends = 0;
        PK_FACE_t* blends = nullptr;
        PK_EDGE_t faultEdge = 0;
        PK_BODY_fix_blends(*body, &fixOptions, &nBlends, &blends, &fault, &faultEdge);
        PK_MEMORY_free(blends);
    }
    // Starts with all the edges and loses those that were blended, so on failure every requested
    // edge is reported here.
    others = edges;
    int result = 0;
    if (fault == PK_blend_fault_no_fault_c && nMarked > 0) {
        // The kernel may mark edges that weren't asked for, and those are left out. With edges 11,
        // 12, 13 and marked 11, 13, 20, blended gains 11 and 13, others keeps 12, and 20 is
        // ignored.
        for (int i = 0; i < nMarked; ++i)
            if (marked[i] != 0 && edges.find(marked[i])) {
                blended.PushUnique(marked[i]);
                others.remove(marked[i]);
            }
        result = 1;
    }
    PK_MEMORY_free(marked);
    return result;
}

// Builds a flattened assembly from the instance's part and places it in the same owner assembly.
// The given instance stays where it is, and level is written only on success.
int QVModelOps::InstanceLevelAssembly(const MDLAssemblyInstance& instance, MDLAssemblyInstance& level) {
    const int part = instance.GetPart().GetValue().GetTag();
    const int owner = instance.GetOwnerAssembly().GetValue().GetTag();
    PK_CLASS_t cls = 0;
    // The part may also be a plain body, which has no levels to flatten; this returns 0 for it
    // before anything is created.
    if (!IsEntity(part) || PK_ENTITY_ask_class(part, &cls) != PK_ERROR_no_errors || cls != PK_CLASS_assembly) return 0;
    PK_ASSEMBLY_t flat = 0;
    if (PK_ASSEMBLY_make_level_assembly(part, &flat) != PK_ERROR_no_errors) return 0;
    PK_INSTANCE_sf_t sf;
    sf.assembly = owner;
    // A zero tag means no transform, so the new instance is placed in the owner's own coordinates.
    sf.transf = 0;
    sf.part = flat;
    PK_INSTANCE_t made = 0;
    if (PK_INSTANCE_create(&sf, &made) != PK_ERROR_no_errors) return 0;
    level = MDLAssemblyInstance(made);
    return 1;
}

int QVModelOps::TransmitBodies(QVTagList bodies, const char* key) {
    // Every body goes into the one call: a fixed table would cut a long list short, and sending it
    // in pieces under one key would overwrite the file with each piece.
    if (!key || !*key || bodies.GetCount() == 0) return 0;
    // The tags keep the order of the list, and the call below reports one result for the whole
    // set.
    const std::vector<int> tags = Tags(bodies);
    PK_PART_transmit_o_t options;
    PK_PART_transmit_o_m(options);
    options.transmit_format = 18220;
    return PK_PART_transmit(static_cast<int>(tags.size()), tags.data(), key, &options) == PK_ERROR_no_errors ? 1 : 0;
}
