// Bodies built the store's way (ring edges, no seams, apex and vertex loops, faces without loops, every
// combination of face, fin and surface senses) become valid OCCT shapes of the right size with the
// seams and degenerate edges OCCT needs, come back record for record, and convert into new bodies of
// the same shape.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <gp_Ax3.hxx>
#include <TopoDS_Iterator.hxx>
#include <Geom_Plane.hxx>
#include <ElSLib.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <GeomConvert.hxx>
#include <ShapeCustom.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>

#include "BridgeFixtures.h"
#include "BridgeTestSupport.h"
#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/bridge/ShapeReport.h"
#include "pk/geometry/Point.h"

namespace kivu::pk {
namespace {

using bridgetest::Session;
using store::Tag;
constexpr double kPi = 3.14159265358979323846;

using bridgetest::ExpectIdentityRoundTrip;

// The store-level shape of a body: faces, ring edges, apex edges, isolated loops, surface classes.
struct Shape {
  size_t faces = 0;
  int rings = 0, apexes = 0, isolated = 0;
  std::multiset<PK_CLASS_t> surfaces;
  bool operator==(const Shape&) const = default;
};
Shape ShapeOf(const store::Session& s, Tag body) {
  Shape sh;
  const store::Body* b = s.Get<store::Body>(body);
  sh.faces = b->faces.size();
  for (Tag e : b->edges) {
    const store::Edge* edge = s.Get<store::Edge>(e);
    if (!edge->start)
      ++sh.rings;
    else if (!edge->curve)
      ++sh.apexes;
  }
  for (Tag f : b->faces) {
    const store::Face* face = s.Get<store::Face>(f);
    sh.surfaces.insert(s.Get<store::SurfaceEnt>(face->surface)->cls);
    for (Tag l : face->loops) {
      const store::Fin* fin = s.Get<store::Fin>(s.Get<store::Loop>(l)->first_fin);
      if (fin && !fin->edge) ++sh.isolated;
    }
  }
  return sh;
}

struct Case {
  const char* name;
  std::function<Tag()> make;
  double volume;  // 0 for sheets
  double area;
  int seams, degenerate;  // in the OCCT shape
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The largest distance between the edge's curve and its p-curve on the face's surface, over samples + 1
// parameters of the curve's range.
double PCurveDeviation(const TopoDS_Edge& e, const TopoDS_Face& f, int samples) {
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
  double a = 0, b = 0, pa = 0, pb = 0;
  const Handle(Geom_Curve) curve = BRep_Tool::Curve(e, a, b);
  const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(e, f, pa, pb);
  double worst = 0;
  for (int k = 0; k <= samples; ++k) {
    const double t = a + (b - a) * k / samples;
    const gp_Pnt2d uv = pcurve->Value(t);
    worst = std::max(worst, surface->Value(uv.X(), uv.Y()).Distance(curve->Value(t)));
  }
  return worst;
}

double SaddleArea() {
  // z = xy over the unit square: the integral of sqrt(1 + x^2 + y^2), by the midpoint rule.
  const int n = 800;
  double sum = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = (i + 0.5) / n, y = (j + 0.5) / n;
      sum += std::sqrt(1 + x * x + y * y);
    }
  return sum / (double(n) * n);
}

class BridgeBodies : public ::testing::TestWithParam<Case> {};

TEST_P(BridgeBodies, BecomeValidShapesAndComeBack) {
  const Case& c = GetParam();
  storetest::FreshSession();
  store::Session& s = Session();
  const Tag body = c.make();
  ASSERT_EQ(bridgetest::BodyFaults(s, body), "");
  const bridge::ShapeReport r = bridge::ReportBodyShape(s, body);
  ASSERT_TRUE(r.status.ok()) << r.status.message;
  EXPECT_TRUE(r.valid) << r.fault;
  EXPECT_EQ(r.seams, c.seams);
  EXPECT_EQ(r.degenerate, c.degenerate);
  if (c.volume > 0) {
    EXPECT_NEAR(r.volume, c.volume, 1e-6 * c.volume);
  }
  EXPECT_NEAR(r.area, c.area, 1e-6 * c.area);
  {
    // Every wire and shell is flagged closed exactly when OCCT finds it closed: the open tube sheets'
    // shells are not, wires through poles and seams are.
    bridge::ShapeMap map;
    ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
    int wires = 0, closed_shells = 0, shells = 0;
    for (TopExp_Explorer wx(map.shape, TopAbs_WIRE); wx.More(); wx.Next(), ++wires)
      EXPECT_EQ(wx.Current().Closed(), BRep_Tool::IsClosed(wx.Current())) << "wire " << wires;
    for (TopExp_Explorer sx(map.shape, TopAbs_SHELL); sx.More(); sx.Next(), ++shells) {
      EXPECT_EQ(sx.Current().Closed(), BRep_Tool::IsClosed(sx.Current())) << "shell " << shells;
      closed_shells += sx.Current().Closed();
    }
    EXPECT_GT(wires, 0);
    EXPECT_EQ(closed_shells, c.volume > 0 ? shells : 0);
  }
  ExpectIdentityRoundTrip(body);

  Tag copy = 0;
  const bridge::Status st = bridge::CopyBodyThroughOcct(s, body, copy);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(bridgetest::BodyFaults(s, copy), "");
  EXPECT_EQ(s.Get<store::Body>(copy)->body_type, s.Get<store::Body>(body)->body_type);
  EXPECT_TRUE(ShapeOf(s, copy) == ShapeOf(s, body));
  const bridge::ShapeReport rc = bridge::ReportBodyShape(s, copy);
  EXPECT_TRUE(rc.valid) << rc.fault;
  EXPECT_NEAR(rc.volume, r.volume, 1e-9 * std::max(1.0, r.volume));
  EXPECT_NEAR(rc.area, r.area, 1e-9 * r.area);
}

INSTANTIATE_TEST_SUITE_P(
    Closed, BridgeBodies,
    ::testing::Values(
        Case{"sphere", [] { return bridgetest::MakeSphere(1.5); }, 4.5 * kPi, 9 * kPi, 1, 2},
        Case{"torus", [] { return bridgetest::MakeTorus(3, 1); }, 6 * kPi* kPi, 12 * kPi* kPi, 2, 0},
        Case{"hemisphere", [] { return bridgetest::MakeHemisphere(2); }, 16 * kPi / 3, 12 * kPi, 1, 1},
        Case{"cone_with_apex_loop", [] { return storetest::MakeCone(3, 4).body; }, 12 * kPi, 24 * kPi, 1, 1},
        Case{"holed_block", [] { return storetest::MakeHoledBlock(10, 5, 2).body; }, 2000 - 20 * kPi,
             2 * (400 - 4 * kPi) + 4 * 20 * 5 + 4 * kPi * 5, 1, 0},
        Case{"sheet_with_vertex_loop", [] { return storetest::MakeSheetWithPoint().body; }, 0, 16, 0, 0},
        Case{"cylinder_tube_sheet", [] { return bridgetest::MakeTubeSheet(1, 2, false); }, 0, 4 * kPi, 1, 0},
        Case{"spun_tube_sheet", [] { return bridgetest::MakeTubeSheet(1, 2, true); }, 0, 4 * kPi, 1, 0},
        Case{"saddle_sheet", [] { return bridgetest::MakeSaddleSheet(); }, 0, SaddleArea(), 0, 0}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The conversion tells the closure of the wires and shells it makes from the edges it made them of:
// every wire and shell is flagged closed exactly as OCCT finds it, on solids and sheets with seams,
// poles, apexes and natural boundaries, on their B-surface copies, on a planar sheet split by two
// imprints and on a sheet made by a boolean.
TEST(BridgeClosure, WiresAndShellsAreFlaggedClosedAsOcctFindsThem) {
  auto imprinted = [](bool nurbs) {
    const PK_BODY_t sheet = occttest::SquareSheet(10, nurbs);
    for (const double x : {2.0, 6.0}) {
      const PK_BODY_t tool = occttest::RectangleSheet(x, 2, x + 2, 8, 0, false);
      PK_BODY_imprint_o_t o;
      PK_BODY_imprint_o_m(o);
      PK_imprint_r_t r{};
      EXPECT_EQ(PK_BODY_imprint_body(sheet, tool, &o, &r), PK_ERROR_no_errors);
      PK_imprint_r_f(&r);
    }
    return sheet;
  };
  auto united = [](bool nurbs) {
    PK_BODY_t a = occttest::CentredBlock(10, nurbs);
    const PK_BODY_t b = occttest::RoundedEdgeBlock(nurbs);
    PK_BODY_boolean_o_t o;
    PK_BODY_boolean_o_m(o);
    o.function = PK_boolean_unite_c;
    PK_TOPOL_track_r_t tr{};
    PK_boolean_r_t r{};
    EXPECT_EQ(PK_BODY_boolean_2(a, 1, &b, &o, &tr, &r), PK_ERROR_no_errors);
    PK_TOPOL_track_r_f(&tr);
    PK_boolean_r_f(&r);
    return a;
  };
  struct Case {
    const char* name;
    std::function<PK_BODY_t(bool)> make;
  };
  const Case cases[] = {
      {"square sheet", [](bool n) { return occttest::SquareSheet(10, n); }},
      {"torus band", [](bool n) { return occttest::TorusBandSheet(0, 2, n); }},
      {"sphere cap", [](bool n) { return occttest::SphereCapSheet(0, 6.2831853, n); }},
      {"sphere lune", [](bool n) { return occttest::SphereLune(2, n); }},
      {"cross-holed cylinder", [](bool n) { return occttest::CrossHoledCylinder(n); }},
      {"rounded corner block", [](bool n) { return occttest::RoundedCornerBlock(n); }},
      {"cone sector", [](bool n) { return occttest::ConeSectorSheet(0, 3, n); }},
      {"imprinted square sheet", imprinted},
      {"united blocks", united},
  };
  for (const Case& c : cases)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface copy" : ""));
      storetest::FreshSession();
      const PK_BODY_t body = c.make(nurbs);
      bridge::ShapeMap map;
      ASSERT_TRUE(bridge::BodyToShape(Session(), body, map).ok());
      int wires = 0, shells = 0;
      for (TopExp_Explorer wx(map.shape, TopAbs_WIRE); wx.More(); wx.Next(), ++wires)
        EXPECT_EQ(wx.Current().Closed(), BRep_Tool::IsClosed(wx.Current())) << "wire " << wires;
      for (TopExp_Explorer sx(map.shape, TopAbs_SHELL); sx.More(); sx.Next(), ++shells)
        EXPECT_EQ(sx.Current().Closed(), BRep_Tool::IsClosed(sx.Current())) << "shell " << shells;
      EXPECT_GT(wires, 0);
      EXPECT_GT(shells, 0);
    }
  // The natural boundaries: a whole sphere and torus, one face each without loops.
  for (const auto& make : {std::function<Tag()>([] { return bridgetest::MakeSphere(1.5); }),
                           std::function<Tag()>([] { return bridgetest::MakeTorus(3, 1); })}) {
    storetest::FreshSession();
    const Tag body = make();
    bridge::ShapeMap map;
    ASSERT_TRUE(bridge::BodyToShape(Session(), body, map).ok());
    for (TopExp_Explorer sx(map.shape, TopAbs_SHELL); sx.More(); sx.Next()) {
      EXPECT_TRUE(sx.Current().Closed());
      EXPECT_EQ(sx.Current().Closed(), BRep_Tool::IsClosed(sx.Current()));
    }
  }
}

// A side made of two half-cylinder faces, on one surface record or on two equal ones: OCCT gets a
// valid solid either way (faces sharing a closed surface must not share OCCT's p-curves), the body comes
// back record for record, and a copy made without history keeps the two faces.
TEST(BridgeSplitSide, HalvesOfACylinderStayValidAndApart) {
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "one surface record" : "two surface records");
    storetest::FreshSession();
    store::Session& s = Session();
    const bridgetest::HalfCylinders hc = bridgetest::MakeHalfCylinders(2, 3, shared);
    ASSERT_EQ(bridgetest::BodyFaults(s, hc.body), "");
    const bridge::ShapeReport r = bridge::ReportBodyShape(s, hc.body);
    EXPECT_TRUE(r.valid) << r.fault;
    EXPECT_EQ(r.seams, 0);
    EXPECT_NEAR(r.volume, kPi * 12, 1e-9);
    ExpectIdentityRoundTrip(hc.body);

    Tag copy = 0;
    ASSERT_TRUE(bridge::CopyBodyThroughOcct(s, hc.body, copy).ok());
    EXPECT_EQ(bridgetest::BodyFaults(s, copy), "");
    EXPECT_TRUE(ShapeOf(s, copy) == ShapeOf(s, hc.body));
    const bridge::ShapeReport rc = bridge::ReportBodyShape(s, copy);
    EXPECT_TRUE(rc.valid) << rc.fault;
    EXPECT_NEAR(rc.volume, kPi * 12, 1e-9);
  }
}

// A cross hole that enters a cylinder where the side's seam lies: on the B-surface copy (closed, and
// not periodic in the form OCCT's conversion gives) the hole's loop lies across the start of the
// surface's range, so the side is laid out on the surface's periodic form with the seam clear of the
// hole. The body passes the kernel check, measures as the analytic one, goes through OCCT and comes
// back record for record, and passes the check again.
TEST(BridgeSeam, AHoleAcrossTheSeamOfAClosedBSurfaceStaysValid) {
  double analytic = 0;
  for (const bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
    storetest::FreshSession();
    store::Session& s = Session();
    const PK_BODY_t body = occttest::CrossHoledCylinder(nurbs);
    ASSERT_NE(body, 0);
    ASSERT_EQ(bridgetest::BodyFaults(s, body), "");
    auto check = [&] {
      int n = -1;
      PK_check_fault_t* faults = nullptr;
      EXPECT_EQ(PK_BODY_check(body, nullptr, &n, &faults), PK_ERROR_no_errors);
      EXPECT_EQ(n, 0) << "first fault " << (n > 0 ? faults[0].state : 0) << " on " << (n > 0 ? faults[0].entity_1 : 0);
      PK_MEMORY_free(faults);
    };
    check();
    const bridge::ShapeReport r = bridge::ReportBodyShape(s, body);
    EXPECT_TRUE(r.valid) << r.fault;
    PK_TOPOL_eval_mass_props_o_t o;
    PK_TOPOL_eval_mass_props_o_m(o);
    double volume = 0, mass = 0, periphery = 0, inertia[9];
    PK_VECTOR_t c{};
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99999, &o, &volume, &mass, &c, inertia, &periphery), 0);
    if (!nurbs) analytic = volume;
    EXPECT_NEAR(volume, analytic, 1e-6 * analytic);
    EXPECT_LT(volume, kPi * 25 * 20);
    ExpectIdentityRoundTrip(body);
    check();
  }
}

