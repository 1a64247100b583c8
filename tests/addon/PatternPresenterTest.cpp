// The pattern presenter: rows of linear, rectangular and circular patterns, and the pattern's node
// with the items of its patterned holes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddonUiFixtures.h"
#include "addon/CDisplay.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMPatternFeatureModule.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgPatternFeature.h"
#include "interfaces/IKIVUEnt.h"

namespace {

// GetRow returns false past the last row, which ends the loop, so a display without rows gives an
// empty vector. Rows that continue a vector have an empty name and come out as "=Y: [0.000000]".
std::vector<std::string> PatternRowLines(const CDisplay& display) {
    std::vector<std::string> rows;
    CString name, value;
    for (int i = 0; display.GetRow(i, name, value); ++i) rows.push_back(std::string(name) + "=" + std::string(value));
    return rows;
}

// Keeps the order of the tags, which the node test relies on when it looks up group members by
// index.
AQVList<int> PatternFaces(std::initializer_list<int> tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

TEST(PatternRows, RowsByPatternKind) {
    // Four null entries are enough here: the expected rows need the number of members (4) and
    // nothing from the members themselves.
    CMfgPtrList four;
    for (int i = 0; i < 4; ++i) four.AddTail(nullptr);
    const double x[3] = {1, 0, 0};
    const double z[3] = {0, 0, 1};
    const double axes[2][3] = {{1, 0, 0}, {0, 1, 0}};
    const double pitches[2] = {10, 20};
    const double centre[3] = {1, 2, 3};
    CMfgLinearPatternFeature linear(nullptr, four, AQVList<int>(), 25, x);
    CMfgRectangularPatternFeature rect(nullptr, four, AQVList<int>(), pitches, axes, 2, 2);
    // The angular pitch goes in as radians and is shown in degrees: 1.5707963267948966 is pi/2,
    // hence the row "90.000000".
    CMfgCircularPatternFeature circular(nullptr, four, AQVList<int>(), centre, 7.5, 1.5707963267948966, z);
    // A feature that is no pattern must give no rows, and neither must a null feature.
    CMfgPocketFeature pocket;
    struct Case {
        CMfgFeature* feature;
        std::vector<std::string> rows;
    } cases[] = {
        {&linear,
         {"Feature Type=LINEAR PATTERN", "Number of Features=4", "Pitch=25.000000", "Axis=X: [1.000000]",
          "=Y: [0.000000]", "=Z: [0.000000]"}},
        {&rect,
         {"Feature Type=RECTNGULAR PATTERN", "Number of Features=4", "Pitch 1=10.000000", "Pitch 2=20.000000",
          "No of Rows=2", "No of Columns=2", "Axis 1=X: [1.000000]", "=Y: [0.000000]", "=Z: [0.000000]",
          "Axis 2=X: [0.000000]", "=Y: [1.000000]", "=Z: [0.000000]"}},
        {&circular,
         {"Feature Type=CIRCULAR PATTERN", "Number of Features=4", "Angular Pitch (Deg)=90.000000", "Radius=7.500000",
          "Centre=X: [1.000000]", "=Y: [2.000000]", "=Z: [3.000000]", "Axis=X: [0.000000]", "=Y: [0.000000]",
          "=Z: [1.000000]"}},
        {&pocket, {}},
        {nullptr, {}},
    };
    CYMPatternFeatureModule presenter;
    // Each call starts from a new empty CDisplay, so rows of one case cannot carry over into the
    // next.
    for (const Case& c : cases) EXPECT_EQ(PatternRowLines(presenter.GetParameters(c.feature, CDisplay())), c.rows);
}

// The tree's items under an item as "text|icon" lines, depth first, indented by level.
void PatternTreeLines(CTreeCtrl& tree, HTREEITEM item, int level, std::vector<std::string>& lines) {
    // The starting item itself is not listed. Its children are level 0 without indent, their
    // children level 1 with two spaces, as in "  SimpleHole 3|2".
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        int image = -1, selected = -1;
        tree.GetItemImage(child, image, selected);
        lines.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') + std::string(tree.GetItemText(child)) +
                        "|" + std::to_string(image));
        PatternTreeLines(tree, child, level + 1, lines);
    }
}

