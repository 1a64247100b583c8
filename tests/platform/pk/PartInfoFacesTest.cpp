// The JSON description of parts with measures: each body's volume and area, and with the face table
// each face's surface kind, area, loop count and name, in the body's face order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "StoreFixtures.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/NameAttDef.h"
#include "pk/store/Builder.h"

namespace kivu::pk {
namespace {

// The number after the n-th occurrence (from 0) of `key` in the text; NaN when there is none.
double NumberAfter(const std::string& text, const std::string& key, int n = 0) {
  size_t at = 0;
  for (int i = 0; i <= n; ++i) {
    at = text.find(key, i ? at + 1 : 0);
    if (at == std::string::npos) return std::nan("");
  }
  return std::strtod(text.c_str() + at + key.size(), nullptr);
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PartInfoFaces, BodiesCarryVolumeAreaAndTheirFaceTable) {
  storetest::FreshSession();
  const storetest::Block blk = storetest::MakeBlock(10, 20, 30);
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  store::Session& s = store::TheSession();
  store::Builder b(s);
  store::AttribField name;
  name.type = store::FieldType::String;
  name.chars = "top \"face\"";
  b.Attribute(blk.faces[1], bridge::NameAttDef(s), {name});

  const std::string plain = PartInfoJson("blocks", {blk.body, hb.body});
  EXPECT_NEAR(NumberAfter(plain, "\"volume\": "), 6000.0, 1e-6);
  EXPECT_NEAR(NumberAfter(plain, "\"area\": "), 2 * (200 + 300 + 600), 1e-6);
  const double pi = 3.14159265358979323846;
  EXPECT_NEAR(NumberAfter(plain, "\"volume\": ", 1), 20 * 20 * 5 - pi * 4 * 5, 1e-6);
  EXPECT_EQ(plain.find("\"surface\""), std::string::npos) << "no face table unless asked";

  const std::string full = PartInfoJson("blocks", {blk.body, hb.body}, true);
  EXPECT_EQ(Occurrences(full, "\"surface\": \"plane\""), 6 + 6);
  EXPECT_EQ(Occurrences(full, "\"surface\": \"cylinder\""), 1);
  // The block's faces in order: bottom, top, front, back, left, right.
  const double areas[] = {200, 200, 300, 300, 600, 600};
  for (int i = 0; i < 6; ++i) {
    const std::string entry = "{\"tag\": " + std::to_string(blk.faces[i]) + ", \"surface\": \"plane\", \"area\": ";
    ASSERT_NE(full.find(entry), std::string::npos) << i;
    EXPECT_NEAR(NumberAfter(full, entry), areas[i], 1e-6) << i;
  }
  EXPECT_NE(full.find("\"loops\": 1, \"name\": \"top \\\"face\\\"\"}"), std::string::npos);
  EXPECT_EQ(Occurrences(full, "\"name\": null"), 5 + 7);
  // The holed block's top and bottom have two loops each, the hole face two.
  EXPECT_EQ(Occurrences(full, "\"loops\": 2"), 3);
}

}  // namespace
}  // namespace kivu::pk