// Three rounds meeting in a corner on a sphere: on the B-surface copy the corner lies on an open patch
// one side of which collapses to the sphere's pole, where the store's loop has just a vertex. Going to
// OCCT the face gets a degenerate edge there, as on the sphere itself, whichever fin its loop starts
// with; the body passes the kernel check, measures as the analytic one and comes back record for
// record.
TEST(BridgePole, ACornerOnAnOpenBSurfaceThatReachesItsPoleStaysValid) {
  double analytic = 0;
  for (const bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
    storetest::FreshSession();
    store::Session& s = Session();
    const PK_BODY_t body = occttest::RoundedCornerBlock(nurbs);
    ASSERT_NE(body, 0);
    ASSERT_EQ(bridgetest::BodyFaults(s, body), "");
    ASSERT_EQ(s.Get<store::Body>(body)->faces.size(), 10u);
    int n = -1;
    PK_check_fault_t* faults = nullptr;
    EXPECT_EQ(PK_BODY_check(body, nullptr, &n, &faults), PK_ERROR_no_errors);
    EXPECT_EQ(n, 0) << "first fault " << (n > 0 ? faults[0].state : 0) << " on " << (n > 0 ? faults[0].entity_1 : 0);
    PK_MEMORY_free(faults);
    // The corner: the face with one loop of three fins.
    Tag corner_loop = 0;
    for (Tag f : s.Get<store::Body>(body)->faces) {
      const store::Face* face = s.Get<store::Face>(f);
      if (face->loops.size() == 1 && store::LoopFins(s, face->loops[0]).size() == 3) corner_loop = face->loops[0];
    }
    ASSERT_NE(corner_loop, 0);
    const Tag first = s.Get<store::Loop>(corner_loop)->first_fin;
    for (Tag fin : store::LoopFins(s, corner_loop)) {
      s.Mut<store::Loop>(corner_loop)->first_fin = fin;
      const bridge::ShapeReport r = bridge::ReportBodyShape(s, body);
      EXPECT_TRUE(r.valid) << "loop from fin " << fin << ": " << r.fault;
      EXPECT_EQ(r.degenerate, 1) << "loop from fin " << fin;
    }
    s.Mut<store::Loop>(corner_loop)->first_fin = first;
    PK_TOPOL_eval_mass_props_o_t o;
    PK_TOPOL_eval_mass_props_o_m(o);
    double volume = 0, mass = 0, periphery = 0, inertia[9];
    PK_VECTOR_t c{};
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99999, &o, &volume, &mass, &c, inertia, &periphery), 0);
    if (!nurbs) analytic = volume;
    EXPECT_NEAR(volume, analytic, 1e-6 * analytic);
    EXPECT_LT(volume, 40.0 * 30 * 20);
    ExpectIdentityRoundTrip(body);
  }
}

