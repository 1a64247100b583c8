#include <gtest/gtest.h>

#include <cmath>

#include "FeatureModelFixtures.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "ffeature/topology/PartBuilder.h"

namespace {

TEST(GenericMilling, KindsGiveTheirTypeCodes) {
    struct Case {
        int family;  // 0 boss, 1 slot, 2 pocket
        int kind, type;
    };
    const Case cases[] = {{0, 1, 48}, {0, 2, 53}, {0, 3, 0}, {1, 1, 49}, {1, 2, 54}, {1, 0, 0},
                          {2, 1, 50}, {2, 2, 51}, {2, 3, 52}, {2, 4, 0}};
    for (const Case& c : cases) {
        CMfgGenericBossFeature boss;
        CMfgGenericSlotFeature slot;
        CMfgGenericPocketFeature pocket;
        CMfgGenericMillingFeature* f = c.family == 0   ? static_cast<CMfgGenericMillingFeature*>(&boss)
                                       : c.family == 1 ? static_cast<CMfgGenericMillingFeature*>(&slot)
                                                       : &pocket;
        f->SetGenericKind(c.kind);
        EXPECT_EQ(f->GetType(), c.type) << c.family << " " << c.kind;
    }
}

TEST(GenericMilling, ChainAxisOfAFeatureWithoutFacesLeavesTheAxis) {
    CMfgGenericPocketFeature f;
    QVUnitVector axis(0, 1, 0);
    const QVOutcome outcome = GetFeatureChainAxis(&f, axis);
    EXPECT_EQ(outcome.GetCode(), 0);
    EXPECT_EQ(axis.y(), 1.0);
}

TEST(GenericMilling, ChainAxisOfAHoleChainIsTheHoleAxisAndANullChainFails) {
    QVUnitVector axis(0, 1, 0);
    EXPECT_NE(ComputeFeatureChainAxis(nullptr, axis).GetCode(), 0);
    EXPECT_EQ(axis.y(), 1.0);

    fmtest::StartKernel();
    const topotest::Part part = topotest::MakeCounterbore();
    ASSERT_NE(part.body, 0);
    // Two members: the counterbore's wall with its step, the hole's wall.
    CMfgFeatureChain chain;
    auto* counterbore = new CMfgGenericPocketFeature;
    counterbore->SetCSFs(fmtest::Faces({part.faces[1], part.faces[2]}));
    auto* hole = new CMfgGenericPocketFeature;
    hole->SetCSFs(fmtest::Faces({part.faces[3]}));
    chain.AddFeature(counterbore);
    chain.AddFeature(hole);
    QVUnitVector found;
    ASSERT_EQ(ComputeFeatureChainAxis(&chain, found).GetCode(), 0);
    EXPECT_NEAR(std::fabs(found.z()), 1.0, 1e-6);
    EXPECT_NEAR(found.x(), 0.0, 1e-6);
    EXPECT_NEAR(found.y(), 0.0, 1e-6);

    // A lone hole wall shows no access direction: the axis is its cylinder's.
    CMfgFeatureChain wallOnly;
    auto* wall = new CMfgGenericPocketFeature;
    wall->SetCSFs(fmtest::Faces({part.faces[3]}));
    wallOnly.AddFeature(wall);
    QVUnitVector wallAxis;
    ASSERT_EQ(ComputeFeatureChainAxis(&wallOnly, wallAxis).GetCode(), 0);
    EXPECT_NEAR(std::fabs(wallAxis.z()), 1.0, 1e-6);
}

TEST(GenericMilling, AccessDirectionFromTheCheckResults) {
    const QVVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 2);
    // One ranked direction: that direction.
    QVVector d = ChooseAccessDirection({x, y}, {y}, {});
    EXPECT_DOUBLE_EQ(d.y(), 1.0);
    // Two ranked directions at right angles: their normalised mean.
    d = ChooseAccessDirection({x, y}, {x, y}, {});
    EXPECT_NEAR(d.x(), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(d.y(), std::sqrt(0.5), 1e-12);
    // Nothing ranked: the first probable direction, as a unit vector.
    d = ChooseAccessDirection({z}, {}, {});
    EXPECT_DOUBLE_EQ(d.z(), 1.0);
    // No probable direction: the face-normal candidates are ranked, axis directions first.
    d = ChooseAccessDirection({}, {}, {QVVector(0.6, 0.8, 0), x});
    EXPECT_DOUBLE_EQ(d.x(), 1.0);
    d = ChooseAccessDirection({}, {}, {});
    EXPECT_EQ(d.len(), 0.0);
}

}  // namespace
