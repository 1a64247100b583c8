// Local topology edits: each operator on a block, a holed block, a sheet or a wire; the counts it
// changes, the store's structure check and a stricter walk of the loops after it, the inverse
// operator bringing the counts back, roll-back restoring every record, and the error codes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_consistency.h"
#include "pk/api/pk_part_report.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/ops/EulerOps.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk {
namespace {

using store::Tag;
using store::TagList;
using storetest::Block;
using storetest::FreshSession;
using storetest::MakeBlock;
using storetest::MakeHoledBlock;
using storetest::MakeSheetWithPoint;

// Each helper below reads this one session, so a bare tag is enough to name a body, loop or fin,
// and a pointer got through it is only looked at until the next edit.
store::Session& S() {
  return store::TheSession();
}

// The defaulted comparison covers all five numbers, so one EXPECT_EQ on Counts catches an operator
// that changes a count it should have left alone.
struct Counts {
  std::size_t faces = 0, loops = 0, fins = 0, edges = 0, vertices = 0;
  bool operator==(const Counts&) const = default;
};

// GoogleTest prints both sides of a failed EXPECT_EQ with this operator; without it a mismatch
// would show as raw bytes instead of something like F6 L6 fins24 E12 V8.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << "F" << c.faces << " L" << c.loops << " fins" << c.fins << " E" << c.edges << " V" << c.vertices;
}

// Faces, edges and vertices come from the body's own lists, loops and fins from walking the faces.
// The body must be live, as its record is read without a null check. A wire gives no loops or fins
// here, because its edges hang on no face.
Counts CountsOf(Tag body) {
  Counts c;
  const store::Body* b = S().Get<store::Body>(body);
  c.faces = b->faces.size();
  c.edges = b->edges.size();
  c.vertices = b->vertices.size();
  for (Tag f : b->faces)
    for (Tag l : S().Get<store::Face>(f)->loops) {
      ++c.loops;
      c.fins += store::LoopFins(S(), l).size();
    }
  return c;
}

// The first argument is a copy, so the caller's counts stay as they were. A negative change wraps
// in the unsigned addition and comes out right as long as the count does not fall below zero: 6
// faces and -1 give 5.
Counts Plus(Counts c, int faces, int loops, int fins, int edges, int vertices) {
  c.faces += faces, c.loops += loops, c.fins += fins, c.edges += edges, c.vertices += vertices;
  return c;
}

// V - E + 2F - L, a ring edge counting as a vertex too (it is an edge closed at no vertex): unchanged by
// every Euler operator.
long Characteristic(Tag body) {
  // A plain block gives 8 - 12 + 2 * 6 - 6 = 2. Splitting an edge adds one vertex and one edge,
  // which cancel; cutting a face in two adds an edge, a face and a loop, and -1 + 2 - 1 is 0
  // again.
  const Counts c = CountsOf(body);
  long rings = 0;
  // A ring edge is known by having no start vertex. It is taken off once with the edges and added
  // once here, so it weighs nothing, and giving it its first vertex only moves the 1 from rings to
  // vertices.
  for (Tag e : S().Get<store::Body>(body)->edges)
    if (!S().Get<store::Edge>(e)->start) ++rings;
  return static_cast<long>(c.vertices) + rings - static_cast<long>(c.edges) + 2 * static_cast<long>(c.faces) -
         static_cast<long>(c.loops);
}

// The store's structure check, then what it does not look at: fins that follow each other meet at a
// vertex, a ring-edge fin is alone in its loop, every vertex of the body is used, and the Euler
// characteristic is the one given.
std::string Strict(Tag body, long characteristic) {
  // The structure check has to come first: the walks below follow tags to records without testing
  // for null, which only holds on a body whose links are already known to lead somewhere.
  std::string r = store::CheckBodyStructure(S(), body);
  if (!r.empty()) return r;
  const store::Body* b = S().Get<store::Body>(body);
  std::map<Tag, int> used;
  for (Tag f : b->faces)
    for (Tag l : S().Get<store::Face>(f)->loops)
      for (Tag fin : store::LoopFins(S(), l)) {
        const store::Fin* fi = S().Get<store::Fin>(fin);
        // Both ends are 0 for a fin on a ring edge, so such a fin passes the meeting test on its
        // own; the test for a shared loop below is what catches it next to other fins.
        const Tag end = euler::FinEnd(S(), fin), next_start = euler::FinStart(S(), fi->forward);
        if (end != next_start) return "fin " + std::to_string(fin) + " does not meet the next fin";
        if (end == 0 && fi->forward != fin) return "a ring fin shares its loop";
        // A fin without an edge stands for an isolated vertex. No edge names that vertex, so it
        // must be counted here or the last walk would report it as used by nothing.
        if (!fi->edge) ++used[fi->vertex];
      }
  for (Tag e : b->edges) {
    const store::Edge* ed = S().Get<store::Edge>(e);
    // A ring edge puts the key 0 into the map here, which does no harm, since only the tags in the
    // body's vertex list are looked up afterwards.
    ++used[ed->start];
    ++used[ed->end];
    for (Tag fin : store::EdgeFins(S(), e))
      if (S().Get<store::Fin>(fin)->edge != e) return "edge ring names another edge";
  }
  // Only the presence of the key matters, not its count. This finds a vertex that an operator has
  // cut off from its edges but left in the body's list.
  for (Tag v : b->vertices)
    if (!used.count(v)) return "vertex " + std::to_string(v) + " is used by nothing";
  const long x = Characteristic(body);
  if (x != characteristic) return "Euler characteristic " + std::to_string(x);
  return {};
}

// Every record of the body, to compare the whole body before and after.
std::map<Tag, store::Record> Records(Tag body) {
  // The records are copied out of the store, so later edits cannot reach the snapshot. As the maps
  // are compared by tag and by content, a record made, deleted or changed in between each makes
  // the comparison fail.
  std::map<Tag, store::Record> out;
  for (Tag t : store::PartRecords(S(), body)) out.emplace(t, *S().Find(t));
  return out;
}

// Both answers are needed: the code says that the check could run, the report says whether it
// found anything wrong.
bool Consistent(Tag body) {
  ConsistencyReport rep;
  return CheckBodyConsistency(body, ConsistencyOptions{}, &rep) == PK_ERROR_no_errors && rep.ok();
}

// The fin of the loop that ends at the vertex.
Tag FinEndingAt(Tag loop, Tag vertex) {
  // Where a loop passes the vertex more than once, as it does round a spur, the first such fin in
  // ring order is given. The answer is 0 when no fin ends there, so callers that depend on a fin
  // have to test for it or know the block's corners.
  for (Tag f : store::LoopFins(S(), loop))
    if (euler::FinEnd(S(), f) == vertex) return f;
  return 0;
}

// The face must have at least one loop, as front() of an empty list is undefined. On a block each
// face has just this one.
Tag FirstLoop(Tag face) {
  return S().Get<store::Face>(face)->loops.front();
}

// A wire of `n` line edges along x from the origin, unit length each; edge i is reversed when its bit
// in `reversed` is set.
struct Wire {
  Tag body = 0;
  TagList edges, vertices;
};
// The wire has n + 1 vertices, and vertex i lies at x = i. With n = 4 and reversed = 0b1010, edges
// 1 and 3 run backwards: edge 1 starts at vertex 2 and ends at vertex 1, while edges 0 and 2 run
// along x.
Wire MakeWire(int n, unsigned reversed) {
  store::Builder b;
  Wire w;
  w.body = b.Body(store::BodyType::Wire);
  const Tag shell = b.Shell(b.Region(w.body, false));
  for (int i = 0; i <= n; ++i)
    w.vertices.push_back(b.Vertex(w.body, b.Point(w.body, std::make_shared<geom::Point>(geom::Vec3{double(i), 0, 0}))));
  for (int i = 0; i < n; ++i) {
    const bool rev = (reversed >> i) & 1u;
    const Tag a = w.vertices[static_cast<std::size_t>(rev ? i + 1 : i)];
    const Tag c = w.vertices[static_cast<std::size_t>(rev ? i : i + 1)];
    // The line starts at the edge's own start vertex and runs towards its end, so a reversed edge
    // gets a reversed line. For edge 1 reversed that is the origin x = 2 with the direction -1; a
    // line left pointing along x would disagree with the edge's vertices.
    const geom::LineData d{{rev ? i + 1.0 : double(i), 0, 0}, {rev ? -1.0 : 1.0, 0, 0}};
    w.edges.push_back(b.WireEdge(shell, a, c, b.Curve(w.body, PK_CLASS_line, std::make_shared<geom::Line>(d))));
  }
  return w;
}

constexpr long kBlockX = 2;  // V - E + 2F - L of a block (one shell, no handles)

// SetUp runs once for a test, not once for each case within it, so the tests that loop over cases
// call FreshSession again to keep one case's bodies out of the next.
class EulerTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshSession(); }
};

// ---- Edges and vertices -------------------------------------------------------------------------------

