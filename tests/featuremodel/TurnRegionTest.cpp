#include <gtest/gtest.h>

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

}  // namespace
