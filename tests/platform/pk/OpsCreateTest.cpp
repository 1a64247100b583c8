// Bodies made from geometry and from faces: solid primitives, wire bodies, sheets from faces and from
// surfaces. Every body made must be sound in the store (records fit together) and geometrically
// consistent (vertices on their curves, curves on their surfaces, loops oriented), and have the
// topology the store's conventions ask for (ring edges, no seams).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_consistency.h"
#include "pk/api/pk_ops.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace {

using storetest::FreshSession;
using storetest::Take;
using store::Tag;
using store::TagList;

constexpr double kPi = 3.14159265358979323846;

// A right-handed frame at the given origin, its axis along z and its reference direction along x.
// The two directions are perpendicular unit vectors, as the creation calls need; the test of bad
// frames spoils one of them on purpose.
PK_AXIS2_sf_t Frame(double ox = 0, double oy = 0, double oz = 0) {
  PK_AXIS2_sf_t f;
  f.location = {{ox, oy, oz}};
  f.axis = {{0, 0, 1}};
  f.ref_direction = {{1, 0, 0}};
  return f;
}

// The order of the fields matters: the tables of cases fill them by position, so {6, 12, 8} means
// six faces, twelve edges and eight vertices.
struct Counts {
  int faces, edges, vertices;
};

Counts CountsOf(PK_BODY_t body) {
  Counts c{};
  // A null array asks for the count alone, so there is nothing to free.
  EXPECT_EQ(PK_BODY_ask_faces(body, &c.faces, nullptr), 0);
  EXPECT_EQ(PK_BODY_ask_edges(body, &c.edges, nullptr), 0);
  EXPECT_EQ(PK_BODY_ask_vertices(body, &c.vertices, nullptr), 0);
  return c;
}

// The store's structure check and the geometric consistency check, as one message ("" when sound).
std::string Soundness(PK_BODY_t body) {
  // The records are checked first, because the geometric check walks through them to reach curves
  // and surfaces. Only the first geometric fault goes into the message, which is enough to make a
  // comparison with "" fail readably.
  const std::string structure = store::CheckBodyStructure(store::TheSession(), body);
  if (!structure.empty()) return structure;
  ConsistencyOptions opt;
  ConsistencyReport rep;
  if (CheckBodyConsistency(body, opt, &rep) != 0) return "the consistency check failed to run";
  if (!rep.ok()) return std::string(CheckStateName(rep.faults[0].state)) + ": " + rep.faults[0].message;
  return "";
}

int BodyType(PK_BODY_t body) {
  PK_BODY_type_t t = 0;
  EXPECT_EQ(PK_BODY_ask_type(body, &t), 0);
  return t;
}

class OpsCreate : public ::testing::Test {
 protected:
  // Each test starts with an empty session. The count of parts after refused calls relies on this,
  // since a body left by an earlier test would be counted too.
  void SetUp() override { FreshSession(); }
};

