// The first steps of the split of a plane face: the curves read, cut where they meet, the cuts made
// vertices and the curves pieces between them, and the pieces judged: taken once where they lie on one
// another, kept where they bound the split face, dropped where they end loose.
#include "pk/ops/PlanarFaceSplitSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <unordered_map>
#include <utility>

#include <BRep_Tool.hxx>
#include <IntTools_CommonPrt.hxx>
#include <IntTools_EdgeEdge.hxx>
#include <IntTools_SequenceOfCommonPrts.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>

namespace kivu::pk::ops::planar_split {

Edge2 Part(const Edge2& e, double s0, double s1, bool forwards) {
    Edge2 p = e;
    p.full = e.full && s0 == 0.0 && s1 == e.length;
    const P2 x0 = At(e, s0), x1 = At(e, s1);
    p.a = forwards ? x0 : x1;
    p.b = forwards ? x1 : x0;
    p.length = s1 - s0;
    if (e.free) {
        p.u0 = forwards ? e.u0 + e.dir * s0 : e.u0 + e.dir * s1;
        p.dir = forwards ? e.dir : -e.dir;
    } else if (e.arc) {
        const double k = e.sweep > 0.0 ? 1.0 : -1.0;
        const double ta = e.t0 + k * s0 / e.r, tb = e.t0 + k * s1 / e.r;
        p.t0 = forwards ? ta : tb;
        p.sweep = (forwards ? 1.0 : -1.0) * k * (s1 - s0) / e.r;
    }
    return p;
}

bool CurveOf(const TopoDS_Edge& edge, const Plane2& plane, Curve& out, double& tol, double& off) {
    if (BRep_Tool::Degenerated(edge))
        return false;
    out.edge = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
    TopLoc_Location loc;
    double first = 0.0, last = 0.0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(out.edge, loc, first, last);
    if (curve.IsNull() || !loc.IsIdentity() || !(last > first))
        return false;
    while (curve->DynamicType() == STANDARD_TYPE(Geom_TrimmedCurve))
        curve = Handle(Geom_TrimmedCurve)::DownCast(curve)->BasisCurve();
    TopExp::Vertices(out.edge, out.v0, out.v1);
    if (out.v0.IsNull() || out.v1.IsNull())
        return false;
    out.tolerance = BRep_Tool::Tolerance(edge);
    out.tolerance_v0 = BRep_Tool::Tolerance(out.v0);
    out.tolerance_v1 = BRep_Tool::Tolerance(out.v1);
    tol = std::max({tol, out.tolerance, out.tolerance_v0, out.tolerance_v1});
    out.curve = curve;
    out.first = first;
    out.last = last;
    Edge2& g = out.g;
    if (curve->DynamicType() != STANDARD_TYPE(Geom_Line) && curve->DynamicType() != STANDARD_TYPE(Geom_Circle)) {
        // Another curve: read through its samples.
        auto free = std::make_shared<FreeCurve2>(curve, first, last, plane, off);
        if (!free->Made())
            return false;
        out.free = free;
        g.free = free.get();
        g.length = free->Length();
        g.a = free->At(0.0);
        g.b = free->At(g.length);
    } else if (!CurveIn(curve, loc, first, last, false, plane, g, off)) {
        return false;
    }
    if (g.free) {
        if (out.v0.IsSame(out.v1) && Norm(g.a - g.b) > tol)
            return false;
    } else if (!g.arc) {
        if (!(g.length > 0.0))
            return false;
    } else {
        out.circle = true;
        if (last - first > kTwoPi + 1e-12)
            return false;
        if (g.full != out.v0.IsSame(out.v1))
            return false;
    }
    // The ends' vertices lie where the curve ends (within their tolerance).
    double end_off = 0.0;
    if (Norm(plane.Of(BRep_Tool::Pnt(out.v0), end_off) - g.a) > tol ||
        Norm(plane.Of(BRep_Tool::Pnt(out.v1), end_off) - g.b) > tol)
        return false;
    off = std::max(off, end_off);
    double lx = std::min(g.a.x, g.b.x), ly = std::min(g.a.y, g.b.y), hx = std::max(g.a.x, g.b.x),
           hy = std::max(g.a.y, g.b.y);
    if (g.arc) {
        // The circle's box holds the arc's.
        lx = std::min(lx, g.c.x - g.r), ly = std::min(ly, g.c.y - g.r);
        hx = std::max(hx, g.c.x + g.r), hy = std::max(hy, g.c.y + g.r);
    } else if (g.free) {
        // The samples' box, grown by the farthest the curve strays from their chords.
        for (const FreeCurve2::Sample& s : g.free->Samples()) {
            lx = std::min(lx, s.p.x), ly = std::min(ly, s.p.y);
            hx = std::max(hx, s.p.x), hy = std::max(hy, s.p.y);
        }
        const double grow = g.free->Deviation();
        lx -= grow, ly -= grow, hx += grow, hy += grow;
    }
    out.lo_x = lx, out.lo_y = ly, out.hi_x = hx, out.hi_y = hy;
    return true;
}

namespace {

// The distance between the segments a b and c d.
double SegmentsApart(P2 a, P2 b, P2 c, P2 d) {
    const double d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a), d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
    if (((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0)))
        return 0.0;
    auto to = [](P2 p, P2 x, P2 y) {
        const P2 xy = y - x;
        const double l2 = Dot(xy, xy);
        const double t = l2 > 0.0 ? std::clamp(Dot(p - x, xy) / l2, 0.0, 1.0) : 0.0;
        return Norm(p - (x + xy * t));
    };
    return std::min({to(a, c, d), to(b, c, d), to(c, a, b), to(d, a, b)});
}

} // namespace

bool Split::Meet(int i, int j) {
    const Curve &ci = curves_[i], &cj = curves_[j];
    const Edge2 &e = ci.g, &g = cj.g;
    if (e.free || g.free)
        return MeetFree(i, j);
    if (!EndOn(i, 0, j) || !EndOn(i, 1, j) || !EndOn(j, 0, i) || !EndOn(j, 1, i))
        return false;
    if (!e.arc && !g.arc) {
        P2 x;
        if (!LinesCross(e, g, x)) {
            // Parallel lines meet only along a common stretch, whose ends are ends of the edges (found
            // above): lines surely within the sum of their tolerances are one line there, as the
            // splitter makes them; lines nearly that near are doubtful.
            const P2 de = (e.b - e.a) * (1.0 / e.length);
            const double apart = std::abs(Cross(g.a - e.a, de));
            if (LinesBeyondReach(i, j))
                return true;
            if (apart > tol_ && apart > kSurelyWithinSum * (ci.tolerance + cj.tolerance) &&
                !LinesAsOne(e, ci.tolerance, g, cj.tolerance) && apart <= near_) {
                const double s0 = Dot(g.a - e.a, de), s1 = Dot(g.b - e.a, de);
                if (std::max(s0, s1) >= -near_ && std::min(s0, s1) <= e.length + near_)
                    return false;
            }
            return true;
        }
        if (std::abs(Cross(e.b - e.a, g.b - g.a)) < kClearSine * e.length * g.length && !CrossingAsTheSplitter(i, j, x))
            return false;
        return Contact(i, j, x);
    }
    if (!e.arc)
        return LineCircle(i, j);
    if (!g.arc)
        return LineCircle(j, i);
    return CircleCircle(i, j);
}

