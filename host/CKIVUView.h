// The 3-D view of a document: an OpenGL widget that draws the scene's base list with the document's
// solid drawing mode and its auxiliary list with the auxiliary mode, then the selection drawn through
// other geometry (transparent picking), the hover highlight, the clip plane and the axis triad. The
// user drives it by commands (interaction modes, orientations, drawing modes, colours, copy, face
// normal views), by the mouse (in mode 0: left drag rotates, right drag pans, middle drag zooms, a
// click picks, a right click opens the context menu, moving without buttons hovers) and by keys.
// The scene is compiled into OpenGL display lists (the wireframe and shaded solid lists, which call
// a list per face of a smooth body and per other base entity, the auxiliary list, the selection
// and hover highlight lists and the triad) and a frame only calls them: a list is compiled again
// when what it shows changed (the lists' contents, an entity's material, the drawing modes and
// view colours, the selection, the hovered entity), a changed face alone when only faces changed.
// Picks run OpenGL's selection mode over the same lists, calling only the faces whose box lies
// under the cursor.
#pragma once

#include <QColor>
#include <QOpenGLWidget>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "afx/afxwin.h"
#include "host/CKIVUCamera.h"
#include "interfaces/IKIVUView.h"

class CAQVClipPlaneDlg;
class CKIVUSketchMan;
struct kvuScreenMapping;
class CKIVUDoc;
class IKIVUApp;
class QDialog;
class QRubberBand;
class kvuContainer;
struct KivuCommandState;

class CKIVUView : public QOpenGLWidget, public IKIVUView {
public:
    CKIVUView(CKIVUDoc* doc, IKIVUApp* app, QWidget* parent = nullptr);
    ~CKIVUView() override;

    int Redraw(int solids, int auxiliary, int sketches) override;
    int SetDrawModes(int solidMode, int auxiliaryMode) override;
    int SetMode(int solidMode, int auxiliaryMode) override;
    int GetSolidDrawMode() override;
    int GetAuxDrawMode() override;
    IKIVUSketchMan* GetSketchManager() override;
    int GetSelectedEntities(CObList& entities) override;
    int GetSelectedIds(CList<long long, long long>& ids) override;
    void ClearSelection() override;
    int DeselectById(long long id) override;
    int DeselectEntity(IKIVUEnt* entity) override;
    int SelectEntity(IKIVUEnt* entity) override;
    int SelectById(long long id) override;
    void SetMultiplePicking(int flag) override;
    int SetTransparentPicking(int flag) override;
    // Sketch mode off: the manager clears; on: it leaves sketch mode, clears and enters it again.
    void ClearSketches() override;
    void FitScene() override;
    int SetStandardView(int view) override;
    void FitEntities(CObList& entities, const double* orientation) override;
    float GetPixelSize() override { return m_camera.GetPixelSize(); }

    // Picks at the window point (pixels from the top left) the way a click does; the entity the
    // selection took, or null.
    IKIVUEnt* PickAt(int x, int y, bool control);
    // The hover pick at the window point: the entity under it (by the pick filter) becomes the
    // hover highlight; 1 when the highlight changed. Only a change recompiles the hover list and
    // asks for a frame.
    int HoverPick(int x, int y);
    // How many times each display list was compiled since the view was made.
    struct ListCompiles {
        int solid = 0;
        // Faces (or base entities) whose own lists were compiled again without the solid lists.
        int parts = 0;
        int auxiliary = 0;
        int selection = 0;
        int hover = 0;
    };
    const ListCompiles& Compiles() const { return m_compiles; }
    // How many frames the view drew since it was made.
    int Frames() const { return m_frames; }
    // Asks for a frame that compiles what changed of the solid and auxiliary lists (the scene's
    // counts, the drawing modes and the view colours tell) and the selection highlight list.
    void BuildDisplayLists(int solids, int auxiliary, int sketches);
    kvuContainer* Hovered() const;
    // The pick cursor the hover set on the view: 264 over a face, 265 over an edge, 263 over a
    // vertex, 0 for the arrow (nothing, a body or a group under the cursor).
    int PickCursor() const { return m_pickCursor; }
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
    int SketchMode() const { return m_sketchMode; }
    int TransparentPicking() const { return m_transparentPicking; }
    // Clip plane 0: points with a·x + b·y + c·z + d ≥ 0 stay visible while it is on. A null plane
    // does nothing.
    void SetClipPlane(const double* plane, int on);
    void GetClipPlane(double* plane, int* on) const;
    // The context menu's items as they would be shown (the add-on's first, then the view's).
    HMENU BuildContextMenu();
    CKIVUSketchMan* SketchManager() const { return m_sketchMan.get(); }
    // The matrices and viewport of the last frame, for turning window points into world points.
    kvuScreenMapping ScreenMapping() const;
    // Copies the view's picture (width rounded down to a multiple of 4) to the clipboard.
    QImage CopyToClipboard();

