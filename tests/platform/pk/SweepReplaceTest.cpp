// Surface replacement and the attaching and detaching of geometry: the face takes the new surface, the
// edges and vertices it moves follow, everything else keeps its tag and name; a replacement that cannot
// be made reports the failed status with the body unchanged; sheets of explicit topology take their
// geometry piece by piece.
#include <gtest/gtest.h>

#include <cmath>

#include "BridgeTestSupport.h"
#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "SweepFixtures.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk {
namespace {

using namespace sweeptest;

PK_SURF_t NewPlane(const Vec3& p, const Vec3& n) {
  PK_PLANE_sf_t sf;
  sf.basis_set.location = {{p.x, p.y, p.z}};
  const Vec3 u = geom::Normalized(n);
  sf.basis_set.axis = {{u.x, u.y, u.z}};
  const Vec3 x = std::fabs(u.x) < 0.9 ? geom::Normalized(geom::Cross(u, Vec3{1, 0, 0}))
                                      : geom::Normalized(geom::Cross(u, Vec3{0, 1, 0}));
  sf.basis_set.ref_direction = {{x.x, x.y, x.z}};
  PK_PLANE_t plane = 0;
  EXPECT_EQ(PK_PLANE_create(&sf, &plane), PK_ERROR_no_errors);
  return plane;
}

TEST(SweepReplace, TiltedTopMovesItsEdgesAndVerticesOnly) {
  storetest::FreshSession();
  const Tag block = Block(10, 10, 10);  // base at z = 0, top at z = 10
  const TagList faces = Faces(block);
  for (size_t i = 0; i < faces.size(); ++i) Name(faces[i], "f" + std::to_string(i));
  // The top becomes the plane through (0, 0, 10) rising along x: z = 10 + 0.1 x.
  const PK_SURF_t plane = NewPlane({0, 0, 10}, {-0.1, 0, 1});
  const PK_FACE_t top = faces[1];
  const PK_LOGICAL_t sense = PK_LOGICAL_true;
  PK_FACE_replace_surfs_3_o_t o;
  PK_FACE_replace_surfs_3_o_m(o);
  PK_FACE_replace_r_t r{};
  ASSERT_EQ(PK_FACE_replace_surfs_3(1, &top, &plane, &sense, 1e-5, &o, &r), PK_ERROR_no_errors);
  EXPECT_EQ(r.status, PK_local_status_ok_c);
  EXPECT_EQ(r.n_topols, 8);  // four vertices and four edges of the top
  PK_FACE_replace_r_f(&r);
  EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), block), "");
  EXPECT_EQ(Faces(block), faces);
  for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(NameOf(faces[i]), "f" + std::to_string(i));
  EXPECT_NEAR(Amount(block), 1000.0, 1e-6);  // the wedge gained at +x is the one lost at -x
  PK_BOX_t box;
  ASSERT_EQ(PK_TOPOL_find_box(block, &box), PK_ERROR_no_errors);
  EXPECT_NEAR(box.coord[5], 10.5, 1e-6);
  // The plane passed in is still the caller's orphan.
  PK_LOGICAL_t is = PK_LOGICAL_false;
  ASSERT_EQ(PK_ENTITY_is(plane, &is), PK_ERROR_no_errors);
  EXPECT_TRUE(is);
}

