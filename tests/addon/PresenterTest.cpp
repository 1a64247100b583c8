// The presenters: display names and icons, "Parameter"/"Value" rows, and the tree nodes and scene
// groups they make in the host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <functional>
#include <vector>

#include "AddonUiFixtures.h"
#include "Chamfil/Recognise/CflChains.h"
#include "addon/CDisplay.h"
#include "addon/CYMCflModule.h"
#include "addon/CYMCompHoleModule.h"
#include "addon/CYMEdgeFeatureModule.h"
#include "addon/CYMHoleModule.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflRecords.h"

namespace {

// Flattens a display into "name=value" strings so that a test can compare whole rows. GetRow gives
// false once the index passes the last row, which ends the loop. The second and third rows of a
// position have an empty name, so they come out as "=Y: [...]" and "=Z: [...]".
std::vector<std::string> Rows(const CDisplay& display) {
    std::vector<std::string> rows;
    CString name, value;
    for (int i = 0; display.GetRow(i, name, value); ++i) rows.push_back(std::string(name) + "=" + std::string(value));
    return rows;
}

TEST(DisplayRows, FormatsEachKindOfRow) {
    CDisplay d;
    d.AddString("Feature Type", "HOLE");
    d.AddInt("CSFs", 12);
    d.AddDouble("Radius", 2.5);
    d.AddLabel("Profile Sketch Plane");
    d.AddPosition("Axis", 0, 0, -1);
    // One call makes three lines of text, one for each coordinate. The Y and Z lines begin with a
    // tab, which leaves their name column empty. A label is the reverse case: a name and a tab
    // with nothing after it.
    EXPECT_EQ(std::string(d.GetText()),
              "Feature Type\tHOLE\nCSFs\t12\nRadius\t2.500000\nProfile Sketch Plane\t\n"
              "Axis\tX: [0.000000]\n\tY: [0.000000]\n\tZ: [-1.000000]\n");
    // Four single rows and three for the position: 4 + 3 = 7.
    EXPECT_EQ(d.GetRowCount(), 7);
    const CDisplay copy(d);
    EXPECT_EQ(copy.GetText(), d.GetText());
}

}  // namespace

#include "addon/CYMGenericMillingFeatureModule.h"
#include "addon/CYMHostAccess.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "interfaces/IKIVUEnt.h"

namespace {

// Makes a blend from raw numbers: type 1 is shown as a fillet and 2 as a chamfer, and kind decides
// how the values are read. Topology 1 is shown as "Edge". The result is a bare pointer, so the
// calling test must either pass it on to a feature or hold it itself, as the blend chain test does
// with a unique_ptr.
CflFeature* PresenterBlend(int type, int kind, const std::vector<double>& values, int topology = 1) {
    return new CflFeature(type, topology, nullptr, CflMakeGeom(kind, values));
}

// Makes a hole feature of one segment on the given face ids. The volume decides how presenters
// name it: in a chain's tree node 1 gives "Hole" and 2 gives "Boss", and in the rows 2 gives
// "PROTRUSION".
CMfgHoleFeature* PresenterHole(int volume, std::initializer_list<int> faces) {
    QVHoleFeature* segment = new QVHoleFeature;
    for (int f : faces) segment->faces.Append(f);
    segment->volumeType = volume;
    segment->shape = 1;
    segment->param = new QVHoleParam;
    auto* hole = new CMfgHoleFeature;
    hole->SetHoleFeature(segment);
    return hole;
}

// The tree's items under an item as "text|icon" lines, depth first, indented by level.
void PresenterTreeLines(CTreeCtrl& tree, HTREEITEM item, int level, std::vector<std::string>& lines) {
    // An item is written before its own children, so the lines keep the order in which the tree
    // shows them. The item passed in is not written itself.
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        int image = -1, selected = -1;
        tree.GetItemImage(child, image, selected);
        // Two spaces for each level: a child of a top-level node is at level 1 and reads "  Hole
        // 0|2".
        lines.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') + std::string(tree.GetItemText(child)) +
                        "|" + std::to_string(image));
        PresenterTreeLines(tree, child, level + 1, lines);
    }
}

