#include "pk/ops/PlanarFaceSplit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pk/ops/Budget.h"
#include "pk/ops/PlanarSheet2d.h"

#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

namespace kivu::pk::ops {

// The sources of the layer are batched into larger units: the helpers keep to a namespace of their own.
namespace planar_split {

// The plane's coordinates, the edges in them, the amounts and tests over them and the tolerances the
// road accepts are those of sheets lying in one plane: above the largest tolerance the split is left to
// the splitter's fuzzier judgement; below the smallest the smallest stands in.
using planar_sheet::At;
using planar_sheet::CircleCircleMeet;
using planar_sheet::Cross;
using planar_sheet::CurveIn;
using planar_sheet::DistanceToFace;
using planar_sheet::Dot;
using planar_sheet::Edge2;
using planar_sheet::Face2;
using planar_sheet::Inside;
using planar_sheet::kLargestTolerance;
using planar_sheet::kSmallestTolerance;
using planar_sheet::kTwoPi;
using planar_sheet::LineCircleMeet;
using planar_sheet::LinesCross;
using planar_sheet::Nearest;
using planar_sheet::Norm;
using planar_sheet::P2;
using planar_sheet::Plane2;
using planar_sheet::Tangent;
using planar_sheet::TwiceArea;

// Points this many tolerances or fewer from an edge or from one another, but farther than the
// tolerance (twice it between points), are too near to tell whether they touch: the splitter joins
// shapes within the sum of their tolerances, up to twice the tolerance here, and keeps shapes farther
// apart apart. Features a few tolerances wide (sheets of parts modelled in metres) stay apart beyond
// the band.
constexpr double kDoubtfulBand = 4.0;
// Directions leaving one vertex closer than this (radians) cannot be told apart surely.
constexpr double kAngleApart = 1e-7;

// The part of e from arc length s0 to s1 (s0 < s1), run forwards or backwards. Its ends and length
// are read from the arc lengths alone, the whole edge's ends too.
Edge2 Part(const Edge2& e, double s0, double s1, bool forwards) {
    Edge2 p = e;
    p.full = e.full && s0 == 0.0 && s1 == e.length;
    const P2 x0 = At(e, s0), x1 = At(e, s1);
    p.a = forwards ? x0 : x1;
    p.b = forwards ? x1 : x0;
    p.length = s1 - s0;
    if (e.arc) {
        const double k = e.sweep > 0.0 ? 1.0 : -1.0;
        const double ta = e.t0 + k * s0 / e.r, tb = e.t0 + k * s1 / e.r;
        p.t0 = forwards ? ta : tb;
        p.sweep = (forwards ? 1.0 : -1.0) * k * (s1 - s0) / e.r;
    }
    return p;
}

// A target edge or an imprinted edge: its shape, its curve and range, and the plane's view of it
// run along its curve's parameter.
struct Curve {
    TopoDS_Edge edge; // forward
    Handle(Geom_Curve) curve;
    double first = 0.0, last = 0.0;
    bool circle = false;
    bool target = false;
    bool forward_in_face = true; // a target edge's sense in the (forward) face
    double tolerance = 0.0;
    TopoDS_Vertex v0, v1;
    Edge2 g;
    double lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0; // box, grown by the doubtful band
};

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
    tol = std::max({tol, out.tolerance, BRep_Tool::Tolerance(out.v0), BRep_Tool::Tolerance(out.v1)});
    out.curve = curve;
    out.first = first;
    out.last = last;
    Edge2& g = out.g;
    if (!CurveIn(curve, loc, first, last, false, plane, g, off))
        return false;
    if (!g.arc) {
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
    }
    out.lo_x = lx, out.lo_y = ly, out.hi_x = hx, out.hi_y = hy;
    return true;
}

// A point found on curves: where on the curve (arc length) and which vertex it became.
struct Cut {
    double s = 0.0;
    P2 p;
    int point = -1; // index into the points; the vertex once clustered
    int end = 0;    // -1 the curve's start, +1 its end, 0 a cut inside
};

class Split {
public:
    Split(double tol, OperationBudget& budget) : tol_(tol), near_(kDoubtfulBand * tol), budget_(budget) {}

    std::string why;

