// The turned-feature presenter: its rows and segment rows, the profile, path and member nodes, the
// wires its session draws, stepped grooves and the face-profile association.
#include <gtest/gtest.h>

#include <QTreeWidgetItem>
#include <algorithm>

#include <string>
#include <vector>

#include "AddonUiFixtures.h"
#include "MIL/para/MDL/kvuPARAInterface.h"
#include "MilFixtures.h"
#include "addon/CDisplay.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMModule.h"
#include "addon/CYMTurnFeatureModule.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgTurnBlockFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "interfaces/IKIVUEnt.h"
#include "pk/api/pk.h"

namespace {

// Reads from index 0 until GetRow reports no such row, so an empty display gives an empty list. A
// value that spans several rows carries its name on the first one, and the rows after it have an
// empty name: the Y part of an axis becomes "=Y: [0.000000]".
std::vector<std::string> TurnRowLines(const CDisplay& display) {
    std::vector<std::string> rows;
    CString name, value;
    for (int i = 0; display.GetRow(i, name, value); ++i) rows.push_back(std::string(name) + "=" + std::string(value));
    return rows;
}

const double kTurnOrigin[3] = {0, 0, 0};

// Sets the two ends and no curve, which the row tests read back as "Curve Type=Undefined". The
// segment is on the heap; the tests delete those they pass to SetPathProfile and leave those they
// pass to SetProfile alone.
QVProfileSegment* TurnSegment(double x0, double y0, double x1, double y1) {
    auto* segment = new QVProfileSegment();
    const double s[3] = {x0, y0, 0}, e[3] = {x1, y1, 0};
    segment->SetStartPos(s);
    segment->SetEndPos(e);
    return segment;
}

// A segment over a kernel line through the two points.
QVProfileSegment* TurnLineSegment(double x0, double y0, double x1, double y1) {
    // The kernel has to be running before the first PK call below.
    miltest::StartKernel();
    PK_LINE_sf_t sf;
    sf.basis_set.location.coord[0] = x0;
    sf.basis_set.location.coord[1] = y0;
    sf.basis_set.location.coord[2] = 0;
    sf.basis_set.axis.coord[0] = x1 - x0;
    sf.basis_set.axis.coord[1] = y1 - y0;
    sf.basis_set.axis.coord[2] = 0;
    PK_LINE_t line = 0;
    // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and so compile
    // only in functions that return void.
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    const double s[3] = {x0, y0, 0}, e[3] = {x1, y1, 0};
    auto* segment = new QVProfileSegment(line, s, e, 0);  // takes its own copy of the line
    PK_ENTITY_delete(1, &line);
    return segment;
}

// The vee groove is compared row by row with its values; the other kinds are then compared by row
// names, which is enough to show which optional rows come and go.
TEST(TurnRows, RowsByFeatureKind) {
    const double axis[3] = {0, 0, 1}, turning[3] = {1, 0, 0};
    CMfgGrooveFeature vee;
    vee.SetFeatureAxis(axis);
    vee.SetTurningAxis(turning);
    // Kind 4 is the one that brings the "Vee Groove Angle" row; the plain groove of kind 1 further
    // down has the widths and the height but no angle.
    vee.SetGrooveKind(4);
    vee.SetTopWidth(6);
    vee.SetBottomWidth(2);
    vee.SetHeight(3);
    vee.SetVeeGrooveAngle(0.5);
    vee.SetTopRadius(20);
    vee.SetBottomRadius(17);
    const double top[3] = {1, 2, 3};
    vee.SetTopRefPos(top);
    vee.SetTurnShape(2);
    vee.SetFeatureLocation(7);
    // The order of the rows is part of the check: the top width comes before the bottom width, but
    // the bottom radius before the top radius. The bottom reference position was not set above and
    // is expected as zeros. Shape 2 reads as "Obround" and location 7 as "Left".
    const std::vector<std::string> veeRows = {
        "Feature Axis=X: [0.000000]", "=Y: [0.000000]", "=Z: [1.000000]", "Turning Axis=X: [1.000000]",
        "=Y: [0.000000]", "=Z: [0.000000]", "Top Width=6.000000", "Bottom Width=2.000000", "Height=3.000000",
        "Vee Groove Angle=0.500000", "Bottom Radius=17.000000", "Top Radius=20.000000", "Top Ref Pos=X: [1.000000]",
        "=Y: [2.000000]", "=Z: [3.000000]", "Bottom Ref Pos=X: [0.000000]", "=Y: [0.000000]", "=Z: [0.000000]",
        "Turn Shape=Obround", "Feature Location=Left"};
    CYMTurnFeatureModule presenter;
    EXPECT_EQ(TurnRowLines(presenter.GetParameters(&vee, CDisplay())), veeRows);

    // Names only from here: which optional rows each kind shows.
    auto names = [&](CMfgFeature* f) {
        std::vector<std::string> out;
        // Reading row[0] is valid for each line, since TurnRowLines puts at least the "=" into it.
        // Lines that begin with "=" continue the value above and are dropped; "Top Ref Pos=X:
        // [1.000000]" is cut to "Top Ref Pos".
        for (const std::string& row : TurnRowLines(presenter.GetParameters(f, CDisplay())))
            if (row[0] != '=') out.push_back(row.substr(0, row.find('=')));
        return out;
    };
    CMfgGrooveFeature plain;
    plain.SetGrooveKind(1);
    // With shape 9 and location 3 the expected list below has neither a "Turn Shape" nor a
    // "Feature Location" row, in contrast to the vee groove.
    plain.SetTurnShape(9);
    plain.SetFeatureLocation(3);
    CMfgExternalElement element;
    element.SetTopEndType(1);
    element.SetBottomEndType(3);
    CMfgInternalElement unknownEnds;
    // The bottom end type is left unset here; it is expected to read "UNKNOWN" just like the 9
    // given for the top.
    unknownEnds.SetTopEndType(9);
    CMfgLockSeatFeature seat;
    const std::vector<std::string> common = {"Feature Axis", "Turning Axis", "Bottom Radius", "Top Radius",
                                             "Top Ref Pos", "Bottom Ref Pos"};
    // Puts head between the two axis rows and the radius rows, and tail at the end; begin() + 2
    // skips the axes, which are already in place. For the plain groove this gives Feature Axis,
    // Turning Axis, Top Width, Bottom Width, Height, Bottom Radius and so on.
    auto with = [&](std::vector<std::string> head, std::vector<std::string> tail) {
        std::vector<std::string> all = {"Feature Axis", "Turning Axis"};
        all.insert(all.end(), head.begin(), head.end());
        all.insert(all.end(), common.begin() + 2, common.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    EXPECT_EQ(names(&plain), with({"Top Width", "Bottom Width", "Height"}, {}));
    EXPECT_EQ(names(&seat), common);
    // The names of the end type rows start with a blank, which is part of the text compared.
    EXPECT_EQ(names(&element), with({}, {" Top End Type", " Bottom End Type"}));
    std::vector<std::string> rows = TurnRowLines(presenter.GetParameters(&element, CDisplay()));
    EXPECT_EQ(rows[rows.size() - 2], " Top End Type=BLIND");
    EXPECT_EQ(rows.back(), " Bottom End Type=THROUGH");
    rows = TurnRowLines(presenter.GetParameters(&unknownEnds, CDisplay()));
    EXPECT_EQ(rows[rows.size() - 2], " Top End Type=UNKNOWN");
    EXPECT_EQ(rows.back(), " Bottom End Type=UNKNOWN");

    // Rows already in the display that is passed in must stay in front of the feature's own, so a
    // caller can put a heading there first. A null feature adds nothing to an empty display.
    CDisplay held;
    held.AddString("Module Name", "TQV Module");
    EXPECT_EQ(TurnRowLines(presenter.GetParameters(&seat, held)).front(), "Module Name=TQV Module");
    EXPECT_TRUE(TurnRowLines(presenter.GetParameters(nullptr, CDisplay())).empty());
}

TEST(TurnRows, SegmentRowsOfProfilesAndPaths) {
    CMfgSteppedGrooveFeature stepped;
    CYMTurnFeatureModule::SegmentList path;
    path.Append(TurnSegment(0, 0, 1, 0));
    path.Append(TurnSegment(1, 0, 1, 2));
    // The result is the number of segments taken over. The test stops here if it is not 2, as the
    // cases below read path segment 1.
    ASSERT_EQ(stepped.SetPathProfile(path), 2);
    // Deleting the segments before the rows are read makes the "stepped path" case depend on the
    // feature holding copies of its own.
    for (int i = 0; i < path.GetCount(); ++i) delete path[i];
    CYMTurnFeatureModule::SegmentList profile;
    profile.Append(TurnSegment(5, 6, 7, 8));
    stepped.SetProfile(profile);
    CMfgUniformGrooveCluster cluster;
    CYMTurnFeatureModule::SegmentList clusterPath;
    clusterPath.Append(TurnSegment(0, 0, 3, 0));
    cluster.SetPathProfile(clusterPath);
    delete clusterPath[0];
    CMfgGrooveFeature groove;  // no path rows for a plain groove
    groove.SetProfile(CYMTurnFeatureModule::SegmentList());

    // One call for the presenter: path chooses between the path and the profile method, while
    // index and ordered are passed on as they are. An empty rows list means that the call must
    // leave the empty display empty, as for index 2 in a path of two segments.
    struct Case {
        const char* what;
        CMfgFeature* feature;
        bool path;
        int index;
        int ordered;
        std::vector<std::string> rows;
    } cases[] = {
        // A stepped groove's path segment shows its own start and end, not exchanged.
        {"stepped path", &stepped, true, 1, 0,
         {"Curve Type=Undefined", "Start Pos=X: [1.000000]", "=Y: [0.000000]", "=Z: [0.000000]",
          "End Pos=X: [1.000000]", "=Y: [2.000000]", "=Z: [0.000000]"}},
        {"cluster path", &cluster, true, 0, 0,
         {"Curve Type=Undefined", "Start Pos=X: [0.000000]", "=Y: [0.000000]", "=Z: [0.000000]",
          "End Pos=X: [3.000000]", "=Y: [0.000000]", "=Z: [0.000000]"}},
        {"profile", &stepped, false, 0, 0,
         {"Curve Type=Undefined", "Start Pos=X: [5.000000]", "=Y: [6.000000]", "=Z: [0.000000]",
          "End Pos=X: [7.000000]", "=Y: [8.000000]", "=Z: [0.000000]"}},
        {"index past the end", &stepped, true, 2, 0, {}},
        {"negative index", &stepped, false, -1, 0, {}},
        {"no ordered profile", &stepped, false, 0, 1, {}},
        {"no ordered path", &stepped, true, 0, 1, {}},
        {"groove has no path", &groove, true, 0, 0, {}},
        {"null feature", nullptr, false, 0, 0, {}},
    };
    CYMTurnFeatureModule presenter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CDisplay rows = c.path ? presenter.GetPathProfileParameters(c.feature, CDisplay(), c.index, c.ordered)
                                     : presenter.GetProfileCurveParameters(c.feature, CDisplay(), c.index, c.ordered);
        EXPECT_EQ(TurnRowLines(rows), c.rows);
    }

    // The ordered profile is read when asked for, and a kernel line reads as "Line".
    auto* ordered = new CYMTurnFeatureModule::SegmentList;
    ordered->Append(TurnLineSegment(0, 0, 4, 0));
    groove.SetOrderedProfile(ordered);
    const std::vector<std::string> rows =
        TurnRowLines(presenter.GetProfileCurveParameters(&groove, CDisplay(), 0, 1));
    // Calling front() on an empty vector is undefined, so the test has to stop here when no rows
    // came back.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "Curve Type=Line");
}

// The tree's items under an item as "text|icon" lines, depth first, indented by level.
void TurnTreeLines(CTreeCtrl& tree, HTREEITEM item, int level, std::vector<std::string>& lines) {
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        // The start value of -1 would show up in the line as "|-1" if the call left the image
        // unset. The selected image is fetched because the call returns both, but it is not
        // compared.
        int image = -1, selected = -1;
        tree.GetItemImage(child, image, selected);
        lines.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') + std::string(tree.GetItemText(child)) +
                        "|" + std::to_string(image));
        TurnTreeLines(tree, child, level + 1, lines);
    }
}

