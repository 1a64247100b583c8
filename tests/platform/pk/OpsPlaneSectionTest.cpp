// Plane sections of B-surfaces traced on the store's surfaces, beside OCCT's intersection of the same
// plane and B-spline surface: the same branches, open or closed alike, lying on both surfaces.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomInt_IntSS.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/PlaneSection.h"
#include "pk/store/Store.h"

namespace {

using namespace kivu::pk;
using kivu::pk::storetest::FreshSession;

constexpr double kPi = 3.14159265358979323846;

// A sheet on the B-spline form of the surface over the parameter box, brought into the store; its
// surface tag, and the OCCT surface the store's record was made from.
struct Made {
  PK_SURF_t surf = 0;
  Handle(Geom_Surface) occt;
};

// The same for the surface as it stands (`nurbs` false: an analytic surface stays analytic).
Made OnSurface(const Handle(Geom_Surface)& s, double u0, double u1, double v0, double v1, bool nurbs) {
  Made out;
  BRepBuilderAPI_MakeFace face(s, u0, u1, v0, v1, 1e-7);
  if (!face.IsDone()) return out;
  TopoDS_Shape shape = face.Shape();
  if (nurbs && Handle(Geom_BSplineSurface)::DownCast(s).IsNull()) {
    BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
    if (!convert.IsDone()) return out;
    shape = convert.Shape();
  }
  TopExp_Explorer faces(shape, TopAbs_FACE);
  out.occt = BRep_Tool::Surface(TopoDS::Face(faces.Current()));
  store::Tag body = 0;
  if (!bridge::ShapeToBody(bridgetest::Session(), shape, bridge::FromShapeOptions(), body).ok()) return out;
  int n = 0;
  PK_FACE_t* list = nullptr;
  PK_BODY_ask_faces(body, &n, &list);
  if (n == 1) PK_FACE_ask_surf(list[0], &out.surf);
  PK_MEMORY_free(list);
  return out;
}

Made OnBSurface(const Handle(Geom_Surface)& s, double u0, double u1, double v0, double v1) {
  return OnSurface(s, u0, u1, v0, v1, true);
}

Made BCylinder(double u0, double u1) {
  return OnBSurface(new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 2.0), u0, u1, 0, 10);
}
Made BTorus(double u0, double u1) {
  return OnBSurface(new Geom_ToroidalSurface(gp_Ax3(gp::XOY()), 10.0, 2.0), u0, u1, 0, 2 * kPi);
}
// A bumpy free-form patch over [0, 10]^2: z = sin(x / 2) cos(y / 3) sampled into a cubic B-spline.
Made Bumps() {
  TColgp_Array2OfPnt poles(1, 6, 1, 6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      const double x = 2.0 * (i - 1), y = 2.0 * (j - 1);
      poles(i, j) = gp_Pnt(x, y, 2.0 * std::sin(x / 2) * std::cos(y / 3));
    }
  TColStd_Array1OfReal knots(1, 4);
  TColStd_Array1OfInteger mults(1, 4);
  for (int k = 1; k <= 4; ++k) knots(k) = k - 1;
  mults(1) = mults(4) = 4;
  mults(2) = mults(3) = 1;
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
  return OnBSurface(s, 0, 3, 0, 3);
}

PK_SURF_t PlaneTag(const gp_Pnt& p, const gp_Dir& n) {
  PK_PLANE_sf_t sf;
  sf.basis_set.location = PK_VECTOR_t{{p.X(), p.Y(), p.Z()}};
  sf.basis_set.axis = PK_VECTOR_t{{n.X(), n.Y(), n.Z()}};
  const gp_Dir x = gp_Ax3(p, n).XDirection();
  sf.basis_set.ref_direction = PK_VECTOR_t{{x.X(), x.Y(), x.Z()}};
  PK_PLANE_t plane = 0;
  return PK_PLANE_create(&sf, &plane) == PK_ERROR_no_errors ? plane : 0;
}

struct Branch {
  bool closed = false;
  double length = 0.0;
};

