// The imprint's direct roads inside one face (ImprintSteps.h): the face holding an outline, interior
// outlines found and added, whether edges meet only at their ends (their pieces' hulls, the meetings
// of B-curves side by side), and the loop of projected edges inside a one-face plane sheet. Internal
// to the module: includes OCCT headers.
#pragma once

#include "pk/ops/ImprintSteps.h"

namespace kivu::pk::ops::imprinting {

// ---- Outlines inside one face, added directly ---------------------------------------------------
//
// A one-face sheet lying in the plane of the target, its outline wholly inside one target face and
// away from every edge of the target, splits that face into the part inside its outer loop (less the
// parts inside its inner loops) and the rest, and no edge of the target lies on it. The splitter
// gives exactly that; here the pieces are made in the store directly, from the sheet's own edges.
// Anything closer than the margin to an edge, on a curve other than a line, a circle or an ellipse
// (made directly, outlines with B-curve edges gave silhouette faces that OCCT's face unifier never
// finished merging with their coplanar neighbours), or not found wholly inside one face goes to the
// splitter; so does an outline with two edges in a row on one curve, or a closed edge: the splitter's
// new edges are joined there when they come back into the store (two half circles become one ring
// edge), and these would not be.
//
// Each new loop starts where the splitter's does: the splitter walks each loop of the outline from
// the first vertex of the first edge of that loop's wire in the sheet's OCCT face, and the loop it
// makes (on either side) begins with the edge that ends at that vertex.

// The points of an OCCT edge from its start to its end in the direction of `forward`.
gp_Pnt EdgePointAt(const TopoDS_Edge& edge, double fraction);

// Twice the area of a face's loop (store fins in order) about the normal, from points along each
// edge: positive for a loop running anticlockwise about the normal.
bool LoopArea(const store::Session& s, const bridge::ShapeMap& map, Tag loop, const gp_Dir& normal, double& area);

// The normal of a planar OCCT face (the store face's normal, as the bridge orients its faces).
bool FaceNormal(const TopoDS_Face& face, gp_Pln& plane, gp_Dir& normal);

// The one planar face of `faces` that holds `probe` inside it (more than `margin` from its loops), with
// its plane and normal. False when a face whose box holds the probe is not planar or has the probe on
// its boundary, when two faces hold it, when none does, or when the budget ran out (`budget_out` set).
//
// The answer does not depend on the order the faces are classified in, so those whose boxes hold the
// probe are classified from the fewest edges up: a sheet's face round many outlines, costly to
// classify, comes last, and often a smaller face has the probe on its boundary or inside it already
// and the answer is known before.
bool FaceHolding(const std::vector<TopoDS_Face>& faces, FaceBoxes& boxes, const gp_Pnt& probe, double margin,
                 OperationBudget& budget, bool& budget_out, TopoDS_Face& host, gp_Pln& host_plane,
                 gp_Dir& host_normal);

// What the direct road needs of the tool sheet and the target face it lies in.
struct InteriorOutline {
  Tag face = 0;              // the target face split
  Tag tool_face = 0;
  bool flip = false;         // the tool's normal against the target face's
  Tag outer = 0;             // the tool face's outer loop
  TagList inner;             // its inner loops
  TagList enclosed;          // inner loops of the target face inside the outline, in the face's order
  std::vector<std::pair<Tag, Tag>> starts;  // each tool loop with the vertex its new loops start at
                                            // (0 for a ring edge)
  TagList joined;            // tool vertices between two edges on one curve, left out