// The access callback is a lambda without captures, so it reaches the test's container through
// this global.
CMfgFeatureContainer* g_patternContainer = nullptr;

class PatternNodes : public ::testing::Test {
protected:
    // The root item's data holds its group, the same link the test later reads from the pattern's
    // item. The test also calls this a second time to get a new root.
    void SetUp() override {
        root = host.Tree().InsertItem("Manufacturing Features");
        rootGroup = host.Scene().CreateGroup(0, 0, nullptr, nullptr);
        host.Tree().SetItemData(root, reinterpret_cast<DWORD_PTR>(rootGroup));
    }
    // The access callback is state outside the fixture; left installed, it would give later tests
    // an active part.
    void TearDown() override { CYMSetActivePartAccess(nullptr); }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        PatternTreeLines(host.Tree(), root, 0, lines);
        return lines;
    }
    uitest::UiHost host;
    HTREEITEM root = nullptr;
    IKIVUEnt* rootGroup = nullptr;
};

TEST_F(PatternNodes, PatternItemFacesAndMemberItemsNumberedByPlace) {
    CMfgPtrList members;
    for (int i = 0; i < 2; ++i) {
        auto* other = new CMfgPocketFeature;  // not of the hole module: no item, still counted
        other->SetCategory(1);
        members.AddTail(other);
    }
    // The hole stands third, after two pockets, so its item must read "SimpleHole 3" although it
    // is the only member with an item.
    auto* simple = new CMfgSimpleHole;
    simple->SetCategory(0);
    members.AddTail(simple);
    const double pitches[2] = {10, 20};
    const double axes[2][3] = {{1, 0, 0}, {0, 1, 0}};
    CMfgRectangularPatternFeature pattern(nullptr, members, PatternFaces({41, 42}), pitches, axes, 1, 3);
    // Only face 41 exists in the scene while the pattern names 41 and 42. The group must therefore
    // hold 41 at index 0 and nothing at index 1.
    host.Scene().CreateFace(41, 0, nullptr, nullptr);
    CYMPatternFeatureModule presenter;

    // Without an active part's results only the pattern item is made.
    EXPECT_EQ(presenter.AddFeatureNode(&pattern, root, 12), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Rectangular-Pattern 12|2"}));
    auto* group = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(host.Tree().GetChildItem(root)));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetId(), 9);
    EXPECT_EQ(group->GetData(), &pattern);
    EXPECT_EQ(group->GetMemberAt(0), host.Scene().FindEntity(41));
    EXPECT_EQ(group->GetMemberAt(1), nullptr);
    EXPECT_EQ(rootGroup->GetMemberAt(0), group);
    // The colour is read from the test entity's own field, so the interface pointer is cast down
    // first.
    auto* ent = static_cast<kivu::test::TestEnt*>(group);
    EXPECT_EQ(std::vector<float>(ent->m_color, ent->m_color + 4),
              (std::vector<float>{0.7921f, 0.6705f, 0.4378f, 1.0f}));

    CMfgFeatureContainer container;
    // The container stays empty: having an active part's container is enough for the member items
    // to appear.
    g_patternContainer = &container;
    CYMSetActivePartAccess([](CYMActivePart& part) {
        part.container = g_patternContainer;
        return true;
    });
    host.Tree().DeleteAllItems();
    // Deleting all items made the old root handle invalid, so a new root and group are needed. The
    // scene is kept, and face 41 with it.
    SetUp();
    EXPECT_EQ(presenter.AddFeatureNode(&pattern, root, 12), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Rectangular-Pattern 12|2", "  SimpleHole 3|2"}));
    EXPECT_EQ(presenter.AddFeatureNode(nullptr, root, 1), 0);
    EXPECT_EQ(presenter.AddPatternMembers(nullptr, root, 1), 0);
}

}  // namespace
