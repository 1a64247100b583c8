// The faces about one axis that face deletion closes openings with (see CoaxialFaces.h).
#include "pk/ops/CoaxialFaces.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "pk/api/pk_topol.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops::deleting::coaxial {

using geom::Vec3;
using store::Tag;
using store::TagList;


bool Parallel(const Vec3& a, const Vec3& b) { return geom::Norm(geom::Cross(a, b)) <= kAngular; }

// The distance of p from the line through o along the unit vector a.
double FromAxis(const Vec3& p, const Vec3& o, const Vec3& a) {
  const Vec3 d = p - o;
  return geom::Norm(d - a * geom::Dot(d, a));
}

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

namespace {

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

}  // namespace

namespace {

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

}  // namespace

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

void TakeOut(store::Session& s, Tag body, const std::set<Tag>& gone, const std::set<Tag>& geometry) {
  // Out of the body's lists, its shells' and its groups', then out of the store with their attributes.
  store::Body* b = s.Mut<store::Body>(body);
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
    store::Body* mb = s.Mut<store::Body>(body);
    drop(mb->surfaces, set);
    drop(mb->curves, set);
    for (Tag g : TagList(mb->groups))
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
  const TagList& kept = s.Get<store::Body>(body)->construction;
  for (Tag g : geometry)
    if (g && s.Find(g) && !s.GeometryInUse(g) && std::find(kept.begin(), kept.end(), g) == kept.end())
      unused.insert(g);
  erase(unused);
}

}  // namespace kivu::pk::ops::deleting::coaxial
