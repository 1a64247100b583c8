// Bores drilled across a groove, deleted: the bore parts the groove's walls and floor and cuts the
// edges along them, which come out of it again on the same lines. Closed in the store without the
// modeller's healing, the body is the grooved plate without its bore: as many faces, the same
// volume, valid, the faces that stay keeping their tags and each parted face the older tag of its
// two pieces; and it is the body the healing gives. The B-surface copies, whose edges are B-curves,
// and a bore through the groove's corner (the walls and the floor must grow over it to meet in a new
// vertex) go to the healing. So do bores through stock whose planes or cylinders are split where it
// was built of pieces: the healing's merge joins the pieces it reaches, and the body must come out as
// it leaves it.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <functional>
#include <ostream>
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


// Stock whose faces stay split where it was built of pieces (as exported parts often come), with the
// bore drilled through its groove, its rib or its round-bottomed channel: a plate made of two blocks
// fused across x = `split`, with a groove or a rib along y; or a plate with a channel along y cut in
// two lengths meeting at y = `split`, whose wall is two faces on one cylinder. The healing grows the
// faces round the bore and then merges the faces it reaches with their other pieces on the same plane
// or cylinder, so the body comes out with the split gone wherever the merge reaches: closing the bore
// in the store alone would leave the faces split and the body with other faces than the healing's.
// Such a site must come out as the healing leaves it.
enum class Kind { kGroove, kRib, kChannel };
struct SplitStock {
  const char* name;
  Kind kind = Kind::kGroove;
  double split = 25;  // where the pieces meet
  double radius = 3;  // the bore's, about the vertical through (17, 15)
  std::size_t whole_faces = 10;  // the stock's faces with every plane and cylinder in one face
};

// The stock without the bore, split where its pieces meet or (split false) in one piece.
TopoDS_Shape Stock(const SplitStock& c, bool split) {
  const double top = c.kind == Kind::kRib ? 5 : 10;
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 30, top).Shape();
  if (split && c.kind != Kind::kChannel)
    plate = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), c.split, 30, top).Shape(),
                             BRepPrimAPI_MakeBox(gp_Pnt(c.split, 0, 0), 40 - c.split, 30, top).Shape())
                .Shape();
  switch (c.kind) {
    case Kind::kRib:
      return BRepAlgoAPI_Fuse(plate, BRepPrimAPI_MakeBox(gp_Pnt(15, 0, top), 4, 30, 7).Shape()).Shape();
    case Kind::kGroove:
      return CutAway(plate, BRepPrimAPI_MakeBox(gp_Pnt(15, -1, 7), 4, 33, 4).Shape());
    case Kind::kChannel: {
      const gp_Ax2 along(gp_Pnt(17, -1, top), gp::DY());
      if (!split) return CutAway(plate, BRepPrimAPI_MakeCylinder(along, 2.5, 32).Shape());
      plate = CutAway(plate, BRepPrimAPI_MakeCylinder(along, 2.5, c.split + 1).Shape());
      return CutAway(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(17, c.split, top), gp::DY()), 2.5, 31 - c.split).Shape());
    }
  }
  return plate;
}

void PrintTo(const SplitStock& c, std::ostream* os) { *os << c.name; }

TopoDS_Shape SplitStockDrilled(const SplitStock& c) {
  return CutAway(Stock(c, true), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(17, 15, -1), gp::DZ()), c.radius, 14).Shape());
}

double WholeStockVolume(const SplitStock& c) {
  bridgetest::Session();
  const Tag body = occttest::ShapeIntoStore(Stock(c, false), false);
  const double out = body ? deletetest::Volume(body) : 0;
  store::TheSession().Stop();
  return out;
}

Outcome DeleteSplitStockBore(const SplitStock& c, bool nurbs, bool join) {
  bridgetest::Session();
  ops::deleting::JoinCutEdges(join);
  Outcome out;
  const Tag body = occttest::ShapeIntoStore(SplitStockDrilled(c), nurbs);
  if (body) {
    const TagList bore = FacesAbout(body, 17, 15, c.radius);
    const long before = ops::deleting::FaceHealingRuns();
    out.done = !bore.empty() && deletetest::DeletedAndHealed(bore);
    out.runs = ops::deleting::FaceHealingRuns() - before;
    const store::Body* rec = store::TheSession().Get<store::Body>(body);
    out.faces = rec->faces.size();
    out.volume = deletetest::Volume(body);
    out.faults = bridgetest::BodyFaults(store::TheSession(), body);
    out.tags = rec->faces;
  }
  ops::deleting::JoinCutEdges(true);
  store::TheSession().Stop();
  return out;
}

class SplitStockBores : public ::testing::TestWithParam<SplitStock> {};

TEST_P(SplitStockBores, TheBodyIsTheHealingsWithItsSplitFacesMerged) {
  const SplitStock& c = GetParam();
  const double volume = WholeStockVolume(c);
  ASSERT_GT(volume, 0);
  for (const bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
    const Outcome joined = DeleteSplitStockBore(c, nurbs, true);
    const Outcome healed = DeleteSplitStockBore(c, nurbs, false);
    ASSERT_TRUE(joined.done);
    ASSERT_TRUE(healed.done);
    EXPECT_EQ(joined.faults, "");
    EXPECT_NEAR(joined.volume, volume, 1e-9 * volume);
    EXPECT_NEAR(joined.volume, healed.volume, 1e-9 * volume);
    EXPECT_EQ(joined.faces, healed.faces);
    EXPECT_EQ(joined.tags, healed.tags) << "the faces, their tags and their order are the healing's";
    if (!nurbs) {
      EXPECT_EQ(joined.faces, c.whole_faces) << "the split faces the healing reaches are merged";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stock, SplitStockBores,
    ::testing::Values(SplitStock{"groove_small_bore", Kind::kGroove, 25, 2.5},
                      SplitStock{"groove_bore", Kind::kGroove, 25, 3},
                      SplitStock{"groove_large_bore_near_the_split", Kind::kGroove, 21.5, 4},
                      SplitStock{"rib_small_bore", Kind::kRib, 25, 2.5}, SplitStock{"rib_bore", Kind::kRib, 25, 3},
                      SplitStock{"rib_large_bore_near_the_split", Kind::kRib, 21.5, 4},
                      SplitStock{"channel_small_bore", Kind::kChannel, 22, 2.8, 8},
                      SplitStock{"channel_bore", Kind::kChannel, 22, 3.5, 8},
                      SplitStock{"channel_large_bore_near_the_split", Kind::kChannel, 19.5, 4, 8}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kivu::pk::crossedborestest
