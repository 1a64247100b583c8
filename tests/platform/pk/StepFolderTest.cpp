// Every STEP part of the MFCAD sample folder goes into the store and back to OCCT with the answers OCCT
// gives for the STEP shape itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "BridgeTestSupport.h"
#include "pk/bridge/ShapeReport.h"
#include "pk/xt/StepImport.h"

namespace kivu::pk {
namespace {

using bridgetest::Session;

std::vector<std::string> MfcadFiles() {
  std::vector<std::string> files;
  const std::filesystem::path dir = std::filesystem::path(KIVU_DATA_DIR) / "mfcad";
  if (!std::filesystem::is_directory(dir)) return files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".step" || e.path().extension() == ".stp") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// One part: the store body's face count and faults, the OCCT solid made back from it, its validity,
// volume and area against OCCT's reading of the file (the store is in metres, the file in mm).
// Also writes the body to a part file and reads it back when `part_file` is given (false in
// *part_file when the part-file functions report an error: the step is then skipped).
void CheckPart(const std::string& path, bool* part_file = nullptr) {
  SCOPED_TRACE(path);
  store::Session& s = Session();
  const bridge::ShapeReport ref = bridge::ReportStepFile(path);
  ASSERT_TRUE(ref.status.ok()) << ref.status.message;
  std::vector<PK_PART_t> parts;
  std::string message;
  ASSERT_EQ(xt::ReceiveStep(path, parts, message), PK_ERROR_no_errors) << message;
  ASSERT_EQ(parts.size(), 1u);
  const store::Body* b = s.Get<store::Body>(parts[0]);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->body_type, store::BodyType::Solid);
  EXPECT_EQ(static_cast<int>(b->faces.size()), ref.faces);
  EXPECT_EQ(bridgetest::BodyFaults(s, parts[0]), "");

  const bridge::ShapeReport back = bridge::ReportBodyShape(s, parts[0]);
  ASSERT_TRUE(back.status.ok()) << back.status.message;
  EXPECT_EQ(back.solids, 1);
  EXPECT_EQ(back.faces, ref.faces);
  EXPECT_TRUE(back.valid) << back.fault;
  EXPECT_NEAR(back.volume, ref.volume, 1e-6 * std::fabs(ref.volume));
  EXPECT_NEAR(back.area, ref.area, 1e-6 * std::fabs(ref.area));
  std::string why;
  if (part_file && *part_file) *part_file = bridgetest::ThroughPartFile(parts[0], &why);
  store::DeletePart(s, parts[0]);
}

// The first parts, also through a part file.
TEST(StepFolder, FirstPartsConvertBothWays) {
  const std::vector<std::string> files = MfcadFiles();
  ASSERT_FALSE(files.empty()) << "no STEP parts in " << KIVU_DATA_DIR << "/mfcad";
  bool part_file = true;
  for (size_t i = 0; i < std::min<size_t>(files.size(), 12); ++i) CheckPart(files[i], &part_file);
  EXPECT_TRUE(part_file) << "a part did not go through a part file and back";
}

TEST(StepFolder, HoldsEveryPart) { EXPECT_EQ(MfcadFiles().size(), 240u); }

// Every part, in eight shards that the test runner can run side by side (the folder takes long
// under the sanitizers when walked in one test).
constexpr int kStepShards = 8;

class StepFolderShard : public ::testing::TestWithParam<int> {};

TEST_P(StepFolderShard, EveryPartConvertsBothWays) {
  const std::vector<std::string> files = MfcadFiles();
  ASSERT_FALSE(files.empty()) << "no STEP parts in " << KIVU_DATA_DIR << "/mfcad";
  for (size_t i = GetParam(); i < files.size(); i += kStepShards) CheckPart(files[i]);
}

INSTANTIATE_TEST_SUITE_P(StepFolder, StepFolderShard, ::testing::Range(0, kStepShards));

}  // namespace
}  // namespace kivu::pk