TEST_F(EulerTest, SplitEdgeAndMergeBackAtEitherEnd) {
  // The flag says which end the old edge keeps. With true it keeps its start and the new edge
  // takes the far half; with false it keeps its end and the new edge takes the near half.
  for (const bool at_start : {true, false}) {
    SCOPED_TRACE(at_start ? "at start" : "at end");
    FreshSession();
    const Block blk = MakeBlock();
    const Counts before = CountsOf(blk.body);
    const Tag e = blk.edges[0];
    // This is a copy on purpose: the split rewrites the record in the store, and the old ends are
    // still needed after the split and after the merge.
    const store::Edge old = *S().Get<store::Edge>(e);
    PK_VERTEX_t v = 0;
    PK_EDGE_t ne = 0;
    ASSERT_EQ(PK_EDGE_euler_split(e, at_start, &v, &ne), PK_ERROR_no_errors);
    // The edge lies between two faces, and each of their loops gets one more fin for the new half,
    // hence two fins with one edge and one vertex.
    EXPECT_EQ(CountsOf(blk.body), Plus(before, 0, 0, 2, 1, 1));
    EXPECT_EQ(Strict(blk.body, kBlockX), "");
    const store::Edge& kept = *S().Get<store::Edge>(e);
    const store::Edge& made = *S().Get<store::Edge>(ne);
    if (at_start) {
      EXPECT_EQ(kept.start, old.start);
      EXPECT_EQ(kept.end, v);
      EXPECT_EQ(made.start, v);
      EXPECT_EQ(made.end, old.end);
    } else {
      EXPECT_EQ(kept.start, v);
      EXPECT_EQ(kept.end, old.end);
      EXPECT_EQ(made.start, old.start);
      EXPECT_EQ(made.end, v);
    }
    EXPECT_EQ(store::EdgeFins(S(), ne).size(), 2u);
    // The edge named in the call is the one that survives the merge, so the original tag gets its
    // old ends back and the tag made by the split is gone.
    ASSERT_EQ(PK_VERTEX_euler_merge_edges(v, e), PK_ERROR_no_errors);
    EXPECT_EQ(CountsOf(blk.body), before);
    EXPECT_EQ(Strict(blk.body, kBlockX), "");
    EXPECT_EQ(S().Get<store::Edge>(e)->start, old.start);
    EXPECT_EQ(S().Get<store::Edge>(e)->end, old.end);
    EXPECT_EQ(S().Find(ne), nullptr);
    EXPECT_TRUE(Consistent(blk.body));
  }
}

TEST_F(EulerTest, RingEdgeSplitsToClosedEdgeAndMergesBackToRing) {
  const auto hb = MakeHoledBlock();
  const Counts before = CountsOf(hb.body);
  const long x = Characteristic(hb.body);
  PK_VERTEX_t v = 0;
  // It starts as 1 rather than 0 so that the check below shows the call really writes the null
  // tag. The first split of a ring makes no second edge: the ring only gets a vertex, at which it
  // both starts and ends.
  PK_EDGE_t ne = 1;
  ASSERT_EQ(PK_EDGE_euler_split(hb.top_ring, PK_LOGICAL_true, &v, &ne), PK_ERROR_no_errors);
  EXPECT_EQ(ne, PK_ENTITY_null);
  EXPECT_EQ(S().Get<store::Edge>(hb.top_ring)->start, v);
  EXPECT_EQ(S().Get<store::Edge>(hb.top_ring)->end, v);
  EXPECT_EQ(Strict(hb.body, x), "");
  // Merging at the only vertex of a closed edge has no second edge to take away; the vertex goes
  // and the edge is a ring again, with 0 for its start.
  ASSERT_EQ(PK_VERTEX_euler_merge_edges(v, hb.top_ring), PK_ERROR_no_errors);
  EXPECT_EQ(CountsOf(hb.body), before);
  EXPECT_EQ(S().Get<store::Edge>(hb.top_ring)->start, 0);

  // Two arcs make the ring again the way the ring-face deletion prepares it: the second arc's vertices
  // merge into one, then the closed edge left merges into a ring.
  PK_VERTEX_t v2 = 0;
  ASSERT_EQ(PK_EDGE_euler_split(hb.top_ring, PK_LOGICAL_true, &v, &ne), PK_ERROR_no_errors);
  // Now the edge has a vertex to be closed at, so this second split behaves like that of a common
  // edge and makes two arcs, which gives each loop along the ring two fins.
  ASSERT_EQ(PK_EDGE_euler_split(hb.top_ring, PK_LOGICAL_true, &v2, &ne), PK_ERROR_no_errors);
  ASSERT_NE(ne, PK_ENTITY_null);
  EXPECT_EQ(store::LoopFins(S(), hb.top_inner).size(), 2u);
  EXPECT_EQ(Strict(hb.body, x), "");
  EXPECT_EQ(PK_VERTEX_euler_merge_edges(v2, hb.top_ring), PK_ERROR_no_errors);
  // With the edge closed at v again, splitting v between the first fins of the two loops is
  // refused, and the steps below go on from that same closed edge.
  ASSERT_EQ(PK_VERTEX_euler_split(v, S().Get<store::Loop>(hb.top_inner)->first_fin,
                                  S().Get<store::Loop>(hb.hole_top_loop)->first_fin, &v2, &ne),
            PK_ERROR_bad_value);
  ASSERT_EQ(PK_EDGE_euler_split(hb.top_ring, PK_LOGICAL_false, &v2, &ne), PK_ERROR_no_errors);
  // The vertex named is the one that stays: the arc made by the split shrinks into v, its other
  // vertex goes with it, and the ring's own tag is left as an edge closed at v, ready for the last
  // merge.
  ASSERT_EQ(PK_EDGE_euler_merge_vertices(ne, v), PK_ERROR_no_errors);
  ASSERT_EQ(PK_VERTEX_euler_merge_edges(v, hb.top_ring), PK_ERROR_no_errors);
  EXPECT_EQ(CountsOf(hb.body), before);
  EXPECT_EQ(Strict(hb.body, x), "");
  EXPECT_EQ(S().Get<store::Edge>(hb.top_ring)->start, 0);
}

TEST_F(EulerTest, SpurEdgeMadeAndRemovedThreeWays) {
  // MakeEdge adds a spur; merging its vertices, deleting its free vertex, or the generic edge deletion
  // each take it away again.
  enum Way { kMergeVertices, kDeleteVertex };
  // The two ways name opposite ends of the spur. Merging the vertices names a, the one to keep,
  // while the deletion names v, the free one to go; both must give the same counts.
  for (const Way way : {kMergeVertices, kDeleteVertex}) {
    FreshSession();
    const Block blk = MakeBlock();
    const Counts before = CountsOf(blk.body);
    const Tag loop = FirstLoop(blk.faces[1]);
    const Tag fin = S().Get<store::Loop>(loop)->first_fin;
    // The spur grows from the vertex at which the given fin ends, which is why the new edge is
    // expected to start there.
    const Tag a = euler::FinEnd(S(), fin);
    PK_VERTEX_t v = 0;
    PK_EDGE_t e = 0;
    ASSERT_EQ(PK_LOOP_euler_make_edge(loop, fin, &v, &e), PK_ERROR_no_errors);
    // Both new fins go into the same loop, one running out along the spur and one coming back, so
    // no face or loop is added.
    EXPECT_EQ(CountsOf(blk.body), Plus(before, 0, 0, 2, 1, 1));
    EXPECT_EQ(S().Get<store::Edge>(e)->start, a);
    EXPECT_EQ(Strict(blk.body, kBlockX), "");
    if (way == kMergeVertices)
      ASSERT_EQ(PK_EDGE_euler_merge_vertices(e, a), PK_ERROR_no_errors);
    else
      ASSERT_EQ(PK_VERTEX_euler_delete(v), PK_ERROR_no_errors);
    EXPECT_EQ(CountsOf(blk.body), before);
    EXPECT_EQ(Strict(blk.body, kBlockX), "");
    EXPECT_EQ(S().Find(v), nullptr);
  }
}

TEST_F(EulerTest, IsolatedVertexGrowsASpurAndShrinksBack) {
  const auto sp = MakeSheetWithPoint();
  const Counts before = CountsOf(sp.body);
  // The loop round an isolated vertex holds a single fin that has a vertex and no edge, and that
  // fin is what the operator is given to grow from.
  const Tag iso = S().Get<store::Loop>(sp.point_loop)->first_fin;
  PK_VERTEX_t v = 0;
  PK_EDGE_t e = 0;
  ASSERT_EQ(PK_LOOP_euler_make_edge(sp.point_loop, iso, &v, &e), PK_ERROR_no_errors);
  // One fin more and not two: the loop had one fin standing for the bare vertex and ends up with
  // the two fins of the spur.
  EXPECT_EQ(CountsOf(sp.body), Plus(before, 0, 0, 1, 1, 1));
  // The sheet's characteristic is 1: the corners and edges of its outer loop cancel, one face
  // against two loops gives 2 - 2, and the isolated point leaves 1.
  EXPECT_EQ(Strict(sp.body, 1), "");
  // Taking the edge off again leaves the point's loop isolated once more.
  ASSERT_EQ(PK_EDGE_euler_merge_vertices(e, sp.point_vertex), PK_ERROR_no_errors);
  EXPECT_EQ(CountsOf(sp.body), before);
  const store::Fin* f = S().Get<store::Fin>(S().Get<store::Loop>(sp.point_loop)->first_fin);
  EXPECT_EQ(f->edge, 0);
  EXPECT_EQ(f->vertex, sp.point_vertex);
  // And the isolated vertex itself can go.
  ASSERT_EQ(PK_VERTEX_euler_delete(sp.point_vertex), PK_ERROR_no_errors);
  // The loop and its fin go with the vertex. One vertex less and one loop less cancel, so the
  // characteristic would not show this step; the counts do.
  EXPECT_EQ(CountsOf(sp.body), Plus(before, 0, -1, -1, 0, -1));
  EXPECT_EQ(store::CheckBodyStructure(S(), sp.body), "");
}

