// The imprint's direct roads across one face (ImprintSteps.h): one path between two of its vertices,
// two paths from loop to loop, and a path after target edges split at tool vertices, each found,
// planned as the splitter would split the face and added to the store. Internal to the module:
// includes OCCT headers.
#pragma once

#include "pk/ops/ImprintOutlineSteps.h"

namespace kivu::pk::ops::imprinting {

// ---- A path across one face between two of its vertices, added directly ---------------------------
//
// Tool edges that run as one path inside one planar face of the target, from a vertex of one of its
// loops to another vertex of the same loop and away from every other edge of the body, split that face
// in two. The general-fuse splitter walks the loop's edges and the path (both ways) into two loops the
// way its wire splitter does: the edges' vertices numbered as a breadth-first search from the loop's
// first edge meets them, each walk starting at the first vertex (in that numbering) with an outgoing
// edge not yet walked and following the loop through it; each loop it makes begins with the edge that
// closes the walk. The first loop bounding a region (the face's outer loop when the path runs from a
// hole) keeps the face's tag and its other loops in their order, the walked loop in the split loop's
// place starting at that loop's first fin; the other piece comes last among the faces. New edges and
// vertices are numbered in the order the store import meets them on the two walked loops, and their
// curves are the records the import makes of the tool's OCCT curves. Here the same pieces are made in
// the store directly; paths that might come back otherwise (edges in a row on one curve, which the
// import joins; a piece that would hold another loop of the face; loops sharing vertices or with ring
// edges; corners farther from the target's vertices than the splitter surely merges, or whose merged
// vertex the import would not take back as the target's) go to the splitter.

// One use of an edge in a loop: a store edge (of the target, or a tool edge of the path) with its
// sense, and the vertices it runs between (store tags).
struct EdgeUse {
  Tag edge = 0;
  bool positive = true;
  bool path = false;
  Tag from = 0, to = 0;
  bool operator==(const EdgeUse& o) const { return edge == o.edge && positive == o.positive; }
};

struct PathAcross {
  Tag face = 0;                  // the target face split
  Tag loop = 0;                  // its loop holding both ends
  Tag from = 0, to = 0;          // the target vertices at the path's ends
  std::vector<EdgeUse> path;     // the tool edges from `from` to `to`
  std::vector<EdgeUse> kept, split_off;  // the loops of the two pieces, each from its first fin
  std::vector<EdgeUse> kept_walked;      // the kept piece's loop as the splitter walks it
  TagList kept_loops;            // the kept piece's loops in order
  TagList enclosed;              // the host's loops inside the split-off piece, in the face's order
  std::vector<Tag> new_edges, new_vertices;  // tool edges and vertices in the order they are copied
  Tag tool_from = 0, tool_to = 0;            // the tool's vertices at the path's ends
  std::vector<bridge::RecordGeom> curves;    // the new edges' curves, as the import makes them
  // Path edges in a row on one curve come back from the splitter as one edge: the import joins them
  // at the vertex between them, which bounds nothing else. The run's edge is the one of them the
  // import meets first; it keeps its curve and direction, runs on to the run's far ends and takes the
  // largest tolerance; the others leave their loops and the store, as do the vertices between them.
  struct Run {
    Tag start = 0, end = 0;  // the tool's vertices the run's edge runs between
    double tolerance = 0.0;
  };
  std::map<Tag, Run> runs;           // the run's edge -> its run
  std::map<Tag, Tag> joined_into;    // each other edge of a run -> the run's edge
  bool Absorbed(Tag e) const { return joined_into.count(e) != 0; }
  Tag RunEdge(Tag e) const {
    const auto it = joined_into.find(e);
    return it == joined_into.end() ? e : it->second;
  }
};

// ---- What the plans of paths across a face share (ImprintPathPlan.cpp) -----------------------------

// The path's OCCT edges in the order of its uses added to `edges`, with their box, and the tolerance
// raised to theirs and their vertices'.
void AddPathEdges(const bridge::ShapeMap& mb, const std::vector<EdgeUse>& path, std::vector<TopoDS_Edge>& edges,
                  Bnd_Box& box, double& tol);
// Whether two edges in a row of the path lie on one curve: the splitter gives such a row back joined
// into one edge, and the path is left to it.
bool RowOnOneCurve(const std::vector<EdgeUse>& path, const std::vector<TopoDS_Edge>& edges, double tol);
// Which edges of the path lie on one curve with the next (`joined_after`), as the import surely
// joins them (within kJoinedCurveTolerance); false where two may or may not be joined.
bool RowsSurelyJoined(const std::vector<EdgeUse>& path, const std::vector<TopoDS_Edge>& edges, double tol,
                      std::vector<bool>& joined_after);
// The runs of path edges joined into one (`joined_after` from RowsSurelyJoined) as the import joins
// them: `new_edges` keeps each run's edge only, `new_vertices` loses the vertices inside runs.
void JoinPathRuns(const store::Session& s, const std::vector<bool>& joined_after, PathAcross& p);
// The uses of a loop's fins in order; empty when a fin has no edge.
std::vector<EdgeUse> LoopFinUses(const store::Session& s, Tag l);
// Whether the path's edges lie in the plane, within `tol`, at five points each.
bool PathInPlane(const std::vector<TopoDS_Edge>& edges, const gp_Pln& plane, double tol);
// Whether each loop of the host face (`face`, whose record is `fr`) is one OCCT wire of the host.
bool LoopsAreWires(const store::Session& s, const bridge::ShapeMap& ma, const TopoDS_Face& host, Tag face,
                   const store::Face& fr);
// The box of a walked loop's edges, grown by the margin.
Bnd_Box WalkedBox(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const std::vector<EdgeUse>& walked,
                  double margin);
// The tool edges and vertices the pieces get, in the order the import meets them: the kept piece's
// walked loop as the splitter starts it, then the split-off one's; the tool's vertices at the paths'
// ends (`tool_ends`) merge with the target's and are not new.
void NewEdgesAndVertices(const store::Session& s, const std::vector<EdgeUse>& kept,
                         const std::vector<EdgeUse>& split_off, const std::set<Tag>& tool_ends,
                         std::vector<Tag>& new_edges, std::vector<Tag>& new_vertices);
// The new edges' curves as the import makes them; false where one is not imported so.
bool ImportedCurves(const store::Session& s, const bridge::ShapeMap& mb, const std::vector<Tag>& new_edges,
                    std::vector<bridge::RecordGeom>& curves);
// The splitter merges each end's target vertex with the tool's into one vertex covering both. The
// store import keeps the target vertex as it was (its point record and tolerance) when the merged
// vertex lies within 1e-12 of it and needs no much larger tolerance; otherwise (false) the path goes
// to the splitter.
bool MergedVertexKept(const store::Session& s, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, Tag target_v,
                      Tag tool_v);
// The kept walked loop rotated to start at the host loop's first fin when it keeps that fin.
void StartAtFirstFin(const store::Session& s, Tag loop, std::vector<EdgeUse>& kept);

// A tool vertex this near a target vertex is merged with it by the splitter (into a vertex covering
// both); another target vertex nearer to it than the second distance leaves unsure which it meets.
constexpr double kMergedVertexDistance = 1e-9;

constexpr double kLoneVertexDistance = 1e-6;

// Twice the signed area of a loop of uses about `normal`, from points along each edge.
double UsesArea(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const std::vector<EdgeUse>& uses,
                const gp_Dir& normal, bool& ok);

bool FindPathAcross(Tag body, const bridge::ShapeMap& tool_map, const std::vector<TopoDS_Edge>& edges,
                    PathAcross& out);

// The uses of a path run the other way: last edge first, each reversed.
std::vector<EdgeUse> Reversed(const std::vector<EdgeUse>& path);

// An edge of the host face as the splitter meets it.
struct OcctUse {
  EdgeUse use;
  Tag first = 0, second = 0;  // vertices in the order the edge holds them
  bool first_in = false;      // whether the edge comes into its first vertex
};

// The host's OCCT edges in the order the splitter explores them; false when one is not in the store
// or has no vertex.
bool HostOcctUses(const TopoDS_Shape& host, const bridge::ShapeMap& ma, std::vector<OcctUse>& out);

// The two loops the splitter walks through a block: the host's uses in `block_input` and the path
// edges in `path`, which split it into the loops `c1` and `c2`. The block's edges are met breadth
// first from the first vertex of its first edge; at each vertex the uses leaving it come in that
// order (a path edge along its direction, then against it), and each loop is walked from the first
// vertex it leaves, starting at the use before that one. False unless that gives two loops.
bool WalkSplitterLoops(const std::vector<OcctUse>& block_input, const std::vector<EdgeUse>& path,
                       const std::vector<EdgeUse>& c1, const std::vector<EdgeUse>& c2,
                       std::vector<std::vector<EdgeUse>>& walked);

// Whether every edge of the body (converted as `ma`) near the path keeps farther than `margin` from
// it, but for edges at the path's ends that are lines at an angle to the path's line there.
bool KeepsAwayFromBody(const bridge::ShapeMap& ma, const PathAcross& p, const std::vector<TopoDS_Edge>& path_edges,
                       const Bnd_Box& path_box, double margin, OperationBudget& budget, bool& budget_out);

// The target face the path runs across, whether it keeps away from every other edge, and the loops
// the splitter makes of it (see above). False where any of that is not sure.
bool PlanPathAcross(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                    FaceBoxes& boxes, PathAcross& out, bool& budget_out);

// Makes the pieces planned by PlanPathAcross in the store.
void AddPathAcross(Tag body, const PathAcross& p, Added& added);

// ---- Two paths from loop to loop of one face, added directly ----------------------------------------
//
// Tool edges that run as two separate paths inside one planar face of the target, each from a vertex
// of one loop of the face to a vertex of another (the same two loops, four distinct vertices) and away
// from every other edge of the body and from each other, split that face in two: from the outer loop
// to a hole, into two pieces round the hole; between two holes, into the piece between them and the
// rest, whose one loop round both holes takes their place. The splitter walks the two loops the paths
// make as it walks one path's (see above), both host loops and both paths in one block, and the
// pieces are the bounding loops' as there. Of the two host loops, the one first in the face's order
// keeps its tag, its place and its fins on the kept piece, and the walked loop starts at its first
// fin when it keeps that fin; the other loop goes, and the kept piece's uses of its edges get fins of
// their own. The piece split off comes last among the faces and must hold no other loop of the face.

struct TwoPathsAcross {
  Tag face = 0;
  Tag from_loop = 0, to_loop = 0;   // the host's loops the paths run from and to (the outer loop first)
  Tag claimed = 0, gone = 0;        // the one of them that keeps its tag on the kept piece, the other
  PathAcross first, second;         // each from `from_loop` to `to_loop`
  std::vector<EdgeUse> kept, split_off;
  TagList kept_loops;
  std::vector<Tag> new_edges, new_vertices;
  std::vector<bridge::RecordGeom> curves;
};

// The tool edges as two paths (each found as FindPathAcross finds one), or false.
bool FindTwoPaths(Tag body, const bridge::ShapeMap& tool_map, const std::vector<TopoDS_Edge>& edges,
                  TwoPathsAcross& out);

bool PlanTwoPathsAcross(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                        FaceBoxes& boxes, TwoPathsAcross& out, bool& budget_out);

// Makes the pieces planned by PlanTwoPathsAcross in the store.
void AddTwoPathsAcross(Tag body, const TwoPathsAcross& p, Added& added);

// ---- A target edge split at a tool vertex, then a path across ---------------------------------------
//
// A tool vertex lying inside a line edge of the target (within the distance at which the splitter
// surely merges it with the line, no vertex of the target near) splits that edge: the splitter puts
// the tool's vertex into the edge, and the store import makes of it a new vertex on the tool vertex's
// point, one piece keeping the edge's tag (the one it meets first), the other a new edge on the same
// curve record (the splitter's pieces share the edge's curve). With the edge split so, the tool's
// edges left may run as one path across a face from vertex to vertex (a tool edge along a piece is
// the target's already): such a path is planned as the path road plans it, on the body with its
// edges split for the while, and made in the store in the order the import of the splitter's result
// would make it. A line split at two vertices, the tool's edge between them lying along it (an
// outline flush with a stretch of the target's edge), is split into three pieces the same way.
// Anything else goes to the splitter.

struct EdgeSplitAt {
  Tag edge = 0;         // the target edge
  Tag tool_vertex = 0;  // the tool vertex inside it
};

// The tool vertices at the ends of `edges` (tool edges) lying inside line edges of `target` (faces of
// the body in `ma`), each with its edge; false when there are none, or when one is not sure: a tool
// vertex near a target vertex or near a line without lying on it, on two lines, or near another split
// of its line. The splits of one line come together, the farthest along it first.
bool FindEdgeSplits(Tag body, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, EdgesOnce& target,
                    const std::vector<TopoDS_Edge>& edges, std::vector<EdgeSplitAt>& out);

// Whether the tool edges `edges` left once the splits are made run as one open path: edges from a
// split's vertex to an end of its target edge along it (lines) become the target's own piece and drop
// out, and the rest must have two ends. Only a quick look before the split is planned in full.
bool OnePathAfterSplits(const bridge::ShapeMap& mb, const std::vector<TopoDS_Edge>& edges,
                        const std::vector<EdgeSplitAt>& splits);

// Gives each of `fins` (the fins of an edge just split) a partner fin on `second`, the edge's new
// piece, next to it in its loop: after it when the fin runs along the edge, before it when against.
// Each loop keeps starting where it started (the same ring either way).
void AddPartnerFins(store::Session& s, store::Builder& b, const TagList& fins, Tag second);

// Splits the target edge at a new vertex on the tool vertex's point (with its tolerance), to plan a
// path on: the edge keeps its start, the new edge runs on from the new vertex to the old end on the
// same curve record, and each fin of the edge gets a partner fin on the new edge next to it in its
// loop. Returns the new vertex and edge.
std::pair<Tag, Tag> SplitTargetEdge(Tag body, const EdgeSplitAt& at);

// A path across a face planned on the body with its target edges split (SplitTargetEdge, then
// rolled back), and what the store import of the splitter's result does with the splits: the import
// meets the new vertices and edges walking the kept piece's loop as the splitter walked it, then the
// split-off piece's, each edge from its start to its end; the piece of a split edge in the kept loop
// keeps the edge's tag.
struct SplitPathPlan {
  std::vector<EdgeSplitAt> splits;
  std::vector<Tag> trial_vertex, trial_piece;  // per split: the vertex and the piece after it, as planned
  // Each split target edge as its pieces run from its start, on the planned tags: the edge itself
  // first, then the pieces after each split vertex (`vertices`, between the pieces), with the piece
  // that keeps the edge's tag.
  struct Chain {
    Tag edge = 0;
    std::vector<Tag> pieces, vertices;
    size_t keeper = 0;
    // Per piece, the tool edge it is where it runs between two split vertices (0 elsewhere): the
    // splitter gives that stretch back as the tool's edge, in its direction on its curve.
    std::vector<Tag> tool_edge;
    std::vector<bool> tool_against;  // the tool edge runs against the target edge
    std::vector<bridge::RecordGeom> tool_curve;
  };
  std::vector<Chain> chains;
  PathAcross path;                             // on the planned tags
  std::vector<Tag> vertex_order;               // planned vertex tags (split vertices, tool vertices)
  std::vector<Tag> edge_order;                 // tool edges and planned pieces, as met
};

// The order of the new vertices and edges, and which piece of each split edge keeps its tag (the
// first the import meets on the kept loop); false where the plan is not of that sure kind: a split
// edge with a piece in neither new loop or in both, with none in the kept loop or none split off,
// with a fin on a face the import meets before the split one, or a stretch between two split
// vertices that is no one tool line imported as it stands, or that would keep the edge's tag.
bool OrderSplitPath(Tag body, const bridge::ShapeMap& mb, SplitPathPlan& plan);

// Makes the planned splits and path in the store, each new vertex and edge in the order the import
// meets it, on the tags the plan's were in place of.
void AddSplitPath(Tag body, const SplitPathPlan& plan, Added& added);

// The edges imprinted on a sheet of one face in a plane, all lines and arcs lying in it, split in
// the plane's own coordinates (PlanarFaceSplit) rather than by the splitter, and brought back into
// the body. False when the road does not take them (the splitter then runs); true with `error` set
// by the bringing back. In the verify mode the splitter runs too, the two are compared face by face
// and the splitter's result is the one kept.
bool PlanarSplit(const char* fn, Tag body, const bridge::ShapeMap& map, const std::vector<TopoDS_Edge>& edges,
                 Added& added, PK_ERROR_code_t& error);

}  // namespace kivu::pk::ops::imprinting
