// The recognizer over the sample part files of the shared data folder: every segment it makes is
// sound, with every switch off and on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KernelFixtures.h"
#include "RecognizerTestSupport.h"
#include "pk/api/pk.h"

namespace {

// The bodies of the file's parts: a body part itself, the body parts of an assembly.
std::vector<int> SampleBodies(const std::string& file) {
    std::vector<int> bodies;
    for (int part : mdltest::ReceiveParts(file)) {
        // A part that is neither a body nor an assembly adds nothing to the list.
        PK_CLASS_t cls = 0;
        PK_ENTITY_ask_class(part, &cls);
        if (cls == PK_CLASS_body) {
            bodies.push_back(part);
        } else if (cls == PK_CLASS_assembly) {
            int n = 0;
            PK_PART_t* parts = nullptr;
            PK_ASSEMBLY_ask_parts(part, &n, &parts);
            for (int i = 0; i < n; ++i) {
                PK_ENTITY_ask_class(parts[i], &cls);
                // Looks one level down only: an assembly nested inside this one is passed over.
                if (cls == PK_CLASS_body) bodies.push_back(parts[i]);
            }
            // The kernel allocated this array for the caller; freeing it leaves the listed bodies
            // in the session.
            PK_MEMORY_free(parts);
        }
    }
    return bodies;
}

class HoleRecognizerOnSampleParts : public ::testing::TestWithParam<std::string> {};

TEST_P(HoleRecognizerOnSampleParts, EverySegmentIsSound) {
    HoleRecognizerOptions all;
    all.SetRecognizeBoss(1);
    all.SetRecognizeHoleWithProtrusion(1);
    all.SetRecognizeSphericalHole(1);
    all.SetRecognizePartialHoleWithInteraction(1);
    all.SetRecognizePartialBoss(1);
    all.SetRecognizeMixedTypeHole(1);
    all.SetMergeDisconnectedHoles(1);
    // The first pass uses the default options, the second the switches set above. The bodies are
    // fetched anew for each pass.
    for (const HoleRecognizerOptions& options : {HoleRecognizerOptions(), all}) {
        for (int body : SampleBodies(GetParam())) {
            QVHoleRecognizer recognizer(options);
            AQVList<QVHoleFeature*> features;
            EXPECT_EQ(recognizer.RecognizeBody(body, features), 1);
            for (int i = 0; i < features.GetCount(); ++i) {
                QVHoleFeature* f = features[i];
                // The two ASSERT checks stop the test here, because the lines below dereference
                // both pointers.
                ASSERT_NE(f, nullptr);
                ASSERT_NE(f->GetHoleParam(), nullptr);
                EXPECT_GT(f->GetFaces().GetCount(), 0);
                EXPECT_GE(f->GetShape(), 1);
                EXPECT_LE(f->GetShape(), 8);
                EXPECT_GE(f->GetVolumeType(), 1);
                EXPECT_LE(f->GetVolumeType(), 3);
                const double wrap = f->GetHoleParam()->GetWrapAngle();
                // Wrap is in radians: zero is refused, a full turn is allowed, and 1e-12 absorbs
                // rounding. A NaN fails too, since both comparisons are then false.
                EXPECT_TRUE(wrap > 0.0 && wrap <= 6.2831853071796 + 1e-12) << wrap;
                EXPECT_TRUE(std::isfinite(f->GetHoleParam()->GetDepth()));
                double a[3];
                f->GetHoleParam()->GetAxis(a);
                // The axis must be a unit vector: (0, 0, 1) passes, while (0, 0, 2) has length 2
                // and fails.
                EXPECT_NEAR(std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]), 1.0, 1e-9);
            }
            // Frees this body's features before the next body gets its own list.
            hrtest::DeleteFeatures(features);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HoleRecognizerOnSampleParts,
                         ::testing::Values("xt/nut.x_t", "xt/blockhole_M.x_t", "xt/ring.x_t", "xt/LONGBAR.x_t",
                                           "xt/rci_std.x_t", "xt/gingerbread.x_t", "xt/Ansys_logo_2D.x_t",
                                           "xt/asme97-han-part1/part.xmt_txt", "xt/asme97-han-part2/part.xmt_txt"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "xt/nut.x_t" becomes "xt_nut_x_t". Names must also stay distinct
                             // after the replacement, which matters when adding a file. The cast
                             // is needed because isalnum is undefined for negative char values.
                             for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