// Spherical faces that reach a pole, on the sphere and on the B-surface of OCCT's conversion (which
// is closed in neither direction): a lune between two meridians, whose every edge starts at a pole,
// and the octant's three-sided patch. Each goes to OCCT with a degenerate edge at every pole it
// reaches, passes the kernel check, measures as the ball's share and comes back record for record.
TEST(BridgePole, AFaceReachingAPoleGetsItsDegenerateEdgeThereOnASphereOrABSurface) {
  const double ball = 4.0 / 3.0 * kPi * 27.0;
  struct Case {
    const char* name;
    std::function<PK_BODY_t(bool)> make;
    double volume;
  };
  const Case cases[] = {
      {"quarter lune", [](bool nurbs) { return occttest::SphereLune(kPi / 2, nurbs); }, ball / 4},
      {"three-quarter lune", [](bool nurbs) { return occttest::SphereLune(1.5 * kPi, nurbs); }, 0.75 * ball},
      {"octant", [](bool nurbs) { return occttest::SphereOctant(nurbs); }, ball / 8},
  };
  for (const Case& c : cases)
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " on a B-surface" : ""));
      storetest::FreshSession();
      store::Session& s = Session();
      const PK_BODY_t body = c.make(nurbs);
      ASSERT_NE(body, 0);
      ASSERT_EQ(bridgetest::BodyFaults(s, body), "");
      int n = -1;
      PK_check_fault_t* faults = nullptr;
      EXPECT_EQ(PK_BODY_check(body, nullptr, &n, &faults), PK_ERROR_no_errors);
      EXPECT_EQ(n, 0) << "first fault " << (n > 0 ? faults[0].state : 0) << " on " << (n > 0 ? faults[0].entity_1 : 0);
      PK_MEMORY_free(faults);
      const bridge::ShapeReport r = bridge::ReportBodyShape(s, body);
      EXPECT_TRUE(r.valid) << r.fault;
      PK_TOPOL_eval_mass_props_o_t o;
      PK_TOPOL_eval_mass_props_o_m(o);
      double volume = 0, mass = 0, periphery = 0, inertia[9];
      PK_VECTOR_t centre{};
      ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99999, &o, &volume, &mass, &centre, inertia, &periphery), 0);
      EXPECT_NEAR(volume, c.volume, 1e-5 * c.volume);
      ExpectIdentityRoundTrip(body);
    }
}