  Tag StartOf(Tag loop) const {
    for (const auto& [l, v] : starts)
      if (l == loop) return v;
    return 0;
  }
  bool HasStart(Tag loop) const {
    return std::any_of(starts.begin(), starts.end(), [&](const std::pair<Tag, Tag>& st) { return st.first == loop; });
  }
};

// Within these, separate lines, circles or ellipses in a row are surely joined where a shape comes
// back into the store (it joins within ten times a vertex's tolerance, at least the modelling
// resolution's, and at an angle of 1e-9).
constexpr double kJoinedCurveTolerance = 10.0 * 1e-7;

constexpr double kJoinedCurveAngle = 1e-9;

// Whether an edge of the faces of body `b` lies on a B-curve: its outlines take the B-curve road.
bool ToolHasBCurveEdges(Tag b);

// Whether two edges next to each other in a loop lie on one curve, B-curves too: B-curve edges on
// one OCCT curve are joined by the import as edges of one record are; other curves as OnOneCurve
// tells.
bool OnOneCurveOrBCurve(const TopoDS_Edge& a, const TopoDS_Edge& b, bool one_record, double tol, double angle = 1e-6);

// A piece of an edge's curve, as a B-curve, between two of its parameters, with the poles that
// shape it there and their box: the piece lies in their convex hull (its points are weighted means
// of those poles, the weights positive), so in the box.
struct HullPiece {
  opencascade::handle<Geom_BSplineCurve> curve;
  gp_Trsf place;  // the edge's location
  double u0 = 0.0, u1 = 0.0;
  std::vector<gp_XYZ> poles;  // placed
  double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};

  void Bound(const TColgp_Array1OfPnt& from_poles, int from, int to) {
    poles.clear();
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::numeric_limits<double>::infinity();
      hi[k] = -std::numeric_limits<double>::infinity();
    }
    for (int i = from; i <= to; ++i) {
      const gp_XYZ p = from_poles(i).Transformed(place).XYZ();
      poles.push_back(p);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p.Coord(k + 1));
        hi[k] = std::max(hi[k], p.Coord(k + 1));
      }
    }
  }
  double Size() const {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) d += (hi[k] - lo[k]) * (hi[k] - lo[k]);
    return d;
  }
  // No point of one box comes nearer a point of the other than this (squared).
  double SquaredGap(const HullPiece& o) const {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double g = std::max({0.0, lo[k] - o.hi[k], o.lo[k] - hi[k]});
      d += g * g;
    }
    return d;
  }
};

// The pieces of an edge's curve over its parameter range: one for each knot span of its B-curve
// form (lines, circles and ellipses are trimmed and put in that form exactly; a B-curve is taken as
// it is, each span it has within the edge's range giving a piece). False when the curve has no such
// form.
bool HullPieces(const TopoDS_Edge& edge, std::vector<HullPiece>& pieces);

// Whether the pole hulls of the pieces of two curves show them farther apart than `margin`
// everywhere, the pieces whose hulls come near halved until they part (a few times at most). False when that
// does not settle it: the curves may come that close.
bool HullsApart(const std::vector<HullPiece>& a, const std::vector<HullPiece>& b, double margin);

// ---- A closed loop of projected edges inside the face of a one-face plane sheet -----------------
//
// Edges projected onto a sheet of one face on an OCCT plane, bounded by one loop, that close one loop
// of their own inside the face, away from its edges and from each other but where they meet end to
// end, split the face as the general-fuse splitter splits it: the face keeps its loop and takes the
// edges' loop as a hole, and a new face holds the part inside. That result is made here as OCCT
// shapes the way the splitter makes them, and brought into the store the same way:
//  - the two ends that meet become the vertex the splitter merges them into, at the centre of the
//    sphere bounding both ends' spheres;
//  - each edge is copied between its two merged vertices over its own range;
//  - seen from the face's side, the hole's wire runs clockwise and the inner face's anticlockwise;
//    each wire is listed from the edge that ends at the first edge's first vertex (on a reversed
//    face: that starts there), each edge ending where the one listed before it starts;
//  - the piece with the hole comes first, the inner face after, both in the face's sense.
// Ends meet where the splitter merges them, within the sum of their tolerances and the fuzzy value;
// every other end, and every edge but the ones an edge meets, stays ten times as far away; two edges
// that meet are intersected as the splitter intersects them and must touch at those ends only. The
// tolerances stay within OCCT's confusion distance, the merged vertices' within the accuracy the store
// keeps, as the splitter's do.

