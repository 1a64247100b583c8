#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "MilFixtures.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflRecords.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgBlendFeatureUtil.h"
#include "process/CMfgFeatureListUtil.h"
#include "process/CMfgLocalProcess.h"

using miltest::Arc;
using miltest::Line;
using miltest::Prism;
using processtest::Items;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fillet of radius 2 (face 2) and a 45-degree chamfer (face 4) on a block.
Prism MakeMixedBlock() {
    return miltest::MakePrism({Line(0, 0), Line(10, 0), Arc(10, 8, 8, 8, true), Line(8, 10), Line(2, 10), Line(0, 8)},
                              4.0, true);
}
// A triangle whose corner at (10, 0) is rounded with radius 1 by a fillet spanning 104.5 degrees
// (face 1): beyond pi/2 + 0.25, within 105 degrees.
Prism MakeWideFilletPrism() {
    const double a = 104.5 * kPi / 180.0;
    const double t = std::tan(a / 2.0);
    return miltest::MakePrism({Line(0, 0), Arc(10.0 - t, 0, 10.0 - t, 1.0, true),
                               Line(10.0 + t * std::cos(a), t * std::sin(a)),
                               Line(10.0 + 8.0 * std::cos(a), 8.0 * std::sin(a))},
                              4.0, true);
}