TEST(BridgeWire, AWireBodyGoesThroughOcctAndBack) {
  storetest::FreshSession();
  store::Session& s = Session();
  const Tag wire = bridgetest::MakeWire();
  ASSERT_EQ(bridgetest::BodyFaults(s, wire), "");
  const bridge::ShapeReport r = bridge::ReportBodyShape(s, wire);
  ASSERT_TRUE(r.status.ok()) << r.status.message;
  EXPECT_TRUE(r.valid) << r.fault;
  EXPECT_EQ(r.edges, 2);
  EXPECT_EQ(r.vertices, 3);
  ExpectIdentityRoundTrip(wire);
  Tag copy = 0;
  ASSERT_TRUE(bridge::CopyBodyThroughOcct(s, wire, copy).ok());
  const store::Body* b = s.Get<store::Body>(copy);
  EXPECT_EQ(b->body_type, store::BodyType::Wire);
  EXPECT_EQ(b->edges.size(), 2u);
  EXPECT_EQ(b->vertices.size(), 3u);
  EXPECT_EQ(bridgetest::BodyFaults(s, copy), "");
}

// Every way of writing the same cylinder: axis up or down, circles running either way, the surface
// used with either sense; rims as ring edges or as arcs placed so that the seam must split an edge.
class BridgeCylinderSenses : public ::testing::TestWithParam<std::tuple<bool, bool, char, bool>> {};

