// Undercut through slots of the completion step: the T-slot's kind-2 pocket along its axis with
// its end faces, start point, completion mark and profile sheet; the faces that are no slot floor;
// the tee groove's kind-9 pocket with its mark; the profile flag that the blend-bounded pass clears;
// and a run over every blind fixture that reports nothing on standard error.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketCompletionMarks.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

class ThroughSlotsTest : public BlindTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        McPocketCompletionMarks::Clear();
        g_mergedPocketIds.RemoveAll();
    }
    void TearDown() override {
        DeleteFeatures();
        McPocketCompletionMarks::Clear();
        g_mergedPocketIds.RemoveAll();
        BlindTest::TearDown();
    }
    void DeleteFeatures() {
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        features.RemoveAll();
    }
    AQVList<QVMcPocketFeature*> features;
};

std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

struct TeeSlot {
    int floor, wallLeft, wallRight, underLeft, underRight, neckLeft, neckRight, topLeft, front, back;
};

TeeSlot FindTeeSlot(const Part& part) {
    TeeSlot f{};
    f.floor = PlanarFace(part, kUp, QVPosition(10, 10, 2));
    f.wallLeft = PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 4));
    f.wallRight = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, 4));
    f.underLeft = PlanarFace(part, kDown, QVPosition(6, 10, 6));
    f.underRight = PlanarFace(part, kDown, QVPosition(14, 10, 6));
    f.neckLeft = PlanarFace(part, QVVector(1, 0, 0), QVPosition(8, 10, 8));
    f.neckRight = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(12, 10, 8));
    f.topLeft = PlanarFace(part, kUp, QVPosition(6, 10, 10));
    f.front = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 20, 4));
    f.back = PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 0, 4));
    return f;
}

// The T-slot's floor gives one kind-2 pocket along y: the floor, the wide walls and the undercut
// sides as slot faces, the neck walls as top faces, the faces in chain order from a neck wall with
// the six edges between them, the block sides as front and back end, the start point in the middle
// of the floor's front edge, the completion mark, and a profile sheet across the slot whose edges
// map to the slot faces but one.
TEST_P(ThroughSlotsTest, TeeSlotBecomesOneKindTwoPocketAlongTheSlot) {
    const Part part = MakeTeeSlot(GetParam());
    const TeeSlot f = FindTeeSlot(part);
    ASSERT_TRUE(f.floor && f.wallLeft && f.wallRight && f.underLeft && f.underRight && f.neckLeft &&
                f.neckRight && f.front && f.back);
    McBlindPocketRecognizer recognizer;
    EXPECT_EQ(recognizer.RecognizeThroughSlots(Ints({f.floor}), features), 1);
    ASSERT_EQ(features.GetCount(), 1);
    QVMcPocketFeature* p = features[0];
    EXPECT_EQ(p->GetKind(), 2);
    const std::vector<int> slot = Sorted({f.floor, f.wallLeft, f.wallRight, f.underLeft, f.underRight});
    EXPECT_EQ(Sorted(Items(p->GetFaceList1())), slot);
    EXPECT_EQ(Sorted(Items(p->GetFaceList3())), Sorted({f.neckLeft, f.neckRight}));
    EXPECT_EQ(Items(p->GetFaceList5()), (std::vector<int>{f.front}));
    EXPECT_EQ(Items(p->GetFaceList6()), (std::vector<int>{f.back}));
    const QVVector axis = p->GetAxis();
    EXPECT_NEAR(axis.y(), 1.0, 1e-9);
    const QVVector start = p->GetReferencePoint();
    EXPECT_LT((QVPosition(start.x(), start.y(), start.z()) - QVPosition(10, 20, 2)).len(), 1e-6);

    // The chain runs from one neck wall over one side, the floor and the other side to the other.
    const std::vector<int> chain = Items(p->GetFaceList9());
    ASSERT_EQ(chain.size(), 7u);
    EXPECT_EQ(Sorted({chain.front(), chain.back()}), Sorted({f.neckLeft, f.neckRight}));
    EXPECT_EQ(chain[3], f.floor);
    const std::vector<int> edges = Items(p->GetCornerEdges());
    ASSERT_EQ(edges.size(), 6u);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(GetSharedEdges(QVFace(chain[i]), QVFace(chain[i + 1])).num_entry(), 1) << i;
        const QVUnitVector t = GetEdgeFirstCoEdge(QVEdge(edges[i])).GetMidTangent();
        EXPECT_NEAR(std::fabs(t.y()), 1.0, 1e-9) << i;
    }

    EXPECT_EQ(McPocketCompletionMarks::Get(p->GetId()), 1);
    EXPECT_EQ(McPocketCompletionMarks::Get(p->GetId() + 1), 0);
    McPocketFeatureFaceAttrib* mark = GetMcPocketFeatureFaceAttrib(f.floor);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetFeature(), p);

    // The sheet lies across the slot at its start; every edge but one lies on a slot face.
    ASSERT_NE(p->GetSheetBodyTag(), 0);
    const QVFace sheetFace = QVBody(p->GetSheetBodyTag()).GetFirstFace();
    ASSERT_FALSE(sheetFace.IsNull());
    const QVBox box = sheetFace.GetBox();
    EXPECT_NEAR(box.y_range().low(), 20.0, 1e-6);
    EXPECT_NEAR(box.y_range().high(), 20.0, 1e-6);
    QVTagList sheetEdges;
    GetFaceEdges(sheetFace, sheetEdges);
    AQVOrderedMap<int, int>& map = p->GetEdgeFaceMap();
    EXPECT_EQ(map.GetCount(), sheetEdges.num_entry());
    std::vector<int> mapped;
    for (int i = 0; i < sheetEdges.num_entry(); ++i) {
        int face = -1;
        ASSERT_TRUE(map.Lookup(sheetEdges[i], face)) << i;
        if (face == 0)
            continue;
        mapped.push_back(face);
        // The edge's middle lies on the face it maps to.
        const QVPosition m = QVEdge(sheetEdges[i]).GetMidPos();
        const QVBox faceBox = QVFace(face).GetBox();
        EXPECT_TRUE(faceBox.x_range().low() - 1e-6 <= m.x() && m.x() <= faceBox.x_range().high() + 1e-6 &&
                    faceBox.z_range().low() - 1e-6 <= m.z() && m.z() <= faceBox.z_range().high() + 1e-6)
            << i;
    }
    EXPECT_EQ(Sorted(mapped), slot);
}

