// The chamfer and fillet suppressor on small parts with blends (analytic and NURBS copies): the
// chains come off in the planner's order, the healed body passes the kernel check, the surviving
// faces keep their tags and attributes, the created sharp edges are recorded on the features and
// the notifications reach the application; a refused or failed suppression leaves the body
// exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BlendFixtures.h"
#include "CflFixtures.h"
#include "MilFixtures.h"
#include "Chamfil/Recognise/CflChainBuilder.h"
#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflCliffSuppressor.h"
#include "Chamfil/Recognise/CflClusters.h"
#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "Chamfil/Recognise/CflSuppressor.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVOutcome.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/BudgetSetting.h"

namespace {

using blendfixtures::CheckFaults;
using blendfixtures::Faces;

namespace fs = std::filesystem;
using blendfixtures::BlendFixture;



// The body as a part file's text: equal texts mean the same body, tags and geometry included.
std::string PartText(int body) {
    const fs::path file = fs::path(kivu::test::ProcessTempDir()) / ("kivu_cfl_suppress_" + std::to_string(body) + ".x_t");
    if (!kivu::pk::TransmitPartFile({body}, file.string()).ok())
        return {};
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    fs::remove(file);
    return text.str();
}

constexpr double kHalfPi = 1.5707963267948966;

bool IsSmooth(int coedge) {
    const int code = QVCoEdge(coedge).GetConvexity();
    return code >= 2 && code <= 4;
}

int FaceAcross(int coedge) {
    const QVCoEdge c(coedge);
    return c.GetPartner().GetTag() ? c.GetAdjacentFace().GetTag() : 0;
}

int CurveKindOf(int coedge) {
    return GetEdgeCurveKind(QVEdge(QVCoEdge(coedge).GetEdge().GetTag()));
}

// The blend records of a part, made from its topology the way a recognizer would describe them:
// the blend faces are the curved faces the test names; a blend's springs are its smooth coedges
// to faces that are no blends, and its sharp coedges of the same curve kind (a cliff side); its
// cross coedges lead to other blends. Springs split into the two sides by the runs of the loop
// (two loops: one side each). A blend without springs is a vertex blend; one without smooth
// springs a chamfer.
AQVList<CflFeature*> MakeBlendRecords(const std::set<int>& blends) {
    AQVList<CflFeature*> out;
    for (int face : blends) {
        QVTagList loops;
        GetFaceLoops(QVFace(face), loops);
        AQVList<int> side1, side2, cross;
        int smoothSprings = 0, sharpSprings = 0;
        std::vector<std::vector<int>> runs;
        for (int l = 0; l < loops.GetCount(); ++l) {
            QVTagList coedges;
            QVLoop(loops[l]).GetCoEdges(coedges);
            const int n = coedges.GetCount();
            std::vector<int> role(n, 0); // 1 spring, 6 cross, 0 cap
            int springKind = -1;
            for (int i = 0; i < n; ++i) {
                const int across = FaceAcross(coedges[i]);
                if (blends.count(across)) {
                    role[i] = 6;
                    cross.Append(coedges[i]);
                } else if (IsSmooth(coedges[i])) {
                    role[i] = 1;
                    springKind = CurveKindOf(coedges[i]);
                }
            }
            for (int i = 0; i < n; ++i) {
                if (role[i] != 0)
                    continue;
                // A chamfer's sides, or a cliff side of the springs' kind.
                if (springKind < 0 || CurveKindOf(coedges[i]) == springKind)
                    role[i] = 2;
            }
            // Runs of springs, starting after a coedge that is none.
            int start = 0;
            while (start < n && role[start] != 6 && role[start] != 0)
                ++start;
            std::vector<int> run;
            for (int k = 1; k <= n; ++k) {
                const int i = (start + k) % n;
                if (role[i] == 1 || role[i] == 2) {
                    run.push_back(coedges[i]);
                    (role[i] == 1 ? smoothSprings : sharpSprings)++;
                } else if (!run.empty()) {
                    runs.push_back(run);
                    run.clear();
                }
            }
            if (!run.empty())
                runs.push_back(run);
        }
        for (size_t r = 0; r < runs.size(); ++r)
            for (int c : runs[r])
                (r == 0 ? side1 : side2).Append(c);
        // A cliff blend's sharp side is its first side: the new surface goes through the other.
        if (side1.GetCount() > 0 && side2.GetCount() > 0 && IsSmooth(side1[0]) && !IsSmooth(side2[0]))
            std::swap(side1, side2);
        AQVList<int> faces;
        faces.Append(face);
        auto* data = new CflFeatureData(faces, side1, side2, cross, AQVList<int>());
        auto sideKind = [](const AQVList<int>& side) {
            for (int i = 0; i < side.GetCount(); ++i)
                if (!IsSmooth(side[i]))
                    return 2;
            return 1;
        };
        int kind = 0, approximated = 0;
        QVPosition point;
        QVUnitVector axis;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceData(QVFace(face), kind, approximated, point, axis, first, second);
        const double radius = kind == 3 ? second : (first > 0.0 ? first : 1.0);
        CflFeature* feature = nullptr;
        if (side1.GetCount() == 0) {
            feature = new CflFeature(1, 2, data, new CflVertexFillet(radius));
        } else if (smoothSprings == 0) {
            feature = new CflFeature(2, 1, data, new CflEdgeChamfer(kHalfPi / 2, kHalfPi / 2, 1.0));
        } else {
            data->SetSide1Support(sideKind(side1));
            data->SetSide2Support(sideKind(side2));
            feature = new CflFeature(1, 1, data, new CflConstEdgeFillet(radius, kHalfPi));
        }
        data->SetEndKind(1);
        out.Append(feature);
    }
    return out;
}

// The curved faces of a body (the blends of the parts here, but for a hole's wall).
std::set<int> CurvedFaces(int body, double tallestBlend = 1e9) {
    std::set<int> out;
    for (int f : Faces(body)) {
        int kind = 0, approximated = 0;
        GetFaceSurfaceKindAndApprox(QVFace(f), kind, approximated);
        if (kind == 0)
            continue;
        PK_BOX_t box;
        if (PK_TOPOL_find_box(f, &box) == PK_ERROR_no_errors && box.coord[5] - box.coord[2] > tallestBlend)
            continue;
        out.insert(f);
    }
    return out;
}

// Every notification the suppressor sends, with the int data where the code carries one.
class Recorder : public CQVCallBackFunc {
public:
    int OnNotify(QVCallBackRecord* record) override {
        const int code = record->code;
        codes.push_back(code);
        const int local = code - make_category_error_code(CFL_EVENT_CATEGORY, 0);
        void* data = record->info ? record->info->GetData() : nullptr;
        if ((local == 12 || local == 15) && data)
            values.push_back(*static_cast<int*>(data));
        if (local == 14)
            preChains.push_back(static_cast<CflChain*>(data));
        if (local == 6) {
            postChains.push_back(static_cast<CflChain*>(data));
            return ++posts > stopAfterPosts && stopAfterPosts >= 0 ? 0 : 1;
        }
        if (code == make_category_error_code(QV_BASE_CATEGORY, 0) && data)
            outcomes.push_back(static_cast<QVOutcome*>(data)->GetCode());
        return 1;
    }
    int Count(int local) const {
        int n = 0;
        for (int c : codes)
            n += c == make_category_error_code(CFL_EVENT_CATEGORY, local) ? 1 : 0;
        return n;
    }
    std::vector<int> codes, values, outcomes;
    std::vector<CflChain*> preChains, postChains;
    int posts = 0;
    int stopAfterPosts = -1; // the reply to "CFL_POST_SUPPRESS_CHAIN" is 0 after this many
};

class CflSuppression : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        aqv_register_callback_object(&recorder);
        aqv_cfl_initialize();
    }
    void TearDown() override {
        chains.DeleteAll();
        features.DeleteAll();
        aqv_cfl_terminate();
        aqv_register_callback_object(nullptr);
        if (body)
            PK_ENTITY_delete(1, &body);
    }
    // Lets go of a part's records and the part itself and starts the recognition afresh, for a
    // test that runs several parts in turn.
    void NextPart() {
        chains.DeleteAll();
        features.DeleteAll();
        aqv_cfl_terminate();
        aqv_cfl_initialize();
        PK_ENTITY_delete(1, &body);
        body = 0;
    }
    // Makes the part, recognizes its chamfers and fillets and chains them.
    void Prepare(BlendFixture kind) {
        body = blendfixtures::MakeBlendFixture(kind, {GetParam()});
        ASSERT_NE(body, 0);
        ASSERT_EQ(CheckFaults(body), 0);
        // The hole wall of the chamfered hole is no blend.
        blendFaces = CurvedFaces(body, kind == BlendFixture::ChamferedHole ? 5.0 : 1e9);
        features = MakeBlendRecords(blendFaces);
        CflChainBuilder().BuildChains(features, chains);
        before = Faces(body);
    }
    // Every face no blend owned is still there.
    void ExpectOtherFacesKept() {
        const std::vector<int> after = Faces(body);
        const std::set<int> left(after.begin(), after.end());
        for (int f : before) {
            if (!blendFaces.count(f)) {
                EXPECT_TRUE(left.count(f)) << "face " << f << " owned by no blend is gone";
            }
        }
    }
    void ExpectAllSuppressed() {
        for (int i = 0; i < chains.GetCount(); ++i)
            EXPECT_EQ(chains[i]->IsSuppressed(), 1) << "chain " << i;
        for (int f : Faces(body))
            EXPECT_FALSE(blendFaces.count(f)) << "blend face " << f << " survived";
    }
    // 1 when a created edge between the blend's two side faces is recorded on another suppressed
    // blend.
    int IsRecordedOnAnotherBlend(const CflFeature* f) {
        const AQVList<int>& s1 = f->GetData()->GetSide1Faces();
        const AQVList<int>& s2 = f->GetData()->GetSide2Faces();
        for (int i = 0; i < features.GetCount(); ++i) {
            const CflFeature* g = features[i];
            if (!g || g == f || !g->IsSuppressed() || !g->GetEdgeFeatures())
                continue;
            for (int k = 0; k < g->GetEdgeFeatures()->GetCount(); ++k) {
                const CflEdgeFeature* r = (*g->GetEdgeFeatures())[k];
                if (r && r->m_edge != 0 &&
                    ((s1.Find(r->m_face1) && s2.Find(r->m_face2)) || (s2.Find(r->m_face1) && s1.Find(r->m_face2))))
                    return 1;
            }
        }
        return 0;
    }
    // Every suppressed edge blend with springs on both sides has a created edge of the body between
    // its two support faces; a record whose created edge a later suppression took off the body is
    // cleared, its faces with it.
    void ExpectCreatedEdges() {
        QVTagList bodyEdges;
        QVBody(body).GetAllEdges(bodyEdges);
        for (int i = 0; i < features.GetCount(); ++i) {
            CflFeature* f = features[i];
            if (!f || f->GetTopologicalType() != 1 || !f->IsSuppressed())
                continue;
            if (f->GetData()->GetSide1Faces().GetCount() == 0 ||
                f->GetData()->GetSide2Faces().GetCount() == 0)
                continue;
            ASSERT_NE(f->GetEdgeFeatures(), nullptr);
            // A blend that lost a side borrows the sides of a cross neighbour; the created edge
            // between those faces is then recorded on one of the two.
            if (f->GetEdgeFeatures()->GetCount() == 0) {
                EXPECT_TRUE(IsRecordedOnAnotherBlend(f)) << "feature " << i;
                continue;
            }
            for (int k = 0; k < f->GetEdgeFeatures()->GetCount(); ++k) {
                const CflEdgeFeature* r = (*f->GetEdgeFeatures())[k];
                ASSERT_NE(r, nullptr);
                if (r->m_edge == 0) {
                    EXPECT_EQ(r->m_face1, 0);
                    EXPECT_EQ(r->m_face2, 0);
                    continue;
                }
                EXPECT_TRUE(bodyEdges.find(r->m_edge)) << "feature " << i;
                const AQVList<int>& s1 = f->GetData()->GetSide1Faces();
                const AQVList<int>& s2 = f->GetData()->GetSide2Faces();
                EXPECT_TRUE((s1.Find(r->m_face1) && s2.Find(r->m_face2)) ||
                            (s2.Find(r->m_face1) && s1.Find(r->m_face2)));
                EXPECT_GT(r->m_length, 0.0);
                EXPECT_TRUE(r->GetSide() == 1 || r->GetSide() == 2);
            }
        }
    }
    Recorder recorder;
    int body = 0;
    AQVList<CflFeature*> features;
    AQVList<CflChain*> chains;
    std::vector<int> before;
    std::set<int> blendFaces;
};

