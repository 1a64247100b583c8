// Pockets grown by the recognizer's run from the bottom faces of the parts: the kinds and face
// lists of the pockets, the progress events of the bottom-face pass, the rebuild of a pocket, and
// the pipeline driver with the blind recognizer registered.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <random>
#include <vector>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/pipeline/McPocketSuppressor.h"

namespace blindtest {
namespace {

std::vector<int> g_events;
int g_stopAt = -1; // the event (500 + index) answered with 0

int RecordEvent(int code, ...) {
    const int first = McPocketEventCode(QVMCPOCKET_FACE_PROCESSED);
    if (code < first || code > McPocketEventCode(QVMCPOCKET_END_VIRTUAL_BLIND_POCKET_RECOGNIZER))
        return 1;
    const int event = code - first + 500;
    g_events.push_back(event);
    if (event == 513) {
        va_list args;
        va_start(args, code);
        const int* count = static_cast<int*>(va_arg(args, void*));
        va_end(args);
        g_events.push_back(count ? *count : -1);
    }
    return event == g_stopAt ? 0 : 1;
}

class PocketGrowthTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        g_events.clear();
        g_stopAt = -1;
        aqv_register_notifications(RecordEvent, nullptr);
    }
    void TearDown() override {
        aqv_register_notifications(nullptr, nullptr);
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        BlindTest::TearDown();
    }
    AQVList<QVMcPocketFeature*> features;
};

struct Expected {
    int kind, walls, sides, rim, corners;
    bool blends;
    double floorZ; // the floor of a pocket, the top of an island
    int far = 1;   // faces of the sixth list
};

// Phase two's pocket on the block's top, whose inner loop is the pocket's rim: no walls, the
// block's four sides as side faces and no face above.
const Expected kTopPocket = {1, 0, 4, 4, 4, false, 10, 0};

struct RunCase {
    const char* name;
    Shape shape;
    std::vector<Expected> pockets;
};

// One run over all faces of each part: the pockets in the order they were grown, with their kind,
// wall, side and rim faces, corner edges, blends, floor and the machining axis -z.
TEST_F(PocketGrowthTest, RunGrowsThePocketsOfTheParts) {
    const RunCase cases[] = {
        {"sharp", Shape::Sharp, {{1, 4, 0, 4, 4, false, 5}, kTopPocket}},
        {"floor fillets", Shape::FloorFillets, {{1, 8, 0, 8, 8, true, 5}, kTopPocket}},
        {"corner radii", Shape::CornerRadii, {{1, 8, 0, 8, 8, true, 5}, kTopPocket}},
        // The island behind the floor's inner loop first, then the pocket around it.
        {"boss", Shape::Boss, {{4, 4, 0, 4, 4, false, 8}, {1, 4, 0, 4, 4, false, 5}, kTopPocket}},
        // The top is the open pocket's support face: phase two tries it and gets its notched
        // outline, seven sides.
        {"open", Shape::Open, {{1, 3, 1, 4, 4, false, 5}, {1, 0, 7, 8, 8, false, 10, 0}}},
        {"stepped", Shape::Stepped, {{1, 4, 0, 4, 4, false, 5}, {1, 4, 0, 4, 4, false, 2}, kTopPocket}},
    };
    for (const RunCase& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface copy" : ""));
            Reset();
            const Part part = MakePart(c.shape, nurbs);
            AQVList<int> faces = Ints(part.faces);
            AQVList<QVMcPocketFeature*> grown;
            McBlindPocketRecognizer recognizer;
            EXPECT_EQ(recognizer.Recognize(&faces, &grown), 1);
            features.AddAll(grown);
            ASSERT_EQ(static_cast<std::size_t>(grown.GetCount()), c.pockets.size());
            for (std::size_t i = 0; i < c.pockets.size(); ++i) {
                const Expected& e = c.pockets[i];
                QVMcPocketFeature* p = grown[static_cast<int>(i)];
                EXPECT_EQ(p->GetKind(), e.kind);
                EXPECT_EQ(p->GetFaceList1().GetCount(), e.walls);
                EXPECT_EQ(p->GetFaceList3().GetCount(), e.sides);
                EXPECT_EQ(p->GetFaceList9().GetCount(), e.rim);
                EXPECT_EQ(p->GetCornerEdges().GetCount(), e.corners);
                EXPECT_EQ(p->GetCflFeatures().GetCount() > 0, e.blends);
                ASSERT_EQ(p->GetFaceList4().GetCount(), 1);
                EXPECT_NEAR(QVFace(p->GetFaceList4()[0]).GetBox().low().z(), e.floorZ, 1e-6);
                EXPECT_EQ(p->GetFaceList6().GetCount(), e.far);
                EXPECT_NEAR(p->GetAxis().z(), -1.0, 1e-9);
                // Every rim face is a wall or a side face.
                for (int k = 0; k < p->GetFaceList9().GetCount(); ++k) {
                    const int f = p->GetFaceList9()[k];
                    EXPECT_TRUE(p->GetFaceList1().Find(f) || p->GetFaceList3().Find(f));
                }
            }
        }
    }
}

