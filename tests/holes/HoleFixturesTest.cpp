// The fixture parts are what the hole tests stand on: each must come out as one solid with the
// faces its description promises, in the analytic copy on planes, cylinders, cones and tori, in
// the NURBS copy on B-surfaces only.
#include <gtest/gtest.h>

#include <map>

#include "HoleFixtures.h"
#include "pk/api/pk.h"

namespace {

using holefixtures::HoleFixture;

// Builds each listed hole fixture twice, first analytic and then NURBS, and compares the body with
// a table row of expected face counts. Each row becomes one parameterised test, which makes the
// part, counts its faces by surface class, runs the kernel's body check and deletes the part
// before the next pass. Planes have no column: their number is the face total less the other three
// counts, so the numbers in a row must agree with one another.
struct FixtureFaces {
    HoleFixture kind;
    int faces, cylinders, cones, tori;
};

// Splitting a hole need not add curved faces alone. SplitThroughHole has the same 6 planes as
// ThroughHole (8 - 2 and 7 - 1), but SplitSlotBreakout has 12 (14 - 2) against 11 for SlotBreakout
// (12 - 1).
const FixtureFaces kFixtureFaces[] = {
    {HoleFixture::ThroughHole, 7, 1, 0, 0},       {HoleFixture::SplitThroughHole, 8, 2, 0, 0},
    {HoleFixture::BlindFlat, 8, 1, 0, 0},         {HoleFixture::BlindFillet, 9, 1, 0, 1},
    {HoleFixture::BlindDrillPoint, 8, 1, 1, 0},   {HoleFixture::SplitBlindDrillPoint, 10, 2, 2, 0},
    {HoleFixture::Counterbore, 9, 2, 0, 0},
    {HoleFixture::FilletedCounterbore, 10, 2, 0, 1},
    {HoleFixture::Countersink60, 8, 1, 1, 0},     {HoleFixture::Countersink90, 8, 1, 1, 0},
    {HoleFixture::Counterdrill, 9, 2, 1, 0},      {HoleFixture::TaperThrough, 7, 0, 1, 0},
    {HoleFixture::TaperToApex, 7, 0, 1, 0},       {HoleFixture::DoubleCounterbore, 11, 3, 0, 0},
    {HoleFixture::CrossHoleOnBore, 8, 2, 0, 0},   {HoleFixture::BoreCrossSlot, 12, 2, 0, 0},
    {HoleFixture::UndercutGroove, 11, 3, 0, 0},   {HoleFixture::HoleUnderOverhang, 12, 1, 0, 0},
    {HoleFixture::HalfHoleAtEdge, 8, 1, 0, 0},    {HoleFixture::CylindricalBoss, 8, 1, 0, 0},
    {HoleFixture::SlotBreakout, 12, 1, 0, 0},     {HoleFixture::SplitSlotBreakout, 14, 2, 0, 0},
    {HoleFixture::SlotBreakoutCounterbore, 14, 2, 0, 0},
    {HoleFixture::SplitSlotBreakoutCounterbore, 18, 4, 0, 0},
};

std::map<PK_CLASS_t, int> SurfaceClasses(int body) {
    std::map<PK_CLASS_t, int> count;
    for (int face : holefixtures::HoleFixtureFaces(body)) {
        PK_SURF_t surf = 0;
        PK_CLASS_t cls = 0;
        // A face whose surface or class query fails is left out of the map, so the failure shows
        // up later as a count that is too small.
        if (PK_FACE_ask_surf(face, &surf) == PK_ERROR_no_errors && PK_ENTITY_ask_class(surf, &cls) == PK_ERROR_no_errors)
            ++count[cls];
    }
    return count;
}

class HoleFixtureParts : public ::testing::TestWithParam<FixtureFaces> {};

TEST_P(HoleFixtureParts, AnalyticAndNurbsCopiesHaveThePromisedFaces) {
    const FixtureFaces& c = GetParam();
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        holefixtures::HoleFixtureOptions options;
        options.nurbs = nurbs;
        const int body = holefixtures::MakeHoleFixture(c.kind, options);
        ASSERT_NE(body, 0);
        PK_BODY_type_t type = 0;
        ASSERT_EQ(PK_BODY_ask_type(body, &type), PK_ERROR_no_errors);
        EXPECT_EQ(type, PK_BODY_type_solid_c);
        EXPECT_EQ(static_cast<int>(holefixtures::HoleFixtureFaces(body).size()), c.faces);
        // Not const, because operator[] inserts a zero for a class the body lacks; that is how an
        // expected count of 0 is met.
        std::map<PK_CLASS_t, int> classes = SurfaceClasses(body);
        if (nurbs) {
            EXPECT_EQ(classes[PK_CLASS_bsurf], c.faces);
        } else {
            EXPECT_EQ(classes[PK_CLASS_cyl], c.cylinders);
            EXPECT_EQ(classes[PK_CLASS_cone], c.cones);
            EXPECT_EQ(classes[PK_CLASS_torus], c.tori);
            // For BlindFillet this is 9 - 1 - 0 - 1 = 7 planes. The four expected counts add up to
            // the face total, so a face of any other class leaves one of them short.
            EXPECT_EQ(classes[PK_CLASS_plane], c.faces - c.cylinders - c.cones - c.tori);
        }
        // The kernel's full check finds no fault: a test that deletes faces from a fixture must not
        // start from a body the kernel would refuse to heal.
        PK_BODY_check_o_t check;
        PK_BODY_check_o_init(&check);
        int nFaults = 0;
        PK_check_fault_t* faults = nullptr;
        ASSERT_EQ(PK_BODY_check(body, &check, &nFaults, &faults), PK_ERROR_no_errors);
        for (int i = 0; i < nFaults; ++i)
            ADD_FAILURE() << "fault " << faults[i].state << " on " << faults[i].entity_1 << "/" << faults[i].entity_2
                          << " at " << faults[i].point.coord[0] << " " << faults[i].point.coord[1] << " "
                          << faults[i].point.coord[2];
        PK_MEMORY_free(faults);
        PK_ENTITY_delete(1, &body);
    }
}

INSTANTIATE_TEST_SUITE_P(All, HoleFixtureParts, ::testing::ValuesIn(kFixtureFaces),
                         [](const ::testing::TestParamInfo<FixtureFaces>& i) {
                             // GoogleTest needs unique parameter names, so a second row for the
                             // same kind would clash.
                             return std::string(holefixtures::HoleFixtureName(i.param.kind));
                         });

}  // namespace