TEST_F(EulerTest, SplitVertexAndMergeBack) {
  const Block blk = MakeBlock();
  const Counts before = CountsOf(blk.body);
  const Tag v = blk.vertices[0];
  // The bottom and front faces both have a fin ending at corner 0.
  const Tag f1 = FinEndingAt(FirstLoop(blk.faces[0]), v);
  // The two fins must end at the same vertex but belong to different faces, since the new edge is
  // to lie between those faces; two bottom fins would not do.
  const Tag f2 = FinEndingAt(FirstLoop(blk.faces[2]), v);
  ASSERT_NE(f1, 0);
  ASSERT_NE(f2, 0);
  PK_VERTEX_t nv = 0;
  PK_EDGE_t ne = 0;
  ASSERT_EQ(PK_VERTEX_euler_split(v, f1, f2, &nv, &ne), PK_ERROR_no_errors);
  EXPECT_EQ(CountsOf(blk.body), Plus(before, 0, 0, 2, 1, 1));
  EXPECT_EQ(Strict(blk.body, kBlockX), "");
  // The new edge runs from the kept vertex to the new one. Merging with v named below therefore
  // undoes the split without changing the corner's tag, and the corner has its three edges again.
  EXPECT_EQ(S().Get<store::Edge>(ne)->start, v);
  EXPECT_EQ(S().Get<store::Edge>(ne)->end, nv);
  EXPECT_FALSE(euler::EdgesAt(S(), nv).empty());
  ASSERT_EQ(PK_EDGE_euler_merge_vertices(ne, v), PK_ERROR_no_errors);
  EXPECT_EQ(CountsOf(blk.body), before);
  EXPECT_EQ(Strict(blk.body, kBlockX), "");
  EXPECT_EQ(euler::EdgesAt(S(), v).size(), 3u);
}

// ---- Edges and faces --------------------------------------------------------------------------------------

TEST_F(EulerTest, MakeEdgeFaceAndDeleteEitherFace) {
  for (const bool delete_new : {true, false}) {
    SCOPED_TRACE(delete_new ? "delete the new face" : "delete the old face");
    FreshSession();
    const Block blk = MakeBlock();
    const Counts before = CountsOf(blk.body);
    const Tag top = blk.faces[1];
    const Tag loop = FirstLoop(top);
    // Across the top face between corners 4 and 7.
    const Tag fa = FinEndingAt(loop, blk.vertices[4]), fb = FinEndingAt(loop, blk.vertices[7]);
    PK_FACE_t nf = 0;
    PK_EDGE_t ne = 0;
    ASSERT_EQ(PK_LOOP_euler_make_edge_face(loop, fa, fb, &nf, &ne), PK_ERROR_no_errors);
    // One edge, one face and one loop more, and the edge's two fins, one on each side of the cut.
    // No vertex is made, as the edge joins two that were there.
    EXPECT_EQ(CountsOf(blk.body), Plus(before, 1, 1, 2, 1, 0));
    EXPECT_EQ(Strict(blk.body, kBlockX), "");
    // The four fins of the top face and the two new ones are shared out as 3 + 3, so the cut is a
    // diagonal that leaves two triangles.
    EXPECT_EQ(store::LoopFins(S(), loop).size(), 3u);
    EXPECT_EQ(store::LoopFins(S(), FirstLoop(nf)).size(), 3u);
    // The new face takes no surface of its own but names the old one's, so both pieces lie on one
    // record; deleting either of them must leave that surface for the other.
    EXPECT_EQ(S().Get<store::Face>(nf)->surface, S().Get<store::Face>(top)->surface);
    EXPECT_TRUE(Consistent(blk.body));
    // The new face lies on the negative fin's side.
    ASSERT_EQ(PK_EDGE_euler_delete_with_face(ne, delete_new ? PK_LOGICAL_false : PK_LOGICAL_true), PK_ERROR_no_errors);
    EXPECT_EQ(CountsOf(blk.body), before);
    EXPECT_EQ(Strict(blk.body, kBlockX), "");
    // The flag picks the face that goes by the fin on its side: false takes the new face and true
    // the old one, in which case the new face's tag is the one that lives on as the top.
    EXPECT_EQ(S().Find(delete_new ? nf : top), nullptr);
    EXPECT_NE(S().Find(delete_new ? top : nf), nullptr);
    EXPECT_TRUE(Consistent(blk.body));
  }
}

TEST_F(EulerTest, DeleteRingFaceHandsTheOtherLoopOver) {
  const auto hb = MakeHoledBlock();
  const Counts before = CountsOf(hb.body);
  const long x = Characteristic(hb.body);
  // The sense that names the hole face's fin of the ring.
  PK_LOGICAL_t hole_side = PK_LOGICAL_false;
  // Which of the ring's two fins is the positive one depends on how the body was built, so the
  // side is looked up through fin, loop and face instead of being fixed in the test.
  for (Tag f : store::EdgeFins(S(), hb.top_ring))
    if (S().Get<store::Loop>(S().Get<store::Fin>(f)->loop)->face == hb.hole)
      hole_side = S().Get<store::Fin>(f)->positive;
  ASSERT_EQ(PK_EDGE_euler_delete_ring_face(hb.top_ring, hole_side), PK_ERROR_no_errors);
  // The ring takes its two fins and the two loops they were alone in, while the hole face goes
  // with its other loop kept. The characteristic holds, as 2 * -1 for the face and +2 for the
  // loops cancel and a ring weighs nothing.
  EXPECT_EQ(CountsOf(hb.body), Plus(before, -1, -2, -2, -1, 0));
  EXPECT_EQ(Strict(hb.body, x), "");
  EXPECT_EQ(S().Find(hb.hole), nullptr);
  // The top's inner loop is gone and the loop at the hole's far end has taken its place after the
  // outer one, under its old tag.
  EXPECT_EQ(S().Get<store::Face>(hb.top)->loops, (TagList{hb.top_outer, hb.hole_bottom_loop}));
  // A ring-face deletion wants a ring edge.
  EXPECT_EQ(PK_EDGE_euler_delete_ring_face(S().Get<store::Body>(hb.body)->edges[2], PK_LOGICAL_true),
            PK_ERROR_bad_value);
}

// A face of two loops (the top of a block whose hole face went) becomes two faces of one loop each,
// on the same surface; a face of one loop cannot give it up.
TEST_F(EulerTest, MoveALoopIntoAFaceOfItsOwn) {
  const auto hb = MakeHoledBlock();
  PK_LOGICAL_t hole_side = PK_LOGICAL_false;
  for (Tag f : store::EdgeFins(S(), hb.top_ring))
    if (S().Get<store::Loop>(S().Get<store::Fin>(f)->loop)->face == hb.hole)
      hole_side = S().Get<store::Fin>(f)->positive;
  // This deletion is only the set-up: it leaves the top with the outer loop and the hole's bottom
  // loop, the two-loop face that the operator needs.
  ASSERT_EQ(PK_EDGE_euler_delete_ring_face(hb.top_ring, hole_side), PK_ERROR_no_errors);
  const Counts before = CountsOf(hb.body);
  const long x = Characteristic(hb.body);
  PK_FACE_t nf = 0;
  ASSERT_EQ(PK_LOOP_euler_make_face(hb.hole_bottom_loop, &nf), PK_ERROR_no_errors);
  EXPECT_EQ(CountsOf(hb.body), Plus(before, 1, 0, 0, 0, 0));
  // A face is added and nothing else, which raises 2F and so the characteristic by 2. That is why
  // this test checks against x + 2 where the others expect the value from before.
  EXPECT_EQ(Characteristic(hb.body), x + 2);
  EXPECT_EQ(Strict(hb.body, x + 2), "");
  EXPECT_EQ(S().Get<store::Face>(hb.top)->loops, (TagList{hb.top_outer}));
  EXPECT_EQ(S().Get<store::Face>(nf)->loops, (TagList{hb.hole_bottom_loop}));
  EXPECT_EQ(S().Get<store::Face>(nf)->surface, S().Get<store::Face>(hb.top)->surface);
  PK_FACE_t again = 0;
  EXPECT_EQ(PK_LOOP_euler_make_face(hb.top_outer, &again), PK_ERROR_bad_value);
  // The refused call has not written its output, so the value set before it is still there.
  EXPECT_EQ(again, 0);
}

