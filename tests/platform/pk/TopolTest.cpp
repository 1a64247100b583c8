// Topology queries and the conventions they pin: list order, fin and face senses, loop types, ring
// edges without seams, apex and vertex loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk_delete.h"
#include "pk/api/pk_geom.h"
#include "pk/api/pk_session.h"
#include "pk/api/pk_topol.h"
#include "pk/store/Builder.h"
#include "pk/store/Store.h"

namespace kivu::pk::storetest {
namespace {

template <class F>
TagList List(F&& ask) {
  int n = -1;
  PK_ENTITY_t* tags = nullptr;
  EXPECT_EQ(ask(&n, &tags), PK_ERROR_no_errors);
  return Take(n, tags);
}

TagList FacesOf(Tag body) { return List([&](int* n, PK_ENTITY_t** t) { return PK_BODY_ask_faces(body, n, t); }); }
TagList LoopsOf(Tag face) { return List([&](int* n, PK_ENTITY_t** t) { return PK_FACE_ask_loops(face, n, t); }); }
TagList FinsOf(Tag loop) { return List([&](int* n, PK_ENTITY_t** t) { return PK_LOOP_ask_fins(loop, n, t); }); }
TagList EdgeFinsOf(Tag edge) { return List([&](int* n, PK_ENTITY_t** t) { return PK_EDGE_ask_fins(edge, n, t); }); }

Tag Ask(PK_ERROR_code_t (*f)(PK_ENTITY_t, PK_ENTITY_t*), Tag t) {
  PK_ENTITY_t out = -1;
  EXPECT_EQ(f(t, &out), PK_ERROR_no_errors);
  return out;
}

bool Positive(Tag fin) {
  PK_LOGICAL_t p = PK_LOGICAL_false;
  EXPECT_EQ(PK_FIN_is_positive(fin, &p), PK_ERROR_no_errors);
  return p == PK_LOGICAL_true;
}

PK_LOOP_type_t LoopType(Tag loop) {
  PK_LOOP_type_t t = 0;
  EXPECT_EQ(PK_LOOP_ask_type(loop, &t), PK_ERROR_no_errors);
  return t;
}

TEST(TopolBlock, CountsOrderAndNeighbours) {
  FreshSession();
  const Block blk = MakeBlock();
  EXPECT_EQ(FacesOf(blk.body), blk.faces);
  EXPECT_EQ(List([&](int* n, PK_ENTITY_t** t) { return PK_BODY_ask_edges(blk.body, n, t); }), blk.edges);
  EXPECT_EQ(List([&](int* n, PK_ENTITY_t** t) { return PK_BODY_ask_vertices(blk.body, n, t); }), blk.vertices);
  EXPECT_EQ(blk.edges.size(), 12u);
  EXPECT_EQ(Ask(PK_BODY_ask_first_face, blk.body), blk.faces.front());
  EXPECT_EQ(Ask(PK_BODY_ask_first_edge, blk.body), blk.edges.front());

  // Walking faces with next-in-body visits the body's list in order and ends with 0.
  TagList walked;
  for (Tag f = Ask(PK_BODY_ask_first_face, blk.body); f; f = Ask(PK_FACE_ask_next_in_body, f)) walked.push_back(f);
  EXPECT_EQ(walked, blk.faces);

  for (Tag face : blk.faces) {
    EXPECT_EQ(Ask(PK_FACE_ask_body, face), blk.body);
    const TagList loops = LoopsOf(face);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(Ask(PK_FACE_ask_first_loop, face), loops[0]);
    EXPECT_EQ(Ask(PK_LOOP_ask_next_in_face, loops[0]), 0);
    EXPECT_EQ(Ask(PK_LOOP_ask_face, loops[0]), face);
    const TagList fins = FinsOf(loops[0]);
    ASSERT_EQ(fins.size(), 4u);
    EXPECT_EQ(Ask(PK_LOOP_ask_first_fin, loops[0]), fins[0]);
    for (std::size_t i = 0; i < fins.size(); ++i) {
      EXPECT_EQ(Ask(PK_FIN_ask_next_in_loop, fins[i]), fins[(i + 1) % 4]);
      EXPECT_EQ(Ask(PK_FIN_ask_previous_in_loop, fins[i]), fins[(i + 3) % 4]);
      EXPECT_EQ(Ask(PK_FIN_ask_loop, fins[i]), loops[0]);
      // Consecutive fins meet: the end of one is the start of the next.
      PK_VERTEX_t here[2], next[2];
      ASSERT_EQ(PK_FIN_ask_vertices(fins[i], here), PK_ERROR_no_errors);
      ASSERT_EQ(PK_FIN_ask_vertices(fins[(i + 1) % 4], next), PK_ERROR_no_errors);
      EXPECT_EQ(here[1], next[0]);
    }
    int n = 0;
    ASSERT_EQ(PK_FACE_ask_edges(face, &n, nullptr), PK_ERROR_no_errors);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(LoopType(loops[0]), PK_LOOP_type_outer_c) << "face " << face;
  }

  // A manifold solid: every edge has two fins of opposite sense in two different faces, the '+'
  // fin first, and its ends are the ends of its '+' fin.
  for (Tag edge : blk.edges) {
    const TagList fins = EdgeFinsOf(edge);
    ASSERT_EQ(fins.size(), 2u);
    EXPECT_TRUE(Positive(fins[0]));
    EXPECT_FALSE(Positive(fins[1]));
    EXPECT_EQ(Ask(PK_EDGE_ask_first_fin, edge), fins[0]);
    EXPECT_EQ(Ask(PK_FIN_ask_next_of_edge, fins[0]), fins[1]);
    EXPECT_EQ(Ask(PK_FIN_ask_next_of_edge, fins[1]), fins[0]);
    EXPECT_EQ(Ask(PK_FIN_ask_edge, fins[0]), edge);
    const TagList faces = List([&](int* n, PK_ENTITY_t** t) { return PK_EDGE_ask_faces(edge, n, t); });
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_NE(faces[0], faces[1]);
    EXPECT_EQ(Ask(PK_FIN_ask_face, fins[0]), faces[0]);
    PK_VERTEX_t ends[2], fin_ends[2];
    ASSERT_EQ(PK_EDGE_ask_vertices(edge, ends), PK_ERROR_no_errors);
    ASSERT_EQ(PK_FIN_ask_vertices(fins[0], fin_ends), PK_ERROR_no_errors);
    EXPECT_EQ(ends[0], fin_ends[0]);
    EXPECT_EQ(ends[1], fin_ends[1]);
    PK_EDGE_type_t type{};
    ASSERT_EQ(PK_EDGE_ask_type(edge, &type), PK_ERROR_no_errors);
    EXPECT_EQ(type.vertex_type, PK_EDGE_type_open_c);
    EXPECT_EQ(type.fins_type, PK_EDGE_type_normal_c);
  }
}

TEST(TopolBlock, VertexEdgesGoRoundTheVertexWithTheirSenses) {
  FreshSession();
  const Block blk = MakeBlock();
  for (Tag v : blk.vertices) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    PK_LOGICAL_t* senses = nullptr;
    ASSERT_EQ(PK_VERTEX_ask_oriented_edges(v, &n, &edges, &senses), PK_ERROR_no_errors);
    ASSERT_EQ(n, 3);
    std::set<Tag> faces_between;
    for (int i = 0; i < n; ++i) {
      PK_VERTEX_t ends[2];
      ASSERT_EQ(PK_EDGE_ask_vertices(edges[i], ends), PK_ERROR_no_errors);
      EXPECT_EQ(ends[senses[i] ? 0 : 1], v) << "a leaving edge starts at the vertex";
      // Consecutive edges round a corner of a block share a face.
      const TagList fa = List([&](int* k, PK_ENTITY_t** t) { return PK_EDGE_ask_faces(edges[i], k, t); });
      const TagList fb = List([&](int* k, PK_ENTITY_t** t) { return PK_EDGE_ask_faces(edges[(i + 1) % n], k, t); });
      int shared = 0;
      for (Tag f : fa) shared += static_cast<int>(std::count(fb.begin(), fb.end(), f));
      EXPECT_EQ(shared, 1);
    }
    PK_MEMORY_free(edges);
    PK_MEMORY_free(senses);
    // Senses are optional.
    ASSERT_EQ(PK_VERTEX_ask_oriented_edges(v, &n, &edges, nullptr), PK_ERROR_no_errors);
    PK_MEMORY_free(edges);
    double precision = 0;
    ASSERT_EQ(PK_VERTEX_ask_precision(v, &precision), PK_ERROR_no_errors);
    EXPECT_DOUBLE_EQ(precision, 1e-8);
  }
}

// Asked again and again about one body, the vertex edges come from an index of the body's edges;
// an edit between two asks must show in the next answer, whichever vertex it reaches.
TEST(TopolBlock, VertexEdgesFollowAnEditBetweenAsks) {
  FreshSession();
  const Block blk = MakeBlock();
  auto edges_at = [](Tag v) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    PK_LOGICAL_t* senses = nullptr;
    EXPECT_EQ(PK_VERTEX_ask_oriented_edges(v, &n, &edges, &senses), PK_ERROR_no_errors);
    std::vector<std::pair<Tag, bool>> out;
    for (int i = 0; i < n; ++i) out.emplace_back(edges[i], senses[i] == PK_LOGICAL_true);
    PK_MEMORY_free(edges);
    PK_MEMORY_free(senses);
    return out;
  };
  std::map<Tag, std::vector<std::pair<Tag, bool>>> first;
  for (int round = 0; round < 3; ++round)
    for (Tag v : blk.vertices) {
      const auto now = edges_at(v);
      if (round == 0) first[v] = now;
      EXPECT_EQ(now, first[v]) << "the same answer while nothing changes";
    }
  // Split edge 0 (from corner 0 to corner 2) at its middle: corner 2 now meets the new edge instead.
  const Tag split = blk.edges[0];
  PK_VERTEX_t ends[2];
  ASSERT_EQ(PK_EDGE_ask_vertices(split, ends), PK_ERROR_no_errors);
  PK_POINT_sf_t sf;
  sf.position = {{0, 10, 0}};
  PK_POINT_t point = 0;
  ASSERT_EQ(PK_POINT_create(&sf, &point), PK_ERROR_no_errors);
  PK_VERTEX_t middle = 0;
  PK_EDGE_t added = 0;
  ASSERT_EQ(PK_EDGE_imprint_point(split, point, &middle, &added), PK_ERROR_no_errors);
  for (Tag v : blk.vertices) {
    const auto now = edges_at(v);
    const bool had = std::any_of(now.begin(), now.end(), [&](const auto& u) { return u.first == split; });
    const bool has_added = std::any_of(now.begin(), now.end(), [&](const auto& u) { return u.first == added; });
    EXPECT_EQ(now.size(), 3u);
    if (v == ends[0]) EXPECT_TRUE(had && !has_added);
    else if (v == ends[1]) EXPECT_TRUE(!had && has_added) << "the far corner meets the new edge";
    else EXPECT_EQ(now, first[v]);
  }
  const auto at_middle = edges_at(middle);
  ASSERT_EQ(at_middle.size(), 2u);
  EXPECT_EQ(at_middle, edges_at(middle));
}

