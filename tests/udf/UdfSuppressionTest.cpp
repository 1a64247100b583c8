// Recognition with suppression on a plate with three identical blind pockets made with OCCT (also
// as a B-surface copy), with a template made from one pocket: every pocket is found and taken out
// of the body in turn; after each removal the body is sound and as large as the plate plus the
// pockets removed so far, and the part graph brought up to date equals a graph built afresh on the
// changed body. Making the features' solids and suppressing them one by one does the same, also
// through the library's entries, and the recognizer base's operations refuse what they cannot do
// without changing the part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <utility>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MilFixtures.h"
#include "UdfFixtures.h"
#include "graph/GraphSignature.h"
#include "udf/UdfFeature.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfRecognitionDrivers.h"
#include "udf/UdfTemplate.h"
#include "udf/graph/UdfGraphUpdate.h"

using udftest::kPocketVolume;
using udftest::MakeThreePocketPlate;
using udftest::SlotPlate;

namespace {

double VolumeOf(int body) { return QVBody(body).MILBody::GetVolume().GetValue(); }

int IsValid(int body) {
    int valid = 0;
    return QVBody(body).MILCheck(&valid).IsOk() && valid;
}

// What the suppression notifications saw: per suppression the body's soundness, its volume and
// whether the context's graph equals a graph built afresh.
struct Seen {
    UdfRecognitionContext* context = nullptr;
    int body = 0;
    std::vector<int> valid;
    std::vector<double> volumes;
    std::vector<int> sameGraph;
    std::vector<int> solids;
} g_seen;

// Stops at the first UDF_CALLBACK.
int StopAtFirstCallback(int code, ...) { return code == make_category_error_code(UDF_EVENT_CATEGORY, 1) ? 0 : 1; }

int RecordSuppression(int code, ...) {
    if (code != make_category_error_code(UDF_EVENT_CATEGORY, 3)) return 1;
    va_list args;
    va_start(args, code);
    auto* feature = static_cast<UdfFeatureBase*>(va_arg(args, void*));
    va_end(args);
    g_seen.valid.push_back(IsValid(g_seen.body));
    g_seen.volumes.push_back(VolumeOf(g_seen.body));
    g_seen.solids.push_back(feature ? feature->GetSolidBody() : 0);
    UdfPart fresh(g_seen.body, 0);
    g_seen.sameGraph.push_back(udfgraphtest::SignatureOf(*g_seen.context->GetPartGraph()) ==
                               udfgraphtest::SignatureOf(fresh.GetGraph()));
    return 1;
}

class UdfSuppression : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        miltest::StartKernel();
        udf_terminate();
        ASSERT_TRUE(udf_initialize().IsOk());
        plate = MakeThreePocketPlate(GetParam());
        ASSERT_NE(plate.body, 0);
        ASSERT_EQ(plate.slots.size(), 3u);
        original = VolumeOf(plate.body);
        AQVList<int> faces;
        for (const int f : plate.slots[1]) faces.Append(f);
        UdfFacesetTemplateOptions options;
        UdfFacesetTemplateData selection(plate.body, faces, "Pocket", &options, nullptr);
        selection.SetMarkFaces(1);
        UdfFacesetTemplate* made = nullptr;
        ASSERT_TRUE(udf_create_template(&selection, &made).IsOk());
        templates.Append(made);
    }
    void TearDown() override {
        aqv_register_notifications(nullptr, nullptr);
        g_seen = Seen();
        udf_delete_features(features);
        udf_delete_templates(templates);
        QVBody(plate.body).DeleteBody();
        udf_terminate();
    }

    // The removed solids: sound, each as large as a pocket.
    void ExpectPocketSolids(const std::vector<int>& solids) {
        for (const int solid : solids) {
            ASSERT_NE(solid, 0);
            EXPECT_TRUE(IsValid(solid));
            EXPECT_NEAR(VolumeOf(solid), kPocketVolume, (GetParam() ? 1e-6 : 1e-9) * kPocketVolume);
            QVBody(solid).DeleteBody();
        }
    }

    SlotPlate plate;
    double original = 0;
    UdfTemplateList templates;
    UdfFeatureList features;
};

