// The programs never lose or destroy what they write: kivu-part convert refuses to write over its
// input under any spelling, writes the name it is given and nothing else, and leaves an older output
// byte for byte when the write cannot finish; output to standard output that cannot be written fails
// every command with one line on standard error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace outputtest {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProgramOutput : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(kivu::test::ProcessTempDir()) /
               ("output_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "work");
        fs::copy_file(fs::path(KIVU_SOURCE_DIR) / "tests/data/pk/block_hole.x_t", Work("a.x_t"));
        input_ = Slurp(Work("a.x_t"));
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Work(const std::string& name) const { return dir_ / "work" / name; }

    // A shell line run in the work folder, with `prelude` (a ulimit, say) before the program;
    // `stdoutTo` is where standard output goes (a file of the test's folder when empty).
    Outcome Shell(const std::string& program, const std::string& args, const std::string& stdoutTo = "",
              const std::string& prelude = "") const {
        const std::string out = (dir_ / "program.out").string(), err = (dir_ / "program.err").string();
        const std::string line = "cd '" + (dir_ / "work").string() + "' && " + prelude + " '" + program + "' " + args +
                                 " >'" + (stdoutTo.empty() ? out : stdoutTo) + "' 2>'" + err + "'";
        fs::remove(out);
        const int raw = std::system(line.c_str());
        Outcome r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    Outcome Part(const std::string& args, const std::string& stdoutTo = "", const std::string& prelude = "") const {
        return Shell(KIVU_PART_PROGRAM, args, stdoutTo, prelude);
    }

    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ / "work")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::string input_;
};

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The input under its own name, another spelling, a symbolic link or a hard link is refused as the
// output (bad usage, one line), and the input stays byte for byte.
TEST_F(ProgramOutput, ConvertRefusesToWriteOverItsInput) {
    fs::create_symlink("a.x_t", Work("link.x_t"));
    fs::create_hard_link(Work("a.x_t"), Work("hard.x_t"));
    const std::vector<std::string> before = Listing();
    for (const char* args : {"a.x_t a.x_t", "a.x_t ./a.x_t", "a.x_t ../work/a.x_t", "a.x_t link.x_t", "a.x_t hard.x_t",
                             "link.x_t a.x_t", "hard.x_t ./link.x_t"}) {
        SCOPED_TRACE(args);
        const Outcome r = Part(std::string("convert ") + args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("input"), std::string::npos) << r.err;
        EXPECT_EQ(Slurp(Work("a.x_t")), input_);
        EXPECT_TRUE(fs::is_symlink(Work("link.x_t")));
        EXPECT_EQ(Listing(), before);
    }
}

// The output is written under the name given, whatever the case of its extension: the lower-case file
// of the same stem (the input itself, or an unrelated file) is never touched, and nothing else is made;
// also when the input is a STEP file.
TEST_F(ProgramOutput, ConvertWritesTheNameItIsGivenAndNothingElse) {
    std::ofstream(Work("f.x_t"), std::ios::binary) << "unrelated\n";
    std::ofstream(Work("g.x_t"), std::ios::binary) << "unrelated too\n";
    fs::copy_file(Work("a.x_t"), Work("e.x_t"));
    const fs::path step = fs::path(KIVU_DATA_DIR) / "step" / "hcadnet-case3.stp";
    ASSERT_TRUE(fs::exists(step)) << step;
    fs::copy_file(step, Work("x.stp"));
    for (const char* args : {"e.x_t e.X_T", "a.x_t f.X_T", "a.x_t f.X_B", "x.stp g.X_T"}) {
        SCOPED_TRACE(args);
        const Outcome r = Part(std::string("convert ") + args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
    EXPECT_EQ(Slurp(Work("e.x_t")), input_);
    EXPECT_EQ(Slurp(Work("f.x_t")), "unrelated\n");
    EXPECT_EQ(Slurp(Work("g.x_t")), "unrelated too\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.x_t", "e.X_T", "e.x_t", "f.X_B", "f.X_T", "f.x_t", "g.X_T",
                                                   "g.x_t", "x.stp"}));
    for (const auto& [written, faces] : {std::pair{"e.X_T", 7}, {"f.X_B", 7}, {"g.X_T", 26}}) {
        const Outcome info = Part(std::string("info ") + written);
        EXPECT_EQ(info.status, 0) << written << ": " << info.err;
        EXPECT_NE(info.out.find("\"faces\": " + std::to_string(faces)), std::string::npos) << info.out;
    }
}

// A convert whose write cannot finish (a file-size limit of one block, as on a full disk) fails with
// one line naming the output, and an older output stays byte for byte, with no file left beside it.
TEST_F(ProgramOutput, ConvertThatCannotFinishLeavesTheOlderOutput) {
    const std::string older = "an older output\n";
    std::ofstream(Work("out.x_t"), std::ios::binary) << older;
    for (const char* out : {"out.x_t", "new.x_b"}) {
        SCOPED_TRACE(out);
        const Outcome r = Part(std::string("convert a.x_t ") + out, "", "ulimit -f 1 &&");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_EQ(r.err.rfind(std::string("kivu-part: ") + out + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("could not be written"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Slurp(Work("out.x_t")), older);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.x_t", "out.x_t"}));
}

// Every command whose standard output is a full device fails (exit status 1) with one line saying so,
// instead of succeeding with its output lost.
TEST_F(ProgramOutput, OutputToAFullDeviceFailsEveryCommand) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const struct {
        const char* program;
        const char* args;
    } cases[] = {{KIVU_PART_PROGRAM, "info a.x_t"},
                 {KIVU_PART_PROGRAM, "info --faces a.x_t"},
                 {KIVU_PART_PROGRAM, "check a.x_t"},
                 {KIVU_PART_PROGRAM, "recognize --families holes a.x_t"},
                 {KIVU_PART_PROGRAM, "recognize --json --families holes a.x_t"},
                 {KIVU_PART_PROGRAM, "--help"},
                 {KIVU_PART_PROGRAM, "recognize --help"},
                 {KIVU_INFO_PROGRAM, ""},
                 {KIVU_BLENDS_PROGRAM, "faces a.x_t 0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args);
        const Outcome good = Shell(c.program, c.args);
        ASSERT_EQ(good.status, 0) << good.err;
        ASSERT_FALSE(good.out.empty());
        const Outcome full = Shell(c.program, c.args, "/dev/full");
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(Lines(full.err), 1u) << full.err;
        EXPECT_NE(full.err.find("could not be written"), std::string::npos) << full.err;
    }
}

}  // namespace
}  // namespace outputtest