TEST_P(BridgeCylinderSenses, GiveTheSameSolid) {
  storetest::FreshSession();
  store::Session& s = Session();
  bridgetest::CylinderSpec spec;
  std::tie(spec.axis_up, spec.circles_up, spec.sense, spec.arcs) = GetParam();
  spec.centre_vertex = spec.arcs && spec.sense == '-';
  const bridgetest::Cylinder cy = bridgetest::MakeCylinder(spec);
  ASSERT_EQ(bridgetest::BodyFaults(s, cy.body), "");
  const bridge::ShapeReport r = bridge::ReportBodyShape(s, cy.body);
  ASSERT_TRUE(r.status.ok()) << r.status.message;
  EXPECT_TRUE(r.valid) << r.fault;
  EXPECT_EQ(r.seams, 1);
  EXPECT_NEAR(r.volume, kPi * spec.r * spec.r * spec.h, 1e-9);
  // Arcs: the seam meets each rim at a vertex, one of them made inside an arc.
  EXPECT_EQ(r.edges, spec.arcs ? 6 : 3);
  ExpectIdentityRoundTrip(cy.body);
}

INSTANTIATE_TEST_SUITE_P(All, BridgeCylinderSenses,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Values('+', '-'),
                                            ::testing::Bool()));


// A disc on a flat B-surface patch of degree 1, as a B-surface copy of a planar face comes: the disc
// of radius 2 about (3, 2, 0) in the plane z = 0 converted by OCCT (its rim a rational B-curve, the
// patch's knots starting away from 0), also sheared in its plane (x += 0.5 y, y *= 1.5: a skewed
// patch, the rim an ellipse). In OCCT the face is valid, its rim's p-curve lies on the 3-D curve
// within the edge's tolerance all the way round, and the face's area is the disc's times the shear's
// determinant.
TEST(BridgeFlatPatch, ACurveOnAFlatBSurfacePatchGetsItsPCurve) {
  struct Case {
    const char* name;
    bool sheared;
    double area;
  } cases[] = {{"plain", false, kPi * 4.0}, {"sheared", true, kPi * 4.0 * 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    store::Session& s = Session();
    const TopoDS_Wire rim =
        BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(3, 2, 0), gp::DZ()), 2.0)).Edge()).Wire();
    TopoDS_Shape disc = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), rim).Face();
    if (c.sheared) {
      gp_GTrsf shear;
      shear.SetValue(1, 2, 0.5);
      shear.SetValue(2, 2, 1.5);
      disc = BRepBuilderAPI_GTransform(disc, shear, Standard_True).Shape();
    }
    BRepBuilderAPI_NurbsConvert convert(disc, Standard_True);
    ASSERT_TRUE(convert.IsDone());
    store::Tag body = 0;
    ASSERT_TRUE(bridge::ShapeToBody(s, convert.Shape(), bridge::FromShapeOptions(), body).ok());
    ASSERT_EQ(bridgetest::BodyFaults(s, body), "");

    // The p-curves kept from the import are dropped: the conversion makes its own.
    bridge::ClearPCurves();
    bridge::ShapeMap map;
    ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
    EXPECT_TRUE(BRepCheck_Analyzer(map.shape).IsValid());
    int edges = 0;
    for (TopExp_Explorer f(map.shape, TopAbs_FACE); f.More(); f.Next()) {
      const TopoDS_Face& of = TopoDS::Face(f.Current());
      const Handle(Geom_BSplineSurface) surface = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(of));
      ASSERT_FALSE(surface.IsNull());
      EXPECT_EQ(surface->UDegree(), 1);
      EXPECT_EQ(surface->VDegree(), 1);
      for (TopExp_Explorer e(of, TopAbs_EDGE); e.More(); e.Next(), ++edges) {
        const TopoDS_Edge& oe = TopoDS::Edge(e.Current());
        double a = 0, b = 0, pa = 0, pb = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(oe, a, b);
        const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(oe, of, pa, pb);
        ASSERT_FALSE(curve.IsNull());
        ASSERT_FALSE(pcurve.IsNull());
        EXPECT_NEAR(pa, a, 1e-12);
        EXPECT_NEAR(pb, b, 1e-12);
        EXPECT_LE(PCurveDeviation(oe, of, 64), BRep_Tool::Tolerance(oe));
        EXPECT_LE(BRep_Tool::Tolerance(oe), 1e-6);
      }
    }
    EXPECT_EQ(edges, 1);
    GProp_GProps props;
    BRepGProp::SurfaceProperties(map.shape, props, 1e-9);
    EXPECT_NEAR(props.Mass(), c.area, 1e-6 * c.area);
    ExpectIdentityRoundTrip(body);
  }
}

