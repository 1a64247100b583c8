#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "RegionFixtures.h"
#include "SweepFeature/SweepEntries.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "SweepFixtures.h"
#include "geometry/QVPosition.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

namespace {

using Select = std::function<AQVList<int>(int body)>;

class SweepRecognition : public ::testing::Test {
protected:
    void SetUp() override { mdltest::StartKernel(); }
};

int Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

AQVList<int> SlotFaces(int body) {
    return sweeptest::FacesWhere(body, [](double, double y, double z) { return Near(y, 7) || Near(y, 13) || Near(z, 6); });
}

AQVList<int> ChannelFaces(int body) {
    return sweeptest::FacesWhere(body, [](double, double, double z) { return z > 5.5 && z < 9.99; });
}

AQVList<int> BarEnds(int body) {
    return sweeptest::FacesWhere(body, [](double x, double, double) { return Near(x, 0) || Near(x, 30); });
}

int Made(int nurbs, int (*make)()) { return nurbs ? regiontest::NurbsCopyOf(make()) : make(); }

double SheetArea(int sheet) { return sheet ? QVBody(sheet).GetFirstFace().GetArea(0.01) : 0.0; }

// A path whose pieces follow each other: every sketch starts where the one before ended.
void ExpectJoined(const WQCSweepFeature& f) {
    const AQVList<WQCSweepSketch*>& s = f.GetSketches();
    for (int i = 1; i < s.GetCount(); ++i)
        EXPECT_TRUE(QVPosition(s[i]->GetStart()) == QVPosition(s[i - 1]->GetEnd())) << "sketch " << i;
    ASSERT_GT(s.GetCount(), 0);
    EXPECT_TRUE(QVPosition(s[0]->GetStart()) == QVPosition(f.GetStartPointAddress()));
    EXPECT_TRUE(QVPosition(s[s.GetCount() - 1]->GetEnd()) == QVPosition(f.GetEndPointAddress()));
}

// The slot is recognized by the region road and the bar by the pair entry from its two end faces;
// their copies on B-surfaces take the same road.
TEST_F(SweepRecognition, StraightSweepsAlongOneEdge) {
    struct Case {
        std::string name;
        int nurbs;
    } cases[] = {{"analytic", 0}, {"on B-surfaces", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar between its two end faces: the four sides, one path edge of length 30, a
        // profile of 4 x 6 at both ends; only the two end faces lie outside the sweep.
        const int bar = Made(c.nurbs, sweeptest::MakeBar);
        WQCSweepFeature* f = nullptr;
        const QVOutcome pair = aqv_sweep_recognize_pair(BarEnds(bar), &f, nullptr);
        ASSERT_EQ(pair.GetCode(), 0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetFaces().GetCount(), 4);
        ASSERT_EQ(f->GetSketches().GetCount(), 1);
        const double* s = f->GetStartPointAddress();
        const double* e = f->GetEndPointAddress();
        EXPECT_NEAR(std::fabs(e[0] - s[0]), 30.0, 1e-6);
        EXPECT_NEAR(e[1], s[1], 1e-6);
        EXPECT_NEAR(e[2], s[2], 1e-6);
        EXPECT_NEAR(SheetArea(f->GetStartSheet()), 24.0, 1e-3);
        EXPECT_NEAR(SheetArea(f->GetEndSheet()), 24.0, 1e-3);
        EXPECT_EQ(f->GetRemainderKind(), 1);
        // The section path from the end faces builds it, and marks its path straight.
        EXPECT_EQ(f->GetSweepKind(), 1);
        ExpectJoined(*f);
        delete f;

        // The slot's walls and floor: one segment whose guide edge runs along x through the block.
        const int slot = Made(c.nurbs, sweeptest::MakeSlotBlock);
        const AQVList<int> faces = SlotFaces(slot);
        ASSERT_EQ(faces.GetCount(), 3);
        SweepRecognizerSettings settings;
        WQCSweepRecognizer recognizer(&settings);
        AQVList<QVRegion*> regions;
        EXPECT_EQ(recognizer.SplitSingleBoundaryFaces(faces, regions), 1);
        QVEdge guide;
        EXPECT_EQ(recognizer.AnalyseSweptFaces(faces, &guide, nullptr, nullptr), 1);
        ASSERT_FALSE(guide.IsNull());
        QVPosition a, b;
        ASSERT_EQ(GetEdgeEndPoints(guide, &a, &b), 2);
        EXPECT_NEAR(std::fabs(b.x() - a.x()), 40.0, 1e-6);
        DeleteRegionList(regions);
    }
    // The analytic slot is mapped whole: one straight sketch across the block at the floor, the
    // profile 6 x 4 at both ends, more than two faces of the block outside the sweep.
    const int slot = sweeptest::MakeSlotBlock();
    WQCSweepFeature* f = nullptr;
    ASSERT_EQ(aqv_sweep_recognize(SlotFaces(slot), &f, nullptr).GetCode(), 0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->GetSketches().GetCount(), 1);
    EXPECT_NEAR(f->GetStartPointAddress()[2], 6.0, 1e-6);
    EXPECT_NEAR(std::fabs(f->GetEndPointAddress()[0] - f->GetStartPointAddress()[0]), 40.0, 1e-6);
    EXPECT_NEAR(SheetArea(f->GetStartSheet()), 24.0, 1e-3);
    EXPECT_EQ(f->GetRemainderKind(), 2);
    EXPECT_EQ(GetCurveKind(QVCurve(f->GetSketches()[0]->GetCurveTag())), 0);
    delete f;
}

// The L-shaped channel picked with the block face it leaves by: three segments (a line, a quarter
// circle, a line), one sketch each, joined end to start, from the face at x = 0 to the face at
// y = 60.
TEST_F(SweepRecognition, ChannelAlongALineAnArcAndALine) {
    for (int nurbs = 0; nurbs < 2; ++nurbs) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int body = Made(nurbs, sweeptest::MakeChannelBlock);
        const AQVList<int> faces = ChannelFaces(body);
        ASSERT_EQ(faces.GetCount(), 9);
        const AQVList<int> entry = sweeptest::FacesWhere(body, [](double x, double, double) { return Near(x, 0); });
        ASSERT_EQ(entry.GetCount(), 1);
        const int end = entry[0];
        WQCSweepFeature* f = nullptr;
        ASSERT_EQ(aqv_sweep_recognize_with_entity(faces, &end, &f, nullptr).GetCode(), 0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetFaces().GetCount(), 9);
        ASSERT_EQ(f->GetSketches().GetCount(), 3);
        ExpectJoined(*f);
        EXPECT_NEAR(f->GetStartPointAddress()[0], 0.0, 1e-6);
        EXPECT_NEAR(f->GetEndPointAddress()[1], 60.0, 1e-6);
        // The middle piece is the quarter circle of radius 18 (the channel's outer wall at the floor):
        // a circle, or a B-curve on the copy.
        const WQCSweepSketch* arc = f->GetSketches()[1];
        EXPECT_EQ(GetCurveKind(QVCurve(arc->GetCurveTag())), nurbs ? 4 : 1);
        EXPECT_NEAR(QVPosition(arc->GetStart()).distance(QVPosition(arc->GetEnd())), 18.0 * std::sqrt(2.0), 1e-6);
        // The path lies in the floor's plane.
        double n[3];
        f->GetProfileNormal(n);
        EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-6);
        EXPECT_NE(f->GetEndSheet(), 0);
        delete f;
    }
}

