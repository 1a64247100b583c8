// Every sample part end to end through the whole-file services behind kivu-part: read, check, describe,
// convert to text and to binary, read the conversions back and find the same parts; and files that
// cannot be read give an error code with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PartFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"

namespace kivu::pk {
namespace {

namespace fs = std::filesystem;

// Masks the number after each tag so that two descriptions of the same part can be compared as
// text: a part read a second time is a new set of entities with its own tags. For example, "tag":
// 57 becomes "tag": _. The pattern needs exactly one space after the colon.
std::string StripTags(const std::string& json) {
  return std::regex_replace(json, std::regex("\"tag\": [0-9]+"), "\"tag\": _");
}

// Can be called repeatedly, because create_directories accepts a folder that already exists.
fs::path TempDir() {
  const fs::path dir = fs::path(kivu::test::ProcessTempDir()) / "kivu_pk_samples";
  fs::create_directories(dir);
  return dir;
}

// The path is relative to the xt folder, so Sample("nut.x_t") names the same file as
// DataFile("xt/nut.x_t").
std::string Sample(const std::string& rel) { return std::string(KIVU_DATA_DIR) + "/xt/" + rel; }
// A file of the shared data folders, or of this project's own test data ("pk/...").
std::string DataFile(const std::string& rel) {
  // rfind with position 0 can match only at the start, which makes this a prefix test. The prefix
  // stays in the path, so such files lie under tests/data/pk.
  if (rel.rfind("pk/", 0) == 0) return std::string(KIVU_SOURCE_DIR) + "/tests/data/" + rel;
  return std::string(KIVU_DATA_DIR) + "/" + rel;
}

// Passing a null array asks for the count alone, so there is no face list to free.
int FaceCount(const std::vector<PK_BODY_t>& bodies) {
  int total = 0;
  for (PK_BODY_t b : bodies) {
    int n = 0;
    EXPECT_EQ(PK_BODY_ask_faces(b, &n, nullptr), 0);
    total += n;
  }
  return total;
}

// A failed ASSERT here returns from this helper only; the calling test carries on with its next
// statement.
void ExpectSound(const std::vector<PK_PART_t>& parts, const std::string& what) {
  std::vector<BodyCheck> checks;
  const PartFileStatus st = CheckParts(parts, {}, &checks);
  ASSERT_TRUE(st.ok()) << what << ": " << st.message;
  for (const BodyCheck& c : checks) {
    // The streamed text is evaluated only when the expectation fails, so faults[0] is not read for
    // a body without faults.
    EXPECT_TRUE(c.report.ok()) << what << " body " << c.body << ": " << CheckStateName(c.report.faults[0].state)
                               << ": " << c.report.faults[0].message;
    // Without this, a check that looked at nothing would pass as a body with no faults.
    EXPECT_GT(c.report.vertices_checked + c.report.samples_checked, 0) << what << " body " << c.body;
  }
}

struct SampleCase {
  const char* file;
  PK_CLASS_t root_class;  // of the first received part
  int bodies;             // -1 when not pinned
  int faces;              // over all bodies; -1 when not pinned
  const char* body_type;  // of the first body
};

// GoogleTest finds this by argument-dependent lookup and shows the file name in place of the raw
// bytes of the struct.
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.file; }

class SampleFile : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleFile, ReadsChecksAndConvertsBothWays) {
  const SampleCase& c = GetParam();
  fixtures::StartSession();
  std::vector<PK_PART_t> parts;
  const PartFileStatus st = ReceivePartFile(DataFile(c.file), &parts);
  ASSERT_TRUE(st.ok()) << st.message;
  ASSERT_FALSE(parts.empty());
  PK_CLASS_t cls = 0;
  EXPECT_EQ(PK_ENTITY_ask_class(parts[0], &cls), 0);
  EXPECT_EQ(cls, c.root_class);
  const std::vector<PK_BODY_t> bodies = BodiesOfParts(parts);
  if (c.bodies >= 0) {
    EXPECT_EQ(static_cast<int>(bodies.size()), c.bodies);
  }
  if (c.faces >= 0) {
    EXPECT_EQ(FaceCount(bodies), c.faces);
  }
  // The description gets the original file name here and again after each conversion, so the name
  // cannot make the two texts differ.
  const std::string info = PartInfoJson(fs::path(c.file).filename().string(), parts);
  EXPECT_NE(info.find(std::string("\"body_type\": \"") + c.body_type + "\""), std::string::npos) << info;
  ExpectSound(parts, c.file);