std::vector<Segment> SegmentsOf(const Curve& c) {
    std::vector<Segment> out;
    const Edge2& g = c.g;
    auto add = [&](P2 a, P2 b, double deviation, double turn, double s0, double s1) {
        Segment x{a, b, deviation, turn};
        x.s0 = s0, x.s1 = s1;
        x.lo_x = std::min(a.x, b.x) - deviation, x.lo_y = std::min(a.y, b.y) - deviation;
        x.hi_x = std::max(a.x, b.x) + deviation, x.hi_y = std::max(a.y, b.y) + deviation;
        out.push_back(x);
    };
    if (g.free) {
        const std::vector<FreeCurve2::Sample>& s = g.free->Samples();
        for (size_t k = 0; k + 1 < s.size(); ++k)
            add(s[k].p, s[k + 1].p, s[k].deviation, s[k].turn, s[k].u, s[k + 1].u);
    } else if (g.arc) {
        // Stretches of an arc turning by at most a tenth of a radian, each within r (1 - cos(turn / 2))
        // of its chord.
        const int n = std::max(1, static_cast<int>(std::ceil(std::abs(g.sweep) / 0.1)));
        const double turn = std::abs(g.sweep) / n;
        const double deviation = 1.01 * g.r * (1.0 - std::cos(0.5 * turn)) + 1e-12 * g.r;
        P2 a = g.a;
        for (int k = 1; k <= n; ++k) {
            const P2 b = k == n ? g.b : At(g, g.length * k / n);
            add(a, b, deviation, turn, g.length * (k - 1) / n, k == n ? g.length : g.length * k / n);
            a = b;
        }
    } else {
        add(g.a, g.b, 0.0, 0.0, 0.0, g.length);
    }
    return out;
}

Split::Nearness Split::KeepApart(int i, int j) const {
    const Curve &ci = curves_[i], &cj = curves_[j];
    const std::vector<Segment> si = SegmentsOf(ci), sj = SegmentsOf(cj);
    // The directions each curve leaves its ends in, into the curve.
    const P2 leave_i[2] = {Tangent(ci.g, 0.0), Tangent(ci.g, ci.g.length) * -1.0};
    const P2 leave_j[2] = {Tangent(cj.g, 0.0), Tangent(cj.g, cj.g.length) * -1.0};
    const P2 end_i[2] = {ci.g.a, ci.g.b}, end_j[2] = {cj.g.a, cj.g.b};
    Nearness found = Nearness::kApart;
    for (size_t a = 0; a < si.size(); ++a) {
        const Segment& x = si[a];
        for (size_t b = 0; b < sj.size(); ++b) {
            const Segment& y = sj[b];
            const double grow = near_;
            if (x.hi_x + grow < y.lo_x || y.hi_x + grow < x.lo_x || x.hi_y + grow < y.lo_y || y.hi_y + grow < x.lo_y)
                continue;
            if (SegmentsApart(x.a, x.b, y.a, y.b) > x.deviation + y.deviation + near_)
                continue;
            // Segments at ends the curves share: each stretch lies within its turn of the direction it
            // leaves the end in, so stretches leaving it in directions farther apart than their turns
            // meet only there.
            bool shared_end = false;
            for (int ei = 0; ei < 2 && !shared_end; ++ei) {
                if ((ei == 0 ? a != 0 : a + 1 != si.size()))
                    continue;
                for (int ej = 0; ej < 2 && !shared_end; ++ej) {
                    if ((ej == 0 ? b != 0 : b + 1 != sj.size()))
                        continue;
                    if (Norm(end_i[ei] - end_j[ej]) > 2.0 * tol_)
                        continue;
                    const double angle = std::abs(std::atan2(Cross(leave_i[ei], leave_j[ej]), Dot(leave_i[ei], leave_j[ej])));
                    shared_end = angle > x.turn + y.turn + 0.05;
                }
            }
            if (shared_end)
                continue;
            found = Nearness::kNear;
            // Stretches running nearly along one another: points of one a little off the other, but
            // not on it, leave the judgement to the splitter (which finds such curves touching
            // wherever their tolerances reach one another).
            const P2 dx = x.b - x.a, dy = y.b - y.a;
            const double lx = Norm(dx), ly = Norm(dy);
            if (!(lx > 0.0 && ly > 0.0) || std::abs(Cross(dx, dy)) >= 0.1 * lx * ly)
                continue;
            for (const double at : {0.25, 0.5, 0.75}) {
                double s = 0.0, d = 0.0;
                Nearest(cj.g, At(ci.g, x.s0 + at * (x.s1 - x.s0)), s, d);
                if (d > 2.0 * tol_ && d <= near_)
                    return Nearness::kDoubtful;
            }
        }
    }
    return found;
}

bool Split::LieOnOneAnother(int i, int j) const {
    const Curve &ci = curves_[i], &cj = curves_[j];
    const double within = 2.0 * tol_;
    const bool same_way = Norm(ci.g.a - cj.g.a) <= within && Norm(ci.g.b - cj.g.b) <= within;
    const bool other_way = Norm(ci.g.a - cj.g.b) <= within && Norm(ci.g.b - cj.g.a) <= within;
    if (!same_way && !other_way)
        return false;
    // Every sample of each on the other.
    for (const auto& [x, y] : {std::pair<const Curve*, const Curve*>{&ci, &cj}, {&cj, &ci}}) {
        const std::vector<Segment> segments = SegmentsOf(*x);
        for (const Segment& g : segments)
            for (const P2 p : {g.a, g.b}) {
                double s = 0.0, d = 0.0;
                Nearest(y->g, p, s, d);
                if (d > within)
                    return false;
            }
        // Points of the curve between the samples too.
        const int n = static_cast<int>(segments.size());
        for (int k = 0; k < n; ++k) {
            double s = 0.0, d = 0.0;
            Nearest(y->g, At(x->g, x->g.length * (k + 0.5) / n), s, d);
            if (d > within)
                return false;
        }
    }
    return true;
}

