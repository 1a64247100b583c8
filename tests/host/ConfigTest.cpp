// KIVU.cfg: the field layout byte for byte, damaged files, the string forms and the file itself.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "host/CKIVUData.h"
#include "host/kvuScene.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Floats(std::initializer_list<float> values) {
    std::vector<std::uint8_t> out;
    for (float v : values) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

void AppendInt(std::vector<std::uint8_t>& to, std::int32_t v) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    to.insert(to.end(), b, b + 4);
}

void AppendShortString(std::vector<std::uint8_t>& to, const std::string& s) {
    to.push_back(static_cast<std::uint8_t>(s.size()));
    to.insert(to.end(), s.begin(), s.end());
}

// The defaults as a file: scene material, view colours interleaved, white tree, no directory.
std::vector<std::uint8_t> DefaultFile() {
    std::vector<std::uint8_t> f = Floats({0.48f, 0.48f, 0.48f, 1.0f, 0.0f, 0.9f, 0.0f, 1.0f});
    // background, wireframe, shade for red, green, blue, alpha.
    Append(f, Floats({1, 0, 0.48f, 1, 0, 0.48f, 1, 0, 0.48f, 1, 1, 1}));
    AppendInt(f, 255);
    AppendInt(f, 255);
    AppendInt(f, 255);
    AppendShortString(f, "");
    AppendInt(f, 0);
    return f;
}

class Config : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = fs::current_path();
        m_dir = fs::temp_directory_path() / ("kivu_cfg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        CKIVUData(std::string()).Load(); // the defaults
        KivuViewColors().background[0] = KivuViewColors().background[1] = KivuViewColors().background[2] = 1.0f;
    }
    void TearDown() override {
        fs::current_path(m_cwd);
        fs::remove_all(m_dir);
        kvuScene::ResetDefaultMaterial();
        ResetViewColors();
    }
    fs::path m_cwd;
    fs::path m_dir;
};

TEST_F(Config, DefaultsAreWrittenInTheFieldOrder) {
    CKIVUData data((m_dir / "KIVU.cfg").string());
    EXPECT_EQ(data.Serialize(), DefaultFile());
}

TEST_F(Config, ValuesSurviveAWriteAndARead) {
    const float red[4] = {1, 0, 0, 1};
    kvuScene::DefaultMaterial().SetColor(red);
    KivuViewColors().background[2] = 0.25f;
    KivuTreeColor() = 0x00102030u;
    CKIVUData data((m_dir / "KIVU.cfg").string());
    std::vector<std::string> names, dirs;
    for (int i = 0; i < 60; ++i) {
        names.push_back("fav " + std::to_string(i));
        dirs.push_back("/data/parts/" + std::to_string(i));
    }
    names[5] = std::string(300, 'n');
    data.SetFavorites(names, dirs);
    ASSERT_TRUE(data.Save());
    const std::vector<std::uint8_t> written = data.Serialize();

    kvuScene::ResetDefaultMaterial();
    KivuTreeColor() = 0xFFFFFFu;
    CKIVUData again((m_dir / "KIVU.cfg").string());
    again.Load();
    ASSERT_EQ(again.GetFavoriteCount(), 60);
    EXPECT_EQ(again.GetFavoriteName(5), names[5]);
    EXPECT_EQ(again.GetFavoriteDir(59), "/data/parts/59");
    float color[4];
    kvuScene scene;
    scene.GetDefaultColor(color);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[1], 0.0f);
    EXPECT_EQ(KivuTreeColor(), 0x00102030u);
    EXPECT_EQ(KivuViewColors().background[2], 0.25f);
    // The working directory written was the one current at the save, and the load went there.
    EXPECT_EQ(again.WorkingDirectory(), data.WorkingDirectory());
    EXPECT_EQ(again.Serialize(), written);
}

TEST_F(Config, LongStringsTakeTheWiderPrefixes) {
    struct Case {
        std::size_t length;
        std::vector<std::uint8_t> prefix;
    } cases[] = {
        {254, {254}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        CKIVUData data((m_dir / "KIVU.cfg").string());
        data.SetFavorites({std::string(c.length, 'x')}, {"d"});
        const std::vector<std::uint8_t> bytes = data.Serialize();
        const std::size_t at = DefaultFile().size();
        ASSERT_GT(bytes.size(), at + c.prefix.size()) << c.length;
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at),
                                            bytes.begin() + static_cast<long>(at + c.prefix.size())),
                  c.prefix)
            << c.length;
        CKIVUData back((m_dir / "KIVU.cfg").string());
        back.Deserialize(bytes);
        ASSERT_EQ(back.GetFavoriteCount(), 1) << c.length;
        EXPECT_EQ(back.GetFavoriteName(0).size(), c.length);
    }
}

