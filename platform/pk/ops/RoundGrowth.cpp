// Openings closed by growing the round at a hole's mouth until it meets the plane at the hole's other
// end (see RoundGrowth.h).
#include "pk/ops/RoundGrowth.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "pk/api/pk_topol.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops::deleting {

using geom::Vec3;
using store::Tag;
using store::TagList;

struct RoundGrowth::Site {
  Tag cylinder = 0;                   // the face that goes
  Tag plane_edge = 0, round_edge = 0;  // the rims: the plane's edge stays, on the new circle
  Tag plane_fin = 0, round_fin = 0;    // the fins of the faces that stay
  bool round_fin_positive = true;      // the round's fin along the new circle
  geom::CircleData circle;             // the new circle, in the sense of the plane's old one
  char sense = '+';
  // A round on a B-surface gets the torus it is, which runs on over the quarter it grows by.
  Tag round = 0;
  geom::SurfacePtr torus;
  bool torus_positive = true;
};

namespace {

constexpr double kAngular = 1e-9;

bool Parallel(const Vec3& a, const Vec3& b) { return geom::Norm(geom::Cross(a, b)) <= kAngular; }

// The distance of p from the line through o along the unit vector a.
double FromAxis(const Vec3& p, const Vec3& o, const Vec3& a) {
  const Vec3 d = p - o;
  return geom::Norm(d - a * geom::Dot(d, a));
}

// The surface a face of the site is judged on: the face's own when it is analytic, else the plane,
// cylinder or torus about the hole's axis that its B-surface is within the tolerance. The face's
// normal runs along the surface's oriented normal when `positive`.
struct Analytic {
  PK_CLASS_t cls = 0;
  geom::SurfacePtr surf;
  bool positive = true;
  bool stand_in = false;  // made from the face's B-surface
};

// A face's outward normal at a point on it; false when the surface cannot say.
bool FaceNormalAt(const Analytic& face, const Vec3& p, Vec3& n) {
  geom::Vec2 uv;
  if (!face.surf || !face.surf->Parameterise(p, uv) || !face.surf->Normal(uv.u, uv.v, n)) return false;
  if (face.surf->IsPositive() != face.positive) n = n * -1.0;
  return true;
}

// Points of a B-surface over its whole parameter box, a few to each knot span (at most 64 a way).
bool SampleBSurface(const geom::BSurface& b, std::vector<Vec3>& points) {
  if (!b.IsValid()) return false;
  const geom::SurfaceParamInfo param = b.Param();
  const int nu = std::clamp(3 * b.Nurbs().n_u_vertices, 8, 64);
  const int nv = std::clamp(3 * b.Nurbs().n_v_vertices, 8, 64);
  const geom::Interval u = param.u.range, v = param.v.range;
  if (!std::isfinite(u.Length()) || !std::isfinite(v.Length())) return false;
  points.clear();
  for (int i = 0; i <= nu; ++i)
    for (int j = 0; j <= nv; ++j) {
      Vec3 p;
      if (!b.Eval(u.low + u.Length() * i / nu, v.low + v.Length() * j / nv, 0, 0, &p)) return false;
      points.push_back(p);
    }
  return true;
}

// A unit vector square to the unit vector a.
Vec3 SquareTo(const Vec3& a) {
  const Vec3 t = std::abs(a.x) < 0.6 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  return geom::Normalized(t - a * geom::Dot(t, a));
}

// The sense of a face on `surf`, a surface its B-surface `b` is: the face's normal on b, taken at the
// middle of b's parameter box, along surf's oriented normal or against it; false when a normal is
// not defined there.
bool SenseOn(const geom::BSurface& b, bool face_positive, const geom::Surface& surf, bool& positive) {
  const geom::SurfaceParamInfo param = b.Param();
  const double u = (param.u.range.low + param.u.range.high) / 2, v = (param.v.range.low + param.v.range.high) / 2;
  Vec3 p, nb, na;
  geom::Vec2 uv;
  if (!b.Eval(u, v, 0, 0, &p) || !b.Normal(u, v, nb) || !surf.Parameterise(p, uv) || !surf.Normal(uv.u, uv.v, na))
    return false;
  const double along = geom::Dot(nb, na) * (b.IsPositive() ? 1.0 : -1.0) * (surf.IsPositive() ? 1.0 : -1.0);
  if (std::abs(along) < 0.5) return false;
  positive = (along > 0) == face_positive;
  return true;
}

// The circle through three points, its parameter running from a through b to c; false when they
// are (nearly) in line.
bool CircleThrough(const Vec3& a, const Vec3& b, const Vec3& c, geom::CircleData& d) {
  const Vec3 ab = a - c, bc = b - c;
  const Vec3 n = geom::Cross(ab, bc);
  const double n2 = geom::Dot(n, n);
  if (n2 <= 0 || !std::isfinite(n2)) return false;
  d.centre = c + geom::Cross(bc * geom::Dot(ab, ab) - ab * geom::Dot(bc, bc), n) / (2 * n2);
  d.normal = geom::Normalized(geom::Cross(b - a, c - b));
  d.radius = geom::Distance(a, d.centre);
  d.x_axis = geom::Normalized(a - d.centre);
  return d.radius > 0 && std::isfinite(d.radius);
}

// The circle an edge's curve is: an analytic circle's own data, or the circle a B-curve is within
// `tol` all along its parameter range, the circle's parameter running round as the B-curve's does;
// false for any other curve.
bool CircleOf(const store::CurveEnt& c, double tol, geom::CircleData& d) {
  if (!c.geom) return false;
  if (c.cls == PK_CLASS_circle) {
    d = static_cast<const geom::Circle*>(c.geom.get())->Data();
    return true;
  }
  if (c.cls != PK_CLASS_bcurve) return false;
  const auto& b = *static_cast<const geom::BCurve*>(c.geom.get());
  if (!b.IsValid() || b.Dimension() != 3) return false;
  const geom::Interval range = b.Param().range;
  if (!std::isfinite(range.Length()) || range.Length() <= 0) return false;
  const int n = std::clamp(4 * b.Nurbs().n_vertices, 16, 256);
  std::vector<Vec3> points(n + 1);
  for (int i = 0; i <= n; ++i)
    if (!b.Eval(range.low + range.Length() * i / n, 0, &points[i])) return false;
  if (!CircleThrough(points[0], points[n / 3], points[2 * n / 3], d)) return false;
  for (int i = 0; i <= n; ++i) {
    const Vec3 r = points[i] - d.centre;
    if (std::abs(geom::Dot(r, d.normal)) > tol || std::abs(geom::Norm(r) - d.radius) > tol) return false;
    // The curve runs round one way only.
    if (i > 0 && geom::Dot(geom::Cross(points[i - 1] - d.centre, r), d.normal) <= 0) return false;
  }
  return true;
}

// The face's surface as the site is judged on it (see Analytic): an analytic surface of the classes
// `classes` as it stands, or a B-surface that is, within `tol`, a plane square to the axis through o
// along a, a cylinder of radius `radius` about it (when radius > 0) or a torus about it. Class 0
// when it is none of these.
Analytic AnalyticOf(const store::Session& s, const store::Face& face, const Vec3& o, const Vec3& a, double radius,
                    double tol) {
  Analytic out;
  const store::SurfaceEnt* se = face.surface ? s.Get<store::SurfaceEnt>(face.surface) : nullptr;
  if (!se || !se->geom) return out;
  if (se->cls == PK_CLASS_plane || se->cls == PK_CLASS_cyl || se->cls == PK_CLASS_torus) {
    out.cls = se->cls;
    out.surf = se->geom;
    out.positive = face.positive;
    return out;
  }
  if (se->cls != PK_CLASS_bsurf) return out;
  const auto& b = *static_cast<const geom::BSurface*>(se->geom.get());
  std::vector<Vec3> points;
  if (!SampleBSurface(b, points)) return out;
  // The points in the half-plane through the axis: distance from it and height along it.
  std::vector<geom::Vec2> rh;
  rh.reserve(points.size());
  double h_lo = HUGE_VAL, h_hi = -HUGE_VAL, r_lo = HUGE_VAL, r_hi = -HUGE_VAL;
  for (const Vec3& p : points) {
    const geom::Vec2 m{FromAxis(p, o, a), geom::Dot(p - o, a)};
    rh.push_back(m);
    h_lo = std::min(h_lo, m.v), h_hi = std::max(h_hi, m.v);
    r_lo = std::min(r_lo, m.u), r_hi = std::max(r_hi, m.u);
  }
  geom::SurfacePtr surf;
  PK_CLASS_t cls = 0;
  if (h_hi - h_lo <= 2 * tol) {
    cls = PK_CLASS_plane;
    surf = std::make_shared<geom::Plane>(geom::PlaneData{o + a * ((h_lo + h_hi) / 2), a, SquareTo(a)});
  } else if (radius > 0) {
    if (r_hi - r_lo > 2 * tol || std::abs((r_lo + r_hi) / 2 - radius) > tol) return out;
    cls = PK_CLASS_cyl;
    surf = std::make_shared<geom::Cylinder>(geom::CylinderData{o, a, radius, SquareTo(a)});
  } else {
    // The circle the points make in the half-plane, fitted in the least squares of
    // r^2 + h^2 + D r + E h + F about their mean, then every point within tol of it.
    double mr = 0, mh = 0;
    for (const geom::Vec2& m : rh) mr += m.u, mh += m.v;
    mr /= static_cast<double>(rh.size()), mh /= static_cast<double>(rh.size());
    double A[3][3] = {}, B[3] = {};
    for (const geom::Vec2& m : rh) {
      const double x = m.u - mr, y = m.v - mh, row[3] = {x, y, 1.0}, rhs = -(x * x + y * y);
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) A[i][j] += row[i] * row[j];
        B[i] += row[i] * rhs;
      }
    }
    auto det3 = [](const double M[3][3]) {
      return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) - M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
             M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
    };
    const double det = det3(A);
    if (!(std::abs(det) > 0) || !std::isfinite(det)) return out;
    double x[3];
    for (int k = 0; k < 3; ++k) {
      double M[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) M[i][j] = j == k ? B[i] : A[i][j];
      x[k] = det3(M) / det;
    }
    const double cr = mr - x[0] / 2, ch = mh - x[1] / 2;
    const double minor = std::sqrt(std::max(0.0, x[0] * x[0] / 4 + x[1] * x[1] / 4 - x[2]));
    if (!std::isfinite(minor) || minor <= tol || cr <= minor + tol) return out;
    for (const geom::Vec2& m : rh)
      if (std::abs(std::hypot(m.u - cr, m.v - ch) - minor) > tol) return out;
    cls = PK_CLASS_torus;
    surf = std::make_shared<geom::Torus>(geom::TorusData{o + a * ch, a, cr, minor, SquareTo(a)});
  }
  if (!SenseOn(b, face.positive, *surf, out.positive)) return out;
  out.cls = cls;
  out.surf = std::move(surf);
  out.stand_in = true;
  return out;
}

