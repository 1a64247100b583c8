// The sweep of a face set closed on itself, recognized by two sections of its body, on an
// OCCT-built ring and its B-surface copy; and the face sets it refuses.
#include <gtest/gtest.h>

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

using sectiontest::Part;

namespace {

AQVList<int> AllFaces(int body) {
    AQVList<int> faces;
    for (int face : sectiontest::Faces(body)) faces.Append(face);
    return faces;
}

class ClosedSweep : public sectiontest::PartTest {};

// The ring: the profile is the 4 x 4 square across the ring, the path the circle of the curved
// face the section started from, lying in a plane normal to the ring's axis. Only the profile
// sheet is left in the session, and the sketches' curves, which the feature's receiver deletes.
TEST_P(ClosedSweep, RingClosedOnItself) {
    const int body = Make(Part::Ring);
    ASSERT_NE(body, 0);
    const AQVList<int> faces = AllFaces(body);
    ASSERT_EQ(faces.GetCount(), 4);
    WQCSweepRecognizer recognizer(nullptr);
    const int before = sectiontest::BodyCount();
    WQCSweepFeature* feature = nullptr;
    ASSERT_EQ(recognizer.RecognizeClosedFaceSetSweep(faces, &feature), 1);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(sectiontest::BodyCount(), before + 1);

    QVBody sheet(feature->GetStartSheet());
    ASSERT_FALSE(sheet.IsNull());
    EXPECT_EQ(sheet.GetNumFaces(), 1);
    EXPECT_NEAR(sheet.GetFirstFace().GetArea(), 16.0, 1e-3);
    EXPECT_NEAR(sheet.GetFirstFace().GetPlaneNormal().z(), 0.0, 1e-9);
    EXPECT_EQ(feature->GetEndSheet(), 0);
    EXPECT_EQ(feature->GetSweepKind(), 0);
    EXPECT_EQ(feature->GetFaces().GetCount(), 4);
    double normal[3] = {0, 0, 0};
    feature->GetProfileNormal(normal);
    EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-9);
    const double* start = feature->GetStartPointAddress();
    const double* end = feature->GetEndPointAddress();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(start[i], end[i]);

    // The path runs once around the ring on the circle through the start point.
    const double radius = std::hypot(start[0], start[1]);
    EXPECT_TRUE(std::fabs(radius - 6.0) < 1e-6 || std::fabs(radius - 10.0) < 1e-6) << radius;
    double length = 0.0;
    for (int i = 0; i < feature->GetSketches().GetCount(); ++i) {
        const WQCSweepSketch* sketch = feature->GetSketches()[i];
        QVCurve curve(sketch->GetCurveTag());
        ASSERT_FALSE(curve.IsNull());
        double low = 0.0, high = 0.0;
        int f1 = 0, f2 = 0;
        ASSERT_TRUE(curve.GetParamRange(low, high, f1, f2).IsOk());
        for (int k = 0; k <= 8; ++k) {
            QVPosition p;
            QVUnitVector tangent;
            ASSERT_TRUE(curve.EvalAtParam(low + (high - low) * k / 8.0, p, tangent).IsOk());
            EXPECT_NEAR(std::hypot(p.x(), p.y()), radius, 1e-5);
            EXPECT_NEAR(p.z(), start[2], 1e-6);
        }
        length += curve.GetLength(low, high);
    }
    EXPECT_NEAR(length, 2.0 * 3.14159265358979323846 * radius, 1e-4);
    EXPECT_GE(feature->GetSketches().GetCount(), 1);

    for (int i = 0; i < feature->GetSketches().GetCount(); ++i) {
        QVCurve curve(feature->GetSketches()[i]->GetCurveTag());
        DeleteCurveEntity(curve);
    }
    sheet.DeleteBody();
    delete feature;
    EXPECT_EQ(sectiontest::BodyCount(), before);
}

// Face sets with no curved face of an accepted kind give nothing, without a section.
TEST_P(ClosedSweep, PlanarAndToroidalSetsAreRefused) {
    const int torus = Make(Part::Torus);
    const int slot = Make(Part::ThroughSlot);
    ASSERT_NE(torus, 0);
    ASSERT_NE(slot, 0);
    WQCSweepRecognizer recognizer(nullptr);
    const int before = sectiontest::BodyCount();
    for (int body : {torus, slot}) {
        WQCSweepFeature* feature = nullptr;
        EXPECT_EQ(recognizer.RecognizeClosedFaceSetSweep(AllFaces(body), &feature), 0);
        EXPECT_EQ(feature, nullptr);
        EXPECT_EQ(sectiontest::BodyCount(), before);
    }
    WQCSweepFeature* feature = nullptr;
    EXPECT_EQ(recognizer.RecognizeClosedFaceSetSweep(AQVList<int>(), &feature), 0);
    EXPECT_EQ(feature, nullptr);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, ClosedSweep, ::testing::Bool(), sectiontest::FormName);

}  // namespace
