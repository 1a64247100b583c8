#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CollectorParts.h"
#include "holes/compound/QVHoleChainFaceCollector.h"

using comptest::CollectorPart;

namespace {

std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<int> ToVector(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

}  // namespace

class FaceCollector : public ::testing::TestWithParam<bool> {};

// A counterbore seeded at either cylinder gives both cylinders and the annular shoulder between
// them, the shoulder counted among the shoulder planes; the walk reports from the last face found.
TEST_P(FaceCollector, CounterboreFromEitherCylinder) {
    const int body = comptest::MakeCollectorPart(CollectorPart::Counterbore, GetParam());
    ASSERT_NE(body, 0);
    const std::vector<int> hole = comptest::FacesOfRadius(body, 0.003);
    const std::vector<int> bore = comptest::FacesOfRadius(body, 0.006);
    const std::vector<int> shoulder = comptest::PlanesAtHeight(body, 0.015);
    ASSERT_FALSE(hole.empty());
    ASSERT_FALSE(bore.empty());
    ASSERT_EQ(shoulder.size(), 1u);
    std::vector<int> expected = hole;
    expected.insert(expected.end(), bore.begin(), bore.end());
    expected.push_back(shoulder[0]);
    for (int seed : {hole[0], bore[0]}) {
        SCOPED_TRACE(seed);
        QVHoleChainFaceCollector collector;
        AQVList<int> out;
        out.Append(-5);  // the result is appended
        ASSERT_EQ(collector.CollectChainFaces(seed, out), 1);
        std::vector<int> got = ToVector(out);
        ASSERT_EQ(got.front(), -5);
        got.erase(got.begin());
        EXPECT_EQ(Sorted(got), Sorted(expected));
        const AQVList<int>& collected = collector.GetCollectedFaces();
        EXPECT_EQ(got.front(), collected[collected.GetCount() - 1]);
        EXPECT_EQ(ToVector(collector.GetShoulderPlanes()), shoulder);
    }
}

// A flat bottom closes the hole and is not returned; a separate hole is not reached; a planar
// seed is refused at once and leaves the output alone.
TEST_P(FaceCollector, WalkStopsAtBottomsAndOtherHoles) {
    const int blind = comptest::MakeCollectorPart(CollectorPart::FlatBlindHole, GetParam());
    ASSERT_NE(blind, 0);
    const std::vector<int> wall = comptest::FacesOfRadius(blind, 0.003);
    ASSERT_FALSE(wall.empty());
    {
        QVHoleChainFaceCollector collector;
        AQVList<int> out;
        ASSERT_EQ(collector.CollectChainFaces(wall[0], out), 1);
        EXPECT_EQ(Sorted(ToVector(out)), Sorted(wall));
        EXPECT_EQ(collector.GetShoulderPlanes().GetCount(), 0);
    }
    {
        const std::vector<int> bottom = comptest::PlanesAtHeight(blind, 0.012);
        ASSERT_EQ(bottom.size(), 1u);
        QVHoleChainFaceCollector collector;
        AQVList<int> out;
        EXPECT_EQ(collector.CollectChainFaces(bottom[0], out), 0);
        EXPECT_EQ(out.GetCount(), 0);
    }
    const int two = comptest::MakeCollectorPart(CollectorPart::TwoHoles, GetParam());
    ASSERT_NE(two, 0);
    const std::vector<int> holes = comptest::FacesOfRadius(two, 0.003);
    ASSERT_GE(holes.size(), 2u);
    QVHoleChainFaceCollector collector;
    AQVList<int> out;
    ASSERT_EQ(collector.CollectChainFaces(holes[0], out), 1);
    EXPECT_EQ(out.GetCount(), 1 * static_cast<int>(holes.size()) / 2);
    EXPECT_TRUE(out.Find(holes[0]));
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndNurbs, FaceCollector, ::testing::Values(false, true));
