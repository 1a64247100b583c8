// The builder object and the section records: defaults, accessors, curve ownership and the lookup
// of records by face.
#include <gtest/gtest.h>

#include "BuilderFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

using buildertest::IsLive;

TEST(ProfileBuilderObject, KeepsOptionsAndReferenceFrameAsGiven) {
    // A fresh builder makes a sheet by default, has the analytic fallback off and holds no body.
    ProfileBuilder builder;
    EXPECT_EQ(builder.GetOptions().GetMakeSheet(), 1);
    EXPECT_EQ(builder.GetOptions().GetUseAnalyticFallback(), 0);
    EXPECT_TRUE(builder.GetBody().IsNull());
    builder.SetDirection(0.0, 0.0, 2.0);
    // The direction is kept as given, with length 2, and not normalised.
    EXPECT_DOUBLE_EQ(builder.GetDirection().z(), 2.0);

    ProfileBuilderOptions options;
    options.SetMakeSheet(0);
    options.SetAxis(QVUnitVector(0.0, 0.0, 1.0), QVPosition(1.0, 2.0, 3.0));
    // CopyInto overwrites the builder's own options, so the default of 1 for the sheet gives way
    // to 0 below.
    options.CopyInto(builder);
    QVUnitVector axis;
    QVPosition point;
    builder.GetOptions().GetAxis(axis, point);
    EXPECT_EQ(builder.GetOptions().GetMakeSheet(), 0);
    EXPECT_DOUBLE_EQ(point.y(), 2.0);
}

TEST(ProfileBuilderObject, BodyCopyOutlivesNothingButItself) {
    AQVList<QVProfileSegment*>* square = buildertest::Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // Declared outside the inner block so that the tag can still be asked about once the builder
    // is gone. The handle itself does not keep the body alive.
    QVBody own;
    {
        ProfileBuilder builder;
        // Passing the builder itself as the third argument makes it keep the sheet of the square,
        // which PeekBody and GetBody then give access to.
        ASSERT_EQ(builder.OrientClosedProfile(square, QVUnitVector(0, 0, 1), &builder, 0, 0, 0.0, 0.0), 1);
        // PeekBody hands out the builder's own body, which the caller must not delete; GetBody
        // makes a copy with a tag of its own, which the caller has to delete.
        own = builder.PeekBody();
        QVBody copy = builder.GetBody();
        ASSERT_FALSE(copy.IsNull());
        EXPECT_NE(copy.GetTag(), own.GetTag());
        copy.DeleteBody();
        // Deleting the copy leaves the builder's sheet alive.
        EXPECT_EQ(IsLive(own.GetTag()), 1);
    }
    // The builder deletes its own sheet.
    EXPECT_EQ(IsLive(own.GetTag()), 0);
    ProfileBuilder::FreeProfileSegmentList(square);
}

TEST(ProfileEdgeRecords, AccessorsAnswerByHowEachEndIsFixed) {
    mdltest::StartKernel();
    const int block = buildertest::MakeRectPocket();
    const std::vector<int> walls = buildertest::WallLoop(block);
    ASSERT_EQ(walls.size(), 4u);
    const QVFace face(walls[0]);
    // The edge between the first two walls, taken through one of its coedges, serves as a real end
    // for the second record below.
    const int edge = QVCoEdge(GetSharedEdges(face, QVFace(walls[1]))[0]).GetEdge().GetTag();

    ProfileEdgeRecord points(walls[0], QVPosition(1, 2, 3), QVPosition(4, 5, 6));
    // 7 is a marker that shows whether a failing accessor touches its argument. The edge accessors
    // return 0 and leave it alone; the curve accessors return 0 and set it to 0. Callers can
    // therefore not treat the two kinds alike.
    int tag = 7;
    QVPosition p;
    EXPECT_EQ(points.GetStartEdge(tag), 0);
    EXPECT_EQ(points.GetEndEdge(tag), 0);
    EXPECT_EQ(tag, 7);
    EXPECT_EQ(points.GetStartCurve(tag), 0);
    EXPECT_EQ(tag, 0);
    tag = 7;
    EXPECT_EQ(points.GetEndCurve(tag), 0);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(points.GetEndPoint(p), 1);
    EXPECT_DOUBLE_EQ(p.z(), 6.0);
    // The surface comes from the face, so it is there even when both ends are plain points.
    EXPECT_NE(points.GetSurface(), 0);

    // The two ends of a record are independent: this one starts at a point and ends on an edge, so
    // it has an end curve and an end edge but no end point.
    ProfileEdgeRecord toEdge(walls[0], QVPosition(1, 2, 3), edge);
    EXPECT_EQ(toEdge.GetEndPoint(p), 0);
    int curve = 0;
    ASSERT_EQ(toEdge.GetEndCurve(curve), 1);
    EXPECT_NE(curve, 0);
    // The record holds its own copy of the edge's curve, so the tags differ, whereas GetEndEdge
    // gives back the very edge passed in.
    EXPECT_NE(curve, GetCurveOfEdge(QVEdge(edge)).GetTag());
    EXPECT_EQ(toEdge.GetEndEdge(tag), 1);
    EXPECT_EQ(tag, edge);
    buildertest::DeleteBody(block);
}