  // The folder name keeps outputs apart: both files called part.xmt_txt would otherwise write to
  // the same place. "xt/asme97-han-part1/part.xmt_txt" gives "asme97-han-part1part", and
  // "xt/nut.x_t" gives "xtnut".
  const std::string stem = fs::path(c.file).parent_path().filename().string() + fs::path(c.file).stem().string();
  for (const char* ext : {".x_t", ".x_b"}) {
    SCOPED_TRACE(ext);
    const std::string out = (TempDir() / (stem + ext)).string();
    const PartFileStatus wr = TransmitPartFile(parts, out);
    ASSERT_TRUE(wr.ok()) << wr.message;
    // The first parts are still in the session when the conversion is read, hence the comparison
    // with tags masked.
    std::vector<PK_PART_t> again;
    const PartFileStatus rd = ReceivePartFile(out, &again);
    ASSERT_TRUE(rd.ok()) << rd.message;
    EXPECT_EQ(StripTags(PartInfoJson(fs::path(c.file).filename().string(), again)), StripTags(info));
    ExpectSound(again, std::string(c.file) + " converted to " + ext);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SampleFile,
    ::testing::Values(SampleCase{"xt/nut.x_t", PK_CLASS_body, 1, 4, "solid"},
                      SampleCase{"xt/ring.x_t", PK_CLASS_body, 1, 12, "solid"},
                      SampleCase{"xt/asme97-han-part1/part.xmt_txt", PK_CLASS_body, 1, 46, "solid"},
                      SampleCase{"xt/asme97-han-part2/part.xmt_txt", PK_CLASS_body, 1, -1, "solid"},
                      SampleCase{"xt/blockhole_M.x_t", PK_CLASS_assembly, 4, 28, "solid"},
                      SampleCase{"xt/LONGBAR.x_t", PK_CLASS_assembly, 4, 24, "solid"},
                      SampleCase{"xt/rci_std.x_t", PK_CLASS_body, 1, 24, "solid"},
                      SampleCase{"xt/Ansys_logo_2D.x_t", PK_CLASS_body, 3, -1, "sheet"},
                      SampleCase{"xt/gingerbread.x_t", PK_CLASS_body, 1, 682, "solid"},
                      // Real files that carry a user field on every node, a cone that widens along
                      // its axis, and an embedded schema that inserts a field into the base LIMIT.
                      SampleCase{"xt-real/aris-scara-ground.xmt_txt", PK_CLASS_body, 1, 3, "solid"},
                      SampleCase{"xt-real/pumi-disk_nat.x_t", PK_CLASS_body, 1, 1, "sheet"},
                      SampleCase{"xt-real/pumi-kova_nat.x_t", PK_CLASS_body, 1, 8, "solid"},
                      SampleCase{"xt-real/pumi-simextrusion-geom.xmt_txt", PK_CLASS_body, 1, 11, "solid"},
                      SampleCase{"xt-real/scorec-core-sphere.x_t", PK_CLASS_body, 1, 2, "solid"},
                      // A plain file of a schema number without a table, no header, one line.
                      SampleCase{"pk/block_hole_one_line.x_t", PK_CLASS_body, 1, 7, "solid"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores and must be unique within the
      // suite, so the whole path is used: "xt/nut.x_t" becomes "xt_nut_x_t".
      std::string n = info.param.file;
      // The cast matters because isalnum is undefined for a negative char.
      for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(PartFile, UnreadableFilesGiveAnErrorWithAMessage) {
  fixtures::StartSession();
  std::ifstream in(Sample("nut.x_t"), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string nut = ss.str();
  auto write = [](const std::string& name, const std::string& bytes) {
    const std::string p = (TempDir() / name).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to the reader.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  };
  // The name carries a valid part-file extension, so the refusal has to come from its being a
  // directory.
  const fs::path dir = TempDir() / "adir.x_t";
  fs::create_directories(dir);
  const struct {
    const char* what;
    std::string path;
    const char* says;  // part of the message, when pinned
  } cases[] = {
      {"a missing file", (TempDir() / "no_such_part.x_t").string(), "no part file found"},
      {"a name without a part-file extension", Sample("SOURCES.md"), "extension"},
      {"an empty file", write("empty.x_t", ""), "empty"},
      {"a truncated part", write("truncated.x_t", nut.substr(0, nut.size() / 2)), nullptr},
      {"text that is not a part", write("prose.x_t", "This is not a part file.\n"), nullptr},
      {"a directory named like a part file", dir.string(), "is a directory"},
  };
  // The session is shared with other tests in the process and may already hold parts, so the count
  // is compared before and after, not with zero.
  int parts_before = 0;
  PK_SESSION_ask_parts(&parts_before, nullptr);
  for (const auto& c : cases) {
    std::vector<PK_PART_t> parts;
    const PartFileStatus st = ReceivePartFile(c.path, &parts);
    EXPECT_NE(st.code, 0) << c.what;
    EXPECT_FALSE(st.message.empty()) << c.what;
    // A null entry only requires some message; it must not reach find, which needs a real string.
    if (c.says) {
      EXPECT_NE(st.message.find(c.says), std::string::npos) << c.what << ": " << st.message;
    }
    EXPECT_TRUE(parts.empty()) << c.what;
  }
  int parts_after = 0;
  PK_SESSION_ask_parts(&parts_after, nullptr);
  // A failed read must leave no part behind in the session, even when the file breaks off halfway.
  EXPECT_EQ(parts_after, parts_before);
}

}  // namespace
}  // namespace kivu::pk
