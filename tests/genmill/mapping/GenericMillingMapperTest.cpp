// The generic milling feature mapper: the kind table, the C-axis features, the relations and chains
// it makes from recognizer chains, its whole-body and picked-face runs on the plate and shaft parts
// (also as B-surface copies), its progress events, and its registration.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <vector>

#include "GenerMillFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "genmill/GenerMillRecognizer.h"
#include "genmill/mapping/CMfgGenericMillingFeatureMapper.h"
#include "genmill/mapping/GenericMillingMapperRegistration.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgMappingContext.h"

namespace {

AQVList<int> List(std::initializer_list<int> tags) {
    AQVList<int> out;
    for (int t : tags) out.Add(t);
    return out;
}

std::vector<int> Items(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

std::vector<CMfgFeature*> Features(const CMfgPtrList& list) {
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

void DeleteFeatures(CMfgPtrList& list) {
    for (CMfgFeature* f : Features(list)) delete f;
    list.RemoveAll();
}

GenerMillFeature* Member(int kind, std::initializer_list<int> csfs) {
    auto* g = new GenerMillFeature;
    g->m_kind = kind;
    g->CSFs = List(csfs);
    return g;
}

// The progress events of a run; an answer of 0 to the event in g_stopAt.
std::vector<int> g_events;
int g_stopAt = -1;
int RecordProgress(CMfgProgressRecord* record) {
    g_events.push_back(record->GetEvent());
    return record->GetEvent() == g_stopAt ? 0 : 1;
}

struct ProgressRecorder {
    explicit ProgressRecorder(int stopAt = -1) {
        g_events.clear();
        g_stopAt = stopAt;
        aqv_set_progress_callback(&RecordProgress);
    }
    ~ProgressRecorder() {
        aqv_set_progress_callback(nullptr);
        aqv_set_continue_flag(1);
        g_stopAt = -1;
    }
};

// A whole-body or picked-face run of the mapper on a body, through a context whose face map is the
// identity (the working body is the reference body).
struct MapperRun {
    explicit MapperRun(int b) : body(b), context(b) { context.SetFaceMap(context.BuildFaceMap(&body, &body)); }
    ~MapperRun() { DeleteFeatures(features); }
    int Map() {
        int out = 0;
        const int result = mapper.Map(&body, features, &out, &context);
        EXPECT_EQ(out, body);
        return result;
    }
    int MapLocal(AQVList<int> faces, CMfgPtrList& into) {
        int out = 0;
        return mapper.MapLocal(faces, &body, into, &out, &context);
    }
    int body;
    CMfgMappingContext context;
    CMfgGenericMillingFeatureMapper mapper;
    CMfgPtrList features;
};

TEST(GMMapperKinds, EachKindBecomesItsGenericFeatureWithTheListsCopied) {
    GMFeatureChain chain;
    for (int kind = 0; kind <= 7; ++kind) chain.m_features.Add(Member(kind, {100 + kind}));
    chain.m_features.Add(Member(2, {}));  // no faces: nothing to map
    GenerMillFeature* full = chain.m_features[3];
    full->BottomFaces = List({1, 2});
    full->TopFaces = List({3});
    full->BottomEdges = List({4, 5});
    full->TopEdges = List({6});
    full->SSFs = List({7});
    full->SFFs = List({8, 9});
    AQVList<GMFeatureChain*> chains;
    chains.Add(&chain);

    CMfgGenericMillingFeatureMapper mapper;
    mapper.CreateFeatures(chains, 1);
    const std::vector<CMfgFeature*> made = Features(mapper.GetResults());
    std::vector<int> types;
    for (CMfgFeature* f : made) {
        types.push_back(f->GetType());
        EXPECT_EQ(f->GetCategory(), 4);
    }
    EXPECT_EQ(types, (std::vector<int>{49, 48, 50, 51, 53, 52, 54}));
    auto* generic = dynamic_cast<CMfgGenericMillingFeature*>(made.at(3));
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(mapper.FindMapped(full), generic);
    AQVList<int> l;
    generic->GetFaces(l);
    EXPECT_EQ(Items(l), std::vector<int>{103});
    auto read = [&](void (CMfgGenericMillingFeature::*get)(AQVList<int>&)) {
        AQVList<int> out;
        (generic->*get)(out);
        return Items(out);
    };
    EXPECT_EQ(read(&CMfgGenericMillingFeature::GetBottomFaces), (std::vector<int>{1, 2}));
    EXPECT_EQ(read(&CMfgGenericMillingFeature::GetTopFaces), std::vector<int>{3});
    EXPECT_EQ(read(&CMfgGenericMillingFeature::GetBottomCoedges), (std::vector<int>{4, 5}));
    EXPECT_EQ(read(&CMfgGenericMillingFeature::GetTopCoedges), std::vector<int>{6});
    EXPECT_EQ(read(&CMfgGenericMillingFeature::GetSSFs), std::vector<int>{7});
    EXPECT_EQ(read(&CMfgGenericMillingFeature::GetSFFs), (std::vector<int>{8, 9}));
    for (CMfgFeature* f : made) delete f;
}

TEST(GMMapperKinds, AFeatureAnalysedAgainstTheAxisBecomesACAxisFeature) {
    struct Case {
        int kind, side, island;
        int cAxisKind, endType, volumeType;
        std::vector<int> cefs, sefs;
    } cases[] = {
        {4, 1, 1, 3, 1, 2, {3}, {1}},     // an island: a protrusion from its base to its top
        {5, 1, 0, 2, 1, 1, {1}, {3}},     // a pocket: its floor and opening
        {6, 1, 0, 1, 1, 1, {1}, {3}},     // a slot
        {5, 2, 0, 2, 3, 1, {}, {3, 1}},   // open at both ends: through
    };
    for (const Case& c : cases) {
        GMFeatureChain chain;
        GenerMillFeature* g = Member(c.kind, {10, 11});
        g->m_valid = 1;
        g->m_side = c.side;
        g->IsIsland = c.island;
        g->BottomFaces = List({1});
        g->TopFaces = List({3});
        g->SSFs = List({7});
        g->m_depth = 4.5;
        chain.m_features.Add(g);
        AQVList<GMFeatureChain*> chains;
        chains.Add(&chain);
        CMfgGenericMillingFeatureMapper mapper;
        mapper.CreateFeatures(chains, 1);
        ASSERT_EQ(mapper.GetResults().GetCount(), 1);
        auto* f = dynamic_cast<CMfgCAxisFeature*>(Features(mapper.GetResults())[0]);
        ASSERT_NE(f, nullptr) << c.kind;
        EXPECT_EQ(f->GetType(), 5);
        EXPECT_EQ(f->GetCategory(), 4);
        EXPECT_EQ(f->GetCAxisKind(), c.cAxisKind) << c.kind;
        EXPECT_EQ(f->GetEndType(), c.endType) << c.kind;
        EXPECT_EQ(f->GetVolumeType(), c.volumeType) << c.kind;
        AQVList<int> cefs, sefs, csfs, ssfs, five, six;
        f->GetCEFs(cefs);
        f->GetSEFs(sefs);
        f->GetCSFs(csfs);
        f->GetSSFs(ssfs);
        f->GetFaceIds5(five);
        f->GetFaceIds6(six);
        EXPECT_EQ(Items(cefs), c.cefs) << c.kind << " " << c.side;
        EXPECT_EQ(Items(sefs), c.sefs) << c.kind << " " << c.side;
        EXPECT_EQ(Items(csfs), (std::vector<int>{10, 11}));
        EXPECT_EQ(Items(ssfs), std::vector<int>{7});
        EXPECT_EQ(Items(five), std::vector<int>{1});
        EXPECT_EQ(Items(six), std::vector<int>{3});
        EXPECT_DOUBLE_EQ(f->GetMaxDepth(), 4.5);
        delete f;
    }
}

// With the set-up axis along z, the axis of a C-axis feature is the radial direction from the axis
// to its reference face: its floor, or an island's top.
TEST(GMMapperKinds, TheCAxisDirectionRunsFromTheAxisToTheFeature) {
    for (bool bsurfaces : {false, true}) {
        const gmtest::ShaftPart shaft = gmtest::MakeShaftPart(bsurfaces);
        ASSERT_NE(shaft.body, 0);
        ASSERT_FALSE(shaft.pocketFloors.empty());
        struct Case {
            int island, side;
            AQVList<int> bottom, top;
            QVVector expected;
        } cases[] = {
            {0, 1, List({shaft.pocketFloors[0]}), List({shaft.cylinder}), QVVector(1, 0, 0)},
            {1, 1, List({shaft.cylinder}), List({shaft.islandTop}), QVVector(-1, 0, 0)},
        };
        for (Case& c : cases) {
            CMfgGenericMillingFeatureMapper mapper;
            mapper.SetSetupAxis(QVVector(0, 0, 1), QVPosition(0, 0, 7));
            GenerMillFeature g;
            g.IsIsland = c.island;
            g.m_side = c.side;
            g.BottomFaces = c.bottom;
            g.TopFaces = c.top;
            mapper.ComputeCAxisDirection(&g);
            // Radial through an interior point of the face: across the axis, towards the face.
            EXPECT_GT(g.m_axis % c.expected, 0.95) << bsurfaces;
            EXPECT_NEAR(g.m_axis.z(), 0.0, 1e-9) << bsurfaces;
            EXPECT_NEAR(g.m_axis.len(), 1.0, 1e-9) << bsurfaces;
        }
        // Without a reference face or two faces to take it from, the axis is left alone.
        CMfgGenericMillingFeatureMapper mapper;
        GenerMillFeature lone;
        lone.m_side = 2;
        lone.CSFs = List({shaft.cylinder});
        lone.m_axis = QVUnitVector(0, 1, 0);
        mapper.ComputeCAxisDirection(&lone);
        EXPECT_EQ(lone.m_axis.y(), 1.0);
    }
}

// An island of kind 4 under a C-axis pocket or slot is linked as its island (relation 2) and not
// listed on its own; any other child is a child with relation 1.
TEST(GMMapperRelations, CAxisIslandsAreIslandsAndOtherChildrenAreChildren) {
    GMFeatureChain chain;
    GenerMillFeature* pocket = Member(5, {1});
    GenerMillFeature* island = Member(4, {2});
    GenerMillFeature* host = Member(2, {3});
    GenerMillFeature* boss = Member(1, {4});
    for (GenerMillFeature* g : {pocket, island}) g->m_valid = 1;
    pocket->m_side = 1;
    island->m_side = 1;
    island->IsIsland = 1;
    pocket->m_children.Add(island);
    host->m_children.Add(boss);
    for (GenerMillFeature* g : {pocket, island, host, boss}) chain.m_features.Add(g);
    AQVList<GMFeatureChain*> chains;
    chains.Add(&chain);

    CMfgGenericMillingFeatureMapper mapper;
    mapper.CreateFeatures(chains, 1);
    mapper.LinkChildFeatures(chains);
    auto* P = dynamic_cast<CMfgMillingFeature*>(mapper.FindMapped(pocket));
    CMfgFeature* I = mapper.FindMapped(island);
    CMfgFeature* H = mapper.FindMapped(host);
    CMfgFeature* B = mapper.FindMapped(boss);
    ASSERT_TRUE(P && I && H && B);
    const std::vector<CMfgFeature*> results = Features(mapper.GetResults());
    EXPECT_EQ(results, (std::vector<CMfgFeature*>{P, H, B}));
    CMfgPtrList islands;
    P->GetIslands(islands);
    EXPECT_EQ(Features(islands), std::vector<CMfgFeature*>{I});
    int relation = 0;
    ASSERT_TRUE(I->GetParentRelation(P, relation));
    EXPECT_EQ(relation, 2);
    ASSERT_TRUE(B->GetParentRelation(H, relation));
    EXPECT_EQ(relation, 1);
    CMfgPtrList children;
    H->GetChildFeatures(children);
    EXPECT_EQ(Features(children), std::vector<CMfgFeature*>{B});
    CMfgPtrList none;
    P->GetChildFeatures(none);
    EXPECT_EQ(none.GetCount(), 0);
    // Category-4 islands are not owned by their pocket: each object is deleted once here.
    for (CMfgFeature* f : {static_cast<CMfgFeature*>(P), I, H, B}) delete f;
}

// A whole-body run hands out one feature chain per recognizer chain: a host and then what it
// holds; a feature that only has a parent comes in through it, and a chain none of whose members
// was mapped still gives an (empty) chain.
TEST(GMMapperRelations, WholeBodyChainsListHostsBeforeTheirChildren) {
    GMFeatureChain first, second, unmapped;
    GenerMillFeature* host = Member(0, {1});
    GenerMillFeature* boss = Member(1, {2});
    GenerMillFeature* pocket = Member(2, {3});
    host->m_children.Add(boss);
    first.m_features.Add(boss);  // listed before its host: still comes after it
    first.m_features.Add(host);
    second.m_features.Add(pocket);
    unmapped.m_features.Add(Member(9, {4}));
    AQVList<GMFeatureChain*> chains;
    chains.Add(&first);
    chains.Add(&second);
    chains.Add(&unmapped);
    CMfgGenericMillingFeatureMapper mapper;
    mapper.CreateFeatures(chains, 0);
    EXPECT_EQ(mapper.GetResults().GetCount(), 0);  // objects of a whole-body run go into chains only
    mapper.LinkChildFeatures(chains);
    mapper.CreateFeatureChains(chains);
    const std::vector<CMfgFeature*> results = Features(mapper.GetResults());
    ASSERT_EQ(results.size(), 3u);
    std::vector<std::vector<CMfgFeature*>> members;
    for (CMfgFeature* r : results) {
        auto* chain = dynamic_cast<CMfgFeatureChain*>(r);
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->GetType(), 47);
        EXPECT_EQ(chain->GetCategory(), 4);
        CMfgPtrList list;
        chain->GetFeatures(list);
        members.push_back(Features(list));
    }
    EXPECT_EQ(members[0], (std::vector<CMfgFeature*>{mapper.FindMapped(host), mapper.FindMapped(boss)}));
    EXPECT_EQ(members[1], std::vector<CMfgFeature*>{mapper.FindMapped(pocket)});
    EXPECT_TRUE(members[2].empty());
    for (CMfgFeature* r : results) delete r;
}

class GMMapperRun : public ::testing::TestWithParam<bool> {};

TEST_P(GMMapperRun, TheWholeBodyRunOnThePlateHandsOutOneChainOfGenericFeatures) {
    const gmtest::PlatePart part = gmtest::MakePlatePart(GetParam());
    ASSERT_NE(part.body, 0);
    MapperRun run(part.body);
    ProgressRecorder progress;
    EXPECT_EQ(run.Map(), 1);
    EXPECT_EQ(g_events, (std::vector<int>{50, 51}));
    const std::vector<CMfgFeature*> listed = Features(run.features);
    ASSERT_EQ(listed.size(), 1u);
    auto* chain = dynamic_cast<CMfgFeatureChain*>(listed[0]);
    ASSERT_NE(chain, nullptr);
    CMfgPtrList list;
    chain->GetFeatures(list);
    std::vector<int> types;
    for (CMfgFeature* f : Features(list)) {
        types.push_back(f->GetType());
        EXPECT_EQ(f->GetCategory(), 4);
    }
    // The top face holding the boss and the pockets (unclassified), the boss, the blind pocket,
    // the through pocket and the slot (unclassified).
    EXPECT_EQ(types, (std::vector<int>{49, 48, 50, 51, 49}));
    AQVList<int> boss;
    Features(list)[1]->GetFaces(boss);
    EXPECT_TRUE(boss.Find(part.bossTop));
    EXPECT_EQ(boss.GetCount(), 5);
}

// Faces of the features found before the run are left out of it.
TEST_P(GMMapperRun, TheFacesOfEarlierFeaturesAreLeftOut) {
    const gmtest::PlatePart part = gmtest::MakePlatePart(GetParam());
    ASSERT_NE(part.body, 0);
    MapperRun run(part.body);
    CMfgGenericPocketFeature earlier;
    earlier.SetCategory(2);
    AQVList<int> taken;
    for (int f : part.blindWalls) taken.Add(f);
    taken.Add(part.blindFloor);
    earlier.SetCSFs(taken);
    CMfgPtrList before;
    before.AddTail(&earlier);
    run.mapper.AddInputFeatures(before);
    ASSERT_EQ(run.Map(), 1);
    for (CMfgFeature* chain : Features(run.features)) {
        AQVList<int> faces;
        chain->GetFaces(faces);
        for (int i = 0; i < taken.GetCount(); ++i) EXPECT_FALSE(faces.Find(taken[i])) << taken[i];
        EXPECT_TRUE(faces.Find(part.throughWalls[0]));
    }
}

// The start event always has its end event, also when nothing is found; an answer of 0 to the
// start ends the run with nothing.
TEST_P(GMMapperRun, EveryStartEventHasItsEndEventUnlessTheStartIsRefused) {
    const int box = gmtest::ShapeToBody(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), GetParam());
    const gmtest::PlatePart part = gmtest::MakePlatePart(GetParam());
    ASSERT_NE(box, 0);
    struct Case {
        const char* what;
        int body, stopAt, result;
        std::vector<int> events;
        int listed;
    } cases[] = {
        {"nothing to find", box, -1, 0, {50, 51}, 0},
        {"start refused", part.body, 50, 0, {50}, 0},
        {"features found", part.body, -1, 1, {50, 51}, 1},
    };
    for (const Case& c : cases) {
        MapperRun run(c.body);
        ProgressRecorder progress(c.stopAt);
        EXPECT_EQ(run.Map(), c.result) << c.what;
        EXPECT_EQ(g_events, c.events) << c.what;
        EXPECT_EQ(run.features.GetCount(), c.listed) << c.what;
    }
    MapperRun none(0);
    CMfgPtrList list;
    int out = 5;
    int zero = 0;
    EXPECT_EQ(none.mapper.Map(&zero, list, &out, &none.context), 0);
    EXPECT_EQ(out, 5);  // a null body leaves the out body alone
}

// A sheet body has nothing to mill: neither run looks at it (its open edges have no faces across,
// which the kernel layer would report as failures).
TEST_P(GMMapperRun, ASheetBodyIsNotRecognized) {
    const int sheet = gmtest::ShapeToBody(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 10, 0, 20).Shape(), GetParam());
    ASSERT_NE(sheet, 0);
    mdltest::FailureRecorder failures;
    MapperRun run(sheet);
    ProgressRecorder progress;
    EXPECT_EQ(run.Map(), 0);
    CMfgPtrList local;
    EXPECT_EQ(run.MapLocal(gmtest::AllFaces(sheet), local), 0);
    EXPECT_EQ(run.features.GetCount() + local.GetCount(), 0);
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(failures.Texts().empty());
}

