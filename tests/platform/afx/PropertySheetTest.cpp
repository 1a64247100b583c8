/*
 * Drives a CPropertySheet with two pages and checks when pages get windows, when their values are
 * checked, and which pages hear of OK. Each page holds one number from 0 to 10, exchanged with its
 * edit box. Leaving a page or pressing OK first saves the page in front, and a refused value stops
 * the step. A global counter, reset in SetUp, stands in for message boxes.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <string>
#include <vector>

#include "AfxTestMain.h"
#include "afx/afxdd_.h"
#include "afx/afxdlgs.h"

namespace {

HINSTANCE__ g_sheetModule;
int g_sheetBoxes = 0;

// Answers without showing anything, so a refused value does not block the run.
int SheetCountBox(const char*, UINT) {
    ++g_sheetBoxes;
    return IDOK;
}

// Two page templates: one edit each, 0 to 10 accepted.
void RegisterSheetPages() {
    for (UINT id : {7101u, 7102u}) {
        AfxDialogTemplate t;
        t.caption = id == 7101 ? "First" : "Second";
        t.cx = 100;
        t.cy = 50;
        t.controls = {{AFX_CTRL_EDIT, 200, "", 4, 4, 40, 12}};
        AfxRegisterDialog(&g_sheetModule, id, t);
    }
    AfxSetResourceHandle(&g_sheetModule);
}

// The counters tell whether the page got its window and whether it was told of OK. Edit needs that
// window, so it is for pages that have been shown.
class RangePage : public CPropertyPage {
public:
    explicit RangePage(UINT id) : CPropertyPage(id) {}
    int value = 3;
    int inits = 0;
    int oks = 0;
    BOOL OnInitDialog() override {
        ++inits;
        return CPropertyPage::OnInitDialog();
    }
    // Only counts; the page's value has already been saved by the exchange when the sheet calls
    // this.
    void OnOK() override { ++oks; }
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, 200, value);
        DDV_MinMaxInt(dx, value, 0, 10);
    }
    QLineEdit* Edit() const { return qobject_cast<QLineEdit*>(GetDlgItem(200)->GetWidget()); }
};

class PropertySheets : public ::testing::Test {
protected:
    void SetUp() override {
        AfxTestApplication();
        RegisterSheetPages();
        g_sheetBoxes = 0;
        m_oldBox = AfxSetMessageBoxHook(SheetCountBox);
    }
    void TearDown() override { AfxSetMessageBoxHook(m_oldBox); }
    AfxMessageBoxHook m_oldBox = nullptr;
};

TEST_F(PropertySheets, PagesGetTheirWindowWhenFirstShownAndTabsTheirCaptions) {
    RangePage first(7101), second(7102);
    // The last argument is the index of the page to open with, so the second page comes up first.
    // Before Create there is no active page.
    CPropertySheet sheet("Options", nullptr, 1);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    EXPECT_EQ(sheet.GetActivePage(), nullptr);
    ASSERT_TRUE(sheet.Create(nullptr, WS_CHILD));
    EXPECT_EQ(sheet.GetActivePage(), &second);
    // Only the opening page has been built. The tab of the first one still has its caption, which
    // comes from the template and needs no page window.
    EXPECT_EQ(first.GetWidget(), nullptr);
    EXPECT_NE(second.GetWidget(), nullptr);
    EXPECT_EQ(second.inits, 1);
    EXPECT_EQ(second.Edit()->text().toStdString(), "3");
    ASSERT_NE(sheet.GetTabWidget(), nullptr);
    EXPECT_EQ(sheet.GetTabWidget()->tabText(0).toStdString(), "First");
    EXPECT_EQ(sheet.GetTabWidget()->tabText(1).toStdString(), "Second");
    EXPECT_EQ(first.GetSheet(), &sheet);
}

TEST_F(PropertySheets, ABadValueKeepsItsPageInFront) {
    RangePage first(7101), second(7102);
    CPropertySheet sheet("Options");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    first.Edit()->setText("11");
    // Through the tab bar, as the user switches.
    sheet.GetTabWidget()->setCurrentIndex(1);
    // The value 11 is above 10, so the switch is refused: the tab widget is set back to index 0,
    // one message appears, and the second page is not built.
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.GetTabWidget()->currentIndex(), 0);
    EXPECT_EQ(g_sheetBoxes, 1);
    EXPECT_EQ(second.GetWidget(), nullptr);
    first.Edit()->setText("9");
    // The save runs before the switch, which is why the member holds 9 afterwards.
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(first.value, 9);
    EXPECT_EQ(sheet.GetTabWidget()->currentIndex(), 1);
}

TEST_F(PropertySheets, OkChecksThePageInFrontAndTellsThePagesThatWereShown) {
    RangePage first(7101), second(7102);
    CPropertySheet sheet("Options");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    first.Edit()->setText("12");
    sheet.OnCommand(IDOK, BN_CLICKED);
    // The refused value leaves the sheet open with its result unset, and OnOK is not reached.
    EXPECT_EQ(sheet.GetResult(), -1);
    EXPECT_EQ(first.oks, 0);
    first.Edit()->setText("2");
    sheet.OnCommand(IDOK, BN_CLICKED);
    EXPECT_EQ(sheet.GetResult(), IDOK);
    EXPECT_EQ(first.oks, 1);
    // Never shown: not told, and its value is as it was.
    EXPECT_EQ(second.oks, 0);
    EXPECT_EQ(second.value, 3);
}

TEST_F(PropertySheets, PagesLeaveTheSheetWhenTheyGo) {
    CPropertySheet sheet("Options");
    {
        // The page goes out of scope before the sheet here. It has to take itself off the sheet,
        // which would otherwise keep a pointer to a dead object.
        RangePage page(7101);
        sheet.AddPage(&page);
        EXPECT_EQ(sheet.GetPageCount(), 1);
    }
    EXPECT_EQ(sheet.GetPageCount(), 0);
}

}  // namespace
