// The last steps of a completed cluster: which last pocket leaves the cluster, and the level
// sheets of reference-body mode on the stepped pocket (a pocket in the floor of a pocket), each
// on the blind-pocket blocks and their B-surface copies.
#include <functional>
#include <string>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"

#include "ProfilerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

namespace profilertest {
namespace {

QVMcPocketFeature* BarePocket(int floor) {
    auto* pocket = new QVMcPocketFeature;
    pocket->SetKind(1);
    AQVList<int> floors;
    floors.Add(floor);
    pocket->GetFaceList4() = floors;
    return pocket;
}

// Each case: the last pocket as set up, the mode, and whether it stays. The first pocket of the
// cluster is bare too and always stays, being not the last.
TEST(FinishClusterTest, LastPocketWithNothingToProfileLeavesTheCluster) {
    struct Case {
        const char* name;
        bool onPocketFloor; // the floor's outline meets the walls in concave edges
        std::function<void(QVMcPocketFeature*, int wall)> setUp;
        int referenceMode;
        bool stays;
    };
    const Case cases[] = {
        {"bare on the top face", false, [](QVMcPocketFeature*, int) {}, 0, false},
        {"bare in reference-body mode", false, [](QVMcPocketFeature*, int) {}, 1, true},
        {"with a wall", false, [](QVMcPocketFeature* p, int wall) { p->GetFaceList1().Add(wall); }, 0, true},
        {"with a side face", false, [](QVMcPocketFeature* p, int wall) { p->GetFaceList2().Add(wall); }, 0, true},
        {"with a list-7 face", false, [](QVMcPocketFeature* p, int wall) { p->GetFaceList7().Add(wall); }, 0,
         true},
        {"wall-less", false, [](QVMcPocketFeature* p, int) { p->SetWallLessMark(1); }, 0, true},
        {"marked B", false, [](QVMcPocketFeature* p, int) { p->SetMarkB(1); }, 0, true},
        {"island", false, [](QVMcPocketFeature* p, int) { p->SetKind(4); }, 0, true},
        {"on a floor with concave outline", true, [](QVMcPocketFeature*, int) {}, 0, true},
    };
    for (bool nurbs : {false, true}) {
        const Part part = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(2, 2, 10));
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
        ASSERT_NE(top, 0);
        ASSERT_NE(floor, 0);
        const int wall = OuterNeighbours(floor).front();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            McPocketRecognitionSettings settings;
            settings.SetReferenceBodyMode(c.referenceMode);
            QVMcPocketCluster cluster(QVVector(0, 0, -1));
            QVMcPocketFeature* first = BarePocket(top);
            QVMcPocketFeature* last = BarePocket(c.onPocketFloor ? floor : top);
            c.setUp(last, wall);
            cluster.GetPockets().Add(first);
            cluster.GetPockets().Add(last);
            {
                McPocketProfiler profiler{settings};
                McPocketClusterInfo info;
                info.m_cluster = &cluster;
                profiler.FinishCluster(&info);
                ASSERT_EQ(cluster.GetPockets().GetCount(), c.stays ? 2 : 1);
                EXPECT_EQ(cluster.GetPockets()[0], first);
                // A pocket that left is held until the cluster's steps end (here the profiler's).
                EXPECT_EQ(profiler.GetRetiredPockets().GetCount(), c.stays ? 0 : 1);
                if (!c.stays) {
                    EXPECT_EQ(profiler.GetRetiredPockets()[0], last);
                }
            }
            for (int i = 0; i < cluster.GetPockets().GetCount(); ++i)
                delete cluster.GetPockets()[i];
            cluster.GetPockets().RemoveAll();
        }
    }
}