TEST_F(Config, DamagedFilesKeepWhatWasReadBeforeTheDamage) {
    std::vector<std::uint8_t> file = DefaultFile();
    file.resize(file.size() - 4); // no favourites count
    AppendInt(file, 3);
    AppendShortString(file, "one");
    AppendShortString(file, "/one");
    AppendShortString(file, "two");
    AppendShortString(file, "/two");
    AppendShortString(file, "three"); // the directory of the third is missing

    struct Case {
        std::size_t keep;
        float sceneRed;
        int favourites;
    } cases[] = {
        {32, 0.75f, 0},          // only the scene material
        {20, 0.75f, 0},          // part of the highlight: the colour was applied
        {10, 0.48f, 0},          // not even a colour
        {file.size(), 0.75f, 2}, // the count says 3, the file ends after two pairs
    };
    for (const Case& c : cases) {
        kvuScene::ResetDefaultMaterial();
        std::vector<std::uint8_t> bytes(file.begin(), file.begin() + static_cast<long>(c.keep));
        const std::vector<std::uint8_t> red = Floats({0.75f});
        std::copy(red.begin(), red.end(), bytes.begin());
        {
            std::ofstream out(m_dir / "KIVU.cfg", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        CKIVUData data((m_dir / "KIVU.cfg").string());
        data.Load();
        EXPECT_EQ(kvuScene::DefaultMaterial().m_color[0], c.sceneRed) << c.keep;
        EXPECT_EQ(data.GetFavoriteCount(), c.favourites) << c.keep;
        EXPECT_EQ(KivuTreeColor(), 0x00FFFFFFu) << c.keep;
    }
}

TEST_F(Config, WideStringsAreReadAsText) {
    std::vector<std::uint8_t> file = DefaultFile();
    file.resize(file.size() - 5); // drop the directory and the count
    // 0xFF, the marker 0xFFFE, then a length of 3 UTF-16 characters.
    for (int b : {0xFF, 0xFE, 0xFF, 0x03, int('a'), 0, int('b'), 0, int('c'), 0})
        file.push_back(static_cast<std::uint8_t>(b));
    AppendInt(file, 0);
    CKIVUData data((m_dir / "KIVU.cfg").string());
    const fs::path abc = m_dir / "abc";
    fs::create_directories(abc);
    fs::current_path(m_dir);
    data.Deserialize(file);
    EXPECT_EQ(data.WorkingDirectory(), "abc");
    EXPECT_EQ(fs::current_path(), fs::canonical(abc));
}

TEST_F(Config, MissingOrUnwritableFilesAreSilent) {
    // A file where the folder should be: nothing can be created below it.
    { std::ofstream(m_dir / "blocker") << "x"; }
    CKIVUData data((m_dir / "blocker" / "KIVU.cfg").string());
    data.Load();
    EXPECT_EQ(data.GetFavoriteCount(), 0);
    EXPECT_EQ(kvuScene::DefaultMaterial().m_color[0], 0.48f);
    EXPECT_FALSE(data.Save());
    // The default file is in the user's configuration folder, not a system folder.
    EXPECT_EQ(fs::path(CKIVUData().Path()).filename(), "KIVU.cfg");
    EXPECT_NE(CKIVUData().Path().rfind("/etc", 0), 0u);
}

// A save that cannot finish (here at a file-size limit, as on a full disk) leaves the previous
// settings byte for byte and nothing else beside them; the next save that can finish replaces them.
TEST_F(Config, ASaveThatFailsMidwayLeavesThePreviousFile) {
    const fs::path path = m_dir / "KIVU.cfg";
    CKIVUData data(path.string());
    ASSERT_TRUE(data.Save());
    auto slurp = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = slurp();
    data.SetFavorites(std::vector<std::string>(100, std::string(100, 'n')), std::vector<std::string>(100, "/parts"));
    {
        kivu::test::FileSizeLimit limit(before.size() + 100);
        EXPECT_FALSE(data.Save());
    }
    EXPECT_EQ(slurp(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    ASSERT_TRUE(data.Save());
    EXPECT_GT(slurp().size(), before.size() + 10000);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

} // namespace
