// The sweep edge and section profile of swept face sets: a straight-walled pocket, a drafted
// pocket, a slot swept along an arc (and its NURBS copy), and single swept faces, also answered
// again from a scope.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../ffeature/topology/PartBuilder.h"
#include "MIL/para/MDL/MDLShapeRevision.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "OcctPocketParts.h"
#include "ParameterizerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVSweepParameterizer.h"

namespace {

AQVList<int> SweepTestList(const std::vector<int>& faces) {
    AQVList<int> out;
    for (int f : faces) out.Append(f);
    return out;
}

QVUtilPocketFeature SweepTestRecord(const std::vector<int>& walls, const std::vector<int>& sides,
                                    const std::vector<int>& floors, const std::vector<int>& blends) {
    return QVUtilPocketFeature(SweepTestList(walls), SweepTestList(sides), SweepTestList(floors), AQVList<int>(),
                               SweepTestList(blends), AQVList<int>(), 0);
}

}  // namespace

TEST(SweepEdge, StraightWallsGiveAnEdgeAlongTheAxis) {
    for (bool rounded : {false, true}) {
        SCOPED_TRACE(rounded ? "rounded corners as wall blends" : "sharp corners");
        const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(rounded);
        QVUtilPocketFeature record = SweepTestRecord(part.walls, {}, {part.floor}, part.corners);
        QVSweepParameterizer sp;
        QVEdge edge;
        double taper = 7.0;
        QVUnitVector direction(1, 0, 0);
        ASSERT_EQ(sp.FindSweepEdge(&record, edge, &taper, &direction, 0), 1);
        ASSERT_FALSE(edge.IsNull());
        EXPECT_EQ(GetEdgeCurveKind(edge), 0);
        QVPosition s, e;
        ASSERT_EQ(GetEdgeEndPoints(edge, &s, &e), 2);
        EXPECT_NE(parallel(e - s, QVVector(0, 1, 0)), 0);
        // The equidistant edges need no taper: the outputs are the reset taper and the untouched
        // direction.
        EXPECT_EQ(taper, 0.0);
        EXPECT_EQ(direction, QVUnitVector(1, 0, 0));
    }
}

TEST(SweepEdge, DraftedWallsMeasureTheirTaper) {
    const paramtest::BlindPocketPart part = paramtest::MakeDraftedPocket(5.0);
    ASSERT_NE(part.body, 0);
    // Two walls that meet: one lateral edge, so no pair of edges is compared and the taper is
    // measured as for walls whose edges are not parallel, against the direction the two walls
    // give; the edge is the one they share.
    std::vector<int> pair;
    for (size_t i = 1; i < part.walls.size() && pair.empty(); ++i)
        if (GetSharedEdges(QVFace(part.walls[0]), QVFace(part.walls[i])).num_entry() == 1)
            pair = {part.walls[0], part.walls[i]};
    ASSERT_EQ(pair.size(), 2u);
    for (const std::vector<int>& walls : {part.walls, pair}) {
        SCOPED_TRACE(walls.size() == 2 ? "one lateral edge" : "four walls");
        QVUtilPocketFeature record = SweepTestRecord(walls, {}, {part.floor}, {});
        QVSweepParameterizer sp;
        QVEdge edge;
        double taper = 0.0;
        QVUnitVector direction;
        ASSERT_EQ(sp.FindSweepEdge(&record, edge, &taper, &direction, 0), 1);
        EXPECT_FALSE(edge.IsNull());
        EXPECT_EQ(GetEdgeCurveKind(edge), 0);
        if (walls.size() == 2) {
            QVFace f, g;
            GetEdgeFaces(edge, f, g);
            EXPECT_TRUE((f.GetTag() == pair[0] && g.GetTag() == pair[1]) ||
                        (f.GetTag() == pair[1] && g.GetTag() == pair[0]));
            EXPECT_FALSE(direction == QVUnitVector());
            continue;
        }
        EXPECT_NEAR(std::fabs(taper), 5.0 * 3.14159265358979 / 180.0, 1e-6);
        EXPECT_NE(parallel(direction, QVVector(0, 1, 0)), 0);
    }
}

