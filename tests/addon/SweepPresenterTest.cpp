// The sweep presenter: the path summary rows, the numbered items under one "Sweep Features" item,
// and the start profile file, written only when asked and only in the user's home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AddonUiFixtures.h"
#include "MilFixtures.h"
#include "MIL/para/MDL/kvuPARAInterface.h"
#include "addon/CDisplay.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMSweepFeatureModule.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgSweepFeature.h"
#include "interfaces/IKIVUEnt.h"
#include "pk/api/pk.h"

namespace {

// Reads rows until GetRow refuses an index, so an empty display gives an empty vector. A row with
// neither name nor value becomes "=", which is how the tests see the blank closing row.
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
    // The two segments carry no curve. They still count, giving "No. of Path Segments=2".
    AQVList<QVProfileSegment*> segments;
    segments.Append(new QVProfileSegment());
    segments.Append(new QVProfileSegment());
    sweep.SetPathSegments(segments);
    CYMSweepFeatureModule presenter;
    // The sweep was never listed in a tree, and its row still reads "Feature ID=1". Coordinates
    // are printed with six decimals, so 6.5 becomes "6.500000".
    EXPECT_EQ(SweepRowLines(presenter.GetParameters(&sweep, CDisplay())),
              (std::vector<std::string>{"Feature ID=1", "No. of Path Segments=2",
                                        "Start Position=1.000000 2.000000 3.000000",
                                        "End Position=4.000000 5.000000 6.500000", "="}));
    // With no feature there are no rows at all, not even the blank closing one.
    EXPECT_TRUE(SweepRowLines(presenter.GetParameters(nullptr, CDisplay())).empty());
}

// Walks depth first, each parent before its children. The starting item itself is not listed; its
// direct children are level 0 without indent, and each deeper level adds two spaces.
void SweepTreeLines(CTreeCtrl& tree, HTREEITEM item, int level, std::vector<std::string>& lines) {
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        lines.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') + std::string(tree.GetItemText(child)));
        SweepTreeLines(tree, child, level + 1, lines);
    }
}

// Kept at file scope because the active part callbacks capture nothing and still have to hand this
// item over. Both tree tests set it before installing their callback.
HTREEITEM g_sweepPartItem = nullptr;

