// The closing steps' targets and curves on the openings of fixture parts (analytic and B-surface
// copies): the ranking of opposite results, the targets of a step's start edge (a point on the side
// face the step's faces must grow to; an opposite edge across a through slot), the substitute
// curves that carry the external edges on, and the choice of a hole's start edge.
#include <gtest/gtest.h>

#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "SolidFixtures.h"
#include "kerdepen/SOLID/DeleteFaceCurveQueries.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"
#include "modelutil/TopologyAccessors.h"

namespace solidtest {
namespace {

QVOppositeResult Result(int failed, int adjacent, double distance, double faceDistance) {
    QVOppositeResult r;
    r.failedChecks = failed;
    r.adjacent = adjacent;
    r.distance = distance;
    r.faceDistance = faceDistance;
    return r;
}

TEST(OppositeResults, RankedByChecksThenAdjacencyThenDistance) {
    struct Case {
        QVOppositeResult a, b;
        int expected;
    };
    const double tiny = 0.5 * QV_RESNOR;
    const Case cases[] = {
        {Result(0, 0, 9.0, 9.0), Result(1, 1, 1.0, 0.0), 1},   // fewer failed checks first
        {Result(2, 1, 1.0, 0.0), Result(1, 0, 9.0, 0.0), -1},
        {Result(0, 1, 5.0, 0.0), Result(0, 0, 5.0 - tiny, 0.0), 1},  // an adjacent one wins a near tie
        {Result(0, 1, 5.0, 0.0), Result(0, 0, 4.0, 0.0), -1},  // but not when farther
        {Result(0, 0, 5.0, 0.0), Result(0, 1, 5.0, 0.0), -1},
        {Result(0, 0, -2.0, 1.0), Result(0, 0, 3.5, 0.0), 1},  // by face distance and distance, signs aside
        {Result(0, 0, 2.0, 2.0), Result(0, 0, 3.0, 0.0), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(QVDeleteFaceProblem::CompareOppositeResults(&c.a, &c.b), c.expected);
    EXPECT_EQ(QVDeleteFaceProblem::CompareOppositeResults(nullptr, &cases[0].b), 0);
}

struct PreparedHole {
    FeaturePart part;
    QVDeleteFaceProblem problem;
    std::unique_ptr<QVLoopHole> hole;
};

void Prepare(Feature feature, bool bsurface, PreparedHole& out) {
    out.part = MakeFeaturePart(feature, bsurface);
    ASSERT_NE(out.part.body, 0);
    std::vector<int> rubber;
    ASSERT_EQ(out.problem.DeleteFacesToRubber(QVBody(out.part.body), out.part.feature, rubber, 1), 1);
    ASSERT_EQ(rubber.size(), 1u);
    int ok = 0;
    out.hole = out.problem.BuildLoopHole(QVFace(rubber.front()), ok);
    ASSERT_EQ(ok, 1);
    ASSERT_EQ(out.problem.PrepareLoopHole(*out.hole), 1);
    ASSERT_NE(out.hole->startEdge, nullptr);
}

void Release(PreparedHole& h) {
    h.hole.reset();
    QVBody(h.part.body).DeleteBody();
    QVBody(h.part.base).DeleteBody();
}

// The step (a block of 40 x 30 x 20 with the corner x > 25, z > 12 cut away): the start edge runs
// into the opening along the step's top (at x = 25, its line meeting the side face x = 40 15
// further on) or up the side face (at z = 12, its line meeting the top z = 20 8 further on); the
// face it meets is the neighbour of the opening across from it, and no edge lies on that line.
TEST(OppositeResults, StepEdgeTargetsThePointOnTheFaceAcross) {
    for (bool bsurface : {false, true}) {
        SCOPED_TRACE(bsurface);
        PreparedHole h;
        Prepare(Feature::Step, bsurface, h);
        QVPosition end;
        ASSERT_TRUE(deleteface::VertexPosition(deleteface::EndVertex(h.hole->startEdge->coedge), end));
        const bool alongTop = std::fabs(end[2] - 20.0) < 1e-6;
        std::vector<std::unique_ptr<QVOppositeResult>> results;
        ASSERT_EQ(h.problem.FindOppositeResults(*h.hole, results), 1);
        const QVOppositeResult& best = *results.front();
        EXPECT_EQ(best.kind, 1);
        EXPECT_EQ(best.hole, h.hole.get());
        ASSERT_NE(best.face, nullptr);
        const QVBox box = best.face->face.GetBox();
        const int axis = alongTop ? 0 : 2;
        const double level = alongTop ? 40.0 : 20.0;
        EXPECT_NEAR(box.low()[axis], level, 1e-6);
        EXPECT_NEAR(box.high()[axis], level, 1e-6);
        EXPECT_NEAR(best.point[0], 40.0, 1e-6);
        EXPECT_NEAR(best.point[2], 20.0, 1e-6);
        EXPECT_NEAR(best.distance, alongTop ? 15.0 : 8.0, 1e-6);
        EXPECT_EQ(best.adjacent, 1);
        EXPECT_EQ(best.failedChecks, 0);
        for (const auto& r : results) EXPECT_EQ(r->kind, 1);
        Release(h);
    }
}

// Across a through slot the start edge's line runs into the edge on the slot's other side: the
// edge target comes first.
TEST(OppositeResults, SlotEdgeTargetsTheEdgeAcross) {
    for (bool bsurface : {false, true}) {
        SCOPED_TRACE(bsurface);
        PreparedHole h;
        Prepare(Feature::ThroughSlot, bsurface, h);
        std::vector<std::unique_ptr<QVOppositeResult>> results;
        ASSERT_EQ(h.problem.FindOppositeResults(*h.hole, results), 1);
        const QVOppositeResult& best = *results.front();
        EXPECT_EQ(best.kind, 0);
        ASSERT_NE(best.edge, nullptr);
        EXPECT_NEAR(best.distance, 10.0, 1e-6);
        EXPECT_EQ(best.faceDistance, 0.0);
        Release(h);
    }
}

// Every external edge of the step's opening gets a substitute curve in the table: a straight one
// (its faces meet along it) through the edge's ends, which the lookup gives unless told not to.
TEST(SubstituteCurves, EveryExternalEdgeIsCarriedOn) {
    for (bool bsurface : {false, true}) {
        SCOPED_TRACE(bsurface);
        PreparedHole h;
        Prepare(Feature::Step, bsurface, h);
        for (const auto& e : h.hole->externalEdges) {
            const QVEdge edge(deleteface::EdgeOf(e->coedge));
            QVCurve table, own;
            int tableSense = -1, ownSense = -1;
            h.problem.GetEdgeCurve(edge.GetTag(), 0, table, tableSense);
            h.problem.GetEdgeCurve(edge.GetTag(), 1, own, ownSense);
            EXPECT_EQ(own.GetTag(), GetCurveOfEdge(edge).GetTag());
            EXPECT_NE(table.GetTag(), own.GetTag());
            EXPECT_EQ(deleteface::CurveType(table), 0);
            EXPECT_EQ(e->isoCurve, 0);  // planes: no isoparametric line is asked for
            QVPosition start, end;
            GetEdgeEndPoints(edge, &start, &end);
            for (const QVPosition& p : {start, end, edge.GetMidPos()})
                EXPECT_LT(deleteface::CurveDistance(table, p), QV_RESABS);
            // The sense says whether the curve runs with the edge.
            QVPosition q;
            QVVector t;
            ASSERT_TRUE(deleteface::CurveClosest(table, edge.GetMidPos(), q, nullptr, &t));
            EXPECT_EQ((t % (end - start) > 0.0) ? 1 : 0, tableSense);
        }
        Release(h);
    }
}

TEST(StartEdge, FirstOpeningEdgeElseLastTrailElseFirst) {
    struct Case {
        std::vector<std::pair<int, int>> edges;  // (has a coedge, is a trail edge)
        int expected;
    };
    const Case cases[] = {{{{1, 1}, {1, 0}, {1, 0}}, 1},
                          {{{0, 0}, {1, 1}, {1, 1}, {0, 0}}, 2},
                          {{{0, 0}, {0, 0}}, 0},
                          {{{1, 0}}, 0}};
    for (const Case& c : cases) {
        QVLoopHole hole;
        for (const auto& [coedge, trail] : c.edges) {
            auto e = std::make_unique<QVExternalEdge>();
            if (coedge) e->coedge = QVCoEdge(1000 + static_cast<int>(hole.externalEdges.size()));
            e->isTrail = trail;
            hole.externalEdges.push_back(std::move(e));
        }
        EXPECT_EQ(QVDeleteFaceProblem::ChooseStartEdge(hole), 1);
        EXPECT_EQ(hole.startEdge, hole.externalEdges[c.expected].get());
    }
    QVLoopHole empty;
    QVDeleteFaceProblem::ChooseStartEdge(empty);
    EXPECT_EQ(empty.startEdge, nullptr);
}

}  // namespace
}  // namespace solidtest
