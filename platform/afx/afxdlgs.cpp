/*
 * Shows property pages as tabs, with one holder widget per page, and builds a page's controls into
 * its holder when the page is first activated. The page list, the holders and the tabs share one
 * index, so code that changes one must change the others in step. User clicks and program calls
 * both go through SetActivePage, which asks the page in front for OnKillActive before moving on.
 * The sheet does not own its pages; whichever of the two is destroyed first clears the link held
 * by the other. Closing goes through OnCommand, which informs the pages and then calls EndDialog.
 */
#include "afx/afxdlgs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The window of a modal sheet: Escape and the close box are the sheet's Cancel.
class AfxSheetDialog : public QDialog {
public:
    explicit AfxSheetDialog(QWidget* parent) : QDialog(parent) {}
    // Going through OnCommand lets the pages hear OnCancel. EndDialog then closes the window with
    // done(), which does not call reject() again.
    void reject() override {
        if (CWnd* owner = CWnd::FromWidget(this))
            owner->OnCommand(IDCANCEL, BN_CLICKED);
        else
            QDialog::reject();
    }
};

} // namespace

// ---- pages

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId, nullptr), m_nIDCaption(captionId) {}

// A page destroyed before its sheet takes itself out of the list, so the sheet keeps no dangling
// pointer.
CPropertyPage::~CPropertyPage() {
    if (m_pSheet)
        m_pSheet->RemovePage(this);
}

CString CPropertyPage::GetCaption() const {
    CString caption;
    // A caption number of 0 or an unregistered string falls through to the template; without a
    // template the tab text is empty.
    if (m_nIDCaption && AfxLoadString(m_nIDCaption, caption))
        return caption;
    const AfxDialogTemplate* dialogTemplate = AfxFindDialogResource(m_nIDTemplate);
    return dialogTemplate ? CString(dialogTemplate->caption) : CString();
}

// Calling this again for a page that has a window does nothing and answers TRUE, so OnInitDialog
// runs once per window.
BOOL CPropertyPage::CreatePage(QWidget* parent) {
    if (GetWidget())
        return TRUE;
    const AfxDialogTemplate* dialogTemplate = AfxFindDialogResource(m_nIDTemplate);
    if (!dialogTemplate || !parent)
        return FALSE;
    auto* widget = new QWidget(parent);
    const AfxDialogUnits units = AfxGetDialogUnits(*dialogTemplate, widget);
    // A minimum rather than a fixed size lets the holder's layout stretch the page without cutting
    // off controls.
    widget->setMinimumSize(units.X(dialogTemplate->cx), units.Y(dialogTemplate->cy));
    AfxBuildDialogControls(*dialogTemplate, widget);
    // The widget must be bound before OnInitDialog, because UpdateData finds the controls through
    // GetWidget.
    SetOwnedWidget(widget);
    if (parent->layout())
        parent->layout()->addWidget(widget);
    widget->show();
    OnInitDialog();
    return TRUE;
}

BOOL CPropertyPage::OnSetActive() {
    return GetWidget() ? TRUE : FALSE;
}

