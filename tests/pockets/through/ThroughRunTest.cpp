// The through recognizer's run: the pockets made from clues (walls, start and exit faces, corner
// edges, axis), the events and the answers that stop the run, the list clean-ups and the
// reference-axis clean-up with the release of the pockets it takes out.
#include "ThroughTestSupport.h"

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "PocketTestSupport.h"
#include "pockets/through/McThroughPocketRecognizer.h"

using namespace throughtest;

namespace {

int g_live = 0;

// A pocket feature that counts the live ones.
class CountedPocket : public QVMcPocketFeature {
public:
    CountedPocket() { ++g_live; }
    ~CountedPocket() override { --g_live; }
};

bool AlongZ(const QVVector& v) {
    return std::fabs(std::fabs(v.z()) - 1.0) < 1e-6 && std::fabs(v.x()) < 1e-6 && std::fabs(v.y()) < 1e-6;
}

std::vector<int> Codes() {
    std::vector<int> codes;
    for (const Event& e : Events())
        codes.push_back(e.code);
    return codes;
}

// Every corner edge is shared by two walls of the pocket.
void ExpectCornerEdgesBetweenWalls(QVMcPocketFeature* pocket) {
    const AQVList<int>& walls = pocket->GetFaceList1();
    for (int i = 0; i < pocket->GetCornerEdges().GetCount(); ++i) {
        QVFace a;
        QVFace b;
        GetEdgeFaces(QVEdge(pocket->GetCornerEdges()[i]), a, b);
        EXPECT_TRUE(walls.Find(a.GetTag()) && walls.Find(b.GetTag())) << "corner edge " << i;
    }
}

} // namespace

class ThroughRun : public ThroughTest {
protected:
    int Run(const Part& part, const McPocketRecognitionSettings& settings = McPocketRecognitionSettings()) {
        McThroughPocketRecognizer recognizer(settings);
        AQVList<int> faces;
        for (int f : part.faces)
            faces.Add(f);
        return recognizer.Recognize(&faces, &pockets);
    }
};

TEST_P(ThroughRun, RectangularHolesBecomeOneKindTwoPocketEach) {
    struct Case {
        Shape shape;
        int blends; // the fillet features the pocket holds
    };
    for (const Case c : {Case{Shape::SquareHole, 0}, Case{Shape::FilletedHole, 4}}) {
        pockets.DeleteAll();
        const Part part = Make(c.shape);
        ASSERT_NE(part.body, 0);
        Run(part);
        ASSERT_EQ(pockets.GetCount(), 1) << static_cast<int>(c.shape);
        QVMcPocketFeature* pocket = pockets[0];
        const int top = PlanarFace(part, QVVector(0, 0, 1), QVPosition(2, 2, 5));
        const int bottom = PlanarFace(part, QVVector(0, 0, -1), QVPosition(2, 2, 0));
        EXPECT_EQ(pocket->GetKind(), 2);
        EXPECT_EQ(Sorted(pocket->GetFaceList1()), HoleWalls(part));
        EXPECT_EQ(pocket->GetFaceList2().GetCount(), 0);
        std::vector<int> ends{pocket->GetFaceList5().FirstOrZero(), pocket->GetFaceList6().FirstOrZero()};
        EXPECT_EQ(Sorted(ends), Sorted(std::vector<int>{top, bottom}));
        EXPECT_EQ(pocket->GetCornerEdges().GetCount(), 4);
        ExpectCornerEdgesBetweenWalls(pocket);
        EXPECT_TRUE(AlongZ(pocket->GetAxis()));
        EXPECT_EQ(pocket->GetAuxValue(), -1.0); // collected clues carry no depth
        EXPECT_EQ(pocket->GetThroughFaces().GetCount(), 4); // the entry coedges
        EXPECT_EQ(pocket->GetCflFeatures().GetCount(), c.blends);
        for (int wall : HoleWalls(part))
            EXPECT_EQ(GetPocketFeature(wall), pocket);
    }
}

TEST_P(ThroughRun, StepWallOnOnePlaneMakesNoPocketOfStockFaces) {
    // Two blind slots from two sides: no opening runs through the part, so no through pocket, in
    // particular none along x over the top and the front face.
    const Part part = Make(Shape::SteppedSlots);
    ASSERT_NE(part.body, 0);
    EXPECT_EQ(Run(part), 1);
    EXPECT_EQ(pockets.GetCount(), 0);
}

