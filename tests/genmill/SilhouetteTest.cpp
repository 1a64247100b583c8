// The projector's outline edges on the bundled block with three holes, one of them drilled to a
// point: the edge of the drill point's apex loop has no geometry and is never an outline edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "ProjectionFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "TestPaths.h"
#include "containers/AQVList.h"
#include "genmill/QVSilhouette.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "pk/api/pk.h"

namespace {

int ReceiveBundledBlock() {
    mdltest::StartKernel();
    const std::string key = std::string(KIVU_SOURCE_DIR) + "/tests/data/pk/block_holes";
    PK_PART_receive_o_t options;
    PK_PART_receive_o_m(options);
    int n = 0;
    PK_PART_t* parts = nullptr;
    EXPECT_EQ(PK_PART_receive(key.c_str(), &options, &n, &parts), PK_ERROR_no_errors);
    const int body = n > 0 ? parts[0] : 0;
    PK_MEMORY_free(parts);
    return body;
}

}  // namespace

TEST(SilhouetteProjector, TheApexEdgeOfADrillPointIsNoOutlineEdge) {
    const int body = ReceiveBundledBlock();
    ASSERT_NE(body, 0);
    const int apex = mdltest::FirstOf(mdltest::EdgesOf(body), [](int e) { return mdltest::EdgeCurveClass(e) == 0; });
    ASSERT_NE(apex, 0);
    AQVList<int> faces;
    for (int f : mdltest::FacesOf(body)) faces.Add(f);

    // Along x the outline is a side face's outer loop, whose bottom edge runs through the point
    // the apex edge's missing middle used to be read as (the origin, projected onto that side).
    for (const QVUnitVector direction : {QVUnitVector(1, 0, 0), QVUnitVector(0, 1, 0), QVUnitVector(0, 0, 1)}) {
        SCOPED_TRACE(std::to_string(direction.x()) + " " + std::to_string(direction.y()) + " " +
                     std::to_string(direction.z()));
        const mdltest::FailureRecorder recorder;
        QVSilhouetteProjector projector;
        projector.SetMode(1);
        QVSilhouette* result = nullptr;
        ASSERT_EQ(projector.Project(QVBody(body), faces, QVPosition(), direction, result), 1);
        ASSERT_NE(result, nullptr);
        EXPECT_GT(result->GetVisibleEdges().GetCount(), 0);
        for (int i = 0; i < result->GetVisibleEdges().GetCount(); ++i)
            EXPECT_FALSE(result->GetVisibleEdges()[i]->m_modelEdges.Find(apex));
        delete result;
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
    }
    PK_ENTITY_delete(1, &body);
}

// Seen along z, the block's silhouette is its 60 x 40 mm outline whichever surfaces carry its faces:
// projections of free-form faces that meet only within the spline tolerance leave no slivers or
// seams in it, and every visible edge comes from an edge of the body.
TEST(SilhouetteProjector, TheBSurfaceCopyHasTheOutlineOfTheAnalyticBlock) {
    const int analytic = ReceiveBundledBlock();
    ASSERT_NE(analytic, 0);
    const int nurbs = gmtest::NurbsCopyOf(analytic);
    ASSERT_NE(nurbs, 0);
    for (const int body : {analytic, nurbs}) {
        SCOPED_TRACE(body == nurbs ? "B-surface copy" : "analytic");
        AQVList<int> faces;
        for (int f : mdltest::FacesOf(body)) faces.Add(f);
        QVSilhouetteProjector projector;
        projector.SetMode(1);
        QVSilhouette* result = nullptr;
        ASSERT_EQ(projector.Project(QVBody(body), faces, QVPosition(0, 0, 100), QVUnitVector(0, 0, -1), result), 1);
        ASSERT_NE(result, nullptr);
        ASSERT_NE(result->GetSheetBody(), 0);
        EXPECT_LE(mdltest::EdgesOf(result->GetSheetBody()).size(), mdltest::EdgesOf(body).size());
        const double area = QVBody(result->GetSheetBody()).GetFirstFace().GetArea();
        EXPECT_NEAR(area, 0.06 * 0.04, 1e-9);  // metres
        EXPECT_GT(result->GetVisibleEdges().GetCount(), 0);
        for (int i = 0; i < result->GetVisibleEdges().GetCount(); ++i)
            EXPECT_GT(result->GetVisibleEdges()[i]->m_modelEdges.GetCount(), 0);
        delete result;
    }
    PK_ENTITY_delete(1, &nurbs);
    PK_ENTITY_delete(1, &analytic);
}

