// The structural-feature core below the mapper: the extruded feature face set and analyzer, the
// height choice of a face next to the start face, the body aligner and the stock finder, on parts
// made with OCCT (also as B-surface copies).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVFace.h"
#include "StructuralFixtures.h"
#include "genmill/structural/QVExtrudedFaceSet.h"
#include "genmill/structural/QVExtrudedFeatureAnalyzer.h"
#include "genmill/structural/QVStructuralStock.h"

using structtest::LiveBodies;
using structtest::VolumeOf;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<int> Items(const AQVList<int>& list) {
    std::vector<int> items;
    for (int i = 0; i < list.GetCount(); ++i) items.push_back(list[i]);
    return items;
}

std::string CodeName(const QVOutcome& outcome) {
    const char* name = outcome.GetEntry().name;
    return outcome.IsOk() ? "success" : (name ? name : "?");
}

} // namespace

TEST(ExtrudedFaceSet, OwnsItsBodiesAndCopiesThemOnlyWithCopyWithBodies) {
    const int body = structtest::MakeBar(structtest::Bar::Rectangular, structtest::kNone, false);
    ASSERT_NE(body, 0);
    const int before = LiveBodies();
    {
        QVExtrudedFaceSet empty;
        EXPECT_EQ(empty.GetDepth(), 0.0);
        EXPECT_TRUE(Items(empty.GetFeatureFaces()).empty());
    }
    EXPECT_EQ(LiveBodies(), before);
    int feature = 0, profile = 0;
    {
        QVExtrudedFaceSet source;
        feature = QVBody(body).Copy().GetTag();
        profile = QVBody(body).Copy().GetTag();
        source.SetFeatureBody(feature);
        source.SetProfileBody(profile);
        source.SetSweepVector(QVVector(0, 3, 4));
        source.SetTaperAngle(0.25);
        AQVList<int> repeated;
        for (int f : {7, 8, 7}) repeated.Add(f);
        source.SetWallFaces(repeated);
        EXPECT_EQ(Items(source.GetWallFaces()), (std::vector<int>{7, 8, 7}));
        EXPECT_DOUBLE_EQ(source.GetDepth(), 5.0);
        {
            QVExtrudedFaceSet copy;
            QVExtrudedFaceSet::CopyWithBodies(source, copy);
            EXPECT_NE(copy.GetFeatureBody(), feature);
            EXPECT_NE(copy.GetProfileBody(), profile);
            EXPECT_EQ(Items(copy.GetWallFaces()), (std::vector<int>{7, 8, 7}));
            EXPECT_DOUBLE_EQ(copy.GetTaperAngle(), 0.25);
            EXPECT_EQ(LiveBodies(), before + 4);
        }
        // The copy took its own bodies with it; the source's stand.
        EXPECT_EQ(LiveBodies(), before + 2);
        EXPECT_TRUE(MDLIsEntity(feature) && MDLIsEntity(profile));
        QVExtrudedFaceSet assigned;
        assigned = source;
        EXPECT_EQ(assigned.GetFeatureBody(), feature);
        // An assigned copy shares the tags: it must give them up before it goes.
        assigned.SetFeatureBody(0);
        assigned.SetProfileBody(0);
    }
    EXPECT_FALSE(MDLIsEntity(feature));
    EXPECT_FALSE(MDLIsEntity(profile));
    EXPECT_EQ(LiveBodies(), before);
    QVBody(body).DeleteBody();
}

