// The generic milling recognizer's face records: neighbours by loop kind and convexity, where the
// faces met across the loops go, the coaxial test against the set-up axis, same-surface groups, and
// the list operations over the records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GMPhaseFixtures.h"
#include "genmill/GenerMillRecognizer.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace {

using gmfix::FaceAt;
using gmfix::FacesAt;
using gmfix::Sorted;
using gmfix::ToList;

std::string GMInfoName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "BSurfaces" : "Analytic";
}

class GMFaceRecords : public ::testing::TestWithParam<bool> {};

TEST_P(GMFaceRecords, ANeighbourMetAlongTwoEdgesIsListedOnceAndBothCoEdgesCount) {
    const gmfix::Part part = gmfix::MakePart(gmfix::Shape::HalfRod, GetParam());
    ASSERT_NE(part.body, 0);
    const int rod = FaceAt(part, QVPosition(20, 10, 8));
    const int top = FaceAt(part, QVPosition(5, 5, 5));
    const std::vector<int> ends = FacesAt(part, {QVPosition(10, 10, 6), QVPosition(30, 10, 6)});
    ASSERT_NE(rod, 0);
    ASSERT_NE(top, 0);
    ASSERT_NE(ends[0], 0);
    ASSERT_NE(ends[1], 0);
    GenerMillRecognizer r;
    r.m_faces = ToList(part.faces);
    r.m_inputFaces = r.m_faces;
    const GenerMillFaceInfo* info = r.BuildFaceInfo(rod);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(r.FindFaceInfo(rod), info);
    EXPECT_EQ(Sorted(info->m_concaveOuterFaces), std::vector<int>{top});
    EXPECT_EQ(Sorted(info->m_otherOuterFaces), Sorted(ends));
    EXPECT_EQ(info->m_outerCoEdgeCount, 4);
    EXPECT_EQ(info->m_innerCoEdgeCount, 0);
    EXPECT_EQ(info->m_surfaceKind, 1);
    EXPECT_EQ(info->m_isCoaxial, 0);  // no set-up axis

    // The top face holds the rod's footprint as an inner loop, concave from its side too.
    const GenerMillFaceInfo* topInfo = r.BuildFaceInfo(top);
    ASSERT_NE(topInfo, nullptr);
    EXPECT_EQ(Sorted(topInfo->m_concaveInnerFaces), Sorted({rod, ends[0], ends[1]}));
    EXPECT_EQ(topInfo->m_innerCoEdgeCount, 4);
    EXPECT_EQ(topInfo->m_otherInnerFaces.GetCount(), 0);
}

