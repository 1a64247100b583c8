/*
 * Runs the dialog data exchange between the members of a dialog and real widgets on the offscreen
 * platform. The fixture registers a template, creates DxDialog from it, and catches message boxes
 * in a list in place of showing them. Tests then change either the widgets or the members, call
 * UpdateData in the matching direction, and compare the other side and the recorded messages. The
 * remaining tests cover the combo box, list box, button and tool tip wrappers, with and without a
 * window behind them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <string>
#include <vector>

#include "AfxTestMain.h"
#include "afx/afxctrls.h"
#include "afx/afxdd_.h"

namespace {

// Its address serves as the key under which the template is registered and looked up.
HINSTANCE__ g_dxModule;
std::vector<std::string> g_dxMessages;

// Stands in for the message box: it records the text, a null one as empty, and answers at once, so
// that no test waits for a user.
int DxRecordBox(const char* text, UINT) {
    g_dxMessages.push_back(text ? text : "");
    return IDOK;
}

constexpr UINT kDxTemplate = 7001;

// An edit for each kind of value, a check box, a radio group of three with a push button and a
// check box standing between its second and third button, a second group, a combo box and a list.
void RegisterDxTemplate() {
    AfxDialogTemplate t;
    t.caption = "Exchange";
    t.cx = 200;
    t.cy = 200;
    // The order of the entries matters. The radio group begins at 120 with WS_GROUP and ends
    // before 140, which carries the next WS_GROUP; 130 and 131 stand inside that span without
    // being radio buttons.
    t.controls = {{AFX_CTRL_EDIT, 100, "", 0, 0, 40, 12},
                  {AFX_CTRL_EDIT, 101, "", 0, 14, 40, 12},
                  {AFX_CTRL_EDIT, 102, "", 0, 28, 40, 12},
                  {AFX_CTRL_CHECKBOX, 110, "Box", 0, 42, 40, 10},
                  {AFX_CTRL_RADIOBUTTON, 120, "A", 0, 54, 40, 10, WS_GROUP},
                  {AFX_CTRL_RADIOBUTTON, 121, "B", 0, 64, 40, 10},
                  {AFX_CTRL_PUSHBUTTON, 130, "Push", 0, 74, 40, 10},
                  {AFX_CTRL_CHECKBOX, 131, "Between", 0, 84, 40, 10},
                  {AFX_CTRL_RADIOBUTTON, 122, "C", 0, 94, 40, 10},
                  {AFX_CTRL_RADIOBUTTON, 140, "Other", 0, 104, 40, 10, WS_GROUP},
                  {AFX_CTRL_COMBOBOX, 150, "", 0, 114, 40, 40, CBS_DROPDOWN},
                  {AFX_CTRL_LISTBOX, 160, "", 0, 130, 40, 40},
                  {AFX_CTRL_DEFPUSHBUTTON, IDOK, "OK", 0, 180, 30, 14}};
    AfxRegisterDialog(&g_dxModule, kDxTemplate, t);
    // The dialog is created by template id alone, so the module that holds the template has to be
    // the current resource handle.
    AfxSetResourceHandle(&g_dxModule);
}

// Its initial values pass their own checks, so creating the dialog loads the controls without a
// message.
class DxDialog : public CDialog {
public:
    DxDialog() : CDialog(kDxTemplate) {}
    int integer = 5;
    double real = 105.0;
    CString text = "abc";
    int check = 1;
    int radio = 0;
    // The ranges of the two numbers; the text has at most 5 characters.
    int minInt = 0, maxInt = 100000;
    double minReal = 0.0, maxReal = 360.0;
    // Swaps the range checks of both numbers for checks that refuse zero.
    bool strictlyPositive = false;
    CComboBox combo;
    CListBox list;
    // Serves both directions. Each check stands right after the transfer of its value, because a
    // failure ends the exchange there: members transferred further down keep their old values, and
    // the control last transferred is the one given back to the user.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, 100, integer);
        if (strictlyPositive)
            DDV_GreaterInt(dx, integer, 0);
        else
            DDV_MinMaxInt(dx, integer, minInt, maxInt);
        DDX_Text(dx, 101, real);
        if (strictlyPositive)
            DDV_GreaterDouble(dx, real, 0.0);
        else
            DDV_MinMaxDouble(dx, real, minReal, maxReal);
        DDX_Text(dx, 102, text);
        DDV_MaxChars(dx, text, 5);
        DDX_Check(dx, 110, check);
        DDX_Radio(dx, 120, radio);
        DDX_Control(dx, 150, combo);
        DDX_Control(dx, 160, list);
    }
    // The id must belong to an existing control, since the result of GetDlgItem is dereferenced at
    // once. A control of another widget class gives null.
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(GetDlgItem(id)->GetWidget()); }
    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(GetDlgItem(id)->GetWidget()); }
};

class DataExchange : public ::testing::Test {
protected:
    // The order counts: widgets need the application, Create needs the template, and the hook is
    // in place before the first exchange can report anything.
    void SetUp() override {
        AfxTestApplication();
        RegisterDxTemplate();
        g_dxMessages.clear();
        m_oldBox = AfxSetMessageBoxHook(DxRecordBox);
        // Creating the dialog also runs the first exchange, which loads the members into the
        // controls and binds the combo and list objects.
        ASSERT_TRUE(dialog.Create(kDxTemplate));
    }
    // The hook is global, so the former one is put back for the tests that follow.
    void TearDown() override { AfxSetMessageBoxHook(m_oldBox); }
    DxDialog dialog;
    AfxMessageBoxHook m_oldBox = nullptr;
};

TEST_F(DataExchange, LoadingShowsTheMembersInTheirStandardForms) {
    // No UpdateData call comes before these checks: the values were put there when SetUp created
    // the dialog.
    EXPECT_EQ(dialog.Edit(100)->text().toStdString(), "5");
    EXPECT_EQ(dialog.Edit(101)->text().toStdString(), "105");
    EXPECT_EQ(dialog.Edit(102)->text().toStdString(), "abc");
    EXPECT_TRUE(dialog.Button(110)->isChecked());
    EXPECT_TRUE(dialog.Button(120)->isChecked());
    struct Case {
        double value;
        const char* shown;
    } reals[] = {{0.001, "0.001"}, {1000000.0, "1000000"}, {0.5, "0.5"}, {-2.25, "-2.25"}, {1e-12, "1e-12"}};
    // The shortest form is expected: no trailing zeros, 1000000 written out in full, and an
    // exponent for a value as small as 1e-12.
    for (const Case& c : reals) EXPECT_EQ(AfxFormatReal(c.value).Str(), c.shown) << c.value;
}

TEST_F(DataExchange, SavingParsesChecksRangesAndAnswersWithTheStandardMessage) {
    // Blanks around a number are accepted, while trailing letters, an empty field, a decimal comma
    // and 99999999999, which does not fit a 32-bit int, are parse errors. The limits 0, 100000 and
    // 360 are themselves valid, and so is a text of exactly 5 characters.
    struct Case {
        const char* integer;
        const char* real;
        const char* text;
        bool ok;
        const char* message;
    } cases[] = {
        {" 42 ", "  7.5 ", "abcde", true, ""},
        {"0", "0", "", true, ""},
        {"100000", "360", "x", true, ""},
        {"12a", "1", "x", false, "Please enter an integer."},
        {"", "1", "x", false, "Please enter an integer."},
        {"99999999999", "1", "x", false, "Please enter an integer."},
        {"1", "1,5", "x", false, "Please enter a number."},
        {"1", "", "x", false, "Please enter a number."},
        {"-1", "1", "x", false, "Please enter an integer between 0 and 100000."},
        {"100001", "1", "x", false, "Please enter an integer between 0 and 100000."},
        {"1", "360.5", "x", false, "Please enter a number between 0 and 360."},
        {"1", "-0.1", "x", false, "Please enter a number between 0 and 360."},
        {"1", "1", "abcdef", false, "Please enter no more than 5 characters."},
    };
    for (const Case& c : cases) {
        g_dxMessages.clear();
        dialog.integer = -7;
        dialog.Edit(100)->setText(c.integer);
        dialog.Edit(101)->setText(c.real);
        dialog.Edit(102)->setText(c.text);
        EXPECT_EQ(dialog.UpdateData(TRUE) != FALSE, c.ok) << c.integer << " " << c.real << " " << c.text;
        if (c.ok) {
            EXPECT_TRUE(g_dxMessages.empty());
        } else {
            // Just one message is expected, as the first failure ends the exchange before a later
            // check can speak.
            ASSERT_EQ(g_dxMessages.size(), 1u) << c.integer << " " << c.real;
            EXPECT_EQ(g_dxMessages[0], c.message);
        }
    }
}

TEST_F(DataExchange, StrictlyPositiveChecksRefuseZeroAndBelow) {
    dialog.strictlyPositive = true;
    // An empty message marks the row that has to pass; the other rows fail on one of the two
    // numbers at or below zero.
    struct Case {
        const char* integer;
        const char* real;
        const char* message;
    } cases[] = {{"1", "0.0001", ""},
                 {"0", "1", "Please enter an integer greater than 0."},
                 {"-3", "1", "Please enter an integer greater than 0."},
                 {"1", "0", "Please enter a number greater than 0."},
                 {"1", "-0.001", "Please enter a number greater than 0."}};
    for (const Case& c : cases) {
        g_dxMessages.clear();
        dialog.Edit(100)->setText(c.integer);
        dialog.Edit(101)->setText(c.real);
        dialog.Edit(102)->setText("x");
        const bool ok = dialog.UpdateData(TRUE) != FALSE;
        EXPECT_EQ(ok, std::string(c.message).empty()) << c.integer << " " << c.real;
        EXPECT_EQ(g_dxMessages.empty() ? std::string() : g_dxMessages[0], c.message);
    }
}

TEST_F(DataExchange, AFailedValueStopsTheExchangeAndKeepsTheLaterMembers) {
    // Control 100 is exchanged first and 102 third, so the failure comes before the new text is
    // read.
    dialog.Edit(100)->setText("oops");
    dialog.Edit(102)->setText("new");
    dialog.text = "old";
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.text, "old");
    // The bad text is selected for the user to retype.
    EXPECT_TRUE(dialog.Edit(100)->hasSelectedText());
}

TEST_F(DataExchange, RadioGroupsCountOnlyTheirOwnButtonsInTemplateOrder) {
    // The push button and the check box between B and C do not count: C is index 2.
    dialog.Button(122)->click();
    // The click changed only the widgets; the member radio follows with this save.
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.radio, 2);
    // The button after the next group start is not part of the group.
    for (int value : {1, 0, 2}) {
        // The group starts with C checked from the click above, so the first value, 1, already has
        // to move the mark.
        dialog.radio = value;
        dialog.UpdateData(FALSE);
        EXPECT_EQ(dialog.Button(120)->isChecked(), value == 0);
        EXPECT_EQ(dialog.Button(121)->isChecked(), value == 1);
        EXPECT_EQ(dialog.Button(122)->isChecked(), value == 2);
    }
    // An index outside the group unchecks all and reads back as -1.
    dialog.radio = 7;
    // The group has the indices 0 to 2, so 7 matches no button.
    dialog.UpdateData(FALSE);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.radio, -1);
}

TEST_F(DataExchange, CheckBoxesShowOnlyOneAsChecked) {
    for (int value : {0, 1, 2, -1}) {
        dialog.check = value;
        dialog.UpdateData(FALSE);
        // The values 2 and -1 show as unchecked, and the save below then turns them into 0: 2
        // becomes unchecked, and unchecked becomes 0.
        EXPECT_EQ(dialog.Button(110)->isChecked(), value == 1) << value;
        ASSERT_TRUE(dialog.UpdateData(TRUE));
        EXPECT_EQ(dialog.check, value == 1 ? 1 : 0);
    }
}

TEST_F(DataExchange, BoundComboAndListWorkTheirControls) {
    CComboBox& combo = dialog.combo;
    // The exchange bound this object to control 150 while the dialog was created; without that
    // there would be no widget behind it.
    ASSERT_NE(combo.GetComboBox(), nullptr);
    EXPECT_EQ(combo.AddString("CLASS_I"), 0);
    EXPECT_EQ(combo.AddString("CLASS_II"), 1);
    // Adding items chooses none.
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    // An index past the two items is an error and also clears the selection made before, as the
    // next check shows.
    EXPECT_EQ(combo.SetCurSel(5), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    // Text typed into the edit field that names no item selects nothing.
    combo.SetCurSel(0);
    // CLASS_III begins with the name of item 1, CLASS_II, so this also shows that a matching
    // beginning is not enough. Index 0, chosen just before, must not be reported either.
    combo.GetComboBox()->setEditText("CLASS_III");
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);

    CListBox& list = dialog.list;
    list.SetSorted(TRUE);
    EXPECT_EQ(list.AddString("Face<9> NodeId<2>"), 0);
    // Sorting goes by characters and not by number: 1 comes before 9, so Face<12> goes in front of
    // Face<9> and gets index 0.
    EXPECT_EQ(list.AddString("Face<12> NodeId<3>"), 0);
    EXPECT_EQ(list.GetText(0), "Face<12> NodeId<3>");
    EXPECT_EQ(list.GetText(1), "Face<9> NodeId<2>");
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    // The answer is the number of items left, here 1 of 2.
    EXPECT_EQ(list.DeleteString(0), 1);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

// The objects are neither bound nor created. The combo box and list box answer with their error
// codes, while a button reports the ordinary unchecked state.
TEST(AfxControls, WithoutAWindowTheyAnswerErrorsAndDoNothing) {
    CComboBox combo;
    CListBox list;
    CButton button;
    EXPECT_EQ(combo.AddString("x"), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(list.AddString("x"), LB_ERR);
    EXPECT_EQ(list.GetCount(), LB_ERR);
    EXPECT_EQ(button.GetCheck(), BST_UNCHECKED);
    CToolTipCtrl tip;
    // A tool tip control without a parent is refused, and a tool cannot be added to it afterwards.
    EXPECT_FALSE(tip.Create(nullptr));
    EXPECT_FALSE(tip.AddTool(&button, "tip"));
}

TEST_F(DataExchange, ToolTipsGoOnTheirControlsOnlyWhileActive) {
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&dialog, TTS_ALWAYSTIP | TTS_BALLOON));
    EXPECT_TRUE(tip.AddTool(dialog.GetDlgItem(110), "Box tip"));
    // AddTool only stores the text; the widget receives it when the control is activated.
    EXPECT_TRUE(dialog.Button(110)->toolTip().isEmpty());
    tip.Activate(TRUE);
    EXPECT_EQ(dialog.Button(110)->toolTip().toStdString(), "Box tip");
    // This switch outlasts the objects here, so it is turned off again below to let later tests
    // create tool tips.
    AfxSetToolTipCreationFails(TRUE);
    CToolTipCtrl failing;
    EXPECT_FALSE(failing.Create(&dialog));
    AfxSetToolTipCreationFails(FALSE);
}

}  // namespace
