// The steps of the arrangement of plane faces (PlanarArrangement.h): the input edges cut where they
// meet, the pieces between the cuts and their ends merged into vertices, pieces along one another taken
// once, the target faces nothing touches set aside, every piece judged by points either side of it,
// the kept pieces chained into loops and merged where they run on one curve, and the loops nested into
// faces made of the input faces round them. Each step is a member of Arranger, which holds what the
// steps hand one another; a step that cannot decide surely refuses the whole arrangement. Internal to
// the module.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>
#include <vector>

#include "pk/ops/PlanarArrangement.h"
#include "pk/ops/PlanarSheetFreeCurve.h"

namespace kivu::pk::ops::planar_sheet {

// The sources of the layer are batched into larger units: the helpers keep to a namespace of their own.
namespace arrangement {

// Lines merge through a vertex when their directions agree within OCCT's angular precision, which the
// merging of redundant edges goes by; between it and the doubtful angle the arrangement is refused.
constexpr double kSameDirection = 1e-12;
constexpr double kDoubtfulDirection = 1e-9;
// Circles merge when their centres and radii agree within this, relative to the radius.
constexpr double kSameCircle = 1e-9;
// Middles of pieces this many tolerances apart or fewer are one point.
constexpr double kOnePoint = 0.01;
// OCCT's boolean makes one vertex of two vertices, and puts a vertex on an edge, where they lie within
// the sum of their tolerances and the confusion distance, which it adds to every such sum: their
// reach. Within kSurelyOn of the reach they surely meet, beyond kSurelyApart of it they surely do
// not, whatever the rounding of the plane's coordinates; between, the arrangement is refused. The
// vertex made of points apart holds them all (its tolerance grown to reach the farthest); anything
// else within the reach of the grown vertex would meet it in the boolean as it did not before, and
// refuses the arrangement.
constexpr double kConfusion = 1e-7;
constexpr double kSurelyOn = 0.99;
constexpr double kSurelyApart = 1.01;
// Where a shape is surely within the reach of another, as the least tolerances of both give it.
inline double OnReach(double least_a, double least_b) { return kSurelyOn * (least_a + least_b + kConfusion); }
// Where it is surely beyond the reach, as the largest tolerances give it.
inline double ApartReach(double tol_a, double tol_b) { return kSurelyApart * (tol_a + tol_b + kConfusion); }
// The points a piece is judged by stand this many of its tolerance off it, and this many of every
// other piece's tolerance clear of that one (where no boolean takes a point for one on the piece).
constexpr double kClearOfPiece = 5.0;
constexpr double kClearOfOthers = 2.0;

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(P2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  bool Meets(const Box& o, double margin) const {
    return o.x0 <= x1 + margin && x0 <= o.x1 + margin && o.y0 <= y1 + margin && y0 <= o.y1 + margin;
  }
  bool Holds(P2 p, double margin) const {
    return p.x >= x0 - margin && p.x <= x1 + margin && p.y >= y0 - margin && p.y <= y1 + margin;
  }
  double DistanceTo(P2 p) const {
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1}), dy = std::max({y0 - p.y, 0.0, p.y - y1});
    return std::hypot(dx, dy);
  }
};

// The box of the edge: its ends, and for an arc the points where it turns through the axes' directions.
Box BoxOf(const Edge2& e);
// The part of e from arc length `from` to `to`.
Edge2 Part(const Edge2& e, double from, double to);
// The edge run the other way.
Edge2 Reversed(const Edge2& e);
// Whether two edges of a loop meeting at a vertex run on one line or one circle: 1 yes, 0 no, -1 too
// near to tell. Lines are compared by the directions of the input edges they lie on (`x_line`,
// `y_line`, each run as the loop runs): the vertices the pieces end at may stand a tolerance off
// the lines.
int SameCurve(const Edge2& x, const Edge2& y, P2 x_line, P2 y_line, double near);

struct Piece {
  int in = 0;  // the input edge
  double from = 0.0, to = 0.0;
  Edge2 geom;
  int v0 = -1, v1 = -1;
  Box box;
  P2 mid;
  int rep = -1;       // the piece it runs along, taken in its place; -1 for itself
  bool alongside = false;  // a piece of another edge runs along it
  bool on_first = false;
  bool keep = false, forward = true;
  P2 inside;  // for a kept piece, the point its inside was judged by
};

struct Input {
  int face = 0, edge = 0;
  const Edge2* e = nullptr;
  const void* shape = nullptr;  // the edge's own shape: faces of one body share it
  Box box;
};