// Every chain of each part comes off by face deletion with the default parameters, on the analytic
// and on the NURBS copy alike.
const BlendFixture kRemovals[] = {
    BlendFixture::SingleFillet,   BlendFixture::TopEdgeChain,  BlendFixture::CornerBlend,
    BlendFixture::FilletedPocket, BlendFixture::ChamferedHole, BlendFixture::FilletOnFillet,
};

TEST_P(CflSuppression, EveryChainComesOffAndTheHealedBodyKeepsItsOtherFacesAndMarks) {
    for (const BlendFixture kind : kRemovals) {
        SCOPED_TRACE(blendfixtures::BlendFixtureName(kind));
        recorder = Recorder();
        Prepare(kind);
        if (HasFailure())
            return;
        // Every face that no blend owns carries a mark that must survive the healing.
        for (int f : before)
            if (!blendFaces.count(f))
                AttachBareFeatureFaceAttrib(QVFace(f));
        const int chainCount = chains.GetCount();
        const QVOutcome status = aqv_cfl_suppress_chains(body, chains, nullptr);
        EXPECT_EQ(CheckFaults(body), 0);
        ExpectOtherFacesKept();
        for (int f : Faces(body)) {
            if (!blendFaces.count(f)) {
                EXPECT_NE(FindFeatureFaceAttrib(QVFace(f)), nullptr) << "face " << f;
            }
        }
        ASSERT_EQ(recorder.values.empty(), false);
        EXPECT_EQ(recorder.values[0], chainCount); // "CFL_CHAINS_TO_PROCESS"
        EXPECT_EQ(recorder.Count(13), 1);
        EXPECT_EQ(recorder.codes.back(), make_category_error_code(CFL_EVENT_CATEGORY, 13));
        EXPECT_EQ(status.GetCode(), 0);
        ExpectAllSuppressed();
        ExpectCreatedEdges();
        // The chains come off in the list's order, each announced before and after.
        EXPECT_EQ(recorder.postChains.size(), static_cast<size_t>(chainCount));
        for (int i = 0; i < chainCount && i < static_cast<int>(recorder.postChains.size()); ++i)
            EXPECT_EQ(recorder.postChains[i], chains[i]);
        NextPart();
    }
}