TEST_P(UdfSuppression, RecognitionTakesEveryPocketOutAndKeepsTheGraphInStep) {
    UdfRecognitionContext context(plate.body, 0);
    g_seen.context = &context;
    g_seen.body = plate.body;
    aqv_register_notifications(RecordSuppression, nullptr);
    ASSERT_TRUE(RunUdfRecognitionWithSuppression(&context, templates, features, nullptr).IsOk());
    ASSERT_EQ(features.GetCount(), 3);
    ASSERT_EQ(g_seen.volumes.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(features[static_cast<int>(k)]->IsSuppressed(), 1);
        EXPECT_TRUE(g_seen.valid[k]);
        const double expected = original + static_cast<double>(k + 1) * kPocketVolume;
        EXPECT_NEAR(g_seen.volumes[k], expected, 1e-9 * expected);
        EXPECT_TRUE(g_seen.sameGraph[k]);
        EXPECT_EQ(g_seen.solids[k], features[static_cast<int>(k)]->GetSolidBody());
    }
    // The plain block is left: six faces, six nodes.
    EXPECT_EQ(static_cast<int>(context.GetPartGraph()->number_of_nodes()), 6);
    ExpectPocketSolids(g_seen.solids);
}

TEST_P(UdfSuppression, FeatureSolidsAreMadeAndSuppressedOneByOne) {
    ASSERT_TRUE(udf_recognize_templates(plate.body, templates, features).IsOk());
    ASSERT_EQ(features.GetCount(), 3);
    ASSERT_TRUE(SuppressUdfFeatures(plate.body, features).IsOk());
    std::vector<int> solids;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(features[i]->IsSuppressed(), 1) << i;
        solids.push_back(features[i]->GetSolidBody());
    }
    EXPECT_TRUE(IsValid(plate.body));
    const double expected = original + 3 * kPocketVolume;
    EXPECT_NEAR(VolumeOf(plate.body), expected, 1e-9 * expected);
    ExpectPocketSolids(solids);
}

// The library's entries run the same drivers on a context of their own: whole-part recognition
// leaves the body as it was, recognition with suppression takes every pocket out, and suppressing
// the features found does the same; a null blend flag is no blend treatment.
TEST_P(UdfSuppression, TheLibraryEntriesRecognizeAndSuppressOnTheirOwnContext) {
    const int noBlends = 0;
    ASSERT_TRUE(udf_recognize(plate.body, templates, features, &noBlends).IsOk());
    ASSERT_EQ(features.GetCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(features[i]->IsSuppressed(), 0) << i;
    EXPECT_NEAR(VolumeOf(plate.body), original, 1e-9 * original);
    const double expected = original + 3 * kPocketVolume;
    struct Case {
        const char* name;
        bool oneByOne;
    };
    for (const Case c : {Case{"with suppression", false}, Case{"suppressed one by one", true}}) {
        SCOPED_TRACE(c.name);
        SlotPlate fresh = MakeThreePocketPlate(GetParam());
        UdfFeatureList taken;
        if (c.oneByOne) {
            ASSERT_TRUE(udf_recognize(fresh.body, templates, taken, nullptr).IsOk());
            ASSERT_TRUE(udf_suppress_features(fresh.body, taken).IsOk());
        } else {
            ASSERT_TRUE(udf_recognize_with_suppression(fresh.body, templates, taken, nullptr).IsOk());
        }
        ASSERT_EQ(taken.GetCount(), 3);
        std::vector<int> solids;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(taken[i]->IsSuppressed(), 1) << i;
            solids.push_back(taken[i]->GetSolidBody());
        }
        EXPECT_TRUE(IsValid(fresh.body));
        EXPECT_NEAR(VolumeOf(fresh.body), expected, 1e-9 * expected);
        ExpectPocketSolids(solids);
        udf_delete_features(taken);
        QVBody(fresh.body).DeleteBody();
    }
    // Local recognition runs on the caller's context, restricted by the marks the caller set: with
    // every node outside the picked pocket marked used, that pocket alone is found; and nothing
    // without a context.
    AQVList<int> picked;
    for (const int f : plate.slots[0]) picked.Append(f);
    UdfRecognitionContext* context = nullptr;
    ASSERT_TRUE(udf_create_part_graph(plate.body, &context).IsOk());
    for (const udf_node* node : context->GetPartGraph()->GetNodes())
        if (!picked.Find(node->GetEntry().GetFaceTag())) context->GetPartGraph()->SetNodeMark(node->GetKitNode(), 1);
    UdfFeatureList local;
    EXPECT_TRUE(udf_recognize_local(context, picked, templates, local, &noBlends).IsOk());
    EXPECT_EQ(local.GetCount(), 1);
    EXPECT_TRUE(udf_recognize_local(nullptr, picked, templates, local, nullptr).IsOk());
    EXPECT_EQ(local.GetCount(), 1);
    udf_delete_features(local);
    EXPECT_TRUE(udf_delete_part_graph(&context).IsOk());
}