TEST_F(OpsCreate, PrimitivesAreSoundSolidsWithTheKernelsTopology) {
  struct Case {
    const char* name;
    std::function<PK_ERROR_code_t(PK_BODY_t*)> make;
    Counts counts;
  };
  const PK_AXIS2_sf_t f = Frame(1, 2, 3);
  // The counts follow from ring edges without seams. A cylinder has its side and two discs,
  // bounded by two closed circles that need no vertex; a sphere is one face with no boundary at
  // all.
  const Case cases[] = {
      {"block", [&](PK_BODY_t* b) { return PK_BODY_create_solid_block(2, 3, 4, &f, b); }, {6, 12, 8}},
      {"cylinder", [&](PK_BODY_t* b) { return PK_BODY_create_solid_cyl(1.5, 4, &f, b); }, {3, 2, 0}},
      {"sphere", [&](PK_BODY_t* b) { return PK_BODY_create_solid_sphere(2, &f, b); }, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PK_BODY_t body = 0;
    ASSERT_EQ(c.make(&body), 0);
    EXPECT_EQ(BodyType(body), PK_BODY_type_solid_c);
    const Counts n = CountsOf(body);
    EXPECT_EQ(n.faces, c.counts.faces);
    EXPECT_EQ(n.edges, c.counts.edges);
    EXPECT_EQ(n.vertices, c.counts.vertices);
    EXPECT_EQ(Soundness(body), "");
  }
}

TEST_F(OpsCreate, CylinderBoundsItsSideWithTwoRingLoops) {
  const PK_AXIS2_sf_t f = Frame();
  PK_BODY_t body = 0;
  ASSERT_EQ(PK_BODY_create_solid_cyl(1, 2, &f, &body), 0);
  int n = 0;
  PK_FACE_t* faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
  const TagList fl = Take(n, faces);
  // Counted over all three faces, not per face. There are four loops in all, two on the side and
  // one on each disc, and just two of them may be winding: those that run round the cylinder's
  // period.
  int winding = 0;
  for (Tag face : fl) {
    PK_SURF_t s = 0;
    ASSERT_EQ(PK_FACE_ask_surf(face, &s), 0);
    PK_CLASS_t cls = 0;
    ASSERT_EQ(PK_ENTITY_ask_class(s, &cls), 0);
    int nl = 0;
    PK_LOOP_t* loops = nullptr;
    ASSERT_EQ(PK_FACE_ask_loops(face, &nl, &loops), 0);
    const TagList ll = Take(nl, loops);
    EXPECT_EQ(nl, cls == PK_CLASS_cyl ? 2 : 1);
    for (Tag l : ll) {
      PK_LOOP_type_t t = 0;
      ASSERT_EQ(PK_LOOP_ask_type(l, &t), 0);
      if (t == PK_LOOP_type_winding_c) ++winding;
    }
  }
  EXPECT_EQ(winding, 2);
}

TEST_F(OpsCreate, PrimitivesRefuseBadSizesAndFrames) {
  // The frame is not const because its reference direction is overwritten further down; the
  // refusals before that point must come from the sizes or the null pointer alone.
  PK_AXIS2_sf_t f = Frame();
  PK_BODY_t body = 0;
  EXPECT_EQ(PK_BODY_create_solid_cyl(0.0, 1, &f, &body), PK_ERROR_bad_value);
  EXPECT_EQ(PK_BODY_create_solid_block(1, -1, 1, &f, &body), PK_ERROR_bad_value);
  // NaN compares false with everything, so a plain "size <= 0" test would let it through; this
  // case asks for its refusal separately.
  EXPECT_EQ(PK_BODY_create_solid_sphere(std::nan(""), &f, &body), PK_ERROR_bad_value);
  EXPECT_EQ(PK_BODY_create_solid_cyl(1, 1, nullptr, &body), PK_ERROR_null_arg_address);
  // With the reference direction parallel to the axis, no x direction perpendicular to the axis
  // can be derived from it.
  f.ref_direction = f.axis;  // no frame
  EXPECT_EQ(PK_BODY_create_solid_cyl(1, 1, &f, &body), PK_ERROR_bad_value);
  // The one variable served every refused call, so its still being 0 shows that none of them wrote
  // a tag.
  EXPECT_EQ(body, 0);
  // Starting at -1 shows that the call really wrote the 0. No refused call may leave a half-made
  // body in the session.
  int parts = -1;
  ASSERT_EQ(PK_SESSION_ask_parts(&parts, nullptr), 0);
  EXPECT_EQ(parts, 0);
}

// The axis is passed as the plain difference of the points, not normalised. The line's parameter
// is still a length from the first point, so the callers' spans are distances: (0,0) to (3,4) is
// Span(0, 5).
PK_CURVE_t Line(double x0, double y0, double x1, double y1) {
  PK_LINE_sf_t sf;
  sf.basis_set.location = {{x0, y0, 0}};
  sf.basis_set.axis = {{x1 - x0, y1 - y0, 0}};
  PK_LINE_t l = 0;
  EXPECT_EQ(PK_LINE_create(&sf, &l), 0);
  return l;
}

PK_INTERVAL_t Span(double a, double b) { return PK_INTERVAL_t{{a, b}}; }

// The parameter is the angle in radians from the x direction, whatever the radius, so a full
// circle is Span(0, 2 * kPi).
PK_CURVE_t Circle(double r) {
  PK_CIRCLE_sf_t sf;
  sf.basis_set.location = {{0, 0, 0}};
  sf.basis_set.axis = {{0, 0, 1}};
  sf.basis_set.ref_direction = {{1, 0, 0}};
  sf.radius = r;
  PK_CIRCLE_t c = 0;
  EXPECT_EQ(PK_CIRCLE_create(&sf, &c), 0);
  return c;
}

TEST_F(OpsCreate, WireOfOneCurveIsAnOpenEdgeOrARingEdge) {
  PK_BODY_t open = 0, ring = 0;
  ASSERT_EQ(PK_CURVE_make_wire_body(Line(0, 0, 3, 4), Span(0, 5), &open), 0);
  // The span covers exactly one period, so the curve closes on itself and the edge becomes a ring
  // with no vertex, while the open line gets a vertex at each end.
  ASSERT_EQ(PK_CURVE_make_wire_body(Circle(2), Span(0, 2 * kPi), &ring), 0);
  for (PK_BODY_t b : {open, ring}) {
    EXPECT_EQ(BodyType(b), PK_BODY_type_wire_c);
    EXPECT_EQ(Soundness(b), "");
  }
  EXPECT_EQ(CountsOf(open).vertices, 2);
  EXPECT_EQ(CountsOf(ring).vertices, 0);
  EXPECT_EQ(CountsOf(ring).edges, 1);

  PK_BODY_t body = 0;
  // The three refusals are an interval of no length, a span of 7 that exceeds the circle's period
  // of about 6.283, and a tag of 0 in place of a curve.
  EXPECT_EQ(PK_CURVE_make_wire_body(Line(0, 0, 1, 0), Span(2, 2), &body), PK_ERROR_bad_value);
  EXPECT_EQ(PK_CURVE_make_wire_body(Circle(1), Span(0, 7), &body), PK_ERROR_bad_value);
  EXPECT_EQ(PK_CURVE_make_wire_body(0, Span(0, 1), &body), PK_ERROR_not_an_entity);
  EXPECT_EQ(body, 0);
}

TEST_F(OpsCreate, WireOfCurvesJoinsEndsAndHandsOutItsEdges) {
  // A triangle (0,0) (4,0) (0,3): three lines meeting end to end.
  const PK_CURVE_t curves[3] = {Line(0, 0, 4, 0), Line(4, 0, 0, 3), Line(0, 3, 0, 0)};
  // Each span is the length of its side, the second being sqrt(4*4 + 3*3) = 5. Each line thus ends
  // where the next begins, and the six ends merge into three vertices.
  const PK_INTERVAL_t bounds[3] = {Span(0, 4), Span(0, 5), Span(0, 3)};
  PK_CURVE_make_wire_body_o_t o;
  PK_CURVE_make_wire_body_o_m(o);
  o.want_edges = PK_LOGICAL_true;
  PK_BODY_t body = 0;
  int n = 0;
  PK_EDGE_t* edges = nullptr;
  int* index = nullptr;
  ASSERT_EQ(PK_CURVE_make_wire_body_2(3, curves, bounds, &o, &body, &n, &edges, &index), 0);
  ASSERT_EQ(n, 3);
  // The index array runs parallel to the edges and gives for each the position of its curve in the
  // input, here in the same order.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(index[i], i);
  // Both arrays belong to the caller and are freed one by one.
  PK_MEMORY_free(edges);
  PK_MEMORY_free(index);
  EXPECT_EQ(CountsOf(body).vertices, 3);
  EXPECT_EQ(Soundness(body), "");

  // Without edges asked for, the arrays come back null.
  o.want_edges = PK_LOGICAL_false;
  // The pointer is set to something that is not null, so the check for null below proves that the
  // call cleared it. It is never followed.
  edges = reinterpret_cast<PK_EDGE_t*>(&n);
  ASSERT_EQ(PK_CURVE_make_wire_body_2(3, curves, bounds, &o, &body, &n, &edges, &index), 0);
  EXPECT_EQ(edges, nullptr);
  EXPECT_EQ(n, 0);
}

TEST_F(OpsCreate, WireOptionsRefuseBranchesGapsAndCrossings) {
  PK_CURVE_make_wire_body_o_t o;
  // One options record serves the whole test and its switches carry over: general wires stay
  // allowed in all the cases after the star.
  PK_CURVE_make_wire_body_o_m(o);
  PK_BODY_t body = 0;
  // Three edges at the origin.
  const PK_CURVE_t star[3] = {Line(0, 0, 1, 0), Line(0, 0, 0, 1), Line(0, 0, -1, 0)};
  const PK_INTERVAL_t unit[3] = {Span(0, 1), Span(0, 1), Span(0, 1)};
  // Three edges at one vertex are a branch, which is refused until general wires are allowed.
  EXPECT_EQ(PK_CURVE_make_wire_body_2(3, star, unit, &o, &body, nullptr, nullptr, nullptr), PK_ERROR_operation_failed);
  o.allow_general = PK_LOGICAL_true;
  EXPECT_EQ(PK_CURVE_make_wire_body_2(3, star, unit, &o, &body, nullptr, nullptr, nullptr), 0);
  // The shared origin and the three far ends.
  EXPECT_EQ(CountsOf(body).vertices, 4);

  // Two separate segments: one wire only when disjoint pieces are allowed.
  const PK_CURVE_t apart[2] = {Line(0, 0, 1, 0), Line(0, 5, 1, 5)};
  o.allow_disjoint = PK_LOGICAL_false;
  EXPECT_EQ(PK_CURVE_make_wire_body_2(2, apart, unit, &o, &body, nullptr, nullptr, nullptr), PK_ERROR_operation_failed);
  o.allow_disjoint = PK_LOGICAL_true;
  EXPECT_EQ(PK_CURVE_make_wire_body_2(2, apart, unit, &o, &body, nullptr, nullptr, nullptr), 0);

  // Two segments crossing in their middles: refused when checked.
  const PK_CURVE_t cross[2] = {Line(-1, 0, 1, 0), Line(0, -1, 0, 1)};
  // Each line starts one unit before the origin and runs for two, so they cross at parameter 1 of
  // both, away from any end where they could share a vertex.
  const PK_INTERVAL_t two[2] = {Span(0, 2), Span(0, 2)};
  o.check = PK_LOGICAL_true;
  EXPECT_EQ(PK_CURVE_make_wire_body_2(2, cross, two, &o, &body, nullptr, nullptr, nullptr), PK_ERROR_operation_failed);
  // The same input is accepted with the check off, so a caller who skips it has to know that the
  // curves do not cross.
  o.check = PK_LOGICAL_false;
  EXPECT_EQ(PK_CURVE_make_wire_body_2(2, cross, two, &o, &body, nullptr, nullptr, nullptr), 0);

  // This comes last because a bad version spoils the record for any later call. The same curves
  // and options passed just before, so the version alone causes the error.
  o.o_t_version = 99;
  EXPECT_EQ(PK_CURVE_make_wire_body_2(2, cross, two, &o, &body, nullptr, nullptr, nullptr), PK_ERROR_bad_option_data);
}

TEST_F(OpsCreate, WireFromEdgesCopiesTheEdgesAndTracksThem) {
  const storetest::Block block = storetest::MakeBlock(1, 2, 3);
  // The four edges of the bottom face, in its loop.
  int n = 0;
  PK_EDGE_t* edges = nullptr;
  ASSERT_EQ(PK_FACE_ask_edges(block.faces[0], &n, &edges), 0);
  const TagList el = Take(n, edges);
  ASSERT_EQ(n, 4);
  PK_EDGE_make_wire_body_o_t o;
  PK_EDGE_make_wire_body_o_m(o);
  PK_BODY_t wire = 0;
  PK_TOPOL_track_r_t track{};
  ASSERT_EQ(PK_EDGE_make_wire_body(4, el.data(), &o, &wire, &track), 0);
  EXPECT_EQ(CountsOf(wire).edges, 4);
  EXPECT_EQ(CountsOf(wire).vertices, 4);
  EXPECT_EQ(Soundness(wire), "");
  ASSERT_EQ(track.n_track_records, 4);
  // One record per edge, in the order of the input: the original is the edge passed in and the
  // product is its copy, which must belong to the new wire and not to the block.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(track.track_records[i].track, PK_TOPOL_track_copy_c);
    EXPECT_EQ(track.track_records[i].original_topols[0], el[i]);
    PK_BODY_t owner = 0;
    ASSERT_EQ(PK_EDGE_ask_body(track.track_records[i].product_topols[0], &owner), 0);
    EXPECT_EQ(owner, wire);
  }
  // This frees the arrays inside the record, not the record itself, which lives on the stack, and
  // sets its pointer to null.
  PK_TOPOL_track_r_f(&track);
  EXPECT_EQ(track.track_records, nullptr);
  EXPECT_EQ(Soundness(block.body), "");  // the original is untouched
}

