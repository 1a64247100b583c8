// Closed-form volume shares of the faces of turned bodies and of their quarters against OCCT's
// fixed-order integration of the same faces.
#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Vinert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Lin.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "pk/ops/QuarterVolume.h"

namespace {

using kivu::pk::ops::ClosedFormVolumeShare;
using kivu::pk::ops::kClosedShareAgreement;
using kivu::pk::ops::kVolumeShareAgreement;
using kivu::pk::ops::TurnedAbout;
using kivu::pk::ops::TurnedVolumeFromShares;
using kivu::pk::ops::VolumeShares;

const double kQuarterPi = 3.14159265358979323846;

// The solid turned about Z over the angle from a closed profile of (radius, height) corners in the XZ
// plane, scaled.
TopoDS_Shape QuarterTurned(const std::vector<std::pair<double, double>>& profile, double angle, double scale) {
  BRepBuilderAPI_MakePolygon poly;
  for (const auto& [r, z] : profile) poly.Add(gp_Pnt(scale * r, 0, scale * z));
  poly.Close();
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face();
  return BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), angle).Shape();
}

// A stepped shaft with a groove, a chamfer (cone) and a taper down to a point on the axis (a cone with
// its apex), bored through its upper part.
const std::vector<std::pair<double, double>> kQuarterShaft = {
    {0, 0}, {3, 1}, {3, 4}, {2.2, 4}, {2.2, 4.6}, {3, 4.6}, {3, 7}, {2.5, 7.5}, {2.5, 10}, {1, 10}, {1, 6}, {0, 6}};

double QuarterFaceIntegral(const TopoDS_Face& face, const gp_XYZ& point) {
  BRepGProp_Face surface;
  surface.Load(face);
  BRepGProp_Domain domain;
  domain.Init(face);
  BRepGProp_Vinert integral;
  integral.SetLocation(gp_Pnt(point));
  integral.Perform(surface, domain);
  return integral.Mass();
}

double QuarterFixedVolume(const TopoDS_Shape& shape) {
  GProp_GProps p;
  BRepGProp::VolumeProperties(shape, p);
  return p.Mass();
}

struct QuarterTurnedCase {
  std::string name;
  TopoDS_Shape shape;
  bool all_closed;  // every face in closed form
};

std::vector<QuarterTurnedCase> QuarterTurnedCases() {
  std::vector<QuarterTurnedCase> out;
  for (double scale : {0.001, 1.0, 100.0}) {
    const std::string at = " at " + std::to_string(scale);
    out.push_back({"shaft" + at, QuarterTurned(kQuarterShaft, 2 * kQuarterPi, scale), true});
    out.push_back({"quarter of the shaft" + at, QuarterTurned(kQuarterShaft, 0.5 * kQuarterPi, scale), true});
    out.push_back({"sector of the shaft" + at, QuarterTurned(kQuarterShaft, 1.3, scale), true});
  }
  // Moved off the origin and turned, then mirrored: a left-handed frame on every surface.
  gp_Trsf move;
  move.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 0)), 0.8);
  move.SetTranslationPart(gp_Vec(40, -7, 3));
  out.push_back({"moved shaft",
                 BRepBuilderAPI_Transform(QuarterTurned(kQuarterShaft, 2 * kQuarterPi, 30.0), move, true).Shape(),
                 true});
  gp_Trsf mirror;
  mirror.SetMirror(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0.3, 1, 0.2)));
  out.push_back({"mirrored quarter",
                 BRepBuilderAPI_Transform(QuarterTurned(kQuarterShaft, 0.5 * kQuarterPi, 300.0), mirror, true).Shape(),
                 true});
  // A cross hole through the shaft: the cylinders meet along curves that are no rulings or circles.
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-5, 0.4, 2.5), gp_Dir(1, 0, 0)), 0.6, 10).Shape();
  out.push_back({"shaft with a cross hole",
                 BRepAlgoAPI_Cut(QuarterTurned(kQuarterShaft, 2 * kQuarterPi, 1.0), hole).Shape(), false});
  // A hundred grooves of 1 mm on a shaft 300 mm across, whole and as a quarter.
  std::vector<std::pair<double, double>> grooved = {{0, 0}, {150, 0}};
  for (int g = 0; g < 100; ++g) {
    const double z = 3.0 * g + 1.0;
    grooved.insert(grooved.end(), {{150, z}, {149, z}, {149, z + 1.0}, {150, z + 1.0}});
  }
  grooved.insert(grooved.end(), {{150, 301}, {0, 301}});
  out.push_back({"shaft of a hundred grooves", QuarterTurned(grooved, 2 * kQuarterPi, 1.0), true});
  out.push_back({"quarter of a shaft of a hundred grooves", QuarterTurned(grooved, 0.5 * kQuarterPi, 1.0), true});
  // A fillet (a torus) is left to the integration.
  const TopoDS_Shape rod = BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape();
  BRepFilletAPI_MakeFillet fillet(rod);
  for (TopExp_Explorer ex(rod, TopAbs_EDGE); ex.More(); ex.Next())
    if (BRepAdaptor_Curve(TopoDS::Edge(ex.Current())).GetType() == GeomAbs_Circle) {
      fillet.Add(0.5, TopoDS::Edge(ex.Current()));
      break;
    }
  out.push_back({"filleted rod", fillet.Shape(), false});
  out.push_back({"B-surface shaft",
                 BRepBuilderAPI_NurbsConvert(QuarterTurned(kQuarterShaft, 2 * kQuarterPi, 1.0)).Shape(), false});
  // A flat along the axis: it meets the cylinder along rulings and the block's ends meet it along
  // circles, so that every face is still of the turned kinds.
  const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-4, 2.6, 1.5), gp_Pnt(4, 4, 3.5)).Shape();
  out.push_back(
      {"shaft with a flat", BRepAlgoAPI_Cut(QuarterTurned(kQuarterShaft, 2 * kQuarterPi, 1.0), block).Shape(), true});
  return out;
}

