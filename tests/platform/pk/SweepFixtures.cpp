/*
 * Builds the small bodies that the sweep tests work on and measures them. Polygon sheets are
 * assembled entity by entity with the store's builder, while the block and the spun shaft come
 * from PK calls and give tag 0 when those fail. Everything happens in the current session, so
 * bodies belong to the test that made them. A snapshot copies a body's records, and a later
 * comparison reports which were added, lost or changed.
 */
#include "SweepFixtures.h"

#include <cmath>
#include <sstream>

#include "pk/geometry/Curve.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::sweeptest {

using namespace geom;

Tag PolygonSheet(const std::vector<Vec3>& corners) {
  store::Builder b;
  const auto parts = b.SheetBody();
  // The first turn alone sets the normal, so the first three corners must not lie on one line and
  // must turn the way the whole polygon does. (0,0,0), (4,0,0), (4,3,0) give (4,0,0) x (0,3,0) =
  // (0,0,12), hence +z.
  const Vec3 n = Normalized(Cross(corners[1] - corners[0], corners[2] - corners[1]));
  const Tag plane = b.Surface(parts.body, PK_CLASS_plane,
                              std::make_shared<Plane>(PlaneData{corners[0], n, Normalized(corners[1] - corners[0])}));
  const Tag face = b.Face(parts.body, parts.shell, parts.shell, plane, true);
  const Tag loop = b.Loop(face);
  std::vector<Tag> verts;
  for (const Vec3& p : corners) verts.push_back(b.Vertex(parts.body, b.Point(parts.body, std::make_shared<Point>(p))));
  for (size_t i = 0; i < corners.size(); ++i) {
    // The modulo closes the polygon: the last edge runs back to corner 0.
    const size_t j = (i + 1) % corners.size();
    const Tag line = b.Curve(parts.body, PK_CLASS_line,
                             std::make_shared<Line>(LineData{corners[i], Normalized(corners[j] - corners[i])}));
    b.Fin(loop, b.Edge(parts.body, verts[i], verts[j], line), true);
  }
  return parts.body;
}

Tag Block(double x, double y, double z) {
  PK_AXIS2_sf_t f;
  f.location = {{0, 0, 0}};
  f.axis = {{0, 0, 1}};
  f.ref_direction = {{1, 0, 0}};
  PK_BODY_t body = 0;
  if (PK_BODY_create_solid_block(x, y, z, &f, &body) != PK_ERROR_no_errors) return 0;
  return body;
}

Tag GroovedShaft() {
  // The last side, from (0,0,40) back to the start, lies on the axis and sweeps out no face.
  const Tag sheet = PolygonSheet({{0, 0, 0}, {10, 0, 0}, {10, 0, 15}, {7, 0, 15}, {7, 0, 20}, {10, 0, 20},
                                  {10, 0, 40}, {0, 0, 40}});
  PK_AXIS1_sf_t axis;
  axis.location = {{0, 0, 0}};
  axis.axis = {{0, 0, 1}};
  if (PK_BODY_spin(sheet, &axis, 2 * M_PI, PK_LOGICAL_true, nullptr, nullptr, nullptr, nullptr) != PK_ERROR_no_errors)
    return 0;
  return sheet;
}

double Amount(Tag body) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  o.mass = PK_mass_no_c;
  double amount = 0.0;
  PK_TOPOL_t t = body;
  // NaN fails every EXPECT_NEAR, so a failed evaluation cannot pass as a size of zero.
  if (PK_TOPOL_eval_mass_props(1, &t, 0.999999, &o, &amount, nullptr, nullptr, nullptr, nullptr) != PK_ERROR_no_errors)
    return std::nan("");
  return amount;
}

std::map<Tag, store::Record> Snapshot(Tag body) {
  const store::Session& s = store::TheSession();
  std::map<Tag, store::Record> out;
  for (Tag t : store::PartRecords(s, body)) out[t] = *s.Find(t);
  return out;
}

std::string SameAs(Tag body, const std::map<Tag, store::Record>& snapshot) {
  const store::Session& s = store::TheSession();
  std::ostringstream why;
  const TagList now = store::PartRecords(s, body);
  for (Tag t : now)
    if (!snapshot.count(t)) why << "new record " << t << "; ";
  for (const auto& [tag, rec] : snapshot) {
    const store::Record* r = s.Find(tag);
    if (!r) why << "record " << tag << " lost; ";
    else if (!(*r == rec)) why << "record " << tag << " changed; ";
  }
  return why.str();
}

TagList Faces(Tag body) {
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  return b ? b->faces : TagList{};
}

}  // namespace kivu::pk::sweeptest
