// The suppressor pass on hand-made clusters over blocks with blind pockets made with OCCT (also as
// B-surface copies): the events it sends and their order, what becomes of pockets and clusters,
// and a refused removal that leaves body and pocket as they were.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "MilFixtures.h"
#include "PipelineParts.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSuppressor.h"

namespace {

using pipelinetest::BlindPocketPart;
using pipelinetest::VolumeOf;

// What the application heard: "pre <pocket id>" or "post <volume>".
std::vector<std::string> g_heard;
// The answer to the event before a removal; 0 refuses the pocket.
int g_preAnswer = 1;

// Writes every event down as text, so one comparison checks kinds, order and contents. The first
// argument is read before the code is looked at, and what it points to depends on that code: a
// pocket before the removal, a body after it.
int Listen(int code, ...) {
    va_list args;
    va_start(args, code);
    void* data = va_arg(args, void*);
    va_end(args);
    if (code == CodeOf(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_PRE_FEAT_SUPPRESS")) {
        g_heard.push_back("pre " + std::to_string(static_cast<QVMcPocketFeature*>(data)->GetId()));
        return g_preAnswer;
    }
    if (code == CodeOf(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_POST_FEAT_SUPPRESS")) {
        const QVBody* volume = static_cast<QVBody*>(data);
        // Rounded to a whole number, so a B-surface copy whose volume is slightly off gives the
        // same text: 499.9999 becomes 500. A volume that cannot be had (-1) ends up as 0.
        g_heard.push_back("post " + std::to_string(static_cast<int>(VolumeOf(volume->GetTag()) + 0.5)));
        return 1;
    }
    // Any other event is noted too and so breaks the expected lists.
    g_heard.push_back("other " + std::to_string(code));
    return 1;
}

AQVList<int> List(const std::vector<int>& items) {
    AQVList<int> list;
    for (int i : items)
        list.Add(i);
    return list;
}

// A pocket of the given kind with the part's walls and floor of one of its pockets as lists 1 and
// 4 and the block's top as its support face.
QVMcPocketFeature* MakePocket(const BlindPocketPart& part, size_t which, int id, int kind = 1) {
    // Several pockets may be made on the same faces, which some tests use to make neighbours. The
    // pocket is freed through the cluster it is put into.
    auto* pocket = new QVMcPocketFeature;
    pocket->SetId(id);
    pocket->SetKind(kind);
    pocket->SetAxis(QVVector(0, 0, -1));
    pocket->SetFaceList1(List(part.pockets[which].walls));
    pocket->SetFaceList4(List({part.pockets[which].floor}));
    pocket->SetFaceList6(List({part.top}));
    // The attach calls get nothing but the pocket, so its face lists must be filled before them,
    // and a test that changes the lists afterwards attaches again.
    AttachPocketFeatureFaceAttribs(pocket);
    AttachPocketSupportFaceAttribs(pocket);
    return pocket;
}

// Owns the clusters of a test and whatever pockets are still in them when it ends.
class PocketSuppressor : public ::testing::Test {
protected:
    void SetUp() override {
        // The kernel has to run before a test makes its part.
        miltest::StartKernel();
        g_heard.clear();
        g_preAnswer = 1;
        aqv_register_notifications(Listen, nullptr);
    }
    void TearDown() override {
        aqv_register_notifications(nullptr, nullptr);
        // The registered functions capture locals of the test by reference, so they must not stay
        // registered once it has returned.
        RegisterMcPocketFeatureRebuild(nullptr);
        for (int i = 0; i < clusters.GetCount(); ++i) {
            if (!clusters[i])
                continue;
            // The pockets are reached through the cluster's list and so have to be deleted before
            // the cluster.
            clusters[i]->GetPockets().DeleteAll();
            delete clusters[i];
        }
    }
    // The returned pointer is for looking only; the fixture's list keeps the cluster and the
    // tear-down deletes it.
    QVMcPocketCluster* AddCluster(std::initializer_list<QVMcPocketFeature*> pockets) {
        auto* cluster = new QVMcPocketCluster(QVVector(0, 0, -1));
        AQVList<QVMcPocketFeature*> list;
        for (QVMcPocketFeature* p : pockets)
            list.Add(p);
        cluster->SetPockets(list);
        clusters.Add(cluster);
        return cluster;
    }

    AQVList<QVMcPocketCluster*> clusters;
};

class PocketSuppressorOnParts : public PocketSuppressor, public ::testing::WithParamInterface<bool> {};

// The block has 4000 - 500 = 3500 before the pass and the full 4000 once the pocket is filled.
TEST_P(PocketSuppressorOnParts, FillsTheBlindPocketAndReportsItsVolume) {
    const BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(GetParam());
    ASSERT_NE(part.body, 0);
    QVMcPocketFeature* pocket = MakePocket(part, 0, 7);
    AddCluster({pocket});
    int body = part.body;
    // Counted with the part already made, so a volume body left behind by the pass would show as
    // one more.
    const int parts = pipelinetest::PartCount();
    EXPECT_EQ(aqv_mcpocket_suppress_blind_pockets(&body, clusters).GetCode(), 0);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"pre 7", "post 500"}));
    // The volume handed to the application is deleted after it.
    EXPECT_EQ(pipelinetest::PartCount(), parts);
    EXPECT_EQ(body, part.body);
    EXPECT_NEAR(VolumeOf(part.body), 4000.0, 1e-3);
    // The pocket taken out stays in its cluster, emptied, and no face names it.
    ASSERT_EQ(clusters.GetCount(), 1);
    ASSERT_EQ(clusters[0]->GetPockets().GetCount(), 1);
    EXPECT_EQ(clusters[0]->GetPockets()[0], pocket);
    EXPECT_EQ(pocket->GetFaceList1().GetCount(), 0);
    EXPECT_EQ(pocket->GetFaceList4().GetCount(), 0);
    // The top lost its support mark although it is still a face of the body.
    EXPECT_EQ(GetSupportPocketFeature(part.top), nullptr);
}