// The caller owns what a picked-face run hands out: the mapper keeps no pointer to it, so a second
// run hands out only its own features and removing them later reaches nothing the caller deleted.
TEST_P(GMMapperRun, APickedFaceRunKeepsNothingTheCallerOwns) {
    const gmtest::PlatePart part = gmtest::MakePlatePart(GetParam());
    ASSERT_NE(part.body, 0);
    MapperRun run(part.body);
    CMfgPtrList first;
    ASSERT_EQ(run.MapLocal(gmtest::AllFaces(part.body), first), 1);
    const int count = first.GetCount();
    EXPECT_GT(count, 1);
    for (CMfgFeature* f : Features(first)) EXPECT_EQ(f->GetType() == 47, false);  // no chains
    EXPECT_EQ(run.mapper.GetResults().GetCount(), 0);
    DeleteFeatures(first);

    CMfgPtrList second;
    ASSERT_EQ(run.MapLocal(gmtest::AllFaces(part.body), second), 1);
    EXPECT_EQ(second.GetCount(), count);
    CMfgGenericSlotFeature other;
    other.SetCategory(2);
    second.AddTail(&other);
    run.mapper.RemoveGenericFeatures(second);
    EXPECT_EQ(Features(second), std::vector<CMfgFeature*>{&other});
    second.RemoveAll();

    // Picks all owned by earlier features leave nothing to run on.
    CMfgGenericPocketFeature earlier;
    earlier.SetCategory(1);
    earlier.SetCSFs(gmtest::AllFaces(part.body));
    CMfgPtrList before;
    before.AddTail(&earlier);
    run.mapper.AddInputFeatures(before);
    CMfgPtrList third;
    AQVList<int> picks = gmtest::AllFaces(part.body);
    int out = 0;
    EXPECT_EQ(run.mapper.MapLocal(picks, &run.body, third, &out, &run.context), 0);
    EXPECT_EQ(picks.GetCount(), 0);
    EXPECT_EQ(third.GetCount(), 0);
}

