// The groove record's entity run, its accessors, the roles it gives its edges and the dropping of
// corner blends, on chains built by hand; and the ray hits on profile edges.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KernelFixtures.h"
#include "ProfileSheets.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"

namespace {

// A linked run of vertices and line edges without kernel geometry; blends[i] marks edge i as a
// corner blend and arcs[i] gives it the circle's curve type.
struct HandChain {
    // The chain owns its entities and hands out raw pointers. Each one is allocated by itself, so
    // the links stay good when the vectors grow, and the chain has to outlive the use of any
    // record filled from it.
    std::vector<std::unique_ptr<AaqvVertex>> vertices;
    std::vector<std::unique_ptr<AaqvEdge>> edges;

    // Builds n edges between n + 1 vertices at x = 0 to n. Flag lists shorter than n are filled up
    // with 0, so an empty list marks no edge.
    HandChain(int n, std::vector<int> blends = {}, std::vector<int> arcs = {}) {
        blends.resize(n, 0);
        arcs.resize(n, 0);
        for (int i = 0; i <= n; ++i) vertices.push_back(std::make_unique<AaqvVertex>(QVPosition(i, 0, 0)));
        for (int i = 0; i < n; ++i) {
            auto edge = std::make_unique<AaqvLine>(QVCoEdge());
            edge->isCornerBlend = blends[i];
            edge->curveType = arcs[i] ? 1 : 0;
            // Edge i lies between vertices i and i + 1 and is linked both ways. The edge is moved
            // into the vector last, because the local pointer is null after that.
            edge->prev = vertices[i].get();
            edge->next = vertices[i + 1].get();
            vertices[i]->next = edge.get();
            vertices[i + 1]->prev = edge.get();
            edges.push_back(std::move(edge));
        }
    }
    // Adds vertices and edges in turn, V0 E0 V1 E1 up to the last vertex, which has no edge after
    // it. Edge i therefore becomes entity 2i + 1 of the record.
    void FillRecord(AaqvFeature& record) const {
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            record.AddEntity(vertices[i].get(), 0);
            if (i < edges.size()) record.AddEntity(edges[i].get(), 0);
        }
    }
};

TEST(GrooveRecordRun, EdgesAndVerticesAreAddressedByTheirOwnIndices) {
    HandChain chain(3);
    AaqvFeature record("OD Square Groove");
    chain.FillRecord(record);
    EXPECT_EQ(record.GetVertexCount(), 4);
    EXPECT_EQ(record.GetEdgeCount(), 3);
    EXPECT_EQ(record.GetEntityCount(), 7);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(record.GetEdge(i), chain.edges[i].get()) << i;
    // An index outside the run gives null at either end, not a clamped entity.
    EXPECT_EQ(record.GetEdge(3), nullptr);
    EXPECT_EQ(record.GetEdge(-1), nullptr);
    EXPECT_EQ(record.GetVertex(3), chain.vertices[3].get());
    EXPECT_EQ(record.GetVertex(4), nullptr);
    EXPECT_EQ(record.GetEntity(7), nullptr);
    int at = 0;
    EXPECT_EQ(record.FindEntity(chain.edges[1].get(), &at), 1);
    // The position counts entities, not edges: V0, E0 and V1 come before edge 1, so it is found at
    // 3.
    EXPECT_EQ(at, 3);

    // Removal keeps the counts, and insertion recounts the run.
    EXPECT_EQ(record.RemoveEntity(chain.vertices[3].get()), 1);
    EXPECT_EQ(record.RemoveEntity(chain.edges[2].get()), 1);
    EXPECT_EQ(record.RemoveEntity(chain.edges[2].get()), 0);
    EXPECT_EQ(record.GetEntityCount(), 5);
    // The new entity goes in front of the one named second, so edge 2 becomes entity 0, ahead of
    // vertex 0.
    EXPECT_EQ(record.InsertEntity(chain.edges[2].get(), chain.vertices[0].get()), 0);
    EXPECT_EQ(record.GetEdgeCount(), 3);
    EXPECT_EQ(record.GetVertexCount(), 4);
    EXPECT_EQ(record.GetEntity(0), chain.edges[2].get());
}