// The one fin of a loop that holds a single ring edge on a circle (analytic, or a B-curve that is one
// within `tol`) and no fin curve, that edge's two fins and the circle; false for any other loop.
bool RingCircleLoop(const store::Session& s, Tag loop, Tag& fin, Tag& edge, TagList& fins, geom::CircleData& circle,
                    char& sense, double tol, std::size_t limit) {
  const TagList ring = store::LoopFins(s, loop, limit);
  if (ring.size() != 1) return false;
  fin = ring[0];
  const store::Fin* f = s.Get<store::Fin>(fin);
  if (!f || !f->edge || f->curve) return false;
  edge = f->edge;
  const store::Edge* e = s.Get<store::Edge>(edge);
  if (!e || e->start || e->end || !e->curve) return false;
  const store::CurveEnt* c = s.Get<store::CurveEnt>(e->curve);
  if (!c || !CircleOf(*c, tol, circle)) return false;
  sense = c->geom->Sense();
  fins = store::EdgeFins(s, edge, limit);
  return fins.size() == 2;
}

// Whether the edges of the plane's loops other than `rim` all keep further than `radius` from the axis
// through o along a, judged exactly for coaxial circles (also B-curves that are circles within tol),
// lines (also B-curves of degree one, by their control polygons) and isolated vertices; false for
// any other edge.
bool LoopsClearOf(const store::Session& s, const store::Face& plane, Tag rim, const Vec3& o, const Vec3& a,
                  double radius, double tol, std::size_t limit) {
  // Whether the segment pq, in the plane square to the axis, keeps clear of the circle: its nearest
  // point to the axis is its nearest point to the axis point in that plane.
  auto segment_clear = [&](const Vec3& p, const Vec3& q) {
    const Vec3 c0 = o + a * geom::Dot(p - o, a);
    const Vec3 pq = q - p;
    const double len2 = geom::Dot(pq, pq);
    const double t = len2 > 0 ? std::clamp(geom::Dot(c0 - p, pq) / len2, 0.0, 1.0) : 0.0;
    return geom::Distance(p + pq * t, c0) > radius + tol;
  };
  for (Tag loop : plane.loops) {
    if (loop == rim) continue;
    for (Tag fin : store::LoopFins(s, loop, limit)) {
      const store::Fin* f = s.Get<store::Fin>(fin);
      if (!f) return false;
      if (!f->edge) {
        Vec3 p;
        if (!geom::VertexPosition(s, f->vertex, p) || FromAxis(p, o, a) <= radius + tol) return false;
        continue;
      }
      const store::Edge* e = s.Get<store::Edge>(f->edge);
      const store::CurveEnt* c = e && e->curve ? s.Get<store::CurveEnt>(e->curve) : nullptr;
      if (!c || !c->geom) return false;
      geom::CircleData d;
      if (c->cls == PK_CLASS_line) {
        Vec3 p, q;
        if (!geom::VertexPosition(s, e->start, p) || !geom::VertexPosition(s, e->end, q) || !segment_clear(p, q))
          return false;
      } else if (c->cls == PK_CLASS_bcurve && static_cast<const geom::BCurve*>(c->geom.get())->Nurbs().degree == 1) {
        // A B-curve of degree one runs along its control polygon.
        const auto& b = *static_cast<const geom::BCurve*>(c->geom.get());
        if (!b.IsValid() || b.Dimension() != 3) return false;
        for (int i = 0; i + 1 < b.Nurbs().n_vertices; ++i) {
          const Vec3 p = b.Pole(i), q = b.Pole(i + 1);
          if (std::abs(geom::Dot(p - o, a) - geom::Dot(q - o, a)) > tol || !segment_clear(p, q)) return false;
        }
      } else if (CircleOf(*c, tol, d)) {
        if (!Parallel(d.normal, a) || FromAxis(d.centre, o, a) > tol || d.radius <= radius + tol) return false;
      } else {
        return false;
      }
    }
  }
  return true;
}