TEST_P(GMFaceRecords, OnlyACylinderOnTheAxisLineIsCoaxialInEitherSense) {
    const gmfix::Part part = gmfix::MakePart(gmfix::Shape::HalfRod, GetParam());
    ASSERT_NE(part.body, 0);
    const int rod = FaceAt(part, QVPosition(20, 10, 8));
    const int top = FaceAt(part, QVPosition(5, 5, 5));
    ASSERT_NE(rod, 0);
    ASSERT_NE(top, 0);
    struct Case {
        const char* what;
        int face;
        int useDirection;
        QVVector direction;
        QVPosition point;
        int coaxial;
    };
    const Case cases[] = {
        {"on the axis", rod, 1, QVVector(1, 0, 0), QVPosition(0, 10, 5), 1},
        {"opposite sense, another point of the line", rod, 1, QVVector(-2, 0, 0), QVPosition(17, 10, 5), 1},
        {"parallel, offset", rod, 1, QVVector(1, 0, 0), QVPosition(0, 12, 5), 0},
        {"across the axis", rod, 1, QVVector(0, 1, 0), QVPosition(20, 10, 5), 0},
        {"no set-up axis", rod, 0, QVVector(1, 0, 0), QVPosition(0, 10, 5), 0},
        {"a plane through the axis line", top, 1, QVVector(1, 0, 0), QVPosition(0, 10, 5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GenerMillRecognizer r;
        r.SetUseDirection(c.useDirection);
        r.SetDirection(c.direction);
        r.SetPosition(c.point);
        EXPECT_EQ(r.IsCoaxialFace(c.face), c.coaxial);
        r.m_faces = ToList(part.faces);
        const GenerMillFaceInfo* info = r.BuildFaceInfo(c.face);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_isCoaxial, c.coaxial);
    }
}

// Where the faces met across the loops of the input faces go: into the face set when it grows,
// else into the loop hosts when met across an outer loop and holding inner loops themselves (any
// face with a set-up axis); faces met across inner loops never become loop hosts.
TEST_P(GMFaceRecords, FacesAcrossTheLoopsGrowTheSetOrBecomeLoopHosts) {
    const gmfix::Part part = gmfix::MakePart(gmfix::Shape::Plate, GetParam());
    ASSERT_NE(part.body, 0);
    const int topA = FaceAt(part, QVPosition(20, 10, 10));
    const int floor = FaceAt(part, QVPosition(30, 10, 4));
    const std::vector<int> blindWalls = FacesAt(
        part, {QVPosition(25, 10, 7), QVPosition(35, 10, 7), QVPosition(30, 5, 7), QVPosition(30, 15, 7)});
    const std::vector<int> topOuter = FacesAt(
        part, {QVPosition(30, 0, 5), QVPosition(0, 10, 5), QVPosition(60, 10, 5), QVPosition(30, 25, 8)});
    std::vector<int> topInner = FacesAt(part, {QVPosition(5, 10, 13), QVPosition(15, 10, 13), QVPosition(10, 5, 13),
                                               QVPosition(10, 15, 13), QVPosition(45, 10, 5), QVPosition(55, 10, 5),
                                               QVPosition(50, 5, 5), QVPosition(50, 15, 5)});
    topInner.insert(topInner.end(), blindWalls.begin(), blindWalls.end());
    for (int f : topOuter) ASSERT_NE(f, 0);
    for (int f : topInner) ASSERT_NE(f, 0);
    std::vector<int> grown = topOuter;
    grown.insert(grown.end(), topInner.begin(), topInner.end());
    grown.push_back(topA);

    struct Case {
        const char* what;
        int face;
        int grow;
        int useDirection;
        std::vector<int> faces;  // the working set afterwards
        std::vector<int> hosts;  // the loop hosts afterwards
    };
    std::vector<int> floorAndWalls = blindWalls;
    floorAndWalls.push_back(floor);
    const Case cases[] = {
        {"floor: its walls have no inner loops", floor, 0, 0, {floor}, {}},
        {"floor with a set-up axis: every outside neighbour", floor, 0, 1, {floor}, blindWalls},
        {"wall: the top face holds inner loops", blindWalls[0], 0, 0, {blindWalls[0]}, {topA}},
        {"top face: neighbours across its inner loops go nowhere", topA, 0, 0, {topA}, {}},
        {"top face, growing: every neighbour joins the set", topA, 1, 0, grown, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GenerMillRecognizer r;
        r.SetGrowFaces(c.grow);
        r.SetUseDirection(c.useDirection);
        r.SetDirection(QVVector(0, 0, 1));
        r.m_faces.Add(c.face);
        r.m_inputFaces.Add(c.face);
        ASSERT_NE(r.BuildFaceInfo(c.face), nullptr);
        EXPECT_EQ(Sorted(r.m_faces), Sorted(c.faces));
        EXPECT_EQ(Sorted(r.m_inputFaces), Sorted(c.faces));
        std::vector<int> hosts = Sorted(r.m_loopHostFaces);
        if (c.useDirection) {
            // With an axis the walls' other neighbours (the top face) may come too: only the walls
            // are asked for.
            for (int f : c.hosts) EXPECT_TRUE(r.m_loopHostFaces.Find(f));
        } else {
            EXPECT_EQ(hosts, Sorted(c.hosts));
        }
    }
}

TEST_P(GMFaceRecords, TheFacesOfOneSplitCylinderFormOneGroupAndAnotherHoleDoesNotJoin) {
    const gmfix::Part part = gmfix::MakePart(gmfix::Shape::SplitHoles, GetParam());
    ASSERT_NE(part.body, 0);
    const int left = FaceAt(part, QVPosition(8, 6, 2.5));
    const int right = FaceAt(part, QVPosition(12, 6, 2.5));
    const int other = FaceAt(part, QVPosition(13, 14, 2.5));
    ASSERT_NE(left, 0);
    ASSERT_NE(right, 0);
    ASSERT_NE(other, 0);
    ASSERT_NE(left, right);
    GenerMillRecognizer r;
    r.m_faces = ToList(part.faces);
    for (int f : part.faces) ASSERT_NE(r.BuildFaceInfo(f), nullptr);

    AQVList<int> group;
    group.Add(-1);  // replaced
    r.GetSameSurfaceGroup(left, group);
    EXPECT_TRUE(group.Find(right));
    EXPECT_FALSE(group.Find(left));
    EXPECT_FALSE(group.Find(other));
    EXPECT_FALSE(group.Find(-1));
    const GenerMillFaceInfo* rightInfo = r.FindFaceInfo(right);
    EXPECT_EQ(rightInfo->m_sameSurfaceDone, 1);
    EXPECT_TRUE(rightInfo->m_sameSurfaceFaces.Find(left));
    EXPECT_FALSE(rightInfo->m_sameSurfaceFaces.Find(right));
    EXPECT_EQ(r.FindFaceInfo(other)->m_sameSurfaceDone, 0);

    // A face without a record leaves the list alone.
    GenerMillRecognizer bare;
    AQVList<int> untouched;
    untouched.Add(7);
    bare.GetSameSurfaceGroup(left, untouched);
    EXPECT_EQ(Sorted(untouched), std::vector<int>{7});
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMFaceRecords, ::testing::Bool(), GMInfoName);

// Records on made-up tags: the list operations read nothing but the records and the owners.
GenerMillFaceInfo* GMInfoAdd(GenerMillRecognizer& r, int face, int innerCoEdges, int coaxial) {
    GenerMillFaceInfo* info = new GenerMillFaceInfo;
    info->m_innerCoEdgeCount = innerCoEdges;
    info->m_isCoaxial = coaxial;
    r.m_faceInfos.SetAt(face, info);
    return info;
}

TEST(GMFaceRecordLists, RefreshKeepsFreeFacesAndMovesOwnedFacesWithInnerLoopsToTheLoopHosts) {
    GenerMillRecognizer r;
    GenerMillFeature owner;
    GMInfoAdd(r, 1, 0, 0);
    GMInfoAdd(r, 2, 3, 0);  // owned, inner loops: a loop host
    GMInfoAdd(r, 3, 0, 0);  // owned, no inner loop: dropped
    GMInfoAdd(r, 5, 2, 0);  // free with inner loops: stays
    // 4 is owned and has no record: dropped.
    for (int f : {1, 2, 3, 4, 5, 6}) r.m_faces.Add(f);
    for (int f : {2, 3, 4}) r.m_faceOwners.SetAt(f, &owner);
    r.m_loopHostFaces.Add(2);
    r.RefreshWorkingFaces();
    EXPECT_EQ(Sorted(r.m_faces), (std::vector<int>{1, 5, 6}));
    EXPECT_EQ(r.m_faces[0], 1);
    EXPECT_EQ(r.m_faces[2], 6);
    EXPECT_EQ(Sorted(r.m_loopHostFaces), std::vector<int>{2});
}

TEST(GMFaceRecordLists, CoaxialFacesComeFirstInTheirOrderOnlyWithASetUpAxis) {
    struct Case {
        int useDirection;
        std::vector<int> coaxial;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {1, {3, 5}, {3, 5, 1, 2, 4, 6}},
        {1, {}, {1, 2, 3, 4, 5, 6}},
        {0, {3, 5}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        GenerMillRecognizer r;
        r.SetUseDirection(c.useDirection);
        for (int f : {1, 2, 3, 4, 5}) {  // 6 has no record
            bool coaxial = false;
            for (int k : c.coaxial) coaxial = coaxial || k == f;
            GMInfoAdd(r, f, 0, coaxial ? 1 : 0);
        }
        AQVList<int> list = ToList({1, 2, 3, 4, 5, 6});
        r.PutCoaxialFacesFirst(list);
        std::vector<int> got;
        for (int i = 0; i < list.GetCount(); ++i) got.push_back(list[i]);
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
