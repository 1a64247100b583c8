// Runs of sides deleted from thin slabs of a letter's outline (a stroke with a notch: a short blend
// off one side, a long side almost along that side's line, a short side running on from a rounded
// corner), the sides along B-curves on B-surfaces ruled across the slab, the others on planes. The
// opening is closed by growing the two sides next to it until they meet, in the slab's plane: the
// body comes out as OCCT's healing leaves the same outline at a size where that healing finishes
// (its volume scaled by size squared and thickness), with the healing neither run nor stopped by
// its budget, the faces away from the site keeping their tags. At the size of raised lettering the
// healing itself does not finish within its budget on these.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "pk/api/pk.h"
#include "pk/ops/BudgetSetting.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/ops/SlabSite.h"

namespace kivu::pk::slabtest {
namespace {

using store::Tag;
using store::TagList;

// The faces on extrusions of B-curves put on the B-surfaces those extrusions are, with the same
// parameters: a B-curve's side ruled across the slab, as lettering comes in.
class ExtrusionsToBSurfaces : public BRepTools_Modification {
 public:
  Standard_Boolean NewSurface(const TopoDS_Face& f, opencascade::handle<Geom_Surface>& s, TopLoc_Location& loc,
                              Standard_Real& tol, Standard_Boolean& rev_wires, Standard_Boolean& rev_face) override {
    const auto e = opencascade::handle<Geom_SurfaceOfLinearExtrusion>::DownCast(BRep_Tool::Surface(f, loc));
    if (e.IsNull()) return false;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    s = GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(e, u0, u1, v0, v1));
    tol = BRep_Tool::Tolerance(f);
    rev_wires = rev_face = false;
    return true;
  }
  Standard_Boolean NewCurve(const TopoDS_Edge&, opencascade::handle<Geom_Curve>&, TopLoc_Location&,
                            Standard_Real&) override {
    return false;
  }
  Standard_Boolean NewPoint(const TopoDS_Vertex&, gp_Pnt&, Standard_Real&) override { return false; }
  Standard_Boolean NewCurve2d(const TopoDS_Edge& e, const TopoDS_Face& f, const TopoDS_Edge&, const TopoDS_Face&,
                              opencascade::handle<Geom2d_Curve>& c, Standard_Real& tol) override {
    TopLoc_Location loc;
    if (opencascade::handle<Geom_SurfaceOfLinearExtrusion>::DownCast(BRep_Tool::Surface(f, loc)).IsNull()) return false;
    double a = 0, b = 0;
    c = BRep_Tool::CurveOnSurface(e, f, a, b);
    tol = BRep_Tool::Tolerance(e);
    return !c.IsNull();
  }
  Standard_Boolean NewParameter(const TopoDS_Vertex&, const TopoDS_Edge&, Standard_Real&, Standard_Real&) override {
    return false;
  }
  GeomAbs_Shape Continuity(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2, const TopoDS_Edge&,
                           const TopoDS_Face&, const TopoDS_Face&) override {
    return BRep_Tool::Continuity(e, f1, f2);
  }
};

// The outline, its units `k` metres, anticlockwise: two poles a line, four a cubic B-curve. With
// `split`, its first line is cut in two at x = 2.5 (the other pieces keep their places after it).
std::vector<std::vector<gp_Pnt>> Letter(double k, bool split) {
  auto p = [k](double x, double y) { return gp_Pnt(x * k, y * k, 0.0); };
  std::vector<std::vector<gp_Pnt>> first = {{p(1, 0), p(4, 0)}};
  if (split) first = {{p(1, 0), p(2.5, 0)}, {p(2.5, 0), p(4, 0)}};
  std::vector<std::vector<gp_Pnt>> rest = {
          {p(4, 0), p(4, 7)},
          {p(4, 7), p(2, 7)},
          {p(2, 7), p(2, 5.5)},                                      // 3: the stroke's side
          {p(2, 5.5), p(2, 5.4), p(2.052, 5.3), p(2.05, 5.2)},       // 4: a blend off it, tangent to it
          {p(2.05, 5.2), p(2.0, 1.0)},                               // 5: almost along side 3's line
          {p(2.0, 1.0), p(1.8, 1.0)},                                // 6: running on from the corner
          {p(1.8, 1.0), p(1.36, 1.0), p(1.0, 0.64), p(1.0, 0.2)},    // 7: the rounded corner
          {p(1.0, 0.2), p(1.0, 0.0)}};
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// The slab of the outline from z = 0 to z = t, its B-curves' sides on B-surfaces; `sides` gets the
// side of each piece of the unsplit outline. With `split`, the two sides of the first line's halves
// are joined into one face that meets each cap in two edges.
TopoDS_Shape Slab(double k, double t, std::vector<TopoDS_Shape>& sides, bool split = false) {
  BRepBuilderAPI_MakeWire wire;
  std::vector<TopoDS_Edge> edges;
  for (const auto& poles : Letter(k, split)) {
    if (poles.size() == 2) {
      wire.Add(BRepBuilderAPI_MakeEdge(poles[0], poles[1]).Edge());
    } else {
      TColgp_Array1OfPnt a(1, static_cast<int>(poles.size()));
      for (std::size_t i = 0; i < poles.size(); ++i) a(static_cast<int>(i) + 1) = poles[i];
      wire.Add(BRepBuilderAPI_MakeEdge(GeomConvert::CurveToBSplineCurve(new Geom_BezierCurve(a))).Edge());
    }
    edges.push_back(wire.Edge());
  }
  BRepPrimAPI_MakePrism prism(BRepBuilderAPI_MakeFace(wire.Wire(), true).Face(), gp_Vec(0, 0, t));
  BRepTools_Modifier modifier(prism.Shape(), new ExtrusionsToBSurfaces);
  sides.clear();
  for (const TopoDS_Edge& e : edges) sides.push_back(modifier.ModifiedShape(prism.Generated(e).First()));
  const TopoDS_Shape slab = modifier.ModifiedShape(prism.Shape());
  if (!split) return slab;
  ShapeUpgrade_UnifySameDomain unify(slab, false, true, false);
  unify.Build();
  for (TopoDS_Shape& side : sides) {
    const TopTools_ListOfShape& now = unify.History()->Modified(side);
    if (!now.IsEmpty()) side = now.First();
  }
  sides.erase(sides.begin());
  return unify.Shape();
}

double VolumeOf(const TopoDS_Shape& s) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(s, props, 1e-9);
  return props.Mass();
}

int FacesOf(const TopoDS_Shape& s) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(s, TopAbs_FACE, faces);
  return faces.Extent();
}

