// Openings closed by growing the narrower bore of a stepped bore up to the plane it is drilled from
// (see BoreGrowth.h).
#include "pk/ops/BoreGrowth.h"

#include <cmath>
#include <optional>
#include <set>

#include "pk/api/pk_topol.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/CoaxialFaces.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops::deleting {

using geom::Vec3;
using store::Tag;
using store::TagList;
using namespace coaxial;

struct BoreGrowth::Site {
  TagList faces;                 // the faces that go
  std::set<Tag> edges;           // their edges that go: all but the bore's rim
  Tag bore_edge = 0;             // the bore's rim: stays, on the new circle
  Tag bore_fin = 0, plane_fin = 0;  // the fins of the faces that stay; the plane's moves onto bore_edge
  bool plane_fin_positive = true;
  geom::CircleData circle;       // the new circle, in the sense of the bore's old rim
  char sense = '+';
  // A bore on a B-surface gets the cylinder it is, which runs on up to the plane.
  Tag bore = 0;
  geom::SurfacePtr cylinder;
  bool cylinder_positive = true;
};

namespace {

// One edge of a face of the site: a ring on a circle about the axis (no vertices), with its two fins.
struct Ring {
  Tag edge = 0, fin = 0, other = 0;  // the site face's fin and the fin across the edge
  Tag other_face = 0;
  geom::CircleData circle;
  char sense = '+';
};

// The ring edge of a loop of one fin; false for any other loop.
bool RingOfLoop(const store::Session& s, Tag loop, double tol, std::size_t limit, Ring& out) {
  const TagList ring = store::LoopFins(s, loop, limit);
  if (ring.size() != 1) return false;
  out.fin = ring[0];
  const store::Fin* f = s.Get<store::Fin>(out.fin);
  if (!f || !f->edge) return false;
  out.edge = f->edge;
  const store::Edge* e = s.Get<store::Edge>(out.edge);
  if (!e || e->start || e->end || !e->curve) return false;
  const store::CurveEnt* c = s.Get<store::CurveEnt>(e->curve);
  if (!c || !CircleOf(*c, tol, out.circle)) return false;
  out.sense = c->geom->Sense();
  const TagList fins = store::EdgeFins(s, out.edge, limit);
  if (fins.size() != 2) return false;
  out.other = fins[0] == out.fin ? fins[1] : fins[0];
  out.other_face = FaceOfLoopFin(out.other);
  return out.other_face != 0;
}

// Whether a face of the site lies in the band the grown bore closes: between the heights 0 and `top`
// along the axis through o along a (o the bore's rim centre), no nearer the axis than the bore's
// radius. Planes are judged by their circles (an annulus square to the axis, not at the top); the
// other faces (coaxial cylinders wider than the bore, cones and tori, or B-surfaces) by points of
// their surfaces over their parameter boxes, which for a band about the axis runs round the axis and
// along its profile. The band, its rims on the bore and the plane, is then what the faces bound with
// the bore grown and the plane's loop moved onto it.
bool InBand(const store::Session& s, const store::Face& face, const std::vector<geom::CircleData>& circles,
            const Vec3& o, const Vec3& a, double radius, double top, double tol) {
  const double sign = top > 0 ? 1.0 : -1.0, height = std::abs(top);
  auto within = [&](const Vec3& p) {
    const double h = geom::Dot(p - o, a) * sign;
    return FromAxis(p, o, a) >= radius - tol && h >= -tol && h <= height + tol;
  };
  const double r0 = circles.empty() ? 0.0 : circles.front().radius;
  Analytic an = AnalyticOf(s, face, o, a, 0, tol);
  if (an.cls != PK_CLASS_plane && an.cls != PK_CLASS_torus) an = AnalyticOf(s, face, o, a, r0, tol);
  const store::SurfaceEnt* se = face.surface ? s.Get<store::SurfaceEnt>(face.surface) : nullptr;
  if (!an.cls && se && se->cls == PK_CLASS_cone && se->geom) {
    const geom::ConeData& cd = static_cast<const geom::Cone*>(se->geom.get())->Data();
    if (!Parallel(geom::Normalized(cd.axis), a) || FromAxis(cd.pvec, o, a) > tol) return false;
    an.cls = PK_CLASS_cone;
  }
  switch (an.cls) {
    case PK_CLASS_plane: {
      const geom::PlaneData& pd = static_cast<const geom::Plane*>(an.surf.get())->Data();
      if (!Parallel(geom::Normalized(pd.normal), a) || circles.size() < 2) return false;
      const double h = geom::Dot(pd.pvec - o, a) * sign;
      if (h < -tol || h > height - tol) return false;
      for (const geom::CircleData& c : circles)
        if (c.radius < radius - tol) return false;
      return true;
    }
    case PK_CLASS_cyl: {
      const geom::CylinderData& cd = static_cast<const geom::Cylinder*>(an.surf.get())->Data();
      if (!Parallel(geom::Normalized(cd.axis), a) || FromAxis(cd.pvec, o, a) > tol || cd.radius <= radius + tol)
        return false;
      break;
    }
    case PK_CLASS_torus: {
      const geom::TorusData& td = static_cast<const geom::Torus*>(an.surf.get())->Data();
      if (!Parallel(geom::Normalized(td.axis), a) || FromAxis(td.centre, o, a) > tol) return false;
      break;
    }
    case PK_CLASS_cone:
      break;
    default:
      // Any other B-surface (a cone's copy) is judged by its points alone.
      if (!se || se->cls != PK_CLASS_bsurf) return false;
  }
  for (const geom::CircleData& c : circles)
    if (!Parallel(c.normal, a) || FromAxis(c.centre, o, a) > tol || !within(c.centre + c.x_axis * c.radius))
      return false;
  geom::FaceDomain domain;
  if (!geom::BuildFaceDomain(s, face, domain) || !domain.surface) return false;
  const geom::Interval u = domain.ubox, v = domain.vbox;
  if (!std::isfinite(u.Length()) || !std::isfinite(v.Length())) return false;
  constexpr int kSteps = 8;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j) {
      Vec3 p;
      if (!domain.surface->Eval(u.low + u.Length() * i / kSteps, v.low + v.Length() * j / kSteps, 0, 0, &p) ||
          !within(p))
        return false;
    }
  return true;
}

