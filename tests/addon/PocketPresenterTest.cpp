// The pocket family's presenter: its "Parameter"/"Value" rows by feature kind, and the tree items,
// scene groups and colours it makes in the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "AddonUiFixtures.h"
#include "MIL/para/MDL/kvuPARAInterface.h"
#include "MilFixtures.h"
#include "PresenterSketchHost.h"
#include "addon/CDisplay.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMPocketModule.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "featuremodel/MillingParameterHooks.h"
#include "featuremodel/QVSketch.h"
#include "interfaces/IKIVUEnt.h"

namespace {

// Reads rows by index until there are no more and keeps unnamed ones as "=value". This is the form
// for checking values, while the names alone are enough for checking row order.
std::vector<std::string> PocketRowLines(const CDisplay& display) {
    std::vector<std::string> rows;
    CString name, value;
    for (int i = 0; display.GetRow(i, name, value); ++i) rows.push_back(std::string(name) + "=" + std::string(value));
    return rows;
}

// Skips rows with an empty name. A centroid or an axis fills three rows but names the first alone,
// so it counts as one entry in the expected order.
std::vector<std::string> PocketRowNames(const CDisplay& display) {
    std::vector<std::string> names;
    CString name, value;
    for (int i = 0; display.GetRow(i, name, value); ++i)
        if (!name.IsEmpty()) names.push_back(std::string(name));
    return names;
}

AQVList<int> PocketTags(std::initializer_list<int> tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

// The whole line has to match. "Machining Type=" is found when the value is empty, and not when
// some text follows it.
bool PocketHasRow(const std::vector<std::string>& rows, const std::string& row) {
    for (const auto& r : rows)
        if (r == row) return true;
    return false;
}

// The eleven face kinds in the order the presenter lists them. The texts are compared character
// for character, colour names and spacing included, so a changed label in the module has to be
// changed here too.
const std::vector<std::string> kPocketLegend = {
    "SEFs (bronze)", "CEFs (blue)",        "SSFs (yellow)", "CSFs (red)",         "VSFs (purple)",       "BFFs (light blue)",
    "TFFs (light red)", "SFFs (green)", "VSFFs (dark green)", "ToolFFs (Navy blue)", "EndFFs (Maroon)"};

// Joins the parts in the given order and keeps repeats, so each expected list reads as the
// sequence of blocks the presenter emits.
std::vector<std::string> PocketConcat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// These blocks recur at the end of many kinds' rows. The draft rows are kept out because their
// names depend on the draft type: one "Draft Angle" for a uniform draft, a minimum and a maximum
// for a non-uniform one.
const std::vector<std::string> kPocketTailNoDraft = {"Extrusion", "Machining Type", "Is Obstruced"};
const std::vector<std::string> kPocketProfileRows = {
    "Bottom Profile Centroid", "Bottom Edge-Face Map Count", "Bottom Edge-Edge Map Count",
    "Top Profile Centroid",    "Top Edge-Face Map Count",    "Top Edge-Edge Map Count"};
const std::vector<std::string> kPocketRadii = {"Minimum Side Fillet Radius", "Minimum Bottom Fillet Radius",
                                               "Minimum Top Fillet Radius"};

TEST(PocketRows, RowOrderByFeatureKind) {
    CMfgPocketFeature pocket;
    CMfgCAxisFeature caxis(2);
    CMfgSlotFeature slot;
    CMfgSlotFeature throughSlot;
    // Subtype 4 makes a through slot. Its rows are the same as a plain slot's; the difference lies
    // in the contour sketch in the tree.
    throughSlot.SetSubType(4);
    CMfgSlotFeature teeGroove;
    // Subtype 1 together with slot type 5 selects the tee groove, which has a row set of its own:
    // undercut widths, height and taper angle, with neither depth, draft nor fillet radii.
    teeGroove.SetSubType(1);
    teeGroove.SetSlotType(5);
    CMfgMcVolFeature volume;
    CMfgBossFeature boss;
    CMfgLockingFeature locking;
    CMfgEndCutFeature endCut;
    // Features start with a uniform draft, so this tail has 3 + 2 + 6 = 11 names. The C-axis
    // feature and the tee groove are the two cases that don't end with it.
    const std::vector<std::string> uniformTail =
        PocketConcat({kPocketTailNoDraft, {"Type of Draft", "Draft Angle"}, kPocketProfileRows});
    struct Case {
        CMfgFeature* feature;
        std::vector<std::string> names;
    } cases[] = {
        {&pocket, PocketConcat({{"Feature Type", "Volume Type"}, kPocketLegend,
                                {"End Type", "Maximum Depth", "Axis"}, kPocketRadii, uniformTail})},
        {&caxis, PocketConcat({{"Feature Type", "Volume Type"}, kPocketLegend,
                               {"End Type", "Maximum Depth", "Axis"}, kPocketTailNoDraft})},
        {&slot, PocketConcat({{"Feature Type", "Type of Slot"}, kPocketLegend,
                              {"Total No. of Interpretations", "Volume Type", "End Type", "Maximum Depth", "Axis"},
                              kPocketRadii, uniformTail})},
        {&throughSlot, PocketConcat({{"Feature Type", "Type of Slot"}, kPocketLegend,
                                     {"Total No. of Interpretations", "Volume Type", "End Type", "Maximum Depth",
                                      "Axis"},
                                     kPocketRadii, uniformTail})},
        {&teeGroove, PocketConcat({{"Feature Type", "Type of Groove"}, kPocketLegend,
                                   {"Volume Type", "End Type", "Axis", "Profile Curve Centroid", "UnderCut width1",
                                    "Height", "UnderCut width2", "Machining Type", "Taper Angle"}})},
        {&volume, PocketConcat({{"Volume Type", "End Type", "Maximum Depth", "Axis"}, uniformTail})},
        {&boss, PocketConcat({{"Feature Type", "Type of Boss"}, kPocketLegend,
                              {"Volume Type", "End Type", "Maximum Depth", "Axis"}, kPocketRadii, uniformTail})},
        {&locking, PocketConcat({{"Feature Type", "Maximum Depth"}, uniformTail})},
        {&endCut, PocketConcat({{"Maximum Depth"}, uniformTail})},
    };
    CYMPocketModule presenter;
    for (const Case& c : cases) {
        // The feature's type is attached to a failure, since the cases share a single expectation
        // and would otherwise be hard to tell apart.
        SCOPED_TRACE(c.feature->GetType());
        EXPECT_EQ(PocketRowNames(presenter.GetParameters(c.feature, CDisplay())), c.names);
    }
    // The display arrives holding the module's rows; they stay in front.
    CDisplay held;
    held.AddString("Module Name", "Pocket");
    EXPECT_EQ(PocketRowLines(presenter.GetParameters(&locking, held)).front(), "Module Name=Pocket");
    EXPECT_TRUE(PocketRowLines(presenter.GetParameters(nullptr, CDisplay())).empty());
}

TEST(PocketRows, CodeTexts) {
    // One number is written into four fields and each text function reads it by its own table.
    // Code 3, for example, is an unknown volume, a through end, a virtual slot and the C-axis. The
    // values 7 and -1 lie outside all four tables; there machining gives an empty text where the
    // others say "UNKNOWN TYPE".
    struct Case {
        int code;
        const char* volume;
        const char* end;
        const char* slot;
        const char* machining;
    } cases[] = {
        {0, "UNKNOWN TYPE", "UNKNOWN TYPE", "UNKNOWN TYPE", "2p5 D Axis"},
        {1, "DEPRESSION TYPE", "BLIND TYPE", "SIDE", "3 D Axis"},
        {2, "PROTRUSION TYPE", "DOUBLE BLIND TYPE", "CORNER", "Multi Axis"},
        {3, "UNKNOWN TYPE", "THROUGH TYPE", "VIRTUAL TYPE", "C-Axis"},
        {4, "UNKNOWN TYPE", "PARTIAL BLIND TYPE", "VIRTUAL CORNER TYPE", ""},
        {5, "UNKNOWN TYPE", "VIRTUAL BLIND TYPE", "TEE", ""},
        {6, "UNKNOWN TYPE", "CLOSED TYPE", "UNKNOWN TYPE", ""},
        {7, "UNKNOWN TYPE", "UNKNOWN TYPE", "UNKNOWN TYPE", ""},
        {-1, "UNKNOWN TYPE", "UNKNOWN TYPE", "UNKNOWN TYPE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CMfgSlotFeature f;
        f.SetVolumeType(c.code);
        f.SetEndType(c.code);
        f.SetSlotType(c.code);
        f.SetMachiningType(c.code);
        EXPECT_EQ(std::string(CYMPocketModule::GetVolumeTypeText(&f)), c.volume);
        EXPECT_EQ(std::string(CYMPocketModule::GetEndTypeText(&f)), c.end);
        EXPECT_EQ(std::string(CYMPocketModule::GetSlotTypeText(&f)), c.slot);
        EXPECT_EQ(std::string(CYMPocketModule::GetMachiningTypeText(&f)), c.machining);
    }
}

TEST(PocketRows, ShapeRowsByKind) {
    // The arguments are length, width, smallest corner radius and the four single radii. The
    // values differ from one another, so two rows swapped by mistake would show up.
    const CMfgRectangleShape rectangle(10, 5, 1, 1.5, 2, 2.5, 3);
    const CMfgCircleShape circle(4);
    // Width, height, the two angles and then the four radii; unlike the rectangle there is no row
    // for a smallest radius.
    const CMfgUShape u(6, 7, 0.5, 0.25, 1, 2, 3, 4);
    // A shape of the base class has no dimensions to list and gives the single row "UNKNOWN",
    // whereas a null shape adds no row at all.
    const CMfgShape unknown;
    struct Case {
        const CMfgShape* shape;
        std::vector<std::string> rows;
    } cases[] = {
        {&rectangle,
         {"Shape=RECTANGLE", "Length=10.000000", "Width=5.000000", "Min. Corner Radius=1.000000", "Radius1=1.500000",
          "Radius2=2.000000", "Radius3=2.500000", "Radius4=3.000000"}},
        {&circle, {"Shape=CIRCLE", "Radius=4.000000"}},
        {&u,
         {"Shape=U", "Width=6.000000", "Height=7.000000", "Angle1=0.500000", "Angle2=0.250000", "Radius1=1.000000",
          "Radius2=2.000000", "Radius3=3.000000", "Radius4=4.000000"}},
        {&unknown, {"Shape=UNKNOWN"}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        CDisplay display;
        CYMPocketModule::AddShapeRows(c.shape, display);
        EXPECT_EQ(PocketRowLines(display), c.rows);
    }
}

TEST(PocketRows, ValuesOfLegendDraftInterpretationsAndTeeGroove) {
    CMfgSlotFeature slot, second, third;
    // The legend rows show how many faces a kind has and not their tags: {4, 5, 6} is displayed as
    // 3.
    slot.SetSEFs(PocketTags({1, 2}));
    slot.SetCEFs(PocketTags({3}));
    slot.SetEndFFs(PocketTags({4, 5, 6}));
    slot.SetDraftType(0);
    // The largest angle stands in the middle, so taking the first and last entries as minimum and
    // maximum would give 2 and 3 instead of 2 and 5.
    for (double angle : {2.0, 5.0, 3.0}) {
        auto* entry = new CMfgDraftEntry;
        entry->angle = angle;
        slot.AddDraftEntry(entry);
    }
    slot.SetMillTurnFlat(1);
    slot.SetMachiningType(7);
    // The count starts with the feature itself and follows the next links: slot, second and third
    // make 3.
    slot.SetNextFeature(&second);
    second.SetNextFeature(&third);
    CYMPocketModule presenter;
    std::vector<std::string> rows = PocketRowLines(presenter.GetParameters(&slot, CDisplay()));
    for (const char* row : {"SEFs (bronze)=2", "CEFs (blue)=1", "EndFFs (Maroon)=3", "Total No. of Interpretations=3",
                            "Type of Draft=NON-UNIFORM DRAFT", "Min Draft Angle=2.000000", "Max Draft Angle=5.000000",
                            "Is Mill-Turn-Flat=TRUE", "Machining Type=", "Extrusion=No", "Is Obstruced=No"})
        EXPECT_TRUE(PocketHasRow(rows, row)) << row;
    // A chain that comes back to its start counts each feature once.
    third.SetNextFeature(&slot);
    rows = PocketRowLines(presenter.GetParameters(&slot, CDisplay()));
    EXPECT_TRUE(PocketHasRow(rows, "Total No. of Interpretations=3"));
    // The ring is taken apart before the features are destroyed. Locals go in reverse order, third
    // first, and the links would otherwise point at features that no longer exist.
    third.SetNextFeature(nullptr);
    second.SetNextFeature(nullptr);
    slot.SetNextFeature(nullptr);
    // A non-uniform draft without per-face records shows zero angles rather than reading records
    // that are not there.
    CMfgSlotFeature bare;
    bare.SetDraftType(0);
    rows = PocketRowLines(presenter.GetParameters(&bare, CDisplay()));
    for (const char* row : {"Type of Draft=NON-UNIFORM DRAFT", "Min Draft Angle=0.000000", "Max Draft Angle=0.000000"})
        EXPECT_TRUE(PocketHasRow(rows, row)) << row;

    CMfgSlotFeature groove;
    groove.SetSubType(1);
    groove.SetSlotType(5);
    groove.SetEndType(3);
    const double centroid[3] = {4, 5, 6};
    // The centroid is stored before the first display. With end type 3 the rows still show zeros,
    // and after the change to 6 the same stored value appears as 4.
    groove.SetProfileCurveCentroid(centroid);
    rows = PocketRowLines(presenter.GetParameters(&groove, CDisplay()));
    const std::vector<std::string> notClosed = {"Profile Curve Centroid=X: [0.000000]", "=Y: [0.000000]",
                                                "=Z: [0.000000]"};
    // The three rows are searched for as one run. The Y and Z rows have no name, so a single "=Y:
    // [0.000000]" could just as well belong to the axis.
    EXPECT_NE(std::search(rows.begin(), rows.end(), notClosed.begin(), notClosed.end()), rows.end());
    groove.SetEndType(6);
    rows = PocketRowLines(presenter.GetParameters(&groove, CDisplay()));
    EXPECT_TRUE(PocketHasRow(rows, "Profile Curve Centroid=X: [4.000000]"));
    EXPECT_TRUE(PocketHasRow(rows, "Type of Groove=TEE"));
}

// The tree's items under an item as "text|icon" lines, depth first, indented by level.
void PocketTreeLines(CTreeCtrl& tree, HTREEITEM item, int level, std::vector<std::string>& lines) {
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        int image = -1, selected = -1;
        tree.GetItemImage(child, image, selected);
        lines.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') + std::string(tree.GetItemText(child)) +
                        "|" + std::to_string(image));
        // Children are listed right after their parent and before its next sibling, so the order
        // of the lines is part of what the tests compare.
        PocketTreeLines(tree, child, level + 1, lines);
    }
}

// The part access function is a plain function without state, so the fixture hands it the session
// through this variable.
IKIVUPARAInterface* g_pocketSession = nullptr;

bool PocketActivePart(CYMActivePart& part) {
    part.session = g_pocketSession;
    return true;
}

// Gives each test a tree with one root item and a scene group tied to it. A kernel session is
// opt-in through UseSession; the other tests run without one and look at items, groups and faces
// alone.
class PocketNodes : public ::testing::Test {
protected:
    // Some tests also call this by hand after emptying the tree, to get a second root. The handles
    // in root and rootGroup are then replaced, so values copied from them earlier must not be used
    // again.
    void SetUp() override {
        root = host.Tree().InsertItem("Manufacturing Features");
        rootGroup = host.Scene().CreateGroup(0, 0, nullptr, nullptr);
        host.Tree().SetItemData(root, reinterpret_cast<DWORD_PTR>(rootGroup));
    }
    void TearDown() override {
        // The access function is global and outlives the fixture. It is withdrawn here, before the
        // session member is destroyed, so that a later test can't reach a dead session.
        CYMSetActivePartAccess(nullptr);
        g_pocketSession = nullptr;
    }
    // The part's kernel session object draws into the test scene from here on.
    void UseSession() {
        // The order matters: the kernel runs before the session is created, and the session is
        // stored before the access function that hands it out is installed.
        miltest::StartKernel();
        session = std::make_unique<kvuPARAInterface>(&host.Scene(), &host);
        g_pocketSession = session.get();
        CYMSetActivePartAccess(PocketActivePart);
    }
    // Searches depth first and returns the first exact match, or null. With several features in
    // the tree the earliest one wins, so start from a feature's own item where the same text can
    // occur twice. Trailing spaces count, as in "Milling Slot ".
    HTREEITEM Find(HTREEITEM under, const std::string& text) {
        for (HTREEITEM child = host.Tree().GetChildItem(under); child; child = host.Tree().GetNextSiblingItem(child)) {
            if (std::string(host.Tree().GetItemText(child)) == text) return child;
            if (HTREEITEM deeper = Find(child, text)) return deeper;
        }
        return nullptr;
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        PocketTreeLines(host.Tree(), root, 0, lines);
        return lines;
    }
    // Item data is a plain number that holds the address of the scene group, so reading it back
    // needs the same cast that SetUp uses in the other direction.
    IKIVUEnt* GroupOf(HTREEITEM item) { return reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(item)); }
    static std::vector<float> Colour(IKIVUEnt* e) {
        // The test scene's entities are TestEnt objects, and the cast gives access to the recorded
        // colour, which the tests read from its fields.
        auto* t = static_cast<kivu::test::TestEnt*>(e);
        return {t->m_color[0], t->m_color[1], t->m_color[2], t->m_color[3]};
    }
    static std::vector<float> Highlight(IKIVUEnt* e) {
        auto* t = static_cast<kivu::test::TestEnt*>(e);
        return {t->m_highlight[0], t->m_highlight[1], t->m_highlight[2], t->m_highlight[3]};
    }
    // The session is given pointers to the scene and the host. It is declared after the host and
    // so is destroyed before it; swapping the two members would leave the session with dangling
    // pointers while it shuts down.
    uitest::SketchHost host;
    std::unique_ptr<kvuPARAInterface> session;
    HTREEITEM root = nullptr;
    IKIVUEnt* rootGroup = nullptr;
};

TEST_F(PocketNodes, FeatureGroupColoursAndFaceGroups) {
    CMfgPocketFeature pocket;
    pocket.SetCSFs(PocketTags({11}));
    pocket.SetCEFs(PocketTags({12}));
    pocket.SetToolFFs(PocketTags({13}));
    for (int tag : {11, 12, 13}) host.Scene().CreateFace(tag, 0, nullptr, nullptr);
    CYMPocketModule presenter;
    EXPECT_EQ(presenter.AddFeatureNode(&pocket, root, 4), 1);
    // The icon number is asked from the module and not written out, so the test checks that the
    // item uses the feature's image without fixing which one it is.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Pocket 4|" + std::to_string(YMQVModule::GetFeatureImage(&pocket))}));
    HTREEITEM item = host.Tree().GetChildItem(root);
    IKIVUEnt* group = GroupOf(item);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetId(), 11);
    EXPECT_EQ(group->GetData(), &pocket);
    // The tree item leads to the group and the group back to the item, so selection can be carried
    // over in either direction.
    EXPECT_EQ(group->GetData2(), item);
    EXPECT_EQ(Colour(group), (std::vector<float>{0.0f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(Highlight(group), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(rootGroup->GetMemberAt(0), group);
    // Members: the three faces, then the CEF group and the other face groups in table order.
    IKIVUEnt* face = host.Scene().FindEntity(13);
    // A face takes the feature's own colour, while the colour of its kind appears as the highlight
    // of the kind's group. Face 13 is a member of the feature's group and of the tool group, and
    // is checked through both.
    EXPECT_EQ(Colour(face), (std::vector<float>{0.0f, 0.5f, 0.5f, 1.0f}));
    IKIVUEnt* cefGroup = group->GetMemberAt(3);
    ASSERT_NE(cefGroup, nullptr);
    EXPECT_EQ(cefGroup->GetData2(), item);
    EXPECT_EQ(Colour(cefGroup), (std::vector<float>{1.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(Highlight(cefGroup), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(cefGroup->GetMemberAt(0), host.Scene().FindEntity(12));
    // Index 11 lies behind the three faces and eight other groups. Tags were given for three kinds
    // alone, so kinds without faces take up a place as well, and the index doesn't move with the
    // number of kinds in use.
    IKIVUEnt* toolGroup = group->GetMemberAt(3 + 8);
    ASSERT_NE(toolGroup, nullptr);
    EXPECT_EQ(toolGroup->GetMemberAt(0), face);
    EXPECT_EQ(Highlight(toolGroup), (std::vector<float>{0.137255f, 0.137255f, 0.556863f, 1.0f}));
    EXPECT_EQ(presenter.AddFeatureNode(nullptr, root, 5), 0);
}

// The edges the milling parameterizer gives as the contour of the one feature it knows.
CMfgMillingFeature* g_contourFeature = nullptr;
void PocketContourHook(CMfgMillingFeature* feature, AQVList<int>& ids) {
    // For other features the list is left as it came, which the presenter takes as "no computed
    // contour" before it turns to the stored one.
    if (feature == g_contourFeature) ids = PocketTags({21, 22});
}

// "Edge Contour" shows the contour the parameterizer computes; a feature for which it computes
// none shows the contour stored with it; with neither there is no such item.
TEST_F(PocketNodes, EdgeContourIsTheComputedContourElseTheStoredOne) {
    // The hooks are shared by the whole program. A copy is kept and put back at the end, because
    // later tests would otherwise go on using this contour hook.
    const CMfgMillingParameterHooks kept = GetMillingParameterHooks();
    CMfgMillingParameterHooks hooks = kept;
    hooks.edgeContour = &PocketContourHook;
    SetMillingParameterHooks(hooks);
    for (int tag : {21, 22, 23}) host.Scene().CreateEdge(tag, 0, nullptr, nullptr);
    CMfgPocketFeature computed, stored, none;
    g_contourFeature = &computed;
    stored.SetEdgeContour(PocketTags({23}));
    CYMPocketModule presenter;
    struct Case {
        const char* what;
        CMfgPocketFeature* feature;
        std::vector<int> edges;
    } cases[] = {{"computed", &computed, {21, 22}}, {"stored", &stored, {23}}, {"none", &none, {}}};
    unsigned number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(presenter.AddFeatureNode(c.feature, root, number++), 1);
        HTREEITEM item = nullptr;
        // The nodes of earlier cases stay in the tree and AddFeatureNode gives back no item, so
        // the newest feature is found as the root's last child. Searching from the root instead
        // would hit the first case's "Edge Contour".
        for (HTREEITEM child = host.Tree().GetChildItem(root); child; child = host.Tree().GetNextSiblingItem(child))
            item = child;
        HTREEITEM contour = Find(item, "Edge Contour");
        if (c.edges.empty()) {
            EXPECT_EQ(contour, nullptr);
            // Without edges the item must be missing, and the checks below would read through a
            // null item.
            continue;
        }
        ASSERT_NE(contour, nullptr);
        IKIVUEnt* outer = GroupOf(contour);
        ASSERT_NE(outer, nullptr);
        // The edges are nested two deep: the item's group holds an inner group, and that one holds
        // the edges in the order of the list.
        IKIVUEnt* inner = outer->GetMemberAt(0);
        ASSERT_NE(inner, nullptr);
        for (std::size_t i = 0; i < c.edges.size(); ++i)
            EXPECT_EQ(inner->GetMemberAt(static_cast<int>(i)), host.Scene().FindEntity(c.edges[i])) << i;
        // The place after the last expected edge is empty, so "stored" holds edge 23 alone and
        // nothing left over from the computed case.
        EXPECT_EQ(inner->GetMemberAt(static_cast<int>(c.edges.size())), nullptr);
        EXPECT_EQ(Colour(host.Scene().FindEntity(c.edges[0])), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    }
    g_contourFeature = nullptr;
    SetMillingParameterHooks(kept);
}

TEST_F(PocketNodes, InterpretationsIslandsMappingsAndSetupMode) {
    CMfgSlotFeature slot, second, third;
    slot.SetNextFeature(&second);
    second.SetNextFeature(&third);
    // Machining type 1 adds " - 3-Axis" to the item's text, and the second interpretation, left at
    // its default, has no such ending. The slot itself counts as the first one, so the letters
    // begin with B.
    third.SetMachiningType(1);
    auto* island = new CMfgCAxisFeature(3);  // the slot owns its islands
    island->SetCSFs(PocketTags({21, 22}));
    // Face 22 belongs both to the island and to the slot's CEFs. It is dropped from the island's
    // group, which leaves face 21 there.
    slot.SetCEFs(PocketTags({22}));
    ASSERT_EQ(slot.AddIsland(island), 1);
    // No entity stands in the scene under tag 500 and no session is set, yet "Top Profile" still
    // appears: the non-zero tag is enough for the item and the mapping below it.
    slot.SetTopProfileSheet(500);
    AQVOrderedMap<int, int> edges;
    edges.SetAt(31, 32);
    edges.SetAt(33, 99);  // 99 has no entity
    slot.SetTopEdgeEdgeMap(edges);
    for (int tag : {21, 22}) host.Scene().CreateFace(tag, 0, nullptr, nullptr);
    for (int tag : {31, 32, 33}) host.Scene().CreateEdge(tag, 0, nullptr, nullptr);
    CYMPocketModule presenter;
    ASSERT_EQ(presenter.AddFeatureNode(&slot, root, 2), 1);
    const std::string slotImage = std::to_string(YMQVModule::GetFeatureImage(&slot));
    const std::string islandImage = "14";
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Slot 2|" + slotImage, "  Top Profile|9", "    E-E Mapping|9",
                                                 "      Edge-Edge|9", "  Other Interpretations|12",
                                                 "    Slot 2B|" + slotImage, "    Slot 2C - 3-Axis|" + slotImage,
                                                 "  CAxis Island 0|" + islandImage}));
    // The island's group holds its faces without the slot's CEFs.
    HTREEITEM islandItem = host.Tree().GetChildItem(host.Tree().GetChildItem(root));
    while (islandItem && std::string(host.Tree().GetItemText(islandItem)) != "CAxis Island 0")
        islandItem = host.Tree().GetNextSiblingItem(islandItem);
    ASSERT_NE(islandItem, nullptr);
    IKIVUEnt* islandGroup = GroupOf(islandItem);
    EXPECT_EQ(islandGroup->GetId(), 9);
    EXPECT_EQ(islandGroup->GetMemberAt(0), host.Scene().FindEntity(21));
    EXPECT_EQ(islandGroup->GetMemberAt(1), nullptr);

    // The three slots are still linked at this point, but in setup mode "Other Interpretations" is
    // not listed. The island is shown in both modes.
    presenter.SetSetupMode(1);
    slot.SetTopProfileSheet(0);
    host.Tree().DeleteAllItems();
    // Emptying the tree removed the root item too, so the old handle is no longer valid and a new
    // root is needed before the next node is added.
    SetUp();
    ASSERT_EQ(presenter.AddFeatureNode(&slot, root, 3), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Slot 3|" + slotImage, "  CAxis Island 0|" + islandImage}));
    second.SetNextFeature(nullptr);
    slot.SetNextFeature(nullptr);
}

TEST_F(PocketNodes, RemovingAFeatureDeletesItsRegisteredEntities) {
    CMfgPocketFeature pocket;
    pocket.SetTopProfileSheet(600);
    host.Scene().CreateFace(600, 0, nullptr, nullptr);
    host.Scene().CreateFace(601, 0, nullptr, nullptr);
    // An entity whose identifier happens to equal the feature's address is not the feature's.
    const long long addressId = static_cast<long long>(reinterpret_cast<std::intptr_t>(&pocket));
    host.Scene().CreateFace(addressId, 0, nullptr, nullptr);
    CYMPocketModule presenter;
    // The result is 0 although an entity is deleted, so it doesn't tell whether anything was
    // removed. The tests look into the scene instead.
    EXPECT_EQ(presenter.RemoveFeatureDisplay(&pocket, root), 0);
    EXPECT_EQ(host.Scene().FindEntity(600), nullptr);
    EXPECT_NE(host.Scene().FindEntity(601), nullptr);
    EXPECT_NE(host.Scene().FindEntity(addressId), nullptr);
    pocket.SetTopProfileSheet(0);  // no kernel body stands behind the tag
    // A machining volume's solid and stock go with it.
    CMfgMcVolFeature volume;
    volume.SetFeatureSolid(602);
    volume.SetWipBody(603);
    for (int tag : {602, 603}) host.Scene().CreateBody(tag, nullptr);
    EXPECT_EQ(presenter.RemoveFeatureDisplay(&volume, root), 0);
    EXPECT_EQ(host.Scene().FindEntity(602), nullptr);
    EXPECT_EQ(host.Scene().FindEntity(603), nullptr);
    EXPECT_NE(host.Scene().FindEntity(601), nullptr);
}

TEST_F(PocketNodes, ContourAndProfileCurveSketchesAreDrawnInTheView) {
    QVSketch contour;
    contour.AddEntity(new QVSketchLine(QVPosition(0, 0, 0), QVPosition(10, 0, 0)));
    // The sketch has a line and a point, and the exact comparison below expects one segment, from
    // (0, 0, 0) to (10, 0, 0).
    contour.AddEntity(new QVSketchPoint(QVPosition(10, 0, 0)));  // draws nothing
    CMfgSlotFeature through, tee, plain;
    through.SetSubType(4);
    through.SetThroughSlotContour(contour);
    tee.SetSubType(1);
    tee.SetSlotType(5);
    tee.SetProfileCurve(contour);
    plain.SetThroughSlotContour(contour);  // neither a through slot nor a tee groove: no sketch
    CYMPocketModule presenter;
    ASSERT_EQ(presenter.AddFeatureNode(&through, root, 1), 1);
    ASSERT_EQ(presenter.AddFeatureNode(&tee, root, 2), 1);
    ASSERT_EQ(presenter.AddFeatureNode(&plain, root, 3), 1);
    const std::string image = std::to_string(YMQVModule::GetFeatureImage(&through));
    // The tee groove is titled "Groove" and not "Slot", although the object is a slot feature:
    // subtype decides the title as it decides the rows. The third slot stores a contour but has no
    // child item.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Slot 1|" + image, "  Through Slot Contour|9",
                                                 "Groove 2|" + std::to_string(YMQVModule::GetFeatureImage(&tee)),
                                                 "  Profile Curve|9", "Slot 3|" + image}));
    auto& sketches = host.m_sketchView.m_manager.m_sketches;
    ASSERT_EQ(sketches.size(), 2u);
    EXPECT_EQ(sketches[0]->m_lines, (std::vector<std::array<double, 6>>{{0, 0, 0, 10, 0, 0}}));
    EXPECT_EQ(Colour(sketches[0].get()), (std::vector<float>{0, 1, 0, 1}));
    // The view is redrawn once for each sketch drawn, and the plain slot causes no redraw.
    EXPECT_EQ(host.m_sketchView.m_redraws, 2);
    IKIVUEnt* contourGroup = GroupOf(Find(root, "Through Slot Contour"));
    ASSERT_NE(contourGroup, nullptr);
    EXPECT_EQ(contourGroup->GetId(), 9);
    EXPECT_EQ(contourGroup->GetData(), &through);
    EXPECT_EQ(Colour(contourGroup), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(contourGroup->GetMemberAt(0), sketches[0].get());
    EXPECT_EQ(GroupOf(Find(root, "Profile Curve"))->GetMemberAt(0), sketches[1].get());
    // Without a 3-D sketch or a group nothing is drawn.
    CYMPocketModule::DrawSketch(contour, nullptr, contourGroup);
    uitest::RecordingSketch loose;
    CYMPocketModule::DrawSketch(contour, &loose, nullptr);
    // The same contour gave a line above, so an empty recording shows that the missing group alone
    // keeps it from being drawn.
    EXPECT_TRUE(loose.m_lines.empty());
}

TEST_F(PocketNodes, ModuleInterpretationsByCategory) {
    CMfgPocketFeature pocket;
    auto* milling = new CMfgSlotFeature;
    // The category supplies the first part of the item's text: 1 gives "Milling", 3 "Advanced
    // Milling" and 6 nothing. The feature name and a space follow without a number, which is why
    // the expected texts end in a space.
    milling->SetCategory(1);
    milling->SetCEFs(PocketTags({41}));
    milling->SetCSFs(PocketTags({42}));
    auto* advanced = new CMfgPocketFeature;
    advanced->SetCategory(3);
    auto* other = new CMfgBossFeature;
    other->SetCategory(6);
    host.Scene().CreateFace(41, 0, nullptr, nullptr);
    host.Scene().CreateFace(42, 0, nullptr, nullptr);
    CMfgPtrList entries;
    entries.AddTail(milling);
    entries.AddTail(advanced);
    entries.AddTail(other);
    pocket.SetInterpretations(entries);  // the pocket owns them now
    CYMPocketModule presenter;
    ASSERT_EQ(presenter.AddFeatureNode(&pocket, root, 1), 1);
    const std::string pocketImage = std::to_string(YMQVModule::GetFeatureImage(&pocket));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Pocket 1|" + pocketImage, "  Module Interpretation|12",
                                                 "    Milling Slot |" + std::to_string(YMQVModule::GetFeatureImage(milling)),
                                                 "    Advanced Milling Pocket |" + pocketImage,
                                                 "    Boss |" + std::to_string(YMQVModule::GetFeatureImage(other))}));
    HTREEITEM folderItem = Find(root, "Module Interpretation");
    IKIVUEnt* folder = GroupOf(folderItem);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetId(), 11);
    IKIVUEnt* featureGroup = GroupOf(host.Tree().GetChildItem(root));
    std::vector<IKIVUEnt*> held = static_cast<kivu::test::TestEnt*>(featureGroup)->m_members;
    // The folder is looked up among all the members because its index depends on how many faces
    // and face groups stand before it in the feature's group.
    EXPECT_NE(std::find(held.begin(), held.end(), folder), held.end());
    IKIVUEnt* millingGroup = GroupOf(Find(root, "Milling Slot "));
    EXPECT_EQ(folder->GetMemberAt(0), millingGroup);
    EXPECT_EQ(millingGroup->GetData(), milling);
    EXPECT_EQ(Colour(millingGroup), (std::vector<float>{0.0f, 0.5f, 0.5f, 1.0f}));
    // Its faces, then the CEF group that points back at the folder's item; the other kinds get no
    // CEF group.
    EXPECT_EQ(millingGroup->GetMemberAt(0), host.Scene().FindEntity(42));
    // The CSF face 42 comes before the CEF face 41 although its tag is higher: faces are ordered
    // by kind and not by number.
    EXPECT_EQ(millingGroup->GetMemberAt(1), host.Scene().FindEntity(41));
    IKIVUEnt* cef = millingGroup->GetMemberAt(2);
    ASSERT_NE(cef, nullptr);
    EXPECT_EQ(cef->GetData2(), folderItem);
    EXPECT_EQ(Highlight(cef), (std::vector<float>{0, 0, 1, 1}));
    // The boss has no faces, so an empty first place shows that no CEF group was made for it.
    EXPECT_EQ(GroupOf(Find(root, "Boss "))->GetMemberAt(0), nullptr);