// The round pocket's wall is a hole's: no pocket; with the hole check on and no hole diameter it
// is one pocket with its one wall as the rim. Phase two adds the wall-less pocket of the top.
TEST_F(PocketGrowthTest, RoundPocketIsLeftToTheHolesUnlessTheHoleCheckSkipsIt) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        for (int check : {0, 1}) {
            Reset();
            const Part part = MakePart(Shape::Round, nurbs);
            const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
            AQVList<int> faces = Ints(part.faces);
            McPocketRecognitionSettings settings;
            settings.SetHoleCheck(check);
            McBlindPocketRecognizer recognizer(settings);
            AQVList<QVMcPocketFeature*> grown;
            recognizer.Recognize(&faces, &grown);
            features.AddAll(grown);
            ASSERT_EQ(grown.GetCount(), check + 1);
            EXPECT_EQ(grown[check]->GetFaceList1().GetCount(), 0);
            if (check) {
                EXPECT_EQ(grown[0]->GetKind(), 1);
                EXPECT_EQ(grown[0]->GetFaceList1().GetCount(), 1);
                EXPECT_EQ(Items(grown[0]->GetFaceList9()), Items(grown[0]->GetFaceList1()));
                EXPECT_EQ(Items(grown[0]->GetFaceList4()), (std::vector<int>{floor}));
            }
        }
    }
}

// The pass announces its records (with their number), each record, the three builders' faces and
// the pocket made; the blend records' pass follows, empty. An answer 0 stops where it is given.
TEST_F(PocketGrowthTest, BottomFacePassSendsItsEventsAndStopsOnRequest) {
    struct Case {
        const char* name;
        int stopAt;
        std::vector<int> events;
        int pockets;
    };
    // Phase two follows: its six faces announced one by one, the top tried by the outer-loop
    // builder.
    const std::vector<int> two = {515, 516, 516, 516, 500, 516, 516, 516};
    auto with = [&](std::vector<int> events) {
        events.insert(events.end(), two.begin(), two.end());
        return events;
    };
    const Case cases[] = {
        {"all", -1, with({513, 1, 514, 500, 500, 500, 501, 513, 0}), 2},
        {"no faces to process", 513, with({513, 1, 513, 0}), 1},
        {"record refused", 514, with({513, 1, 514, 513, 0}), 1},
        // Each builder refuses the face: no pocket.
        {"face refused", 500, with({513, 1, 514, 500, 500, 500, 513, 0}), 0},
        // The pocket stays when the application stops after it.
        {"stop after the pocket", 501, with({513, 1, 514, 500, 500, 500, 501, 513, 0}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const Part part = MakePart(Shape::Sharp, false);
        AQVList<int> faces = Ints(part.faces);
        g_events.clear();
        g_stopAt = c.stopAt;
        McBlindPocketRecognizer recognizer;
        AQVList<QVMcPocketFeature*> grown;
        recognizer.Recognize(&faces, &grown);
        features.AddAll(grown);
        EXPECT_EQ(g_events, c.events);
        EXPECT_EQ(grown.GetCount(), c.pockets);
        EXPECT_EQ(recognizer.m_phaseOneFaces.GetCount(), 0);
    }
    // Phase one over no records still announces the empty pass of the blend bottom faces.
    g_events.clear();
    g_stopAt = -1;
    McBlindPocketRecognizer recognizer;
    AQVList<McPocketBottomFace*> none;
    AQVList<int> isolated;
    recognizer.RunPhaseOne(none, features, isolated);
    EXPECT_EQ(g_events, (std::vector<int>{513, 0}));
}

// A grown pocket is rebuilt in place from its floor: the same lists; a floor that bounds nothing
// any more gives 0 and leaves the feature.
TEST_F(PocketGrowthTest, RebuildRefillsThePocketFromItsFloor) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakePart(Shape::FloorFillets, nurbs);
        AQVList<int> faces = Ints(part.faces);
        McBlindPocketRecognizer recognizer;
        AQVList<QVMcPocketFeature*> grown;
        recognizer.Recognize(&faces, &grown);
        features.AddAll(grown);
        // The pocket and phase two's pocket of the top.
        ASSERT_EQ(grown.GetCount(), 2);
        QVMcPocketFeature* p = grown[0];
        const std::vector<int> walls = Items(p->GetFaceList1());
        const std::vector<int> rim = Items(p->GetFaceList9());
        const std::vector<int> floors = Items(p->GetFaceList4());
        McBlindPocketRecognizer rebuilder{McPocketRecognitionSettings()};
        EXPECT_EQ(rebuilder.RebuildPocketFeature(p), 1);
        EXPECT_EQ(Items(p->GetFaceList1()), walls);
        EXPECT_EQ(Items(p->GetFaceList9()), rim);
        EXPECT_EQ(Items(p->GetFaceList4()), floors);
        EXPECT_EQ(p->GetKind(), 1);

        // The block's top as a floor: no walls, no far faces.
        QVMcPocketFeature bare;
        bare.SetKind(1);
        bare.GetFaceList4().Add(PlanarFace(part, kUp, QVPosition(1, 1, 10)));
        EXPECT_EQ(rebuilder.RebuildPocketFeature(&bare), 0);
        EXPECT_EQ(bare.GetFaceList1().GetCount(), 0);
    }
}