TEST(SweepEdge, ASlotAlongAnArcHasACircularSweepEdge) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "NURBS copy" : "analytic");
        const paramtest::OcctPocket part = paramtest::MakeArcSlot(nurbs);
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.walls.size(), 2u);
        ASSERT_NE(part.walls[0], 0);
        ASSERT_NE(part.walls[1], 0);
        ASSERT_EQ(part.floors.size(), 1u);
        // The slot's section: inner wall, floor, outer wall.
        QVUtilPocketFeature record = SweepTestRecord({part.walls[0], part.floors[0], part.walls[1]}, {}, {}, {});
        QVSweepParameterizer sp;
        QVEdge edge;
        ASSERT_EQ(sp.FindSweepEdge(&record, edge, nullptr, nullptr, 0), 1);
        ASSERT_FALSE(edge.IsNull());
        EXPECT_EQ(GetEdgeCurveKind(edge), 1);
        EXPECT_NEAR(edge.GetMidPos().z(), 14.0, 1e-6);
    }
}

TEST(SweepEdge, SingleSweptFaces) {
    // A cylinder between two ring edges: no edge is searched.
    const topotest::Part bore = topotest::MakeCounterbore();
    QVUtilPocketFeature hole = SweepTestRecord({bore.faces[3]}, {}, {}, {});
    QVSweepParameterizer sp;
    QVEdge edge(12345);
    EXPECT_EQ(sp.FindSweepEdge(&hole, edge, nullptr, nullptr, 0), 1);
    EXPECT_TRUE(edge.IsNull());
    // A cone is no sweep.
    const int cone = miltest::MakeConeTwin(2.0, 3.0, 2.0);
    ASSERT_NE(cone, 0);
    QVUtilPocketFeature conical = SweepTestRecord({cone}, {}, {}, {});
    EXPECT_EQ(sp.FindSweepEdge(&conical, edge, nullptr, nullptr, 0), 0);
    EXPECT_EQ(sp.FindSweepEdge(nullptr, edge, nullptr, nullptr, 0), 0);
    QVUtilPocketFeature empty;
    EXPECT_EQ(sp.FindSweepEdge(&empty, edge, nullptr, nullptr, 0), 0);
}

TEST(SweepEdge, OptionsAndIsoDirection) {
    EXPECT_DOUBLE_EQ(QVSweepParameterizer().GetOptions()->GetSweepTolerance(), 0.01);
    SweepRecognitionOptions options;
    options.SetSweepTolerance(0.2);
    EXPECT_DOUBLE_EQ(QVSweepParameterizer(options).GetOptions()->GetSweepTolerance(), 0.2);

    // The planar wall x = 15 of the through slot: its first coedge runs along one family of its
    // iso-lines.
    const paramtest::OcctPocket slot = paramtest::MakeThroughSlotPart(false);
    ASSERT_FALSE(slot.walls.empty());
    QVFace wall(slot.walls[0]);
    QVSweepParameterizer sp;
    int code = -10;
    ASSERT_EQ(sp.GetIsoDirection(wall, code), 1);
    EXPECT_TRUE(code == 0 || code == 1);
    QVFace none;
    EXPECT_EQ(sp.GetIsoDirection(none, code), 0);
}

TEST(SweepEdge, OrderSweepEdgesWalksFromAnOpenEnd) {
    // The through slot's floor between its walls: the two floor edges, listed end first.
    const topotest::Part slot = topotest::MakeThroughSlot();
    const QVTagList a = GetSharedEdges(QVFace(slot.faces[4]), QVFace(slot.faces[3]));
    const QVTagList b = GetSharedEdges(QVFace(slot.faces[3]), QVFace(slot.faces[5]));
    ASSERT_EQ(a.num_entry(), 1);
    ASSERT_EQ(b.num_entry(), 1);
    const int ea = QVCoEdge(a[0]).GetEdge().GetTag(), eb = QVCoEdge(b[0]).GetEdge().GetTag();
    QVUtilPocketFeature record = SweepTestRecord({slot.faces[4], slot.faces[3]}, {}, {}, {});
    AQVList<int> edges;
    edges.Append(ea);
    edges.Append(eb);
    edges.Append(99999);
    QVSweepParameterizer sp;
    ASSERT_EQ(sp.OrderSweepEdges(&record, edges), 1);
    // eb has one face (the floor) among the walls and starts the walk; ea follows across the
    // floor; the unknown tag is dropped.
    ASSERT_EQ(edges.GetCount(), 2);
    EXPECT_EQ(edges[0], eb);
    EXPECT_EQ(edges[1], ea);
    EXPECT_EQ(sp.OrderSweepEdges(nullptr, edges), 0);
    EXPECT_EQ(sp.RejectSweepEdges(edges), 0);
}

