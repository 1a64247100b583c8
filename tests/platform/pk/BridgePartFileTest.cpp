// Bodies read from the sample part files (tolerant edges with SP-curves, intersection curves, sphere
// patches bounded through their poles, ring edges on closed intersection curves, sheets) become valid
// OCCT shapes, come back record for record, and convert into new bodies of the same volume.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/ShapeReport.h"

namespace kivu::pk {
namespace {

class BridgePartFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(BridgePartFiles, GoThroughOcctAndBack) {
  ASSERT_TRUE(EnsureSession().ok());
  store::Session& s = store::TheSession();
  std::vector<PK_PART_t> parts;
  const PartFileStatus st = ReceivePartFile(std::string(KIVU_DATA_DIR) + "/xt/" + GetParam(), &parts);
  ASSERT_TRUE(st.ok()) << "the part file cannot be read: " << st.message;
  const std::vector<PK_BODY_t> bodies = BodiesOfParts(parts);
  ASSERT_FALSE(bodies.empty());
  for (PK_BODY_t b : bodies) {
    SCOPED_TRACE("body " + std::to_string(b));
    const bridge::ShapeReport r = bridge::ReportBodyShape(s, b);
    ASSERT_TRUE(r.status.ok()) << r.status.message;
    EXPECT_TRUE(r.valid) << r.fault;
    bridgetest::ExpectIdentityRoundTrip(b);
    store::Tag copy = 0;
    const bridge::Status cs = bridge::CopyBodyThroughOcct(s, b, copy);
    ASSERT_TRUE(cs.ok()) << cs.message;
    EXPECT_EQ(bridgetest::BodyFaults(s, copy), "");
    EXPECT_EQ(s.Get<store::Body>(copy)->faces.size(), s.Get<store::Body>(b)->faces.size());
    const bridge::ShapeReport rc = bridge::ReportBodyShape(s, copy);
    EXPECT_TRUE(rc.valid) << rc.fault;
    // Tolerant edges are made anew from OCCT's curves for them: equal to the accuracy asked of imports.
    EXPECT_NEAR(rc.volume, r.volume, 1e-6 * r.volume);
    EXPECT_NEAR(rc.area, r.area, 1e-6 * r.area);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, BridgePartFiles,
                         ::testing::Values("nut.x_t", "ring.x_t", "rci_std.x_t", "blockhole_M.x_t", "LONGBAR.x_t",
                                           "gingerbread.x_t", "Ansys_logo_2D.x_t", "asme97-han-part1/part.xmt_txt",
                                           "asme97-han-part2/part.xmt_txt"));

}  // namespace
}  // namespace kivu::pk
