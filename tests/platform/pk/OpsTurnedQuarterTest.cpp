// The piece of a turned body between two half-planes from its axis made in closed form, against OCCT's
// splitter of the body by the same half-planes: the same faces on the same surfaces with the same
// areas and loops, each face of the body taken to its piece, the faces on the half-planes the same.
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "pk/ops/TurnedQuarter.h"

namespace turned_quarter_test {

using kivu::pk::ops::TurnedWedge;
using kivu::pk::ops::TurnedWedgePiece;

constexpr double kPi = 3.14159265358979323846;

// A profile in the XZ plane (x the radius): corners joined by lines, or by an arc through `via`.
struct Corner {
  double r, z;
  bool arc = false;
  double via_r = 0, via_z = 0;  // a point of the arc that ends at this corner
};

TopoDS_Shape Turned(const std::vector<Corner>& profile, double scale) {
  BRepBuilderAPI_MakeWire wire;
  for (size_t i = 0; i < profile.size(); ++i) {
    const Corner& a = profile[i];
    const Corner& b = profile[(i + 1) % profile.size()];
    const gp_Pnt p(scale * a.r, 0, scale * a.z), q(scale * b.r, 0, scale * b.z);
    if (b.arc)
      wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(p, gp_Pnt(scale * b.via_r, 0, scale * b.via_z), q).Value())
                   .Edge());
    else
      wire.Add(BRepBuilderAPI_MakeEdge(p, q).Edge());
  }
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
  return BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2 * kPi).Shape();
}

struct WedgeCase {
  std::string name;
  TopoDS_Shape shape;
  gp_Trsf place;  // where the body and its axis were moved to
  bool closed;    // made in closed form
};

std::vector<WedgeCase> WedgeCases() {
  const double s2 = std::sqrt(0.5);
  // A stepped shaft with a groove and a chamfer, tapered to a point on the axis, bored at its top.
  const std::vector<Corner> shaft = {{0, 0},     {3, 1},     {3, 4}, {2.2, 4},  {2.2, 4.6}, {3, 4.6},
                                     {3, 7},     {2.5, 7.5}, {2.5, 10}, {1, 10}, {1, 6},    {0, 6}};
  // A bushing: bored through, a groove inside and a fillet (a torus) outside.
  const std::vector<Corner> bushing = {{1.5, 0},
                                       {4, 0},
                                       {4, 3},
                                       {3.5, 3.5, true, 3.5 + 0.5 * s2, 3 + 0.5 * s2},
                                       {1.5, 3.5},
                                       {1.5, 2},
                                       {1.8, 2},
                                       {1.8, 1.2},
                                       {1.5, 1.2}};
  // A knob: a ball end (a sphere on the axis) on a cylinder.
  const std::vector<Corner> knob = {{0, 0}, {2, 0}, {2, 3}, {0, 5, true, 2 * s2, 3 + 2 * s2}};
  std::vector<WedgeCase> out;
  gp_Trsf moved;
  moved.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 0)), 0.8);
  moved.SetTranslationPart(gp_Vec(4, -7, 3));
  for (double scale : {0.001, 1.0, 100.0})
    for (bool move : {false, true}) {
      const std::string at = " at " + std::to_string(scale) + (move ? ", moved" : "");
      const gp_Trsf place = move ? moved : gp_Trsf();
      const auto add = [&](const std::string& name, const TopoDS_Shape& shape, bool closed) {
        out.push_back({name + at, BRepBuilderAPI_Transform(shape, place, true).Shape(), place, closed});
      };
      add("stepped shaft", Turned(shaft, scale), true);
      add("bushing", Turned(bushing, scale), true);
      add("knob", Turned(knob, scale), true);
      // A ring of round section: a whole torus, bounded by no circle.
      add("ring", BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 4 * scale, scale).Shape(), true);
      add("ball", BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 2 * scale), 1.5 * scale).Shape(), true);
    }
  // A B-surface copy is left to the splitter.
  out.push_back({"B-surface shaft", BRepBuilderAPI_NurbsConvert(Turned(shaft, 1.0)).Shape(), gp_Trsf(), false});
  return out;
}

// A rectangle on the half-plane from the axis along `along`, reaching well beyond the body.
TopoDS_Face HalfPlaneFace(const gp_Pnt& o, const gp_Dir& axis, const gp_Dir& along, double reach) {
  const gp_Vec d = reach * gp_Vec(axis), a = reach * gp_Vec(along);
  BRepBuilderAPI_MakePolygon rect(o.Translated(-d), o.Translated(d), o.Translated(d + a), o.Translated(a - d),
                                  Standard_True);
  return BRepBuilderAPI_MakeFace(rect.Wire(), Standard_True).Face();
}