BOOL CPropertyPage::OnKillActive() {
    // FALSE means that an exchange or check failed; by then its message has been shown.
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnCommand(UINT id, int code) {
    // OK and Cancel belong to the sheet; a page handles only its own controls.
    if (CWnd::OnCommand(id, code))
        return TRUE;
    if (m_pSheet && (id == static_cast<UINT>(IDOK) || id == static_cast<UINT>(IDCANCEL)))
        return m_pSheet->OnCommand(id, code);
    return FALSE;
}

// ---- sheets

struct CPropertySheet::Impl {
    // Becomes null when Qt deletes the tabs with their parent window, which is how the accessors
    // notice that the window is gone.
    QPointer<QTabWidget> tabs;
    // One holder per page, in page order.
    std::vector<QPointer<QWidget>> holders;
    // Set while the sheet itself changes the tabs, so that OnTabChanged ignores the resulting
    // signal.
    bool switching = false;
};

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : m_caption(caption), m_pParentWnd(parent), m_nStartPage(selectPage), m_impl(std::make_unique<Impl>()) {}

CPropertySheet::~CPropertySheet() {
    // Pages may outlive the sheet; without this their destructors would call RemovePage on a
    // destroyed object.
    for (CPropertyPage* page : m_pages)
        page->m_pSheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    // Null pages and pages already in this sheet are ignored, which keeps GetPageIndex
    // unambiguous.
    if (!page || GetPageIndex(page) >= 0)
        return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    // Before the window exists only the list grows; BuildTabs makes the tabs later.
    if (m_impl->tabs) {
        auto* holder = new QWidget;
        holder->setLayout(new QVBoxLayout);
        holder->layout()->setContentsMargins(0, 0, 0, 0);
        // Page and holder are stored before addTab, because the first tab added to an empty tab
        // widget becomes current at once and OnTabChanged then uses both.
        m_impl->holders.emplace_back(holder);
        m_impl->tabs->addTab(holder, QString::fromUtf8(page->GetCaption().GetString()));
    }
}

void CPropertySheet::RemovePage(CPropertyPage* page) {
    const int index = GetPageIndex(page);
    if (index < 0)
        return;
    m_pages.erase(m_pages.begin() + index);
    page->m_pSheet = nullptr;
    if (m_impl->tabs && static_cast<std::size_t>(index) < m_impl->holders.size()) {
        // removeTab can change the current tab while the list and the holders are out of step, so
        // its signal must be ignored.
        m_impl->switching = true;
        m_impl->tabs->removeTab(index);
        // removeTab does not delete the holder. Deleting it also deletes the page's widget inside
        // it, while the page object lives on.
        if (QWidget* holder = m_impl->holders[static_cast<std::size_t>(index)])
            holder->deleteLater();
        m_impl->holders.erase(m_impl->holders.begin() + index);
        m_impl->switching = false;
        // Qt has shifted the index: removing page 0 while page 2 is in front leaves 1 here.
        m_current = m_impl->tabs->currentIndex();
    }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page)
            return static_cast<int>(i);
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    // m_current keeps its last value after the window is gone, so the tabs decide whether there is
    // an active page.
    return m_impl->tabs ? GetPage(m_current) : nullptr;
}

int CPropertySheet::GetActiveIndex() const {
    return m_impl->tabs ? m_current : -1;
}

QTabWidget* CPropertySheet::GetTabWidget() const {
    return m_impl->tabs.data();
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (!m_impl->tabs || index < 0 || index >= GetPageCount())
        return FALSE;
    if (index == m_current)
        return TRUE;
    CPropertyPage* leaving = GetPage(m_current);
    // The first activation has no page to leave, since m_current is then -1. A page without a
    // window has nothing to save and is not asked.
    if (leaving && leaving->GetWidget() && !leaving->OnKillActive())
        return FALSE;
    m_current = index;
    m_impl->switching = true;
    m_impl->tabs->setCurrentIndex(index);
    m_impl->switching = false;
    CPropertyPage* page = GetPage(index);
    // Later activations keep the controls as they are; the members are loaded into them when the
    // window is made.
    if (!page->GetWidget())
        page->CreatePage(m_impl->holders[static_cast<std::size_t>(index)]);
    page->OnSetActive();
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
    // A page of another sheet has index -1, which the other overload refuses.
    return SetActivePage(GetPageIndex(page));
}

void CPropertySheet::OnTabChanged(int index) {
    if (m_impl->switching)
        return;
    // Qt has already switched the tab when this signal arrives, so a refusal has to switch it
    // back.
    const int previous = m_current;
    if (SetActivePage(index))
        return;
    // The page in front refused to be left: keep it in front.
    m_impl->switching = true;
    m_impl->tabs->setCurrentIndex(previous);
    m_impl->switching = false;
}

