// Spherical holes (their switch, axis, ends and parameter record) and holes with something standing
// inside them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "ExtraHoleParts.h"
#include "RecognizerTestSupport.h"
#include "modelutil/TopologyAccessors.h"

namespace {

using hrtest::ExtraPart;

struct PartRun {
    AQVList<QVHoleFeature*> features;
    std::map<int, std::string> diagnoses;
    ~PartRun() { hrtest::DeleteFeatures(features); }
};

void RunPart(int body, const HoleRecognizerOptions& options, PartRun& run) {
    QVHoleRecognizer recognizer(options);
    recognizer.RecognizeBody(body, run.features);
    auto& d = recognizer.GetDiagnoses();
    auto pos = d.GetStartPosition();
    while (pos) {
        int face = 0;
        QVCodeEntry entry{nullptr, nullptr};
        d.GetNextAssoc(pos, face, entry);
        run.diagnoses[face] = entry.name ? entry.name : "";
    }
}

int FaceOfSurfaceKind(int body, int kind, int skip = 0) {
    for (int f : holefixtures::HoleFixtureFaces(body))
        if (GetFaceSurfaceKind(QVFace(f)) == kind && skip-- == 0) return f;
    return 0;
}

QVHoleFeature* FeatureOfShape(AQVList<QVHoleFeature*>& features, int shape) {
    for (int i = 0; i < features.GetCount(); ++i)
        if (features[i]->GetShape() == shape) return features[i];
    return nullptr;
}

TEST(SphericalHoles, RefusedWithTheirDiagnosisUnlessAskedFor) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        const int body = hrtest::MakeExtraPart(ExtraPart::BallEndHole, nurbs);
        ASSERT_NE(body, 0);
        PartRun off;
        RunPart(body, HoleRecognizerOptions(), off);
        const int sphere = FaceOfSurfaceKind(body, 2);
        ASSERT_NE(sphere, 0);
        ASSERT_EQ(off.diagnoses.count(sphere), 1u);
        EXPECT_EQ(off.diagnoses.at(sphere), "WHL_SPHERICAL_HOLE");
        ASSERT_EQ(off.features.GetCount(), 1);  // the cylinder above it
        EXPECT_EQ(off.features[0]->GetShape(), nurbs ? 2 : 1);
    }
}

TEST(SphericalHoles, BallEndTakesTheAxisOfTheCylinderAbove) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        HoleRecognizerOptions options;
        options.SetRecognizeSphericalHole(1);
        PartRun run;
        RunPart(hrtest::MakeExtraPart(ExtraPart::BallEndHole, nurbs), options, run);
        ASSERT_EQ(run.features.GetCount(), 2);
        QVHoleFeature* ball = FeatureOfShape(run.features, nurbs ? 8 : 7);
        ASSERT_NE(ball, nullptr);
        QVHoleTorusParam* param = dynamic_cast<QVHoleTorusParam*>(ball->GetHoleParam());
        ASSERT_NE(param, nullptr);
        // A sphere is stored as a torus of major radius 0 and minor radius the sphere's.
        EXPECT_NEAR(param->GetRadius(), 0.0, 1e-12);
        EXPECT_NEAR(param->GetMinorRadius(), 0.004, 1e-6);
        double axis[3];
        param->GetAxis(axis);
        EXPECT_NEAR(std::fabs(axis[2]), 1.0, 1e-6);
        QVPosition centre;
        param->GetAxisPoint(centre);
        EXPECT_NEAR(centre.distance(QVPosition(0, 0, 0.010)), 0.0, 1e-6);
        // One full boundary (the circle where it meets the cylinder); the other end is its pole.
        EXPECT_EQ(ball->GetEnd1CoEdges().GetCount() + ball->GetEnd2CoEdges().GetCount(), 1);
        EXPECT_NEAR(param->GetDepth(), 0.004, 1e-6);
        EXPECT_EQ(ball->GetVolumeType(), 1);
        EXPECT_NEAR(param->GetWrapAngle(), 6.2831853071796, 1e-3);
    }
}