// Gives each test a fresh host with one root item and one root group, the place where presenters
// hang their nodes. The helpers read the tree back as text and follow an item to its scene group.
class Presenters : public ::testing::Test {
protected:
    void SetUp() override {
        root = host.Tree().InsertItem("Manufacturing Features");
        rootGroup = host.Scene().CreateGroup(0, 0, nullptr, nullptr);
        // The item data holds the group's address as an integer. AddFeatureNode is handed just the
        // tree item, yet the new node's group has to end up inside rootGroup, so this link must be
        // set before a presenter runs.
        host.Tree().SetItemData(root, reinterpret_cast<DWORD_PTR>(rootGroup));
    }
    // The root is left out, so top-level feature nodes appear without indentation.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        PresenterTreeLines(host.Tree(), root, 0, lines);
        return lines;
    }
    // Reverses the cast made in SetUp. Item data of 0 comes back as a null pointer, which is how a
    // test sees that an item has no group any more.
    IKIVUEnt* GroupOf(HTREEITEM item) { return reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(item)); }
    uitest::UiHost host;
    HTREEITEM root = nullptr;
    IKIVUEnt* rootGroup = nullptr;
};

TEST_F(Presenters, RowsAreShownInTheParameterValuePane) {
    CDisplay display;
    display.AddString("Feature Type", "HOLE");
    display.AddPosition("Axis", 0, 0, 1);
    CListCtrl& list = host.m_doc.m_panel.GetListCtrl();
    EXPECT_EQ(display.Show(&list), 1);
    // One row for the feature type and three for the axis, so the Z row checked below has index 3.
    EXPECT_EQ(list.GetItemCount(), 4);
    ASSERT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(std::string(list.GetColumnHeading(0)), "Parameter");
    EXPECT_EQ(std::string(list.GetColumnHeading(1)), "Value");
    EXPECT_EQ(std::string(list.GetItemText(0, 1)), "HOLE");
    EXPECT_EQ(std::string(list.GetItemText(3, 0)), "");
    EXPECT_EQ(std::string(list.GetItemText(3, 1)), "Z: [1.000000]");
    // An empty display still clears what the list showed before. It reports 0 but leaves both
    // column headings in place.
    EXPECT_EQ(CDisplay().Show(&list), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 2);
}

// Show walks the text: a line feed ends a row, a tab goes to the other column; it consumes the text.
TEST_F(Presenters, ShowSplitsRowsAtLineFeedsAndFlipsColumnsAtTabs) {
    CListCtrl& list = host.m_doc.m_panel.GetListCtrl();
    // Reads the list back as "first column|second column", so that an empty cell on either side
    // stays visible.
    auto shown = [&list]() {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(std::string(list.GetItemText(i, 0)) + "|" + std::string(list.GetItemText(i, 1)));
        return rows;
    };
    struct Case {
        const char* what;
        std::function<void(CDisplay&)> fill;
        int result;
        std::vector<std::string> rows;
    } cases[] = {
        {"empty", [](CDisplay&) {}, 0, {}},
        {"position", [](CDisplay& d) { d.AddPosition("Axis", 1, 2, 3); }, 1,
         {"Axis|X: [1.000000]", "|Y: [2.000000]", "|Z: [3.000000]"}},
        {"caption", [](CDisplay& d) { d.AddCaption("Top Profile"); }, 1, {"Top Profile|"}},
        {"line feed in a value", [](CDisplay& d) { d.AddString("Note", "one\ntwo"); }, 1, {"Note|one", "two|"}},
        {"two tabs", [](CDisplay& d) { d.AddString("a", "b\tc"); }, 1, {"c|b"}},
    };
    // The last two cases follow from the text behind them. "Note", tab, "one", line feed, "two"
    // starts a second row in the first column, giving "two|". With "a", tab, "b", tab, "c" the
    // second tab flips back to the first column, where "c" replaces "a", giving "c|b".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDisplay display;
        c.fill(display);
        EXPECT_EQ(display.Show(&list), c.result);
        EXPECT_EQ(shown(), c.rows);
        // The same list serves every case, so a count of 2 also shows that repeated calls do not
        // pile up columns.
        EXPECT_EQ(list.GetColumnCount(), 2);
        // The text is consumed: shown again, the list stays empty.
        EXPECT_TRUE(display.GetText().IsEmpty());
        EXPECT_EQ(display.Show(&list), 0);
        EXPECT_EQ(list.GetItemCount(), 0);
    }
    // ClearList deletes the items and then every column; a list without columns gives 0.
    CDisplay rows;
    // One item against two columns: the 2 expected from ClearList therefore counts columns, not
    // items.
    rows.AddInt("Count", 3);
    rows.Show(&list);
    EXPECT_EQ(CDisplay::ClearList(&list), 2);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_EQ(CDisplay::ClearList(&list), 0);
}

