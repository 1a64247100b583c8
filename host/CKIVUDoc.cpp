#include "host/CKIVUDoc.h"

#include <QFile>
#include <QSplitter>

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

QWidget* CKIVUDoc::CreateFrame(QWidget* parent, bool sidePanes) {
    auto* outer = new QSplitter(Qt::Horizontal, parent);
    m_hasPanes = sidePanes;
    if (sidePanes) {
        auto* left = new QSplitter(Qt::Vertical, outer);
        QWidget* tree = m_tree.CreateView(left);
        QWidget* panel = m_panel.CreateView(left);
        // Selection changes by the user go to the add-on's document (new item first).
        m_tree.GetTreeCtrl().SetSelectionHandler([this](HTREEITEM now, HTREEITEM before) {
            if (m_addOnDoc)
                m_addOnDoc->OnTreeSelChanged(now, before);
        });
        if (tree)
            left->addWidget(tree);
        if (panel)
            left->addWidget(panel);
        outer->addWidget(left);
    }
    m_view = new CKIVUView(this, m_app, outer);
    outer->addWidget(m_view);
    outer->setStretchFactor(outer->count() - 1, 3);
    m_frame = outer;
    return outer;
}

bool CKIVUDoc::Open(const std::string& path, IKIVUAddOn* addOn) {
    m_path = path.c_str();
    const std::size_t slash = path.find_last_of('/');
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
    if (m_addOnDoc) {
        m_app->ActivateDoc(this);
        m_addOnDoc->CloseModel();
        m_addOnDoc = nullptr;
        m_session = nullptr;
    }
    m_selection.Forget();
    m_scene.reset();
}
