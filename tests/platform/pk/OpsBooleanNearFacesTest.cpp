// Unions of a sheet of many faces with small sheets, each run given only the faces the small sheets
// reach and given the whole sheet: the bodies left must be the same (verdict, bodies, faces in order
// with their areas, loops, edges, vertices, the edges' length, and which of the target's faces keep
// their tags), over silhouettes of several kinds and sizes (strips, rings, polygons, B-curve outlines,
// planes and B-surfaces) and tools inside a face, across the boundary, touching an edge or a vertex
// from outside, over two faces, or over all of it. A union that changes an edge or vertex shared with
// a face left out is told, so that the whole sheet is united instead.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "PlanarSheetMeasures.h"
#include "PlanarSheetShapes.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/BooleanNearFaces.h"
#include "pk/ops/PlanarSheetBoolean.h"

namespace kivu::pk::near_union_test {
namespace {

using planarsheettest::Disc;
using planarsheettest::Face;
using planarsheettest::Gear;
using planarsheettest::Polygon;
using planarsheettest::Rectangle;

using Make = std::function<TopoDS_Shape()>;

// The face cut by the lines x = c for each c of `xs` (and y = 0 when `across`), its pieces in one
// shell sharing their edges; as a B-surface copy, each piece on a B-surface of its own.
TopoDS_Shape Cut(const TopoDS_Face& face, const std::vector<double>& xs, bool across, bool nurbs) {
  BRepAlgoAPI_Splitter split;
  TopTools_ListOfShape args, tools;
  args.Append(face);
  for (double x : xs) tools.Append(BRepBuilderAPI_MakeEdge(gp_Pnt(x, -1e4, 0), gp_Pnt(x, 1e4, 0)).Edge());
  if (across) tools.Append(BRepBuilderAPI_MakeEdge(gp_Pnt(-1e4, 0, 0), gp_Pnt(1e4, 0, 0)).Edge());
  split.SetArguments(args);
  split.SetTools(tools);
  split.Build();
  EXPECT_TRUE(split.IsDone());
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (TopExp_Explorer ex(split.Shape(), TopAbs_FACE); ex.More(); ex.Next()) b.Add(shell, ex.Current());
  TopoDS_Compound c;
  b.MakeCompound(c);
  b.Add(c, shell);
  return nurbs ? BRepBuilderAPI_NurbsConvert(c, true).Shape() : TopoDS_Shape(c);
}

// The shape scaled about the origin, copied (at scale 1 too): each face then lies on a surface of its own,
// as a silhouette's projected faces do, and the bodies' writer merges none of them.
TopoDS_Shape Scaled(const TopoDS_Shape& shape, double scale) {
  gp_Trsf t;
  t.SetScale(gp::Origin(), scale);
  return BRepBuilderAPI_Transform(shape, t, true).Shape();
}

std::vector<gp_Pnt> RegularPolygon(double r, int n) {
  std::vector<gp_Pnt> points;
  for (int k = 0; k < n; ++k) points.push_back(planarsheettest::Polar(0, 0, r, 2 * M_PI * (k + 0.5) / n));
  return points;
}

// Silhouettes, each about the origin or along the x axis, made of several faces.
enum class Kind { Strip, Ring, Polygon, Gear };

TopoDS_Shape Silhouette(Kind kind, bool nurbs) {
  switch (kind) {
    case Kind::Strip: return Cut(Face(Rectangle(0, 0, 50, 10)), {10, 20, 30, 40}, false, nurbs);
    case Kind::Ring: return Cut(Face(Disc(0, 0, 20), {Disc(0, 0, 10)}), {-15, -5, 5, 15}, true, nurbs);
    case Kind::Polygon: return Cut(Face(Polygon(RegularPolygon(20, 24))), {-15, -10, -5, 0, 5, 10, 15}, true, nurbs);
    case Kind::Gear: return Cut(Face(Gear(0, 0, 16, 20, 12)), {-10, 0, 10}, true, nurbs);
  }
  return {};
}

TopoDS_Shape Square(double x0, double y0, double x1, double y1) { return Face(Rectangle(x0, y0, x1, y1)); }
TopoDS_Shape Round(double x, double y, double r) { return Face(Disc(x, y, r)); }
// A square standing on one corner at (x, y), above it.
TopoDS_Shape Diamond(double x, double y, double h) {
  return Face(Polygon({gp_Pnt(x, y, 0), gp_Pnt(x + h, y + h, 0), gp_Pnt(x, y + 2 * h, 0), gp_Pnt(x - h, y + h, 0)}));
}

struct Fixture {
  const char* name;
  Kind kind;
  std::vector<Make> tools;
  bool parted;  // whether some faces are left out of the boolean
};

const std::vector<Fixture>& Fixtures() {
  // The ring's and the polygon's vertex where the cut x = 5 meets the outline above the x axis.
  static const double ring_top = std::sqrt(400.0 - 25.0);
  static const std::vector<Fixture> fixtures = {
      {"strip: a disc inside a face", Kind::Strip, {[] { return Round(5, 5, 1); }}, true},
      {"strip: a square across the boundary", Kind::Strip, {[] { return Square(32, 8, 38, 12); }}, true},
      {"strip: a square touching the top edge", Kind::Strip, {[] { return Square(12, 10, 18, 12); }}, true},
      {"strip: a square touching the end corner", Kind::Strip, {[] { return Square(50, 10, 52, 12); }}, true},
      {"strip: a diamond on the vertex of two faces", Kind::Strip, {[] { return Diamond(20, 10, 1); }}, true},
      {"strip: a square over two faces", Kind::Strip, {[] { return Square(8, 3, 12, 7); }}, true},
      {"strip: two tools apart", Kind::Strip,
       {[] { return Round(5, 5, 1); }, [] { return Square(42, 8, 48, 12); }}, true},
      {"strip: a sheet over all of it", Kind::Strip, {[] { return Square(-1, -1, 51, 11); }}, false},
      {"ring: a disc inside a face", Kind::Ring, {[] { return Round(0, 15, 1); }}, true},
      {"ring: a disc across the outer circle", Kind::Ring, {[] { return Round(0, -20, 2); }}, true},
      {"ring: a disc filling part of the hole", Kind::Ring, {[] { return Round(-8, 0, 3); }}, true},
      {"ring: a diamond on a vertex of the outline", Kind::Ring, {[] { return Diamond(5, ring_top, 1); }}, true},
      {"ring: a disc over two faces", Kind::Ring, {[] { return Round(5, 15, 1.5); }}, true},
      {"polygon: a square across a side", Kind::Polygon, {[] { return Square(-2, 18, 2, 22); }}, true},
      {"polygon: a disc over four faces", Kind::Polygon, {[] { return Round(5, 0, 2); }}, true},
      {"polygon: discs on both sides", Kind::Polygon,
       {[] { return Round(-17, 0, 1.5); }, [] { return Round(17, 3, 1.5); }}, true},
      {"gear: a square across a tooth", Kind::Gear, {[] { return Square(17, -1, 22, 1); }}, true},
      {"gear: a disc inside", Kind::Gear, {[] { return Round(-5, 5, 2); }}, true},
      {"gear: a disc over the cut between two faces", Kind::Gear, {[] { return Round(10, 5, 2); }}, true},
  };
  return fixtures;
}

struct Measures {
  PK_ERROR_code_t error = 0;
  int result = 0, bodies = 0;
  bool target_kept = false;
  int loops = 0, edges = 0, vertices = 0;
  double area = 0.0, length = 0.0;
  std::vector<double> face_areas;  // in the bodies' order
  std::vector<double> kept_areas;  // of the faces that kept a tag of the target's, sorted
};

double FaceArea(const bridge::ShapeMap& map, store::Tag face) {
  GProp_GProps g;
  BRepGProp::SurfaceProperties(map.ShapeOf(face), g);
  return g.Mass();
}

// The fixture's bodies made afresh (the silhouette at `scale`) and united, given the near faces only
// or the whole target; what the union left, and how many unions were given the near faces.
Measures Unite(const Fixture& fx, bool nurbs, double scale, bool near, long& taken) {
  store::Session& s = bridgetest::Session();
  bool &planar = ops::PlanarSheetUnions(), &road = ops::NearFaceUnions();
  const bool planar_was = planar, road_was = road;
  planar = false;  // OCCT's boolean, with the faces it is given
  road = near;
  const PK_BODY_t target = planarsheettest::SheetBody(Scaled(Silhouette(fx.kind, nurbs), scale));
  std::set<store::Tag> target_faces;
  for (store::Tag f : s.Get<store::Body>(target)->faces) target_faces.insert(f);
  std::vector<PK_BODY_t> tools;
  for (const Make& t : fx.tools) tools.push_back(planarsheettest::SheetBody(Scaled(t(), scale)));
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.function = PK_boolean_unite_c;
  o.allow_disjoint = PK_LOGICAL_true;
  PK_boolean_r_t r{};
  const long before = ops::NearFaceUnionsRun();
  Measures m;
  m.error = PK_BODY_boolean_2(target, static_cast<int>(tools.size()), tools.data(), &o, nullptr, &r);
  taken = ops::NearFaceUnionsRun() - before;
  planar = planar_was;
  road = road_was;
  m.result = r.result;
  m.bodies = r.n_bodies;
  m.target_kept = r.n_bodies > 0 && r.bodies[0] == target;
  for (int i = 0; i < r.n_bodies; ++i) {
    EXPECT_EQ(bridgetest::BodyFaults(s, r.bodies[i]), "");
    const store::Body* b = s.Get<store::Body>(r.bodies[i]);
    m.edges += static_cast<int>(b->edges.size());
    m.vertices += static_cast<int>(b->vertices.size());
    bridge::ShapeMap map;
    EXPECT_TRUE(bridge::BodyToShape(s, r.bodies[i], map).ok());
    for (store::Tag f : b->faces) {
      m.loops += static_cast<int>(s.Get<store::Face>(f)->loops.size());
      const double a = FaceArea(map, f);
      m.face_areas.push_back(a);
      if (target_faces.count(f)) m.kept_areas.push_back(a);
    }
    const planarsheettest::AreaAndLength al = planarsheettest::MeasureBody(r.bodies[i]);
    m.area += al.area;
    m.length += al.length;
  }
  std::sort(m.kept_areas.begin(), m.kept_areas.end());
  for (int i = 0; i < r.n_bodies; ++i) PK_ENTITY_delete(1, &r.bodies[i]);
  for (PK_BODY_t t : tools)
    if (s.Get<store::Body>(t)) PK_ENTITY_delete(1, &t);
  PK_boolean_r_f(&r);
  return m;
}

void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, double scale) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9 * scale) << "at " << i;
}

