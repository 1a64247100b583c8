// The option sheet and the add-on's dialogs as real widgets on the offscreen platform: values are
// set through the controls and read back from the options record.
#include <gtest/gtest.h>

#include <regex>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QCoreApplication>
#include <string>
#include <vector>

#include "AddonUiFixtures.h"
#include "addon/CCorvaneAbout.h"
#include "addon/CCorvaneDirectionSelectionDlg.h"
#include "addon/CInteractiveSweepRecognitionDlg.h"
#include "addon/CYMFeatureOptionsSheet.h"
#include "addon/CYMLocalSelectionDlg.h"
#include "addon/CYMRegionSelectionDlg.h"
#include "afx/afxshell.h"
#include "featuremodel/TurnRegions.h"

namespace {

using uitest::MessageBoxes;

// Gives null for an id the dialog does not have. The typed helpers below pass that through, and
// also give null when the control is a widget of another class, because qobject_cast does.
QWidget* Control(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item ? item->GetWidget() : nullptr;
}
QLineEdit* EditOf(CWnd& dialog, int id) { return qobject_cast<QLineEdit*>(Control(dialog, id)); }
QAbstractButton* ButtonOf(CWnd& dialog, int id) { return qobject_cast<QAbstractButton*>(Control(dialog, id)); }
QComboBox* ComboOf(CWnd& dialog, int id) { return qobject_cast<QComboBox*>(Control(dialog, id)); }
QListWidget* ListOf(CWnd& dialog, int id) { return qobject_cast<QListWidget*>(Control(dialog, id)); }

class DialogWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::EnsureApplication();
        uitest::EnsureResources();
    }
};

HoleRecognitionOptions HoleOptionsOf(const CMfgRecognitionOptions& o) {
    HoleRecognitionOptions h;
    o.GetHoleOptions(h);
    return h;
}

// ---- the sheet and its pages

TEST_F(DialogWidgets, SheetPagesTakeTheirValuesFromTheControlsAtOk) {
    MessageBoxes boxes;
    CMfgRecognitionOptions options;
    int genericMilling = 0;
    CYMFeatureOptionsSheet sheet("Feature Options", nullptr, 0, &options, &genericMilling);
    ASSERT_TRUE(sheet.Create(nullptr, WS_CHILD));
    ASSERT_EQ(sheet.GetActivePageName(), "main");
    ASSERT_NE(EditOf(sheet.m_main, 1292), nullptr);
    EXPECT_EQ(EditOf(sheet.m_main, 1292)->text().toStdString(), "105");
    // The clicks tick two boxes that start off; between them they give the fillet flag and
    // genericMilling their 1 after OK.
    ButtonOf(sheet.m_main, 1215)->click();
    ButtonOf(sheet.m_main, 1323)->click();
    EditOf(sheet.m_main, 1292)->setText("90");
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_hole));
    EXPECT_EQ(sheet.GetActivePageName(), "hole");
    EXPECT_EQ(EditOf(sheet.m_hole, 1097)->text().toStdString(), "0.001");
    ButtonOf(sheet.m_hole, 1236)->click();
    EditOf(sheet.m_hole, 1252)->setText("10000");
    EditOf(sheet.m_hole, 1097)->setText("0");
    // A tolerance of 0 is refused: the sheet stays and the record is unchanged.
    EXPECT_FALSE(sheet.OnOkCommand());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Please enter a number greater than 0.");
    // The fillet box was ticked on the main page, whose input is valid, yet the record still has
    // 0: a refusal on one page holds back the other page's values too.
    EXPECT_EQ(options.GetRecognizeFillets(), 0);
    // Only the refused field is corrected. The ticks, the 90 and the 10000 entered earlier are
    // still in the controls and are stored by the second OK.
    EditOf(sheet.m_hole, 1097)->setText("0.02");
    EXPECT_TRUE(sheet.OnOkCommand());
    EXPECT_EQ(sheet.GetResult(), IDOK);
    EXPECT_EQ(options.GetRecognizeFillets(), 1);
    EXPECT_EQ(options.GetIsolatedFilletAngle(), 90.0);
    // This value travels through the pointer given to the sheet's constructor, not through the
    // options record.
    EXPECT_EQ(genericMilling, 1);
    const HoleRecognitionOptions h = HoleOptionsOf(options);
    EXPECT_EQ(h.GetBoss(), 1);
    EXPECT_EQ(h.GetObstructionCheckSamples(), 10000);
    EXPECT_EQ(h.GetHolePositionTolerance(), 0.02);
}

