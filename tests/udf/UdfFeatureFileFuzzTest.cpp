// The feature file fuzzer's seeds and its step as a plain function: the library still writes the
// seed templates of a pocket and of a dovetail slot as they are kept, and every seed, and every
// truncated or damaged copy of one, reads soundly (a template that writes and reads back to the same
// text, or one line naming the file and line).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "TestPaths.h"
#include "UdfFeatureFuzzStep.h"
#include "UdfParts.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"
#include "udf/UdfTemplateData.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string SeedDir() { return std::string(KIVU_SOURCE_DIR) + "/tools/fuzz/seeds/fuzz_udf_read"; }

std::string Scratch() { return std::string(kivu::test::ProcessTempDir()) + "/fuzz.udf"; }

std::string Check(const std::string& text) {
    return kivu::udf::fuzz::UdfFeatureReadCheck(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                                Scratch());
}

// The feature file of a template made of the faces, as the library writes it.
std::string WrittenTemplate(int body, const std::vector<int>& faces, const char* name) {
    AQVList<int> list;
    for (int f : faces) list.Append(f);
    UdfFacesetTemplateData selection(body, list, name, nullptr, nullptr);
    selection.SetMarkFaces(1);
    UdfFacesetTemplate* made = nullptr;
    EXPECT_TRUE(udf_create_template(&selection, &made).IsOk());
    if (!made) return {};
    const std::string path = std::string(kivu::test::ProcessTempDir()) + "/" + name + ".udf";
    EXPECT_TRUE(udf_write_feature_file(made, path.c_str()).IsOk());
    udf_delete_template(made);
    return ReadAll(path);
}

class UdfFeatureFuzz : public ::testing::Test {
protected:
    // The library is started on the running kernel, after any parts are made, as a session that
    // loads them first does.
    void Start() {
        mdltest::StartKernel();
        udf_terminate();
        ASSERT_TRUE(udf_initialize().IsOk());
    }
    void TearDown() override { udf_terminate(); }
};

// KIVU_UPDATE_FUZZ_SEEDS=1 rewrites the kept seeds after a deliberate change of the template text.
TEST_F(UdfFeatureFuzz, TheLibraryWritesTheKeptSeeds) {
    const udftest::PocketPlate pocket = udftest::MakePocketPlate(false);
    ASSERT_EQ(pocket.pocket.size(), 5u);
    const udftest::DovetailPlate dovetail = udftest::MakeDovetailPlate(false);
    ASSERT_NE(dovetail.body, 0);
    Start();
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"pocket.udf", WrittenTemplate(pocket.body, pocket.pocket, "Pocket")},
        {"dovetail-slot.udf", WrittenTemplate(dovetail.body, dovetail.slots[1], "DovetailSlot")},
    };
    QVBody(pocket.body).DeleteBody();
    QVBody(dovetail.body).DeleteBody();
    for (const auto& [name, text] : seeds) {
        SCOPED_TRACE(name);
        ASSERT_NE(text.find("<start_graph>"), std::string::npos);
        const std::string kept = SeedDir() + "/" + name;
        if (std::getenv("KIVU_UPDATE_FUZZ_SEEDS")) std::ofstream(kept, std::ios::binary | std::ios::trunc) << text;
        EXPECT_EQ(ReadAll(kept), text);
        EXPECT_EQ(Check(text), "");
    }
}

TEST_F(UdfFeatureFuzz, EverySeedAndDamagedCopyReadsSoundly) {
    Start();
    for (const char* name : {"pocket.udf", "dovetail-slot.udf"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadAll(SeedDir() + "/" + name);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(Check(text), "");
        // Cut at many places, and with a byte changed at many places.
        const std::size_t step = text.size() / 40 + 1;
        for (std::size_t at = 0; at < text.size(); at += step) {
            EXPECT_EQ(Check(text.substr(0, at)), "") << "cut at " << at;
            std::string damaged = text;
            damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
            EXPECT_EQ(Check(damaged), "") << "changed at " << at;
        }
    }
}

}  // namespace