// Each face's closed-form share lies within kClosedShareAgreement of OCCT's integration of it, about a
// point off the shape; a face on a B-surface, or on a cylinder a cross hole meets, is left to the
// integration. The whole volume then lies within the stated bound of OCCT's, all in closed form
// where every face is of the turned kinds.
TEST(QuarterVolume, ClosedFormSharesAgreeWithTheIntegration) {
  for (const QuarterTurnedCase& c : QuarterTurnedCases()) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.shape.IsNull());
    const gp_XYZ point(0.7, -1.9, 2.3);
    int closed = 0, faces = 0;
    for (TopExp_Explorer ex(c.shape, TopAbs_FACE); ex.More(); ex.Next(), ++faces) {
      const TopoDS_Face& face = TopoDS::Face(ex.Current());
      double share = 0.0;
      if (!ClosedFormVolumeShare(face, point, share)) continue;
      ++closed;
      const double integrated = QuarterFaceIntegral(face, point);
      EXPECT_NEAR(share, integrated, kClosedShareAgreement * std::abs(integrated) + 1e-300) << "face " << faces;
      // Reversed, the share changes its sign alone.
      double reversed = 0.0;
      ASSERT_TRUE(ClosedFormVolumeShare(TopoDS::Face(face.Reversed()), point, reversed));
      EXPECT_EQ(reversed, -share);
    }
    if (c.all_closed)
      EXPECT_EQ(closed, faces);
    else
      EXPECT_LT(closed, faces);
    VolumeShares v;
    ASSERT_TRUE(TurnedVolumeFromShares(c.shape, v));
    const double occt = QuarterFixedVolume(c.shape);
    EXPECT_GT(occt, 0.0);
    EXPECT_NEAR(v.volume, occt, kClosedShareAgreement * v.closed + kVolumeShareAgreement * v.spread + 1e-12 * occt);
    EXPECT_EQ(v.spread == 0.0, c.all_closed);
  }
}

// A cylinder face cut obliquely (an ellipse on it) and a sheet without vertices are not summed in
// closed form; an empty shape is refused.
TEST(QuarterVolume, OtherFacesAreLeftToTheIntegration) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape();
  gp_Trsf tilt;
  tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 0.4);
  const TopoDS_Shape slab =
      BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, 3), gp_Pnt(5, 5, 9)).Shape(), tilt, true).Shape();
  const TopoDS_Shape cut = BRepAlgoAPI_Cut(cylinder, slab).Shape();
  int open = 0;
  for (TopExp_Explorer ex(cut, TopAbs_FACE); ex.More(); ex.Next()) {
    double share = 0.0;
    open += !ClosedFormVolumeShare(TopoDS::Face(ex.Current()), gp_XYZ(0, 0, 0), share);
  }
  EXPECT_EQ(open, 2);  // the cylinder and the oblique plane with its ellipse
  VolumeShares v;
  ASSERT_TRUE(TurnedVolumeFromShares(cut, v));
  EXPECT_NEAR(v.volume, QuarterFixedVolume(cut), 1e-9 * v.volume);
  EXPECT_GT(v.spread, 0.0);
  EXPECT_FALSE(TurnedVolumeFromShares(TopoDS_Shape(), v));
}