// The section curves PK_SURF_intersect_surf gives for two surfaces, their arrays freed with it.
struct Sections {
  PK_ERROR_code_t err = PK_ERROR_no_errors;
  int np = 0, nc = 0;
  PK_VECTOR_t* pts = nullptr;
  PK_CURVE_t* curves = nullptr;
  PK_INTERVAL_t* bounds = nullptr;
  PK_intersect_curve_t* kinds = nullptr;
  Sections(PK_SURF_t a, PK_SURF_t b) {
    PK_SURF_intersect_surf_o_t o;
    PK_SURF_intersect_surf_o_m(o);
    err = PK_SURF_intersect_surf(a, b, &o, &np, &pts, &nc, &curves, &bounds, &kinds);
  }
  Sections(const Sections&) = delete;
  Sections& operator=(const Sections&) = delete;
  ~Sections() {
    for (void* p : {static_cast<void*>(pts), static_cast<void*>(curves), static_cast<void*>(bounds),
                    static_cast<void*>(kinds)})
      PK_MEMORY_free(p);
  }
  // The point of curve i at t.
  gp_Pnt At(int i, double t) const {
    PK_VECTOR_t v;
    EXPECT_EQ(PK_CURVE_eval(curves[i], t, 0, &v), PK_ERROR_no_errors);
    return gp_Pnt(v.coord[0], v.coord[1], v.coord[2]);
  }
};

double Length(const std::function<gp_Pnt(double)>& at, double t0, double t1) {
  double sum = 0.0;
  gp_Pnt last = at(t0);
  for (int i = 1; i <= 4000; ++i) {
    const gp_Pnt p = at(t0 + (t1 - t0) * i / 4000.0);
    sum += p.Distance(last);
    last = p;
  }
  return sum;
}

std::vector<Branch> Sorted(std::vector<Branch> v) {
  std::sort(v.begin(), v.end(), [](const Branch& a, const Branch& b) { return a.length < b.length; });
  return v;
}

// OCCT's branches of the plane and the B-spline surface.
std::vector<Branch> OcctBranches(const Handle(Geom_Surface)& surface, const gp_Pnt& p, const gp_Dir& n) {
  GeomInt_IntSS inter;
  inter.Perform(new Geom_Plane(p, n), surface, 1e-7, Standard_True, Standard_False, Standard_False);
  std::vector<Branch> out;
  if (!inter.IsDone()) return out;
  for (int i = 1; i <= inter.NbLines(); ++i) {
    const Handle(Geom_Curve) c = inter.Line(i);
    const double f = c->FirstParameter(), l = c->LastParameter();
    out.push_back({c->Value(f).Distance(c->Value(l)) < 1e-6, Length([&](double t) { return c->Value(t); }, f, l)});
  }
  return Sorted(out);
}

struct Case {
  std::string name;
  Made (*make)();
  gp_Pnt point;
  gp_Dir normal;
  int branches;
  bool traced;  // the section is one the tracing decides
};

