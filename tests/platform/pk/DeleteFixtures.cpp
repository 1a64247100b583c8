/*
 * Builds the solids the deletion tests start from, putting their points, curves, surfaces, edges
 * and loops into the store through a Builder, and holds the helpers that delete faces and measure
 * or compare the result. A rounded block is only a profile handed on to MakePrism, while the
 * pocket block wires its own box and ring edges. Both rely on one rule: an edge is used by two
 * fins of opposite sense. The query helpers read the global session, so a tag means something only
 * while that session lives.
 */
#include "DeleteFixtures.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::deletetest {

using store::Builder;

namespace {

Tag PointAt(Builder& b, Tag body, const Vec3& p) { return b.Point(body, std::make_shared<geom::Point>(p)); }
// Callers pass n and x as perpendicular unit vectors; nothing here normalises them.
Tag Plane(Builder& b, Tag body, const Vec3& p, const Vec3& n, const Vec3& x) {
  return b.Surface(body, PK_CLASS_plane, std::make_shared<geom::Plane>(geom::PlaneData{p, n, x}));
}
// The two points must differ, since the direction is their normalised difference.
Tag Line(Builder& b, Tag body, const Vec3& from, const Vec3& to) {
  return b.Curve(body, PK_CLASS_line, std::make_shared<geom::Line>(geom::LineData{from, geom::Normalized(to - from)}));
}
// A circle about +z through the centre's height.
Tag Circle(Builder& b, Tag body, const Vec3& centre, double r) {
  return b.Curve(body, PK_CLASS_circle, std::make_shared<geom::Circle>(geom::CircleData{centre, {0, 0, 1}, {1, 0, 0}, r}));
}

}  // namespace

// The profile must run counterclockwise seen from above with at least one side, because the
// outward normals and fin senses are derived from that direction. An arc turns about +z and its
// face points away from the axis, so arcs can only be convex rounds. sides[i] comes from
// profile[i], which lets tests pick faces by index.
Prism MakePrism(const Vec3& start, const std::vector<ProfileSide>& profile, double height) {
  Builder b;
  const auto parts = b.SolidBody();
  Prism p;
  p.body = parts.body;
  const size_t n = profile.size();
  std::vector<Vec3> pts(n);  // pts[i]: start of side i
  pts[0] = start;
  // The last side's end point is never read: that side closes onto pts[0] through the modulo
  // below, so the profile should end at start.
  for (size_t i = 1; i < n; ++i) pts[i] = profile[i - 1].to;
  const Vec3 up{0, 0, height};
  std::vector<Tag> lo, hi, vertical, bottom_edges, top_edges;
  for (const Vec3& q : pts) {
    lo.push_back(b.Vertex(p.body, PointAt(b, p.body, q)));
    hi.push_back(b.Vertex(p.body, PointAt(b, p.body, q + up)));
  }
  for (size_t i = 0; i < n; ++i) vertical.push_back(b.Edge(p.body, lo[i], hi[i], Line(b, p.body, pts[i], pts[i] + up)));
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const ProfileSide& s = profile[i];
    for (int level = 0; level < 2; ++level) {
      const Vec3 z = level ? up : Vec3{0, 0, 0};
      // The radius is taken from the arc's start alone; its end must lie at the same distance from
      // the centre or the vertex is off the circle.
      const Tag curve = s.arc ? Circle(b, p.body, s.centre + z, geom::Distance(s.centre, pts[i]))
                              : Line(b, p.body, pts[i] + z, pts[j] + z);
      (level ? top_edges : bottom_edges).push_back(b.Edge(p.body, (level ? hi : lo)[i], (level ? hi : lo)[j], curve));
    }
  }
  // Bottom: normal -z, its loop clockwise seen from above (against the profile).
  p.bottom = b.Face(p.body, parts.shell, 0, Plane(b, p.body, pts[0], {0, 0, -1}, {1, 0, 0}), true);
  const Tag bl = b.Loop(p.bottom);
  // The index is unsigned, so the test comes before the decrement: for n = 4 it visits 3, 2, 1, 0
  // and stops.
  for (size_t k = n; k-- > 0;) b.Fin(bl, bottom_edges[k], false);
  p.top = b.Face(p.body, parts.shell, 0, Plane(b, p.body, pts[0] + up, {0, 0, 1}, {1, 0, 0}), true);
  const Tag tl = b.Loop(p.top);
  for (size_t k = 0; k < n; ++k) b.Fin(tl, top_edges[k], true);
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const ProfileSide& s = profile[i];
    Tag surf = 0;
    if (s.arc) {
      const double r = geom::Distance(s.centre, pts[i]);
      surf = b.Surface(p.body, PK_CLASS_cyl,
                       std::make_shared<geom::Cylinder>(geom::CylinderData{s.centre, {0, 0, 1}, r, {1, 0, 0}}));
    } else {
      const Vec3 d = geom::Normalized(pts[j] - pts[i]);
      // Turning the direction a quarter clockwise gives the outward side: a side along +x has d =
      // (1, 0, 0) and normal (0, -1, 0).
      surf = Plane(b, p.body, pts[i], {d.y, -d.x, 0}, d);
    }
    const Tag f = b.Face(p.body, parts.shell, 0, surf, true);
    const Tag l = b.Loop(f);
    // Along the bottom, up at the far corner, back along the top and down at the near one. These
    // senses are the reverse of those in the bottom and top loops, and each vertical edge is up
    // for one side and down for the next.
    b.Fin(l, bottom_edges[i], true);
    b.Fin(l, vertical[j], true);
    b.Fin(l, top_edges[i], false);
    b.Fin(l, vertical[i], false);
    p.sides.push_back(f);
  }
  return p;
}

