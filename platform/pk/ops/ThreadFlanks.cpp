// Sites of face deletion whose faces meet a thread's flanks (see ThreadFlanks.h).
#include "pk/ops/ThreadFlanks.h"

#include <cmath>
#include <numbers>
#include <set>

#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops::deleting {

using geom::Vec3;
using store::Tag;
using store::TagList;

namespace {

// The number of steps an edge is cut into, which gives 65 points with both ends. Helix needs
// neighbouring points to be less than half a turn apart, which for an evenly wound edge means
// fewer than 32 turns in all.
constexpr int kSamples = 64;

// The axis of a face's surface when it is a cylinder or a cone.
bool AxisOf(const store::SurfaceEnt& se, Vec3& origin, Vec3& axis) {
  if (!se.geom) return false;
  if (se.cls == PK_CLASS_cyl) {
    const geom::CylinderData& d = static_cast<const geom::Cylinder*>(se.geom.get())->Data();
    origin = d.pvec;
    axis = d.axis;
  } else if (se.cls == PK_CLASS_cone) {
    const geom::ConeData& d = static_cast<const geom::Cone*>(se.geom.get())->Data();
    origin = d.pvec;
    axis = d.axis;
  } else {
    return false;
  }
  const double n = geom::Norm(axis);
  // Written as a negated comparison so that a NaN length is refused along with zero. The callers
  // project onto the axis with dot products, which give true heights only for a unit axis.
  if (!(n > 0) || !std::isfinite(n)) return false;
  axis = axis / n;
  return true;
}

// Gives null when any link from vertex to point to geometry is absent, so callers need only one
// test. The pointer still belongs to the store.
const geom::Point* PointOf(const store::Session& s, Tag vertex) {
  const store::Vertex* v = vertex ? s.Get<store::Vertex>(vertex) : nullptr;
  const store::PointEnt* p = v && v->point ? s.Get<store::PointEnt>(v->point) : nullptr;
  return p && p->geom ? p->geom.get() : nullptr;
}

// Whether the edge winds round the axis by more than half a turn, its height along the axis never
// turning back and rising by more than `tol` in all.
bool Helix(const store::Session& s, const store::Edge& edge, const Vec3& origin, const Vec3& axis, double tol) {
  // An edge that starts and ends at the same vertex cannot rise along the axis from end to end, so
  // it is no helix.
  if (!edge.curve || !edge.start || !edge.end || edge.start == edge.end) return false;
  const store::CurveEnt* c = s.Get<store::CurveEnt>(edge.curve);
  if (!c || !c->geom || !c->geom->IsEvaluable() || c->geom->Dimension() != 3) return false;
  // Circles and lines never wind as a helix does; B-curves and the other curves are sampled.
  if (c->cls == PK_CLASS_line || c->cls == PK_CLASS_circle || c->cls == PK_CLASS_ellipse) return false;
  const geom::Point* a = PointOf(s, edge.start);
  const geom::Point* b = PointOf(s, edge.end);
  double t0 = 0, t1 = 0;
  // The vertices' positions are turned into curve parameters, so only the stretch that the edge
  // uses is sampled and not the whole curve.
  if (!a || !b || !c->geom->Parameterise(a->Pvec(), t0) || !c->geom->Parameterise(b->Pvec(), t1)) return false;
  if (!(std::abs(t1 - t0) > 0)) return false;
  // x and y span the plane square to the axis, in which the angle is measured. The helper vector
  // must not be near parallel to the axis: for the axis (0,0,1) it is (1,0,0), giving y = (0,1,0),
  // while for the axis (1,0,0) it switches to (0,1,0).
  const Vec3 x = [&] {
    const Vec3 t = std::abs(axis.x) < 0.6 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return geom::Normalized(t - axis * geom::Dot(t, axis));
  }();
  const Vec3 y = geom::Cross(axis, x);
  double turned = 0, last_angle = 0, first_height = 0, last_height = 0, sense = 0;
  for (int i = 0; i <= kSamples; ++i) {
    Vec3 p;
    if (!c->geom->Eval(t0 + (t1 - t0) * i / kSamples, 0, &p)) return false;
    const Vec3 d = p - origin;
    const double height = geom::Dot(d, axis);
    const double angle = std::atan2(geom::Dot(d, y), geom::Dot(d, x));
    if (i == 0) {
      first_height = last_height = height;
      last_angle = angle;
      continue;
    }
    double step = angle - last_angle;
    // atan2 jumps by a full turn at pi. Going from 3.0 to -3.0 gives a step of -6.0, which becomes
    // about 0.28, the true small turn. Without this the jumps would cancel the winding that is
    // being added up.
    if (step > std::numbers::pi) step -= 2 * std::numbers::pi;
    if (step < -std::numbers::pi) step += 2 * std::numbers::pi;
    turned += step;
    last_angle = angle;
    const double rise = height - last_height;
    // Changes of height within tol neither set nor break the sense, so noise on a level stretch
    // does not rule an edge out. The first larger change sets the sense, up or down, and a later
    // one against it ends the test.
    if (std::abs(rise) > tol) {
      if (sense == 0) sense = rise > 0 ? 1 : -1;
      else if ((rise > 0 ? 1 : -1) != sense) return false;
    }
    last_height = height;
  }
  // Both parts are needed: a level arc turns without rising, and a straight slanted edge rises but
  // does not turn by more than half a turn about the axis.
  return std::abs(turned) > std::numbers::pi && std::abs(last_height - first_height) > 100 * tol;
}

}  // namespace

bool MeetsThreadFlanks(Tag body, const TagList& site) {
  const store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body);
  if (!b || site.empty()) return false;
  const std::size_t limit = s.PartitionSize(body) + 1;
  // The floor keeps the tolerance above zero, since Helix uses it both to ignore noise and, times
  // 100, as the least total rise.
  const double tol = std::max(s.precision(), 1e-12);
  const std::set<Tag> gone(site.begin(), site.end());
  std::set<Tag> edges_seen;
  for (Tag f : site) {
    const store::Face* face = s.Get<store::Face>(f);
    // A tag that is no face, or a face of another body, ends the search with false, because the
    // site then does not describe this body.
    if (!face || face->body != body) return false;
    const store::SurfaceEnt* se = face->surface ? s.Get<store::SurfaceEnt>(face->surface) : nullptr;
    Vec3 origin, axis;
    // A face without an axis is passed over before its edges are marked as seen, so an edge it
    // shares with a cylinder of the site is still tested from the cylinder's side.
    if (!se || !AxisOf(*se, origin, axis)) continue;
    for (Tag loop : face->loops)
      for (Tag fin : store::LoopFins(s, loop, limit)) {
        const store::Fin* rec = s.Get<store::Fin>(fin);
        if (!rec || !rec->edge || !edges_seen.insert(rec->edge).second) continue;
        // An edge is on the rim when at least one of its fins belongs to a face outside the site.
        // Edges wholly between deleted faces vanish with them and say nothing about the faces that
        // stay.
        bool rim = false;
        for (Tag other : store::EdgeFins(s, rec->edge, limit)) {
          const Tag of = FaceOfLoopFin(other);
          if (of && !gone.count(of)) rim = true;
        }
        if (!rim) continue;
        const store::Edge* edge = s.Get<store::Edge>(rec->edge);
        if (edge && Helix(s, *edge, origin, axis, tol)) return true;
      }
  }
  return false;
}

}  // namespace kivu::pk::ops::deleting