    // A list that starts with a null entry makes no folder.
    CMfgSlotFeature slot;
    CMfgPtrList withNull;
    // The null stands first and a real slot follows it, so the first entry decides: the second one
    // isn't shown either and the tree has a single line.
    withNull.AddTail(nullptr);
    withNull.AddTail(new CMfgSlotFeature);
    slot.SetInterpretations(withNull);
    host.Tree().DeleteAllItems();
    SetUp();
    ASSERT_EQ(presenter.AddFeatureNode(&slot, root, 2), 1);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(PocketNodes, MachiningVolumeSolidAndSweepCurve) {
    UseSession();
    const miltest::Prism solid = miltest::MakeBlockPrism();
    const miltest::Prism stock = miltest::MakeLBlock();
    CMfgMcVolFeature volume;
    CYMPocketModule presenter;
    // Without a solid there is nothing to show, so the call returns 0 and leaves the tree as it
    // was. Once the tag is set, the same call succeeds.
    EXPECT_EQ(presenter.AddMcVolumeNode(&volume, root, 3), 0);
    EXPECT_EQ(host.Tree().GetChildItem(root), nullptr);
    volume.SetFeatureSolid(solid.body);
    volume.SetWipBody(stock.body);
    ASSERT_EQ(presenter.AddMcVolumeNode(&volume, root, 3), 1);
    const std::string image = std::to_string(YMQVModule::GetFeatureImage(&volume));
    // The stock's item hangs under the solid's item and carries the same number and icon, so both
    // can be seen to belong to one machining step.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"FeatSolid McVolume 3|" + image, "  WIP after McVolume 3|" + image}));
    HTREEITEM solidItem = host.Tree().GetChildItem(root);
    IKIVUEnt* solidGroup = GroupOf(solidItem);
    IKIVUEnt* wipGroup = GroupOf(host.Tree().GetChildItem(solidItem));
    ASSERT_NE(solidGroup, nullptr);
    ASSERT_NE(wipGroup, nullptr);
    // The solid's group joins the parent's group here, while the stock's group is reached through
    // the solid's. Hiding or deleting at the root therefore has one path to both.
    EXPECT_EQ(rootGroup->GetMemberAt(0), solidGroup);
    EXPECT_EQ(solidGroup->GetData2(), solidItem);
    EXPECT_EQ(Colour(solidGroup), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(Highlight(solidGroup), (std::vector<float>{0.5f, 0.5f, 1.0f, 1.0f}));
    EXPECT_EQ(Highlight(wipGroup), (std::vector<float>{1, 0, 0, 1}));
    // The stock's group first, then the drawn solid; the stock drawn inside its own group.
    EXPECT_EQ(solidGroup->GetMemberAt(0), wipGroup);
    EXPECT_EQ(solidGroup->GetMemberAt(1), host.Scene().FindEntity(solid.body));
    EXPECT_EQ(wipGroup->GetMemberAt(0), host.Scene().FindEntity(stock.body));

    CMfgSlotFeature slot;
    // The method takes the feature's own item as parent, so an item is made by hand and no feature
    // node has to be built first.
    HTREEITEM item = host.Tree().InsertItem("Slot 1", root);
    // Tag 0 means no curve: the result is null and no empty "Sweep Curve" item is left behind.
    EXPECT_EQ(presenter.AddSweepCurveNode(0, &slot, item), nullptr);
    EXPECT_EQ(host.Tree().GetChildItem(item), nullptr);
    // The block's body tag is passed for the curve, since the test needs something the session can
    // draw and looks at the node and its group, not at the geometry.
    IKIVUEnt* curve = presenter.AddSweepCurveNode(solid.body, &slot, item);
    ASSERT_NE(curve, nullptr);
    HTREEITEM curveItem = host.Tree().GetChildItem(item);
    EXPECT_EQ(std::string(host.Tree().GetItemText(curveItem)), "Sweep Curve");
    int icon = -1, selected = -1;
    host.Tree().GetItemImage(curveItem, icon, selected);
    EXPECT_EQ(icon, 4);
    EXPECT_EQ(GroupOf(curveItem), curve);
    EXPECT_EQ(curve->GetId(), 11);
    EXPECT_EQ(curve->GetData(), &slot);
    EXPECT_EQ(Colour(curve), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(Highlight(curve), (std::vector<float>{1, 1, 0, 1}));
    EXPECT_NE(curve->GetMemberAt(0), nullptr);
    // The group is also entered in the scene's auxiliary list, and as the last one added it stands
    // at the end.
    EXPECT_EQ(host.Scene().m_aux.back(), curve);
}

}  // namespace