// Checks the static name and icon lookups, which work from the feature alone without a host. The
// trailing blanks in the names matter, because a node's number is put straight after them, as in
// "HoleChain 5".
TEST(PresenterNames, NamesAndIconsByType) {
    struct Case {
        CMfgFeature* feature;
        const char* name;
        int icon;
    };
    CMfgHoleFeature hole;
    CMfgHoleChain chain;
    CMfgCounterBoreHole bore;
    CMfgEdgeFeature edge;
    CMfgCflChain cflChain;
    CMfgGenericMillingFeature generic;
    CMfgFeatureChain featureChain;
    CMfgGrooveFeature groove;
    CMfgSteppedGrooveFeature stepped;
    // The flag puts "Face" into the name; the icon is 15, the same as for the plain groove.
    stepped.SetFaceGrooveFlag(1);
    // The given name is set between "User-Feature-" and a closing "-".
    CMfgUserFeature user("Slot-T");
    CMfgPocketFeature pocket;
    pocket.SetMachiningType(2);
    CMfgPocketFeature oddPocket;
    // A machining type without a name of its own: the name is empty while the icon is still the
    // pocket's 4.
    oddPocket.SetMachiningType(5);
    CMfgEndCutFeature endCut;
    Case cases[] = {{&hole, "Hole ", 4},
                    {&chain, "HoleChain ", 2},
                    {&bore, "CounterBoreHole ", 2},
                    {&edge, "", 236},
                    {&cflChain, "", 0},
                    {&generic, "GenericMillingFeature ", 4},
                    {&featureChain, "MillingFeatureChain ", 4},
                    {&groove, "", 15},
                    {&stepped, "Stepped Face Groove ", 15},
                    {&user, "User-Feature-Slot-T-", 0},
                    {&pocket, "Multi Axis Pocket ", 4},
                    {&oddPocket, "", 4},
                    {&endCut, "End Cut Feature", 19}};
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(YMQVModule::GetFeatureName(c.feature)), c.name) << c.feature->GetType();
        EXPECT_EQ(YMQVModule::GetFeatureImage(c.feature), c.icon) << c.feature->GetType();
    }
    EXPECT_EQ(std::string(YMQVModule::GetFeatureName(nullptr)), "");
    // No feature gives -1, which stays distinct from 0, the icon that the blend chain and the user
    // feature get.
    EXPECT_EQ(YMQVModule::GetFeatureImage(nullptr), -1);
}