TEST_F(OpsCreate, SheetFromAFaceKeepsItsLoopsAndAttributes) {
  const storetest::HoledBlock hb = storetest::MakeHoledBlock();
  // A name attribute on the top face and on its ring edge.
  PK_ATTRIB_field_t field = PK_ATTRIB_field_string_c;
  // The definition lists both classes as owners because it is put on a face and on an edge below.
  PK_CLASS_t owners[2] = {PK_CLASS_face, PK_CLASS_edge};
  PK_ATTDEF_sf_t sf{};
  sf.name = "TEST_NAME";
  sf.attdef_class = PK_ATTDEF_class_06_c;
  sf.n_owner_types = 2;
  sf.owner_types = owners;
  sf.n_fields = 1;
  sf.field_types = &field;
  PK_ATTDEF_t def = 0;
  ASSERT_EQ(PK_ATTDEF_create(&sf, &def), 0);
  for (Tag owner : {hb.top, hb.top_ring}) {
    PK_ATTRIB_t a = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(owner, def, &a), 0);
    ASSERT_EQ(PK_ATTRIB_set_string(a, 0, owner == hb.top ? "top" : "ring"), 0);
  }
  const Counts before = CountsOf(hb.body);

  PK_BODY_t sheet = 0;
  ASSERT_EQ(PK_FACE_make_sheet_body(1, &hb.top, &sheet), 0);
  EXPECT_EQ(BodyType(sheet), PK_BODY_type_sheet_c);
  const Counts c = CountsOf(sheet);
  EXPECT_EQ(c.faces, 1);
  // Four sides and the ring of the hole make five edges, but only the sides have vertices, hence
  // four.
  EXPECT_EQ(c.edges, 5);
  EXPECT_EQ(c.vertices, 4);
  EXPECT_EQ(Soundness(sheet), "");
  PK_FACE_t face = 0;
  ASSERT_EQ(PK_BODY_ask_first_face(sheet, &face), 0);
  int nl = 0;
  ASSERT_EQ(PK_FACE_ask_loops(face, &nl, nullptr), 0);
  // The outer boundary and the hole's ring each keep their own loop.
  EXPECT_EQ(nl, 2);

  // The copies carry the texts: the face's and the ring edge's.
  int n = 0;
  PK_ENTITY_t* carriers = nullptr;
  ASSERT_EQ(PK_TOPOL_ask_entities_by_attdef(sheet, def, &n, &carriers), 0);
  const TagList cl = Take(n, carriers);
  ASSERT_EQ(n, 2);
  std::vector<std::string> texts;
  for (Tag t : cl) {
    PK_ATTRIB_t a = 0;
    PK_LOGICAL_t found = PK_LOGICAL_false;
    ASSERT_EQ(PK_ENTITY_ask_first_attrib(t, def, &found, &a), 0);
    char* s = nullptr;
    ASSERT_EQ(PK_ATTRIB_ask_string(a, 0, &s), 0);
    texts.emplace_back(s);
    PK_MEMORY_free(s);
  }
  // The order is part of the expectation: the face carrying "top" comes before the edge carrying
  // "ring".
  EXPECT_EQ(texts, (std::vector<std::string>{"top", "ring"}));
  // The face itself is unchanged.
  const Counts after = CountsOf(hb.body);
  EXPECT_EQ(after.faces, before.faces);
  EXPECT_EQ(Soundness(hb.body), "");
}