TEST(ExtrudedFeatureAnalyzer, ATaperedExtrusionWithAHoleIsDescribed) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const structtest::TaperedExtrusion part = structtest::MakeTaperedExtrusion(false, nurbs);
        ASSERT_NE(part.body, 0);
        ASSERT_NE(part.base, 0);
        ASSERT_NE(part.top, 0);
        const int before = LiveBodies();
        {
            QVExtrudedFeatureAnalyzer analyzer(0);
            EXPECT_EQ(analyzer.GetMode(), 2);
            analyzer.SetMode(1);
            const QVOutcome outcome = analyzer.Analyse(part.base, part.top);
            // The kernel cannot taper the sides swept from B-curves: the B-surface copy may end with
            // the failed sweep, which leaves the rest of the description in place.
            if (nurbs && CodeName(outcome) == "IQV_ERROR_sweep_failed") {
                EXPECT_EQ(analyzer.GetFaceSet().GetFeatureBody(), 0);
                EXPECT_NE(analyzer.GetFaceSet().GetProfileBody(), 0);
            } else {
                EXPECT_EQ(CodeName(outcome), "success");
            }
            const QVExtrudedFaceSet& set = analyzer.GetFaceSet();
            // Walls leaning in by 5 degrees from the base, swept 10 up against the base's normal.
            EXPECT_NEAR(std::fabs(set.GetTaperAngle()), 5.0 * kPi / 180.0, 1e-6);
            EXPECT_NEAR(set.GetSweepVector().x(), 0.0, 1e-6);
            EXPECT_NEAR(set.GetSweepVector().y(), 0.0, 1e-6);
            EXPECT_NEAR(set.GetSweepVector().z(), 10.0, 1e-6);
            // Four outer and four hole walls; the base and the top close the feature.
            EXPECT_EQ(Items(set.GetWallFaces()).size(), 8u);
            std::vector<int> caps = Items(set.GetCapFaces());
            std::sort(caps.begin(), caps.end());
            std::vector<int> want{part.base, part.top};
            std::sort(want.begin(), want.end());
            EXPECT_EQ(caps, want);
            EXPECT_TRUE(Items(set.GetOpenWallFaces()).empty());
            EXPECT_TRUE(Items(set.GetOpenCapFaces()).empty());
            EXPECT_EQ(Items(set.GetFeatureFaces()).size(), 10u);
            // The swept feature body (with the walls leaning the way the part's do) is the part again.
            if (outcome.IsOk()) {
                ASSERT_NE(set.GetFeatureBody(), 0);
                EXPECT_NEAR(VolumeOf(set.GetFeatureBody()), VolumeOf(part.body), 1e-3 * VolumeOf(part.body));
            }
        }
        // The analyzer's profile and feature bodies go with it.
        EXPECT_EQ(LiveBodies(), before);
        QVBody(part.body).DeleteBody();
    }
}

TEST(ExtrudedFeatureAnalyzer, ThePocketOfABlockFromItsFloorAlongTheFloorsNormal) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const structtest::PocketBlock part = structtest::MakePocketBlock(nurbs);
        ASSERT_NE(part.floor, 0);
        ASSERT_NE(part.top, 0);
        ASSERT_NE(part.bottom, 0);
        struct Case {
            const char* name;
            int mode;
            int end;
            std::string code;
        };
        const std::vector<Case> cases = {
            // Mode 0: the walls across the floor's concave edges, swept up to the rim in the top face.
            {"mode 0 up to the top face", 0, part.top, "success"},
            // Mode 1 asks for walls across convex edges: the floor has none.
            {"mode 1 finds no walls", 1, part.top, "IQV_ERROR_wrong_inputs"},
            // The bottom lies behind the floor: no depth towards it.
            {"an end face behind the start face", 0, part.bottom, "IQV_ERROR_wrong_inputs"},
        };
        const int before = LiveBodies();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QVExtrudedFeatureAnalyzer analyzer(0);
            analyzer.SetMode(c.mode);
            const QVOutcome outcome = analyzer.Analyse(part.floor, c.end);
            EXPECT_EQ(CodeName(outcome), c.code);
            const QVExtrudedFaceSet& set = analyzer.GetFaceSet();
            if (!outcome.IsOk()) {
                EXPECT_EQ(set.GetDepth(), 0.0);
                EXPECT_TRUE(Items(set.GetWallFaces()).empty());
                continue;
            }
            EXPECT_NEAR(set.GetSweepVector().z(), 5.0, 1e-6);
            EXPECT_NEAR(set.GetTaperAngle(), 0.0, 1e-9);
            EXPECT_EQ(Items(set.GetWallFaces()).size(), 4u);
            EXPECT_NEAR(VolumeOf(set.GetFeatureBody()), 500.0, 1e-3);
        }
        EXPECT_EQ(LiveBodies(), before);
        QVBody(part.body).DeleteBody();
    }
}

