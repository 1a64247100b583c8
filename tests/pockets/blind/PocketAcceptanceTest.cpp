// From a filled candidate to a pocket feature: far faces, rim blends, inner rims, corner edges, the
// rejection tests and the feature the context makes.
#include <algorithm>
#include <cstdarg>
#include <vector>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "PocketFixtures.h"
#include "featuremodel/QVOutcome.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace blindtest {
namespace {

std::vector<int> g_outcomes;

int RecordOutcome(int code, ...) {
    if (code != make_category_error_code(QV_BASE_CATEGORY, 0))
        return 1;
    va_list args;
    va_start(args, code);
    auto* outcome = static_cast<QVOutcome*>(va_arg(args, void*));
    va_end(args);
    g_outcomes.push_back(outcome ? outcome->GetCode() : 0);
    return 1;
}

class PocketAcceptanceTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        g_outcomes.clear();
        aqv_register_notifications(RecordOutcome, nullptr);
    }
    void TearDown() override {
        aqv_register_notifications(nullptr, nullptr);
        BlindTest::TearDown();
    }
};

QVTagList AcceptanceLoop(int face, bool outer) {
    QVTagList outerTags;
    QVTagList innerTags;
    GetFaceLoopEdges(QVFace(face), &outerTags, &innerTags);
    return outer ? outerTags : innerTags;
}

std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> items = Items(list);
    std::sort(items.begin(), items.end());
    return items;
}

struct AcceptCase {
    const char* name;
    Shape shape;
    QVPosition seedAt;
    bool innerLoop;
    int kind, walls, sides, rim, corners;
};

// Each part's floor gives one feature with the candidate's lists, its floor, the top face as far
// face and the machining axis -z.
TEST_F(PocketAcceptanceTest, FilledCandidatesOfThePartsBecomePocketFeatures) {
    const AcceptCase cases[] = {
        {"sharp", Shape::Sharp, QVPosition(10, 10, 5), false, 1, 4, 0, 4, 4},
        {"floor fillets", Shape::FloorFillets, QVPosition(10, 10, 5), false, 1, 8, 0, 8, 8},
        {"corner radii", Shape::CornerRadii, QVPosition(10, 10, 5), false, 1, 8, 0, 8, 8},
        {"boss, outer loop", Shape::Boss, QVPosition(6, 6, 5), false, 1, 4, 0, 4, 4},
        {"boss, island loop", Shape::Boss, QVPosition(6, 6, 5), true, 4, 4, 0, 4, 4},
        {"open", Shape::Open, QVPosition(10, 10, 5), false, 1, 3, 1, 4, 4},
    };
    for (const AcceptCase& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface copy" : ""));
            Reset();
            const Part part = MakePart(c.shape, nurbs);
            const int seed = PlanarFace(part, kUp, c.seedAt);
            ASSERT_NE(seed, 0);
            McBlindPocketRecognizer recognizer;
            McPocketRecord candidate;
            ASSERT_EQ(recognizer.FillPocketCandidate(seed, AcceptanceLoop(seed, !c.innerLoop), c.innerLoop ? 1 : 0, 0,
                                                     &candidate),
                      1);
            QVMcPocketFeature* feature = nullptr;
            ASSERT_EQ(recognizer.AcceptPocketCandidate(&candidate, c.innerLoop ? 1 : 0, feature, 0, 0), 1);
            ASSERT_NE(feature, nullptr);
            EXPECT_EQ(feature->GetKind(), c.kind);
            EXPECT_EQ(Sorted(feature->GetFaceList1()), Sorted(candidate.WallFaces));
            EXPECT_EQ(feature->GetFaceList1().GetCount(), c.walls);
            EXPECT_EQ(feature->GetFaceList3().GetCount(), c.sides);
            EXPECT_EQ(Items(feature->GetFaceList9()), Items(candidate.Faces9));
            EXPECT_EQ(feature->GetFaceList9().GetCount(), c.rim);
            EXPECT_EQ(Items(feature->GetCornerEdges()), Items(candidate.CornerEdges));
            EXPECT_EQ(feature->GetCornerEdges().GetCount(), c.corners);
            // A pocket files its floor as list 4 and the far faces as list 6; an island the other
            // way round.
            const AQVList<int>& floors = c.kind == 4 ? feature->GetFaceList6() : feature->GetFaceList4();
            const AQVList<int>& far = c.kind == 4 ? feature->GetFaceList4() : feature->GetFaceList6();
            EXPECT_EQ(Items(floors), (std::vector<int>{seed}));
            ASSERT_EQ(far.GetCount(), 1);
            const double farTop = c.kind == 4 ? 8.0 : 10.0;
            EXPECT_NEAR(QVFace(far[0]).GetBox().low().z(), farTop, 1e-6);
            EXPECT_NEAR(feature->GetAxis().z(), -1.0, 1e-9);
            EXPECT_TRUE(recognizer.m_rejectedFaces.GetCount() == 0);
            EXPECT_TRUE(g_outcomes.empty());
            delete feature;
        }
    }
}