TEST_P(UdfSuppression, RefusedRemovalsLeaveThePartAsItWas) {
    UdfRecognizerBase* recognizer = templates[0]->GetRecognizer();
    ASSERT_NE(recognizer, nullptr);
    EXPECT_EQ(recognizer->CreateFeatureSolid(QVBody(plate.body), nullptr), 0);
    UdfRecognitionContext context(plate.body, 0);
    UdfGraphUpdate update;
    EXPECT_EQ(recognizer->SuppressMatch(nullptr, nullptr, &update), 0);
    EXPECT_EQ(recognizer->SuppressMatch(&context, nullptr, &update), 0);

    // Every face of the body: nothing is left to close the openings with.
    UdfPartGraph& graph = *context.GetPartGraph();
    UdfMatchRecord all;
    for (const udf_node* node : graph.GetNodes()) all.feature_nodes.push_back(node->GetKitNode());
    const udfgraphtest::GraphSignature before = udfgraphtest::SignatureOf(graph);
    EXPECT_EQ(recognizer->SuppressMatch(&context, &all, &update), 0);
    EXPECT_TRUE(update.updated.empty() && update.removed.empty());
    EXPECT_TRUE(udfgraphtest::SignatureOf(graph) == before);
    EXPECT_NEAR(VolumeOf(plate.body), original, 1e-9 * original);

    AQVList<int> every;
    for (const udf_node* node : graph.GetNodes()) every.Append(node->GetEntry().GetFaceTag());
    UdfFacesetFeature whole(templates[0], every, AQVList<int>(), nullptr);
    EXPECT_EQ(recognizer->CreateFeatureSolid(QVBody(plate.body), &whole), 0);
    EXPECT_EQ(whole.GetSolidBody(), 0);
    EXPECT_EQ(whole.IsSuppressed(), 0);
    EXPECT_TRUE(IsValid(plate.body));
    EXPECT_NEAR(VolumeOf(plate.body), original, 1e-9 * original);
}

// A recognizer whose match from a node gives a one-face feature when the node's face is a pocket
// floor: the base's own scans run on it.
class FloorRecognizer : public UdfRecognizerBase {
public:
    explicit FloorRecognizer(std::vector<int> floors) : m_floors(std::move(floors)) {}
    int GetType() override { return 7; }
    int MatchFrom(UdfPart* part, GTL::node start, UdfMatchRecord& out) override {
        const int face = part->GetPartGraph()->GetNode(start)->GetEntry().GetFaceTag();
        if (std::find(m_floors.begin(), m_floors.end(), face) == m_floors.end()) return 0;
        AQVList<int> faces;
        faces.Append(face);
        out.feature = new UdfFacesetFeature(nullptr, faces, AQVList<int>(), nullptr);
        out.feature_nodes = {start};
        out.start_node = start;
        return 1;
    }

private:
    std::vector<int> m_floors;
};

TEST_P(UdfSuppression, TheBaseScansFindEveryFloorOnceAndStopWhenAsked) {
    std::vector<int> floors;
    for (const std::vector<int>& pocket : plate.slots) floors.push_back(pocket[0]);
    FloorRecognizer recognizer(floors);
    struct Case {
        const char* name;
        bool faces;
        bool stop;
        int expected;
    };
    for (const Case c : {Case{"all", false, false, 3}, Case{"picked", true, false, 2}, Case{"stopped", false, true, 0},
                         Case{"picked, stopped", true, true, 0}}) {
        SCOPED_TRACE(c.name);
        aqv_register_notifications(c.stop ? StopAtFirstCallback : nullptr, nullptr);
        UdfRecognitionContext context(plate.body, 0);
        AQVList<UdfFeatureBase*> found;
        // Picked: a wall (no match), a face not in the body (no node), two floors.
        AQVList<int> picked;
        picked.Append(plate.slots[0][1]);
        picked.Append(-5);
        picked.Append(floors[2]);
        picked.Append(floors[0]);
        const QVOutcome outcome =
            c.faces ? recognizer.RecognizeFromFaces(&context, &picked, &found) : recognizer.RecognizeAll(&context, &found);
        EXPECT_TRUE(outcome.IsOk());
        EXPECT_EQ(found.GetCount(), c.expected);
        for (int i = 0; i < found.GetCount(); ++i) delete found[i];
    }
    aqv_register_notifications(nullptr, nullptr);
    AQVList<UdfFeatureBase*> none;
    EXPECT_FALSE(recognizer.RecognizeAll(nullptr, &none).IsOk());
    EXPECT_EQ(none.GetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UdfSuppression, ::testing::Bool());

}  // namespace