// The top of a block tilted as above, on the block as made and on its copy on B-surfaces (OCCT's NURBS
// conversion). A side's B-surface ends where the side ends, at the old top: the sides that the new top
// rises above take their surfaces run on beyond it, keeping their tags, while the side that it sinks
// below keeps its surface. Roll-back restores the block exactly.
TEST(SweepReplace, ATiltedTopAmongBSurfacesGrowsTheSidesItRisesAbove) {
  for (const bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
    storetest::FreshSession();
    store::Session& s = store::TheSession();
    const PK_BODY_t block = occttest::CentredBlock(10, nurbs);
    ASSERT_NE(block, 0);
    const TagList faces = Faces(block);
    PK_FACE_t top = 0, low_side = 0, high_side = 0;
    for (Tag f : faces) {
      PK_BOX_t box;
      ASSERT_EQ(PK_TOPOL_find_box(f, &box), PK_ERROR_no_errors);
      if (box.coord[2] > 9.9) top = f;
      if (box.coord[3] < -4.9) low_side = f;
      if (box.coord[0] > 4.9) high_side = f;
    }
    ASSERT_TRUE(top && low_side && high_side);
    for (size_t i = 0; i < faces.size(); ++i) Name(faces[i], "f" + std::to_string(i));
    const Tag low_surface = s.Get<store::Face>(low_side)->surface;
    const Tag high_surface = s.Get<store::Face>(high_side)->surface;
    PK_PMARK_t mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(s.PartitionOf(block), &mark), PK_ERROR_no_errors);
    const auto before = Snapshot(block);

    const PK_SURF_t plane = NewPlane({0, 0, 10}, {-0.1, 0, 1});
    const PK_LOGICAL_t sense = PK_LOGICAL_true;
    PK_FACE_replace_surfs_3_o_t o;
    PK_FACE_replace_surfs_3_o_m(o);
    PK_FACE_replace_r_t r{};
    ASSERT_EQ(PK_FACE_replace_surfs_3(1, &top, &plane, &sense, 1e-5, &o, &r), PK_ERROR_no_errors);
    EXPECT_EQ(r.status, PK_local_status_ok_c);
    // The four vertices and four edges of the top; on the copy also the two upright edges at +x, whose
    // B-curves end at the old top.
    EXPECT_EQ(r.n_topols, nurbs ? 10 : 8);
    PK_FACE_replace_r_f(&r);
    EXPECT_EQ(bridgetest::BodyFaults(s, block), "");
    int n_faults = -1;
    PK_check_fault_t* faults = nullptr;
    ASSERT_EQ(PK_BODY_check(block, nullptr, &n_faults, &faults), PK_ERROR_no_errors);
    PK_MEMORY_free(faults);
    EXPECT_EQ(n_faults, 0);
    EXPECT_EQ(Faces(block), faces);
    for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(NameOf(faces[i]), "f" + std::to_string(i));
    EXPECT_NEAR(Amount(block), 1000.0, 1e-6);
    PK_BOX_t box;
    ASSERT_EQ(PK_TOPOL_find_box(block, &box), PK_ERROR_no_errors);
    EXPECT_NEAR(box.coord[5], 10.5, 1e-6);
    EXPECT_EQ(s.Get<store::Face>(low_side)->surface, low_surface);
    EXPECT_EQ(s.Get<store::Face>(high_side)->surface != high_surface, nurbs);
    ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
    EXPECT_EQ(SameAs(block, before), "");
  }
}

TEST(SweepReplace, ImpossibleReplacementFailsWithTheBodyUnchanged) {
  storetest::FreshSession();
  const Tag block = Block(10, 10, 10);
  const TagList faces = Faces(block);
  const auto before = Snapshot(block);
  PK_FACE_replace_surfs_3_o_t o;
  PK_FACE_replace_surfs_3_o_m(o);
  const PK_LOGICAL_t sense = PK_LOGICAL_true;
  // A sphere of radius 6 about the base centre cannot take the place of the top: it meets each side, but
  // never where two sides meet, so the top's corners have nowhere to go.
  PK_SPHERE_sf_t sf;
  sf.basis_set.location = {{0, 0, 0}};
  sf.basis_set.axis = {{0, 0, 1}};
  sf.basis_set.ref_direction = {{1, 0, 0}};
  sf.radius = 6;
  PK_SPHERE_t sphere = 0;
  ASSERT_EQ(PK_SPHERE_create(&sf, &sphere), PK_ERROR_no_errors);
  PK_FACE_replace_r_t r{};
  ASSERT_EQ(PK_FACE_replace_surfs_3(1, &faces[1], &sphere, &sense, 1e-5, &o, &r), PK_ERROR_no_errors);
  EXPECT_EQ(r.status, PK_local_status_failed_c);
  EXPECT_EQ(r.n_topols, 0);
  EXPECT_EQ(SameAs(block, before), "");
  // Bad options and arguments give codes.
  PK_FACE_replace_surfs_3_o_t bad = o;
  bad.track_mode = 1;
  EXPECT_EQ(PK_FACE_replace_surfs_3(1, &faces[1], &sphere, &sense, 1e-5, &bad, &r), PK_ERROR_bad_option_data);
  EXPECT_EQ(PK_FACE_replace_surfs_3(1, &faces[1], &faces[0], &sense, 1e-5, &o, &r), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_FACE_replace_surfs_3(1, &faces[1], &sphere, &sense, 0.0, &o, &r), PK_ERROR_bad_value);
  EXPECT_EQ(SameAs(block, before), "");
}