TEST(PresenterRows, FilletAndChamferRowsByGeometryKind) {
    // How the values are read depends on kind. Kind 1 is radius and angle, where a negative radius
    // means concave and is shown without its sign. Kind 2 takes four numbers for a sample with the
    // radius last: 12 values make 3 samples, and radii of -3, -1.5 and -4 give a minimum of 1.5
    // and a maximum of 4. Kind 4 is width and two angles.
    struct Case {
        int type, kind;
        std::vector<double> values;
        std::vector<std::string> rows;
    } cases[] = {
        {1, 1, {-2.5, 1.2}, {"Feature Type=FILLET", "Angle Type=Concave Angle Type", "Topological Type=Edge",
                             "Fillet Geometry Type =Constant Edge", "Fillet Radius =2.500000", "Fillet Angle =1.200000"}},
        {1, 2, {0, 0, 0, -3, 0, 0, 0, -1.5, 0, 0, 0, -4}, {"Feature Type=FILLET", "Angle Type=Concave Angle Type",
                                                           "Topological Type=Edge", "Fillet Geometry Type =Variable Edge",
                                                           "Fillet Sample No=3.000000", "Minimum Radius =1.500000",
                                                           "Maximum Radius =4.000000"}},
        // A sample radius of 0 leaves the minimum unset: the next one takes its place.
        {1, 2, {0, 0, 0, -3, 0, 0, 0, 0, 0, 0, 0, -4}, {"Feature Type=FILLET", "Angle Type=Concave Angle Type",
                                                         "Topological Type=Edge", "Fillet Geometry Type =Variable Edge",
                                                         "Fillet Sample No=3.000000", "Minimum Radius =4.000000",
                                                         "Maximum Radius =4.000000"}},
        // The angle type follows the geometry: positive chamfer angles are convex, and a vertex
        // chamfer has none.
        {2, 4, {1.0, 0.5, 0.75}, {"Feature Type=CHAMFER", "Angle Type=Convex Angle Type", "Topological Type=Edge",
                                  "Geometry Type =Edge Chamfer", "Chamfer Width   =1.000000",
                                  "Chamfer Angle 1 =0.500000", "Chamfer Angle 2 =0.750000",
                                  "Chamfer Distance 1=0.718282", "Chamfer Distance 2=0.505198"}},
        // A concave chamfer of distances 3 and 4 on a right-angled edge: its angles are negative,
        // its distances are not.
        {2, 4, {5.0, -0.927295218, -0.643501109}, {"Feature Type=CHAMFER", "Angle Type=Concave Angle Type",
                                                    "Topological Type=Edge", "Geometry Type =Edge Chamfer",
                                                    "Chamfer Width   =5.000000", "Chamfer Angle 1 =-0.927295",
                                                    "Chamfer Angle 2 =-0.643501", "Chamfer Distance 1=3.000000",
                                                    "Chamfer Distance 2=4.000000"}},
        {2, 5, {}, {"Feature Type=CHAMFER", "Topological Type=Edge",
                    "Geometry Type =Vertex Chamfer"}},
    };
    // The chamfer distances expected above follow the law of sines: distance 1 is width *
    // sin(angle 2) / sin(angle 1 + angle 2), and distance 2 uses sin(angle 1). For 1.0, 0.5 and
    // 0.75 that is 0.681639 / 0.948985 = 0.718282. With both angles negative the signs cancel, so
    // the distances stay positive.
    CYMCflModule presenter;
    for (const Case& c : cases) {
        CMfgFilletFeature blend;
        blend.SetCflFeature(PresenterBlend(c.type, c.kind, c.values));
        EXPECT_EQ(Rows(presenter.GetParameters(&blend, CDisplay())), c.rows) << c.kind;
    }
    // A chain is no single blend: its rows are not read as one.
    CMfgCflChain chain;
    // An empty result here also means that the presenter copes with a chain that has had no blends
    // set.
    EXPECT_TRUE(Rows(presenter.GetParameters(&chain, CDisplay())).empty());
}

TEST(PresenterRows, EdgeFeatureRows) {
    CMfgEdgeFeature edge;
    const double up[3] = {0, 0, 1}, end[3] = {1, 2, 3};
    edge.SetSetupDirection1(up);
    edge.SetEndPosition2(end);
    edge.SetEnd1Type(3);
    edge.SetEnd2Type(2);
    const std::vector<std::string> rows = Rows(CYMEdgeFeatureModule().GetParameters(&edge, CDisplay()));
    // Four positions or directions of three rows each, then the two end types: 4 * 3 + 2 = 14. The
    // second end position therefore starts at row 9. The check is an ASSERT because the lines
    // below index into the rows.
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[0], "SetUp Direction 1=X: [0.000000]");
    EXPECT_EQ(rows[2], "=Z: [1.000000]");
    EXPECT_EQ(rows[9], "End Position 2=X: [1.000000]");
    EXPECT_EQ(rows[12], "Feature End1 Type=Through");
    // Type 2 has no text of its own and falls back to "Unknown", as 0 does; 1 and 3 are the values
    // with a name here.
    EXPECT_EQ(rows[13], "Feature End2 Type=Unknown");
    EXPECT_EQ(std::string(CYMEdgeFeatureModule::GetEndTypeText(1)), "Blind");
    EXPECT_EQ(std::string(CYMEdgeFeatureModule::GetEndTypeText(0)), "Unknown");
}