// Filling the outer pocket removes the floor that the inner one opens into, so the inner pocket
// has to be rebuilt before it is offered. The reported volumes add up to what was cut: 512 + 112 =
// 576 + 48 = 624.
TEST_P(PocketSuppressorOnParts, NestedPocketIsRebuiltAndOfferedAfterTheOuterOne) {
    const BlindPocketPart part = pipelinetest::MakeNestedPocketBlock(GetParam());
    ASSERT_NE(part.body, 0);
    std::vector<int> rebuilt;
    RegisterMcPocketFeatureRebuild([&rebuilt](QVMcPocketFeature* p) {
        rebuilt.push_back(p->GetId());
        return 1;
    });
    QVMcPocketFeature* outer = MakePocket(part, 0, 1);
    QVMcPocketFeature* inner = MakePocket(part, 1, 2);
    AddCluster({outer, inner});
    int body = part.body;
    McPocketSuppressor suppressor;
    EXPECT_EQ(suppressor.Suppress(&body, clusters), 1);
    // The outer fill leaves the inner pocket open up to the top: 12 x 12 x 4 less the inner
    // 4 x 4 x 4, then the inner 4 x 4 x 7.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"pre 1", "post 512", "pre 2", "post 112"}));
    // The outer pocket is filled first and needs no rebuild.
    EXPECT_EQ(rebuilt, std::vector<int>{2});
    EXPECT_NEAR(VolumeOf(part.body), 4000.0, 1e-3);
    ASSERT_EQ(clusters.GetCount(), 1);
    // Both filled pockets stay in the cluster.
    EXPECT_EQ(clusters[0]->GetPockets().GetCount(), 2);
}

