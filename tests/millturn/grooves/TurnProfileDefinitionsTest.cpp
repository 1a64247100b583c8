// The turn profile definition file: the definitions a well-formed file holds, and one line naming
// the file and the line for a malformed, truncated or hostile one, which then adds nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "MIL/para/MDL/QVBody.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "millturn/grooves/recognizer/TurnProfileDefinitions.h"
#include "ProfileDefinitionsFuzzStep.h"
#include "TestPaths.h"

namespace {

// Binary mode keeps line ends and NUL bytes as given. The stream is a temporary that closes at the
// end of its statement, so the text is on disk before the path is returned. A name used again
// overwrites the earlier file.
std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = std::string(kivu::test::ProcessTempDir()) + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The list holds plain pointers, so the definitions are deleted one by one and the list is then
// emptied, which leaves no dangling entry behind.
void Release(AQVList<QVTurnProfileDef*>& list) {
    for (int i = 0; i < list.GetCount(); ++i) delete list[i];
    list.RemoveAll();
}

// The file mixes what the reader has to tolerate: words ahead of the opening keyword, keywords in
// either case, text between blocks and a whole block on one line. The START_PRF_DEF in the first
// line opens nothing, since START_PRF_DEFS has not been read yet; otherwise the count would not be
// 2.
TEST(TurnProfileDefinitions, AWellFormedFileGivesItsDefinitions) {
    const std::string path = WriteFile("defs-good.txt",
                                       "ignored START_PRF_DEF words\n"
                                       "start_prf_defs\n"
                                       "START_PRF_DEF\n"
                                       "  NAMES 2 SealGroove SealGroove2\n"
                                       "  LINE 10 5 10 3 TRIM_POINT_LOCATION_END 1\n"
                                       "  line 10 3 6 3 NONE 0\n"
                                       "  LINE 6 3 6 0.1 trim_point_location_start\n"
                                       "END_PRF_DEF\n"
                                       "garbage between blocks\n"
                                       "START_PRF_DEF NAME First NAME Second ARC 0 0 2 0 1 CONCAVE end_prf_def\n");
    AQVList<QVTurnProfileDef*> list;
    std::string message;
    ASSERT_EQ(aaqv::ReadProfileDefinitions(path.c_str(), list, message), 2);
    EXPECT_EQ(message, "");
    QVTurnProfileDef* seal = list[0];
    ASSERT_EQ(seal->GetNameCount(), 2);
    EXPECT_STREQ(seal->GetName(0), "SealGroove");
    EXPECT_STREQ(seal->GetName(1), "SealGroove2");
    ASSERT_EQ(seal->Segments().GetCount(), 3);
    const QVGenericProfileSegmentDef* first = seal->Segments()[0];
    EXPECT_EQ(first->kind, 0);
    EXPECT_EQ(first->trimLocation, 2);
    // The flag is the reverse of the number closing the segment: the 1 in the first LINE gives 0
    // here, the 0 in the second gives a free length of 1.
    EXPECT_EQ(first->freeLength, 0);
    EXPECT_DOUBLE_EQ(first->start.y(), 5.0);
    EXPECT_EQ(seal->Segments()[1]->freeLength, 1);
    // A trim word in lower case is no trim point; the number is kept in single precision.
    EXPECT_EQ(seal->Segments()[2]->trimLocation, 0);
    EXPECT_EQ(seal->Segments()[2]->end.y(), static_cast<double>(0.1f));
    QVTurnProfileDef* arc = list[1];
    // The block has two NAME entries, and the later one replaces the earlier instead of adding to
    // it.
    ASSERT_EQ(arc->GetNameCount(), 1);
    EXPECT_STREQ(arc->GetName(0), "Second");
    ASSERT_EQ(arc->Segments().GetCount(), 1);
    EXPECT_EQ(arc->Segments()[0]->kind, 1);
    EXPECT_EQ(arc->Segments()[0]->convexity, 0);
    EXPECT_DOUBLE_EQ(arc->Segments()[0]->radius, 1.0);
    Release(list);
}

TEST(TurnProfileDefinitions, AMalformedFileIsNamedWithItsLineAndAddsNothing) {
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"arc without convexity", "START_PRF_DEFS\nSTART_PRF_DEF\nARC 0 0 1 0 1 convex\nEND_PRF_DEF\n", 3},
        {"truncated block", "START_PRF_DEFS\nSTART_PRF_DEF\nNAME A\nLINE 0 0 1 0 NONE\n", 4},
        {"truncated line", "START_PRF_DEFS\nSTART_PRF_DEF\nLINE 0 0", 3},
        {"not a number", "START_PRF_DEFS\nSTART_PRF_DEF\n\nLINE 0 zero 1 0 NONE\nEND_PRF_DEF\n", 4},
        {"negative name count", "START_PRF_DEFS\nSTART_PRF_DEF\nNAMES -3 a b\nEND_PRF_DEF\n", 3},
        {"huge name count", "START_PRF_DEFS\nSTART_PRF_DEF\nNAMES 2000000000 a\nEND_PRF_DEF\n", 3},
        {"over-long name", "START_PRF_DEFS\nSTART_PRF_DEF\nNAME " + std::string(5000, 'x') + "\nEND_PRF_DEF\n", 3},
        {"binary content", std::string("START_PRF_DEFS\nSTART_PRF_DEF\n\0\x01\x02", 33), 3},
        {"a coordinate that is no finite number", "START_PRF_DEFS\nSTART_PRF_DEF\nLINE 0 0\nnan 1 NONE\nEND_PRF_DEF\n", 4},
        {"an infinite radius", "START_PRF_DEFS\nSTART_PRF_DEF\nARC 0 0 1 0 -INF CONVEX\nEND_PRF_DEF\n", 3},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile("defs-bad.txt", c.text);
        AQVList<QVTurnProfileDef*> list;
        std::string message;
        EXPECT_EQ(aaqv::ReadProfileDefinitions(path.c_str(), list, message), 0) << c.what;
        // Searching backwards from position 0 can only succeed at the very start, so this is a
        // prefix test: the message must begin with the path, the line number and a colon.
        EXPECT_EQ(message.rfind(path + ":" + std::to_string(c.line) + ": ", 0), 0u) << c.what << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << c.what;
        // The list should be empty here; releasing it anyway keeps a failed case from leaking its
        // definitions.
        Release(list);
    }
}