TEST(ProfileEdgeRecords, StartCurveRunsTheWayTheFaceTraversesItsEdge) {
    mdltest::StartKernel();
    const int block = buildertest::MakeRectPocket();
    const std::vector<int> walls = buildertest::WallLoop(block);
    ASSERT_EQ(walls.size(), 4u);
    // One edge seen from both of its faces: the two start curves run opposite ways.
    const QVCoEdge shared = GetSharedEdges(QVFace(walls[0]), QVFace(walls[1]))[0];
    const int edge = shared.GetEdge().GetTag();
    // The end points are default values and play no part; what matters is that the same edge is
    // combined with two different faces.
    ProfileEdgeRecord fromFirst(walls[0], edge, QVPosition());
    ProfileEdgeRecord fromSecond(walls[1], edge, QVPosition());
    int a = 0, b = 0;
    ASSERT_EQ(fromFirst.GetStartCurve(a), 1);
    ASSERT_EQ(fromSecond.GetStartCurve(b), 1);
    QVPosition pa, pb;
    QVVector da, db;
    ASSERT_EQ(GetCurveLineParams(QVCurve(a), pa, da), 1);
    ASSERT_EQ(GetCurveLineParams(QVCurve(b), pb, db), 1);
    // The directions are normalised before taking the dot product, so the bound tests the angle
    // alone: a value near -1 means opposite ways.
    EXPECT_LT(normalise(da) % normalise(db), -0.99);
    // Along the first face's coedge.
    const QVUnitVector along = shared.GetMidTangent();
    EXPECT_GT(normalise(da) % along, 0.99);
    buildertest::DeleteBody(block);
}

TEST(ProfileEdgeRecords, DeletingARecordDeletesItsCopiesOnly) {
    mdltest::StartKernel();
    const int given = mdltest::MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0));
    // The same curve is given for both ends, and the record still makes two separate copies. It is
    // allocated with new because DeleteSectionRecords deletes it.
    auto* record = new ProfileEdgeRecord(0, given, given, 0);
    int start = 0, end = 0;
    record->GetStartCurve(start);
    record->GetEndCurve(end);
    ASSERT_NE(start, given);
    ASSERT_NE(end, start);
    AQV_Lin_List records;
    records.add(record);
    records.add(nullptr);
    // The count returned is that of the list entries, the null one included, though just one
    // record is there to delete.
    EXPECT_EQ(ProfileBuilder::DeleteSectionRecords(records), 2);
    EXPECT_EQ(IsLive(start), 0);
    EXPECT_EQ(IsLive(end), 0);
    // The curve passed in belongs to the caller and outlives the record.
    EXPECT_EQ(IsLive(given), 1);
}

TEST(ProfileEdgeRecords, LookupAndSegmentFacesFollowListOrder) {
    mdltest::StartKernel();
    // These records live on the stack, so the list must never go to DeleteSectionRecords, which
    // would delete them.
    ProfileEdgeRecord first(5, QVPosition(), QVPosition(), 0);
    first.SetTag(5);
    ProfileEdgeRecord second(0, QVPosition(), QVPosition(), 0);
    second.SetTag(5);
    AQV_Lin_List records;
    // A null entry at the front checks that the lookup passes over it. Both records after it have
    // tag 5, and the earlier one has to win.
    records.add(nullptr);
    records.add(&first);
    records.add(&second);
    EXPECT_EQ(FindRecordOfFace(QVFace(5), records), &first);
    // A null face finds nothing, although the list holds a null entry and a record made with face
    // 0.
    EXPECT_EQ(FindRecordOfFace(QVFace(), records), nullptr);

    // Five segments for four records: nothing is recorded.
    AQVList<QVProfileSegment*>* five =
        buildertest::Polygon({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}});
    ProfileEdgeRecord third(0, QVPosition(), QVPosition(), 0);
    third.SetTag(6);
    records.add(&third);
    ProfileBuilder builder;
    builder.RecordSegmentFaces(five, records);
    EXPECT_EQ(builder.GetSegmentFaces().GetCount(), 0);
    ProfileEdgeRecord fourth(0, QVPosition(), QVPosition(), 0);
    records.add(&fourth);
    builder.RecordSegmentFaces(five, records);
    // With the fourth record the list has five entries for five segments, so recording goes ahead.
    // The null entry contributes nothing, which leaves 4 faces.
    EXPECT_EQ(builder.GetSegmentFaces().GetCount(), 4);
    ProfileBuilder::FreeProfileSegmentList(five);
    // The list pointer is taken by reference and set to null, so it cannot be used again by
    // mistake.
    EXPECT_EQ(five, nullptr);
}

}  // namespace