TEST_F(DialogWidgets, HolePageRangesAndNumbers) {
    // The rows for control 1252 sit on both sides of the range's ends: 0 and 10001 are refused, 1
    // and 10000 accepted. Text that is no number gets a message of its own, as "x" for 1250 shows.
    struct Case {
        int id;
        const char* typed;
        const char* message;  // "" when accepted
    } cases[] = {
        {1252, "0", "Please enter an integer between 1 and 10000."},
        {1252, "10001", "Please enter an integer between 1 and 10000."},
        {1252, "1", ""},
        {1252, "10000", ""},
        {1251, "360.5", "Please enter a number between 0 and 360."},
        {1251, "0", ""},
        {1096, "-0.001", "Please enter a number greater than 0."},
        {1169, "0", "Please enter a number greater than 0."},
        {1169, "25", ""},
        {1250, "0", "Please enter an integer greater than 0."},
        {1250, "-2", "Please enter an integer greater than 0."},
        {1250, "x", "Please enter an integer."},
        {1097, "1e-4", ""},
    };
    for (const Case& c : cases) {
        // A new recorder, record, page and sheet for each row, so that Texts()[0] can only be this
        // row's message.
        MessageBoxes boxes;
        CMfgRecognitionOptions options;
        CYMHoleControlDlg page(&options);
        CPropertySheet sheet("Options");
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create());
        EditOf(page, c.id)->setText(c.typed);
        const bool accepted = page.UpdateData(TRUE) != FALSE;
        EXPECT_EQ(accepted, std::string(c.message).empty()) << c.id << " " << c.typed;
        EXPECT_EQ(boxes.Texts().empty() ? std::string() : boxes.Texts()[0], c.message) << c.id << " " << c.typed;
        sheet.RemovePage(&page);
    }
}

TEST_F(DialogWidgets, MainPageComboKeepsAnUnknownMapType) {
    CMfgRecognitionOptions options;
    // The combo has two items, for types 0 and 1, so 5 matches neither and the combo opens with no
    // selection. OK must then leave the 5 in the record rather than store CB_ERR.
    const int unknown = 5;
    options.SetEdgeEdgeMapType(&unknown);
    CYMFeatureOptionsSheet sheet("Feature Options", nullptr, 0, &options, nullptr);
    ASSERT_TRUE(sheet.Create());
    QComboBox* combo = ComboOf(sheet.m_main, 1327);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0).toStdString(), "CLASS_I");
    EXPECT_EQ(sheet.m_main.m_edgeEdgeMap.GetCurSel(), CB_ERR);
    ASSERT_TRUE(sheet.OnOkCommand());
    EXPECT_EQ(options.GetEdgeEdgeMapType(), 5);
    // Typed text names no item: the type stays; a chosen item gives its type.
    struct Case {
        int index;
        const char* typed;
        int stored;
    } cases[] = {{1, nullptr, 1}, {0, "CLASS_III", 1}, {0, nullptr, 0}};
    // The rows share one options record, so their order matters: the second row expects the 1 that
    // the first row stored, although the index was moved to 0 before the text was typed.
    for (const Case& c : cases) {
        CYMFeatureOptionsSheet again("Feature Options", nullptr, 0, &options, nullptr);
        ASSERT_TRUE(again.Create());
        combo = ComboOf(again.m_main, 1327);
        combo->setCurrentIndex(c.index);
        // Typed after the index is set; the other way round, selecting the item would replace the
        // text.
        if (c.typed) combo->setEditText(c.typed);
        ASSERT_TRUE(again.OnOkCommand());
        EXPECT_EQ(options.GetEdgeEdgeMapType(), c.stored) << c.index;
    }
}