TEST_P(ThroughRun, SlotWithCurvedEndsHasItsFourWallsAndOneCornerEdgePerPair) {
    const Part part = Make(Shape::Obround);
    ASSERT_NE(part.body, 0);
    Run(part);
    ASSERT_EQ(pockets.GetCount(), 1);
    QVMcPocketFeature* pocket = pockets[0];
    const std::vector<int> walls = FacesInside(part, QVPosition(3.9, 7.9, -0.1), QVPosition(16.1, 12.1, 5.1));
    EXPECT_EQ(Sorted(pocket->GetFaceList1()), Sorted(walls));
    EXPECT_EQ(pocket->GetCornerEdges().GetCount(), static_cast<int>(walls.size()));
    ExpectCornerEdgesBetweenWalls(pocket);
    EXPECT_TRUE(AlongZ(pocket->GetAxis()));
}

TEST_P(ThroughRun, TwoWallsMeetingTwiceHaveBothSharedEdgesAsCornerEdges) {
    // The corner edges are every edge two walls share: for the two cylinders both of their edges
    // (a B-surface copy may split a cylinder, giving three walls and three edges).
    const Part part = Make(Shape::Lens);
    ASSERT_NE(part.body, 0);
    Run(part);
    ASSERT_EQ(pockets.GetCount(), 1);
    QVMcPocketFeature* pocket = pockets[0];
    const AQVList<int>& walls = pocket->GetFaceList1();
    EXPECT_EQ(walls.GetCount(), BSurfaces() ? walls.GetCount() : 2);
    std::vector<int> edges;
    for (int i = 0; i < walls.GetCount(); ++i)
        for (int k = i + 1; k < walls.GetCount(); ++k) {
            const QVTagList shared = GetSharedEdges(QVFace(walls[i]), QVFace(walls[k]));
            for (int j = 0; j < shared.num_entry(); ++j)
                edges.push_back(QVCoEdge(shared[j]).GetEdge().GetTag());
        }
    EXPECT_EQ(edges.size(), static_cast<size_t>(walls.GetCount() == 2 ? 2 : walls.GetCount()));
    EXPECT_EQ(Sorted(pocket->GetCornerEdges()), Sorted(edges));
    EXPECT_TRUE(AlongZ(pocket->GetAxis()));
}

TEST_P(ThroughRun, RadialHoleOfATubeIsACylindricalPocketWithTheCylinderSwitch) {
    const Part part = Make(Shape::Tube);
    ASSERT_NE(part.body, 0);
    const std::vector<int> hole = FacesInside(part, QVPosition(-1, -3, 12.5), QVPosition(11, 3, 17.5));
    for (int cylinderSwitch : {0, 1}) {
        pockets.DeleteAll();
        McPocketRecognitionSettings settings;
        settings.SetCAxisFeatures(cylinderSwitch);
        Run(part, settings);
        QVMcPocketFeature* radial = nullptr;
        for (int i = 0; i < pockets.GetCount(); ++i)
            if (Sorted(pockets[i]->GetFaceList1()) == Sorted(hole))
                radial = pockets[i];
        ASSERT_NE(radial, nullptr) << cylinderSwitch;
        EXPECT_EQ(radial->GetHasDepth(), cylinderSwitch); // the cylinder flag
        EXPECT_NEAR(std::fabs(radial->GetAxis().x()), 1.0, 1e-6);
        // Entered from the outer cylinder, left through the inner one.
        EXPECT_EQ(radial->GetFaceList5().GetCount(), 1);
        EXPECT_EQ(radial->GetFaceList6().GetCount(), 1);
    }
}

TEST_P(ThroughRun, EventsCountTheCluesAndPostEachPocketOnce) {
    const Part part = Make(Shape::SquareHole);
    EXPECT_EQ(Run(part), 1);
    ASSERT_EQ(pockets.GetCount(), 1);
    // Two clues (one from each end of the hole): the second names the loop the first one's pocket
    // used and makes nothing.
    ASSERT_EQ(Codes(), (std::vector<int>{509, 510, 501, 510}));
    EXPECT_EQ(Events()[0].value, 2);
    EXPECT_EQ(Events()[1].value, 0);
    EXPECT_EQ(Events()[2].pocket, pockets[0]);
    EXPECT_EQ(Events()[3].value, 1);
}