// With both set, sides 2 and 4 are the rounds and 3 is the back. For a = 10 and r = 5 the first
// round ends at x = 5, where the second starts, so the back is left out and the rounds become
// sides 2 and 3.
Prism MakeRoundedBlock(double a, double bb, double c, double r, bool both) {
  std::vector<ProfileSide> profile = {{{a, 0, 0}}, {{a, bb - r, 0}}, {{a - r, bb, 0}, true, {a - r, bb - r, 0}}};
  if (both) {
    if (std::fabs(a - 2 * r) > 1e-9) profile.push_back({{r, bb, 0}});  // no back side when the rounds meet
    profile.push_back({{0, bb - r, 0}, true, {r, bb - r, 0}});
  } else {
    profile.push_back({{0, bb, 0}});
  }
  profile.push_back({{0, 0, 0}});
  return MakePrism({0, 0, 0}, profile, c);
}

// The block spans -h to h in x and y, with the pocket on the z axis. The dimensions must keep f
// below R and d, R below h and d below height, or the faces cross.
PocketBlock MakePocketBlock(double h, double height, double R, double d, double f) {
  Builder b;
  const auto parts = b.SolidBody();
  PocketBlock pb;
  pb.body = parts.body;
  std::vector<Vec3> pos;
  // The bits of the index choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 is (h,
  // -h, height).
  for (int i = 0; i < 8; ++i) pos.push_back({(i & 1) ? h : -h, ((i >> 1) & 1) ? h : -h, ((i >> 2) & 1) * height});
  std::vector<Tag> verts;
  for (const Vec3& q : pos) verts.push_back(b.Vertex(pb.body, PointAt(b, pb.body, q)));
  std::map<std::pair<int, int>, Tag> edges;
  auto polygon = [&](Tag loop, const std::vector<int>& c) {
    for (size_t k = 0; k < c.size(); ++k) {
      const int i = c[k], j = c[(k + 1) % c.size()];
      // The first loop to reach an edge creates it and runs forward; the neighbour must run it the
      // other way to find it. The top makes 4 to 5, and side 0, 1, 5, 4 then finds it as 5 to 4. A
      // loop in the wrong direction would create a second edge instead.
      if (auto it = edges.find({j, i}); it != edges.end()) {
        b.Fin(loop, it->second, false);
      } else {
        const Tag e = b.Edge(pb.body, verts[i], verts[j], Line(b, pb.body, pos[i], pos[j]));
        edges[{i, j}] = e;
        b.Fin(loop, e, true);
      }
    }
  };
  const double z_floor = height - d, z_fillet = height - d + f;
  // The three circles are closed edges without vertices, hence the zero tags. For height 8, R 4, d
  // 5 and f 1 the rim is at z = 8, the wall's foot at z = 4 with radius 4, and the floor's rim at
  // z = 3 with radius 3.
  const Tag rim = b.Edge(pb.body, 0, 0, Circle(b, pb.body, {0, 0, height}, R));
  const Tag wall_foot = b.Edge(pb.body, 0, 0, Circle(b, pb.body, {0, 0, z_fillet}, R));
  const Tag floor_rim = b.Edge(pb.body, 0, 0, Circle(b, pb.body, {0, 0, z_floor}, R - f));

  pb.top = b.Face(pb.body, parts.shell, 0, Plane(b, pb.body, {0, 0, height}, {0, 0, 1}, {1, 0, 0}), true);
  polygon(b.Loop(pb.top), {4, 5, 7, 6});
  b.Fin(b.Loop(pb.top), rim, false);
  // The pocket's faces all face into the pocket, out of the material.
  const Tag wall = b.Face(pb.body, parts.shell, 0,
                          b.Surface(pb.body, PK_CLASS_cyl,
                                    std::make_shared<geom::Cylinder>(geom::CylinderData{{0, 0, 0}, {0, 0, 1}, R, {1, 0, 0}})),
                          false);
  // No seam edge joins the two rings, so each is a loop of its own.
  b.Fin(b.Loop(wall), rim, true);
  b.Fin(b.Loop(wall), wall_foot, false);
  // The tube's centre circle has radius R - f at z_fillet, so the tube meets the wall at radius R
  // and the floor at z_floor, tangent to both. The reversed sense points the normal into the tube,
  // away from the material.
  const Tag fillet = b.Face(
      pb.body, parts.shell, 0,
      b.Surface(pb.body, PK_CLASS_torus,
                std::make_shared<geom::Torus>(geom::TorusData{{0, 0, z_fillet}, {0, 0, 1}, R - f, f, {1, 0, 0}})),
      false);
  b.Fin(b.Loop(fillet), wall_foot, true);
  b.Fin(b.Loop(fillet), floor_rim, false);
  const Tag floor = b.Face(pb.body, parts.shell, 0, Plane(b, pb.body, {0, 0, z_floor}, {0, 0, 1}, {1, 0, 0}), true);
  b.Fin(b.Loop(floor), floor_rim, true);
  pb.pocket = {wall, fillet, floor};

  const Tag bottom = b.Face(pb.body, parts.shell, 0, Plane(b, pb.body, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}), true);
  polygon(b.Loop(bottom), {0, 2, 3, 1});
  pb.sides.push_back(bottom);
  for (const std::vector<int>& c : std::vector<std::vector<int>>{{0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}) {
    // The normal comes from the corner order, so each list must turn counterclockwise seen from
    // outside: 0, 1, 5 goes +x then +z, which gives -y.
    const Vec3 n = geom::Normalized(geom::Cross(pos[c[1]] - pos[c[0]], pos[c[2]] - pos[c[1]]));
    const Vec3 x = geom::Normalized(pos[c[1]] - pos[c[0]]);
    const Tag face = b.Face(pb.body, parts.shell, 0, Plane(b, pb.body, pos[c[0]], n, x), true);
    polygon(b.Loop(face), c);
    pb.sides.push_back(face);
  }
  return pb;
}

