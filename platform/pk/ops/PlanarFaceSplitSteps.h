// The steps of the split of a plane face along curves in its plane (PlanarFaceSplit.h): the
// face's and the imprinted edges read as curves of the plane, cut where they meet, the points clustered
// into vertices, the pieces between cuts judged and kept, the kept pieces linked into cycles and the
// cycles made into faces. Each step is a member of Split, which holds what the steps hand one another;
// a step that cannot judge surely refuses the split, and the splitter runs. Internal to the module.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pk/ops/Budget.h"
#include "pk/ops/PlanarSheet2d.h"
#include "pk/ops/PlanarSheetFreeCurve.h"

#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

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
using planar_sheet::FreeCurve2;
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
// The splitter puts a vertex on an edge, and two lines on one another, when they lie within the sum
// of their tolerances; within this share of the sum they surely do, whatever the rounding of the
// plane's coordinates. Farther, within the doubtful band, the judgement stays the splitter's, whose
// tolerances grow as it joins shapes.
constexpr double kSurelyWithinSum = 0.9;
// The splitter puts a vertex on an edge or on another vertex where it lies within the sum of their
// tolerances and the modeller's confusion distance (1e-7), which it adds to every such sum.
constexpr double kConfusion = 1e-7;
// An end within this share of that reach is surely on the shape, whatever the rounding of the plane's
// coordinates and of the splitter's projection of the point onto the curve; beyond the next share
// surely apart from it.
constexpr double kSurelyOnShare = 0.97;
constexpr double kSurelyApartShare = 1.03;
// Two vertices' points within this share of the sum of their tolerances and the confusion distance
// are surely one vertex, beyond the next surely apart: the splitter compares the same distance,
// between the same points, with the same sum, and only their rounding stands between.
constexpr double kPointsOnShare = 0.999;
constexpr double kPointsApartShare = 1.001;
// An end leaving a curve at an angle whose sine is below this may run within the reach of the
// curve over a stretch, which the splitter may take as shared.
constexpr double kClearSine = 0.1;
// Where two edges meet at a vertex both their pieces end at, the splitter's intersection of the two
// pieces keeps no new point within this many times the sum of that vertex's tolerance and the new
// point's (never below the larger edge tolerance) of the vertex: the pieces running along one another
// within their reach only that near the vertex meet there alone.
constexpr double kSkippedNearShared = 10.0;
// Of that radius only this share is counted on, for the rounding of the points' tolerances.
constexpr double kSkippedShare = 0.9;
// Two edges between the same two vertices the splitter makes one edge (the first given, its tolerance
// grown to hold the other) far beyond the doubtful band: a line and a shallow arc of tolerance 1e-7
// whose middles stand up to 6.482e-7 apart are joined, 6.484e-7 apart kept apart, on parts of every
// size, whatever the arc's radius and whether the two run on past the vertices.
// Pieces between the same two vertices within this many times the sum of twice the largest
// tolerance and the confusion distance of one another (7.5e-7 at the smallest tolerance) and not on
// one another by the rules above are the splitter's to judge, but at the smallest tolerance, where
// the splitter's rule is known: the pieces are one within kSameEndsJoined of one another, apart beyond
// kSameEndsApart, and only between the two the splitter's to judge.
constexpr double kSameEndsBand = 2.5;
constexpr double kSameEndsJoined = 6.47e-7, kSameEndsApart = 6.487e-7;

// Curves leaving a vertex in one direction whose shorter piece ends within this many times the sum of
// twice the largest tolerance and the confusion distance of the other (7.5e-7 at the smallest
// tolerance) may be joined by the splitter near the vertex and at those ends: the splitter's to judge.
constexpr double kPartedEndBand = 2.5;