TEST_F(OpsCreate, SheetFromFacesSharesTheirCommonEdgesAndRefusesMixedBodies) {
  const storetest::Block a = storetest::MakeBlock();
  const storetest::Block b = storetest::MakeBlock();
  const PK_FACE_t two[2] = {a.faces[0], a.faces[2]};  // bottom and front meet along one edge
  PK_BODY_t sheet = 0;
  ASSERT_EQ(PK_FACE_make_sheet_body(2, two, &sheet), 0);
  // Two faces of four edges each, less the common edge counted once: 4 + 4 - 1 = 7. Eight would
  // mean that the faces were copied apart.
  EXPECT_EQ(CountsOf(sheet).edges, 7);
  EXPECT_EQ(Soundness(sheet), "");
  const PK_FACE_t mixed[2] = {a.faces[0], b.faces[1]};
  EXPECT_EQ(PK_FACE_make_sheet_body(2, mixed, &sheet), PK_ERROR_not_in_same_body);
  const PK_FACE_t twice[2] = {a.faces[0], a.faces[0]};
  EXPECT_EQ(PK_FACE_make_sheet_body(2, twice, &sheet), PK_ERROR_duplicate_tags);
}

// Puts a surface straight into the store, without the creation calls of the interface. A kind
// other than the four named is classed as a torus, so pass only those four or a torus.
PK_SURF_t MakeSurface(std::shared_ptr<const geom::Surface> s) {
  store::Builder b;
  // The class is worked out in a statement of its own because the pointer is moved away in the
  // return.
  const PK_CLASS_t cls = s->Kind() == geom::SurfaceKind::Plane      ? PK_CLASS_plane
                         : s->Kind() == geom::SurfaceKind::Cylinder ? PK_CLASS_cyl
                         : s->Kind() == geom::SurfaceKind::Sphere   ? PK_CLASS_sphere
                         : s->Kind() == geom::SurfaceKind::Cone     ? PK_CLASS_cone
                                                                    : PK_CLASS_torus;
  return b.Surface(0, cls, std::move(s));
}