// The top of a block given the same plane under another parameterisation: no edge or vertex moves,
// but a fin's own curve, made in the old plane's parameters, would no longer lie on its edge; the fin
// runs on its edge's curve instead.
TEST(SweepReplace, FinCurvesOfTheOldSurfaceAreDropped) {
  storetest::FreshSession();
  store::Session& s = store::TheSession();
  const Tag block = Block(10, 10, 10);
  const PK_FACE_t top = Faces(block)[1];
  const store::Face* f = s.Get<store::Face>(top);
  const Tag old_surface = f->surface;
  const geom::SurfacePtr old_plane = geom::SurfaceOfTag(s, old_surface);
  // An SP-curve for the first fin of the top, from its start to its end in the old plane's parameters.
  const Tag fin = store::LoopFins(s, f->loops[0])[0];
  const store::Fin* fr = s.Get<store::Fin>(fin);
  const store::Edge* e = s.Get<store::Edge>(fr->edge);
  Vec3 a, z;
  ASSERT_TRUE(geom::VertexPosition(s, fr->positive ? e->start : e->end, a));
  ASSERT_TRUE(geom::VertexPosition(s, fr->positive ? e->end : e->start, z));
  geom::Vec2 ua, uz;
  ASSERT_TRUE(old_plane->Parameterise(a, ua));
  ASSERT_TRUE(old_plane->Parameterise(z, uz));
  geom::NurbsCurveData n;
  n.degree = 1;
  n.n_vertices = 2;
  n.vertex_dim = 2;
  n.vertices = {ua.u, ua.v, uz.u, uz.v};
  n.n_knots = 2;
  n.knot_mult = {2, 2};
  n.knots = {0.0, 1.0};
  store::Builder b(s, s.PartitionOf(block));
  geom::SPCurveData spd;
  spd.surface = old_plane;
  spd.b_curve = std::make_shared<geom::BCurve>(n);
  const Tag sp = b.Curve(block, PK_CLASS_spcurve, std::make_shared<geom::SPCurve>(spd), {old_surface});
  s.Mut<store::Fin>(fin)->curve = sp;
  ASSERT_EQ(bridgetest::BodyFaults(s, block), "");
  // The plane z = 10 again, with its origin and reference direction elsewhere.
  PK_PLANE_sf_t sf;
  sf.basis_set.location = {{3, -4, 10}};
  sf.basis_set.axis = {{0, 0, 1}};
  sf.basis_set.ref_direction = {{0, 1, 0}};
  PK_PLANE_t plane = 0;
  ASSERT_EQ(PK_PLANE_create(&sf, &plane), PK_ERROR_no_errors);
  PK_FACE_replace_surfs_3_o_t o;
  PK_FACE_replace_surfs_3_o_m(o);
  const PK_LOGICAL_t sense = PK_LOGICAL_true;
  PK_FACE_replace_r_t r{};
  ASSERT_EQ(PK_FACE_replace_surfs_3(1, &top, &plane, &sense, 1e-5, &o, &r), PK_ERROR_no_errors);
  EXPECT_EQ(r.status, PK_local_status_ok_c);
  EXPECT_EQ(r.n_topols, 0);  // nothing had to move
  PK_FACE_replace_r_f(&r);
  EXPECT_EQ(s.Get<store::Fin>(fin)->curve, 0);
  EXPECT_EQ(s.Find(sp), nullptr);
  EXPECT_EQ(s.Find(old_surface), nullptr);  // nothing holds on to the old plane
  EXPECT_EQ(bridgetest::BodyFaults(s, block), "");
  EXPECT_NEAR(Amount(block), 1000.0, 1e-6);
}

// The face of a body whose box has the given bounds (nan: any) on each coordinate.
PK_FACE_t FaceWithBox(Tag body, const double want[6]) {
  for (Tag f : Faces(body)) {
    PK_BOX_t box;
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
    bool all = true;
    for (int i = 0; i < 6; ++i)
      if (!std::isnan(want[i]) && std::fabs(box.coord[i] - want[i]) > 1e-6) all = false;
    if (all) return f;
  }
  return 0;
}

