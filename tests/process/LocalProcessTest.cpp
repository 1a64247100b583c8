#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "process/CMfgInteractiveProcess.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"
#include "process/RecognitionLibrary.h"

using processtest::Faces;
using processtest::Items;
using processtest::List;
using processtest::Milling;

namespace {

class ProbeLocal : public CMfgLocalProcess {
public:
    std::function<CMfgModuleMapper*(CMfgMapperKind)> factory;
    CMfgPtrList& Accumulated() { return accumulated; }

protected:
    CMfgModuleMapper* CreateMapper(CMfgMapperKind kind) override { return factory ? factory(kind) : nullptr; }
};

class LocalProcess : public ::testing::Test {
protected:
    void SetUp() override {
        body = processtest::MakeBlock();
        f = Faces(body);
        ASSERT_EQ(f.size(), 6u);
        DefineFaceFeatureAttrib(MILEntity(body));
        top = processtest::FaceWithNormal(body, 0, 0, 1);
        bottom = processtest::FaceWithNormal(body, 0, 0, -1);
        side = processtest::FaceWithNormal(body, 1, 0, 0);
        other = processtest::FaceWithNormal(body, -1, 0, 0);
        ASSERT_TRUE(top && bottom && side && other);
    }

public:
    int body = 0, top = 0, bottom = 0, side = 0, other = 0;
    std::vector<int> f;
};

TEST_F(LocalProcess, SelectionModesAndWidening) {
    ProbeLocal p;
    EXPECT_EQ(p.GetSelectionMode(), 1);
    EXPECT_EQ(p.GetProcessType(), 1);
    p.SetSelectionMode(7);
    EXPECT_EQ(p.GetSelectionMode(), 1);
    p.SetSelectionMode(-1);
    EXPECT_EQ(p.GetSelectionMode(), 1);

    AQVList<int> picks = List({top, side});
    p.WidenPicks(picks);
    EXPECT_EQ(picks.GetCount(), 2);  // only "Include Neighbours" widens
    p.SetSelectionMode(CMfgLocalProcess::IncludeNeighbours);
    p.WidenPicks(picks);
    // Top and side share two neighbours; together with each other they reach all six faces once.
    EXPECT_EQ(picks.GetCount(), 6);
    std::vector<int> items = Items(picks);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(std::unique(items.begin(), items.end()), items.end());
}

TEST_F(LocalProcess, PicksAndEarlierFeaturesFilterTheMappedFeatures) {
    struct Case {
        const char* name;
        int mode;
        int genericProtrusions;
        std::function<CMfgFeature*(LocalProcess&)> make;
        int kept;
    } cases[] = {
        {"face pick, all faces picked", 0, 0, [](LocalProcess& t) { return Milling<CMfgPocketFeature>({t.top}); }, 1},
        {"face pick, one face not picked", 0, 0,
         [](LocalProcess& t) { return Milling<CMfgPocketFeature>({t.top, t.bottom}); }, 0},
        {"smart pick, one face picked", 1, 0,
         [](LocalProcess& t) { return Milling<CMfgPocketFeature>({t.top, t.bottom}); }, 1},
        {"no faces", 1, 0, [](LocalProcess&) { return Milling<CMfgPocketFeature>({}); }, 0},
        {"boss beside a pick, no protrusions", 1, 0,
         [](LocalProcess& t) { return Milling<CMfgBossFeature>({t.bottom}); }, 0},
        {"boss beside a pick with generic protrusions", 1, 1,
         [](LocalProcess& t) { return Milling<CMfgBossFeature>({t.bottom}); }, 1},
        {"pocket beside a pick with generic protrusions", 1, 1,
         [](LocalProcess& t) { return Milling<CMfgPocketFeature>({t.bottom}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeLocal p;
        CMfgRecognitionOptions o;
        GeneralRecognitionOptions g;
        o.GetMillOptions(g);
        g.SetGenericProtrusions(c.genericProtrusions);
        o.SetMillOptions(g);
        p.SetOptions(o);
        p.SetSelectionMode(c.mode);
        p.SetSelectedFaces(List({top, side}));
        CMfgPtrList mapped;
        mapped.AddTail(c.make(*this));
        p.FilterLocalFeatures(mapped);
        EXPECT_EQ(mapped.GetCount(), c.kept);
        while (!mapped.IsEmpty()) delete static_cast<CMfgFeature*>(mapped.RemoveHead());
    }
}

TEST_F(LocalProcess, ADroppedPocketsIslandsAreTestedInItsPlace) {
    ProbeLocal p;
    p.SetSelectionMode(CMfgLocalProcess::FacePick);
    p.SetSelectedFaces(List({top, side}));
    auto* earlier = Milling<CMfgPocketFeature>({side, other});
    p.Accumulated().AddTail(earlier);
    auto* pocket = Milling<CMfgPocketFeature>({top, bottom}, 1);
    auto* island = Milling<CMfgBossFeature>({top}, 4);
    auto* repeated = Milling<CMfgSlotFeature>({side});  // all its faces belong to the earlier pocket
    pocket->AddIsland(island);
    CMfgPtrList mapped;
    mapped.AddTail(pocket);
    mapped.AddTail(repeated);
    p.FilterLocalFeatures(mapped);
    ASSERT_EQ(mapped.GetCount(), 1);
    EXPECT_EQ(mapped.GetAt(mapped.FindIndex(0)), island);
    for (int face : f) EXPECT_EQ(FindFaceFeatureAttrib(QVFace(face)), nullptr);
    delete island;
    p.Accumulated().RemoveAll();
    delete earlier;
}

class LocalMapper : public CMfgModuleMapper {
public:
    explicit LocalMapper(std::vector<AQVList<int>>& seen) : m_seen(seen) {}
    int Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) override { return 0; }
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                 CMfgMappingContext* context) override {
        if (!context || !m_localProcess) return 0;
        *outBody = *workBody;
        m_seen.push_back(faces);
        // A pocket on the first face given, named by its reference face.
        int reference = 0;
        context->GetFaceMap().Lookup(faces[0], reference);
        features.AddTail(Milling<CMfgPocketFeature>({reference}));
        return 1;
    }
    std::vector<AQVList<int>>& m_seen;
};

TEST_F(LocalProcess, MappersSeeThePicksOnTheWorkingBody) {
    const int working = QVBody(body).Copy().GetTag();
    const std::vector<int> w = Faces(working);
    std::vector<AQVList<int>> seen;
    ProbeLocal p;
    p.factory = [&](CMfgMapperKind kind) -> CMfgModuleMapper* {
        return kind == CMfgMapperKind::Hole || kind == CMfgMapperKind::McPocket ? new LocalMapper(seen) : nullptr;
    };
    p.SetSelectedFaces(List({side, top}));
    int work = working, reference = body;
    CMfgPtrList features;
    EXPECT_EQ(p.Run(&work, features, &reference), 1);  // the second pocket repeats the first
    ASSERT_EQ(seen.size(), 2u);
    // The working counterparts of the picks, in the body's face order.
    std::vector<int> expected;
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i] == side || f[i] == top) expected.push_back(w[i]);
    EXPECT_EQ(Items(seen[0]), expected);
    EXPECT_EQ(Items(seen[1]), expected);
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
    while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());

    // Without picks no mapper runs.
    seen.clear();
    ProbeLocal none;
    none.factory = p.factory;
    work = working;
    EXPECT_EQ(none.Run(&work, features, &reference), 0);
    EXPECT_TRUE(seen.empty());
}

}  // namespace

