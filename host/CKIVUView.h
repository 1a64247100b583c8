// The 3-D view of a document: an OpenGL widget that draws the scene's base list with the document's
// solid drawing mode and its auxiliary list with the auxiliary mode, navigates with the camera
// (left drag rotates, middle drag or Shift+left pans, right drag or the wheel zooms), and resolves a
// click into a pick of the scene.
#pragma once

#include <QOpenGLWidget>
#include <QPoint>

#include "host/CKIVUCamera.h"
#include "interfaces/IKIVUView.h"

class CKIVUDoc;
class IKIVUApp;
struct KivuCommandState;

class CKIVUView : public QOpenGLWidget, public IKIVUView {
public:
    CKIVUView(CKIVUDoc* doc, IKIVUApp* app, QWidget* parent = nullptr);
    ~CKIVUView() override;

    int Redraw(int solids, int auxiliary, int sketches) override;
    int SetDrawModes(int solidMode, int auxiliaryMode) override;
    int GetSolidDrawMode() override;
    int GetAuxDrawMode() override;
    IKIVUSketchMan* GetSketchManager() override { return nullptr; }
    int GetSelectedEntities(CObList& entities) override;
    int GetSelectedIds(CList<long long, long long>& ids) override;
    void ClearSelection() override;
    int DeselectById(long long id) override;
    int DeselectEntity(IKIVUEnt* entity) override;
    int SelectEntity(IKIVUEnt* entity) override;
    int SelectById(long long id) override;
    void SetMultiplePicking(int flag) override;
    int SetTransparentPicking(int flag) override;
    void ClearSketches() override {}
    void FitScene() override;
    int SetStandardView(int view) override;
    void FitEntities(CObList& entities, const double* orientation) override;
    float GetPixelSize() override { return m_camera.GetPixelSize(); }

    // Picks at the window point (pixels from the top left) the way a click does; the entity the
    // selection took, or null.
    IKIVUEnt* PickAt(int x, int y, bool control);
    CKIVUCamera& Camera() { return m_camera; }
    CKIVUDoc* Document() const { return m_doc; }
    void SetBackground(const float rgb[3]);
    // The view's commands (modes, orientations, drawing modes, colours, copy, ...); false for a
    // command the view does not handle.
    bool OnCommand(unsigned id);
    // The check state of the view's commands; false for a command it does not handle.
    bool CommandState(unsigned id, KivuCommandState& state);
    // 0 none (picking), 1 rotate, 2 pan, 3 zoom, 4 zoom window.
    int InteractionMode() const { return m_mode; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void DrawScene(int names);
    void FitToVolume(const double volume[6]);

    CKIVUDoc* m_doc;
    IKIVUApp* m_app;
    CKIVUCamera m_camera;
    bool m_fitted = false;
    int m_transparentPicking = 0;
    int m_mode = 0;
    QPoint m_press;
    QPoint m_last;
    bool m_dragged = false;
};