TEST(GrooveRecordRun, FaceTagsAndNamesAreCopied) {
    HandChain chain(2);
    AQVList<int> a, b;
    a.Append(11);
    a.Append(12);
    b.Append(12);
    b.Append(13);
    chain.edges[0]->SetFaceTags(a);
    chain.edges[1]->SetFaceTags(b);
    AaqvFeature record;
    chain.FillRecord(record);
    const AQVList<int> all = record.GetAllFaceTags();
    // The edges carry 11, 12 and 12, 13. The shared tag 12 is listed once, which leaves three tags
    // in the order they were first met.
    ASSERT_EQ(all.GetCount(), 3);
    EXPECT_EQ(all[0], 11);
    EXPECT_EQ(all[2], 13);

    const char* names[] = {"Seat", "Lock"};
    // Without a name count the record cannot tell how long the array is, so this call stores
    // nothing. The count has to be set first.
    record.SetNames(names);
    EXPECT_EQ(record.GetNames(), nullptr);
    record.SetNameCount(2);
    record.SetNames(names);
    // Setting the names again over existing ones must work too. The check on the pointers below
    // shows that the record holds its own copy of the text.
    record.SetNames(names);
    ASSERT_NE(record.GetNames(), nullptr);
    EXPECT_STREQ(record.GetNames()[1], "Lock");
    EXPECT_NE(record.GetNames()[1], names[1]);
}

TEST(GrooveRecordRoles, WallsAndBottomFollowTheEdgeCountTheCornerBlendsAndTheName) {
    struct Case {
        const char* what;
        const char* name;
        int edges;
        // One flag per edge; an empty list stands for no blends or no arcs.
        std::vector<int> blends, arcs;
        // These are edge indices, not entity positions, and -1 means that the groove has no bottom
        // edge.
        int firstWall, bottom, lastWall;
    };
    // Blends at the ends are passed over, so five edges with both ends blended give walls 1 and 3
    // around bottom 2. A tangent radius groove takes its arc as the bottom, even though that edge
    // is also a wall. With three edges and both ends blended, both walls fall on edge 1 and the
    // bottom is 3, past the last edge. Only the generic groove with an arc treats its blends as
    // ordinary edges, giving 0, 1, 2.
    const std::vector<Case> cases = {
        {"square", "OD Square Groove", 3, {}, {}, 0, 1, 2},
        {"leading blend", "OD Square Groove", 4, {1, 0, 0, 0}, {}, 1, 2, 3},
        {"both blends", "OD Square Groove", 5, {1, 0, 0, 0, 1}, {}, 1, 2, 3},
        {"V groove", "OD V Groove", 4, {}, {}, 0, -1, 3},
        {"two edges", "OD Radius Groove", 2, {}, {}, 0, -1, 1},
        {"tangent radius, arc first", "OD Tangent Radius Groove", 2, {}, {1, 0}, 0, 0, 1},
        {"tangent radius, line first", "OD Tangent Radius Groove", 2, {}, {0, 1}, 0, 1, 1},
        {"one edge", "OD Radius Groove", 1, {}, {}, 0, -1, 0},
        {"generic with blends, lines", "Generic Groove", 3, {1, 0, 1}, {}, 1, 3, 1},
        {"generic with blends, an arc", "Generic Groove", 3, {1, 0, 1}, {0, 0, 1}, 0, 1, 2},
        {"square with blends, an arc", "OD Square Groove", 3, {1, 0, 1}, {0, 0, 1}, 1, 3, 1},
        {"dovetail", "OD DoveTail Groove", 3, {}, {}, 0, 1, 2},
    };
    for (const Case& c : cases) {
        HandChain chain(c.edges, c.blends, c.arcs);
        AaqvFeature record(c.name);
        chain.FillRecord(record);
        // The roles come from the edges, flags and name the record has at this moment, so the run
        // must be filled before the call.
        record.AssignWallIndices();
        EXPECT_EQ(record.GetFirstWallIndex(), c.firstWall) << c.what;
        EXPECT_EQ(record.GetBottomIndex(), c.bottom) << c.what;
        EXPECT_EQ(record.GetLastWallIndex(), c.lastWall) << c.what;
    }
}