Split::Reach Split::EndReach(int i, int end, int j, double s, double d, Meeting& m) const {
    const Curve &c = curves_[i], &o = curves_[j];
    const P2 at = end == 0 ? c.g.a : c.g.b;
    double tol_v = end == 0 ? c.tolerance_v0 : c.tolerance_v1;
    const P2 j_end[2] = {o.g.a, o.g.b};
    double tol_w[2] = {o.tolerance_v0, o.tolerance_v1};
    // Ends of other curves at the end's point, or at j's vertices, within twice the tolerance, are
    // one vertex with it, grown to hold them all, before the splitter meets it with j.
    const double together = 2.0 * tol_;
    auto ends_at = [&](const Curve& x, P2 p, double& grown) {
        bool found = false;
        for (int e = 0; e < 2; ++e) {
            const double dist = Norm((e == 0 ? x.g.a : x.g.b) - p);
            if (dist > together)
                continue;
            grown = std::max(grown, (e == 0 ? x.tolerance_v0 : x.tolerance_v1) + dist);
            found = true;
        }
        return found;
    };
    // at_vertex: 1 for a curve ending at the end's point, 2 + e for one ending at j's end e.
    std::vector<char> at_vertex(curves_.size(), 0);
    for (int k = 0; k < n_; ++k) {
        if (k == i || k == j)
            continue;
        const Curve& x = curves_[k];
        if (ends_at(x, at, tol_v))
            at_vertex[k] = 1;
        for (int e = 0; e < 2; ++e)
            if (ends_at(x, j_end[e], tol_w[e]) && at_vertex[k] == 0)
                at_vertex[k] = static_cast<char>(2 + e);
    }
    auto judge = [](double dist, double reach) {
        return dist <= kSurelyOnShare * reach  ? Reach::kOn
               : dist > kSurelyApartShare * reach ? Reach::kApart
                                                  : Reach::kDoubtful;
    };
    // Two vertices meet by the distance between their points against the sum of their tolerances
    // and the confusion distance, which the splitter computes as it is computed here where neither
    // vertex has grown to hold other ends farther off than the rounding of their points: then only
    // that rounding is doubtful (kPointsOnShare). The plane's ends of the curves may stand off their
    // vertices, so only the vertices' own points are judged so.
    const double tol_v_read = end == 0 ? c.tolerance_v0 : c.tolerance_v1;
    auto judge_vertices = [&](double dist, int e) {
        const double reach = tol_v + tol_w[e] + kConfusion;
        const Reach loose = judge(dist, reach);
        const double rounding = 0.1 * (1.0 - kPointsOnShare) * reach;
        if (loose != Reach::kDoubtful || tol_v - tol_v_read > rounding ||
            tol_w[e] - (e == 0 ? o.tolerance_v0 : o.tolerance_v1) > rounding)
            return loose;
        const double apart =
            BRep_Tool::Pnt(end == 0 ? c.v0 : c.v1).Distance(BRep_Tool::Pnt(e == 0 ? o.v0 : o.v1));
        return apart <= kPointsOnShare * reach    ? Reach::kOn
               : apart > kPointsApartShare * reach ? Reach::kApart
                                                   : Reach::kDoubtful;
    };
    const bool at_end = !o.g.full && (s <= 0.0 || s >= o.g.length);
    Reach judged = Reach::kDoubtful;
    if (at_end) {
        const int e = s <= 0.0 ? 0 : 1;
        judged = judge_vertices(d, e);
        if (judged == Reach::kOn)
            m.joined = 2 * j + e;
        else
            m.apart[e] = 2 * j + e;
    } else {
        judged = judge(d, tol_v + o.tolerance + kConfusion);
        // j's vertices near: met first, they must agree with the edge (a full circle's vertex is
        // both its ends).
        for (int e = 0; e < (o.g.full ? 1 : 2) && judged != Reach::kDoubtful; ++e) {
            const Reach vv = judge_vertices(Norm(at - j_end[e]), e);
            if (vv == Reach::kApart)
                m.apart[e] = 2 * j + e;
            else if (vv == Reach::kDoubtful || judged != Reach::kOn)
                judged = Reach::kDoubtful;
            else
                m.joined = 2 * j + e;
        }
    }
    if (judged == Reach::kDoubtful)
        return judged;
    const P2 leaving = end == 0 ? Tangent(c.g, 0.0) : Tangent(c.g, c.g.length);
    // Leaving j nearly along it, the end may run within the reach of j over a stretch. Lines and
    // arcs doing so the splitter meets at the end alone, drawing away from j or heading in to cross
    // it (CrossingOfAnEnd judges the crossing); a B-curve is left to it unless it surely draws away
    // from j near the vertex.
    if (std::abs(Cross(leaving, Tangent(o.g, std::clamp(s, 0.0, o.g.length)))) < kClearSine && (c.g.free || o.g.free) &&
        !PartsFromEnd(i, end, j))
        return Reach::kDoubtful;
    // The vertex grown to reach j, and the reach of any other curve to it.
    const double clear = kSurelyApartShare * (d + tol_v + std::max({o.tolerance, tol_w[0], tol_w[1]}) + tol_ + kConfusion);
    for (int k = 0; k < n_; ++k) {
        // Curves at the end's vertex, or at the vertex of j it joins, meet it as one vertex.
        if (k == i || k == j || at_vertex[k] == 1 || (at_vertex[k] >= 2 && m.joined == 2 * j + at_vertex[k] - 2))
            continue;
        const Curve& x = curves_[k];
        if (at.x < x.lo_x - clear || at.x > x.hi_x + clear || at.y < x.lo_y - clear || at.y > x.hi_y + clear)
            continue;
        // A curve through the end's point holds the vertex whatever it grows to, and meets it as j
        // does (its own meeting of ends cuts it there).
        double t = 0.0, dist = 0.0;
        Nearest(x.g, at, t, dist);
        if (dist <= clear && dist > tol_)
            return Reach::kDoubtful;
    }
    return judged;
}

// An end meeting j at a shallow angle: the splitter puts the end's vertex on j (or joins it with j's
// end), and its intersection of the two edges then looks along them for points within the sum of
// their tolerances and the confusion distance. Near the vertex it keeps none (kSkippedNearShared),
// so the meeting is the vertex's alone when i, sampled from its end over that radius, draws away
// from j all the way and ends it farther from j than that sum. Beyond the radius the two part as
// their carriers do: any later meeting is a crossing or touching of theirs, judged as any other.
bool Split::PartsFromEnd(int i, int end, int j) const {
    const Curve &c = curves_[i], &o = curves_[j];
    const double vertex_tolerance = end == 0 ? c.tolerance_v0 : c.tolerance_v1;
    const double radius =
        kSkippedShare * kSkippedNearShared * (std::max(c.tolerance, o.tolerance) + vertex_tolerance);
    const double reach = kSurelyApartShare * (c.tolerance + o.tolerance + kConfusion);
    if (!(c.g.length > radius))
        return false;
    constexpr int kSamples = 16;
    double before = -1.0;
    for (int k = 0; k <= kSamples; ++k) {
        const double x = radius * k / kSamples;
        double s = 0.0, d = 0.0;
        Nearest(o.g, At(c.g, end == 0 ? x : c.g.length - x), s, d);
        if (k > 0 && !(d > before))
            return false;
        before = d;
    }
    return before > reach;
}

