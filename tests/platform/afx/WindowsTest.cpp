/*
 * Exercises the window layer on real offscreen widgets: resource lookup, menus, dialogs, window
 * positions, tree and list controls, bitmaps, icons, file filters and the wait cursor. Resources
 * are registered under the address of a module object and found by id through the current resource
 * handle, so a test registers first and then sets that handle. The module state and the hooks for
 * message boxes and modal dialogs are global, and tests that install hooks restore them.
 * RangeDialog and its template 60 serve several tests that need some dialog.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTreeWidget>

#include "afx/afxcmn.h"
#include "afx/afxfiledlg.h"
#include "afx/afxwin.h"
#include "platform/afx/AfxTestMain.h"

namespace {

// Two distinct objects whose addresses act as handles, one for the program and one for an
// extension library.
HINSTANCE__ g_programModule;
HINSTANCE__ g_libraryModule;

TEST(Resources, CurrentHandleFirstThenProgramThenChain) {
    // Id 7 exists in both modules and id 8 in the library alone, so the text found tells which
    // module answered.
    AfxRegisterString(&g_programModule, 7, "program");
    AfxRegisterString(&g_libraryModule, 7, "library");
    AfxRegisterString(&g_libraryModule, 8, "library only");
    AFX_MODULE_STATE* state = AfxGetModuleState();
    state->m_hCurrentInstanceHandle = &g_programModule;
    state->m_hCurrentResourceHandle = &g_programModule;
    AFX_EXTENSION_MODULE extension;
    ASSERT_TRUE(AfxInitExtensionModule(extension, &g_libraryModule));
    // The constructor enters the object in the module chain. Nothing here deletes it;
    // AfxTermExtensionModule below empties the chain.
    auto* link = new CDynLinkLibrary(extension);
    (void)link;

    CString text;
    EXPECT_TRUE(text.LoadString(7));
    EXPECT_EQ(text, "program");
    // The program has no string 8, so the search goes on to the library in the chain.
    EXPECT_TRUE(text.LoadString(8));
    EXPECT_EQ(text, "library only");
    {
        // With the library as the current handle, its own string 7 wins over the one of the
        // program.
        AfxResourceScope scope(&g_libraryModule);
        EXPECT_TRUE(text.LoadString(7));
        EXPECT_EQ(text, "library");
        EXPECT_EQ(AfxFindResourceHandle(7, RT_STRING), &g_libraryModule);
    }
    EXPECT_EQ(AfxGetResourceHandle(), &g_programModule);

    // Terminating the library takes it out of the chain and forgets its resources.
    AfxTermExtensionModule(extension);
    EXPECT_TRUE(AfxGetExtensionModules().empty());
    // text still held a string from the scope above; a failed load empties it.
    EXPECT_FALSE(text.LoadString(8));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(AfxInitExtensionModule(extension, nullptr));
}

TEST(Resources, ScopeRestoresTheHandleWhenAnExceptionLeaves) {
    AfxSetResourceHandle(&g_programModule);
    try {
        AfxResourceScope scope(&g_libraryModule);
        // Unwinding destroys scope before the handler is entered, so the handle is already
        // restored when the catch block ends.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(AfxGetResourceHandle(), &g_programModule);
}

TEST(Menus, LoadedFromTheTemplateWithNestedPopups) {
    // The menu is a flat list: a popup entry opens a level and an end entry closes it. Deep
    // therefore lies in More, which lies in File, and the top level has just File and Help.
    AfxRegisterMenu(&g_programModule, 50,
                    {{AFX_MENU_POPUP, 0, "&File"},
                     {AFX_MENU_ITEM, 1, "&Open"},
                     {AFX_MENU_SEPARATOR, 0, ""},
                     {AFX_MENU_POPUP, 0, "&More"},
                     {AFX_MENU_ITEM, 2, "Deep"},
                     {AFX_MENU_END, 0, ""},
                     {AFX_MENU_END, 0, ""},
                     {AFX_MENU_POPUP, 0, "&Help"},
                     {AFX_MENU_ITEM, 3, "&About"},
                     {AFX_MENU_END, 0, ""}});
    AfxSetResourceHandle(&g_programModule);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(50));
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    // Open, the separator and More make three; Deep belongs to the level below and is not counted.
    EXPECT_EQ(file->GetMenuItemCount(), 3);
    EXPECT_EQ(file->GetMenuItemID(0), 1u);
    // A separator answers 0 and a popup answers -1, so neither can be taken for a real command id.
    EXPECT_EQ(file->GetMenuItemID(1), 0u);
    EXPECT_EQ(file->GetMenuItemID(2), static_cast<UINT>(-1));
    CString text;
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ(text, "&Help");
    EXPECT_FALSE(CMenu().LoadMenu(51));

    // Check marks by command reach into sub-menus and answer the state before.
    EXPECT_EQ(menu.CheckMenuItem(2, MF_CHECKED), MF_UNCHECKED);
    // Command 2 lies two levels down, in More within File, and is still found from the top menu.
    EXPECT_EQ(menu.GetMenuState(2, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(menu.CheckMenuItem(2, MF_UNCHECKED), MF_CHECKED);
    // An unknown command gives -1, which differs from both check states.
    EXPECT_EQ(menu.CheckMenuItem(99, MF_CHECKED), static_cast<UINT>(-1));
    EXPECT_EQ(menu.GetMenuState(99, MF_BYCOMMAND), static_cast<UINT>(-1));

    // A detached menu outlives the object and belongs to whoever took it.
    HMENU handed = menu.Detach();
    // After Detach the object holds nothing, so its destructor does not touch the handle. The test
    // is now the owner and has to destroy it.
    EXPECT_EQ(menu.GetSafeHmenu(), nullptr);
    EXPECT_EQ(GetMenuItemCount(handed), 2);
    EXPECT_TRUE(DestroyMenu(handed));
}

// A dialog whose data exchange refuses a value above 10 in its edit box.
class RangeDialog : public CDialog {
public:
    // Template 60 must be registered through RegisterRangeDialog before the window is created.
    RangeDialog() : CDialog(60) {}
    int value = 4;
    int inits = 0;
    int cancels = 0;
    // The base method runs the first exchange, which puts value into the edit box.
    BOOL OnInitDialog() override {
        ++inits;
        return CDialog::OnInitDialog();
    }
    void OnCancel() override {
        ++cancels;
        CDialog::OnCancel();
    }
    void DoDataExchange(CDataExchange* dx) override {
        QWidget* w = dx->PrepareEditCtrl(1000);
        auto* edit = qobject_cast<QLineEdit*>(w);
        // A fatal assertion returns from the current function, which is possible here because the
        // method returns void. It also keeps a null edit from being used below.
        ASSERT_NE(edit, nullptr);
        if (!dx->m_bSaveAndValidate) {
            edit->setText(QString::number(value));
            return;
        }
        const int v = edit->text().toInt();
        if (v > 10) {
            AfxMessageBox("Please enter an integer between 0 and 10.");
            // Fail leaves the method by an exception, so the assignment below is not reached:
            // typing 11 shows the message and value stays 4.
            dx->Fail();
        }
        value = v;
    }
};

void RegisterRangeDialog() {
    AfxDialogTemplate t;
    t.caption = "Range";
    t.cx = 100;
    t.cy = 60;
    t.controls = {{AFX_CTRL_EDIT, 1000, "", 10, 10, 40, 12},
                  {AFX_CTRL_STATIC, -1, "Value", 60, 10, 30, 8},
                  {AFX_CTRL_DEFPUSHBUTTON, IDOK, "OK", 10, 40, 30, 14},
                  {AFX_CTRL_PUSHBUTTON, IDCANCEL, "Cancel", 50, 40, 30, 14}};
    AfxRegisterDialog(&g_programModule, 60, t);
    AfxSetResourceHandle(&g_programModule);
}

int g_boxes = 0;
int CountingBox(const char*, UINT) {
    ++g_boxes;
    return IDOK;
}

// The modal hook receives only the dialog, so the text to type is handed to it through this
// variable.
QString g_typed;
// Plays the user in place of the modal loop: types the text and presses OK. An accepted value
// makes DoModal answer IDOK in spite of the -1 returned here; after a refused one the -1 is the
// result.
INT_PTR TypeAndPressOk(CDialog* dialog) {
    auto* edit = qobject_cast<QLineEdit*>(dialog->GetDlgItem(1000)->GetWidget());
    edit->setText(g_typed);
    dialog->OnCommand(IDOK, BN_CLICKED);
    return -1;
}

TEST(Dialogs, ModalDataExchangeTakesGoodValuesAndRefusesBadOnes) {
    AfxTestApplication();
    RegisterRangeDialog();
    AfxMessageBoxHook oldBox = AfxSetMessageBoxHook(CountingBox);
    AfxModalDialogHook oldHook = AfxSetModalDialogHook(TypeAndPressOk);
    struct Case {
        const char* typed;
        INT_PTR result;
        int value;
        int boxes;
    } cases[] = {{"7", IDOK, 7, 0}, {"11", -1, 4, 1}};
    for (const Case& c : cases) {
        g_boxes = 0;
        g_typed = c.typed;
        // A new dialog for each row makes value start at 4 again, which the refused row relies on.
        RangeDialog dialog;
        EXPECT_EQ(dialog.DoModal(), c.result) << c.typed;
        EXPECT_EQ(dialog.value, c.value) << c.typed;
        EXPECT_EQ(g_boxes, c.boxes) << c.typed;
        EXPECT_EQ(dialog.inits, 1);
        // DoModal takes the window away in both cases, while the object and its members stay
        // readable.
        EXPECT_EQ(dialog.GetWidget(), nullptr);
    }
    // Both hooks are global; left in place, this one would also answer the modal dialogs of other
    // tests.
    AfxSetModalDialogHook(oldHook);
    AfxSetMessageBoxHook(oldBox);
}

TEST(Dialogs, ModelessCancelHidesAndKeepsTheObject) {
    AfxTestApplication();
    RegisterRangeDialog();
    RangeDialog dialog;
    ASSERT_TRUE(dialog.Create(60));
    EXPECT_EQ(dialog.inits, 1);
    dialog.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dialog.IsWindowVisible());
    // Escape reaches the dialog object as Cancel.
    static_cast<QDialog*>(dialog.GetWidget())->reject();
    // Cancelling a modeless dialog hides it but keeps its window, so the text of its controls can
    // still be read below.
    EXPECT_EQ(dialog.cancels, 1);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_NE(dialog.GetWidget(), nullptr);
    EXPECT_EQ(dialog.GetResult(), IDCANCEL);
    CString text;
    dialog.GetDlgItemText(1000, text);
    // The 4 was loaded from value when the dialog was created.
    EXPECT_EQ(text, "4");
    EXPECT_TRUE(dialog.DestroyWindow());
    // The window is already gone, so the second call has nothing to destroy and says so.
    EXPECT_FALSE(dialog.DestroyWindow());
}

// A child laid over another child's rectangle: the rectangle in screen coordinates, brought into the
// parent's client coordinates, and the child moved and sized there; the flags keep position or size.
TEST(Windows, RectanglesBetweenScreenAndClientAndWindowPositions) {
    AfxTestApplication();
    QWidget top;
    top.setGeometry(100, 80, 400, 300);
    auto* frame = new QWidget(&top);
    frame->setGeometry(20, 30, 150, 90);
    auto* moved = new QWidget(&top);
    // These objects wrap widgets that exist already. The widgets stay the property of the test and
    // of their Qt parent, which is why the wrappers are detached at the end.
    CWnd parent, frameWnd, movedWnd;
    ASSERT_TRUE(parent.Attach(&top));
    ASSERT_TRUE(frameWnd.Attach(frame));
    ASSERT_TRUE(movedWnd.Attach(moved));
    RECT r{};
    frameWnd.GetWindowRect(&r);
    // The expected corner is computed by Qt, so the check holds wherever the platform places the
    // top window.
    const QPoint origin = top.mapToGlobal(QPoint(20, 30));
    EXPECT_EQ(r.left, origin.x());
    EXPECT_EQ(r.top, origin.y());
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 90);
    parent.ScreenToClient(&r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    // The right and bottom edges lie one past the last pixel: 20 + 150 = 170 and 30 + 90 = 120.
    // QRect::right would give 169 for the same widget, so the width is taken as right minus left.
    EXPECT_EQ(r.right, 170);
    EXPECT_EQ(r.bottom, 120);
    ASSERT_TRUE(movedWnd.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                      SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(moved->geometry(), frame->geometry());
    // With SWP_NOSIZE the two zeros are ignored and the size stays 150 by 90.
    movedWnd.SetWindowPos(nullptr, 1, 2, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(moved->geometry(), QRect(1, 2, 150, 90));
    // With SWP_NOMOVE the position stays at (1, 2) and only the size changes.
    movedWnd.SetWindowPos(nullptr, 0, 0, 10, 20, SWP_NOMOVE);
    EXPECT_EQ(moved->geometry(), QRect(1, 2, 10, 20));
    CWnd none;
    EXPECT_FALSE(none.SetWindowPos(nullptr, 0, 0, 1, 1, 0));
    // r still holds 170 from above, so the 0 shows that the call clears the rectangle when there
    // is no window.
    none.GetWindowRect(&r);
    EXPECT_EQ(r.right, 0);
    frameWnd.Detach();
    movedWnd.Detach();
    parent.Detach();
}

// The main window: the application's own when it names one, else the program's visible main
// window, else none.
TEST(Windows, MainWindowIsTheApplicationsOrTheProgramsVisibleMainWindow) {
    AfxTestApplication();
    CWinApp app("test_afx_main");
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    {
        QMainWindow main;
        // The main window exists but has not been shown, so it does not count yet.
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        main.show();
        CWnd* found = AfxGetMainWnd();
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetWidget(), &main);
        // Asking again gives the same object and not a second wrapper for the widget.
        EXPECT_EQ(AfxGetMainWnd(), found);
        CWnd own;
        // The window named by the application wins over the visible one, even though own has no
        // widget behind it.
        app.m_pMainWnd = &own;
        EXPECT_EQ(AfxGetMainWnd(), &own);
        // own dies at the end of this block and app lives on, so the pointer is cleared first.
        app.m_pMainWnd = nullptr;
        // A dialog made with it as parent stands over the main window.
        RegisterRangeDialog();
        RangeDialog dialog;
        ASSERT_TRUE(dialog.Create(60, AfxGetMainWnd()));
        EXPECT_EQ(dialog.GetWidget()->parentWidget(), &main);
        dialog.DestroyWindow();
    }
    // The main window gone, there is none again.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(Dialogs, MissingTemplateFailsToCreate) {
    AfxTestApplication();
    // No template is registered under 61, so creation fails, and DoModal reports the same failure
    // as -1.
    CDialog dialog(61);
    EXPECT_FALSE(dialog.Create(61));
    EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(TreeControl, ItemsDataSiblingsAndProgramSelectionIsNotReported) {
    AfxTestApplication();
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(0, CRect(0, 0, 100, 100), nullptr, 1));
    int reports = 0;
    // The handler counts reports, so silence after a selection made by the program can be told
    // from a user's choice.
    tree.SetSelectionHandler([&reports](HTREEITEM, HTREEITEM) { ++reports; });
    HTREEITEM root = tree.InsertItem("Model [a]", 3, 3);
    HTREEITEM second = tree.InsertItem("Part 2", 0, 0, root);
    // TVI_FIRST puts this item ahead of Part 2, although Part 2 was inserted earlier.
    HTREEITEM first = tree.InsertItem("Part 1", 0, 0, root, TVI_FIRST);
    tree.SetItemData(second, 2);
    EXPECT_EQ(tree.GetCount(), 3u);
    EXPECT_EQ(tree.GetChildItem(root), first);
    EXPECT_EQ(tree.GetNextSiblingItem(first), second);
    EXPECT_EQ(tree.GetNextSiblingItem(second), nullptr);
    EXPECT_EQ(tree.GetParentItem(second), root);
    EXPECT_EQ(tree.GetParentItem(root), nullptr);
    EXPECT_EQ(tree.GetItemData(second), 2u);
    EXPECT_EQ(tree.GetItemText(first), "Part 1");
    tree.SelectItem(second);
    EXPECT_EQ(tree.GetSelectedItem(), second);
    // SelectItem suppresses the report; changing the current item on the Qt widget directly, as
    // below, does not.
    EXPECT_EQ(reports, 0);
    // A user's selection is reported.
    tree.GetTreeWidget()->setCurrentItem(CTreeCtrl::ToQItem(first));
    EXPECT_EQ(reports, 1);
    // Deleting the root takes its two children with it, so the count falls from 3 to 0.
    EXPECT_TRUE(tree.DeleteItem(root));
    EXPECT_EQ(tree.GetCount(), 0u);
}

// A dialog with a tree that counts its right clicks through the message map.
class TreeDialog : public CDialog {
public:
    TreeDialog() : CDialog(60) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The tree needs the dialog as its parent window, so it is created after the base
        // initialization. Its id, 1141, has to match the ON_NOTIFY entry of the message map.
        return tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), this, 1141);
    }
    void OnTreeRightClick() {
        ++clicks;
        // The selection is recorded at the moment of the click, so a test can tell whether the
        // click changed it before the handler ran.
        clickedSelection = tree.GetSelectedItem();
    }
    CTreeCtrl tree;
    int clicks = 0;
    HTREEITEM clickedSelection = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TreeDialog, CDialog)
ON_NOTIFY(NM_RCLICK, 1141, OnTreeRightClick)
END_MESSAGE_MAP()

TEST(TreeControl, RightClickReachesTheParentsMapOrTheHandlerAndKeepsTheSelection) {
    AfxTestApplication();
    RegisterRangeDialog();
    TreeDialog dialog;
    ASSERT_TRUE(dialog.Create(60));
    HTREEITEM first = dialog.tree.InsertItem("Region 1");
    HTREEITEM second = dialog.tree.InsertItem("Region 2");
    dialog.tree.SelectItem(first);
    // The signal is emitted by hand in place of a real right click; the tree turns it into
    // NM_RCLICK for its parent.
    emit dialog.tree.GetTreeWidget()->customContextMenuRequested(QPoint(1, 30));
    EXPECT_EQ(dialog.clicks, 1);
    EXPECT_EQ(dialog.clickedSelection, first);
    EXPECT_EQ(dialog.tree.GetSelectedItem(), first);
    (void)second;
    // A handler of the tree's own takes the click instead of the parent.
    int handled = 0;
    dialog.tree.SetRightClickHandler([&handled] { ++handled; });
    emit dialog.tree.GetTreeWidget()->customContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(handled, 1);
    // The count is still 1 from the first click, so the dialog was not told of the second.
    EXPECT_EQ(dialog.clicks, 1);
    // A tree without a parent window has nobody to tell.
    CTreeCtrl lone;
    ASSERT_TRUE(lone.Create(0, CRect(0, 0, 10, 10), nullptr, 2));
    // There is no parent and no handler; the call just has to return.
    lone.OnRightClick();
    EXPECT_TRUE(dialog.DestroyWindow());
}

TEST(Bitmaps, LoadFromTheModuleChainAndShowBehindTheControls) {
    AfxTestApplication();
    RegisterRangeDialog();
    AfxIconResource picture;
    picture.width = 3;
    picture.height = 2;
    // Three by two pixels need exactly 6 values.
    picture.pixels.assign(6, 0xFF336699u);
    AfxRegisterBitmap(&g_programModule, 90, picture);
    AfxIconResource broken;
    broken.width = 4;
    broken.height = 4;  // too few pixels
    AfxRegisterBitmap(&g_programModule, 91, broken);

    CBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadBitmap(89));
    // Picture 91 is registered, but it has no pixels where 4 by 4 calls for 16, so it is refused
    // just like the unknown id 89.
    EXPECT_FALSE(bitmap.LoadBitmap(91));
    EXPECT_FALSE(bitmap.IsLoaded());
    ASSERT_TRUE(bitmap.LoadBitmap(90));
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    // A failed load keeps the picture.
    EXPECT_FALSE(bitmap.LoadBitmap(89));
    EXPECT_TRUE(bitmap.IsLoaded());

    RangeDialog dialog;
    ASSERT_TRUE(dialog.Create(60));
    RECT client{};
    dialog.GetClientRect(&client);
    EXPECT_GT(client.right, 0);
    AfxSetWindowBackground(&dialog, bitmap, 5, 7);
    // The second call replaces the first picture, so a single background label is left, at the new
    // place and in the picture's own size of 3 by 2.
    AfxSetWindowBackground(&dialog, bitmap, 2, 3);
    const QList<QLabel*> labels = dialog.GetWidget()->findChildren<QLabel*>("afxBackground");
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->geometry(), QRect(2, 3, 3, 2));
    // A null window is accepted and nothing is drawn.
    AfxSetWindowBackground(nullptr, bitmap, 0, 0);
    EXPECT_TRUE(dialog.DestroyWindow());
}

TEST(ListControl, RowsAndColumns) {
    AfxTestApplication();
    CListCtrl list;
    ASSERT_TRUE(list.Create(0, CRect(0, 0, 100, 100), nullptr, 1));
    EXPECT_EQ(list.InsertColumn(0, "Parameter"), 0);
    EXPECT_EQ(list.InsertColumn(1, "Value"), 1);
    // Index 5 lies past the end of the empty list, so the row is appended and gets index 0.
    EXPECT_EQ(list.InsertItem(5, "Diameter"), 0);
    // Inserting at 0 pushes Diameter down to row 1, where its value is set next.
    EXPECT_EQ(list.InsertItem(0, "Depth"), 0);
    EXPECT_TRUE(list.SetItemText(1, 1, "10.0"));
    // Only the rows 0 and 1 exist; an unknown row is refused and not added.
    EXPECT_FALSE(list.SetItemText(2, 1, "x"));
    EXPECT_EQ(list.GetItemText(0, 0), "Depth");
    EXPECT_EQ(list.GetItemText(1, 1), "10.0");
    EXPECT_EQ(list.GetColumnHeading(1), "Value");
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(ImageList, IconsAddedInOrderNullRefused) {
    AfxTestApplication();
    AfxRegisterIcon(&g_programModule, 70, AfxIconResource{2, 2, {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xffffffffu}});
    AfxRegisterIcon(&g_programModule, 71, AfxIconResource{2, 2, {1u}}); // wrong pixel count
    AfxSetResourceHandle(&g_programModule);
    CImageList images;
    HICON early = AfxLoadIcon(70);
    EXPECT_EQ(images.Add(early), -1); // not created yet
    // A refused Add leaves the icon with the caller, who still has to destroy it.
    DestroyIcon(early);
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR16, 5, 10));
    HICON icon = AfxLoadIcon(70);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(images.Add(icon), 0);
    // The same icon may be added again and gets an index of its own.
    EXPECT_EQ(images.Add(icon), 1);
    // The images added from the icon outlive it: entry 1 is still readable at the end of the test.
    DestroyIcon(icon);
    EXPECT_EQ(AfxLoadIcon(71), nullptr);
    EXPECT_EQ(images.Add(nullptr), -1);
    // The refused null icon did not take up an index.
    EXPECT_EQ(images.GetImageCount(), 2);
    EXPECT_FALSE(images.GetQIcon(1).isNull());
}

TEST(FileDialog, FilterInQtForm) {
    // The input alternates label and patterns, split by bars and ended by two. Each pair becomes
    // the label followed by its patterns in brackets; semicolons between patterns turn into
    // spaces, and two semicolons separate the filters.
    EXPECT_EQ(CFileDialog::ToQtFilter("ParaSolid Files (*.x_t, *.x_b)|*.x_t; *.x_b|All Files (*.*)|*.*||"),
              "ParaSolid Files (*.x_t, *.x_b) (*.x_t *.x_b);;All Files (*.*) (*.*)");
    EXPECT_EQ(CFileDialog::ToQtFilter(""), "");
    CFileDialog dialog(TRUE, "x_t", "/tmp/part.x_t");
    // The names are taken from the path given to the constructor, without showing the dialog: the
    // extension comes without its dot and the title without the extension.
    EXPECT_EQ(dialog.GetFileName(), "part.x_t");
    EXPECT_EQ(dialog.GetFileExt(), "x_t");
    EXPECT_EQ(dialog.GetFileTitle(), "part");
}

TEST(WaitCursor, CountsWhileAlive) {
    AfxTestApplication();
    EXPECT_EQ(CWaitCursor::GetActiveCount(), 0);
    {
        // The constructor raises the shared count and the destructor at the end of the block
        // lowers it again.
        CWaitCursor wait;
        EXPECT_EQ(CWaitCursor::GetActiveCount(), 1);
    }
    EXPECT_EQ(CWaitCursor::GetActiveCount(), 0);
}

} // namespace