TEST(SweepProfile, SectionOfTheWallRing) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(true);
    std::vector<int> walls = part.walls;
    walls.insert(walls.end(), part.corners.begin(), part.corners.end());
    QVUtilPocketFeature record = SweepTestRecord(walls, {}, {part.floor}, {});
    QVSweepParameterizer sp;
    // The plane of the opening face: the section is bounded by that face's box.
    int mode = 1;
    QVBody body;
    ASSERT_EQ(sp.BuildSweepProfile(&record, QVPosition(10, 0, 10), QVVector(0, 1, 0), body, &mode), 1);
    ASSERT_FALSE(body.IsNull());
    EXPECT_EQ(body.GetNumFaces(), 1);
    EXPECT_NEAR(body.GetBox().low().y(), 0.0, 1e-6);
    QVTagList edges;
    body.GetAllEdges(edges);
    EXPECT_EQ(edges.num_entry(), 8);
    body.DeleteBody();

    // Any other mode makes nothing.
    QVBody none;
    for (int other : {2, -1}) {
        EXPECT_EQ(sp.BuildSweepProfile(&record, QVPosition(10, 0, 10), QVVector(0, 1, 0), none, &other), 0);
        EXPECT_TRUE(none.IsNull());
    }
}

TEST(SweepProfile, AWallRingThatDoesNotCloseGivesNothingWithoutSideFaces) {
    // Two opposite walls of the pocket: no ring.
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    QVUtilPocketFeature record = SweepTestRecord({part.walls[0], part.walls[2]}, {}, {part.floor}, {});
    QVSweepParameterizer sp;
    for (int mode : {0, 1}) {
        QVBody body;
        EXPECT_EQ(sp.BuildSweepProfile(&record, QVPosition(10, 0, 10), QVVector(0, 1, 0), body, &mode), 0) << mode;
        EXPECT_TRUE(body.IsNull()) << mode;
    }
}

namespace {

// One question to the sweep-edge search about walls that meet in no edge.
struct SingleFaceQuestion {
    std::string what;
    std::vector<int> walls;
    double tolerance;
    int mode;
};

struct SweepAnswer {
    int result = -1;
    int edge = -1;
    bool operator==(const SweepAnswer& other) const { return result == other.result && edge == other.edge; }
};

// The search's answer with the walls as the record's walls; `around` fills the record's floors and
// sides, which the single-face search does not read.
SweepAnswer AskSweepEdge(const SingleFaceQuestion& q, const std::vector<int>& around) {
    SweepRecognitionOptions options;
    options.SetSweepTolerance(q.tolerance);
    QVSweepParameterizer sp(options);
    QVUtilPocketFeature record = SweepTestRecord(q.walls, around, around, {});
    QVEdge edge(12345);
    SweepAnswer answer;
    answer.result = sp.FindSweepEdge(&record, edge, nullptr, nullptr, q.mode);
    answer.edge = edge.GetTag();
    return answer;
}

int BodyOfFace(int face) { return QVFace(face).GetBody().GetTag(); }

}  // namespace