Split::Reach Split::CrossingOfAnEnd(int i, int j, P2 x) const {
    Reach found = Reach::kApart;
    for (const auto& [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
        const Curve &c = curves_[a], &o = curves_[b];
        if (c.g.full || c.g.free || o.g.free)
            continue;
        double sx = 0.0, dx = 0.0;
        Nearest(c.g, x, sx, dx);
        for (int end = 0; end < 2; ++end) {
            const P2 at = end == 0 ? c.g.a : c.g.b;
            double s = 0.0, d = 0.0;
            Nearest(o.g, at, s, d);
            const double tol_v = end == 0 ? c.tolerance_v0 : c.tolerance_v1;
            const double reach = std::max(tol_v, c.tolerance) + o.tolerance + kConfusion;
            // The end surely on o, inside it (EndOn has refused ends doubtfully near).
            if ((d > tol_ && d > kSurelyOnShare * reach) || (!o.g.full && (s <= 0.0 || s >= o.g.length)))
                continue;
            // A crossing at the other end of c, or at an end of o, is met with that end; one within
            // the doubtful band of this end is the end's.
            const double from = end == 0 ? sx : c.g.length - sx;
            if (!(c.g.length - from > near_) || Norm(x - o.g.a) <= near_ || Norm(x - o.g.b) <= near_)
                continue;
            if (!(from > near_))
                return Reach::kOn;
            // How far the stretch from the end to x strays from o.
            constexpr int kSamples = 32;
            double far = 0.0;
            for (int k = 1; k < kSamples; ++k) {
                const double t = from * k / kSamples;
                double u = 0.0, dist = 0.0;
                Nearest(o.g, At(c.g, end == 0 ? t : c.g.length - t), u, dist);
                far = std::max(far, dist);
            }
            if (far <= kSurelyOnShare * reach)
                return Reach::kOn;
            // Straying beyond the reach, it comes back to cross o as a crossing of their own, but at
            // a shallow angle, where the splitter still takes it for the end's up to kStrayKept.
            double so = 0.0, dox = 0.0;
            Nearest(o.g, x, so, dox);
            const double smallest_tol = kSmallestTolerance * (1.0 + 1e-9);
            const bool smallest = tol_ <= smallest_tol && reach <= 2.0 * smallest_tol + kConfusion;
            if (far <= kSurelyApartShare * reach ||
                (std::abs(Cross(Tangent(c.g, sx), Tangent(o.g, so))) < kClearSine &&
                 !(smallest && far > kStrayKept + kStrayKeptPerOff * d)))
                found = Reach::kDoubtful;
        }
    }
    return found;
}

bool Split::LinesAsOne(const Edge2& a, double ta, const Edge2& b, double tb) {
    if (a.arc || a.free || b.arc || b.free || !(a.length > 0.0) || !(b.length > 0.0))
        return false;
    const double reach = kSurelyOnShare * (ta + tb + kConfusion);
    const auto on = [&](const Edge2& x, const Edge2& line) {
        const P2 along = (line.b - line.a) * (1.0 / line.length);
        return std::abs(Cross(x.a - line.a, along)) <= reach && std::abs(Cross(x.b - line.a, along)) <= reach;
    };
    return on(a, b) && on(b, a);
}

bool Split::MeetFree(int i, int j) {
    if (!EndOn(i, 0, j) || !EndOn(i, 1, j) || !EndOn(j, 0, i) || !EndOn(j, 1, i))
        return false;
    const Nearness nearness = KeepApart(i, j);
    if (nearness == Nearness::kDoubtful)
        return false;
    if (nearness == Nearness::kApart || LieOnOneAnother(i, j))
        return true;
    return MeetAsTheSplitter(i, j);
}

bool Split::MeetAsTheSplitter(int i, int j) {
    IntTools_EdgeEdge ee(curves_[i].edge, curves_[j].edge);
    ee.Perform();
    if (!ee.IsDone())
        return false;
    const IntTools_SequenceOfCommonPrts& parts = ee.CommonParts();
    const Curve &ci = curves_[i], &cj = curves_[j];
    const P2 ends[4] = {ci.g.a, ci.g.b, cj.g.a, cj.g.b};
    auto at_an_end = [&](P2 x) {
        for (const P2 e : ends)
            if (Norm(x - e) <= near_)
                return true;
        return false;
    };
    for (int k = 1; k <= parts.Length(); ++k) {
        const IntTools_CommonPrt& part = parts(k);
        double off = 0.0;
        if (part.Type() == TopAbs_EDGE) {
            // A stretch the curves share: its ends are ends of the curves, which cut the other curve
            // where they lie on it (above); between them the pieces lie on one another and are taken
            // once. A stretch ending elsewhere is not judged here.
            double f = 0.0, l = 0.0;
            part.Range1(f, l);
            if (!at_an_end(plane_->Of(ci.curve->Value(f), off)) || !at_an_end(plane_->Of(ci.curve->Value(l), off)) ||
                off > near_)
                return false;
            continue;
        }
        // The meeting point between the two curves' points the intersection found.
        const P2 x = (plane_->Of(ci.curve->Value(part.VertexParameter1()), off) +
                      plane_->Of(cj.curve->Value(part.VertexParameter2()), off)) *
                     0.5;
        double si = 0.0, di = 0.0, sj = 0.0, dj = 0.0;
        Nearest(ci.g, x, si, di);
        Nearest(cj.g, x, sj, dj);
        if (di > near_ || dj > near_ || off > near_)
            return false;
        AddCut(i, si, x);
        AddCut(j, sj, x);
    }
    return true;
}

bool Split::CrossingAsTheSplitter(int i, int j, P2& x) const {
    const Curve &ci = curves_[i], &cj = curves_[j];
    double si = 0.0, di = 0.0, sj = 0.0, dj = 0.0;
    Nearest(ci.g, x, si, di);
    Nearest(cj.g, x, sj, dj);
    // Off either line, or within the doubtful band of an end of either (where the ends' meetings
    // decide) or beyond it: the meeting is judged as any other.
    if (di > near_ || dj > near_ || !(si > near_ && si < ci.g.length - near_ && sj > near_ && sj < cj.g.length - near_))
        return true;
    // In the order the splitter meets them: the face's edges first, then the imprinted ones as given.
    const Curve &c1 = i < j ? ci : cj, &c2 = i < j ? cj : ci;
    IntTools_EdgeEdge ee(c1.edge, c2.edge);
    ee.Perform();
    if (!ee.IsDone())
        return false;
    const IntTools_SequenceOfCommonPrts& parts = ee.CommonParts();
    if (parts.Length() != 1 || parts(1).Type() != TopAbs_VERTEX)
        return false;
    double off = 0.0;
    const P2 y = (plane_->Of(c1.curve->Value(parts(1).VertexParameter1()), off) +
                  plane_->Of(c2.curve->Value(parts(1).VertexParameter2()), off)) *
                 0.5;
    Nearest(ci.g, y, si, di);
    Nearest(cj.g, y, sj, dj);
    if (di > tol_ || dj > tol_ || off > tol_)
        return false;
    x = y;
    return true;
}

bool Split::RunOnFromSharedEnd(int i, int j, P2 touch, P2 along, double reach) const {
    // Within a quarter of a radius an arc's direction turns by less than a quarter radian: it runs
    // one way along `along` all through the reach.
    for (int c : {i, j})
        if (curves_[c].g.arc && !(reach < 0.25 * curves_[c].g.r))
            return false;
    P2 end[2];
    double sense[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
        const Edge2& g = curves_[k == 0 ? i : j].g;
        const bool a_in = Norm(g.a - touch) <= reach, b_in = Norm(g.b - touch) <= reach;
        // One end within the reach and the other beyond: the curve's part within the reach is one
        // stretch from that end (a line's by its straightness; an arc, under 2 pi, cannot come back
        // into the reach without passing that end again).
        if (a_in == b_in)
            return false;
        end[k] = a_in ? g.a : g.b;
        const P2 into = a_in ? Tangent(g, 0.0) : Tangent(g, g.length) * -1.0;
        const double along_k = Dot(into, along);
        if (std::abs(along_k) < 0.9)
            return false;
        sense[k] = along_k > 0.0 ? 1.0 : -1.0;
    }
    return Norm(end[0] - end[1]) <= 2.0 * tol_ && sense[0] == -sense[1];
}

// Touching, or nearly, is refused where the touching point comes near both edges, even within the
// tolerance, but where the curves run on from an end they share (a line leaving an arc along its
// tangent). The carriers part as x^2 / 2r at x from the touching point, so with the gap within the
// band they come within it of one another only within sqrt(4 near r) of that point; the reach taken
// is half as much again.
bool Split::LineCircle(int li, int ki) {
    const Edge2 &l = curves_[li].g, &k = curves_[ki].g;
    const P2 d = (l.b - l.a) * (1.0 / l.length);
    const P2 foot = l.a + d * Dot(k.c - l.a, d);
    const double gap = Norm(k.c - foot) - k.r;
    if (std::abs(gap) > near_)
        return LineCircleMeet(l, k, tol_, near_, false, [&](P2 x) { return Contact(li, ki, x); });
    if (RunOnFromSharedEnd(li, ki, foot, d, near_ + 1.5 * std::sqrt(4.0 * near_ * k.r)))
        return true;
    // The carriers touching, or nearly: the meeting adds no cut, and is doubtful where the touching
    // point comes near both curves.
    return LineCircleMeet(l, k, tol_, near_, false, [](P2) { return true; }) || TouchAsTheSplitter(li, ki);
}

// As LineCircle: arcs of circles touching, or nearly, from outside part as x^2 (1/r + 1/r') / 2, from
// inside as x^2 |1/r - 1/r'| / 2; circles of nearly one radius touching from inside stay near one
// another too far for the reach, and are refused.
bool Split::CircleCircle(int i, int j) {
    const Edge2 &e = curves_[i].g, &g = curves_[j].g;
    const P2 cc = g.c - e.c;
    const double dist = Norm(cc);
    const double outer = dist - (e.r + g.r), inner = dist - std::abs(e.r - g.r);
    const bool outside = std::abs(outer) <= near_, within = std::abs(inner) <= near_;
    if (dist > near_ && (outside || within)) {
        const P2 u = cc * (1.0 / dist);
        const P2 touch = e.c + u * ((outside || e.r > g.r) ? e.r : -e.r);
        const double parting = outside ? 1.0 / e.r + 1.0 / g.r : std::abs(1.0 / e.r - 1.0 / g.r);
        if (parting > 0.0 &&
            RunOnFromSharedEnd(i, j, touch, P2{-u.y, u.x}, near_ + 1.5 * std::sqrt(4.0 * near_ / parting)))
            return true;
        // Touching, or nearly: as LineCircle.
        return CircleCircleMeet(e, g, tol_, near_, false, [](P2) { return true; }) || TouchAsTheSplitter(i, j);
    }
    return CircleCircleMeet(e, g, tol_, near_, false, [&](P2 x) { return Contact(i, j, x); });
}

bool Split::TouchAsTheSplitter(int i, int j) {
    IntTools_EdgeEdge ee(curves_[i].edge, curves_[j].edge);
    ee.Perform();
    if (!ee.IsDone())
        return false;
    const IntTools_SequenceOfCommonPrts& parts = ee.CommonParts();
    for (int k = 1; k <= parts.Length(); ++k)
        if (parts(k).Type() != TopAbs_VERTEX)
            return false;
    for (int k = 1; k <= parts.Length(); ++k) {
        // The touching point between the two curves' points the intersection found.
        double off = 0.0;
        const P2 x = (plane_->Of(curves_[i].curve->Value(parts(k).VertexParameter1()), off) +
                      plane_->Of(curves_[j].curve->Value(parts(k).VertexParameter2()), off)) *
                     0.5;
        double si = 0.0, di = 0.0, sj = 0.0, dj = 0.0;
        Nearest(curves_[i].g, x, si, di);
        Nearest(curves_[j].g, x, sj, dj);
        if (di > near_ || dj > near_ || off > near_)
            return false;
        AddCut(i, si, x);
        AddCut(j, sj, x);
    }
    return true;
}

// The face's edges and then the imprinted edges as curves of the face's plane, with the tolerance the
// split goes by and the curves' boxes grown by the doubtful band.
bool Split::ReadCurves(const TopoDS_Face& face, const std::vector<TopoDS_Edge>& edges) {
    face_ = face;
    TopLoc_Location loc;
    surface_ = BRep_Tool::Surface(face, loc);
    if (surface_.IsNull() || !loc.IsIdentity() || surface_->DynamicType() != STANDARD_TYPE(Geom_Plane))
        return Refuse("the face lies on no plane");
    const gp_Pln pln = Handle(Geom_Plane)::DownCast(surface_)->Pln();
    plane_.emplace(pln.Position());
    const Plane2& plane = *plane_;
    double tol = BRep_Tool::Tolerance(face), off = 0.0;
    // The face's edges, each once (an edge met twice bounds the face on both sides: refused).
    TopTools_MapOfShape seen;
    for (TopoDS_Iterator w(face); w.More(); w.Next()) {
        if (w.Value().ShapeType() != TopAbs_WIRE)
            return Refuse("the face holds other than wires");
        for (TopoDS_Iterator ei(w.Value()); ei.More(); ei.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(ei.Value());
            if (e.Orientation() != TopAbs_FORWARD && e.Orientation() != TopAbs_REVERSED)
                return Refuse("the face has an internal edge");
            if (!seen.Add(e))
                return Refuse("an edge bounds the face twice");
            Curve c;
            if (!CurveOf(e, plane, c, tol, off))
                return Refuse("a face edge is no curve read surely in the plane");
            c.target = true;
            c.forward_in_face = e.Orientation() == TopAbs_FORWARD;
            curves_.push_back(c);
        }
    }
    n_target_ = curves_.size();
    if (n_target_ == 0)
        return Refuse("the face has no edges");
    for (const TopoDS_Edge& e : edges) {
        Curve c;
        if (!CurveOf(e, plane, c, tol, off))
            return Refuse("an imprinted edge is no curve read surely in the plane");
        curves_.push_back(c);
    }
    if (tol > kLargestTolerance)
        return Refuse("a tolerance above the usual ones");
    tol_ = std::max(tol, kSmallestTolerance);
    near_ = kDoubtfulBand * tol_;
    if (off > tol_)
        return Refuse("a curve or vertex off the plane");
    n_ = static_cast<int>(curves_.size());
    for (Curve& c : curves_) {
        c.lo_x -= near_, c.lo_y -= near_, c.hi_x += near_, c.hi_y += near_;
    }
    return true;
}

// Every crossing and every end on another curve cuts the curves there.
bool Split::CutWhereCurvesMeet() {
    const int n = n_;
    cuts_.assign(n, {});
    for (int i = 0; i < n; ++i) {
        AddCut(i, 0.0, curves_[i].g.a);
        AddCut(i, curves_[i].g.length, curves_[i].g.b);
        cuts_[i][0].end = -1;
        cuts_[i][1].end = 1;
    }
    n_ends_ = points_.size();
    // A copy's ends cut the curve it copies (on it within the tolerance); nothing else meets it.
    for (int i = 0; i < n; ++i)
        if (copy_of_[i] >= 0 && (!EndOn(i, 0, copy_of_[i]) || !EndOn(i, 1, copy_of_[i])))
            return Refuse("curves meet doubtfully");
    // The curves by the left side of their boxes, to meet only those whose boxes overlap.
    by_x_.resize(n);
    std::iota(by_x_.begin(), by_x_.end(), 0);
    std::sort(by_x_.begin(), by_x_.end(), [&](int a, int b) { return curves_[a].lo_x < curves_[b].lo_x; });
    for (int ia = 0; ia < n; ++ia) {
        if (budget_.Expired())
            return Refuse("the budget ran out");
        const int i = by_x_[ia];
        for (int ib = ia + 1; ib < n; ++ib) {
            const int j = by_x_[ib];
            if (curves_[j].lo_x > curves_[i].hi_x)
                break;
            if (!Overlap(curves_[i], curves_[j], 0.0) || copy_of_[i] >= 0 || copy_of_[j] >= 0)
                continue;
            if (!Meet(i, j))
                return Refuse("curves meet doubtfully");
        }
    }
    return true;
}

// The splitter makes the points where curves cross vertices of their own, whose tolerances are never
// below the larger of the two curves', and makes one vertex of any two lying within the sum of their
// tolerances and the confusion distance (kConfusion). Two clusters of crossings only (no curve ends
// there, so no vertex of the given edges grows into them first) within kSurelyOnShare of that sum, as
// the least tolerances give it, are so one vertex, grown to hold the pieces' ends at both
// (MakeVertexShapes), where nothing but the curves crossing there comes near: any other curve within
// the reach of the grown vertex (their distance and the sum of the largest tolerances and the
// confusion distance) leaves the pair to the refusal in ClusterPoints. Pieces between the joined
// vertex and another then lying on one another are one piece (TakeCoincidentPiecesOnce): two lines
// crossing at a shallow angle are one edge where they lie within the tolerance of one another, where
// the splitter makes that stretch one vertex.
bool Split::JoinNearCrossings(const std::vector<std::pair<int, int>>& near) {
    if (near.empty())
        return true;
    const size_t n_points = points_.size();
    // Per cluster: whether it holds a curve's end, and the largest tolerance of the curves cut there.
    std::vector<char> has_end(n_points, 0);
    std::vector<double> tolerance(n_points, 0.0);
    for (size_t k = 0; k < n_ends_; ++k)
        has_end[Root(static_cast<int>(k))] = 1;
    for (int c = 0; c < n_; ++c)
        for (const Cut& cut : cuts_[c]) {
            const int r = Root(cut.point);
            tolerance[r] = std::max(tolerance[r], curves_[c].tolerance);
        }
    for (const auto& [a, b] : near) {
        const int ra = Root(a), rb = Root(b);
        if (ra == rb || has_end[ra] || has_end[rb] || KeptApart(a, b))
            continue;
        const double dist = Norm(points_[a] - points_[b]);
        const double reach = std::max(tolerance[ra], kSmallestTolerance) +
                             std::max(tolerance[rb], kSmallestTolerance) + kConfusion;
        if (dist > kSurelyOnShare * reach)
            continue;
        const P2 mid = (points_[a] + points_[b]) * 0.5;
        const double clear = kSurelyApartShare * (dist + 2.0 * tol_ + kConfusion);
        bool alone = true;
        for (int c = 0; c < n_ && alone; ++c) {
            const Curve& x = curves_[c];
            if (mid.x < x.lo_x - clear || mid.x > x.hi_x + clear || mid.y < x.lo_y - clear || mid.y > x.hi_y + clear)
                continue;
            bool through = false;
            for (const Cut& cut : cuts_[c])
                through = through || Root(cut.point) == ra || Root(cut.point) == rb;
            double t = 0.0, d = 0.0;
            Nearest(x.g, mid, t, d);
            alone = through || d > clear;
        }
        if (!alone)
            continue;
        parent_[rb] = ra;
        tolerance[ra] = std::max(tolerance[ra], tolerance[rb]);
    }
    return true;
}

// Points within twice the tolerance of one another are one vertex; points farther apart but within
// the doubtful band, and not one vertex through others, cannot be told apart or together. Points
// are met through a grid of cells as wide as the doubtful band: a point near another lies in its
// cell or in one of the eight round it.
bool Split::ClusterPoints() {
    const size_t n_points = points_.size();
    parent_.resize(n_points);
    std::iota(parent_.begin(), parent_.end(), 0);
    // Ends the splitter makes one vertex (EndOn) are one before the rest are met.
    for (const auto& [a, b] : joined_)
        parent_[Root(a)] = Root(b);
    std::unordered_map<std::uint64_t, std::vector<int>> grid;
    std::vector<std::pair<int, int>> near;
    auto cell = [&](double v) { return static_cast<std::int64_t>(std::floor(v / near_)); };
    auto key = [](std::int64_t i, std::int64_t j) {
        return (static_cast<std::uint64_t>(i) << 32) ^ (static_cast<std::uint64_t>(j) & 0xffffffffULL);
    };
    for (size_t a = 0; a < n_points; ++a) {
        if ((a & 1023) == 0 && budget_.Expired())
            return Refuse("the budget ran out");
        const P2 p = points_[a];
        const std::int64_t ci = cell(p.x), cj = cell(p.y);
        for (std::int64_t di = -1; di <= 1; ++di)
            for (std::int64_t dj = -1; dj <= 1; ++dj) {
                const auto it = grid.find(key(ci + di, cj + dj));
                if (it == grid.end())
                    continue;
                for (int b : it->second) {
                    const P2 d = points_[b] - p;
                    const double d2 = Dot(d, d);
                    if (d2 <= 4.0 * tol_ * tol_)
                        parent_[Root(static_cast<int>(a))] = Root(b);
                    else if (d2 <= near_ * near_)
                        near.push_back({static_cast<int>(a), b});
                }
            }
        grid[key(ci, cj)].push_back(static_cast<int>(a));
    }
    // Points near one another are judged once every point within twice the tolerance of another
    // is one with it, whatever the order they were met in; crossings the splitter surely makes one
    // vertex are one first.
    if (!JoinNearCrossings(near))
        return false;
    for (const auto& [a, b] : near)
        if (Root(a) != Root(b) && !KeptApart(a, b))
            return Refuse("points near one another but not at one place");
    for (const auto& [a, b] : apart_)
        if (Root(a) == Root(b))
            return Refuse("points kept apart at one place");
    return true;
}

// The vertices: a target vertex where the cluster holds one, else an imprinted edge's end, else the
// first point found. The cuts then name their vertices.
bool Split::PlaceVertices() {
    const size_t n_points = points_.size();
    std::vector<int> vertex_of(n_points, -1);
    std::vector<int> rank(n_points, 3); // 0 target vertex, 1 imprinted end, 2 crossing
    for (size_t k = 0; k < n_points; ++k) {
        const int r = Root(static_cast<int>(k));
        if (vertex_of[r] < 0) {
            vertex_of[r] = static_cast<int>(vertices_.size());
            vertices_.push_back({});
            vertices_.back().p = points_[k];
        }
        Vertex& v = vertices_[vertex_of[r]];
        int& best = rank[r];
        if (k < n_ends_) {
            bool target = false;
            const TopoDS_Vertex s = EndShape(k, target);
            if (target) {
                if (v.old && !v.shape.IsSame(s))
                    return Refuse("two vertices of the face at one place");
                v.old = true;
                v.shape = s;
                v.at = BRep_Tool::Pnt(s);
                v.p = points_[k];
                best = 0;
            } else if (best > 1) {
                v.at = BRep_Tool::Pnt(s);
                v.p = points_[k];
                best = 1;
            }
        } else if (best > 2) {
            v.at = plane_->At(points_[k]);
            best = 2;
        }
    }
    for (auto& list : cuts_)
        for (Cut& c : list)
            c.point = vertex_of[Root(c.point)];
    return true;
}

// The pieces of every curve between its cuts in order.
bool Split::CutPieces() {
    pieces_of_.assign(n_, {});
    for (int i = 0; i < n_; ++i) {
        if (copy_of_[i] >= 0)
            continue;
        std::vector<Cut>& list = cuts_[i];
        // In order along the curve, its start first and its end last; cuts at one vertex one cut, but
        // the end, which ends the curve there.
        std::sort(list.begin(), list.end(),
                  [](const Cut& a, const Cut& b) { return a.end != b.end ? a.end < b.end : a.s < b.s; });
        std::vector<Cut> at;
        for (const Cut& c : list) {
            if (c.end > 0) {
                if (at.size() > 1 && at.back().point == c.point)
                    at.back() = c;
                else
                    at.push_back(c);
                continue;
            }
            if (!at.empty() && at.back().point == c.point)
                continue;
            at.push_back(c);
        }
        if (at.size() < 2 || at.front().end >= 0 || at.back().end <= 0)
            return Refuse("a curve's cuts out of order");
        for (size_t k = 0; k + 1 < at.size(); ++k) {
            Piece p;
            p.curve = i;
            p.s0 = at[k].s;
            p.s1 = at[k + 1].s;
            p.v0 = at[k].point;
            p.v1 = at[k + 1].point;
            if (!(p.s1 - p.s0 > near_))
                return Refuse("a piece too short to tell");
            p.mid = At(curves_[i].g, 0.5 * (p.s0 + p.s1));
            pieces_of_[i].push_back(static_cast<int>(pieces_.size()));
            pieces_.push_back(p);
        }
    }
    return true;
}

// How far x lies from the piece p.
double Split::PieceDistance(const Piece& p, P2 x) const {
    double s = 0.0, d = 0.0;
    Nearest(curves_[p.curve].g, x, s, d);
    if (s >= p.s0 && s <= p.s1)
        return d;
    return std::min(Norm(x - vertices_[p.v0].p), Norm(x - vertices_[p.v1].p));
}

// Whether q runs nearly along p's direction near p's middle (a piece crossing another at an angle
// meets it where their crossing was computed).
bool Split::RunsAlong(const Piece& p, const Piece& q) const {
    double s = 0.0, d = 0.0;
    Nearest(curves_[q.curve].g, p.mid, s, d);
    if (q.curve == p.curve || !(s > q.s0 && s < q.s1))
        return false;
    const P2 dp = Tangent(curves_[p.curve].g, 0.5 * (p.s0 + p.s1)), dq = Tangent(curves_[q.curve].g, s);
    return std::abs(Cross(dp, dq)) < 1e-2;
}

// Among the pieces of `list` (pieces between the same two vertices), those lying on one another are
// one piece, the first of them; false where two face edges lie on one another or pieces come near one
// another without lying on one another (within the band in which the splitter joins edges between
// the same vertices, kSameEndsBand).
bool Split::MergeLyingTogether(std::vector<int>& list) {
    for (size_t a = 0; a < list.size(); ++a) {
        Piece& p = pieces_[list[a]];
        if (p.same >= 0)
            continue;
        p.same = list[a];
        for (size_t b = a + 1; b < list.size(); ++b) {
            Piece& q = pieces_[list[b]];
            if (q.same >= 0)
                continue;
            const double d = PieceDistance(p, q.mid);
            // Lines between one pair of vertices within the reach of the splitter's intersection of
            // edges are one edge of its making too.
            const Curve &cp = curves_[p.curve], &cq = curves_[q.curve];
            // A line and an arc, every tolerance at the smallest (the vertices' too, which tol_ holds)
            // but for the rounding of the tolerances read: the splitter's band is known.
            const double smallest_tol = kSmallestTolerance * (1.0 + 1e-9);
            const bool line_arc = !cp.g.free && !cq.g.free && cp.g.arc != cq.g.arc;
            const bool smallest =
                line_arc && tol_ <= smallest_tol && cp.tolerance <= smallest_tol && cq.tolerance <= smallest_tol;
            if (d <= 2.0 * tol_ || (smallest && d <= kSameEndsJoined) ||
                LinesAsOne(Part(cp.g, p.s0, p.s1, true), cp.tolerance, Part(cq.g, q.s0, q.s1, true), cq.tolerance)) {
                if (curves_[p.curve].target && curves_[q.curve].target)
                    return Refuse("two face edges on one another");
                q.same = list[a];
            } else if ((!smallest || d < kSameEndsApart) &&
                       d <= std::max(near_, kSameEndsBand * (2.0 * tol_ + kConfusion))) {
                return Refuse("pieces near one another");
            }
        }
    }
    return true;
}

bool Split::LinesBeyondReach(int i, int j) const {
    const Edge2 &e = curves_[i].g, &g = curves_[j].g;
    return !e.arc && !e.free && !g.arc && !g.free &&
           SegmentsApart(e.a, e.b, g.a, g.b) > kSurelyApartShare * (2.0 * tol_ + kConfusion);
}

bool Split::BeyondReach(const Piece& p, const Piece& q) const {
    const Curve &cp = curves_[p.curve], &cq = curves_[q.curve];
    if (cp.g.free || cq.g.free || (cp.g.arc && cq.g.arc))
        return false;
    double reach = kSurelyApartShare * (2.0 * tol_ + kConfusion);
    const P2 p0 = At(cp.g, p.s0), p1 = At(cp.g, p.s1), q0 = At(cq.g, q.s0), q1 = At(cq.g, q.s1);
    if (!cp.g.arc && !cq.g.arc)
        return SegmentsApart(p0, p1, q0, q1) > reach;
    const Piece &line = cp.g.arc ? q : p, &arc = cp.g.arc ? p : q;
    const Edge2 &l = curves_[line.curve].g, &k = curves_[arc.curve].g;
    // Every tolerance at the smallest (but for the rounding of those read): the splitter's reach
    // between a line and an arc is known closely (kLineArcApartShare).
    const double smallest_tol = kSmallestTolerance * (1.0 + 1e-9);
    if (tol_ <= smallest_tol && cp.tolerance <= smallest_tol && cq.tolerance <= smallest_tol)
        reach = kLineArcApartShare * (2.0 * tol_ + kConfusion);
    const P2 a = At(l, line.s0), b = At(l, line.s1);
    // The line outside the circle: no crossing, and the nearest points are ends of the pieces or
    // the line's foot from the centre with the arc's point towards it.
    const P2 d = (l.b - l.a) * (1.0 / l.length);
    const double t = Dot(k.c - l.a, d);
    const P2 foot = l.a + d * t;
    const double gap = Norm(k.c - foot) - k.r;
    if (!(gap > reach))
        return false;
    double nearest = std::min({PieceDistance(arc, a), PieceDistance(arc, b), PieceDistance(line, At(k, arc.s0)),
                               PieceDistance(line, At(k, arc.s1))});
    if (t >= line.s0 && t <= line.s1) {
        double s = 0.0, off = 0.0;
        Nearest(k, foot, s, off);
        if (s >= arc.s0 && s <= arc.s1)
            nearest = std::min(nearest, off);
    }
    return nearest > reach;
}

// Whether pieces p and q share an end and leave it in one direction: how they part there is judged
// where the half-edges round the vertex are put in order.
bool Split::LeaveAnEndTogether(const Piece& p, const Piece& q) const {
    const Edge2 &gp = curves_[p.curve].g, &gq = curves_[q.curve].g;
    for (int ep = 0; ep < 2; ++ep)
        for (int eq = 0; eq < 2; ++eq) {
            if ((ep == 0 ? p.v0 : p.v1) != (eq == 0 ? q.v0 : q.v1))
                continue;
            const P2 dp = ep == 0 ? Tangent(gp, p.s0) : Tangent(gp, p.s1) * -1.0;
            const P2 dq = eq == 0 ? Tangent(gq, q.s0) : Tangent(gq, q.s1) * -1.0;
            if (Dot(dp, dq) > 0.0 && std::abs(Cross(dp, dq)) < kAngleApart)
                return true;
        }
    return false;
}

bool Split::PartFromSharedEnd(const Piece& p, const Piece& q) const {
    const Curve &cp = curves_[p.curve], &cq = curves_[q.curve];
    if (cp.g.arc || cp.g.free || cq.g.arc || cq.g.free)
        return false;
    const bool v0 = p.v0 == q.v0 || p.v0 == q.v1, v1 = p.v1 == q.v0 || p.v1 == q.v1;
    if (v0 == v1)
        return false;
    const P2 far_p = vertices_[v0 ? p.v1 : p.v0].p;
    const P2 far_q = vertices_[(q.v0 == p.v0 || q.v0 == p.v1) ? q.v1 : q.v0].p;
    if (!(PieceDistance(q, far_p) > near_ && PieceDistance(p, far_q) > near_))
        return false;
    // The shared end a crossing inside both curves, every end of each beyond the band of the other.
    const P2 shared = vertices_[v0 ? p.v0 : p.v1].p;
    for (const auto& [c, o] : {std::pair{&cp, &cq}, std::pair{&cq, &cp}})
        for (const P2 end : {c->g.a, c->g.b}) {
            double s = 0.0, d = 0.0;
            Nearest(o->g, end, s, d);
            if (!(d > near_) || !(Norm(end - shared) > near_))
                return false;
        }
    return true;
}

// Whether another piece near the middle of piece k overlaps it with other ends, or comes too near
// (but surely beyond the splitter's reach): looked for among the pieces of the curves whose boxes
// hold the middle.
bool Split::OverlapWithEndsApart(int k) const {
    const Piece& p = pieces_[k];
    for (int ia = 0; ia < n_; ++ia) {
        const Curve& c = curves_[by_x_[ia]];
        if (c.lo_x > p.mid.x)
            break;
        if (p.mid.x > c.hi_x || p.mid.y < c.lo_y || p.mid.y > c.hi_y)
            continue;
        for (int m : pieces_of_[by_x_[ia]]) {
            const Piece& q = pieces_[m];
            if (q.same == p.same || m == k)
                continue;
            if (PieceDistance(q, p.mid) <= near_ && RunsAlong(p, q) && !BeyondReach(p, q) && !LeaveAnEndTogether(p, q) &&
                !PartFromSharedEnd(p, q))
                return true;
        }
    }
    return false;
}

// Pieces lying on one another are one piece, the target's when one is the target's; a piece that
// comes near another without lying on it cannot be judged.
bool Split::TakeCoincidentPiecesOnce() {
    const int n_pieces = static_cast<int>(pieces_.size());
    std::map<std::pair<int, int>, std::vector<int>> by_ends;
    for (int k = 0; k < n_pieces; ++k)
        by_ends[{std::min(pieces_[k].v0, pieces_[k].v1), std::max(pieces_[k].v0, pieces_[k].v1)}].push_back(k);
    for (auto& [ends_, list] : by_ends)
        if (!MergeLyingTogether(list))
            return false;
    // The target's piece stands for those on it.
    for (int k = 0; k < n_pieces; ++k) {
        Piece& p = pieces_[k];
        if (p.same != k && curves_[p.curve].target) {
            const int was = p.same;
            for (Piece& q : pieces_)
                if (q.same == was)
                    q.same = k;
        }
    }
    for (int k = 0; k < n_pieces; ++k) {
        if ((k & 255) == 0 && budget_.Expired())
            return Refuse("the budget ran out");
        if (pieces_[k].same != k)
            continue;
        if (OverlapWithEndsApart(k))
            return Refuse("pieces overlapping with ends apart");
    }
    return true;
}

// The target's pieces are kept, and the imprinted pieces whose middles lie inside the target face.
bool Split::KeepPiecesInside() {
    Face2 boundary;
    for (size_t i = 0; i < n_target_; ++i) {
        const Curve& c = curves_[i];
        boundary.edges.push_back(Part(c.g, 0.0, c.g.length, c.forward_in_face));
    }
    const int n_pieces = static_cast<int>(pieces_.size());
    for (int k = 0; k < n_pieces; ++k) {
        Piece& p = pieces_[k];
        if (p.same != k)
            continue;
        if (curves_[p.curve].target) {
            p.kept = true;
            continue;
        }
        if (DistanceToFace(boundary, p.mid) <= near_)
            return Refuse("an imprinted piece runs near the face's boundary");
        bool sure = false;
        p.kept = Inside(boundary, p.mid, sure);
        if (!sure)
            return Refuse("an imprinted piece neither surely inside nor outside");
    }
    return true;
}

// Vertices' degrees over the kept pieces. An imprinted piece left loose (an end bounding nothing
// else) bounds no face: the splitter leaves it out, and so the pieces it held to, one by one. Sets
// `unchanged` when no imprinted piece is left.
bool Split::DropLoosePieces() {
    const int n_pieces = static_cast<int>(pieces_.size());
    degree_.assign(vertices_.size(), 0);
    for (int k = 0; k < n_pieces; ++k)
        if (pieces_[k].kept) {
            ++degree_[pieces_[k].v0];
            ++degree_[pieces_[k].v1];
        }
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (int k = 0; k < n_pieces; ++k) {
            Piece& p = pieces_[k];
            if (!p.kept || (degree_[p.v0] >= 2 && degree_[p.v1] >= 2))
                continue;
            if (curves_[p.curve].target)
                return Refuse("a face edge ends loose");
            p.kept = false;
            --degree_[p.v0];
            --degree_[p.v1];
            dropped = true;
        }
    }
    bool any_new = false;
    for (int k = 0; k < n_pieces; ++k)
        any_new = any_new || (pieces_[k].kept && !curves_[pieces_[k].curve].target);
    unchanged = !any_new;
    return true;
}

// A target curve is split only where a kept imprinted piece meets it: its pieces between vertices
// that bound nothing else are joined again.
void Split::JoinTargetPieces() {
    for (int i = 0; i < n_; ++i) {
        for (int k : pieces_of_[i]) {
            const Piece& p = pieces_[k];
            if (!p.kept)
                continue;
            if (curves_[i].target && !kept_.empty() && kept_.back().curve == i && kept_.back().v1 == p.v0 &&
                degree_[p.v0] == 2) {
                kept_.back().s1 = p.s1;
                kept_.back().v1 = p.v1;
                continue;
            }
            kept_.push_back(p);
        }
    }
    for (Piece& p : kept_)
        p.mid = At(curves_[p.curve].g, 0.5 * (p.s0 + p.s1));
}

} // namespace kivu::pk::ops::planar_split