TEST_F(EulerTest, JoinLoopsByAnEdgeAndSplitThemAgain) {
  for (const bool sense : {true, false}) {
    SCOPED_TRACE(sense ? "new loop after the positive fin" : "new loop after the negative fin");
    FreshSession();
    const auto sp = MakeSheetWithPoint();
    const Counts before = CountsOf(sp.body);
    const Tag outer_fin = S().Get<store::Loop>(sp.outer)->first_fin;
    const Tag iso = S().Get<store::Loop>(sp.point_loop)->first_fin;
    PK_EDGE_t e = 0;
    ASSERT_EQ(PK_LOOP_euler_delete_make_edge(sp.outer, outer_fin, sp.point_loop, iso, &e), PK_ERROR_no_errors);
    // The joining edge adds two fins and the isolated vertex's own fin goes, which leaves one
    // more. The edge more and the loop less cancel in the characteristic.
    EXPECT_EQ(CountsOf(sp.body), Plus(before, 0, -1, 1, 1, 0));
    EXPECT_EQ(Strict(sp.body, 1), "");
    EXPECT_EQ(S().Get<store::Edge>(e)->end, sp.point_vertex);
    PK_LOOP_t nl = 0;
    // Deleting the edge breaks the loop into two. The sense decides which part becomes the new
    // loop, so the same body comes back with its parts under different loop tags.
    ASSERT_EQ(PK_EDGE_euler_delete_make_loop(e, sense, &nl), PK_ERROR_no_errors);
    EXPECT_EQ(CountsOf(sp.body), before);
    EXPECT_EQ(Strict(sp.body, 1), "");
    // The isolated vertex is back in a loop of its own, in whichever loop the sense asked for.
    const Tag iso_loop = sense ? nl : sp.outer;
    const store::Fin* f = S().Get<store::Fin>(S().Get<store::Loop>(iso_loop)->first_fin);
    EXPECT_EQ(f->edge, 0);
    EXPECT_EQ(f->vertex, sp.point_vertex);
  }
}

TEST_F(EulerTest, SlitAndUnslitEdges) {
  struct Case {
    const char* name;
    bool ring;
    bool sense;
  };
  for (const Case& c : {Case{"line edge, positive side", false, true}, Case{"line edge, negative side", false, false},
                        Case{"ring edge", true, true}}) {
    SCOPED_TRACE(c.name);
    FreshSession();
    Tag body = 0, edge = 0;
    if (c.ring) {
      const auto hb = MakeHoledBlock();
      body = hb.body, edge = hb.top_ring;
    } else {
      const Block blk = MakeBlock();
      body = blk.body, edge = blk.edges[3];
    }
    const Counts before = CountsOf(body);
    const long x = Characteristic(body);
    const auto records = Records(body);
    PK_FACE_t nf = 0;
    PK_EDGE_t ne = 0;
    ASSERT_EQ(PK_EDGE_euler_slit(edge, c.sense, &nf, &ne), PK_ERROR_no_errors);
    // A slit along a line edge is a face with one loop of two fins. Along a ring it is a face
    // between two rings, each alone in its own loop, hence two loops. Either way the
    // characteristic stays, as the face's 2 is used up.
    EXPECT_EQ(CountsOf(body), Plus(before, 1, c.ring ? 2 : 1, 2, 1, 0));
    EXPECT_EQ(Strict(body, x), "");
    // Each edge now has one fin on the slit face and one on an old neighbour, so neither is left
    // laminar.
    EXPECT_EQ(store::EdgeFins(S(), edge).size(), 2u);
    EXPECT_EQ(store::EdgeFins(S(), ne).size(), 2u);
    // The edge named is the one that stays, so the original tag survives and the slit's new edge
    // goes with the face.
    ASSERT_EQ(PK_FACE_euler_unslit(nf, edge), PK_ERROR_no_errors);
    EXPECT_EQ(CountsOf(body), before);
    EXPECT_EQ(Strict(body, x), "");
    // Faces, loops and fins are the very records of before (the fin came home with its sense).
    for (const auto& [tag, rec] : records)
      if (store::ClassOf(rec) == PK_CLASS_fin) {
        const store::Fin* now = S().Get<store::Fin>(tag);
        // The test stops here when a fin's tag has gone, because the lines below read through the
        // pointer. Finding it by its old tag is part of what is being proved.
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->edge, std::get<store::Fin>(rec).edge);
        EXPECT_EQ(now->positive, std::get<store::Fin>(rec).positive);
      }
  }
}

TEST_F(EulerTest, CloseZipCollapsesAFourSidedFace) {
  // The closing of a four-sided face: zip two neighbouring edges, then unslit the two that are left.
  const Block blk = MakeBlock();
  const Counts before = CountsOf(blk.body);
  const Tag top = blk.faces[1];
  const TagList fins = store::LoopFins(S(), FirstLoop(top));
  ASSERT_EQ(fins.size(), 4u);
  // The edges are read before the zip, as the fins of the second edge do not outlive it.
  const Tag e0 = S().Get<store::Fin>(fins[0])->edge, e1 = S().Get<store::Fin>(fins[1])->edge;
  const Tag e2 = S().Get<store::Fin>(fins[2])->edge;
  // The second edge is laid onto the first: e0 stays and gets the neighbour that lay beyond e1,
  // and e1 goes with the vertex that only the closed zip reached.
  ASSERT_EQ(PK_EDGE_euler_close_zip(e0, e1), PK_ERROR_no_errors);
  EXPECT_EQ(CountsOf(blk.body), Plus(before, 0, 0, -2, -1, -1));
  EXPECT_EQ(Strict(blk.body, kBlockX), "");
  EXPECT_EQ(store::LoopFins(S(), FirstLoop(top)).size(), 2u);
  EXPECT_EQ(store::EdgeFins(S(), e0).size(), 2u);
  // The top has two sides left, which is what unslit asks for. It goes and e2 stays, leaving 7
  // vertices, 10 edges, 5 faces and 5 loops: 7 - 10 + 10 - 5 = 2.
  ASSERT_EQ(PK_FACE_euler_unslit(top, e2), PK_ERROR_no_errors);
  EXPECT_EQ(CountsOf(blk.body), Plus(before, -1, -1, -4, -2, -1));
  EXPECT_EQ(Strict(blk.body, kBlockX), "");
  // Two edges that do not follow each other in a loop cannot be zipped.
  const Tag bottom_edge = S().Get<store::Fin>(S().Get<store::Loop>(FirstLoop(blk.faces[0]))->first_fin)->edge;
  EXPECT_EQ(PK_EDGE_euler_close_zip(e2, bottom_edge), PK_ERROR_bad_value);
}

// The edges of a block corner a: the edge of fin c, the edge of the fin after c, and the third.
Tag ThirdEdgeAt(Tag c, Tag a) {
  // The fin c must end at a, so that its edge and the next fin's edge are the two that its own
  // face has there; what remains is the edge between the other two faces. At a corner with more
  // than three edges this would give just the first one found.
  const Tag ec = S().Get<store::Fin>(c)->edge;
  const Tag ed = S().Get<store::Fin>(S().Get<store::Fin>(c)->forward)->edge;
  for (Tag e : euler::EdgesAt(S(), a))
    if (e != ec && e != ed) return e;
  return 0;
}

TEST_F(EulerTest, OpenZipOpensASlotThatCloseZipCloses) {
  struct Case {
    const char* name;
    bool fins_own_edge;  // open along the fin's own edge rather than the corner's third edge
    std::size_t moved;   // edges that move to the new vertex
  };
  for (const Case& c : {Case{"third edge of the corner", false, 1}, Case{"the fin's own edge", true, 2}}) {
    SCOPED_TRACE(c.name);
    FreshSession();
    const Block blk = MakeBlock();
    const Counts before = CountsOf(blk.body);
    const auto records = Records(blk.body);
    const Tag top_loop = FirstLoop(blk.faces[1]);
    const TagList ring = store::LoopFins(S(), top_loop);
    const Tag fin = ring[0];
    const Tag a = euler::FinEnd(S(), fin);
    // Opening along the third edge moves only the edge after the fin to the new vertex; opening
    // along the fin's own edge moves the other two edges of the corner.
    const Tag edge = c.fins_own_edge ? S().Get<store::Fin>(fin)->edge : ThirdEdgeAt(fin, a);
    ASSERT_NE(edge, 0);
    // This is counted before the edit, since the old corner loses edges by it.
    const std::size_t at_a = euler::EdgesAt(S(), a).size();
    PK_PMARK_t mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(S().PartitionOf(blk.body), &mark), PK_ERROR_no_errors);
    PK_VERTEX_t nv = 0;
    PK_EDGE_t ne = 0;
    ASSERT_EQ(PK_EDGE_euler_open_zip(edge, fin, &nv, &ne), PK_ERROR_no_errors);
    EXPECT_EQ(CountsOf(blk.body), Plus(before, 0, 0, 2, 1, 1));
    EXPECT_EQ(Strict(blk.body, kBlockX), "");
    // The slot follows the fin: back along the edge to its far end, out along the new edge.
    const TagList opened = store::LoopFins(S(), top_loop);
    // The two new places are the sides of the slot. From here on the ring reads: the fin, back
    // along the old edge, out along the new edge, then the fin that used to follow, which now
    // starts at the new vertex.
    ASSERT_EQ(opened.size(), ring.size() + 2);
    EXPECT_EQ(opened[0], fin);
    EXPECT_EQ(S().Get<store::Fin>(opened[1])->edge, edge);
    EXPECT_EQ(S().Get<store::Fin>(opened[2])->edge, ne);
    EXPECT_EQ(euler::FinStart(S(), opened[3]), nv);
    // The new edge itself ends at the new vertex, hence the extra one. Of a corner's three edges,
    // the first case leaves two at a and two at the new vertex, the second one at a and three at
    // the new vertex.
    EXPECT_EQ(euler::EdgesAt(S(), nv).size(), c.moved + 1);
    EXPECT_EQ(euler::EdgesAt(S(), a).size(), at_a - c.moved);
    EXPECT_EQ(store::EdgeFins(S(), edge).size(), 2u);
    EXPECT_EQ(store::EdgeFins(S(), ne).size(), 2u);
    const store::Edge* e = S().Get<store::Edge>(edge);
    const store::Edge* n = S().Get<store::Edge>(ne);
    EXPECT_EQ(e->start == a, n->start == nv) << "the new edge runs the edge's way";
    // Closing the zip gives the block back: the same loop ring, fins on their edges with their senses.
    ASSERT_EQ(PK_EDGE_euler_close_zip(edge, ne), PK_ERROR_no_errors);
    EXPECT_EQ(CountsOf(blk.body), before);
    EXPECT_EQ(Strict(blk.body, kBlockX), "");
    // The ring is compared as a list, so the same fins must be back in the same order from the
    // same first fin, not just in the same number.
    EXPECT_EQ(store::LoopFins(S(), top_loop), ring);
    for (const auto& [tag, rec] : records) {
      if (store::ClassOf(rec) == PK_CLASS_fin) {
        const store::Fin* now = S().Get<store::Fin>(tag);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->edge, std::get<store::Fin>(rec).edge);
        EXPECT_EQ(now->positive, std::get<store::Fin>(rec).positive);
      } else if (store::ClassOf(rec) == PK_CLASS_edge) {
        // The edges that had been moved to the new vertex must name the old corner again.
        EXPECT_EQ(S().Get<store::Edge>(tag)->start, std::get<store::Edge>(rec).start);
        EXPECT_EQ(S().Get<store::Edge>(tag)->end, std::get<store::Edge>(rec).end);
      }
    }
    // A roll-back over both restores every record.
    ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
    // The mark was set before the opening, so this also undoes what the closing alone would not,
    // and here whole records are compared rather than chosen fields.
    EXPECT_TRUE(Records(blk.body) == records);
  }
}