TEST_F(DialogWidgets, TurnPageEnablesTheChamferBoxAndChecksItsAngles) {
    MessageBoxes boxes;
    CMfgRecognitionOptions options;
    CYMFeatureOptionsSheet sheet("Feature Options", nullptr, 4, &options, nullptr);
    ASSERT_TRUE(sheet.Create());
    ASSERT_EQ(sheet.GetActivePageName(), "turn");
    QAbstractButton* only45 = ButtonOf(sheet.m_turn, 1146);
    ASSERT_NE(only45, nullptr);
    // Box 1146 depends on 1179, which starts unticked: the first click enables it, the second
    // disables it again.
    EXPECT_FALSE(only45->isEnabled());
    ButtonOf(sheet.m_turn, 1179)->click();
    EXPECT_TRUE(only45->isEnabled());
    ButtonOf(sheet.m_turn, 1179)->click();
    EXPECT_FALSE(only45->isEnabled());
    EditOf(sheet.m_turn, 1157)->setText("361");
    EXPECT_FALSE(sheet.OnOkCommand());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Please enter a number between 0 and 360.");
    EditOf(sheet.m_turn, 1157)->setText("120");
    ButtonOf(sheet.m_turn, 1189)->click();
    EXPECT_TRUE(sheet.OnOkCommand());
    CMfgTurnOptions t;
    options.GetTurnOptions(t);
    EXPECT_EQ(t.GetGrooveConcaveAngle(), 120.0);
    EXPECT_EQ(t.GetLockSeats(), 1);
}

TEST_F(DialogWidgets, SweepPageShowsTheTypeAndChecksTheTolerance) {
    // The tolerance limit itself is accepted: 100000 passes and is stored, 100000.5 is refused.
    struct Case {
        int type;
        const char* shown;
        const char* tolerance;
        bool accepted;
    } cases[] = {{0, "Cut Sweep Volume", "100000", true}, {1, "Boss Sweep Volume", "100000.5", false}};
    for (const Case& c : cases) {
        MessageBoxes boxes;
        CMfgRecognitionOptions options;
        SweepRecognitionOptions sweep;
        // The type has to be in the record before the sheet is built, because the page takes its
        // start values from there.
        sweep.SetSweepVolumeType(c.type);
        options.SetSweepOptions(sweep);
        CYMFeatureOptionsSheet sheet("Feature Options", nullptr, 5, &options, nullptr);
        ASSERT_TRUE(sheet.Create());
        ASSERT_EQ(sheet.GetActivePageName(), "sweep");
        EXPECT_EQ(ComboOf(sheet.m_sweep, 1296)->currentText().toStdString(), c.shown);
        EditOf(sheet.m_sweep, 1295)->setText(c.tolerance);
        EXPECT_EQ(sheet.OnOkCommand() != FALSE, c.accepted);
        if (c.accepted) {
            options.GetSweepOptions(sweep);
            EXPECT_EQ(sweep.GetSweepTolerance(), 100000.0);
        }
    }
}