TEST(SweepReplace, CurvedReplacementsRebuildEdgesAndVerticesWhereTheSurfacesMeet) {
  const double any = std::nan("");
  storetest::FreshSession();
  store::Session& s = store::TheSession();

  // The +x side of a block becomes the cylinder of radius 7 about the vertical line through (-1, 0): its
  // top and bottom edges become arcs, its upright edges move in to x = -1 + sqrt(24), and so do its
  // four corners, each where the cylinder meets two planes.
  const Tag block = Block(10, 10, 10);
  const TagList faces = Faces(block);
  for (size_t i = 0; i < faces.size(); ++i) Name(faces[i], "f" + std::to_string(i));
  const double side_box[6] = {5, any, any, 5, any, any};
  const PK_FACE_t side = FaceWithBox(block, side_box);
  ASSERT_NE(side, 0);
  PK_CYL_sf_t cf;
  cf.basis_set.location = {{-1, 0, 0}};
  cf.basis_set.axis = {{0, 0, 1}};
  cf.basis_set.ref_direction = {{1, 0, 0}};
  cf.radius = 7;
  PK_CYL_t cyl = 0;
  ASSERT_EQ(PK_CYL_create(&cf, &cyl), PK_ERROR_no_errors);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(s.PartitionOf(block), &mark), PK_ERROR_no_errors);
  const auto before = Snapshot(block);
  PK_FACE_replace_surfs_3_o_t o;
  PK_FACE_replace_surfs_3_o_m(o);
  const PK_LOGICAL_t sense = PK_LOGICAL_true;
  PK_FACE_replace_r_t r{};
  ASSERT_EQ(PK_FACE_replace_surfs_3(1, &side, &cyl, &sense, 1e-5, &o, &r), PK_ERROR_no_errors);
  EXPECT_EQ(r.status, PK_local_status_ok_c);
  EXPECT_EQ(r.n_topols, 8);  // four corners and four edges of the side
  PK_FACE_replace_r_f(&r);
  EXPECT_EQ(bridgetest::BodyFaults(s, block), "");
  EXPECT_EQ(Faces(block), faces);
  for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(NameOf(faces[i]), "f" + std::to_string(i));
  const double R = 7, c = std::sqrt(24.0);  // the chord y = +-5 lies c from the axis
  const double segment = R * R * std::acos(c / R) - c * 5;
  EXPECT_NEAR(Amount(block), 10 * (10 * (c - 1 + 5) + segment), 1e-4);
  PK_BOX_t box;
  ASSERT_EQ(PK_TOPOL_find_box(block, &box), PK_ERROR_no_errors);
  EXPECT_NEAR(box.coord[3], 6.0, 1e-6);  // the bulge reaches the cylinder's far side
  int arcs = 0;
  for (Tag e : s.Get<store::Body>(block)->edges) {
    PK_CLASS_t cls = 0;
    ASSERT_EQ(PK_ENTITY_ask_class(s.Get<store::Edge>(e)->curve, &cls), PK_ERROR_no_errors);
    if (cls == PK_CLASS_circle) ++arcs;
  }
  EXPECT_EQ(arcs, 2);
  // Rolling back restores the block exactly.
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(SameAs(block, before), "");

  // The same side given a surface swept from a bulging B-curve along z: the top and bottom edges become
  // copies of the section where the planes cut it, the corners move to where it meets the sides.
  {
    geom::NurbsCurveData n;
    n.degree = 3;
    n.n_vertices = 4;
    n.vertices = {5, -8, 0, 7, -3, 0, 7, 3, 0, 5, 8, 0};
    n.n_knots = 2;
    n.knot_mult = {4, 4};
    n.knots = {0.0, 1.0};
    const Tag section = ops::NewOrphanCurve(std::make_shared<geom::BCurve>(n));
    PK_SURF_t swept = 0;
    ASSERT_EQ(PK_CURVE_sweep(section, PK_VECTOR_t{{0, 0, 1}}, &swept), PK_ERROR_no_errors);
    ASSERT_EQ(PK_FACE_replace_surfs_3(1, &side, &swept, &sense, 1e-5, &o, &r), PK_ERROR_no_errors);
    EXPECT_EQ(r.status, PK_local_status_ok_c);
    EXPECT_EQ(r.n_topols, 8);
    PK_FACE_replace_r_f(&r);
    EXPECT_EQ(bridgetest::BodyFaults(s, block), "");
    // The block grows by 10 times the area between the section and x = 5 from y = -5 to 5 (13.13821,
    // integrated apart from the kernel); the section reaches out to x = 6.5 at y = 0.
    EXPECT_NEAR(Amount(block), 1000 + 10 * 13.138213, 1e-3);
    ASSERT_EQ(PK_TOPOL_find_box(block, &box), PK_ERROR_no_errors);
    EXPECT_NEAR(box.coord[3], 6.5, 1e-3);
    ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
    EXPECT_EQ(SameAs(block, before), "");
  }

  // The top of a solid cylinder tilted about a diameter: its ring edge, which has no vertices, becomes
  // the ellipse where the plane cuts the side; the wedge gained on one side is lost on the other.
  PK_AXIS2_sf_t basis;
  basis.location = {{0, 0, 0}};
  basis.axis = {{0, 0, 1}};
  basis.ref_direction = {{1, 0, 0}};
  PK_BODY_t rod = 0;
  ASSERT_EQ(PK_BODY_create_solid_cyl(5, 10, &basis, &rod), PK_ERROR_no_errors);
  const double top_box[6] = {any, any, 10, any, any, 10};
  const PK_FACE_t top = FaceWithBox(rod, top_box);
  ASSERT_NE(top, 0);
  const PK_SURF_t tilted = NewPlane({0, 0, 10}, {-0.1, 0, 1});
  ASSERT_EQ(PK_FACE_replace_surfs_3(1, &top, &tilted, &sense, 1e-5, &o, &r), PK_ERROR_no_errors);
  EXPECT_EQ(r.status, PK_local_status_ok_c);
  EXPECT_EQ(r.n_topols, 1);
  PK_CLASS_t cls = 0;
  ASSERT_EQ(r.n_topols, 1);
  ASSERT_EQ(PK_ENTITY_ask_class(s.Get<store::Edge>(r.topols[0])->curve, &cls), PK_ERROR_no_errors);
  EXPECT_EQ(cls, PK_CLASS_ellipse);
  PK_FACE_replace_r_f(&r);
  EXPECT_EQ(bridgetest::BodyFaults(s, rod), "");
  EXPECT_NEAR(Amount(rod), M_PI * 25 * 10, 1e-4);
  ASSERT_EQ(PK_TOPOL_find_box(rod, &box), PK_ERROR_no_errors);
  EXPECT_NEAR(box.coord[5], 10.5, 1e-6);
}

