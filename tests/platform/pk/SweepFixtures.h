// Fixture bodies of the sweep, taper, replacement and outline tests, and the measures they compare.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "BridgeFixtures.h"
#include "pk/api/pk.h"
#include "pk/geometry/Vec3.h"
#include "pk/store/Store.h"

namespace kivu::pk::sweeptest {

using geom::Vec3;
using store::Tag;
using store::TagList;

// A planar sheet of one face bounded by the polygon (corners in order, at least three, in one plane):
// line edges, the face normal by the right-hand rule round the corners.
Tag PolygonSheet(const std::vector<Vec3>& corners);

// The block x * y * z with its base centred at the origin, as PK_BODY_create_solid_block makes it.
Tag Block(double x, double y, double z);

// A turned shaft about the z axis: a profile of radius 10 from z = 0 to z = 40 with a groove of radius 7
// from z = 15 to z = 20, spun a whole turn. Volume pi (100 * 35 + 49 * 5).
Tag GroovedShaft();

// Volume of a solid (area of a sheet).
double Amount(Tag body);

// Every record of the body, by tag, so that a roll-back can be compared exactly.
std::map<Tag, store::Record> Snapshot(Tag body);
// "" when the body holds exactly the records of the snapshot, else what differs.
std::string SameAs(Tag body, const std::map<Tag, store::Record>& snapshot);

// Names an entity with the bridge's name attribute; NameOf reads it back ("" none, "<gone>" no entity).
using bridgetest::Name;
using bridgetest::NameOf;

// The faces of a body.
TagList Faces(Tag body);

}  // namespace kivu::pk::sweeptest