TEST(PresenterRows, CompoundHoleRowsFollowTheCommonThree) {
    CMfgCounterSunkHole sunk;
    sunk.SetHoleDiameter(6.0);
    sunk.SetSinkAngle(1.5);
    const std::vector<std::string> rows = Rows(CYMCompHoleModule().GetParameters(&sunk, CDisplay()));
    std::vector<std::string> names;
    // Cuts at the first "=", so the Y and Z rows of a position leave an empty string in the list.
    for (const std::string& row : rows) names.push_back(row.substr(0, row.find('=')));
    EXPECT_EQ(names, (std::vector<std::string>{"Feature Type", "Axis", "", "", "Axis Position", "", "", "Hole Diameter",
                                               "Hole Depth", "Bottom Angle", "Bottom Depth", "Sink Diameter",
                                               "Sink Angle", "Sink Depth"}));
    EXPECT_EQ(rows[0], "Feature Type=COUNTERSUNK HOLE");
    // The common part takes 1 + 3 + 3 = 7 rows, so the first row particular to this hole has index
    // 7.
    EXPECT_EQ(rows[7], "Hole Diameter=6.000000");
}

TEST(PresenterRows, HoleChainWithoutMemberHolesShowsNoMemberRows) {
    CMfgHoleChain empty;
    const std::vector<std::string> rows = Rows(CYMHoleModule().GetParameters(&empty, CDisplay()));
    // The rows about the chain itself remain when it has no members, with unknown types in place
    // of values.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "FeatureType=HOLECHAIN");
    EXPECT_EQ(rows[1], "Volume Type=UNKNOWN");
    EXPECT_EQ(rows[2], "Chain Type=UNKNOWN TYPE");

    CMfgHoleChain chain;
    CMfgPtrList holes;
    holes.AddTail(PresenterHole(2, {1}));
    chain.AddHoleFeatures(holes);
    const std::vector<std::string> full = Rows(CYMHoleModule().GetParameters(&chain, CDisplay()));
    // One member hole adds six rows to the six of the empty chain.
    EXPECT_EQ(full.size(), 12u);
    EXPECT_EQ(full[1], "Volume Type=PROTRUSION");
}

TEST_F(Presenters, HoleChainNodeWithMembersAndWithoutAny) {
    CMfgHoleChain chain;
    CMfgPtrList holes;
    holes.AddTail(PresenterHole(1, {101}));
    holes.AddTail(PresenterHole(2, {102}));
    chain.AddHoleFeatures(holes);
    // Just the first member's face is put into the scene. Face 102 is left out on purpose, so that
    // a member whose face cannot be found is covered too.
    host.Scene().CreateFace(101, 0, nullptr, nullptr);
    CYMHoleModule presenter;
    EXPECT_EQ(presenter.AddFeatureNode(&chain, root, 5), 1);
    CMfgHoleChain empty;
    EXPECT_EQ(presenter.AddFeatureNode(&empty, root, 6), 1);
    CMfgHoleFeature single;
    // This presenter makes top-level nodes for chains: a single hole is refused with 0 and leaves
    // no item in the tree.
    EXPECT_EQ(presenter.AddFeatureNode(&single, root, 7), 0);
    // Members are numbered from 0 within their chain, whatever number the chain has. The name
    // follows the volume type, so the second member is "Boss 1".
    EXPECT_EQ(Lines(), (std::vector<std::string>{"HoleChain 5|2", "  Hole 0|2", "  Boss 1|2", "HoleChain 6|2"}));
    // Item, group and feature lead to one another.
    HTREEITEM item = host.Tree().GetChildItem(root);
    IKIVUEnt* group = GroupOf(item);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetId(), 9);
    EXPECT_EQ(group->GetData(), &chain);
    EXPECT_EQ(group->GetData2(), item);
    EXPECT_EQ(rootGroup->GetMemberAt(0), group);
    // The first member's group holds its face, the second's finds none in the scene.
    IKIVUEnt* first = GroupOf(host.Tree().GetChildItem(item));
    ASSERT_NE(first->GetMemberAt(0), nullptr);
    EXPECT_EQ(first->GetMemberAt(0)->GetId(), 101);
}