TEST_F(EulerTest, OpenZipRefusesWhatItCannotOpen) {
  const Block blk = MakeBlock();
  const Block other = MakeBlock();
  const auto hb = MakeHoledBlock();
  const auto sp = MakeSheetWithPoint();
  const Tag fin = store::LoopFins(S(), FirstLoop(blk.faces[1]))[0];
  const Tag a = euler::FinEnd(S(), fin);
  // An edge of the block that has neither end at a.
  Tag far_edge = 0;
  for (Tag e : blk.edges) {
    const store::Edge* ed = S().Get<store::Edge>(e);
    // Any such edge will do; the last one found is kept, and on a block there are several that do
    // not reach a given corner.
    if (ed->start != a && ed->end != a) far_edge = e;
  }
  const Tag hole_fin = store::LoopFins(S(), hb.top_inner)[0];
  const Tag sheet_fin = store::LoopFins(S(), sp.outer)[0];
  const Tag sheet_edge = S().Get<store::Fin>(sheet_fin)->edge;
  struct Case {
    const char* name;
    Tag edge, fin;
    PK_ERROR_code_t code;
  };
  const auto records = Records(blk.body);
  for (const Case& c : {Case{"fin ends off the edge", far_edge, fin, PK_ERROR_bad_value},
                        Case{"ring edge", hb.top_ring, hole_fin, PK_ERROR_bad_value},
                        Case{"laminar edge", sheet_edge, sheet_fin, PK_ERROR_bad_value},
                        Case{"another body", other.edges[0], fin, PK_ERROR_not_in_same_body},
                        Case{"not a fin", blk.edges[0], blk.edges[1], PK_ERROR_wrong_entity}}) {
    SCOPED_TRACE(c.name);
    // The outputs start at -1, which is neither a tag nor the null tag, so the check after the
    // call shows that a refused call does not write the vertex.
    PK_VERTEX_t nv = -1;
    PK_EDGE_t ne = -1;
    EXPECT_EQ(PK_EDGE_euler_open_zip(c.edge, c.fin, &nv, &ne), c.code);
    EXPECT_EQ(nv, -1);
  }
  PK_VERTEX_t nv = 0;
  EXPECT_EQ(PK_EDGE_euler_open_zip(blk.edges[0], fin, &nv, nullptr), PK_ERROR_null_arg_address);
  // One comparison after all the cases is enough here, since a change left by any of them would
  // still show at the end.
  EXPECT_TRUE(Records(blk.body) == records);
}

// ---- Roll-back and failures
// ----------------------------------------------------------------------------------

TEST_F(EulerTest, RollBackRestoresTheBodyExactly) {
  const Block blk = MakeBlock();
  const auto before = Records(blk.body);
  const PK_PARTITION_t partition = S().PartitionOf(blk.body);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
  PK_VERTEX_t v = 0;
  PK_EDGE_t e = 0;
  PK_FACE_t f = 0;
  // The four edits together make new records, rewrite old ones and, in the reversal, replace a
  // curve, so the roll-back has to remove, restore and bring back. The outputs are overwritten
  // from call to call because only the mark is needed.
  ASSERT_EQ(PK_EDGE_euler_split(blk.edges[0], PK_LOGICAL_true, &v, &e), PK_ERROR_no_errors);
  const Tag loop = FirstLoop(blk.faces[1]);
  ASSERT_EQ(PK_LOOP_euler_make_edge_face(loop, FinEndingAt(loop, blk.vertices[4]), FinEndingAt(loop, blk.vertices[7]),
                                         &f, &e),
            PK_ERROR_no_errors);
  ASSERT_EQ(PK_EDGE_euler_slit(blk.edges[5], PK_LOGICAL_true, &f, &e), PK_ERROR_no_errors);
  ASSERT_EQ(PK_EDGE_reverse(blk.edges[6]), PK_ERROR_no_errors);
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_TRUE(Records(blk.body) == before);
  EXPECT_EQ(Strict(blk.body, kBlockX), "");
}

TEST_F(EulerTest, LongRandomEditSequenceKeepsTheBodySound) {
  // A fixed pseudo-random walk over the operators: each call either succeeds and leaves a sound body
  // with the same characteristic, or fails and changes nothing; the roll-back at the end restores the
  // block exactly.
  for (const unsigned first_seed : {12345u, 1u, 77u, 2024u, 99991u, 31337u, 4242u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(first_seed));
    FreshSession();
    const Block blk = MakeBlock();
    const auto start = Records(blk.body);
    PK_PMARK_t mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(S().PartitionOf(blk.body), &mark), PK_ERROR_no_errors);
    unsigned seed = first_seed;
    // A linear congruential step in unsigned arithmetic, whose wrap-around is defined, so a seed
    // gives the same walk each time. The upper bits are used because the low bits of such a
    // generator repeat quickly. From 12345 the first draw among twelve edges is 54236 % 12 = 8.
    // The count must not be 0.
    auto next = [&](std::size_t n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<std::size_t>((seed >> 16) % n);
    };
    int successes = 0;
    for (int step = 0; step < 300; ++step) {
      // The body is read again in each step, as the step before may have changed its lists. The
      // draws are made in a fixed order, whichever operator is chosen; one more or one fewer draw
      // would turn every later step into another walk.
      const store::Body& b = *S().Get<store::Body>(blk.body);
      const Tag edge = b.edges[next(b.edges.size())];
      const Tag vertex = b.vertices[next(b.vertices.size())];
      const Tag face = b.faces[next(b.faces.size())];
      const Tag loop = S().Get<store::Face>(face)->loops.front();
      const TagList fins = store::LoopFins(S(), loop);
      // The two draws are independent and may give the same fin, so the operators also meet that
      // case.
      const Tag fin_a = fins[next(fins.size())], fin_b = fins[next(fins.size())];
      const store::Edge& ed = *S().Get<store::Edge>(edge);
      const bool sense = next(2) == 1;
      const auto before = Records(blk.body);
      PK_VERTEX_t v = 0;
      PK_EDGE_t e = 0;
      PK_FACE_t f = 0;
      PK_LOOP_t l = 0;
      const std::size_t op = next(9);
      PK_ERROR_code_t code = PK_ERROR_no_errors;
      switch (op) {
        case 0:
          code = PK_EDGE_euler_split(edge, sense, &v, &e);
          break;
        case 1:
          // The edge offered is the body's first, whatever vertex was drawn, so this also asks for
          // merges at vertices that the edge does not touch.
          code = PK_VERTEX_euler_merge_edges(vertex, S().Get<store::Body>(blk.body)->edges[0]);
          break;
        case 2:
          code = PK_EDGE_euler_merge_vertices(edge, sense ? ed.start : ed.end);
          break;
        case 3:
          code = PK_LOOP_euler_make_edge_face(loop, fin_a, fin_b, &f, &e);
          break;
        case 4:
          code = PK_EDGE_euler_delete_with_face(edge, sense);
          break;
        case 5:
          code = PK_EDGE_euler_slit(edge, sense, &f, &e);
          break;
        case 6:
          code = PK_LOOP_euler_make_edge(loop, fin_a, &v, &e);
          break;
        case 7:
          code = PK_EDGE_euler_delete_make_loop(edge, sense, &l);
          break;
        default:
          code = PK_VERTEX_euler_delete(vertex);
          break;
      }
      SCOPED_TRACE("step " + std::to_string(step) + " operator " + std::to_string(op));
      if (code == PK_ERROR_no_errors) {
        ++successes;
        ASSERT_EQ(Strict(blk.body, kBlockX), "");
      } else {
        // Each argument is a live entity of the right kind from the same body, so the only fitting
        // refusal is that the values do not suit; a code for a wrong or dead tag would mean that
        // the lists are out of step with the store.
        ASSERT_EQ(code, PK_ERROR_bad_value);
        ASSERT_TRUE(Records(blk.body) == before);
      }
      // The walk ends early once there is only one face, as the operators that merge a face into
      // its neighbour then have nothing to work on.
      if (S().Get<store::Body>(blk.body)->faces.size() < 2) break;
    }
    // Without this a walk whose calls are nearly all refused would pass while hardly testing an
    // edit.
    EXPECT_GT(successes, 50);
    ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
    EXPECT_TRUE(Records(blk.body) == start);
  }
}

