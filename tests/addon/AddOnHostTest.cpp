// The add-on loaded and driven through the host interfaces.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestHost.h"

namespace kivu::test {
namespace {

namespace fs = std::filesystem;

// The path comes back by value. Callers pass its c_str() straight into OpenFile, which works
// because the temporary lives until that whole expression ends; a pointer kept for a later
// statement would dangle.
std::string PartFile(const char* name) {
    return (fs::path(KIVU_SOURCE_DIR) / "tests" / "data" / "pk" / name).string();
}

// Matches a whole message only. Texts that end in a count, such as the closing message of a run,
// have to be looked up by StartsWithMessage or NumberAfter instead.
bool HasMessage(const TestHost& host, const std::string& text) {
    return std::find(host.m_messages.begin(), host.m_messages.end(), text) != host.m_messages.end();
}

bool StartsWithMessage(const TestHost& host, const std::string& prefix) {
    return std::any_of(host.m_messages.begin(), host.m_messages.end(),
                       [&prefix](const std::string& m) { return m.rfind(prefix, 0) == 0; });
}

// Leading blanks count as part of the line, so the depth in the tree is tested along with the
// text: "Unanalysed Faces" indented by six blanks is not counted when four are asked for.
int CountLines(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

// GoogleTest builds a new fixture for every test, so each one starts with a freshly loaded add-on,
// no open document and an empty message list of its own host.
class AddOnHost : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here keeps the test body from running, but TearDown still runs, so
        // Unload is also called after a Load that failed.
        ASSERT_TRUE(host.Load()) << host.m_loadError;
        // Boxes raised while loading are dropped here, so that a test expecting no boxes, or a
        // certain one, sees only what it caused itself.
        TakeMessageBoxes();
    }
    void TearDown() override {
        // The modal answer is set through a free function and is no part of the host. Without this
        // reset the answer of one test would still be in force in the next one of the same
        // process.
        SetModalAnswer(nullptr);
        host.Unload();
    }
    TestHost host;
};

TEST_F(AddOnHost, LoadsWithTitleFilterAndMenusMergedOnce) {
    EXPECT_EQ(host.m_addOn->GetAddOnTitle(), "Corvane (Parasolid)");
    // An empty title is refused, and the title read afterwards must still be the old one.
    EXPECT_FALSE(host.m_addOn->SetTitle(CString()));
    EXPECT_EQ(host.m_addOn->GetAddOnTitle(), "Corvane (Parasolid)");
    CString filter;
    EXPECT_EQ(host.m_addOn->GetFileFilter(filter), "ParaSolid Files (*.x_t, *.x_b)|*.x_t; *.x_b|All Files (*.*)|*.*||");
    EXPECT_EQ(host.m_mainMenuMerges, 1);
    ASSERT_EQ(GetMenuItemCount(host.m_mainMenu), 1);
    CString text;
    CMenu::FromHandle(host.m_mainMenu)->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, "&Help");
    HMENU help = GetSubMenu(host.m_mainMenu, 0);
    EXPECT_EQ(GetMenuItemID(help, 0), 14618u);
    EXPECT_EQ(GetMenuItemID(help, 2), 14640u);

    CMenu child;
    ASSERT_TRUE(child.Attach(host.m_addOn->GetChildMenu()));
    ASSERT_EQ(child.GetMenuItemCount(), 3);
    child.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, "&Recognize Features");
    // Two popups down from the child menu's first entry. GetSubMenu gives null for an entry that
    // has no popup, so the assertion has to stand before milling is used.
    CMenu* milling = child.GetSubMenu(0)->GetSubMenu(0);
    ASSERT_NE(milling, nullptr);
    EXPECT_EQ(milling->GetMenuItemID(0), 14637u);
    milling->GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ(text, "Automatic &Selective");

    CToolBar bar;
    EXPECT_TRUE(host.m_addOn->LoadToolBar(&bar));
    EXPECT_EQ(bar.GetCount(), 12);
    // In a CToolBar the id 0 is that of a separator, so the 12 counted above are not all buttons.
    EXPECT_EQ(bar.GetItemID(2), 0u);
    EXPECT_EQ(bar.GetToolBarCtrl().GetExtendedStyle(), TBSTYLE_EX_DRAWDDARROWS);
}