TEST_P(ThroughRun, ChainCluesWithoutLoopsEachMakeTheirPocket) {
    // Both openings are found from coedge chains of the split top and bottom faces: none of their
    // clues has a loop or an opposite loop, and the pocket of the first must not hide the second.
    const Part part = Make(Shape::SplitNotches);
    ASSERT_NE(part.body, 0);
    Run(part);
    ASSERT_EQ(pockets.GetCount(), 2);
    const std::vector<int> lower = FacesInside(part, QVPosition(6.9, 1.9, -0.1), QVPosition(10.1, 8.1, 5.1));
    const std::vector<int> upper = FacesInside(part, QVPosition(6.9, 11.9, -0.1), QVPosition(10.1, 18.1, 5.1));
    std::vector<std::vector<int>> found{Sorted(pockets[0]->GetFaceList1()), Sorted(pockets[1]->GetFaceList1())};
    std::sort(found.begin(), found.end());
    for (const std::vector<int>& walls : found)
        EXPECT_EQ(walls.size(), 2u);
    // Each pocket's two slanted walls lie in one opening.
    for (const std::vector<int>& walls : found) {
        int inLower = 0;
        int inUpper = 0;
        for (int w : walls) {
            inLower += std::count(lower.begin(), lower.end(), w) ? 1 : 0;
            inUpper += std::count(upper.begin(), upper.end(), w) ? 1 : 0;
        }
        EXPECT_TRUE(inLower == 2 || inUpper == 2);
    }
    EXPECT_NE(found[0], found[1]);
}

TEST_P(ThroughRun, AnswersOfZeroStopTheRunAtTheirStep) {
    struct Case {
        int code;
        int result;
        int pockets;
        std::vector<int> events;
    };
    const std::vector<Case> cases = {
        {509, 0, 0, {509}},      // nothing is made, the clues are released
        {510, 1, 0, {509, 510}}, // the clue loop ends before the first clue
        {501, 1, 1, {}},         // the first pocket stays, no clue after it
    };
    const Part part = Make(Shape::SplitNotches);
    for (const Case& c : cases) {
        pockets.DeleteAll();
        Events().clear();
        AnswerWith(509, 1);
        AnswerWith(510, 1);
        AnswerWith(501, 1);
        AnswerWith(c.code, 0);
        McThroughPocketRecognizer recognizer{McPocketRecognitionSettings()};
        AQVList<int> faces;
        for (int f : part.faces)
            faces.Add(f);
        EXPECT_EQ(recognizer.Recognize(&faces, &pockets), c.result) << c.code;
        EXPECT_EQ(pockets.GetCount(), c.pockets) << c.code;
        if (c.code == 501) {
            // Clues that make nothing come first; the run stops at the first pocket's event.
            const std::vector<int> codes = Codes();
            ASSERT_FALSE(codes.empty());
            EXPECT_EQ(codes.back(), 501);
            EXPECT_EQ(std::count(codes.begin(), codes.end(), 501), 1);
        } else {
            EXPECT_EQ(Codes(), c.events) << c.code;
        }
    }
}

TEST_P(ThroughRun, EarlierPocketsLoseTheirSecondListFromTheirWallsOnlyWhenThereAreClues) {
    struct Case {
        Shape shape;
        int walls; // the earlier pocket's first list after the run
    };
    for (const Case c : {Case{Shape::SquareHole, 1}, Case{Shape::BlindRecess, 2}}) {
        pockets.DeleteAll();
        const Part part = Make(c.shape);
        const int a = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 10, 1));
        const int b = PlanarFace(part, QVVector(1, 0, 0), QVPosition(20, 10, 1));
        ASSERT_TRUE(a && b);
        auto* earlier = new QVMcPocketFeature;
        earlier->SetKind(1);
        earlier->GetFaceList1().Add(a);
        earlier->GetFaceList1().Add(b);
        earlier->GetFaceList2().Add(b);
        pockets.Add(earlier);
        Run(part);
        EXPECT_EQ(earlier->GetFaceList1().GetCount(), c.walls) << static_cast<int>(c.shape);
        EXPECT_EQ(earlier->GetFaceList1()[0], a);
    }
}