// OCCT's healing of the outline at a size and thickness where it finishes: its volume and faces.
struct Healed {
  double volume = 0.0;
  int faces = 0;
};
Healed HealedByOcct(const std::vector<int>& remove) {
  constexpr double kK = 0.02, kT = 0.002;
  std::vector<TopoDS_Shape> sides;
  const TopoDS_Shape slab = Slab(kK, kT, sides);
  TopTools_ListOfShape faces;
  for (int i : remove) faces.Append(sides[i]);
  BRepAlgoAPI_Defeaturing df;
  df.SetShape(slab);
  df.AddFacesToRemove(faces);
  df.SetRunParallel(false);
  df.Build();
  if (!df.IsDone()) return {};
  for (const TopoDS_Shape& f : faces)
    if (!df.IsDeleted(f)) return {};
  return {VolumeOf(df.Shape()), FacesOf(df.Shape())};
}

struct Case {
  const char* name;
  double k, t;              // the outline's unit and the slab's thickness, metres
  std::vector<int> remove;  // the pieces whose sides go
};

TEST(DeleteSlabSites, RunOfSidesClosedAsTheHealingClosesIt) {
  const std::vector<Case> cases = {
      // A plane and a B-surface next to the run: the blend off the stroke's side, the long side and
      // the short one go; the side and the rounded corner grow to meet.
      {"lettering, three sides", 0.001, 0.0002, {4, 5, 6}},
      {"lettering thicker, three sides", 0.001, 0.002, {4, 5, 6}},
      {"large, three sides", 0.01, 0.0005, {4, 5, 6}},
      // Two B-surfaces next to the run: the blend and the rounded corner grow to meet.
      {"lettering, two sides", 0.001, 0.0002, {5, 6}},
      {"lettering thicker, two sides", 0.001, 0.002, {5, 6}},
  };
  const Healed three = HealedByOcct({4, 5, 6}), two = HealedByOcct({5, 6});
  ASSERT_GT(three.faces, 0);
  ASSERT_GT(two.faces, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TopoDS_Shape> sides;
    const TopoDS_Shape slab = Slab(c.k, c.t, sides);
    const Healed& healed = c.remove.size() == 3 ? three : two;
    const double expected = healed.volume * (c.k / 0.02) * (c.k / 0.02) * (c.t / 0.002);
    const PK_BODY_t body = occttest::ShapeIntoStore(slab, false);
    ASSERT_NE(body, 0);
    TagList faces;
    for (int i : c.remove) faces.push_back(deletetest::FaceLike(body, sides[i]));
    TagList kept;
    for (Tag f : store::TheSession().Get<store::Body>(body)->faces)
      if (std::find(faces.begin(), faces.end(), f) == faces.end()) kept.push_back(f);
    const long fired = ops::OperationBudgetsFired(), runs = ops::deleting::FaceHealingRuns();
    const long closed = ops::deleting::SlabSitesClosed();
    EXPECT_TRUE(deletetest::DeletedAndHealed(faces));
    EXPECT_EQ(ops::OperationBudgetsFired(), fired);
    EXPECT_EQ(ops::deleting::FaceHealingRuns(), runs);
    EXPECT_EQ(ops::deleting::SlabSitesClosed(), closed + 1);
    const store::Body* b = store::TheSession().Get<store::Body>(body);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<int>(b->faces.size()), healed.faces);
    EXPECT_NEAR(deletetest::Volume(body), expected, 1e-4 * expected);
    for (Tag f : kept) EXPECT_NE(std::find(b->faces.begin(), b->faces.end(), f), b->faces.end()) << f;
    PK_ENTITY_delete(1, &body);
  }
}