// The module takes a plain function as its access to the active part, and such a function can't
// capture the fixture. The session and the part item therefore reach TurnActivePart through these
// globals.
IKIVUPARAInterface* g_turnSession = nullptr;
HTREEITEM g_turnPartItem = nullptr;

// Reports an active part even while the session is null. The association test relies on this: it
// sets no session and still expects its nodes.
bool TurnActivePart(CYMActivePart& part) {
    part.session = g_turnSession;
    part.partItem = g_turnPartItem;
    return true;
}

// Gives each test a fresh host with a part item and, below it, a feature root whose item data is a
// display group. The access to the active part is not installed here, so a test that needs it has
// to call CYMSetActivePartAccess itself.
class TurnNodes : public ::testing::Test {
protected:
    void SetUp() override {
        part = host.Tree().InsertItem("Part 1");
        root = host.Tree().InsertItem("Manufacturing Features", part);
        rootGroup = host.Scene().CreateGroup(0, 0, nullptr, nullptr);
        // Tree items carry their display group as an integer in the item data. The presenter is
        // expected to add a new feature's group to the group found on the parent item, which the
        // tests check with GetMemberAt(0).
        host.Tree().SetItemData(root, reinterpret_cast<DWORD_PTR>(rootGroup));
        g_turnPartItem = part;
    }
    void TearDown() override {
        // The access function and the globals outlive the fixture, while the session is a local of
        // the test body and the items belong to this host. Without the reset the next test would
        // start with pointers to destroyed objects.
        CYMSetActivePartAccess(nullptr);
        g_turnSession = nullptr;
        g_turnPartItem = nullptr;
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        TurnTreeLines(host.Tree(), root, 0, lines);
        return lines;
    }
    // Searches depth first and returns the first exact match, or null. With equal texts the order
    // matters: "Profile Curve" occurs both under the cluster and under its first member groove,
    // and the cluster's own node is found because it comes earlier.
    HTREEITEM Find(HTREEITEM under, const std::string& text) {
        for (HTREEITEM child = host.Tree().GetChildItem(under); child; child = host.Tree().GetNextSiblingItem(child)) {
            if (std::string(host.Tree().GetItemText(child)) == text) return child;
            if (HTREEITEM deeper = Find(child, text)) return deeper;
        }
        return nullptr;
    }
    // Turns the stored address straight into a TestEnt, with no adjustment or type check. That
    // works because the scene creates TestEnt objects and IKIVUEnt is their single base class; an
    // item without data gives null.
    auto* GroupOf(HTREEITEM item) { return reinterpret_cast<kivu::test::TestEnt*>(host.Tree().GetItemData(item)); }
    // The second pointer is one past the fourth component, so the vector holds all four values,
    // alpha included.
    static std::vector<float> Colour(const kivu::test::TestEnt* e) { return {e->m_color, e->m_color + 4}; }
    static std::vector<float> Highlight(const kivu::test::TestEnt* e) { return {e->m_highlight, e->m_highlight + 4}; }