    bool Run(const TopoDS_Face& face, const std::vector<TopoDS_Edge>& edges, TopoDS_Shape& out,
             BRepTools_History& history);
    bool unchanged = false; // what Run made: nothing imprinted bounds a face

private:
    bool Refuse(const char* reason) {
        if (why.empty())
            why = reason;
        return false;
    }
    bool Overlap(const Curve& x, const Curve& y, double grow) const {
        return !(x.hi_x + grow < y.lo_x || y.hi_x + grow < x.lo_x || x.hi_y + grow < y.lo_y ||
                 y.hi_y + grow < x.lo_y);
    }
    // Adds a cut of curve i at the point x when x lies on both curves; false when it lies near both but
    // not surely on both.
    bool Contact(int i, int j, P2 x) {
        double si = 0.0, di = 0.0, sj = 0.0, dj = 0.0;
        Nearest(curves_[i].g, x, si, di);
        Nearest(curves_[j].g, x, sj, dj);
        if (di > near_ || dj > near_)
            return true;
        if (di <= tol_ && dj <= tol_) {
            AddCut(i, si, x);
            AddCut(j, sj, x);
            return true;
        }
        return false;
    }
    // An end of curve i on or near curve j: a cut of j where it touches; false when near but not on it.
    bool EndOn(P2 end, int j) {
        double s = 0.0, d = 0.0;
        Nearest(curves_[j].g, end, s, d);
        if (d > near_)
            return true;
        if (d > tol_)
            return false;
        AddCut(j, s, end);
        return true;
    }
    void AddCut(int i, double s, P2 p) {
        const int k = static_cast<int>(points_.size());
        points_.push_back(p);
        cuts_[i].push_back({s, p, k});
    }
    bool Meet(int i, int j);
    bool LineCircle(int l, int k);
    bool CircleCircle(int i, int j);