// Whether two edges lie farther apart than `margin`.
bool Apart(const TopoDS_Edge& a, const TopoDS_Edge& b, double margin);

// Whether the splitter's intersection of two edges of the loop that meet end to end finds them
// meeting only there: at points within `margin` of those in `meets`, as points, never along a stretch.
bool MeetOnlyAt(const TopoDS_Edge& a, const TopoDS_Edge& b, const std::vector<gp_Pnt>& meets, double fuzzy,
                double margin);

// The answers of MeetOnlyAt for the pairs of edges (i, j) of a loop that meet, as far as they are
// worked out ahead: where two or more of them are long (an edge on a B-curve), the first long one is
// worked out here and, when it took long enough for threads to pay, the others side by side on helper
// threads. Each answer is a function of the two edges and where they meet alone: the intersections only
// read the edges (what B-splines compute on first demand is computed beforehand), each with adaptors
// of its own. An answer not worked out ahead (as where one ran into an exception or a fault, which the
// one in turn runs into again) is left to be worked out in turn.
struct MeetingPair {
  std::size_t i = 0, j = 0;
  std::vector<gp_Pnt> meets;
};

// How many meetings of B-curves were intersected side by side on helper threads (MeetingsIntersectedSideBySide).
extern std::atomic<long> g_meetings_side_by_side;

struct MeetingAnswers {
  std::vector<char> known, only;
};

MeetingAnswers MeetOnlyAtAhead(const std::vector<TopoDS_Edge>& edges, const std::vector<MeetingPair>& pairs,
                               double fuzzy, double margin);

// The splitter's result of imprinting `edges` on `sheet` (with `history` from the sheet's shapes), made
// directly when they close such a loop; false, both left as they were, when they do not.
bool LoopInsideSheetFace(const TopoDS_Shape& sheet, const std::vector<TopoDS_Edge>& edges, double fuzzy,
                         TopoDS_Shape& result, BRepTools_History& history);

// Whether the tool (faces `tool` of body b) is a one-face sheet whose outline lies inside one face of
// the target (`target`, faces of body a) away from all the target's edges; fills `out` when it is.
// False when the budget ran out (`budget_out` set) as well. Faces of either may lie on B-surfaces
// lying exactly in the plane: those are looked at on their plane stand-ins (`originals` gives each
// stand-in's face), their records staying the B-surfaces'. Adjacent B-curve edges are joined where
// they share one OCCT curve, as the import joins them. Among B-surfaces or B-curves, an outline
// holding a loop of the target goes to the splitter, since its import orders that loop's fins its own
// way; stand-ins whose plane runs against their B-surface's normal are not used.
bool FindInteriorOutline(Tag b, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                         const TopoDS_Shape& tool, const TopTools_DataMapOfShapeShape& originals, FaceBoxes& boxes,
                         InteriorOutline& out, bool& budget_out);

// The curve record the import makes of an OCCT edge's curve (a line, circle or ellipse): false when
// the edge does not run along its curve's parameter or the record would depend on others.
bool ImportedCurve(const TopoDS_Edge& edge, bridge::RecordGeom& rec);

// Puts the fins running along the edge first in its fin ring, the others after in their order.
void PositiveFinsFirst(store::Session& s, store::Builder& b, Tag edge);

// The host loop's fins that the kept loop no longer holds (the split-off piece has fins of its own on
// those edges): each leaves its edge's fin ring and the store.
void DropFinsLeftOut(store::Session& s, store::Builder& b, const std::map<std::pair<Tag, bool>, Tag>& fin_of,
                     const TagList& kept_fins);

// Splits the target face along copies of the tool face's loops (found by FindInteriorOutline): the
// target face keeps its tag and gets the outer loop as a new inner loop; a new face holds the
// outer loop with the inner ones; each inner loop bounds one more new face.
void AddInteriorOutline(Tag body, const bridge::ShapeMap& tool_map, const InteriorOutline& o, Added& added);

}  // namespace kivu::pk::ops::imprinting
