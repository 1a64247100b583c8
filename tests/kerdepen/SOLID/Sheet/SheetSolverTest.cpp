// The sheet merger in solver mode, once the face-deletion solver is registered: a face set is
// taken out of the body, its hole melts into the face set around it, and the merger's group map
// follows (the deleted faces leave it).
#include <gtest/gtest.h>

#include <algorithm>

#include "../SolidFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "kerdepen/SOLID/Sheet/McSheetDeleteFaceSolver.h"

namespace solidtest {
namespace {

TEST(SheetSolverMode, TheMergerTakesAFaceSetOutOfTheBody) {
    RegisterSheetDeleteFaceSolver();
    const FeaturePart part = MakeFeaturePart(Feature::BlindPocket, false);
    ASSERT_NE(part.body, 0);
    QVUtilSheetFeature pocket, rest;
    AQVList<int> pocketFaces, restFaces;
    for (int f : part.feature) pocketFaces.Append(f);
    for (int f : FaceSet(part.body))
        if (std::find(part.feature.begin(), part.feature.end(), f) == part.feature.end()) restFaces.Append(f);
    pocket.SetFaces(pocketFaces);
    pocket.SetGroup(1);
    rest.SetFaces(restFaces);
    rest.SetGroup(2);
    AQVList<QVUtilSheetFeature*> sheets;
    sheets.Append(&rest);
    sheets.Append(&pocket);

    McPocketSheetMerger merger;
    merger.SetOwnMode(0);
    McPocketFaceGroupMap* map = merger.Init(QVBody(part.body), sheets);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(merger.GetSolver(), nullptr);
    EXPECT_EQ(map->GetGroup(QVFace(part.feature.front())), 1);
    McPocketSheetMergeOptions options;
    EXPECT_EQ(merger.Run(map, &pocket, options), 1);
    EXPECT_EQ(pocket.GetUsed(), 1);
    EXPECT_EQ(FaceSet(part.body).size(), 6u);
    EXPECT_TRUE(IsValid(part.body));
    EXPECT_NEAR(VolumeOf(part.body), VolumeOf(part.base), 1e-9 * VolumeOf(part.base));
    for (int f : part.feature) EXPECT_EQ(map->GetGroup(QVFace(f)), -1);
    EXPECT_EQ(merger.GetSolver()->GetAbsorbedFaces().GetCount(), static_cast<int>(part.feature.size()));
    EXPECT_EQ(merger.GetSolver()->GetTargetFaces().GetCount(), 1);
    RegisterMcPocketSheetSolver(nullptr);
    QVBody(part.body).DeleteBody();
    QVBody(part.base).DeleteBody();
}

}  // namespace
}  // namespace solidtest