TEST_P(CflSuppression, AFilletBetweenTwoPlanesLeavesOneCreatedEdgeWhereItStood) {
    Prepare(BlendFixture::SingleFillet);
    ASSERT_EQ(features.GetCount(), 1);
    CflFeature* f = features[0];
    ASSERT_EQ(aqv_cfl_suppress_chains(body, chains, nullptr).GetCode(), 0);
    ASSERT_EQ(f->GetEdgeFeatures()->GetCount(), 1);
    const CflEdgeFeature* r = (*f->GetEdgeFeatures())[0];
    // The sharp edge along x at y = 30, z = 20, with the side-1 face as its first-side face.
    EXPECT_NEAR(r->m_length, 40.0, 1e-6);
    EXPECT_NEAR(r->m_mid.x(), 20.0, 1e-6);
    EXPECT_NEAR(r->m_mid.y(), 30.0, 1e-6);
    EXPECT_NEAR(r->m_mid.z(), 20.0, 1e-6);
    EXPECT_TRUE(f->GetData()->GetSide1Faces().Find(r->m_face1));
    EXPECT_TRUE(f->GetData()->GetSide2Faces().Find(r->m_face2));
    const int first = QVCoEdge(MILEdge(r->m_edge).GetFirstCoEdge().GetTag()).GetFace().GetTag();
    EXPECT_EQ(r->m_orientation, first == r->m_face1 ? 1 : 2);
    EXPECT_EQ(r->GetSide(), 1);
}