TEST_F(EulerTest, EditedBodyGoesThroughAPartFile) {
  // New faces share their neighbour's surface and new entities have no geometry: the part file must
  // carry such a body and give the same topology back.
  const Block blk = MakeBlock();
  PK_VERTEX_t v = 0;
  PK_EDGE_t e = 0;
  PK_FACE_t f = 0;
  const Tag loop = FirstLoop(blk.faces[1]);
  ASSERT_EQ(PK_LOOP_euler_make_edge_face(loop, FinEndingAt(loop, blk.vertices[4]), FinEndingAt(loop, blk.vertices[7]),
                                         &f, &e),
            PK_ERROR_no_errors);
  ASSERT_EQ(PK_EDGE_euler_slit(blk.edges[5], PK_LOGICAL_true, &f, &e), PK_ERROR_no_errors);
  ASSERT_EQ(PK_EDGE_euler_split(blk.edges[0], PK_LOGICAL_true, &v, &e), PK_ERROR_no_errors);
  const Counts counts = CountsOf(blk.body);
  const std::string path = (std::filesystem::path(kivu::test::ProcessTempDir()) / "kivu_pk_euler_edited.x_t").string();
  ASSERT_TRUE(TransmitPartFile({blk.body}, path).ok());
  std::vector<PK_PART_t> parts;
  const PartFileStatus st = ReceivePartFile(path, &parts);
  // The file is removed before the result is looked at, so a failed read does not leave it behind
  // when the assertion ends the test.
  std::filesystem::remove(path);
  ASSERT_TRUE(st.ok()) << st.message;
  ASSERT_EQ(parts.size(), 1u);
  // The body read back has tags of its own, so it is compared by its counts and by the strict walk
  // and not record by record.
  EXPECT_EQ(CountsOf(parts[0]), counts);
  EXPECT_EQ(Strict(parts[0], kBlockX), "");
}

