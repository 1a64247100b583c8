#include "host/CKIVUView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "host/CKIVUData.h"
#include "host/CKIVUDoc.h"
#include "host/CKIVUSelection.h"
#include "host/CMainFrame.h"
#include "host/kvuEntity.h"
#include "host/kvuScene.h"
#include "interfaces/IKIVUAddOnDoc.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUInterface.h"

CKIVUView::CKIVUView(CKIVUDoc* doc, IKIVUApp* app, QWidget* parent) : QOpenGLWidget(parent), m_doc(doc), m_app(app) {
    setMinimumSize(200, 200);
    setFocusPolicy(Qt::StrongFocus);
}

CKIVUView::~CKIVUView() = default;

void CKIVUView::SetBackground(const float rgb[3]) {
    std::copy(rgb, rgb + 3, KivuViewColors().background);
    update();
}

void CKIVUView::initializeGL() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glPointSize(4.0f);
}

void CKIVUView::resizeGL(int w, int h) {
    const int vp[4] = {0, 0, w, h};
    (void)vp;
    m_camera.ApplyProjection(w, h);
}

void CKIVUView::FitToVolume(const double v[6]) {
    const Vector3d centre{(v[0] + v[1]) / 2, (v[2] + v[3]) / 2, (v[4] + v[5]) / 2};
    const double dx = v[1] - v[0], dy = v[3] - v[2], dz = v[5] - v[4];
    double radius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
    if (!(radius > 0) || !std::isfinite(radius))
        radius = 1.0;
    const int vp[4] = {0, 0, width(), height()};
    // The size scales pan, zoom and the near and far planes: the scene's own radius.
    m_camera.SetSize(radius);
    m_camera.Fit(centre, radius, vp, CKIVUCamera::Parallel);
    m_camera.ApplyProjection(width(), height());
}

void CKIVUView::FitScene() {
    kvuScene* scene = m_doc ? m_doc->Scene() : nullptr;
    double v[6] = {0, 0, 0, 0, 0, 0};
    if (scene)
        scene->GetViewVolume(v);
    FitToVolume(v);
    m_fitted = true;
    update();
}

void CKIVUView::FitEntities(CObList& entities, const double* orientation) {
    IKIVUInterface* session = m_doc ? m_doc->Session() : nullptr;
    double v[6] = {0, 0, 0, 0, 0, 0};
    bool any = false;
    for (POSITION pos = entities.GetHeadPosition(); pos && session;) {
        auto* e = dynamic_cast<IKIVUEnt*>(entities.GetNext(pos));
        double box[6];
        if (!e || session->GetEntityBox(e, box) != 0)
            continue;
        // The session's box is (xmin, ymin, zmin, xmax, ymax, zmax).
        const double b[6] = {box[0], box[3], box[1], box[4], box[2], box[5]};
        for (int i = 0; i < 6; i += 2) {
            v[i] = any ? std::min(v[i], b[i]) : b[i];
            v[i + 1] = any ? std::max(v[i + 1], b[i + 1]) : b[i + 1];
        }
        any = true;
    }
    if (orientation)
        m_camera.SetOrientation(orientation);
    if (any)
        FitToVolume(v);
    update();
}

int CKIVUView::SetStandardView(int view) {
    const int done = m_camera.SetStandardView(view);
    update();
    return done;
}

void CKIVUView::DrawScene(int names) {
    kvuScene* scene = m_doc ? m_doc->Scene() : nullptr;
    if (!scene)
        return;
    // Wires (modes 1 and 4) are drawn unlit in the wireframe colour; shaded modes lit in the
    // shade colour. Auxiliary entities (feature groups) draw with their own materials.
    const int solid = m_doc->m_solidMode;
    const int aux = m_doc->m_auxMode;
    const kvuMaterial material = solid == 1 ? KivuViewColors().wireframe : KivuViewColors().shade;
    if (solid == 1 || solid == 4)
        glDisable(GL_LIGHTING);
    else
        glEnable(GL_LIGHTING);
    for (kvuContainer* e : scene->BaseList()) {
        kvuSetDrawingMode(solid);
        e->Render(solid, material, names);
    }
    if (aux == 1 || aux == 4)
        glDisable(GL_LIGHTING);
    else
        glEnable(GL_LIGHTING);
    for (kvuContainer* e : scene->AuxList()) {
        kvuSetDrawingMode(aux);
        e->DrawWithMode(aux);
    }
}

