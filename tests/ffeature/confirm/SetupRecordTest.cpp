// The feature-volume set-ups on machined blocks: the four face lists, the eight descriptor ints and
// the update mode of the record each makes, the preference gates, and the helpers of the walks.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <vector>

#include "ConfirmSupport.h"
#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/confirm/ThroughSlot.h"
#include "ffeature/confirm/VolumeBottomPlane.h"
#include "ffeature/update/WQCAffUpdate.h"

namespace {

using cftest::AsSet;
using cftest::Classified;
using cftest::Switches;
using Points = std::vector<std::vector<double>>;

// Looks up expected faces by position, because tags and ids differ between the bodies built for
// each variant. The result is a set, so order is ignored and two points on the same face count
// once. Each point must have three coordinates.
std::set<AQV_FACE*> FacesAt(const Classified& part, const Points& points) {
    std::set<AQV_FACE*> out;
    for (const auto& p : points) out.insert(part.At(p[0], p[1], p[2]));
    return out;
}

using cftest::InnerLoop;

// The common shape of a set-up: it returns 1 when it succeeds and hands the record back through
// the pointer reference. Set-ups with more arguments are wrapped to fit.
typedef std::function<int(AQV_FACE*, WQCAffUpdate*&)> Setup;

// One row of the record test. The body is given as a factory, so each variant gets a fresh one,
// and the seed face is named by a point because it doesn't exist until the body is built.
struct RecordCase {
    const char* name;
    std::function<int()> make;
    std::array<double, 3> at;
    Setup setup;
    Points keys, caps, walls, sides;
    // In the order kind, category, sense, wall_loops, wall_rings, chain_value,
    // partial_interaction, solid_method; the array built from the record in the test must keep the
    // same order.
    std::array<int, 8> descriptor;
    int mode;
};

// The pocket's walls reach from z = 10 to z = 20, so their middles lie at 15; those of the through
// hole below span the full height and have theirs at 10.
const Points kPocketWalls = {{20, 10, 15}, {30, 20, 15}, {20, 30, 15}, {10, 20, 15}};
const Points kSquareHoleWalls = {{20, 10, 10}, {30, 20, 10}, {20, 30, 10}, {10, 20, 10}};
const Points kTop = {{20, 20, 20}};
const Points kBottom = {{20, 20, 0}};

// The through-hole set-up starts from a loop and not from a face, so this picks the opening's loop
// on the given face.
int ThroughHoleSetup(AQV_FACE* f, WQCAffUpdate*& r) { return setup_through_hole_volume(InnerLoop(f), r, 0); }

TEST(SetupRecord, EachSetupDescribesItsVolume) {
    // The four point lists of a row are compared with start_faces, end_faces, side_faces and
    // extra_faces, in that order. In these rows the category is 0 for blind volumes and 2 for
    // through ones, and partial_interaction is 1 just for the round holes. A round through hole
    // thus reads {1, 2, 0, 0, 0, 0, 1, 0}. The through slot is the one row with mode 4.
    const RecordCase cases[] = {
        {"blind pocket", cftest::BlindPocket, {20, 20, 10}, setup_blind_volume, {{20, 20, 10}}, kTop, kPocketWalls, {},
         {1, 0, 0, 0, 0, 0, 0, 0}, 5},
        {"blind slot", cftest::BlindSlot, {20, 15, 10}, setup_slot_volume, {{20, 15, 10}}, kTop,
         {{15, 15, 15}, {25, 15, 15}, {20, 30, 15}}, {{20, 0, 10}}, {2, 0, 0, 0, 0, 0, 0, 0}, 5},
        {"corner slot", cftest::CornerSlot, {7.5, 7.5, 10},
         [](AQV_FACE* f, WQCAffUpdate*& r) { return setup_corner_slot_volume(f, r, 1); }, {{7.5, 7.5, 10}}, kTop,
         {{7.5, 15, 15}, {15, 7.5, 15}}, {{0, 20, 10}, {20, 0, 10}}, {3, 0, 0, 0, 0, 0, 0, 0}, 5},
        {"through slot", cftest::ThroughSlot, {20, 0, 10}, setup_through_slot_volume, {{20, 0, 10}}, {{20, 40, 10}},
         {{25, 20, 15}, {20, 20, 10}, {15, 20, 15}}, {{32.5, 20, 20}, {7.5, 20, 20}}, {2, 2, 0, 0, 0, 0, 0, 0}, 4},
        {"square through hole", cftest::ThroughSquareHole, {20, 20, 20}, ThroughHoleSetup, kTop, kBottom,
         kSquareHoleWalls, {}, {1, 2, 0, 0, 0, 0, 0, 0}, 5},
        {"round through hole", cftest::ThroughRoundHole, {20, 20, 20}, ThroughHoleSetup, kTop, kBottom,
         {{20, 20, 10}}, {}, {1, 2, 0, 0, 0, 0, 1, 0}, 5},
        // The hole under a counterbore, from the bottom: it ends at the counterbore's floor.
        {"hole under a counterbore", cftest::Counterbore, {20, 20, 0}, ThroughHoleSetup, kBottom, {{20, 20, 15}},
         {{20, 20, 7.5}}, {}, {1, 2, 0, 0, 0, 0, 1, 0}, 5},
        {"blind round hole", cftest::BlindRoundHole, {20, 20, 10}, setup_blind_volume, {{20, 20, 10}}, kTop,
         {{20, 20, 15}}, {}, {1, 0, 0, 0, 0, 0, 1, 0}, 5},
        {"virtual blind hole", cftest::BlindPocket, {20, 20, 10},
         [](AQV_FACE* f, WQCAffUpdate*& r) {
             int retry = 0;
             const int made = setup_vbh_volume(f, r, 1, &retry);
             EXPECT_EQ(retry, 0);
             return made;
         },
         {{20, 20, 10}}, kTop, kPocketWalls, {}, {5, 0, 0, 0, 0, 0, 0, 0}, 5},
    };
    for (const auto& v : cftest::kVariants) {
        for (const RecordCase& c : cases) {
            // Made anew for each case and declared before the part, so it is in place while the
            // part is classified and is destroyed after it.
            Switches s;
            Classified part(cftest::MakeVariant(c.make, v));
            AQV_FACE* face = part.At(c.at[0], c.at[1], c.at[2]);
            WQCAffUpdate* record = nullptr;
            // These two checks must stop the test, since the lines after them read through the
            // record.
            ASSERT_EQ(c.setup(face, record), 1) << c.name << " " << v.name;
            ASSERT_NE(record, nullptr) << c.name << " " << v.name;
            EXPECT_EQ(AsSet(record->start_faces), FacesAt(part, c.keys)) << c.name << " " << v.name << ": keys";
            EXPECT_EQ(AsSet(record->end_faces), FacesAt(part, c.caps)) << c.name << " " << v.name << ": caps";
            EXPECT_EQ(AsSet(record->side_faces), FacesAt(part, c.walls)) << c.name << " " << v.name << ": walls";
            EXPECT_EQ(AsSet(record->extra_faces), FacesAt(part, c.sides)) << c.name << " " << v.name << ": sides";
            // Gathered into one array so that a mismatch shows all eight values together.
            const std::array<int, 8> ints = {record->kind,       record->category,    record->sense,
                                             record->wall_loops, record->wall_rings,  record->chain_value,
                                             record->partial_interaction, record->solid_method};
            EXPECT_EQ(ints, c.descriptor) << c.name << " " << v.name;
            EXPECT_EQ(record->mode, c.mode) << c.name << " " << v.name;
            EXPECT_EQ(record->refresh_neighbours, 0) << c.name << " " << v.name;
            // The set-up leaves the record to its caller, so each case deletes its own.
            delete record;
        }
    }
}

// One row of the refusal test. An empty switch list means that the geometry alone has to make the
// set-up refuse.
struct GateCase {
    const char* name;
    std::function<int()> make;
    std::array<double, 3> at;
    Setup setup;
    std::vector<std::pair<int, int>> switches;
};

TEST(SetupRecord, PreferenceGatesLeaveTheRecordUnmade) {
    // Turns the volume-type preference on and opens protrusions only, so depressions stay closed.
    // This also shows that opening another type does not let them in.
    const std::vector<std::pair<int, int>> noDepressions = {{AQV_CTRL_FeatureVolumeTypePreference, 1},
                                                            {AQV_CTRL_ProtrusionType, 1}};
    // Both preferences are needed before holes are filtered at all; with hole pockets the only
    // kind opened, round holes are refused. The next list is the mirror image, with round holes
    // opened and hole pockets refused.
    const std::vector<std::pair<int, int>> noRoundHoles = {{AQV_CTRL_FeatureTypePreference, 1},
                                                           {AQV_CTRL_HoleFeatureTypePreference, 1},
                                                           {AQV_CTRL_HolePocketFeatureType, 1}};
    const std::vector<std::pair<int, int>> noHolePockets = {{AQV_CTRL_FeatureTypePreference, 1},
                                                            {AQV_CTRL_HoleFeatureTypePreference, 1},
                                                            {AQV_CTRL_HoleRoundFeatureType, 1}};
    const GateCase cases[] = {
        {"pocket without depressions", cftest::BlindPocket, {20, 20, 10}, setup_blind_volume, noDepressions},
        {"pocket without hole pockets", cftest::BlindPocket, {20, 20, 10}, setup_blind_volume, noHolePockets},
        {"slot without blind subtype", cftest::BlindSlot, {20, 15, 10}, setup_slot_volume, {{AQV_CTRL_BlindType, 0}}},
        {"slot without depressions", cftest::BlindSlot, {20, 15, 10}, setup_slot_volume, noDepressions},
        {"through slot without depressions", cftest::ThroughSlot, {20, 0, 10}, setup_through_slot_volume,
         noDepressions},
        {"square hole without hole pockets", cftest::ThroughSquareHole, {20, 20, 20}, ThroughHoleSetup, noHolePockets},
        {"round hole without round holes", cftest::ThroughRoundHole, {20, 20, 20}, ThroughHoleSetup, noRoundHoles},
        {"blind round hole without round holes", cftest::BlindRoundHole, {20, 20, 10}, setup_blind_volume,
         noRoundHoles},
        // From the top the walk along the counterbore meets its floor, which is no closed face.
        {"counterbore from the top", cftest::Counterbore, {20, 20, 20}, ThroughHoleSetup, {}},
        {"not a slot face", cftest::BlindPocket, {20, 20, 20}, setup_slot_volume, {}},
        {"not a blind face", cftest::ThroughSlot, {20, 20, 10}, setup_blind_volume, {}},
    };
    for (const GateCase& c : cases) {
        Switches s;
        // The controls are set before the part is built and classified, so they hold for the
        // classification as well as for the set-up.
        for (const auto& [control, value] : c.switches) s.Set(control, value);
        Classified part(c.make());
        WQCAffUpdate* record = nullptr;
        EXPECT_EQ(c.setup(part.At(c.at[0], c.at[1], c.at[2]), record), 0) << c.name;
        EXPECT_EQ(record, nullptr) << c.name;
        // Deleting null does nothing; this matters when a check above has failed without stopping
        // the test and a record was made after all.
        delete record;
    }
}

// One pointer goes through all the calls, so the single check at the end covers each of them: had
// any call made a record, the pointer would no longer be null.
TEST(SetupRecord, NullInputsSetUpNothing) {
    Switches s;
    WQCAffUpdate* record = nullptr;
    EXPECT_EQ(setup_blind_volume(nullptr, record), 0);
    EXPECT_EQ(setup_slot_volume(nullptr, record), 0);
    EXPECT_EQ(setup_corner_slot_volume(nullptr, record, 1), 0);
    EXPECT_EQ(setup_periodic_hole_volume(nullptr, record, 0), 0);
    EXPECT_EQ(setup_periodic_hole_from_loop(nullptr, record, 0), 0);
    EXPECT_EQ(setup_through_hole_volume(nullptr, record, 0), 0);
    EXPECT_EQ(setup_gbh_volume(nullptr, record), 0);
    // The retry pointer is null here too, next to the null face.
    EXPECT_EQ(setup_vbh_volume(nullptr, record, 1, nullptr), 0);
    EXPECT_EQ(setup_virtual_cslot_volume(nullptr, record), 0);
    EXPECT_EQ(setup_through_slot_volume(nullptr, record), 0);
    EXPECT_EQ(setup_depression_corner_slot_volume(nullptr, nullptr, record), 0);
    EXPECT_EQ(setup_open_blind_slot_volume(nullptr, nullptr, record), 0);
    EXPECT_EQ(setup_v_groove_volume(nullptr, nullptr, record), 0);
    EXPECT_EQ(record, nullptr);
}

// The sense follows from eight convexity values alone, so no body is needed.
TEST(SetupRecord, CornerSlotSenseByItsConvexities) {
    Switches s;
    struct Row {
        std::array<int, 8> c;  // c_s, c_bw, c_aw, c_ak, c_ac, c_a2w, c_a2k, c_a2c
        int sense;
    };
    // Some rows differ in a single column and show what that column decides. From the first row to
    // the second only c_aw drops from 1 to 0, and the sense goes from 0 to 2. Between {1, 0, 1, 1,
    // 0, 1, 1, 1} and the row after it only c_ac rises to 1, with the same effect. The last row
    // differs from the first only in c_s being 2, and that also gives 2.
    const Row rows[] = {
        {{1, 1, 1, 1, 1, 1, 1, 1}, 0}, {{1, 1, 0, 1, 1, 1, 1, 1}, 2}, {{0, 0, 1, 0, 0, 1, 0, 0}, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 1}, {{1, 0, 1, 1, 0, 1, 1, 1}, 0}, {{1, 0, 1, 1, 1, 1, 1, 1}, 2},
        {{0, 1, 1, 0, 1, 1, 0, 1}, 2}, {{2, 1, 1, 1, 1, 1, 1, 1}, 2},
    };
    for (const Row& r : rows)
        EXPECT_EQ(classify_corner_slot_sense(r.c[0], r.c[1], r.c[2], r.c[3], r.c[4], r.c[5], r.c[6], r.c[7]), r.sense);
    // With this switch on, the seventh row's values give 0 where they gave 2 before. Clearing c_aw
    // and c_a2w in them then turns the sense to 1.
    s.Set(AQV_CTRL_ThruSlotProtrusionFeatureTypePreference, 1);
    EXPECT_EQ(classify_corner_slot_sense(0, 1, 1, 0, 1, 1, 0, 1), 0);
    EXPECT_EQ(classify_corner_slot_sense(0, 1, 0, 0, 1, 0, 0, 1), 1);
}

// Two side faces that touch each other are no pair of through-corner-slot sides.
TEST(SetupRecord, AdjacentSideFacesAreNotPerpendicularSides) {
    Switches s;
    Classified part(cftest::CornerSlot());
    AQV_FACE* a = part.At(0, 20, 10);
    AQV_FACE* a2 = part.At(20, 0, 10);
    // The sides at x = 0 and y = 0 do stand at right angles, but below the slot's floor they still
    // meet along the block's vertical edge, and that contact is enough for a 0.
    EXPECT_EQ(side_faces_perpendicular(a, a2, part.At(15, 7.5, 15), part.At(7.5, 15, 15)), 0);
}

// The bottom-plane search over a pocket floor finds the top beyond the walls; the side of a point
// is judged against the floor's plane.
TEST(SetupRecord, BottomPlaneOfAPocketFloor) {
    Switches s;
    for (const auto& v : cftest::kVariants) {
        Classified part(cftest::MakeVariant(cftest::BlindPocket, v));
        AQV_FACE* floor = part.At(20, 20, 10);
        AQV_Lin_List walls;
        for (const auto& p : kPocketWalls) walls.push(part.At(p[0], p[1], p[2]));
        // The search runs in a fixed order: construct with the floor and its walls, check m_valid,
        // collect the far faces, then select the bottom among them. The first two results are
        // asserted because each later step builds on them.
        VolumeBottomPlane plane(floor, &walls, 0);
        ASSERT_EQ(plane.m_valid, 1) << v.name;
        ASSERT_EQ(plane.CollectFarFaces(1, nullptr), 1) << v.name;
        AQV_Lin_List bottoms;
        EXPECT_EQ(plane.SelectBottomFaces(bottoms), 1) << v.name;
        EXPECT_EQ(AsSet(bottoms), FacesAt(part, kTop)) << v.name;
        // Starts at a value outside the -1, 0 and 1 expected below, so the first check can't pass
        // on a variable that was left unwritten.
        int side = 5;
        // The floor lies at z = 10, so z = 15 is on the side of the normal and gives 1, z = 5
        // gives -1, and a point at z = 10 lies in the plane and gives 0.
        EXPECT_EQ(plane.PointSide(QVPosition(20, 20, 15), plane.m_normal, plane.m_planePoint, side), 1);
        EXPECT_EQ(side, 1);
        plane.PointSide(QVPosition(20, 20, 5), plane.m_normal, plane.m_planePoint, side);
        EXPECT_EQ(side, -1);
        plane.PointSide(QVPosition(25, 25, 10), plane.m_normal, plane.m_planePoint, side);
        EXPECT_EQ(side, 0);
        AQV_Lin_List none;
        // Without walls to start from, the object can still be constructed but reports itself as
        // not valid.
        VolumeBottomPlane empty(floor, &none, 0);
        EXPECT_EQ(empty.m_valid, 0) << "no candidates";
    }
}

// Beyond a pocket floor under two levels of the part the nearer level is the bottom.
TEST(SetupRecord, TheNearerOfTwoParallelLevelsIsTheBottom) {
    Switches s;
    for (const auto& v : cftest::kVariants) {
        Classified part(cftest::MakeVariant(cftest::SteppedPocket, v));
        AQV_FACE* floor = part.At(20, 20, 10);
        AQV_Lin_List around;
        // The walls come from the floor's own neighbours this time, and the count of 4 makes sure
        // the search starts from the whole ring.
        floor->collect_partner_faces(&around, 0, 0, nullptr);
        ASSERT_EQ(around.num_entry(), 4) << v.name;
        VolumeBottomPlane plane(floor, &around, 0);
        ASSERT_EQ(plane.m_valid, 1) << v.name;
        ASSERT_EQ(plane.CollectFarFaces(1, nullptr), 1) << v.name;
        // Shows that the upper level was among the candidates, so the result below is a real
        // choice: from the floor at z = 10 the levels lie 5 and 10 away, and only the one at z =
        // 15 may be returned.
        EXPECT_NE(plane.m_far.find(part.At(20, 10, 20)), 0) << v.name << ": the upper level lies beyond too";
        AQV_Lin_List bottoms;
        EXPECT_EQ(plane.SelectBottomFaces(bottoms), 1) << v.name;
        EXPECT_EQ(AsSet(bottoms), (std::set<AQV_FACE*>{part.At(20, 30, 15)})) << v.name;
    }
}

}  // namespace