    uitest::UiHost host;
    HTREEITEM part = nullptr;
    HTREEITEM root = nullptr;
    IKIVUEnt* rootGroup = nullptr;
};

const std::vector<float> kTurnRed = {1.0f, 0.0f, 0.0f, 1.0f};
// The colours are compared for exact float equality, so these literals have to match the
// presenter's values digit for digit.
const std::vector<float> kTurnBronze = {0.7921f, 0.6705f, 0.4378f, 1.0f};

TEST_F(TurnNodes, ProfilePathAndMemberNodes) {
    // A uniform groove cluster: a three-segment profile, a two-segment path and two member grooves.
    CMfgUniformGrooveCluster cluster;
    CYMTurnFeatureModule::SegmentList profile;
    for (int i = 0; i < 3; ++i) profile.Append(TurnSegment(i, 0, i + 1, 0));
    cluster.SetProfile(profile);
    CYMTurnFeatureModule::SegmentList path;
    path.Append(TurnSegment(0, 0, 1, 0));
    path.Append(TurnSegment(1, 0, 2, 0));
    cluster.SetPathProfile(path);
    for (int i = 0; i < path.GetCount(); ++i) delete path[i];
    CMfgGrooveFeature first, second;
    // The groove kind decides the node's name: 4 gives "Vee Groove" and 1 gives "Groove" in the
    // tree below.
    first.SetGrooveKind(4);
    second.SetGrooveKind(1);
    CYMTurnFeatureModule::SegmentList memberProfile;
    memberProfile.Append(TurnSegment(0, 0, 0, 1));
    first.SetProfile(memberProfile);
    CMfgPtrList members;
    members.AddTail(&first);
    members.AddTail(&second);
    cluster.SetMemberFeatures(members);
    AQVList<int> faces;
    faces.Append(71);
    cluster.SetOwnFaces(faces);
    // The feature knows its faces by number, so a display face with the same id, 71, has to be in
    // the scene before the node is made; it is then expected among the members of the feature's
    // group.
    host.Scene().CreateFace(71, 0, nullptr, nullptr);

    CYMTurnFeatureModule presenter;
    EXPECT_EQ(presenter.AddFeatureNode(&cluster, root, 12), 1);
    // Numbering and spacing differ by node. Profile segments count from 1 after two blanks, path
    // segments count from 1 after one blank, and member features count from 0. The 12 passed in
    // appears in the feature's own text. Features have icon 2 and curve nodes icon 4.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Uniform Groove Cluster 12|2",
                                                 "  Profile Curve|4",
                                                 "    Profile Segment  1|4",
                                                 "    Profile Segment  2|4",
                                                 "    Profile Segment  3|4",
                                                 "  Path Profile|4",
                                                 "    Profile Segment 1|4",
                                                 "    Profile Segment 2|4",
                                                 "  Vee Groove 0|2",
                                                 "    Profile Curve|4",
                                                 "      Profile Segment  1|4",
                                                 "  Groove 1|2"}));
    HTREEITEM item = host.Tree().GetChildItem(root);
    auto* group = GroupOf(item);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetId(), 9);
    // The links go both ways: the tree item holds the group, and the group holds the feature as
    // its data and the tree item as its second data.
    EXPECT_EQ(group->GetData(), &cluster);
    EXPECT_EQ(group->GetData2(), item);
    EXPECT_EQ(Colour(group), kTurnBronze);
    EXPECT_EQ(Highlight(group), kTurnRed);
    EXPECT_EQ(rootGroup->GetMemberAt(0), group);
    // The feature group holds the member groups and its own faces.
    std::vector<IKIVUEnt*> expected = {GroupOf(Find(item, "Vee Groove 0")), GroupOf(Find(item, "Groove 1")),
                                       host.Scene().FindEntity(71)};
    // Both lists are sorted by address, so the comparison does not depend on the order in which
    // the members were added.
    std::sort(expected.begin(), expected.end());
    std::vector<IKIVUEnt*> held = group->m_members;
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, expected);
    auto* curves = GroupOf(Find(item, "Profile Curve"));
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(curves->GetId(), 11);
    EXPECT_EQ(curves->GetData(), &cluster);
    EXPECT_EQ(Colour(curves), kTurnRed);
    EXPECT_EQ(Highlight(curves), kTurnRed);
    // Everything ends with the auxiliary list emptied.
    EXPECT_TRUE(host.Scene().m_aux.empty());

    // An empty profile makes no "Profile Curve" node; null features make nothing.
    CMfgLockSeatFeature seat;
    EXPECT_EQ(presenter.AddFeatureNode(&seat, root, 13), 1);
    // This name has no blank before the number, unlike those of the grooves and the cluster. There
    // is also no curve node below it, as the seat has no profile.
    EXPECT_EQ(Lines().back(), "Lock Seat13|2");
    EXPECT_EQ(presenter.AddFeatureNode(nullptr, root, 14), 0);
    // The parent item is valid in these calls and just the feature or the segment list is null, so
    // the 0 comes from that argument.
    EXPECT_EQ(presenter.AddTurnProfileNode(nullptr, item, profile, "Profile Curve", 1, 0), 0);
    EXPECT_EQ(presenter.AddOrderedTurnProfileNode(&seat, item, nullptr, "Ordered Profile Curve", 1, 0), 0);
    EXPECT_EQ(presenter.AddOrderedProfileSegmentNodes(&seat, item, nullptr), 0);
    EXPECT_EQ(presenter.AddOrderedPathSegmentNodes(&seat, item, nullptr), 0);
    EXPECT_EQ(presenter.RemoveFeatureDisplay(&seat, root), 0);
}