// The round pocket's one wall makes a hole: rejected without a message, its floor kept for a
// retry; in the regrowth pass the rejection stands too, without the retry entry. With the hole
// check on and no hole diameter the walls are not tested and the pocket is made.
TEST_F(PocketAcceptanceTest, CandidateWhoseWallsFormAHoleIsRejectedAlsoWhenRegrown) {
    struct Case {
        const char* name;
        int holeCheck;
        int regrown;
        int made;
        int retried;
    };
    const Case cases[] = {
        {"rejected", 0, 0, 0, 1},
        {"rejected when regrown", 0, 1, 0, 0},
        {"hole test off", 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface copy" : ""));
            const Part part = MakePart(Shape::Round, nurbs);
            const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
            McPocketRecognitionSettings settings;
            settings.SetHoleCheck(c.holeCheck);
            McBlindPocketRecognizer recognizer(settings);
            McPocketRecord candidate;
            ASSERT_EQ(recognizer.FillPocketCandidate(floor, AcceptanceLoop(floor, true), 0, 0, &candidate), 1);
            QVMcPocketFeature* feature = nullptr;
            EXPECT_EQ(recognizer.AcceptPocketCandidate(&candidate, 0, feature, c.regrown, 0), c.made);
            EXPECT_EQ(feature != nullptr, c.made == 1);
            if (feature) {
                EXPECT_EQ(feature->GetKind(), 1);
                EXPECT_EQ(feature->GetFaceList1().GetCount(), 1);
                EXPECT_EQ(Items(feature->GetFaceList4()), (std::vector<int>{floor}));
            }
            EXPECT_EQ(Items(recognizer.m_rejectedFaces), c.retried ? std::vector<int>{floor} : std::vector<int>{});
            EXPECT_EQ(candidate.Regrown, c.regrown);
            EXPECT_TRUE(g_outcomes.empty());
            delete feature;
        }
    }
}