// A line and an arc of the smallest tolerance, the line outside the circle: the splitter's
// intersection of the two edges finds nothing between them once they keep 3.002e-7 apart or more
// (the sum of the tolerances and the confusion distance, 3e-7, and its rounding), nearly tangent,
// along stretches up to a millimetre, on circles of every radius from 2.5 mm to 6.5 mm and sheets
// up to a metre across; beyond this share of the sum they surely keep apart.
constexpr double kLineArcApartShare = 1.01;

// A curve leaving an end on another at a shallow angle, straying from it and coming back to cross it
// (a line along a chord of an arc it ends on, an arc ending on a line it bows away from): the
// splitter takes the crossing for the end's meeting, at tolerance 1e-7, where the curve strays from
// the other up to about 7e-7 plus 2.7 times the end's distance d from it (6e-7 to 1e-6 at d = 0,
// 1.4e-6 to 1.6e-6 at d = 2.9e-7), and keeps it a crossing of its own beyond, on circles of every
// radius from 0.5 mm to 0.2 m. Straying farther than kStrayKept + kStrayKeptPerOff d it is surely
// a crossing; nearer, at a shallow angle, the splitter's to judge.
constexpr double kStrayKept = 1.1e-6, kStrayKeptPerOff = 3.0;

// An imprinted B-curve whose every point lies within this distance of a line or an arc of the split,
// its ends on it within the tolerance, copies that curve's stretch (an exporter's approximation of it,
// weaving across it): the two are one edge there (Split::LeaveOutCopies).
constexpr double kCopyBand = 1e-5;


// The part of e from arc length s0 to s1 (s0 < s1), run forwards or backwards. Its ends and length
// are read from the arc lengths alone, the whole edge's ends too.
Edge2 Part(const Edge2& e, double s0, double s1, bool forwards);

// A target edge or an imprinted edge: its shape, its curve and range, and the plane's view of it
// run along its curve's parameter.
struct Curve {
    TopoDS_Edge edge; // forward
    Handle(Geom_Curve) curve;
    double first = 0.0, last = 0.0;
    bool circle = false;
    std::shared_ptr<const FreeCurve2> free; // the curve of the plane g runs on, when no line or arc
    bool target = false;
    bool forward_in_face = true; // a target edge's sense in the (forward) face
    double tolerance = 0.0;
    TopoDS_Vertex v0, v1;
    double tolerance_v0 = 0.0, tolerance_v1 = 0.0;
    Edge2 g;
    double lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0; // box, grown by the doubtful band
};

// The edge as a curve of the plane, its box not yet grown; false when it is no curve lying in the
// plane with its vertices at its ends (a line, an arc, or another curve sampled surely). Raises `tol` to the edge's and its vertices' tolerances and
// `off` to how far the curve or its ends stand off the plane.
bool CurveOf(const TopoDS_Edge& edge, const Plane2& plane, Curve& out, double& tol, double& off);

// The curve's own parameter at arc length s along it.
inline double ParamAt(const Curve& c, double s) {
    return c.free ? c.free->Param(s) : c.circle ? c.first + s / c.g.r : c.first + s;
}

// A curve as segments, each within its deviation of the curve's stretch it stands for, which turns
// by at most `turn` from its direction at the segment's start: the bounds of where two curves may
// meet.
struct Segment {
    P2 a, b;
    double s0 = 0.0, s1 = 0.0; // the stretch's arc lengths along the curve
    double deviation = 0.0, turn = 0.0;
    double lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0; // grown by the deviation
};
std::vector<Segment> SegmentsOf(const Curve& c);

// A point found on curves: where on the curve (arc length) and which vertex it became.
struct Cut {
    double s = 0.0;
    P2 p;
    int point = -1; // index into the points; the vertex once clustered
    int end = 0;    // -1 the curve's start, +1 its end, 0 a cut inside
};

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

