// Writing part files never destroys one: a write replaces its target whole or leaves it as it was,
// byte for byte, when it fails midway (a file-size limit stands in for a full disk); no temporary file
// is left behind; the file written is the one named, whatever the case of its extension.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "PartFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/xt/XtFile.h"

namespace kivu::pk::xtfiletest {
namespace {

namespace fs = std::filesystem;
using kivu::test::FileSizeLimit;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The names a folder holds, sorted.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class XtFileWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(kivu::test::ProcessTempDir()) /
           ("xt_write_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// A successful write replaces an older file (keeping its permission bits) or makes a new one; one
// that fails midway leaves the older file byte for byte, or no file where there was none; a folder
// or a missing folder is refused. In every case the folder holds nothing else afterwards.
TEST_F(XtFileWrite, ReplacesTheTargetWholeOrLeavesItAsItWas) {
  const std::string older = "an older part file\n";
  const std::string newer(20000, 'x');
  const struct {
    const char* what;
    bool olderFile;
    rlim_t limit;  // 0: none
    int code;
  } cases[] = {
      {"new file", false, 0, 0},
      {"older file replaced", true, 0, 0},
      {"older file, write fails midway", true, 4096, PK_ERROR_file_write_failed},
      {"no older file, write fails midway", false, 4096, PK_ERROR_file_write_failed},
      {"write fails at once", true, 1, PK_ERROR_file_write_failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = dir_ / "part.x_t";
    fs::remove(target);
    if (c.olderFile) {
      Put(target, older);
      fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    kivu::pk::xt::XtStatus st;
    if (c.limit != 0) {
      FileSizeLimit limit(c.limit);
      st = kivu::pk::xt::WriteFileReplacing(target.string(), newer);
    } else {
      st = kivu::pk::xt::WriteFileReplacing(target.string(), newer);
    }
    EXPECT_EQ(st.code, c.code) << st.message;
    if (c.code == 0) {
      EXPECT_EQ(Slurp(target), newer);
      if (c.olderFile) {
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      }
    } else {
      EXPECT_NE(st.message.find(target.string()), std::string::npos) << st.message;
      EXPECT_NE(st.message.find("File too large"), std::string::npos) << st.message;
      if (c.olderFile) {
        EXPECT_EQ(Slurp(target), older);
      } else {
        EXPECT_FALSE(fs::exists(target));
      }
    }
    EXPECT_EQ(Listing(dir_), (fs::exists(target) ? std::vector<std::string>{"part.x_t"} : std::vector<std::string>{}));
  }

  // A folder under the name, or no folder for the file: refused, nothing made or removed.
  fs::create_directories(dir_ / "folder.x_t" / "inside");
  kivu::pk::xt::XtStatus st = kivu::pk::xt::WriteFileReplacing((dir_ / "folder.x_t").string(), newer);
  EXPECT_EQ(st.code, PK_ERROR_file_open_failed);
  EXPECT_NE(st.message.find("folder"), std::string::npos) << st.message;
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.x_t" / "inside"));
  st = kivu::pk::xt::WriteFileReplacing((dir_ / "absent" / "part.x_t").string(), newer);
  EXPECT_EQ(st.code, PK_ERROR_file_open_failed);
  EXPECT_FALSE(fs::exists(dir_ / "absent"));
}

// Through a symbolic link the linked file is replaced and the link stays a link.
TEST_F(XtFileWrite, ASymbolicLinkKeepsPointingAtTheReplacedFile) {
  Put(dir_ / "real.x_t", "old");
  fs::create_symlink("real.x_t", dir_ / "link.x_t");
  ASSERT_TRUE(kivu::pk::xt::WriteFileReplacing((dir_ / "link.x_t").string(), "new").ok());
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.x_t"));
  EXPECT_EQ(Slurp(dir_ / "real.x_t"), "new");
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"link.x_t", "real.x_t"}));
}

// The whole-file service and the interface function write through the same replacing write: the
// name given is the name written (an upper-case extension included, with the lower-case file of the
// same stem left alone), and a write that fails leaves the older file of that name intact.
TEST_F(XtFileWrite, PartFilesAreWrittenUnderTheirOwnNameAndNeverHalfWay) {
  kivu::pk::fixtures::StartSession();
  const PK_BODY_t block = kivu::pk::fixtures::MakeBlockWithHole(0.02, 0.01, 0.005);
  const std::vector<PK_PART_t> parts = {block};
  const std::string unrelated = "an unrelated file\n";
  Put(dir_ / "e.x_t", unrelated);
  for (const char* name : {"e.X_T", "e.X_B", "f.x_b"}) {
    SCOPED_TRACE(name);
    const kivu::pk::PartFileStatus st = kivu::pk::TransmitPartFile(parts, (dir_ / name).string());
    ASSERT_TRUE(st.ok()) << st.message;
    std::vector<PK_PART_t> back;
    ASSERT_TRUE(kivu::pk::ReceivePartFile((dir_ / name).string(), &back).ok());
  }
  EXPECT_EQ(Slurp(dir_ / "e.x_t"), unrelated);
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"e.X_B", "e.X_T", "e.x_t", "f.x_b"}));

  // A good older file under a write that cannot finish, through both entries.
  const std::string good = Slurp(dir_ / "e.X_T");
  {
    FileSizeLimit limit(good.size() / 2);
    const kivu::pk::PartFileStatus st = kivu::pk::TransmitPartFile(parts, (dir_ / "e.X_T").string());
    EXPECT_EQ(st.code, PK_ERROR_file_write_failed);
    EXPECT_NE(st.message.find("could not be written"), std::string::npos) << st.message;
    PK_PART_transmit_o_t o;
    PK_PART_transmit_o_m(o);
    o.transmit_format = PK_transmit_format_text_c;
    EXPECT_EQ(PK_PART_transmit(1, &block, (dir_ / "e").string().c_str(), &o), PK_ERROR_file_write_failed);
  }
  EXPECT_EQ(Slurp(dir_ / "e.X_T"), good);
  EXPECT_EQ(Slurp(dir_ / "e.x_t"), unrelated);
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"e.X_B", "e.X_T", "e.x_t", "f.x_b"}));
  PK_ENTITY_delete(1, &block);
}

