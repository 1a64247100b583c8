// The boxes and extremes of faces on B-surfaces, whose searches evaluate their grids a row at a time,
// are those the grids evaluated point by point give, to the bits: on OCCT's NURBS copies of small
// bodies (one and several loops, holes, rounds, a cylinder's seam, a cone's apex, a sphere's pole,
// a torus periodic both ways, several sizes) and on the same faces with their senses reversed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "TagLists.h"
#include "pk/api/pk.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace gridrows {

using store::Tag;
using taglists::FacesOf;

// The bits of a number, so that answers equal as numbers but not as bits (0 and -0) tell apart too.
std::string Bits(double x) {
  unsigned long long b = 0;
  std::memcpy(&b, &x, sizeof b);
  return std::to_string(b);
}

// Every face's box, then its extremes along the axes and two oblique directions (the point and the
// entity it lies on), as text, face by face.
std::vector<std::string> BoxesAndExtremes(PK_BODY_t body) {
  const PK_VECTOR_t dirs[] = {{{1, 0, 0}},  {{-1, 0, 0}}, {{0, 1, 0}},           {{0, -1, 0}},
                              {{0, 0, 1}},  {{0, 0, -1}}, {{0.6, 0.8, 0}},       {{0.48, -0.6, 0.64}}};
  std::vector<std::string> out;
  const store::TagList faces = FacesOf(body);
  for (std::size_t f = 0; f < faces.size(); ++f) {
    PK_BOX_t box{};
    std::string line = std::to_string(f) + " box " + std::to_string(PK_TOPOL_find_box(faces[f], &box));
    for (double c : box.coord) line += " " + Bits(c);
    out.push_back(line);
    for (std::size_t k = 0; k < std::size(dirs); ++k) {
      PK_VECTOR_t p{};
      PK_TOPOL_t on = 0;
      const PK_ERROR_code_t e = PK_FACE_find_extreme(faces[f], dirs[k], {{0, 0, 1}}, {{0, 1, 0}}, &p, &on);
      line = std::to_string(f) + " extreme " + std::to_string(k) + ":" + std::to_string(e) + " on " +
             std::to_string(on);
      for (double c : p.coord) line += " " + Bits(c);
      out.push_back(line);
    }
  }
  return out;
}

// The answers on a fresh body, then on the same body with its faces reversed, the grids evaluated a
// row at a time or point by point; `rows` tells how many grids were evaluated a row at a time.
std::vector<std::string> Answers(const std::function<PK_BODY_t()>& make, bool byRows, long& rows) {
  const bool was = geom::SetGridRows(byRows);
  const long before = geom::GridRowsEvaluated();
  storetest::FreshSession();
  const PK_BODY_t body = make();
  std::vector<std::string> answers;
  if (body != 0) {
    answers = BoxesAndExtremes(body);
    store::Session& s = store::TheSession();
    for (Tag f : FacesOf(body))
      if (store::Face* face = s.Mut<store::Face>(f)) face->positive = !face->positive;
    for (const std::string& a : BoxesAndExtremes(body)) answers.push_back("reversed " + a);
  }
  rows = geom::GridRowsEvaluated() - before;
  geom::SetGridRows(was);
  return answers;
}

struct GridCase {
  const char* name;
  std::function<PK_BODY_t(bool nurbs)> make;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridRows : public testing::TestWithParam<GridCase> {};

TEST_P(GridRows, GiveTheBoxesAndExtremesOfPointByPointGrids) {
  const GridCase& c = GetParam();
  for (bool nurbs : {true, false}) {
    SCOPED_TRACE(nurbs ? "NURBS copy" : "analytic");
    auto make = [&] { return c.make(nurbs); };
    long rows = 0;
    const std::vector<std::string> byPoints = Answers(make, false, rows);
    ASSERT_FALSE(byPoints.empty()) << "the body could not be made";
    EXPECT_EQ(rows, 0);
    const std::vector<std::string> byRows = Answers(make, true, rows);
    EXPECT_EQ(byRows, byPoints);
    // Every face of a NURBS copy lies on a B-surface, whose interior is searched on a grid.
    if (nurbs) {
      EXPECT_GT(rows, 0) << "no grid was evaluated a row at a time";
    }
  }
}

const GridCase kCases[] = {
    {"small square", [](bool n) { return occttest::SquareSheet(1e-3, n); }},
    {"large square", [](bool n) { return occttest::SquareSheet(1e3, n); }},
    {"bulged rectangle", [](bool) { return occttest::RectangleSheet(-2, -1, 3, 4, 1.5, true); }},
    {"small bulged rectangle", [](bool) { return occttest::RectangleSheet(0, 0, 0.01, 0.02, 0.004, true); }},
    {"small block", [](bool n) { return occttest::CentredBlock(0.01, n); }},
    {"large block", [](bool n) { return occttest::CentredBlock(500, n); }},
    {"plate with two holes", [](bool n) { return occttest::HoledPlate(n); }},
    {"rounded edge", [](bool n) { return occttest::RoundedEdgeBlock(n); }},
    {"rounded corner", [](bool n) { return occttest::RoundedCornerBlock(n); }},
    {"cylinder holed across its seam", [](bool n) { return occttest::CrossHoledCylinder(n); }},
    {"cone sector to its apex", [](bool n) { return occttest::ConeSectorSheet(0.3, 2.0, n); }},
    {"sphere cap to its pole", [](bool n) { return occttest::SphereCapSheet(0.5, 2.5, n); }},
    {"sphere lune pole to pole", [](bool n) { return occttest::SphereLune(2.0, n); }},
    {"torus band", [](bool n) { return occttest::TorusBandSheet(0.2, 1.7, n); }},
};

INSTANTIATE_TEST_SUITE_P(Bodies, GridRows, testing::ValuesIn(kCases));

}  // namespace gridrows
}  // namespace kivu::pk