TEST_F(AddOnHost, OpensAPartIntoModelAndPartItems) {
    IKIVUDoc* doc = host.OpenFile(PartFile("block_holes.x_t").c_str());
    // The operands after << are evaluated only when the assertion fails. On success
    // TakeMessageBoxes is not called here, and the check at the end of the test still sees every
    // box the opening raised.
    ASSERT_NE(doc, nullptr) << (TakeMessageBoxes().empty() ? "" : "message box");
    const std::vector<std::string> lines = host.TreeLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Model [block_holes.x_t]");
    // Only the start of the line is compared, which leaves the number after "Part" open.
    EXPECT_EQ(lines[1].rfind("  Part ", 0), 0u) << lines[1];
    EXPECT_GT(host.Active()->m_scene->CountOfKind(3), 0);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(AddOnHost, BadFilesGiveTheirMessageAndLeaveTheApplicationUsable) {
    // The folder lies inside the one that belongs to this process, so a test program running
    // alongside cannot overwrite or remove these files while they are being read.
    const fs::path dir = fs::path(kivu::test::ProcessTempDir()) / "kivu_addon_bad_files";
    fs::create_directories(dir);
    std::string good;
    {
        std::ifstream in(PartFile("block_holes.x_t"));
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The ofstream is a temporary that ends with its own statement, so the text is flushed and the
    // file closed before the path is returned and the host opens it.
    auto write = [&dir](const char* name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    };
    // Two refusals are told apart. A name ending in .x_t gets as far as reading and fails there,
    // and so does .X_T, so capitals in the extension make no difference; .igs, .STL and a name
    // without extension are turned away as an unknown format. The truncated file keeps the first
    // third of a good part, for example 3000 of 9000 characters.
    struct Case {
        std::string path;
        const char* box;
    } cases[] = {
        {(dir / "missing.x_t").string(), "YM Error!\nCallback ReadDocument failed\nPlease check the interface implementation"},
        {write("truncated.x_t", good.substr(0, good.size() / 3)),
         "YM Error!\nCallback ReadDocument failed\nPlease check the interface implementation"},
        {write("garbage.X_T", "not a part file at all\n"),
         "YM Error!\nCallback ReadDocument failed\nPlease check the interface implementation"},
        {write("part.igs", "IGES"), "Unknown File Format!"},
        {write("part.STL", "solid x\nendsolid x\n"), "Unknown File Format!"},
        {write("noextension", "x"), "Unknown File Format!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host.OpenFile(c.path.c_str()), nullptr) << c.path;
        const std::vector<std::string> boxes = TakeMessageBoxes();
        // Other boxes may appear beside the expected one; only its absence is an error.
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), c.box), boxes.end()) << c.path;
        EXPECT_EQ(host.Active(), nullptr) << c.path;
    }
    // Opening a good part after six failures shows that none of them left the add-on in a state
    // that blocks the next document.
    EXPECT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    fs::remove_all(dir);
}

// The number at the end of the last message that starts with the prefix; -1 when none does.
int NumberAfter(const TestHost& host, const std::string& prefix) {
    // Searching from the back makes the latest run count when several have reported. atoi yields 0
    // if no digits follow the prefix, so only -1 tells that the message is missing.
    for (auto it = host.m_messages.rbegin(); it != host.m_messages.rend(); ++it)
        if (it->rfind(prefix, 0) == 0)
            return std::atoi(it->c_str() + prefix.size());
    return -1;
}

