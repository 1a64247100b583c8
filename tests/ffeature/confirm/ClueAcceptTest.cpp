// The clues' accept tests on the classified faces of machined blocks, their candidate order, the
// volume type of a face and the extraction of a face no set-up describes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ConfirmSupport.h"
#include "ffeature/confirm/FeatureClue.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/extract/FeatureExtraction.h"

#include "pk/api/pk.h"

namespace {

using cftest::Classified;
using cftest::Switches;

struct AcceptCase {
    const char* name;
    std::function<int()> make;
    double x, y, z;        // a point at the face's centre
    int blind, through, slot, vbh;  // blind_fea_clue, through_hole_clue, tsl_tcsl_clue, vbh_clue
    int blindKind;         // the kind the blind clue writes, when it accepts
};

TEST(ClueAccept, EachClueTakesTheFacesOfItsKind) {
    const AcceptCase cases[] = {
        {"pocket floor", cftest::BlindPocket, 20, 20, 10, 1, 0, 0, 1, 0},
        {"pocket wall", cftest::BlindPocket, 20, 10, 15, 1, 0, 0, 0, 1},
        {"pocket top", cftest::BlindPocket, 20, 20, 20, 0, 1, 0, 0, 0},
        {"slot floor", cftest::BlindSlot, 20, 15, 10, 1, 0, 0, 0, 1},
        {"slot opening face", cftest::BlindSlot, 20, 0, 10, 0, 0, 1, 0, 0},
        {"corner-slot floor", cftest::CornerSlot, 7.5, 7.5, 10, 1, 0, 0, 0, 2},
        {"through-slot end", cftest::ThroughSlot, 20, 0, 10, 1, 0, 1, 0, 0},
        {"through-slot floor", cftest::ThroughSlot, 20, 20, 10, 0, 0, 0, 0, 0},
        {"square-hole top", cftest::ThroughSquareHole, 20, 20, 20, 0, 1, 0, 0, 0},
        {"round-hole wall", cftest::ThroughRoundHole, 20, 20, 10, 1, 0, 0, 0, 0},
        {"blind round-hole floor", cftest::BlindRoundHole, 20, 20, 10, 1, 0, 0, 1, 0},
    };
    for (const auto& v : cftest::kVariants) {
        for (const AcceptCase& c : cases) {
            Switches s;
            Classified part(cftest::MakeVariant(c.make, v));
            AQV_FACE* face = part.At(c.x, c.y, c.z);
            ASSERT_NE(face, nullptr) << c.name;
            blind_fea_clue blind;
            through_hole_clue through;
            tsl_tcsl_clue slot;
            vbh_clue vbh;
            int kind = -1;
            EXPECT_EQ(blind.accepts(face, &kind), c.blind) << c.name << " " << v.name;
            if (c.blind) {
                EXPECT_EQ(kind, c.blindKind) << c.name << " " << v.name;
            }
            EXPECT_EQ(through.accepts(face, nullptr), c.through) << c.name << " " << v.name;
            EXPECT_EQ(slot.accepts(face, nullptr), c.slot) << c.name << " " << v.name;
            EXPECT_EQ(vbh.accepts(face, nullptr), c.vbh) << c.name << " " << v.name;
        }
    }
}

TEST(ClueAccept, NoClueTakesANullFace) {
    std::vector<std::unique_ptr<feature_clue>> clues;
    clues.emplace_back(new blind_fea_clue);
    clues.emplace_back(new through_hole_clue);
    clues.emplace_back(new tsl_tcsl_clue);
    clues.emplace_back(new vbh_clue);
    clues.emplace_back(new vb_slot_cslot_clue);
    clues.emplace_back(new gbh_clue);
    clues.emplace_back(new generic_thru_clue);
    clues.emplace_back(new vth_clue);
    clues.emplace_back(new depression_corner_slot_clue);
    clues.emplace_back(new open_blind_slot_multiple_opening_groove_clue);
    clues.emplace_back(new v_groove_clue);
    for (auto& c : clues) {
        EXPECT_EQ(c->accepts(nullptr, nullptr), 0);
        EXPECT_EQ(c->extract(nullptr, nullptr, nullptr), 0);
    }
}

// A slot floor with openings waits for the second pass.
TEST(ClueAccept, SlotFacesWithOpeningsAreTakenFromTheSecondPass) {
    Switches s;
    Classified part(cftest::BlindSlot());
    AQV_FACE* floor = part.At(20, 15, 10);
    ASSERT_EQ(floor->m_clue, 1);
    const int openings = floor->m_dts6;
    floor->m_dts6 = 2;
    blind_fea_clue blind;
    part.globals->m_phase = 0;
    EXPECT_EQ(blind.accepts(floor, nullptr), 0);
    part.globals->m_phase = 1;
    EXPECT_EQ(blind.accepts(floor, nullptr), 1);
    floor->m_dts6 = openings;
}

// Without corner protrusions the slot faces reach the blind clue but no set-up runs for them.
TEST(ClueAccept, WithoutCornerProtrusionsSlotFacesYieldNoUpdate) {
    Switches s;
    s.Set(AQV_CTRL_AllowCornerProtrusion, 0);
    Classified part(cftest::BlindSlot());
    blind_fea_clue blind;
    AQV_AFF* volume = nullptr;
    EXPECT_EQ(blind.extract(part.At(20, 15, 10), part.body.get(), &volume), EXTR_NO_UPDATE);
    EXPECT_EQ(volume, nullptr);
    // A face the clue does not take gives the same.
    EXPECT_EQ(blind.extract(part.At(20, 20, 20), part.body.get(), &volume), EXTR_NO_UPDATE);
}

// The blind candidates come off the stack by clue type (blind faces first), then by fewer edges,
// the depression before the protrusion; the hole family's preference drops faces of the kinds it
// does not want.
TEST(ClueAccept, BlindCandidatesComeOffInTheirOrder) {
    Switches s;
    Classified part(cftest::BlindPocket());
    blind_fea_clue blind;
    AQV_Lin_List stack;
    blind.collect_from_body(part.body.get(), &stack);
    ASSERT_GT(stack.num_entry(), 1);
    AQV_FACE* first = static_cast<AQV_FACE*>(stack.pop());
    AQV_FACE* second = static_cast<AQV_FACE*>(stack.pop());
    EXPECT_EQ(first->m_clue, 0);
    EXPECT_EQ(second->m_clue, 0);
    // Of the two blind faces the depression (the floor) comes before the protrusion (the bottom).
    EXPECT_EQ(first, part.At(20, 20, 10));
    while (stack.num_entry()) EXPECT_EQ(static_cast<AQV_FACE*>(stack.pop())->m_clue, 1);

    s.Set(AQV_CTRL_FeatureVolumeTypePreference, 1);
    s.Set(AQV_CTRL_ProtrusionType, 1);
    blind.collect_from_body(part.body.get(), &stack);
    EXPECT_EQ(stack.find(part.At(20, 20, 10)), 0) << "depressions are not wanted";
    s.Set(AQV_CTRL_DepressionType, 1);
    blind.collect_from_body(part.body.get(), &stack);
    EXPECT_NE(stack.find(part.At(20, 20, 10)), 0);
}

TEST(ClueAccept, TheFloorOfAPocketIsADepression) {
    Switches s;
    for (const auto& v : cftest::kVariants) {
        Classified pocket(cftest::MakeVariant(cftest::BlindPocket, v));
        EXPECT_EQ(face_volume_type(pocket.At(20, 20, 10)), 0) << v.name;
        Classified hole(cftest::MakeVariant(cftest::BlindRoundHole, v));
        EXPECT_EQ(face_volume_type(hole.At(20, 20, 10)), 0) << v.name;
    }
    EXPECT_EQ(face_volume_type(nullptr), 2);
}

// Faces equal in every key: the one added to the body later comes off first.
TEST(ClueAccept, SortingBreaksTiesByTheLaterFace) {
    Switches s;
    Classified part(cftest::BlindPocket());
    AQV_FACE* a = part.At(20, 10, 15);
    AQV_FACE* b = part.At(20, 30, 15);
    ASSERT_EQ(a->m_clue, b->m_clue);
    AQV_Lin_List list;
    list.push(a);
    list.push(b);
    sort_face_list(&list, compare_vb_slot_candidates);
    list.reverse();
    AQV_FACE* later = a->m_id > b->m_id ? a : b;
    EXPECT_EQ(list.pop(), later);
    // Short lists are left alone.
    AQV_Lin_List one;
    one.push(a);
    sort_face_list(&one, nullptr);
    EXPECT_EQ(one.num_entry(), 1);
    sort_face_list(nullptr, nullptr);
}

TEST(ClueAccept, ASphericalDepressionOfKindOneIsASingleFaceSolid) {
    Switches s;
    EXPECT_EQ(is_spherical_single_face_solid(nullptr), 0);
    const int ball = cftest::Ball();
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_BODY_ask_faces(ball, &n, &faces);
    ASSERT_EQ(n, 1);
    AQV_AFF sphere;
    sphere.Init(1);
    sphere.kind = 1;
    sphere.sense = 0;
    sphere.AddFirstFace(faces[0], 1);
    PK_MEMORY_free(faces);
    EXPECT_EQ(is_spherical_single_face_solid(&sphere), 1);
    sphere.sense = 1;
    EXPECT_EQ(is_spherical_single_face_solid(&sphere), 0) << "a protrusion";
    sphere.sense = 0;
    sphere.kind = 2;
    EXPECT_EQ(is_spherical_single_face_solid(&sphere), 0) << "a slot";
    sphere.FreeContents();
    Classified pocket(cftest::BlindPocket());
    AQV_AFF aff;
    aff.Init(1);
    aff.kind = 1;
    aff.sense = 0;
    aff.AddFirstFace(pocket.At(20, 20, 10)->m_tag, 1);
    EXPECT_EQ(is_spherical_single_face_solid(&aff), 0) << "a plane";
    aff.FreeContents();
}

}  // namespace
