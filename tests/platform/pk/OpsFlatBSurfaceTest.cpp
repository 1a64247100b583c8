// Flat B-surfaces as planes: the plane found has the B-surface's normal and a right-handed frame, so
// that a face put on it faces where the face on the B-surface faces, on patches in every orientation,
// reversed or not, and on the faces of a sheet and of a solid converted to B-surfaces.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>

#include <string>

#include "pk/ops/FlatBSurface.h"

namespace {

using kivu::pk::ops::PlaneOfFlatBSpline;

// The bilinear patch over [0, 1] x [0, 1] at the corner of `frame`, its u along the frame's x
// direction (4 long) and its v along the y direction (3 long): its normal is x cross y.
opencascade::handle<Geom_BSplineSurface> Patch(const gp_Ax3& frame) {
  TColgp_Array2OfPnt poles(1, 2, 1, 2);
  const gp_Vec x(frame.XDirection()), y(frame.YDirection());
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) poles(i, j) = frame.Location().Translated(x * (4.0 * (i - 1)) + y * (3.0 * (j - 1)));
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0.0;
  knots(2) = 1.0;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = mults(2) = 2;
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 1, 1);
}

// The surface's normal (du x dv, not made unit) at (u, v).
gp_Vec SurfaceNormal(const opencascade::handle<Geom_Surface>& s, double u, double v) {
  gp_Pnt p;
  gp_Vec du, dv;
  s->D1(u, v, p, du, dv);
  return du.Crossed(dv);
}

// The normal a face has at the point of it nearest `p`, its orientation counted.
gp_Dir FaceNormalNear(const TopoDS_Face& face, const gp_Pnt& p) {
  const opencascade::handle<Geom_Surface> s = BRep_Tool::Surface(face);
  GeomAPI_ProjectPointOnSurf near(p, s);
  double u = 0.0, v = 0.0;
  near.LowerDistanceParameters(u, v);
  GeomLProp_SLProps props(s, u, v, 1, 1e-9);
  gp_Dir n = props.Normal();
  if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
  return n;
}

// The plane found for a flat B-surface: its poles on it, its normal the B-surface's at the point
// asked about, and its frame right-handed, so that the plane's own parameters turn the same way.
void ExpectPlaneFacesAsSurface(const opencascade::handle<Geom_Surface>& s, double u, double v) {
  const std::optional<gp_Pln> plane = PlaneOfFlatBSpline(s, u, v, 1e-7);
  ASSERT_TRUE(plane.has_value());
  const gp_Vec n = SurfaceNormal(s, u, v);
  EXPECT_GT(n.Dot(gp_Vec(plane->Axis().Direction())), 0.0);
  EXPECT_TRUE(plane->Position().Direct());
  const opencascade::handle<Geom_Plane> on_plane = new Geom_Plane(*plane);
  EXPECT_GT(n.Dot(SurfaceNormal(on_plane, 0.0, 0.0)), 0.0);
  EXPECT_LT(plane->Distance(s->Value(u, v)), 1e-7);
}

