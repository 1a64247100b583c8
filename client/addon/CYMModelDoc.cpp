/*
 * Turns one opened part file into part documents and routes the host's events to the active one.
 * ReadModel creates a kernel session, takes the body list from it and fills the map from body tag
 * to part; BuildModelTree then gives those parts their tree items. OnTreeSelChanged moves the
 * active part with the tree selection. CloseModel ends in the deletion of the object itself, or is
 * put off while a recognition run is in progress.
 */
#include "addon/CYMModelDoc.h"

#include "MIL/para/MDL/kvuPARAInterface.h"
#include "addon/CYMApp.h"
#include "addon/CYMDoc.h"
#include "addon/CYMModule.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUDoc.h"
#include "interfaces/IKIVUScene.h"
#include "interfaces/IKIVUView.h"

CYMModelDoc* GetActiveModelDoc() {
    IKIVUApp* host = GetHostApp();
    return host ? dynamic_cast<CYMModelDoc*>(host->GetActiveAddOnDoc()) : nullptr;
}

CYMDoc* GetActivePart() {
    CYMModelDoc* doc = GetActiveModelDoc();
    return doc ? doc->GetActivePartDoc() : nullptr;
}

CYMDoc* GetBlankPart() {
    CYMModelDoc* doc = GetActiveModelDoc();
    return doc ? doc->m_pBlankPart : nullptr;
}

BEGIN_MESSAGE_MAP(CYMModelDoc, IKIVUAddOnDoc)
END_MESSAGE_MAP()

CYMModelDoc::CYMModelDoc() : m_parts(10) {}

CYMModelDoc::~CYMModelDoc() {
    // Other documents forget the parts of this one (a blank part and the part it is the blank of).
    if (IKIVUApp* host = GetHostApp()) {
        CPtrList documents;
        host->GetAllDocs(documents);
        CList<CYMDoc*, CYMDoc*> mine;
        GetParts(mine);
        for (POSITION pos = documents.GetHeadPosition(); pos;) {
            auto* doc = static_cast<IKIVUDoc*>(documents.GetNext(pos));
            auto* other = doc ? dynamic_cast<CYMModelDoc*>(doc->GetAddOnDoc()) : nullptr;
            if (!other || other == this)
                continue;
            if (mine.Find(other->m_pBlankPart))
                other->m_pBlankPart = nullptr;
            if (mine.Find(other->m_pMcVolumePart))
                other->m_pMcVolumePart = nullptr;
        }
    }
    // Parts go before the kernel session: they were constructed with its pointer, so it has to
    // outlive them.
    DeleteParts();
    delete[] m_pBodies;
    m_pBodies = nullptr;
    delete m_pImages;
    m_pImages = nullptr;
    delete m_pKernel;
    m_pKernel = nullptr;
    m_pActivePart = nullptr;
    m_pBlankPart = nullptr;
    m_pMcVolumePart = nullptr;
}

void CYMModelDoc::GetParts(CList<CYMDoc*, CYMDoc*>& parts) const {
    POSITION pos = m_parts.GetStartPosition();
    while (pos) {
        int tag = 0;
        CYMDoc* part = nullptr;
        m_parts.GetNextAssoc(pos, tag, part);
        parts.AddTail(part);
    }
}

// The body array gives the file's order and the map gives the part. With bodies {40, 57}, i = 1
// looks up tag 57; i = 2, or a document that has read nothing, yields null.
CYMDoc* CYMModelDoc::GetPartAt(int i) const {
    CYMDoc* part = nullptr;
    if (m_pBodies && i >= 0 && i < m_nParts)
        m_parts.Lookup(m_pBodies[i], part);
    return part;
}

BOOL CYMModelDoc::IsBusy() const {
    return CYMModule::IsRunInProgress();
}

void CYMModelDoc::DeleteParts() {
    CList<CYMDoc*, CYMDoc*> parts;
    GetParts(parts);
    // The map is emptied and the active part cleared before the deletes, so code that asks this
    // document for its parts meanwhile finds none. The local list keeps the pointers for the loop.
    m_parts.RemoveAll();
    m_pActivePart = nullptr;
    POSITION pos = parts.GetHeadPosition();
    while (pos)
        delete parts.GetNext(pos);
}