TEST_F(AddOnHost, AutomaticAllFillsTheTreeAndRefusesARerunUntilReset) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    ASSERT_TRUE(host.SendCommand(14637));
    EXPECT_TRUE(HasMessage(host, "Recognizing CMfg Features"));
    // This text has a blank after "Over.", unlike the closing message of command 14639, so the two
    // prefixes cannot be exchanged. The blank at the end lets the number start right behind the
    // prefix.
    const char* over = "Feature Recognition Over. Number of features recognized ";
    const int found = NumberAfter(host, over);
    ASSERT_GE(found, 0);
    std::vector<std::string> lines = host.TreeLines();
    if (found > 0) {
        // Part item, "Manufacturing Features", one node per feature, then "Unanalysed Faces" with
        // one node per connected set of its faces.
        EXPECT_EQ(CountLines(lines, "    Manufacturing Features"), 1);
        EXPECT_EQ(CountLines(lines, "      Unanalysed Faces"), 1);
        const int regions = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("        Region ", 0) == 0;
        }));
        EXPECT_GE(regions, 1);
        // The sum leaves no room for any other line. With 3 features and 2 regions it is 2 (model
        // and part) + 1 (heading) + 3 + 1 (unanalysed heading) + 2 = 9.
        EXPECT_EQ(static_cast<int>(lines.size()), 2 + 1 + found + 1 + regions);
    } else {
        // Without features the unanalysed faces are a root item of their own.
        EXPECT_EQ(lines, (std::vector<std::string>{"Model [block_holes.x_t]", "  Part 2", "Unanalysed Faces"}));
    }
    // Every face of the body is unanalysed when nothing was found; they take the unanalysed colour.
    int brown = 0;
    // Two of the colour components are compared, and exactly, so a change of the unanalysed colour
    // in the add-on has to be repeated here.
    for (const auto& e : host.Active()->m_scene->m_entities)
        if (e->GetType() == 3 && e->m_color[0] == 0.36f && e->m_color[1] == 0.25f)
            ++brown;
    // With features found, the number of unanalysed faces is not known in advance, so the count is
    // checked only for an empty result.
    if (found == 0) {
        EXPECT_EQ(brown, host.Active()->m_scene->CountOfKind(3));
    }
    EXPECT_TRUE(TakeMessageBoxes().empty());
    // The cancel dialog was closed.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->windowTitle() == "Abort Dialog");

    // The list is emptied before the second run, so the message looked for below can only come
    // from that run. SendCommand still answers true: a run refused as already done counts as a
    // handled command.
    host.m_messages.clear();
    EXPECT_TRUE(host.SendCommand(14637));
    EXPECT_TRUE(HasMessage(host, "Recognition already done....Press reset to redo"));

    // Reset rebuilds the model tree without results; every run is allowed again.
    EXPECT_TRUE(host.SendCommand(14628));
    lines = host.TreeLines();
    EXPECT_EQ(lines, (std::vector<std::string>{"Model [block_holes.x_t]", "  Part 2"}));
    host.m_messages.clear();
    // A different command from the first run must report the same number after the reset. Since
    // found is at least 0 here, the -1 of a missing message would fail the comparison too.
    EXPECT_TRUE(host.SendCommand(14621));
    EXPECT_EQ(NumberAfter(host, over), found);
}

// Clears every box of the milling selection dialog, ticks the given ones and presses OK.
std::function<INT_PTR(CDialog*)> UntickAllThen(std::vector<int> boxes) {
    // The boxes are captured by copy because the returned function is called later, when the
    // dialog opens, and by then the parameter is gone.
    return [boxes](CDialog* dialog) {
        for (int id : {1089, 1090, 1091, 1116, 1330, 1199, 1209, 1210, 1309, 1310, 1311, 1349})
            dialog->CheckDlgButton(id, 0);
        for (int id : boxes)
            dialog->CheckDlgButton(id, 1);
        // OnCommand takes the dialog through its own OK handling; the value returned afterwards is
        // only the answer given to whoever opened it.
        dialog->OnCommand(IDOK, BN_CLICKED);
        return static_cast<INT_PTR>(IDOK);
    };
}

