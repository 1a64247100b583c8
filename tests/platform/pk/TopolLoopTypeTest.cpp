// Loop types on B-surfaces found the quick way (the points of a loop's polygon refined one from the
// ones before, no search of the surface) are those of the full classification: on OCCT's NURBS copies
// of small bodies (one and several loops, holes, rounds, cones, cylinders with their seams, several
// sizes) and on the same faces with their senses reversed, asked before and after the change. The
// quick way is taken on open B-surfaces and left to the full classification on closed or collapsing
// ones.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "TagLists.h"
#include "pk/api/pk.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace looptypes {

using store::Tag;
using store::TagList;

using taglists::FacesOf;
using taglists::Handed;
using taglists::LoopsOf;

// The type of every loop of the body, face by face, as "face.loop:type".
std::vector<std::string> LoopTypes(PK_BODY_t body) {
  std::vector<std::string> out;
  const TagList faces = FacesOf(body);
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const TagList loops = LoopsOf(faces[f]);
    for (std::size_t l = 0; l < loops.size(); ++l) {
      PK_LOOP_type_t type = PK_LOOP_type_error_c;
      const PK_ERROR_code_t asked = PK_LOOP_ask_type(loops[l], &type);
      out.push_back(std::to_string(f) + "." + std::to_string(l) + ":" + std::to_string(asked) + "/" +
                    std::to_string(type));
    }
  }
  return out;
}

// Every face of the body with its sense reversed.
void ReverseFaces(PK_BODY_t body) {
  store::Session& s = store::TheSession();
  for (Tag f : FacesOf(body)) {
    store::Face* face = s.Mut<store::Face>(f);
    ASSERT_NE(face, nullptr);
    face->positive = !face->positive;
  }
}

// The loop types of a fresh body, then of the same body with its faces reversed (the first answers
// kept, so that the second show the change drops them), the quick way or not.
std::vector<std::string> TypesBeforeAndAfterReversal(const std::function<PK_BODY_t()>& make, bool quick) {
  const bool was = SetQuickLoopTypes(quick);
  storetest::FreshSession();
  const PK_BODY_t body = make();
  std::vector<std::string> types;
  if (body != 0) {
    types = LoopTypes(body);
    ReverseFaces(body);
    for (const std::string& t : LoopTypes(body)) types.push_back("reversed " + t);
  }
  SetQuickLoopTypes(was);
  return types;
}

struct LoopTypeCase {
  const char* name;
  std::function<PK_BODY_t(bool nurbs)> make;
  bool quick;  // whether some loop of the NURBS copy lies on an open B-surface
};

void PrintTo(const LoopTypeCase& c, std::ostream* os) { *os << c.name; }

class QuickLoopTypes : public testing::TestWithParam<LoopTypeCase> {};

TEST_P(QuickLoopTypes, AreThoseOfTheFullClassificationBeforeAndAfterAChange) {
  const LoopTypeCase& c = GetParam();
  auto nurbs = [&] { return c.make(true); };
  const std::vector<std::string> full = TypesBeforeAndAfterReversal(nurbs, false);
  ASSERT_FALSE(full.empty()) << "the body could not be made";
  const long before = QuickLoopTypeCount();
  const std::vector<std::string> quick = TypesBeforeAndAfterReversal(nurbs, true);
  const long found = QuickLoopTypeCount() - before;
  EXPECT_EQ(quick, full);
  if (c.quick)
    EXPECT_GT(found, 0) << "no loop was classified the quick way";
  else
    EXPECT_EQ(found, 0) << "a loop on a closed or collapsing B-surface was classified the quick way";
  // The analytic original answers as its NURBS copy.
  EXPECT_EQ(TypesBeforeAndAfterReversal([&] { return c.make(false); }, true), full);
}

const LoopTypeCase kCases[] = {
    {"small square", [](bool n) { return occttest::SquareSheet(1e-3, n); }, true},
    {"unit square", [](bool n) { return occttest::SquareSheet(1.0, n); }, true},
    {"large square", [](bool n) { return occttest::SquareSheet(1e3, n); }, true},
    {"thin rectangle", [](bool n) { return occttest::RectangleSheet(0, 0, 50, 0.5, 0.0, n); }, true},
    {"bulged rectangle", [](bool) { return occttest::RectangleSheet(-2, -1, 3, 4, 1.5, true); }, true},
    {"small bulged rectangle", [](bool) { return occttest::RectangleSheet(0, 0, 0.01, 0.02, 0.004, true); }, true},
    {"small block", [](bool n) { return occttest::CentredBlock(0.01, n); }, true},
    {"large block", [](bool n) { return occttest::CentredBlock(500, n); }, true},
    {"plate with two holes", [](bool n) { return occttest::HoledPlate(n); }, true},
    {"rounded edge", [](bool n) { return occttest::RoundedEdgeBlock(n); }, true},
    {"rounded corner", [](bool n) { return occttest::RoundedCornerBlock(n); }, true},
    {"cylinder holed across its seam", [](bool n) { return occttest::CrossHoledCylinder(n); }, true},
    {"cone sector to its apex", [](bool n) { return occttest::ConeSectorSheet(0.3, 2.0, n); }, false},
    {"sphere cap to its pole", [](bool n) { return occttest::SphereCapSheet(0.5, 2.5, n); }, false},
    {"torus band", [](bool n) { return occttest::TorusBandSheet(0.2, 1.7, n); }, true},
};

INSTANTIATE_TEST_SUITE_P(Bodies, QuickLoopTypes, testing::ValuesIn(kCases));

}  // namespace looptypes
}  // namespace kivu::pk