    // Chooses a colour starting at the given one; an invalid colour for Cancel. The colour dialog
    // unless replaced (programs without a user at the screen replace it).
    static std::function<QColor(const QColor&)>& ColorChooser();
    // Runs the drawing-modes dialog; its result. Modal unless replaced.
    static std::function<int(QDialog&)>& DrawDialogRunner();
    // The clip plane dialog; null before the first clip-plane command.
    CAQVClipPlaneDlg* ClipDialog() const { return m_clipDialog.data(); }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Compiles the lists that are out of date; the view's context must be current.
    void UpdateDisplayLists();
    void CompileSolidLists();
    // Compiles again the lists of the parts whose entities changed since the last compile.
    void RecompileChangedParts();
    void ReleasePickParts();
    struct PickPart;
    // Splits a large face into pieces of a few hundred triangles and its edges, each with a list
    // and a box, so that a pick pass calls only the pieces under the cursor.
    void ChunkFace(PickPart& part, const kvuContainer* face);
    // The pick pass over the solid lists: the parts whose window box, widened by the margin, holds
    // the point (window pixels, y from the bottom).
    void CallPickParts(double x, double y, double margin);
    // Takes the auxiliary entities' drawing mode and lighting for the frames to come. They are drawn
    // by DrawAuxiliary straight from the scene at each frame, never into a display list: the
    // auxiliary list mixes many short primitives with material, name and mode changes, and Mesa's
    // display-list compiler (22.x) writes the link to its next block of nodes 4 bytes past the end
    // of its 1024-byte block when an aligned vertex-list node is padded into the last nodes of a
    // block; with an allocator that packs its blocks (mimalloc) that overwrote the next block's
    // free-list link and the program faulted soon after.
    void CompileAuxiliaryList();
    void DrawAuxiliary();
    void RebuildSelectionList();
    void BuildHoverList(kvuContainer* entity);
    void CompileTriad();
    // One frame from the lists: solids, auxiliary entities, sketches, then the highlights when
    // asked, the clip plane around all of them, and the triad.
    void RenderScene(int showHighlights);
    void DrawTriad();
    void ReleaseLists();
    void FitToVolume(const double volume[6]);
    // The entity under the window point that the pick filter accepts, by a pick pass over the
    // compiled solid lists (and the auxiliary list when asked) and the sketches; the hit records
    // and the number of entities hit when asked.
    IKIVUEnt* PickEntity(int x, int y, int* hitCount, int* accepted, bool auxiliary);
    void ShowContextMenu(const QPoint& screen);
    void ViewAlongFaceNormal(bool against);
    bool ChooseColor(float rgba[4], bool keepAlpha);
    void SetModeCursor();
    // The cursor of the entity under the cursor (null for none), by its kind.
    void SetPickCursor(kvuContainer* entity);

    CKIVUDoc* m_doc;
    IKIVUApp* m_app;
    CKIVUCamera m_camera;
    bool m_fitted = false;
    int m_transparentPicking = 0;
    int m_mode = 0;
    int m_sketchMode = 0;
    int m_clipOn = 0;
    double m_clip[4] = {0, 0, 0, 0};
    std::uint32_t m_hoveredName = 0;
    bool m_hoverShown = false;
    // Display lists of the view's context (0 before the context is made) and the lighting each is
    // drawn with.
    unsigned m_wireList = 0;
    unsigned m_shadedList = 0;
    unsigned m_currentSolidList = 0;
    unsigned m_selectionList = 0;
    unsigned m_hoverList = 0;
    unsigned m_triadList = 0;
    int m_solidLighting = 0;
    int m_auxLighting = 0;
    int m_selectionLighting = 0;
    int m_hoverLighting = 0;
    // What the lists were compiled from.
    bool m_solidsStale = true;
    bool m_auxStale = true;
    bool m_selectionStale = true;
    bool m_hoverStale = true;
    unsigned long long m_builtBaseRevision = 0;
    unsigned long long m_builtAuxRevision = 0;
    unsigned long long m_builtContent = 0;
    unsigned long long m_builtAuxContent = 0;
    float m_builtColours[16] = {};
    unsigned long long m_builtSelection = 0;
    int m_builtSolidMode = -1;
    int m_builtAuxMode = -1;
    int m_builtTransparent = -1;
    double m_triadRadius = -1;
    int m_triadWhole = -1;
    ListCompiles m_compiles;
    // The lists the solid lists call: a wireframe and a shaded list per base entity, or per face
    // of a smooth body (named by the body around them), with the part's model box when it has one.
    // A piece of a large face for pick passes only: some of its triangles, or one of its edges.
    struct PickChunk {
        unsigned list = 0;
        double box[6] = {0, 0, 0, 0, 0, 0};
    };
    struct PickPart {
        std::vector<PickChunk> chunks; // a large face's pieces, called by picks instead of its lists
        kvuContainer* entity = nullptr;
        kvuContainer* body = nullptr; // the smooth body of a face, null for a base entity
        unsigned wire = 0;
        unsigned shaded = 0;
        unsigned outerName = 0;
        bool bounded = false;
        double box[6] = {0, 0, 0, 0, 0, 0};
    };
    std::vector<PickPart> m_pickParts;
    unsigned m_partLists = 0;
    int m_partListCount = 0;
    // The list ranges of the large faces' pieces.
    std::vector<std::pair<unsigned, int>> m_chunkLists;
    int m_frames = 0;
    int m_pickCursor = 0;
    QPoint m_press;
    QPoint m_last;
    QPoint m_anchor;
    bool m_zooming = false;
    QRubberBand* m_band = nullptr;
    // Owned by the view; the pointer empties should its parent window delete it first.
    QPointer<CAQVClipPlaneDlg> m_clipDialog;
    std::unique_ptr<CKIVUSketchMan> m_sketchMan;
};