namespace {

class SweepProbe : public CMfgInteractiveProcess {
public:
    std::vector<int> shellSeen;
    int endSeen = -1;
    int mapped = 0;

protected:
    class Mapper : public CMfgModuleMapper {
    public:
        explicit Mapper(SweepProbe& p) : owner(p) {}
        int Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) override { return 0; }
        int MapLocal(AQVList<int>&, int* workBody, CMfgPtrList& features, int* outBody,
                     CMfgMappingContext*) override {
            *outBody = *workBody;
            ++owner.mapped;
            features.AddTail(Milling<CMfgPocketFeature>({}));
            return 1;
        }
        SweepProbe& owner;
    };
    CMfgModuleMapper* CreateSweepMapper(const AQVList<int>& shell, int end) override {
        shellSeen = Items(shell);
        endSeen = end;
        return new Mapper(*this);
    }
};

TEST_F(LocalProcess, TheInteractiveSweepGetsThePicksOfTheWorkingBody) {
    const int working = QVBody(body).Copy().GetTag();
    const std::vector<int> w = Faces(working);
    auto at = [&](int face) { return w[std::find(f.begin(), f.end(), face) - f.begin()]; };
    SweepProbe p;
    EXPECT_EQ(p.GetProcessType(), 3);
    p.SetShellFaces(List({side, top}));
    const int end = bottom;
    p.SetEndFace(&end);
    int work = working, reference = body;
    CMfgPtrList features;
    EXPECT_EQ(p.Run(&work, features, &reference), 0);  // no sweep asked for
    EXPECT_EQ(p.mapped, 0);
    p.SetSweepRequested(1);
    EXPECT_EQ(p.Run(&work, features, &reference), 1);
    EXPECT_EQ(p.shellSeen, (std::vector<int>{at(side), at(top)}));
    EXPECT_EQ(p.endSeen, at(bottom));
    const int stray = 0;
    p.SetEndFace(&stray);
    EXPECT_EQ(p.Run(&work, features, &reference), 2);
    EXPECT_EQ(p.endSeen, 0);
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
    while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
}

