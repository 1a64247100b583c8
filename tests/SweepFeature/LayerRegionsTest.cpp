// Layer regions of a channel's faces from the pair of end faces its boundary meets, on the OCCT-built
// line-arc-line channel and its B-surface copy, alone and under the region recognition, with the
// end segments' profiles; and an L-shaped channel whose one floor bridges the layers, grown from
// that floor by the interactive sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "RegionFixtures.h"
#include "SweepFeature/SweepMapperRegistration.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "SweepFixtures.h"
#include "SweepSectionFixtures.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/CMfgSweepFeature.h"
#include "process/CMfgInteractiveProcess.h"
#include "profiles/QVRegion.h"

using sectiontest::Near;
using sectiontest::Sorted;

namespace {

class ChannelLayers : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        body = sweeptest::MakeChannelBlock();
        if (GetParam()) {
            const int copy = regiontest::NurbsCopyOf(body);
            QVBody(body).DeleteBody();
            body = copy;
        }
    }
    void TearDown() override {
        for (int i = 0; i < regions.GetCount(); ++i) delete regions[i];
        if (body) QVBody(body).DeleteBody();
    }
    // The channel's walls and floors (below the top, inside the block's sides).
    AQVList<int> Channel() const {
        return sweeptest::FacesWhere(body, [](double x, double y, double z) {
            return z > 5.9 && z < 9.9 && x > 0.1 && y < 59.9;
        });
    }
    int body = 0;
    AQVList<QVRegion*> regions;
};

// The channel's boundary meets the top's two pieces (one surface) and the two faces it opens into;
// those are the end faces, and the layers from one of them are the straight, the arc and the other
// straight segment, each with its two walls and its floor.
TEST_P(ChannelLayers, ChannelSplitsIntoItsSegments) {
    ASSERT_NE(body, 0);
    const AQVList<int> channel = Channel();
    ASSERT_EQ(channel.GetCount(), 9);
    WQCSweepRecognizer recognizer(nullptr);
    const int before = sectiontest::BodyCount();
    ASSERT_EQ(recognizer.SplitByOpposedFaces(channel, regions), 1);
    EXPECT_EQ(sectiontest::BodyCount(), before);
    ASSERT_EQ(regions.GetCount(), 3);
    AQVList<int> seen;
    for (int r = 0; r < 3; ++r) {
        const AQVList<int>& faces = regions[r]->GetFaceList();
        ASSERT_EQ(faces.GetCount(), 3) << r;
        int floors = 0, curved = 0;
        for (int i = 0; i < faces.GetCount(); ++i) {
            EXPECT_TRUE(seen.AddUnique(faces[i])) << "face in two layers";
            if (Near(QVFace(faces[i]).GetBox().mid().z(), 6.0)) ++floors;
            if (GetFaceSurfaceKind(QVFace(faces[i])) != 0) ++curved;
        }
        EXPECT_EQ(floors, 1) << r;
        EXPECT_EQ(curved, r == 1 ? 2 : 0) << r;
    }
    EXPECT_EQ(Sorted(seen), Sorted(channel));
}

// The end faces: the two faces the channel opens into; the top pieces, on one plane, are no ends.
TEST_P(ChannelLayers, EndFacesAreTheOpenings) {
    ASSERT_NE(body, 0);
    const AQVList<int> channel = Channel();
    QVRegion whole(channel, 1);
    ASSERT_EQ(whole.GetBoundaryList().GetCount(), 1);
    WQCSweepRecognizer recognizer(nullptr);
    AQVList<int> neighbours, ends;
    recognizer.CollectBoundaryNeighbourFaces(whole.GetBoundaryList()[0], neighbours);
    EXPECT_EQ(neighbours.GetCount(), 4);
    recognizer.PickEndFacePair(neighbours, channel, ends);
    const AQVList<int> openings = sweeptest::FacesWhere(body, [](double x, double y, double) {
        return Near(x, 0) || Near(y, 60);
    });
    EXPECT_EQ(Sorted(ends), Sorted(openings));
    // A set with no boundary gives no layers, a single face one region over itself.
    AQVList<int> all;
    for (int face : sweeptest::Faces(body)) all.Append(face);
    EXPECT_EQ(recognizer.SplitByOpposedFaces(all, regions), 0);
    EXPECT_EQ(regions.GetCount(), 0);
    AQVList<int> one;
    one.Append(channel[0]);
    ASSERT_EQ(recognizer.SplitByOpposedFaces(one, regions), 1);
    ASSERT_EQ(regions.GetCount(), 1);
    EXPECT_EQ(Sorted(regions[0]->GetFaceList()), Sorted(one));
}

// The region recognition of the channel's faces runs on its layers: one sweep over all nine faces
// whose path has a piece per segment.
TEST_P(ChannelLayers, ChannelRecognizedOverItsLayers) {
    ASSERT_NE(body, 0);
    const AQVList<int> channel = Channel();
    WQCSweepRecognizer recognizer(nullptr);
    WQCSweepFeature* feature = nullptr;
    ASSERT_EQ(recognizer.RecognizeRegions(channel, &feature), 1);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(Sorted(feature->GetFaces()), Sorted(channel));
    EXPECT_EQ(feature->GetSketches().GetCount(), 3);
    for (int tag : {feature->GetStartSheet(), feature->GetEndSheet()})
        if (tag) QVBody(tag).DeleteBody();
    delete feature;
}

