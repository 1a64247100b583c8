// The turn region manager on the turned fixtures: the regions between consecutive sections, in the
// edge form and the point form, for the analytic fixtures and their B-surface copies alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "TurnedFixtures.h"
#include "turning/regions/TqvRegionManager.h"
#include "turning/regions/TurnRegionEntries.h"

namespace {

using turntest::Fixture;

// The axis is z through the world origin, so a section's place along the axis is simply its z, and
// the heights kept in a fixture can be passed on unchanged.
const double kAxis[3] = {0, 0, 1};
const double kOrigin[3] = {0, 0, 0};

// Comparing sets makes the order in which a region lists its faces irrelevant, and a tag listed
// twice counts once.
std::set<int> FaceSet(const TqvRegion* region) {
    AQVList<int> faces;
    region->GetFaces(faces);
    std::set<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) out.insert(faces[i]);
    return out;
}

// The regions of two twins hold the same faces when their faces match by centre of mass and area.
void ExpectSameFaces(const TqvRegion* region, const TqvRegion* twin, int index) {
    // The twins are separate bodies with their own face tags, so tags cannot be compared across
    // them; each face is reduced to a measure first.
    std::vector<turntest::FaceMeasure> a, b;
    for (int face : FaceSet(region)) a.push_back(turntest::MeasureFace(face));
    for (int face : FaceSet(twin)) b.push_back(turntest::MeasureFace(face));
    EXPECT_TRUE(turntest::SameMeasures(a, b)) << "B-surface region " << index;
}

// Looks up the circle edge of each section by its radius and height on this body, since edge tags
// differ from body to body. Reversing works on a copy of the sections, because the fixture is
// const and shared by the tests.
AQVList<int> SectionEdges(int body, const Fixture& fixture, bool reversed) {
    AQVList<int> edges;
    std::vector<std::pair<double, double>> sections = fixture.sections;
    if (reversed) std::reverse(sections.begin(), sections.end());
    for (const auto& [r, z] : sections) edges.Append(turntest::CircleEdgeAt(body, r, z));
    return edges;
}

// The regions of the body between the fixture's section edges, or between points on the axis at
// the sections' heights.
std::vector<TqvRegion*> FindRegions(int body, const Fixture& fixture, bool points, bool reversed = false) {
    // Both forms fill this list, and its pointers are then copied into a plain vector. The caller
    // owns the regions and hands them to Delete. The reversed flag acts in the edge form only; the
    // point form takes the sections in the fixture's order.
    AQVList<TqvRegion*> regions;
    if (points) {
        AQVList<double*> blocks;
        // Each block is one x, y, z point on the axis. The list holds bare pointers, so the arrays
        // must outlive the call below and are freed by hand after it.
        for (const auto& section : fixture.sections) blocks.Append(new double[3]{0.0, 0.0, section.second});
        EXPECT_EQ(aqv_turn_find_regions_at_points(body, blocks, regions, kOrigin, kAxis, 1).GetCode(), 0);
        for (int i = 0; i < blocks.GetCount(); ++i) delete[] blocks[i];
    } else {
        // A failure is recorded with EXPECT because ASSERT needs a function returning void; the
        // tests then compare region counts before they index the result.
        EXPECT_EQ(aqv_turn_find_regions(body, SectionEdges(body, fixture, reversed), regions, kOrigin, kAxis, 1)
                      .GetCode(),
                  0);
    }
    std::vector<TqvRegion*> out;
    for (int i = 0; i < regions.GetCount(); ++i) out.push_back(regions[i]);
    return out;
}

// Clearing the vector after the deletes leaves no dangling pointers behind in the caller's
// variable.
void Delete(std::vector<TqvRegion*>& regions) {
    for (TqvRegion* region : regions) delete region;
    regions.clear();
}