BOOL CPropertySheet::BuildTabs(QWidget* widget) {
    auto* tabs = new QTabWidget(widget);
    m_impl->tabs = tabs;
    m_impl->holders.clear();
    m_impl->switching = true;
    for (CPropertyPage* page : m_pages) {
        auto* holder = new QWidget;
        holder->setLayout(new QVBoxLayout);
        holder->layout()->setContentsMargins(0, 0, 0, 0);
        m_impl->holders.emplace_back(holder);
        tabs->addTab(holder, QString::fromUtf8(page->GetCaption().GetString()));
    }
    m_impl->switching = false;
    // Connected after the tabs are filled; otherwise adding the first tab would activate page 0
    // even when another start page was asked for.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this](int index) { OnTabChanged(index); });
    // Clears an index left from an earlier window; if it equalled the start page, SetActivePage
    // would return without building anything.
    m_current = -1;
    // A start page out of range falls back to the first: 5 with three pages gives 0.
    const int start = m_nStartPage < m_pages.size() ? static_cast<int>(m_nStartPage) : 0;
    if (!m_pages.empty())
        SetActivePage(start);
    return TRUE;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle) {
    if (GetWidget() || !AfxHasWidgetApplication())
        return FALSE;
    if (parent)
        m_pParentWnd = parent;
    m_exStyle = exStyle;
    auto* widget = new QWidget(m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr);
    widget->setWindowTitle(QString::fromUtf8(m_caption.GetString()));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    // Bound before BuildTabs, which activates the start page, so that the page's OnInitDialog can
    // already reach the sheet through GetParent.
    SetOwnedWidget(widget);
    BuildTabs(widget);
    layout->addWidget(m_impl->tabs);
    m_bModal = FALSE;
    m_result = -1;
    if (style & WS_VISIBLE)
        widget->show();
    return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
    if (GetWidget() || !AfxHasWidgetApplication())
        return -1;
    auto* dialog = new AfxSheetDialog(m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr);
    dialog->setWindowTitle(QString::fromUtf8(m_caption.GetString()));
    auto* layout = new QVBoxLayout(dialog);
    SetOwnedWidget(dialog);
    BuildTabs(dialog);
    layout->addWidget(m_impl->tabs);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("OK", dialog);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", dialog);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
        buttons->addWidget(new QPushButton("&Apply", dialog));
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, dialog, [this]() { OnCommand(IDOK, BN_CLICKED); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [this]() { OnCommand(IDCANCEL, BN_CLICKED); });
    m_bModal = TRUE;
    m_result = -1;
    dialog->setModal(true);
    dialog->exec();
    // If the loop ended without EndDialog, m_result is still -1 and counts as Cancel, which keeps
    // -1 for a sheet that could not be shown.
    const INT_PTR result = m_result != -1 ? m_result : IDCANCEL;
    m_bModal = FALSE;
    // The widgets go, but page objects and their members stay, so the caller can read the values
    // after DoModal.
    DestroyWindow();
    return result;
}

void CPropertySheet::EndDialog(int result) {
    // Stored first, because DoModal takes its answer from m_result and not from exec().
    m_result = result;
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (m_bModal && dialog && dialog->isVisible())
        dialog->done(result);
    else
        widget->hide();
}

BOOL CPropertySheet::OnCommand(UINT id, int code) {
    if (CWnd::OnCommand(id, code))
        return TRUE;
    if (code != BN_CLICKED)
        return FALSE;
    if (id == static_cast<UINT>(IDOK)) {
        CPropertyPage* page = GetActivePage();
        // TRUE here means that the command was handled; the sheet stays open because the page
        // refused. Pages in the background were checked when they were left.
        if (page && page->GetWidget() && !page->OnKillActive())
            return TRUE;
        for (CPropertyPage* each : m_pages)
            if (each->GetWidget())
                each->OnOK();
        EndDialog(IDOK);
        return TRUE;
    }
    if (id == static_cast<UINT>(IDCANCEL)) {
        // Cancel skips OnKillActive, so invalid input cannot hold the sheet open.
        for (CPropertyPage* each : m_pages)
            if (each->GetWidget())
                each->OnCancel();
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return FALSE;
}
