// Bodies built straight into the store, shaped as the store holds them (ring edges, no seams, apex and
// vertex loops, faces without loops), for the bridge tests. Face and fin senses are worked out from the
// geometry so that every variant below describes the same solid or sheet.
#pragma once

#include <string>

#include "pk/geometry/Vec3.h"
#include "pk/store/Store.h"

namespace kivu::pk::bridgetest {

using store::Tag;

// A solid cylinder of radius r and height h on the z axis, base at z = 0.
struct CylinderSpec {
  double r = 2.0, h = 3.0;
  bool axis_up = true;     // the cylinder's axis along +z (else -z, from the top)
  bool circles_up = true;  // the circles' normals along +z (else -z: their parameter runs clockwise)
  char sense = '+';        // the cylinder record's sense
  // The top and bottom circles are cut into two arcs each, at angles where no seam through a vertex of
  // one can meet a vertex of the other: the seam must split an edge.
  bool arcs = false;
  bool centre_vertex = false;  // an isolated vertex in the middle of the top face
};
struct Cylinder {
  Tag body = 0, side = 0, top = 0, bottom = 0;
};
Cylinder MakeCylinder(const CylinderSpec& spec);

// A solid sphere of radius r at the origin: one face without loops.
Tag MakeSphere(double r);
// A solid torus (major radius a, minor radius b) about the z axis: one face without loops.
Tag MakeTorus(double a, double b);
// The upper half of the ball of radius r: a spherical face bounded by the equator (a ring edge) and the
// disc below it. The spherical face reaches its pole without any boundary there.
Tag MakeHemisphere(double r);
// An open tube of radius r and height h as a sheet: one face on a cylinder, or on a surface spun from a
// straight B-curve profile (spun), bounded by two ring edges.
Tag MakeTubeSheet(double r, double h, bool spun);
// A sheet of one face on the bilinear B-surface through (0,0,0), (1,0,0), (0,1,0), (1,1,1), bounded by
// its four straight edges (z = xy over the unit square).
Tag MakeSaddleSheet();

// A wire body: a straight edge from (0, 0, 0) to (1, 0, 0) followed by a quarter circle to (2, 1, 0).
Tag MakeWire();

// A solid cylinder (radius r, height h, base at z = 0) whose side is two half-cylinder faces meeting
// along two straight edges, each rim two arcs; the halves use one surface record, or two equal ones.
struct HalfCylinders {
  Tag body = 0, half_a = 0, half_b = 0;
};
HalfCylinders MakeHalfCylinders(double r, double h, bool shared_surface);

// Names an entity with the bridge's name attribute; NameOf reads it back ("" none, "<gone>" no entity).
void Name(Tag owner, const std::string& text);
std::string NameOf(Tag owner);

}  // namespace kivu::pk::bridgetest