// Requests that find nothing say so and hand out nothing; an exception-free failure is the
// "QV_FAILED" outcome.
TEST_F(SweepRecognition, RequestsThatFindNothing) {
    const int bar = sweeptest::MakeBar();
    const AQVList<int> empty;
    struct Case {
        const char* name;
        std::function<QVOutcome(WQCSweepFeature**)> run;
    } cases[] = {
        {"empty face list", [&](WQCSweepFeature** f) { return aqv_sweep_recognize(empty, f, nullptr); }},
        {"one face for a pair", [&](WQCSweepFeature** f) {
             AQVList<int> one;
             one.Append(BarEnds(bar)[0]);
             return aqv_sweep_recognize_pair(one, f, nullptr);
         }},
        {"entity without faces", [&](WQCSweepFeature** f) {
             const int end = BarEnds(bar)[0];
             return aqv_sweep_recognize_with_entity(empty, &end, f, nullptr);
         }},
        {"closed face set without its check", [&](WQCSweepFeature** f) {
             AQVList<int> all;
             for (int face : sweeptest::Faces(bar)) all.Append(face);
             return aqv_sweep_recognize(all, f, nullptr);
         }},
    };
    const int before = sweeptest::BodyCount();
    WQCSweepFeature stale;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WQCSweepFeature* f = &stale;
        const QVOutcome outcome = c.run(&f);
        EXPECT_NE(outcome.GetCode(), 0);
        EXPECT_STREQ(outcome.GetEntry().name, "QV_FAILED");
        EXPECT_EQ(f, nullptr);
    }
    EXPECT_EQ(sweeptest::BodyCount(), before);
    AQVList<WQCSweepFeature*> none;
    EXPECT_EQ(aqv_sweep_delete_features(none).GetCode(), 0);
}