// The reader refuses parts that leave the size box of +-500 m, so the writer refuses to write them:
// nothing is written (an older file stays), and a part that just fits is written and read back.
TEST_F(XtFileWrite, APartOutsideTheSizeBoxIsNotWritten) {
  kivu::pk::fixtures::StartSession();
  const std::string good = "an older file\n";
  Put(dir_ / "big.x_t", good);
  struct Case {
    double side;
    bool written;
  };
  for (const Case c : {Case{499.0, true}, Case{500.0, true}, Case{500.5, false}, Case{5000.0, false}}) {
    SCOPED_TRACE(c.side);
    const PK_BODY_t block = kivu::pk::fixtures::MakeBlock(c.side, 1.0, 1.0);
    const std::vector<PK_PART_t> parts = {block};
    const fs::path target = dir_ / (c.written ? "fits.x_t" : "big.x_t");
    const kivu::pk::PartFileStatus st = kivu::pk::TransmitPartFile(parts, target.string());
    if (c.written) {
      ASSERT_TRUE(st.ok()) << st.message;
      std::vector<PK_PART_t> back;
      EXPECT_TRUE(kivu::pk::ReceivePartFile(target.string(), &back).ok());
      if (!back.empty()) PK_ENTITY_delete(static_cast<int>(back.size()), back.data());
    } else {
      EXPECT_EQ(st.code, PK_ERROR_bad_geometry);
      EXPECT_NE(st.message.find("outside the size box"), std::string::npos) << st.message;
      EXPECT_EQ(Slurp(target), good);
    }
    PK_ENTITY_delete(1, &block);
  }
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"big.x_t", "fits.x_t"}));
}

}  // namespace
}  // namespace kivu::pk::xtfiletest
