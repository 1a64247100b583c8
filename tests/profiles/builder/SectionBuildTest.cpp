// The section of the wall loops of pockets and slots: one segment per wall, closed into the sheet
// that the pocket's outline bounds at the section height.
#include <gtest/gtest.h>

#include <cmath>

#include "BuilderFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "process/ProcessFixtures.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

using buildertest::SheetArea;

// One shape for the tests that loop over pockets: a function that makes the body, the number of
// walls, which is also the number of segments expected, and the area inside the outline.
struct WallCase {
    const char* name;
    int (*make)();
    int walls;
    double area;
};

// The rounded pocket has four flat and four round walls; corners of radius 1 each take 1 - pi / 4
// off the 32 of the plain rectangle, together 4 - pi. The obround slot has two flat and two round
// walls: a straight part of 8 and two half discs of radius 1, together pi.
const WallCase kWallCases[] = {
    {"rectangular pocket", buildertest::MakeRectPocket, 4, 32.0},
    {"rounded pocket", buildertest::MakeRoundedPocket, 8, 32.0 - (4.0 - M_PI)},
    {"obround slot", buildertest::MakeObroundSlot, 4, 8.0 + M_PI},
};

TEST(SectionBuild, WallLoopsGiveTheOutlineAtTheSectionHeight) {
    mdltest::StartKernel();
    for (const WallCase& c : kWallCases) {
        const int body = c.make();
        const std::vector<int> walls = buildertest::WallLoop(body);
        ASSERT_EQ(static_cast<int>(walls.size()), c.walls) << c.name;
        AQV_Lin_List records;
        // Adds a record for each wall in loop order. That order matters, because it is the order
        // of the segments and the index the face check below relies on.
        buildertest::WallRecords(walls, records);
        QVBody section = buildertest::SectionSheet(7.0);
        QVSegmentList* segments = nullptr;
        ProfileBuilder builder;
        // The segment list is an output: it goes in as null, is allocated by the builder, and
        // belongs to the caller afterwards. The records and the section stay with the test.
        EXPECT_EQ(builder.BuildProfileSegments(records, section, segments, 0, 0, 0, 0, 0), 1) << c.name;
        ASSERT_NE(segments, nullptr) << c.name;
        EXPECT_EQ(segments->GetCount(), c.walls) << c.name;
        // PeekBody is enough here, as the sheet is measured and left to the builder to delete.
        EXPECT_NEAR(SheetArea(builder.PeekBody()), c.area, 1e-4) << c.name;
        EXPECT_EQ(builder.GetSegmentFaces().GetCount(), c.walls) << c.name;
        for (int i = 0; i < segments->GetCount(); ++i) {
            EXPECT_NEAR(SegmentStartPos((*segments)[i]).z(), 7.0, 1e-9) << c.name;
            int face = 0;
            // The map is keyed by segment pointer, so it has to be read before the segments are
            // freed. Starting from face 0 makes a lookup that finds nothing fail the comparison.
            builder.GetSegmentFaces().Lookup((*segments)[i], face);
            EXPECT_EQ(face, walls[static_cast<size_t>(i)]) << c.name;
        }
        ProfileBuilder::FreeProfileSegmentList(segments);
        ProfileBuilder::DeleteSectionRecords(records);
        section.DeleteBody();
        buildertest::DeleteBody(body);
    }
}