TEST(PresenterNodes, WithoutAHostNoNodeIsMadeAndNothingBreaks) {
    // The host is process-wide state, so it is cleared here rather than relying on what an earlier
    // test left behind. This test does without the fixture for the same reason: it must run with
    // no host at all.
    CYMSetHostApp(nullptr);
    CMfgHoleChain chain;
    CMfgCounterBoreHole bore;
    CMfgCflChain cfl;
    CMfgGenericMillingFeature generic;
    EXPECT_EQ(CYMHoleModule().AddFeatureNode(&chain, nullptr, 1), 0);
    EXPECT_EQ(CYMCompHoleModule().AddFeatureNode(&bore, nullptr, 1), 0);
    EXPECT_EQ(CYMCflModule().AddFeatureNode(&cfl, nullptr, 1), 0);
    EXPECT_EQ(CYMGenericMillingFeatureModule().AddFeatureNode(&generic, nullptr, 1), 0);
    // Here the feature is null as well, and the call must still come back with 0.
    EXPECT_EQ(CYMEdgeFeatureModule().AddFeatureNode(nullptr, nullptr, 1), 0);
}

TEST_F(Presenters, CompoundHoleRelationHeadingsAreBackAfterASetupListing) {
    CMfgCounterBoreHole bore;
    CMfgHoleChain parent;
    bore.AddParentFeature(&parent, 0);
    CYMCompHoleModule presenter;
    EXPECT_EQ(presenter.AddFeatureNode(&bore, root, 4), 1);
    {
        // While the scope lives, the presenter leaves out the relation headings, so node 5 has no
        // "Parent Features" child. Leaving the block puts the flag back to 0, and node 6 shows the
        // heading again.
        CYMSetupListingScope listing(&presenter);
        EXPECT_EQ(presenter.AddFeatureNode(&bore, root, 5), 1);
    }
    EXPECT_EQ(presenter.GetSetupListing(), 0);
    EXPECT_EQ(presenter.AddFeatureNode(&bore, root, 6), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"CounterBoreHole 4|2", "  Parent Features|10", "CounterBoreHole 5|2",
                                                 "CounterBoreHole 6|2", "  Parent Features|10"}));
    // The parent is declared after the bore and so is destroyed first. Undoing the relation here
    // keeps the bore from holding a pointer to a feature that is gone.
    bore.RemoveParentFeature(&parent);
}

