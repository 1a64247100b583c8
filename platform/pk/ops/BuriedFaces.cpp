// Sites of face deletion that would bury a face that stays (see BuriedFaces.h).
#include "pk/ops/BuriedFaces.h"

#include <cmath>
#include <set>

#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/CoaxialFaces.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops::deleting {

using geom::Vec3;
using store::Tag;
using store::TagList;

namespace {

// Whether every point of the face lies within `radius` of the axis through o along a: the points of
// its boundary, and for a face not on a plane the points of its surface over its parameter box (a
// plane's face lies within its boundary's hull, which the bore's cylinder holds).
bool WithinBore(const store::Session& s, const store::Face& face, const Vec3& o, const Vec3& a, double radius,
                double tol) {
  geom::FaceDomain domain;
  if (!geom::BuildFaceDomain(s, face, domain) || !domain.surface) return false;
  auto inside = [&](double u, double v) {
    Vec3 p;
    return domain.surface->Eval(u, v, 0, 0, &p) && coaxial::FromAxis(p, o, a) <= radius + tol;
  };
  for (const auto& loop : domain.loops)
    for (const geom::Vec2& uv : loop)
      if (!inside(uv.u, uv.v)) return false;
  for (const Vec3& p : domain.vertex_points)
    if (coaxial::FromAxis(p, o, a) > radius + tol) return false;
  const store::SurfaceEnt* se = face.surface ? s.Get<store::SurfaceEnt>(face.surface) : nullptr;
  if (!se) return false;
  if (se->cls == PK_CLASS_plane) return true;
  const geom::Interval u = domain.ubox, v = domain.vbox;
  if (!std::isfinite(u.Length()) || !std::isfinite(v.Length())) return false;
  constexpr int kSteps = 8;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j)
      if (!inside(u.low + u.Length() * i / kSteps, v.low + v.Length() * j / kSteps)) return false;
  return true;
}

// Whether the face lies on an analytic plane, cone, sphere or torus: a face that closes a bore or
// steps down in it, and never runs on along it as a narrower bore (a cylinder, or a B-surface that may
// be one) does.
bool Closing(const store::Session& s, const store::Face& face) {
  const store::SurfaceEnt* se = face.surface ? s.Get<store::SurfaceEnt>(face.surface) : nullptr;
  return se && se->geom &&
         (se->cls == PK_CLASS_plane || se->cls == PK_CLASS_cone || se->cls == PK_CLASS_sphere ||
          se->cls == PK_CLASS_torus);
}

}  // namespace

bool BuriesAFace(Tag body, const TagList& site) {
  const store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body);
  if (!b || site.empty()) return false;
  const std::size_t limit = s.PartitionSize(body) + 1;
  const double tol = std::max(s.precision(), 1e-12);
  const std::set<Tag> gone(site.begin(), site.end());
  // The bore: analytic cylinders about one line, of one radius.
  Vec3 origin, axis;
  double radius = 0;
  for (Tag f : site) {
    const store::Face* face = s.Get<store::Face>(f);
    const store::SurfaceEnt* se = face && face->surface ? s.Get<store::SurfaceEnt>(face->surface) : nullptr;
    if (!se || !se->geom || se->cls != PK_CLASS_cyl) return false;
    const geom::CylinderData& cd = static_cast<const geom::Cylinder*>(se->geom.get())->Data();
    const Vec3 a = geom::Normalized(cd.axis);
    if (f == site.front()) {
      origin = cd.pvec, axis = a, radius = cd.radius;
    } else if (!coaxial::Parallel(a, axis) || coaxial::FromAxis(cd.pvec, origin, axis) > tol ||
               std::abs(cd.radius - radius) > tol) {
      return false;
    }
  }
  // The faces that stay across the site's edges, each asked once.
  std::set<Tag> asked;
  for (Tag f : site)
    for (Tag loop : s.Get<store::Face>(f)->loops)
      for (Tag fin : store::LoopFins(s, loop, limit)) {
        const store::Fin* rec = s.Get<store::Fin>(fin);
        if (!rec || !rec->edge) continue;
        for (Tag other : store::EdgeFins(s, rec->edge, limit)) {
          const Tag of = FaceOfLoopFin(other);
          if (!of || gone.count(of) || !asked.insert(of).second) continue;
          const store::Face* face = s.Get<store::Face>(of);
          if (!face) return false;
          // Every edge of the face meets the site.
          bool surrounded = true;
          for (Tag l : face->loops)
            for (Tag g : store::LoopFins(s, l, limit)) {
              const store::Fin* gr = s.Get<store::Fin>(g);
              if (!gr) return false;
              if (!gr->edge) continue;  // an apex
              // An edge of the face alone (a cone's apex closing on one vertex) meets nothing.
              bool meets = false, alone = true;
              for (Tag across : store::EdgeFins(s, gr->edge, limit)) {
                const Tag af = FaceOfLoopFin(across);
                meets = meets || gone.count(af);
                alone = alone && af == of;
              }
              surrounded = surrounded && (meets || alone);
            }
          // A face within the bore other than a cylinder (a narrower bore about the axis, which grows
          // up through the filled bore) is buried too when other faces cut into it as well: a drill
          // point or a flat bottom that a cross bore pierces, a counterbore's floor round the bore below
          // it.
          if ((surrounded || Closing(s, *face)) && WithinBore(s, *face, origin, axis, radius, 100 * tol)) return true;
        }
      }
  return false;
}

}  // namespace kivu::pk::ops::deleting
