// Kind-7 pockets probed from a wall along a direction: the rim chain's extent and end coedges, the
// probes at the ends of the fillets along a wall, and the pockets they make.
#include <algorithm>
#include <cmath>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

class ProbePocketTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
        aqv_mcpocket_initialize();
    }
    void TearDown() override {
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        aqv_mcpocket_terminate(m_body);
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }
    // The part with its chamfer and fillet faces marked, as the pipeline's blend stage leaves it.
    Part Make(bool rounded, bool nurbs) {
        Part part = rounded ? MakeRoundedSlot(nurbs) : MakeOpenSlot(nurbs);
        m_body = part.body;
        McPocketRecognitionContext context;
        for (int f : part.faces) {
            CflFeature* blend = nullptr;
            context.GetFaceCflFeature(f, blend);
        }
        return part;
    }
    AQVList<QVMcPocketFeature*> features;
    int m_body = 0;
};

std::vector<int> ProbeSorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The slot's rim measured along the axis: the walls reach from the bottom to the top, the low and
// high ends are the rim coedges at z = 0 and z = 10.
TEST_F(ProbePocketTest, RimExtentAlongTheAxis) {
    for (bool rounded : {false, true}) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(testing::Message() << (rounded ? "rounded corners" : "sharp corners")
                                            << (nurbs ? ", B-surface copy" : ""));
            const Part part = Make(rounded, nurbs);
            const int wall = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 5));
            McBlindPocketRecognizer recognizer;
            const QVCoEdge start = recognizer.FindRimStartCoEdge(QVFace(wall));
            ASSERT_FALSE(start.IsNull());
            AQVList<int> chain;
            ASSERT_EQ(recognizer.WalkRim(start, QVUnitVector(kUp), chain), 1);
            EXPECT_EQ(chain.GetCount(), rounded ? 5 : 3);
            QVPosition low;
            QVPosition high;
            AQVList<int> lowEnds;
            AQVList<int> highEnds;
            const double extent =
                recognizer.MeasureChainExtent(chain, QVUnitVector(kUp), low, high, lowEnds, highEnds);
            EXPECT_NEAR(extent, 10.0, 1e-6);
            EXPECT_NEAR(std::fabs(high.z() - low.z()), 10.0, 1e-6);
            ASSERT_GT(lowEnds.GetCount(), 0);
            ASSERT_GT(highEnds.GetCount(), 0);
            const double lowZ = std::min(low.z(), high.z());
            const double highZ = std::max(low.z(), high.z());
            const AQVList<int>& bottomEnds = low.z() < high.z() ? lowEnds : highEnds;
            const AQVList<int>& topEnds = low.z() < high.z() ? highEnds : lowEnds;
            for (int i = 0; i < bottomEnds.GetCount(); ++i)
                EXPECT_NEAR(QVCoEdge(bottomEnds[i]).GetMidPos().z(), lowZ, 1e-6);
            for (int i = 0; i < topEnds.GetCount(); ++i)
                EXPECT_NEAR(QVCoEdge(topEnds[i]).GetMidPos().z(), highZ, 1e-6);
            // An empty chain measures nothing.
            AQVList<int> none;
            EXPECT_EQ(recognizer.MeasureChainExtent(none, QVUnitVector(kUp), low, high, lowEnds, highEnds), 0.0);
        }
    }
}

// The fillets along the slot's back wall give four probes (both ends of both fillet edges, each
// pointing along its edge); each probe makes a kind-7 pocket over the walls and fillets, 10 deep,
// between the block's bottom and top.
TEST_F(ProbePocketTest, FilletEndsOfAWallProbeKindSevenPockets) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        features.RemoveAll();
        const Part part = Make(true, nurbs);
        const int wall = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 5));
        const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
        const int bottom = PlanarFace(part, QVVector(0, 0, -1), QVPosition(1, 1, 0));
        const std::vector<int> walls = {wall, PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 12, 5)),
                                        PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 12, 5))};
        McBlindPocketRecognizer recognizer;
        AQVList<QVUnitVector*> directions;
        AQVList<QVPosition*> positions;
        ASSERT_EQ(recognizer.CollectBlendEndProbes(QVFace(wall), directions, positions), 1);
        EXPECT_EQ(directions.GetCount(), 4);
        EXPECT_EQ(positions.GetCount(), 4);
        for (int i = 0; i < directions.GetCount(); ++i)
            EXPECT_NE(parallel(*directions[i], kUp), 0);
        recognizer.FreeProbes(positions, directions);
        EXPECT_EQ(directions.GetCount(), 0);

        AQVList<int> used;
        recognizer.BuildBlendEndPockets(Ints({wall}), AQVList<int>(), used, features);
        EXPECT_EQ(Items(used), (std::vector<int>{wall}));
        ASSERT_GE(features.GetCount(), 1);
        // The first probe's pocket runs over the whole rim; the later probes of the same wall stop
        // at the walls the first pocket has taken.
        QVMcPocketFeature* first = features[0];
        EXPECT_EQ(ProbeSorted(Items(first->GetFaceList1())), ProbeSorted(walls));
        EXPECT_EQ(first->GetCflFeatures().GetCount(), 2);
        EXPECT_EQ(first->GetFaceList9().GetCount(), 5);
        std::vector<int> ends = Items(first->GetFaceList5());
        const std::vector<int> far = Items(first->GetFaceList6());
        ends.insert(ends.end(), far.begin(), far.end());
        EXPECT_EQ(ProbeSorted(ends), ProbeSorted({top, bottom}));
        for (int i = 0; i < features.GetCount(); ++i) {
            QVMcPocketFeature* p = features[i];
            EXPECT_EQ(p->GetKind(), 7);
            EXPECT_NEAR(p->GetDepth(), 10.0, 1e-6);
            EXPECT_NE(parallel(p->GetAxis(), kUp), 0);
            EXPECT_EQ(p->GetFaceList1().Find(wall), 1);
        }
        // A wall that carries a pocket makes no further probe pocket.
        QVMcPocketFeature* again = nullptr;
        EXPECT_EQ(recognizer.BuildProbePocket(QVFace(wall), QVUnitVector(kUp), again, nullptr), 0);
        EXPECT_EQ(again, nullptr);
    }
}

// A wall without fillets gives no probes; without a start position the probe finds its own start
// on the wall and makes the pocket.
TEST_F(ProbePocketTest, ProbeAlongTheDirectionWithoutFillets) {
    const Part part = Make(false, false);
    const int wall = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 5));
    McBlindPocketRecognizer recognizer;
    AQVList<QVUnitVector*> directions;
    AQVList<QVPosition*> positions;
    EXPECT_EQ(recognizer.CollectBlendEndProbes(QVFace(wall), directions, positions), 0);
    QVMcPocketFeature* p = nullptr;
    ASSERT_EQ(recognizer.BuildProbePocket(QVFace(wall), QVUnitVector(kUp), p, nullptr), 1);
    features.Add(p);
    EXPECT_EQ(p->GetKind(), 7);
    EXPECT_NEAR(p->GetDepth(), 10.0, 1e-6);
    EXPECT_EQ(p->GetFaceList1().GetCount(), 3);
    EXPECT_EQ(p->GetCflFeatures().GetCount(), 0);
    // The walls meet at concave corners: the pocket carries the sheet of its profile.
    ASSERT_NE(p->GetSheetBodyTag(), 0);
    EXPECT_EQ(QVBody(p->GetSheetBodyTag()).GetNumFaces(), 1);
}

} // namespace
} // namespace blindtest