TEST_F(DialogWidgets, FacePicksReachOnlyThePagesThatTakeFaces) {
    uitest::UiHost host;
    // A real kernel face is needed here: OK derives the setup direction from its plane.
    IKIVUEnt* face = host.Scene().CreateFace(uitest::TestFaces().top, 0, nullptr, nullptr);
    host.Select({face});
    CMfgRecognitionOptions options;
    CYMFeatureOptionsSheet sheet("Feature Options", nullptr, 3, &options, nullptr);
    ASSERT_TRUE(sheet.Create());
    ASSERT_EQ(sheet.GetActivePageName(), "pocket");
    // Before it is clicked the list takes no pick; clicked, it is active and takes it.
    QListWidget* clue = ListOf(sheet.m_pocket, 1176);
    ASSERT_NE(clue, nullptr);
    sheet.OnFacePicked();
    EXPECT_EQ(sheet.m_pocket.m_setupClueFace.GetFaceCount(), 0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A list widget receives mouse presses through its viewport, so the event is sent there and
    // not to the list itself.
    QCoreApplication::sendEvent(clue->viewport(), &press);
    EXPECT_EQ(sheet.m_pocket.m_setupClueFace.IsActive(), 1);
    sheet.OnFacePicked();
    EXPECT_EQ(sheet.m_pocket.m_setupClueFace.GetFaceCount(), 1);
    EXPECT_EQ(clue->count(), 1);
    ASSERT_TRUE(sheet.OnOkCommand());
    double x, y, z;
    options.GetSetupDirection(x, y, z);
    // The top face has normal (0, 0, 1); the stored direction is its reverse, so z is -1.
    EXPECT_NEAR(z, -1.0, 1e-9);
    // On the hole page a pick changes nothing.
    CYMFeatureOptionsSheet other("Feature Options", nullptr, 1, &options, nullptr);
    ASSERT_TRUE(other.Create());
    other.OnFacePicked();
    EXPECT_EQ(other.m_pocket.m_setupClueFace.GetFaceCount(), 0);
}

// ---- modal dialogs

struct ModalScript {
    // The modal hook is a plain function and cannot carry captures, so the test's lambda is kept
    // in a static that Run calls.
    static std::function<void(CDialog*)> step;
    static INT_PTR Run(CDialog* dialog) {
        if (step) step(dialog);
        // DoModal does not hand this value to the caller: the tests get IDOK or IDCANCEL,
        // whichever command the step sent.
        return -1;
    }
};
std::function<void(CDialog*)> ModalScript::step;

// Runs DoModal without a user: the hook calls the test's step with the open dialog, and the step
// clicks, types and ends the dialog through OnCommand. Set ModalScript::step before each DoModal,
// since it runs inside that call.
class ModalDialogs : public DialogWidgets {
protected:
    void SetUp() override {
        DialogWidgets::SetUp();
        m_previous = AfxSetModalDialogHook(ModalScript::Run);
    }
    void TearDown() override {
        AfxSetModalDialogHook(m_previous);
        // The steps capture locals of the test by reference, so none may stay behind once the test
        // has ended.
        ModalScript::step = nullptr;
    }
    AfxModalDialogHook m_previous = nullptr;
};

TEST_F(ModalDialogs, DebugOptionsStoreWhatTheBoxesShow) {
    CMfgRecognitionOptions options;
    CYMPocketOptionDlg dialog(&options, nullptr);
    std::vector<bool> shown;
    ModalScript::step = [&shown](CDialog* d) {
        for (int id : {1119, 1123, 1192, 1194, 1224, 1226, 1227}) shown.push_back(ButtonOf(*d, id)->isChecked());
        ButtonOf(*d, 1123)->click();
        ButtonOf(*d, 1227)->click();
        // Box 1119 is the one ticked at the start, so this click clears it while the two before it
        // tick theirs. Hence two options read 1 and one reads 0 after OK.
        ButtonOf(*d, 1119)->click();
        d->OnCommand(IDOK, BN_CLICKED);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_EQ(options.GetFastRecognition(), 1);
    GeneralRecognitionOptions g;
    options.GetMillOptions(g);
    EXPECT_EQ(g.GetChildParentIslandCheck(), 1);
    EXPECT_EQ(g.GetUseMcPocket(), 0);
}

TEST_F(ModalDialogs, AdvancedTurnOptionsRememberOnlyWhatOkAccepted) {
    CYMAdvancedTurnOptionsDlg dialog;
    std::vector<std::string> shown;
    auto show = [&shown](CDialog* d) {
        // Emptied first, so shown holds the eight fields of the latest run; index 2 is control
        // 1279.
        shown.clear();
        for (int id : {1277, 1278, 1279, 1280, 1281, 1282, 1283, 1284}) shown.push_back(EditOf(*d, id)->text().toStdString());
    };
    ModalScript::step = [&](CDialog* d) {
        show(d);
        EditOf(*d, 1279)->setText("120");
        d->OnCommand(IDOK, BN_CLICKED);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "10", "45", "179", "0", "0", "0", ""}));
    EXPECT_EQ(dialog.m_values.maxLockSeatAngle, 120.0);
    ModalScript::step = [&](CDialog* d) {
        show(d);
        d->OnCommand(IDCANCEL, BN_CLICKED);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shown[2], "120");
    ModalScript::step = [&](CDialog* d) {
        show(d);
        d->OnCommand(IDCANCEL, BN_CLICKED);
    };
    dialog.DoModal();
    // Cancel drops the earlier accepted value as well: the run after it starts from the default
    // 45, not from 120.
    EXPECT_EQ(shown[2], "45");
    // A vee angle of 180 is refused; 179 and a typed path are taken.
    MessageBoxes boxes;
    // One step presses OK twice. The first is refused for the 180 and the dialog stays open, so
    // the step can correct the field and go on; the message count is checked between the two.
    ModalScript::step = [&](CDialog* d) {
        EditOf(*d, 1280)->setText("180");
        EditOf(*d, 1284)->setText("/profiles/turn.def");
        d->OnCommand(IDOK, BN_CLICKED);
        EXPECT_EQ(boxes.Texts().size(), 1u);
        EditOf(*d, 1280)->setText("179");
        d->OnCommand(IDOK, BN_CLICKED);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(dialog.m_values.profileFile), "/profiles/turn.def");
    EXPECT_EQ(dialog.m_values.maxVeeGrooveAngle, 179.0);
}

