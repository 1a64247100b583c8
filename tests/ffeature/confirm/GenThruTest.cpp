// The generic through-feature builder: the shape of a coedge pair, the walks of the one-shell and
// several-shell builders, and the record of a generic through feature, which describes the same
// volume as the through-slot set-up.
#include <gtest/gtest.h>

#include <functional>

#include "ConfirmSupport.h"
#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/confirm/GenThruBuilder.h"
#include "ffeature/update/WQCAffUpdate.h"

namespace {

using cftest::AsSet;
using cftest::Classified;
using cftest::Switches;

struct GenericCase {
    const char* name;
    std::function<int()> make;
    std::vector<std::vector<double>> walls;
};

TEST(GenThru, ThroughFeaturesAcrossThePartMatchTheThroughSlot) {
    const GenericCase cases[] = {
        {"square slot, several shells", cftest::ThroughSlot, {{25, 20, 15}, {20, 20, 10}, {15, 20, 15}}},
        {"round groove, one shell", cftest::RoundGroove, {{20, 20, 17.5}}},
    };
    for (const auto& v : cftest::kVariants) {
        for (const GenericCase& c : cases) {
            Switches s;
            Classified part(cftest::MakeVariant(c.make, v));
            AQV_FACE* end = part.At(20, 0, 10);
            WQCAffUpdate* generic = nullptr;
            WQCAffUpdate* slot = nullptr;
            ASSERT_EQ(setup_generic_through_volume(end, generic), 1) << c.name << " " << v.name;
            ASSERT_EQ(setup_through_slot_volume(end, slot), 1) << c.name << " " << v.name;
            std::set<AQV_FACE*> walls;
            for (const auto& p : c.walls) walls.insert(part.At(p[0], p[1], p[2]));
            EXPECT_EQ(AsSet(generic->side_faces), walls) << c.name << " " << v.name;
            EXPECT_EQ(AsSet(generic->start_faces), std::set<AQV_FACE*>{end}) << c.name << " " << v.name;
            EXPECT_EQ(AsSet(generic->end_faces), std::set<AQV_FACE*>{part.At(20, 40, 10)}) << c.name << " " << v.name;
            EXPECT_EQ(AsSet(generic->start_faces), AsSet(slot->start_faces)) << c.name << " " << v.name;
            EXPECT_EQ(AsSet(generic->end_faces), AsSet(slot->end_faces)) << c.name << " " << v.name;
            EXPECT_EQ(AsSet(generic->side_faces), AsSet(slot->side_faces)) << c.name << " " << v.name;
            EXPECT_EQ(AsSet(generic->extra_faces), AsSet(slot->extra_faces)) << c.name << " " << v.name;
            EXPECT_EQ(generic->kind, 2);
            EXPECT_EQ(generic->category, 2);
            EXPECT_EQ(generic->mode, 4);
            delete generic;
            delete slot;
        }
    }
}

// The end face's loop coedge along the groove's arc: a pair of one coedge, one shell.
TEST(GenThru, ShapeOfAPairAndConcaveRuns) {
    Switches s;
    Classified part(cftest::RoundGroove());
    AQV_FACE* end = part.At(20, 0, 10);
    AQV_FACE* groove = part.At(20, 20, 17.5);
    AQV_COEDGE* arc = nullptr;
    AQV_LOOP* loop = nullptr;
    find_coedge_to(end, groove, arc, loop);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(through_shell_kind(arc, arc), 2);
    EXPECT_EQ(through_shell_kind(arc, arc->m_next), 1);
    EXPECT_EQ(through_shell_kind(nullptr, arc), 0);
    std::unique_ptr<GenThruFeatBuilder> builder(make_gen_thru_builder(arc, arc));
    ASSERT_NE(dynamic_cast<GenThruSingleShellFeatBuilder*>(builder.get()), nullptr);
    EXPECT_EQ(builder->is_valid(), 1);
    EXPECT_EQ(make_gen_thru_builder(nullptr, arc), nullptr);
    WQCAffUpdate* record = nullptr;
    EXPECT_EQ(generic_through_candidate(arc, arc, 1, record), 0) << "a concave run";
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(generic_through_candidate(arc, arc, 0, record), 1);
    delete record;
}

// The one-shell builder stops where the convexity along the walked face changes (the slot floor meets
// its walls concavely and the end faces convexly).
TEST(GenThru, TheOneShellBuilderStopsAtAChangeOfConvexity) {
    Switches s;
    Classified part(cftest::ThroughSlot());
    AQV_FACE* end = part.At(20, 0, 10);
    AQV_COEDGE* floor = nullptr;
    AQV_LOOP* loop = nullptr;
    find_coedge_to(end, part.At(20, 20, 10), floor, loop);
    ASSERT_NE(floor, nullptr);
    GenThruSingleShellFeatBuilder builder(floor, floor);
    EXPECT_EQ(builder.run(), 0);
}

}  // namespace