// The pipeline driver with the blind recognizer registered: its events in order and the one
// cluster holding the pocket.
TEST_F(PocketGrowthTest, PipelineRunsTheBlindRecognizerIntoOneCluster) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        ResetMcPocketPipelineState();
        aqv_register_notifications(RecordEvent, nullptr);
        aqv_mcpocket_initialize();
        RegisterMcBlindPocketRecognizer();
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        McPocketRecognitionSettings settings;
        settings.SetRecognizeThroughPockets(0);
        AQVList<QVMcPocketCluster*> clusters;
        g_events.clear();
        const QVOutcome status = aqv_mcpocket_recognize_body(part.body, clusters, &settings);
        EXPECT_EQ(status.GetCode(), 0);
        // Phase two announces its six faces and tries the top, which gives the wall-less pocket of
        // the top; both pockets lie along -z and share the cluster.
        EXPECT_EQ(g_events, (std::vector<int>{512, 513, 1, 514, 500, 500, 500, 501, 513, 0, 515, 516, 516, 516, 500,
                                              516, 516, 516, 517, 502, 518, 521}));
        ASSERT_EQ(clusters.GetCount(), 1);
        ASSERT_EQ(clusters[0]->GetPockets().GetCount(), 2);
        QVMcPocketFeature* p = clusters[0]->GetPockets()[0];
        EXPECT_EQ(p->GetKind(), 1);
        EXPECT_EQ(Items(p->GetFaceList4()), (std::vector<int>{floor}));
        EXPECT_EQ(p->GetFaceList1().GetCount(), 4);
        aqv_mcpocket_delete_clusters(clusters);
        UnregisterMcBlindPocketRecognizer();
        aqv_mcpocket_terminate(part.body);
        ResetMcPocketPipelineState();
    }
}

