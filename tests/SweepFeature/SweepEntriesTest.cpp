// The status-returning entries over the band, end-face and section-based recognitions, on the
// OCCT-built through slot and the prism with two through holes, also as B-surface copies: each
// entry's outcome on a request that succeeds and on one that fails, what it hands out, and the
// bodies left in the session.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "SweepFeature/SweepEntries.h"
#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepSectionResult.h"
#include "SweepSectionFixtures.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "featuremodel/QVOutcome.h"

using sectiontest::FacesWhere;
using sectiontest::FaceWhere;
using sectiontest::Near;
using sectiontest::Part;
using sectiontest::Sorted;

namespace {

class SweepEntries : public sectiontest::PartTest {};

AQVList<int> ListOf(const std::vector<int>& faces) {
    AQVList<int> list;
    for (int f : faces) list.Append(f);
    return list;
}

// What one run of an entry handed out: the outcome, and the number of features or records written
// (each checked against its request's faces and then deleted with the bodies and curves it owns).
struct EntryRun {
    QVOutcome outcome;
    int handedOut = 0;
};

// Every entry, on a request it answers with a sweep and on one it refuses: a refusal is the
// "QV_FAILED" outcome of "QV_BASE" with nothing written, and no run leaves a body of its own in the
// session once what it handed out is deleted.
TEST_P(SweepEntries, EachEntrySucceedsAndFails) {
    const int slot = Make(Part::ThroughSlot);
    const int prism = Make(Part::HollowPrism);
    ASSERT_NE(slot, 0);
    ASSERT_NE(prism, 0);
    const int front = FaceWhere(slot, [](double x, double, double) { return Near(x, 0); });
    const int back = FaceWhere(slot, [](double x, double, double) { return Near(x, 40); });
    const int floor = FaceWhere(slot, [](double, double y, double z) { return Near(z, 6) && y > 7 && y < 13; });
    const AQVList<int> sides = FacesWhere(slot, [](double, double y, double z) {
        return Near(y, 7) || Near(y, 13) || (Near(z, 6) && y > 7 && y < 13);
    });
    const int bottom = FaceWhere(prism, [](double, double, double z) { return Near(z, 0); });
    const int top = FaceWhere(prism, [](double, double, double z) { return Near(z, 10); });

    // A feature handed out must hold faces of the request's body; it is then deleted with its
    // sheets and curves.
    const auto takeFeature = [](WQCSweepFeature* f, const std::vector<int>& expected) {
        if (!f) return 0;
        EXPECT_GT(f->GetFaces().GetCount(), 0);
        if (!expected.empty()) {
            EXPECT_EQ(Sorted(f->GetFaces()), expected);
        }
        sweep_section::DiscardSweepFeature(f);
        return 1;
    };
    const auto takeRecord = [&](WQCSweepSectionResult* r) {
        if (!r) return 0;
        EXPECT_EQ(Sorted(r->GetFeatureFaces()), Sorted(sides));
        EXPECT_NE(r->GetProfileFace(), 0);
        delete r;
        return 1;
    };
    const auto betweenFaces = [&](const std::vector<int>& faces) {
        AQVList<WQCSweepFeature*> features;
        EntryRun run{aqv_sweep_recognize_between_faces(ListOf(faces), features, nullptr)};
        for (int i = 0; i < features.GetCount(); ++i) run.handedOut += takeFeature(features[i], {});
        return run;
    };
    const auto endFace = [&](const std::vector<int>& faces) {
        WQCSweepFeature* f = nullptr;
        EntryRun run{aqv_sweep_recognize_end_face(ListOf(faces), &f, nullptr)};
        run.handedOut = takeFeature(f, Sorted(ListOf(faces)));
        return run;
    };
    const auto fromEnds = [&](const std::vector<int>& faces) {
        WQCSweepSectionResult* r = nullptr;
        EntryRun run{aqv_sweep_section_from_end_faces(ListOf(faces), &r, nullptr)};
        run.handedOut = takeRecord(r);
        return run;
    };
    const auto fromSides = [&](const std::vector<int>& faces) {
        WQCSweepSectionResult* r = nullptr;
        EntryRun run{aqv_sweep_section_from_side_faces(ListOf(faces), &r, nullptr)};
        run.handedOut = takeRecord(r);
        return run;
    };
    std::vector<int> slotSides;
    for (int i = 0; i < sides.GetCount(); ++i) slotSides.push_back(sides[i]);

    struct Case {
        const char* what;
        std::function<EntryRun(const std::vector<int>&)> entry;
        std::vector<int> faces;
        int handedOut;  // -1: the request succeeds with at least one sweep
    };
    const std::vector<Case> cases = {
        {"the prism's caps bound its outer band and a hole's band", betweenFaces, {bottom, top}, -1},
        {"one face bounds no band", betweenFaces, {bottom}, 0},
        {"the slot's walls and floor open into two end faces", endFace, slotSides, 1},
        {"the floor alone has no two end faces", endFace, {floor}, 0},
        {"the slot from its two end faces", fromEnds, {front, back}, 1},
        {"one end face", fromEnds, {front}, 0},
        {"the slot from its walls and floor", fromSides, slotSides, 1},
        {"no side faces", fromSides, {}, 0},
    };
    const QVOutcome failed(CodeOf(QV_BASE_CATEGORY, "QV_FAILED"));
    const int before = sectiontest::BodyCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EntryRun run = c.entry(c.faces);
        if (c.handedOut == 0) {
            EXPECT_EQ(run.outcome.GetCode(), failed.GetCode());
            EXPECT_STREQ(run.outcome.GetEntry().name, "QV_FAILED");
            EXPECT_EQ(run.handedOut, 0);
        } else {
            EXPECT_EQ(run.outcome.GetCode(), 0);
            if (c.handedOut > 0)
                EXPECT_EQ(run.handedOut, c.handedOut);
            else
                EXPECT_GE(run.handedOut, 1);
        }
        EXPECT_EQ(sectiontest::BodyCount(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, SweepEntries, ::testing::Bool(), sectiontest::FormName);

}  // namespace