// Whether the body is one solid with one shell bounding it and no voids inside.
bool OneShell(const store::Session& s, const store::Body& b) {
  if (b.body_type != store::BodyType::Solid || b.regions.size() != 2) return false;
  for (Tag r : b.regions) {
    const store::Region* region = s.Get<store::Region>(r);
    if (!region || region->shells.size() != 1) return false;
  }
  return true;
}

// Whether the circle lies on the surface within tol: its points all have a point of the surface
// (inside the surface's parameter box) that near.
bool CircleOnSurface(const geom::Surface& surf, const geom::CircleData& d, double tol) {
  const geom::Circle circle(d);
  constexpr int kPoints = 32;
  for (int i = 0; i < kPoints; ++i) {
    Vec3 p, q;
    geom::Vec2 uv;
    if (!circle.Eval(2 * M_PI * i / kPoints, 0, &p) || !surf.Parameterise(p, uv) || !surf.Eval(uv.u, uv.v, 0, 0, &q) ||
        geom::Distance(p, q) > tol)
      return false;
  }
  return true;
}

}  // namespace

bool RoundGrowth::Take(const TagList& site) {
  const store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body_);
  if (!b || site.size() != 1 || !OneShell(s, *b)) return false;
  const std::size_t limit = s.PartitionSize(body_) + 1;
  const double tol = std::max(s.precision(), 1e-12);
  auto out = std::make_shared<Site>();
  out->cylinder = site[0];
  const store::Face* cyl = s.Get<store::Face>(out->cylinder);
  if (!cyl || cyl->body != body_ || cyl->loops.size() != 2) return false;
  const store::SurfaceEnt* cs = cyl->surface ? s.Get<store::SurfaceEnt>(cyl->surface) : nullptr;
  if (!cs || !cs->geom || (cs->cls != PK_CLASS_cyl && cs->cls != PK_CLASS_bsurf)) return false;

  // The two rims: each a ring circle edge the cylinder shares with one face that stays.
  struct Rim {
    Tag loop = 0, fin = 0, edge = 0, other = 0;  // the loop and fin of the face that stays
    const store::Face* face = nullptr;
    geom::CircleData circle;
    char sense = '+';
  };
  Rim rims[2];
  for (int k = 0; k < 2; ++k) {
    Rim& r = rims[k];
    TagList fins;
    if (!RingCircleLoop(s, cyl->loops[k], r.fin, r.edge, fins, r.circle, r.sense, tol, limit)) return false;
    r.other = fins[0] == r.fin ? fins[1] : fins[0];
    const store::Fin* of = s.Get<store::Fin>(r.other);
    const store::Loop* ol = of ? s.Get<store::Loop>(of->loop) : nullptr;
    r.face = ol ? s.Get<store::Face>(ol->face) : nullptr;
    if (!r.face || ol->face == out->cylinder || of->curve) return false;
    r.loop = of->loop;
  }
  // The hole's axis and radius: the cylinder's own, or its rims' when it is a B-surface (which must
  // then be the cylinder through them).
  Vec3 origin, axis;
  double rho = 0;
  if (cs->cls == PK_CLASS_cyl) {
    const geom::CylinderData& cd = static_cast<const geom::Cylinder*>(cs->geom.get())->Data();
    origin = cd.pvec;
    axis = geom::Normalized(cd.axis);
    rho = cd.radius;
  } else {
    const geom::CircleData& c0 = rims[0].circle;
    const geom::CircleData& c1 = rims[1].circle;
    origin = c0.centre;
    axis = geom::Normalized(c0.normal);
    rho = c0.radius;
    if (!Parallel(c1.normal, axis) || FromAxis(c1.centre, origin, axis) > tol || std::abs(c1.radius - rho) > tol)
      return false;
  }
  const Analytic cylinder = AnalyticOf(s, *cyl, origin, axis, rho, tol);
  if (cylinder.cls != PK_CLASS_cyl) return false;

  // One rim on a plane, the other on a round (analytic, or B-surfaces that are one about the axis).
  const store::Face* plane = nullptr;
  const store::Face* round = nullptr;
  Analytic plane_surf, round_surf;
  Tag plane_loop = 0, round_loop = 0;
  geom::CircleData pc, rc;
  char plane_sense = '+', round_sense = '+';
  for (const Rim& r : rims) {
    Analytic an = AnalyticOf(s, *r.face, origin, axis, 0, tol);
    if (an.cls == PK_CLASS_plane && !plane) {
      plane = r.face;
      plane_surf = std::move(an);
      plane_loop = r.loop;
      out->plane_edge = r.edge;
      out->plane_fin = r.other;
      pc = r.circle;
      plane_sense = r.sense;
    } else if (an.cls == PK_CLASS_torus && !round) {
      round = r.face;
      round_surf = std::move(an);
      round_loop = r.loop;
      out->round_edge = r.edge;
      out->round_fin = r.other;
      rc = r.circle;
      round_sense = r.sense;
    } else {
      return false;
    }
  }
  if (!plane || !round || plane == round) return false;
  PK_LOOP_type_t type = PK_LOOP_type_error_c;
  if (PK_LOOP_ask_type(plane_loop, &type) != PK_ERROR_no_errors || type != PK_LOOP_type_inner_c) return false;

  // The round: coaxial with the cylinder, which touches its tube along the rim circle.
  const geom::TorusData& td = static_cast<const geom::Torus*>(round_surf.surf.get())->Data();
  const double big = td.major_radius, small = td.minor_radius;
  if (!Parallel(td.axis, axis) || FromAxis(td.centre, origin, axis) > tol || big <= small + tol) return false;
  if (std::abs(std::abs(rho - big) - small) > tol) return false;
  if (!Parallel(rc.normal, axis) || geom::Distance(rc.centre, td.centre) > tol || std::abs(rc.radius - rho) > tol)
    return false;
  // The plane: square to the axis, the cylinder's other rim on it, as far from the tube's centre
  // circle as the tube's radius, so that the grown round touches it in the circle of the major radius.
  const geom::PlaneData& pd = static_cast<const geom::Plane*>(plane_surf.surf.get())->Data();
  if (!Parallel(pd.normal, axis) || !Parallel(pc.normal, axis) || FromAxis(pc.centre, origin, axis) > tol ||
      std::abs(pc.radius - rho) > tol || std::abs(geom::Dot(pc.centre - pd.pvec, geom::Normalized(pd.normal))) > tol)
    return false;
  const double along = geom::Dot(pc.centre - td.centre, axis);
  if (std::abs(std::abs(along) - small) > tol) return false;
  const Vec3 up = axis * (along > 0 ? 1.0 : -1.0);  // from the tube's centre circle towards the plane
  const double out_sign = rho > big ? 1.0 : -1.0;   // from the tube's centre circle towards the cylinder

  // The faces meet smoothly: the round goes on from the cylinder on its far side, and grown to the
  // plane it meets the plane with the plane's own normal.
  const Vec3 radial = geom::Normalized(rc.x_axis - axis * geom::Dot(rc.x_axis, axis));
  const Vec3 at_cylinder = rc.centre + radial * rho;
  const Vec3 at_plane = pc.centre + radial * big;
  Vec3 nc, nr, nr2, np;
  if (!FaceNormalAt(cylinder, at_cylinder, nc) || !FaceNormalAt(round_surf, at_cylinder, nr) ||
      !FaceNormalAt(round_surf, at_plane, nr2) || !FaceNormalAt(plane_surf, at_plane, np))
    return false;
  if (geom::Dot(nc, nr) < 1 - kAngular || geom::Dot(nr2, np) < 1 - kAngular) return false;

  // The round's other boundary runs round one coaxial circle on its tube outside the quarter the
  // round grows over, so that the grown face does not overlap itself.
  if (round->loops.size() != 2) return false;
  const Tag far_loop = round->loops[0] == round_loop ? round->loops[1] : round->loops[0];
  {
    const TagList ring = store::LoopFins(s, far_loop, limit);
    if (ring.empty()) return false;
    std::optional<geom::CircleData> first;
    for (Tag fin : ring) {
      const store::Fin* f = s.Get<store::Fin>(fin);
      const store::Edge* e = f && f->edge ? s.Get<store::Edge>(f->edge) : nullptr;
      const store::CurveEnt* c = e && e->curve ? s.Get<store::CurveEnt>(e->curve) : nullptr;
      geom::CircleData fc;
      // A round whose surface is replaced keeps no fin curves on its old one.
      if (!c || f->edge == out->round_edge || f->edge == out->plane_edge || (round_surf.stand_in && f->curve) ||
          !CircleOf(*c, tol, fc))
        return false;
      if (!Parallel(fc.normal, axis) || FromAxis(fc.centre, origin, axis) > tol) return false;
      if (first && (geom::Distance(fc.centre, first->centre) > tol || std::abs(fc.radius - first->radius) > tol))
        return false;
      if (!first) first = fc;
    }
    const double x = (first->radius - big) * out_sign, y = geom::Dot(first->centre - td.centre, up);
    if (std::abs(std::hypot(x, y) - small) > tol || (x > -tol && y > -tol)) return false;
  }
  // Nothing else of the plane lies within the grown circle.
  if (!LoopsClearOf(s, *plane, plane_loop, pc.centre, axis, big, tol, limit)) return false;

  // The new circle runs as the plane's rim did; the round's fin keeps its way round the axis.
  out->circle = geom::CircleData{pc.centre, pc.normal, pc.x_axis, big};
  out->sense = plane_sense;
  // A plane on a B-surface keeps it: the new circle must lie on it.
  if (plane_surf.stand_in && !CircleOnSurface(*geom::SurfaceOfTag(s, plane->surface), out->circle, tol))
    return false;
  auto turn = [&](const geom::CircleData& d, char sense) {
    return (geom::Dot(d.normal, axis) > 0) == (sense != '-');
  };
  const bool same_way = turn(pc, plane_sense) == turn(rc, round_sense);
  const store::Fin* rf = s.Get<store::Fin>(out->round_fin);
  const store::Fin* pf = s.Get<store::Fin>(out->plane_fin);
  out->round_fin_positive = same_way ? rf->positive : !rf->positive;
  // The plane and the round cross the new edge in opposite ways, as two faces of a solid do.
  if (out->round_fin_positive == pf->positive) return false;
  if (round_surf.stand_in) {
    out->round = s.Get<store::Loop>(round_loop)->face;
    out->torus = round_surf.surf;
    out->torus_positive = round_surf.positive;
  }
  sites_.push_back(std::move(out));
  return true;
}