double Area(const TopoDS_Shape& s) {
  GProp_GProps p;
  BRepGProp::SurfaceProperties(s, p, 1e-10);
  return p.Mass();
}

double Volume(const TopoDS_Shape& s) {
  GProp_GProps p;
  BRepGProp::VolumeProperties(s, p, 1e-10);
  return p.Mass();
}

int Count(const TopoDS_Shape& s, TopAbs_ShapeEnum kind) {
  TopTools_IndexedMapOfShape m;
  TopExp::MapShapes(s, kind, m);
  return m.Extent();
}

// The faces of `piece` that the history (or the splitter's) takes `face` to.
std::vector<TopoDS_Face> Images(const TopoDS_Shape& face, const TopTools_ListOfShape& modified,
                                const TopTools_IndexedMapOfShape& in_piece) {
  std::vector<TopoDS_Face> out;
  if (modified.IsEmpty()) {
    if (in_piece.Contains(face)) out.push_back(TopoDS::Face(face));
  } else {
    for (TopTools_ListOfShape::Iterator it(modified); it.More(); it.Next())
      if (in_piece.Contains(it.Value())) out.push_back(TopoDS::Face(it.Value()));
  }
  return out;
}

// The wedge of the angle about the case's placed axis, its planes facing away from it.
TurnedWedge WedgeOf(const WedgeCase& c, double angle) {
  const gp_Ax1 axis = gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)).Transformed(c.place);
  const gp_Dir from = gp_Dir(1, 0, 0).Transformed(c.place);
  const gp_Dir to = from.Rotated(axis, angle);
  TurnedWedge wedge;
  wedge.line = gp_Lin(axis);
  wedge.from = from;
  wedge.angle = angle;
  wedge.firstPlane =
      new Geom_Plane(axis.Location(), angle > 0 ? from.Crossed(axis.Direction()) : axis.Direction().Crossed(from));
  wedge.secondPlane =
      new Geom_Plane(axis.Location(), angle > 0 ? axis.Direction().Crossed(to) : to.Crossed(axis.Direction()));
  return wedge;
}

