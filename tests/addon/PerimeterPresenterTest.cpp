// The perimeter and open-profile presenter: rows and the feature's node with its face group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddonUiFixtures.h"
#include "addon/CDisplay.h"
#include "addon/CYMPerimeterFeatureModule.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgPerimeterFeature.h"
#include "interfaces/IKIVUEnt.h"

namespace {

std::vector<std::string> PerimeterRowLines(const CDisplay& display) {
    std::vector<std::string> rows;
    CString name, value;
    for (int i = 0; display.GetRow(i, name, value); ++i) rows.push_back(std::string(name) + "=" + std::string(value));
    return rows;
}

TEST(PerimeterRows, BothKindsShowTheSameFourRows) {
    const double up[3] = {0, 0, 1};
    CMfgPerimeterFeature perimeter;
    perimeter.SetSetUpDirection(up);
    perimeter.SetDepth(12.5);
    perimeter.SetLength(80);
    perimeter.SetMinConcaveRadius(-1.0);
    CMfgOpenProfileFeature open;
    open.SetSetUpDirection(up);
    open.SetDepth(3);
    open.SetLength(4);
    open.SetMinConcaveRadius(0.5);
    CYMPerimeterFeatureModule presenter;
    EXPECT_EQ(PerimeterRowLines(presenter.GetParameters(&perimeter, CDisplay())),
              (std::vector<std::string>{"SetUp Direction=X: [0.000000]", "=Y: [0.000000]", "=Z: [1.000000]",
                                        "Feature Depth=12.500000", "Feature Length=80.000000",
                                        "Minimum Concave Radius=-1.000000"}));
    EXPECT_EQ(PerimeterRowLines(presenter.GetParameters(&open, CDisplay())),
              (std::vector<std::string>{"SetUp Direction=X: [0.000000]", "=Y: [0.000000]", "=Z: [1.000000]",
                                        "Feature Depth=3.000000", "Feature Length=4.000000",
                                        "Minimum Concave Radius=0.500000"}));
    EXPECT_TRUE(PerimeterRowLines(presenter.GetParameters(nullptr, CDisplay())).empty());
}

void PerimeterTreeLines(CTreeCtrl& tree, HTREEITEM item, int level, std::vector<std::string>& lines) {
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        lines.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') + std::string(tree.GetItemText(child)));
        PerimeterTreeLines(tree, child, level + 1, lines);
    }
}

TEST(PerimeterNodes, ItemsFaceGroupAndTheParentGroupLeftAlone) {
    uitest::UiHost host;
    HTREEITEM root = host.Tree().InsertItem("Manufacturing Features");
    IKIVUEnt* rootGroup = host.Scene().CreateGroup(0, 0, nullptr, nullptr);
    host.Tree().SetItemData(root, reinterpret_cast<DWORD_PTR>(rootGroup));
    host.Scene().CreateFace(61, 0, nullptr, nullptr);
    CMfgPerimeterFeature perimeter;
    AQVList<int> faces;
    faces.Append(61);
    faces.Append(62);  // no entity
    perimeter.SetFaceList(faces);
    CMfgOpenProfileFeature open;  // no faces: no face group
    CYMPerimeterFeatureModule presenter;
    EXPECT_EQ(presenter.AddFeatureNode(&perimeter, root, 4), 1);
    EXPECT_EQ(presenter.AddFeatureNode(&open, root, 5), 1);
    std::vector<std::string> lines;
    PerimeterTreeLines(host.Tree(), root, 0, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Perimeter Feature 4", "Open Profile Feature 5", "  OuterProfileSketch"}));
    HTREEITEM item = host.Tree().GetChildItem(root);
    auto* group = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(item));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetId(), 9);
    IKIVUEnt* faceGroup = group->GetMemberAt(0);
    ASSERT_NE(faceGroup, nullptr);
    EXPECT_EQ(faceGroup->GetMemberAt(0), host.Scene().FindEntity(61));
    EXPECT_EQ(faceGroup->GetMemberAt(1), nullptr);
    auto* faceEnt = static_cast<kivu::test::TestEnt*>(faceGroup);
    EXPECT_EQ(std::vector<float>(faceEnt->m_color, faceEnt->m_color + 4), (std::vector<float>{1.0f, 0.5f, 0.5f, 1.0f}));
    auto* openGroup = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(host.Tree().GetNextSiblingItem(item)));
    ASSERT_NE(openGroup, nullptr);
    EXPECT_EQ(openGroup->GetMemberAt(0), nullptr);
    EXPECT_EQ(rootGroup->GetMemberAt(0), nullptr);
    CMfgFeature* other = nullptr;
    EXPECT_EQ(presenter.AddFeatureNode(other, root, 6), 0);
    EXPECT_EQ(presenter.RemoveFeatureDisplay(nullptr, root), 0);
    EXPECT_EQ(presenter.RemoveFeatureDisplay(&perimeter, root), 1);
}

}  // namespace