// A cycle of half-edges: a face's outer loop turning anticlockwise, or a component's outside turning
// clockwise.
struct Cycle {
    std::vector<int> halves;
    double area = 0.0; // twice the signed area, about the cycle's first vertex
    int component = -1;
    int inside = 0; // +1 inside the target face, -1 outside it, 0 no target edge
    Face2 loop; // its edges only
    std::vector<int> holes;
    // Where a walk round a face comes back to a vertex, it is cut into loops (Split::LoopsOfWalk):
    // the walk a loop was cut from, and the face whose outer loop a hole touches.
    int origin = -1;
    int hole_of = -1;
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
    // Adds a cut of curve i at the point x when x lies on both curves, or the curves surely come within
    // the sum of their tolerances there; false when it lies near both but not surely on both.
    bool Contact(int i, int j, P2 x) {
        double si = 0.0, di = 0.0, sj = 0.0, dj = 0.0;
        Nearest(curves_[i].g, x, si, di);
        Nearest(curves_[j].g, x, sj, dj);
        if (di > near_ || dj > near_)
            return true;
        if ((di <= tol_ && dj <= tol_) ||
            di + dj <= kSurelyWithinSum * (curves_[i].tolerance + curves_[j].tolerance)) {
            // A crossing the splitter takes for the meeting at an end of one curve on the other adds
            // no cut of its own.
            const Reach at_end = CrossingOfAnEnd(i, j, x);
            if (at_end == Reach::kDoubtful)
                return false;
            if (at_end == Reach::kApart) {
                AddCut(i, si, x);
                AddCut(j, sj, x);
            }
            return true;
        }
        // The carriers crossing just beyond an end of one curve, near the other: that end on the
        // other curve, or apart from it, decides the meeting (EndReach, which the meeting of ends
        // has judged and cut).
        for (const auto& [c, o, s] : {std::tuple{i, j, si}, std::tuple{j, i, sj}}) {
            const Curve& k = curves_[c];
            if (k.g.full || (s > 0.0 && s < k.g.length))
                continue;
            const int end = s <= 0.0 ? 0 : 1;
            const P2 at = end == 0 ? k.g.a : k.g.b;
            double t = 0.0, d = 0.0;
            Nearest(curves_[o].g, at, t, d);
            // An end on the other curve within the tolerance, the carriers crossing beyond it (off
            // this curve, where its edge finds no point): the meeting is the end's, which the
            // meeting of ends has cut.
            if (d <= tol_)
                return true;
            // Only a crossing near the end: the curves meet at a clear angle there.
            Meeting m;
            if (Norm(x - at) <= 2.0 * d + tol_ && EndReach(c, end, o, t, d, m) != Reach::kDoubtful)
                return true;
        }
        return false;
    }
    // The end `end` (0 start, 1 end) of curve i on or near curve j: a cut of j where it touches; false
    // when near but not surely on it, nor surely apart from it.
    bool EndOn(int i, int end, int j) {
        const Curve& c = curves_[i];
        const P2 at = end == 0 ? c.g.a : c.g.b;
        double s = 0.0, d = 0.0;
        Nearest(curves_[j].g, at, s, d);
        if (d > near_)
            return true;
        if (d > tol_ && d > kSurelyWithinSum * ((end == 0 ? c.tolerance_v0 : c.tolerance_v1) + curves_[j].tolerance)) {
            Meeting m;
            const Reach reach = EndReach(i, end, j, s, d, m);
            if (reach == Reach::kDoubtful)
                return false;
            const int cut = static_cast<int>(points_.size());
            for (const int v : m.apart) {
                if (v < 0)
                    continue;
                apart_.push_back({2 * i + end, v});
                if (reach == Reach::kOn)
                    apart_.push_back({cut, v});
            }
            if (reach == Reach::kApart)
                return true;
            // On j as the splitter puts it there; on j's vertex, one vertex with it (and with the
            // cut of j made at the end's point).
            if (m.joined >= 0) {
                joined_.push_back({2 * i + end, m.joined});
                joined_.push_back({cut, 2 * i + end});
            }
        }
        AddCut(j, s, at);
        return true;
    }
    // How the end `end` of curve i, d from curve j at arc length s along it, lies to j as the splitter
    // judges it: it puts a vertex on an edge, or on another vertex, within the sum of their tolerances
    // and the modeller's confusion distance (kConfusion), and keeps it apart beyond. Surely on within
    // kSurelyOnShare of that reach, surely apart beyond kSurelyApartShare of it; doubtful between.
    // Where j's nearest point is an end of it, or lies inside it near an end, the splitter first
    // meets the end with j's vertex there: the end then joins that vertex (`joined`, its first
    // point) or stays apart from it (`apart`), and where that meeting and the one with the edge
    // disagree the end is doubtful. Judged here only where the end leaves j at a clear angle (a
    // curve running in along j may share a stretch with it, which the splitter finds where their
    // tolerances reach one another) and where nothing else comes within the reach of the vertex the
    // splitter grows to reach j (its distance and the sum of the reaches of both and of any other
    // curve) but the curves ending at the same vertex or passing through it: the judgement is then
    // the splitter's whatever the order it meets the shapes in.
    enum class Reach { kOn, kApart, kDoubtful };
    struct Meeting {
        int joined = -1;
        int apart[2] = {-1, -1};
    };
    Reach EndReach(int i, int end, int j, double s, double d, Meeting& m) const;
    // Whether curve i, leaving its end `end` at j nearly along j, surely parts from j before the
    // splitter could find a second meeting of the two: see kSkippedNearShared.
    bool PartsFromEnd(int i, int end, int j) const;
    // An end of one curve on another, and the crossings of the two near it. The splitter puts the
    // end on the other curve (EndReach); its intersection of the two edges then takes any point where
    // they cross for that meeting when the curve runs from its end to the point within the reach of
    // the other (the sum of their tolerances and the confusion distance) all along: a line or an arc
    // leaving an end on a curve at a shallow angle towards it crosses it there, or farther, however
    // shallow the angle. Straying farther before it crosses, the crossing is its own at a clear
    // angle; at a shallow one the splitter may still take it for the end's.
    // Whether the crossing x of curves i and j is such a meeting at an end of either (kOn: no cut of
    // its own), surely not (kApart), or near the reach somewhere between the end and x (kDoubtful).
    Reach CrossingOfAnEnd(int i, int j, P2 x) const;

