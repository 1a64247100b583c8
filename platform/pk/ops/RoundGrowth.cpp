// Openings closed by growing the round at a hole's mouth until it meets the plane at the hole's other
// end (see RoundGrowth.h).
#include "pk/ops/RoundGrowth.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "pk/api/pk_topol.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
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
};

namespace {

constexpr double kAngular = 1e-9;

// A face's outward normal at a point on it; false when the surface cannot say.
bool FaceNormalAt(const store::Session& s, const store::Face& face, const Vec3& p, Vec3& n) {
  const geom::SurfacePtr surf = geom::SurfaceOfTag(s, face.surface);
  geom::Vec2 uv;
  if (!surf || !surf->Parameterise(p, uv) || !surf->Normal(uv.u, uv.v, n)) return false;
  if (surf->IsPositive() != face.positive) n = n * -1.0;
  return true;
}

bool Parallel(const Vec3& a, const Vec3& b) { return geom::Norm(geom::Cross(a, b)) <= kAngular; }

// The distance of p from the line through o along the unit vector a.
double FromAxis(const Vec3& p, const Vec3& o, const Vec3& a) {
  const Vec3 d = p - o;
  return geom::Norm(d - a * geom::Dot(d, a));
}

// The one fin of a loop that holds a single ring edge with a circle on it and no fin curve, and that
// edge's two fins; false for any other loop.
bool RingCircleLoop(const store::Session& s, Tag loop, Tag& fin, Tag& edge, TagList& fins,
                    const geom::Circle*& circle, std::size_t limit) {
  const TagList ring = store::LoopFins(s, loop, limit);
  if (ring.size() != 1) return false;
  fin = ring[0];
  const store::Fin* f = s.Get<store::Fin>(fin);
  if (!f || !f->edge || f->curve) return false;
  edge = f->edge;
  const store::Edge* e = s.Get<store::Edge>(edge);
  if (!e || e->start || e->end || !e->curve) return false;
  const store::CurveEnt* c = s.Get<store::CurveEnt>(e->curve);
  if (!c || c->cls != PK_CLASS_circle || !c->geom) return false;
  circle = static_cast<const geom::Circle*>(c->geom.get());
  fins = store::EdgeFins(s, edge, limit);
  return fins.size() == 2;
}

// Whether the edges of the plane's loops other than `rim` all keep further than `radius` from the axis
// through o along a, judged exactly for coaxial circles, lines and isolated vertices; false for any
// other edge.
bool LoopsClearOf(const store::Session& s, const store::Face& plane, Tag rim, const Vec3& o, const Vec3& a,
                  double radius, double tol, std::size_t limit) {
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
      if (c->cls == PK_CLASS_circle) {
        const auto& d = static_cast<const geom::Circle*>(c->geom.get())->Data();
        if (!Parallel(d.normal, a) || FromAxis(d.centre, o, a) > tol || d.radius <= radius + tol) return false;
      } else if (c->cls == PK_CLASS_line) {
        Vec3 p, q;
        if (!geom::VertexPosition(s, e->start, p) || !geom::VertexPosition(s, e->end, q)) return false;
        // The segment lies in the plane square to the axis: its nearest point to the axis is its
        // nearest point to the axis point in that plane.
        const Vec3 c0 = o + a * geom::Dot(p - o, a);
        const Vec3 pq = q - p;
        const double len2 = geom::Dot(pq, pq);
        const double t = len2 > 0 ? std::clamp(geom::Dot(c0 - p, pq) / len2, 0.0, 1.0) : 0.0;
        if (geom::Distance(p + pq * t, c0) <= radius + tol) return false;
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
  if (!cs || cs->cls != PK_CLASS_cyl || !cs->geom) return false;
  const geom::CylinderData& cd = static_cast<const geom::Cylinder*>(cs->geom.get())->Data();
  const Vec3 axis = geom::Normalized(cd.axis);
  const double rho = cd.radius;

  // The two rims: each a ring circle edge the cylinder shares with one face that stays.
  const store::Face* plane = nullptr;
  const store::Face* round = nullptr;
  Tag plane_loop = 0, round_loop = 0;
  const geom::Circle* plane_circle = nullptr;
  const geom::Circle* round_circle = nullptr;
  for (Tag loop : cyl->loops) {
    Tag fin = 0, edge = 0;
    TagList fins;
    const geom::Circle* circle = nullptr;
    if (!RingCircleLoop(s, loop, fin, edge, fins, circle, limit)) return false;
    const Tag other = fins[0] == fin ? fins[1] : fins[0];
    const store::Fin* of = s.Get<store::Fin>(other);
    const store::Loop* ol = of ? s.Get<store::Loop>(of->loop) : nullptr;
    const store::Face* face = ol ? s.Get<store::Face>(ol->face) : nullptr;
    if (!face || ol->face == out->cylinder || of->curve) return false;
    const store::SurfaceEnt* se = face->surface ? s.Get<store::SurfaceEnt>(face->surface) : nullptr;
    if (!se || !se->geom) return false;
    if (se->cls == PK_CLASS_plane && !plane) {
      plane = face;
      plane_loop = of->loop;
      out->plane_edge = edge;
      out->plane_fin = other;
      plane_circle = circle;
    } else if (se->cls == PK_CLASS_torus && !round) {
      round = face;
      round_loop = of->loop;
      out->round_edge = edge;
      out->round_fin = other;
      round_circle = circle;
    } else {
      return false;
    }
  }
  if (!plane || !round || plane == round) return false;
  PK_LOOP_type_t type = PK_LOOP_type_error_c;
  if (PK_LOOP_ask_type(plane_loop, &type) != PK_ERROR_no_errors || type != PK_LOOP_type_inner_c) return false;

  // The round: coaxial with the cylinder, which touches its tube along the rim circle.
  const geom::TorusData& td = static_cast<const geom::Torus*>(s.Get<store::SurfaceEnt>(round->surface)->geom.get())->Data();
  const double big = td.major_radius, small = td.minor_radius;
  if (!Parallel(td.axis, axis) || FromAxis(td.centre, cd.pvec, axis) > tol || big <= small + tol) return false;
  if (std::abs(std::abs(rho - big) - small) > tol) return false;
  const geom::CircleData& rc = round_circle->Data();
  if (!Parallel(rc.normal, axis) || geom::Distance(rc.centre, td.centre) > tol || std::abs(rc.radius - rho) > tol)
    return false;
  // The plane: square to the axis, the cylinder's other rim on it, as far from the tube's centre
  // circle as the tube's radius, so that the grown round touches it in the circle of the major radius.
  const geom::PlaneData& pd = static_cast<const geom::Plane*>(s.Get<store::SurfaceEnt>(plane->surface)->geom.get())->Data();
  const geom::CircleData& pc = plane_circle->Data();
  if (!Parallel(pd.normal, axis) || !Parallel(pc.normal, axis) || FromAxis(pc.centre, cd.pvec, axis) > tol ||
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
  if (!FaceNormalAt(s, *cyl, at_cylinder, nc) || !FaceNormalAt(s, *round, at_cylinder, nr) ||
      !FaceNormalAt(s, *round, at_plane, nr2) || !FaceNormalAt(s, *plane, at_plane, np))
    return false;
  if (geom::Dot(nc, nr) < 1 - kAngular || geom::Dot(nr2, np) < 1 - kAngular) return false;

  // The round's other boundary is one coaxial circle on its tube outside the quarter the round grows
  // over, so that the grown face does not overlap itself.
  if (round->loops.size() != 2) return false;
  const Tag far_loop = round->loops[0] == round_loop ? round->loops[1] : round->loops[0];
  {
    Tag fin = 0, edge = 0;
    TagList fins;
    const geom::Circle* circle = nullptr;
    if (!RingCircleLoop(s, far_loop, fin, edge, fins, circle, limit) || edge == out->round_edge ||
        edge == out->plane_edge)
      return false;
    const geom::CircleData& fc = circle->Data();
    if (!Parallel(fc.normal, axis) || FromAxis(fc.centre, cd.pvec, axis) > tol) return false;
    const double x = (fc.radius - big) * out_sign, y = geom::Dot(fc.centre - td.centre, up);
    if (std::abs(std::hypot(x, y) - small) > tol || (x > -tol && y > -tol)) return false;
  }
  // Nothing else of the plane lies within the grown circle.
  if (!LoopsClearOf(s, *plane, plane_loop, pc.centre, axis, big, tol, limit)) return false;

  // The new circle runs as the plane's rim did; the round's fin keeps its way round the axis.
  const store::Edge* pe = s.Get<store::Edge>(out->plane_edge);
  const store::Edge* re = s.Get<store::Edge>(out->round_edge);
  const store::CurveEnt* pce = s.Get<store::CurveEnt>(pe->curve);
  const store::CurveEnt* rce = s.Get<store::CurveEnt>(re->curve);
  out->circle = geom::CircleData{pc.centre, pc.normal, pc.x_axis, big};
  out->sense = pce->geom->Sense();
  auto turn = [&](const geom::CircleData& d, char sense) {
    return (geom::Dot(d.normal, axis) > 0) == (sense != '-');
  };
  const bool same_way = turn(pc, pce->geom->Sense()) == turn(rc, rce->geom->Sense());
  const store::Fin* rf = s.Get<store::Fin>(out->round_fin);
  const store::Fin* pf = s.Get<store::Fin>(out->plane_fin);
  out->round_fin_positive = same_way ? rf->positive : !rf->positive;
  // The plane and the round cross the new edge in opposite ways, as two faces of a solid do.
  if (out->round_fin_positive == pf->positive) return false;
  sites_.push_back(std::move(out));
  return true;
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