// Faces that are no floor of an undercut slot open at both ends build nothing: the top and a wall
// of the T-slot, the floor of a closed pocket, of a pocket open at one end, of a slot with upright
// walls, of a closed tee groove, and a null face.
TEST_P(ThroughSlotsTest, FacesThatAreNoUndercutSlotFloorBuildNothing) {
    const bool nurbs = GetParam();
    const Part slot = MakeTeeSlot(nurbs);
    const TeeSlot f = FindTeeSlot(slot);
    const Part sharp = MakePart(Shape::Sharp, nurbs);
    const Part open = MakePart(Shape::Open, nurbs);
    const Part leaning = MakeLeaningSideSlot(nurbs);
    const Part groove = MakeTeeGroove(nurbs);
    struct Case {
        const char* name;
        int face;
    } cases[] = {
        {"T-slot top", f.topLeft},
        {"T-slot wall", f.wallLeft},
        {"closed pocket floor", PlanarFace(sharp, kUp, QVPosition(10, 10, 5))},
        {"floor open at one end", PlanarFace(open, kUp, QVPosition(10, 10, 5))},
        {"slot with upright walls", PlanarFace(leaning, kUp, QVPosition(10, 10, 2))},
        {"closed tee groove floor", PlanarFace(groove, kUp, QVPosition(10, 10, 2))},
        {"null face", 0},
    };
    McBlindPocketRecognizer recognizer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) != "null face") {
            ASSERT_NE(c.face, 0);
        }
        EXPECT_EQ(recognizer.RecognizeThroughSlots(Ints({c.face}), features), 0);
        EXPECT_EQ(features.GetCount(), 0);
    }
    EXPECT_EQ(McPocketCompletionMarks::GetCount(), 0);
}

// The whole run gives the T-slot its slot pocket in the completion step, only with the switch on.
TEST_P(ThroughSlotsTest, CompletionStepAddsTheSlotPocketWithTheSwitchOn) {
    const Part part = MakeTeeSlot(GetParam());
    const TeeSlot f = FindTeeSlot(part);
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        McPocketRecognitionSettings settings;
        settings.SetRecognizeThroughSlots(on);
        McBlindPocketRecognizer recognizer(settings);
        AQVList<int> faces = Ints(part.faces);
        recognizer.Recognize(&faces, &features);
        std::vector<QVMcPocketFeature*> slots;
        for (int i = 0; i < features.GetCount(); ++i)
            if (features[i]->GetKind() == 2)
                slots.push_back(features[i]);
        ASSERT_EQ(slots.size(), static_cast<std::size_t>(on));
        if (on) {
            EXPECT_TRUE(slots[0]->GetFaceList1().Find(f.floor));
            EXPECT_EQ(McPocketCompletionMarks::Get(slots[0]->GetId()), 1);
        }
        for (int i = 0; i < features.GetCount(); ++i) {
            if (features[i]->GetKind() != 2) {
                EXPECT_EQ(McPocketCompletionMarks::Get(features[i]->GetId()), 0);
            }
        }
        DeleteFeatures();
    }
}

