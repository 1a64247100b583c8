// The point-list reader on hostile text: values that are no position, and files too long to
// read whole.
#include <gtest/gtest.h>

#include <string>

#include "host/CKIVUSketchMan.h"

namespace {

TEST(PointListReader, LinesWithoutAFinitePositionAreSkipped) {
    const char* lines[] = {"P nan 1 2", "P 1 inf 2", "P 1 2 -infinity", "P 1e999 0 0", "P 0 -1e400 0"};
    for (const char* line : lines)
        EXPECT_TRUE(KivuReadPointList(line).empty()) << line;
    EXPECT_EQ(KivuReadPointList("P nan 1 2\nQ 1 2 3\n").size(), 1u);
}

TEST(PointListReader, HugeTextsAreReadOnlyInPart) {
    // More points than the reader takes.
    std::string many;
    for (std::size_t i = 0; i < kKivuPointListMaxPoints + 5; ++i)
        many += "P 1 2 3\n";
    EXPECT_EQ(KivuReadPointList(many).size(), kKivuPointListMaxPoints);
    // A point beyond the readable length is not reached.
    const std::string filler(kKivuPointListMaxBytes, '\n');
    EXPECT_TRUE(KivuReadPointList(filler + "P 1 2 3\n").empty());
    EXPECT_EQ(KivuReadPointList("P 1 2 3\n" + filler).size(), 1u);
}

} // namespace