TEST_F(Presenters, BlendChainsAndSingleBlendsEachGetTheirOwnNodes) {
    // Chains never own their blends: this one outlives the chain feature.
    const std::unique_ptr<CflFeature> blend(PresenterBlend(1, 1, {1.0, 0.0}));
    CMfgCflChain chain;
    // The chain is built from the inside out: blend into leaf chain, leaf into chain, chain into
    // the feature.
    auto* leaf = new CflLeafChain;
    leaf->AddFeature(blend.get());
    CflChain* recognised = new CflChain;
    recognised->AddSubChain(leaf);
    chain.SetCflChain(recognised);
    // Three member features against one blend in the recognised chain. The tree must show three
    // children, which proves that the nodes follow the member features and not the recognised
    // blends.
    CMfgPtrList members;
    for (int i = 0; i < 3; ++i) {
        auto* member = new CMfgFilletFeature;
        member->SetCflFeature(PresenterBlend(1, 1, {1.0, 0.0}));
        members.AddTail(member);
    }
    chain.AddMemberFeatures(members);
    CMfgFilletFeature single;
    single.SetCflFeature(PresenterBlend(2, 4, {1.0, 0.5, 0.5}));
    CYMCflModule presenter;
    EXPECT_EQ(presenter.AddFeatureNode(&chain, root, 2), 1);
    EXPECT_EQ(presenter.AddFeatureNode(&single, root, 3), 1);
    // Blend members are numbered from 1, unlike hole chain members, which start at 0. The icon
    // tells the kinds apart: 17 for fillets, 18 for the chamfer.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Fillet Chain 2|17", "  Fillet 1|17", "  Fillet 2|17", "  Fillet 3|17",
                                                 "Chamfer 3|18"}));

    // Taking the display down: the member nodes' groups are the presenter's to delete, the chain's
    // and the single blend's (top-level nodes) the module's; nothing else is touched.
    const int groups = host.Scene().CountOfKind(7);
    HTREEITEM chainItem = host.Tree().GetChildItem(root);
    IKIVUEnt* chainGroup = GroupOf(chainItem);
    ASSERT_NE(chainGroup, nullptr);
    // Both calls must do nothing: a single blend has no member nodes, and without a parent item
    // there is no chain node to look under. The group count below confirms it.
    EXPECT_EQ(presenter.RemoveFeatureDisplay(&single, root), 0);
    EXPECT_EQ(presenter.RemoveFeatureDisplay(&chain, nullptr), 0);
    EXPECT_EQ(host.Scene().CountOfKind(7), groups);
    // The result is the number of groups deleted, one for each member node.
    EXPECT_EQ(presenter.RemoveFeatureDisplay(&chain, root), 3);
    EXPECT_EQ(host.Scene().CountOfKind(7), groups - 3);
    // A member item must not keep the address of a deleted group, so its item data has to be
    // cleared along with it.
    for (HTREEITEM child = host.Tree().GetChildItem(chainItem); child; child = host.Tree().GetNextSiblingItem(child))
        EXPECT_EQ(GroupOf(child), nullptr);
    // The chain's own group must have dropped the deleted groups from its members too, or walking
    // it would reach freed entities.
    for (int i = 0; IKIVUEnt* m = chainGroup->GetMemberAt(i); ++i)
        EXPECT_FALSE(m->IsKindOf(7));
    EXPECT_EQ(GroupOf(chainItem), chainGroup);
    EXPECT_NE(GroupOf(host.Tree().GetNextSiblingItem(chainItem)), nullptr);
    // A second time finds nothing left to delete.
    EXPECT_EQ(presenter.RemoveFeatureDisplay(&chain, root), 0);
}