TEST(OpsBooleanNearFaces, TheUnionOfTheNearFacesIsTheUnionOfTheWholeSheet) {
  for (const bool nurbs : {false, true})
    for (const double scale : {0.01, 1.0, 100.0})
      for (const Fixture& fx : Fixtures()) {
        SCOPED_TRACE(std::string(fx.name) + (nurbs ? ", B-surfaces" : ", planes") + ", scale " + std::to_string(scale));
        long taken = 0, taken_whole = 0;
        const Measures near = Unite(fx, nurbs, scale, true, taken);
        const Measures whole = Unite(fx, nurbs, scale, false, taken_whole);
        EXPECT_EQ(taken_whole, 0);
        EXPECT_EQ(taken, fx.parted ? 1 : 0);
        EXPECT_EQ(whole.error, PK_ERROR_no_errors);
        EXPECT_EQ(near.error, whole.error);
        EXPECT_EQ(near.result, whole.result);
        EXPECT_EQ(near.bodies, whole.bodies);
        EXPECT_EQ(near.target_kept, whole.target_kept);
        EXPECT_EQ(near.loops, whole.loops);
        EXPECT_EQ(near.edges, whole.edges);
        EXPECT_EQ(near.vertices, whole.vertices);
        const double area = std::max(1e-300, whole.area);
        EXPECT_NEAR(near.area, whole.area, 1e-9 * area);
        EXPECT_NEAR(near.length, whole.length, 1e-9 * std::max(1e-300, whole.length));
        ExpectNear(near.face_areas, whole.face_areas, area);
        ExpectNear(near.kept_areas, whole.kept_areas, area);
        // Faces the tools do not reach keep their tags.
        if (fx.parted) {
          EXPECT_FALSE(near.kept_areas.empty());
        }
      }
}