class FixtureRegions : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureRegions, EachPairOfSectionsGivesTheFacesBetweenThem) {
    const Fixture& fixture = GetParam();
    const int body = turntest::MakeFixtureBody(fixture, false);
    const int twin = turntest::MakeFixtureBody(fixture, true);
    ASSERT_NE(body, 0);
    ASSERT_NE(twin, 0);
    // The same two bodies serve both forms, so the edge form and the point form are held to one
    // set of expected faces.
    for (const bool points : {false, true}) {
        SCOPED_TRACE(points ? "point form" : "edge form");
        std::vector<TqvRegion*> regions = FindRegions(body, fixture, points);
        std::vector<TqvRegion*> twins = FindRegions(twin, fixture, points);
        const int n = static_cast<int>(fixture.regions.size());
        // These stop the test on a wrong count, because the loop below indexes both vectors up to
        // n.
        ASSERT_EQ(static_cast<int>(regions.size()), n);
        ASSERT_EQ(static_cast<int>(twins.size()), n);
        for (int i = 0; i < n; ++i) {
            const auto [lo, hi] = fixture.regions[i];
            // The expected faces come from the fixture's own height range for region i, found on
            // the body without the region manager.
            const std::vector<int> within = turntest::FacesWithin(body, lo, hi);
            EXPECT_EQ(FaceSet(regions[i]), std::set<int>(within.begin(), within.end())) << "region " << i;
            EXPECT_EQ(regions[i]->GetIndex(), i);
            EXPECT_EQ(regions[i]->GetRegionCount(), n);
            // The flag marks the first and last region along the axis: three regions give 1, 0, 1,
            // and a single region, being both, gives 1.
            EXPECT_EQ(regions[i]->GetEndFlag(), i == 0 || i == n - 1 ? 1 : 0);
            // Regions cut at given sections carry type 3, while the tests below that divide a body
            // without sections expect type 0 or 2.
            EXPECT_EQ(regions[i]->GetRegionType(), 3);
            double d[3];
            regions[i]->GetAxisDirection(d);
            // Exact equality is meant: the axis passed in already has length 1, so it must come
            // back without rounding.
            EXPECT_EQ(d[2], 1.0);
            ExpectSameFaces(regions[i], twins[i], i);
        }
        Delete(regions);
        Delete(twins);
    }
    turntest::DeleteBody(body);
    turntest::DeleteBody(twin);
}

TEST_P(FixtureRegions, TheWholeBodyIsOneTurnedRegion) {
    const Fixture& fixture = GetParam();
    for (const bool bsurface : {false, true}) {
        const int body = turntest::MakeFixtureBody(fixture, bsurface);
        ASSERT_NE(body, 0);
        AQVList<TqvRegion*> regions;
        // No sections are passed here; the entry finds the stretches itself, and on these fixtures
        // it must find a single one.
        ASSERT_EQ(aqv_turn_find_body_regions(body, regions, kOrigin, kAxis, 1).GetCode(), 0);
        ASSERT_EQ(regions.GetCount(), 1) << bsurface;
        const std::vector<int> all = mdltest::FacesOf(body);
        EXPECT_EQ(FaceSet(regions[0]), std::set<int>(all.begin(), all.end()));
        EXPECT_EQ(regions[0]->GetRegionType(), 2);
        EXPECT_EQ(regions[0]->GetRegionCount(), 1);
        // The entry deletes the regions and also empties the list, which the next line checks.
        aqv_turn_delete_regions(regions);
        EXPECT_EQ(regions.GetCount(), 0);
        turntest::DeleteBody(body);
    }
}

// The fixture's name becomes the test's suffix, so names must be unique and hold only characters
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Turned, FixtureRegions, ::testing::ValuesIn(turntest::Fixtures()),
                         [](const auto& info) { return info.param.name; });

TEST(TurnRegionManager, SectionEdgesInAnyOrderGiveTheSameRegions) {
    const Fixture& shaft = turntest::Fixtures().front();
    const int body = turntest::MakeFixtureBody(shaft, false);
    std::vector<TqvRegion*> inOrder = FindRegions(body, shaft, false, false);
    std::vector<TqvRegion*> reversed = FindRegions(body, shaft, false, true);
    // Equal sizes are required first, since the loop indexes both vectors with one counter. Region
    // i must match region i, so the order of the regions is checked as well as their faces.
    ASSERT_EQ(inOrder.size(), reversed.size());
    for (std::size_t i = 0; i < inOrder.size(); ++i) EXPECT_EQ(FaceSet(inOrder[i]), FaceSet(reversed[i]));
    Delete(inOrder);
    Delete(reversed);
    turntest::DeleteBody(body);
}

