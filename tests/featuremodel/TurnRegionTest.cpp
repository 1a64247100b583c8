#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MilFixtures.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/TurnRegions.h"

namespace {

TEST(TurnRegions, RecordsTakeOverRegionsWithTheirKind) {
    EXPECT_EQ(MakeTurnRegionInfo(nullptr), nullptr);
    TqvRegion* none = nullptr;
    EXPECT_EQ(MakeTurnRegionInfo(&none), nullptr);
    CMfgPtrList records;
    for (int kind : {0, 1, 2, 3, -1}) {
        TqvRegion* region = new TqvRegion(kind);
        TqvRegionInfo* info = MakeTurnRegionInfo(&region);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(region, nullptr);
        EXPECT_EQ(info->GetRegionKind(), kind >= 0 && kind <= 2 ? kind : 5) << kind;
        records.AddTail(info);
    }
    DeleteTurnRegionInfos(records);
    EXPECT_EQ(records.GetCount(), 0);
}

TEST(TurnRegions, RegionsCopyTheirFacesAndStartUnclassified) {
    TqvRegion empty(AQVList<int>(), 1);
    AQVList<int> out;
    out.Append(9);
    empty.GetFaces(out);
    EXPECT_EQ(out.GetCount(), 0);  // copied out: the caller's list is replaced
    EXPECT_EQ(empty.GetRegionType(), 3);
    EXPECT_EQ(empty.GetRegionCount(), 0);
    EXPECT_EQ(empty.GetEndFlag(), 1);

    // A region of type 3 gives a record of type 5 ("UNKNOWN TYPE"); a fresh record is type 5.
    TqvRegionInfo fresh;
    EXPECT_EQ(fresh.GetRegionType(), 5);
    TqvRegion* unclassified = new TqvRegion;
    TqvRegionInfo* info = MakeTurnRegionInfo(&unclassified);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetRegionType(), 5);
    delete info;
}

TEST(TurnRegions, RecordsAppendFacesAndReadTheAxisOfTheirRegion) {
    TqvRegionInfo record;
    AQVList<int> faces;
    for (int f : {1, 2, 3}) faces.Append(f);
    // Without a region nothing is added and the axis reads as zero.
    EXPECT_EQ(record.GetFaces(faces), 3);
    double d[3] = {7, 7, 7}, p[3] = {7, 7, 7};
    record.GetAxisDirection(d);
    record.GetAxisPosition(p);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d[i], 0.0);
        EXPECT_EQ(p[i], 0.0);
    }

    AQVList<int> four;
    for (int f : {10, 11, 12, 13}) four.Append(f);
    auto* region = new TqvRegion(four, 0);
    const double axis[3] = {0, 0, 1}, point[3] = {1, 2, 3};
    region->SetAxisDirection(axis);
    region->SetAxisPosition(point);
    record.SetRegion(region);
    EXPECT_EQ(record.GetFaces(faces), 7);  // appended to the three already there
    record.GetAxisPosition(p);
    EXPECT_EQ(p[2], 3.0);

    // The region's faces are replaced, not merged.
    AQVList<int> two;
    for (int f : {20, 21}) two.Append(f);
    region->SetFaces(two);
    AQVList<int> now;
    EXPECT_EQ(record.GetFaces(now), 2);
}

TEST(TurnRegions, RecordsOwnTheirProfileButNotTheirFeatures) {
    auto* pocket = new CMfgPocketFeature;
    {
        TqvRegionInfo record;
        CMfgPtrList features;
        features.AddTail(pocket);
        record.AddFeatures(features);
        record.AddFeatures(features);
        CMfgPtrList copy;
        copy.AddTail(pocket);
        EXPECT_EQ(record.CopyFeatures(copy).GetCount(), 2);  // emptied first
        EXPECT_EQ(&record.CopyFeatures(record.GetFeatureList()), &record.GetFeatureList());
        EXPECT_EQ(record.GetFeatureList().GetCount(), 2);

        AQVList<QVProfileSegment*> profile, out;
        profile.Append(new QVProfileSegment);
        record.SetProfile(profile);
        AQVList<QVProfileSegment*> replacement;
        replacement.Append(new QVProfileSegment);
        record.SetProfile(replacement);  // the first segment is freed here
        record.GetProfile(out);
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_EQ(out[0], replacement[0]);
        EXPECT_EQ(record.SetForceTurn(1).GetForceTurn(), 1);
    }
    EXPECT_EQ(CMfgFeature::IsLiveFeature(pocket), 1);
    delete pocket;
}