// The stepped pocket through the pipeline and then the suppressor pass with the blind rebuild:
// the outer pocket is filled, the inner one is rebuilt from its floor and filled too, leaving the
// plain block.
TEST_F(PocketGrowthTest, SuppressorRebuildsTheInnerPocketWithTheBlindRebuild) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        ResetMcPocketPipelineState();
        aqv_mcpocket_initialize();
        RegisterMcBlindPocketRecognizer();
        const Part part = MakePart(Shape::Stepped, nurbs);
        McPocketRecognitionSettings settings;
        settings.SetRecognizeThroughPockets(0);
        AQVList<QVMcPocketCluster*> clusters;
        ASSERT_EQ(aqv_mcpocket_recognize_body(part.body, clusters, &settings).GetCode(), 0);
        int pockets = 0;
        for (int i = 0; i < clusters.GetCount(); ++i)
            pockets += clusters[i]->GetPockets().GetCount();
        // The two pockets and phase two's wall-less pocket of the top.
        EXPECT_EQ(pockets, 3);
        // The same rebuild as registered, counting its answers.
        std::vector<int> answers;
        RegisterMcPocketFeatureRebuild([&answers](QVMcPocketFeature* p) {
            McBlindPocketRecognizer recognizer{McPocketRecognitionSettings()};
            answers.push_back(recognizer.RebuildPocketFeature(p));
            return answers.back();
        });
        int body = part.body;
        EXPECT_EQ(aqv_mcpocket_suppress_blind_pockets(&body, clusters).GetCode(), 0);
        EXPECT_EQ(answers, std::vector<int>{1});
        double volume = -1.0;
        ASSERT_TRUE(QVBody(body).GetVolume(volume));
        EXPECT_NEAR(volume, 4000.0, 1e-3);
        aqv_mcpocket_delete_clusters(clusters);
        UnregisterMcBlindPocketRecognizer();
        aqv_mcpocket_terminate(body);
        ResetMcPocketPipelineState();
    }
}

// The order of two holed floors (the round-boss pocket's top and floor, scaled as in metres): their
// areas, those of sheets inside their outer loops, are asked only by the rules that weigh areas, and
// the answer is the one of the same records with their areas known beforehand.
TEST_F(PocketGrowthTest, BottomFaceOrderAsksAreasOnlyForAreaRules) {
    const AQVList<int> none;
    struct Case {
        const char* name;
        void (*tweak)(McPocketBottomFace&);
        int answer; // of (tweaked top, plain floor)
        bool asked;
    };
    const Case cases[] = {
        {"direction index decides first", [](McPocketBottomFace& r) { r.Rank1 = 2; }, -1, false},
        {"wall axes decide first", [](McPocketBottomFace& r) { r.Value7 = 0; }, -1, false},
        {"larger with the looser fillet flag", [](McPocketBottomFace& r) { r.Value6 = 2; }, 1, true},
        {"smaller fillet flag: later rules",
         [](McPocketBottomFace& r) {
             r.Value6 = 0;
             r.Value1 = 3;
         },
         -1, true},
        {"blended wall over a lower rank",
         [](McPocketBottomFace& r) {
             r.Value4 = 1;
             r.Marker = 2;
             r.Rank2 = 2;
         },
         1, true},
    };
    for (const bool nurbs : {false, true}) {
        const Part part = MakeRoundBossPocket(nurbs, 1e-3);
        const int top = PlanarFace(part, kUp, QVPosition(1e-3, 1e-3, 1e-2));
        const int floor = PlanarFace(part, kUp, QVPosition(6e-3, 6e-3, 5e-3));
        ASSERT_NE(top, 0);
        ASSERT_NE(floor, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? " (B-surfaces)" : ""));
            McPocketBottomFace a(top, 4, 0, 0, 0, 0, 1, none, 1, 0, 1);
            McPocketBottomFace b(floor, 4, 0, 0, 0, 0, 1, none, 1, 0, 1);
            a.Marker = b.Marker = 1;
            c.tweak(a);
            McPocketBottomFace knownA(a);
            McPocketBottomFace knownB(b);
            EXPECT_EQ(CompareBottomFacesForPhaseOne(&a, &b), c.answer);
            EXPECT_EQ(a.SheetTried, c.asked);
            EXPECT_EQ(b.SheetTried, c.asked);
            knownA.Area = McPocketBottomFace(top, 4, 0, 0, 0, 0, 1, none, 1, 0, 1).GetArea();
            knownB.Area = McPocketBottomFace(floor, 4, 0, 0, 0, 0, 1, none, 1, 0, 1).GetArea();
            EXPECT_NEAR(knownA.Area, 4e-4, 1e-12);
            EXPECT_NEAR(knownB.Area, 1e-4, 1e-12);
            EXPECT_EQ(CompareBottomFacesForPhaseOne(&knownA, &knownB), c.answer);
        }
    }
}