TEST(TurnRegionManager, FewerThanTwoSectionsMakeNoRegion) {
    const Fixture& shaft = turntest::Fixtures().front();
    const int body = turntest::MakeFixtureBody(shaft, false);
    AQVList<int> one;
    // One edge forms no pair of consecutive sections. The build still returns 1, its success
    // value, and success with an empty list is what a caller must be ready for.
    one.Append(turntest::CircleEdgeAt(body, 10, 20));
    TqvRegionManager manager(QVBody(body), one, QVUnitVector(0, 0, 1), QVPosition(0, 0, 0), 1);
    EXPECT_EQ(manager.BuildRegionsFromEdges(), 1);
    EXPECT_EQ(manager.GetRegions().GetCount(), 0);
    turntest::DeleteBody(body);
}

TEST(TurnRegionManager, TheManagerLeavesItsRegionsToTheCaller) {
    const Fixture& shaft = turntest::Fixtures().front();
    const int body = turntest::MakeFixtureBody(shaft, false);
    AQVList<TqvRegion*> taken;
    {
        TqvRegionManager manager(QVBody(body), SectionEdges(body, shaft, false), QVUnitVector(0, 0, 1),
                                 QVPosition(0, 0, 0), 1);
        ASSERT_EQ(manager.BuildRegionsFromEdges(), 1);
        // Assigning the list copies the region pointers, not the regions. The manager is destroyed
        // at the closing brace, so if its destructor deleted the regions, the reads below would
        // touch freed memory.
        taken = manager.GetRegions();
    }
    // The manager is gone; its regions are still whole (the sanitizers watch this).
    ASSERT_EQ(taken.GetCount(), 3);
    for (int i = 0; i < taken.GetCount(); ++i) EXPECT_EQ(taken[i]->GetRegionCount(), 3);
    aqv_turn_delete_regions(taken);
    turntest::DeleteBody(body);
}

TEST(TurnRegionManager, ALoneRegionLeftBySectionsPastTheBodyIsTheOnlyOne) {
    // Sections past either end of the stepped shaft: the pair beyond the shaft holds no face and makes
    // no region, so one region holds every face; once neighbours are merged it is region 0 of 1, as
    // the regions of more pairs are numbered and counted.
    const Fixture& shaft = turntest::Fixtures().front();
    const int body = turntest::MakeFixtureBody(shaft, false);
    ASSERT_NE(body, 0);
    const std::vector<int> all = mdltest::FacesOf(body);
    // The shaft runs from 0 to 60. In the first layout the pair 0 to 70 holds it and 70 to 90 is
    // empty; in the second -30 to -10 is empty and -10 to 60 holds it; in the third the pairs at
    // both ends are empty and -10 to 70 holds it.
    const std::vector<std::vector<double>> layouts = {{0, 70, 90}, {-30, -10, 60}, {-30, -10, 70, 90}};
    for (const std::vector<double>& heights : layouts) {
        SCOPED_TRACE(::testing::PrintToString(heights));
        std::vector<double*> arrays;
        AQVList<double*> points;
        // The call emplace_back returns the stored pointer, so one array goes into both lists:
        // points feeds the manager, and arrays is what frees it at the end of the pass.
        for (double z : heights) points.Append(arrays.emplace_back(new double[3]{0.0, 0.0, z}));
        TqvRegionManager manager(QVBody(body), points, QVUnitVector(0, 0, 1), QVPosition(0, 0, 0), 1);
        ASSERT_EQ(manager.BuildRegionsFromPoints(), 1);
        ASSERT_EQ(manager.MergeRegionsSharingFaces(), 1);
        // This is a reference to the manager's own list, so deleting the regions through it also
        // empties the list inside the manager.
        AQVList<TqvRegion*>& regions = manager.GetRegions();
        ASSERT_EQ(regions.GetCount(), 1);
        EXPECT_EQ(FaceSet(regions[0]), std::set<int>(all.begin(), all.end()));
        EXPECT_EQ(regions[0]->GetIndex(), 0);
        EXPECT_EQ(regions[0]->GetRegionCount(), 1);
        aqv_turn_delete_regions(regions);
        for (double* p : arrays) delete[] p;
    }
    turntest::DeleteBody(body);
}

