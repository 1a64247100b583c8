#include <gtest/gtest.h>

#include "ProcessFixtures.h"
#include "process/FaceRegions.h"

using processtest::List;

namespace {

TEST(FaceRegions, FacesGroupIntoSetsThroughSharedEdges) {
    const int block = processtest::MakeBlock();
    const int top = processtest::FaceWithNormal(block, 0, 0, 1);
    const int bottom = processtest::FaceWithNormal(block, 0, 0, -1);
    const int side = processtest::FaceWithNormal(block, 1, 0, 0);
    ASSERT_TRUE(top && bottom && side);
    std::vector<int> all = processtest::Faces(block);
    AQVList<int> everything;
    for (int f : all) everything.Append(f);
    struct Case {
        const char* name;
        AQVList<int> faces;
        int sets;
    } cases[] = {
        {"empty", AQVList<int>(), 0},
        {"one face", List({top}), 1},
        {"two faces across an edge", List({top, side}), 1},
        {"opposite faces", List({top, bottom}), 2},
        {"opposite faces joined by a side", List({top, bottom, side}), 1},
        {"the whole body", everything, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountConnectedFaceSets(c.faces), c.sets);
    }
    EXPECT_EQ(TotalFaceArea(AQVList<int>()), -1.0);
    EXPECT_NEAR(TotalFaceArea(List({top, side})), 200.0, 1e-6);
}

}  // namespace