TEST_F(TurnNodes, OrderedProfileOfAGrooveAndWiresDrawnBySession) {
    kvuPARAInterface session(&host.Scene(), &host);
    g_turnSession = &session;
    // Wires need both steps: the global set above and this function, through which the presenter
    // gets the session. The previous test installs neither and checks the nodes alone.
    CYMSetActivePartAccess(TurnActivePart);
    CMfgGrooveFeature groove;
    groove.SetGrooveKind(2);
    CYMTurnFeatureModule::SegmentList profile;
    profile.Append(TurnLineSegment(0, 0, 5, 0));
    profile.Append(TurnSegment(5, 0, 5, 1));  // no curve: no wire, but still a node
    groove.SetProfile(profile);
    auto* ordered = new CYMTurnFeatureModule::SegmentList;
    ordered->Append(nullptr);  // a gap keeps the numbers of the segments behind it
    ordered->Append(TurnLineSegment(5, 0, 0, 0));
    groove.SetOrderedProfile(ordered);

    CYMTurnFeatureModule presenter;
    ASSERT_EQ(presenter.AddFeatureNode(&groove, root, 3), 1);
    // The ordered list has null at index 0 and a line at index 1. The null gets no node, but the
    // number still comes from the index, so its one node reads "Profile Segment  2".
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Face Groove 3|2", "  Profile Curve|4", "    Profile Segment  1|4",
                                                 "    Profile Segment  2|4", "  Ordered Profile Curve|4",
                                                 "    Profile Segment  2|4"}));
    HTREEITEM item = host.Tree().GetChildItem(root);
    HTREEITEM curveItem = Find(item, "Profile Curve");
    auto* curves = GroupOf(curveItem);
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->m_members.size(), 1u);  // one wire: the second segment has no curve
    // Type 2 is what the test scene gives to the entities made by its body functions, so the wire
    // is shown as a body and not as an edge, which would be type 4.
    EXPECT_EQ(curves->m_members[0]->GetType(), 2);
    auto* firstSegment = GroupOf(host.Tree().GetChildItem(curveItem));
    ASSERT_EQ(firstSegment->m_members.size(), 1u);
    EXPECT_NE(firstSegment->m_members[0], curves->m_members[0]);  // each node draws its own wire
    auto* secondSegment = GroupOf(host.Tree().GetNextSiblingItem(host.Tree().GetChildItem(curveItem)));
    EXPECT_TRUE(secondSegment->m_members.empty());
    // The null entry adds no wire either, which leaves the one drawn from the line.
    EXPECT_EQ(GroupOf(Find(item, "Ordered Profile Curve"))->m_members.size(), 1u);

    // Other kinds than a groove keep their ordered profile out of the tree.
    CMfgExternalElement element;
    auto* elementOrdered = new CYMTurnFeatureModule::SegmentList;
    elementOrdered->Append(TurnSegment(0, 0, 1, 1));
    element.SetOrderedProfile(elementOrdered);
    ASSERT_EQ(presenter.AddFeatureNode(&element, root, 4), 1);
    EXPECT_EQ(Lines().back(), "External Element 4|2");
}