TEST(TurnedQuarter, ThePieceIsTheSplittersPieceBetweenTheHalfPlanes) {
  for (const WedgeCase& c : WedgeCases())
    for (double angle : {0.5 * kPi, -0.5 * kPi, 0.7}) {
      SCOPED_TRACE(c.name + ", angle " + std::to_string(angle));
      ASSERT_FALSE(c.shape.IsNull());
      const gp_Ax1 axis = gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)).Transformed(c.place);
      const gp_Dir from = gp_Dir(1, 0, 0).Transformed(c.place);
      const gp_Dir to = from.Rotated(axis, angle);
      const TurnedWedge wedge = WedgeOf(c, angle);
      const gp_Dir n1 = wedge.firstPlane->Axis().Direction(), n2 = wedge.secondPlane->Axis().Direction();
      const double whole = Volume(c.shape);
      const double size = std::cbrt(whole);

      TopoDS_Shape piece;
      Handle(BRepTools_History) history;
      const bool made = TurnedWedgePiece(c.shape, wedge, 1e-4 * size, piece, history);
      ASSERT_EQ(made, c.closed);
      if (!made) {
        EXPECT_TRUE(piece.IsNull());
        continue;
      }
      ASSERT_FALSE(history.IsNull());
      EXPECT_TRUE(BRepCheck_Analyzer(piece).IsValid());

      // The splitter's piece: the one whose centre lies inside the wedge.
      BRepAlgoAPI_Splitter split;
      TopTools_ListOfShape args, tools;
      args.Append(c.shape);
      tools.Append(HalfPlaneFace(axis.Location(), axis.Direction(), from, 100 * size));
      tools.Append(HalfPlaneFace(axis.Location(), axis.Direction(), to, 100 * size));
      split.SetArguments(args);
      split.SetTools(tools);
      split.SetRunParallel(false);
      split.Build();
      ASSERT_TRUE(split.IsDone());
      TopoDS_Shape reference;
      int pieces = 0;
      for (TopExp_Explorer ex(split.Shape(), TopAbs_SOLID); ex.More(); ex.Next(), ++pieces) {
        GProp_GProps p;
        BRepGProp::VolumeProperties(ex.Current(), p);
        const gp_Vec v(axis.Location(), p.CentreOfMass());
        const double t = std::atan2(v.Dot(gp_Vec(axis.Direction().Crossed(from))), v.Dot(gp_Vec(from)));
        if (angle > 0 ? (t > 0 && t < angle) : (t < 0 && t > angle)) reference = ex.Current();
      }
      ASSERT_EQ(pieces, 2);
      ASSERT_FALSE(reference.IsNull());

      const double share = std::abs(angle) / (2 * kPi);
      EXPECT_NEAR(Volume(piece), share * whole, 1e-9 * share * whole);
      EXPECT_NEAR(Volume(piece), Volume(reference), 1e-9 * share * whole);
      EXPECT_EQ(Count(piece, TopAbs_FACE), Count(reference, TopAbs_FACE));

      // Each face of the body goes to one face on its own surface, of the area and loops of the
      // splitter's.
      TopTools_IndexedMapOfShape mine, theirs;
      TopExp::MapShapes(piece, TopAbs_FACE, mine);
      TopExp::MapShapes(reference, TopAbs_FACE, theirs);
      TopTools_IndexedMapOfShape accounted;
      for (TopExp_Explorer ex(c.shape, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& face = TopoDS::Face(ex.Current());
        const std::vector<TopoDS_Face> a = Images(face, history->Modified(face), mine);
        const std::vector<TopoDS_Face> b = Images(face, split.Modified(face), theirs);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        accounted.Add(a[0]);
        EXPECT_EQ(BRep_Tool::Surface(a[0]), BRep_Tool::Surface(face));
        EXPECT_NEAR(Area(a[0]), Area(b[0]), 1e-9 * Area(b[0]));
        EXPECT_EQ(Count(a[0], TopAbs_WIRE), Count(b[0], TopAbs_WIRE));
      }
      // The rest: one face on each half-plane's plane, as large as the splitter's there.
      std::vector<double> sides, reference_sides;
      for (int i = 1; i <= mine.Extent(); ++i) {
        if (accounted.Contains(mine(i))) continue;
        const BRepAdaptor_Surface s(TopoDS::Face(mine(i)));
        ASSERT_EQ(s.GetType(), GeomAbs_Plane);
        const gp_Dir n = s.Plane().Axis().Direction();
        EXPECT_TRUE(n.IsParallel(n1, 1e-9) || n.IsParallel(n2, 1e-9));
        sides.push_back(Area(mine(i)));
      }
      for (TopExp_Explorer ex(reference, TopAbs_FACE); ex.More(); ex.Next()) {
        bool from_body = false;
        for (TopExp_Explorer fx(c.shape, TopAbs_FACE); fx.More() && !from_body; fx.Next()) {
          const std::vector<TopoDS_Face> b = Images(fx.Current(), split.Modified(fx.Current()), theirs);
          from_body = !b.empty() && b[0].IsSame(ex.Current());
        }
        if (!from_body) reference_sides.push_back(Area(ex.Current()));
      }
      ASSERT_EQ(sides.size(), 2u);
      ASSERT_EQ(reference_sides.size(), 2u);
      // The splitter follows a torus across a plane it does not meet square by an approximated curve:
      // its faces there lie within parts in 1e8 of the exact profile, which both faces of the piece
      // hold to 1e-9.
      EXPECT_NEAR(sides[0] + sides[1], reference_sides[0] + reference_sides[1], 1e-8 * (sides[0] + sides[1]));
      EXPECT_NEAR(sides[0], sides[1], 1e-9 * sides[0]);
    }
}

