// Boundary points mapped onto a thread's flank, a B-surface swept along a helix over several turns,
// when the boundary's edges lie a tolerance off the flank: the refinement from the point before does
// not reach such a point, and the search of the whole surface, which has a coarse grid over many
// turns, can end a turn away. The point of the flank a boundary point is mapped to is the nearest
// one, a tolerance away, on the boundary's own turn. Flanks exact (rational arcs swept along the helix)
// and made by OCCT (a ruled surface between two interpolated helices), of 1, 4 and 16 turns, two
// sizes and pitches; and cylinders and tori, analytic and as OCCT's B-surface copies of them, where
// the mapping answers as the search of the surface does.
#include <gtest/gtest.h>

#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert.hxx>
#include <GeomFill.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "GeomFlankFixtures.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"

namespace kivu::pk::geom {
namespace {

template <class T>
using Handle = opencascade::handle<T>;

constexpr double kPi = std::numbers::pi;

using flanktest::Flank;
using flanktest::InterpolatedHelix;

// The exact flank: the strip ruled across the thread swept along the helix.
SurfacePtr SweptFlank(const Flank& f, int turns) {
  return flanktest::HelicalFlank(f.root, f.depth, f.pitch, f.pitch / 3.0, turns);
}

// The record of an OCCT surface, null when it cannot be had.
SurfacePtr Record(const Handle(Geom_Surface) & s) {
  bridge::RecordGeom rec;
  if (s.IsNull() || !bridge::SurfaceFromOcct(s, rec)) return nullptr;
  return rec.surface;
}

// The flank OCCT rules between the root and crest helices it interpolates (the helices along u).
SurfacePtr RuledFlank(const Flank& f, int turns) {
  const Handle(Geom_BSplineCurve) root = InterpolatedHelix(f.root, f.pitch, 0.0, turns);
  const Handle(Geom_BSplineCurve) crest = InterpolatedHelix(f.root + f.depth, f.pitch, f.pitch / 3, turns);
  if (root.IsNull() || crest.IsNull()) return nullptr;
  return Record(Handle(Geom_BSplineSurface)::DownCast(GeomFill::Surface(root, crest)));
}

// A polygon of points the way a face's boundary is sampled: a vertex on the surface, then the points
// of an edge along a parameter line over its whole range (along v, or along u), the line at the
// fraction `at` of the other parameter's range, each point `off` away from the surface along its
// normal.
std::vector<Vec3> OffsetLine(const Surface& s, bool alongV, double at, int n, double off) {
  const SurfaceParamInfo pi = s.Param();
  const Interval along = alongV ? pi.v.range : pi.u.range;
  const Interval& across = alongV ? pi.u.range : pi.v.range;
  const double fixed = across.low + at * across.Length();
  std::vector<Vec3> pts;
  for (int k = 0; k <= n; ++k) {
    const double t = along.low + along.Length() * k / n;
    const double u = alongV ? fixed : t, v = alongV ? t : fixed;
    Vec3 q[1], nrm;
    if (!s.Eval(u, v, 0, 0, q) || !s.Normal(u, v, nrm)) return {};
    pts.push_back(k == 0 ? q[0] : q[0] + nrm * off);
  }
  return pts;
}

TEST(GeomThreadFlank, TolerantBoundaryPointsMapToTheNearestPointOnTheirTurn) {
  // Edges along the flank's root, middle and crest, a tolerance off it on either side. Every point is
  // mapped to its foot on the flank, `off` away; a point a turn away is a third of the pitch away at
  // least. The search of the whole surface alone ends a turn away for some of these points.
  const Flank flanks[] = {{5.0, 1.0, 1.0}, {12.0, 0.6, 2.5}};
  const double offsets[] = {1e-6, 2e-4, -1.5e-3};
  int globalOffTurn = 0;
  for (bool occt : {false, true})
    for (const Flank& f : flanks)
      for (int turns : {1, 4, 16}) {
        const SurfacePtr flank = occt ? RuledFlank(f, turns) : SweptFlank(f, turns);
        ASSERT_NE(flank, nullptr);
        ASSERT_EQ(flank->Kind(), SurfaceKind::BSurface);
        for (double at : {0.0, 0.5, 1.0})
          for (double off : offsets) {
            SCOPED_TRACE(std::string(occt ? "ruled" : "swept") + " flank of radius " + std::to_string(f.root) +
                         ", pitch " + std::to_string(f.pitch) + ", " + std::to_string(turns) + " turns, line at " +
                         std::to_string(at) + ", " + std::to_string(off) + " off");
            const std::vector<Vec3> pts = OffsetLine(*flank, !occt, at, 48 * turns, off);
            ASSERT_FALSE(pts.empty());
            // Mapped on a surface of its own, so that no answer kept from another walk is taken.
            const SurfacePtr fresh = PrivateSurfaceCopy(*flank);
            std::vector<Vec2> raw;
            std::vector<char> mapped;
            MapBoundaryPoints(*fresh, pts, raw, mapped);
            for (std::size_t k = 0; k < pts.size(); ++k) {
              ASSERT_TRUE(mapped[k]) << "point " << k;
              Vec3 q[1];
              ASSERT_TRUE(fresh->Eval(raw[k].u, raw[k].v, 0, 0, q));
              const double expected = k == 0 ? 0.0 : std::fabs(off);
              EXPECT_NEAR(Distance(q[0], pts[k]), expected, 1e-9 + 1e-6 * expected) << "point " << k;
              Vec2 uv;
              if (k > 0 && flank->Parameterise(pts[k], uv) && flank->Eval(uv.u, uv.v, 0, 0, q) &&
                  Distance(q[0], pts[k]) > 0.1 * f.pitch)
                ++globalOffTurn;
            }
          }
      }
  // The fixtures hold the points the search of the whole surface puts on another turn.
  EXPECT_GT(globalOffTurn, 0);
}

// OCCT's B-surface copy of an analytic surface over [u0, u1] x [v0, v1].
SurfacePtr BSplineCopy(const Handle(Geom_Surface) & s, double u0, double u1, double v0, double v1) {
  return Record(GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(s, u0, u1, v0, v1)));
}

TEST(GeomThreadFlank, OtherSurfacesMapAsTheirSearchAnswers) {
  // Boundaries on cylinders and tori, across the seam of their periods and a tolerance off them: on the
  // analytic surfaces the mapping is the surface's own inversion, and on their B-surface copies, where
  // the refinement from the point before and the search of the whole surface find one nearest point,
  // it is the search's answer to the bit.
  const gp_Ax3 frame(gp_Pnt(1, -2, 3), gp_Dir(0, 0.6, 0.8), gp_Dir(1, 0, 0));
  const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(frame, 4.0);
  const Handle(Geom_Surface) torus = new Geom_ToroidalSurface(frame, 6.0, 1.5);
  struct Case {
    const char* name;
    SurfacePtr surface;
    Interval v;  // the stretch of v the boundary runs over
  };
  const Case cases[] = {{"cylinder", Record(cylinder), {-3, 5}},
                        {"torus", Record(torus), {0, 2 * kPi}},
                        {"cylinder copy", BSplineCopy(cylinder, 0, 2 * kPi, -3, 5), {-3, 5}},
                        {"half torus copy", BSplineCopy(torus, 0, 2 * kPi, 0, kPi), {0, kPi}},
                        {"torus copy", BSplineCopy(torus, 0, 2 * kPi, 0, 2 * kPi), {0, 2 * kPi}}};
  for (const Case& c : cases) {
    ASSERT_NE(c.surface, nullptr) << c.name;
    const bool copy = c.surface->Kind() == SurfaceKind::BSurface;
    EXPECT_EQ(copy, std::string(c.name).find("copy") != std::string::npos) << c.name;
    const SurfaceParamInfo pi = c.surface->Param();
    for (double off : {0.0, 1e-6, 1e-3}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(off) + " off");
      // Once round u from a quarter turn, over the seam, at v a third of the way; and along v.
      std::vector<Vec3> pts;
      for (int k = 0; k <= 64; ++k) {
        const double u = pi.u.range.low + pi.u.range.Length() * (0.25 + k / 64.0);
        const double v = c.v.low + c.v.Length() * (k <= 32 ? 1.0 / 3 : (k - 32) / 32.0);
        const double uu = u > pi.u.range.high ? u - pi.u.range.Length() : u;
        Vec3 q[1], nrm;
        ASSERT_TRUE(c.surface->Eval(uu, v, 0, 0, q) && c.surface->Normal(uu, v, nrm));
        pts.push_back(q[0] + nrm * off);
      }
      std::vector<Vec2> raw;
      std::vector<char> mapped;
      MapBoundaryPoints(*c.surface, pts, raw, mapped);
      for (std::size_t k = 0; k < pts.size(); ++k) {
        ASSERT_TRUE(mapped[k]) << "point " << k;
        Vec2 uv;
        ASSERT_TRUE(c.surface->Parameterise(pts[k], uv)) << "point " << k;
        Vec3 q[1];
        ASSERT_TRUE(c.surface->Eval(raw[k].u, raw[k].v, 0, 0, q));
        EXPECT_NEAR(Distance(q[0], pts[k]), off, 1e-9) << "point " << k;
        // On the surface, the refinement's answer stands; off it, the search's.
        if (!copy || off > 0.0) {
          EXPECT_EQ(std::memcmp(&raw[k], &uv, sizeof(Vec2)), 0)
              << "point " << k << ": " << raw[k].u - uv.u << ", " << raw[k].v - uv.v;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kivu::pk::geom