TEST_P(ThroughRun, PocketsOnTheReferenceAxisAreTakenOutAndReleased) {
    // The tube's outer side lies on the z axis and meets the planar end z = 30 at a convex edge.
    const Part part = Make(Shape::Tube);
    ASSERT_NE(part.body, 0);
    int outer = 0;
    int end = 0;
    for (int f : part.faces) {
        const QVBox box = QVFace(f).GetBox();
        if (box.high().x() > 9.9 && box.high().z() > 29.9 && box.low().z() < 0.1)
            outer = f;
        if (PlanarFace(part, QVVector(0, 0, 1), QVPosition(8.5, 0, 30)) == f)
            end = f;
    }
    ASSERT_TRUE(outer && end);
    struct Case {
        QVVector direction;
        QVVector point;
        int left; // pockets left of the three
    };
    const std::vector<Case> cases = {
        {QVVector(0, 0, 0), QVVector(0, 0, 0), 3},  // no axis: nothing taken out
        {QVVector(0, 0, 1), QVVector(0, 0, 0), 1},  // both coaxial pockets, one after the other
        {QVVector(0, 0, -1), QVVector(0, 0, 7), 1}, // either sense, any point on the axis
        {QVVector(0, 0, 1), QVVector(1, 0, 0), 3},  // a parallel axis beside it
    };
    for (const Case& c : cases) {
        g_live = 0;
        AQVList<QVMcPocketFeature*> list;
        for (int i = 0; i < 2; ++i) {
            auto* coaxial = new CountedPocket;
            coaxial->SetKind(2);
            coaxial->SetAxis(QVVector(0, 0, 1));
            coaxial->GetFaceList1().Add(outer);
            coaxial->GetFaceList1().Add(end);
            AttachPocketFeatureFaceAttribs(coaxial);
            list.Add(coaxial);
        }
        auto* across = new CountedPocket; // its axis is not along the reference axis
        across->SetKind(2);
        across->SetAxis(QVVector(1, 0, 0));
        across->GetFaceList1().Add(outer);
        across->GetFaceList1().Add(end);
        list.Add(across);
        McPocketRecognitionSettings settings;
        settings.SetTurnAxis(c.direction, c.point);
        McThroughPocketRecognizer recognizer(settings);
        recognizer.RemoveCoaxialPockets(list);
        EXPECT_EQ(list.GetCount(), c.left);
        // What left the list was deleted by the clean-up: nothing is leaked or left to a caller
        // that no longer sees it.
        EXPECT_EQ(g_live, c.left);
        if (c.left == 1) {
            EXPECT_EQ(list[0], across);
            EXPECT_EQ(GetPocketFeature(outer), nullptr);
        }
        list.DeleteAll();
        EXPECT_EQ(g_live, 0);
    }
}

TEST_P(ThroughRun, CluesSortFaceFirstThenFewerCoEdgesThenMoreWalls) {
    struct ClueKeys {
        bool face;
        int coedges;
        int walls;
    };
    // Input order, and the order the sort must give (indices into the input).
    const std::vector<ClueKeys> keys = {{true, 6, 1}, {true, 4, 2}, {false, 1, 9}, {true, 3, 1}, {true, 4, 5}};
    const std::vector<int> expected = {3, 4, 1, 0, 2};
    const Part part = Make(Shape::SquareHole);
    AQVList<McThroughPocketClue*> clues;
    std::vector<McThroughPocketClue*> made;
    for (const ClueKeys& s : keys) {
        AQVList<int> entries;
        for (int i = 0; i < s.coedges; ++i)
            entries.Add(100 + i);
        AQVList<int> walls;
        for (int i = 0; i < s.walls; ++i)
            walls.Add(200 + i);
        auto* clue = new McThroughPocketClue(s.face ? QVFace(part.faces[0]) : QVFace(), QVLoop(), QVLoop(), walls,
                                             AQVList<int>(), &entries, 0, nullptr, nullptr);
        made.push_back(clue);
        clues.Add(clue);
    }
    clues.Sort(McThroughPocketRecognizer::CompareThroughPocketClues);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(clues[static_cast<int>(i)], made[static_cast<size_t>(expected[i])]) << i;
    EXPECT_EQ(McThroughPocketRecognizer::CompareThroughPocketClues(nullptr, made[0]), 1);
    EXPECT_EQ(McThroughPocketRecognizer::CompareThroughPocketClues(made[1], made[1]), -1);
    clues.DeleteAll();
}

