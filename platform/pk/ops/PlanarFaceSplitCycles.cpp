// The last steps of the split of a plane face: the kept pieces linked into half-edges round their
// vertices, the half-edges walked into cycles, the cycles nested into faces with their holes, and the
// shapes made of them: vertices, edges on the curves the pieces lie on, and the faces on the face's
// own surface.
#include "pk/ops/PlanarFaceSplitSteps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

namespace kivu::pk::ops::planar_split {

namespace {

// How sharply the half-edge turns left as it leaves its vertex: 1/r along an arc turning
// anticlockwise, -1/r along one turning clockwise, 0 along a line.
double LeftCurvature(const Edge2& g, bool forwards) {
    if (!g.arc)
        return 0.0;
    return ((g.sweep > 0.0) == forwards ? 1.0 : -1.0) / g.r;
}

} // namespace

// Whether half-edges a and b, leaving their vertex in one direction and turning apart by `apart`
// (the difference of their curvatures), surely part soon after it: by the doubtful band of their
// curves' tolerances within a quarter of the shorter piece (their distance grows as
// apart * s * s / 2 along them), or the shorter piece's far end beyond kPartedEndBand of the other.
// The splitter joins the two near the vertex into one edge and their far ends into one vertex when
// those ends stand up to about 4.9e-7 apart (tolerances 1e-7), and keeps the sliver between them
// from 5e-7, whatever the size and the radius.
bool Split::PartSoon(int a, int b, double apart) const {
    const Piece &pa = kept_[halves_[a].piece], &pb = kept_[halves_[b].piece];
    const double tol_a = curves_[pa.curve].tolerance, tol_b = curves_[pb.curve].tolerance;
    const double band = std::max(near_, kDoubtfulBand * (tol_a + tol_b));
    const double shorter = std::min(pa.s1 - pa.s0, pb.s1 - pb.s0);
    if (!(apart > 0.0))
        return false;
    if (std::sqrt(2.0 * band / apart) < 0.25 * shorter)
        return true;
    const bool a_shorter = pa.s1 - pa.s0 <= pb.s1 - pb.s0;
    const Half& h = halves_[a_shorter ? a : b];
    const P2 far_end = vertices_[h.to].p;
    const double reach = 2.0 * std::max({tol_, tol_a, tol_b}) + kConfusion;
    return PieceDistance(a_shorter ? pb : pa, far_end) > kPartedEndBand * reach;
}

bool Split::LineTouchingArc(int a, int b, size_t run) const {
    const Curve &ca = curves_[kept_[halves_[a].piece].curve], &cb = curves_[kept_[halves_[b].piece].curve];
    return run == 2 && !ca.target && !cb.target && !ca.g.free && !cb.g.free && ca.g.arc != cb.g.arc;
}

// The half-edges round each vertex, anticlockwise by the direction they leave it in; arriving along
// h, the face on the left goes on along the half-edge leaving next clockwise from h's partner. Curves
// leaving a vertex in one direction (an arc touching a line or another arc where the arc ends) are put
// in the order they part in: the one turning farther left comes later. Curves that do not surely part
// there (a B-curve among them, turnings too near for them to part soon, or two passing through the
// vertex, where they touch within the tolerances over a stretch the splitter may judge otherwise)
// are refused, but for an imprinted line touching an imprinted arc (LineTouchingArc).
bool Split::LinkHalves() {
    const int n_kept = static_cast<int>(kept_.size());
    halves_.assign(2 * n_kept, {});
    std::vector<double> turning(2 * n_kept, 0.0);
    std::vector<bool> free(2 * n_kept, false), at_end(2 * n_kept, false);
    for (int k = 0; k < n_kept; ++k)
        for (int side = 0; side < 2; ++side) {
            Half& h = halves_[2 * k + side];
            const Piece& p = kept_[k];
            const Edge2& g = curves_[p.curve].g;
            h.piece = k;
            h.forwards = side == 0;
            h.from = h.forwards ? p.v0 : p.v1;
            h.to = h.forwards ? p.v1 : p.v0;
            const P2 d = h.forwards ? Tangent(g, p.s0) : Tangent(g, p.s1) * -1.0;
            h.angle = std::atan2(d.y, d.x);
            turning[2 * k + side] = LeftCurvature(g, h.forwards);
            free[2 * k + side] = g.free != nullptr;
            at_end[2 * k + side] = h.forwards ? p.s0 == 0.0 : p.s1 == g.length;
            vertices_[h.from].out.push_back(2 * k + side);
        }
    for (Vertex& v : vertices_) {
        std::sort(v.out.begin(), v.out.end(),
                  [&](int a, int b) { return halves_[a].angle < halves_[b].angle; });
        const size_t n = v.out.size();
        if (n < 2)
            continue;
        // Those leaving in one direction across the half-turn: the last ones go first, a turn less.
        for (size_t moved = 0; halves_[v.out[0]].angle + kTwoPi - halves_[v.out[n - 1]].angle < kAngleApart;) {
            if (++moved == n)
                return Refuse("curves leave a vertex in one direction");
            halves_[v.out[n - 1]].angle -= kTwoPi;
            std::rotate(v.out.begin(), v.out.end() - 1, v.out.end());
        }
        for (size_t k = 0; k < n;) {
            // The run of half-edges from k leaving in one direction, each within the bound of the last.
            size_t end = k + 1;
            while (end < n && halves_[v.out[end]].angle - halves_[v.out[end - 1]].angle < kAngleApart)
                ++end;
            if (end - k > 1) {
                std::sort(v.out.begin() + static_cast<long>(k), v.out.begin() + static_cast<long>(end),
                          [&](int a, int b) { return turning[a] < turning[b]; });
                int through = 0;
                for (size_t i = k; i < end; ++i) {
                    const int h = v.out[i];
                    through += at_end[h] ? 0 : 1;
                    if (free[h] || (through > 1 && !LineTouchingArc(v.out[k], v.out[k + 1], end - k)))
                        return Refuse("curves leave a vertex in one direction");
                    if (i > k && !PartSoon(v.out[i - 1], h, turning[h] - turning[v.out[i - 1]]))
                        return Refuse("curves leave a vertex in one direction");
                }
            }
            k = end;
        }
    }
    for (int k = 0; k < 2 * n_kept; ++k) {
        const int twin = k ^ 1;
        const std::vector<int>& around = vertices_[halves_[k].to].out;
        const auto at = std::find(around.begin(), around.end(), twin);
        const size_t idx = static_cast<size_t>(at - around.begin());
        halves_[k].next = around[(idx + around.size() - 1) % around.size()];
    }
    return true;
}

// The cycles of half-edges, each with its signed area and the side of the face's edges it runs on.
// A walk that comes back to a vertex it has left (a boundary touching itself there: an outline with
// a corner on the face's edge, two outlines corner to corner) is cut there into loops that go once
// through each vertex, as the faces' loops are: the walk round a face into its outer loop and the
// holes that touch it, the walk round a component's outside into the outsides of its parts.
bool Split::TraceCycles() {
    const int n_halves = static_cast<int>(halves_.size());
    std::vector<std::vector<int>> walks;
    for (int k = 0; k < n_halves; ++k) {
        if (halves_[k].cycle >= 0)
            continue;
        const int id = static_cast<int>(walks.size());
        std::vector<int> walk;
        for (int h = k; halves_[h].cycle < 0; h = halves_[h].next) {
            if (walk.size() > halves_.size())
                return Refuse("a cycle that does not close");
            halves_[h].cycle = id;
            walk.push_back(h);
        }
        if (walk.front() != k || halves_[walk.back()].next != k)
            return Refuse("a cycle that does not close");
        walks.push_back(std::move(walk));
    }
    for (int h = 0; h < n_halves; ++h)
        if (halves_[h ^ 1].cycle == halves_[h].cycle)
            return Refuse("an edge with the same face on both sides");
    for (size_t w = 0; w < walks.size(); ++w) {
        const size_t first = cycles_.size();
        for (std::vector<int>& loop : LoopsOfWalk(walks[w])) {
            Cycle c;
            c.origin = static_cast<int>(w);
            c.halves = std::move(loop);
            // The area about a point of the cycle: the pieces' ends at a vertex lie on their own
            // curves, up to twice the tolerance apart, and about a far origin those gaps would weigh
            // more than a sliver's area.
            const P2 about = vertices_[halves_[c.halves.front()].from].p;
            for (const int h : c.halves) {
                halves_[h].cycle = static_cast<int>(cycles_.size());
                c.loop.edges.push_back(Directed(halves_[h]));
                const Edge2& e = c.loop.edges.back();
                c.area += TwiceArea(e) - Cross(about, e.b - e.a);
                const Piece& p = kept_[halves_[h].piece];
                const Curve& cu = curves_[p.curve];
                if (cu.target) {
                    const int side = halves_[h].forwards == cu.forward_in_face ? 1 : -1;
                    if (c.inside != 0 && c.inside != side)
                        return Refuse("a cycle on both sides of the face's edges");
                    c.inside = side;
                }
            }
            cycles_.push_back(std::move(c));
        }
        if (!NameHolesOfWalk(first))
            return false;
    }
    return true;
}

// The loops of a walk, each going once through each vertex: the walk is followed with the stretch
// since each vertex was last left, and a stretch that comes back to its vertex is a loop of its own.
std::vector<std::vector<int>> Split::LoopsOfWalk(const std::vector<int>& walk) const {
    std::vector<std::vector<int>> loops;
    std::vector<int> stack;
    std::map<int, size_t> left_at; // vertex -> where in the stack the half-edge leaving it stands
    for (const int h : walk) {
        const int v = halves_[h].from;
        const auto at = left_at.find(v);
        if (at != left_at.end()) {
            const size_t from = at->second;
            for (size_t i = from; i < stack.size(); ++i)
                left_at.erase(halves_[stack[i]].from);
            loops.emplace_back(stack.begin() + static_cast<long>(from), stack.end());
            stack.resize(from);
        }
        left_at[v] = stack.size();
        stack.push_back(h);
    }
    loops.push_back(std::move(stack));
    return loops;
}

// The loops of one walk, from `first` on: a walk round a face turning anticlockwise has one loop
// turning so, its outer loop, and the others, turning clockwise, are its holes; every loop of a walk
// round a component's outside turns clockwise. Anything else is refused.
bool Split::NameHolesOfWalk(size_t first) {
    if (cycles_.size() - first < 2)
        return true;
    int outer = -1;
    double area = 0.0;
    for (size_t k = first; k < cycles_.size(); ++k) {
        area += cycles_[k].area;
        if (cycles_[k].area > 0.0) {
            if (outer >= 0)
                return Refuse("a boundary touching itself in two loops turning anticlockwise");
            outer = static_cast<int>(k);
        }
    }
    if (outer >= 0 && !(area > 0.0))
        return Refuse("a boundary touching itself in loops of no area");
    if (outer >= 0)
        for (size_t k = first; k < cycles_.size(); ++k)
            if (static_cast<int>(k) != outer)
                cycles_[k].hole_of = outer;
    return true;
}

// The faces: the cycles turning anticlockwise inside the target face (those of no target edge lie
// inside it, every imprinted piece kept does), with the holes that touch their outer loops; each outer
// cycle of a component (by the vertices the kept pieces join: one, or the loops of one walk round it)
// is a hole in the smallest such face of another component round it, or the outside of all.
bool Split::NestCycles() {
    component_.resize(vertices_.size());
    std::iota(component_.begin(), component_.end(), 0);
    for (const Piece& p : kept_)
        component_[ComponentRoot(p.v0)] = ComponentRoot(p.v1);
    std::map<int, int> outer_of; // component -> the walk of its cycles turning clockwise
    std::vector<int> outers;
    for (size_t k = 0; k < cycles_.size(); ++k) {
        Cycle& c = cycles_[k];
        c.component = ComponentRoot(halves_[c.halves.front()].from);
        if (!(std::abs(c.area) > near_ * near_))
            return Refuse("a cycle with no area");
        if (c.area < 0.0 && c.hole_of < 0) {
            const auto [at, added] = outer_of.emplace(c.component, c.origin);
            if (!added && at->second != c.origin)
                return Refuse("a component with two outer cycles");
            outers.push_back(static_cast<int>(k));
        }
    }
    for (size_t k = 0; k < cycles_.size(); ++k)
        if (cycles_[k].area > 0.0 && cycles_[k].inside >= 0)
            faces_.push_back(static_cast<int>(k));
    for (const int f : faces_)
        for (size_t k = 0; k < cycles_.size(); ++k)
            if (cycles_[k].hole_of == f)
                cycles_[f].holes.push_back(static_cast<int>(k));
    for (const int k : outers) {
        const int component = cycles_[k].component;
        const P2 probe = vertices_[halves_[cycles_[k].halves.front()].from].p;
        int best = -1;
        for (int f : faces_) {
            if (cycles_[f].component == component)
                continue;
            bool sure = false;
            const bool in = Inside(cycles_[f].loop, probe, sure);
            if (!sure)
                return Refuse("a loop neither surely inside nor outside a face");
            if (in && (best < 0 || cycles_[f].area < cycles_[best].area))
                best = f;
        }
        if (best >= 0) {
            cycles_[best].holes.push_back(k);
        } else if (cycles_[k].inside >= 0) {
            return Refuse("an outer cycle inside the face in no face");
        }
    }
    if (faces_.empty())
        return Refuse("no face");
    return true;
}

// The new vertices, with the tolerance that holds the ends of the pieces' curves; a face vertex must
// hold them as it is.
bool Split::MakeVertexShapes() {
    BRep_Builder bb;
    std::vector<double> need(vertices_.size(), 0.0);
    for (const Piece& p : kept_) {
        const Curve& c = curves_[p.curve];
        need[p.v0] = std::max(need[p.v0], c.curve->Value(ParamAt(c, p.s0)).Distance(vertices_[p.v0].at));
        need[p.v1] = std::max(need[p.v1], c.curve->Value(ParamAt(c, p.s1)).Distance(vertices_[p.v1].at));
    }
    for (size_t k = 0; k < vertices_.size(); ++k) {
        Vertex& v = vertices_[k];
        if (degree_[k] == 0 && !v.old)
            continue;
        if (v.old) {
            if (need[k] > BRep_Tool::Tolerance(v.shape))
                return Refuse("a face vertex would have to grow");
            continue;
        }
        v.tolerance = std::max(Precision::Confusion(), 1.01 * need[k]);
        bb.MakeVertex(v.shape, v.at, v.tolerance);
    }
    return true;
}

// The pieces' edges on their curves: a face edge left whole is the edge as it was; a piece of one is
// recorded in the history as its image.
void Split::MakeEdgeShapes(BRepTools_History& history) {
    BRep_Builder bb;
    for (Piece& p : kept_) {
        const Curve& c = curves_[p.curve];
        if (c.target && p.s0 == 0.0 && p.s1 == c.g.length) {
            p.shape = c.edge; // the face's edge as it was
            continue;
        }
        const double t0 = p.s0 == 0.0 ? c.first : ParamAt(c, p.s0),
                     t1 = p.s1 == c.g.length ? c.last : ParamAt(c, p.s1);
        bb.MakeEdge(p.shape, c.curve, c.tolerance);
        const Vertex &a = vertices_[p.v0], &b = vertices_[p.v1];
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
}

TopoDS_Wire Split::WireOf(const Cycle& c) const {
    BRep_Builder bb;
    TopoDS_Wire w;
    bb.MakeWire(w);
    for (int h : c.halves) {
        const Half& x = halves_[h];
        bb.Add(w, kept_[x.piece].shape.Oriented(x.forwards ? TopAbs_FORWARD : TopAbs_REVERSED));
    }
    w.Closed(true);
    return w;
}

// The faces on the target's surface, oriented as the target, in a shell inside a compound as the
// splitter hands back a split argument; each is recorded in the history as an image of the target.
void Split::MakeFaces(const TopoDS_Face& face_in, TopoDS_Shape& out, BRepTools_History& history) {
    BRep_Builder bb;
    TopoDS_Shell shell;
    bb.MakeShell(shell);
    for (int f : faces_) {
        TopoDS_Face piece;
        bb.MakeFace(piece, surface_, BRep_Tool::Tolerance(face_));
        bb.Add(piece, WireOf(cycles_[f]));
        for (int hole : cycles_[f].holes)
            bb.Add(piece, WireOf(cycles_[hole]));
        piece.Orientation(face_in.Orientation());
        history.AddModified(face_in, piece);
        bb.Add(shell, piece);
    }
    TopoDS_Compound c;
    bb.MakeCompound(c);
    bb.Add(c, shell);
    out = c;
}

} // namespace kivu::pk::ops::planar_split