// A kind-4 pocket that the pair step may merge.
QVMcPocketFeature* LoopPocket(const std::vector<int>& walls, int seed) {
    auto* p = new QVMcPocketFeature;
    p->SetKind(4);
    p->SetFaceList1(Ints(walls));
    p->SetFaceList6(Ints({seed}));
    AttachMcPocketFeatureFaceAttribs(p);
    return p;
}

// The tee groove round a post, seen from the top and from the cap's underside, merges into one
// kind-9 pocket marked complete, holding the faces of the groove, its second axis the normal of the smaller ring face (the cap's
// underside); the next run starts with no merged pair numbers.
TEST_P(ThroughSlotsTest, TeeGroovePairBecomesOneMarkedKindNinePocket) {
    ResetMcPocketPipelineState();
    aqv_mcpocket_initialize();
    const Part part = MakeTeeGrooveAroundPost(GetParam());
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const int underside = PlanarFace(part, kDown, QVPosition(8, 8, 6));
    ASSERT_TRUE(top && underside);
    std::vector<int> post;
    for (const QVVector& n : {QVVector(1, 0, 0), QVVector(-1, 0, 0), QVVector(0, 1, 0), QVVector(0, -1, 0)}) {
        const double x = n.x() > 0 ? 11 : n.x() < 0 ? 9 : 10;
        const double y = n.y() > 0 ? 11 : n.y() < 0 ? 9 : 10;
        post.push_back(PlanarFace(part, n, QVPosition(x, y, 4)));
        ASSERT_NE(post.back(), 0);
    }
    QVMcPocketFeature* outer = LoopPocket(post, top);
    QVMcPocketFeature* inner = LoopPocket(post, underside);
    McPocketRecognitionSettings settings;
    settings.SetRecognizeTeeGrooves(1);
    McBlindPocketRecognizer recognizer(settings);
    EXPECT_EQ(recognizer.MergeOpposedPocketPair(outer, inner, features), 1);
    delete outer;
    delete inner;
    ASSERT_EQ(features.GetCount(), 1);
    QVMcPocketFeature* groove = features[0];
    EXPECT_EQ(groove->GetKind(), 9);
    // The groove's faces: the cap's underside, the post's sides and the floor the post stands on.
    std::vector<int> grooveFaces = post;
    grooveFaces.push_back(underside);
    grooveFaces.push_back(PlanarFace(part, kUp, QVPosition(4, 4, 2)));
    EXPECT_EQ(Sorted(Items(groove->GetFaceList1())), Sorted(grooveFaces));
    EXPECT_EQ(McPocketCompletionMarks::Get(groove->GetId()), 1);
    EXPECT_EQ(g_mergedPocketIds.Contains(groove->GetId()), 1);
    QVVector second;
    groove->GetSecondDirection(second);
    EXPECT_NEAR(second.z(), -1.0, 1e-9);

    // A new run empties the merged pair numbers; the completion marks stay for the mappers.
    McBlindPocketRecognizer next;
    const Part block = MakeBlock();
    AQVList<int> faces = Ints(block.faces);
    AQVList<QVMcPocketFeature*> none;
    next.Recognize(&faces, &none);
    for (int i = 0; i < none.GetCount(); ++i)
        delete none[i];
    EXPECT_EQ(g_mergedPocketIds.GetCount(), 0);
    EXPECT_EQ(McPocketCompletionMarks::Get(groove->GetId()), 1);
    DeleteFeatures();
    // The module's tear-down empties them.
    aqv_mcpocket_terminate(part.body);
    EXPECT_EQ(McPocketCompletionMarks::GetCount(), 0);
    ResetMcPocketPipelineState();
}