TEST(SweepReplace, DetachThenAttachGivesTheFaceItsGeometryBack) {
  storetest::FreshSession();
  store::Session& s = store::TheSession();
  const Tag block = Block(2, 2, 2);
  const Tag face = Faces(block)[0];
  const Tag edge = s.Get<store::Body>(block)->edges[0];
  const Tag vertex = s.Get<store::Body>(block)->vertices[0];
  const size_t surfaces = s.Get<store::Body>(block)->surfaces.size();
  const PK_TOPOL_t all[3] = {face, edge, vertex};
  const Tag old_surface = s.Get<store::Face>(face)->surface;
  ASSERT_EQ(PK_TOPOL_detach_geom(3, all), PK_ERROR_no_errors);
  EXPECT_EQ(s.Get<store::Face>(face)->surface, 0);
  EXPECT_EQ(s.Get<store::Edge>(edge)->curve, 0);
  EXPECT_EQ(s.Get<store::Vertex>(vertex)->point, 0);
  EXPECT_EQ(s.Find(old_surface), nullptr);  // nothing else used it
  EXPECT_EQ(s.Get<store::Body>(block)->surfaces.size(), surfaces - 1);

  // The base was z = 0, facing down.
  const PK_SURF_t plane = NewPlane({0, 0, 0}, {0, 0, 1});
  const PK_LOGICAL_t down = PK_LOGICAL_false;
  ASSERT_EQ(PK_FACE_attach_surfs(1, &face, &plane, &down), PK_ERROR_no_errors);
  EXPECT_EQ(s.Get<store::Face>(face)->surface, plane);  // the orphan is taken over, tag and all
  EXPECT_EQ(s.Get<store::SurfaceEnt>(plane)->owner, block);
  EXPECT_EQ(PK_FACE_attach_surfs(1, &face, &plane, &down), PK_ERROR_bad_value);  // has one already
  // The vertex and edge get their point and line back; the body is whole again.
  PK_VECTOR_t a, b;
  const store::Edge* e = s.Get<store::Edge>(edge);
  Vec3 pa, pb;
  ASSERT_TRUE(e->start == vertex || e->end == vertex);
  const Tag far = e->start == vertex ? e->end : e->start;
  ASSERT_TRUE(geom::VertexPosition(s, far, pb));
  (void)pa;
  PK_POINT_sf_t psf;
  psf.position = {{-1, -1, 0}};
  PK_POINT_t point = 0;
  ASSERT_EQ(PK_POINT_create(&psf, &point), PK_ERROR_no_errors);
  ASSERT_EQ(PK_VERTEX_attach_points(1, &vertex, &point), PK_ERROR_no_errors);
  a = psf.position;
  b = {{pb.x, pb.y, pb.z}};
  const Tag from = e->start;
  const PK_VECTOR_t start = from == vertex ? a : b, end = from == vertex ? b : a;
  PK_LINE_sf_t lsf;
  lsf.basis_set.location = start;
  const Vec3 d = geom::Normalized(Vec3{end.coord[0] - start.coord[0], end.coord[1] - start.coord[1], end.coord[2] - start.coord[2]});
  lsf.basis_set.axis = {{d.x, d.y, d.z}};
  PK_LINE_t line = 0;
  ASSERT_EQ(PK_LINE_create(&lsf, &line), PK_ERROR_no_errors);
  ASSERT_EQ(PK_EDGE_attach_curves(1, &edge, &line), PK_ERROR_no_errors);
  EXPECT_EQ(bridgetest::BodyFaults(s, block), "");
  EXPECT_NEAR(Amount(block), 8.0, 1e-9);

  // Wrong classes and repeats give codes.
  EXPECT_EQ(PK_EDGE_attach_curves(1, &face, &line), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_VERTEX_attach_points(1, &vertex, &line), PK_ERROR_wrong_entity);
  const PK_TOPOL_t body_only = block;
  EXPECT_EQ(PK_TOPOL_detach_geom(1, &body_only), PK_ERROR_wrong_entity);
}