// The local check's verdict is freed unread; use DeletedAndHealed where it matters.
PK_ERROR_code_t DeleteWithHealing(const TagList& faces, bool local_check) {
  int n = 0;
  PK_BODY_t* bodies = nullptr;
  PK_local_check_t* checks = nullptr;
  const PK_ERROR_code_t e =
      PK_FACE_delete(static_cast<int>(faces.size()), faces.data(), PK_FACE_heal_yes_c,
                     local_check ? PK_LOGICAL_true : PK_LOGICAL_false, PK_LOGICAL_false, &n, &bodies, &checks);
  PK_MEMORY_free(bodies);
  PK_MEMORY_free(checks);
  return e;
}

bool DeletedAndHealed(const TagList& faces) {
  int n = 0;
  PK_BODY_t* bodies = nullptr;
  PK_local_check_t* checks = nullptr;
  const PK_ERROR_code_t e = PK_FACE_delete(static_cast<int>(faces.size()), faces.data(), PK_FACE_heal_yes_c,
                                           PK_LOGICAL_true, PK_LOGICAL_false, &n, &bodies, &checks);
  // The verdict is read only once the call has succeeded with exactly one body, so a deletion that
  // splits the body counts as not healed.
  const bool ok = e == PK_ERROR_no_errors && n == 1 && checks && checks[0] == PK_local_check_ok_c;
  PK_MEMORY_free(bodies);
  PK_MEMORY_free(checks);
  return ok;
}

