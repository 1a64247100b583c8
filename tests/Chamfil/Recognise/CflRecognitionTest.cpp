#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CflFixtures.h"
#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflClusters.h"
#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MilFixtures.h"
#include "featuremodel/CflFaceAttrib.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVFaceDiagnosisInfo.h"
#include "pk/api/pk.h"

namespace {

using miltest::Arc;
using miltest::Line;
using miltest::Prism;

constexpr double kPi = 3.14159265358979323846;

AQVList<int> ListOf(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

int BlendFace(CflFeature* blend) { return blend->GetData()->GetBlendFaces().FirstOrZero(); }

// The blend found on a face, or null.
CflFeature* On(const AQVList<CflFeature*>& blends, int face) {
    for (int i = 0; i < blends.GetCount(); ++i)
        if (BlendFace(blends[i]) == face) return blends[i];
    return nullptr;
}

// A block whose corner at (10, 10) is cut off by a 45-degree chamfer of width 2 sqrt 2 (face 2).
Prism MakeChamferedBlock() {
    return miltest::MakePrism({Line(0, 0), Line(10, 0), Line(10, 8), Line(8, 10), Line(0, 10)}, 4.0, true);
}
// Both top corners chamfered (faces 2 and 4); face 3 lies between the two chamfers.
Prism MakeTwoChamferBlock() {
    return miltest::MakePrism({Line(0, 0), Line(10, 0), Line(10, 8), Line(8, 10), Line(2, 10), Line(0, 8)}, 4.0, true);
}
// A fillet of radius 2 (face 2) and a chamfer (face 4).
Prism MakeMixedBlock() {
    return miltest::MakePrism({Line(0, 0), Line(10, 0), Arc(10, 8, 8, 8, true), Line(8, 10), Line(2, 10), Line(0, 8)},
                              4.0, true);
}
// A triangle whose corner at (10, 0) turns by `degrees` and is rounded with radius 1 (face 1): the
// fillet spans that angle.
Prism MakeWideFilletPrism(double degrees) {
    const double a = degrees * kPi / 180.0;
    const double t = std::tan(a / 2.0);
    const double t2x = 10.0 + t * std::cos(a), t2z = t * std::sin(a);
    const double cx = 10.0 + 8.0 * std::cos(a), cz = 8.0 * std::sin(a);
    return miltest::MakePrism({Line(0, 0), Arc(10.0 - t, 0, 10.0 - t, 1.0, true), Line(t2x, t2z), Line(cx, cz)}, 4.0,
                              true);
}

// A square with all four vertical corners rounded (radius 2, faces 1, 3, 5, 7) whose whole top
// loop is then filleted with radius 0.5: eight top blends that continue each other smoothly.
struct RoundedTop {
    Prism prism;
    std::vector<int> topBlends;
};
RoundedTop MakeRoundedTop() {
    RoundedTop r;
    r.prism = cfltest::MakeRoundedCornerPrism();
    r.topBlends = cfltest::RoundEdges(r.prism.body, r.prism.topEdges, 0.5);
    return r;
}

class CflRecognition : public ::testing::Test {
protected:
    void SetUp() override { miltest::StartKernel(); }
    void TearDown() override {
        blends.DeleteAll();
        aqv_cfl_terminate();
    }
    AQVList<CflFeature*> blends;
};

TEST_F(CflRecognition, ParameterBlocksStartWithTheirDefaults) {
    CflFilletParams f;
    f.maxAngle = 0.0;
    f.recordRejections = 5;
    EXPECT_EQ(init_cfl_fillet_params(&f), &f);
    EXPECT_DOUBLE_EQ(f.maxAngle, kPi / 2 + 0.25);
    EXPECT_DOUBLE_EQ(f.maxAngleWithCross, kPi - 0.1);
    EXPECT_EQ(f.minCurvature, 0.001);
    EXPECT_EQ(f.curvatureTolerance, 0.001);
    EXPECT_EQ(f.relativeTolerance, 0.01);
    EXPECT_EQ(f.recordRejections, 0);
    EXPECT_EQ(f.lastFlag, 1);

    CflChamferParams c;
    c.maxWidth = 1.0;
    init_cfl_chamfer_params(&c);
    const double chamfer[7] = {c.minEdgeAngle, c.maxEdgeAngle,    c.maxWidth,     c.widthRatio,
                               c.minSupportAngle, c.maxSupportAngle, c.flatTolerance};
    const double expected[7] = {0.1, kPi / 2 - 0.1, 10.0, 1.0, 0.2, kPi / 2 + 0.25, 0.01};
    for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(chamfer[i], expected[i]) << "chamfer value " << i;
    EXPECT_EQ(c.checkConstantAngle, 0);
    EXPECT_EQ(c.correctSupportAngle, 1);
    EXPECT_EQ(c.checkParallelSprings, 1);

    CflRecognitionFlag flag = 7;
    init_cfl_option(&flag);
    EXPECT_EQ(flag, 1);
    CflChainOptions chain{0, 0, 0};
    init_cfl_chain_options(&chain);
    EXPECT_EQ(chain.buildLeafChains + chain.mergeCrossNeighbours + chain.mergeSecondCrossNeighbours, 3);
    EXPECT_EQ(init_cfl_fillet_params(nullptr), nullptr);
}

// Which faces of each fixture the combined run takes, and what it measures.
TEST_F(CflRecognition, FindsEdgeFilletsAndChamfersOnFixtureBodies) {
    struct Expected {
        int side;
        int type;
        double value0, value1;  // fillet: radius, angle; chamfer: width, angle 1 (= angle 2)
        int angleType;
    };
    struct Case {
        std::string what;
        Prism (*make)();
        std::vector<Expected> found;
    };
    const double w = 2.0 * std::sqrt(2.0);
    const std::vector<Case> cases = {
        {"convex fillet", miltest::MakeFilletedBlock, {{2, 1, 2.0, kPi / 2, 2}}},
        {"concave fillet", miltest::MakeFilletedLBlock, {{3, 1, -2.0, kPi / 2, 1}}},
        {"chamfer", MakeChamferedBlock, {{2, 2, w, kPi / 4, 2}}},
        // The face between the chamfers is wider than they are: no chamfer of theirs.
        {"two chamfers", MakeTwoChamferBlock, {{2, 2, w, kPi / 4, 2}, {4, 2, w, kPi / 4, 2}}},
        {"plain block", miltest::MakeBlockPrism, {}},
        // Coplanar faces meet at a smooth edge without curving across it.
        {"split block", miltest::MakeSplitBlock, {}},
    };
    for (const Case& c : cases) {
        const Prism p = c.make();
        const AQVList<int> faces = ListOf(miltest::FacesOf(p.body));
        const QVOutcome status = aqv_cfl_recognize_chamfers_fillets(faces, blends, nullptr, nullptr, nullptr);
        EXPECT_EQ(status.GetCode(), 0) << c.what;
        ASSERT_EQ(blends.GetCount(), static_cast<int>(c.found.size())) << c.what;
        for (const Expected& e : c.found) {
            CflFeature* b = On(blends, p.sides[e.side]);
            ASSERT_NE(b, nullptr) << c.what << " side " << e.side;
            EXPECT_EQ(b->GetType(), e.type) << c.what;
            EXPECT_EQ(b->GetTopologicalType(), 1) << c.what;
            ASSERT_NE(b->GetGeom(), nullptr);
            EXPECT_EQ(b->GetGeom()->GetKind(), e.type == 1 ? 1 : 4) << c.what;
            EXPECT_EQ(b->GetGeom()->GetAngleType(), e.angleType) << c.what;
            const std::vector<double> v = CflGeomValues(b->GetGeom());
            ASSERT_EQ(v.size(), e.type == 1 ? 2u : 3u) << c.what;
            EXPECT_NEAR(v[0], e.value0, 1e-6) << c.what;
            EXPECT_NEAR(v[1], e.value1, 1e-6) << c.what;
            if (e.type == 2) {
                EXPECT_NEAR(v[2], e.value1, 1e-6) << c.what;
            }
            // The supports are the profile neighbours of the blend face, one on each side.
            CflFeatureData* data = b->GetData();
            AQVList<int> supports;
            supports.AddAllUnique(data->GetSide1Faces());
            supports.AddAllUnique(data->GetSide2Faces());
            EXPECT_EQ(data->GetSide1Faces().GetCount(), 1) << c.what;
            EXPECT_EQ(data->GetSide2Faces().GetCount(), 1) << c.what;
            EXPECT_TRUE(supports.Find(p.sides[e.side - 1])) << c.what;
            EXPECT_TRUE(supports.Find(p.sides[(e.side + 1) % p.sides.size()])) << c.what;
        }
        blends.DeleteAll();
    }
}

TEST_F(CflRecognition, ParameterLimitsRejectBlends) {
    const Prism wide = MakeWideFilletPrism(104.5);
    const AQVList<int> wideFaces = ListOf(miltest::FacesOf(wide.body));
    const Prism mixed = MakeMixedBlock();
    const AQVList<int> mixedFaces = ListOf(miltest::FacesOf(mixed.body));

    // 104.5 degrees lies beyond pi/2 + 0.25 but within 105 degrees.
    aqv_cfl_recognize_fillets(wideFaces, blends, nullptr, nullptr);
    EXPECT_EQ(blends.GetCount(), 0);
    CflFilletParams f;
    init_cfl_fillet_params(&f);
    f.maxAngle = 105.0 * kPi / 180.0;
    aqv_cfl_recognize_fillets(wideFaces, blends, &f, nullptr);
    ASSERT_EQ(blends.GetCount(), 1);
    EXPECT_EQ(BlendFace(blends[0]), wide.sides[1]);
    EXPECT_NEAR(CflGeomValues(blends[0]->GetGeom())[1], 104.5 * kPi / 180.0, 1e-6);
    blends.DeleteAll();

    // A radius of 2 needs a smallest curvature of at most 0.5.
    init_cfl_fillet_params(&f);
    f.minCurvature = 0.6;
    aqv_cfl_recognize_fillets(mixedFaces, blends, &f, nullptr);
    EXPECT_EQ(blends.GetCount(), 0);

    struct ChamferCase {
        const char* what;
        void (*change)(CflChamferParams&);
        int found;
    };
    const ChamferCase chamfers[] = {
        {"defaults", [](CflChamferParams&) {}, 1},
        {"width limit below 2 sqrt 2", [](CflChamferParams& p) { p.maxWidth = 2.5; }, 0},
        {"edge angles above 45 degrees", [](CflChamferParams& p) { p.minEdgeAngle = 0.8; }, 0},
        {"support angle below 90 degrees", [](CflChamferParams& p) { p.maxSupportAngle = 1.5; }, 0},
        {"supports four widths wide", [](CflChamferParams& p) { p.widthRatio = 4.0; }, 0},
    };
    for (const ChamferCase& c : chamfers) {
        CflChamferParams p;
        init_cfl_chamfer_params(&p);
        c.change(p);
        aqv_cfl_recognize_chamfers(mixedFaces, blends, &p, nullptr);
        EXPECT_EQ(blends.GetCount(), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(BlendFace(blends[0]), mixed.sides[4]) << c.what;
        }
        blends.DeleteAll();
    }
}

TEST_F(CflRecognition, FaceListRunsKeepToTheirFacesAndFreeWhatTheOutputHeld) {
    const Prism mixed = MakeMixedBlock();
    const AQVList<int> all = ListOf(miltest::FacesOf(mixed.body));

    // The combined run lists chamfers first; each single run finds only its own kind.
    aqv_cfl_recognize_chamfers_fillets(all, blends, nullptr, nullptr, nullptr);
    ASSERT_EQ(blends.GetCount(), 2);
    EXPECT_EQ(blends[0]->GetType(), 2);
    EXPECT_EQ(blends[1]->GetType(), 1);
    blends.DeleteAll();
    aqv_cfl_recognize_fillets(all, blends, nullptr, nullptr);
    ASSERT_EQ(blends.GetCount(), 1);
    EXPECT_EQ(blends[0]->GetType(), 1);
    blends.DeleteAll();

    // The list owns what it held: a run deletes those blends before it fills the list, which the
    // observer sees as the blend leaving its neighbour list.
    CflFeature observer(1, 1, nullptr, nullptr);
    CflFeature* held = new CflFeature(1, 1, nullptr, nullptr);
    observer.AddCrossNeighbour(held);
    blends.Append(held);
    const QVOutcome none = aqv_cfl_recognize_chamfers(AQVList<int>(), blends, nullptr, nullptr);
    EXPECT_EQ(none.GetCode(), 0);
    EXPECT_EQ(blends.GetCount(), 0);
    EXPECT_EQ(observer.GetCrossNeighbours().GetCount(), 0);

    CflRecognitionFlag only = 0;
    aqv_cfl_recognize_chamfers_fillets(ListOf({mixed.sides[3], mixed.sides[4]}), blends, nullptr, nullptr, &only);
    ASSERT_EQ(blends.GetCount(), 1);
    EXPECT_EQ(BlendFace(blends[0]), mixed.sides[4]);
    blends.DeleteAll();

    CflRecognitionFlag unknown = 7;
    aqv_cfl_recognize_chamfers_fillets(all, blends, nullptr, nullptr, &unknown);
    EXPECT_EQ(blends.GetCount(), 0);
}

TEST_F(CflRecognition, ChainsJoinBlendsAcrossSmoothCrossEdges) {
    const RoundedTop r = MakeRoundedTop();
    ASSERT_EQ(r.topBlends.size(), 8u);
    const AQVList<int> faces = ListOf(miltest::FacesOf(r.prism.body));

    // Growth across cross edges finds the whole top loop from one of its blends.
    aqv_cfl_recognize_fillets(ListOf({r.topBlends[0]}), blends, nullptr, nullptr);
    EXPECT_EQ(blends.GetCount(), 8);
    blends.DeleteAll();
    // From a vertical corner fillet, whose top edge leads to a blend but is no cross edge of its
    // own: the given face alone, unless the run grows through every neighbour.
    struct Growth {
        CflRecognitionFlag kind;
        int found;
    };
    for (const Growth g : {Growth{0, 1}, Growth{1, 1}, Growth{3, 12}}) {
        aqv_cfl_recognize_fillets(ListOf({r.prism.sides[1]}), blends, nullptr, &g.kind);
        EXPECT_EQ(blends.GetCount(), g.found) << "input kind " << g.kind;
        blends.DeleteAll();
    }

    aqv_cfl_recognize_fillets(faces, blends, nullptr, nullptr);
    ASSERT_EQ(blends.GetCount(), 12);
    for (int face : r.topBlends) {
        CflFeature* b = On(blends, face);
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(CflGeomValues(b->GetGeom())[0], 0.5, 1e-6);
        EXPECT_EQ(b->GetData()->GetFourthIdList().GetCount(), 2);
    }
    for (int side : {1, 3, 5, 7}) EXPECT_NE(On(blends, r.prism.sides[side]), nullptr) << side;

    AQVList<CflChain*> chains;
    EXPECT_EQ(aqv_cfl_build_chains(blends, chains, nullptr).GetCode(), 0);
    // The largest radius comes first.
    EXPECT_NEAR(CflGeomValues(blends[0]->GetGeom())[0], 2.0, 1e-6);
    EXPECT_NEAR(CflGeomValues(blends[11]->GetGeom())[0], 0.5, 1e-6);
    std::vector<int> sizes;
    for (int i = 0; i < chains.GetCount(); ++i) {
        EXPECT_EQ(chains[i]->GetBlendType(), 1);
        EXPECT_EQ(chains[i]->GetBlendFaces().GetCount(), chains[i]->GetFeatures().GetCount());
        sizes.push_back(chains[i]->GetFeatures().GetCount());
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{1, 1, 1, 1, 8}));
    // Every blend points back to the leaf chain of a listed root.
    for (int i = 0; i < blends.GetCount(); ++i) {
        ASSERT_NE(blends[i]->GetLeafChain(), nullptr);
        EXPECT_TRUE(chains.Find(blends[i]->GetLeafChain()->GetRoot()));
    }
    chains.DeleteAll();
}

TEST_F(CflRecognition, ChainKindsFollowTheBlendTypes) {
    const Prism mixed = MakeMixedBlock();
    aqv_cfl_recognize_chamfers_fillets(ListOf(miltest::FacesOf(mixed.body)), blends, nullptr, nullptr, nullptr);
    ASSERT_EQ(blends.GetCount(), 2);
    AQVList<CflChain*> chains;
    CflChainOptions options;
    init_cfl_chain_options(&options);
    options.buildLeafChains = 0;
    aqv_cfl_build_chains(blends, chains, &options);
    EXPECT_EQ(chains.GetCount(), 0);
    // Sorted by radius: the fillet before the chamfer.
    EXPECT_EQ(blends[0]->GetType(), 1);

    aqv_cfl_build_chains(blends, chains, nullptr);
    ASSERT_EQ(chains.GetCount(), 2);
    EXPECT_EQ(chains[0]->GetBlendType(), 1);
    EXPECT_EQ(chains[1]->GetBlendType(), 2);
    EXPECT_EQ(chains[1]->GetBlendFaces().FirstOrZero(), mixed.sides[4]);
    chains.DeleteAll();
}

// The cluster entry clusters and orders in one call, as the builder does in two; deleting the
// clusters frees them, not the chains, which no longer name a cluster.
TEST_F(CflRecognition, ClustersOfTheChainsAreBuiltOrderedAndDeleted) {
    const RoundedTop r = MakeRoundedTop();
    aqv_cfl_recognize_fillets(ListOf(miltest::FacesOf(r.prism.body)), blends, nullptr, nullptr);
    ASSERT_EQ(blends.GetCount(), 12);
    AQVList<CflChain*> chains;
    ASSERT_EQ(aqv_cfl_build_chains(blends, chains, nullptr).GetCode(), 0);
    ASSERT_EQ(chains.GetCount(), 5);

    AQVList<CflCluster*> expected;
    const CflClusterBuilder builder;
    builder.BuildClusters(chains, expected);
    builder.OrderClusters(expected);
    std::vector<std::vector<CflChain*>> order;
    for (int i = 0; i < expected.GetCount(); ++i) {
        const AQVList<CflChain*> members = expected[i]->GetChains();
        order.emplace_back();
        for (int k = 0; k < members.GetCount(); ++k) order.back().push_back(members[k]);
    }
    aqv_cfl_delete_clusters(expected);
    EXPECT_EQ(expected.GetCount(), 0);
    for (int i = 0; i < chains.GetCount(); ++i) EXPECT_EQ(chains[i]->GetCluster(), nullptr);

    AQVList<CflCluster*> clusters;
    CflClusterOptions options;
    init_cfl_cluster_options(&options);
    const CflClusterOptions* given[] = {nullptr, &options};
    for (const CflClusterOptions* o : given) {
        ASSERT_EQ(aqv_cfl_build_clusters(chains, clusters, o).GetCode(), 0);
        ASSERT_EQ(clusters.GetCount(), static_cast<int>(order.size()));
        for (int i = 0; i < clusters.GetCount(); ++i) {
            const AQVList<CflChain*> members = clusters[i]->GetChains();
            std::vector<CflChain*> got;
            for (int k = 0; k < members.GetCount(); ++k) got.push_back(members[k]);
            EXPECT_EQ(got, order[i]) << "cluster " << i;
        }
        aqv_cfl_delete_clusters(clusters);
        EXPECT_EQ(clusters.GetCount(), 0);
    }
    aqv_cfl_delete_clusters(clusters);  // an empty list
    EXPECT_EQ(chains.GetCount(), 5);
    chains.DeleteAll();
}

// A blend face leads back to its feature while it carries the feature-face mark; an unmarked face,
// or any face before the mark's definition exists, leads nowhere.
TEST_F(CflRecognition, FaceFeatureLookUpsFollowTheFeatureFaceMarks) {
    const Prism p = miltest::MakeFilletedBlock();
    aqv_cfl_terminate();
    CflFeature* found = reinterpret_cast<CflFeature*>(1);
    EXPECT_EQ(aqv_cfl_get_face_feature(p.sides[2]), nullptr);
    EXPECT_EQ(aqv_cfl_find_face_feature(p.sides[2], found), 0);
    EXPECT_EQ(found, nullptr);

    aqv_cfl_initialize();
    aqv_cfl_recognize_fillets(ListOf(miltest::FacesOf(p.body)), blends, nullptr, nullptr);
    ASSERT_EQ(blends.GetCount(), 1);
    ASSERT_EQ(AttachFeatureFaceAttribs(blends), 1);
    EXPECT_EQ(aqv_cfl_get_face_feature(p.sides[2]), blends[0]);
    found = nullptr;
    EXPECT_EQ(aqv_cfl_find_face_feature(p.sides[2], found), 1);
    EXPECT_EQ(found, blends[0]);
    found = reinterpret_cast<CflFeature*>(1);
    EXPECT_EQ(aqv_cfl_find_face_feature(p.sides[0], found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(aqv_cfl_get_face_feature(p.sides[0]), nullptr);
    RemoveFeatureFaceAttribs(blends);
    EXPECT_EQ(aqv_cfl_get_face_feature(p.sides[2]), nullptr);
}

TEST_F(CflRecognition, ClonesCarryTheirOwnDataRecordAndTerminateClearsTheCurrentBody) {
    const Prism p = miltest::MakeFilletedBlock();
    aqv_cfl_recognize_fillets(ListOf(miltest::FacesOf(p.body)), blends, nullptr, nullptr);
    ASSERT_EQ(blends.GetCount(), 1);
    EXPECT_EQ(CflFeatureData::CurrentBody, p.body);
    CflFeature* copy = cfl_feature_clone(blends[0]);
    ASSERT_NE(copy->GetData(), nullptr);
    EXPECT_NE(copy->GetData(), blends[0]->GetData());
    EXPECT_EQ(copy->GetData()->GetSide1Faces().FirstOrZero(), blends[0]->GetData()->GetSide1Faces().FirstOrZero());
    blends.DeleteAll();
    EXPECT_EQ(BlendFace(copy), p.sides[2]);
    delete copy;
    EXPECT_EQ(aqv_cfl_terminate().GetCode(), 0);
    EXPECT_EQ(CflFeatureData::CurrentBody, 0);
}

}  // namespace

namespace {

// The reasons of a face diagnosis, in order, with their faces.
std::vector<std::pair<std::string, std::vector<int>>> ReasonsOf(const QVOutcome& status) {
    std::vector<std::pair<std::string, std::vector<int>>> reasons;
    const auto* info = dynamic_cast<const QVFaceDiagnosisInfo*>(status.GetDetail());
    if (!info) return reasons;
    for (auto pos = info->GetGroups().GetStartPosition(); pos;) {
        AQVList<int>* faces = nullptr;
        QVCodeEntry entry{};
        info->GetGroups().GetNextAssoc(pos, faces, entry);
        std::vector<int> tags;
        for (int i = 0; faces && i < faces->GetCount(); ++i) tags.push_back((*faces)[i]);
        reasons.emplace_back(entry.name ? entry.name : "", tags);
    }
    return reasons;
}

TEST_F(CflRecognition, WholeBodyRunsListChamfersBeforeFilletsAndLeaveNoAttributes) {
    const Prism mixed = MakeMixedBlock();  // a fillet (face 2) and a chamfer (face 4)
    EXPECT_EQ(aqv_cfl_recognize_body_chamfers_fillets(mixed.body, blends, nullptr, nullptr).GetCode(), 0);
    ASSERT_EQ(blends.GetCount(), 2);
    EXPECT_EQ(blends[0]->GetType(), 2);
    EXPECT_EQ(BlendFace(blends[0]), mixed.sides[4]);
    EXPECT_EQ(blends[1]->GetType(), 1);
    EXPECT_EQ(BlendFace(blends[1]), mixed.sides[2]);
    for (int face : miltest::FacesOf(mixed.body)) EXPECT_EQ(FindCflFaceAttrib(QVFace(face)), nullptr);
    EXPECT_EQ(aqv_cfl_recognize_body_fillets(mixed.body, blends, nullptr).GetCode(), 0);
    ASSERT_EQ(blends.GetCount(), 1);
    EXPECT_EQ(blends[0]->GetType(), 1);
    EXPECT_EQ(aqv_cfl_recognize_body_chamfers(mixed.body, blends, nullptr).GetCode(), 0);
    ASSERT_EQ(blends.GetCount(), 1);
    EXPECT_EQ(blends[0]->GetType(), 2);
}

// What a blend says of itself: type, faces, supports and measures, comparable between runs.
struct BlendRecord {
    int type = 0, topology = 0;
    std::vector<int> faces, side1, side2;
    std::vector<double> values;
    bool operator==(const BlendRecord&) const = default;
};

std::vector<int> TagsOf(const AQVList<int>& list) {
    std::vector<int> tags;
    for (int i = 0; i < list.GetCount(); ++i) tags.push_back(list[i]);
    return tags;
}

std::vector<BlendRecord> RecordsOf(const AQVList<CflFeature*>& list) {
    std::vector<BlendRecord> records;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CflFeature* b = list[i];
        BlendRecord r;
        r.type = b->GetType();
        r.topology = b->GetTopologicalType();
        r.faces = TagsOf(b->GetData()->GetBlendFaces());
        r.side1 = TagsOf(b->GetData()->GetSide1Faces());
        r.side2 = TagsOf(b->GetData()->GetSide2Faces());
        if (b->GetGeom()) r.values = CflGeomValues(b->GetGeom());
        records.push_back(r);
    }
    return records;
}

// Runs over one body one after the other: a run over the unchanged body answers what the first
// one did, each run's blends are its caller's own (freeing one list leaves the other whole), and a
// run after the body changed sees the change.
TEST_F(CflRecognition, RepeatedRunsAnswerForTheBodyAsItIsNow) {
    struct Entry {
        std::string what;
        QVOutcome (*run)(int body, AQVList<CflFeature*>& out);
    };
    const std::vector<Entry> entries = {
        {"whole body",
         [](int body, AQVList<CflFeature*>& out) {
             return aqv_cfl_recognize_body_chamfers_fillets(body, out, nullptr, nullptr);
         }},
        {"given faces",
         [](int body, AQVList<CflFeature*>& out) {
             CflRecognitionFlag only = 0;
             return aqv_cfl_recognize_chamfers_fillets(ListOf(miltest::FacesOf(body)), out, nullptr, nullptr, &only);
         }},
    };
    for (const Entry& e : entries) {
        const Prism block = MakeChamferedBlock();  // the chamfer is face 2
        AQVList<CflFeature*> first, again, changed;
        EXPECT_EQ(e.run(block.body, first).GetCode(), 0) << e.what;
        ASSERT_EQ(first.GetCount(), 1) << e.what;
        EXPECT_EQ(BlendFace(first[0]), block.sides[2]) << e.what;
        const std::vector<BlendRecord> before = RecordsOf(first);

        EXPECT_EQ(e.run(block.body, again).GetCode(), 0) << e.what;
        EXPECT_EQ(RecordsOf(again), before) << e.what;
        for (int i = 0; i < again.GetCount(); ++i) EXPECT_FALSE(first.Find(again[i])) << e.what;
        again.DeleteAll();
        EXPECT_EQ(RecordsOf(first), before) << e.what;

        // The corner at the origin, between faces 4 and 0, is rounded: a fillet of radius 1 joins.
        const std::vector<int> round = cfltest::RoundEdges(block.body, {block.lateralEdges[0]}, 1.0);
        ASSERT_EQ(round.size(), 1u) << e.what;
        EXPECT_EQ(e.run(block.body, changed).GetCode(), 0) << e.what;
        ASSERT_EQ(changed.GetCount(), 2) << e.what;
        EXPECT_EQ(BlendFace(changed[0]), block.sides[2]) << e.what;
        const CflFeature* fillet = On(changed, round[0]);
        ASSERT_NE(fillet, nullptr) << e.what;
        EXPECT_EQ(fillet->GetType(), 1) << e.what;
        const std::vector<double> v = CflGeomValues(fillet->GetGeom());
        ASSERT_FALSE(v.empty()) << e.what;
        EXPECT_NEAR(std::fabs(v[0]), 1.0, 1e-6) << e.what;
        first.DeleteAll();
        changed.DeleteAll();
    }
}

TEST_F(CflRecognition, FaceListRunsReportTheirRefusalsWhenAsked) {
    const Prism mixed = MakeMixedBlock();
    const AQVList<int> faces = ListOf({mixed.sides[0], mixed.sides[2], mixed.sides[4]});
    CflRecognitionFlag only = 0;
    // Without the switch there is no detail, whatever was refused.
    const QVOutcome quiet = aqv_cfl_recognize_chamfers_fillets(faces, blends, nullptr, nullptr, &only);
    EXPECT_EQ(quiet.GetCode(), 0);
    EXPECT_EQ(quiet.GetDetail(), nullptr);
    EXPECT_EQ(blends.GetCount(), 2);
    // With it, the refused given faces come grouped per reason; accepted blends are not among them.
    CflFilletParams fillet;
    init_cfl_fillet_params(&fillet);
    fillet.recordRejections = 1;
    const QVOutcome told = aqv_cfl_recognize_chamfers_fillets(faces, blends, &fillet, nullptr, &only);
    EXPECT_EQ(told.GetCode(), 0);
    const auto reasons = ReasonsOf(told);
    ASSERT_FALSE(reasons.empty());
    EXPECT_EQ(reasons[0].first, "CFL_FILLET_PLANE_FACE");
    EXPECT_EQ(reasons[0].second, std::vector<int>{mixed.sides[0]});
    for (const auto& r : reasons) {
        EXPECT_EQ(std::count(r.second.begin(), r.second.end(), mixed.sides[2]), 0) << r.first;
        EXPECT_EQ(std::count(r.second.begin(), r.second.end(), mixed.sides[4]), 0) << r.first;
    }
    // An empty face list visits nothing and reports nothing.
    const QVOutcome empty = aqv_cfl_recognize_fillets(AQVList<int>(), blends, &fillet, nullptr);
    EXPECT_EQ(empty.GetCode(), 0);
    EXPECT_EQ(empty.GetDetail(), nullptr);
    EXPECT_EQ(blends.GetCount(), 0);
}

}  // namespace