TEST(GrooveRecordRoles, CornerBlendsAreDroppedOnceFromTheMarkedEnd) {
    {
        HandChain chain(4, {1, 0, 0, 0});
        AaqvFeature record("OD Square Groove");
        chain.FillRecord(record);
        record.AssignWallIndices();
        record.SetVirtualSideIndex(3);
        record.SetTrimStart(1);
        // Vertex 0 and edge 0 leave the front, so each stored edge index moves down by one: walls
        // 1 and 3 become 0 and 2, bottom 2 becomes 1, and the virtual side goes from 3 to 2.
        record.DropCornerBlends();
        EXPECT_EQ(record.GetEdgeCount(), 3);
        EXPECT_EQ(record.GetVertex(0), chain.vertices[1].get());
        EXPECT_EQ(record.GetFirstWallIndex(), 0);
        EXPECT_EQ(record.GetBottomIndex(), 1);
        EXPECT_EQ(record.GetLastWallIndex(), 2);
        EXPECT_EQ(record.GetVirtualSideIndex(), 2);
        // A repeated call must neither take another edge nor shift the indices again.
        record.DropCornerBlends();
        EXPECT_EQ(record.GetEdgeCount(), 3);
        EXPECT_EQ(record.GetFirstWallIndex(), 0);
    }
    {
        // Dropping the last edge lowers the last wall only when that edge was the last wall.
        HandChain chain(3);
        AaqvFeature record("OD Square Groove");
        chain.FillRecord(record);
        record.AssignWallIndices();
        // With both ends marked, only the last edge goes. Vertex 2 still stands third, so nothing
        // left the front, and the last wall drops from 2 to 1 while the first stays 0.
        record.SetTrimEnd(1)->SetTrimStart(1);
        record.DropCornerBlends();
        EXPECT_EQ(record.GetEdgeCount(), 2);
        EXPECT_EQ(record.GetVertex(2), chain.vertices[2].get());
        EXPECT_EQ(record.GetFirstWallIndex(), 0);
        EXPECT_EQ(record.GetLastWallIndex(), 1);
    }
}

TEST(GrooveRecordRoles, AFreshRecordHoldsUnsetValues) {
    AaqvFeature record("OD Square Groove");
    EXPECT_EQ(record.GetFeatureClass(), 3);
    EXPECT_EQ(record.GetSubType(), 6);
    EXPECT_EQ(record.GetVirtualSideIndex(), -1);
    EXPECT_EQ(record.GetFirstWallIndex(), -1);
    QVUnitVector u;
    // Left without values on purpose: the call has to write all six, also for a record that was
    // never measured.
    double m[6];
    EXPECT_EQ(record.GetDirectionAndDimensions(u, m[0], m[1], m[2], m[3], m[4], m[5]), 1);
    EXPECT_TRUE(u == QVUnitVector(0, 0, 1));
    for (double v : m) EXPECT_EQ(v, -1.0);
    EXPECT_TRUE(record.GetPlacement() == QVTransf());
    // Without walls nothing but the bottom width is measured.
    EXPECT_EQ(record.MeasureGroove(), 0);
    // The unmeasured width keeps its -1, whereas the bottom width reads 0, so a test for -1 alone
    // does not tell that the bottom was not measured.
    EXPECT_EQ(record.GetBottomWidth(), 0.0);
    EXPECT_EQ(record.GetWidth(), -1.0);
    EXPECT_EQ(record.ComputeOpeningDirection(), 0);
    // An empty run closes at the origin without touching any geometry.
    QVPosition closing(5, 5, 5);
    // The point starts away from the origin, so finding it there proves that the call wrote it.
    record.ComputeClosingPoint(closing);
    EXPECT_TRUE(closing == QVPosition());
    EXPECT_EQ(record.ClassifyOrientation(), 0);
}