// Clues that tie on every key (the two ends of a symmetric hole) answer -1 both ways, so the
// list's quicksort (middle item as pivot, an item placed before it when the comparison with the
// pivot first is negative) decides their order: two tied clues come out reversed, three as first,
// third, second, four as fourth, third, first, second; a clue of fewer coedges still leads them.
TEST_P(ThroughRun, TiedCluesTakeTheOrderOfTheQuicksortPartition) {
    struct Case {
        std::vector<int> coedges; // per clue in input order; every clue has a face and two walls
        std::vector<int> expected; // indices into the input
    };
    const Case cases[] = {
        {{4, 4}, {1, 0}},
        {{4, 4, 4}, {0, 2, 1}},
        {{4, 4, 4, 4}, {3, 2, 0, 1}},
        {{4, 3, 4}, {1, 2, 0}},
    };
    const Part part = Make(Shape::SquareHole);
    for (const Case& c : cases) {
        AQVList<McThroughPocketClue*> clues;
        std::vector<McThroughPocketClue*> made;
        for (int n : c.coedges) {
            AQVList<int> entries;
            for (int i = 0; i < n; ++i)
                entries.Add(100 + i);
            AQVList<int> walls;
            walls.Add(200);
            walls.Add(201);
            auto* clue = new McThroughPocketClue(QVFace(part.faces[0]), QVLoop(), QVLoop(), walls, AQVList<int>(),
                                                 &entries, 0, nullptr, nullptr);
            made.push_back(clue);
            clues.Add(clue);
        }
        clues.Sort(McThroughPocketRecognizer::CompareThroughPocketClues);
        ASSERT_EQ(clues.GetCount(), static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(clues[static_cast<int>(i)], made[static_cast<size_t>(c.expected[i])]) << c.coedges.size() << " " << i;
        clues.DeleteAll();
    }
}

TEST_P(ThroughRun, EarlierPocketsAbsorbOrShareTheWallsOfAClue) {
    const Part part = Make(Shape::SquareHole);
    const std::vector<int> walls = HoleWalls(part);
    const int side = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 10, 1)); // not on a wall's plane
    ASSERT_TRUE(side && walls.front());
    {
        // All of the clue's walls belong to the earlier pocket: no new pocket, the earlier unchanged.
        auto* earlier = new QVMcPocketFeature;
        earlier->SetKind(1);
        earlier->SetFaceList1(pockettest::Ints(walls));
        pockets.Add(earlier);
        Run(part);
        EXPECT_EQ(pockets.GetCount(), 1);
        EXPECT_EQ(Sorted(earlier->GetFaceList1()), walls);
        EXPECT_EQ(earlier->GetSharedWithThrough(), 0);
    }
    pockets.DeleteAll();
    {
        // One wall shared with an earlier pocket whose other face lies on no wall's surface: both
        // keep the shared wall in their second list and are marked as sharing.
        const int shared = walls[0];
        auto* earlier = new QVMcPocketFeature;
        earlier->SetKind(1);
        earlier->SetFaceList1(pockettest::Ints({shared, side}));
        pockets.Add(earlier);
        Run(part);
        ASSERT_EQ(pockets.GetCount(), 2);
        QVMcPocketFeature* made = pockets[1];
        EXPECT_EQ(Sorted(earlier->GetFaceList1()), std::vector<int>{side});
        EXPECT_EQ(Sorted(earlier->GetFaceList2()), std::vector<int>{shared});
        EXPECT_EQ(earlier->GetSharedWithThrough(), 1);
        EXPECT_EQ(made->GetKind(), 2);
        EXPECT_EQ(Sorted(made->GetFaceList2()), std::vector<int>{shared});
        EXPECT_EQ(made->GetSharedWithThrough(), 1);
        EXPECT_FALSE(made->GetFaceList1().Find(shared));
        EXPECT_EQ(made->GetFaceList1().GetCount(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, ThroughRun, ::testing::Values(false, true));