AQVList<int> ListOf(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

std::vector<int> Except(const std::vector<int>& tags, std::initializer_list<int> left) {
    std::vector<int> out;
    for (int t : tags)
        if (std::find(left.begin(), left.end(), t) == left.end()) out.push_back(t);
    return out;
}

CMfgFeature* At(CMfgPtrList& list, int i) { return static_cast<CMfgFeature*>(list.GetAt(list.FindIndex(i))); }

void Free(CMfgPtrList& list) {
    while (!list.IsEmpty()) delete static_cast<CMfgFeature*>(list.RemoveHead());
}

// The blend kinds (1 fillet, 2 chamfer) of the members of the chain features from `first` on,
// checking the chain features' own codes on the way.
std::vector<int> ChainKinds(CMfgPtrList& list, int first) {
    std::vector<int> kinds;
    for (int i = first; i < list.GetCount(); ++i) {
        auto* chain = dynamic_cast<CMfgCflChain*>(At(list, i));
        EXPECT_NE(chain, nullptr);
        if (!chain) continue;
        EXPECT_EQ(chain->GetCategory(), 9);
        CMfgPtrList members;
        chain->GetMemberFeatures(members);
        EXPECT_EQ(members.GetCount(), 1);
        for (int m = 0; m < members.GetCount(); ++m) {
            auto* blend = dynamic_cast<CMfgFilletFeature*>(At(members, m));
            EXPECT_NE(blend, nullptr);
            if (!blend) continue;
            EXPECT_EQ(blend->GetCategory(), 9);
            kinds.push_back(blend->GetKind());
            // The chain and its member name the same blend face.
            AQVList<int> chainFaces, blendFaces;
            chain->GetFaces(chainFaces);
            blend->GetBlendFaces(blendFaces);
            EXPECT_EQ(Items(chainFaces), Items(blendFaces));
        }
    }
    return kinds;
}

class BlendStep : public ::testing::Test {
protected:
    void SetUp() override {
        mixed = MakeMixedBlock();
        faces = miltest::FacesOf(mixed.body);
        fillet = mixed.sides[2];
        chamfer = mixed.sides[4];
    }
    void TearDown() override { Free(features); }

    Prism mixed;
    std::vector<int> faces;
    int fillet = 0, chamfer = 0;
    CMfgPtrList features;
    CMfgBlendFeatureUtil util;
};

TEST_F(BlendStep, FacesOfRecognizedFeaturesAndTheirIslandsAreLeftOut) {
    struct Case {
        const char* what;
        std::vector<int> pocketFaces, islandFaces;
        std::vector<int> kinds;  // the mapped blends, in chain order
    };
    const std::vector<Case> cases = {
        {"every face in a pocket", faces, {}, {}},
        {"the fillet in the pocket's island", Except(faces, {fillet}), {fillet}, {}},
        {"the chamfer left over", Except(faces, {chamfer}), {}, {2}},
        {"both left over", Except(faces, {fillet, chamfer}), {}, {1, 2}},
    };
    for (const Case& c : cases) {
        auto* pocket = new CMfgPocketFeature;
        pocket->SetCSFs(ListOf(c.pocketFaces));
        features.AddTail(pocket);
        CMfgBossFeature* island = nullptr;
        if (!c.islandFaces.empty()) {
            island = new CMfgBossFeature;
            island->SetCSFs(ListOf(c.islandFaces));
            pocket->AddIsland(island);
        }
        util.BeginBlendRecognition();
        util.RecognizeBlendFeatures(mixed.body, features, 1, 1, 105.0);
        util.EndBlendRecognition();
        EXPECT_EQ(ChainKinds(features, 1), c.kinds) << c.what;
        Free(features);
        delete island;
    }
}

// A slot whose first interpretation holds the fillet and whose preferred one does not: the
// step leaves the fillet to the slot, the ordering puts that interpretation behind, and the faces
// the features held at the step, asked again, give the fillet, while the chamfer that both
// interpretations hold stays the slot's.
TEST_F(BlendStep, BlendsLetGoByAnInterpretationPutBehindAreRecognizedAgain) {
    auto* deep = processtest::Milling<CMfgSlotFeature>({}, 0, 0, 0, 1);
    deep->SetCSFs(ListOf(faces));
    deep->SetMaxDepth(8);
    auto* shallow = processtest::Milling<CMfgSlotFeature>({}, 0, 0, 0, 1);
    shallow->SetCSFs(ListOf(Except(faces, {fillet})));
    shallow->SetMaxDepth(2);
    deep->SetNextFeature(shallow);
    features.AddTail(deep);

    AQVList<int> held;
    util.FacesOfFeatures(mixed.body, features, held);
    EXPECT_EQ(Items(held), faces);
    util.BeginBlendRecognition();
    util.RecognizeBlendFeatures(mixed.body, features, 1, 1, 105.0);
    util.EndBlendRecognition();
    EXPECT_EQ(ChainKinds(features, 1), std::vector<int>{});

    CMfgFeatureListUtil().OrderInterpretations(features);
    ASSERT_EQ(features.GetCount(), 1);
    ASSERT_EQ(At(features, 0), shallow);
    util.BeginBlendRecognition();
    util.RecognizeBlendFeaturesOnFaces(held, features, 1, 1, 105.0);
    util.EndBlendRecognition();
    EXPECT_EQ(ChainKinds(features, 1), std::vector<int>{1});
    ASSERT_EQ(features.GetCount(), 2);
    AQVList<int> found;
    At(features, 1)->GetFaces(found);
    EXPECT_EQ(Items(found), std::vector<int>{fillet});

    shallow->SetNextFeature(nullptr);
    deep->SetNextFeature(nullptr);
    delete deep;
}

TEST_F(BlendStep, TheFlagsChooseFilletsAndChamfers) {
    struct Case {
        int fillets, chamfers;
        std::vector<int> kinds;
    };
    const Case cases[] = {{1, 0, {1}}, {0, 1, {2}}, {1, 1, {1, 2}}, {0, 0, {}}};
    for (const Case& c : cases) {
        util.RecognizeBlendFeatures(mixed.body, features, c.fillets, c.chamfers, 105.0);
        EXPECT_EQ(ChainKinds(features, 0), c.kinds) << c.fillets << c.chamfers;
        Free(features);
        // The local form on the given faces only.
        util.RecognizeBlendFeaturesOnFaces(ListOf({fillet, chamfer, mixed.sides[3]}), features, c.fillets, c.chamfers,
                                           105.0);
        EXPECT_EQ(ChainKinds(features, 0), c.kinds) << c.fillets << c.chamfers;
        Free(features);
    }
    util.RecognizeBlendFeaturesOnFaces(AQVList<int>(), features, 1, 1, 105.0);
    EXPECT_EQ(features.GetCount(), 0);
}

TEST_F(BlendStep, TheAngleOptionSetsTheFilletLimitAndTheGrouperKeepsTheDefault) {
    const Prism wide = MakeWideFilletPrism();
    const std::vector<int> wideFaces = miltest::FacesOf(wide.body);
    util.RecognizeBlendFeatures(wide.body, features, 1, 0, 104.0);
    EXPECT_EQ(features.GetCount(), 0);
    util.RecognizeBlendFeatures(wide.body, features, 1, 0, 105.0);
    EXPECT_EQ(ChainKinds(features, 0), std::vector<int>{1});
    Free(features);

    // One face at a time with the default limit pi/2 + 0.25: the wide fillet is refused, the
    // right-angled one is mapped as a feature of its own (no chain).
    util.RecognizeFilletsOnFaces(ListOf(wideFaces), features);
    EXPECT_EQ(features.GetCount(), 0);
    util.RecognizeFilletsOnFaces(ListOf({fillet, chamfer}), features);
    ASSERT_EQ(features.GetCount(), 1);
    auto* single = dynamic_cast<CMfgFilletFeature*>(At(features, 0));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetKind(), 1);
    EXPECT_EQ(single->GetCategory(), 9);
    double values[2] = {0, 0};
    single->GetValues(values);
    EXPECT_NEAR(values[0], 2.0, 1e-6);
    EXPECT_NEAR(values[1], kPi / 2, 1e-6);
}