// Regions that the path ordering cannot place all are handed back, none lost: the unmatched
// stay in the list, the matched ones go to the caller.
TEST_F(SweepRecognition, AFailedPathOrderLosesNoRegion) {
    const int body = sweeptest::MakeChannelBlock();
    const AQVList<int> faces = ChannelFaces(body);
    const AQVList<int> entry = sweeptest::FacesWhere(body, [](double x, double, double) { return Near(x, 0); });
    SweepRecognizerSettings settings;
    WQCSweepRecognizer recognizer(&settings);
    AQVList<QVRegion*> regions;
    const QVTagList seed = recognizer.GetFacesBorderingFace(faces, entry[0]);
    AQVList<int> seedFaces;
    for (int i = 0; i < seed.num_entry(); ++i) seedFaces.AddUnique(seed[i]);
    ASSERT_EQ(recognizer.GrowSegmentRegions(seedFaces, faces, regions), 3);
    AQVList<int> path;
    ASSERT_EQ(recognizer.GetPathEdges(path, regions), 1);
    ASSERT_EQ(path.GetCount(), 3);
    // The last path edge is swapped for an edge of the block that no region holds.
    const AQVList<int> sides = sweeptest::FacesWhere(body, [](double, double y, double) { return Near(y, 0); });
    QVTagList edges;
    GetFaceLoopEdges(QVFace(sides[0]), &edges, nullptr);
    AQVList<int> broken;
    broken.Append(path[0]);
    broken.Append(path[1]);
    broken.Append(QVCoEdge(edges[0]).GetEdge().GetTag());
    AQVList<QVRegion*> all = regions, dropped;
    EXPECT_EQ(recognizer.OrderRegionsByPath(broken, regions, &dropped), 0);
    EXPECT_EQ(regions.GetCount(), 1);
    EXPECT_EQ(dropped.GetCount(), 2);
    for (int i = 0; i < all.GetCount(); ++i) EXPECT_TRUE(regions.Find(all[i]) || dropped.Find(all[i]));
    DeleteRegionList(dropped);
    // With fewer regions than path edges the list is left as it is.
    EXPECT_EQ(recognizer.OrderRegionsByPath(path, regions), 0);
    EXPECT_EQ(regions.GetCount(), 1);
    DeleteRegionList(regions);
}