TEST(RayHitOnEdge, ALineThroughAPointMeetsALineEdgeOnlyInsideIt) {
    mdltest::StartKernel();
    struct Case {
        double y0;  // the edge runs from (3, y0) to (3, 10)
        int hit;
    };
    for (const Case& c : {Case{0.0, 1}, Case{6.0, 0}}) {
        QVBody sheet = groovetest::MakeSheet({{0, c.y0}, {3, c.y0}, {3, 10}, {0, 10}});
        ASSERT_FALSE(sheet.IsNull());
        AaqvProfile profile(sheet.GetFirstFace());
        profile.ClassifyAll();
        const AaqvEdge* edge = nullptr;
        AaqvEntity* e = profile.GetFirst();
        // The walk is bounded by the entity count and does not look for a null link at the end.
        // The test on x rules out the other upright side of the sheet, at x = 0.
        for (int i = 0; i < profile.GetEntityCount(); ++i, e = e->next)
            if (auto* line = dynamic_cast<AaqvLine*>(e); line && line->directionCode == 'C' &&
                                                          line->coEdge.GetStartPos().GetValue().x() > 1.0)
                edge = line;
        // A null edge also gives 0, the same answer as a miss, so the edge has to be found before
        // the answers mean anything.
        ASSERT_TRUE(edge);
        QVPosition out;
        // The line y = 5 crosses x = 3 at (3, 5). That lies on the edge from y = 0 to 10 but below
        // the one from 6 to 10. The crossing is written to the output in both cases, so only the
        // return value tells a hit from a miss.
        EXPECT_EQ(RayHitOnEdge(QVPosition(0, 5, 0), QVUnitVector(1, 0, 0), edge, out), c.hit) << c.y0;
        EXPECT_NEAR(out.x(), 3.0, 1e-9);
        EXPECT_NEAR(out.y(), 5.0, 1e-9);
        // Along the edge there is no hit, and out stays.
        QVPosition kept(7, 7, 7);
        EXPECT_EQ(RayHitOnEdge(QVPosition(0, 5, 0), QVUnitVector(0, 1, 0), edge, kept), 0);
        EXPECT_TRUE(kept == QVPosition(7, 7, 7));
        EXPECT_EQ(RayHitOnEdge(QVPosition(0, 5, 0), QVUnitVector(1, 0, 0), nullptr, kept), 0);
        sheet.DeleteBody();
    }
}

TEST(RayHitOnEdge, ALineMeetsAnArcEdgeAtItsNearestPointOnTheArc) {
    mdltest::StartKernel();
    // The top of the sheet is the minor arc about (5, 5) of radius 5 from (10, 5) over (5, 10) to (0, 5).
    QVBody sheet = groovetest::MakeSheet({{0, 0}, {10, 0}, {10, 5, true, 5, 5, 5}, {0, 5}});
    ASSERT_FALSE(sheet.IsNull());
    AaqvProfile profile(sheet.GetFirstFace());
    profile.ClassifyAll();
    const AaqvEdge* arc = nullptr;
    AaqvEntity* e = profile.GetFirst();
    // The sheet has a single arc, so the one entity of kind 4 is the edge wanted.
    for (int i = 0; i < profile.GetEntityCount(); ++i, e = e->next)
        if (e->GetKind() == 4) arc = static_cast<const AaqvEdge*>(e);
    ASSERT_TRUE(arc);
    QVPosition out;
    // The line x = 5 cuts the full circle at (5, 10) and (5, 0), but only the first lies on the
    // upper half that forms the edge.
    ASSERT_EQ(RayHitOnEdge(QVPosition(5, 20, 0), QVUnitVector(0, -1, 0), arc, out), 1);
    EXPECT_NEAR(out.x(), 5.0, 1e-9);
    EXPECT_NEAR(out.y(), 10.0, 1e-9);
    // The line y = 12 passes over the arc.
    EXPECT_EQ(RayHitOnEdge(QVPosition(0, 12, 0), QVUnitVector(1, 0, 0), arc, out), 0);
    sheet.DeleteBody();
}

}  // namespace