TEST_F(Presenters, EdgeFeatureNodeNeedsItsEdgeInTheScene) {
    CMfgEdgeFeature edge;
    edge.SetEdge(77);
    CYMEdgeFeatureModule presenter;
    // The edge id is looked up in the scene before anything is made, so a missing edge gives 0 and
    // no item. The same call succeeds once edge 77 exists, and the single line below shows that
    // the first attempt left nothing behind.
    EXPECT_EQ(presenter.AddFeatureNode(&edge, root, 7), 0);
    IKIVUEnt* entity = host.Scene().CreateEdge(77, 0, nullptr, nullptr);
    EXPECT_EQ(presenter.AddFeatureNode(&edge, root, 7), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Edge Feature7|236"}));
    // The node also acts on the edge entity itself: its colour is changed, and it becomes the last
    // entry of the scene's auxiliary list.
    EXPECT_EQ(static_cast<kivu::test::TestEnt*>(entity)->m_color[1], 0.0f);
    EXPECT_EQ(host.Scene().m_aux.back(), entity);
}

TEST_F(Presenters, GenericMillingNodesRowsAndTheChainAxisComputedOnce) {
    CMfgGenericSlotFeature slot;
    slot.SetGenericKind(2);  // a C-axis slot (54)
    AQVList<int> faces, top;
    faces.Append(201);
    faces.Append(202);
    top.Append(202);
    top.Append(999);  // not a face of the slot
    slot.SetCSFs(faces);
    slot.SetTopFaces(top);
    host.Scene().CreateFace(201, 0, nullptr, nullptr);
    host.Scene().CreateFace(202, 0, nullptr, nullptr);
    // Face 999 does exist in the scene. That it is missing from the top-face group must therefore
    // come from the check against the slot's own faces, not from a failed lookup.
    host.Scene().CreateFace(999, 0, nullptr, nullptr);
    CYMGenericMillingFeatureModule presenter;
    EXPECT_EQ(presenter.AddFeatureNode(&slot, root, 3), 1);
    IKIVUEnt* group = GroupOf(host.Tree().GetChildItem(root));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetId(), 11);
    ASSERT_EQ(slot.GetType(), 54);
    // Members: the two faces, the shared-fillet group, the top-face group, the bottom-face group.
    IKIVUEnt* topGroup = group->GetMemberAt(3);
    ASSERT_NE(topGroup, nullptr);
    std::vector<long long> topMembers;
    for (int i = 0; IKIVUEnt* m = topGroup->GetMemberAt(i); ++i) topMembers.push_back(m->GetId());
    EXPECT_EQ(topMembers, (std::vector<long long>{202}));
    const std::vector<std::string> slotRows = Rows(presenter.GetParameters(&slot, CDisplay()));
    // The rows count the lists as they were set, so "TopFace=2" includes 999 although the group
    // holds just face 202.
    EXPECT_EQ(slotRows, (std::vector<std::string>{"CSFs=2", "SharedFilletFaces=0", "TopFace=2", "BottomFace=0",
                                                  "TopCoedges=0", "BottomCoedges=0"}));

    CMfgFeatureChain chain;
    CMfgGenericMillingFeature first, second;
    first.SetCSFs(faces);
    chain.AddFeature(&first);
    chain.AddFeature(&second);
    int computed = 0;
    // Stands in for the axis calculation and counts its runs, so the test can tell a cached axis
    // from a newly computed one.
    CYMChainAxisCache cache([&computed](CMfgFeatureChain*, QVUnitVector& axis) {
        ++computed;
        axis = QVUnitVector(0, 0, 1);
        return 1;
    });
    // The access function below captures nothing, so it reaches the cache through a static
    // variable, which a lambda can use without capturing it.
    static CYMChainAxisCache* s_cache = nullptr;
    s_cache = &cache;
    CYMSetActivePartAccess([](CYMActivePart& part) {
        part.chainAxes = s_cache;
        return true;
    });
    const std::vector<std::string> rows = Rows(presenter.GetParameters(&chain, CDisplay()));
    // Asks for the same chain again; the axis must now come from the cache, which leaves the count
    // at 1.
    presenter.GetParameters(&chain, CDisplay());
    // The cache is a local of this test, so the access has to be removed before the test ends. It
    // is done ahead of the next ASSERT, which could return early and leave later tests with a
    // dangling pointer.
    CYMSetActivePartAccess(nullptr);
    EXPECT_EQ(computed, 1);
    // One CSFs row for each member, 2 and 0, then three rows for the axis.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "CSFs=2");
    EXPECT_EQ(rows[1], "CSFs=0");
    EXPECT_EQ(rows[4], "=Z: [1.000000]");
    EXPECT_EQ(presenter.AddFeatureNode(&chain, root, 3), 1);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "MillingFeatureChain 3|0");
    // A member's number joins the chain's number and its own position counted from 1, so "3_1" is
    // the first member of chain 3. The icons in this tree, 0 and 7, differ from the 4 that
    // GetFeatureImage gives for both types.
    EXPECT_EQ(lines[2], "  GenericMillingFeature  3_1|7");
    EXPECT_EQ(lines[3], "  GenericMillingFeature  3_2|7");
}

}  // namespace