void CKIVUView::paintGL() {
    if (!m_fitted && m_doc && m_doc->Scene())
        FitScene();
    const float* background = KivuViewColors().background;
    glClearColor(background[0], background[1], background[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const qreal ratio = devicePixelRatioF();
    const int w = static_cast<int>(width() * ratio), h = static_cast<int>(height() * ratio);
    glViewport(0, 0, w, h);
    m_camera.ApplyProjection(w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m_camera.ProjectionMatrix().data());
    // Lights are fixed to the eye: placed with an identity modelview.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (m_doc && m_doc->Scene())
        m_doc->Scene()->ApplyLights();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    kvuSetViewDepthTest(true);
    m_camera.LoadOrientation();
    DrawScene(0);
}

int CKIVUView::Redraw(int, int, int) {
    update();
    return 1;
}

int CKIVUView::SetDrawModes(int solidMode, int auxiliaryMode) {
    if (!m_doc)
        return 0;
    if (solidMode != 0)
        m_doc->m_solidMode = solidMode;
    if (auxiliaryMode != 0)
        m_doc->m_auxMode = auxiliaryMode;
    update();
    return 1;
}

int CKIVUView::GetSolidDrawMode() { return m_doc ? m_doc->m_solidMode : 0; }
int CKIVUView::GetAuxDrawMode() { return m_doc ? m_doc->m_auxMode : 0; }

int CKIVUView::GetSelectedEntities(CObList& entities) {
    if (!m_doc)
        return 0;
    for (kvuContainer* e : m_doc->Selection().Entities())
        entities.AddTail(e);
    return static_cast<int>(m_doc->Selection().Entities().size());
}

int CKIVUView::GetSelectedIds(CList<long long, long long>& ids) {
    if (!m_doc)
        return 0;
    for (kvuContainer* e : m_doc->Selection().Entities())
        ids.AddTail(e->GetId());
    return static_cast<int>(m_doc->Selection().Entities().size());
}

void CKIVUView::ClearSelection() {
    if (m_doc)
        m_doc->Selection().Clear(GetSolidDrawMode());
}

int CKIVUView::DeselectEntity(IKIVUEnt* entity) {
    return m_doc && entity && m_doc->Selection().Deselect(static_cast<kvuContainer*>(entity), GetSolidDrawMode());
}

int CKIVUView::DeselectById(long long id) {
    return m_doc && m_doc->Scene() ? DeselectEntity(m_doc->Scene()->FindEntity(id)) : 0;
}

int CKIVUView::SelectEntity(IKIVUEnt* entity) {
    return m_doc && entity && m_doc->Selection().Select(static_cast<kvuContainer*>(entity), GetSolidDrawMode());
}

int CKIVUView::SelectById(long long id) {
    return m_doc && m_doc->Scene() ? SelectEntity(m_doc->Scene()->FindEntity(id)) : 0;
}

void CKIVUView::SetMultiplePicking(int flag) {
    if (m_doc)
        m_doc->Selection().m_multiple = flag;
}

int CKIVUView::SetTransparentPicking(int flag) {
    const int previous = m_transparentPicking;
    m_transparentPicking = flag;
    return previous;
}

IKIVUEnt* CKIVUView::PickAt(int x, int y, bool control) {
    kvuScene* scene = m_doc ? m_doc->Scene() : nullptr;
    if (!scene)
        return nullptr;
    makeCurrent();
    const qreal ratio = devicePixelRatioF();
    const int w = static_cast<int>(width() * ratio), h = static_cast<int>(height() * ratio);
    GLint viewport[4] = {0, 0, w, h};
    scene->PrepareSelectionBuffer();
    glRenderMode(GL_SELECT);
    glInitNames();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPickMatrix(x * ratio, h - y * ratio, 5.0, 5.0, viewport);
    glMultMatrixd(m_camera.ProjectionMatrix().data());
    m_camera.LoadOrientation();
    glEnable(GL_DEPTH_TEST);
    DrawScene(1);
    const GLint hits = glRenderMode(GL_RENDER);
    doneCurrent();
    std::vector<IKIVUEnt*> found;
    scene->ProcessHits(hits, found, 0);
    IKIVUEnt* picked = found.empty() ? nullptr : found.front();
    if (picked)
        m_doc->Selection().Pick(static_cast<kvuContainer*>(picked), control, GetSolidDrawMode());
    else if (!control && !m_doc->Selection().m_multiple)
        m_doc->Selection().Clear(GetSolidDrawMode());
    if (IKIVUAddOnDoc* addOn = m_doc->GetAddOnDoc())
        addOn->OnViewPick();
    update();
    return picked;
}

void CKIVUView::mousePressEvent(QMouseEvent* event) {
    m_press = m_last = event->position().toPoint();
    m_dragged = false;
}

void CKIVUView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if ((p - m_press).manhattanLength() > 3)
        m_dragged = true;
    if (event->buttons() & Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier))
        m_camera.Trackball(p.x(), p.y(), m_last.x(), m_last.y(), 0.4);
    else if (event->buttons() & (Qt::MiddleButton | Qt::LeftButton))
        m_camera.Pan(p.x(), p.y(), m_last.x(), m_last.y());
    else if (event->buttons() & Qt::RightButton)
        m_camera.Zoom(p.x(), p.y(), m_last.x(), m_last.y());
    m_last = p;
    update();
}