TEST_F(ModalDialogs, LocalSelectionStartsWithEverythingAndSharesOneMode) {
    CYMLocalSelectionDlg dialog;
    ModalScript::step = [](CDialog* d) { d->OnCommand(IDOK, BN_CLICKED); };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    CYMLocalSelection s;
    dialog.GetSelection(s);
    // With each switch at 0 or 1, a sum of 5 means that all five are on.
    EXPECT_EQ(s.GetCompoundHoles() + s.GetGenericHoles() + s.GetPockets() + s.GetFilletedPockets() +
                  s.GetGenericMilling(),
              5);
    EXPECT_EQ(s.GetPickMode(), 1);
    EXPECT_EQ(s.GetSimilarFeatures(), 0);
    EXPECT_EQ(s.GetReserved(), 0);

    CYMLocalSelectionDlg second;
    bool levelDisabled = false;
    bool facePickOff = false;
    ModalScript::step = [&](CDialog* d) {
        // Choosing 1120 clears 1116, and choosing 1329 then disables both 1120 and 1119. The last
        // choice decides, so the pick mode ends as 3.
        ButtonOf(*d, 1120)->click();
        facePickOff = !ButtonOf(*d, 1116)->isChecked();
        ButtonOf(*d, 1329)->click();
        levelDisabled = !ButtonOf(*d, 1120)->isEnabled() && !ButtonOf(*d, 1119)->isEnabled();
        d->OnCommand(IDOK, BN_CLICKED);
    };
    EXPECT_EQ(second.DoModal(), IDOK);
    EXPECT_TRUE(facePickOff);
    EXPECT_TRUE(levelDisabled);
    second.GetSelection(s);
    EXPECT_EQ(s.GetPickMode(), 3);
    EXPECT_EQ(s.GetGenericMilling(), 0);
}

TEST_F(ModalDialogs, RegionSelectionAddsRemovesSetsAndCancels) {
    uitest::UiHost host;
    // The dialog works on pointers to these two objects, so they must outlive it; the kind set in
    // the script is read back from second itself.
    TqvRegionInfo first, second;
    first.SetRegionKind(1);
    second.SetRegionKind(3);
    std::vector<TqvRegionInfo*> selected;
    CYMRegionSelectionDlg dialog;
    EXPECT_EQ(dialog.SetRegions({&first, &second}), 2);
    ModalScript::step = [](CDialog* d) {
        auto* r = static_cast<CYMRegionSelectionDlg*>(d);
        HTREEITEM root = r->m_tree.GetRootItem();
        // The regions are the children of the root item, numbered from 1, so the first child's
        // sibling is Region 2.
        HTREEITEM two = r->m_tree.GetNextSiblingItem(r->m_tree.GetChildItem(root));
        EXPECT_EQ(std::string(r->m_tree.GetItemText(two)), "Region 2");
        EXPECT_TRUE(ButtonOf(*d, 1152)->isChecked());
        r->m_tree.SelectItem(two);
        r->OnAddRegion();
        // "Regions List" keeps the last region read: it is added again.
        r->m_tree.SelectItem(root);
        r->OnAddRegion();
        // Both entries are Region 2: the list takes the same region twice. Removing one leaves
        // one, which gives the count and the pointer checked after DoModal.
        EXPECT_EQ(r->m_selectedList.GetCount(), 2);
        r->m_selectedList.SetCurSel(0);
        r->OnRemoveRegion();
        r->m_selectedList.SetCurSel(0);
        r->OnSelectedDblClk();
        EXPECT_TRUE(ButtonOf(*d, 1152)->isChecked());  // kind 3 checks "Mill-Turn Type"
        // Picks the kind that OnSetRegionType then gives to the tree's region: second goes from 3
        // to 0.
        ButtonOf(*d, 1150)->click();
        r->m_tree.SelectItem(two);
        r->OnSetRegionType();
        d->OnCommand(IDOK, BN_CLICKED);
    };
    dialog.DoModal();
    EXPECT_EQ(dialog.GetSelectedRegions(selected), 1);
    EXPECT_EQ(selected[0], &second);
    EXPECT_EQ(second.GetRegionKind(), 0);

    CYMRegionSelectionDlg cancelled;
    cancelled.SetRegions({&first});
    ModalScript::step = [](CDialog* d) {
        auto* r = static_cast<CYMRegionSelectionDlg*>(d);
        r->m_tree.SelectItem(r->m_tree.GetChildItem(r->m_tree.GetRootItem()));
        r->OnAddRegion();
        // Cancel throws away the region added in this step.
        d->OnCommand(IDCANCEL, BN_CLICKED);
    };
    cancelled.DoModal();
    selected.clear();
    EXPECT_EQ(cancelled.GetSelectedRegions(selected), 0);

    // A right click in the tree shows the tree's selected region.
    CYMRegionSelectionDlg clicked;
    clicked.SetRegions({&first, &second});
    ModalScript::step = [](CDialog* d) {
        auto* r = static_cast<CYMRegionSelectionDlg*>(d);
        HTREEITEM root = r->m_tree.GetRootItem();
        r->m_tree.SelectItem(r->m_tree.GetNextSiblingItem(r->m_tree.GetChildItem(root)));
        // Emitting the signal stands in for the mouse; the step only has to select Region 2
        // beforehand, and its number, counted from 1, ends up in m_currentRegion.
        emit r->m_tree.GetTreeWidget()->customContextMenuRequested(QPoint(2, 2));
        d->OnCommand(IDCANCEL, BN_CLICKED);
    };
    clicked.DoModal();
    EXPECT_EQ(clicked.m_currentRegion, 2);
}

