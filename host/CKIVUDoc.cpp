/*
 * Ties one opened part file to its scene, add-on document, panes and frame. CreateFrame builds the
 * widgets around panes that the document itself holds, Open fills the scene's light and hands the
 * path to the add-on, and Close takes things down in a fixed order: model, selection, sketches,
 * scene. The destructor runs Close too, so its steps must tolerate a document that is already
 * closed.
 */
#include "host/CKIVUDoc.h"

#include <QFile>
#include <QMdiSubWindow>

#include "host/CChildFrame.h"
#include "host/CKIVUSketchMan.h"
#include "host/CKIVUView.h"
#include "host/kvuScene.h"
#include "interfaces/IKIVUAddOn.h"
#include "interfaces/IKIVUAddOnDoc.h"
#include "interfaces/IKIVUApp.h"

CKIVUDoc::CKIVUDoc(IKIVUApp* app) : m_app(app), m_scene(std::make_unique<kvuScene>()) {
    // Entities the scene drops must leave this document's selection.
    m_scene->m_onSelectionInvalid = [this] { m_selection.Clear(m_solidMode); };
}

CKIVUDoc::~CKIVUDoc() {
    Close();
}

IKIVUScene* CKIVUDoc::GetScene() {
    return m_scene.get();
}

CChildFrame* CKIVUDoc::CreateFrame(QWidget* parent, bool sidePanes, bool logPane) {
    m_hasPanes = sidePanes;
    // A log pane exists only together with the side panes; asked for alone, it is dropped and
    // GetLogView returns null.
    m_hasLog = sidePanes && logPane;
    m_frame = new CChildFrame(this, m_app, sidePanes, m_hasLog, &m_tree, &m_panel, &m_log, parent);
    if (sidePanes) {
        // Selection changes by the user go to the add-on's document (new item first).
        m_tree.GetTreeCtrl().SetSelectionHandler([this](HTREEITEM now, HTREEITEM before) {
            if (IKIVUAddOnDoc* active = m_app->GetActiveAddOnDoc())
                active->OnTreeSelChanged(now, before);
        });
    }
    m_view = m_frame->View();
    return m_frame;
}

void CKIVUDoc::ShowLogPane(int show) {
    if (!m_hasLog || !m_frame)
        return;
    m_frame->ShowLogRows(show != 0);
    if (m_onShowLogPane)
        m_onShowLogPane(show != 0);
}

int CKIVUDoc::MaximizeFrame() {
    if (!m_frame)
        return 0;
    // In the main window the frame sits in a sub-window of the MDI area; that is what maximises.
    QWidget* window = m_frame;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_frame->parentWidget()))
        window = sub;
    window->showMaximized();
    return 1;
}

bool CKIVUDoc::Open(const std::string& path, IKIVUAddOn* addOn) {
    m_path = path.c_str();
    const std::size_t slash = path.find_last_of('/');
    // The title is the part after the last slash: "/parts/a/bolt.prt" gives "bolt.prt", and a path
    // without a slash is used whole. Path and title are set before anything can fail.
    m_title = (slash == std::string::npos ? path : path.substr(slash + 1)).c_str();
    if (kvuLight* light = m_scene->AddLight()) {
        const float position[4] = {-1.96f, 1.0f, 1.0f, 0.0f};
        const float ambient[4] = {0.4f, 0.4f, 0.4f, 0.0f};
        const float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        std::copy(position, position + 4, light->position);
        std::copy(ambient, ambient + 4, light->ambient);
        std::copy(specular, specular + 4, light->specular);
    }
    if (!addOn)
        return false;
    m_addOnDoc = addOn->CreateAddOnDoc();
    if (!m_addOnDoc)
        return false;
    return m_addOnDoc->ReadModel(path.c_str(), &m_session) != 0;
}

void CKIVUDoc::Close() {
    // The document is made the active one before its model is closed, while m_addOnDoc is still
    // set. Clearing both pointers afterwards makes a second Close skip this block.
    if (m_addOnDoc) {
        m_app->ActivateDoc(this);
        m_addOnDoc->CloseModel();
        m_addOnDoc = nullptr;
        m_session = nullptr;
    }
    m_selection.Forget();
    // The view's sketches are entities of this scene: they go first.
    if (m_view && m_view->SketchManager())
        m_view->SketchManager()->DeleteSketches();
    m_scene.reset();
}