// The two faces of [0, 20] x [0, 10] cut at x = 10, with the edge and the vertices they share.
struct TwoFaces {
  TopoDS_Shape shape;
  TopoDS_Shape left, right;
  TopTools_MapOfShape shared;
};

TwoFaces MakeTwoFaces() {
  TwoFaces t;
  t.shape = Cut(Face(Rectangle(0, 0, 20, 10)), {10}, false, false);
  for (TopExp_Explorer ex(t.shape, TopAbs_FACE); ex.More(); ex.Next()) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(ex.Current(), g);
    (g.CentreOfMass().X() < 10 ? t.left : t.right) = ex.Current();
  }
  TopTools_IndexedMapOfShape right;
  TopExp::MapShapes(t.right, right);
  for (TopExp_Explorer ex(t.left, TopAbs_EDGE); ex.More(); ex.Next())
    if (right.Contains(ex.Current())) t.shared.Add(ex.Current());
  for (TopExp_Explorer ex(t.left, TopAbs_VERTEX); ex.More(); ex.Next())
    if (right.Contains(ex.Current())) t.shared.Add(ex.Current());
  return t;
}

TEST(OpsBooleanNearFaces, PartingKeepsOutOnlyFacesNoToolReachesAndTellsAChangedJoint) {
  struct Case {
    const char* name;
    Make tool;
    bool parted;      // the right face left out
    bool joints_kept; // a union of the left face alone leaves the shared edge and vertices
  };
  const Case cases[] = {
      {"a disc inside the left face", [] { return Round(3, 5, 1); }, true, true},
      {"a square across the left face's far side", [] { return Square(-2, 4, 2, 6); }, true, true},
      {"a square across the shared edge", [] { return Square(8, 4, 12, 6); }, false, false},
      {"a square touching the shared edge's end from outside", [] { return Diamond(10, 10, 1); }, false, false},
      {"a square apart from both faces", [] { return Square(20.001, 4, 22, 6); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TwoFaces two = MakeTwoFaces();
    TopTools_ListOfShape tools;
    tools.Append(c.tool());
    ops::NearFacesUnion part;
    ASSERT_EQ(ops::PartForUnion(two.shape, tools, part), c.parted);
    if (c.parted) {
      ASSERT_EQ(part.kept.size(), 1u);
      EXPECT_TRUE(part.kept.front().IsSame(two.right));
      EXPECT_EQ(part.joints.Extent(), two.shared.Extent());
      for (TopTools_MapOfShape::Iterator it(two.shared); it.More(); it.Next()) EXPECT_TRUE(part.joints.Contains(it.Value()));
    }
    // Whatever the parting, the union of the left face alone with the tool must tell whether the
    // joint with the right face came back as it was.
    ops::NearFacesUnion by_hand;
    by_hand.near = two.left;
    by_hand.kept = {two.right};
    by_hand.joints = two.shared;
    by_hand.faces = {two.left, two.right};
    BRepAlgoAPI_Fuse fuse;
    TopTools_ListOfShape args;
    args.Append(two.left);
    fuse.SetArguments(args);
    fuse.SetTools(tools);
    fuse.SetRunParallel(false);
    fuse.Build();
    ASSERT_TRUE(fuse.IsDone());
    EXPECT_EQ(ops::JointsKept(fuse, by_hand), c.joints_kept);
  }
}

}  // namespace
}  // namespace kivu::pk::near_union_test