bool BoreRoundNeverCloses(Tag body, const TagList& site) {
  const store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body);
  if (!b || site.empty()) return false;
  const std::size_t limit = s.PartitionSize(body) + 1;
  const double tol = std::max(s.precision(), 1e-12);
  const std::set<Tag> gone(site.begin(), site.end());
  // The bore's faces and the faces across their edges, each once; and a circle the bore's edges run
  // along, which places a bore on B-surfaces.
  std::vector<const store::Face*> bore;
  TagList around;
  std::set<Tag> seen;
  bool free_form = false;
  std::optional<geom::CircleData> rim;
  for (Tag f : site) {
    const store::Face* face = s.Get<store::Face>(f);
    if (!face || face->body != body) return false;
    const store::SurfaceEnt* se = face->surface ? s.Get<store::SurfaceEnt>(face->surface) : nullptr;
    if (!se || !se->geom || (se->cls != PK_CLASS_cyl && se->cls != PK_CLASS_bsurf)) return false;
    free_form = free_form || se->cls == PK_CLASS_bsurf;
    bore.push_back(face);
    for (Tag loop : face->loops)
      for (Tag fin : store::LoopFins(s, loop, limit)) {
        const store::Fin* rec = s.Get<store::Fin>(fin);
        if (!rec || !rec->edge) return false;
        for (Tag other : store::EdgeFins(s, rec->edge, limit)) {
          const Tag of = FaceOfLoopFin(other);
          if (!of) return false;
          if (gone.count(of)) continue;
          if (seen.insert(of).second) around.push_back(of);
          if (rim) continue;
          const store::Edge* e = s.Get<store::Edge>(rec->edge);
          const store::CurveEnt* c = e && e->curve ? s.Get<store::CurveEnt>(e->curve) : nullptr;
          geom::CircleData d;
          if (c && CircleOf(*c, tol, d)) rim = d;
        }
      }
  }
  // The bore's axis and radius: an analytic cylinder's own, else the rim circle's.
  Vec3 origin, axis;
  double rho = 0;
  const store::SurfaceEnt* first = s.Get<store::SurfaceEnt>(bore[0]->surface);
  if (first->cls == PK_CLASS_cyl) {
    const geom::CylinderData& cd = static_cast<const geom::Cylinder*>(first->geom.get())->Data();
    origin = cd.pvec;
    axis = geom::Normalized(cd.axis);
    rho = cd.radius;
  } else if (rim) {
    origin = rim->centre;
    axis = geom::Normalized(rim->normal);
    rho = rim->radius;
  } else {
    return false;
  }
  for (const store::Face* face : bore) {
    const Analytic an = AnalyticOf(s, *face, origin, axis, rho, tol);
    if (an.cls != PK_CLASS_cyl) return false;
    const geom::CylinderData& cd = static_cast<const geom::Cylinder*>(an.surf.get())->Data();
    if (!Parallel(cd.axis, axis) || FromAxis(cd.pvec, origin, axis) > tol || std::abs(cd.radius - rho) > tol)
      return false;
  }
  // The faces around: planes square to the axis, all at one height, and tori about the axis, all on
  // one torus.
  std::optional<double> plane_at;
  std::optional<geom::TorusData> round;
  for (Tag f : around) {
    const store::Face* face = s.Get<store::Face>(f);
    if (!face) return false;
    const Analytic an = AnalyticOf(s, *face, origin, axis, 0, tol);
    free_form = free_form || an.stand_in;
    if (an.cls == PK_CLASS_plane) {
      const geom::PlaneData& pd = static_cast<const geom::Plane*>(an.surf.get())->Data();
      if (!Parallel(geom::Normalized(pd.normal), axis)) return false;
      const double h = geom::Dot(pd.pvec - origin, axis);
      if (plane_at && std::abs(*plane_at - h) > tol) return false;
      plane_at = h;
    } else if (an.cls == PK_CLASS_torus) {
      const geom::TorusData& td = static_cast<const geom::Torus*>(an.surf.get())->Data();
      if (!Parallel(geom::Normalized(td.axis), axis) || FromAxis(td.centre, origin, axis) > tol) return false;
      if (round && (std::abs(round->major_radius - td.major_radius) > tol ||
                    std::abs(round->minor_radius - td.minor_radius) > tol ||
                    std::abs(geom::Dot(round->centre - td.centre, axis)) > tol))
        return false;
      round = td;
    } else {
      return false;
    }
  }
  if (!free_form || !plane_at || !round) return false;
  const double major = round->major_radius, minor = round->minor_radius;
  // A ring torus whose tube stays outside the bore, its centre plane clear of the plane's reach.
  if (major - minor <= tol || major - minor < rho - tol) return false;
  return std::abs(geom::Dot(round->centre - origin, axis) - *plane_at) > minor + 100 * tol;
}

