// The sweep presenter: the path summary rows, the numbered items under one "Sweep Features" item,
// and where the start profile file goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AddonUiFixtures.h"
#include "MilFixtures.h"
#include "addon/CDisplay.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMSweepFeatureModule.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgSweepFeature.h"
#include "interfaces/IKIVUEnt.h"

namespace {

std::vector<std::string> SweepRowLines(const CDisplay& display) {
    std::vector<std::string> rows;
    CString name, value;
    for (int i = 0; display.GetRow(i, name, value); ++i) rows.push_back(std::string(name) + "=" + std::string(value));
    return rows;
}

TEST(SweepRows, PathSummaryThenAnEmptyRow) {
    CMfgSweepFeature sweep;
    const double start[3] = {1, 2, 3};
    const double end[3] = {4, 5, 6.5};
    sweep.SetStartPosition(start);
    sweep.SetEndPosition(end);
    AQVList<QVProfileSegment*> segments;
    segments.Append(new QVProfileSegment());
    segments.Append(new QVProfileSegment());
    sweep.SetPathSegments(segments);
    CYMSweepFeatureModule presenter;
    EXPECT_EQ(SweepRowLines(presenter.GetParameters(&sweep, CDisplay())),
              (std::vector<std::string>{"Feature ID=1", "No. of Path Segments=2",
                                        "Start Position=1.000000 2.000000 3.000000",
                                        "End Position=4.000000 5.000000 6.500000", "="}));
    EXPECT_TRUE(SweepRowLines(presenter.GetParameters(nullptr, CDisplay())).empty());
}

void SweepTreeLines(CTreeCtrl& tree, HTREEITEM item, int level, std::vector<std::string>& lines) {
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        lines.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') + std::string(tree.GetItemText(child)));
        SweepTreeLines(tree, child, level + 1, lines);
    }
}

HTREEITEM g_sweepPartItem = nullptr;

TEST(SweepNodes, NumberedUnderOneHeadingAndNoFileWithoutStartProfile) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivu-sweep-presenter-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    setenv("TMPDIR", folder.string().c_str(), 1);
    EXPECT_EQ(CYMSweepFeatureModule::GetStartProfilePath(), (folder / "StartProfile").string());

    uitest::UiHost host;
    HTREEITEM part = host.Tree().InsertItem("Part 1");
    g_sweepPartItem = part;
    CYMSweepFeatureModule presenter;
    CMfgSweepFeature first, second;
    AQVList<QVProfileSegment*> segments;
    segments.Append(new QVProfileSegment());  // no curve: no wire
    first.SetPathSegments(segments);
    // Without an active part nothing is listed, but the sweep is counted.
    const int before = CYMSweepFeatureModule::GetListedCount();
    EXPECT_EQ(presenter.AddFeatureNode(&first, nullptr, 7), 0);
    EXPECT_EQ(CYMSweepFeatureModule::GetListedCount(), before + 1);
    CYMSetActivePartAccess([](CYMActivePart& p) {
        p.partItem = g_sweepPartItem;
        return true;
    });
    EXPECT_EQ(presenter.AddFeatureNode(&first, nullptr, 7), 1);
    EXPECT_EQ(presenter.AddFeatureNode(&second, nullptr, 7), 1);
    CYMSetActivePartAccess(nullptr);
    std::vector<std::string> lines;
    SweepTreeLines(host.Tree(), part, 0, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Sweep Features", "  Sweep Feature" + std::to_string(before + 2),
                                               "  Sweep Feature" + std::to_string(before + 3)}));
    HTREEITEM heading = host.Tree().GetChildItem(part);
    auto* rootGroup = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(heading));
    ASSERT_NE(rootGroup, nullptr);
    auto* sweepGroup = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(host.Tree().GetChildItem(heading)));
    EXPECT_EQ(rootGroup->GetMemberAt(0), sweepGroup);
    EXPECT_EQ(sweepGroup->GetMemberAt(0), nullptr);
    EXPECT_EQ(host.Scene().m_aux.back(), rootGroup);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("StartProfile", 0), std::string::npos) << entry.path();

    // A start profile is saved as "StartProfile" in the temporary folder.
    uitest::TestFaces();  // starts the kernel session
    const miltest::Prism block = miltest::MakeBlockPrism();
    CMfgSweepFeature profiled;
    const int sheet = block.body;
    profiled.SetStartProfile(&sheet);
    CYMSetActivePartAccess([](CYMActivePart& p) {
        p.partItem = g_sweepPartItem;
        return true;
    });
    EXPECT_EQ(presenter.AddFeatureNode(&profiled, nullptr, 1), 1);
    CYMSetActivePartAccess(nullptr);
    int saved_files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("StartProfile", 0) == 0) ++saved_files;
    EXPECT_EQ(saved_files, 1);
    const int none = 0;
    profiled.SetStartProfile(&none);  // the body belongs to the session, not to the feature

    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::filesystem::remove_all(folder);
}

}  // namespace