    // Whether a and b (of edges of tolerances ta and tb) are lines that the splitter's intersection
    // of edges takes as one: every end of each lies within the sum of the tolerances and the confusion
    // distance of the other's line, surely (kSurelyOnShare of it).
    static bool LinesAsOne(const Edge2& a, double ta, const Edge2& b, double tb);
    void AddCut(int i, double s, P2 p) {
        const int k = static_cast<int>(points_.size());
        points_.push_back(p);
        cuts_[i].push_back({s, p, k});
    }
    bool Meet(int i, int j);
    // Curves i and j, one of them a free curve: their ends on one another as for lines and arcs, and
    // where the segments bounding them come near (but where they leave a shared end apart), intersected
    // as the splitter intersects them.
    bool MeetFree(int i, int j);
    // Whether the segments bounding curves i and j keep apart by the doubtful band but where they
    // leave an end they share in directions surely apart (kApart); whether, where they come nearer,
    // they run nearly along one another with points of one a little off the other (kDoubtful).
    enum class Nearness { kApart, kNear, kDoubtful };
    Nearness KeepApart(int i, int j) const;
    // Whether curves i and j lie on one another from end to end (an outline imprinted twice, or
    // along a face edge): their pieces are then taken once where they lie between the same vertices.
    bool LieOnOneAnother(int i, int j) const;
    // Whether curves i and j are lines keeping apart everywhere surely beyond the reach of the
    // splitter's intersection of edges (BeyondReach): nothing of one meets the other.
    bool LinesBeyondReach(int i, int j) const;
    // Whether pieces p and q, two lines or a line and an arc (the line outside its circle), keep
    // farther apart everywhere than surely beyond the reach of the splitter's intersection of edges
    // (the sum of their tolerances and the confusion distance): it finds nothing between them, however
    // near and long they run beside one another.
    bool BeyondReach(const Piece& p, const Piece& q) const;
    // Curves i and j intersected as the splitter intersects them: cut where that finds them meeting
    // at points, and left whole where it finds them sharing a stretch between ends of theirs; false
    // for a stretch ending elsewhere, or a point off either curve by the doubtful band.
    bool MeetAsTheSplitter(int i, int j);
    bool LineCircle(int l, int k);
    bool CircleCircle(int i, int j);
    // Lines i and j crossing at x at a shallow angle: the splitter's intersection of the two edges
    // places the crossing anywhere the lines run within a sliver of the tolerance of one another,
    // far along them from x at the shallowest angles. x becomes the point it finds (the middle of
    // its points on the two), which lies within the tolerance of both; false where it finds other
    // than that one point. Crossings off either line, or not inside both beyond the doubtful band of
    // their ends, are left to Contact.
    bool CrossingAsTheSplitter(int i, int j, P2& x) const;
    // Whether curves i and j, tangent or nearly so at `touch` along the unit direction `along`, meet
    // there only at an end they share, running on from one another: each has one end within `reach`
    // of the touching point, the two ends one vertex, and they leave it along `along` in opposite
    // senses. Within `reach` of the touching point the carriers come within the doubtful band of one
    // another only where they touch; there every point of one lies on the other side of the shared
    // end from every point of the other, so the curves come near one another only at that end, which
    // the meeting of ends cuts.
    bool RunOnFromSharedEnd(int i, int j, P2 touch, P2 along, double reach) const;
    // Curves i and j touching, or nearly, away from an end they share (a line of a traced outline
    // along an arc): whether they touch is the splitter's judgement, so they are intersected as the
    // splitter intersects them, and cut where that finds them touching, at points; false where it
    // finds them running together along a stretch, or a point off either curve by the doubtful band.
    bool TouchAsTheSplitter(int i, int j);