TEST_P(CflSuppression, ARefusedChainLeavesTheBodyAndItsRecordsExactlyAsTheyWere) {
    // A cliff chain with the default parameters, and a chain with both deletion switches off.
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        recorder = Recorder();
        Prepare(row == 0 ? BlendFixture::CliffFillet : BlendFixture::TopEdgeChain);
        if (HasFailure())
            return;
        const std::string text = PartText(body);
        CflSuppressorParams params;
        init_cfl_suppressor_params(&params);
        if (row == 1)
            params.deleteFaces = params.deleteBlends = 0;
        EXPECT_EQ(aqv_cfl_suppress_chains(body, chains, &params).GetCode(),
                  CodeOf(QV_BASE_CATEGORY, "QV_FAILED"));
        EXPECT_EQ(PartText(body), text);
        for (int i = 0; i < features.GetCount(); ++i) {
            EXPECT_EQ(features[i]->IsSuppressed(), 0);
            EXPECT_EQ(features[i]->GetEdgeFeatures()->GetCount(), 0);
        }
        EXPECT_EQ(recorder.Count(6), 0);
        // Passes end when one suppresses nothing: each chain was tried once.
        EXPECT_EQ(recorder.Count(14), chains.GetCount());
        chains.DeleteAll();
        features.DeleteAll();
        PK_ENTITY_delete(1, &body);
        body = 0;
    }
}

// Chains whose deletion the kernel's healing (OCCT's) would make, with that healing cut off by a spent
// operation budget: face deletion and blend deletion both fail, so the suppression fails and leaves
// the body and the records exactly as they were, the body sound; with the budget ample the same
// chains come off.
TEST_P(CflSuppression, HealingCutOffByTheBudgetLeavesTheBodyAndItsRecordsAsTheyWere) {
    for (const BlendFixture kind :
         {BlendFixture::SingleFillet, BlendFixture::TopEdgeChain, BlendFixture::FilletedPocket}) {
        SCOPED_TRACE(blendfixtures::BlendFixtureName(kind));
        recorder = Recorder();
        Prepare(kind);
        if (HasFailure())
            return;
        const std::string text = PartText(body);
        const long fired = kivu::pk::ops::OperationBudgetsFired();
        kivu::pk::ops::SetOperationBudgetLog([](const std::string&) {});
        int code = 0;
        {
            kivu::pk::ops::ScopedOperationBudget spent(1e-9);
            code = aqv_cfl_suppress_chains(body, chains, nullptr).GetCode();
        }
        kivu::pk::ops::SetOperationBudgetLog({});
        EXPECT_EQ(code, CodeOf(QV_BASE_CATEGORY, "QV_FAILED"));
        EXPECT_GT(kivu::pk::ops::OperationBudgetsFired(), fired);
        EXPECT_EQ(PartText(body), text);
        EXPECT_EQ(CheckFaults(body), 0);
        for (int i = 0; i < features.GetCount(); ++i) {
            EXPECT_EQ(features[i]->IsSuppressed(), 0);
            EXPECT_EQ(features[i]->GetEdgeFeatures()->GetCount(), 0);
        }
        for (int i = 0; i < chains.GetCount(); ++i)
            EXPECT_EQ(chains[i]->IsSuppressed(), 0) << "chain " << i;
        EXPECT_EQ(recorder.Count(6), 0);
        EXPECT_EQ(aqv_cfl_suppress_chains(body, chains, nullptr).GetCode(), 0);
        EXPECT_EQ(CheckFaults(body), 0);
        ExpectAllSuppressed();
        NextPart();
    }
}

TEST_P(CflSuppression, ACliffChainGetsANewSurfaceThroughItsSupportedSideWhenSwitchedOn) {
    Prepare(BlendFixture::CliffFillet);
    ASSERT_EQ(features.GetCount(), 1);
    CflFeature* f = features[0];
    ASSERT_EQ(chains.GetCount(), 1);
    EXPECT_EQ(chains[0]->IsCliffChain(), 1);
    CflSuppressorParams params;
    params.cliffChains = 1;
    ASSERT_EQ(aqv_cfl_suppress_chains(body, chains, &params).GetCode(), 0);
    EXPECT_EQ(CheckFaults(body), 0);
    // The blend face stays, on a plane now, and meets its side-1 face at the recorded edge.
    const std::vector<int> after = Faces(body);
    EXPECT_EQ(after.size(), before.size());
    const int blend = f->GetData()->GetBlendFaces()[0];
    int kind = -1, approximated = 0;
    GetFaceSurfaceKindAndApprox(QVFace(blend), kind, approximated);
    EXPECT_EQ(kind, 0);
    ASSERT_EQ(f->GetEdgeFeatures()->GetCount(), 1);
    const CflEdgeFeature* r = (*f->GetEdgeFeatures())[0];
    QVFace a, b;
    GetEdgeFaces(QVEdge(r->m_edge), a, b);
    const std::set<int> sides = {a.GetTag(), b.GetTag()};
    EXPECT_TRUE(sides.count(blend));
    EXPECT_TRUE(sides.count(f->GetData()->GetSide1Faces()[0]));
    EXPECT_EQ(recorder.outcomes.size(), 0u);
}