TEST(ExtrudedFeatureAnalyzer, BadInputsAreErrorsOfTheirOwnCategoryAndChangeNothing) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const structtest::TaperedExtrusion mismatched = structtest::MakeTaperedExtrusion(true, nurbs);
        ASSERT_NE(mismatched.body, 0);
        int cylinder = 0;
        const std::vector<int> cylinderFaces = structtest::MakeCylinderFaces(cylinder, nurbs);
        ASSERT_EQ(cylinderFaces.size(), 3u);
        struct Case {
            const char* name;
            int start, end;
            std::string code;
        };
        const std::vector<Case> cases = {
            {"hole walls of another taper", mismatched.base, mismatched.top, "IQV_ERROR_draft_angle_check_failed"},
            {"a start face that is not planar", cylinderFaces[0], cylinderFaces[1], "IQV_ERROR_wrong_inputs"},
            {"no start face", 0, cylinderFaces[1], "IQV_ERROR_wrong_inputs"},
        };
        const int before = LiveBodies();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QVExtrudedFeatureAnalyzer analyzer(0);
            analyzer.SetMode(1);
            const QVOutcome outcome = analyzer.Analyse(c.start, c.end);
            EXPECT_EQ(CodeName(outcome), c.code);
            EXPECT_STREQ(outcome.GetCategoryName(), "Iqv");
            const QVExtrudedFaceSet& set = analyzer.GetFaceSet();
            EXPECT_EQ(set.GetDepth(), 0.0);
            EXPECT_EQ(set.GetProfileBody(), 0);
            EXPECT_EQ(set.GetFeatureBody(), 0);
            EXPECT_TRUE(Items(set.GetWallFaces()).empty());
            EXPECT_TRUE(Items(set.GetFeatureFaces()).empty());
        }
        EXPECT_EQ(LiveBodies(), before);
        QVBody(mismatched.body).DeleteBody();
        QVBody(cylinder).DeleteBody();
    }
}

