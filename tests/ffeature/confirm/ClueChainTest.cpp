// The feature clue chain: which clues the switches enable and in which order, the links between
// them, and the acceptance through a clue's fallbacks.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "ConfirmSupport.h"
#include "ffeature/confirm/FeatureClue.h"

namespace {

using cftest::Switches;

// The first cast that succeeds gives the name, so a clue class derived from another in this list
// would have to be tested before its base. A clue of an unlisted class, or null, gives "?", which
// no expected chain contains, so it shows up as a mismatch.
std::string NameOf(feature_clue* c) {
    if (dynamic_cast<blind_fea_clue*>(c)) return "blind";
    if (dynamic_cast<depression_corner_slot_clue*>(c)) return "depression_corner_slot";
    if (dynamic_cast<open_blind_slot_multiple_opening_groove_clue*>(c)) return "open_blind_slot";
    if (dynamic_cast<through_hole_clue*>(c)) return "through_hole";
    if (dynamic_cast<tsl_tcsl_clue*>(c)) return "through_slot";
    if (dynamic_cast<generic_thru_clue*>(c)) return "generic_through";
    if (dynamic_cast<vth_clue*>(c)) return "virtual_through_hole";
    if (dynamic_cast<vb_slot_cslot_clue*>(c)) return "virtual_slot";
    if (dynamic_cast<vbh_clue*>(c)) return "virtual_blind_hole";
    if (dynamic_cast<gbh_clue*>(c)) return "generic_blind_hole";
    if (dynamic_cast<v_groove_clue*>(c)) return "v_groove";
    return "?";
}

// The chain's clue names along next_clue; the links checked on the way.
std::vector<std::string> Chain() {
    // The chain is built from the switches as they stand at this call, so a test has to set them
    // first.
    feature_clue* first = build_feature_clue_chain();
    std::vector<std::string> names;
    feature_clue* before = nullptr;
    for (feature_clue* c = first; c; c = c->next_clue) {
        // The first clue must have a null fallback, and each later one must point back to its
        // predecessor. A failed EXPECT lets the loop go on, so the chain is still deleted below.
        EXPECT_EQ(c->fallback_clue, before);
        names.push_back(NameOf(c));
        before = c;
    }
    // The names are copies, so they outlive the clues. When no clue is enabled, first is null
    // here.
    delete_feature_clue_chain(first);
    return names;
}

// The switches are control and value pairs applied in list order; an empty chain means that the
// builder returns null.
struct ChainCase {
    const char* name;
    std::vector<std::pair<int, int>> switches;
    std::vector<std::string> chain;
};

TEST(ClueChain, TheSwitchesChooseTheCluesInTheirFixedOrder) {
    const std::vector<std::pair<int, int>> everything = {
        {AQV_CTRL_FeatureSubTypePreference, 0}, {AQV_CTRL_MultipleOpeningBlindPocket, 1},
        {AQV_CTRL_GenThruFeatureTypePreference, 1}, {AQV_CTRL_VirtualThruHoleFeatureTypePreference, 1},
        {AQV_CTRL_NewVirtualFeatureTypePreference, 1}, {AQV_CTRL_GenericBlindHoleFeatureTypePreference, 1},
        {AQV_CTRL_GrooveFeatureTypePreference, 1}};
    // These four settings on top of everything take out the through_hole, virtual_through_hole,
    // virtual_blind_hole and generic_blind_hole clues, leaving 7 of 11; blind stays.
    std::vector<std::pair<int, int>> noHoles = everything;
    noHoles.insert(noHoles.end(), {{AQV_CTRL_FeatureTypePreference, 1}, {AQV_CTRL_HoleFeatureTypePreference, 1},
                                   {AQV_CTRL_SlotFeatureTypePreference, 1}, {AQV_CTRL_SlotFeatureType, 1}});
    // An empty switch list tests the settings that Switches starts with. The
    // depression_corner_slot clue needs both blind and through types: it is absent from the cases
    // that turn off either one.
    const ChainCase cases[] = {
        {"the milling road", {}, {"blind", "depression_corner_slot", "through_hole", "through_slot", "virtual_blind_hole"}},
        {"no subtype allowed", {{AQV_CTRL_BlindType, 0}, {AQV_CTRL_ThroughType, 0}}, {}},
        {"through only", {{AQV_CTRL_BlindType, 0}}, {"through_hole", "through_slot"}},
        {"blind only", {{AQV_CTRL_ThroughType, 0}}, {"blind", "virtual_blind_hole"}},
        {"double blind only",
         {{AQV_CTRL_BlindType, 0}, {AQV_CTRL_ThroughType, 0}, {AQV_CTRL_DoubleBlindType, 1}},
         {"blind"}},
        {"every clue", everything,
         {"blind", "depression_corner_slot", "open_blind_slot", "through_hole", "through_slot", "generic_through",
          "virtual_through_hole", "virtual_slot", "virtual_blind_hole", "generic_blind_hole", "v_groove"}},
        {"holes not wanted", noHoles,
         {"blind", "depression_corner_slot", "open_blind_slot", "through_slot", "generic_through", "virtual_slot",
          "v_groove"}},
    };
    for (const ChainCase& c : cases) {
        Switches s;
        for (const auto& [control, value] : c.switches) s.Set(control, value);
        EXPECT_EQ(Chain(), c.chain) << c.name;
    }
}

// A kind does not identify a clue: open_blind_slot, through_slot, generic_through and
// virtual_through_hole all give 6. The switches match the "every clue" case above, so the numbers
// follow that order.
TEST(ClueChain, KindsAreTheChainsNumbers) {
    Switches s;
    s.Set(AQV_CTRL_FeatureSubTypePreference, 0);
    for (int c : {AQV_CTRL_MultipleOpeningBlindPocket, AQV_CTRL_GenThruFeatureTypePreference,
                  AQV_CTRL_VirtualThruHoleFeatureTypePreference, AQV_CTRL_NewVirtualFeatureTypePreference,
                  AQV_CTRL_GenericBlindHoleFeatureTypePreference, AQV_CTRL_GrooveFeatureTypePreference})
        s.Set(c, 1);
    feature_clue* first = build_feature_clue_chain();
    std::vector<int> kinds;
    for (feature_clue* c = first; c; c = c->next_clue) kinds.push_back(c->clue_kind());
    delete_feature_clue_chain(first);
    EXPECT_EQ(kinds, (std::vector<int>{0, 9, 6, 3, 6, 6, 6, 7, 5, 8, 10}));
}

// A face that only the through-hole clue takes is accepted by the chain from that clue on, and not
// from the clues before it.
TEST(ClueChain, ChainAcceptanceFollowsTheFallbacks) {
    Switches s;
    cftest::Classified part(cftest::ThroughSquareHole());
    AQV_FACE* top = part.At(20, 20, 20);
    ASSERT_EQ(top->m_clue, 3);
    feature_clue* first = build_feature_clue_chain();
    feature_clue* through = first;
    while (through && !dynamic_cast<through_hole_clue*>(through)) through = through->next_clue;
    // The search ends at null if the clue is not enabled, and the lines below dereference it.
    ASSERT_NE(through, nullptr);
    EXPECT_EQ(chain_accepts(through, top), 1);
    // The next clue here is through_slot, which does not take this face itself; the 1 comes from
    // stepping back to the through-hole clue.
    EXPECT_EQ(chain_accepts(through->next_clue, top), 1);
    // From here the walk only reaches depression_corner_slot and blind, and neither takes the
    // face.
    EXPECT_EQ(chain_accepts(through->fallback_clue, top), 0);
    EXPECT_EQ(chain_accepts(through, nullptr), 0);
    EXPECT_EQ(chain_accepts(nullptr, top), 0);
    delete_feature_clue_chain(first);
}

}  // namespace