// Recognitions that end without a feature leave no body behind: the bent tube's end-face pair and
// the tapered bar (whose planar walls do not run parallel). The tube's side faces make a sweep,
// whose two profile sheets are all it leaves once the caller deletes them with the feature.
TEST_F(SweepRecognition, FailedRecognitionsLeaveNoBodies) {
    for (int nurbs = 0; nurbs < 2; ++nurbs) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int tube = Made(nurbs, sweeptest::MakeBentTube);
        const int bar = Made(nurbs, sweeptest::MakeTaperedBar);
        const int before = sweeptest::BodyCount();
        WQCSweepFeature* f = nullptr;
        aqv_sweep_recognize(sweeptest::CurvedFaces(tube), &f, nullptr);
        if (f) {
            for (const int sheet : {f->GetStartSheet(), f->GetEndSheet()})
                if (sheet) QVBody(sheet).DeleteBody();
        }
        delete f;
        f = nullptr;
        aqv_sweep_recognize_pair(sweeptest::PlanarFaces(tube), &f, nullptr);
        if (f) {
            for (const int sheet : {f->GetStartSheet(), f->GetEndSheet()})
                if (sheet) QVBody(sheet).DeleteBody();
        }
        delete f;
        f = nullptr;
        aqv_sweep_recognize_pair(BarEnds(bar), &f, nullptr);
        EXPECT_EQ(f, nullptr);
        delete f;
        EXPECT_EQ(sweeptest::BodyCount(), before);
    }
}

}  // namespace

namespace {

// The isoparametric build on the tube's first straight piece: its start profile is made at the
// planar cap, but the far cap (the bend) is not planar, so that the caps are not parallel and the
// build fails; the start profile made before does not stay behind.
TEST_F(SweepRecognition, AFailedIsoPathBuildLeavesNoProfile) {
    const int tube = sweeptest::MakeBentTube();
    // The straight piece that starts at the cap x = 0.
    const AQVList<int> piece = sweeptest::FacesWhere(tube, [](double x, double y, double) {
        return x > 0.5 && x < 19.5 && std::fabs(y) < 1.0;
    });
    ASSERT_EQ(piece.GetCount(), 1);
    SweepRecognizerSettings settings;
    WQCSweepRecognizer recognizer(&settings);
    AQVList<QVRegion*> regions;
    regions.Append(new QVRegion(piece, 1));
    ASSERT_EQ(regions[0]->GetBoundaryList().GetCount(), 2);
    const int before = sweeptest::BodyCount();
    WQCSweepFeature* f = nullptr;
    EXPECT_EQ(recognizer.BuildIsoPathSweep(regions, &f), 0);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(sweeptest::BodyCount(), before);
    DeleteRegionList(regions);
}

}  // namespace

