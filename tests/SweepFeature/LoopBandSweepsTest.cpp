// The band walks of the loop-band sweeps and the end faces of face sets, on the OCCT-built prism with
// two through holes and the through slot, also as B-surface copies.
#include <gtest/gtest.h>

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

class LoopBands : public sectiontest::PartTest {};

// From the bottom cap the band of each hole's loop is the hole's wall and the band of the outer
// loop the four sides; from a hole's wall the walk toward a side it cannot reach comes back to a face
// it crossed and fails.
TEST_P(LoopBands, BandsRunFromCapToCap) {
    const int body = Make(Part::HollowPrism);
    ASSERT_NE(body, 0);
    const int bottom = FaceWhere(body, [](double, double, double z) { return Near(z, 0); });
    const int top = FaceWhere(body, [](double, double, double z) { return Near(z, 10); });
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(QVFace(bottom), &outer, &inner);
    ASSERT_EQ(outer.num_entry(), 1);
    ASSERT_EQ(inner.num_entry(), 2);
    WQCSweepRecognizer recognizer(nullptr);
    AQVList<int> sides;
    ASSERT_EQ(recognizer.CollectLoopBandFaces(QVLoop(outer[0]), top, sides), 1);
    EXPECT_EQ(Sorted(sides), Sorted(FacesWhere(body, [](double x, double y, double) {
                  return Near(x, 0) || Near(x, 20) || Near(y, 0) || Near(y, 20);
              })));
    EXPECT_EQ(recognizer.HasOneBoundary(sides), 0);
    for (int i = 0; i < 2; ++i) {
        AQVList<int> wall;
        ASSERT_EQ(recognizer.CollectLoopBandFaces(QVLoop(inner[i]), top, wall), 1);
        ASSERT_GE(wall.GetCount(), 1);
        for (int k = 0; k < wall.GetCount(); ++k) EXPECT_NE(GetFaceSurfaceKind(QVFace(wall[k])), 0);
        EXPECT_EQ(recognizer.HasTwoSingleNeighbourBoundaries(wall), 1);
    }
    // Toward the other hole's wall: the walk crosses the top to its farthest side and comes down to
    // the bottom, where it started, and fails.
    QVTagList coedges;
    QVLoop(inner[0]).GetCoEdges(coedges);
    AQVList<int> otherWall;
    recognizer.CollectLoopBandFaces(QVLoop(inner[1]), top, otherWall);
    ASSERT_GE(otherWall.GetCount(), 1);
    AQVList<int> band;
    EXPECT_EQ(recognizer.WalkBandFromCoEdge(QVCoEdge(coedges[0]), otherWall[0], band), 0);
    EXPECT_TRUE(band.Find(top));
    EXPECT_FALSE(band.Find(bottom));
}

// The two-face request finds bands but, without the end-face section path, no feature; the
// end-face entry needs exactly two end faces.
TEST_P(LoopBands, RequestsBetweenTwoFacesAndWithoutEndFaces) {
    const int prism = Make(Part::HollowPrism);
    const int slot = Make(Part::ThroughSlot);
    ASSERT_NE(prism, 0);
    ASSERT_NE(slot, 0);
    AQVList<int> caps;
    caps.Append(FaceWhere(prism, [](double, double, double z) { return Near(z, 0); }));
    caps.Append(FaceWhere(prism, [](double, double, double z) { return Near(z, 10); }));
    WQCSweepRecognizer recognizer(nullptr);
    const int before = sectiontest::BodyCount();
    AQVList<WQCSweepFeature*> features;
    EXPECT_EQ(recognizer.RecognizeSweepsBetweenTwoFaces(caps, features), 1);
    // The prism's outer band and the band of its hole run from cap to cap: two sweeps, whose
    // profile sheets go with them.
    EXPECT_EQ(features.GetCount(), 2);
    for (int i = 0; i < features.GetCount(); ++i) {
        WQCSweepFeature* f = features[i];
        EXPECT_GT(f->GetFaces().GetCount(), 0);
        for (int tag : {f->GetStartSheet(), f->GetEndSheet()})
            if (tag) QVBody(tag).DeleteBody();
        for (int k = 0; k < f->GetSketches().GetCount(); ++k) {
            QVCurve curve(f->GetSketches()[k]->GetCurveTag());
            if (IsCurveEntityLive(curve)) DeleteCurveEntity(curve);
        }
        recognizer.DeleteSweepFeature(f);
    }
    features.RemoveAll();
    AQVList<int> one;
    one.Append(caps[0]);
    EXPECT_EQ(recognizer.RecognizeSweepsBetweenTwoFaces(one, features), 0);

    // The slot's walls and floor: one boundary, whose end faces are the two faces it opens into.
    const AQVList<int> sides = FacesWhere(slot, [](double, double y, double z) {
        return Near(y, 7) || Near(y, 13) || (Near(z, 6) && y > 7 && y < 13);
    });
    AQVList<int> ends;
    EXPECT_EQ(recognizer.FindEndFaces(sides, ends), 2);
    EXPECT_EQ(Sorted(ends), Sorted(FacesWhere(slot, [](double x, double, double) { return Near(x, 0) || Near(x, 40); })));
    // A single wall has one boundary whose neighbours give no two end faces.
    AQVList<int> wall;
    wall.Append(sides[0]);
    WQCSweepFeature* feature = nullptr;
    EXPECT_EQ(recognizer.RecognizeEndFaceSweep(wall, &feature), 0);
    EXPECT_EQ(feature, nullptr);
    EXPECT_EQ(sectiontest::BodyCount(), before);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, LoopBands, ::testing::Bool(), sectiontest::FormName);

}  // namespace
