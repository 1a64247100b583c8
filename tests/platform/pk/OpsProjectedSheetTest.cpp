// The exact projection of a face onto a plane as a planar sheet, on one-face sheets made with OCCT and
// on their B-surface copies: bands round a surface of revolution (a hole's rim round, a countersink)
// give annuli bounded by circles, a quarter round along a straight edge a rectangle whose ends are its
// arcs seen edge on, a tilted disc an ellipse; seams and edges along the direction are left out, the
// sheet's normal runs along the direction, and a face whose projection folds over is refused with
// nothing made.
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFill.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"

namespace kivu::pk::projtest {
namespace {

constexpr double kPi = 3.14159265358979323846;

PK_BODY_t ToBody(TopoDS_Shape shape, bool nurbs) {
  if (shape.IsNull()) return 0;
  if (nurbs) {
    BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
    if (!convert.IsDone()) return 0;
    shape = convert.Shape();
  }
  store::Tag body = 0;
  return bridge::ShapeToBody(bridgetest::Session(), shape, bridge::FromShapeOptions{}, body).ok() ? body : 0;
}

TopoDS_Shape FaceOn(const Handle(Geom_Surface)& surface, double u0, double u1, double v0, double v1) {
  BRepBuilderAPI_MakeFace mk(surface, u0, u1, v0, v1, Precision::Confusion());
  return mk.IsDone() ? mk.Shape() : TopoDS_Shape();
}

// The round of a hole's upper rim: the torus about z of major radius 5 and minor radius 1 over its
// upper inner quarter, whole round the axis (from radius 4 at z = 0 out to radius 5 at z = 1).
TopoDS_Shape RimRound() {
  return FaceOn(new Geom_ToroidalSurface(gp_Ax3(gp::XOY()), 5.0, 1.0), 0.0, 2.0 * kPi, 0.5 * kPi, kPi);
}

// A countersink: the cone about z of half angle pi/4 from radius 2 at z = 0 to radius 4 at z = 2.
TopoDS_Shape Countersink() {
  return FaceOn(new Geom_ConicalSurface(gp_Ax3(gp::XOY()), 0.25 * kPi, 2.0), 0.0, 2.0 * kPi, 0.0, 2.0 * std::sqrt(2.0));
}

// The cylinder of radius 2 about the x axis over [0, 10] along it, from its angle u0 to u1 (angle 0 at
// +y, pi/2 at +z): u in [0, pi/2] is a quarter round along a straight edge.
TopoDS_Shape RoundAlongX(double u0, double u1) {
  return FaceOn(new Geom_CylindricalSurface(gp_Ax3(gp::Origin(), gp::DX(), gp::DY()), 2.0), u0, u1, 0.0, 10.0);
}

// The disc of radius 3 about the origin in the plane tilted by 60 degrees about the x axis.
TopoDS_Shape TiltedDisc() {
  const gp_Dir normal(0.0, -std::sin(kPi / 3.0), std::cos(kPi / 3.0));
  const TopoDS_Edge rim = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), normal), 3.0)).Edge();
  BRepBuilderAPI_MakeFace mk(gp_Pln(gp::Origin(), normal), BRepBuilderAPI_MakeWire(rim).Wire());
  return mk.IsDone() ? mk.Shape() : TopoDS_Shape();
}

// The polygon of the corners (x, y) in the plane tilted by 60 degrees about the x axis (x along x, y
// up its slope), in the order given.
TopoDS_Shape TiltedPolygon(const std::vector<std::pair<double, double>>& corners) {
  const double c = std::cos(kPi / 3.0), s = std::sin(kPi / 3.0);
  BRepBuilderAPI_MakePolygon polygon;
  for (const auto& [x, y] : corners) polygon.Add(gp_Pnt(x, y * c, y * s));
  polygon.Close();
  BRepBuilderAPI_MakeFace mk(gp_Pln(gp::Origin(), gp_Dir(0.0, -s, c)), polygon.Wire(), true);
  return mk.IsDone() ? mk.Shape() : TopoDS_Shape();
}

// The ruled face between the segment from (0, 0, 0) to (10, 0, 0) and the one from (10, 10, 5) to
// (0, 10, 5): four straight edges, its two rulings crossing each other seen along z.
TopoDS_Shape TwistedQuad() {
  const TopoDS_Edge a = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge();
  const TopoDS_Edge b = BRepBuilderAPI_MakeEdge(gp_Pnt(10, 10, 5), gp_Pnt(0, 10, 5)).Edge();
  return BRepFill::Face(a, b);
}