TEST_F(AddOnHost, SelectiveRunsRefuseAndNeverListAFeatureTwice) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    // With no answer function set, the dialog counts as cancelled, which the message below
    // confirms.
    SetModalAnswer(nullptr);
    EXPECT_TRUE(host.SendCommand(14639));
    EXPECT_TRUE(HasMessage(host, "Automatic Feature Recognition Cancelled"));

    SetModalAnswer(UntickAllThen({1199}));
    EXPECT_TRUE(host.SendCommand(14639));
    const std::vector<std::string> boxes = TakeMessageBoxes();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Pattern Recognition supported only after hole recognition allowed"),
              boxes.end());

    SetModalAnswer(UntickAllThen({1090}));
    host.m_messages.clear();
    EXPECT_TRUE(host.SendCommand(14639));
    ASSERT_TRUE(StartsWithMessage(host, "Feature Recognition Over.Number of features recognized "));
    const int firstNodes = static_cast<int>(host.TreeLines().size());

    // The answer set for the first run is still in force, so the same choice is made again and
    // must be refused this time.
    host.m_messages.clear();
    EXPECT_TRUE(host.SendCommand(14639));
    EXPECT_TRUE(HasMessage(host, "Pockets already recognised...Press reset to rerecognise"));

    // A choice not yet run is accepted although pockets are already done: the refusal goes by kind
    // of feature, not by run.
    SetModalAnswer(UntickAllThen({1089}));
    host.m_messages.clear();
    EXPECT_TRUE(host.SendCommand(14639));
    ASSERT_TRUE(StartsWithMessage(host, "Feature Recognition Over.Number of features recognized "));
    // Every feature node appears once: the feature lines right below "Manufacturing Features" are
    // unique (the member holes below each chain repeat their chain-local names).
    std::vector<std::string> lines = host.TreeLines();
    // Lines at a depth of exactly six blanks are collected. A member hole at eight blanks has a
    // blank at index 6 and is left out, as is the "Unanalysed Faces" heading.
    std::vector<std::string> features;
    for (const std::string& line : lines)
        if (line.rfind("      ", 0) == 0 && line[6] != ' ' && line != "      Unanalysed Faces")
            features.push_back(line);
    std::vector<std::string> unique = features;
    // std::unique drops only neighbouring equals, hence the sort. The names A, B, A become A, A, B
    // and shrink to two, which differs from the three collected and fails the test.
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(unique.size(), features.size());
    EXPECT_GE(static_cast<int>(lines.size()), firstNodes);
}

TEST_F(AddOnHost, CommandsWithoutAnActivePartSayNoPartIsActive) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    CTreeCtrl& tree = host.Active()->m_tree.GetTreeCtrl();
    HTREEITEM root = tree.GetRootItem();
    HTREEITEM part = tree.GetChildItem(root);
    // The order of the two items matters: with the root first no part is active afterwards, and
    // the swapped call further down makes the part active again.
    host.Active()->m_addOnDoc->OnTreeSelChanged(root, part);
    host.m_messages.clear();
    // Here the command answers false, unlike a run refused as already done, which answers true and
    // only leaves a message.
    EXPECT_FALSE(host.SendCommand(14637));
    EXPECT_TRUE(HasMessage(host, "None of the parts is active!!"));
    // The application's own commands are served all the same.
    EXPECT_TRUE(host.SendCommand(14640));
    host.Active()->m_addOnDoc->OnTreeSelChanged(part, root);
    host.m_messages.clear();
    EXPECT_TRUE(host.SendCommand(14637));
    EXPECT_FALSE(HasMessage(host, "None of the parts is active!!"));
}

TEST_F(AddOnHost, ExceptionInsideACommandShowsItsText) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    struct Case {
        UINT command;
        const char* box;
    } cases[] = {{14637, "Exception In OnRecognizeAutomatic"},
                 {14639, "Exception In OnAutomaticSelective"},
                 {14695, "Exception In OnRecognizeSimilarFeatures"}};
    // The selective command opens a dialog first. Without a confirmed choice it would end as
    // cancelled and never reach the message at which the exception is thrown.
    SetModalAnswer(UntickAllThen({1090}));
    for (const Case& c : cases) {
        // The hook is called while the command is running, so the exception starts deep inside the
        // add-on. It must be caught there: SendCommand is expected to return true and a box to
        // name the handler.
        host.m_onMessage = [](const std::string& text) {
            if (text == "Recognizing CMfg Features")
                throw std::runtime_error("host failure");
        };
        // Boxes of the previous case are cleared away, so the text found below belongs to this
        // command.
        TakeMessageBoxes();
        EXPECT_TRUE(host.SendCommand(c.command)) << c.command;
        const std::vector<std::string> boxes = TakeMessageBoxes();
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), c.box), boxes.end()) << c.command;
        host.m_onMessage = nullptr;
        // The application is still usable: the run is no longer in progress.
        EXPECT_TRUE(host.IsEnabled(14628));
    }
}