TEST(SweepEdgeScope, GivesWhatTheSearchGivesForEachQuestion) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copies" : "analytic");
        const paramtest::OcctPocket slot = paramtest::MakeThroughSlotPart(nurbs);
        const paramtest::OcctPocket arc = paramtest::MakeArcSlot(nurbs);
        const paramtest::OcctPocket post = paramtest::MakeRoundPost(nurbs);
        ASSERT_EQ(slot.walls.size(), 2u);
        ASSERT_EQ(arc.walls.size(), 2u);
        ASSERT_EQ(post.walls.size(), 1u);
        // A torus band is no sweep to the default tolerance; to a coarse one, or when the mode
        // passes every iso-curve test, it is.
        const int torus = miltest::MakeTorusTwin(5.0, 1.0);
        ASSERT_NE(torus, 0);
        const std::vector<SingleFaceQuestion> questions = {
            {"slot wall x = 15", {slot.walls[0]}, 0.01, 0},
            {"slot wall x = 25", {slot.walls[1]}, 0.01, 0},
            {"slot walls, one order", {slot.walls[0], slot.walls[1]}, 0.01, 0},
            {"slot walls, the other order", {slot.walls[1], slot.walls[0]}, 0.01, 0},
            {"slot floor", {slot.floors[0]}, 0.01, 0},
            {"arc slot inner wall", {arc.walls[0]}, 0.01, 0},
            {"arc slot walls", {arc.walls[1], arc.walls[0]}, 0.01, 0},
            {"round post, bounded by its rims", {post.walls[0]}, 0.01, 0},
            {"torus", {torus}, 0.01, 0},
            {"torus, coarse tolerance", {torus}, 0.5, 0},
            {"torus, pairwise mode", {torus}, 0.01, 1},
            {"torus, passing mode", {torus}, 0.01, 2},
        };
        std::vector<SweepAnswer> expected;
        for (const SingleFaceQuestion& q : questions) expected.push_back(AskSweepEdge(q, {}));
        // The answers differ where the questions do, so that an answer given for the wrong
        // question shows.
        EXPECT_NE(expected[0].edge, expected[1].edge);
        EXPECT_EQ(expected[2].edge, expected[1].edge);
        EXPECT_EQ(expected[3].edge, expected[0].edge);
        EXPECT_EQ(expected[7].result, 1);
        EXPECT_EQ(expected[7].edge, 0);
        EXPECT_EQ(expected[8].result, 0);
        EXPECT_EQ(expected[9].result, 1);
        EXPECT_NE(expected[9].edge, 0);
        EXPECT_EQ(expected[11].result, 1);
        EXPECT_EQ(expected[11].edge, 0);

        // Under a scope over each body, each question asked twice (the second time the other way
        // round and about records with other floors and sides) has the answer it has without one.
        for (int body : {slot.body, arc.body, post.body, BodyOfFace(torus)}) {
            const QVSweepEdgeScope scope(body);
            for (int pass = 0; pass < 2; ++pass) {
                for (size_t k = 0; k < questions.size(); ++k) {
                    const size_t i = pass == 0 ? k : questions.size() - 1 - k;
                    if (BodyOfFace(questions[i].walls[0]) != body) continue;
                    const std::vector<int> around =
                        pass == 0 ? std::vector<int>{} : std::vector<int>{slot.top, slot.floors[0], arc.floors[0]};
                    EXPECT_EQ(AskSweepEdge(questions[i], around), expected[i]) << questions[i].what << ", pass " << pass;
                }
            }
        }
    }
}

TEST(SweepEdgeScope, MeasuresAfreshOutsideItsBodyAndAfterItEnds) {
    // The search measures a B-surface wall through iso-curves it makes and deletes: the shape
    // revision moves on. An answer the scope gives makes nothing.
    const paramtest::OcctPocket slot = paramtest::MakeThroughSlotPart(true);
    const paramtest::OcctPocket other = paramtest::MakeThroughSlotPart(true);
    ASSERT_EQ(slot.walls.size(), 2u);
    ASSERT_EQ(other.walls.size(), 2u);
    const SingleFaceQuestion wall{"slot wall", {slot.walls[0]}, 0.01, 0};
    const SingleFaceQuestion mixed{"walls of two parts", {slot.walls[1], other.walls[0]}, 0.01, 0};
    const SweepAnswer expected = AskSweepEdge(wall, {});
    const SweepAnswer expectedMixed = AskSweepEdge(mixed, {});
    ASSERT_EQ(expected.result, 1);
    ASSERT_NE(expected.edge, 0);
    // Whether asking measured, and the answer.
    const std::vector<int> around = {slot.floors[0]};
    const auto measures = [&around](const SingleFaceQuestion& q, const SweepAnswer& answer) {
        const std::uint64_t before = MDLShapeRevision();
        EXPECT_EQ(AskSweepEdge(q, around), answer) << q.what;
        return MDLShapeRevision() != before;
    };
    EXPECT_TRUE(measures(wall, expected));
    {
        const QVSweepEdgeScope scope(slot.body);
        EXPECT_TRUE(measures(wall, expected)) << "the first question";
        EXPECT_FALSE(measures(wall, expected)) << "asked again";
        // Walls not all of the scope's body are measured each time.
        EXPECT_TRUE(measures(mixed, expectedMixed));
        EXPECT_TRUE(measures(mixed, expectedMixed));
        {
            // A scope over another part keeps answers of its own.
            const QVSweepEdgeScope inner(other.body);
            EXPECT_TRUE(measures(wall, expected)) << "inside a scope over the other part";
            EXPECT_TRUE(measures(wall, expected)) << "inside a scope over the other part, again";
        }
        EXPECT_FALSE(measures(wall, expected)) << "once the inner scope ended";
        {
            const QVSweepEdgeScope none(0);
            EXPECT_TRUE(measures(wall, expected)) << "inside a scope over no body";
        }
    }
    EXPECT_TRUE(measures(wall, expected)) << "after the scope ended";
}