TEST(TurnProfileDefinitions, NoPathOrNoFileGivesNothingQuietly) {
    AQVList<QVTurnProfileDef*> list;
    std::string message;
    EXPECT_EQ(aaqv::ReadProfileDefinitions(nullptr, list, message), 0);
    EXPECT_EQ(aaqv::ReadProfileDefinitions((std::string(kivu::test::ProcessTempDir()) + "/no-such-file").c_str(), list, message), 0);
    EXPECT_EQ(message, "");
    // A block without START_PRF_DEFS ahead of it is plain text to the reader, so the file counts
    // as holding no definitions and not as malformed, and the message stays empty.
    const std::string path = WriteFile("defs-none.txt", "START_PRF_DEF NAME A END_PRF_DEF\n");
    EXPECT_EQ(aaqv::ReadProfileDefinitions(path.c_str(), list, message), 0);
    EXPECT_EQ(message, "");

    // Through the recognizer's options: the message is kept, the run goes on without definitions.
    AaqvGrooveRecogniser recogniser{QVBody()};
    recogniser.Options().SetProfileDefinitionFile(
        WriteFile("defs-bad2.txt", "START_PRF_DEFS START_PRF_DEF ARC 0 0 1 0 1 ROUND END_PRF_DEF").c_str());
    EXPECT_EQ(recogniser.ReadProfileDefinitions(list), 0);
    EXPECT_NE(recogniser.GetDefinitionFileMessage().find("defs-bad2.txt:1: "), std::string::npos);
}

// The fuzzer's step as a plain function on its seeds (the built-in groove shapes as definitions) and on
// copies of each cut or with a byte changed at many places: each reads soundly.
TEST(TurnProfileDefinitions, EveryFuzzSeedAndDamagedCopyReadsSoundly) {
    const std::string scratch = std::string(kivu::test::ProcessTempDir()) + "/fuzz.prf";
    // Gives an empty string when the read went well and otherwise a text describing the failure,
    // which the expectations below print. The scratch path is shared by all calls, so they have to
    // run one after another.
    const auto check = [&](const std::string& text) {
        return kivu::millturn::fuzz::ProfileDefinitionsReadCheck(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                                 text.size(), scratch);
    };
    int seeds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KIVU_SOURCE_DIR) + "/tools/fuzz/seeds/fuzz_profile_read")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        AQVList<QVTurnProfileDef*> list;
        std::string message;
        // The untouched seed must read without a message and give at least one definition, so that
        // the damaged copies start from valid input.
        EXPECT_GT(aaqv::ReadProfileDefinitions(entry.path().c_str(), list, message), 0);
        EXPECT_EQ(message, "");
        Release(list);
        // The step is larger than a fiftieth of the text, so at most 50 places are tried, and
        // adding 1 keeps it from being zero for short texts. A text of 1000 bytes gives steps of
        // 21 and 48 places. The first cut, at 0, checks an empty file.
        for (std::size_t at = 0; at < text.size(); at += text.size() / 50 + 1) {
            EXPECT_EQ(check(text.substr(0, at)), "") << "cut at " << at;
            std::string damaged = text;
            // XOR with a value other than zero always changes the byte: 'A' (0x41) becomes 0x60,
            // and the digit '0' (0x30) becomes the control character 0x11.
            damaged[at] = static_cast<char>(damaged[at] ^ 0x21);
            EXPECT_EQ(check(damaged), "") << "changed at " << at;
        }
        ++seeds;
    }
    // Without this count an empty seed directory would pass, having checked nothing.
    EXPECT_GE(seeds, 8);
}

}  // namespace