PK_FACE_t FirstFace(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* faces = nullptr;
  if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors || n == 0) return 0;
  const PK_FACE_t f = faces[0];
  PK_MEMORY_free(faces);
  return f;
}

double FaceArea(PK_FACE_t face) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  o.mass = PK_mass_mass_c;
  double amount = 0.0, mass = 0.0, periphery = 0.0, inertia[9] = {};
  PK_VECTOR_t centre{};
  const PK_TOPOL_t topol = face;
  if (PK_TOPOL_eval_mass_props(1, &topol, 0.999999, &o, &amount, &mass, &centre, inertia, &periphery) !=
      PK_ERROR_no_errors)
    return -1.0;
  return amount;
}

// The classes of the curves of the body's edges, sorted.
std::vector<PK_CLASS_t> EdgeCurveClasses(PK_BODY_t body) {
  std::vector<PK_CLASS_t> out;
  int n = 0;
  PK_EDGE_t* edges = nullptr;
  if (PK_BODY_ask_edges(body, &n, &edges) != PK_ERROR_no_errors) return out;
  for (int i = 0; i < n; ++i) {
    PK_CURVE_t curve = 0;
    PK_CLASS_t cls = 0;
    if (PK_EDGE_ask_curve(edges[i], &curve) == PK_ERROR_no_errors && curve != 0) PK_ENTITY_ask_class(curve, &cls);
    out.push_back(cls);
  }
  PK_MEMORY_free(edges);
  std::sort(out.begin(), out.end());
  return out;
}

int LoopCount(PK_FACE_t face) {
  int n = 0;
  PK_LOOP_t* loops = nullptr;
  if (PK_FACE_ask_loops(face, &n, &loops) != PK_ERROR_no_errors) return -1;
  PK_MEMORY_free(loops);
  return n;
}

// The area the face's first loop encloses seen along z, by the starts of its fins in loop order:
// positive when the loop runs anticlockwise about +z.
double LoopAreaAboutZ(PK_FACE_t face) {
  int n = 0;
  PK_LOOP_t* loops = nullptr;
  if (PK_FACE_ask_loops(face, &n, &loops) != PK_ERROR_no_errors || n == 0) return 0.0;
  const PK_LOOP_t loop = loops[0];
  PK_MEMORY_free(loops);
  PK_FIN_t* fins = nullptr;
  if (PK_LOOP_ask_fins(loop, &n, &fins) != PK_ERROR_no_errors) return 0.0;
  std::vector<PK_VECTOR_t> starts;
  for (int i = 0; i < n; ++i) {
    PK_VERTEX_t ends[2] = {0, 0};
    PK_POINT_t point = 0;
    PK_POINT_sf_t sf{};
    if (PK_FIN_ask_vertices(fins[i], ends) == PK_ERROR_no_errors &&
        PK_VERTEX_ask_point(ends[0], &point) == PK_ERROR_no_errors && PK_POINT_ask(point, &sf) == PK_ERROR_no_errors)
      starts.push_back(sf.position);
  }
  PK_MEMORY_free(fins);
  double twice = 0.0;
  for (size_t k = 0; k < starts.size(); ++k) {
    const PK_VECTOR_t& a = starts[k];
    const PK_VECTOR_t& b = starts[(k + 1) % starts.size()];
    twice += a.coord[0] * b.coord[1] - b.coord[0] * a.coord[1];
  }
  return 0.5 * twice;
}

// The normal of the sheet's face at its middle, as OCCT sees the converted body.
gp_Dir SheetNormal(PK_BODY_t body) {
  bridge::ShapeMap map;
  if (!bridge::BodyToShape(bridgetest::Session(), body, map).ok()) return gp_Dir(1, 1, 1);
  TopExp_Explorer ex(map.shape, TopAbs_FACE);
  if (!ex.More()) return gp_Dir(1, 1, 1);
  const TopoDS_Face face = TopoDS::Face(ex.Current());
  const BRepAdaptor_Surface s(face);
  gp_Dir n = s.Plane().Axis().Direction();
  if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
  return n;
}