// Whether every point of the face's boundary lies at or beyond the height 0 on the far side from
// `top` along the axis through o along a: the bore runs away from the opening.
bool BelowRim(const store::Session& s, const store::Face& face, const Vec3& o, const Vec3& a, double top,
              double tol) {
  geom::FaceDomain domain;
  if (!geom::BuildFaceDomain(s, face, domain) || !domain.surface) return false;
  const double sign = top > 0 ? 1.0 : -1.0;
  for (const auto& loop : domain.loops)
    for (const geom::Vec2& uv : loop) {
      Vec3 p;
      if (!domain.surface->Eval(uv.u, uv.v, 0, 0, &p) || geom::Dot(p - o, a) * sign > tol) return false;
    }
  return true;
}

}  // namespace

bool BoreGrowth::Take(const TagList& site) {
  const store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body_);
  if (!b || site.empty() || !OneShell(s, *b)) return false;
  const std::size_t limit = s.PartitionSize(body_) + 1;
  const double tol = std::max(s.precision(), 1e-12);
  const std::set<Tag> gone(site.begin(), site.end());
  auto out = std::make_shared<Site>();
  out->faces = site;
  // Every loop of the site's faces is one ring edge on a circle; the edges across to faces that stay
  // are the rims, and there are two.
  std::vector<Ring> rims;
  std::vector<std::vector<geom::CircleData>> circles(site.size());
  for (std::size_t i = 0; i < site.size(); ++i) {
    const store::Face* face = s.Get<store::Face>(site[i]);
    if (!face || face->body != body_ || face->loops.empty()) return false;
    for (Tag loop : face->loops) {
      Ring ring;
      if (!RingOfLoop(s, loop, tol, limit, ring)) return false;
      circles[i].push_back(ring.circle);
      if (gone.count(ring.other_face)) {
        out->edges.insert(ring.edge);
      } else {
        rims.push_back(ring);
      }
    }
  }
  if (rims.size() != 2 || rims[0].other_face == rims[1].other_face) return false;
  // The bore's rim: the axis and the radius are its circle's.
  const store::Face* faces[2] = {s.Get<store::Face>(rims[0].other_face), s.Get<store::Face>(rims[1].other_face)};
  for (int k = 0; k < 2; ++k) {
    const Ring& bore_rim = rims[k];
    const Ring& plane_rim = rims[1 - k];
    const store::Face* bore = faces[k];
    const store::Face* plane = faces[1 - k];
    const Vec3 origin = bore_rim.circle.centre, axis = geom::Normalized(bore_rim.circle.normal);
    const double rho = bore_rim.circle.radius;
    const Analytic cylinder = AnalyticOf(s, *bore, origin, axis, rho, tol);
    if (cylinder.cls != PK_CLASS_cyl) continue;
    const geom::CylinderData& cd = static_cast<const geom::Cylinder*>(cylinder.surf.get())->Data();
    if (!Parallel(geom::Normalized(cd.axis), axis) || FromAxis(cd.pvec, origin, axis) > tol ||
        std::abs(cd.radius - rho) > tol)
      return false;
    const Analytic plane_surf = AnalyticOf(s, *plane, origin, axis, 0, tol);
    if (plane_surf.cls != PK_CLASS_plane) return false;
    const geom::PlaneData& pd = static_cast<const geom::Plane*>(plane_surf.surf.get())->Data();
    const geom::CircleData& pc = plane_rim.circle;
    if (!Parallel(geom::Normalized(pd.normal), axis) || !Parallel(pc.normal, axis) ||
        FromAxis(pc.centre, origin, axis) > tol ||
        std::abs(geom::Dot(pc.centre - pd.pvec, geom::Normalized(pd.normal))) > tol)
      return false;
    const double top = geom::Dot(pc.centre - origin, axis);
    if (std::abs(top) <= 100 * tol || pc.radius <= rho + tol) return false;
    // The plane's rim is an inner loop of one fin; the bore's rim is a loop of one fin of the bore.
    const store::Fin* pf = s.Get<store::Fin>(plane_rim.other);
    const store::Fin* bf = s.Get<store::Fin>(bore_rim.other);
    if (!pf || !bf || pf->curve || bf->curve) return false;
    PK_LOOP_type_t type = PK_LOOP_type_error_c;
    if (store::LoopFins(s, pf->loop, limit).size() != 1 || PK_LOOP_ask_type(pf->loop, &type) != PK_ERROR_no_errors ||
        type != PK_LOOP_type_inner_c)
      return false;
    // A bore on a B-surface gets its cylinder, and keeps no fin curves on its old surface.
    if (cylinder.stand_in)
      for (Tag loop : bore->loops)
        for (Tag fin : store::LoopFins(s, loop, limit))
          if (const store::Fin* f = s.Get<store::Fin>(fin); !f || f->curve) return false;
    // A hole, not a pin: the bore faces the axis; the plane faces away from the step, and the bore runs
    // away from the opening.
    const Vec3 radial = geom::Normalized(bore_rim.circle.x_axis - axis * geom::Dot(bore_rim.circle.x_axis, axis));
    const Vec3 on_bore = origin + radial * rho;
    const Vec3 on_plane = pc.centre + radial * pc.radius;
    Vec3 nb, np;
    if (!FaceNormalAt(cylinder, on_bore, nb) || !FaceNormalAt(plane_surf, on_plane, np)) return false;
    if (geom::Dot(nb, radial) > -1 + 1e-6 || geom::Dot(np, axis) * (top > 0 ? 1.0 : -1.0) < 1 - 1e-6)
      return false;
    if (!BelowRim(s, *bore, origin, axis, top, tol)) return false;
    // The faces that go lie in the band between the rim and the plane, outside the bore.
    for (std::size_t i = 0; i < site.size(); ++i)
      if (!InBand(s, *s.Get<store::Face>(site[i]), circles[i], origin, axis, rho, top, tol)) return false;
    // The new circle, in the plane, runs as the bore's rim did; the plane's fin keeps its way round the axis.
    out->circle = bore_rim.circle;
    out->circle.centre = origin + axis * top;
    out->sense = bore_rim.sense;
    if (plane_surf.stand_in && !CircleOnSurface(*geom::SurfaceOfTag(s, plane->surface), out->circle, tol))
      return false;
    auto turn = [&](const geom::CircleData& d, char sense) {
      return (geom::Dot(d.normal, axis) > 0) == (sense != '-');
    };
    const bool way = turn(pc, plane_rim.sense) == pf->positive;
    out->plane_fin_positive = turn(out->circle, out->sense) == way;
    // The plane and the bore cross the edge in opposite ways, as two faces of a solid do.
    if (out->plane_fin_positive == bf->positive) return false;
    out->bore_edge = bore_rim.edge;
    out->bore_fin = bore_rim.other;
    out->plane_fin = plane_rim.other;
    out->edges.insert(plane_rim.edge);
    if (cylinder.stand_in) {
      out->bore = bore_rim.other_face;
      out->cylinder = cylinder.surf;
      out->cylinder_positive = cylinder.positive;
    }
    sites_.push_back(std::move(out));
    return true;
  }
  return false;
}

