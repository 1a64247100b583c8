/*
 * Prints how fixture parts are classified and which feature-volume records the set-ups make from
 * them. Dump builds the topology of one body, prints a line per face, then walks the chain of
 * clues; the faces that a clue collects go one by one to the set-up chosen by the clue's kind, and
 * the resulting record is printed and deleted. The face data is read only after init_dts has
 * succeeded. That return value is the one thing checked; the rest is output to be read by eye.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "ConfirmFixtures.h"
#include "ffeature/confirm/FeatureClue.h"
#include "ffeature/confirm/FeatureVolumeSetup.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/update/WQCAffUpdate.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"

namespace {

// Handles one body from start to end. A failed ASSERT returns from this function only, so the
// caller's loop still goes on to the next fixture.
void Dump(const char* name, int body) {
    aqv_globals globals;
    AQV_BODY b(body);
    ASSERT_EQ(b.init_dts(), 1);
    std::printf("== %s\n", name);
    for (int i = 0; i < b.face_count(); ++i) {
        AQV_FACE* f = b.face(i);
        // The middle of the face's box serves as a label for its position and need not lie on the
        // face: a top face with a central hole is listed at a point inside the opening.
        const QVPosition c = QVFace(f->m_tag).GetBox().mid();
        std::printf("  %2d (%5.1f %5.1f %5.1f) kind %d sk %d dts1 %d dts3 %d dts4 %d dts5 %d dts6 %d dfs0 %d dfs1 %d type %d clue %d\n",
                    f->m_id, c.x(), c.y(), c.z(), f->face_kind(), f->m_surfaceKind, f->m_dts1, f->m_dts3, f->m_dts4,
                    f->m_dts5, f->m_dts6, f->m_dfs0, f->m_dfs1, f->m_faceType, f->m_clue);
    }
    feature_clue* chain = build_feature_clue_chain();
    for (feature_clue* c = chain; c; c = c->next_clue) {
        AQV_Lin_List out;
        c->collect_from_body(&b, &out);
        std::printf("  clue %d:", c->clue_kind());
        for (int i = 0; i < out.num_entry(); ++i) std::printf(" %d", static_cast<AQV_FACE*>(out[i])->m_id);
        std::printf("\n");
        for (int i = 0; i < out.num_entry(); ++i) {
            AQV_FACE* f = static_cast<AQV_FACE*>(out[i]);
            // Starts at null for each face, so a record found below was made by this face's
            // set-up. Clue kinds without a case leave it null and print a result of 0.
            WQCAffUpdate* r = nullptr;
            int ok = 0;
            switch (c->clue_kind()) {
                case 0:
                    // Kind 0 branches again on the face: m_clue 0 goes to the periodic set-up for
                    // face kind 2 and to the blind one otherwise, m_clue 1 to the slot, and any
                    // other value to the corner slot.
                    ok = f->m_clue == 0 ? (f->face_kind() == 2 ? setup_periodic_hole_volume(f, r, 0) : setup_blind_volume(f, r))
                         : f->m_clue == 1 ? setup_slot_volume(f, r)
                                          : setup_corner_slot_volume(f, r, 1);
                    break;
                case 3:
                    // The walk starts at the second loop and ends at the first record made. A face
                    // with a single loop never enters it and reports 0; otherwise ok holds the
                    // result of the last loop tried.
                    for (AQV_LOOP* l = f->m_loops->m_next; l && !r; l = l->m_next)
                        if (!l->m_outer) ok = setup_through_hole_volume(l, r, 0);
                    break;
                case 6:
                    ok = setup_through_slot_volume(f, r);
                    break;
                case 5: {
                    int retry = 0;
                    ok = setup_vbh_volume(f, r, 1, &retry);
                    break;
                }
            }
            std::printf("    face %d -> %d", f->m_id, ok);
            if (r) {
                // Turns a list into face ids, each followed by a comma: faces 3 and 5 give "3,5,",
                // and an empty list gives nothing after its label.
                auto ids = [](AQV_Lin_List& l) {
                    std::string s;
                    for (int k = 0; k < l.num_entry(); ++k) s += std::to_string(static_cast<AQV_FACE*>(l[k])->m_id) + ",";
                    return s;
                };
                std::printf(" keys %s caps %s walls %s sides %s desc %d %d %d %d %d %d %d %d mode %d refresh %d",
                            ids(r->start_faces).c_str(), ids(r->end_faces).c_str(), ids(r->side_faces).c_str(),
                            ids(r->extra_faces).c_str(), r->kind, r->category, r->sense, r->wall_loops, r->wall_rings,
                            r->chain_value, r->partial_interaction, r->solid_method, r->mode, r->refresh_neighbours);
                delete r;
            }
            std::printf("\n");
        }
    }
    delete_feature_clue_chain(chain);
}

TEST(Probe, Fixtures) {
    int old = 0;
    aqv_controls::aqv_ctrl_get_set_state(AQV_CTRL_FeatureSubTypePreference, old, 1, 1);
    aqv_controls::aqv_ctrl_get_set_state(AQV_CTRL_BlindType, old, 1, 1);
    aqv_controls::aqv_ctrl_get_set_state(AQV_CTRL_ThroughType, old, 1, 1);
    for (const auto& v : cftest::kVariants) {
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str stays valid throughout the call.
        Dump((std::string("pocket ") + v.name).c_str(), cftest::MakeVariant(cftest::BlindPocket, v));
        Dump((std::string("slot ") + v.name).c_str(), cftest::MakeVariant(cftest::BlindSlot, v));
        Dump((std::string("corner ") + v.name).c_str(), cftest::MakeVariant(cftest::CornerSlot, v));
        Dump((std::string("through slot ") + v.name).c_str(), cftest::MakeVariant(cftest::ThroughSlot, v));
        Dump((std::string("square hole ") + v.name).c_str(), cftest::MakeVariant(cftest::ThroughSquareHole, v));
        Dump((std::string("round hole ") + v.name).c_str(), cftest::MakeVariant(cftest::ThroughRoundHole, v));
        Dump((std::string("blind round ") + v.name).c_str(), cftest::MakeVariant(cftest::BlindRoundHole, v));
    }
}

}  // namespace
