// The hollow sweep between two caps with holes on an OCCT-built prism with two through holes and
// its B-surface copy; the side faces of a cap's loops and the offset match of path sketches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "SweepSectionFixtures.h"
#include "modelutil/TopologyAccessors.h"

using sectiontest::FacesWhere;
using sectiontest::FaceWhere;
using sectiontest::Near;
using sectiontest::Part;
using sectiontest::Sorted;

namespace {

// Deletes the feature with its sheets and path curves.
void DiscardCapFeature(WQCSweepFeature* feature) {
    if (!feature) return;
    for (int tag : {feature->GetStartSheet(), feature->GetEndSheet()})
        if (tag) QVBody(tag).DeleteBody();
    for (int i = 0; i < feature->GetSketches().GetCount(); ++i) {
        QVCurve curve(feature->GetSketches()[i]->GetCurveTag());
        DeleteCurveEntity(curve);
    }
    delete feature;
}

class CapSweep : public sectiontest::PartTest {};

// The prism's bottom cap (z = 0), then its top cap (z = 10).
AQVList<int> Caps(int body) {
    AQVList<int> caps;
    caps.Append(FaceWhere(body, [](double, double, double z) { return Near(z, 0); }));
    caps.Append(FaceWhere(body, [](double, double, double z) { return Near(z, 10); }));
    return caps;
}

// The side faces of each loop of the bottom cap: the four outer walls for the outer loop, one hole's
// wall for each inner loop; the top cap is never crossed.
TEST_P(CapSweep, LoopSideFacesStopAtTheCaps) {
    const int body = Make(Part::HollowPrism);
    ASSERT_NE(body, 0);
    AQVList<int> caps = Caps(body);
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(QVFace(caps[0]), &outer, &inner);
    ASSERT_EQ(outer.num_entry(), 1);
    ASSERT_EQ(inner.num_entry(), 2);
    WQCSweepRecognizer recognizer(nullptr);
    AQVList<int> sides;
    ASSERT_EQ(recognizer.CollectLoopSideFaces(caps, QVLoop(outer[0]), sides), 1);
    EXPECT_EQ(Sorted(sides), Sorted(FacesWhere(body, [](double x, double y, double) {
                  return Near(x, 0) || Near(x, 20) || Near(y, 0) || Near(y, 20);
              })));
    AQVList<int> holes;
    for (int i = 0; i < 2; ++i) {
        AQVList<int> wall;
        ASSERT_EQ(recognizer.CollectLoopSideFaces(caps, QVLoop(inner[i]), wall), 1);
        for (int k = 0; k < wall.GetCount(); ++k) EXPECT_NE(GetFaceSurfaceKind(QVFace(wall[k])), 0);
        holes.AddAll(wall);
    }
    EXPECT_EQ(holes.GetCount() + sides.GetCount() + 2, static_cast<int>(sectiontest::Faces(body).size()));
    // A null loop, or a cap list that is not two faces, gives nothing.
    EXPECT_EQ(recognizer.CollectLoopSideFaces(caps, QVLoop(), sides), 0);
    EXPECT_EQ(sides.GetCount(), 0);
    AQVList<int> one;
    one.Append(caps[0]);
    EXPECT_EQ(recognizer.CollectLoopSideFaces(one, QVLoop(outer[0]), sides), 0);
}

// The prism: the outer wall's sweep with every hole wall's faces, and nothing else left in the
// session but the feature's own sheets and curves.
TEST_P(CapSweep, PrismWithThroughHolesBetweenTwoCaps) {
    const int body = Make(Part::HollowPrism);
    ASSERT_NE(body, 0);
    AQVList<int> caps = Caps(body);
    WQCSweepRecognizer recognizer(nullptr);
    const int before = sectiontest::BodyCount();
    WQCSweepFeature* feature = nullptr;
    ASSERT_EQ(recognizer.RecognizeCapSweepWithHoles(caps, &feature), 1);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(Sorted(recognizer.GetEndFaces()), Sorted(caps));
    AQVList<int> expected;
    for (int face : sectiontest::Faces(body))
        if (!caps.Find(face)) expected.Append(face);
    EXPECT_EQ(Sorted(feature->GetFaces()), Sorted(expected));
    // Both profile sheets are the 20 x 20 square less the two holes of radius 2.
    int sheets = 0;
    for (int tag : {feature->GetStartSheet(), feature->GetEndSheet()}) {
        ASSERT_NE(tag, 0);
        ++sheets;
        EXPECT_EQ(QVBody(tag).GetNumFaces(), 1);
        EXPECT_NEAR(QVBody(tag).GetFirstFace().GetArea(0.01), 400.0 - 8.0 * M_PI, 1e-2);
    }
    EXPECT_EQ(sectiontest::BodyCount(), before + sheets);
    DiscardCapFeature(feature);
    EXPECT_EQ(sectiontest::BodyCount(), before);
}

// Path sketches match when each of the shorter list keeps a constant distance from its own partner
// of the longer list, in either order; a skew line has none.
TEST(CapSweepSketches, OffsetMatch) {
    mdltest::StartKernel();
    const double s0[3] = {0, 0, 0}, e0[3] = {0, 0, 10};
    const double s1[3] = {5, 0, 0}, e1[3] = {5, 0, 10};
    const double s2[3] = {0, 5, 0}, e2[3] = {3, 5, 10};
    const int lines[3] = {mdltest::MakeLine(QVPosition(0, 0, 0), QVVector(0, 0, 1)),
                          mdltest::MakeLine(QVPosition(5, 0, 0), QVVector(0, 0, 1)),
                          mdltest::MakeLine(QVPosition(0, 5, 0), QVVector(3, 0, 10))};
    WQCSweepSketch a(&lines[0], s0, e0), b(&lines[1], s1, e1), skew(&lines[2], s2, e2);
    const auto list = [](std::initializer_list<WQCSweepSketch*> items) {
        AQVList<WQCSweepSketch*> l;
        for (WQCSweepSketch* s : items) l.Append(s);
        return l;
    };
    WQCSweepRecognizer recognizer(nullptr);
    struct Case {
        const char* what;
        AQVList<WQCSweepSketch*> first, second;
        int expected;
    };
    const std::vector<Case> cases = {
        {"parallel lines", list({&a}), list({&b}), 1},
        {"the longer list searched", list({&a, &skew}), list({&b}), 1},
        {"the longer list second", list({&b}), list({&skew, &a}), 1},
        {"a skew line has no partner", list({&skew}), list({&a}), 0},
        {"each partner serves once", list({&a, &skew}), list({&b, &b}), 0},
        {"a null sketch", list({nullptr}), list({&a}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(recognizer.MatchOffsetSketches(c.first, c.second, 0.01), c.expected) << c.what;
    for (int tag : lines) {
        QVCurve curve(tag);
        DeleteCurveEntity(curve);
    }
}

// A pit in the bottom cap is a third hole with no way through: the request gives nothing and leaves
// none of the features, sheets or curves it made on the way.
TEST_P(CapSweep, APitInTheCapRefusesTheSweep) {
    const int body = Make(Part::HollowPrismWithPit);
    ASSERT_NE(body, 0);
    AQVList<int> caps = Caps(body);
    WQCSweepRecognizer recognizer(nullptr);
    const int before = sectiontest::BodyCount();
    WQCSweepFeature* feature = nullptr;
    EXPECT_EQ(recognizer.RecognizeCapSweepWithHoles(caps, &feature), 0);
    EXPECT_EQ(feature, nullptr);
    EXPECT_EQ(sectiontest::BodyCount(), before);
    // Not two caps.
    caps.Append(caps[0]);
    EXPECT_EQ(recognizer.RecognizeCapSweepWithHoles(caps, &feature), 0);
    EXPECT_EQ(feature, nullptr);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, CapSweep, ::testing::Bool(), sectiontest::FormName);

}  // namespace