TEST(SweepNodes, NumberedUnderOneHeadingAndNoFileWithoutStartProfile) {
    const std::filesystem::path folder = std::filesystem::path(kivu::test::ProcessTempDir()) / "kivu-sweep-presenter-test";
    // Leftovers of an earlier run have to go first, because the test later counts the files in
    // this folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const char* previous = std::getenv("HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    // Afterwards the pointer is only compared with null.
    const std::string saved = previous ? previous : "";
    setenv("HOME", folder.string().c_str(), 1);
    EXPECT_EQ(CYMSweepFeatureModule::GetStartProfilePath(), (folder / "StartProfile").string());

    uitest::UiHost host;
    HTREEITEM part = host.Tree().InsertItem("Part 1");
    g_sweepPartItem = part;
    CYMSweepFeatureModule presenter;
    CMfgSweepFeature first, second;
    AQVList<QVProfileSegment*> segments;
    segments.Append(new QVProfileSegment());  // no curve: no wire
    first.SetPathSegments(segments);
    // Without an active part nothing is listed nor counted.
    EXPECT_EQ(presenter.AddFeatureNode(&first, nullptr, 7), 0);
    EXPECT_EQ(presenter.GetListedCount(), 0);
    // Gives the presenter a part item to list under. It is in place only for the two calls that
    // follow and is then taken away.
    CYMSetActivePartAccess([](CYMActivePart& p) {
        p.partItem = g_sweepPartItem;
        return true;
    });
    // The refused call above used up no number: the first sweep listed still becomes 1 and the
    // second 2.
    EXPECT_EQ(presenter.AddFeatureNode(&first, nullptr, 7), 1);
    EXPECT_EQ(presenter.AddFeatureNode(&second, nullptr, 7), 1);
    CYMSetActivePartAccess(nullptr);
    std::vector<std::string> lines;
    SweepTreeLines(host.Tree(), part, 0, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Sweep Features", "  Sweep Feature1", "  Sweep Feature2"}));
    // Each sweep's "Feature ID" row carries its own number.
    EXPECT_EQ(SweepRowLines(presenter.GetParameters(&first, CDisplay())).front(), "Feature ID=1");
    EXPECT_EQ(SweepRowLines(presenter.GetParameters(&second, CDisplay())).front(), "Feature ID=2");
    HTREEITEM heading = host.Tree().GetChildItem(part);
    // Tree items keep their scene entity as a plain integer in the item data, so it has to be cast
    // back to a pointer.
    auto* rootGroup = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(heading));
    ASSERT_NE(rootGroup, nullptr);
    auto* sweepGroup = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(host.Tree().GetChildItem(heading)));
    // The heading's group holds the group of the first sweep. That one is empty, since the sweep's
    // only segment has no curve to draw.
    EXPECT_EQ(rootGroup->GetMemberAt(0), sweepGroup);
    EXPECT_EQ(sweepGroup->GetMemberAt(0), nullptr);
    EXPECT_EQ(host.Scene().m_aux.back(), rootGroup);
    // Searching backwards from position 0 can match only at the start of the name, so npos means
    // that the name does not begin with "StartProfile".
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("StartProfile", 0), std::string::npos) << entry.path();

    // Listing a sweep with a start profile writes no file; asking saves it as "StartProfile" in
    // the home folder.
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
    // Counts by the beginning of the name, so a file saved with an extension is found too.
    auto savedFiles = [&folder] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("StartProfile", 0) == 0) ++count;
        return count;
    };
    EXPECT_EQ(savedFiles(), 0);
    EXPECT_EQ(CYMSweepFeatureModule::SaveStartProfile(&first), 0);  // no start profile
    EXPECT_EQ(savedFiles(), 0);
    EXPECT_EQ(CYMSweepFeatureModule::SaveStartProfile(&profiled), 1);
    EXPECT_EQ(savedFiles(), 1);
    // Without a home folder nothing is written anywhere.
    unsetenv("HOME");
    EXPECT_EQ(CYMSweepFeatureModule::GetStartProfilePath(), "");
    // The same feature was saved a moment ago, so the 0 comes from the absent home folder and not
    // from the profile.
    EXPECT_EQ(CYMSweepFeatureModule::SaveStartProfile(&profiled), 0);
    const int none = 0;
    profiled.SetStartProfile(&none);  // the body belongs to the session, not to the feature

    // A variable that was not set before is removed again instead of being left as an empty
    // string, which getenv would report as set.
    if (previous)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    std::filesystem::remove_all(folder);
}

// Lets the captureless callback reach a session that is local to the test. It is reset to null
// before that session goes out of scope.
IKIVUPARAInterface* g_sweepSession = nullptr;

// A path segment over a kernel line from the origin along +x.
QVProfileSegment* SweepLineSegment(double length) {
    // The kernel has to be running before the first PK call below.
    miltest::StartKernel();
    PK_LINE_sf_t sf;
    // The line passes through the origin with the unit axis (1, 0, 0), so both ends lie on it: a
    // length of 5 gives a segment from (0, 0, 0) to (5, 0, 0).
    sf.basis_set.location.coord[0] = sf.basis_set.location.coord[1] = sf.basis_set.location.coord[2] = 0;
    sf.basis_set.axis.coord[0] = 1;
    sf.basis_set.axis.coord[1] = sf.basis_set.axis.coord[2] = 0;
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    const double s[3] = {0, 0, 0}, e[3] = {length, 0, 0};
    auto* segment = new QVProfileSegment(line, s, e, 0);
    // The line is deleted once the segment has been built from it, so drawing the segment later
    // can rely only on what its constructor took over.
    PK_ENTITY_delete(1, &line);
    return segment;
}