HealCutEdges::HealCutEdges() { ops::deleting::JoinCutEdges(false); }
// The destructor switches joining on whatever it was before, so these scopes must not be nested:
// the inner one would end the outer one's effect.
HealCutEdges::~HealCutEdges() { ops::deleting::JoinCutEdges(true); }

double Volume(PK_BODY_t body) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_init(&o);
  o.mass = PK_mass_no_c;
  double amount = 0.0, mass = 0.0, periphery = 0.0;
  PK_VECTOR_t c;
  double m[9];
  // A negative result marks a failed evaluation, which a test can tell from a real volume.
  if (PK_TOPOL_eval_mass_props(1, &body, 0.999, &o, &amount, &mass, &c, m, &periphery) != PK_ERROR_no_errors) return -1.0;
  return amount;
}

// Picks the face whose box differs least from the shape's, judged by the worst of the six
// coordinates. There is no limit on that difference, so some face is returned even when none fits,
// and on a tie the first one wins. The body must exist.
Tag FaceLike(Tag body, const TopoDS_Shape& face) {
  Bnd_Box box;
  BRepBndLib::AddOptimal(face, box, false, false);
  double want[6];
  box.Get(want[0], want[1], want[2], want[3], want[4], want[5]);
  Tag best = 0;
  double nearest = 1e300;
  for (Tag f : store::TheSession().Get<store::Body>(body)->faces) {
    PK_BOX_t b{};
    if (PK_TOPOL_find_box(f, &b) != PK_ERROR_no_errors) continue;
    double d = 0.0;
    for (int i = 0; i < 6; ++i) d = std::max(d, std::abs(b.coord[i] - want[i]));
    if (d < nearest) nearest = d, best = f;
  }
  return best;
}

// Records are copied in the order PartRecords lists them, so comparing two snapshots compares that
// order too.
std::vector<store::Record> Snapshot(Tag body) {
  const store::Session& s = store::TheSession();
  std::vector<store::Record> out;
  for (Tag t : store::PartRecords(s, body)) out.push_back(*s.Find(t));
  return out;
}

TagList FacesAbout(Tag body, double x, double y, double reach, bool walls) {
  TagList out;
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  for (Tag f : b ? b->faces : TagList{}) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
    // A box flat in x or y belongs to an upright face square to an axis; a cylinder's wall has
    // width in both and stays.
    if (!walls && (box.coord[3] - box.coord[0] < 1e-9 || box.coord[4] - box.coord[1] < 1e-9)) continue;
    // Only x and y are tested, so faces at every height qualify, but a face must lie wholly in the
    // square: with reach 4 about a pocket of radius 4 its wall, fillet and floor pass and the
    // wider top does not.
    if (box.coord[0] >= x - reach - 1e-6 && box.coord[3] <= x + reach + 1e-6 && box.coord[1] >= y - reach - 1e-6 &&
        box.coord[4] <= y + reach + 1e-6)
      out.push_back(f);
  }
  return out;
}

}  // namespace kivu::pk::deletetest