TEST(PlaneSection, BranchesOfBSurfacesMatchOcctsAndLieOnBothSurfaces) {
  FreshSession();
  const Case cases[] = {
      {"cylinder across its axis", [] { return BCylinder(0, 2 * kPi); }, gp_Pnt(0, 0, 3.7), gp_Dir(0, 0, 1), 1, true},
      {"cylinder slantwise", [] { return BCylinder(0, 2 * kPi); }, gp_Pnt(0, 0, 5), gp_Dir(0.3, 0.2, 1), 1, true},
      {"cylinder along its axis", [] { return BCylinder(0, 2 * kPi); }, gp_Pnt(1, 0, 0), gp_Dir(1, 0, 0), 2, true},
      {"half cylinder across", [] { return BCylinder(0, kPi); }, gp_Pnt(0, 0, 6.2), gp_Dir(0, 0, 1), 1, true},
      {"cylinder missed", [] { return BCylinder(0, 2 * kPi); }, gp_Pnt(0, 0, 12), gp_Dir(0, 0, 1), 0, true},
      {"torus through its axis", [] { return BTorus(0, 2 * kPi); }, gp_Pnt(0, 0, 0), gp_Dir(1, 0.4, 0), 2, true},
      {"torus across its axis", [] { return BTorus(0, 2 * kPi); }, gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1), 2, true},
      {"quarter torus as a bend", [] { return BTorus(0, kPi / 2); }, gp_Pnt(0, 0, 0), gp_Dir(-1, 1, 0), 1, true},
      {"bumps slantwise", Bumps, gp_Pnt(5, 5, 0), gp_Dir(1, 0.5, 0.2), 1, true},
      // Planes along the tube where a bend ends: the section turns back inside the bend and meets the
      // end circle square, running along a grid line there (the straight test of a bent tube).
      {"quarter torus along its first end", [] { return BTorus(0, kPi / 2); }, gp_Pnt(10.8, 0, 0), gp_Dir(1, 0, 0), 2,
       true},
      {"quarter torus along its last end", [] { return BTorus(0, kPi / 2); }, gp_Pnt(0, 10.8, 0), gp_Dir(0, 1, 0), 2,
       true},
      {"quarter torus near its outer rim", [] { return BTorus(0, kPi / 2); }, gp_Pnt(11.9, 0, 0), gp_Dir(1, 0, 0), 2,
       true},
      // Lines close along both straight edges of a half cylinder.
      {"half cylinder along its edges", [] { return BCylinder(0, kPi); }, gp_Pnt(0, 0.05, 0), gp_Dir(0, 1, 0), 2, true},
      // A contour level of the bumps, turning back close to grid nodes.
      {"bumps across their ridges", Bumps, gp_Pnt(0, 0, 0.5), gp_Dir(0, 0, 1), 2, true},
      // Grid nodes on the plane: a grid line of the cylinder (off the knots, so that the grid moved
      // off it decides), and the bend's equator through knots of its tube circle.
      {"cylinder across at a grid line", [] { return BCylinder(0, 2 * kPi); }, gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1), 1,
       true},
      {"quarter torus across its equator", [] { return BTorus(0, kPi / 2); }, gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), -1, false},
      // Undecided by the tracing (the cylinder touched along a line): left to OCCT's intersector.
      {"cylinder touched", [] { return BCylinder(0, 2 * kPi); }, gp_Pnt(2, 0, 0), gp_Dir(1, 0, 0), -1, false},
  };
  const double tol = 1e-6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Made m = c.make();
    ASSERT_NE(m.surf, 0);
    const std::vector<Branch> occt = OcctBranches(m.occt, c.point, c.normal);
    if (c.branches >= 0) {
      EXPECT_EQ(occt.size(), static_cast<size_t>(c.branches));
    }

    // Whether the tracing answers by itself.
    const auto* record = bridgetest::Session().Get<store::SurfaceEnt>(m.surf);
    ASSERT_NE(record, nullptr);
    const auto* bs = dynamic_cast<const geom::BSurface*>(record->geom.get());
    ASSERT_NE(bs, nullptr);
    const geom::Vec3 origin{c.point.X(), c.point.Y(), c.point.Z()}, normal{c.normal.X(), c.normal.Y(), c.normal.Z()};
    EXPECT_EQ(ops::SectionBSurfaceByPlane(*bs, origin, normal, 1e-7).has_value(), c.traced);

    const Sections found(PlaneTag(c.point, c.normal), m.surf);
    ASSERT_EQ(found.err, PK_ERROR_no_errors);
    const int nc = found.nc;
    std::vector<Branch> ours;
    for (int i = 0; i < nc; ++i) {
      auto at = [&](double t) { return found.At(i, t); };
      const double t0 = found.bounds[i].value[0], t1 = found.bounds[i].value[1];
      for (int k = 0; k <= 200; ++k) {
        const gp_Pnt p = at(t0 + (t1 - t0) * k / 200.0);
        EXPECT_LT(std::fabs(gp_Vec(c.point, p).Dot(gp_Vec(c.normal))), tol);
        if (c.traced) {
          GeomAPI_ProjectPointOnSurf onSurface(p, m.occt);
          ASSERT_GT(onSurface.NbPoints(), 0);
          EXPECT_LT(onSurface.LowerDistance(), tol);
        }
      }
      ours.push_back({at(t0).Distance(at(t1)) < 1e-6, Length(at, t0, t1)});
    }
    if (!c.traced) {
      EXPECT_GT(nc, 0);
      continue;
    }
    ours = Sorted(ours);
    ASSERT_EQ(ours.size(), occt.size());
    for (size_t k = 0; k < ours.size(); ++k) {
      EXPECT_EQ(ours[k].closed, occt[k].closed) << "branch " << k;
      EXPECT_NEAR(ours[k].length, occt[k].length, 1e-5 * std::max(1.0, occt[k].length)) << "branch " << k;
    }
  }
}

}  // namespace

