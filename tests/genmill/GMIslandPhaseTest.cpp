// The island phase and feature creation of the generic milling recognizer on parts with bosses
// (also as B-surface copies): a boss with rounded base edges, base faces outside the face set in
// whole-body and picked-face runs, islands taken from the inner loops of their floor, and the
// candidates that feature creation refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GMPhaseFixtures.h"
#include "PocketFixtures.h"
#include "genmill/GenerMillRecognizer.h"
#include "geometry/QVPosition.h"

namespace {

using gmfix::FaceAt;
using gmfix::FacesAt;
using gmfix::Sorted;
using gmfix::ToList;

void GMIslandStart(GenerMillRecognizer& r, const std::vector<int>& faces) {
    for (int f : faces) {
        r.m_faces.AddUnique(f);
        r.m_inputFaces.AddUnique(f);
    }
}

std::vector<int> GMIslandJoin(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class GMIslands : public ::testing::TestWithParam<bool> {};

TEST_P(GMIslands, TheFilletsAtTheFootOfABossJoinItsFaces) {
    const gmfix::Part part = gmfix::MakePart(gmfix::Shape::FilletedBoss, GetParam());
    ASSERT_NE(part.body, 0);
    const int top = FaceAt(part, QVPosition(20, 20, 16));
    const int floor = FaceAt(part, QVPosition(5, 5, 10));
    const std::vector<int> walls = FacesAt(
        part, {QVPosition(15, 20, 13), QVPosition(25, 20, 13), QVPosition(20, 15, 13), QVPosition(20, 25, 13)});
    // The fillet faces run round the boss's foot; each holds the point half way down its arc.
    const double d = 1.0 - 1.0 / std::sqrt(2.0);
    const std::vector<int> fillets = FacesAt(part, {QVPosition(15 - d, 20, 10 + d), QVPosition(25 + d, 20, 10 + d),
                                                    QVPosition(20, 15 - d, 10 + d), QVPosition(20, 25 + d, 10 + d)});
    ASSERT_NE(top, 0);
    ASSERT_NE(floor, 0);
    for (int f : GMIslandJoin(walls, fillets)) ASSERT_NE(f, 0);

    GenerMillRecognizer r;
    GMIslandStart(r, part.faces);
    r.BuildFaceInfos();
    for (int f : fillets) EXPECT_EQ(r.IsBlendFace(f), 1) << f;
    r.FindTopFaceIslands();
    ASSERT_EQ(r.m_features.GetCount(), 1);
    GenerMillFeature* boss = r.m_features[0];
    std::vector<int> expected = GMIslandJoin(walls, fillets);
    expected.push_back(top);
    EXPECT_EQ(Sorted(boss->CSFs), Sorted(expected));
    EXPECT_EQ(Sorted(boss->TopFaces), std::vector<int>{top});
    EXPECT_EQ(Sorted(boss->BottomFaces), std::vector<int>{floor});
    EXPECT_EQ(boss->m_kind, 1);
    r.m_features.DeleteAll();
    r.DeleteFaceInfos();
    r.DeleteBlendFeatures();
}

// The boss's top and walls alone: its floor is outside the face set and has no record. A
// whole-body run passes such a base over, so the top face leads to no island; the floor, a loop
// host next to the walls, then gives the walls alone as the island of its inner loop. A picked-face
// run builds the floor's record and finds the whole boss from its top.
TEST_P(GMIslands, ABaseFaceWithoutRecordCountsOnlyInAPickedFaceRun) {
    const gmfix::Part part = gmfix::MakePart(gmfix::Shape::Plate, GetParam());
    ASSERT_NE(part.body, 0);
    const int top = FaceAt(part, QVPosition(10, 10, 16));
    const int floor = FaceAt(part, QVPosition(20, 10, 10));
    const std::vector<int> walls = FacesAt(
        part, {QVPosition(5, 10, 13), QVPosition(15, 10, 13), QVPosition(10, 5, 13), QVPosition(10, 15, 13)});
    std::vector<int> boss = walls;
    boss.push_back(top);
    for (int f : boss) ASSERT_NE(f, 0);
    for (int localMode : {0, 1}) {
        SCOPED_TRACE(localMode);
        GenerMillRecognizer r;
        r.SetLocalMode(localMode);
        GMIslandStart(r, boss);
        r.BuildFaceInfos();
        EXPECT_EQ(r.FindFaceInfo(floor), nullptr);
        EXPECT_TRUE(r.m_loopHostFaces.Find(floor));
        AQVList<int> bases;
        EXPECT_EQ(r.IsIslandTopFace(top, bases), localMode);
        EXPECT_EQ(Sorted(bases), localMode ? std::vector<int>{floor} : std::vector<int>{});
        r.FindTopFaceIslands();
        ASSERT_EQ(r.m_features.GetCount(), 1);
        GenerMillFeature* island = r.m_features[0];
        EXPECT_EQ(Sorted(island->CSFs), Sorted(localMode ? boss : walls));
        EXPECT_EQ(Sorted(island->TopFaces), localMode ? std::vector<int>{top} : std::vector<int>{});
        EXPECT_EQ(Sorted(island->BottomFaces), std::vector<int>{floor});
        // The floor is no input face: the island's neighbour outside the set.
        EXPECT_TRUE(island->SSFs.Find(floor));
        EXPECT_EQ(r.IsOwned(top), localMode == 1);
        r.m_features.DeleteAll();
    }
}

// Without their tops the bosses are found from the floor's inner loops, one island per loop.
TEST_P(GMIslands, EachInnerLoopOfAFloorGivesItsOwnIsland) {
    const gmfix::Part part = gmfix::MakePart(gmfix::Shape::TwoBosses, GetParam());
    ASSERT_NE(part.body, 0);
    const int floor = FaceAt(part, QVPosition(20, 2, 10));
    const std::vector<int> first = FacesAt(
        part, {QVPosition(5, 10, 12), QVPosition(15, 10, 12), QVPosition(10, 5, 12), QVPosition(10, 15, 12)});
    const std::vector<int> second = FacesAt(
        part, {QVPosition(25, 10, 12), QVPosition(35, 10, 12), QVPosition(30, 5, 12), QVPosition(30, 15, 12)});
    ASSERT_NE(floor, 0);
    for (int f : GMIslandJoin(first, second)) ASSERT_NE(f, 0);
    GenerMillRecognizer r;
    std::vector<int> input = GMIslandJoin(first, second);
    input.push_back(floor);
    GMIslandStart(r, input);
    r.BuildFaceInfos();
    r.FindTopFaceIslands();
    ASSERT_EQ(r.m_features.GetCount(), 2);
    std::vector<std::vector<int>> found;
    for (int i = 0; i < 2; ++i) {
        GenerMillFeature* island = r.m_features[i];
        EXPECT_EQ(island->IsIsland, 1);
        EXPECT_EQ(island->m_kind, 1);
        EXPECT_EQ(Sorted(island->BottomFaces), std::vector<int>{floor});
        EXPECT_EQ(island->TopFaces.GetCount(), 0);
        found.push_back(Sorted(island->CSFs));
    }
    EXPECT_EQ(Sorted(std::vector<int>{found[0].front(), found[1].front()}).size(), 2u);
    EXPECT_TRUE((found[0] == Sorted(first) && found[1] == Sorted(second)) ||
                (found[0] == Sorted(second) && found[1] == Sorted(first)));
    EXPECT_FALSE(r.IsOwned(floor));
    r.m_features.DeleteAll();
}

TEST_P(GMIslands, BossesOnAFreeFloorAreChildrenOfOneFeatureMadeOfTheFloor) {
    const gmfix::Part part = gmfix::MakePart(gmfix::Shape::TwoBosses, GetParam());
    ASSERT_NE(part.body, 0);
    const int floor = FaceAt(part, QVPosition(20, 2, 10));
    ASSERT_NE(floor, 0);
    GenerMillRecognizer r;
    GMIslandStart(r, part.faces);
    r.BuildFaceInfos();
    r.FindTopFaceIslands();
    ASSERT_EQ(r.m_features.GetCount(), 2);
    GenerMillFeature* a = r.m_features[0];
    GenerMillFeature* b = r.m_features[1];
    r.FindDepressions(0);
    EXPECT_EQ(r.m_features.GetCount(), 2);  // the floor alone is no depression
    r.RelateIslands(ToList(part.faces));
    ASSERT_EQ(r.m_features.GetCount(), 3);
    GenerMillFeature* host = r.GetOwner(floor);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(Sorted(host->CSFs), std::vector<int>{floor});
    EXPECT_EQ(host->IsIsland, 0);
    ASSERT_EQ(host->m_children.GetCount(), 2);
    EXPECT_TRUE(host->m_children.Find(a));
    EXPECT_TRUE(host->m_children.Find(b));
    r.m_features.DeleteAll();
}

TEST_P(GMIslands, FeatureCreationTakesOnlyFreeInputFacesAndNamesTheNeighboursOutsideTheSet) {
    const gmfix::Part part = gmfix::MakePart(gmfix::Shape::Plate, GetParam());
    ASSERT_NE(part.body, 0);
    const int floor = FaceAt(part, QVPosition(30, 10, 4));
    const int topA = FaceAt(part, QVPosition(20, 10, 10));
    const std::vector<int> walls = FacesAt(
        part, {QVPosition(25, 10, 7), QVPosition(35, 10, 7), QVPosition(30, 5, 7), QVPosition(30, 15, 7)});
    std::vector<int> pocket = walls;
    pocket.push_back(floor);
    const int outside = FaceAt(part, QVPosition(30, 20, 0));  // the bottom face, not an input face
    ASSERT_NE(outside, 0);

    struct Case {
        const char* what;
        std::vector<int> candidates;
        int rejectSingle;
        bool made;
    };
    const Case cases[] = {
        {"no candidate", {}, 0, false},
        {"one owned candidate among free ones", {walls[0], walls[1], floor}, 0, false},
        {"a candidate outside the input faces", {walls[2], outside}, 0, false},
        {"a single face when single faces are refused", {walls[2]}, 1, false},
        {"a single face allowed", {walls[2]}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GenerMillRecognizer r;
        GMIslandStart(r, pocket);
        GenerMillFeature owner;
        r.m_faceOwners.SetAt(walls[1], &owner);
        GenerMillFeature* f = r.CreateFeature(ToList(c.candidates), AQVList<int>(), AQVList<int>(), c.rejectSingle, 0);
        EXPECT_EQ(f != nullptr, c.made);
        EXPECT_EQ(r.m_features.GetCount(), c.made ? 1 : 0);
        if (f) {
            EXPECT_EQ(r.GetOwner(walls[2]), f);
            delete f;
        }
    }

    // The pocket as the whole face set: its depression names the top face outside the set.
    GenerMillRecognizer r;
    GMIslandStart(r, pocket);
    r.BuildFaceInfos();
    r.FindTopFaceIslands();
    EXPECT_EQ(r.m_features.GetCount(), 0);
    r.FindDepressions(0);
    ASSERT_EQ(r.m_features.GetCount(), 1);
    EXPECT_EQ(Sorted(r.m_features[0]->CSFs), Sorted(pocket));
    EXPECT_EQ(Sorted(r.m_features[0]->SSFs), std::vector<int>{topA});
    EXPECT_EQ(r.m_faces.GetCount(), 0);
    r.m_features.DeleteAll();
}

// The rounded pocket: its concave fillets carry the flood from the floor to the walls and round the
// corners, so the whole pocket is one depression.
TEST_P(GMIslands, AFloodOverConcaveEdgesCrossesConcaveFillets) {
    const pockettest::PocketPart part = pockettest::MakeFilletedPocket(GetParam());
    ASSERT_NE(part.body, 0);
    GenerMillRecognizer r;
    GMIslandStart(r, part.faces);
    r.BuildFaceInfos();
    r.FindTopFaceIslands();
    EXPECT_EQ(r.m_features.GetCount(), 0);
    r.FindDepressions(0);
    ASSERT_EQ(r.m_features.GetCount(), 1);
    std::vector<int> expected = GMIslandJoin(part.walls, part.blends);
    expected.push_back(part.floor);
    EXPECT_EQ(Sorted(r.m_features[0]->CSFs), Sorted(expected));
    EXPECT_FALSE(r.IsOwned(part.top));
    r.m_features.DeleteAll();
    r.DeleteFaceInfos();
    r.DeleteBlendFeatures();
}

// With a set-up axis the first depression pass starts only from faces coaxial with it: the half
// rod and the faces joined to it by concave edges, or nothing when the axis runs elsewhere.
TEST_P(GMIslands, TheCoaxialDepressionPassStartsFromCoaxialFacesOnly) {
    const gmfix::Part part = gmfix::MakePart(gmfix::Shape::HalfRod, GetParam());
    ASSERT_NE(part.body, 0);
    const int rod = FaceAt(part, QVPosition(20, 10, 8));
    const int top = FaceAt(part, QVPosition(5, 5, 5));
    const std::vector<int> ends = FacesAt(part, {QVPosition(10, 10, 6), QVPosition(30, 10, 6)});
    for (const bool alongRod : {true, false}) {
        SCOPED_TRACE(alongRod);
        GenerMillRecognizer r;
        r.SetUseDirection(1);
        r.SetDirection(alongRod ? QVVector(1, 0, 0) : QVVector(0, 0, 1));
        r.SetPosition(QVPosition(0, 10, 5));
        GMIslandStart(r, part.faces);
        r.BuildFaceInfos();
        EXPECT_EQ(r.FindFaceInfo(rod)->m_isCoaxial, alongRod ? 1 : 0);
        r.FindDepressions(1);
        ASSERT_EQ(r.m_features.GetCount(), alongRod ? 1 : 0);
        if (alongRod) {
            EXPECT_EQ(Sorted(r.m_features[0]->CSFs), Sorted({rod, top, ends[0], ends[1]}));
        }
        r.m_features.DeleteAll();
    }
}

// A face without edges has nothing across its outer loops to stand on: a ball or a ring is no
// island.
TEST_P(GMIslands, AFaceWithoutEdgesIsNoIslandTop) {
    for (const gmfix::Shape shape : {gmfix::Shape::Ball, gmfix::Shape::Ring}) {
        const gmfix::Part part = gmfix::MakePart(shape, GetParam());
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.faces.size(), 1u);
        GenerMillRecognizer r;
        GMIslandStart(r, part.faces);
        r.BuildFaceInfos();
        ASSERT_EQ(r.FindFaceInfo(part.faces[0])->m_outerCoEdgeCount, 0);
        AQVList<int> bases;
        EXPECT_EQ(r.IsIslandTopFace(part.faces[0], bases), 0);
        r.FindTopFaceIslands();
        EXPECT_EQ(r.m_features.GetCount(), 0);
        r.m_features.DeleteAll();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMIslands, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "BSurfaces" : "Analytic");
                         });

}  // namespace