TEST_F(LocalProcess, FaceCorrespondenceFollowsPositions) {
    // A copy corresponds face by face.
    int copy = QVBody(body).Copy().GetTag();
    ASSERT_NE(copy, 0);
    const std::vector<int> copyFaces = Faces(copy);
    {
        CMfgLocalProcess process;
        ASSERT_EQ(process.BuildFaceCorrespondence(&body, &copy), 1);
        AQVList<int> out;
        EXPECT_EQ(process.TranslateFaces(List({f[2], 987654, f[0]}), out), 3);
        EXPECT_EQ(Items(out), (std::vector<int>{copyFaces[2], copyFaces[0]}));
        // A second build, against another block in the same place, keeps the entries made.
        int twin = processtest::MakeBlock();
        ASSERT_EQ(process.BuildFaceCorrespondence(&body, &twin), 1);
        out.RemoveAll();
        process.TranslateFaces(List({f[2]}), out);
        EXPECT_EQ(Items(out), (std::vector<int>{copyFaces[2]}));
    }
    {
        // Every face of A finds itself in A.
        CMfgLocalProcess process;
        ASSERT_EQ(process.BuildFaceCorrespondence(&body, &body), 1);
        AQVList<int> in, out;
        for (int face : f) in.Append(face);
        process.TranslateFaces(in, out);
        EXPECT_EQ(Items(out), f);
    }
    {
        CMfgLocalProcess process;
        int none = 0;
        EXPECT_EQ(process.BuildFaceCorrespondence(&none, &body), 0);
        EXPECT_EQ(process.BuildFaceCorrespondence(&body, &none), 0);
        EXPECT_EQ(process.BuildFaceCorrespondence(nullptr, &body), 0);
        AQVList<int> out;
        EXPECT_EQ(process.TranslateFaces(List({f[0]}), out), 1);
        EXPECT_EQ(out.GetCount(), 0);
    }
}

std::vector<int> TypesOf(CMfgPtrList& list) {
    std::vector<int> types;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        types.push_back(static_cast<CMfgFeature*>(list.GetNext(pos))->GetType());
    return types;
}

TEST(LocalProcessCAxis, SplitKeepsTheCAxisKindsAndClaimedFacesDropLeftovers) {
    CMfgPtrList features, leftovers;
    auto generic = [](CMfgGenericMillingFeature* f, int kind) {
        f->SetGenericKind(kind);
        return f;
    };
    const std::vector<CMfgFeature*> made = {
        CMfgFeatureFactory().CreateFeature(4, nullptr), CMfgFeatureFactory().CreateFeature(5, nullptr),
        CMfgFeatureFactory().CreateFeature(6, nullptr), generic(new CMfgGenericPocketFeature, 3),
        generic(new CMfgGenericBossFeature, 2), generic(new CMfgGenericSlotFeature, 2)};
    const int types[] = {4, 5, 6, 52, 53, 54};
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_NE(made[i], nullptr) << types[i];
        ASSERT_EQ(made[i]->GetType(), types[i]);
        features.AddTail(made[i]);
    }
    CMfgLocalProcess::SplitCAxisFeatures(features, leftovers);
    EXPECT_EQ(TypesOf(features), (std::vector<int>{5, 52, 53, 54}));
    EXPECT_EQ(TypesOf(leftovers), (std::vector<int>{4, 6}));
    while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
    while (!leftovers.IsEmpty()) delete static_cast<CMfgFeature*>(leftovers.RemoveHead());

    // A later feature claims faces 1 and 2: a leftover on face 2 goes, one on faces 3 and 4 stays.
    struct ClaimProbe : public CMfgLocalProcess {
        using CMfgLocalProcess::claimedFaces;
    } process;
    CMfgPtrList claimers;
    auto* claimer = Milling<CMfgPocketFeature>({1, 2});
    claimers.AddTail(claimer);
    process.RecordClaimedFaces(claimers);
    CMfgFeature* later = nullptr;
    ASSERT_TRUE(process.claimedFaces.Lookup(2, later));
    EXPECT_EQ(later, claimer);
    auto* free = Milling<CMfgPocketFeature>({3, 4});
    CMfgPtrList candidates;
    candidates.AddTail(Milling<CMfgSlotFeature>({9, 2}));
    candidates.AddTail(free);
    process.KeepUnclaimedFeatures(candidates);
    ASSERT_EQ(candidates.GetCount(), 1);
    EXPECT_EQ(candidates.GetAt(candidates.GetHeadPosition()), free);
    delete free;
    delete claimer;
}

}  // namespace