TEST(AboutBackground, CentredWhereSmallerElseFromTheClientOrigin) {
    struct Case {
        // Each axis is decided by itself. A client 300 wide and a bitmap 100 wide give (300 - 100)
        // / 2 = 100, while in the same case a client height of 40 against 50 gives 0 and not -5.
        int clientWidth, clientHeight, bitmapWidth, bitmapHeight, x, y;
    } cases[] = {
        {300, 200, 100, 50, 100, 75},  // smaller both ways: centred
        {80, 40, 100, 50, 0, 0},       // larger both ways: its top left part
        {300, 40, 100, 50, 100, 0},    // wider client, lower client
        {100, 50, 100, 50, 0, 0},      // the same size
    };
    for (const Case& c : cases) {
        // No case expects -1, so an output that is never written fails the check.
        int x = -1, y = -1;
        CCorvaneAbout::BackgroundOrigin(c.clientWidth, c.clientHeight, c.bitmapWidth, c.bitmapHeight, x, y);
        EXPECT_EQ(x, c.x) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(y, c.y) << c.clientWidth << "x" << c.clientHeight;
    }
}

int g_openedUrls = 0;
// Counts the request in place of opening the page; as a free function it has only the global
// counter to report through.
BOOL CountUrl(LPCTSTR) {
    ++g_openedUrls;
    return FALSE;
}

