// The loop counts of faces of the dovetail plate (analytic and B-surface), against the numbers the
// face graph gives the same faces.
#include <gtest/gtest.h>

#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "UdfParts.h"
#include "modelutil/TopologyAccessors.h"
#include "udf/UdfLoopCounts.h"
#include "udf/graph/UdfFaceValues.h"

namespace {

class UdfLoopCounts : public ::testing::TestWithParam<bool> {};

TEST_P(UdfLoopCounts, RunsAndChangesOfTheSlotFaces) {
    const udftest::DovetailPlate part = udftest::MakeDovetailPlate(GetParam());
    ASSERT_NE(part.body, 0);
    const QVFace floor(part.slots[0][0]), wall(part.slots[0][1]);
    const UdfEdgeFilter all;
    struct Expect {
        const char* what;
        QVFace face;
        int convex, concave, changes;
    };
    // The floor meets the undercut walls in concave edges and the plate's front and back in
    // convex ones; a wall meets the floor (concave), the top and the two ends (convex).
    for (const Expect& e : {Expect{"floor", floor, 2, 2, 4}, Expect{"wall", wall, 3, 1, 2}}) {
        SCOPED_TRACE(e.what);
        QVTagList loops;
        GetFaceLoops(e.face, loops);
        ASSERT_EQ(loops.GetCount(), 1);
        int convex = -1, concave = -1;
        EXPECT_EQ(CountLoopConvexityRuns(all, QVLoop(loops[0]), convex, concave), e.convex + e.concave);
        EXPECT_EQ(convex, e.convex);
        EXPECT_EQ(concave, e.concave);
        EXPECT_EQ(CountConvexityChanges(all, e.face), e.changes);
        EXPECT_EQ(CountTangentJunctionRuns(all, e.face), 0);
        EXPECT_EQ(CountOuterLoopCoEdges(e.face), 4);
        EXPECT_EQ(CountFaceEdges(e.face), 4);
        AQVList<int> outer, inner;
        EXPECT_EQ(CountFaceCoEdgesOfConvexityClass(e.face, 1, &outer, &inner), e.concave);
        EXPECT_EQ(outer.GetCount(), e.concave);
        EXPECT_EQ(inner.GetCount(), 0);

        // The face graph's numbers of the same face agree.
        udf_face_entry entry(e.face);
        ComputeFaceValues(entry);
        EXPECT_EQ(entry.GetFaceDtsNumber(1), e.convex);
        EXPECT_EQ(entry.GetFaceDtsNumber(2), e.concave);
        EXPECT_EQ(entry.GetFaceDtsNumber(11), e.changes);
        delete entry.GetValues();

        // A filter without the loop's edges keeps nothing.
        const AQVList<int> none;
        const UdfEdgeFilter nothing(&none);
        EXPECT_EQ(CountLoopConvexityRuns(nothing, QVLoop(loops[0]), convex, concave), 0);
        EXPECT_EQ(convex + concave, 0);
        EXPECT_EQ(CountConvexityChanges(nothing, e.face), 0);
    }
    // The plate's top left of the first slot: four convex edges to four different faces.
    QVTagList top;
    for (int f : part.faces) {
        int convex = 0, concave = 0;
        QVTagList loops;
        GetFaceLoops(QVFace(f), loops);
        if (loops.GetCount() == 1 && CountLoopConvexityRuns(all, QVLoop(loops[0]), convex, concave) == 4 &&
            concave == 0 && CountConvexityChanges(all, QVFace(f)) == 0)
            top.push(f);
    }
    EXPECT_GE(top.GetCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UdfLoopCounts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BSurface" : "Analytic";
                         });

}  // namespace