TEST_F(EulerTest, BadArgumentsGiveTheKernelsCodesAndChangeNothing) {
  const Block blk = MakeBlock();
  const Block other = MakeBlock();
  const auto sp = MakeSheetWithPoint();
  const auto before = Records(blk.body);
  const Tag e = blk.edges[0];
  const Tag v_not_on_e = blk.vertices[7];
  const Tag loop = FirstLoop(blk.faces[1]);
  const Tag fin = S().Get<store::Loop>(loop)->first_fin;
  // This fin is sound and in the same body but runs in the bottom face's loop, so a call that
  // names it with the top loop fails on the mismatch alone.
  const Tag foreign_fin = S().Get<store::Loop>(FirstLoop(blk.faces[0]))->first_fin;
  // The outer boundary of a sheet has a face on one side only, so its edges have a single fin;
  // that is what makes this one laminar.
  const Tag laminar = S().Get<store::Fin>(S().Get<store::Loop>(sp.outer)->first_fin)->edge;
  PK_VERTEX_t v = 0;
  PK_EDGE_t ne = 0;
  PK_FACE_t nf = 0;
  PK_LOOP_t nl = 0;
  struct Case {
    const char* name;
    PK_ERROR_code_t code;
    // The call is wrapped so that it runs inside the loop below, under its own trace and just
    // before the body is compared with the snapshot.
    std::function<PK_ERROR_code_t()> call;
  };
  const std::vector<Case> cases = {
      {"no entity", PK_ERROR_not_an_entity, [&] { return PK_EDGE_euler_split(999999, 1, &v, &ne); }},
      {"face for an edge", PK_ERROR_wrong_entity, [&] { return PK_EDGE_euler_split(blk.faces[0], 1, &v, &ne); }},
      {"null output", PK_ERROR_null_arg_address, [&] { return PK_EDGE_euler_split(e, 1, nullptr, &ne); }},
      {"vertex not on the edge", PK_ERROR_bad_value, [&] { return PK_EDGE_euler_merge_vertices(e, v_not_on_e); }},
      {"vertex of three edges", PK_ERROR_bad_value, [&] { return PK_VERTEX_euler_merge_edges(blk.vertices[0], e); }},
      {"vertex of another body", PK_ERROR_not_in_same_body,
       [&] { return PK_VERTEX_euler_merge_edges(other.vertices[0], e); }},
      {"fin of another loop", PK_ERROR_bad_value,
       [&] { return PK_LOOP_euler_make_edge_face(loop, fin, foreign_fin, &nf, &ne); }},
      {"loop deletion across two faces", PK_ERROR_bad_value, [&] { return PK_EDGE_euler_delete_make_loop(e, 1, &nl); }},
      {"unslit a four-sided face", PK_ERROR_bad_value, [&] { return PK_FACE_euler_unslit(blk.faces[1], e); }},
      {"slit a laminar edge", PK_ERROR_bad_value, [&] { return PK_EDGE_euler_slit(laminar, 1, &nf, &ne); }},
      {"delete a corner vertex", PK_ERROR_bad_value, [&] { return PK_VERTEX_euler_delete(blk.vertices[3]); }},
      {"split a vertex between unrelated fins", PK_ERROR_bad_value,
       [&] { return PK_VERTEX_euler_split(blk.vertices[0], fin, foreign_fin, &v, &ne); }},
      {"precision zero", PK_ERROR_bad_value, [&] { return PK_EDGE_set_precision(e, 0.0); }},
      {"precision not a number", PK_ERROR_bad_value, [&] { return PK_EDGE_set_precision(e, std::nan("")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.code);
    EXPECT_TRUE(Records(blk.body) == before);
  }
}

// ---- Edge deletion
// -------------------------------------------------------------------------------------------

TEST_F(EulerTest, EdgeDeletionMergesFacesAllOrNone) {
  const Block blk = MakeBlock();
  const auto sp = MakeSheetWithPoint();
  const Counts before = CountsOf(blk.body);
  PK_EDGE_delete_o_t o;
  PK_EDGE_delete_o_init(&o);
  EXPECT_EQ(o.o_t_version, 2);
  EXPECT_EQ(o.update, PK_local_op_default_c);
  // A laminar edge cannot go: the block's edge that came first is kept too.
  const Tag laminar = S().Get<store::Fin>(S().Get<store::Loop>(sp.outer)->first_fin)->edge;
  // The good edge is put first on purpose: a deletion that worked through the list and stopped at
  // the bad edge would already have merged two faces, and the comparison with the records would
  // show it.
  const PK_EDGE_t mixed[2] = {blk.edges[0], laminar};
  const auto records = Records(blk.body);
  EXPECT_EQ(PK_EDGE_delete(2, mixed, &o), PK_ERROR_bad_value);
  EXPECT_TRUE(Records(blk.body) == records);
  const PK_EDGE_t twice[2] = {blk.edges[0], blk.edges[0]};
  EXPECT_EQ(PK_EDGE_delete(2, twice, &o), PK_ERROR_duplicate_tags);
  o.update = 1;
  EXPECT_EQ(PK_EDGE_delete(1, mixed, &o), PK_ERROR_bad_token);
  PK_EDGE_delete_o_init(&o);
  // The count of 1 takes only the block's edge from the same array; the laminar one after it is
  // not read.
  ASSERT_EQ(PK_EDGE_delete(1, mixed, &o), PK_ERROR_no_errors);
  // The two faces beside the edge become one and their two loops one. The corner vertices stay,
  // although each now has only two edges.
  EXPECT_EQ(CountsOf(blk.body), Plus(before, -1, -1, -2, -1, 0));
  EXPECT_EQ(Strict(blk.body, kBlockX), "");
}

TEST_F(EulerTest, WireEdgeDeletionTakesUnusedVertices) {
  const Wire w = MakeWire(2, 0);
  ASSERT_EQ(PK_EDGE_delete(1, &w.edges[1], nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(S().Get<store::Body>(w.body)->edges, TagList{w.edges[0]});
  // Vertex 2 was used by the deleted edge alone and goes with it; vertex 1 still ends the first
  // edge and has to stay.
  EXPECT_EQ(S().Get<store::Body>(w.body)->vertices, (TagList{w.vertices[0], w.vertices[1]}));
  EXPECT_EQ(store::CheckBodyStructure(S(), w.body), "");
  // The deleted edge's curve went with it.
  EXPECT_EQ(S().Get<store::Body>(w.body)->curves.size(), 1u);
}

// ---- Direction and precision
// ----------------------------------------------------------------------------------

TEST_F(EulerTest, ReverseEdgeKeepsTheBodyConsistent) {
  const Block blk = MakeBlock();
  const Tag e = blk.edges[2];
  // A copy again, for the reversal swaps the ends in the record and puts another curve in it; the
  // old curve's tag is needed below to show that it is gone.
  const store::Edge old = *S().Get<store::Edge>(e);
  ASSERT_EQ(PK_EDGE_reverse(e), PK_ERROR_no_errors);
  const store::Edge& now = *S().Get<store::Edge>(e);
  EXPECT_EQ(now.start, old.end);
  EXPECT_EQ(now.end, old.start);
  // Swapping the ends turns the sense of both fins, so the edge's first fin has to be settled anew
  // for it to be the positive one.
  EXPECT_TRUE(S().Get<store::Fin>(now.first_fin)->positive);
  EXPECT_EQ(Strict(blk.body, kBlockX), "");
  EXPECT_TRUE(Consistent(blk.body));
  // The old curve is not left behind.
  EXPECT_EQ(S().Find(old.curve), nullptr);
  // One curve for each of the block's twelve edges: the reversed curve has replaced the old one
  // and not been added to it.
  EXPECT_EQ(S().Get<store::Body>(blk.body)->curves.size(), 12u);
}

TEST_F(EulerTest, PropagateOrientationTurnsAWireOneWay) {
  // Edges 1 and 3 run against edge 0, so the walk has to turn every second edge and leave the ones
  // between alone. The given edge sets the direction, hence all of them end up running from vertex
  // i to vertex i + 1.
  const Wire w = MakeWire(4, 0b1010);
  ASSERT_EQ(PK_EDGE_propagate_orientation(w.edges[0]), PK_ERROR_no_errors);
  for (std::size_t i = 0; i < w.edges.size(); ++i) {
    EXPECT_EQ(S().Get<store::Edge>(w.edges[i])->start, w.vertices[i]);
    EXPECT_EQ(S().Get<store::Edge>(w.edges[i])->end, w.vertices[i + 1]);
  }
  EXPECT_TRUE(Consistent(w.body));
}

TEST_F(EulerTest, PrecisionSetResetAndRepair) {
  const Block blk = MakeBlock();
  const Tag e = blk.edges[0];
  ASSERT_EQ(PK_EDGE_set_precision(e, 1e-4), PK_ERROR_no_errors);
  EXPECT_DOUBLE_EQ(S().Get<store::Edge>(e)->tolerance, 1e-4);
  PK_EDGE_reset_prec_t result = 0;
  ASSERT_EQ(PK_EDGE_reset_precision(e, &result), PK_ERROR_no_errors);
  // The block's edges meet their vertices exactly, so the tolerance is not needed and can be
  // dropped to 0.
  EXPECT_EQ(result, PK_EDGE_reset_prec_ok_c);
  EXPECT_EQ(S().Get<store::Edge>(e)->tolerance, 0.0);
  ASSERT_EQ(PK_EDGE_set_precision(e, 5e-9), PK_ERROR_no_errors);
  // A value as fine as 5e-9 is accepted, but the edge stays exact with a tolerance of 0.
  EXPECT_EQ(S().Get<store::Edge>(e)->tolerance, 0.0);

  // Move the edge's start vertex off its line by `off`; repair with a tolerance limit of 1e-5.
  struct Case {
    double off;
    bool repaired;
  };
  for (const Case& c : {Case{1e-6, true}, Case{1e-3, false}}) {
    SCOPED_TRACE(c.off);
    const store::Edge& ed = *S().Get<store::Edge>(e);
    const Tag v = ed.start;
    // The position is taken as a value before the vertex gets its new point, since it is needed
    // again at the end to put the vertex back.
    const geom::Vec3 p = S().Get<store::PointEnt>(S().Get<store::Vertex>(v)->point)->geom->Pvec();
    store::Builder b;
    b.SetVertexPoint(v, b.Point(blk.body, std::make_shared<geom::Point>(p + geom::Vec3{0, 0, c.off})));
    // Twice the offset covers the gap, so the edge is valid only because of its tolerance, and the
    // reset must answer that it did not take it away.
    S().Mut<store::Edge>(e)->tolerance = 2 * c.off;
    ASSERT_EQ(PK_EDGE_reset_precision(e, &result), PK_ERROR_no_errors);
    EXPECT_EQ(result, PK_EDGE_reset_prec_not_reset_c);
    // The tolerance is cleared directly in the store because the reset has just declined to do so;
    // the repair needs an edge whose gap nothing covers.
    S().Mut<store::Edge>(e)->tolerance = 0.0;
    PK_EDGE_repair_o_t o;
    PK_EDGE_repair_o_init(&o);
    o.have_max_tolerance = PK_LOGICAL_true;
    o.max_tolerance = 1e-5;
    PK_TOPOL_track_r_t track{};
    ASSERT_EQ(PK_EDGE_repair(1, &e, &o, &track), PK_ERROR_no_errors);
    // The offset of 1e-6 fits under the limit of 1e-5 and gives one record with a tolerance
    // between the two. The offset of 1e-3 does not fit, so the call still succeeds but reports
    // nothing and leaves the edge alone.
    EXPECT_EQ(track.n_track_records, c.repaired ? 1 : 0);
    if (c.repaired) {
      EXPECT_EQ(track.track_records[0].track, PK_TOPOL_track_modify_c);
      EXPECT_GE(S().Get<store::Edge>(e)->tolerance, c.off);
      EXPECT_LE(S().Get<store::Edge>(e)->tolerance, 1e-5);
    } else {
      EXPECT_EQ(S().Get<store::Edge>(e)->tolerance, 0.0);
    }
    PK_TOPOL_track_r_f(&track);
    // Both cases work on the same block, so the vertex and the tolerance are put back before the
    // next offset is measured from them.
    b.SetVertexPoint(v, b.Point(blk.body, std::make_shared<geom::Point>(p)));
    S().Mut<store::Edge>(e)->tolerance = 0.0;
  }
}

// ---- Old-style merging and orphans
// -------------------------------------------------------------------------------

TEST_F(EulerTest, MergenTakesOutOnlyRedundantTopology) {
  const Block blk = MakeBlock();
  const Counts before = CountsOf(blk.body);
  // The start value of -1 is not a result, so reading 0 afterwards shows that the call has set it.
  int ifail = -1;
  // A sharp edge and a corner vertex are not redundant.
  MERGEN(&blk.edges[0], &ifail);
  EXPECT_EQ(ifail, 0);
  MERGEN(&blk.vertices[0], &ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(CountsOf(blk.body), before);
  // A vertex splitting a line edge, and an edge splitting a plane face, are.
  PK_VERTEX_t v = 0;
  PK_EDGE_t e = 0;
  PK_FACE_t f = 0;
  ASSERT_EQ(PK_EDGE_euler_split(blk.edges[0], PK_LOGICAL_true, &v, &e), PK_ERROR_no_errors);
  S().Mut<store::Edge>(e)->curve = 0;  // a new edge has no curve of its own: not known to be redundant
  MERGEN(&v, &ifail);
  EXPECT_EQ(ifail, 0);
  // Leaving the vertex in is not an error: the call answers 0 and only the counts tell that the
  // split is still there.
  EXPECT_EQ(CountsOf(blk.body), Plus(before, 0, 0, 2, 1, 1));
  store::Builder b;
  const store::Edge& kept = *S().Get<store::Edge>(blk.edges[0]);
  const geom::Line& line = static_cast<const geom::Line&>(*S().Get<store::CurveEnt>(kept.curve)->geom);
  // With a copy of the kept edge's line both halves lie on the same line, and the vertex between
  // them is now known to be redundant. The cast relies on the block's edges all being lines.
  b.SetEdgeCurve(e, b.Curve(blk.body, PK_CLASS_line, std::make_shared<geom::Line>(line.Data())));
  MERGEN(&v, &ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(CountsOf(blk.body), before);
  const Tag loop = FirstLoop(blk.faces[1]);
  ASSERT_EQ(PK_LOOP_euler_make_edge_face(loop, FinEndingAt(loop, blk.vertices[4]), FinEndingAt(loop, blk.vertices[7]),
                                         &f, &e),
            PK_ERROR_no_errors);
  // Given a whole body instead of one entity, it looks for the redundant parts itself: the
  // diagonal goes because both pieces of the top lie on the same plane, and the block's sharp
  // edges stay.
  MERGEN(&blk.body, &ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(CountsOf(blk.body), before);
  EXPECT_EQ(Strict(blk.body, kBlockX), "");
  const int none = 999999;
  MERGEN(&none, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_not_an_entity);
}

TEST_F(EulerTest, DlorphDeletesOnlyUnusedGeometry) {
  const Block blk = MakeBlock();
  PK_LINE_sf_t sf{};
  sf.basis_set.axis.coord[0] = 1;
  PK_LINE_t orphan = 0;
  ASSERT_EQ(PK_LINE_create(&sf, &orphan), PK_ERROR_no_errors);
  // A curve in the block's chain that no edge uses.
  store::Builder b;
  const Tag spare =
      b.Curve(blk.body, PK_CLASS_line, std::make_shared<geom::Line>(geom::LineData{{0, 0, 0}, {1, 0, 0}}));
  // The spare curve is already in this number, so one less at the end means that it alone has gone
  // and the curves of the edges are kept.
  const std::size_t n_curves = S().Get<store::Body>(blk.body)->curves.size();
  const int bad = 5;
  int ifail = -1;
  DLORPH(&bad, &ifail);
  EXPECT_EQ(ifail, PK_ERROR_bad_value);
  const int first = KI_orphan_first_c, second = KI_orphan_second_c;
  // The first option takes geometry that belongs to no body, like the line created on its own; the
  // second takes what hangs in a body's chain without being used. The checks after each call show
  // that the first leaves the spare curve alone.
  DLORPH(&first, &ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(S().Find(orphan), nullptr);
  EXPECT_NE(S().Find(spare), nullptr);
  DLORPH(&second, &ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(S().Find(spare), nullptr);
  EXPECT_EQ(S().Get<store::Body>(blk.body)->curves.size(), n_curves - 1);
  EXPECT_EQ(Strict(blk.body, kBlockX), "");
  EXPECT_TRUE(Consistent(blk.body));
}

// ---- Constant-radius blends
// ---------------------------------------------------------------------------------

TEST_F(EulerTest, MarkedEdgeIsBlendedAndUntouchedFacesKeepTheirTags) {
  const Block blk = MakeBlock();
  // The edge between the top and the front face (corners 4 and 5).
  Tag edge = 0;
  for (Tag e : blk.edges) {
    const store::Edge* ed = S().Get<store::Edge>(e);
    // Both directions are tried because the test knows the corners but not which way the edge runs
    // between them.
    if ((ed->start == blk.vertices[4] && ed->end == blk.vertices[5]) ||
        (ed->start == blk.vertices[5] && ed->end == blk.vertices[4]))
      edge = e;
  }
  ASSERT_NE(edge, 0);
  PK_EDGE_set_blend_constant_o_t so;
  PK_EDGE_set_blend_constant_o_init(&so);
  int n_marked = 0;
  PK_EDGE_t* marked = nullptr;
  EXPECT_EQ(PK_EDGE_set_blend_constant(1, &edge, -1.0, &so, &n_marked, &marked), PK_ERROR_bad_value);
  ASSERT_EQ(PK_EDGE_set_blend_constant(1, &edge, 1.0, &so, &n_marked, &marked), PK_ERROR_no_errors);
  EXPECT_EQ(storetest::Take(n_marked, marked), TagList{edge});

  const PK_PARTITION_t partition = S().PartitionOf(blk.body);
  // The snapshot and the mark are taken after the edge was marked for blending, so the roll-back
  // at the end must bring back a body that still carries that request.
  const auto before = Records(blk.body);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
  PK_BODY_fix_blends_o_t fo;
  PK_BODY_fix_blends_o_init(&fo);
  EXPECT_DOUBLE_EQ(fo.angle, M_PI / 36);
  EXPECT_DOUBLE_EQ(fo.tolerance, 1e-5);
  int n_blends = 0;
  PK_FACE_t* blends = nullptr;
  PK_blend_fault_t fault = 0;
  PK_EDGE_t fault_edge = -1;
  ASSERT_EQ(PK_BODY_fix_blends(blk.body, &fo, &n_blends, &blends, &fault, &fault_edge), PK_ERROR_no_errors);
  EXPECT_EQ(fault, PK_blend_fault_no_fault_c);
  const TagList made = storetest::Take(n_blends, blends);
  ASSERT_EQ(made.size(), 1u);
  // The block's six faces and the one blend face.
  EXPECT_EQ(S().Get<store::Body>(blk.body)->faces.size(), 7u);
  EXPECT_EQ(store::CheckBodyStructure(S(), blk.body), "");
  EXPECT_TRUE(Consistent(blk.body));
  // Bottom, back, left and right do not touch the edge: the same faces as before.
  for (const std::size_t i : {0u, 3u, 4u, 5u}) EXPECT_NE(S().Get<store::Face>(blk.faces[i]), nullptr) << i;
  // The marks are used up: a second fix makes nothing.
  ASSERT_EQ(PK_BODY_fix_blends(blk.body, nullptr, &n_blends, &blends, &fault, nullptr), PK_ERROR_no_errors);
  // The second call succeeds with nothing to do, so a count of 0 and not an error is the sign that
  // no marks are left.
  EXPECT_EQ(n_blends, 0);
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_TRUE(Records(blk.body) == before);
}

TEST_F(EulerTest, BlendTooLargeFailsAndLeavesTheBody) {
  const Block blk = MakeBlock(1, 1, 1);
  int n = 0;
  // Marking does not test whether the radius fits: 5 on a unit cube is accepted here and only
  // fails when the blend is made.
  ASSERT_EQ(PK_EDGE_set_blend_constant(1, &blk.edges[0], 5.0, nullptr, &n, nullptr), PK_ERROR_no_errors);
  // The mark is part of the body; the failed fix leaves the body, mark and all, as it was.
  const auto before = Records(blk.body);
  PK_blend_fault_t fault = 0;
  PK_EDGE_t fault_edge = 0;
  // A blend that cannot be made is no error of the call. The code is still that of success, and
  // the caller has to read the fault and the edge it names to learn that the body was not blended.
  ASSERT_EQ(PK_BODY_fix_blends(blk.body, nullptr, nullptr, nullptr, &fault, &fault_edge), PK_ERROR_no_errors);
  EXPECT_EQ(fault, PK_blend_fault_failed_c);
  EXPECT_EQ(fault_edge, blk.edges[0]);
  EXPECT_TRUE(Records(blk.body) == before);
}

// Marks live in the store: a roll-back takes back a marking, and brings back marks a fix used up.
TEST_F(EulerTest, BlendMarksFollowRollBack) {
  const Block blk = MakeBlock();
  const PK_PARTITION_t partition = S().PartitionOf(blk.body);
  // It gives the number of blend faces made. The checks inside are EXPECT and not ASSERT because a
  // fatal assertion can only be used in a function that returns nothing.
  auto fix = [&]() {
    int n_blends = 0;
    PK_FACE_t* blends = nullptr;
    PK_blend_fault_t fault = 0;
    EXPECT_EQ(PK_BODY_fix_blends(blk.body, nullptr, &n_blends, &blends, &fault, nullptr), PK_ERROR_no_errors);
    EXPECT_EQ(fault, PK_blend_fault_no_fault_c);
    return storetest::Take(n_blends, blends).size();
  };
  const auto unmarked = Records(blk.body);
  PK_PMARK_t before_marking = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &before_marking), PK_ERROR_no_errors);
  int n = 0;
  ASSERT_EQ(PK_EDGE_set_blend_constant(1, &blk.edges[0], 0.5, nullptr, &n, nullptr), PK_ERROR_no_errors);
  ASSERT_EQ(n, 1);
  // A second mark of the edge replaces the first: one attribute on it.
  ASSERT_EQ(PK_EDGE_set_blend_constant(1, &blk.edges[0], 1.0, nullptr, &n, nullptr), PK_ERROR_no_errors);
  // One attribute more than before any marking, although the edge was marked twice.
  EXPECT_EQ(S().Get<store::Edge>(blk.edges[0])->attribs.size(),
            std::get<store::Edge>(unmarked.at(blk.edges[0])).attribs.size() + 1);
  const auto marked = Records(blk.body);
  PK_PMARK_t after_marking = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &after_marking), PK_ERROR_no_errors);
  EXPECT_EQ(fix(), 1u);
  EXPECT_EQ(fix(), 0u);  // used up
  // Back to before the fix: the mark is there again and the fix can be made again.
  ASSERT_EQ(PK_PMARK_goto(after_marking, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_TRUE(Records(blk.body) == marked);
  EXPECT_EQ(fix(), 1u);
  // Back to before the marking: no mark, nothing to make, the body as it was.
  ASSERT_EQ(PK_PMARK_goto(before_marking, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  // This goes back past both the fix and the marking, so the mark's attribute must vanish from the
  // edge as well.
  EXPECT_TRUE(Records(blk.body) == unmarked);
  EXPECT_EQ(fix(), 0u);
  // A fix with no marks must not touch any record of the body.
  EXPECT_TRUE(Records(blk.body) == unmarked);
}

TEST_F(EulerTest, NegentTurnsABodyInsideOutAndBack) {
  struct Case {
    const char* name;
    Tag body;
  };
  const Block blk = MakeBlock();
  const auto hb = MakeHoledBlock();
  const auto sp = MakeSheetWithPoint();
  for (const Case& c : {Case{"block", blk.body}, Case{"holed block", hb.body}, Case{"sheet", sp.body}}) {
    SCOPED_TRACE(c.name);
    const auto before = Records(c.body);
    const long x = Characteristic(c.body);
    const Tag face = S().Get<store::Body>(c.body)->faces[0];
    // The flag is kept as a value, since the call turns it in the record itself.
    const bool was_positive = S().Get<store::Face>(face)->positive;
    int ifail = -1;
    NEGENT(&c.body, &ifail);
    ASSERT_EQ(ifail, 0);
    EXPECT_EQ(S().Get<store::Face>(face)->positive, !was_positive);
    // Turning the body round changes senses and the order within rings but no counts, so the same
    // characteristic is expected, while the strict walk shows that the fins still meet end to
    // start.
    EXPECT_EQ(Strict(c.body, x), "");
    EXPECT_TRUE(Consistent(c.body));
    NEGENT(&c.body, &ifail);
    ASSERT_EQ(ifail, 0);
    // Doing it twice must restore every record and not just an equivalent body, so no ring may
    // come back with another first fin.
    EXPECT_TRUE(Records(c.body) == before);
  }
  int ifail = -1;
  // Only the refusal of a single face is tested here: its tag is live but of the wrong kind, and
  // the answer comes through ifail.
  NEGENT(&blk.faces[0], &ifail);
  EXPECT_EQ(ifail, PK_ERROR_wrong_entity);
}

}  // namespace
}  // namespace kivu::pk
