// The sheet face-deletion solver takes a face set out of the body in place: the hole's rubber face
// goes to a neighbouring owner (by the assignment mode) or adopts its one neighbour's surface, and
// the faces of one owner melt together. A solve that cannot close or melt anything rolls the body
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "MIL/para/MDL/QVBody.h"
#include "SolidFixtures.h"
#include "kerdepen/SOLID/QVSheetDeleteFaceProblem.h"

namespace solidtest {
namespace {




// The feature's faces as owner 1, every other face as owner 2 (or 0 when `lower`).
std::vector<QVSheetDeleteFaceProblem::Feature> Owners(const FeaturePart& part, bool lower) {
    QVSheetDeleteFaceProblem::Feature feature{part.feature, 1}, rest{{}, lower ? 0 : 2};
    for (int f : FaceSet(part.body))
        if (std::find(part.feature.begin(), part.feature.end(), f) == part.feature.end()) rest.faces.push_back(f);
    return {rest, feature};
}

TEST(SheetDeleteFace, TheHoleMeltsIntoTheFaceAroundIt) {
    for (int mode : {0, 1, 2}) {
        for (bool bsurface : {false, true}) {
            const FeaturePart part = MakeFeaturePart(Feature::BlindPocket, bsurface);
            SCOPED_TRACE(part.name + " mode " + std::to_string(mode));
            QVSheetDeleteFaceProblem problem;
            const std::vector<QVSheetDeleteFaceProblem::Feature> owners = Owners(part, false);
            QVSheetFaceOwnerMap* map = problem.CreateOwnerMap(QVBody(part.body), owners);
            QVSheetDeleteFaceOptions options;
            options.assignment = mode;
            ASSERT_EQ(problem.RemoveSheetFeature(map, owners[1], &options), 1);
            EXPECT_TRUE(IsValid(part.body));
            EXPECT_EQ(FaceSet(part.body).size(), 6u);
            EXPECT_NEAR(VolumeOf(part.body), VolumeOf(part.base), 1e-9 * VolumeOf(part.base));
            EXPECT_EQ(std::set<int>(problem.GetRemovedFaces().begin(), problem.GetRemovedFaces().end()),
                      std::set<int>(part.feature.begin(), part.feature.end()));
            EXPECT_TRUE(problem.GetRubberFaces().empty());
            for (int f : part.feature) EXPECT_EQ(map->Owner(f), -1);
            QVBody(part.body).DeleteBody();
            QVBody(part.base).DeleteBody();
        }
    }
}

// Without assignment a hole that kept edges meet cannot be closed; with owners no higher than the
// hole's own nothing melts: both roll the body back.
TEST(SheetDeleteFace, ARefusedSolveLeavesTheBody) {
    struct Case {
        Feature feature;
        int mode;
        bool lower;
    };
    for (const Case& c : {Case{Feature::ThroughSlot, 0, false}, Case{Feature::BlindPocket, 1, true},
                          Case{Feature::BlindPocket, 0, true}}) {
        const FeaturePart part = MakeFeaturePart(c.feature, false);
        SCOPED_TRACE(part.name + " mode " + std::to_string(c.mode));
        const std::set<int> faces = FaceSet(part.body);
        QVSheetDeleteFaceProblem problem;
        const std::vector<QVSheetDeleteFaceProblem::Feature> owners = Owners(part, c.lower);
        QVSheetFaceOwnerMap* map = problem.CreateOwnerMap(QVBody(part.body), owners);
        QVSheetDeleteFaceOptions options;
        options.assignment = c.mode;
        EXPECT_EQ(problem.RemoveSheetFeature(map, owners[1], &options), 0);
        EXPECT_EQ(FaceSet(part.body), faces);
        EXPECT_TRUE(IsValid(part.body));
        QVBody(part.body).DeleteBody();
        QVBody(part.base).DeleteBody();
    }
}

TEST(SheetDeleteFace, OnlyItsOwnMap) {
    const FeaturePart part = MakeFeaturePart(Feature::BlindPocket, false);
    QVSheetDeleteFaceProblem problem, other;
    const std::vector<QVSheetDeleteFaceProblem::Feature> owners = Owners(part, false);
    problem.CreateOwnerMap(QVBody(part.body), owners);
    QVSheetFaceOwnerMap* foreign = other.CreateOwnerMap(QVBody(part.body), owners);
    EXPECT_EQ(problem.RemoveSheetFeature(foreign, owners[1], nullptr), 0);
    EXPECT_EQ(problem.RemoveSheetFeature(nullptr, owners[1], nullptr), 0);
    EXPECT_EQ(FaceSet(part.body).size(), 11u);
    QVBody(part.body).DeleteBody();
    QVBody(part.base).DeleteBody();
}

}  // namespace
}  // namespace solidtest