void CKIVUView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !m_dragged)
        PickAt(m_press.x(), m_press.y(), (event->modifiers() & Qt::ControlModifier) != 0);
}

void CKIVUView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 8;
    m_camera.Zoom(0, -steps, 0, 0);
    update();
}

namespace {

struct ViewCommandCode {
    unsigned id;
    int code;
};
constexpr ViewCommandCode kViewOrientations[] = {{32780, 0}, {32893, 1}, {32962, 2}, {32889, 3},
                                                 {32892, 4}, {32891, 5}, {32890, 6}};
constexpr ViewCommandCode kViewDrawModes[] = {{32778, 1}, {32810, 2}, {32811, 3}, {32787, 4}, {33061, 5}};
constexpr ViewCommandCode kViewInteraction[] = {{32772, 1}, {32773, 2}, {32774, 3}, {32781, 4}};

} // namespace

bool CKIVUView::OnCommand(unsigned id) {
    for (const ViewCommandCode& c : kViewOrientations)
        if (c.id == id) {
            SetStandardView(c.code);
            return true;
        }
    for (const ViewCommandCode& c : kViewDrawModes)
        if (c.id == id) {
            SetDrawModes(c.code, 0);
            return true;
        }
    for (const ViewCommandCode& c : kViewInteraction)
        if (c.id == id) {
            if (m_mode == c.code) {
                m_mode = 0;
                unsetCursor();
            } else {
                m_mode = c.code;
            }
            return true;
        }
    switch (id) {
    case 32964:
        FitScene();
        return true;
    default:
        return false;
    }
}

bool CKIVUView::CommandState(unsigned id, KivuCommandState& state) {
    for (const ViewCommandCode& c : kViewInteraction)
        if (c.id == id) {
            state.checked = m_mode == c.code;
            return true;
        }
    if (id == 32778 || id == 32811 || id == 33061) {
        for (const ViewCommandCode& c : kViewDrawModes)
            if (c.id == id)
                state.checked = GetSolidDrawMode() == c.code;
        return true;
    }
    return false;
}