// The block's top has no walls and no far faces: no feature unless the candidate is wall-less (a
// pocket was found on the face), or the caller passes the loop or the keep-bare flag.
TEST_F(PocketAcceptanceTest, CandidateWithoutFarFacesNeedsAReasonToBecomeAFeature) {
    const Part part = MakePart(Shape::Sharp, false);
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    struct Case {
        const char* name;
        int found, loop, keepBare, made;
    };
    const Case cases[] = {
        {"bare", 0, 0, 0, 0},
        {"wall-less", 1, 0, 0, 1},
        {"loop flag", 0, 1, 0, 1},
        {"keep bare", 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        McBlindPocketRecognizer recognizer;
        McPocketRecord candidate;
        ASSERT_EQ(recognizer.FillPocketCandidate(top, AcceptanceLoop(top, true), 0, c.found, &candidate), 1);
        QVMcPocketFeature* feature = nullptr;
        EXPECT_EQ(recognizer.AcceptPocketCandidate(&candidate, c.loop, feature, 0, c.keepBare), c.made);
        EXPECT_EQ(candidate.Faces6.GetCount() + candidate.Faces5.GetCount(), 0);
        EXPECT_EQ(feature != nullptr, c.made == 1);
        delete feature;
    }
    QVMcPocketFeature* none = nullptr;
    EXPECT_EQ(McBlindPocketRecognizer().AcceptPocketCandidate(nullptr, 1, none, 0, 1), 0);
    // While the run has stopped making features, none is made.
    McBlindPocketRecognizer stopped;
    stopped.m_stopFeatures = 1;
    McPocketRecord candidate;
    ASSERT_EQ(stopped.FillPocketCandidate(top, AcceptanceLoop(top, true), 0, 1, &candidate), 1);
    EXPECT_EQ(stopped.AcceptPocketCandidate(&candidate, 1, none, 0, 1), 0);
    EXPECT_EQ(none, nullptr);
}

// A wall-less candidate whose walls joined tangentially passes with enough side faces and tangent
// walls; with too few it is rejected and the failure is reported as insufficient data.
TEST_F(PocketAcceptanceTest, WalllessCandidateNeedsMoreThanTwoSideFacesAndTangentWalls) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const std::vector<int> walls = PocketWalls(part);
    struct Case {
        const char* name;
        int kind;
        bool withFloor;
        int sides;
        int tangent;
        int rejected;
        bool reported;
    };
    const Case cases[] = {
        {"one side, one tangent wall", 1, true, 1, 1, 1, true},
        {"two sides, one tangent wall", 1, true, 2, 1, 0, false},
        {"island", 4, true, 0, 1, 0, false},
        {"no floor", 1, false, 2, 1, 1, false},
        // Plain walls are tested as a hole only: planes never make one.
        {"plain walls", 1, true, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_outcomes.clear();
        McBlindPocketRecognizer recognizer;
        McPocketRecord candidate;
        candidate.Kind = c.kind;
        if (c.withFloor)
            candidate.FloorFaces.Add(floor);
        for (int i = 0; i < c.sides; ++i)
            candidate.Faces3.Add(walls[1 + i]);
        for (int i = 0; i < c.tangent; ++i)
            candidate.Faces2.Add(walls[0]);
        if (c.tangent == 0)
            candidate.WallFaces = Ints(walls);
        EXPECT_EQ(recognizer.IsPocketRejected(&candidate), c.rejected);
        EXPECT_EQ(g_outcomes, c.reported ? std::vector<int>{McPocketErrorCode(MCPOCKET_RECOGNITION_FAILED_insufficient_data)}
                                         : std::vector<int>{});
    }
}

// With stepped pockets accepted, the tangent wall of a pocket grown along the floor's axis (either
// sense) lets the wall-less candidate pass; a pocket along another axis does not.
TEST_F(PocketAcceptanceTest, SteppedCandidatePassesOnATangentWallOfAPocketAlongItsAxis) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const std::vector<int> walls = PocketWalls(part);
    struct Case {
        const char* name;
        int stepped;
        QVVector axis;
        int rejected;
    };
    const Case cases[] = {
        {"along the axis", 1, QVVector(0, 0, -1), 0},
        {"against the axis", 1, QVVector(0, 0, 1), 0},
        {"across the axis", 1, QVVector(1, 0, 0), 1},
        {"stepped pockets off", 0, QVVector(0, 0, -1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_outcomes.clear();
        QVMcPocketFeature above;
        above.SetKind(1);
        above.SetAxis(c.axis);
        above.GetFaceList1().Add(walls[0]);
        AttachMcPocketFeatureFaceAttribs(&above);
        McPocketRecognitionSettings settings;
        settings.SetMultilevelBlind(c.stepped);
        McBlindPocketRecognizer recognizer(settings);
        McPocketRecord candidate;
        candidate.Kind = 1;
        candidate.FloorFaces.Add(floor);
        candidate.Faces3.Add(walls[1]);
        candidate.Faces2.Add(walls[0]);
        EXPECT_EQ(recognizer.IsPocketRejected(&candidate), c.rejected);
        EXPECT_EQ(g_outcomes.size(), static_cast<std::size_t>(c.rejected));
        RemovePocketFeatureFaceAttribs(above.GetFaceList1(), &above);
    }
}

// Rim blends: a blend side among the walls or side faces at most once, and around the blend the
// floor, a wall, a far face and a side face.
TEST_F(PocketAcceptanceTest, RimBlendTest) {
    McPocketRecord candidate;
    candidate.FloorFaces = Ints({1});
    candidate.WallFaces = Ints({2, 3});
    candidate.Faces3 = Ints({4, 5});
    candidate.Faces6 = Ints({6});
    struct Case {
        const char* name;
        std::vector<int> sides;
        std::vector<int> around;
        int rim;
    };
    const Case cases[] = {
        {"along the rim", {2, 9}, {1, 2, 6, 4}, 1},
        {"two sides on the pocket", {2, 4}, {1, 2, 6, 4}, 0},
        {"no floor around", {2, 9}, {2, 6, 4}, 0},
        {"no wall around", {2, 9}, {1, 6, 4}, 0},
        {"no far face around", {2, 9}, {1, 2, 4}, 0},
        {"no side face around", {2, 9}, {1, 2, 6}, 0},
    };
    McBlindPocketRecognizer recognizer;
    for (const Case& c : cases)
        EXPECT_EQ(recognizer.IsRimBlend(&candidate, Ints(c.sides), Ints(c.around)), c.rim) << c.name;
    EXPECT_EQ(recognizer.IsRimBlend(nullptr, Ints({2}), Ints({1, 2, 6, 4})), 0);
}

// The floor is enclosed when every outer edge leads to a wall or is convex; the concave inner loop
// is the boss's, the top's inner loop is convex.
TEST_F(PocketAcceptanceTest, BottomEnclosedByWallsAndConcaveInnerLoops) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        McBlindPocketRecognizer recognizer;
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
        const std::vector<int> walls = PocketWalls(sharp);
        McPocketRecord candidate;
        candidate.FloorFaces.Add(floor);
        candidate.WallFaces = Ints(walls);
        EXPECT_EQ(recognizer.IsBottomEnclosedByWalls(&candidate), 1);
        candidate.WallFaces = Ints({walls[0], walls[1], walls[2]});
        EXPECT_EQ(recognizer.IsBottomEnclosedByWalls(&candidate), 0);
        candidate.FloorFaces.RemoveAll();
        EXPECT_EQ(recognizer.IsBottomEnclosedByWalls(&candidate), 0);

        // The open side's floor edge is convex.
        const Part open = MakePart(Shape::Open, nurbs);
        McPocketRecord openCandidate;
        openCandidate.FloorFaces.Add(PlanarFace(open, kUp, QVPosition(10, 10, 5)));
        for (int w : PocketWalls(open))
            if (w)
                openCandidate.WallFaces.Add(w);
        EXPECT_EQ(openCandidate.WallFaces.GetCount(), 3);
        EXPECT_EQ(recognizer.IsBottomEnclosedByWalls(&openCandidate), 1);

        const Part boss = MakePart(Shape::Boss, nurbs);
        EXPECT_EQ(recognizer.HasConcaveInnerLoop(QVFace(PlanarFace(boss, kUp, QVPosition(6, 6, 5)))), 1);
        EXPECT_EQ(recognizer.HasConcaveInnerLoop(QVFace(PlanarFace(sharp, kUp, QVPosition(1, 1, 10)))), 0);
        EXPECT_EQ(recognizer.HasConcaveInnerLoop(QVFace(floor)), 0);
    }
}