// The second axis of a tee groove record is the outward normal of the smaller face; within
// QV_RESABS of equal areas, the first face's.
TEST_P(ThroughSlotsTest, SecondAxisFromTheSmallerFace) {
    const Part part = MakeTeeGrooveAroundPost(GetParam());
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const int underside = PlanarFace(part, kDown, QVPosition(8, 8, 6));
    const int capTop = PlanarFace(part, kUp, QVPosition(10, 10, 8));
    ASSERT_TRUE(top && underside && capTop);
    struct Case {
        const char* name;
        int a, b;
        double z;
    } cases[] = {
        {"larger first", top, underside, -1.0},
        {"smaller first", underside, top, -1.0},
        {"same face", capTop, capTop, 1.0},
    };
    for (const Case& c : cases) {
        McPocketRecord record;
        record.SetSecondAxisFromSmallerFace(QVFace(c.a), QVFace(c.b));
        EXPECT_NEAR(record.SecondDirection.z(), c.z, 1e-9) << c.name;
    }
}

// The blend-bounded pass clears the profile flag of the outer builder's pockets (value 0); any other
// value leaves the flags as they are. Null entries are passed over.
TEST(CompletionFlagsTest, ClearPocketFlagsWithZeroOnly) {
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        QVMcPocketFeature a, b;
        AQVList<QVMcPocketFeature*> pockets;
        pockets.Add(&a);
        pockets.Add(nullptr);
        pockets.Add(&b);
        ASSERT_EQ(a.GetAuxFlag2(), 1);
        McBlindPocketRecognizer recognizer;
        recognizer.ClearPocketFlags(pockets, flag);
        EXPECT_EQ(a.GetAuxFlag2(), flag);
        EXPECT_EQ(b.GetAuxFlag2(), flag);
    }
}

// Every blind fixture through the whole run, with the completion step, partly visible floors and
// tee grooves switched on: the kernel layer reports no failure on standard error.
TEST_P(ThroughSlotsTest, RunsOnTheBlindFixturesReportNothing) {
    const bool nurbs = GetParam();
    struct Fixture {
        const char* name;
        Part part;
    };
    const std::vector<Fixture> parts = {
        {"sharp", MakePart(Shape::Sharp, nurbs)},
        {"floor fillets", MakePart(Shape::FloorFillets, nurbs)},
        {"corner radii", MakePart(Shape::CornerRadii, nurbs)},
        {"boss", MakePart(Shape::Boss, nurbs)},
        {"round", MakePart(Shape::Round, nurbs)},
        {"open", MakePart(Shape::Open, nurbs)},
        {"stepped", MakePart(Shape::Stepped, nurbs)},
        {"undercut", MakePart(Shape::Undercut, nurbs)},
        {"comb", MakeCombPocket(3)},
        {"block", MakeBlock()},
        {"tiny features", MakeTinyFeatures()},
        {"shallow kink", MakeShallowKink()},
        {"turned flat", MakeTurnedFlat()},
        {"side pocket", MakeSidePocket(nurbs)},
        {"round boss", MakeRoundBossPocket(nurbs)},
        {"through opening", MakeThroughOpening(Opening::Plain, nurbs)},
        {"blended through opening", MakeThroughOpening(Opening::BlendedRim, nurbs)},
        {"two holes", MakeThroughOpening(Opening::TwoHoles, nurbs)},
        {"open slot", MakeOpenSlot(nurbs)},
        {"rounded slot", MakeRoundedSlot(nurbs)},
        {"rounded lip", MakeOpenPocketRoundedLip(nurbs)},
        {"overhang", MakeOverhangPocket(nurbs)},
        {"bridge", MakeBridgedPocket(nurbs)},
        {"blind hole", MakeBlindHoleBlock(nurbs)},
        {"chamfered notch", MakeChamferedCornerNotch(nurbs)},
        {"tee slot", MakeTeeSlot(nurbs)},
        {"tee groove", MakeTeeGroove(nurbs)},
        {"tee groove round a post", MakeTeeGrooveAroundPost(nurbs)},
        {"round step through side", MakeRoundStepThroughSide(nurbs)},
        {"leaning side slot", MakeLeaningSideSlot(nurbs)},
    };
    for (const Fixture& f : parts) {
        SCOPED_TRACE(f.name);
        ASSERT_NE(f.part.body, 0);
        for (int partial : {0, 1}) {
            McPocketRecognitionSettings settings;
            settings.SetRecognizeThroughSlots(1);
            settings.SetRecognizeTeeGrooves(1);
            settings.SetPartialVisibleFeatures(partial);
            McBlindPocketRecognizer recognizer(settings);
            AQVList<int> faces = Ints(f.part.faces);
            testing::internal::CaptureStderr();
            recognizer.Recognize(&faces, &features);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(err, "") << "partly visible floors " << partial;
            DeleteFeatures();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PlanesAndBSurfaces, ThroughSlotsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BSurfaces" : "Planes";
                         });

} // namespace
} // namespace blindtest
