// Profile sheets of a block pocket: which wall carries each sheet edge, the carry-over of face
// lists onto a new outline, and the replacement of both profile sheets.
#include <gtest/gtest.h>

#include <vector>

#include "GroupingFixtures.h"
#include "MIL/para/MDL/MDLReport.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "grouping/GrouperSupport.h"

namespace gs = groupingsupport;

namespace {

using groupingtest::ListOf;
using processtest::Items;

// A sheet made from the face, lifted by dz.
int SheetOf(int face, double dz) {
    QVBody sheet = CreateFaceSheetBody(QVFace(face));
    gs::MoveBody(sheet, QVVector(0, 0, dz));
    return sheet.GetTag();
}

std::vector<int> MappedFaces(const AQVOrderedMap<int, int>& map) {
    std::vector<int> faces;
    AQVOrderedMap<int, int>::POSITION pos = map.GetStartPosition();
    while (pos) {
        int e = 0, f = 0;
        map.GetNextAssoc(pos, e, f);
        faces.push_back(f);
    }
    return faces;
}

class ProfileRemapping : public ::testing::Test {
protected:
    void SetUp() override {
        part = groupingtest::MakeBlockPocket();
        ASSERT_NE(part.floor, 0);
        ASSERT_EQ(part.walls.size(), 4u);
    }
    groupingtest::BlockPocket part;
};

TEST_F(ProfileRemapping, EachSheetEdgeGoesToTheFirstFaceCarryingIt) {
    struct Case {
        const char* name;
        double lift;
        int floorFirst;     // the floor (which holds every edge) leads the list
        int walls;          // the walls are listed
        int expectedWalls;  // edges mapped to walls
        int expectedFloor;  // edges mapped to the floor
    } cases[] = {
        {"walls stand on the floor's edges", 0.0, 0, 1, 4, 0},
        {"the floor listed first takes every edge", 0.0, 1, 1, 0, 4},
        {"a lifted sheet: walls found by their projected points", 5.0, 0, 1, 4, 0},
        {"a lifted sheet and only the floor: nothing", 5.0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const int sheet = SheetOf(part.floor, c.lift);
        std::vector<int> faces;
        if (c.floorFirst) faces.push_back(part.floor);
        if (c.walls) faces.insert(faces.end(), part.walls.begin(), part.walls.end());
        if (!c.floorFirst) faces.push_back(part.floor);
        CMfgFeatureGrouper grouper;
        AQVOrderedMap<int, int> map;
        grouper.MapSheetEdgesToFaces(sheet, ListOf(faces), map);
        int walls = 0, floors = 0;
        for (int f : MappedFaces(map)) {
            walls += f != part.floor;
            floors += f == part.floor;
        }
        EXPECT_EQ(walls, c.expectedWalls) << c.name;
        EXPECT_EQ(floors, c.expectedFloor) << c.name;
        QVBody(sheet).DeleteBody();
    }
}

TEST_F(ProfileRemapping, ReplacedProfilesKeepTheOldTopPlane) {
    CMfgPocketFeature pocket;
    const int oldBottom = SheetOf(part.floor, 0.0), oldTop = SheetOf(part.floor, 3.0);
    pocket.SetBottomProfileSheet(oldBottom);
    pocket.SetTopProfileSheet(oldTop);
    pocket.SetProfileSheetFaces(ListOf(part.walls));
    const int fresh = SheetOf(part.floor, -1.0);  // a new outline one below the floor

    CMfgFeatureGrouper grouper;
    EXPECT_EQ(grouper.ReplaceProfiles(&pocket, 0), 0);
    ASSERT_EQ(grouper.ReplaceProfiles(&pocket, fresh), 1);
    EXPECT_EQ(pocket.GetBottomProfileSheet(), fresh);
    EXPECT_FALSE(MDLIsEntity(oldBottom));
    EXPECT_FALSE(MDLIsEntity(oldTop));
    const int top = pocket.GetTopProfileSheet();
    ASSERT_NE(top, 0);
    ASSERT_NE(top, fresh);
    // The new top is the new outline lifted into the old top plane (z = 10).
    const QVBox box = QVBody(top).GetBox();
    EXPECT_NEAR(box.low().z(), 10.0, 1e-6);
    EXPECT_NEAR(box.high().z(), 10.0, 1e-6);
    EXPECT_NEAR(box.high().x() - box.low().x(), 4.0, 1e-6);
    // Both profile maps name the walls standing on the new outline's edges.
    AQVOrderedMap<int, int> bottomMap, topMap;
    pocket.GetBottomProfile(bottomMap);
    pocket.GetTopProfile(topMap);
    EXPECT_EQ(bottomMap.GetCount(), 4);
    EXPECT_EQ(topMap.GetCount(), 4);
}

TEST_F(ProfileRemapping, WithoutATopSheetOnlyTheBottomIsReplaced) {
    CMfgPocketFeature pocket;
    const int oldBottom = SheetOf(part.floor, 0.0);
    pocket.SetBottomProfileSheet(oldBottom);
    const int fresh = SheetOf(part.floor, -1.0);
    CMfgFeatureGrouper grouper;
    EXPECT_EQ(grouper.ReplaceProfiles(&pocket, fresh), 0);
    EXPECT_EQ(pocket.GetBottomProfileSheet(), fresh);
    EXPECT_EQ(pocket.GetTopProfileSheet(), 0);
    EXPECT_FALSE(MDLIsEntity(oldBottom));
}

TEST_F(ProfileRemapping, FaceListsFollowTheEdgesOntoTheNewOutline) {
    CMfgPocketFeature X, Y;
    X.SetBottomProfileSheet(SheetOf(part.floor, 0.0));
    Y.SetBottomProfileSheet(SheetOf(part.floor, 0.0));
    // X keeps two walls as sides, Y the other two; the new outline has all four edges.
    X.SetSSFs(ListOf({part.walls[0], part.walls[1]}));
    Y.SetSSFs(ListOf({part.walls[2], part.walls[3]}));
    X.SetProfileSheetFaces(ListOf({part.walls[0]}));
    Y.SetProfileSheetFaces(ListOf({part.walls[3]}));
    Y.SetVSFs(ListOf({part.walls[1]}));
    const int fresh = SheetOf(part.floor, 0.0);
    CMfgFeatureGrouper grouper;
    CMfgPocketFeature bare;
    EXPECT_EQ(grouper.RemapProfileFaces(&X, &bare, fresh, 0), 0);
    ASSERT_EQ(grouper.RemapProfileFaces(&X, &Y, fresh, 0), 1);
    AQVList<int> ssf, sheetFaces, csf;
    X.GetSSFs(ssf);
    X.GetProfileSheetFaces(sheetFaces);
    X.GetCSFs(csf);
    EXPECT_EQ(ssf.GetCount(), 4);
    EXPECT_EQ(sheetFaces.GetCount(), 2);
    // X has no end faces and Y vertical walls: those join X's walls.
    EXPECT_EQ(Items(csf), (std::vector<int>{part.walls[1]}));
    QVBody(fresh).DeleteBody();
}

}  // namespace