// A dome on a block projects by a traced outline with an edge per grid cell: the projector stops
// once its outlines outgrow what the body's edges can make, the outline method answers, and nothing
// of the stopped analysis is left in the session. The plain block is projected exactly (no stop).
TEST(SilhouetteProjector, TracedOutlinesThatOutgrowTheBodyStopTheAnalysisAndLeaveNothingBehind) {
    mdltest::StartKernel();
    const PK_AXIS2_sf_t centre{{{0.02, 0.02, 0.01}}, {{0, 0, 1}}, {{1, 0, 0}}};
    PK_BODY_t ball = PK_ENTITY_null;
    ASSERT_EQ(PK_BODY_create_solid_sphere(0.008, &centre, &ball), PK_ERROR_no_errors);
    const int domed = gmtest::Unite(gmtest::Block(0, 0, 0, 0.04, 0.04, 0.01), ball);
    ASSERT_NE(domed, 0);
    const int plain = gmtest::Block(0, 0, 0, 0.04, 0.04, 0.01);
    ASSERT_NE(plain, 0);
    const int domedNurbs = gmtest::NurbsCopyOf(domed);
    ASSERT_NE(domedNurbs, 0);
    struct Case {
        int body;
        int tooComplex;
        const char* name;
    };
    for (const Case& c : {Case{domed, 1, "dome"}, Case{domedNurbs, 1, "dome, B-surface copy"}, Case{plain, 0, "plain block"}}) {
        SCOPED_TRACE(c.name);
        AQVList<int> faces;
        for (int f : mdltest::FacesOf(c.body)) faces.Add(f);
        int before = 0, after = 0;
        ASSERT_EQ(PK_SESSION_ask_parts(&before, nullptr), PK_ERROR_no_errors);
        QVSilhouetteProjector projector;
        projector.SetMode(1);
        QVSilhouette* result = nullptr;
        EXPECT_EQ(projector.Project(QVBody(c.body), faces, QVPosition(0.02, 0.02, 1), QVUnitVector(0, 0, -1), result), 1);
        EXPECT_EQ(projector.WasTooComplex(), c.tooComplex);
        ASSERT_NE(result, nullptr);
        ASSERT_NE(result->GetSheetBody(), 0);
        // Either way the outline is the block's 40 x 40 mm square.
        EXPECT_NEAR(QVBody(result->GetSheetBody()).GetFirstFace().GetArea(), 0.04 * 0.04, 1e-9);
        delete result;
        ASSERT_EQ(PK_SESSION_ask_parts(&after, nullptr), PK_ERROR_no_errors);
        EXPECT_EQ(after, before);
    }
    for (int body : {domedNurbs, domed, plain}) PK_ENTITY_delete(1, &body);
}

