// The automatic selective dialog: what it opens with and what it hands back.
#include "ModuleFixture.h"
#include "addon/CYMDoc.h"
#include "addon/CYMModuleSelectionDlg.h"
#include "addon/CYMModuleSelectionTurnDlg.h"
#include "afx/afxfiledlg.h"

#include <QWidget>

#include <filesystem>

namespace kivu::test {
namespace {

// Shared by the test body and ChooseFile. While it is empty the chooser answers as cancelled; any
// other text becomes the chosen file.
CString g_chosenPath;
// Answers in place of the file chooser. On the cancel path it returns before touching m_path, so
// the dialog gets no new path along with IDCANCEL.
INT_PTR ChooseFile(CFileDialog* dialog) {
    if (g_chosenPath.IsEmpty())
        return IDCANCEL;
    dialog->m_path = g_chosenPath;
    return IDOK;
}

TEST_F(AddOnModule, SelectionDialogWithoutAPartOpensClearAndHandsBackItsBoxes) {
    CYMModuleSelectionDlg dialog;
    CYMModuleSelection got;
    // Both fields start at 1, so the zeros expected after GetSelection prove that it overwrites
    // the caller's old values and does not merely set the ticked ones.
    got.m_userFeatures = 1;
    got.m_reserved = 1;
    // This answer runs inside DoModal and plays the user. The downcast holds because the only
    // dialog opened while it is installed is the one above.
    SetModalAnswer([](CDialog* d) {
        auto* dlg = static_cast<CYMModuleSelectionDlg*>(d);
        for (int id : {1089, 1090, 1091, 1209, 1210, 1309})
            EXPECT_EQ(dlg->IsDlgButtonChecked(id), 0u) << id;
        // 1211 shows the blank part's path and 1212 opens the chooser. Both start locked because
        // neither McVolume box, 1209 or 1210, is ticked.
        EXPECT_FALSE(dlg->GetDlgItem(1211)->IsWindowEnabled());
        EXPECT_FALSE(dlg->GetDlgItem(1212)->IsWindowEnabled());
        // These two boxes are expected back as m_pockets and m_edgeFeatures; m_genericHoles stands
        // for a box left alone.
        dlg->CheckDlgButton(1090, 1);
        dlg->CheckDlgButton(1311, 1);
        // Typed text never reaches the selection.
        dlg->SetDlgItemText(1211, "/typed/path.x_t");
        // OK goes through the dialog's own command handler before the answer returns its code, and
        // GetSelection is called only once DoModal has ended.
        dlg->OnCommand(IDOK, BN_CLICKED);
        return static_cast<INT_PTR>(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    dialog.GetSelection(got);
    EXPECT_EQ(got.m_pockets, 1);
    EXPECT_EQ(got.m_edgeFeatures, 1);
    EXPECT_EQ(got.m_genericHoles, 0);
    EXPECT_EQ(got.m_reserved, 0);
    EXPECT_EQ(got.m_userFeatures, 0);
    EXPECT_TRUE(got.m_blankPath.IsEmpty());
}

TEST_F(AddOnModule, McVolumeBoxesTakeTurnsAndTheChooserSetsThePath) {
    // The earlier hook is kept so that the last line of the test can put it back; the hook is not
    // tied to this dialog's lifetime.
    AfxFileDialogHook previous = AfxSetFileDialogHook(ChooseFile);
    CYMModuleSelectionDlg dialog;
    SetModalAnswer([](CDialog* d) {
        auto* dlg = static_cast<CYMModuleSelectionDlg*>(d);
        // CheckDlgButton only sets the mark and sends no click, so the command for 1209 must
        // follow by hand for the dialog to update the other controls.
        dlg->CheckDlgButton(1209, 1);
        dlg->OnCommand(1209, BN_CLICKED);
        EXPECT_TRUE(dlg->GetDlgItem(1211)->IsWindowEnabled());
        EXPECT_TRUE(dlg->GetDlgItem(1212)->IsWindowEnabled());
        // The two McVolume boxes exclude each other: ticking 1209 locks 1210 while it unlocks the
        // path field and the chooser button.
        EXPECT_FALSE(dlg->GetDlgItem(1210)->IsWindowEnabled());
        // The first click on 1212 finds a path and gets IDOK. The second finds an empty one and
        // gets IDCANCEL.
        g_chosenPath = "/parts/blank.x_t";
        dlg->OnCommand(1212, BN_CLICKED);
        // A cancelled chooser keeps the earlier path.
        g_chosenPath = CString();
        dlg->OnCommand(1212, BN_CLICKED);
        CString shown;
        dlg->GetDlgItemText(1211, shown);
        EXPECT_EQ(shown, "/parts/blank.x_t");
        // Clicking again gives the slab box back and locks the blank part controls.
        dlg->CheckDlgButton(1209, 0);
        dlg->OnCommand(1209, BN_CLICKED);
        EXPECT_FALSE(dlg->GetDlgItem(1211)->IsWindowEnabled());
        EXPECT_TRUE(dlg->GetDlgItem(1210)->IsWindowEnabled());
        // The box is ticked again without its click command, so the OK handler has to work from
        // the state of the box itself.
        dlg->CheckDlgButton(1209, 1);
        dlg->OnCommand(IDOK, BN_CLICKED);
        return static_cast<INT_PTR>(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CYMModuleSelection got;
    dialog.GetSelection(got);
    EXPECT_EQ(got.m_mcVolume, 1);
    // The path outlives the unticking of 1209 in between: locking the controls does not clear it.
    EXPECT_EQ(got.m_blankPath, "/parts/blank.x_t");
    AfxSetFileDialogHook(previous);
}

TEST_F(AddOnModule, SelectionDialogOpensWithThePartsSelection) {
    const std::string part = (std::filesystem::path(KIVU_SOURCE_DIR) / "tests/data/pk/block_holes.x_t").string();
    // A part must be open before GetActivePart can be used below, hence the assertion that stops
    // the test here.
    ASSERT_NE(host.OpenFile(part.c_str()), nullptr);
    CYMModuleSelection stored = YMDefaultMillingSelection();
    // The slab choice is added to the default selection, so box 1210 should open ticked beside the
    // boxes that the defaults switch on.
    stored.m_mcVolumeSlab = 1;
    stored.m_blankPath = "/parts/blank.x_t";
    GetActivePart()->SetMillingSelection(stored);
    CYMModuleSelectionDlg dialog;
    SetModalAnswer([](CDialog* d) {
        for (int id : {1089, 1090, 1091, 1116, 1330, 1210})
            EXPECT_EQ(d->IsDlgButtonChecked(id), 1u) << id;
        EXPECT_EQ(d->IsDlgButtonChecked(1209), 0u);
        EXPECT_TRUE(d->GetDlgItem(1211)->IsWindowEnabled());
        // The slab choice differs from McVolume here: the path field is unlocked, yet the chooser
        // button stays locked.
        EXPECT_FALSE(d->GetDlgItem(1212)->IsWindowEnabled());
        CString shown;
        d->GetDlgItemText(1211, shown);
        EXPECT_EQ(shown, "/parts/blank.x_t");
        d->OnCommand(IDCANCEL, BN_CLICKED);
        return static_cast<INT_PTR>(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The tip each control of the two selection dialogs shows; an empty text: no tip.
struct TipCase {
    int control;
    const char* tip;
};
// Returns void because ASSERT_NE needs that. A control that is not found ends only this helper, so
// the rest of its list goes unchecked while the calling answer still goes on to cancel the dialog.
void ExpectTips(CDialog* dialog, const std::vector<TipCase>& cases) {
    for (const TipCase& c : cases) {
        CWnd* control = dialog->GetDlgItem(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        // The left side is a std::string, so the texts are compared by content and not by pointer.
        // The control's id is printed on a mismatch.
        EXPECT_EQ(control->GetWidget()->toolTip().toStdString(), c.tip) << c.control;
    }
}

TEST_F(AddOnModule, SelectionDialogsShowATipPerControl) {
    CYMModuleSelectionDlg milling;
    SetModalAnswer([](CDialog* d) {
        // 1 and 2 are the standard IDOK and IDCANCEL ids, which is why they can be looked up like
        // the other controls.
        ExpectTips(d, {{1, "Click Ok to start recognition"},
                       {2, "Click Cancel to exit"},
                       {1091, "Check this to recognize compound hole feature"},
                       {1089, "Check this to recognize generic hole feature"},
                       {1090, "Check this to recognize pocket feature"},
                       {1116, "Check this to recognize filleted pocket\nFor this above selection must be enabled"},
                       {1349, ""},
                       {1199, "Check this to recognize pattern of\nsingle recognized feature"},
                       {1309, "Check this to recognize fillet feature"},
                       {1310, "Check this to recognize chamfer feature"},
                       {1311, "Check this to recognize edge feature"},
                       {1330, "Allow generic milling recognition from automatic selective"},
                       {1209, "Click here to recognize McVolume feature"},
                       {1210, "Click here to recognize McVolume Slab feature"},
                       {1211, "Enter here path to the blank part file"},
                       {1212, "Click here for selecting blank part file"}});
        d->OnCommand(IDCANCEL, BN_CLICKED);
        return static_cast<INT_PTR>(IDCANCEL);
    });
    EXPECT_EQ(milling.DoModal(), IDCANCEL);

    // The mill-turn boxes' string entries are empty: only OK and Cancel carry a tip.
    CYMModuleSelectionTurnDlg millTurn;
    // Replaces the answer given for the milling dialog, so it has to be set before the second
    // DoModal; otherwise the milling tips would be looked for in the mill-turn dialog.
    SetModalAnswer([](CDialog* d) {
        ExpectTips(d, {{1, "Click Ok to start recognition"}, {2, "Click Cancel to exit"}, {1335, ""}, {1334, ""},
                       {1333, ""}, {1343, ""}, {1331, ""}, {1332, ""}, {1336, ""}, {1337, ""}, {1338, ""}});
        d->OnCommand(IDCANCEL, BN_CLICKED);
        return static_cast<INT_PTR>(IDCANCEL);
    });
    EXPECT_EQ(millTurn.DoModal(), IDCANCEL);
}

} // namespace
} // namespace kivu::test