// A block with a rounded edge, every face a B-surface (the round a curved one), read as it is and
// placed by a location as the parts of an assembly are: the first conversion of the body takes the
// p-curves the shape came with for every edge of a curved face, placed or not, instead of projecting
// the edges again (OCCT's projection onto a B-surface is what a conversion costs most on real parts).
TEST(BridgePCurves, TheConversionAfterAnImportTakesTheShapesOwnPCurvesAlsoOnPlacedFaces) {
  const TopoDS_Shape block = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
  BRepFilletAPI_MakeFillet fillet(block);
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(block, TopAbs_EDGE, edges);
  fillet.Add(2.0, TopoDS::Edge(edges(1)));
  fillet.Build();
  ASSERT_TRUE(fillet.IsDone());
  BRepBuilderAPI_NurbsConvert convert(fillet.Shape(), Standard_True);
  ASSERT_TRUE(convert.IsDone());
  gp_Trsf place;
  place.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0)), 0.7);
  place.SetTranslationPart(gp_Vec(40, -5, 12));
  for (bool placed : {false, true}) {
    SCOPED_TRACE(placed ? "placed" : "in place");
    storetest::FreshSession();
    store::Session& s = Session();
    const TopoDS_Shape shape = placed ? convert.Shape().Moved(TopLoc_Location(place)) : convert.Shape();
    // The p-curves of the shape's curved faces.
    std::set<const Geom2d_Curve*> own;
    int curved = 0;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
      const TopoDS_Face& face = TopoDS::Face(f.Current());
      const Handle(Geom_BSplineSurface) surface = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face));
      ASSERT_FALSE(surface.IsNull());
      if (surface->UDegree() == 1 && surface->VDegree() == 1) continue;
      ++curved;
      for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        double pa = 0, pb = 0;
        own.insert(BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, pa, pb).get());
      }
    }
    ASSERT_EQ(curved, 1);
    ASSERT_EQ(own.size(), 4u);
    store::Tag body = 0;
    ASSERT_TRUE(bridge::ShapeToBody(s, shape, bridge::FromShapeOptions(), body).ok());
    ASSERT_EQ(bridgetest::BodyFaults(s, body), "");
    bridge::ShapeMap map;
    ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
    EXPECT_TRUE(BRepCheck_Analyzer(map.shape).IsValid());
    int taken = 0, curvedEdges = 0;
    for (TopExp_Explorer f(map.shape, TopAbs_FACE); f.More(); f.Next()) {
      const TopoDS_Face& face = TopoDS::Face(f.Current());
      const Handle(Geom_BSplineSurface) surface = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face));
      if (surface.IsNull() || (surface->UDegree() == 1 && surface->VDegree() == 1)) continue;
      for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next(), ++curvedEdges) {
        double pa = 0, pb = 0;
        if (own.count(BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, pa, pb).get())) ++taken;
      }
    }
    EXPECT_EQ(curvedEdges, 4);
    EXPECT_EQ(taken, 4);
    GProp_GProps a, b;
    BRepGProp::VolumeProperties(shape, a);
    BRepGProp::VolumeProperties(map.shape, b);
    EXPECT_NEAR(a.Mass(), b.Mass(), 1e-6 * a.Mass());
    EXPECT_LT(a.CentreOfMass().Distance(b.CentreOfMass()), 1e-6);
  }
}

// A ring swept three quarters round the z axis from a profile whose outer side is a B-curve, with the
// swept outer face made a B-surface (its rims stay circles, as on the B-surface copies of real
// parts), read in place and placed as the parts of an assembly are. The circles come back from their
// records as new OCCT objects of the same parameters: the first conversion takes the shape's own
// p-curves for them on the B-surface (the costly projections of a conversion), and every p-curve of
// the converted body lies on its edge within the edge's tolerance.
TEST(BridgePCurves, TheFirstConversionTakesTheShapesPCurvesOfCirclesOnBSurfaces) {
  TColgp_Array1OfPnt through(1, 3);
  through.SetValue(1, gp_Pnt(2, 0, 0));
  through.SetValue(2, gp_Pnt(2.6, 0, 1));
  through.SetValue(3, gp_Pnt(2, 0, 2));
  const Handle(Geom_BSplineCurve) outer = GeomAPI_PointsToBSpline(through).Curve();
  BRepBuilderAPI_MakePolygon inner(gp_Pnt(2, 0, 2), gp_Pnt(1, 0, 2), gp_Pnt(1, 0, 0), gp_Pnt(2, 0, 0));
  BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(outer).Edge());
  wire.Add(inner.Wire());
  ASSERT_TRUE(wire.IsDone());
  const TopoDS_Face profile = BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(gp::Origin(), gp::DY(), gp::DX())), wire.Wire()).Face();
  const TopoDS_Shape swept = BRepPrimAPI_MakeRevol(profile, gp::OZ(), 1.5 * kPi).Shape();
  const TopoDS_Shape part = ShapeCustom::ConvertToBSpline(swept, false, true, false, false);
  // The B-surface face and its circles.
  auto curved = [](const TopoDS_Shape& shape) {
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
      if (!Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(f.Current()))).IsNull())
        return TopoDS::Face(f.Current());
    return TopoDS_Face();
  };
  auto circle = [](const TopoDS_Edge& e) {
    double a = 0, b = 0;
    return !Handle(Geom_Circle)::DownCast(BRep_Tool::Curve(e, a, b)).IsNull();
  };
  gp_Trsf place;
  place.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0)), 0.7);
  place.SetTranslationPart(gp_Vec(40, -5, 12));
  for (bool placed : {false, true}) {
    SCOPED_TRACE(placed ? "placed" : "in place");
    storetest::FreshSession();
    store::Session& s = Session();
    const TopoDS_Shape shape = placed ? part.Moved(TopLoc_Location(place)) : part;
    const TopoDS_Face face = curved(shape);
    ASSERT_FALSE(face.IsNull());
    std::set<const Geom2d_Curve*> own;
    int circles = 0;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
      if (!circle(TopoDS::Edge(e.Current()))) continue;
      ++circles;
      double pa = 0, pb = 0;
      own.insert(BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, pa, pb).get());
    }
    ASSERT_EQ(circles, 2);
    store::Tag body = 0;
    ASSERT_TRUE(bridge::ShapeToBody(s, shape, bridge::FromShapeOptions(), body).ok());
    ASSERT_EQ(bridgetest::BodyFaults(s, body), "");
    bridge::ShapeMap map;
    ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
    EXPECT_TRUE(BRepCheck_Analyzer(map.shape).IsValid());
    const TopoDS_Face converted = curved(map.shape);
    ASSERT_FALSE(converted.IsNull());
    int taken = 0;
    for (TopExp_Explorer e(converted, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& oe = TopoDS::Edge(e.Current());
      double pa = 0, pb = 0;
      if (circle(oe) && own.count(BRep_Tool::CurveOnSurface(oe, converted, pa, pb).get())) ++taken;
    }
    EXPECT_EQ(taken, 2);
    for (TopExp_Explorer f(map.shape, TopAbs_FACE); f.More(); f.Next()) {
      const TopoDS_Face& of = TopoDS::Face(f.Current());
      for (TopExp_Explorer e(of, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& oe = TopoDS::Edge(e.Current());
        double a = 0, b = 0, pa = 0, pb = 0;
        if (BRep_Tool::Curve(oe, a, b).IsNull() || BRep_Tool::CurveOnSurface(oe, of, pa, pb).IsNull()) continue;
        EXPECT_LE(PCurveDeviation(oe, of, 32), BRep_Tool::Tolerance(oe));
      }
    }
    GProp_GProps a, b;
    BRepGProp::VolumeProperties(shape, a);
    BRepGProp::VolumeProperties(map.shape, b);
    EXPECT_NEAR(a.Mass(), b.Mass(), 1e-6 * a.Mass());
  }
}