TEST(SphericalHoles, DimpleInAFlatFaceTakesTheFaceNormal) {
    HoleRecognizerOptions options;
    options.SetRecognizeSphericalHole(1);
    PartRun run;
    RunPart(hrtest::MakeExtraPart(ExtraPart::SphericalDimple), options, run);
    ASSERT_EQ(run.features.GetCount(), 1);
    QVHoleFeature* dimple = run.features[0];
    EXPECT_EQ(dimple->GetShape(), 7);
    double axis[3];
    dimple->GetHoleParam()->GetAxis(axis);
    EXPECT_NEAR(std::fabs(axis[2]), 1.0, 1e-6);
    EXPECT_NEAR(dimple->GetHoleParam()->GetDepth(), 0.002, 1e-6);
    // The open end is the rim circle of r sqrt(36 - 16) in the top face.
    const double rim = std::max(dimple->GetHoleParam()->GetEnd1Radius(), dimple->GetHoleParam()->GetEnd2Radius());
    EXPECT_NEAR(rim, std::sqrt(20.0) * 0.001, 1e-6);
    EXPECT_TRUE(dimple->GetEnd1Type() == 2 || dimple->GetEnd2Type() == 2);
}

TEST(SphericalHoles, AnOffAxisSphereUnderAPlaneStillFindsAnAxis) {
    // The pocket floor is a plane; the sphere's centre lies in it, so the axis is the floor's
    // reversed normal, and the sphere is recognized about it.
    HoleRecognizerOptions options;
    options.SetRecognizeSphericalHole(1);
    PartRun run;
    RunPart(hrtest::MakeExtraPart(ExtraPart::SphereBelowPlane), options, run);
    QVHoleFeature* ball = FeatureOfShape(run.features, 7);
    ASSERT_NE(ball, nullptr);
    QVPosition centre;
    ball->GetHoleParam()->GetAxisPoint(centre);
    EXPECT_NEAR(centre.distance(QVPosition(0.005, 0, 0.012)), 0.0, 1e-6);
    EXPECT_NEAR(ball->GetHoleParam()->GetDepth(), 0.003, 1e-6);
}

TEST(HolesWithProtrusions, APinOnTheBottomIsAProtrusionInTheHole) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        const int body = hrtest::MakeExtraPart(ExtraPart::PinInBlindHole, nurbs);
        ASSERT_NE(body, 0);
        PartRun refused;
        RunPart(body, HoleRecognizerOptions(), refused);
        EXPECT_EQ(refused.features.GetCount(), 0);  // the hole refused, the pin a boss not asked for
        int diagnosed = 0;
        for (const auto& [face, name] : refused.diagnoses) diagnosed += name == "WHL_PROTRUSION_IN_HOLE";
        EXPECT_EQ(diagnosed, 1);

        HoleRecognizerOptions accept;
        accept.SetRecognizeHoleWithProtrusion(1);
        PartRun run;
        RunPart(hrtest::MakeExtraPart(ExtraPart::PinInBlindHole, nurbs), accept, run);
        ASSERT_EQ(run.features.GetCount(), 1);
        EXPECT_EQ(run.features[0]->HasProtrusion(), 1);
        EXPECT_NEAR(run.features[0]->GetHoleParam()->GetRadius(), 0.004, 1e-6);
    }
}

// A floor reached through a chamfer instead of a blend: what stands on it is still a protrusion in
// the hole, so the wall of a chamfered ring groove around its island is no hole; a chamfered blind
// hole with a bare floor stays one.
TEST(HolesWithProtrusions, AnIslandOnAFloorBeyondAChamferIsAProtrusion) {
    const struct {
        ExtraPart part;
        double wallRadius;  // mm; the wall is a cylinder (shape 1, or 2 for a B-surface copy)
        bool wallIsHole;
    } cases[] = {
        {ExtraPart::ChamferedBlindHole, 4, true},
        {ExtraPart::PinInChamferedHole, 4, false},
        {ExtraPart::ChamferedRingGroove, 8, false},
    };
    for (const auto& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(nurbs ? "nurbs, " : "analytic, ") + "wall radius " +
                         std::to_string(c.wallRadius));
            const int body = hrtest::MakeExtraPart(c.part, nurbs);
            ASSERT_NE(body, 0);
            PartRun run;
            RunPart(body, HoleRecognizerOptions(), run);
            int walls = 0;
            for (int i = 0; i < run.features.GetCount(); ++i) {
                QVHoleFeature* h = run.features[i];
                EXPECT_EQ(h->HasProtrusion(), 0);
                if (h->GetShape() <= 2 && std::fabs(h->GetHoleParam()->GetRadius() - c.wallRadius * 0.001) < 1e-6) {
                    ++walls;
                    EXPECT_EQ(h->GetEnd1Type() == 1 || h->GetEnd2Type() == 1, true);  // closed at the floor
                }
            }
            EXPECT_EQ(walls, c.wallIsHole ? 1 : 0);
            int refused = 0;
            for (const auto& [face, name] : run.diagnoses) refused += name == "WHL_PROTRUSION_IN_HOLE";
            if (c.wallIsHole) EXPECT_EQ(refused, 0);
            else EXPECT_GE(refused, 1);
        }
    }
}