TEST(TopolHole, RingEdgesWithoutSeamsAndLoopTypes) {
  FreshSession();
  const HoledBlock hb = MakeHoledBlock();
  // The hole face: two loops of one fin each, on ring edges; nothing else (no seam edge).
  const TagList hole_loops = LoopsOf(hb.hole);
  ASSERT_EQ(hole_loops, (TagList{hb.hole_top_loop, hb.hole_bottom_loop}));
  int n = 0;
  ASSERT_EQ(PK_FACE_ask_edges(hb.hole, &n, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(n, 2);
  for (Tag ring : {hb.top_ring, hb.bottom_ring}) {
    PK_EDGE_type_t type{};
    ASSERT_EQ(PK_EDGE_ask_type(ring, &type), PK_ERROR_no_errors);
    EXPECT_EQ(type.vertex_type, PK_EDGE_type_ring_c);
    PK_VERTEX_t ends[2] = {-1, -1};
    ASSERT_EQ(PK_EDGE_ask_vertices(ring, ends), PK_ERROR_no_errors);
    EXPECT_EQ(ends[0], 0);
    EXPECT_EQ(ends[1], 0);
    const TagList fins = EdgeFinsOf(ring);
    ASSERT_EQ(fins.size(), 2u);
    EXPECT_NE(Positive(fins[0]), Positive(fins[1]));
  }
  for (Tag loop : hole_loops) {
    const TagList fins = FinsOf(loop);
    ASSERT_EQ(fins.size(), 1u);
    EXPECT_EQ(Ask(PK_FIN_ask_next_in_loop, fins[0]), fins[0]);
    EXPECT_EQ(Ask(PK_FIN_ask_previous_in_loop, fins[0]), fins[0]);
  }
  // Loop types from the geometry: on the planes the hole loop is a hole whatever its place in the
  // face's list and whatever the face's sense against its plane; on the cylinder both loops wind.
  const struct {
    Tag loop;
    PK_LOOP_type_t type;
  } cases[] = {
      {hb.top_outer, PK_LOOP_type_outer_c},     {hb.top_inner, PK_LOOP_type_inner_c},
      {hb.bottom_outer, PK_LOOP_type_outer_c},  {hb.bottom_inner, PK_LOOP_type_inner_c},
      {hb.hole_top_loop, PK_LOOP_type_winding_c}, {hb.hole_bottom_loop, PK_LOOP_type_winding_c},
  };
  for (const auto& c : cases) EXPECT_EQ(LoopType(c.loop), c.type) << "loop " << c.loop;
  EXPECT_EQ(LoopsOf(hb.bottom).front(), hb.bottom_inner);
  // The hole face's two neighbours across its ring edges are the top and the bottom.
  const TagList across = List([&](int* k, PK_ENTITY_t** t) { return PK_EDGE_ask_faces(hb.top_ring, k, t); });
  EXPECT_EQ(std::set<Tag>(across.begin(), across.end()), (std::set<Tag>{hb.top, hb.hole}));
}

TEST(TopolCone, ApexLoopIsOneFinOnAnEdgeWithoutCurve) {
  FreshSession();
  const Cone cn = MakeCone();
  EXPECT_EQ(LoopsOf(cn.side), (TagList{cn.side_rim_loop, cn.apex_loop}));
  const TagList fins = FinsOf(cn.apex_loop);
  ASSERT_EQ(fins.size(), 1u);
  EXPECT_EQ(Ask(PK_FIN_ask_edge, fins[0]), cn.apex_edge);
  EXPECT_EQ(Ask(PK_FIN_ask_next_in_loop, fins[0]), fins[0]);
  // Its partner round the edge is itself: the edge has one fin.
  EXPECT_EQ(Ask(PK_FIN_ask_next_of_edge, fins[0]), fins[0]);
  PK_EDGE_type_t type{};
  ASSERT_EQ(PK_EDGE_ask_type(cn.apex_edge, &type), PK_ERROR_no_errors);
  EXPECT_EQ(type.vertex_type, PK_EDGE_type_closed_c);
  EXPECT_EQ(type.fins_type, PK_EDGE_type_laminar_c);
  PK_VERTEX_t ends[2];
  ASSERT_EQ(PK_EDGE_ask_vertices(cn.apex_edge, ends), PK_ERROR_no_errors);
  EXPECT_EQ(ends[0], cn.apex);
  EXPECT_EQ(ends[1], cn.apex);
  EXPECT_EQ(store::TheSession().Get<store::Edge>(cn.apex_edge)->curve, 0);

  EXPECT_EQ(LoopType(cn.side_rim_loop), PK_LOOP_type_winding_c);
  EXPECT_EQ(LoopType(cn.apex_loop), PK_LOOP_type_inner_sing_c);
  EXPECT_EQ(LoopType(cn.base_loop), PK_LOOP_type_outer_c);
  // A closed edge appears twice at its vertex: leaving and arriving.
  int n = 0;
  PK_EDGE_t* edges = nullptr;
  PK_LOGICAL_t* senses = nullptr;
  ASSERT_EQ(PK_VERTEX_ask_oriented_edges(cn.apex, &n, &edges, &senses), PK_ERROR_no_errors);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(edges[0], cn.apex_edge);
  EXPECT_EQ(edges[1], cn.apex_edge);
  EXPECT_NE(senses[0], senses[1]);
  PK_MEMORY_free(edges);
  PK_MEMORY_free(senses);
}

// A face running into a cone's apex or a sphere's pole through an ordinary vertex (a sector cut
// out of the surface, as the two halves of a drill point are) has one loop, and it is outer: the
// collapsed side of the parameter box belongs to the loop, wherever the sector lies on the surface
// and whatever parameter the point on the collapsed side is given.
TEST(TopolCone, SectorLoopThroughTheApexIsOuter) {
  const double pi = 3.14159265358979323846;
  const struct {
    const char* name;
    bool sphere;
    double u0, u1;
  } cases[] = {
      {"cone upper half", false, 0.0, pi},          {"cone lower half", false, pi, 2 * pi},
      {"cone half across the seam", false, -0.5 * pi, 0.5 * pi},
      {"cone quarter", false, 0.5 * pi, pi},        {"cone three quarters", false, 0.5, 0.5 + 1.5 * pi},
      {"sphere cap half", true, 0.0, pi},           {"sphere cap half across the seam", true, -1.0, pi - 1.0},
      {"sphere cap quarter", true, pi, 1.5 * pi},
  };
  for (bool nurbs : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " on a B-surface" : ""));
      FreshSession();
      const PK_BODY_t sheet =
          c.sphere ? occttest::SphereCapSheet(c.u0, c.u1, nurbs) : occttest::ConeSectorSheet(c.u0, c.u1, nurbs);
      ASSERT_NE(sheet, 0);
      const TagList faces = FacesOf(sheet);
      ASSERT_EQ(faces.size(), 1u);
      const TagList loops = LoopsOf(faces[0]);
      ASSERT_EQ(loops.size(), 1u);
      EXPECT_EQ(LoopType(loops[0]), PK_LOOP_type_outer_c);
    }
}

