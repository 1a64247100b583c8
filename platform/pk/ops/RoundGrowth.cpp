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
#include "pk/ops/CoaxialFaces.h"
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

using namespace coaxial;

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
  TakeOut(s, body_, gone, geometry);
}

}  // namespace kivu::pk::ops::deleting