TEST_P(CflSuppression, AFailedCliffRunPutsBackItsVertexBlendsAndLeavesNoSurfaceBehind) {
    Prepare(BlendFixture::CornerBlend);
    if (HasFailure())
        return;
    // The vertex blend first, then an edge blend without a second side, which fails.
    CflFeature* vertex = nullptr;
    AQVList<CflFeature*> edgeBlends;
    for (int i = 0; i < features.GetCount(); ++i)
        if (features[i]->GetTopologicalType() == 2) {
            vertex = features[i];
        } else {
            edgeBlends.Append(features[i]);
        }
    ASSERT_NE(vertex, nullptr);
    ASSERT_EQ(edgeBlends.GetCount(), 3);
    // The second edge blend loses its second side: the first one's surface is already made.
    edgeBlends[1]->GetData()->GetSide2Edges().RemoveAll();
    edgeBlends[1]->GetData()->GetSide2Faces().RemoveAll();
    auto* leaf = new CflLeafChain;
    leaf->AddFeature(vertex);
    for (int i = 0; i < 3; ++i)
        leaf->AddFeature(edgeBlends[i]);
    CflChain chain;
    chain.AddSubChain(leaf);
    const std::string text = PartText(body);
    // Nothing the failed run made may be left.
    const int first = miltest::NextTag();
    const int entities = miltest::SessionEntityCount();
    CflCliffSuppressor cliff;
    EXPECT_EQ(cliff.Suppress(body, &chain), 0);
    EXPECT_EQ(PartText(body), text);
    EXPECT_EQ(vertex->IsSuppressed(), 0);
    EXPECT_EQ(miltest::LiveEntitiesSince(first), (std::vector<std::pair<int, int>>{})) << "(tag, class) left";
    EXPECT_EQ(miltest::SessionEntityCount(), entities);
    // One failure report, with the cliff failure as its outcome.
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes[0],
              CodeOf(CFL_SUPPRESSION_ERROR_CATEGORY, "CFL_SUPPRESSION_CLIFF_EDGE_FILLET_FAILED"));
    EXPECT_NE(LookupCode(recorder.outcomes[0]).name, nullptr);
    chain.RemoveSubChain(leaf);
    delete leaf;

    // A chain of the vertex blend alone is done once the blend is deleted.
    auto* only = new CflLeafChain;
    only->AddFeature(vertex);
    CflChain vertexChain;
    vertexChain.AddSubChain(only);
    EXPECT_EQ(cliff.Suppress(body, &vertexChain), 1);
    EXPECT_EQ(vertex->IsSuppressed(), 1);
    EXPECT_EQ(vertexChain.IsSuppressed(), 1);
    EXPECT_EQ(CheckFaults(body), 0);
    EXPECT_EQ(recorder.outcomes.size(), 1u);
    for (int i = 0; i < features.GetCount(); ++i)
        features[i]->SetLeafChain(nullptr);
}

TEST_P(CflSuppression, ARefusedDeletionKeepsTheRecordsItsRefreshWouldHaveChanged) {
    Prepare(BlendFixture::SingleFillet);
    ASSERT_EQ(features.GetCount(), 1);
    CflFeatureData* data = features[0]->GetData();
    // A stale record: its second side is taken for a sharp one.
    data->SetSide2Support(2);
    const AQVList<int> side1 = data->GetSide1Edges();
    CflSuppressorParams params;
    params.deleteFaces = params.deleteBlends = 0;
    CflSuppressor suppressor(params);
    EXPECT_EQ(suppressor.SuppressByFaceDeletion(body, chains[0]), 0);
    EXPECT_EQ(data->GetSide2Support(), 2);
    EXPECT_EQ(data->GetSide1Edges().GetCount(), side1.GetCount());
    EXPECT_EQ(features[0]->IsSuppressed(), 0);
    EXPECT_EQ(suppressor.currentFaces.GetCount(), 0);
}