namespace {

// A wall whose edge lies on the plane (the patch on one side of it, one boundary row of poles in it):
// every grid node of that row lies on the plane, and the section is the boundary itself. A flat
// B-surface across such a wall is taken as its plane.
TEST(PlaneSection, APatchEndingInThePlaneHasItsBoundaryForSection) {
  FreshSession();
  struct EndCase {
    std::string name;
    double u1;  // the cylinder patch's angle
    gp_Pnt point;
    gp_Dir normal;
    bool closed;
  };
  const EndCase cases[] = {
      {"cylinder at its top", 2 * kPi, gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1), true},
      {"cylinder at its foot, normal down", 2 * kPi, gp_Pnt(0, 0, 0), gp_Dir(0, 0, -1), true},
      {"half cylinder at its top", kPi, gp_Pnt(0, 0, 10), gp_Dir(0, 0, -1), false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Made wall = BCylinder(0, c.u1);
    ASSERT_NE(wall.surf, 0);
    const auto* bs =
        dynamic_cast<const geom::BSurface*>(bridgetest::Session().Get<store::SurfaceEnt>(wall.surf)->geom.get());
    ASSERT_NE(bs, nullptr);
    const geom::Vec3 origin{c.point.X(), c.point.Y(), c.point.Z()}, normal{c.normal.X(), c.normal.Y(), c.normal.Z()};
    const auto traced = ops::SectionBSurfaceByPlane(*bs, origin, normal, 1e-7);
    ASSERT_TRUE(traced.has_value());
    ASSERT_EQ(traced->size(), 1u);
    EXPECT_EQ(traced->front().closed, c.closed);

    // Through the intersection, against the plane and against a flat B-surface on it.
    const Made flat = OnBSurface(new Geom_Plane(c.point, c.normal), -5, 5, -5, 5);
    ASSERT_NE(flat.surf, 0);
    for (PK_SURF_t other : {PlaneTag(c.point, c.normal), flat.surf}) {
      const Sections found(other, wall.surf);
      ASSERT_EQ(found.err, PK_ERROR_no_errors);
      ASSERT_EQ(found.nc, 1);
      auto at = [&](double t) { return found.At(0, t); };
      const double t0 = found.bounds[0].value[0], t1 = found.bounds[0].value[1];
      for (int k = 0; k <= 100; ++k) {
        const gp_Pnt p = at(t0 + (t1 - t0) * k / 100.0);
        EXPECT_NEAR(p.Z(), c.point.Z(), 1e-9);
        EXPECT_NEAR(std::hypot(p.X(), p.Y()), 2.0, 1e-7);
      }
      EXPECT_NEAR(Length(at, t0, t1), 2.0 * c.u1, 1e-4);
      EXPECT_EQ(at(t0).Distance(at(t1)) < 1e-6, c.closed);
    }
  }
}

}  // namespace