// The deeper pocket's sheet has only a higher sheet around it and gets no level sheet. The pocket
// around it takes the top-sheet face next to it: the two faces sewn into one and laid at its
// position become its body, and the first level sheet cuts the reference body there. With the first cut
// suppressed the top-sheet face stays out, one face cannot be sewn, nothing is cut and the
// suppression ends at the last pocket. Outside reference-body mode no level sheets are made.
TEST(FinishClusterTest, LevelSheetsOfTheNestedPocketsAndTheFirstCut) {
    struct Case {
        const char* name;
        int referenceMode;
        int suppressed;
        bool levelSheet;
        bool cuts;
    };
    const Case cases[] = {
        {"reference-body mode", 1, 0, true, true},
        {"first cut suppressed", 1, 1, true, false},
        {"ordinary run", 0, 0, false, false},
    };
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
            ASSERT_NE(part.body, 0);
            const Part reference = blindtest::MakeBlock();
            ASSERT_NE(reference.body, 0);
            const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
            const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
            QVMcPocketCluster cluster(QVVector(0, 0, -1));
            QVMcPocketFeature* outer = FloorPocket(upper, QVPosition(6, 6, 5));
            QVMcPocketFeature* inner = FloorPocket(lower, QVPosition(10, 10, 2));
            cluster.GetPockets().Add(outer);
            cluster.GetPockets().Add(inner);
            McPocketClusterInfo info;
            info.m_cluster = &cluster;
            info.m_sheetModel = new McPocketSheetModel;
            McPocketRecognitionSettings settings;
            settings.SetReferenceBodyTag(reference.body);
            {
                // The sheet model of the plane bottom sheet: the deeper pocket's square at level 0,
                // the ring around it at level 1 and the rest the top sheet; the mode is set after.
                McPocketProfiler profiler{settings};
                profiler.SetBody(QVBody(part.body));
                for (QVMcPocketFeature* p : {outer, inner})
                    profiler.MakeLocalProfile(p, part.body, info.m_sheetModel);
                profiler.MakeBottomSheetByPlane(&info);
                ASSERT_EQ(profiler.BuildClusterSheets(&info), 1);
                ASSERT_EQ(profiler.CompleteSheetModel(&info), 1);
                ASSERT_EQ(cluster.GetPockets()[0], inner);
                ASSERT_NE(inner->GetSheetFeature(), nullptr);
                ASSERT_NE(outer->GetSheetFeature(), nullptr);
                profiler.GetSettings().SetReferenceBodyMode(c.referenceMode);
                profiler.SetFirstCutSuppression(c.suppressed);
                const int innerBody = inner->GetSheetBodyTag();
                const int outerBody = outer->GetSheetBodyTag();

                profiler.FinishCluster(&info);
                ASSERT_EQ(cluster.GetPockets().GetCount(), 2);
                EXPECT_EQ(inner->GetKind(), 1);
                EXPECT_EQ(inner->GetSheetBodyTag(), innerBody);
                EXPECT_EQ(profiler.GetFirstCutSuppression(), 0);
                const int cut = profiler.GetSettings().GetReferenceBodyTag();
                if (c.levelSheet) {
                    EXPECT_EQ(outer->GetKind(), 6);
                    ASSERT_NE(outer->GetSheetBodyTag(), outerBody);
                    EXPECT_FALSE(MDLIsEntity(outerBody)) << "the replaced profile sheet stays";
                    const QVBody level(outer->GetSheetBodyTag());
                    // One face with a hole where the deeper pocket's sheet is.
                    ASSERT_EQ(level.GetNumFaces(), 1);
                    EXPECT_EQ(GetFaceNumLoops(level.GetFirstFace()), 2);
                    const QVBox box = level.GetBox();
                    // The whole bottom sheet but the deeper pocket's face, at the pocket's floor.
                    const QVBox bottom = info.m_sheetModel->GetBody().GetBox();
                    EXPECT_NEAR(box.x_range().low(), bottom.x_range().low(), 1e-6);
                    EXPECT_NEAR(box.x_range().high(), bottom.x_range().high(), 1e-6);
                    EXPECT_NEAR(box.y_range().low(), bottom.y_range().low(), 1e-6);
                    EXPECT_NEAR(box.y_range().high(), bottom.y_range().high(), 1e-6);
                    EXPECT_NEAR(box.z_range().low(), 5.0, 1e-6);
                    EXPECT_NEAR(box.z_range().high(), 5.0, 1e-6);
                } else {
                    EXPECT_EQ(outer->GetKind(), 1);
                    EXPECT_EQ(outer->GetSheetBodyTag(), outerBody);
                }
                if (c.cuts) {
                    ASSERT_NE(cut, reference.body);
                    EXPECT_NEAR(QVBody(cut).GetBox().z_range().high(), 5.0, 1e-6);
                } else {
                    EXPECT_EQ(cut, reference.body);
                }
                EXPECT_TRUE(MDLIsEntity(reference.body));
            }
            cluster.GetPockets().RemoveAll();
            delete outer;
            delete inner;
        }
    }
}

// The merged pocket's floor, walls and support faces follow the target's own, repeats kept; the
// wall-less mark passes to the target but never away from it.
TEST(FinishClusterTest, MergedPocketHandsItsFacesAndWallLessMarkOn) {
    struct Case {
        int targetWallLess, mergedWallLess, expected;
    };
    const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetWallLess << " + " << c.mergedWallLess);
        QVMcPocketFeature target;
        QVMcPocketFeature merged;
        target.GetFaceList4().Add(1);
        target.GetFaceList1().Add(2);
        merged.GetFaceList4().Add(1);
        merged.GetFaceList4().Add(5);
        merged.GetFaceList1().Add(6);
        merged.GetFaceList6().Add(7);
        merged.GetFaceList2().Add(8);
        target.SetWallLessMark(c.targetWallLess);
        merged.SetWallLessMark(c.mergedWallLess);
        McPocketProfiler::MergePocketFaceLists(&target, &merged);
        auto items = [](const AQVList<int>& list) {
            std::vector<int> out;
            for (int i = 0; i < list.GetCount(); ++i)
                out.push_back(list[i]);
            return out;
        };
        EXPECT_EQ(items(target.GetFaceList4()), (std::vector<int>{1, 1, 5}));
        EXPECT_EQ(items(target.GetFaceList1()), (std::vector<int>{2, 6}));
        EXPECT_EQ(items(target.GetFaceList6()), (std::vector<int>{7}));
        EXPECT_EQ(target.GetFaceList2().GetCount(), 0);
        EXPECT_EQ(target.GetWallLessMark(), c.expected);
        EXPECT_EQ(items(merged.GetFaceList4()), (std::vector<int>{1, 5}));
    }
}

} // namespace
} // namespace profilertest
