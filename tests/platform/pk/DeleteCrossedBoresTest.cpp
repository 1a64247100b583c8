// Bores drilled across a groove, deleted: the bore parts the groove's walls and floor and cuts the
// edges along them, which come out of it again on the same lines. Closed in the store without the
// modeller's healing, the body is the grooved plate without its bore: as many faces, the same
// volume, valid, the faces that stay keeping their tags and each parted face the older tag of its
// two pieces; and it is the body the healing gives. The B-surface copies, whose edges are B-curves,
// and a bore through the groove's corner (the walls and the floor must grow over it to meet in a new
// vertex) go to the healing.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "pk/api/pk.h"
#include "pk/ops/DeleteSupport.h"

namespace kivu::pk::crossedborestest {
namespace {

using store::Tag;
using store::TagList;

// The faces about the bore: those of the body within `reach` of its axis, but for walls square to x
// or y (a groove's end).
TagList FacesAbout(Tag body, double x, double y, double reach) {
  return deletetest::FacesAbout(body, x, y, reach, false);
}

using occttest::CutAway;

// The plate [0, 40] x [0, 30] x [0, 10] with a groove along y, of width `width` from x = 15 and depth
// `depth` from the top, running from y = `from` out through the side y = 30 (through the plate when
// from <= 0).
struct Groove {
  double width = 4, depth = 3, from = -1;
};

TopoDS_Shape Grooved(const Groove& g) {
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 30, 10).Shape();
  return CutAway(plate, BRepPrimAPI_MakeBox(gp_Pnt(15, g.from, 10 - g.depth), g.width, 32 - g.from, g.depth + 1).Shape());
}

// A bore about the vertical through (x, y) from the bottom: of radius `radius`, through the plate, or
// blind up to `top` with a drill point of half angle 59 degrees when top < 10; with a counterbore of
// radius `counter` and depth 2 from the bottom when counter > 0.
struct Bore {
  double x = 17, y = 15, radius = 3, top = 11, counter = 0;
};

TopoDS_Shape Drilled(TopoDS_Shape s, const Bore& b) {
  s = CutAway(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(b.x, b.y, -1), gp::DZ()), b.radius, b.top + 1).Shape());
  if (b.top < 10) {
    const double point = b.radius / std::tan(59.0 * M_PI / 180.0);
    s = CutAway(s, BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(b.x, b.y, b.top), gp::DZ()), b.radius, 0, point).Shape());
  }
  if (b.counter > 0)
    s = CutAway(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(b.x, b.y, -1), gp::DZ()), b.counter, 3).Shape());
  return s;
}

struct Outcome {
  bool done = false;
  long runs = 0;
  std::size_t faces = 0;
  double volume = 0;
  std::string faults;
  TagList tags;       // the faces after the deletion
  TagList kept;       // the faces of the drilled plate that are not the bore's
};

// The drilled plate in a new session, its bore deleted with healing: with the cut edges joined in
// the store, or by the healing.
Outcome DeleteBore(const Groove& g, const Bore& b, bool nurbs, bool join) {
  bridgetest::Session();
  ops::deleting::JoinCutEdges(join);
  Outcome out;
  const Tag body = occttest::ShapeIntoStore(Drilled(Grooved(g), b), nurbs);
  if (!body) return out;
  const double reach = std::max(b.radius, b.counter);
  const TagList bore = FacesAbout(body, b.x, b.y, reach);
  for (Tag f : store::TheSession().Get<store::Body>(body)->faces)
    if (std::find(bore.begin(), bore.end(), f) == bore.end()) out.kept.push_back(f);
  const long before = ops::deleting::FaceHealingRuns();
  out.done = !bore.empty() && deletetest::DeletedAndHealed(bore);
  out.runs = ops::deleting::FaceHealingRuns() - before;
  ops::deleting::JoinCutEdges(true);
  const store::Body* rec = store::TheSession().Get<store::Body>(body);
  out.faces = rec->faces.size();
  out.volume = deletetest::Volume(body);
  out.faults = bridgetest::BodyFaults(store::TheSession(), body);
  out.tags = rec->faces;
  store::TheSession().Stop();
  return out;
}

struct Case {
  const char* name;
  Groove groove;
  Bore bore;
};

std::vector<Case> Cases() {
  return {
      {"through_bore_wider_than_the_groove", {}, {}},
      {"through_bore_off_the_groove_middle", {4, 2, -1}, {16.2, 11, 2.5}},
      {"small_bore_in_a_narrow_groove", {1, 0.5, -1}, {15.6, 20, 0.8}},
      {"blind_bore_whose_point_breaks_into_the_groove", {4, 3, -1}, {17, 15, 3, 8.5}},
      {"counterbored_bore_across_the_groove", {4, 3, -1}, {17, 12, 2.5, 11, 4}},
  };
}

class CrossedBores : public ::testing::TestWithParam<Case> {};

TEST_P(CrossedBores, TheGrooveIsJoinedAgainAcrossTheBore) {
  const Case& c = GetParam();
  bridgetest::Session();
  const Tag plain = occttest::ShapeIntoStore(Grooved(c.groove), false);
  ASSERT_NE(plain, 0);
  const double volume = deletetest::Volume(plain);
  const std::size_t faces = store::TheSession().Get<store::Body>(plain)->faces.size();
  store::TheSession().Stop();
  for (const bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
    const Outcome joined = DeleteBore(c.groove, c.bore, nurbs, true);
    const Outcome healed = DeleteBore(c.groove, c.bore, nurbs, false);
    ASSERT_TRUE(joined.done);
    ASSERT_TRUE(healed.done);
    if (!nurbs) {
      EXPECT_EQ(joined.runs, 0) << "closed without the healing";
    }
    EXPECT_GE(healed.runs, 1);
    EXPECT_EQ(joined.faults, "");
    EXPECT_EQ(joined.faces, faces);
    EXPECT_EQ(joined.faces, healed.faces);
    EXPECT_NEAR(joined.volume, volume, 1e-9 * volume);
    EXPECT_NEAR(joined.volume, healed.volume, 1e-9 * volume);
    // Each face comes from a face that stays; every tag the healing keeps is kept (the healing gives
    // the plane the bore is drilled from, cut down round the site while it runs, a new tag).
    for (Tag f : nurbs ? TagList{} : joined.tags)
      EXPECT_NE(std::find(joined.kept.begin(), joined.kept.end(), f), joined.kept.end()) << "new face " << f;
    for (Tag f : healed.tags)
      if (std::find(healed.kept.begin(), healed.kept.end(), f) != healed.kept.end()) {
        EXPECT_NE(std::find(joined.tags.begin(), joined.tags.end(), f), joined.tags.end()) << "face " << f << " lost";
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Grooves, CrossedBores, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The bore takes the groove's corner: its end wall, side wall and floor must grow over the opening
// to meet in a vertex that is not there yet, and the site goes to the healing.
TEST(CrossedBoresDeclined, ABoreThroughTheGroovesCornerGoesToTheHealing) {
  const Groove g{4, 3, 14};
  const Bore b{15.5, 14.5, 1.5};
  const Outcome joined = DeleteBore(g, b, false, true);
  const Outcome healed = DeleteBore(g, b, false, false);
  ASSERT_TRUE(joined.done);
  EXPECT_GE(joined.runs, 1);
  EXPECT_EQ(joined.faults, "");
  EXPECT_EQ(joined.faces, healed.faces);
  EXPECT_NEAR(joined.volume, healed.volume, 1e-9 * healed.volume);
}

}  // namespace
}  // namespace kivu::pk::crossedborestest