TEST_P(PocketSuppressorOnParts, NeighbourWithoutWallsLeftLeavesItsCluster) {
    const BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(GetParam());
    ASSERT_NE(part.body, 0);
    int rebuilds = 0;
    // Counts its calls; the count has to stay 0, as a pocket without walls is dropped and not
    // rebuilt.
    RegisterMcPocketFeatureRebuild([&rebuilds](QVMcPocketFeature*) { return ++rebuilds; });
    // Two pockets on the same faces: once the first is filled, the second has no wall left.
    QVMcPocketFeature* first = MakePocket(part, 0, 1);
    QVMcPocketFeature* second = MakePocket(part, 0, 2);
    AddCluster({first});
    // In a cluster of its own, so that dropping the pocket empties the cluster and takes it out of
    // the list.
    AddCluster({second});
    int body = part.body;
    EXPECT_EQ(McPocketSuppressor().Suppress(&body, clusters), 1);
    // There is no "pre 2": the second pocket is gone before the application would be asked about
    // it.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"pre 1", "post 500"}));
    EXPECT_EQ(rebuilds, 0);
    ASSERT_EQ(clusters.GetCount(), 1);
    ASSERT_EQ(clusters[0]->GetPockets().GetCount(), 1);
    EXPECT_EQ(clusters[0]->GetPockets()[0], first);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, PocketSuppressorOnParts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Analytic"; });

// Kind 1 is the one offered for removal. The pockets of kind 4 and kind 2 share its faces, lose
// their marks and stay in their clusters.
TEST_F(PocketSuppressor, RefusedPocketsLeaveTheirClustersAndOtherKindsAreOnlyUnmarked) {
    const BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(false);
    ASSERT_NE(part.body, 0);
    QVMcPocketFeature* blind = MakePocket(part, 0, 3);
    QVMcPocketFeature* other = MakePocket(part, 0, 4, 4);
    QVMcPocketFeature* otherAlone = MakePocket(part, 0, 5, 2);
    AddCluster({blind, other});
    AddCluster({MakePocket(part, 0, 6)});
    AddCluster({otherAlone});
    g_preAnswer = 0;
    int body = part.body;
    EXPECT_EQ(aqv_mcpocket_suppress_blind_pockets(&body, clusters).GetCode(), 0);
    // Both blind pockets are asked about, so a refusal does not end the pass; no "post" follows
    // because nothing was removed.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"pre 3", "pre 6"}));
    EXPECT_NEAR(VolumeOf(part.body), 3500.0, 1e-3);
    // The cluster of blind pockets only is gone; the others keep their pockets of other kinds.
    ASSERT_EQ(clusters.GetCount(), 2);
    // Index 1 is the third cluster made, moved up after the middle one went.
    ASSERT_EQ(clusters[0]->GetPockets().GetCount(), 1);
    EXPECT_EQ(clusters[0]->GetPockets()[0], other);
    ASSERT_EQ(clusters[1]->GetPockets().GetCount(), 1);
    EXPECT_EQ(clusters[1]->GetPockets()[0], otherAlone);
    // The face lists are kept; just the marks on the faces are gone.
    EXPECT_EQ(other->GetFaceList1().GetCount(), 4);
    for (int f : part.faces) {
        EXPECT_EQ(GetPocketFeature(f), nullptr);
        EXPECT_EQ(GetSupportPocketFeature(f), nullptr);
    }
}

// Goes through the refusal twice: first by a direct call for one pocket, which must change
// nothing, then within the whole pass, where the pocket is dropped.
TEST_F(PocketSuppressor, KernelRefusalLeavesBodyAndPocketAsTheyWere) {
    const BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(false);
    ASSERT_NE(part.body, 0);
    // A pocket whose only wall is the block's top: the kernel cannot close the body without it.
    QVMcPocketFeature* pocket = MakePocket(part, 0, 8);
    pocket->SetFaceList1(List({part.top}));
    pocket->SetFaceList4(AQVList<int>());
    pocket->SetFaceList6(List(part.pockets[0].walls));
    // Attached again, because MakePocket had marked the faces by the lists it set, and wall and
    // support faces have changed places since.
    AttachPocketFeatureFaceAttribs(pocket);
    AttachPocketSupportFaceAttribs(pocket);
    const std::vector<int> faces = miltest::FacesOf(part.body);
    int body = part.body;
    AQVList<QVMcPocketFeature*> neighbours;
    McPocketSuppressor suppressor;
    EXPECT_EQ(suppressor.SuppressFeature(&body, pocket, neighbours), 0);
    EXPECT_EQ(body, part.body);
    EXPECT_EQ(miltest::FacesOf(part.body), faces);
    EXPECT_NEAR(VolumeOf(part.body), 3500.0, 1e-3);
    EXPECT_EQ(neighbours.GetCount(), 0);
    EXPECT_EQ(pocket->GetKind(), 1);
    EXPECT_EQ(pocket->GetFaceList1().GetCount(), 1);
    EXPECT_EQ(pocket->GetFaceList6().GetCount(), 4);
    EXPECT_EQ(GetPocketFeature(part.top), pocket);
    EXPECT_EQ(GetSupportPocketFeature(part.pockets[0].walls[0]), pocket);
    // The direct call sends no event; asking the application belongs to the pass, as "pre 8" below
    // shows.
    EXPECT_TRUE(g_heard.empty());

    // In the pass the refused pocket leaves its cluster, which goes with it.
    AddCluster({pocket});
    // The pass returns 1 even though its one pocket was refused by the kernel.
    EXPECT_EQ(suppressor.Suppress(&body, clusters), 1);
    EXPECT_EQ(g_heard, std::vector<std::string>{"pre 8"});
    EXPECT_EQ(clusters.GetCount(), 0);
    EXPECT_EQ(miltest::FacesOf(part.body), faces);
}

// The application is asked before the walls are looked at, so "pre 9" is heard, but no removal
// follows and the cluster goes.
TEST_F(PocketSuppressor, WallLessPocketAndNullBody) {
    const BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(false);
    ASSERT_NE(part.body, 0);
    QVMcPocketFeature* pocket = MakePocket(part, 0, 9);
    pocket->SetFaceList1(AQVList<int>());
    AddCluster({pocket});
    int body = part.body;
    EXPECT_EQ(aqv_mcpocket_suppress_blind_pockets(&body, clusters).GetCode(), 0);
    EXPECT_EQ(g_heard, std::vector<std::string>{"pre 9"});
    EXPECT_EQ(clusters.GetCount(), 0);
    EXPECT_NEAR(VolumeOf(part.body), 3500.0, 1e-3);
    // A null pointer to the body is answered with the exception code and does not bring the caller
    // down.
    EXPECT_EQ(aqv_mcpocket_suppress_blind_pockets(nullptr, clusters).GetCode(),
              CodeOf(MCPOCKET_ERROR_CATEGORY, "MCPOCKET_ERROR_exception"));
}

} // namespace