TEST(SweepNodes, ProfilesAndPathDrawnBySessionAndHeadingMadeAgainAfterAReset) {
    const std::filesystem::path folder = std::filesystem::path(kivu::test::ProcessTempDir()) / "kivu-sweep-session-test";
    std::filesystem::create_directories(folder);
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    // Temporary files are sent to a folder of the test's own, where the later check can tell
    // whether listing the sweep wrote a start profile.
    setenv("TMPDIR", folder.string().c_str(), 1);

    uitest::UiHost host;
    miltest::StartKernel();
    // Declared after the host because it is given pointers to the host and its scene. Locals are
    // destroyed in reverse order, so the session goes first.
    kvuPARAInterface session(&host.Scene(), &host);
    g_sweepSession = &session;
    g_sweepPartItem = host.Tree().InsertItem("Part 1");
    CYMSetActivePartAccess([](CYMActivePart& p) {
        p.partItem = g_sweepPartItem;
        p.session = g_sweepSession;
        return true;
    });
    const miltest::Prism start = miltest::MakeBlockPrism();
    const miltest::Prism end = miltest::MakeLBlock();
    CMfgSweepFeature sweep;
    sweep.SetStartProfile(&start.body);  // the feature owns both bodies from here
    sweep.SetEndProfile(&end.body);
    AQVList<QVProfileSegment*> path;
    path.Append(SweepLineSegment(5));
    path.Append(new QVProfileSegment());  // no curve: no wire
    sweep.SetPathSegments(path);
    CYMSweepFeatureModule presenter;
    ASSERT_EQ(presenter.AddFeatureNode(&sweep, nullptr, 1), 1);
    const int number = presenter.GetListedCount();
    EXPECT_EQ(number, 1);
    HTREEITEM heading = host.Tree().GetChildItem(g_sweepPartItem);
    HTREEITEM item = host.Tree().GetChildItem(heading);
    auto* group = reinterpret_cast<kivu::test::TestEnt*>(host.Tree().GetItemData(item));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetId(), 9);
    // The group carries a zero-based index in its data pointer: sweep number 1 is stored as 0.
    EXPECT_EQ(group->GetData(), reinterpret_cast<void*>(static_cast<std::intptr_t>(number - 1)));
    // Start body, end body and one wire. The segment without a curve adds no member.
    ASSERT_EQ(group->m_members.size(), 3u);
    const std::vector<float> lightGreen = {0.5f, 1.0f, 0.5f, 1.0f}, blue = {0, 0, 1, 1}, red = {1, 0, 0, 1};
    // The two bodies are looked up in the scene by their kernel tags, which also checks their
    // order in the group. The wire is taken from the group itself, so for it only the colours are
    // tested.
    struct Case {
        IKIVUEnt* entity;
        std::vector<float> colour, highlight;
    } cases[] = {
        {host.Scene().FindEntity(start.body), lightGreen, blue},
        {host.Scene().FindEntity(end.body), lightGreen, blue},
        {group->m_members[2], blue, red},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(cases[i].entity, nullptr);
        EXPECT_EQ(group->m_members[i], cases[i].entity);
        auto* e = static_cast<kivu::test::TestEnt*>(cases[i].entity);
        // The raw arrays of four floats are copied into vectors so that they compare element by
        // element.
        EXPECT_EQ(std::vector<float>(e->m_color, e->m_color + 4), cases[i].colour);
        EXPECT_EQ(std::vector<float>(e->m_highlight, e->m_highlight + 4), cases[i].highlight);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "StartProfile") || std::filesystem::exists(folder / "StartProfile.x_t"));

    // The results are cleared with the tree: the next sweep makes the heading anew and counts from 1.
    host.Tree().DeleteAllItems();
    // The old item handle went away with the tree. The callback reads this variable at the time of
    // the call, so it must hold the new item before the next sweep is added.
    g_sweepPartItem = host.Tree().InsertItem("Part 1");
    CMfgSweepFeature next;
    ASSERT_EQ(presenter.AddFeatureNode(&next, nullptr, 1), 1);
    std::vector<std::string> lines;
    SweepTreeLines(host.Tree(), g_sweepPartItem, 0, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Sweep Features", "  Sweep Feature1"}));
    EXPECT_EQ(SweepRowLines(presenter.GetParameters(&next, CDisplay())).front(), "Feature ID=1");
    // The callback hands out pointers to locals of this test, so it is removed before they are
    // destroyed.
    CYMSetActivePartAccess(nullptr);
    g_sweepSession = nullptr;

    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::filesystem::remove_all(folder);
}

}  // namespace