TEST_P(CflSuppression, TheNotificationsCountTheAttemptsAndAZeroReplyEndsTheRun) {
    // Row 0 lets the run go to its end; row 1 answers 0 to the first "CFL_POST_SUPPRESS_CHAIN".
    for (int stopAfter : {-1, 0}) {
        SCOPED_TRACE(stopAfter);
        recorder = Recorder();
        recorder.stopAfterPosts = stopAfter;
        Prepare(BlendFixture::TwoFillets);
        if (HasFailure())
            return;
        const int chainCount = chains.GetCount();
        ASSERT_GE(chainCount, 2);
        const QVOutcome status = aqv_cfl_suppress_chains(body, chains, nullptr);
        EXPECT_EQ(LookupCode(make_category_error_code(CFL_EVENT_CATEGORY, 15)).name,
                  std::string("CFL_SUPPRESS_ATTEMPT"));
        // The first value is the chain count, then the attempts numbered from 1.
        ASSERT_EQ(recorder.values.size(), static_cast<size_t>(recorder.Count(15) + 1));
        for (size_t k = 1; k < recorder.values.size(); ++k)
            EXPECT_EQ(recorder.values[k], static_cast<int>(k));
        EXPECT_EQ(recorder.codes.back(), make_category_error_code(CFL_EVENT_CATEGORY, 13));
        int suppressed = 0;
        for (int i = 0; i < chains.GetCount(); ++i)
            suppressed += chains[i]->IsSuppressed();
        EXPECT_EQ(CheckFaults(body), 0);
        if (stopAfter < 0) {
            EXPECT_EQ(status.GetCode(), 0);
            EXPECT_EQ(suppressed, chainCount);
        } else {
            EXPECT_EQ(status.GetCode(), CodeOf(QV_BASE_CATEGORY, "QV_FAILED"));
            EXPECT_EQ(suppressed, 1);
            EXPECT_EQ(recorder.posts, 1);
            // Nothing is tried after the answer: the run's end follows it.
            ASSERT_GE(recorder.codes.size(), 2u);
            EXPECT_EQ(recorder.codes[recorder.codes.size() - 2],
                      make_category_error_code(CFL_EVENT_CATEGORY, 6));
            EXPECT_EQ(chains[0]->IsSuppressed(), 1);
        }
        chains.DeleteAll();
        features.DeleteAll();
        PK_ENTITY_delete(1, &body);
        body = 0;
    }
}

TEST_P(CflSuppression, TheClusterEntryTakesOffEachClusterAndGivesItsChainsBack) {
    Prepare(BlendFixture::FilletOnFillet);
    if (HasFailure())
        return;
    AQVList<CflCluster*> clusters;
    CflClusterBuilder().BuildClusters(chains, clusters);
    ASSERT_GE(clusters.GetCount(), 1);
    const QVOutcome status = aqv_cfl_suppress_clusters(body, clusters, nullptr);
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_EQ(CheckFaults(body), 0);
    ExpectOtherFacesKept();
    ExpectAllSuppressed();
    for (int i = 0; i < chains.GetCount(); ++i)
        EXPECT_EQ(chains[i]->GetParent(), nullptr);
    clusters.DeleteAll();
}

// A convex fillet whose one neighbour chain has a side run broken in two goes after that chain,
// unless that chain is not in the list.
TEST_P(CflSuppression, AChainTradesPlacesOnlyWithANeighbourOfTheList) {
    if (GetParam())
        GTEST_SKIP() << "the order depends on the records only";
    Prepare(BlendFixture::SingleFillet);
    ASSERT_EQ(features.GetCount(), 1);
    // Two opposite coedges of a four-sided plane: a spring run that does not hold together.
    QVTagList loops, coedges;
    for (int f : before) {
        if (blendFaces.count(f))
            continue;
        loops = QVTagList();
        GetFaceLoops(QVFace(f), loops);
        if (loops.GetCount() != 1)
            continue;
        coedges = QVTagList();
        QVLoop(loops[0]).GetCoEdges(coedges);
        if (coedges.GetCount() == 4)
            break;
    }
    ASSERT_EQ(coedges.GetCount(), 4);
    auto makeFeature = [&](AQVList<int> side1, double radius) {
        AQVList<int> faces, side2;
        faces.Append(*blendFaces.begin());
        auto* data = new CflFeatureData(faces, side1, side2, AQVList<int>(), AQVList<int>());
        return new CflFeature(1, 1, data, new CflConstEdgeFillet(radius, kHalfPi));
    };
    AQVList<int> whole, broken;
    whole.Append(coedges[0]);
    broken.Append(coedges[0]);
    broken.Append(coedges[2]);
    for (bool neighbourListed : {true, false}) {
        SCOPED_TRACE(neighbourListed);
        AQVList<CflFeature*> made;
        made.Append(makeFeature(whole, -2.0)); // convex
        made.Append(makeFeature(broken, 2.0));
        made.Append(makeFeature(whole, 2.0));
        made[0]->AddCrossNeighbour(made[1]);
        AQVList<CflChain*> roots;
        for (int i = 0; i < made.GetCount(); ++i) {
            auto* leaf = new CflLeafChain;
            leaf->AddFeature(made[i]);
            auto* root = new CflChain;
            root->AddSubChain(leaf);
            roots.Append(root);
        }
        AQVList<CflChain*> list;
        list.Append(roots[0]);
        list.Append(roots[2]);
        if (neighbourListed)
            list.Append(roots[1]);
        CflSuppressorParams params;
        CflSuppressor suppressor(params);
        suppressor.OrderChains(list);
        ASSERT_EQ(list.GetCount(), neighbourListed ? 3 : 2);
        EXPECT_EQ(list[0], neighbourListed ? roots[1] : roots[0]);
        EXPECT_EQ(list[1], roots[2]);
        if (neighbourListed) {
            EXPECT_EQ(list[2], roots[0]);
        }
        roots.DeleteAll();
        for (int i = 0; i < made.GetCount(); ++i)
            made[i]->SetLeafChain(nullptr);
        made.DeleteAll();
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, CflSuppression, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "nurbs" : "analytic";
                         });

} // namespace