TEST_F(OpsCreate, SheetOnASurfaceFollowsItsBoxAndPeriodicity) {
  using namespace geom;
  // The box is given as low u, low v, high u, high v; the three counts after it are the expected
  // topology of the sheet.
  struct Case {
    const char* name;
    std::shared_ptr<const geom::Surface> surface;
    PK_UVBOX_t box;
    int loops, edges, vertices;
  };
  const auto plane = std::make_shared<Plane>(PlaneData{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  const auto cyl = std::make_shared<Cylinder>(CylinderData{{0, 0, 0}, {0, 0, 1}, 2.0, {1, 0, 0}});
  const auto sphere = std::make_shared<Sphere>(SphereData{{0, 0, 0}, 3.0, {0, 0, 1}, {1, 0, 0}});
  const auto torus = std::make_shared<Torus>(TorusData{{0, 0, 0}, {0, 0, 1}, 5.0, 1.0, {1, 0, 0}});
  // A side of the box becomes an edge only if it bounds the face. A full period in u drops the two
  // sides along v and turns those along u into rings, as on the cylinder band. A side on a pole
  // shrinks to a point: the cap keeps only its ring on the equator, the lune has two meridians
  // meeting at both poles, and the corner has two meridians and an equator arc, so three edges and
  // three vertices.
  const Case cases[] = {
      {"plane patch", plane, {{0, 0, 2, 1}}, 1, 4, 4},
      {"cylinder band", cyl, {{0, 0, 2 * kPi, 3}}, 2, 2, 0},
      {"cylinder strip", cyl, {{0, 0, 1, 3}}, 1, 4, 4},
      {"whole sphere", sphere, {{0, -kPi / 2, 2 * kPi, kPi / 2}}, 0, 0, 0},
      {"sphere cap", sphere, {{0, 0, 2 * kPi, kPi / 2}}, 1, 1, 0},
      {"sphere lune", sphere, {{0, -kPi / 2, 1, kPi / 2}}, 1, 2, 2},
      {"sphere corner", sphere, {{0, 0, 1, kPi / 2}}, 1, 3, 3},
      {"whole torus", torus, {{0, 0, 2 * kPi, 2 * kPi}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PK_SURF_t s = MakeSurface(c.surface);
    PK_BODY_t sheet = 0;
    ASSERT_EQ(PK_SURF_make_sheet_body(s, c.box, &sheet), 0);
    PK_FACE_t face = 0;
    ASSERT_EQ(PK_BODY_ask_first_face(sheet, &face), 0);
    int nl = 0;
    // A closed sheet such as the whole sphere or torus has a face with no loops, so a count of 0
    // is a proper answer here.
    ASSERT_EQ(PK_FACE_ask_loops(face, &nl, nullptr), 0);
    EXPECT_EQ(nl, c.loops);
    EXPECT_EQ(CountsOf(sheet).edges, c.edges);
    EXPECT_EQ(CountsOf(sheet).vertices, c.vertices);
    EXPECT_EQ(Soundness(sheet), "");
  }
}

TEST_F(OpsCreate, SheetOnASurfaceRefusesBoxesOutsideIt) {
  const auto sphere = std::make_shared<geom::Sphere>(geom::SphereData{{0, 0, 0}, 1.0, {0, 0, 1}, {1, 0, 0}});
  const PK_SURF_t s = MakeSurface(sphere);
  PK_BODY_t sheet = 0;
  // On a sphere v is the latitude, from -pi/2 to pi/2, so -2 lies below the south pole at about
  // -1.571.
  EXPECT_EQ(PK_SURF_make_sheet_body(s, PK_UVBOX_t{{0, -2, 1, 0}}, &sheet), PK_ERROR_bad_value);
  // A u range of 7 is longer than the period of about 6.283 and would cover part of the sphere
  // twice.
  EXPECT_EQ(PK_SURF_make_sheet_body(s, PK_UVBOX_t{{0, 0, 7, 1}}, &sheet), PK_ERROR_bad_value);
  // Here u runs from 1 to 1, so the box has no area.
  EXPECT_EQ(PK_SURF_make_sheet_body(s, PK_UVBOX_t{{1, 0, 1, 1}}, &sheet), PK_ERROR_bad_value);
  EXPECT_EQ(PK_SURF_make_sheet_body(9999, PK_UVBOX_t{{0, 0, 1, 1}}, &sheet), PK_ERROR_not_an_entity);
  EXPECT_EQ(sheet, 0);
}

}  // namespace
}  // namespace kivu::pk