TEST(TurnRegionManager, AxialCoordinatesAreMeasuredFromTheOrigin) {
    TqvRegionManager manager(QVBody(), QVUnitVector(0, 0, 1), QVPosition(5, 5, 5), 0);
    // The position (5, 5, 5) given to the manager does not shift the result. The point (3, 4, 7)
    // gives 7, its dot product with the axis, and not 7 - 5 = 2.
    EXPECT_DOUBLE_EQ(manager.AxialCoordinate(QVPosition(3, 4, 7)), 7.0);
    EXPECT_DOUBLE_EQ(manager.AxialCoordinate(QVPosition(3, 4, -2)), -2.0);
    // Points within the tolerance of each other sort in the order the selection sort leaves them.
    double a[3] = {0, 0, 1}, b[3] = {0, 0, 1.00001}, c[3] = {0, 0, 0};
    AQVList<double*> points;
    points.Append(a);
    points.Append(b);
    points.Append(c);
    TqvRegionManager sorted(QVBody(), points, QVUnitVector(0, 0, 1), QVPosition(0, 0, 0), 0);
    // The heights 1 and 1.00001 lie close together, yet the count stays 3: near-equal sections are
    // not dropped.
    EXPECT_EQ(sorted.GetSectionCount(), 3);
    EXPECT_EQ(sorted.BuildRegionsFromPoints(), 1);  // no body: no faces, no regions
    EXPECT_EQ(sorted.GetRegions().GetCount(), 0);
}

TEST(TurnRegionEntries, ANullAxisIsRefusedAndTheListKept) {
    AQVList<TqvRegion*> regions;
    // This region stands for one the caller already had. A refused call must neither clear the
    // list nor add to it.
    TqvRegion* mine = new TqvRegion;
    regions.Append(mine);
    // The second axis is not exactly zero, but its length of 0.00005 is short enough to be refused
    // as null too. No body is made here, so the axis code must come back whatever tag 1 names.
    for (const double x : {0.0, 0.00005}) {
        const double axis[3] = {x, 0, 0};
        EXPECT_EQ(aqv_turn_find_regions(1, AQVList<int>(), regions, kOrigin, axis, 1).GetCode(), 1401);
        EXPECT_EQ(aqv_turn_find_regions_at_points(1, AQVList<double*>(), regions, kOrigin, axis, 1).GetCode(), 1401);
        EXPECT_EQ(aqv_turn_find_body_regions(1, regions, kOrigin, axis, 1).GetCode(), 1401);
    }
    ASSERT_EQ(regions.GetCount(), 1);
    EXPECT_EQ(regions[0], mine);
    aqv_turn_delete_regions(regions);
}

// A null body or a tag that names nothing is refused with its own code before any kernel call,
// and the caller's list is kept; a failure is never reported as success.
TEST(TurnRegionEntries, ANullBodyOrAStaleTagIsRefused) {
    mdltest::StartKernel();
    AQVList<TqvRegion*> regions;
    TqvRegion* mine = new TqvRegion;
    regions.Append(mine);
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 60};
    AQVList<double*> points;
    points.Append(a);
    points.Append(b);
    // The edges are looked up while the body still exists, and the body is then deleted, which
    // leaves a nonzero tag that names nothing. The section lists are otherwise well formed, so the
    // refusal can only come from the body.
    const int stale = turntest::MakeFixtureBody(turntest::Fixtures().front(), false);
    AQVList<int> edges;
    edges.Append(turntest::CircleEdgeAt(stale, 10, 0));
    edges.Append(turntest::CircleEdgeAt(stale, 5, 60));
    turntest::DeleteBody(stale);
    // The two cases have separate codes: tag 0 gives 1409 and the deleted body's tag gives 1405,
    // the same from all three entries.
    for (const auto& [body, code] : {std::pair{0, 1409}, std::pair{stale, 1405}}) {
        EXPECT_EQ(aqv_turn_find_regions(body, edges, regions, kOrigin, kAxis, 1).GetCode(), code);
        EXPECT_EQ(aqv_turn_find_regions_at_points(body, points, regions, kOrigin, kAxis, 1).GetCode(), code);
        EXPECT_EQ(aqv_turn_find_body_regions(body, regions, kOrigin, kAxis, 1).GetCode(), code);
    }
    ASSERT_EQ(regions.GetCount(), 1);
    EXPECT_EQ(regions[0], mine);
    aqv_turn_delete_regions(regions);
}