struct Case {
  const char* name;
  std::function<TopoDS_Shape()> make;
  double direction[3];
  double area;
  int loops;
  // The analytic face's edges; the B-surface copy's are as many B-curves.
  std::vector<PK_CLASS_t> curves;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"rim round along its axis", RimRound, {0, 0, 1}, kPi * (25.0 - 16.0), 2, {PK_CLASS_circle, PK_CLASS_circle}},
      {"rim round against its axis", RimRound, {0, 0, -1}, kPi * (25.0 - 16.0), 2, {PK_CLASS_circle, PK_CLASS_circle}},
      {"countersink along its axis", Countersink, {0, 0, 1}, kPi * (16.0 - 4.0), 2, {PK_CLASS_circle, PK_CLASS_circle}},
      {"quarter round along a straight edge", [] { return RoundAlongX(0.0, 0.5 * kPi); }, {0, 0, 1}, 20.0, 1,
       {PK_CLASS_line, PK_CLASS_line, PK_CLASS_line, PK_CLASS_line}},
      {"tilted disc", TiltedDisc, {0, 0, 1}, kPi * 9.0 * 0.5, 1, {PK_CLASS_ellipse}},
  };
  return cases;
}

TEST(OpsProjectedSheet, OneSidedFacesProjectOntoTheRegionTheirExactLoopsBound) {
  for (const Case& c : Cases())
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface)" : ""));
      const PK_BODY_t body = ToBody(c.make(), nurbs);
      ASSERT_NE(body, 0);
      const PK_FACE_t face = FirstFace(body);
      // The plane lies beyond the face along the direction, away from the origin.
      const double* d = c.direction;
      const PK_VECTOR_t point{{7.0 + 20.0 * d[0], -3.0 + 20.0 * d[1], 20.0 * d[2]}};
      const PK_VECTOR1_t direction{{d[0], d[1], d[2]}};
      PK_BODY_t sheet = 0;
      ASSERT_EQ(PK_FACE_make_projected_sheet(face, point, direction, &sheet), PK_ERROR_no_errors);
      ASSERT_NE(sheet, 0);
      EXPECT_EQ(bridgetest::BodyFaults(bridgetest::Session(), sheet), "");
      const PK_FACE_t projected = FirstFace(sheet);
      EXPECT_NEAR(FaceArea(projected), c.area, 1e-6 * c.area);
      EXPECT_EQ(LoopCount(projected), c.loops);
      const std::vector<PK_CLASS_t> curves = EdgeCurveClasses(sheet);
      if (nurbs) {
        // B-curves stay B-curves (their poles projected), as many as the analytic edges; the quarter
        // round's ends, arcs seen edge on, become lines.
        ASSERT_EQ(curves.size(), c.curves.size());
        for (size_t i = 0; i < curves.size(); ++i)
          EXPECT_TRUE(curves[i] == PK_CLASS_bcurve || curves[i] == PK_CLASS_line) << curves[i];
      } else {
        EXPECT_EQ(curves, c.curves);
      }
      // In the plane, its normal along the direction.
      const gp_Dir n = SheetNormal(sheet);
      EXPECT_NEAR(n.X(), d[0], 1e-9);
      EXPECT_NEAR(n.Y(), d[1], 1e-9);
      EXPECT_NEAR(n.Z(), d[2], 1e-9);
      PK_BOX_t box{};
      ASSERT_EQ(PK_TOPOL_find_box(sheet, &box), PK_ERROR_no_errors);
      const int axis = d[2] != 0.0 ? 2 : 0;
      EXPECT_NEAR(box.coord[axis], point.coord[axis], 1e-7);
      EXPECT_NEAR(box.coord[axis + 3], point.coord[axis], 1e-7);
      PK_ENTITY_delete(1, &sheet);
      PK_ENTITY_t doomed = body;
      PK_ENTITY_delete(1, &doomed);
    }
}