TEST(BlendMapping, ChamfersMapToCode39FeaturesAndOnlyFilletAndChamferChainsAreKept) {
    CMfgBlendFeatureUtil util;
    // A chamfer record by hand: its lists go to the feature, its other support kind sets the flag.
    CflFeatureData* data = new CflFeatureData;
    data->GetBlendFaces().Append(11);
    data->GetSide1Faces().Append(12);
    data->GetSide2Faces().Append(13);
    data->GetFourthIdListFaces().Append(14);
    data->SetSide2Support(2);
    CflGeom* geom = new CflEdgeChamfer(0.7, 0.8, 1.5);
    CflFeature chamfer(2, 1, data, geom);
    CflFeature unknown(3, 1, nullptr, nullptr);
    AQVList<CflFeature*> blends;
    blends.Append(nullptr);
    blends.Append(&unknown);
    blends.Append(&chamfer);
    CMfgPtrList out;
    util.MapBlendFeatures(blends, out);
    ASSERT_EQ(out.GetCount(), 1);
    auto* mapped = dynamic_cast<CMfgFilletFeature*>(At(out, 0));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->GetKind(), 2);
    EXPECT_EQ(mapped->GetCategory(), 9);
    EXPECT_EQ(mapped->GetGeometryType(), 4);
    EXPECT_NE(mapped->GetCflFeature(), &chamfer);  // a deep copy
    AQVList<int> f, s1, s2, s4;
    mapped->GetBlendFaces(f);
    mapped->GetSideOneFaces(s1);
    mapped->GetSideTwoFaces(s2);
    mapped->GetFourthFaces(s4);
    EXPECT_EQ(Items(f), std::vector<int>{11});
    EXPECT_EQ(Items(s1), std::vector<int>{12});
    EXPECT_EQ(Items(s2), std::vector<int>{13});
    EXPECT_EQ(Items(s4), std::vector<int>{14});
    EXPECT_EQ(mapped->GetSupportFlag(), 1);
    Free(out);

    // A chain of another kind makes nothing and stays the caller's; a chamfer chain becomes a
    // chain feature that owns the chain, whose leaf chain now holds the member's copy of the blend.
    auto chainOf = [](CflFeature* blend) {
        auto* leaf = new CflLeafChain;
        leaf->AddFeature(blend);
        auto* root = new CflChain;
        root->AddSubChain(leaf);
        return root;
    };
    AQVList<CflChain*> chains;
    CflChain* odd = chainOf(&unknown);
    CflChain* kept = chainOf(&chamfer);
    chains.Append(odd);
    chains.Append(kept);
    util.MapBlendChains(chains, out);
    ASSERT_EQ(out.GetCount(), 1);
    auto* chainFeature = dynamic_cast<CMfgCflChain*>(At(out, 0));
    ASSERT_NE(chainFeature, nullptr);
    EXPECT_EQ(chainFeature->GetCflChain(), kept);
    EXPECT_EQ(chainFeature->GetChainKind(), 2);
    EXPECT_EQ(chainFeature->GetCategory(), 9);
    AQVList<int> chainFaces;
    chainFeature->GetFaces(chainFaces);
    EXPECT_EQ(Items(chainFaces), std::vector<int>{11});
    CMfgPtrList members;
    chainFeature->GetMemberFeatures(members);
    ASSERT_EQ(members.GetCount(), 1);
    auto* member = dynamic_cast<CMfgFilletFeature*>(At(members, 0));
    ASSERT_NE(member, nullptr);
    const AQVList<CflFeature*> held = kept->GetFeatures();
    ASSERT_EQ(held.GetCount(), 1);
    EXPECT_EQ(held[0], member->GetCflFeature());
    EXPECT_EQ(held[0]->GetLeafChain(), kept->GetLeafChains()[0]);
    ASSERT_EQ(chains.GetCount(), 1);
    EXPECT_EQ(chains[0], odd);
    chains.DeleteAll();
    Free(out);
}

// The processes run the step when the options ask for it.
TEST_F(BlendStep, TheProcessesRunTheStepWhenAsked) {
    DefineFaceFeatureAttrib(MILEntity(mixed.body));
    struct Case {
        const char* what;
        int fillets, chamfers, setUp;
        std::vector<int> automaticKinds, localKinds;
    };
    const Case cases[] = {
        {"fillets", 1, 0, 0, {1}, {1}},
        {"chamfers", 0, 1, 0, {2}, {2}},
        {"neither", 0, 0, 0, {}, {}},
        // A set-up direction that is no filter directs the run: no blend step.
        {"directed", 1, 1, 1, {}, {}},
    };
    for (const Case& c : cases) {
        CMfgRecognitionOptions options;
        options.SetRecognizeFillets(c.fillets);
        options.SetRecognizeChamfers(c.chamfers);
        if (c.setUp) {
            options.SetSetupDirection(0, 0, 1);
            options.SetSetupDirectionSwitch(0);
        }
        {
            CMfgAutomaticProcess automatic;
            automatic.SetOptions(options);
            int working = QVBody(mixed.body).Copy().GetTag();
            int reference = mixed.body;
            automatic.Run(&working, features, &reference);
            EXPECT_EQ(ChainKinds(features, 0), c.automaticKinds) << "automatic " << c.what;
            Free(features);
        }
        {
            CMfgLocalProcess local;
            local.SetOptions(options);
            local.SetSelectedFaces(ListOf({chamfer, fillet}));
            int working = QVBody(mixed.body).Copy().GetTag();
            int reference = mixed.body;
            local.Run(&working, features, &reference);
            EXPECT_EQ(ChainKinds(features, 0), c.localKinds) << "local " << c.what;
            Free(features);
        }
    }
}

}  // namespace