    // How far the free curve i strays from curve j (a line or an arc) at most, up to a bound on
    // what lies between the points read; above kCopyBand once a point beyond it is met.
    double CopyDistance(int i, int j) const;

    // The steps of Run, in order (PlanarFaceSplitCurves.cpp, then PlanarFaceSplitCycles.cpp).
    bool ReadCurves(const TopoDS_Face& face, const std::vector<TopoDS_Edge>& edges);
    // Imprinted B-curves copying a stretch of a line or an arc (kCopyBand) are left out of the split,
    // the curve they copy cut at their ends in their stead (PlanarFaceSplitCopies.cpp); false where
    // another curve ends on a copy off the curve it copies.
    bool LeaveOutCopies();
    bool CutWhereCurvesMeet();
    bool ClusterPoints();
    // Crossings near one another that the splitter surely makes one vertex, joined (ClusterPoints).
    bool JoinNearCrossings(const std::vector<std::pair<int, int>>& near);
    bool PlaceVertices();
    bool CutPieces();
    bool TakeCoincidentPiecesOnce();
    bool KeepPiecesInside();
    bool DropLoosePieces();
    void JoinTargetPieces();
    bool LinkHalves();
    bool TraceCycles();
    bool NestCycles();
    // The loops a walk round a face is cut into where it comes back to a vertex, and which of them
    // are holes touching the face's outer loop.
    std::vector<std::vector<int>> LoopsOfWalk(const std::vector<int>& walk) const;
    bool NameHolesOfWalk(size_t first);
    // Whether two half-edges leaving a vertex in one direction part soon after it.
    bool PartSoon(int a, int b, double apart) const;
    // Whether the run of `run` half-edges from a and b leaving a vertex in one direction, both of
    // curves passing through it, is an imprinted line and an imprinted arc touching there and no
    // more, met there as the splitter's intersection of the two meets them (TouchAsTheSplitter):
    // beyond the vertex the arc parts from the line as the square of the distance along it, as
    // PartSoon judges, and the splitter's faces round the vertex follow that order.
    bool LineTouchingArc(int a, int b, size_t run) const;
    bool MakeVertexShapes();
    void MakeEdgeShapes(BRepTools_History& history);
    void MakeFaces(const TopoDS_Face& face_in, TopoDS_Shape& out, BRepTools_History& history);