    double tol_, near_;
    OperationBudget& budget_;
    std::vector<Curve> curves_;
    std::vector<std::vector<Cut>> cuts_;
    std::vector<P2> points_;
};

bool Split::Meet(int i, int j) {
    const Edge2 &e = curves_[i].g, &g = curves_[j].g;
    if (!EndOn(e.a, j) || !EndOn(e.b, j) || !EndOn(g.a, i) || !EndOn(g.b, i))
        return false;
    if (!e.arc && !g.arc) {
        P2 x;
        if (!LinesCross(e, g, x)) {
            // Parallel lines meet only along a common stretch, whose ends are ends of the edges (found
            // above), unless they lie near one another without being on one line.
            const P2 de = (e.b - e.a) * (1.0 / e.length);
            const double apart = std::abs(Cross(g.a - e.a, de));
            if (apart > tol_ && apart <= near_) {
                const double s0 = Dot(g.a - e.a, de), s1 = Dot(g.b - e.a, de);
                if (std::max(s0, s1) >= -near_ && std::min(s0, s1) <= e.length + near_)
                    return false;
            }
            return true;
        }
        return Contact(i, j, x);
    }
    if (!e.arc)
        return LineCircle(i, j);
    if (!g.arc)
        return LineCircle(j, i);
    return CircleCircle(i, j);
}

// Touching, or nearly, is refused where the touching point comes near both edges, even within the
// tolerance.
bool Split::LineCircle(int li, int ki) {
    return LineCircleMeet(curves_[li].g, curves_[ki].g, tol_, near_, false,
                          [&](P2 x) { return Contact(li, ki, x); });
}

bool Split::CircleCircle(int i, int j) {
    return CircleCircleMeet(curves_[i].g, curves_[j].g, tol_, near_, false,
                            [&](P2 x) { return Contact(i, j, x); });
}

// A piece of a curve between two vertices (arc lengths s0 < s1 on it).
struct Piece {
    int curve = -1;
    double s0 = 0.0, s1 = 0.0;
    int v0 = -1, v1 = -1;
    P2 mid;
    int same = -1;     // the piece it is (the first of pieces that lie on one another)
    bool kept = false; // part of the split face's boundary
    TopoDS_Edge shape;
};

// A vertex of the arrangement.
struct Vertex {
    P2 p;
    TopoDS_Vertex shape; // a target vertex, or one made
    bool old = false;
    gp_Pnt at;
    double tolerance = 0.0;
    std::vector<int> out; // half-edges leaving it, anticlockwise
};

// A half-edge: piece `piece` run forwards (from v0 to v1) or backwards.
struct Half {
    int piece = -1;
    bool forwards = true;
    int from = -1, to = -1;
    double angle = 0.0; // of the direction it leaves `from` in
    int next = -1, cycle = -1;
};

bool Split::Run(const TopoDS_Face& face_in, const std::vector<TopoDS_Edge>& edges, TopoDS_Shape& out,
                BRepTools_History& history) {
    const TopoDS_Face face = TopoDS::Face(face_in.Oriented(TopAbs_FORWARD));
    TopLoc_Location loc;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, loc);
    if (surface.IsNull() || !loc.IsIdentity() || surface->DynamicType() != STANDARD_TYPE(Geom_Plane))
        return Refuse("the face lies on no plane");
    const gp_Pln pln = Handle(Geom_Plane)::DownCast(surface)->Pln();
    const Plane2 plane(pln.Position());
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
                return Refuse("a face edge is no line or arc in the plane");
            c.target = true;
            c.forward_in_face = e.Orientation() == TopAbs_FORWARD;
            curves_.push_back(c);
        }
    }
    const size_t n_target = curves_.size();
    if (n_target == 0)
        return Refuse("the face has no edges");
    for (const TopoDS_Edge& e : edges) {
        Curve c;
        if (!CurveOf(e, plane, c, tol, off))
            return Refuse("an imprinted edge is no line or arc in the plane");
        curves_.push_back(c);
    }
    if (tol > kLargestTolerance)
        return Refuse("a tolerance above the usual ones");
    tol_ = std::max(tol, kSmallestTolerance);
    near_ = kDoubtfulBand * tol_;
    if (off > tol_)
        return Refuse("a curve or vertex off the plane");
    const int n = static_cast<int>(curves_.size());
    for (Curve& c : curves_) {
        c.lo_x -= near_, c.lo_y -= near_, c.hi_x += near_, c.hi_y += near_;
    }

    // Every crossing and every end on another curve cuts the curves there.
    cuts_.assign(n, {});
    for (int i = 0; i < n; ++i) {
        AddCut(i, 0.0, curves_[i].g.a);
        AddCut(i, curves_[i].g.length, curves_[i].g.b);
        cuts_[i][0].end = -1;
        cuts_[i][1].end = 1;
    }
    const size_t n_ends = points_.size();
    // The curves by the left side of their boxes, to meet only those whose boxes overlap.
    std::vector<int> by_x(n);
    std::iota(by_x.begin(), by_x.end(), 0);
    std::sort(by_x.begin(), by_x.end(), [&](int a, int b) { return curves_[a].lo_x < curves_[b].lo_x; });
    for (int ia = 0; ia < n; ++ia) {
        if (budget_.Expired())
            return Refuse("the budget ran out");
        const int i = by_x[ia];
        for (int ib = ia + 1; ib < n; ++ib) {
            const int j = by_x[ib];
            if (curves_[j].lo_x > curves_[i].hi_x)
                break;
            if (!Overlap(curves_[i], curves_[j], 0.0))
                continue;
            if (!Meet(i, j))
                return Refuse("curves meet doubtfully");
        }
    }

    // Points within twice the tolerance of one another are one vertex; points farther apart but within
    // the doubtful band cannot be told apart or together.
    const size_t n_points = points_.size();
    std::vector<int> parent(n_points);
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> root = [&](int k) {
        while (parent[k] != k)
            k = parent[k] = parent[parent[k]];
        return k;
    };
    {
        // Points are met through a grid of cells as wide as the doubtful band: a point near another lies
        // in its cell or in one of the eight round it.
        std::unordered_map<std::uint64_t, std::vector<int>> grid;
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
                            parent[root(static_cast<int>(a))] = root(b);
                        else if (d2 <= near_ * near_)
                            return Refuse("points near one another but not at one place");
                    }
                }
            grid[key(ci, cj)].push_back(static_cast<int>(a));
        }
    }
    // The vertices: a target vertex where the cluster holds one, else an imprinted edge's end, else
    // the first point found.
    std::vector<int> vertex_of(n_points, -1);
    std::vector<Vertex> vertices;
    // Which end (curve, 0 or 1) each of the first points is.
    auto end_shape = [&](size_t k, bool& target) -> TopoDS_Vertex {
        const Curve& c = curves_[k / 2];
        target = c.target;
        return k % 2 == 0 ? c.v0 : c.v1;
    };
    std::vector<int> rank(n_points, 3); // 0 target vertex, 1 imprinted end, 2 crossing
    for (size_t k = 0; k < n_points; ++k) {
        const int r = root(static_cast<int>(k));
        if (vertex_of[r] < 0) {
            vertex_of[r] = static_cast<int>(vertices.size());
            vertices.push_back({});
            vertices.back().p = points_[k];
        }
        Vertex& v = vertices[vertex_of[r]];
        int& best = rank[r];
        if (k < n_ends) {
            bool target = false;
            const TopoDS_Vertex s = end_shape(k, target);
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
            v.at = plane.At(points_[k]);
            best = 2;
        }
    }
    for (auto& list : cuts_)
        for (Cut& c : list)
            c.point = vertex_of[root(c.point)];

    // The pieces of every curve between its cuts in order.
    std::vector<Piece> pieces;
    std::vector<std::vector<int>> pieces_of(n);
    for (int i = 0; i < n; ++i) {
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
            pieces_of[i].push_back(static_cast<int>(pieces.size()));
            pieces.push_back(p);
        }
    }
    const int n_pieces = static_cast<int>(pieces.size());

    // Pieces lying on one another are one piece, the target's when one is the target's; a piece that
    // comes near another without lying on it cannot be judged.
    auto piece_distance = [&](const Piece& p, P2 x) {
        double s = 0.0, d = 0.0;
        Nearest(curves_[p.curve].g, x, s, d);
        if (s >= p.s0 && s <= p.s1)
            return d;
        return std::min(Norm(x - vertices[p.v0].p), Norm(x - vertices[p.v1].p));
    };
    // Whether q runs nearly along p's direction near p's middle (a piece crossing another at an angle
    // meets it where their crossing was computed).
    auto Along = [&](const Piece& p, const Piece& q) {
        double s = 0.0, d = 0.0;
        Nearest(curves_[q.curve].g, p.mid, s, d);
        if (q.curve == p.curve || !(s > q.s0 && s < q.s1))
            return false;
        const P2 dp = Tangent(curves_[p.curve].g, 0.5 * (p.s0 + p.s1)), dq = Tangent(curves_[q.curve].g, s);
        return std::abs(Cross(dp, dq)) < 1e-2;
    };
    {
        std::map<std::pair<int, int>, std::vector<int>> by_ends;
        for (int k = 0; k < n_pieces; ++k)
            by_ends[{std::min(pieces[k].v0, pieces[k].v1), std::max(pieces[k].v0, pieces[k].v1)}].push_back(
                k);
        for (auto& [ends_, list] : by_ends)
            for (size_t a = 0; a < list.size(); ++a) {
                Piece& p = pieces[list[a]];
                if (p.same >= 0)
                    continue;
                p.same = list[a];
                for (size_t b = a + 1; b < list.size(); ++b) {
                    Piece& q = pieces[list[b]];
                    if (q.same >= 0)
                        continue;
                    const double d = piece_distance(p, q.mid);
                    if (d <= 2.0 * tol_) {
                        if (curves_[p.curve].target && curves_[q.curve].target)
                            return Refuse("two face edges on one another");
                        q.same = list[a];
                    } else if (d <= near_) {
                        return Refuse("pieces near one another");
                    }
                }
            }
        // The target's piece stands for those on it.
        for (int k = 0; k < n_pieces; ++k) {
            Piece& p = pieces[k];
            if (p.same != k && curves_[p.curve].target) {
                const int was = p.same;
                for (Piece& q : pieces)
                    if (q.same == was)
                        q.same = k;
            }
        }
        // Any other piece near a piece's middle overlaps it with other ends, or comes too near: looked
        // for among the pieces of the curves whose boxes hold the middle.
        for (int k = 0; k < n_pieces; ++k) {
            if ((k & 255) == 0 && budget_.Expired())
                return Refuse("the budget ran out");
            const Piece& p = pieces[k];
            if (p.same != k)
                continue;
            for (int ia = 0; ia < n; ++ia) {
                const Curve& c = curves_[by_x[ia]];
                if (c.lo_x > p.mid.x)
                    break;
                if (p.mid.x > c.hi_x || p.mid.y < c.lo_y || p.mid.y > c.hi_y)
                    continue;
                for (int m : pieces_of[by_x[ia]]) {
                    const Piece& q = pieces[m];
                    if (q.same == p.same || m == k)
                        continue;
                    if (piece_distance(q, p.mid) <= near_ && Along(p, q))
                        return Refuse("pieces overlapping with ends apart");
                }
            }
        }
    }

    // The target face's boundary, to judge the imprinted pieces by their middles.
    Face2 boundary;
    for (size_t i = 0; i < n_target; ++i) {
        const Curve& c = curves_[i];
        boundary.edges.push_back(Part(c.g, 0.0, c.g.length, c.forward_in_face));
    }
    for (int k = 0; k < n_pieces; ++k) {
        Piece& p = pieces[k];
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
    // Vertices' degrees over the kept pieces. An imprinted piece left loose (an end bounding nothing
    // else) bounds no face: the splitter leaves it out, and so the pieces it held to, one by one.
    std::vector<int> degree(vertices.size(), 0);
    for (int k = 0; k < n_pieces; ++k)
        if (pieces[k].kept) {
            ++degree[pieces[k].v0];
            ++degree[pieces[k].v1];
        }
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (int k = 0; k < n_pieces; ++k) {
            Piece& p = pieces[k];
            if (!p.kept || (degree[p.v0] >= 2 && degree[p.v1] >= 2))
                continue;
            if (curves_[p.curve].target)
                return Refuse("a face edge ends loose");
            p.kept = false;
            --degree[p.v0];
            --degree[p.v1];
            dropped = true;
        }
    }
    bool any_new = false;
    for (int k = 0; k < n_pieces; ++k)
        any_new = any_new || (pieces[k].kept && !curves_[pieces[k].curve].target);
    if (!any_new) {
        // Nothing imprinted bounds a face: the face stays as it was.
        unchanged = true;
        return true;
    }
    // A target curve is split only where a kept imprinted piece meets it: its pieces between vertices
    // that bound nothing else are joined again.
    std::vector<Piece> kept;
    for (int i = 0; i < n; ++i) {
        for (int k : pieces_of[i]) {
            const Piece& p = pieces[k];
            if (!p.kept)
                continue;
            if (curves_[i].target && !kept.empty() && kept.back().curve == i && kept.back().v1 == p.v0 &&
                degree[p.v0] == 2) {
                kept.back().s1 = p.s1;
                kept.back().v1 = p.v1;
                continue;
            }
            kept.push_back(p);
        }
    }
    for (Piece& p : kept)
        p.mid = At(curves_[p.curve].g, 0.5 * (p.s0 + p.s1));
    const int n_kept = static_cast<int>(kept.size());

    // The half-edges round each vertex, anticlockwise by the direction they leave it in.
    std::vector<Half> halves(2 * n_kept);
    for (int k = 0; k < n_kept; ++k)
        for (int side = 0; side < 2; ++side) {
            Half& h = halves[2 * k + side];
            const Piece& p = kept[k];
            const Edge2& g = curves_[p.curve].g;
            h.piece = k;
            h.forwards = side == 0;
            h.from = h.forwards ? p.v0 : p.v1;
            h.to = h.forwards ? p.v1 : p.v0;
            const P2 d = h.forwards ? Tangent(g, p.s0) : Tangent(g, p.s1) * -1.0;
            h.angle = std::atan2(d.y, d.x);
            vertices[h.from].out.push_back(2 * k + side);
        }
    for (Vertex& v : vertices) {
        std::sort(v.out.begin(), v.out.end(),
                  [&](int a, int b) { return halves[a].angle < halves[b].angle; });
        for (size_t k = 0; k < v.out.size(); ++k) {
            const double a = halves[v.out[k]].angle;
            const double b =
                k + 1 < v.out.size() ? halves[v.out[k + 1]].angle : halves[v.out[0]].angle + kTwoPi;
            if (v.out.size() > 1 && b - a < kAngleApart)
                return Refuse("curves leave a vertex in one direction");
        }
    }
    // Arriving along h, the face on the left goes on along the half-edge leaving next clockwise from
    // h's partner.
    for (int k = 0; k < 2 * n_kept; ++k) {
        const int twin = k ^ 1;
        const std::vector<int>& around = vertices[halves[k].to].out;
        const auto at = std::find(around.begin(), around.end(), twin);
        const size_t idx = static_cast<size_t>(at - around.begin());
        halves[k].next = around[(idx + around.size() - 1) % around.size()];
    }
    auto directed = [&](const Half& h) {
        const Piece& p = kept[h.piece];
        return Part(curves_[p.curve].g, p.s0, p.s1, h.forwards);
    };
    struct Cycle {
        std::vector<int> halves;
        double area = 0.0; // twice the signed area
        int component = -1;
        int inside = 0; // +1 inside the target face, -1 outside it, 0 no target edge
        Face2 loop; // its edges only
        std::vector<int> holes;
    };
    std::vector<Cycle> cycles;
    for (int k = 0; k < 2 * n_kept; ++k) {
        if (halves[k].cycle >= 0)
            continue;
        Cycle c;
        const int id = static_cast<int>(cycles.size());
        for (int h = k; halves[h].cycle < 0; h = halves[h].next) {
            if (c.halves.size() > halves.size())
                return Refuse("a cycle that does not close");
            halves[h].cycle = id;
            c.halves.push_back(h);
            c.loop.edges.push_back(directed(halves[h]));
            c.area += TwiceArea(c.loop.edges.back());
            const Piece& p = kept[halves[h].piece];
            const Curve& cu = curves_[p.curve];
            if (cu.target) {
                const int side = halves[h].forwards == cu.forward_in_face ? 1 : -1;
                if (c.inside != 0 && c.inside != side)
                    return Refuse("a cycle on both sides of the face's edges");
                c.inside = side;
            }
        }
        if (c.halves.front() != k || halves[c.halves.back()].next != k)
            return Refuse("a cycle that does not close");
        cycles.push_back(std::move(c));
    }
    for (const Cycle& c : cycles)
        for (int h : c.halves)
            if (halves[h ^ 1].cycle == halves[h].cycle)
                return Refuse("an edge with the same face on both sides");
    // Components, by the vertices the kept pieces join.
    std::vector<int> comp(vertices.size());
    std::iota(comp.begin(), comp.end(), 0);
    std::function<int(int)> croot = [&](int k) {
        while (comp[k] != k)
            k = comp[k] = comp[comp[k]];
        return k;
    };
    for (const Piece& p : kept)
        comp[croot(p.v0)] = croot(p.v1);
    std::map<int, int> outer_of; // component -> its one cycle turning clockwise
    for (size_t k = 0; k < cycles.size(); ++k) {
        Cycle& c = cycles[k];
        c.component = croot(halves[c.halves.front()].from);
        if (!(std::abs(c.area) > near_ * near_))
            return Refuse("a cycle with no area");
        if (c.area < 0.0) {
            if (outer_of.count(c.component))
                return Refuse("a component with two outer cycles");
            outer_of[c.component] = static_cast<int>(k);
        }
    }
    // The faces: the cycles turning anticlockwise inside the target face (those of no target edge lie
    // inside it, every imprinted piece kept does); each outer cycle of a component is a hole in the
    // smallest such face of another component round it, or the outside of all.
    std::vector<int> faces;
    for (size_t k = 0; k < cycles.size(); ++k)
        if (cycles[k].area > 0.0 && cycles[k].inside >= 0)
            faces.push_back(static_cast<int>(k));
    for (const auto& [component, k] : outer_of) {
        const P2 probe = vertices[halves[cycles[k].halves.front()].from].p;
        int best = -1;
        for (int f : faces) {
            if (cycles[f].component == component)
                continue;
            bool sure = false;
            const bool in = Inside(cycles[f].loop, probe, sure);
            if (!sure)
                return Refuse("a loop neither surely inside nor outside a face");
            if (in && (best < 0 || cycles[f].area < cycles[best].area))
                best = f;
        }
        if (best >= 0) {
            cycles[best].holes.push_back(k);
        } else if (cycles[k].inside >= 0) {
            return Refuse("an outer cycle inside the face in no face");
        }
    }
    if (faces.empty())
        return Refuse("no face");

    // The shapes: vertices, then the pieces' edges on their curves, then the faces.
    BRep_Builder bb;
    std::vector<double> need(vertices.size(), 0.0);
    auto param = [&](const Curve& c, double s) { return c.circle ? c.first + s / c.g.r : c.first + s; };
    for (const Piece& p : kept) {
        const Curve& c = curves_[p.curve];
        need[p.v0] = std::max(need[p.v0], c.curve->Value(param(c, p.s0)).Distance(vertices[p.v0].at));
        need[p.v1] = std::max(need[p.v1], c.curve->Value(param(c, p.s1)).Distance(vertices[p.v1].at));
    }
    for (size_t k = 0; k < vertices.size(); ++k) {
        Vertex& v = vertices[k];
        if (degree[k] == 0 && !v.old)
            continue;
        if (v.old) {
            if (need[k] > BRep_Tool::Tolerance(v.shape))
                return Refuse("a face vertex would have to grow");
            continue;
        }
        v.tolerance = std::max(Precision::Confusion(), 1.01 * need[k]);
        bb.MakeVertex(v.shape, v.at, v.tolerance);
    }
    for (Piece& p : kept) {
        const Curve& c = curves_[p.curve];
        if (c.target && p.s0 == 0.0 && p.s1 == c.g.length) {
            p.shape = c.edge; // the face's edge as it was
            continue;
        }
        const double t0 = p.s0 == 0.0 ? c.first : param(c, p.s0),
                     t1 = p.s1 == c.g.length ? c.last : param(c, p.s1);
        bb.MakeEdge(p.shape, c.curve, c.tolerance);
        const Vertex &a = vertices[p.v0], &b = vertices[p.v1];
        bb.Add(p.shape, a.shape.Oriented(TopAbs_FORWARD));
        bb.Add(p.shape, b.shape.Oriented(TopAbs_REVERSED));
        bb.Range(p.shape, t0, t1);
        bb.UpdateVertex(TopoDS::Vertex(a.shape.Oriented(TopAbs_FORWARD)), t0, p.shape,
                        a.old ? BRep_Tool::Tolerance(a.shape) : a.tolerance);
        bb.UpdateVertex(TopoDS::Vertex(b.shape.Oriented(TopAbs_REVERSED)), t1, p.shape,
                        b.old ? BRep_Tool::Tolerance(b.shape) : b.tolerance);
        if (c.target)
            history.AddModified(c.edge, p.shape);
    }
    auto wire = [&](const Cycle& c) {
        TopoDS_Wire w;
        bb.MakeWire(w);
        for (int h : c.halves) {
            const Half& x = halves[h];
            bb.Add(w, kept[x.piece].shape.Oriented(x.forwards ? TopAbs_FORWARD : TopAbs_REVERSED));
        }
        w.Closed(true);
        return w;
    };
    TopoDS_Shell shell;
    bb.MakeShell(shell);
    for (int f : faces) {
        TopoDS_Face piece;
        bb.MakeFace(piece, surface, BRep_Tool::Tolerance(face));
        bb.Add(piece, wire(cycles[f]));
        for (int hole : cycles[f].holes)
            bb.Add(piece, wire(cycles[hole]));
        piece.Orientation(face_in.Orientation());
        history.AddModified(face_in, piece);
        bb.Add(shell, piece);
    }
    TopoDS_Compound c;
    bb.MakeCompound(c);
    bb.Add(c, shell);
    out = c;
    return true;
}