TEST_F(AddOnHost, CancelStopsTheRunAndCommandsThatWouldDisturbItWait) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    bool pressed = false;
    bool resetRefused = false;
    bool deleteRefused = false;
    bool closeRefused = false;
    // Runs inside the cancel dialog's message pump, while the library is running.
    QTimer::singleShot(0, [&] {
        // The three refusals are collected before Cancel is pressed, while the run is certainly
        // still going. For 14670 only the enabled state is asked, so the command itself is not
        // carried out.
        resetRefused = !host.SendCommand(14628);
        deleteRefused = !host.IsEnabled(14670);
        closeRefused = !host.CloseActive();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // topLevelWidgets also lists hidden windows, so the title alone does not prove that
            // the dialog is on screen.
            if (w->windowTitle() != "Abort Dialog" || !w->isVisible())
                continue;
            for (QPushButton* button : w->findChildren<QPushButton*>()) {
                if (button->text() == "Cancel") {
                    button->click();
                    pressed = true;
                }
            }
        }
    });
    EXPECT_TRUE(host.SendCommand(14637));
    // If the run never pumped events, or the dialog had no Cancel button, this flag would still be
    // false; it shows that the checks inside the timer really took place.
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(resetRefused);
    EXPECT_TRUE(deleteRefused);
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(StartsWithMessage(host, "Feature Recognition Cancelled. Number of features recognized "));
    EXPECT_FALSE(StartsWithMessage(host, "Feature Recognition Over."));
    EXPECT_TRUE(host.IsEnabled(14628));
    // The close refused during the run has to succeed now, so the block ends together with the
    // run.
    EXPECT_TRUE(host.CloseActive());
}

// A run cancelled at once finds nothing: its "Unanalysed Faces" goes under the part, after the
// part's other items, not to the top of the tree; the next run puts it under its features.
TEST_F(AddOnHost, UnanalysedFacesOfACancelledRunStayInsideThePart) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "Abort Dialog" && w->isVisible())
                for (QPushButton* button : w->findChildren<QPushButton*>())
                    if (button->text() == "Cancel")
                        button->click();
    });
    EXPECT_TRUE(host.SendCommand(14637));
    ASSERT_TRUE(StartsWithMessage(host, "Feature Recognition Cancelled. Number of features recognized "));
    // The whole tree is compared. The heading stands at four blanks, directly below the part,
    // whereas a run with features puts it at six, below "Manufacturing Features".
    EXPECT_EQ(host.TreeLines(),
              (std::vector<std::string>{"Model [block_holes.x_t]", "  Part 2", "    Unanalysed Faces", "      Region 1"}));
    // Reset and run again: the features, with "Unanalysed Faces" after them.
    EXPECT_TRUE(host.SendCommand(14628));
    EXPECT_TRUE(host.SendCommand(14637));
    const std::vector<std::string> lines = host.TreeLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "    Manufacturing Features");
    // Second from the end means that exactly one region follows the heading. With 3 features the
    // tree has 8 lines: the heading is at index 6 and its region at index 7.
    EXPECT_EQ(lines[lines.size() - 2], "      Unanalysed Faces");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "      Unanalysed Faces"), 1);
}