    // The cluster (the first point of it) that point k belongs to.
    int Root(int k) {
        while (parent_[k] != k)
            k = parent_[k] = parent_[parent_[k]];
        return k;
    }
    bool KeptApart(int a, int b) const {
        for (const auto& [x, y] : apart_)
            if ((x == a && y == b) || (x == b && y == a))
                return true;
        return false;
    }
    // The component (a vertex of it) that vertex k belongs to.
    int ComponentRoot(int k) {
        while (component_[k] != k)
            k = component_[k] = component_[component_[k]];
        return k;
    }
    // Which end (curve, 0 or 1) each of the first points is.
    TopoDS_Vertex EndShape(size_t k, bool& target) const {
        const Curve& c = curves_[k / 2];
        target = c.target;
        return k % 2 == 0 ? c.v0 : c.v1;
    }
    double PieceDistance(const Piece& p, P2 x) const;
    bool RunsAlong(const Piece& p, const Piece& q) const;
    bool MergeLyingTogether(std::vector<int>& list);
    bool OverlapWithEndsApart(int k) const;
    bool LeaveAnEndTogether(const Piece& p, const Piece& q) const;
    // Whether line pieces p and q share one end, a crossing inside both their lines, and their other
    // ends, and every end of either line, lie beyond the doubtful band of the other: from the
    // crossing they part in proportion to the distance along them, so they come within the band only
    // near it, where they meet. Lines ending near one another run within the splitter's reach over
    // a stretch from there, which it may take as shared: not judged here.
    bool PartFromSharedEnd(const Piece& p, const Piece& q) const;
    Edge2 Directed(const Half& h) const {
        const Piece& p = kept_[h.piece];
        return Part(curves_[p.curve].g, p.s0, p.s1, h.forwards);
    }
    TopoDS_Wire WireOf(const Cycle& c) const;

    double tol_, near_;
    OperationBudget& budget_;
    std::vector<Curve> curves_;
    // Per curve, the curve it copies and is left out for (LeaveOutCopies), or -1.
    std::vector<int> copy_of_;
    std::vector<std::vector<Cut>> cuts_;
    std::vector<P2> points_;
    // Ends the splitter makes one vertex though they lie farther apart than the clustering joins
    // (EndOn): the first points of two curves' ends.
    std::vector<std::pair<int, int>> joined_;
    // Points the splitter keeps apart though they lie within the doubtful band of one another.
    std::vector<std::pair<int, int>> apart_;

    // What the steps hand one another.
    TopoDS_Face face_; // the target face, forward
    Handle(Geom_Surface) surface_;
    std::optional<Plane2> plane_;
    size_t n_target_ = 0; // the first curves are the face's edges
    int n_ = 0;           // all curves
    size_t n_ends_ = 0;   // the first points are the curves' ends
    std::vector<int> by_x_; // the curves by the left side of their boxes
    std::vector<int> parent_;
    std::vector<Vertex> vertices_;
    std::vector<Piece> pieces_;
    std::vector<std::vector<int>> pieces_of_;
    std::vector<int> degree_; // of each vertex over the kept pieces
    std::vector<Piece> kept_;
    std::vector<Half> halves_;
    std::vector<Cycle> cycles_;
    std::vector<int> component_;
    std::vector<int> faces_; // the cycles that bound faces
};

} // namespace planar_split

} // namespace kivu::pk::ops