// The order of the bottom faces: each rule decides when the ones before it tie.
TEST_F(PocketGrowthTest, BottomFaceOrder) {
    const Part part = MakePart(Shape::Stepped, false);
    const int upper = PlanarFace(part, kUp, QVPosition(6, 6, 5));
    const int lower = PlanarFace(part, kUp, QVPosition(10, 10, 2));
    ASSERT_NE(upper, 0);
    ASSERT_NE(lower, 0);
    const AQVList<int> none;
    struct Case {
        const char* name;
        void (*tweak)(McPocketBottomFace&);
        int answer; // of (tweaked upper, plain lower)
    };
    const Case cases[] = {
        {"tie: the first", [](McPocketBottomFace&) {}, 1},
        {"excluded from grouping", [](McPocketBottomFace& r) { r.Marker = INT_MAX; }, -1},
        {"larger direction index", [](McPocketBottomFace& r) { r.Rank1 = 2; }, -1},
        {"blended boundary", [](McPocketBottomFace& r) { r.Value3 = 1; }, 1},
        {"wall axes not valid", [](McPocketBottomFace& r) { r.Value7 = 0; }, -1},
        {"blended wall", [](McPocketBottomFace& r) { r.Value4 = 1; }, 1},
        {"fewer walls", [](McPocketBottomFace& r) { r.Value1 = 3; }, -1},
        {"aligned wall", [](McPocketBottomFace& r) { r.Value5 = 1; }, 1},
        {"larger second direction index", [](McPocketBottomFace& r) { r.Rank2 = 2; }, -1},
        {"worse axis rank", [](McPocketBottomFace& r) { r.Marker = 2; }, -1},
    };
    for (const Case& c : cases) {
        McPocketBottomFace a(upper, 4, 0, 0, 0, 0, 1, none, 1, 0, 1);
        McPocketBottomFace b(lower, 4, 0, 0, 0, 0, 1, none, 1, 0, 1);
        a.Marker = b.Marker = 1;
        c.tweak(a);
        EXPECT_EQ(CompareBottomFacesForPhaseOne(&a, &b), c.answer) << c.name;
    }
    // Less obstructed first, before every other rule.
    McPocketBottomFace a(upper, 9, 0, 1, 0, 1, 1, none, 1, 0, 1);
    McPocketBottomFace b(lower, 4, 0, 0, 0, 0, 1, none, 1, 0, 1);
    g_bottomFaceBlocked.SetAt(upper, 1);
    g_bottomFaceBlocked.SetAt(lower, 0);
    EXPECT_EQ(CompareBottomFacesForPhaseOne(&a, &b), -1);
    EXPECT_EQ(CompareBottomFacesForPhaseOne(&b, &a), 1);
    EXPECT_EQ(CompareBottomFacesForPhaseOne(&a, nullptr), 0);
}

// The phase-one order as the list's quicksort gave it with the comparison in its first form: the
// obstruction answers looked up at every comparison, and the adjacency and both outer loops asked
// whenever the rules before the adjacency rule tie.
int ReferencePhaseOneOrder(McPocketBottomFace* a, McPocketBottomFace* b) {
    if (!a || !b)
        return 0;
    int nearA = 0;
    int nearB = 0;
    if (g_bottomFaceBlocked.Lookup(a->Face.GetTag(), nearA) && g_bottomFaceBlocked.Lookup(b->Face.GetTag(), nearB)) {
        if (nearA == 0 && nearB == 1)
            return 1;
        if (nearA == 1 && nearB == 0)
            return -1;
    }
    const int excludedA = a->Marker == INT_MAX ? 1 : 0;
    const int excludedB = b->Marker == INT_MAX ? 1 : 0;
    if (excludedA != excludedB)
        return excludedA ? -1 : 1;
    if (a->Rank1 != b->Rank1)
        return a->Rank1 < b->Rank1 ? 1 : -1;
    if (a->Value3 != b->Value3)
        return a->Value3 > b->Value3 ? 1 : -1;
    if (a->Value7 != b->Value7)
        return a->Value7 > b->Value7 ? 1 : -1;
    auto adjacent = [&] { return McPocketRunCache::GetSharedEdges(a->Face, b->Face).num_entry() > 0 ? 1 : 0; };
    auto outerSize = [](const QVFace& face) {
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
        return outer.num_entry();
    };
    if (a->Value4 > b->Value4 && b->Marker < a->Marker && b->Rank2 < a->Rank2 && a->GetArea() < b->GetArea() - 1e-8 &&
        adjacent())
        return -1;
    if (a->Value4 != b->Value4)
        return a->Value4 > b->Value4 ? 1 : -1;
    if (a->Value4 == 0 && b->Value4 == 0) {
        if (b->Value6 < a->Value6 && a->GetArea() > b->GetArea() + 1e-8)
            return 1;
        if (a->Value6 < b->Value6 && a->GetArea() < b->GetArea() - 1e-8)
            return -1;
    }
    if (adjacent()) {
        const int na = outerSize(a->Face);
        const int nb = outerSize(b->Face);
        if (a->Rank2 < b->Rank2 && a->Marker < b->Marker && nb < na)
            return 1;
        if (b->Rank2 < a->Rank2 && b->Marker < a->Marker && na < nb)
            return -1;
    }
    if (a->Value1 != b->Value1)
        return a->Value1 > b->Value1 ? 1 : -1;
    if (a->Value5 != b->Value5)
        return a->Value5 > b->Value5 ? 1 : -1;
    if (a->Rank2 != b->Rank2)
        return a->Rank2 < b->Rank2 ? 1 : -1;
    if (a->Marker != b->Marker)
        return a->Marker < b->Marker ? 1 : -1;
    return 1;
}

