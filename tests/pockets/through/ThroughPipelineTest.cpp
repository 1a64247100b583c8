// The through and corner-through recognizers registered with the pocket pipeline: a body run on a
// plate with a through hole and a blind pocket sends the stages' events in order, and every pocket
// ends in exactly one cluster, owning its faces; the corner-through stage adds a notch's pocket.
#include "ThroughTestSupport.h"

#include <algorithm>
#include <map>

#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/through/McThroughPocketRecognizer.h"

using namespace throughtest;

namespace {

// The position of the first event of the code (-1 when none was sent).
long FirstAt(const std::vector<int>& codes, int code) {
    const auto it = std::find(codes.begin(), codes.end(), code);
    return it == codes.end() ? -1 : it - codes.begin();
}

long LastAt(const std::vector<int>& codes, int code) {
    const auto it = std::find(codes.rbegin(), codes.rend(), code);
    return it == codes.rend() ? -1 : codes.rend() - it - 1;
}

} // namespace

class ThroughPipeline : public ThroughTest {
protected:
    void TearDown() override {
        aqv_mcpocket_delete_clusters(clusters);
        ThroughTest::TearDown();
    }
    // The pockets of the clusters, with the number of clusters holding each.
    std::map<QVMcPocketFeature*, int> ClusteredPockets() {
        std::map<QVMcPocketFeature*, int> held;
        for (int i = 0; i < clusters.GetCount(); ++i)
            for (int k = 0; k < clusters[i]->GetPockets().GetCount(); ++k)
                ++held[clusters[i]->GetPockets()[k]];
        return held;
    }
    AQVList<QVMcPocketCluster*> clusters;
};

TEST_P(ThroughPipeline, ThroughThenBlindEventsAndOneClusterForEveryPocket) {
    RegisterMcThroughPocketRecognizers();
    RegisterMcBlindPocketRecognizer();
    const Part part = Make(Shape::ThroughAndBlind);
    ASSERT_NE(part.body, 0);
    ASSERT_EQ(aqv_mcpocket_recognize_body(part.body, clusters, nullptr).GetCode(), 0);

    std::vector<int> codes;
    for (const Event& e : Events())
        codes.push_back(e.code);
    // Start, clue count, clues and the posted pocket, end of the through stage; then the blind
    // stage.
    const long start = FirstAt(codes, 508);
    ASSERT_GE(start, 0);
    EXPECT_EQ(codes[static_cast<size_t>(start) + 1], 509);
    EXPECT_LT(FirstAt(codes, 509), FirstAt(codes, 510));
    EXPECT_LT(FirstAt(codes, 510), FirstAt(codes, 501));
    EXPECT_LT(LastAt(codes, 510), FirstAt(codes, 511));
    EXPECT_LT(FirstAt(codes, 511), FirstAt(codes, 512));
    EXPECT_LT(FirstAt(codes, 512), FirstAt(codes, 517));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 508), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 511), 1);

    const std::map<QVMcPocketFeature*, int> held = ClusteredPockets();
    // The blind stage may add wall-less kind-1 pockets on faces it set aside; the pocket on the
    // floor is the one with walls.
    const int floor = PlanarFace(part, QVVector(0, 0, 1), QVPosition(30, 10, 2));
    QVMcPocketFeature* through = nullptr;
    QVMcPocketFeature* blind = nullptr;
    for (const auto& [pocket, count] : held) {
        EXPECT_EQ(count, 1); // each pocket belongs to one cluster, which frees it once
        if (pocket->GetKind() == 2)
            through = pocket;
        if (pocket->GetKind() == 1 && Sorted(pocket->GetFaceList4()) == std::vector<int>{floor})
            blind = pocket;
    }
    ASSERT_NE(through, nullptr);
    ASSERT_NE(blind, nullptr);
    const std::vector<int> holeWalls = FacesInside(part, QVPosition(4.9, 4.9, -0.1), QVPosition(15.1, 15.1, 5.1));
    EXPECT_EQ(Sorted(through->GetFaceList1()), Sorted(holeWalls));
    // The through hole's walls are the through pocket's, none is taken by the blind pocket.
    for (int wall : holeWalls) {
        EXPECT_EQ(GetPocketFeature(wall), through);
        EXPECT_FALSE(blind->GetFaceList1().Find(wall));
    }
}

TEST_P(ThroughPipeline, CornerThroughStageRunsWhenSwitchedOn) {
    RegisterMcThroughPocketRecognizers();
    const Part part = Make(Shape::CornerNotch);
    ASSERT_NE(part.body, 0);
    for (int corner : {0, 1}) {
        aqv_mcpocket_delete_clusters(clusters);
        McPocketRecognitionSettings settings;
        settings.SetRecognizeCornerThroughPockets(corner);
        ASSERT_EQ(aqv_mcpocket_recognize_body(part.body, clusters, &settings).GetCode(), 0);
        int kind5 = 0;
        for (const auto& [pocket, count] : ClusteredPockets())
            kind5 += pocket->GetKind() == 5 ? count : 0;
        EXPECT_EQ(kind5, corner) << corner;
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, ThroughPipeline, ::testing::Values(false, true));
