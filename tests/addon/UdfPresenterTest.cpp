// The user-defined feature presenter: its rows, and the feature's node with its face-to-face
// mapping and face groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddonUiFixtures.h"
#include "addon/CDisplay.h"
#include "addon/CYMUdfFeatureModule.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgUserFeature.h"
#include "interfaces/IKIVUEnt.h"

namespace {

std::vector<std::string> UdfRowLines(const CDisplay& display) {
    std::vector<std::string> rows;
    CString name, value;
    for (int i = 0; display.GetRow(i, name, value); ++i) rows.push_back(std::string(name) + "=" + std::string(value));
    return rows;
}

AQVList<int> UdfFaces(std::initializer_list<int> tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

TEST(UdfRows, TemplateFaceCountAndFlags) {
    struct Case {
        const char* name;
        int seed;
        int same;
        std::vector<std::string> rows;
    } cases[] = {
        {"Slot7", 1, 0, {"Template Name=Slot7", "Feat Faces=2", "Seed Feat=YES", "Same Sized Feat=NO"}},
        {nullptr, 2, 1, {"Feat Faces=2", "Seed Feat=NO", "Same Sized Feat=YES"}},
    };
    CYMUdfFeatureModule presenter;
    for (const Case& c : cases) {
        CMfgUserFeature feature(c.name);
        feature.SetFeatureFaces(UdfFaces({5, 6}));
        feature.SetSeedFlag(c.seed);
        feature.SetSameSizeFlag(c.same);
        EXPECT_EQ(UdfRowLines(presenter.GetParameters(&feature, CDisplay())), c.rows);
    }
    EXPECT_TRUE(UdfRowLines(presenter.GetParameters(nullptr, CDisplay())).empty());
}

void UdfTreeLines(CTreeCtrl& tree, HTREEITEM item, int level, std::vector<std::string>& lines) {
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        int image = -1, selected = -1;
        tree.GetItemImage(child, image, selected);
        lines.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') + std::string(tree.GetItemText(child)) +
                        "|" + std::to_string(image));
        UdfTreeLines(tree, child, level + 1, lines);
    }
}

class UdfNodes : public ::testing::Test {
protected:
    void SetUp() override {
        root = host.Tree().InsertItem("Manufacturing Features");
        rootGroup = host.Scene().CreateGroup(0, 0, nullptr, nullptr);
        host.Tree().SetItemData(root, reinterpret_cast<DWORD_PTR>(rootGroup));
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        UdfTreeLines(host.Tree(), root, 0, lines);
        return lines;
    }
    uitest::UiHost host;
    HTREEITEM root = nullptr;
    IKIVUEnt* rootGroup = nullptr;
};

TEST_F(UdfNodes, MappingPairsAndFaceGroupsOfNonEmptyLists) {
    CMfgUserFeature feature("Step");
    feature.SetFeatureFaces(UdfFaces({51, 52}));
    feature.SetBaseFaces(UdfFaces({52}));
    feature.SetBottomAndContourFaces(AQVList<int>(), UdfFaces({51}));
    AQVOrderedMap<int, int> map;
    map.SetAt(51, 900);  // only the key has an entity
    map.SetAt(800, 801);  // neither has one
    feature.SetFaceCorrespondence(map);
    host.Scene().CreateFace(51, 0, nullptr, nullptr);
    host.Scene().CreateFace(52, 0, nullptr, nullptr);
    CYMUdfFeatureModule presenter;
    EXPECT_EQ(presenter.AddFeatureNode(&feature, root, 3), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"User-Feature-Step-3|2", "  Face-Face Mapping|9", "    Face-Face|9",
                                                 "  Face-Groups|0", "    Feature Faces|9", "    Base Faces|9",
                                                 "    Contour Faces|9"}));
    HTREEITEM item = host.Tree().GetChildItem(root);
    auto* group = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(item));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetId(), 9);
    EXPECT_EQ(rootGroup->GetMemberAt(0), group);
    // The feature group holds the two faces and none of the subtrees' groups.
    EXPECT_NE(group->GetMemberAt(1), nullptr);
    EXPECT_EQ(group->GetMemberAt(2), nullptr);
    HTREEITEM pairItem = host.Tree().GetChildItem(host.Tree().GetChildItem(item));
    auto* pair = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(pairItem));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->GetMemberAt(0), host.Scene().FindEntity(51));
    EXPECT_EQ(pair->GetMemberAt(1), nullptr);

    CMfgUserFeature bare("Bare");
    host.Tree().DeleteAllItems();
    SetUp();
    EXPECT_EQ(presenter.AddFeatureNode(&bare, root, 4), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"User-Feature-Bare-4|2", "  Face-Groups|0"}));
    EXPECT_EQ(presenter.AddFeatureNode(nullptr, root, 5), 0);
}

}  // namespace