// A side away from the site that meets each cap in two edges (its boundary split where another side
// once ended) stays as it is: the site is closed as on the slab whose side meets each cap in one.
TEST(DeleteSlabSites, SideInSeveralEdgesOnACapStays) {
  for (const std::vector<int>& remove : {std::vector<int>{4, 5, 6}, std::vector<int>{5, 6}}) {
    SCOPED_TRACE(remove.size());
    double volumes[2] = {0.0, 0.0};
    int faces[2] = {0, 0};
    for (bool split : {false, true}) {
      std::vector<TopoDS_Shape> sides;
      const TopoDS_Shape slab = Slab(0.001, 0.0002, sides, split);
      TopTools_ListOfShape gone;
      for (int i : remove) gone.Append(sides[i]);
      TopoDS_Shape result;
      opencascade::handle<BRepTools_History> history;
      ASSERT_TRUE(ops::deleting::CloseSlabSite(slab, gone, result, history)) << split;
      volumes[split] = VolumeOf(result);
      faces[split] = FacesOf(result);
      for (int i : remove) EXPECT_TRUE(history->IsRemoved(sides[i]));
      EXPECT_TRUE(history->Modified(sides[0]).IsEmpty());
    }
    EXPECT_NEAR(volumes[1], volumes[0], 1e-9 * volumes[0]);
    EXPECT_EQ(faces[1], faces[0]);
  }
}

// Where the grown sides cannot meet ahead of both, or the site is no run of sides, nothing is made
// and the shape is left to the healing.
TEST(DeleteSlabSites, SitesNotClosedInThePlaneAreLeftToTheHealing) {
  struct Refused {
    const char* name;
    std::vector<int> remove;
  };
  const std::vector<Refused> cases = {
      {"grown sides meet behind the corner", {6}},  // side 5 grown on runs away from the corner grown back
      {"grown sides meet behind the blend", {5}},
      {"two runs", {4, 6}},
      {"a cap with them", {-1, 5}},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TopoDS_Shape> sides;
    const TopoDS_Shape slab = Slab(0.001, 0.0002, sides);
    TopTools_ListOfShape remove;
    for (int i : c.remove) {
      if (i >= 0) {
        remove.Append(sides[i]);
        continue;
      }
      for (TopExp_Explorer f(slab, TopAbs_FACE); f.More(); f.Next())
        if (std::none_of(sides.begin(), sides.end(), [&](const TopoDS_Shape& s) { return s.IsSame(f.Current()); })) {
          remove.Append(f.Current());
          break;
        }
    }
    TopoDS_Shape result;
    opencascade::handle<BRepTools_History> history;
    EXPECT_FALSE(ops::deleting::CloseSlabSite(slab, remove, result, history));
    EXPECT_TRUE(result.IsNull());
    EXPECT_TRUE(history.IsNull());
  }
}

}  // namespace
}  // namespace kivu::pk::slabtest