BOOL CYMModelDoc::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    if (m_pActivePart && m_pActivePart->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // MFC also sends queries this way, with handlerInfo set or with another code. The message is
    // kept for a real command that nobody handled.
    if (!m_pActivePart && code == CN_COMMAND && !handlerInfo) {
        if (IKIVUApp* host = GetHostApp())
            host->SetMessage("None of the parts is active!!", 0);
    }
    return FALSE;
}

BOOL CYMModelDoc::ReadModel(const char* path, IKIVUInterface** session) {
    IKIVUApp* host = GetHostApp();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    const CString file(path);
    const int dot = file.ReverseFind('.');
    // The extension keeps its dot, and a name without a dot is compared whole. Thus block.X_T
    // gives .X_T and is accepted, since case is ignored, while a file named just x_t is refused.
    const CString extension = dot >= 0 ? file.Mid(dot) : file;
    if (extension.CompareNoCase(".x_t") != 0 && extension.CompareNoCase(".x_b") != 0) {
        // Only Parasolid part files are read; an STL file (like any other) is refused rather than
        // opened as an empty model.
        AfxMessageBox("Unknown File Format!");
        return FALSE;
    }
    IKIVUInterface* kernel = CreateKernelInterface(0, scene, host);
    int flag = 0;
    if (!kernel || !kernel->ReadPart(path, this, flag)) {
        AfxMessageBox("YM Error!\nCallback ReadDocument failed\nPlease check the interface implementation");
        delete kernel;
        return FALSE;
    }
    // Up to here the document is unchanged, so a failed read leaves nothing to undo. From here it
    // owns the kernel and then the body array, which the destructor frees.
    m_pKernel = kernel;
    int* bodies = nullptr;
    auto* para = dynamic_cast<IKIVUPARAInterface*>(kernel);
    const int count = para ? para->GetBodyList(&bodies) : 0;
    delete[] m_pBodies;
    m_pBodies = bodies;
    if (session)
        *session = kernel;
    for (int i = 0; i < count; ++i) {
        CYMDoc* part = new CYMDoc(bodies[i], i, kernel);
        m_parts.SetAt(bodies[i], part);
        if (i == 0)
            m_pActivePart = part;
    }
    m_nParts = count;
    return TRUE;
}

void CYMModelDoc::CloseModel() {
    if (CYMModule::IsRunInProgress()) {
        // The message pump of a run brought the close: stop the run and close once it has unwound,
        // so that the library never works on a part that was deleted under it.
        m_bClosePending = TRUE;
        CYMModule::RequestStop();
        CYMModule::DeferDelete(this);
        return;
    }
    // The kernel's document is closed while the kernel still exists, as the destructor deletes it.
    // After the delete below no member may be touched.
    if (auto* para = dynamic_cast<IKIVUPARAInterface*>(m_pKernel))
        para->CloseDocument();
    delete this;
}

BOOL CYMModelDoc::BuildModelTree() {
    IKIVUApp* host = GetHostApp();
    CYMApp* app = GetYMApp();
    IKIVUDoc* doc = host ? host->GetActiveDoc() : nullptr;
    if (!doc || !doc->GetTreeView())
        return 0;
    AfxResourceScope scope(app ? app->GetModuleHandle() : AfxGetResourceHandle());
    CTreeCtrl& tree = doc->GetTreeView()->GetTreeCtrl();
    delete m_pImages;
    m_pImages = new CImageList();
    m_pImages->Create(16, 16, ILC_COLOR16, 5, 10);
    for (int n = 1; n <= 20; ++n) {
        HICON icon = AfxLoadIcon(static_cast<UINT>(n));
        if (!icon) {
            CString text;
            text.Format("%d", n);
            AfxMessageBox(text);
            continue;
        }
        // The image list copies the icon, so it can be destroyed at once. With the icons loaded in
        // sequence, number n becomes image n - 1: the root's image 3 is icon 4.
        m_pImages->Add(icon);
        DestroyIcon(icon);
    }
    tree.SetImageList(m_pImages, TVSIL_NORMAL);
    const CString* title = doc->GetTitle();
    CString text = CString("Model [") + (title ? *title : CString()) + "]";
    m_hRoot = tree.InsertItem(text, 3, 3, TVI_ROOT, TVI_LAST);
    tree.SetItemData(m_hRoot, 0);
    CList<CYMDoc*, CYMDoc*> parts;
    GetParts(parts);
    for (POSITION pos = parts.GetHeadPosition(); pos;)
        parts.GetNext(pos)->AddTreeItem(m_hRoot);
    tree.Expand(m_hRoot, TVE_EXPAND);
    if (!parts.IsEmpty())
        tree.SelectItem(parts.GetHead()->GetTreeItem());
    return 1;
}

