// Solids with features to take out, built straight into the store, for the tests of face deletion,
// solids from faces, sewing and imprinting.
#pragma once

#include <string>
#include <vector>

#include "BridgeFixtures.h"
#include "pk/api/pk.h"
#include "pk/geometry/Vec3.h"
#include "pk/store/Store.h"

class TopoDS_Shape;

namespace kivu::pk::deletetest {

using geom::Vec3;
using store::Tag;
using store::TagList;

// One side of a prism's profile, from the end of the previous side: a straight line, or an arc about
// `centre` turning anticlockwise seen from +z (a convex round of the profile).
struct ProfileSide {
  ProfileSide(const Vec3& end) : to(end) {}
  ProfileSide(const Vec3& end, bool is_arc, const Vec3& arc_centre) : to(end), arc(is_arc), centre(arc_centre) {}
  Vec3 to;
  bool arc = false;
  Vec3 centre;
};

// The prism over a closed profile that runs anticlockwise seen from +z (given as its start point and
// its sides) from z = 0 to z = height: a bottom and a top face, then one side face per profile side,
// planes for lines and cylinders for arcs. `sides` receives the side faces in profile order.
struct Prism {
  Tag body = 0, bottom = 0, top = 0;
  TagList sides;
};
Prism MakePrism(const Vec3& start, const std::vector<ProfileSide>& profile, double height);

// The block [0, a] x [0, b] x [0, c] with its vertical edge at (a, b) rounded by radius r, and with the
// one at (0, b) too when `both`: side faces y = 0, x = a, the round(s), y = b, x = 0 (in that order;
// when a = 2r the two rounds meet and there is no face y = b).
Prism MakeRoundedBlock(double a, double b, double c, double r, bool both);

// The block [-h, h]^2 x [0, height] with a blind round pocket of radius R and depth d from the top,
// whose floor meets its wall in a fillet of radius f: the wall (cylinder), the fillet (torus) and the
// floor (plane) in that order.
struct PocketBlock {
  Tag body = 0, top = 0;
  TagList pocket;  // wall, fillet, floor
  TagList sides;   // bottom and the four sides
};
PocketBlock MakePocketBlock(double h, double height, double R, double d, double f);

// The faces of the body whose boxes lie within `reach` of the axis of z through (x, y); without
// `walls`, leaving out the faces whose box is flat across x or y (walls square to x or y).
TagList FacesAbout(Tag body, double x, double y, double reach, bool walls = true);
// Volume of a solid body measured by the kernel layer.
double Volume(PK_BODY_t body);
// A name attribute on an entity, and its text ("" when none, "<gone>" when the entity is gone).
using bridgetest::Name;
using bridgetest::NameOf;
// The face of the store's body whose box lies nearest the box of the OCCT face (to name in the store
// the faces of a body built with OCCT and copied there).
Tag FaceLike(Tag body, const TopoDS_Shape& face);
// Every record of a body (for comparing a body with what it was).
std::vector<store::Record> Snapshot(Tag body);
// The faces deleted with healing, the local check asked or not; the kernel's answer.
PK_ERROR_code_t DeleteWithHealing(const TagList& faces, bool local_check = true);
// The faces deleted with healing and the local check asked: whether one body came back and its
// check found it sound.
bool DeletedAndHealed(const TagList& faces);
// While it lives, openings whose cut edges close in the store by joining them again are handed to
// the healing instead (for the tests of the healing's own ways).
struct HealCutEdges {
  HealCutEdges();
  ~HealCutEdges();
  HealCutEdges(const HealCutEdges&) = delete;
  HealCutEdges& operator=(const HealCutEdges&) = delete;
};

}  // namespace kivu::pk::deletetest