TEST(FlatBSurface, PlaneFacesAsTheBSurfaceAndIsRightHanded) {
  const gp_Pnt o(1, -2, 5);
  const gp_Dir tilted(1, 1, 1), across(1, -1, 0);
  struct Case {
    const char* name;
    gp_Ax3 frame;
  };
  const Case frames[] = {
      {"up", gp_Ax3(o, gp::DZ(), gp::DX())},
      {"down", gp_Ax3(o, -gp::DZ(), gp::DX())},
      {"along x", gp_Ax3(o, gp::DX(), gp::DY())},
      {"against y", gp_Ax3(o, -gp::DY(), gp::DZ())},
      {"tilted", gp_Ax3(o, tilted, across)},
      {"tilted back", gp_Ax3(o, -tilted, across)},
  };
  for (const Case& c : frames)
    for (const bool left_handed : {false, true})
      for (const int variant : {0, 1, 2, 3}) {
        SCOPED_TRACE(std::string(c.name) + (left_handed ? ", left-handed" : "") + ", variant " + std::to_string(variant));
        gp_Ax3 frame = c.frame;
        if (left_handed) frame.YReverse();  // the patch's normal runs against the frame's
        opencascade::handle<Geom_BSplineSurface> patch = Patch(frame);
        opencascade::handle<Geom_Surface> s = patch;
        if (variant == 1) patch->UReverse();
        if (variant == 2) patch->VReverse();
        if (variant == 3) s = new Geom_RectangularTrimmedSurface(patch, 0.25, 0.75, 0.1, 0.9);
        ExpectPlaneFacesAsSurface(s, 0.5, 0.5);
        ExpectPlaneFacesAsSurface(s, 0.3, 0.6);
      }
  // A flat patch whose u folds back on itself at u = 2/3 (its x runs 0, 2, 1 along its poles): its
  // normal is up before the fold and down after it, where a face on that part faces down.
  TColgp_Array2OfPnt poles(1, 3, 1, 2);
  const double xs[3] = {0.0, 2.0, 1.0};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) poles(i, j) = gp_Pnt(xs[i - 1], 3.0 * (j - 1), 1.0);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0.0;
  knots(2) = 1.0;
  TColStd_Array1OfInteger u_mults(1, 2), v_mults(1, 2);
  u_mults(1) = u_mults(2) = 3;
  v_mults(1) = v_mults(2) = 2;
  const opencascade::handle<Geom_Surface> folded = new Geom_BSplineSurface(poles, knots, knots, u_mults, v_mults, 2, 1);
  for (const double u : {0.2, 0.5, 0.85, 0.95}) {
    SCOPED_TRACE("folded, u " + std::to_string(u));
    ExpectPlaneFacesAsSurface(folded, u, 0.5);
  }
}

// Each face of a sheet (either way round) and of a box converted to B-surfaces, put on the plane
// found for it as the imprint and the defeaturing put such faces, faces the way it faced.
TEST(FlatBSurface, FacesOnThePlaneFaceAsTheirBSurfaces) {
  TopoDS_Face sheet = BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(gp_Pnt(0, 0, 2), gp_Dir(0, 1, 1), gp::DX())), -2, 3, -1, 4);
  struct Case {
    const char* name;
    TopoDS_Shape shape;
  };
  const Case cases[] = {
      {"sheet", sheet},
      {"sheet reversed", sheet.Reversed()},
      {"box", BRepPrimAPI_MakeBox(gp_Pnt(-1, 2, 0), 10, 20, 30).Shape()},
  };
  for (const Case& c : cases) {
    BRepBuilderAPI_NurbsConvert convert(c.shape, Standard_True);
    ASSERT_TRUE(convert.IsDone());
    int faces = 0;
    for (TopExp_Explorer fx(convert.Shape(), TopAbs_FACE); fx.More(); fx.Next(), ++faces) {
      SCOPED_TRACE(std::string(c.name) + ", face " + std::to_string(faces));
      const TopoDS_Face face = TopoDS::Face(fx.Current());
      const opencascade::handle<Geom_Surface> s = BRep_Tool::Surface(face);
      ASSERT_TRUE(s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)));
      double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
      BRepTools::UVBounds(face, u0, u1, v0, v1);
      const double u = (u0 + u1) / 2, v = (v0 + v1) / 2;
      const std::optional<gp_Pln> plane = PlaneOfFlatBSpline(s, u, v, 1e-7);
      ASSERT_TRUE(plane.has_value());
      TopoDS_Face on_plane = TopoDS::Face(face.EmptyCopied());
      BRep_Builder().UpdateFace(on_plane, new Geom_Plane(*plane), TopLoc_Location(), BRep_Tool::Tolerance(face));
      const gp_Pnt p = s->Value(u, v);
      EXPECT_TRUE(FaceNormalNear(on_plane, p).IsEqual(FaceNormalNear(face, p), 1e-9));
    }
    EXPECT_EQ(faces, c.name[0] == 'b' ? 6 : 1);
  }
}

}  // namespace