TEST_F(AddOnHost, LocalCommandsNeedPickedFacesAndTellWhatTheyFound) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    // The same commands run twice, first with nothing picked and then with two faces picked, so
    // each has to pass both the refusal and a real attempt.
    const UINT commands[] = {14644, 14646, 14648, 14652, 14649, 14653, 14651, 14650, 14654, 14708, 14706, 14731};
    for (UINT id : commands) {
        host.m_messages.clear();
        EXPECT_TRUE(host.SendCommand(id)) << id;
        EXPECT_EQ(host.m_messages.back(), "No Faces Selected!!") << id;
    }
    // Two picked faces.
    for (const auto& e : host.Active()->m_scene->m_entities)
        if (e->GetType() == 3 && host.Active()->m_view.m_selection.size() < 2)
            host.Active()->m_view.m_selection.push_back(e.get());
    // The selection holds plain pointers to entities the scene still owns. It is filled once,
    // before the loop, and not refilled between commands.
    ASSERT_EQ(host.Active()->m_view.m_selection.size(), 2u);
    for (UINT id : commands) {
        host.m_messages.clear();
        EXPECT_TRUE(host.SendCommand(id)) << id;
        ASSERT_FALSE(host.m_messages.empty());
        const std::string& last = host.m_messages.back();
        // Which two faces come first in the scene is left to chance, so failure and success are
        // both accepted. What counts is that each command ends with one of these verdicts and
        // raises no box.
        EXPECT_TRUE(last == "Local feature recognition failed" ||
                    last.rfind("Feature Recognition Over.Number of features recognized ", 0) == 0)
            << id << ": " << last;
        EXPECT_TRUE(TakeMessageBoxes().empty()) << id;
    }
}

TEST_F(AddOnHost, LocalSelectiveCancelledOrRunWithTheDialogsChoice) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    SetModalAnswer(nullptr);
    EXPECT_TRUE(host.SendCommand(14642));
    // No face is picked here either, yet the last message is the cancellation, so the dialog's
    // answer is dealt with before the selection is looked at.
    EXPECT_EQ(host.m_messages.back(), "Local Feature Recognition Cancelled");
    // This answer confirms the dialog without touching a box, so the run goes ahead with the
    // choices the dialog opens with.
    SetModalAnswer([](CDialog* d) {
        d->OnCommand(IDOK, BN_CLICKED);
        return static_cast<INT_PTR>(IDOK);
    });
    host.m_messages.clear();
    EXPECT_TRUE(host.SendCommand(14647));
    EXPECT_EQ(host.m_messages.back(), "No Faces Selected!!");
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(AddOnHost, CommandsThatDoNothingAndCommandsNothingHandles) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    // Silence is expected from both groups, so only the return value separates a command that is
    // accepted and does nothing from one that nobody handles.
    struct Case {
        UINT id;
        BOOL handled;
    } cases[] = {{14663, TRUE}, {14676, TRUE}, {14684, TRUE}, {14685, TRUE},
                 {14686, TRUE}, {14680, FALSE}, {14682, FALSE}, {19999, FALSE}};
    for (const Case& c : cases) {
        host.m_messages.clear();
        EXPECT_EQ(host.SendCommand(c.id), c.handled) << c.id;
        EXPECT_TRUE(host.m_messages.empty()) << c.id;
    }
    EXPECT_TRUE(TakeMessageBoxes().empty());
    // Outside the add-on's range nothing reaches it.
    EXPECT_FALSE(host.SendCommand(9999));
}

TEST_F(AddOnHost, ADocumentClosedDuringARunGoesOnlyAfterTheRun) {
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    bool closed = false;
    // A host that ignores the disabled close command closes the document inside the run's pump.
    QTimer::singleShot(0, [&] { closed = host.CloseActive(/*force=*/true); });
    // The command must still return normally although its document was closed while it ran.
    EXPECT_TRUE(host.SendCommand(14637));
    EXPECT_TRUE(closed);
    EXPECT_EQ(host.Active(), nullptr);
    EXPECT_FALSE(StartsWithMessage(host, "Feature Recognition Over."));
    // The add-on is still usable.
    ASSERT_NE(host.OpenFile(PartFile("block_holes.x_t").c_str()), nullptr);
    // The messages belong to the host and outlive the closed document, so they are cleared before
    // the run on the new one.
    host.m_messages.clear();
    EXPECT_TRUE(host.SendCommand(14637));
    EXPECT_TRUE(StartsWithMessage(host, "Feature Recognition Over. Number of features recognized "));
}

} // namespace
} // namespace kivu::test