namespace {

// Curved analytic surfaces across a flat B-surface meet it in the curves they meet its plane in: as
// many, open or closed alike, of the same lengths, lying on both surfaces.
TEST(PlaneSection, AnalyticSurfacesMeetAFlatBSurfaceAsTheyMeetItsPlane) {
  FreshSession();
  struct AnalyticCase {
    std::string name;
    Made (*make)();
    gp_Pnt point;
    gp_Dir normal;
    int curves;
  };
  const AnalyticCase cases[] = {
      {"torus across its axis",
       [] { return OnSurface(new Geom_ToroidalSurface(gp_Ax3(gp::XOY()), 10.0, 2.0), 0, 2 * kPi, 0, 2 * kPi, false); },
       gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1), 2},
      {"cylinder slantwise",
       [] { return OnSurface(new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 2.0), 0, 2 * kPi, 0, 10, false); },
       gp_Pnt(0, 0, 5), gp_Dir(0.3, 0.2, 1), 1},
      {"cone across its axis",
       [] { return OnSurface(new Geom_ConicalSurface(gp_Ax3(gp::XOY()), kPi / 6, 3.0), 0, 2 * kPi, 0, 8, false); },
       gp_Pnt(0, 0, 2), gp_Dir(0, 0, -1), 1},
      {"sphere off its centre",
       [] { return OnSurface(new Geom_SphericalSurface(gp_Ax3(gp::XOY()), 4.0), 0, 2 * kPi, -kPi / 2, kPi / 2, false); },
       gp_Pnt(-1, 0, 0), gp_Dir(1, 0, 0), 1},
  };
  for (const AnalyticCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Made curved = c.make();
    ASSERT_NE(curved.surf, 0);
    const Made flat = OnBSurface(new Geom_Plane(c.point, c.normal), -20, 20, -20, 20);
    ASSERT_NE(flat.surf, 0);
    std::vector<Branch> against[2];
    const PK_SURF_t others[2] = {PlaneTag(c.point, c.normal), flat.surf};
    for (int side = 0; side < 2; ++side) {
      // Both orders of the pair.
      for (int order = 0; order < 2; ++order) {
        const Sections found(order == 0 ? curved.surf : others[side], order == 0 ? others[side] : curved.surf);
        ASSERT_EQ(found.err, PK_ERROR_no_errors);
        ASSERT_EQ(found.nc, c.curves) << "side " << side << " order " << order;
        std::vector<Branch> branches;
        for (int i = 0; i < found.nc; ++i) {
          auto at = [&](double t) { return found.At(i, t); };
          const double t0 = found.bounds[i].value[0], t1 = found.bounds[i].value[1];
          for (int k = 0; k <= 100; ++k) {
            const gp_Pnt p = at(t0 + (t1 - t0) * k / 100.0);
            EXPECT_LT(std::fabs(gp_Vec(c.point, p).Dot(gp_Vec(c.normal))), 1e-7);
            GeomAPI_ProjectPointOnSurf onCurved(p, curved.occt);
            ASSERT_GT(onCurved.NbPoints(), 0);
            EXPECT_LT(onCurved.LowerDistance(), 1e-7);
          }
          branches.push_back({at(t0).Distance(at(t1)) < 1e-6, Length(at, t0, t1)});
        }
        if (order == 0) against[side] = Sorted(branches);
      }
    }
    ASSERT_EQ(against[0].size(), against[1].size());
    for (size_t k = 0; k < against[0].size(); ++k) {
      EXPECT_EQ(against[1][k].closed, against[0][k].closed) << "curve " << k;
      EXPECT_NEAR(against[1][k].length, against[0][k].length, 1e-7 * std::max(1.0, against[0][k].length)) << "curve " << k;
    }
  }
}

}  // namespace

namespace {

// Flat B-surfaces on one plane touch and do not cross: no section, whichever way they face; a flat
// B-surface tilted across one is cut in a line on both.
TEST(PlaneSection, FlatBSurfacesOnOnePlaneHaveNoSection) {
  FreshSession();
  struct FlatCase {
    std::string name;
    gp_Pnt point;
    gp_Dir normal;
    int curves;
  };
  const FlatCase cases[] = {
      {"on the plane", gp_Pnt(3, 2, 1), gp_Dir(0, 0, 1), 0},
      {"on the plane, facing down", gp_Pnt(-4, 1, 1), gp_Dir(0, 0, -1), 0},
      {"above the plane", gp_Pnt(0, 0, 1.5), gp_Dir(0, 0, 1), 0},
      {"tilted across", gp_Pnt(0, 0, 1), gp_Dir(0, std::sin(kPi / 6), std::cos(kPi / 6)), 1},
      {"nearly on the plane, crossing it", gp_Pnt(0, 0, 1), gp_Dir(0, 1e-4, 1), 1},
  };
  const Made base = OnBSurface(new Geom_Plane(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), -5, 5, -5, 5);
  ASSERT_NE(base.surf, 0);
  for (const FlatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Made other = OnBSurface(new Geom_Plane(c.point, c.normal), -4, 4, -4, 4);
    ASSERT_NE(other.surf, 0);
    for (int order = 0; order < 2; ++order) {
      const Sections found(order == 0 ? base.surf : other.surf, order == 0 ? other.surf : base.surf);
      ASSERT_EQ(found.err, PK_ERROR_no_errors);
      ASSERT_EQ(found.nc, c.curves);
      EXPECT_EQ(found.np, 0);
      for (int i = 0; i < found.nc; ++i) {
        const double t0 = found.bounds[i].value[0], t1 = found.bounds[i].value[1];
        for (int k = 0; k <= 20; ++k) {
          const gp_Pnt p = found.At(i, t0 + (t1 - t0) * k / 20.0);
          EXPECT_NEAR(p.Z(), 1.0, 1e-7);
          EXPECT_LT(std::fabs(gp_Vec(c.point, p).Dot(gp_Vec(c.normal))), 1e-7);
        }
      }
    }
  }
}

}  // namespace