namespace {

// Works on plain numbers as face tags, without starting the kernel. Face 31 is listed twice for
// the first pocket and keeps both entries, 32 lists the first and then the second, and 33 just the
// second.
TEST(PocketSuppressorFaces, EntriesKeepRegistrationOrderAndRepeats) {
    QVMcPocketFeature first;
    QVMcPocketFeature second;
    McPocketSuppressor suppressor;
    suppressor.RegisterFeatureFaces(&first, List({31, 32, 31}));
    suppressor.RegisterFeatureFaces(&second, List({32, 33}));
    std::vector<int> faces;
    std::vector<std::vector<QVMcPocketFeature*>> pockets;
    auto pos = suppressor.GetFaceFeatures().GetStartPosition();
    // GetNextAssoc moves the position on by itself, and the loop ends when it becomes null.
    while (pos) {
        int face = 0;
        McPocketSuppressorFaceEntry* entry = nullptr;
        suppressor.GetFaceFeatures().GetNextAssoc(pos, face, entry);
        faces.push_back(face);
        EXPECT_EQ(entry->face.GetTag(), face);
        std::vector<QVMcPocketFeature*> listed;
        for (int i = 0; i < entry->pockets.GetCount(); ++i)
            listed.push_back(entry->pockets[i]);
        pockets.push_back(listed);
    }
    EXPECT_EQ(faces, (std::vector<int>{31, 32, 33}));
    ASSERT_EQ(pockets.size(), 3u);
    EXPECT_EQ(pockets[0], (std::vector<QVMcPocketFeature*>{&first, &first}));
    EXPECT_EQ(pockets[1], (std::vector<QVMcPocketFeature*>{&first, &second}));
    EXPECT_EQ(pockets[2], (std::vector<QVMcPocketFeature*>{&second}));
}

} // namespace