// The profile of an end segment at the face it opens into is the channel's 6 x 4 section, whichever
// of the top's two pieces closes it (the face order picks the piece).
TEST_P(ChannelLayers, EndSegmentProfilesWhicheverTopPieceClosesThem) {
    ASSERT_NE(body, 0);
    struct End {
        const char* name;
        bool (*inSegment)(double x, double y);
        QVPosition point;
        QVVector normal;
    } ends[] = {
        {"entry at x = 0", [](double x, double) { return x < 29.0; }, QVPosition(0, 12, 6), QVVector(-1, 0, 0)},
        {"exit at y = 60", [](double x, double y) { return x > 41.0 && y > 31.0; }, QVPosition(48, 60, 6),
         QVVector(0, 1, 0)},
    };
    WQCSweepRecognizer recognizer(nullptr);
    const int before = sectiontest::BodyCount();
    for (const End& end : ends) {
        AQVList<int> segment;
        const AQVList<int> channel = Channel();
        for (int i = 0; i < channel.GetCount(); ++i) {
            const QVPosition c = QVFace(channel[i]).GetBox().mid();
            if (end.inSegment(c.x(), c.y())) segment.Append(channel[i]);
        }
        ASSERT_EQ(segment.GetCount(), 3) << end.name;
        for (int turn = 0; turn < 3; ++turn) {
            SCOPED_TRACE(testing::Message() << end.name << ", faces turned " << turn);
            QVBody sheet;
            ASSERT_EQ(recognizer.GetProfileBody(segment, end.point, end.normal, sheet), 1);
            ASSERT_EQ(sheet.GetNumFaces(), 1);
            EXPECT_NEAR(sheet.GetFirstFace().GetArea(0.01), 24.0, 1e-3);
            sheet.DeleteBody();
            const int first = segment[0];
            segment.remove(0);
            segment.Append(first);
        }
    }
    EXPECT_EQ(sectiontest::BodyCount(), before);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, ChannelLayers, ::testing::Bool(), sectiontest::FormName);

// A channel with one L-shaped floor and a sharp turn: the floor touches both faces the channel opens
// into, so it is the bridge and joins both layers, which hold the two legs' walls.
class LChannelFloor : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        RegisterSweepMappers();
        body = sectiontest::Make(sectiontest::Part::LChannel, GetParam());
    }
    void TearDown() override {
        if (body) QVBody(body).DeleteBody();
    }
    int Floor() const {
        return sectiontest::FaceWhere(body, [](double, double, double z) { return Near(z, 6); });
    }
    AQVList<int> Channel() const {
        return sweeptest::FacesWhere(body, [](double x, double y, double z) {
            return z > 5.9 && z < 9.9 && x > 0.1 && y < 59.9;
        });
    }
    int body = 0;
};

TEST_P(LChannelFloor, TheFloorBridgesTheLayers) {
    ASSERT_NE(body, 0);
    const AQVList<int> channel = Channel();
    ASSERT_EQ(channel.GetCount(), 5);
    const int floor = Floor();
    WQCSweepRecognizer recognizer(nullptr);
    AQVList<QVRegion*> regions;
    ASSERT_EQ(recognizer.SplitByOpposedFaces(channel, regions), 1);
    ASSERT_EQ(regions.GetCount(), 2);
    AQVList<int> walls;
    for (int r = 0; r < 2; ++r) {
        const AQVList<int>& faces = regions[r]->GetFaceList();
        EXPECT_EQ(faces.GetCount(), 3) << r;
        EXPECT_TRUE(faces.Find(floor)) << r;
        for (int i = 0; i < faces.GetCount(); ++i) {
            if (faces[i] != floor) {
                EXPECT_TRUE(walls.AddUnique(faces[i])) << "wall in two layers";
            }
        }
    }
    EXPECT_EQ(walls.GetCount(), 4);
    for (int r = 0; r < regions.GetCount(); ++r) delete regions[r];
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, LChannelFloor, ::testing::Bool(), sectiontest::FormName);

// The interactive sweep from the picked floor alone grows into the whole channel (its five faces);
// the session keeps no body of the run.
TEST(LChannelInteractive, ChannelFloorGrownFromOnePickedFace) {
    mdltest::StartKernel();
    RegisterSweepMappers();
    const int body = sectiontest::Make(sectiontest::Part::LChannel, false);
    ASSERT_NE(body, 0);
    AQVList<int> picked;
    picked.Append(sectiontest::FaceWhere(body, [](double, double, double z) { return Near(z, 6); }));
    const int before = sectiontest::BodyCount();
    CMfgPtrList features;
    {
        CMfgInteractiveProcess process;
        CMfgRecognitionOptions options;
        process.SetOptions(options);
        process.SetSweepRequested(1);
        process.SetShellFaces(picked);
        int end = 0;
        process.SetEndFace(&end);
        int working = QVBody(body).Copy().GetTag();
        int reference = body;
        EXPECT_EQ(process.Run(&working, features, &reference), 1);
        QVBody(working).DeleteBody();
    }
    ASSERT_FALSE(features.IsEmpty());
    auto* sweep = dynamic_cast<CMfgSweepFeature*>(static_cast<CMfgFeature*>(features.GetAt(features.GetHeadPosition())));
    ASSERT_NE(sweep, nullptr);
    AQVList<int> faces;
    sweep->GetCSFs(faces);
    EXPECT_EQ(faces.GetCount(), 5);
    while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
    EXPECT_EQ(sectiontest::BodyCount(), before);
    QVBody(body).DeleteBody();
}

}  // namespace