TEST(OpsProjectedSheet, TiltedPolygonsProjectOntoTheirFlattenedOutlines) {
  // Seen along z the tilted plane halves areas. Convex polygons with clear corners, and polygons
  // that are not (a corner that hardly turns, a notch, a sliver a few hundred tolerances wide).
  struct Polygon {
    const char* name;
    std::vector<std::pair<double, double>> corners;
    double area;  // in the tilted plane
  };
  const Polygon polygons[] = {
      {"a rectangle", {{0, 0}, {10, 0}, {10, 4}, {0, 4}}, 40.0},
      {"a rectangle drawn clockwise", {{0, 0}, {0, 4}, {10, 4}, {10, 0}}, 40.0},
      {"a triangle", {{0, 0}, {6, 0}, {0, 3}}, 9.0},
      {"a pentagon whose top corner hardly turns", {{0, 0}, {10, 0}, {10, 5}, {5, 5.2}, {0, 5}}, 51.0},
      {"an L", {{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 8}, {0, 8}}, 45.0},
      {"a sliver", {{0, 0}, {10, 0}, {10, 5e-5}, {0, 5e-5}}, 5e-4},
  };
  for (const Polygon& polygon : polygons)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(polygon.name) + (nurbs ? " (B-surface)" : ""));
      const PK_BODY_t body = ToBody(TiltedPolygon(polygon.corners), nurbs);
      ASSERT_NE(body, 0);
      PK_BODY_t sheet = 0;
      ASSERT_EQ(PK_FACE_make_projected_sheet(FirstFace(body), PK_VECTOR_t{{0, 0, 20}}, PK_VECTOR1_t{{0, 0, 1}}, &sheet),
                PK_ERROR_no_errors);
      ASSERT_NE(sheet, 0);
      EXPECT_EQ(bridgetest::BodyFaults(bridgetest::Session(), sheet), "");
      const PK_FACE_t projected = FirstFace(sheet);
      EXPECT_NEAR(FaceArea(projected), 0.5 * polygon.area, 1e-9 * polygon.area);
      EXPECT_EQ(LoopCount(projected), 1);
      // The face is the region inside its loop.
      EXPECT_NEAR(LoopAreaAboutZ(projected), 0.5 * polygon.area, 1e-9 * polygon.area);
      const std::vector<PK_CLASS_t> curves = EdgeCurveClasses(sheet);
      EXPECT_EQ(curves.size(), polygon.corners.size());
      for (const PK_CLASS_t cls : curves) EXPECT_TRUE(cls == PK_CLASS_line || (nurbs && cls == PK_CLASS_bcurve)) << cls;
      EXPECT_NEAR(SheetNormal(sheet).Z(), 1.0, 1e-9);
      PK_ENTITY_delete(1, &sheet);
      PK_ENTITY_t doomed = body;
      PK_ENTITY_delete(1, &doomed);
    }
}

TEST(OpsProjectedSheet, AFaceWhoseProjectionFoldsOverIsRefusedWithNothingMade) {
  // Three quarters of a round: seen from above its end arcs turn back over their own path. A
  // twisted quad of straight edges: seen from above its outline crosses itself.
  const std::pair<const char*, std::function<TopoDS_Shape()>> faces[] = {
      {"three quarters of a round", [] { return RoundAlongX(-0.25 * kPi, 1.25 * kPi); }},
      {"a twisted quad", TwistedQuad}};
  for (const auto& [name, make] : faces)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(name) + (nurbs ? " (B-surface)" : ""));
      const PK_BODY_t body = ToBody(make(), nurbs);
      ASSERT_NE(body, 0);
      const store::Tag before = bridgetest::Session().PeekNextTag();
      PK_BODY_t sheet = 7;
      EXPECT_EQ(PK_FACE_make_projected_sheet(FirstFace(body), PK_VECTOR_t{{0, 0, 10}}, PK_VECTOR1_t{{0, 0, 1}}, &sheet),
                PK_ERROR_operation_failed);
      EXPECT_EQ(sheet, 0);
      // No entity was made, not even for a while.
      EXPECT_EQ(bridgetest::Session().PeekNextTag(), before);
      PK_ENTITY_t doomed = body;
      PK_ENTITY_delete(1, &doomed);
    }
}

TEST(OpsProjectedSheet, BadArgumentsAreRefused) {
  const PK_BODY_t body = ToBody(TiltedDisc(), false);
  ASSERT_NE(body, 0);
  PK_BODY_t sheet = 0;
  EXPECT_EQ(PK_FACE_make_projected_sheet(FirstFace(body), PK_VECTOR_t{{0, 0, 0}}, PK_VECTOR1_t{{0, 0, 0}}, &sheet),
            PK_ERROR_bad_value);
  EXPECT_EQ(PK_FACE_make_projected_sheet(body, PK_VECTOR_t{{0, 0, 0}}, PK_VECTOR1_t{{0, 0, 1}}, &sheet),
            PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_FACE_make_projected_sheet(FirstFace(body), PK_VECTOR_t{{0, 0, 0}}, PK_VECTOR1_t{{0, 0, 1}}, nullptr),
            PK_ERROR_null_arg_address);
  PK_ENTITY_t doomed = body;
  PK_ENTITY_delete(1, &doomed);
}

}  // namespace
}  // namespace kivu::pk::projtest