// Where the faces include free-form ones, the analysis stops as soon as it is sure to end inexact
// (a projected edge that will bound the silhouette with no model edge behind it, or a visible edge
// left without one) and the outline method answers: the answer is the one the whole analysis gives,
// and the stop happens on the B-surface copies only, leaving nothing behind in the session. A round
// bar lying on a block and round bosses seen from the side project by traced outlines; seen from
// above, or with the analysis too complex for the rounded rim, nothing stops it early. A bar seen
// through a window shows traced outline edges that lie outside every other projection but are
// enclosed by the top face: they never reach the silhouette, and only where every visible edge
// counts (mode 0) do they make the result inexact. Before a wall the bar's outline edges lie under
// the wall's face, projected after the bar: the stop waits for that face, whose box holds them, and
// does not come; with a notch in the wall the top one shows through it and the analysis stops.
TEST(SilhouetteProjector, StoppingOnceSureToBeInexactGivesTheAnswerOfTheWholeAnalysis) {
    struct Case {
        const char* name;
        std::function<int()> make;
        QVUnitVector direction;
        int mode;
        int stopsOnCopy;
    };
    const auto walled = [] { return gmtest::WalledSideBarBlock(false); };
    const auto notched = [] { return gmtest::WalledSideBarBlock(true); };
    const Case cases[] = {
        {"bar along y", gmtest::SideBarBlock, QVUnitVector(0, 1, 0), 1, 1},
        {"bar against y, mode 0", gmtest::SideBarBlock, QVUnitVector(0, -1, 0), 0, 1},
        {"bar from above", gmtest::SideBarBlock, QVUnitVector(0, 0, -1), 1, 0},
        {"bar in a window from above", gmtest::WindowBarBlock, QVUnitVector(0, 0, -1), 1, 0},
        {"bar in a window from above, mode 0", gmtest::WindowBarBlock, QVUnitVector(0, 0, -1), 0, 1},
        {"bosses along x", gmtest::BossedPlate, QVUnitVector(1, 0, 0), 1, 1},
        {"bosses along y, mode 0", gmtest::BossedPlate, QVUnitVector(0, 1, 0), 0, 1},
        {"rounded rim against x", gmtest::RimRoundedHoleBlock, QVUnitVector(-1, 0, 0), 1, 0},
        {"bar before a wall against y", walled, QVUnitVector(0, -1, 0), 1, 0},
        {"bar before a notched wall against y", notched, QVUnitVector(0, -1, 0), 1, 1},
    };
    struct Answer {
        int made = 0, tooComplex = 0, stopped = 0;
        double area = -1.0;
        std::vector<std::vector<int>> edges;
        std::vector<int> sideFaces;
    };
    for (const Case& c : cases) {
        for (const gmtest::Variant& v : gmtest::kVariants) {
            SCOPED_TRACE(std::string(c.name) + ", " + v.name);
            const int body = gmtest::MakeVariant(c.make, v);
            ASSERT_NE(body, 0);
            const AQVList<int> faces = gmtest::AllFacesOf(body);
            const QVUnitVector& d = c.direction;
            const QVPosition viewPoint(50 - 200 * d[0], 20 - 200 * d[1], 10 - 200 * d[2]);
            Answer answers[2];
            for (int stop : {0, 1}) {
                QVSilhouetteProjector projector;
                projector.SetMode(c.mode);
                projector.SetStopWhenInexact(stop);
                QVSilhouette* result = nullptr;
                Answer& a = answers[stop];
                int before = 0, after = 0;
                ASSERT_EQ(PK_SESSION_ask_parts(&before, nullptr), PK_ERROR_no_errors);
                a.made = projector.Project(QVBody(body), faces, viewPoint, d, result);
                a.tooComplex = projector.WasTooComplex();
                a.stopped = projector.StoppedAsInexact();
                AQVList<int> side;
                projector.GetFaceList(side);
                for (int i = 0; i < side.GetCount(); ++i) a.sideFaces.push_back(side[i]);
                if (result) {
                    if (result->GetSheetBody()) a.area = QVBody(result->GetSheetBody()).GetFirstFace().GetArea();
                    for (int i = 0; i < result->GetVisibleEdges().GetCount(); ++i) {
                        const AQVList<int>& model = result->GetVisibleEdges()[i]->m_modelEdges;
                        std::vector<int> tags;
                        for (int k = 0; k < model.GetCount(); ++k) tags.push_back(model[k]);
                        std::sort(tags.begin(), tags.end());
                        a.edges.push_back(tags);
                    }
                    std::sort(a.edges.begin(), a.edges.end());
                }
                delete result;
                ASSERT_EQ(PK_SESSION_ask_parts(&after, nullptr), PK_ERROR_no_errors);
                EXPECT_EQ(after, before);
            }
            EXPECT_EQ(answers[0].stopped, 0);
            EXPECT_EQ(answers[1].stopped, v.nurbs ? c.stopsOnCopy : 0);
            EXPECT_EQ(answers[1].made, 1);
            EXPECT_EQ(answers[1].made, answers[0].made);
            EXPECT_EQ(answers[1].tooComplex, answers[0].tooComplex);
            EXPECT_EQ(answers[1].area, answers[0].area);
            EXPECT_GT(answers[1].edges.size(), 0u);
            EXPECT_EQ(answers[1].edges, answers[0].edges);
            EXPECT_EQ(answers[1].sideFaces, answers[0].sideFaces);
            PK_ENTITY_delete(1, &body);
        }
    }
}