// A sheet of one face on a periodic B-surface copy of a cylinder, bounded by its rims (periodic
// B-curves) and a seam, read as it is: its records hold the surface and curves clamped over their
// period, and come back to OCCT as new objects with the shape's points at the same parameters (a
// periodic copy, or the clamped form where the surface's period does not start at a knot of its clamped
// form). The first conversion takes the shape's own p-curves of the rims, and they lie on the edges.
TEST(BridgePCurves, TheFirstConversionTakesTheShapesPCurvesOnPeriodicBSurfaces) {
  struct Case {
    const char* name;
    double origin;  // where the surface's period starts (a knot inserted there): 0 keeps it as made
  };
  for (const Case& c : {Case{"period from zero", 0.0}, Case{"period from an inner knot", 1.0}}) {
    SCOPED_TRACE(c.name);
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 2.0);
    const Handle(Geom_BSplineSurface) surface =
        GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(cylinder, 0.0, 2 * kPi, 0.0, 3.0));
    ASSERT_TRUE(surface->IsUClosed());
    surface->SetUPeriodic();
    if (c.origin != 0.0) {
      surface->InsertUKnot(c.origin, 1, 1e-12);
      int index = 0;
      for (int i = 1; i <= surface->NbUKnots(); ++i)
        if (std::fabs(surface->UKnot(i) - c.origin) < 1e-12) index = i;
      ASSERT_GT(index, 0);
      surface->SetUOrigin(index);
    }
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, 1e-7).Face();
    std::set<const Geom2d_Curve*> own;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& oe = TopoDS::Edge(e.Current());
      double pa = 0, pb = 0;
      if (!BRep_Tool::IsClosed(oe, face)) own.insert(BRep_Tool::CurveOnSurface(oe, face, pa, pb).get());
    }
    ASSERT_EQ(own.size(), 2u);
    storetest::FreshSession();
    store::Session& s = Session();
    store::Tag body = 0;
    ASSERT_TRUE(bridge::ShapeToBody(s, face, bridge::FromShapeOptions(), body).ok());
    ASSERT_EQ(bridgetest::BodyFaults(s, body), "");
    bridge::ShapeMap map;
    ASSERT_TRUE(bridge::BodyToShape(s, body, map).ok());
    EXPECT_TRUE(BRepCheck_Analyzer(map.shape).IsValid());
    int taken = 0;
    for (TopExp_Explorer f(map.shape, TopAbs_FACE); f.More(); f.Next()) {
      const TopoDS_Face& of = TopoDS::Face(f.Current());
      for (TopExp_Explorer e(of, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& oe = TopoDS::Edge(e.Current());
        double a = 0, b = 0, pa = 0, pb = 0;
        const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(oe, of, pa, pb);
        if (BRep_Tool::Curve(oe, a, b).IsNull() || pcurve.IsNull()) continue;
        if (own.count(pcurve.get())) ++taken;
        EXPECT_LE(PCurveDeviation(oe, of, 32), BRep_Tool::Tolerance(oe));
      }
    }
    EXPECT_EQ(taken, 2);
    GProp_GProps props;
    BRepGProp::SurfaceProperties(map.shape, props, 1e-9);
    EXPECT_NEAR(props.Mass(), 12 * kPi, 1e-6 * 12 * kPi);
  }
}