TEST(TopolVertexLoop, IsolatedLoopHasNoFinsAndReportsItsVertex) {
  FreshSession();
  const SheetWithPoint sp = MakeSheetWithPoint();
  EXPECT_EQ(LoopsOf(sp.face), (TagList{sp.outer, sp.point_loop}));
  EXPECT_TRUE(FinsOf(sp.point_loop).empty());
  EXPECT_EQ(Ask(PK_LOOP_ask_first_fin, sp.point_loop), 0);
  EXPECT_EQ(LoopType(sp.point_loop), PK_LOOP_type_vertex_c);
  EXPECT_EQ(LoopType(sp.outer), PK_LOOP_type_outer_c);
  EXPECT_EQ(List([&](int* n, PK_ENTITY_t** t) { return PK_LOOP_ask_vertices(sp.point_loop, n, t); }),
            TagList{sp.point_vertex});
  // The face's edges are those of its outer loop only; a vertex meeting no edge has none.
  int n = -1;
  ASSERT_EQ(PK_FACE_ask_edges(sp.face, &n, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(n, 4);
  ASSERT_EQ(PK_VERTEX_ask_oriented_edges(sp.point_vertex, &n, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(n, 0);
  // A sheet: the edges of its boundary have one fin each.
  PK_BODY_type_t type = 0;
  ASSERT_EQ(PK_BODY_ask_type(sp.body, &type), PK_ERROR_no_errors);
  EXPECT_EQ(type, PK_BODY_type_sheet_c);
  for (Tag e : List([&](int* k, PK_ENTITY_t** t) { return PK_FACE_ask_edges(sp.face, k, t); })) {
    const TagList fins = EdgeFinsOf(e);
    ASSERT_EQ(fins.size(), 1u);
    EXPECT_EQ(Ask(PK_FIN_ask_next_of_edge, fins[0]), fins[0]);
  }
}

TEST(TopolBodyType, SolidSheetAndEmpty) {
  FreshSession();
  PK_BODY_type_t type = 0;
  ASSERT_EQ(PK_BODY_ask_type(MakeBlock().body, &type), PK_ERROR_no_errors);
  EXPECT_EQ(type, PK_BODY_type_solid_c);
  store::Builder b;
  const Tag empty = b.Body(store::BodyType::Solid);
  ASSERT_EQ(PK_BODY_ask_type(empty, &type), PK_ERROR_no_errors);
  EXPECT_EQ(type, PK_BODY_type_empty_c);
  int n = -1;
  PK_FACE_t first = -1;
  ASSERT_EQ(PK_BODY_ask_faces(empty, &n, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(PK_BODY_ask_first_face(empty, &first), PK_ERROR_no_errors);
  EXPECT_EQ(first, 0);
  PK_FACE_t* none = reinterpret_cast<PK_FACE_t*>(1);
  ASSERT_EQ(PK_BODY_ask_faces(empty, &n, &none), PK_ERROR_no_errors);
  EXPECT_EQ(none, nullptr);  // no array for an empty answer
}

}  // namespace
}  // namespace kivu::pk::storetest