// Walls standing in the top's inner loop: the rim becomes the faces along that loop, the side
// faces go; with a wall more than the loop has coedges, or a top whose opening is part of its outer
// loop, the candidate stays as it was.
TEST_F(PocketAcceptanceTest, RimOfWallsInAnInnerLoopOfTheTopFollowsThatLoop) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        McBlindPocketRecognizer recognizer;
        const Part boss = MakePart(Shape::Boss, nurbs);
        const int floor = PlanarFace(boss, kUp, QVPosition(6, 6, 5));
        const int top = PlanarFace(boss, kUp, QVPosition(1, 1, 10));
        const int bossTop = PlanarFace(boss, kUp, QVPosition(10, 10, 8));
        const std::vector<int> walls = PocketWalls(boss);
        const QVTagList loop = AcceptanceLoop(top, false);
        ASSERT_EQ(loop.num_entry(), 4);
        std::vector<int> alongLoop;
        for (int i = 0; i < loop.num_entry(); ++i)
            alongLoop.push_back(QVCoEdge(QVCoEdge(loop[i]).GetPartner()).GetFace().GetTag());

        McPocketRecord candidate;
        candidate.Kind = 1;
        candidate.FloorFaces.Add(floor);
        candidate.WallFaces = Ints(walls);
        candidate.Faces3.Add(bossTop);
        candidate.Faces6.Add(top);
        candidate.Faces9 = Ints({walls[1], walls[2], walls[3], walls[0]});
        recognizer.MatchInnerRim(&candidate);
        EXPECT_EQ(candidate.HasInnerRim, 1);
        EXPECT_EQ(Items(candidate.Faces9), alongLoop);
        EXPECT_EQ(candidate.Faces3.GetCount(), 0);
        EXPECT_EQ(Sorted(candidate.WallFaces), Sorted(Ints(walls)));
        std::vector<int> loopTags;
        for (int i = 0; i < loop.num_entry(); ++i)
            loopTags.push_back(loop[i]);
        EXPECT_EQ(Items(candidate.InnerRimCoEdges), loopTags);

        // One wall more than the loop has coedges.
        McPocketRecord extra;
        extra.Kind = 1;
        extra.FloorFaces.Add(floor);
        extra.WallFaces = Ints(walls);
        int islandWall = 0;
        for (int f : boss.faces) {
            const QVBox box = QVFace(f).GetBox();
            if (box.high().z() < 8.0 + 1e-6 && box.low().z() > 5.0 - 1e-6 && box.high().z() - box.low().z() > 2.0)
                islandWall = f;
        }
        ASSERT_NE(islandWall, 0);
        extra.WallFaces.Add(islandWall);
        extra.Faces3.Add(bossTop);
        extra.Faces6.Add(top);
        extra.Faces9 = Ints(walls);
        recognizer.MatchInnerRim(&extra);
        EXPECT_EQ(extra.HasInnerRim, 0);
        EXPECT_EQ(Items(extra.Faces9), walls);
        EXPECT_EQ(extra.Faces3.GetCount(), 1);
        EXPECT_EQ(extra.WallFaces.GetCount(), 5);

        // The open pocket's opening is part of the top's outer loop.
        const Part open = MakePart(Shape::Open, nurbs);
        McPocketRecord side;
        side.Kind = 1;
        side.FloorFaces.Add(PlanarFace(open, kUp, QVPosition(10, 10, 5)));
        for (int w : PocketWalls(open))
            if (w)
                side.WallFaces.Add(w);
        side.Faces3.Add(open.faces[0]);
        side.Faces6.Add(PlanarFace(open, kUp, QVPosition(1, 1, 10)));
        side.Faces9 = side.WallFaces;
        recognizer.MatchInnerRim(&side);
        EXPECT_EQ(side.HasInnerRim, 0);
        EXPECT_EQ(side.Faces3.GetCount(), 1);
    }
}

} // namespace
} // namespace blindtest