// On picked faces with the set-up axis the shaft's radial pocket becomes a C-axis pocket whose
// axis points from the rotation axis to the pocket.
TEST_P(GMMapperRun, APickedFaceRunWithASetUpAxisMapsTheRadialPocketAsACAxisPocket) {
    const gmtest::ShaftPart shaft = gmtest::MakeShaftPart(GetParam());
    ASSERT_NE(shaft.body, 0);
    MapperRun run(shaft.body);
    run.mapper.SetSetupAxis(QVVector(0, 0, 1), QVPosition(0, 0, 0));
    run.mapper.SetUseDirection(1);
    CMfgPtrList list;
    ASSERT_EQ(run.MapLocal(gmtest::AllFaces(shaft.body), list), 1);
    CMfgCAxisFeature* pocket = nullptr;
    int cAxis = 0;
    for (CMfgFeature* f : Features(list)) {
        auto* c = dynamic_cast<CMfgCAxisFeature*>(f);
        if (!c) continue;
        ++cAxis;
        AQVList<int> faces;
        c->GetCSFs(faces);
        if (faces.Find(shaft.pocketWalls[0])) pocket = c;
    }
    EXPECT_EQ(cAxis, 1);
    ASSERT_NE(pocket, nullptr);
    EXPECT_EQ(pocket->GetCAxisKind(), 2);
    EXPECT_EQ(pocket->GetVolumeType(), 1);
    EXPECT_EQ(pocket->GetEndType(), 1);
    EXPECT_NEAR(pocket->GetMaxDepth(), 4.0, 1e-6);
    double axis[3] = {0, 0, 0};
    pocket->GetDirection(axis);
    EXPECT_GT(axis[0], 0.95);
    EXPECT_NEAR(axis[2], 0.0, 1e-9);
    DeleteFeatures(list);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMMapperRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurfaces" : "Analytic"; });

TEST(GMMapperRegistration, TheProcessesGetTheMapperFromTheRegistry) {
    RegisterGenericMillingMappers();
    CMfgAutomaticProcess process;
    CMfgMapperRequest request{CMfgMapperKind::GenericMilling};
    EXPECT_EQ(CreateRegisteredMapper(request), nullptr);  // no process: no mapper
    request.process = &process;
    CMfgModuleMapper* mapper = CreateRegisteredMapper(request);
    EXPECT_NE(dynamic_cast<CMfgGenericMillingFeatureMapper*>(mapper), nullptr);
    delete mapper;
    RegisterMapperFactory(CMfgMapperKind::GenericMilling, nullptr);
}

}  // namespace