std::atomic<long> g_made{0};

// Per target face: its pieces' count, areas, edges and their total length.
struct FaceSummary {
    int faces = 0, edges = 0;
    std::vector<double> areas;
    double length = 0.0;
};

FaceSummary Summarize(const TopoDS_Shape& face, const BRepTools_History& h) {
    FaceSummary s;
    std::vector<TopoDS_Shape> pieces;
    if (h.IsRemoved(face))
        return s;
    const TopTools_ListOfShape& images = h.Modified(face);
    if (images.IsEmpty())
        pieces.push_back(face);
    else
        for (TopTools_ListOfShape::Iterator it(images); it.More(); it.Next())
            pieces.push_back(it.Value());
    TopTools_IndexedMapOfShape edges;
    for (const TopoDS_Shape& p : pieces) {
        ++s.faces;
        GProp_GProps g;
        BRepGProp::SurfaceProperties(p, g);
        s.areas.push_back(std::abs(g.Mass()));
        for (TopExp_Explorer ex(p, TopAbs_EDGE); ex.More(); ex.Next())
            edges.Add(ex.Current());
    }
    // Vertices that only split an edge on one curve (two edges of one line or circle meet there and
    // nothing else) are merged away in the store: each takes one edge off the count.
    std::map<const TopoDS_TShape*, std::vector<int>> at_vertex;
    for (int k = 1; k <= edges.Extent(); ++k) {
        GProp_GProps g;
        BRepGProp::LinearProperties(edges(k), g);
        s.length += g.Mass();
        TopTools_MapOfShape vs;
        for (TopExp_Explorer ex(edges(k), TopAbs_VERTEX); ex.More(); ex.Next())
            if (vs.Add(ex.Current()))
                at_vertex[ex.Current().TShape().get()].push_back(k);
    }
    auto carrier = [](const TopoDS_Shape& e, gp_Lin& lin, gp_Circ& circ) -> int {
        double f = 0.0, l = 0.0;
        TopLoc_Location loc;
        Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(e), loc, f, l);
        if (c.IsNull())
            return 0;
        while (c->DynamicType() == STANDARD_TYPE(Geom_TrimmedCurve))
            c = Handle(Geom_TrimmedCurve)::DownCast(c)->BasisCurve();
        if (c->DynamicType() == STANDARD_TYPE(Geom_Line)) {
            lin = Handle(Geom_Line)::DownCast(c)->Lin().Transformed(loc.Transformation());
            return 1;
        }
        if (c->DynamicType() == STANDARD_TYPE(Geom_Circle)) {
            circ = Handle(Geom_Circle)::DownCast(c)->Circ().Transformed(loc.Transformation());
            return 2;
        }
        return 0;
    };
    int merged = 0;
    for (const auto& [v, list] : at_vertex) {
        if (list.size() != 2 || list[0] == list[1])
            continue;
        gp_Lin l0, l1;
        gp_Circ c0, c1;
        const int k0 = carrier(edges(list[0]), l0, c0), k1 = carrier(edges(list[1]), l1, c1);
        if (k0 == 0 || k0 != k1)
            continue;
        const bool one =
            k0 == 1
                ? l0.Direction().IsParallel(l1.Direction(), 1e-9) && l0.Distance(l1.Location()) < 1e-6
                : c0.Location().Distance(c1.Location()) < 1e-6 && std::abs(c0.Radius() - c1.Radius()) < 1e-6;
        if (one)
            ++merged;
    }
    s.edges = edges.Extent() - merged;
    std::sort(s.areas.begin(), s.areas.end());
    return s;
}

} // namespace planar_split