// A planar face bounded by polygons whose edges the wires hold out of walking order, some built
// backwards and used reversed: each polygon is given as its corners in walking order and the order
// in which its edges are added to the wire (edge i runs from corner i to corner i + 1).
struct Polygon {
  std::vector<gp_Pnt> corners;
  std::vector<int> added;
  std::set<int> backwards;
};
TopoDS_Shape FaceOfPolygons(const gp_Pln& plane, const std::vector<Polygon>& polygons) {
  BRep_Builder bb;
  TopoDS_Face face;
  bb.MakeFace(face, new Geom_Plane(plane), 1e-7);
  for (const Polygon& p : polygons) {
    // A corner given twice is one vertex: the boundary touches itself there.
    std::vector<TopoDS_Vertex> v;
    for (size_t i = 0; i < p.corners.size(); ++i) {
      size_t same = 0;
      while (same < i && !p.corners[same].IsEqual(p.corners[i], 0.0)) ++same;
      v.push_back(same < i ? v[same] : BRepBuilderAPI_MakeVertex(p.corners[i]).Vertex());
    }
    TopoDS_Wire w;
    bb.MakeWire(w);
    for (int i : p.added) {
      const TopoDS_Vertex& a = v[i];
      const TopoDS_Vertex& b = v[(i + 1) % v.size()];
      if (p.backwards.count(i))
        bb.Add(w, BRepBuilderAPI_MakeEdge(b, a).Edge().Reversed());
      else
        bb.Add(w, BRepBuilderAPI_MakeEdge(a, b).Edge());
    }
    bb.Add(face, w);
  }
  BRepLib::BuildCurves3d(face);
  return face;
}

// The start points of the edge uses of every loop, in the order the loops list them: OCCT's wire
// explorer's walk where it covers the wire, else the wire's own order.
using Walk = std::vector<std::tuple<double, double, double>>;
std::multiset<Walk> StoreWalks(const store::Session& s, Tag body) {
  std::multiset<Walk> walks;
  for (Tag f : s.Get<store::Body>(body)->faces)
    for (Tag l : s.Get<store::Face>(f)->loops) {
      Walk w;
      for (Tag fin : store::LoopFins(s, l)) {
        const store::Fin* fr = s.Get<store::Fin>(fin);
        const store::Edge* e = s.Get<store::Edge>(fr->edge);
        const Tag v = fr->positive ? e->start : e->end;
        const geom::Vec3 p = s.Get<store::PointEnt>(s.Get<store::Vertex>(v)->point)->geom->Pvec();
        w.emplace_back(p.x, p.y, p.z);
      }
      walks.insert(w);
    }
  return walks;
}
std::multiset<Walk> ExplorerWalks(const TopoDS_Shape& shape) {
  std::multiset<Walk> walks;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face f = TopoDS::Face(fx.Current());
    for (TopoDS_Iterator it(f); it.More(); it.Next()) {
      Walk walked, held;
      for (BRepTools_WireExplorer wx(TopoDS::Wire(it.Value()), f); wx.More(); wx.Next()) {
        const gp_Pnt p = BRep_Tool::Pnt(TopExp::FirstVertex(wx.Current(), true));
        walked.emplace_back(p.X(), p.Y(), p.Z());
      }
      for (TopoDS_Iterator ex(it.Value()); ex.More(); ex.Next()) {
        const gp_Pnt p = BRep_Tool::Pnt(TopExp::FirstVertex(TopoDS::Edge(ex.Value()), true));
        held.emplace_back(p.X(), p.Y(), p.Z());
      }
      walks.insert(walked.size() == held.size() ? walked : held);
    }
  }
  return walks;
}

TEST(BridgeFinOrder, LoopsListTheirFinsAsOcctsWireExplorerWalksTheWires) {
  const gp_Pln tilted(gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 2), gp_Dir(1, -1, 0)));
  const auto on = [&](double u, double v) { return ElSLib::Value(u, v, tilted); };
  const struct {
    const char* name;
    std::function<TopoDS_Shape()> shape;
  } cases[] = {
      {"box", [] { return BRepPrimAPI_MakeBox(10, 20, 30).Shape(); }},
      {"square, edges out of order, two backwards",
       [] {
         return FaceOfPolygons(gp_Pln(), {{{gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)},
                                           {2, 0, 3, 1},
                                           {0, 3}}});
       }},
      {"tilted L with a hole, both out of order",
       [&] {
         return FaceOfPolygons(
             tilted, {{{on(0, 0), on(20, 0), on(20, 5), on(5, 5), on(5, 20), on(0, 20)}, {4, 1, 5, 0, 3, 2}, {1, 2, 5}},
                      {{on(1, 1), on(1, 3), on(3, 3), on(3, 1)}, {1, 3, 0, 2}, {3}}});
       }},
      // Two edges leave the pinch: the walk there is chosen by the p-curves.
      {"boundary touching itself, out of order",
       [] {
         return FaceOfPolygons(gp_Pln(), {{{gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(5, 5, 0), gp_Pnt(10, 10, 0),
                                            gp_Pnt(-5, 2, 0), gp_Pnt(5, 5, 0)},
                                           {3, 5, 1, 0, 4, 2},
                                           {1}}});
       }},
  };
  store::Session& s = Session();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape shape = c.shape();
    Tag body = 0;
    ASSERT_TRUE(bridge::ShapeToBody(s, shape, bridge::FromShapeOptions{}, body).ok());
    EXPECT_EQ(StoreWalks(s, body), ExplorerWalks(shape));
  }
}

}  // namespace
}  // namespace kivu::pk
