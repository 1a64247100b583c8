#include <gtest/gtest.h>

#include "CollectorParts.h"
#include <algorithm>

#include "MIL/para/MDL/QVCoEdge.h"
#include "holes/compound/GenericHoleRims.h"
#include "holes/compound/WhlFaceAttrib.h"

using comptest::CollectorPart;

class HoleFaceSide : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { DeleteAllWhlFaceAttributes(); }
};

// A cylindrical hole face between two circular loops faces its axis (side 1); the same cylinder as
// a boss faces away (side 2). Approximated copies read their kind from the face.
TEST_P(HoleFaceSide, HolesFaceTheirAxisAndBossesFaceAway) {
    const int expectedKind = GetParam() ? 4 : 3;
    struct Case {
        CollectorPart part;
        int side;
    };
    for (const Case& c : {Case{CollectorPart::TwoHoles, 1}, Case{CollectorPart::Boss, 2}}) {
        const int body = comptest::MakeCollectorPart(c.part, GetParam());
        ASSERT_NE(body, 0);
        const std::vector<int> faces = comptest::FacesOfRadius(body, 0.003);
        ASSERT_FALSE(faces.empty());
        int kind = -1;
        ASSERT_EQ(GetHoleFaceKind(faces[0], kind), 0);
        EXPECT_EQ(kind, expectedKind);
        int side = -1;
        EXPECT_EQ(ClassifyHoleFaceSide(faces[0], side), 0);
        EXPECT_EQ(side, c.side);

        QVPosition point;
        QVUnitVector axis;
        double radius = 0, halfAngle = -1;
        EXPECT_EQ(GetHoleFaceAxis(faces[0], kind, point, axis, radius, halfAngle), 0);
        EXPECT_NEAR(radius, 0.003, 1e-7);
        EXPECT_NEAR(halfAngle, 0.0, 1e-9);
        const QVPosition along(point.x() + 0.5 * axis.x(), point.y() + 0.5 * axis.y(), point.z() + 0.5 * axis.z());
        const QVPosition beside(along.x() + 0.001, along.y(), along.z());
        EXPECT_EQ(IsSameAxis(axis, point, -axis, along), 1);
        EXPECT_EQ(IsSameAxis(axis, point, axis, beside), 0);
        EXPECT_EQ(IsSameAxis(axis, point, QVVector(1, 0, 0), along), 0);
    }
}

// A half cylinder at the block's edge has one outer loop: its rims are the arcs at its two ends,
// and its side comes from the first rim's start, towards the axis for a hole and away for a boss.
TEST_P(HoleFaceSide, FacesWithOneOuterLoopAreClassifiedFromTheirRims) {
    struct Case {
        CollectorPart part;
        int side;
    };
    for (const Case& c : {Case{CollectorPart::HalfHoleAtEdge, 1}, Case{CollectorPart::HalfBossAtEdge, 2}}) {
        SCOPED_TRACE(c.side == 1 ? "half hole" : "half boss");
        const int body = comptest::MakeCollectorPart(c.part, GetParam());
        ASSERT_NE(body, 0);
        // (The B-surface copy of the boss may be cut at its seam into two faces.)
        const std::vector<int> faces = comptest::FacesOfRadius(body, 0.003);
        ASSERT_FALSE(faces.empty());
        for (int face : faces) {
            AQVList<int> rim1, rim2;
            ASSERT_EQ(SplitHoleFaceRims(face, rim1, rim2), 1);
            ASSERT_EQ(rim1.GetCount(), 1);
            ASSERT_EQ(rim2.GetCount(), 1);
            // One rim on the bottom face, the other on the top face.
            const double z1 = QVCoEdge(rim1[0]).GetMidPos().z(), z2 = QVCoEdge(rim2[0]).GetMidPos().z();
            EXPECT_NEAR(std::min(z1, z2), 0.0, 1e-7);
            EXPECT_NEAR(std::max(z1, z2), 0.02, 1e-7);
            int side = -1;
            EXPECT_EQ(ClassifyHoleFaceSide(face, side), 0);
            EXPECT_EQ(side, c.side);
        }
    }
    // A plane has no hole axis and so no rims.
    const int block = comptest::MakeCollectorPart(CollectorPart::Block, GetParam());
    const std::vector<int> top = comptest::PlanesAtHeight(block, 0.02);
    ASSERT_EQ(top.size(), 1u);
    AQVList<int> rim1, rim2;
    rim1.Add(7);
    EXPECT_EQ(SplitHoleFaceRims(top[0], rim1, rim2), 0);
    EXPECT_EQ(rim1.GetCount(), 0);
    EXPECT_EQ(SplitHoleFaceRims(0, rim1, rim2), 0);
}

// A plane is no hole face: kind 0, no side. Kinds are kept on the face and released together.
TEST_P(HoleFaceSide, PlanesHaveNoSideAndKindsAreCached) {
    const int body = comptest::MakeCollectorPart(CollectorPart::FlatBlindHole, GetParam());
    ASSERT_NE(body, 0);
    const std::vector<int> bottom = comptest::PlanesAtHeight(body, 0.012);
    ASSERT_EQ(bottom.size(), 1u);
    int side = -1;
    EXPECT_EQ(ClassifyHoleFaceSide(bottom[0], side), 1);
    EXPECT_EQ(side, 0);
    int kind = -1;
    EXPECT_EQ(GetHoleFaceKind(bottom[0], kind), 0);
    EXPECT_EQ(kind, 0);
    ASSERT_NE(FindWhlFaceAttrib(bottom[0]), nullptr);
    EXPECT_EQ(FindWhlFaceAttrib(bottom[0])->GetHoleKind(), 0);
    EXPECT_EQ(DeleteAllWhlFaceAttributes(), 1);
    EXPECT_EQ(FindWhlFaceAttrib(bottom[0]), nullptr);
    EXPECT_EQ(DeleteAllWhlFaceAttributes(), 0);

    ASSERT_NE(SetWhlMofAttribute(bottom[0], 7), nullptr);
    ASSERT_NE(FindWhlMofAttribute(bottom[0]), nullptr);
    EXPECT_EQ(FindWhlMofAttribute(bottom[0])->GetValue(), 7);
    EXPECT_EQ(DeleteAllWhlMofAttributes(), 1);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndNurbs, HoleFaceSide, ::testing::Values(false, true));