TEST_F(TurnNodes, SteppedGroovesAndFaceProfileAssociation) {
    // Stepped grooves get a parent item of their own beside the feature root, with its own display
    // group, because the new node's group is expected to be added there.
    HTREEITEM steppedItem = host.Tree().InsertItem("Stepped Grooves", part);
    IKIVUEnt* steppedRoot = host.Scene().CreateGroup(0, 0, nullptr, nullptr);
    host.Tree().SetItemData(steppedItem, reinterpret_cast<DWORD_PTR>(steppedRoot));
    CMfgSteppedGrooveFeature stepped;
    CMfgGrooveFeature a, b;
    a.SetGrooveKind(1);
    b.SetGrooveKind(5);
    AQVList<int> faces;
    faces.Append(81);
    b.SetOwnFaces(faces);
    host.Scene().CreateFace(81, 0, nullptr, nullptr);
    CMfgPtrList members;
    members.AddTail(&a);
    members.AddTail(&b);
    stepped.SetMemberFeatures(members);
    CYMTurnFeatureModule presenter;
    EXPECT_EQ(presenter.AddSteppedGrooveNode(&stepped, steppedItem, 2), 1);
    std::vector<std::string> lines;
    TurnTreeLines(host.Tree(), steppedItem, 0, lines);
    // The stepped groove has icon 16, while its members keep the feature icon 2 and are numbered
    // from 0 in list order. Kind 5 gives the name "Radius Groove".
    EXPECT_EQ(lines, (std::vector<std::string>{"Stepped Groove 2|16", "  Groove 0|2", "  Radius Groove 1|2"}));
    HTREEITEM groupItem = host.Tree().GetChildItem(steppedItem);
    auto* group = GroupOf(groupItem);
    EXPECT_EQ(steppedRoot->GetMemberAt(0), group);
    EXPECT_EQ(group->GetId(), 9);
    EXPECT_EQ(Colour(group), kTurnBronze);
    auto* memberGroup = GroupOf(Find(groupItem, "Radius Groove 1"));
    EXPECT_EQ(memberGroup->GetData(), &b);
    // The face belongs to the second groove, so it is held by that member's group; the stepped
    // groove's group holds just the two member groups, as the count below confirms.
    EXPECT_EQ(memberGroup->GetMemberAt(0), host.Scene().FindEntity(81));
    EXPECT_EQ(group->m_members.size(), 2u);

    // The association needs the active part; each entry with a segment gets its face and profile.
    QVProfileSegment segment;
    segment.SetStartPos(kTurnOrigin);
    segment.SetEndPos(kTurnOrigin);
    // The entries cover three situations: 81 has a segment and a display face, 82 has no segment,
    // and 83 has a segment but no face in the scene.
    AQVOrderedMap<int, void*> map;
    map.SetAt(81, &segment);
    map.SetAt(82, nullptr);
    map.SetAt(83, &segment);
    // The access is not installed yet at this point, so the call must return 0 and leave the tree
    // as it was.
    EXPECT_EQ(presenter.AddFaceProfileAssociation(map, root, nullptr), 0);
    EXPECT_EQ(host.Tree().GetChildItem(root), nullptr);
    CYMSetActivePartAccess(TurnActivePart);
    EXPECT_EQ(presenter.AddFaceProfileAssociation(map, root, nullptr), 1);
    // The numbers are positions in the map, not face ids. Entry 1, the null segment of face 82, is
    // skipped without closing the gap, so the names go from 0 to 2. Face 83 still gets its two
    // nodes.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Face-Profile Association|4", "  face 0|4", "  profile 0|4",
                                                 "  face 2|4", "  profile 2|4"}));
    HTREEITEM association = host.Tree().GetChildItem(root);
    // The heading item carries no display group, so code that reads the item data must cope with
    // null there; the face and profile items below it have groups.
    EXPECT_EQ(GroupOf(association), nullptr);
    auto* faceGroup = GroupOf(host.Tree().GetChildItem(association));
    ASSERT_NE(faceGroup, nullptr);
    EXPECT_EQ(faceGroup->GetId(), 12);
    EXPECT_EQ(faceGroup->GetData(), nullptr);
    EXPECT_EQ(faceGroup->GetMemberAt(0), host.Scene().FindEntity(81));
    EXPECT_EQ(Colour(faceGroup), kTurnRed);
    EXPECT_EQ(GroupOf(Find(root, "profile 2"))->GetId(), 12);
    // Adding the association must also leave the root and the part item above it expanded.
    EXPECT_TRUE(CTreeCtrl::ToQItem(root)->isExpanded());
    EXPECT_TRUE(CTreeCtrl::ToQItem(part)->isExpanded());
}

TEST(TurnPresenterWiring, TheRecognitionModuleListsTurnedFeaturesThroughIt) {
    CMfgInternalElement internal;
    CMfgExternalEndProfileFeature endProfile;
    CMfgGrooveFeature groove;
    CMfgSteppedGrooveFeature stepped;
    CMfgUniformGrooveCluster cluster;
    CMfgTurnBlockFeature block;
    CMfgSphericalSeatFeature seat;
    CMfgElementaryFeature elementary;  // type 18 belongs to no family
    CYMModule module;
    // The list type is spelled out because the pointers have different types, from which the
    // compiler could not deduce a common element type.
    for (CMfgFeature* f : std::initializer_list<CMfgFeature*>{&internal, &endProfile, &groove, &stepped, &cluster,
                                                               &block, &seat}) {
        // Names the feature type in a failure message, since the loop runs the same check for
        // several classes.
        SCOPED_TRACE(f->GetType());
        EXPECT_NE(dynamic_cast<CYMTurnFeatureModule*>(module.GetPresenter(f)), nullptr);
    }
    // A feature without a family must give a null presenter, so callers of GetPresenter have to
    // test the result before using it.
    EXPECT_EQ(module.GetPresenter(&elementary), nullptr);
}

}  // namespace
