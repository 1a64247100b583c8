// The preparation of the groove recognizer: the quarter of the part its profile is taken from, an
// edge element per part face beside the profile, with its curve running the way the profile runs,
// and the face tests of the mill-turn road.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "GrooveFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "pk/ops/GuardedCall.h"

namespace {

using namespace groovetest;

class RecogniserPreparation : public ::testing::TestWithParam<bool> {};

TEST_P(RecogniserPreparation, EveryProfileEdgeGetsTheElementOfItsPartFace) {
    // An arc bottom as well as lines, so that circles are copied in the coedge's sense too.
    const int body = MakeTurnedSolid({{0, 0},
                                      {0.04, 0},
                                      {0.04, 0.010},
                                      {0.020, 0.010},
                                      {0.020, 0.009},
                                      {0.018, 0.009, true, 0.019, 0.008},
                                      {0.018, 0.010},
                                      {0, 0.010}},
                                     GetParam());
    ASSERT_NE(body, 0);
    const std::vector<int> faces = mdltest::FacesOf(body);
    const std::set<int> part(faces.begin(), faces.end());
    {
        AaqvGrooveRecogniser recogniser{QVBody(body)};
        ASSERT_EQ(recogniser.SetupFrameFromAxis(QVPosition(), QVUnitVector(1, 0, 0), QVUnitVector(0, 0, 1)), 1);
        ASSERT_EQ(recogniser.BuildProfile(), 1);
        ASSERT_EQ(recogniser.ApplyProfileOptions(), 1);
        const AaqvProfile* profile = recogniser.GetProfile();
        int onAxis = 0;
        for (int i = 1; i < profile->GetEntityCount(); i += 2) {
            auto* edge = static_cast<AaqvEdge*>(profile->GetEntity(i));
            AQVList<TqvEdgeElement*> elements;
            edge->GetElements(elements);
            // The edge along the axis has no part face beside it.
            if (edge->GetLinkedPartFace().IsNull()) {
                ++onAxis;
                continue;
            }
            ASSERT_EQ(elements.GetCount(), 1) << "edge " << i;
            const TqvEdgeElement* element = elements[0];
            EXPECT_TRUE(part.count(element->GetFace().GetTag())) << "edge " << i;
            const QVPosition s = edge->GetCoEdge().GetStartPos().GetValue();
            const QVPosition m = edge->GetCoEdge().GetMidPos();
            EXPECT_LT(element->start.distance(s), 1e-12);
            EXPECT_LT(element->end.distance(edge->GetCoEdge().GetEndPos().GetValue()), 1e-12);
            ASSERT_FALSE(element->curve.IsNull());
            double t = 0.0;
            QVPosition at;
            QVUnitVector tangent;
            ASSERT_EQ(element->curve.GetParam(s, t).GetStatus(), 0);
            element->curve.EvalAtParam(t, at, tangent);
            EXPECT_GT(tangent % (m - s), 0.0) << "edge " << i << " runs against its coedge";
        }
        EXPECT_LE(onAxis, 1);
    }
    QVBody(body).DeleteBody();
}

// A shaft whose shoulders rise by micrometres, below the tolerance the kernel cuts with, is cut to
// its quarter at a larger scale: the first cut by both planes loses the shoulders, and so would a
// cut by one plane, which is not tried; a plain shaft is cut once. Each profile holds every corner
// of the outline, shoulders included. Shafts of radius 3 mm and 30 mm (analytic and on B-surfaces),
// counting the kernel's cuts.
TEST_P(RecogniserPreparation, ShoulderUnderTheCuttingToleranceIsCutAtScaleWithoutACutByOnePlane) {
    struct Case {
        const char* name;
        double rise;  // of the shoulder at the neck
        int cuts;     // by the kernel's splitter, of the B-surface copy
        int split;    // by the splitter, of the analytic body, whose quarter is made in closed form where
        int closed;   // its steps lie well above the cutting tolerance (asked each time, refused below)
    };
    const Case cases[] = {{"shoulder of 4 micrometres", 4e-6, 2, 1, 2}, {"shoulder of 0.2 mm", 2e-4, 1, 0, 1}};
    for (const double k : {1.0, 10.0})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(k));
            const double r = 0.003 * k, neck = 0.0015 * k;
            const int body = MakeTurnedSolid({{0, 0},
                                              {0, r},
                                              {0.01 * k, r},
                                              {0.01 * k, neck + c.rise},
                                              {0.012 * k, neck + c.rise},
                                              {0.012 * k, neck},
                                              {0.03 * k, neck},
                                              {0.03 * k, 0}},
                                             GetParam());
            ASSERT_NE(body, 0);
            int split = 0, closed = 0;
            kivu::pk::ops::SetGuardedCallHook("section", [&] { ++split; });
            kivu::pk::ops::SetGuardedCallHook("turned quarter", [&] { ++closed; });
            {
                AaqvGrooveRecogniser recogniser{QVBody(body)};
                const int framed =
                    recogniser.SetupFrameFromAxis(QVPosition(), QVUnitVector(1, 0, 0), QVUnitVector(0, 0, 1));
                kivu::pk::ops::SetGuardedCallHook("section", {});
                kivu::pk::ops::SetGuardedCallHook("turned quarter", {});
                ASSERT_EQ(framed, 1);
                const bool bsurface = GetParam();
                EXPECT_EQ(split, bsurface ? c.cuts : c.split);
                EXPECT_EQ(closed, bsurface ? 0 : c.closed);
                ASSERT_EQ(recogniser.BuildProfile(), 1);
                // Eight corners, eight edges: vertices and edges alternate round the closed chain.
                EXPECT_EQ(recogniser.GetProfile()->GetEntityCount(), 16);
            }
            QVBody(body).DeleteBody();
        }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, RecogniserPreparation, ::testing::Values(false, true));

TEST(RecogniserFaceTests, CoaxialFacesAndTheLargestFace) {
    const int body = MakeTurnedSolid(ORingGrooveShaft());
    ASSERT_NE(body, 0);
    AQVList<int> all, planar, none;
    QVTagList ends;
    for (int f : mdltest::FacesOf(body)) {
        all.Append(f);
        if (QVFace(f).GetNumInnerLoops() == 0 && QVFace(f).GetPlaneNormal().len() > 0.5) {
            planar.Append(f);
            ends.push(f);
        }
    }
    const QVPosition o;
    const QVUnitVector x(1, 0, 0);
    EXPECT_EQ(AaqvGrooveRecogniser::HasNoCoaxialRevolutionFace(none, x, o), 1);
    EXPECT_EQ(AaqvGrooveRecogniser::HasNoCoaxialRevolutionFace(all, x, o), 0);
    EXPECT_EQ(AaqvGrooveRecogniser::HasNoCoaxialRevolutionFace(all, QVUnitVector(0, 1, 0), o), 1);
    // The two end faces of the shaft are discs of one radius: the first of them is the largest.
    QVFace largest;
    ASSERT_GE(ends.num_entry(), 2);
    AaqvGrooveRecogniser::FindLargestFace(largest, ends);
    EXPECT_EQ(largest.GetTag(), ends[0]);
    EXPECT_EQ(AaqvGrooveRecogniser::TouchesPlanarInnerLoop(QVFace()), 0);
    QVBody(body).DeleteBody();
}

}  // namespace