// The piece joined from shared edges is the sewn piece: the same volume, faces, edges and vertices,
// each face of the body taken to a face of the same surface, area and edges, every edge bounding two
// faces (or one, degenerate). A face closed across its rings (the whole torus) is not joined so, and
// is sewn where either join is allowed.
TEST(TurnedQuarter, TheSharedEdgesJoinTheSewnPiece) {
  using kivu::pk::ops::WedgeJoin;
  for (const WedgeCase& c : WedgeCases()) {
    if (!c.closed) continue;
    const bool torus = c.name.rfind("ring", 0) == 0;
    for (double angle : {0.5 * kPi, -0.5 * kPi, 0.7}) {
      SCOPED_TRACE(c.name + ", angle " + std::to_string(angle));
      const TurnedWedge wedge = WedgeOf(c, angle);
      const double shortest = 1e-4 * std::cbrt(Volume(c.shape));
      TopoDS_Shape shared, sewn, either;
      Handle(BRepTools_History) shared_history, sewn_history, either_history;
      ASSERT_TRUE(TurnedWedgePiece(c.shape, wedge, shortest, sewn, sewn_history, WedgeJoin::kSewn));
      ASSERT_TRUE(TurnedWedgePiece(c.shape, wedge, shortest, either, either_history, WedgeJoin::kSharedOrSewn));
      const bool made = TurnedWedgePiece(c.shape, wedge, shortest, shared, shared_history, WedgeJoin::kShared);
      ASSERT_EQ(made, !torus);
      if (!made) {
        EXPECT_TRUE(shared.IsNull());
        EXPECT_NEAR(Volume(either), Volume(sewn), 1e-12 * Volume(sewn));
        continue;
      }
      EXPECT_TRUE(BRepCheck_Analyzer(shared).IsValid());
      EXPECT_NEAR(Volume(either), Volume(shared), 1e-12 * Volume(shared));
      EXPECT_NEAR(Volume(shared), Volume(sewn), 1e-12 * Volume(sewn));
      for (TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
        EXPECT_EQ(Count(shared, kind), Count(sewn, kind)) << kind;
      TopTools_IndexedDataMapOfShapeListOfShape bounded;
      TopExp::MapShapesAndAncestors(shared, TopAbs_EDGE, TopAbs_FACE, bounded);
      for (int i = 1; i <= bounded.Extent(); ++i)
        EXPECT_EQ(bounded(i).Extent(), BRep_Tool::Degenerated(TopoDS::Edge(bounded.FindKey(i))) ? 1 : 2);
      TopTools_IndexedMapOfShape in_shared, in_sewn;
      TopExp::MapShapes(shared, TopAbs_FACE, in_shared);
      TopExp::MapShapes(sewn, TopAbs_FACE, in_sewn);
      for (TopExp_Explorer ex(c.shape, TopAbs_FACE); ex.More(); ex.Next()) {
        const std::vector<TopoDS_Face> a = Images(ex.Current(), shared_history->Modified(ex.Current()), in_shared);
        const std::vector<TopoDS_Face> b = Images(ex.Current(), sewn_history->Modified(ex.Current()), in_sewn);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(BRep_Tool::Surface(a[0]), BRep_Tool::Surface(b[0]));
        EXPECT_EQ(a[0].Orientation(), b[0].Orientation());
        EXPECT_NEAR(Area(a[0]), Area(b[0]), 1e-9 * Area(b[0]));
        EXPECT_EQ(Count(a[0], TopAbs_EDGE), Count(b[0], TopAbs_EDGE));
      }
      EXPECT_NEAR(Area(shared), Area(sewn), 1e-9 * Area(sewn));
    }
  }
}

// Bodies that are not whole rings about the line, and profiles with a step under the shortest
// length, are left to the splitter with nothing made.
TEST(TurnedQuarter, OtherBodiesAreRefused) {
  TurnedWedge wedge;
  wedge.line = gp_Lin(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  wedge.from = gp_Dir(1, 0, 0);
  wedge.angle = 0.5 * kPi;
  wedge.firstPlane = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, -1, 0));
  wedge.secondPlane = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(-1, 0, 0));
  const std::vector<Corner> stepped = {{0, 0}, {3, 0}, {3, 4}, {3.00001, 4}, {3.00001, 6}, {0, 6}};
  const TopoDS_Shape shaft = Turned({{0, 0}, {3, 0}, {3, 4}, {0, 4}}, 1.0);
  gp_Trsf beside;
  beside.SetTranslation(gp_Vec(0.5, 0, 0));
  struct Case {
    std::string name;
    TopoDS_Shape shape;
  } cases[] = {
      {"a step of ten micrometres", Turned(stepped, 1.0)},
      {"a shaft beside the line", BRepBuilderAPI_Transform(shaft, beside, true).Shape()},
      {"a half turn", BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(
                                                gp_Pnt(0, 0, 0), gp_Pnt(3, 0, 0), gp_Pnt(3, 0, 4), gp_Pnt(0, 0, 4),
                                                Standard_True).Wire()).Face(),
                                            gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), kPi)
                          .Shape()},
      {"an empty shape", TopoDS_Shape()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopoDS_Shape piece;
    Handle(BRepTools_History) history;
    EXPECT_FALSE(TurnedWedgePiece(c.shape, wedge, 1e-4, piece, history));
    EXPECT_TRUE(piece.IsNull());
    EXPECT_TRUE(history.IsNull());
  }
}

}  // namespace turned_quarter_test