TEST(SectionBuild, WithoutSheetTheSegmentsStayInRecordOrder) {
    mdltest::StartKernel();
    const int body = buildertest::MakeRoundedPocket();
    const std::vector<int> walls = buildertest::WallLoop(body);
    AQV_Lin_List records;
    buildertest::WallRecords(walls, records);
    QVBody section = buildertest::SectionSheet(6.0);
    ProfileBuilderOptions options;
    // Turning the sheet off separates the segments from the closing step: the build still
    // succeeds, but the builder has no body.
    options.SetMakeSheet(0);
    ProfileBuilder builder;
    options.CopyInto(builder);
    QVSegmentList* segments = nullptr;
    ASSERT_EQ(builder.BuildProfileSegments(records, section, segments, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(builder.PeekBody().IsNull());
    ASSERT_EQ(segments->GetCount(), static_cast<int>(walls.size()));
    // Each segment lies on its record's face and consecutive segments meet.
    for (int i = 0; i < segments->GetCount(); ++i) {
        const QVProfileSegment* s = (*segments)[i];
        const QVProfileSegment* next = (*segments)[(i + 1) % segments->GetCount()];
        // The start of segment i must lie on wall i, which shows that the order of the records was
        // kept.
        EXPECT_LT(QVFace(walls[static_cast<size_t>(i)]).GetDistanceTo(SegmentStartPos(s)), 1e-6);
        // Neighbouring segments are cut independently from their own walls, so their shared corner
        // is compared within 1e-6 and not exactly. The last one is checked against the first.
        EXPECT_LT(SegmentEndPos(s).distance(SegmentStartPos(next)), 1e-6);
    }
    ProfileBuilder::FreeProfileSegmentList(segments);
    ProfileBuilder::DeleteSectionRecords(records);
    section.DeleteBody();
    buildertest::DeleteBody(body);
}

TEST(SectionBuild, ARecordThatMissesThePlaneFailsTheBuild) {
    mdltest::StartKernel();
    const int body = buildertest::MakeRectPocket();
    const std::vector<int> walls = buildertest::WallLoop(body);
    AQV_Lin_List records;
    buildertest::WallRecords(walls, records);
    // A vertical section runs parallel to the walls' vertical edges: no end point is found.
    QVBody section = buildertest::MeridianSheet();
    QVSegmentList* segments = nullptr;
    ProfileBuilder builder;
    EXPECT_EQ(builder.BuildProfileSegments(records, section, segments, 0, 0, 0, 0, 0), 0);
    // A failed build still hands out its list with whatever segments were made before the failure,
    // so the caller has to free it even when the result is 0.
    ASSERT_NE(segments, nullptr);
    EXPECT_LT(segments->GetCount(), 4);
    EXPECT_TRUE(builder.PeekBody().IsNull());
    // This also resets the pointer to null, so the check after the next two calls shows that
    // neither of them allocated a list.
    ProfileBuilder::FreeProfileSegmentList(segments);

    // Without records or without a section nothing is built and no list is handed out.
    AQV_Lin_List none;
    EXPECT_EQ(builder.BuildProfileSegments(none, section, segments, 0, 0, 0, 0, 0), 0);
    // The records are valid here, so the null section alone is what stops the build.
    EXPECT_EQ(builder.BuildProfileSegments(records, QVBody(), segments, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(segments, nullptr);
    ProfileBuilder::DeleteSectionRecords(records);
    section.DeleteBody();
    buildertest::DeleteBody(body);
}

TEST(SectionBuild, RecordsFromAFaceLoopGiveTheSameOutline) {
    mdltest::StartKernel();
    for (const WallCase& c : kWallCases) {
        const int body = c.make();
        const std::vector<int> walls = buildertest::WallLoop(body);
        AQVList<int> loop;
        for (int face : walls) loop.Add(face);
        ProfileBuilder builder;
        AQV_Lin_List records;
        // Here the builder works out the records itself from the loop of face tags, with the
        // corners between neighbouring faces as ends, instead of getting them from WallRecords.
        // The result is the number of walls.
        EXPECT_EQ(builder.ProcessFaceLoopCorners(loop, records, nullptr, 1), c.walls) << c.name;
        ASSERT_EQ(records.num_entry(), c.walls) << c.name;
        QVBody section = buildertest::SectionSheet(8.0);
        QVSegmentList* segments = nullptr;
        EXPECT_EQ(builder.BuildProfileSegments(records, section, segments, 0, 0, 0, 0, 0), 1) << c.name;
        // The height differs from the first test, 8 instead of 7, but the walls are vertical, so
        // the same areas apply.
        EXPECT_NEAR(SheetArea(builder.PeekBody()), c.area, 1e-4) << c.name;
        ProfileBuilder::FreeProfileSegmentList(segments);

        // An excluded face gets no record.
        AQVList<int> excluded;
        // The first wall is left out, so a loop of 4 faces gives 3 records and one of 8 gives 7.
        // The face remains in the loop passed in; it is kept back by the exclusion list alone.
        excluded.Add(walls[0]);
        AQV_Lin_List fewer;
        builder.ProcessFaceLoopCorners(loop, fewer, &excluded, 1);
        EXPECT_EQ(fewer.num_entry(), c.walls - 1) << c.name;
        // The count alone would not show which face was dropped, so the lookup confirms that it is
        // the excluded one.
        EXPECT_EQ(FindRecordOfFace(QVFace(walls[0]), fewer), nullptr) << c.name;
        // The two lists hold separate records, and each list is deleted once.
        ProfileBuilder::DeleteSectionRecords(fewer);
        ProfileBuilder::DeleteSectionRecords(records);
        section.DeleteBody();
        buildertest::DeleteBody(body);
    }
}

TEST(SectionBuild, LoneFacesGiveOneOrNoRecord) {
    mdltest::StartKernel();
    const int body = buildertest::MakeRectPocket();
    const std::vector<int> walls = buildertest::WallLoop(body);
    AQVList<int> one;
    one.Add(walls[0]);
    ProfileBuilder builder;
    AQV_Lin_List records;
    // The lone face is counted in the result although no record is added: 1 comes back and the
    // list stays empty. The return value is therefore no substitute for the length of the list.
    EXPECT_EQ(builder.ProcessFaceLoopCorners(one, records, nullptr, 1), 1);
    EXPECT_EQ(records.num_entry(), 0);
    // Without an edge loop a single candidate face is bounded by its first outer coedge's ends.
    builder.FindFacesAtEdgeLoopCorners(AQVList<int>(), one, records);
    ASSERT_EQ(records.num_entry(), 1);
    QVPosition start, end;
    // The list stores its entries without their type, so the cast relies on nothing but records
    // having been added.
    const ProfileEdgeRecord* record = static_cast<ProfileEdgeRecord*>(records[0]);
    EXPECT_EQ(record->GetStartPoint(start), 1);
    EXPECT_EQ(record->GetEndPoint(end), 1);
    // Rules out a record with both ends at the same point, such as two default positions would
    // give.
    EXPECT_GT(start.distance(end), 1.0);
    ProfileBuilder::DeleteSectionRecords(records);
    buildertest::DeleteBody(body);
}

TEST(SectionBuild, ImprintedSectionsGiveTheSameOutline) {
    mdltest::StartKernel();
    for (const WallCase& c : kWallCases) {
        const int body = c.make();
        const std::vector<int> walls = buildertest::WallLoop(body);
        AQV_Lin_List records;
        buildertest::WallRecords(walls, records);
        QVBody section = buildertest::SectionSheet(7.0);
        QVSegmentList* segments = nullptr;
        ProfileBuilder builder;
        // Takes the same records and section as BuildProfileSegments but finds the segments by
        // imprinting. Segment count and area must agree with the expectations of the first test,
        // so the two ways can stand in for each other on these shapes.
        EXPECT_EQ(builder.BuildProfileSegmentsByImprint(records, section, segments, 0, 0), 1) << c.name;
        ASSERT_NE(segments, nullptr) << c.name;
        EXPECT_EQ(segments->GetCount(), c.walls) << c.name;
        EXPECT_NEAR(SheetArea(builder.PeekBody()), c.area, 1e-4) << c.name;
        // The list is again the caller's to free, while the sheet just measured stays with the
        // builder.
        ProfileBuilder::FreeProfileSegmentList(segments);
        ProfileBuilder::DeleteSectionRecords(records);
        section.DeleteBody();
        buildertest::DeleteBody(body);
    }
}

TEST(SectionBuild, NeighboursAreCollectedOncePerSurface) {
    mdltest::StartKernel();
    const int body = buildertest::MakeRoundedPocket();
    const std::vector<int> walls = buildertest::WallLoop(body);
    int floor = 0;
    // Several faces may look upwards; the floor is the one whose box ends at z = 5. This is also
    // why the tests of this file cut at 6, 7 or 8, above the floor.
    for (int face : processtest::Faces(body))
        if (QVFace(face).GetPlaneNormal().z() > 0.5 && std::fabs(QVFace(face).GetBox().high().z() - 5.0) < 1e-6)
            floor = face;
    ASSERT_NE(floor, 0);
    AQVList<int> neighbours;
    // Every wall goes in twice, 16 entries in all, so that 8 results show that repeats are
    // dropped.
    for (int pass = 0; pass < 2; ++pass)
        for (int face : walls) neighbours.Add(face);
    // Three lists filled in step: entry i of each belongs to the same neighbour, which is why
    // their lengths must be equal.
    AQVList<int> faces, surfaces, edges;
    ProfileBuilder().CollectDistinctSurfaceNeighbours(neighbours, QVFace(floor), faces, surfaces, edges);
    EXPECT_EQ(faces.GetCount(), 8);
    EXPECT_EQ(surfaces.GetCount(), 8);
    ASSERT_EQ(edges.GetCount(), 8);
    // Each face kept must really border the floor, along exactly one edge.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(GetSharedEdges(QVFace(floor), QVFace(faces[i])).num_entry(), 1);
    buildertest::DeleteBody(body);
}

TEST(SectionBuild, FixedEndPointsNeedNoBoundingCurves) {
    mdltest::StartKernel();
    const int body = buildertest::MakeRectPocket();
    // The wall x = 4 of the pocket, cut at z = 7 along y.
    int wall = 0;
    // Wall normals point out of the material into the pocket, so the wall at x = 4 is the one that
    // looks towards -x.
    for (int face : buildertest::WallLoop(body))
        if (QVFace(face).GetPlaneNormal().x() < -0.5) wall = face;
    ASSERT_NE(wall, 0);
    struct Case {
        const char* name;
        double offset;
    };
    // Ends off the intersection line by more than 1e-8 get the exact line between them.
    for (const Case& c : {Case{"on the line", 0.0}, Case{"slightly off", 1e-6}}) {
        // In the second case a is at x = 4.000001 while b stays at x = 4. The deviation of 1e-6 is
        // above the limit of 1e-8, so the line is taken through the two points and not from the
        // intersection.
        const QVPosition a(4.0 + c.offset, -1.0, 7.0), b(4.0, 1.0, 7.0);
        AQV_Lin_List records;
        records.add(new ProfileEdgeRecord(wall, a, b));
        QVBody section = buildertest::SectionSheet(7.0);
        ProfileBuilderOptions options;
        // One segment bounds no region, so the sheet is turned off and the build can succeed with
        // an open profile.
        options.SetMakeSheet(0);
        ProfileBuilder builder;
        options.CopyInto(builder);
        QVSegmentList* segments = nullptr;
        ASSERT_EQ(builder.BuildProfileSegments(records, section, segments, 0, 0, 0, 0, 0), 1) << c.name;
        ASSERT_EQ(segments->GetCount(), 1) << c.name;
        const QVProfileSegment* s = (*segments)[0];
        // Exact comparison: fixed end points have to come through unchanged, not moved onto the
        // intersection line.
        EXPECT_EQ(SegmentStartPos(s).x(), a.x()) << c.name;
        EXPECT_EQ(SegmentEndPos(s).y(), 1.0) << c.name;
        QVPosition p;
        QVVector d;
        ASSERT_EQ(GetCurveLineParams(QVCurve(s->GetCurve()), p, d), 1) << c.name;
        // Measures how far a lies from the curve's line. On the intersection line x = 4 the second
        // case would give about 1e-6, so a value below 1e-12 shows that the curve was made to pass
        // through the given ends.
        EXPECT_LT(a.distance(a.project(p, d)), 1e-12) << c.name;
        ProfileBuilder::FreeProfileSegmentList(segments);
        ProfileBuilder::DeleteSectionRecords(records);
        section.DeleteBody();
    }
    buildertest::DeleteBody(body);
}

}  // namespace