// Climbs until the item's parent is the root. In root > part > heading > feature, a feature moves
// to the heading and then to the part, whose grandparent does not exist, and the loop stops. The
// first test covers the root, which has no parent to start from.
HTREEITEM CYMModelDoc::FindPartItem(CTreeCtrl& tree, HTREEITEM item) const {
    if (!item || !tree.GetParentItem(item))
        return nullptr;
    while (tree.GetParentItem(tree.GetParentItem(item)))
        item = tree.GetParentItem(item);
    return item;
}

void CYMModelDoc::OnTreeSelChanged(HTREEITEM newItem, HTREEITEM oldItem) {
    if (newItem == oldItem)
        return;
    IKIVUApp* host = GetHostApp();
    IKIVUDoc* doc = host ? host->GetActiveDoc() : nullptr;
    if (!doc || !doc->GetTreeView())
        return;
    CTreeCtrl& tree = doc->GetTreeView()->GetTreeCtrl();
    HTREEITEM partItem = FindPartItem(tree, newItem);
    if (partItem) {
        CYMDoc* part = nullptr;
        // A part's item carries its body tag as data, which is the key of the map.
        if (m_parts.Lookup(static_cast<int>(tree.GetItemData(partItem)), part)) {
            m_pActivePart = part;
            part->OnTreeSelChanged(newItem, oldItem);
        } else {
            m_pActivePart = nullptr;
        }
        return;
    }
    // The root or nothing is selected: no part receives commands, and the base list is filled with
    // the bodies of the whole model.
    m_pActivePart = nullptr;
    if (IKIVUScene* scene = host->GetActiveScene()) {
        scene->ClearLists(1, 1);
        CList<CYMDoc*, CYMDoc*> parts;
        GetParts(parts);
        for (POSITION pos = parts.GetHeadPosition(); pos;)
            scene->AddToBaseListById(parts.GetNext(pos)->GetBodyTag());
    }
    if (IKIVUView* view = host->GetActiveView())
        view->Redraw(1, 1, 0);
}

int CYMModelDoc::FillTreeMenu(CMenu* menu, HTREEITEM item) {
    return m_pActivePart ? m_pActivePart->FillTreeContextMenu(menu, item) : 0;
}

int CYMModelDoc::FillViewMenu(CMenu* menu) {
    return m_pActivePart ? m_pActivePart->FillViewContextMenu(menu) : 0;
}

void CYMModelDoc::OnViewPick() {
    if (m_pActivePart)
        m_pActivePart->OnViewPick();
}

void CYMModelDoc::SetViewMode(int mode) {
    if (m_pActivePart) {
        m_pActivePart->OnViewModeChanged(mode);
    } else if (IKIVUApp* host = GetHostApp()) {
        host->SetMessage("None of the parts is active!!", 0);
    }
}

void CYMModelDoc::RebuildModelTree() {
    IKIVUApp* host = GetHostApp();
    // The reset must come first: it empties the tree control, so a tree built before it would be
    // lost.
    if (m_pActivePart && m_pActivePart->GetModule())
        m_pActivePart->GetModule()->Reset();
    BuildModelTree();
    IKIVUDoc* doc = host ? host->GetActiveDoc() : nullptr;
    if (doc && doc->GetPanelView())
        doc->GetPanelView()->GetListCtrl().DeleteAllItems();
    if (IKIVUScene* scene = host ? host->GetActiveScene() : nullptr) {
        scene->ClearLists(1, 1);
        if (m_pActivePart)
            scene->AddToBaseListById(m_pActivePart->GetBodyTag());
    }
    if (IKIVUView* view = host ? host->GetActiveView() : nullptr)
        view->Redraw(1, 1, 0);
}