TEST_F(ModalDialogs, AboutShowsProductAndKernelAndOpensTheWebPage) {
    // Called only for its side effect, and before the text is built, which includes the kernel's
    // version.
    uitest::TestFaces();  // a running kernel session
    const CString text = CCorvaneAbout::BuildAboutText();
    // The version text of the build: the short prefix, a hyphen and four numbers.
    const std::string version = text.Left(text.Find("]")).Str();
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(Corvane \[Version:CV-\d+\.\d+\.\d+\.\d+)"))) << version;
    EXPECT_GE(text.Find("]\nOn:Parasolid [Version:"), 0);
    EXPECT_GE(text.Find("][Build "), 0);
    EXPECT_GE(text.Find("]\n\n"), 0);
    // The checks up to the restoring call are EXPECTs, which do not leave the test, so the former
    // hook is put back even when one fails.
    AfxOpenUrlHook previous = AfxSetOpenUrlHook(CountUrl);
    g_openedUrls = 0;
    CCorvaneAbout about;
    ModalScript::step = [](CDialog* d) {
        ButtonOf(*d, 1174)->click();
        d->OnCommand(IDOK, BN_CLICKED);
    };
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(g_openedUrls, 1);
    EXPECT_EQ(about.GetAboutText(), text);
    // Picture 247 of the add-on's resources is the background.
    EXPECT_TRUE(about.HasBackground());
    EXPECT_GT(about.GetBackground().GetWidth(), 0);
    AfxSetOpenUrlHook(previous);
}

// ---- modeless dialogs and the face pick list

TEST_F(DialogWidgets, FaceListTakesFacesInSelectionOrderAndShowsThemSorted) {
    uitest::UiHost host;
    IKIVUEnt* edge = host.Scene().CreateEdge(5, 0, nullptr, nullptr);
    IKIVUEnt* face12 = host.Scene().CreateFace(987012, 0, nullptr, nullptr);
    IKIVUEnt* face9 = host.Scene().CreateFace(987009, 0, nullptr, nullptr);
    CCorvaneDirectionSelectionDlg dialog(nullptr, nullptr);
    ASSERT_TRUE(dialog.Create(CCorvaneDirectionSelectionDlg::IDD));
    // The faces are selected as 987012, then 987009, behind an edge that the list passes over.
    // GetPreferredDirectionFaces keeps that order, while the widget lists 987009 first.
    host.Select({edge, face12, face9});
    dialog.m_preferredDirections.FillFromSelection();
    CUIntArray tags;
    EXPECT_EQ(dialog.GetPreferredDirectionFaces(tags), 2);
    EXPECT_EQ(tags[0], 987012u);
    EXPECT_EQ(tags[1], 987009u);
    QListWidget* list = ListOf(dialog, 1178);
    ASSERT_EQ(list->count(), 2);
    // Tags that are not kernel entities have no identifier (tags far above those of the small
    // bodies that other tests put into the kernel session).
    EXPECT_EQ(list->item(0)->text().toStdString(), "Face<987009> NodeId<-1>");
    EXPECT_EQ(list->item(1)->text().toStdString(), "Face<987012> NodeId<-1>");
    // A list for one face takes the first face only.
    dialog.m_setupClueFace.FillFromSelection();
    // The array still holds the two tags of the first read, so it is emptied before it is used
    // again.
    tags.RemoveAll();
    EXPECT_EQ(dialog.GetSetupClueFaces(tags), 1);
    EXPECT_EQ(tags[0], 987012u);
    // Nothing selected: the list empties.
    host.Select({});
    dialog.m_preferredDirections.FillFromSelection();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(dialog.m_preferredDirections.GetFaceCount(), 0);
}

TEST_F(DialogWidgets, DirectionDialogKeepsTheSwitchesTheUserSet) {
    uitest::UiHost host;
    CMfgRecognitionOptions options;
    options.SetSetupDirectionSwitch(1);
    options.SetSetupDirection(1, 0, 0);
    GeneralRecognitionOptions g;
    g.SetIgnoreOtherClueDirections(1);
    const double one[3] = {0, 1, 0};
    g.SetPreferredDirections(1, one);
    options.SetMillOptions(g);
    CCorvaneDirectionSelectionDlg dialog(&options, nullptr);
    ASSERT_TRUE(dialog.Create(CCorvaneDirectionSelectionDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_TRUE(ButtonOf(dialog, 1190)->isChecked());
    EXPECT_TRUE(ButtonOf(dialog, 1130)->isChecked());
    // Milling options stored while the dialog is open are kept by its OK.
    g.SetBaseBody(0);
    // The base body changes after the dialog was opened, so OK must write into the current record
    // rather than put back a copy taken at opening.
    options.SetMillOptions(g);
    dialog.OnCommand(IDOK, BN_CLICKED);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(options.GetSetupDirectionSwitch(), 1);
    options.GetMillOptions(g);
    EXPECT_EQ(g.GetIgnoreOtherClueDirections(), 1);
    EXPECT_EQ(g.GetBaseBody(), 0);
    // No faces were put into the dialog's list, and OK stores that empty list over the one
    // direction set above.
    EXPECT_EQ(g.GetPreferredDirectionCount(), 0);
    double x, y, z;
    options.GetSetupDirection(x, y, z);
    // With no clue face chosen, OK leaves the direction (1, 0, 0) that was in the record.
    EXPECT_EQ(x, 1.0);
    // Unticked through the widget, OK stores it off.
    CCorvaneDirectionSelectionDlg second(&options, nullptr);
    ASSERT_TRUE(second.Create(CCorvaneDirectionSelectionDlg::IDD));
    ButtonOf(second, 1190)->click();
    second.OnCommand(IDOK, BN_CLICKED);
    EXPECT_EQ(options.GetSetupDirectionSwitch(), 0);
}

TEST_F(DialogWidgets, APickAfterTheDialogLostTheActivationReachesTheListLastUsed) {
    uitest::UiHost host;
    IKIVUEnt* face = host.Scene().CreateFace(uitest::TestFaces().top, 0, nullptr, nullptr);
    CMfgRecognitionOptions options;
    CCorvaneDirectionSelectionDlg dialog(&options, nullptr);
    ASSERT_TRUE(dialog.Create(CCorvaneDirectionSelectionDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    QListWidget* clue = ListOf(dialog, 1176);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press makes this the active list, which is what the dialog must remember once the focus
    // is gone.
    QCoreApplication::sendEvent(clue->viewport(), &press);
    // The user clicks into the view: the dialog loses the activation, then the view is picked.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // The event is sent by hand, with the reason that Qt gives when the window itself loses the
    // activation.
    QCoreApplication::sendEvent(clue, &away);
    EXPECT_EQ(dialog.m_setupClueFace.IsActive(), 0);
    host.Select({face});
    dialog.OnFacePicked();
    // IsActive is 0 by now, so the pick can reach this list only through the dialog's memory of
    // the last one used.
    EXPECT_EQ(dialog.m_setupClueFace.GetFaceCount(), 1);
    EXPECT_EQ(dialog.m_preferredDirections.GetFaceCount(), 0);
    // Hidden after OK, the dialog takes no more picks.
    dialog.OnCommand(IDOK, BN_CLICKED);
    double x, y, z;
    options.GetSetupDirection(x, y, z);
    EXPECT_NEAR(z, -1.0, 1e-9);
    // The selection is emptied on purpose: had the hidden dialog taken this pick, the list would
    // have been refilled from nothing and its count would be 0 instead of 1.
    host.Select({});
    dialog.OnFacePicked();
    EXPECT_EQ(dialog.m_setupClueFace.GetFaceCount(), 1);
}

// Stands in for the document behind the interactive sweep dialog: it hands out the options record
// and keeps the arguments of the last run. The record is borrowed, so it must outlive the owner.
// shellCount and end start at -1, so a value of 0 or more shows that a run set them.
class RecordingSweepOwner : public CYMSweepOwner {
public:
    explicit RecordingSweepOwner(CMfgRecognitionOptions* options) : m_options(options) {}
    CMfgRecognitionOptions* GetSweepOptionsRecord() override { return m_options; }
    void RunInteractiveSweep(const CUIntArray& shell, int endFace, const SweepRecognitionOptions& options) override {
        ++runs;
        shellCount = static_cast<int>(shell.GetSize());
        end = endFace;
        passed = options;
    }
    CMfgRecognitionOptions* m_options;
    int runs = 0;
    int shellCount = -1;
    int end = -1;
    SweepRecognitionOptions passed;
};

TEST_F(DialogWidgets, InteractiveSweepPassesTheTypeAndKeepsThePartsTolerance) {
    uitest::UiHost host;
    IKIVUEnt* shell = host.Scene().CreateFace(21, 0, nullptr, nullptr);
    IKIVUEnt* end = host.Scene().CreateFace(22, 0, nullptr, nullptr);
    CMfgRecognitionOptions options;
    SweepRecognitionOptions sweep;
    // The test never enters a tolerance in the dialog, so this 0.5 must reach the run and stay in
    // the record.
    sweep.SetSweepTolerance(0.5);
    options.SetSweepOptions(sweep);
    RecordingSweepOwner owner(&options);
    CInteractiveSweepRecognitionDlg dialog;
    ASSERT_TRUE(dialog.Create(CInteractiveSweepRecognitionDlg::IDD));
    dialog.SetOwnerDoc(&owner);
    EXPECT_TRUE(ButtonOf(dialog, 1159)->isChecked());
    // Radio button 1159 is ticked, yet m_sweepType stays -1 until a button is clicked.
    EXPECT_EQ(dialog.m_sweepType, -1);
    host.Select({end});
    // A list takes the host's selection at the moment of the call, so the selection is changed
    // between the two fills. The end face is selected for the shell as well, which makes
    // shellCount 2.
    dialog.m_endFace.FillFromSelection();
    host.Select({shell, end});
    dialog.m_shellFaces.FillFromSelection();
    ButtonOf(dialog, 1158)->click();
    // The member holds 0 for button 1158, while the sweep volume type that goes out is 1, so the
    // two numberings must not be mixed.
    EXPECT_EQ(dialog.m_sweepType, 0);
    dialog.OnCommand(IDOK, BN_CLICKED);
    ASSERT_EQ(owner.runs, 1);
    EXPECT_EQ(owner.shellCount, 2);
    EXPECT_EQ(owner.end, 22);
    EXPECT_EQ(owner.passed.GetSweepVolumeType(), 1);
    EXPECT_EQ(owner.passed.GetSweepTolerance(), 0.5);
    // The type is also written back to the record, where the tolerance stays as it was.
    options.GetSweepOptions(sweep);
    EXPECT_EQ(sweep.GetSweepVolumeType(), 1);
    EXPECT_EQ(sweep.GetSweepTolerance(), 0.5);
}

}  // namespace