// The phase-one sort against the list's quicksort with the reference comparison, on tables of
// records over every face of a part (each face in several records, so alike records abound), the
// values drawn from small ranges so that every rule decides some pairs (obstruction answers,
// exclusions, area rules on holed faces, the adjacency rule) and many records tie: the same order,
// and the same areas asked (a holed face's area makes a sheet).
TEST_F(PocketGrowthTest, PhaseOneSortKeepsTheQuicksortsOrder) {
    struct Case {
        const char* name;
        int count;
        int spread; // 0: every record alike but for its face; else the values vary
        bool blocked;
    };
    const Case cases[] = {
        {"alike records", 150, 0, false},
        {"alike records, some obstructed", 150, 0, true},
        {"mixed values", 120, 1, false},
        {"mixed values, some obstructed", 160, 1, true},
    };
    const AQVList<int> none;
    for (const bool boss : {false, true}) {
        const Part part = boss ? MakeRoundBossPocket(false, 1e-3) : MakePart(Shape::Stepped, false);
        ASSERT_FALSE(part.faces.empty());
        for (const Case& c : cases) {
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE(testing::Message() << c.name << " seed " << seed << (boss ? " (round boss)" : ""));
                std::mt19937 rng(seed);
                auto draw = [&](int n) { return c.spread ? static_cast<int>(rng() % static_cast<unsigned>(n)) : 0; };
                g_bottomFaceBlocked.RemoveAll();
                if (c.blocked)
                    for (std::size_t f = 0; f < part.faces.size(); f += 2)
                        g_bottomFaceBlocked.SetAt(part.faces[f], static_cast<int>(rng() % 2));
                std::vector<McPocketBottomFace> table;
                for (int i = 0; i < c.count; ++i) {
                    const int face = part.faces[static_cast<std::size_t>(rng() % part.faces.size())];
                    McPocketBottomFace r(face, 3 + draw(2), 0, draw(2), draw(2), draw(2), 1 - draw(2), none, draw(3),
                                         0, 1 + draw(2));
                    r.Rank2 = 1 + draw(3);
                    r.Marker = draw(12) == 11 ? INT_MAX : 1 + draw(3);
                    table.push_back(r);
                }
                std::vector<McPocketBottomFace> expectedTable = table;
                AQVList<McPocketBottomFace*> expected;
                AQVList<McPocketBottomFace*> got;
                for (int i = 0; i < c.count; ++i) {
                    expected.Add(&expectedTable[static_cast<std::size_t>(i)]);
                    got.Add(&table[static_cast<std::size_t>(i)]);
                }
                expected.Sort(ReferencePhaseOneOrder);
                SortBottomFacesForPhaseOne(got);
                ASSERT_EQ(got.GetCount(), c.count);
                for (int i = 0; i < c.count; ++i) {
                    EXPECT_EQ(got[i] - table.data(), expected[i] - expectedTable.data()) << "position " << i;
                    EXPECT_EQ(table[static_cast<std::size_t>(i)].SheetTried,
                              expectedTable[static_cast<std::size_t>(i)].SheetTried)
                        << "record " << i;
                    EXPECT_EQ(table[static_cast<std::size_t>(i)].Area, expectedTable[static_cast<std::size_t>(i)].Area)
                        << "record " << i;
                }
            }
        }
    }
    g_bottomFaceBlocked.RemoveAll();
}

} // namespace
} // namespace blindtest
