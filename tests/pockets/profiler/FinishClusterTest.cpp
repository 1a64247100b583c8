// The last steps of a completed cluster: which last pocket leaves the cluster, on the sharp
// blind-pocket block and its B-surface copy.
#include <functional>
#include <string>

#include "ProfilerFixtures.h"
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

} // namespace
} // namespace profilertest