TagList RoundGrowth::Faces() const {
  TagList out;
  for (const auto& site : sites_) out.push_back(site->cylinder);
  return out;
}

void RoundGrowth::Apply() {
  store::Session& s = store::TheSession();
  store::Builder builder(s, s.PartitionOf(body_));
  std::set<Tag> gone, geometry;
  for (const auto& site : sites_) {
    const store::Face* cyl = s.Get<store::Face>(site->cylinder);
    geometry.insert(cyl->surface);
    geometry.insert(s.Get<store::Edge>(site->plane_edge)->curve);
    geometry.insert(s.Get<store::Edge>(site->round_edge)->curve);
    gone.insert(site->cylinder);
    for (Tag loop : cyl->loops) {
      gone.insert(loop);
      for (Tag fin : store::LoopFins(s, loop)) gone.insert(fin);
    }
    gone.insert(site->round_edge);
    if (site->torus) {
      geometry.insert(s.Get<store::Face>(site->round)->surface);
      builder.SetFaceSurface(site->round, builder.Surface(body_, PK_CLASS_torus, site->torus), site->torus_positive);
    }
    // The plane's edge stays, on the new circle, with the plane's and the round's fins.
    const Tag circle =
        builder.Curve(body_, PK_CLASS_circle, std::make_shared<geom::Circle>(site->circle, site->sense));
    builder.SetEdgeCurve(site->plane_edge, circle);
    store::Fin* rf = s.Mut<store::Fin>(site->round_fin);
    rf->edge = site->plane_edge;
    rf->positive = site->round_fin_positive;
    const bool plane_first = s.Get<store::Fin>(site->plane_fin)->positive;
    builder.SetEdgeFins(site->plane_edge, plane_first ? TagList{site->plane_fin, site->round_fin}
                                                      : TagList{site->round_fin, site->plane_fin});
  }
  // Out of the body's lists, its shells' and its groups', then out of the store with their attributes.
  store::Body* b = s.Mut<store::Body>(body_);
  auto drop = [](TagList& list, const std::set<Tag>& set) {
    std::erase_if(list, [&](Tag t) { return set.count(t) > 0; });
  };
  drop(b->faces, gone);
  drop(b->edges, gone);
  for (Tag r : TagList(b->regions))
    for (Tag sh : TagList(s.Get<store::Region>(r)->shells)) {
      store::Shell* shell = s.Mut<store::Shell>(sh);
      drop(shell->front_faces, gone);
      drop(shell->back_faces, gone);
    }
  auto erase = [&](const std::set<Tag>& set) {
    store::Body* body = s.Mut<store::Body>(body_);
    drop(body->surfaces, set);
    drop(body->curves, set);
    for (Tag g : TagList(body->groups))
      if (store::Group* grp = s.Mut<store::Group>(g)) drop(grp->members, set);
    for (Tag t : set) {
      const store::Record* r = s.Find(t);
      if (!r) continue;
      for (Tag a : TagList(store::HeaderOf(*r).attribs))
        if (s.Get<store::Attrib>(a)) store::DeleteAttrib(s, a);
    }
    for (Tag t : set)
      if (s.Find(t)) s.Erase(t);
  };
  erase(gone);
  // Geometry that nothing refers to any more goes too.
  std::set<Tag> unused;
  const TagList& kept = s.Get<store::Body>(body_)->construction;
  for (Tag g : geometry)
    if (g && s.Find(g) && !s.GeometryInUse(g) && std::find(kept.begin(), kept.end(), g) == kept.end())
      unused.insert(g);
  erase(unused);
}

}  // namespace kivu::pk::ops::deleting