TEST(ExtrudedFeatureAnalyzer, TheHeightOfAFaceFollowsWhatWasMeasured) {
    struct Case {
        const char* name;
        AdjacentHeightCounts counts;
        int minimum;
        double height;
    };
    // Straight measurement 4, nearest curved extent 3, farthest 6.
    const std::vector<Case> cases = {
        {"nothing measured", {0, 0, 0, 0}, 0, 4.0},
        {"straight edges only", {2, 0, 0, 0}, 0, 4.0},
        {"outer curves only, farthest", {0, 1, 1, 0}, 0, 6.0},
        {"outer curves only, nearest", {0, 1, 1, 0}, 1, 3.0},
        {"straight and curved, farthest", {1, 1, 1, 0}, 0, 6.0},
        {"straight and curved, nearest", {1, 1, 1, 0}, 1, 3.0},
        {"straight and inner curves, farthest", {1, 1, 0, 1}, 0, 6.0},
        // Measured only through curved coedges of inner loops: the extent the flag asks for, not the
        // nearest extent that only the flag records.
        {"inner curves only, farthest", {0, 1, 0, 1}, 0, 6.0},
        {"inner curves only, nearest", {0, 1, 0, 1}, 1, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(SelectAdjacentFaceHeight(c.counts, 4.0, 3.0, 6.0, c.minimum), c.height);
    }
}

TEST(BodyAligner, TakesThePointToTheOriginAndTheDirectionToZ) {
    const int bar = structtest::MakeBar(structtest::Bar::Rectangular, structtest::kNone, false);
    ASSERT_NE(bar, 0);
    const double r = 1.0 / std::sqrt(3.0);
    struct Case {
        const char* name;
        QVPosition point;
        QVVector direction;
        int aligned;
    };
    const std::vector<Case> cases = {
        {"+z through the z axis: no transform", QVPosition(0, 0, 7), QVVector(0, 0, 1), 0},
        {"-z through the z axis: no transform", QVPosition(0, 0, -3), QVVector(0, 0, -1), 0},
        {"+z off the axis: a translation", QVPosition(1, 2, 3), QVVector(0, 0, 1), 1},
        {"-z off the axis", QVPosition(1, 2, 3), QVVector(0, 0, -1), 1},
        {"along x", QVPosition(5, 0, 0), QVVector(1, 0, 0), 1},
        {"along -y", QVPosition(0, 4, 1), QVVector(0, -1, 0), 1},
        {"a diagonal", QVPosition(1, 1, 1), QVVector(r, r, r), 1},
        {"the null direction: the translation alone", QVPosition(2, 3, 4), QVVector(0, 0, 0), 1},
    };
    const int before = LiveBodies();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVBody aligned;
        {
            QVBodyAligner aligner;
            const QVUnitVector d(c.direction);
            ASSERT_EQ(aligner.Align(QVBody(bar), c.point, d, aligned), 1);
            EXPECT_EQ(aligner.IsAligned(), c.aligned);
            const QVTransf& to = aligner.GetToAligned();
            const QVTransf& from = aligner.GetFromAligned();
            if (c.aligned) {
                const QVPosition origin = c.point * to;
                EXPECT_NEAR(origin.len(), 0.0, 1e-9);
                if (c.direction.len() > 0.5) {
                    const QVVector z = c.direction * to;
                    EXPECT_NEAR(z.x(), 0.0, 1e-9);
                    EXPECT_NEAR(z.y(), 0.0, 1e-9);
                    EXPECT_NEAR(z.z(), 1.0, 1e-9);
                }
                // There and back again.
                const QVPosition probe(3.5, -2.0, 11.0);
                EXPECT_NEAR(((probe * to) * from).distance(probe), 0.0, 1e-9);
            }
            // The aligned copy goes back onto the bar.
            const QVBox box = aligned.GetBox();
            ASSERT_EQ(aligner.MapBack(aligned), 1);
            const QVBox back = aligned.GetBox();
            EXPECT_NEAR(back.low().distance(QVBody(bar).GetBox().low()), 0.0, 1e-6);
            EXPECT_NEAR(back.high().distance(QVBody(bar).GetBox().high()), 0.0, 1e-6);
            if (!c.aligned) {
                EXPECT_NEAR(box.low().distance(back.low()), 0.0, 1e-9);
            }
            EXPECT_EQ(LiveBodies(), before + 2);
        }
        // The aligner's own copy is gone; the aligned copy is the caller's.
        EXPECT_EQ(LiveBodies(), before + 1);
        aligned.DeleteBody();
    }
    QVBodyAligner unused;
    QVBody none;
    EXPECT_EQ(unused.Align(QVBody(), QVPosition(0, 0, 0), QVUnitVector(QVVector(0, 0, 1)), none), 0);
    EXPECT_EQ(LiveBodies(), before);
    QVBody(bar).DeleteBody();
}