// A body without a face of revolution about the axis is one milling region of all its faces.
TEST(TurnRegionEntries, ABodyWithoutATurnedFaceAboutTheAxisIsOneMillingRegion) {
    // The cone turns about z, so asking about x leaves no face of revolution that counts.
    const double x[3] = {1, 0, 0};
    for (const bool bsurface : {false, true}) {
        const int analytic = turntest::MakeConeOnBlock();
        const int body = bsurface ? turntest::BSurfaceCopyOf(analytic) : analytic;
        ASSERT_NE(body, 0);
        AQVList<TqvRegion*> regions;
        ASSERT_EQ(aqv_turn_find_body_regions(body, regions, kOrigin, x, 1).GetCode(), 0);
        ASSERT_EQ(regions.GetCount(), 1) << bsurface;
        const std::vector<int> all = mdltest::FacesOf(body);
        EXPECT_EQ(FaceSet(regions[0]), std::set<int>(all.begin(), all.end()));
        EXPECT_EQ(regions[0]->GetRegionType(), 0);
        aqv_turn_delete_regions(regions);
        // In the analytic case body and analytic are the same tag and must be deleted once; only
        // the B-surface copy is a second body.
        if (bsurface) turntest::DeleteBody(body);
        turntest::DeleteBody(analytic);
    }
}

TEST(TurnRegionEntries, AMillTurnStockSplitsIntoItsMilledAndTurnedStretches) {
    for (const bool bsurface : {false, true}) {
        SCOPED_TRACE(bsurface ? "B-surfaces" : "analytic");
        const int analytic = turntest::MakeConeOnBlock();
        const int body = bsurface ? turntest::BSurfaceCopyOf(analytic) : analytic;
        ASSERT_NE(body, 0);
        AQVList<TqvRegion*> regions;
        ASSERT_EQ(aqv_turn_find_body_regions(body, regions, kOrigin, kAxis, 1).GetCode(), 0);
        ASSERT_EQ(regions.GetCount(), 2);
        // The cone's region, extended at the end, keeps the block's top; the block's region holds the
        // rest of the block.
        const std::vector<int> cone = turntest::FacesWithin(body, 10, 25), block = turntest::FacesWithin(body, 0, 10);
        // The block's top at height 10 falls within both ranges, 0 to 10 and 10 to 25. Erasing the
        // cone's faces leaves it to the cone's region alone.
        std::set<int> blockOnly(block.begin(), block.end());
        for (int face : cone) blockOnly.erase(face);
        EXPECT_EQ(FaceSet(regions[0]), blockOnly);
        EXPECT_EQ(FaceSet(regions[1]), std::set<int>(cone.begin(), cone.end()));
        // Regions are numbered along the axis, so the block, from 0 to 10, comes first and the
        // cone second.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(regions[i]->GetIndex(), i);
            EXPECT_EQ(regions[i]->GetRegionCount(), 2);
        }
        EXPECT_EQ(regions[0]->GetRegionType(), 0);  // the block: milling only
        EXPECT_EQ(regions[1]->GetRegionType(), 2);  // the cone: mill-turn
        aqv_turn_delete_regions(regions);
        if (bsurface) turntest::DeleteBody(body);
        turntest::DeleteBody(analytic);
    }
}

}  // namespace