inline int Find(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// The union of the faces, or with `subtract` the first `first_faces` less the others, step by step.
class Arranger {
 public:
  Arranger(const std::vector<Face2>& faces, size_t first_faces, bool subtract, const Judge& judge,
           const std::function<bool()>& expired, Arrangement& out, double off)
      : faces_(faces), first_faces_(first_faces), subtract_(subtract), judge_(judge), expired_(expired),
        out_(out), near_(judge.Near()), off_(off) {}

  bool Run();

 private:
  // The steps of Run, in order (PlanarArrangementCuts.cpp, then PlanarArrangementLoops.cpp).
  bool ReadInputs();
  bool CutWhereEdgesMeet();
  bool CutPieces();
  bool MergePoints();
  bool TakeAlongPiecesOnce();
  bool SetAsideUntouchedFaces();
  bool JudgePieces();
  bool ChainLoops();
  bool NestLoops();
  bool FindSources();
  void NameSameFaces();

  // Within the steps.
  bool MeetFree(int i, int k);
  bool CrossingsOf(int i, int k);
  bool EndsOn(int i, int k);
  bool EndsApart() const;
  bool MergeBeforeFree();
  bool MergedAlone(const std::vector<double>& grown, const std::vector<double>& farthest) const;
  bool TakeFromNeighbours(std::vector<bool> judged);
  // Refuses for the pair of input edges i and k, telling how their ends lie off each other.
  bool RefusePair(const char* why, int i, int k) const;
  void AddPiecesOf(int i, const std::vector<double>& at);
  bool Untouched(size_t t, const std::vector<bool>& vertex_mixed, const std::vector<int>& pieces_of,
                 bool& untouched) const;
  bool InsideSomeTool(P2 p, bool& in_tool) const;
  bool InsideRegion(P2 p, bool& sure) const;
  bool InsideSubtraction(P2 p, bool& sure) const;
  bool InsideUnion(P2 p, bool& sure) const;
  // 1 judged, 0 too near its neighbours to be judged by points beside it, -1 refused.
  int JudgePiece(size_t k);
  bool Chain(int u, std::vector<ArrangedEdge>& chain);
  P2 LineOf(const ArrangedEdge& ae) const;
  int Joinable(const ArrangedEdge& x, const ArrangedEdge& y) const;
  bool MergeChain(const std::vector<ArrangedEdge>& chain, std::vector<ArrangedEdge>& loop) const;
  bool Ring(const std::vector<ArrangedEdge>& chain, std::vector<ArrangedEdge>& loop) const;
  int FaceAround(P2 p, bool& sure) const;
  bool SourcesOfBoundaries();
  bool FacesGone();
  bool FaceHolding(size_t f, int& fi) const;

  const std::vector<Face2>& faces_;
  const size_t first_faces_;
  const bool subtract_;
  const Judge& judge_;
  const std::function<bool()>& expired_;
  Arrangement& out_;
  // The widest doubtful band of all the edges: the margin of the boxes that find edges and faces near
  // a point. Each judgement itself goes by the tolerances of the edges it is about.
  const double near_;
  // How far the faces' points may stand off the plane.
  const double off_;
  // Whether points `d` apart in the plane are surely within `on` of one another in space.
  bool Within(double d, double on) const { return std::hypot(d, 2.0 * off_) <= on; }

  // What the steps hand one another.
  std::vector<Input> ins_;
  std::vector<Box> face_box_;
  int n_ = 0;  // input edges
  std::vector<std::vector<double>> cuts_;
  std::vector<Piece> pieces_;
  std::vector<ArrangedPoint> points_;
  std::vector<const void*> point_vertex_;  // the input vertex of each point (null where edges cross)
  std::vector<int> first_point_;           // the point of each edge's start
  std::vector<int> vertex_of_;             // of each point
  int nv0_ = 0;                            // vertices
  std::vector<int> unique_;                // the pieces taken once
  std::vector<bool> fixed_;                // target faces left as they were
  std::vector<bool> fixed_vertex_;
  std::unordered_set<const void*> fixed_edges_;
  std::vector<int> leaving_;  // the kept piece leaving each vertex
  std::vector<std::vector<ArrangedEdge>> loops_;
  std::vector<double> loop_area_;
  // Per loop, before merging: the input face whose whole edges, run as it runs them, make the loop
  // (-1 for none), its number of edges, and whether any merged.
  std::vector<int> loop_source_;
  std::vector<size_t> loop_edges_;
  std::vector<bool> loop_merged_;
  std::vector<int> loop_of_vertex_;
  std::vector<Face2> outer_faces_;
  std::vector<Box> outer_box_;
  std::vector<int> face_of_loop_;
  std::vector<std::vector<int>> loops_of_face_;
  std::vector<std::vector<bool>> made_of_;  // per face of the arrangement, the input faces in it
  std::vector<bool> went_;
};

}  // namespace arrangement

}  // namespace kivu::pk::ops::planar_sheet