TEST(StructuralStockFinder, TheStockIsTheFullProfileAndTheRemovedVolumesWhatThePartLeavesOfIt) {
    using structtest::Bar;
    struct Case {
        const char* name;
        Bar bar;
        unsigned machining;
        double stock;
        std::vector<double> removed;
    };
    // The L's section; its wedge is the integral of y / 2 over it: 20 x 4 over the horizontal leg and
    // 4 x 96 over the rest of the vertical one.
    const double lArea = 20 * 4 + 16 * 4;
    const std::vector<Case> cases = {
        {"an unmachined bar: the stock is the bar", Bar::Rectangular, structtest::kNone, 40000, {}},
        // The sections near the angled end are not the full profile; a later one is.
        {"an angled end: the wedge", Bar::Rectangular, structtest::kAngledEnd, 40000, {1000}},
        {"a notch", Bar::Rectangular, structtest::kLockingNotch, 40000, {1000}},
        {"two end slots", Bar::Rectangular, structtest::kEndSlots, 40000, {300, 300}},
        {"an L profile", Bar::LProfile, structtest::kNone, lArea * 200, {}},
        {"an L profile with an angled end and a notch", Bar::LProfile,
         structtest::kAngledEnd | structtest::kLockingNotch, lArea * 200, {464, 6 * 4 * 20}},
    };
    const QVUnitVector z(QVVector(0, 0, 1));
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
            const int part = structtest::MakeBar(c.bar, c.machining, nurbs);
            ASSERT_NE(part, 0);
            const int before = LiveBodies();
            QVTagList removed;
            QVBody stock;
            EXPECT_EQ(QVStructuralStockFinder().FindStockAndRemovedVolumes(QVBody(part), z, removed, stock), 1);
            EXPECT_NEAR(VolumeOf(stock.GetTag()), c.stock, 1e-3 * c.stock);
            std::vector<double> volumes;
            for (int i = 0; i < removed.num_entry(); ++i) volumes.push_back(VolumeOf(removed[i]));
            std::sort(volumes.begin(), volumes.end());
            std::vector<double> want = c.removed;
            std::sort(want.begin(), want.end());
            ASSERT_EQ(volumes.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(volumes[i], want[i], 1e-3 * want[i]);
            // The stock and the volumes are all the finder leaves behind.
            EXPECT_EQ(LiveBodies(), before + 1 + removed.num_entry());
            stock.DeleteBody();
            for (int i = 0; i < removed.num_entry(); ++i) QVBody(removed[i]).DeleteBody();
            QVBody(part).DeleteBody();
        }
    }
    QVTagList removed;
    QVBody stock;
    EXPECT_EQ(QVStructuralStockFinder().FindStockAndRemovedVolumes(QVBody(), z, removed, stock), 0);
    EXPECT_TRUE(stock.IsNull());
}

TEST(StructuralStockFinder, FinerSectionsFollowARejectedPassAndOnlyTheAcceptedPassKeepsItsVolumes) {
    // No section of the first pass (5 sections) is the full profile, and the union of their
    // extrusions leaves the middle of the part out; the second pass (10 sections) cuts at z = 50.
    const double frustum = 50.0 / 3.0 * (100 + 400 + 200);
    const QVUnitVector z(QVVector(0, 0, 1));
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const int part = structtest::MakeDoubleFrustum(nurbs);
        ASSERT_NE(part, 0);
        ASSERT_NEAR(VolumeOf(part), 2 * frustum, 1e-3 * frustum);
        const int before = LiveBodies();
        QVTagList removed;
        QVBody stock;
        ASSERT_EQ(QVStructuralStockFinder().FindStockAndRemovedVolumes(QVBody(part), z, removed, stock), 1);
        EXPECT_NEAR(VolumeOf(stock.GetTag()), 20 * 20 * 100, 1.0);
        double sum = 0.0;
        for (int i = 0; i < removed.num_entry(); ++i) sum += VolumeOf(removed[i]);
        EXPECT_NEAR(sum, 20 * 20 * 100 - 2 * frustum, 1.0);
        EXPECT_EQ(LiveBodies(), before + 1 + removed.num_entry());
        stock.DeleteBody();
        for (int i = 0; i < removed.num_entry(); ++i) QVBody(removed[i]).DeleteBody();
        QVBody(part).DeleteBody();
    }
}

TEST(StructuralStockFinder, TheExtrudeDirectionIsThatOfTheLongestStraightEdge) {
    const int bar = structtest::MakeBar(structtest::Bar::LProfile, structtest::kAngledEnd, false);
    ASSERT_NE(bar, 0);
    const QVUnitVector d = QVStructuralStockFinder().FindExtrudeDirection(QVBody(bar));
    EXPECT_NEAR(std::fabs(d.z()), 1.0, 1e-9);
    QVBody(bar).DeleteBody();
    int cylinder = 0;
    structtest::MakeCylinderFaces(cylinder, false);
    // No straight edge: the null direction.
    EXPECT_NEAR(QVVector(QVStructuralStockFinder().FindExtrudeDirection(QVBody(cylinder))).len(), 0.0, 1e-12);
    QVBody(cylinder).DeleteBody();
}