// A profile of the block's bottom edges (lines and the corner arc), each segment on its own copy of
// the edge's curve; the copies live where the body lives.
void MakeEdgeProfile(const miltest::Prism& block, TqvRegionInfo& record) {
    AQVList<QVProfileSegment*> profile;
    for (int edge : block.bottomEdges) {
        const QVEdge e(edge);
        const QVPosition s = e.MILEdge::GetStartPos().Value(), t = e.MILEdge::GetEndPos().Value();
        const double a[3] = {s.x(), s.y(), s.z()}, b[3] = {t.x(), t.y(), t.z()};
        profile.Append(new QVProfileSegment(e.GetCurve().GetTag(), a, b, 0));
    }
    record.SetProfile(profile);
}

double DistanceToSegmentCurve(const QVProfileSegment& segment, const double p[3]) {
    QVPosition closest;
    double t = 0.0;
    const QVPosition at(p[0], p[1], p[2]);
    QVCurve(segment.GetCurve()).GetClosestPoint(at, closest, &t);
    return at.distance(closest);
}

// Curves made during a recognition run live in its working partition and go with it; a record kept
// past the run takes copies of its profile's curves out first, the same curves, and deletes them
// with itself. Outside a run the curves stay as they are.
TEST(TurnRegions, RecordsKeepTheirProfileCurvesPastTheRecognitionRun) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeFilletedBlock();
    ASSERT_NE(block.body, 0);
    {
        TqvRegionInfo outside;
        MakeEdgeProfile(block, outside);
        AQVList<QVProfileSegment*> profile;
        outside.GetProfile(profile);
        const int first = profile.GetCount() > 0 ? profile[0]->GetCurve() : 0;
        EXPECT_EQ(outside.KeepProfilePastRun(), 0);
        EXPECT_EQ(profile[0]->GetCurve(), first);
    }
    std::vector<int> made, kept;
    {
        TqvRegionInfo record;
        TheModelOps().EnterWorkingPartition(QVBody(block.body));
        ASSERT_NE(TheModelOps().GetWorkingPartition(), 0);
        MakeEdgeProfile(block, record);
        AQVList<QVProfileSegment*> profile;
        record.GetProfile(profile);
        ASSERT_EQ(profile.GetCount(), static_cast<int>(block.bottomEdges.size()));
        for (int i = 0; i < profile.GetCount(); ++i) made.push_back(profile[i]->GetCurve());
        EXPECT_EQ(record.KeepProfilePastRun(), profile.GetCount());
        EXPECT_EQ(record.KeepProfilePastRun(), 0);  // already outside
        TheModelOps().LeaveWorkingPartition(QVBody(block.body));
        for (int i = 0; i < profile.GetCount(); ++i) {
            const QVProfileSegment& segment = *profile[i];
            kept.push_back(segment.GetCurve());
            EXPECT_FALSE(IsCurveEntityLive(QVCurve(made[i]))) << i;
            ASSERT_TRUE(IsCurveEntityLive(QVCurve(segment.GetCurve()))) << i;
            double s[3], e[3], m[3];
            segment.GetStartPos(s);
            segment.GetEndPos(e);
            segment.GetIntermediatePos(m);
            EXPECT_LT(DistanceToSegmentCurve(segment, s), 1e-9) << i;
            EXPECT_LT(DistanceToSegmentCurve(segment, e), 1e-9) << i;
            EXPECT_LT(DistanceToSegmentCurve(segment, m), 1e-9) << i;
        }
        EXPECT_TRUE(std::find(kept.begin(), kept.end(), 0) == kept.end());
    }
    for (int curve : kept) EXPECT_FALSE(IsCurveEntityLive(QVCurve(curve))) << curve;
}

}  // namespace
