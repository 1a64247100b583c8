// Sheets of planar face loops and of the region a profile bounds in a covering rectangle.
#include <gtest/gtest.h>

#include <cmath>

#include "BuilderFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVVertex.h"
#include "process/ProcessFixtures.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

using buildertest::SheetArea;

// A 2 x 2 x 2 block whose top face has one side split in two at its middle.
int BlockWithSplitTopSide(int& top) {
    const int block = processtest::Block(0.0, 0.0, 0.0, 2.0, 2.0, 2.0);
    // The tag of the upward face goes out through the parameter; the split below adds an edge to
    // this face but the callers go on using the same tag.
    top = processtest::FaceWithNormal(block, 0, 0, 1);
    QVTagList edges;
    QVFace(top).GetEdges(edges);
    QVVertex vertex;
    QVEdge added;
    const QVEdge side(edges[0]);
    // Imprinting the middle of one side turns the four edges of the top into five, two of them
    // collinear.
    EXPECT_EQ(ImprintPointOnEdge(side, side.GetMidPos(), vertex, added), 1);
    return block;
}

TEST(LoopSheets, CollinearRunsOfALoopMergeIntoOneSide) {
    mdltest::StartKernel();
    int top = 0;
    const int block = BlockWithSplitTopSide(top);
    // Confirms the split before merging: without the fifth coedge there would be nothing to merge
    // and the next call would return 0.
    ASSERT_EQ(QVFace(top).GetOuterLoop().GetNumCoEdges(), 5);
    const ProfileBuilder builder;
    QVBody sheet;
    AQVList<int> merged;
    ASSERT_EQ(builder.MakeLoopSheetMergingLines(QVFace(top).GetOuterLoop(), sheet, &merged), 1);
    // The sheet keeps the full 2 x 2 area while its outline is back to four sides.
    EXPECT_NEAR(SheetArea(sheet), 4.0, 1e-6);
    EXPECT_EQ(sheet.GetFirstFace().GetOuterLoop().GetNumCoEdges(), 4);
    // The list receives the pieces that were merged, here the two halves of the split side, and
    // not the sides left alone.
    EXPECT_EQ(merged.GetCount(), 2);
    sheet.DeleteBody();
    // The bottom face has no collinear neighbours: nothing is merged and no sheet made.
    QVBody none;
    const int bottom = processtest::FaceWithNormal(block, 0, 0, -1);
    // The list of merged edges is optional, so null is passed for it here.
    EXPECT_EQ(builder.MakeLoopSheetMergingLines(QVFace(bottom).GetOuterLoop(), none, nullptr), 0);
    EXPECT_TRUE(none.IsNull());
    // Its own loop gives a sheet of its own.
    EXPECT_EQ(builder.MakeSheetFromFaceLoop(QVFace(bottom), QVFace(bottom).GetOuterLoop(), none, 0), 1);
    EXPECT_NEAR(SheetArea(none), 4.0, 1e-6);
    none.DeleteBody();
    buildertest::DeleteBody(block);
}

TEST(LoopSheets, CurvedFacesGiveNoLoopSheet) {
    mdltest::StartKernel();
    const int cylinder = processtest::MakeCylinder();
    const ProfileBuilder builder;
    for (int face : processtest::Faces(cylinder)) {
        // The length of the plane normal serves as the test for planarity: a planar face gives a
        // unit vector and is skipped, so the curved ones remain.
        if (QVFace(face).GetPlaneNormal().len() > 0.5) continue;
        QVBody sheet;
        EXPECT_EQ(builder.MakeSheetFromFaceLoop(QVFace(face), QVFace(face).GetOuterLoop(), sheet, 0), 0);
        EXPECT_TRUE(sheet.IsNull());
    }
    QVFace other;
    EXPECT_EQ(builder.OtherFaceOfTwoFaceBody(QVBody(cylinder), QVBox(), other), 0);
    buildertest::DeleteBody(cylinder);
}

TEST(LoopSheets, ProfilesCutTheirRegionOutOfACoveringRectangle) {
    mdltest::StartKernel();
    const int cube = processtest::Block(0.0, 0.0, 0.0, 1.0, 1.0, 1.0);
    const QVLoop loop = QVFace(processtest::FaceWithNormal(cube, 0, 0, 1)).GetOuterLoop();
    const ProfileBuilder builder;
    QVBody cover;
    // The rectangle lies in the plane given by the point and the normal, not in that of the loop:
    // the loop is at z = 1, the sheet at z = 0.5.
    builder.MakeCoveringRectangleSheet(loop, QVPosition(0, 0, 0.5), QVUnitVector(0, 0, 1), cover);
    ASSERT_FALSE(cover.IsNull());
    // 121 is the area of an 11 x 11 square, against 1 x 1 for the loop, so there is ample margin
    // around the loop for a profile to cut.
    EXPECT_NEAR(SheetArea(cover), 121.0, 1e-6);
    EXPECT_NEAR(cover.GetBox().low().z(), 0.5, 1e-6);
    cover.DeleteBody();

    QVSegmentList* square = buildertest::Polygon({{-1, -1, 0.5}, {1, -1, 0.5}, {1, 1, 0.5}, {-1, 1, 0.5}});
    QVBody inside;
    ASSERT_EQ(builder.MakeBoundedPlaneSheet(square, loop, QVPosition(0, 0, 0.5), QVUnitVector(0, 0, 1), inside), 1);
    // The area is that of the 2 x 2 profile, neither the 1 x 1 of the loop nor the 121 of the
    // covering rectangle: the loop sizes the cover, the profile decides what is kept.
    EXPECT_NEAR(SheetArea(inside), 4.0, 1e-6);
    inside.DeleteBody();
    QVBody none;
    EXPECT_EQ(builder.MakeBoundedPlaneSheet(nullptr, loop, QVPosition(), QVUnitVector(0, 0, 1), none), 0);
    ProfileBuilder::FreeProfileSegmentList(square);

    AQVList<QVPosition*> positions;
    positions.Add(new QVPosition(1, 2, 3));
    // A null entry must be tolerated; the call deletes the heap positions and also empties the
    // list, so no dangling pointers stay behind.
    positions.Add(nullptr);
    builder.DeletePositionList(positions);
    EXPECT_EQ(positions.GetCount(), 0);
    buildertest::DeleteBody(cube);
}

}  // namespace
