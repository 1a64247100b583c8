// The edge feature and perimeter feature steps that the automatic process runs late, and the edge
// features they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "genmill/CMfgPerimeterFeatureFinder.h"
#include "genmill/EdgeFeatures.h"
#include "geometry/QVBox.h"
#include "geometry/QVVector.h"
#include "pk/api/pk.h"
#include "pockets/EdgeFeatureStep.h"
#include "process/CMfgAutomaticProcess.h"

using processtest::Block;

namespace {

// The 10 x 10 x 10 block with a 4 x 4 pocket 4 deep in its top.
int PocketBlock() {
    MDLBody body(Block(0, 0, 0, 10, 10, 10));
    AqvLinkList<int> pieces;
    EXPECT_EQ(body.Subtract(MDLBody(Block(0, 0, 6, 4, 4, 5)), pieces).GetStatus(), MIL_OK);
    return body.GetTag();
}

std::vector<CMfgEdgeFeature*> EdgeFeatures(CMfgPtrList& list) {
    std::vector<CMfgEdgeFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        if (auto* e = dynamic_cast<CMfgEdgeFeature*>(static_cast<CMfgFeature*>(list.GetNext(pos)))) out.push_back(e);
    return out;
}

void DeleteAll(CMfgPtrList& list) {
    while (!list.IsEmpty()) delete static_cast<CMfgFeature*>(list.RemoveHead());
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST(EdgeFeatureStep, ConvexEdgesOfTheWholeBodyBecomeEdgeFeatures) {
    struct Case {
        const char* name;
        int body;
        QVVector direction;
        int result;
        size_t features;
    };
    const int block = processtest::MakeBlock();
    const int pocket = PocketBlock();
    const std::vector<Case> cases = {
        {"a block: all twelve edges", block, QVVector(), 1, 12},
        // The pocket's floor and corner edges are concave; its rim and the block's edges stay.
        {"a pocketed block: the concave edges are left out", pocket, QVVector(), 1, 16},
        {"no body", 0, QVVector(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgPtrList features;
        EXPECT_EQ(EdgeFeatureStep().Run(QVBody(c.body), c.direction, features), c.result);
        EXPECT_EQ(EdgeFeatures(features).size(), c.features);
        DeleteAll(features);
    }
    AQVList<int> none, accepted;
    EXPECT_EQ(EdgeFeatureStep().FilterConvexEdges(none, accepted), 0);
}

TEST(EdgeFeatureStep, ASetupDirectionKeepsTheEdgesSeenFromItsSide) {
    // Each body also as a copy whose faces lie on B-surfaces.
    struct Case {
        const char* name;
        QVVector direction;
        int result;
        size_t features;
        // The edges seen are those whose middle lies at least this far along -direction (the
        // 10 x 10 x 10 block spans x and y from -5 to 5 and z from 0 to 10).
        double nearest;
    };
    const std::vector<Case> blockCases = {
        {"looking down: the four top edges", QVVector(0, 0, -1), 1, 4, 10.0},
        {"looking up: the four bottom edges", QVVector(0, 0, 2), 1, 4, 0.0},
        {"looking along -x: the four edges of the side at x = 5", QVVector(-1, 0, 0), 1, 4, 5.0},
        // The three faces turned toward the eye bound nine edges; the three that meet at the
        // corner farthest from the eye are hidden.
        {"looking at a corner: nine edges", QVVector(-1, -1, -1), 1, 9, 5.0},
        {"a null direction takes every edge", QVVector(), 1, 12, -1e9},
    };
    const int plain = processtest::MakeBlock();
    const int pocket = PocketBlock();
    for (int body : {plain, regiontest::NurbsCopyOf(plain)}) {
        SCOPED_TRACE(body == plain ? "analytic block" : "B-surface block");
        ASSERT_NE(body, 0);
        for (const Case& c : blockCases) {
            SCOPED_TRACE(c.name);
            CMfgPtrList features;
            EXPECT_EQ(EdgeFeatureStep().Run(QVBody(body), c.direction, features), c.result);
            const std::vector<CMfgEdgeFeature*> made = EdgeFeatures(features);
            EXPECT_EQ(made.size(), c.features);
            if (c.direction.len() > 0) {
                const QVVector back = -c.direction;
                QVTagList edges;
                QVBody(body).GetAllEdges(edges);
                // The count of edges whose middle lies on the eye's side matches what was made.
                size_t near = 0;
                for (int i = 0; i < edges.GetCount(); ++i) {
                    const QVPosition m = QVEdge(edges[i]).GetMidPos();
                    if (m.x() * back.x() + m.y() * back.y() + m.z() * back.z() >= c.nearest - 1e-6) ++near;
                }
                EXPECT_EQ(near, c.features);
            }
            DeleteAll(features);
        }
    }
    for (int body : {pocket, regiontest::NurbsCopyOf(pocket)}) {
        SCOPED_TRACE(body == pocket ? "analytic pocket block" : "B-surface pocket block");
        ASSERT_NE(body, 0);
        // Looking down into the closed pocket: the top's four outer edges and the pocket's four rim
        // edges; the floor is seen but its edges are concave, the walls are not turned to the eye.
        CMfgPtrList down, up;
        EXPECT_EQ(EdgeFeatureStep().Run(QVBody(body), QVVector(0, 0, -1), down), 1);
        EXPECT_EQ(EdgeFeatures(down).size(), 8u);
        // Looking up: the bottom's four edges only; the pocket faces away.
        EXPECT_EQ(EdgeFeatureStep().Run(QVBody(body), QVVector(0, 0, 1), up), 1);
        EXPECT_EQ(EdgeFeatures(up).size(), 4u);
        DeleteAll(down);
        DeleteAll(up);
    }
    CMfgPtrList none;
    EXPECT_EQ(EdgeFeatureStep().FindVisibleEdges(QVBody(), QVVector(0, 0, 1), none), 0);
    EXPECT_EQ(EdgeFeatureStep().FindVisibleEdges(QVBody(plain), QVVector(), none), 0);
    EXPECT_TRUE(none.IsEmpty());
}

// The 10 x 10 x 10 block less a box across its +x side over x in [2, 6] and z in [low, high].
int NotchedBlock(double low, double high) {
    MDLBody body(Block(0, 0, 0, 10, 10, 10));
    AqvLinkList<int> pieces;
    EXPECT_EQ(body.Subtract(MDLBody(Block(4, 0, low, 4, 12, high - low)), pieces).GetStatus(), MIL_OK);
    return body.GetTag();
}

// A step and a notch on the block's +x side. The step (cut to the top) shows its floor at z = 5 from
// above: its three convex edges are seen beside the top's four. The notch (z in [3, 7]) has the same
// floor with the same three convex edges, turned toward the eye too, but the overhang above it
// covers them, so from above (and from below) only the four edges of the nearest face are seen.
// Each part also as a copy whose faces lie on B-surfaces.
TEST(EdgeFeatureStep, EdgesCoveredByNearerFacesAreNotSeen) {
    struct Case {
        const char* name;
        int body;
        QVVector direction;
        size_t features;
        // The lowest middle height (along -direction) of an edge made into a feature.
        double lowest;
    };
    const int step = NotchedBlock(5, 11);
    const int notch = NotchedBlock(3, 7);
    std::vector<Case> cases;
    for (int nurbs = 0; nurbs < 2; ++nurbs) {
        const int s = nurbs ? regiontest::NurbsCopyOf(step) : step;
        const int n = nurbs ? regiontest::NurbsCopyOf(notch) : notch;
        ASSERT_NE(s, 0);
        ASSERT_NE(n, 0);
        cases.push_back({nurbs ? "B-surface step from above" : "step from above", s, QVVector(0, 0, -1), 7, 5.0});
        cases.push_back({nurbs ? "B-surface notch from above" : "notch from above", n, QVVector(0, 0, -1), 4, 10.0});
        cases.push_back({nurbs ? "B-surface notch from below" : "notch from below", n, QVVector(0, 0, 1), 4, 0.0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgPtrList features;
        EXPECT_EQ(EdgeFeatureStep().Run(QVBody(c.body), c.direction, features), 1);
        const std::vector<CMfgEdgeFeature*> made = EdgeFeatures(features);
        EXPECT_EQ(made.size(), c.features);
        const QVVector back = -c.direction;
        double lowest = 1e9;
        for (CMfgEdgeFeature* e : made) {
            const QVPosition m = QVEdge(e->GetEdge()).GetMidPos();
            lowest = std::min(lowest, m.x() * back.x() + m.y() * back.y() + m.z() * back.z());
        }
        EXPECT_NEAR(lowest, c.lowest, 1e-6);
        DeleteAll(features);
    }
    // Without a direction every convex edge counts, the covered ones too: the block's edges (the two
    // upright ones at x = 5 each cut in two) and the notch's eight along its floor, its ceiling and
    // its back wall's upright sides.
    CMfgPtrList all;
    EXPECT_EQ(EdgeFeatureStep().Run(QVBody(notch), QVVector(), all), 1);
    EXPECT_EQ(EdgeFeatures(all).size(), 22u);
    DeleteAll(all);
}

TEST(EdgeFeatureStep, TheAngleTestAdmitsRightAnglesAndSharper) {
    // The block cut by a plane through its bottom edge at x = 5, leaning 60 degrees from the
    // bottom: the cut meets the bottom at 60 degrees (admitted, like the right-angled edges) and
    // the top at 120 (refused).
    MDLBody body(Block(0, 0, 0, 10, 10, 10));
    const double s60 = std::sqrt(3.0) / 2;
    PK_AXIS2_sf_t frame{};
    frame.location = {{5, 0, 0}};
    frame.axis = {{s60, 0, 0.5}};
    frame.ref_direction = {{-0.5, 0, s60}};
    PK_BODY_t tool = PK_ENTITY_null;
    ASSERT_EQ(PK_BODY_create_solid_block(60, 60, 60, &frame, &tool), PK_ERROR_no_errors);
    AqvLinkList<int> pieces;
    ASSERT_EQ(body.Subtract(MDLBody(tool), pieces).GetStatus(), MIL_OK);
    const std::vector<int> edges = mdltest::EdgesOf(body.GetTag());
    ASSERT_EQ(edges.size(), 12u);
    int acute = 0, obtuse = 0;
    AQVList<int> in, accepted;
    for (int e : edges) {
        const QVPosition mid = QVEdge(e).GetMidPos();
        if (std::fabs(mid.x() - 5) < 1e-6 && std::fabs(mid.z()) < 1e-6) acute = e;
        if (std::fabs(mid.z() - 10) < 1e-6 && std::fabs(mid.y()) < 1e-6 && mid.x() > -4) obtuse = e;
        in.Append(e);
    }
    ASSERT_TRUE(acute && obtuse);
    in.Append(edges[0]);  // given twice, accepted once
    EXPECT_EQ(EdgeFeatureStep().FilterConvexEdges(in, accepted), 1);
    EXPECT_EQ(accepted.GetCount(), 11);
    EXPECT_TRUE(accepted.Find(acute));
    EXPECT_FALSE(accepted.Find(obtuse));
}

TEST(EdgeFeatures, EachEdgeGetsItsEndsAndTheSetupOfItsFaces) {
    CMfgPtrList features;
    AQVList<int> none;
    EXPECT_EQ(BuildEdgeFeatures(nullptr, none, features), 0);
    EXPECT_EQ(features.GetCount(), 0);

    // A rim edge of the pocket: its end vertices are met by the pocket's concave corner edges.
    const int pocket = PocketBlock();
    int rim = 0, outer = 0;
    for (int e : mdltest::EdgesOf(pocket)) {
        const QVPosition mid = QVEdge(e).GetMidPos();
        if (std::fabs(mid.z() - 10) > 1e-6) continue;
        if (std::fabs(std::fabs(mid.x()) - 2) < 1e-6 || std::fabs(std::fabs(mid.y()) - 2) < 1e-6) rim = e;
        if (std::fabs(std::fabs(mid.x()) - 5) < 1e-6 || std::fabs(std::fabs(mid.y()) - 5) < 1e-6) outer = e;
    }
    ASSERT_TRUE(rim && outer);
    const int cylinder = processtest::MakeCylinder();
    int circle = 0;
    for (int e : mdltest::EdgesOf(cylinder)) circle = e;
    ASSERT_NE(circle, 0);
    AQVList<int> edges;
    edges.Append(rim);
    edges.Append(outer);
    edges.Append(circle);
    EXPECT_EQ(BuildEdgeFeatures(nullptr, edges, features), 1);
    const std::vector<CMfgEdgeFeature*> made = EdgeFeatures(features);
    ASSERT_EQ(made.size(), 3u);
    for (CMfgEdgeFeature* e : made) EXPECT_EQ(e->GetCategory(), 10);
    EXPECT_EQ(made[0]->GetEdge(), rim);
    EXPECT_EQ(made[0]->GetEnd1Type(), 1);
    EXPECT_EQ(made[0]->GetEnd2Type(), 1);
    EXPECT_EQ(made[1]->GetEnd1Type(), 3);
    EXPECT_EQ(made[1]->GetEnd2Type(), 3);
    // Both faces at the outer edge are planes: the set-up directions look into them.
    double d1[3], d2[3], p1[3], p2[3];
    made[1]->GetSetupDirection1(d1);
    made[1]->GetSetupDirection2(d2);
    EXPECT_NEAR(Length(d1), 1.0, 1e-9);
    EXPECT_NEAR(Length(d2), 1.0, 1e-9);
    EXPECT_NEAR(d1[0] * d2[0] + d1[1] * d2[1] + d1[2] * d2[2], 0.0, 1e-9);
    made[1]->GetEndPosition1(p1);
    made[1]->GetEndPosition2(p2);
    EXPECT_NEAR(std::fabs(p1[2] - 10) + std::fabs(p2[2] - 10), 0.0, 1e-9);
    // A closed circle: through at both ends; the cylinder face offers no set-up direction.
    EXPECT_EQ(made[2]->GetEnd1Type(), 3);
    EXPECT_EQ(made[2]->GetEnd2Type(), 3);
    made[2]->GetSetupDirection1(d1);
    made[2]->GetSetupDirection2(d2);
    EXPECT_EQ(Length(d1) * Length(d2), 0.0);
    DeleteAll(features);
}

TEST(PerimeterStep, TheDirectionIsGuessedFromTheBoxAndTheBlocksWallsCloseRoundIt) {
    CMfgPerimeterFeatureFinder finder;
    struct Case {
        const char* name;
        QVPosition low, high;
        QVUnitVector expected;
    } cases[] = {
        {"plate 100 x 60 x 10", QVPosition(0, 0, 0), QVPosition(100, 60, 10), QVZAxis},
        {"cube keeps Z", QVPosition(0, 0, 0), QVPosition(10, 10, 10), QVZAxis},
        {"largest face across x", QVPosition(0, 0, 0), QVPosition(10, 100, 60), QVXAxis},
        {"largest face across y", QVPosition(0, 0, 0), QVPosition(100, 10, 60), QVYAxis},
        // A bar 0.135 long with a square section 0.0225 wide, where one extent of the section comes
        // out a few ulps longer than the other, as the boxes of a part and of its B-surface copy do:
        // the two long faces still have equal areas, and Z is kept.
        {"square bar along x, z a few ulps longer",
         QVPosition(0.0533530598168359, -0.011250001254164069, -0.254164068578164),
         QVPosition(0.188353062325164, 0.011250001254164069, -0.2316640660698358), QVZAxis},
        {"square bar along x, y a few ulps longer",
         QVPosition(0.0533530598168359, -0.011250001254164069, -0.254164068578164),
         QVPosition(0.188353062325164, 0.011250001254164069, -0.23166406606983592), QVZAxis},
        {"square bar along z, x a few ulps longer",
         QVPosition(-0.011250001254164069, -0.254164068578164, 0.0533530598168359),
         QVPosition(0.011250001254164069, -0.23166406606983586, 0.188353062325164), QVXAxis},
        // Sides 1e-6 apart are told apart.
        {"bar along x, z longer by 1e-6", QVPosition(0, 0, 0), QVPosition(0.135, 0.0225, 0.022501), QVYAxis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVUnitVector d;
        finder.GetBoxSetupDirection(QVBox(c.low, c.high), d);
        EXPECT_LT((QVVector(d) - QVVector(c.expected)).len(), 1e-12);
    }
    CMfgPtrList features;
    EXPECT_EQ(finder.RecognizePerimeterFeatures(QVBody(), QVNullUnitVector, features), 0);
    const int block = processtest::MakeBlock();
    // The four side walls of the block lie along the guessed direction and close round it.
    EXPECT_EQ(finder.RecognizePerimeterFeatures(QVBody(block), QVNullUnitVector, features), 1);
    EXPECT_EQ(finder.RecognizePerimeterFeatures(QVBody(block), QVZAxis, features), 1);
    EXPECT_EQ(features.GetCount(), 2);
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
        EXPECT_EQ(static_cast<CMfgFeature*>(features.GetNext(pos))->GetType(), 56);
    QVOutcome status;
    finder.RecognizePerimeterAlong(status, QVBody(block), QVNullUnitVector, features);
    EXPECT_STREQ(status.GetEntry().name, "QV_FAILED");
    finder.RecognizePerimeterAlong(status, QVBody(block), QVUnitVector(1, 1, 1), features);
    EXPECT_STREQ(status.GetEntry().name, "QV_INCORRECT_SETUP");
    EXPECT_EQ(features.GetCount(), 2);
    DeleteAll(features);
}

TEST(AutomaticRunSteps, EdgeFeaturesJoinTheResultWhenAskedFor) {
    const int block = processtest::MakeBlock();
    const int working = QVBody(block).Copy().GetTag();
    for (int asked : {0, 1}) {
        SCOPED_TRACE(asked);
        CMfgAutomaticProcess p;
        CMfgRecognitionOptions o;
        o.SetRecognizeEdgeFeatures(asked);
        o.SetRecognizePerimeterFeatures(1);
        p.SetOptions(o);
        int work = working, reference = block;
        CMfgPtrList features;
        // The twelve edge features when asked for, and the block's perimeter feature.
        EXPECT_EQ(p.Run(&work, features, &reference), asked ? 13 : 1);
        for (CMfgEdgeFeature* e : EdgeFeatures(features)) {
            // Edges of the reference body, the one the user sees.
            const std::vector<int> edges = mdltest::EdgesOf(block);
            EXPECT_NE(std::find(edges.begin(), edges.end(), e->GetEdge()), edges.end());
        }
        DeleteAll(features);
    }
}

}  // namespace