namespace {

class CflRefineAfterSuppression : public CflSuppression {};

// Refining the single chain of a corner blend after its suppression: the three created edges meet
// at a sharp corner, where none runs on tangentially into the vertex blend, so every record stays as
// the suppression left it and the chain stays whole.
TEST_P(CflRefineAfterSuppression, ASharpCornerGivesTheVertexBlendNoCreatedEdge) {
    Prepare(BlendFixture::CornerBlend);
    if (HasFailure())
        return;
    ASSERT_EQ(chains.GetCount(), 1);
    ASSERT_EQ(aqv_cfl_suppress_chains(body, chains, nullptr).GetCode(), 0);
    const AQVList<CflFeature*> order = chains[0]->GetFeatures();
    std::vector<int> before;
    for (int i = 0; i < order.GetCount(); ++i)
        before.push_back(order[i]->GetEdgeFeatures()->GetCount());
    ASSERT_EQ(before, (std::vector<int>{1, 0, 1, 1}));  // an edge blend, the vertex blend, two more
    ASSERT_EQ(aqv_cfl_refine_chains(chains, nullptr).GetCode(), 0);
    ASSERT_EQ(chains.GetCount(), 1);
    for (int i = 0; i < order.GetCount(); ++i)
        EXPECT_EQ(order[i]->GetEdgeFeatures()->GetCount(), before[i]) << "feature " << i;
}

INSTANTIATE_TEST_SUITE_P(Parts, CflRefineAfterSuppression, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "nurbs" : "analytic"; });

}  // namespace

namespace {

// A slab 20 long whose end at x = 20 is rounded by a fillet of radius 1 turning through 172 degrees
// from the bottom face z = 0 onto the upper face, which falls back towards x = 0 (profile in x, z,
// 4 deep along y). Sides: 0 the bottom, 1 the fillet, 2 the upper face, 3 the end at x = 0.
miltest::Prism MakeWideFilletSlab() {
    const double a = 172.0 * kHalfPi / 90.0;
    const double ex = 20.0 + std::sin(a), ez = 1.0 - std::cos(a);
    return miltest::MakePrism({miltest::Line(0, 0), miltest::Arc(20, 0, 20, 1, true), miltest::Line(ex, ez),
                               miltest::Line(ex + 20.0 * std::cos(a), ez + 20.0 * std::sin(a))},
                              4.0, true);
}

class CflWideFillets : public CflSuppression {
protected:
    // The slab's fillet, recognized with the angle limits opened up, as the one chain.
    void PrepareSlab() {
        miltest::StartKernel();
        slab = MakeWideFilletSlab();
        body = slab.body;
        CflFilletParams params;
        init_cfl_fillet_params(&params);
        params.maxAngle = 3.1;
        params.maxAngleWithCross = 3.1;
        AQVList<int> faces;
        for (int f : miltest::FacesOf(body)) faces.Append(f);
        ASSERT_EQ(aqv_cfl_recognize_fillets(faces, features, &params, nullptr).GetCode(), 0);
        ASSERT_EQ(features.GetCount(), 1);
        ASSERT_EQ(cfltest::BlendFaceOf(features[0]), slab.sides[1]);
        ASSERT_EQ(aqv_cfl_build_chains(features, chains, nullptr).GetCode(), 0);
        ASSERT_EQ(chains.GetCount(), 1);
    }
    // The blend face became the plane touching the fillet at the middle of its cross-section, and
    // the edges to both support faces are recorded, side 1 and side 2.
    void ExpectTangentPlane() {
        CflFeature* f = features[0];
        EXPECT_EQ(f->IsSuppressed(), 1);
        EXPECT_EQ(chains[0]->IsSuppressed(), 1);
        int kind = -1, approximated = 0;
        GetFaceSurfaceKindAndApprox(QVFace(slab.sides[1]), kind, approximated);
        EXPECT_EQ(kind, 0);
        const double mid = (172.0 / 2.0 - 90.0) * kHalfPi / 90.0;  // the section's middle, from the centre
        const QVPosition touch(20.0 + std::cos(mid), 2.0, 1.0 + std::sin(mid));
        EXPECT_LT(QVFace(slab.sides[1]).GetDistanceTo(touch), 1e-6);
        ASSERT_EQ(f->GetEdgeFeatures()->GetCount(), 2);
        for (int k = 0; k < 2; ++k) {
            const CflEdgeFeature* r = (*f->GetEdgeFeatures())[k];
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->GetSide(), k + 1);
            QVFace a, b;
            GetEdgeFaces(QVEdge(r->m_edge), a, b);
            const std::set<int> faces = {a.GetTag(), b.GetTag()};
            EXPECT_TRUE(faces.count(slab.sides[1]));
            EXPECT_TRUE(faces.count(slab.sides[0]) || faces.count(slab.sides[2]));
        }
        EXPECT_EQ(CheckFaults(body), 0);
    }
    miltest::Prism slab;
};

TEST_P(CflWideFillets, TheCrossSectionGivesTheBlendFaceItsTangentPlane) {
    PrepareSlab();
    if (HasFailure())
        return;
    CflCliffSuppressor cliff;
    EXPECT_EQ(cliff.SuppressByCrossSection(body, chains[0]), 1);
    ExpectTangentPlane();
    EXPECT_EQ(recorder.outcomes.size(), 0u);
}