bool PlanarFaceSplit(const TopoDS_Shape& body, const std::vector<TopoDS_Edge>& edges, TopoDS_Shape& out,
                     opencascade::handle<BRepTools_History>& history, std::string* why) {
    using namespace planar_split;
    auto refuse = [&](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (edges.empty())
        return refuse("no edges");
    if (body.ShapeType() != TopAbs_SHELL)
        return refuse("not a shell");
    TopoDS_Iterator it(body);
    if (!it.More() || it.Value().ShapeType() != TopAbs_FACE)
        return refuse("not a shell of faces");
    const TopoDS_Face face = TopoDS::Face(it.Value());
    it.Next();
    if (it.More())
        return refuse("more than one face");
    OperationBudget budget("planar face split");
    Split split(kSmallestTolerance, budget);
    opencascade::handle<BRepTools_History> h = new BRepTools_History;
    TopoDS_Shape result;
    if (!split.Run(face, edges, result, *h))
        return refuse(split.why.c_str());
    if (split.unchanged) {
        // As the splitter hands back a split argument: in a compound of its own.
        BRep_Builder bb;
        TopoDS_Compound c;
        bb.MakeCompound(c);
        bb.Add(c, body);
        result = c;
    }
    out = result;
    history = h;
    ++g_made;
    return true;
}

std::string CompareFaceSplits(const TopoDS_Shape& body, const BRepTools_History& ha,
                              const BRepTools_History& hb) {
    using namespace planar_split;
    std::string diff;
    int index = 0;
    for (TopExp_Explorer ex(body, TopAbs_FACE); ex.More(); ex.Next(), ++index) {
        const FaceSummary x = Summarize(ex.Current(), ha), y = Summarize(ex.Current(), hb);
        bool same = x.faces == y.faces && x.edges == y.edges &&
                    std::abs(x.length - y.length) <= 1e-6 * std::max(1.0, x.length);
        for (size_t k = 0; same && k < x.areas.size(); ++k)
            same = std::abs(x.areas[k] - y.areas[k]) <= 1e-6 * std::max(1.0, x.areas[k]);
        if (same)
            continue;
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "face %d: %d faces, %d edges, length %.9g against %d faces, %d edges, length %.9g;",
                      index, x.faces, x.edges, x.length, y.faces, y.edges, y.length);
        diff += buf;
        for (size_t k = 0; k < std::max(x.areas.size(), y.areas.size()); ++k) {
            std::snprintf(buf, sizeof buf, " %.6g/%.6g", k < x.areas.size() ? x.areas[k] : -1.0,
                          k < y.areas.size() ? y.areas[k] : -1.0);
            diff += buf;
        }
        diff += "\n";
    }
    return diff;
}

bool& PlanarFaceSplits() {
    static bool on = true;
    return on;
}

bool& PlanarFaceSplitVerify() {
    static bool verify = [] {
        const char* v = std::getenv("KIVU_PLANAR_SPLIT_VERIFY");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return verify;
}

long PlanarFaceSplitsMade() {
    return planar_split::g_made.load();
}

} // namespace kivu::pk::ops