TEST(HolesWithProtrusions, ACounterboreStepIsNoProtrusion) {
    PartRun run;
    RunPart(holefixtures::MakeHoleFixture(holefixtures::HoleFixture::Counterbore), HoleRecognizerOptions(), run);
    ASSERT_EQ(run.features.GetCount(), 2);
    for (int i = 0; i < run.features.GetCount(); ++i) EXPECT_EQ(run.features[i]->HasProtrusion(), 0);
    EXPECT_TRUE(run.diagnoses.empty() || run.diagnoses.begin()->second == "WHL_PLANE_FACE");
}

}  // namespace

namespace {

TEST(PartialHoles, HalfBossNeedsThePartialBossSwitch) {
    HoleRecognizerOptions bosses;
    bosses.SetRecognizeBoss(1);
    const int body = hrtest::MakeExtraPart(ExtraPart::HalfBoss);
    ASSERT_NE(body, 0);
    PartRun refused;
    RunPart(body, bosses, refused);
    EXPECT_EQ(refused.features.GetCount(), 0);
    const int wall = FaceOfSurfaceKind(body, 1);
    ASSERT_EQ(refused.diagnoses.count(wall), 1u);
    EXPECT_EQ(refused.diagnoses.at(wall), "WHL_PARTIAL_HOLE");

    bosses.SetRecognizePartialBoss(1);
    PartRun run;
    RunPart(hrtest::MakeExtraPart(ExtraPart::HalfBoss), bosses, run);
    ASSERT_EQ(run.features.GetCount(), 1);
    EXPECT_EQ(run.features[0]->GetVolumeType(), 2);
    EXPECT_EQ(run.features[0]->IsPartial(), 1);
    EXPECT_NEAR(run.features[0]->GetHoleParam()->GetWrapAngle(), 3.14159265358979, 1e-3);
}

TEST(PartialHoles, OpenSideMustEndOnAPlaneAcrossTheAxis) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        PartRun flat;
        RunPart(hrtest::MakeExtraPart(ExtraPart::BlindHalfHole, nurbs), HoleRecognizerOptions(), flat);
        ASSERT_EQ(flat.features.GetCount(), 1);
        QVHoleFeature* half = flat.features[0];
        EXPECT_EQ(half->IsPartial(), 1);
        EXPECT_NEAR(half->GetHoleParam()->GetDepth(), 0.012, 1e-6);
        EXPECT_TRUE(half->GetEnd1Type() == 1 || half->GetEnd2Type() == 1);

        const int body = hrtest::MakeExtraPart(ExtraPart::SlantedHalfHole, nurbs);
        ASSERT_NE(body, 0);
        PartRun slanted;
        RunPart(body, HoleRecognizerOptions(), slanted);
        EXPECT_EQ(slanted.features.GetCount(), 0);
        // A failed partial-hole check drops the candidate without a diagnosis.
        EXPECT_EQ(slanted.diagnoses.count(FaceOfSurfaceKind(body, 1)), 0u);
    }
}

}  // namespace

namespace {

// A wall that runs on along smooth concave edges into planes along the axis (a teardrop's roof,
// a slot's rounded end) bounds a pocket, not a hole: its open side does not end on planes across
// the axis, however far it wraps.
TEST(PartialHoles, WallRunningOnIntoTangentPlanesIsNoHole) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        const int body = hrtest::MakeExtraPart(ExtraPart::TeardropHole, nurbs);
        ASSERT_NE(body, 0);
        PartRun run;
        RunPart(body, HoleRecognizerOptions(), run);
        EXPECT_EQ(run.features.GetCount(), 0);
        // The wall: the faces that the recognizer takes for cylinders (the B-surface copy splits it
        // at its seam). None of them is diagnosed: a failed partial-hole check says nothing.
        QVHoleRecognizer classifier;
        int walls = 0;
        for (int f : holefixtures::HoleFixtureFaces(body)) {
            int faceClass = HFC_NONE;
            classifier.ClassifyHoleFace(QVFace(f), faceClass);
            if (faceClass != HFC_CYLINDRICAL && faceClass != HFC_CYLINDRICAL_APPROX) continue;
            ++walls;
            EXPECT_EQ(run.diagnoses.count(f), 0u) << f;
        }
        EXPECT_GE(walls, 1);
    }
}

}  // namespace