// The planner sends a chain of wide fillets down the cross-section road only when wide fillets are
// switched on; otherwise face deletion is tried, which cannot heal across a fillet that turns
// nearly half a circle, and the chain stays.
TEST_P(CflWideFillets, ThePlannerTakesTheWideFilletRoadWhenSwitchedOn) {
    for (int wide : {1, 0}) {
        SCOPED_TRACE(wide ? "wide fillets on" : "wide fillets off");
        PrepareSlab();
        if (HasFailure())
            return;
        CflSuppressorParams params;
        init_cfl_suppressor_params(&params);
        params.wideFillets = wide;
        EXPECT_EQ(aqv_cfl_suppress_chains(body, chains, &params).GetCode(),
                  wide ? 0 : CodeOf(QV_BASE_CATEGORY, "QV_FAILED"));
        const std::vector<int> left = Faces(body);
        ASSERT_TRUE(std::find(left.begin(), left.end(), slab.sides[1]) != left.end());
        if (wide) {
            ExpectTangentPlane();
        } else {
            int kind = -1, approximated = 0;
            GetFaceSurfaceKindAndApprox(QVFace(slab.sides[1]), kind, approximated);
            EXPECT_NE(kind, 0);
            EXPECT_EQ(features[0]->IsSuppressed(), 0);
            EXPECT_EQ(CheckFaults(body), 0);
        }
        chains.DeleteAll();
        features.DeleteAll();
        PK_ENTITY_delete(1, &body);
        body = 0;
    }
}

// A chamfer has no circular cross-section: nothing is replaced, the body stays as it was and the
// failure is told once.
TEST_P(CflWideFillets, AChamferChainIsRefusedAndLeavesTheBodyAlone) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakePrism(
        {miltest::Line(0, 0), miltest::Line(10, 0), miltest::Line(10, 8), miltest::Line(8, 10), miltest::Line(0, 10)},
        4.0, true);
    body = block.body;
    AQVList<int> faces;
    for (int f : miltest::FacesOf(body)) faces.Append(f);
    ASSERT_EQ(aqv_cfl_recognize_chamfers(faces, features, nullptr, nullptr).GetCode(), 0);
    ASSERT_EQ(features.GetCount(), 1);
    ASSERT_EQ(aqv_cfl_build_chains(features, chains, nullptr).GetCode(), 0);
    ASSERT_EQ(chains.GetCount(), 1);
    const int chamfer = cfltest::BlendFaceOf(features[0]);
    const int surface = MILFace(chamfer).GetSurface().GetTag();
    const std::vector<int> before = Faces(body);
    CflCliffSuppressor cliff;
    EXPECT_EQ(cliff.SuppressByCrossSection(body, chains[0]), 0);
    EXPECT_EQ(Faces(body), before);
    EXPECT_EQ(MILFace(chamfer).GetSurface().GetTag(), surface);
    EXPECT_EQ(CheckFaults(body), 0);
    EXPECT_EQ(features[0]->IsSuppressed(), 0);
    EXPECT_EQ(chains[0]->IsSuppressed(), 0);
    EXPECT_EQ(recorder.outcomes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Parts, CflWideFillets, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "analytic"; });

}  // namespace

namespace {

class CflWideRim : public CflSuppression {};

// Along circular springs the cross-section road sweeps the blend's circle through the middle of
// the section along the section's tangent there. Round a whole ring that surface touches the
// fillet at one place only and cannot close the body: the replacement is refused, the run fails
// once, told once, and the body keeps its faces and the fillet's surface, with no surface left
// behind.
TEST_P(CflWideRim, ASweptSurfaceThatCannotCloseTheRingIsRefused) {
    body = blendfixtures::MakeBlendFixture(BlendFixture::RingFillet, {GetParam()});
    ASSERT_NE(body, 0);
    // The rounding is the one curved face no more than 1 high; the cylinder's side is 5 high.
    blendFaces = CurvedFaces(body, 1.5);
    ASSERT_EQ(blendFaces.size(), 1u);
    features = MakeBlendRecords(blendFaces);
    CflChainBuilder().BuildChains(features, chains);
    ASSERT_EQ(features.GetCount(), 1);
    ASSERT_EQ(chains.GetCount(), 1);
    const int blend = cfltest::BlendFaceOf(features[0]);
    const int surface = MILFace(blend).GetSurface().GetTag();
    const std::vector<int> before = Faces(body);
    const int first = miltest::NextTag();
    const int entities = miltest::SessionEntityCount();

    CflCliffSuppressor cliff;
    EXPECT_EQ(cliff.SuppressByCrossSection(body, chains[0]), 0);
    EXPECT_EQ(Faces(body), before);
    EXPECT_EQ(MILFace(blend).GetSurface().GetTag(), surface);
    EXPECT_EQ(CheckFaults(body), 0);
    EXPECT_EQ(features[0]->IsSuppressed(), 0);
    EXPECT_EQ(features[0]->GetEdgeFeatures()->GetCount(), 0);
    // Nothing the failed run made is left, of any kind: no transform, curve or surface.
    EXPECT_EQ(miltest::LiveEntitiesSince(first), (std::vector<std::pair<int, int>>{})) << "(tag, class) left";
    EXPECT_EQ(miltest::SessionEntityCount(), entities);
    EXPECT_EQ(recorder.outcomes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Parts, CflWideRim, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "nurbs" : "analytic"; });

}  // namespace