TagList BoreGrowth::Faces() const {
  TagList out;
  for (const auto& site : sites_) out.insert(out.end(), site->faces.begin(), site->faces.end());
  return out;
}

void BoreGrowth::Apply() {
  store::Session& s = store::TheSession();
  store::Builder builder(s, s.PartitionOf(body_));
  std::set<Tag> gone, geometry;
  for (const auto& site : sites_) {
    FacesGo(s, site->faces, gone, geometry);
    for (Tag e : site->edges) {
      geometry.insert(s.Get<store::Edge>(e)->curve);
      gone.insert(e);
    }
    geometry.insert(s.Get<store::Edge>(site->bore_edge)->curve);
    if (site->cylinder) {
      geometry.insert(s.Get<store::Face>(site->bore)->surface);
      builder.SetFaceSurface(site->bore, builder.Surface(body_, PK_CLASS_cyl, site->cylinder), site->cylinder_positive);
    }
    // The bore's edge stays, on the new circle, with the bore's and the plane's fins.
    const Tag circle = builder.Curve(body_, PK_CLASS_circle, std::make_shared<geom::Circle>(site->circle, site->sense));
    builder.SetEdgeCurve(site->bore_edge, circle);
    store::Fin* pf = s.Mut<store::Fin>(site->plane_fin);
    pf->edge = site->bore_edge;
    pf->positive = site->plane_fin_positive;
    builder.SetEdgeFins(site->bore_edge, site->plane_fin_positive ? TagList{site->plane_fin, site->bore_fin}
                                                                  : TagList{site->bore_fin, site->plane_fin});
  }
  TakeOut(s, body_, gone, geometry);
}

}  // namespace kivu::pk::ops::deleting