TEST(SweepReplace, SheetOfExplicitTopologyTakesItsGeometry) {
  // One face of a triangle: shell, face, loop, three edges, three vertices; a second face on the other
  // side of the loop is not asked for here.
  storetest::FreshSession();
  const PK_CLASS_t classes[] = {PK_CLASS_shell, PK_CLASS_face, PK_CLASS_loop, PK_CLASS_edge, PK_CLASS_edge,
                                PK_CLASS_edge,  PK_CLASS_vertex, PK_CLASS_vertex, PK_CLASS_vertex};
  const int parents[] = {0, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5};
  const int children[] = {1, 2, 3, 4, 5, 6, 7, 7, 8, 8, 6};
  const PK_TOPOL_sense_t p = PK_TOPOL_sense_positive_c, z = PK_TOPOL_sense_none_c;
  const PK_TOPOL_sense_t senses[] = {z, z, p, p, p, z, z, z, z, z, z};
  PK_BODY_t body = 0;
  PK_TOPOL_t* topols = nullptr;
  ASSERT_EQ(PK_BODY_create_sheet_topology(9, classes, 11, parents, children, senses, &body, &topols), PK_ERROR_no_errors);
  const TagList t = storetest::Take(9, topols);
  store::Session& s = store::TheSession();
  EXPECT_EQ(store::CheckBodyStructure(s, body), "");
  // Points, lines and the plane, then the body is a sound triangle of area 0.5.
  const Vec3 corner[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    PK_POINT_sf_t psf;
    psf.position = {{corner[i].x, corner[i].y, corner[i].z}};
    PK_POINT_t point = 0;
    ASSERT_EQ(PK_POINT_create(&psf, &point), PK_ERROR_no_errors);
    ASSERT_EQ(PK_VERTEX_attach_points(1, &t[6 + i], &point), PK_ERROR_no_errors);
  }
  for (int i = 0; i < 3; ++i) {
    const Vec3 a = corner[i], b = corner[(i + 1) % 3];
    const Vec3 d = geom::Normalized(b - a);
    PK_LINE_sf_t lsf;
    lsf.basis_set.location = {{a.x, a.y, a.z}};
    lsf.basis_set.axis = {{d.x, d.y, d.z}};
    PK_LINE_t line = 0;
    ASSERT_EQ(PK_LINE_create(&lsf, &line), PK_ERROR_no_errors);
    ASSERT_EQ(PK_EDGE_attach_curves(1, &t[3 + i], &line), PK_ERROR_no_errors);
  }
  PK_local_check_t check = 0;
  ASSERT_EQ(PK_FACE_attach_surf_fitting(t[1], PK_LOGICAL_false, &check), PK_ERROR_no_errors);
  EXPECT_EQ(bridgetest::BodyFaults(s, body), "");
  EXPECT_NEAR(Amount(body), 0.5, 1e-9);
  PK_VECTOR_t pos, n;
  PK_UV_t uv{{0.0, 0.0}};
  const Tag surf = s.Get<store::Face>(t[1])->surface;
  ASSERT_EQ(PK_SURF_eval_with_normal(surf, uv, 0, 0, PK_LOGICAL_false, &pos, &n), PK_ERROR_no_errors);
  EXPECT_NEAR(n.coord[2], 1.0, 1e-12);  // anticlockwise corners: the face looks up

  // Relations that do not make a sheet are refused.
  const int open_children[] = {1, 2, 3, 4, 5, 6, 7, 7, 8, 6, 8};  // the last edge runs the wrong way
  EXPECT_EQ(PK_BODY_create_sheet_topology(9, classes, 11, parents, open_children, senses, &body, nullptr),
            PK_ERROR_bad_value);
  const int bad_parents[] = {0, 1, 2, 2, 2, 3, 3, 4, 4, 5, 1};  // a face owning a vertex
  EXPECT_EQ(PK_BODY_create_sheet_topology(9, classes, 11, bad_parents, children, senses, &body, nullptr),
            PK_ERROR_bad_value);
  PK_TOPOL_sense_t bad_senses[11];
  std::copy(senses, senses + 11, bad_senses);
  bad_senses[2] = 7;
  EXPECT_EQ(PK_BODY_create_sheet_topology(9, classes, 11, parents, children, bad_senses, &body, nullptr),
            PK_ERROR_bad_token);
}