// A body is taken as turned about a line only when every face is a plane square to it or a cylinder,
// cone, sphere or torus about it: the stepped, grooved and bored shaft at three sizes, moved and turned
// with its axis, a filleted rod (a torus) and balls centred on the line are; the shaft about a line
// beside its axis or a millionth of a radian off it, its quarter (planes through the axis), the shaft
// with a cross hole or a flat, its B-surface copy, a ball off the line and an empty shape are not.
TEST(QuarterVolume, TurnedAboutTellsBodiesOfRevolutionAboutTheLine) {
  struct Case {
    std::string name;
    TopoDS_Shape shape;
    gp_Lin line;
    bool turned;
  };
  const gp_Lin z(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  std::vector<Case> cases;
  for (double scale : {0.001, 1.0, 100.0}) {
    const std::string at = " at " + std::to_string(scale);
    const TopoDS_Shape shaft = QuarterTurned(kQuarterShaft, 2 * kQuarterPi, scale);
    cases.push_back({"shaft" + at, shaft, z, true});
    cases.push_back({"shaft about a line beside its axis" + at, shaft,
                     gp_Lin(gp_Pnt(1e-3 * scale, 0, 0), gp_Dir(0, 0, 1)), false});
    cases.push_back({"shaft about a line off its axis" + at, shaft, gp_Lin(gp_Pnt(0, 0, 0), gp_Dir(0, 1e-6, 1)),
                     false});
    cases.push_back({"quarter of the shaft" + at, QuarterTurned(kQuarterShaft, 0.5 * kQuarterPi, scale), z, false});
  }
  gp_Trsf move;
  move.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 0)), 0.8);
  move.SetTranslationPart(gp_Vec(40, -7, 3));
  cases.push_back({"moved shaft",
                   BRepBuilderAPI_Transform(QuarterTurned(kQuarterShaft, 2 * kQuarterPi, 30.0), move, true).Shape(),
                   z.Transformed(move), true});
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-5, 0.4, 2.5), gp_Dir(1, 0, 0)), 0.6, 10).Shape();
  cases.push_back(
      {"shaft with a cross hole", BRepAlgoAPI_Cut(QuarterTurned(kQuarterShaft, 2 * kQuarterPi, 1.0), hole).Shape(), z,
       false});
  const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-4, 2.6, 1.5), gp_Pnt(4, 4, 3.5)).Shape();
  cases.push_back(
      {"shaft with a flat", BRepAlgoAPI_Cut(QuarterTurned(kQuarterShaft, 2 * kQuarterPi, 1.0), block).Shape(), z,
       false});
  cases.push_back({"B-surface shaft",
                   BRepBuilderAPI_NurbsConvert(QuarterTurned(kQuarterShaft, 2 * kQuarterPi, 1.0)).Shape(), z, false});
  const TopoDS_Shape rod = BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape();
  BRepFilletAPI_MakeFillet fillet(rod);
  for (TopExp_Explorer ex(rod, TopAbs_EDGE); ex.More(); ex.Next())
    if (BRepAdaptor_Curve(TopoDS::Edge(ex.Current())).GetType() == GeomAbs_Circle) fillet.Add(0.5, TopoDS::Edge(ex.Current()));
  cases.push_back({"filleted rod", fillet.Shape(), z, true});
  cases.push_back({"ball on the line", BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 5), 2.0).Shape(), z, true});
  cases.push_back({"ball off the line", BRepPrimAPI_MakeSphere(gp_Pnt(1, 0, 5), 2.0).Shape(), z, false});
  cases.push_back({"empty shape", TopoDS_Shape(), z, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TurnedAbout(c.shape, c.line), c.turned);
  }
}

}  // namespace