namespace {

// The two face-pair tests: a face in the plane of the pair's first face, or in the parallel plane
// through the second; and the pair ordered by the area its outer loop sweeps, smaller first.
TEST_F(SweepRecognition, FacePairTests) {
    const int slot = sweeptest::MakeSlotBlock();
    const AQVList<int> tops = sweeptest::FacesWhere(slot, [](double, double, double z) { return Near(z, 10); });
    const AQVList<int> bottom = sweeptest::FacesWhere(slot, [](double, double, double z) { return Near(z, 0); });
    const AQVList<int> walls = sweeptest::FacesWhere(slot, [](double, double y, double) { return Near(y, 7); });
    ASSERT_EQ(tops.GetCount(), 2);
    const int tube = sweeptest::MakeBentTube();
    auto list = [](std::initializer_list<int> tags) {
        AQVList<int> out;
        for (int t : tags) out.Append(t);
        return out;
    };
    SweepRecognizerSettings settings;
    WQCSweepRecognizer recognizer(&settings);
    struct Case {
        const char* name;
        AQVList<int> faces, pair;
        int expected;
    } cases[] = {
        {"no face", list({}), list({tops[1], bottom[0]}), 1},
        {"in the first face's plane", list({tops[0]}), list({tops[1], bottom[0]}), 1},
        {"in the plane through the second face", list({tops[0]}), list({bottom[0], tops[1]}), 1},
        {"across the pair's planes", list({walls[0]}), list({tops[1], bottom[0]}), 0},
        {"a curved face", list({sweeptest::CurvedFaces(tube)[0]}), sweeptest::PlanarFaces(tube), 0},
        {"a pair of one face", list({tops[0]}), list({tops[1]}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(recognizer.IsFaceInPairPlane(c.faces, c.pair), c.expected) << c.name;

    const int bar = sweeptest::MakeTaperedBar();
    const AQVList<int> ends = BarEnds(bar);
    ASSERT_EQ(ends.GetCount(), 2);
    const int before = sweeptest::BodyCount();
    for (int flip = 0; flip < 2; ++flip) {
        AQVList<int> pair = flip ? list({ends[1], ends[0]}) : ends;
        AQVList<int> ordered;
        ASSERT_EQ(recognizer.OrderFacePairBySweptArea(pair, ordered), 1);
        ASSERT_EQ(ordered.GetCount(), 2);
        EXPECT_LT(QVFace(ordered[0]).GetArea(0.01), QVFace(ordered[1]).GetArea(0.01));
    }
    // The sweeps that measure the faces do not stay.
    EXPECT_EQ(sweeptest::BodyCount(), before);
    AQVList<int> out;
    EXPECT_EQ(recognizer.OrderFacePairBySweptArea(list({ends[0]}), out), 0);
}

}  // namespace

namespace {

std::vector<int> SortedFaces(const AQVList<int>& faces) {
    std::vector<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) out.push_back(faces[i]);
    std::sort(out.begin(), out.end());
    return out;
}

void DeleteWithSheets(WQCSweepFeature* f) {
    if (!f) return;
    for (const int sheet : {f->GetStartSheet(), f->GetEndSheet()})
        if (sheet) QVBody(sheet).DeleteBody();
    delete f;
}

// The pair entry walks the side faces from the first end face to the other and runs the section
// path on them before the two-face path. The bent rod's two caps give the sweep of its three side
// faces along a line, a quarter circle and a line, with the profile sheets on the caps; the same
// caps given to the two-face path alone give nothing. The bent slot sunk into a block, whose side
// faces make one open band, is refused by both roads: the outcome fails, nothing is written, and no
// body is left behind. Each also on its B-surface copy.
TEST_F(SweepRecognition, PairEntryRunsTheSectionPathOnTheSideFacesOfTheEndFaces) {
    for (int nurbs = 0; nurbs < 2; ++nurbs) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int tube = Made(nurbs, sweeptest::MakeBentTube);
        const AQVList<int> caps = sweeptest::PlanarFaces(tube);
        ASSERT_EQ(caps.GetCount(), 2);
        WQCSweepFeature* f = nullptr;
        ASSERT_EQ(aqv_sweep_recognize_pair(caps, &f, nullptr).GetCode(), 0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(SortedFaces(f->GetFaces()), SortedFaces(sweeptest::CurvedFaces(tube)));
        EXPECT_EQ(f->GetSketches().GetCount(), 3);
        ExpectJoined(*f);
        EXPECT_NE(f->GetStartSheet(), 0);
        EXPECT_NE(f->GetEndSheet(), 0);
        DeleteWithSheets(f);
        WQCSweepRecognizer alone(nullptr);
        WQCSweepFeature* g = nullptr;
        EXPECT_EQ(alone.RecognizeFacePair(caps, &g), 0);
        EXPECT_EQ(g, nullptr);

        const int slot = Made(nurbs, sweeptest::MakeBentSlotBlock);
        const AQVList<int> walls = sweeptest::FacesWhere(
            slot, [](double x, double y, double z) { return (Near(x, 5) || Near(y, 50)) && z > 6; });
        ASSERT_EQ(walls.GetCount(), 2);
        const int before = sweeptest::BodyCount();
        WQCSweepFeature* h = nullptr;
        EXPECT_NE(aqv_sweep_recognize_pair(walls, &h, nullptr).GetCode(), 0);
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(sweeptest::BodyCount(), before);
    }
}

}  // namespace