TEST(SweepReplace, OffsetSurfacesKeepTheirKind) {
  storetest::FreshSession();
  const PK_SURF_t plane = NewPlane({0, 0, 1}, {0, 0, 1});
  PK_CYL_sf_t cf;
  cf.basis_set.location = {{0, 0, 0}};
  cf.basis_set.axis = {{0, 0, 1}};
  cf.basis_set.ref_direction = {{1, 0, 0}};
  cf.radius = 2;
  PK_CYL_t cyl = 0;
  ASSERT_EQ(PK_CYL_create(&cf, &cyl), PK_ERROR_no_errors);
  struct Case {
    PK_SURF_t surf;
    double d;
    PK_CLASS_t cls;
    PK_VECTOR_t probe;  // a point the offset passes through
  };
  const Case cases[] = {{plane, 0.5, PK_CLASS_plane, {{3, 4, 1.5}}}, {cyl, 1.0, PK_CLASS_cyl, {{3, 0, 7}}},
                        {cyl, -1.0, PK_CLASS_cyl, {{0, 1, -2}}}};
  for (const Case& c : cases) {
    PK_SURF_t off = 0;
    ASSERT_EQ(PK_SURF_offset(c.surf, c.d, &off), PK_ERROR_no_errors);
    PK_CLASS_t cls = 0;
    ASSERT_EQ(PK_ENTITY_ask_class(off, &cls), PK_ERROR_no_errors);
    EXPECT_EQ(cls, c.cls);
    PK_UV_t uv;
    PK_VECTOR_t q;
    ASSERT_EQ(PK_SURF_parameterise_vector(off, c.probe, &uv), PK_ERROR_no_errors);
    ASSERT_EQ(PK_SURF_eval(off, uv, 0, 0, PK_LOGICAL_false, &q), PK_ERROR_no_errors);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(q.coord[i], c.probe.coord[i], 1e-9);
  }
  PK_SURF_t off = 0;
  EXPECT_EQ(PK_SURF_offset(cyl, -2.0, &off), PK_ERROR_degenerate);
}

}  // namespace
}  // namespace kivu::pk
