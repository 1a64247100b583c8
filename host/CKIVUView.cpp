/*
 * Draws a document's scene with OpenGL display lists and turns mouse, keyboard and menu input into
 * camera moves, picks and sketch shapes. Before a frame or a pick, UpdateDisplayLists compares
 * revision numbers, modes and colours with those last compiled and rebuilds what differs;
 * RenderScene then calls the lists. A pick draws the parts near the cursor in GL selection mode
 * and lets the scene turn the hits into entities. Most changes just set state and ask for a
 * repaint. The lists live in the view's context, which must be current wherever they are compiled
 * or deleted.
 */
#include "host/CKIVUView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QRubberBand>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>

#include "host/CKIVUData.h"
#include "host/CKIVUDoc.h"
#include "host/CKIVUSelection.h"
#include "host/CMainFrame.h"
#include "host/CKIVUApp.h"
#include "host/CAQVDialogs.h"
#include "host/CKIVUSketchMan.h"
#include "host/kvuSketch.h"
#include <QPainter>
#include "host/kvuEntity.h"
#include "host/kvuScene.h"
#include "interfaces/IKIVUAddOn.h"
#include "interfaces/IKIVUAddOnDoc.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUInterface.h"

CKIVUView::CKIVUView(CKIVUDoc* doc, IKIVUApp* app, QWidget* parent) : QOpenGLWidget(parent), m_doc(doc), m_app(app) {
    setMinimumSize(200, 200);
    // Strong focus lets the view take key presses after a click as well as by tabbing.
    setFocusPolicy(Qt::StrongFocus);
    // Moves without buttons reach the view for the hover pick.
    setMouseTracking(true);
    m_sketchMan = std::make_unique<CKIVUSketchMan>(this, app);
}

CKIVUView::~CKIVUView() {
    // The clip dialog was built with a pointer to this view, so it goes before the view's own
    // state does.
    delete m_clipDialog.data();
    // The lists live in the view's context: they go while it can still be made current.
    if (context() && context()->isValid()) {
        makeCurrent();
        ReleaseLists();
        doneCurrent();
    }
}

// Needs the view's context to be current. Each handle is zeroed after its deletion, so a second
// call deletes nothing, and m_currentSolidList is reset too because it is a copy of one of those
// handles.
void CKIVUView::ReleaseLists() {
    ReleasePickParts();
    for (unsigned* list : {&m_wireList, &m_shadedList, &m_selectionList, &m_hoverList, &m_triadList}) {
        if (*list)
            glDeleteLists(*list, 1);
        *list = 0;
    }
    m_currentSolidList = 0;
}

IKIVUSketchMan* CKIVUView::GetSketchManager() {
    return m_sketchMan.get();
}

// In sketch mode the mode is switched off and on around the clearing, because the clearing leaves
// no current sketch to draw into. The selection is empty by then, so the new sketch keeps the
// plane of the old one.
void CKIVUView::ClearSketches() {
    if (!m_sketchMode) {
        m_sketchMan->ClearSketches();
        return;
    }
    m_sketchMan->SetSketchMode(0);
    m_sketchMan->ClearSketches();
    m_sketchMan->SetSketchMode(1);
}

// Uses the widget's logical size, the unit mouse positions arrive in, whereas paintGL works in
// device pixels. A width or height of zero counts as 1, so that the mapping never has an empty
// viewport.
kvuScreenMapping CKIVUView::ScreenMapping() const {
    kvuScreenMapping mapping;
    mapping.modelview = m_camera.Orientation();
    mapping.projection = m_camera.ProjectionMatrix();
    mapping.viewport[2] = std::max(1, width());
    mapping.viewport[3] = std::max(1, height());
    return mapping;
}

void CKIVUView::SetBackground(const float rgb[3]) {
    std::copy(rgb, rgb + 3, KivuViewColors().background);
    update();
}

void CKIVUView::initializeGL() {
    // Feature groups are drawn over the very faces of the solid list: an equal depth must pass.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    // Normals are brought back to unit length after the model-view matrix, so a scale in it does
    // not change the brightness.
    glEnable(GL_NORMALIZE);
    // Back faces are lit as well, with their normals reversed, so surfaces seen from behind do not
    // turn dark.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glPointSize(4.0f);
    // A context made again (the widget moved to another window) has none of the old lists.
    m_pickParts.clear();
    m_partLists = 0;
    m_partListCount = 0;
    m_wireList = glGenLists(1);
    m_shadedList = glGenLists(1);
    m_selectionList = glGenLists(1);
    m_hoverList = glGenLists(1);
    m_triadList = glGenLists(1);
    m_currentSolidList = m_shadedList;
    if (!m_selectionList || !m_hoverList)
        AfxMessageBox("Failed to create display list for pick or highlight", MB_OK);
    // Everything counts as stale, so the first frame in this context fills all the new lists. The
    // radius of -1 does the same for the triad, whose test compares it with the camera's radius.
    m_solidsStale = m_auxStale = m_selectionStale = m_hoverStale = true;
    m_triadRadius = -1;
}

void CKIVUView::resizeGL(int w, int h) {
    const int vp[4] = {0, 0, w, h};
    (void)vp;
    m_camera.ApplyProjection(w, h);
}

// The volume comes as (xmin, xmax, ymin, ymax, zmin, zmax) and is fitted by the sphere around it:
// sides of 2, 4 and 4 give a radius of 6 / 2 = 3. A single point, or a size that is not finite,
// falls back to radius 1; the negated comparison also catches not-a-number.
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

// Without a scene the zero volume fits a unit sphere at the origin. The m_fitted flag keeps
// paintGL from fitting again, which would undo the user's zoom at the next frame.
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
        // An entry that is no entity, or whose box the session cannot give, is left out and does
        // not stop the fit.
        if (!e || session->GetEntityBox(e, box) != 0)
            continue;
        // The session's box is (xmin, ymin, zmin, xmax, ymax, zmax).
        const double b[6] = {box[0], box[3], box[1], box[4], box[2], box[5]};
        // The first box replaces the zeros instead of widening them, otherwise the origin would be
        // drawn into the fit. Boxes from 5 to 6 and from 8 to 9 in x therefore give 5 to 9, not 0
        // to 9.
        for (int i = 0; i < 6; i += 2) {
            v[i] = any ? std::min(v[i], b[i]) : b[i];
            v[i + 1] = any ? std::max(v[i + 1], b[i + 1]) : b[i + 1];
        }
        any = true;
    }
    if (orientation)
        m_camera.SetOrientation(orientation);
    // When no box was found the zoom stays as it is, though a given orientation has already been
    // applied.
    if (any)
        FitToVolume(v);
    update();
}

int CKIVUView::SetStandardView(int view) {
    const int done = m_camera.SetStandardView(view);
    update();
    return done;
}

// A mode of 0 leaves that setting as it is, so one call can change either of them alone. The
// active add-on document hears of the solid mode only.
int CKIVUView::SetDrawModes(int solidMode, int auxiliaryMode) {
    if (!m_doc)
        return 0;
    if (solidMode != 0) {
        m_doc->m_solidMode = solidMode;
        if (IKIVUAddOnDoc* active = m_app ? m_app->GetActiveAddOnDoc() : nullptr)
            active->SetViewMode(solidMode);
    }
    if (auxiliaryMode != 0)
        m_doc->m_auxMode = auxiliaryMode;
    update();
    return 1;
}

// Checks both modes before it stores either, so a value outside 0 to 5 changes nothing at all.
// Unlike SetDrawModes it does not tell the add-on document.
int CKIVUView::SetMode(int solidMode, int auxiliaryMode) {
    const auto known = [](int mode) { return mode >= 0 && mode <= 5; };
    if (!m_doc || !known(solidMode) || !known(auxiliaryMode))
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

// Appends to the caller's list without emptying it, in pick order, so the tail is the entity
// picked last. The count returned is that of the selection, not of the list.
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

// Changes the set and the highlight flags but asks for no repaint: the selection's revision has
// moved, and the next frame rebuilds the highlight list because of it.
void CKIVUView::ClearSelection() {
    if (m_doc)
        m_doc->Selection().Clear(GetSolidDrawMode());
}

// The static cast relies on the entity being a kvuContainer, as the members of the selection are.
// The result is 1 only if the entity was selected.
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
    m_transparentPicking = flag;
    // Nothing is recompiled here. The request marks the selection list stale, and the next frame
    // compiles it with or without its depth test.
    return Redraw(0, 0, 0);
}


namespace {

// A view material: the common violet colour with the given highlight colour.
kvuMaterial ViewMaterial(const std::array<float, 4>& highlight) {
    kvuMaterial m;
    const float colour[4] = {0.6f, 0.2f, 1.0f, 1.0f};
    std::copy(colour, colour + 4, m.m_color);
    std::copy(highlight.begin(), highlight.end(), m.m_highlight);
    return m;
}

// Before compiling the base lists: the selected entities lose their highlight (the selection
// highlight list draws it over them) and the model-view matrix is the identity on a new stack entry.
// The selected entities, for EndBaseLists.
std::vector<kvuContainer*> BeginBaseLists(std::vector<kvuContainer*> selected, int mode) {
    // The argument was passed by value, so this is a copy: EndBaseLists highlights exactly these
    // entities again.
    for (kvuContainer* e : selected)
        e->SetHighlight(mode, 0);
    // The matrix mode stays on model-view while the lists are compiled, and the pop in
    // EndBaseLists depends on that.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    return selected;
}

// After compiling the base lists: the matrix entry goes and the selected entities are highlighted again.
void EndBaseLists(const std::vector<kvuContainer*>& selected, int mode) {
    glPopMatrix();
    for (kvuContainer* e : selected)
        e->SetHighlight(mode, 1);
}

// The hover highlight's material.
const kvuMaterial& ViewHoverMaterial() {
    static const kvuMaterial material = ViewMaterial({0.5f, 1.0f, 1.0f, 1.0f});
    return material;
}

QColor ViewToColor(const float* rgba) {
    auto byte = [](float c) { return std::clamp(static_cast<int>(c * 255.0f), 0, 255); };
    return QColor(byte(rgba[0]), byte(rgba[1]), byte(rgba[2]));
}

// One shaft of the axis triad along +z: a cylinder, a cone at its end and the disk closing the
// cone's base.
void ViewTriadArrow(GLUquadric* quadric, double u) {
    // The arrow is 12u long: a shaft of 10u with radius u/2 and a cone of 2u with base radius u.
    // The half turn before the disk makes its outer side face back along the shaft.
    gluCylinder(quadric, u / 2, u / 2, 10 * u, 10, 1);
    glPushMatrix();
    glTranslated(0, 0, 10 * u);
    gluCylinder(quadric, u, 0, 2 * u, 10, 1);
    glRotated(180, 1, 0, 0);
    gluDisk(quadric, u / 2, u, 10, 1);
    glPopMatrix();
}

} // namespace

// The three arguments choose nothing. Any call marks the selection list stale and asks for a
// frame, and the comparisons in UpdateDisplayLists decide about the other lists.
void CKIVUView::BuildDisplayLists(int, int, int) {
    // What the solid and auxiliary lists show is known (the scene's counts, the drawing modes
    // and the view colours): the next frame compiles what changed of it, and no more.
    m_selectionStale = true;
    update();
}

namespace {

// The wireframe and shade materials' colours and highlight colours, one after the other.
void ViewColoursNow(float out[16]) {
    const kvuMaterial* materials[2] = {&KivuViewColors().wireframe, &KivuViewColors().shade};
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 4; ++i) {
            // The wireframe values fill 0 to 7 and the shade values 8 to 15, each as colour and
            // then highlight. For the shade material, m = 1 and i = 2 write elements 10 and 14.
            out[8 * m + i] = materials[m]->m_color[i];
            out[8 * m + 4 + i] = materials[m]->m_highlight[i];
        }
}

} // namespace

// Needs a current context and does nothing before initializeGL has made the lists. The order
// matters: compiling the solids switches highlight flags off and on, and the selection list
// depends on the finished solids, so it follows them.
void CKIVUView::UpdateDisplayLists() {
    kvuScene* scene = m_doc ? m_doc->Scene() : nullptr;
    if (!scene || !m_wireList)
        return;
    float colours[16];
    ViewColoursNow(colours);
    bool solids = false;
    // A change of the base list, the mode or the colours can affect any part, so all are built
    // again. A change of content alone goes the cheaper way, through the parts whose stamps moved.
    if (m_solidsStale || scene->BaseRevision() != m_builtBaseRevision || m_builtSolidMode != m_doc->m_solidMode ||
        !std::equal(colours, colours + 16, m_builtColours)) {
        CompileSolidLists();
        solids = true;
    } else if (scene->ContentRevision() != m_builtContent) {
        RecompileChangedParts();
        solids = true;
    }
    if (m_auxStale || scene->AuxRevision() != m_builtAuxRevision || m_builtAuxMode != m_doc->m_auxMode ||
        scene->ContentRevision() != m_builtAuxContent)
        CompileAuxiliaryList();
    // Recompiled solids also make the selection list stale, since it holds its own drawing of the
    // same entities.
    if (solids || m_selectionStale || m_builtSelection != m_doc->Selection().Revision() ||
        m_builtTransparent != m_transparentPicking)
        RebuildSelectionList();
    // When the selection list was rebuilt just before, it has already emptied the hover list and
    // cleared this flag.
    if (m_hoverStale)
        BuildHoverList(Hovered());
    CompileTriad();
}

namespace {

// The model box of a face (its triangles and edges); false when it has nothing to bound.
bool ViewFaceBox(const kvuContainer* face, double box[6]) {
    // The box is stored as a minimum and maximum per axis, and the first point sets both. The flag
    // any tells that first point from later ones, so a face away from the origin gets a tight box.
    bool any = false;
    const auto add = [&](const double* p) {
        for (int k = 0; k < 3; ++k) {
            box[2 * k] = any ? std::min(box[2 * k], p[k]) : p[k];
            box[2 * k + 1] = any ? std::max(box[2 * k + 1], p[k]) : p[k];
        }
        any = true;
    };
    const std::vector<kvuContainer*>* edges = nullptr;
    if (const auto* smooth = dynamic_cast<const kvuSmthFace*>(face)) {
        for (const kvuSmthTrngl& t : smooth->m_triangles)
            for (const auto& v : t.p)
                add(v);
        edges = &smooth->m_edges;
    } else if (const auto* flat = dynamic_cast<const kvuFace*>(face)) {
        for (const kvuFlatTrngl& t : flat->m_triangles)
            for (const auto& v : t.p)
                add(v);
        edges = &flat->m_edges;
    } else {
        return false;
    }
    for (const kvuContainer* e : *edges) {
        const auto* edge = dynamic_cast<const kvuEdge*>(e);
        // How another kind of edge draws is not known here. The face then counts as unbounded, and
        // CallPickParts draws it on every pick instead of missing it.
        if (!edge)
            return false;
        // The points are stored as a flat run of x, y, z, and an incomplete triple at the end is
        // ignored: 7 numbers give 2 points.
        for (std::size_t i = 0; i + 3 <= edge->m_points.size(); i += 3)
            add(&edge->m_points[i]);
    }
    return any;
}

} // namespace

// The part lists form one block of consecutive names, while each face cut into pieces has a block
// of its own. The context must be current, and the two solid lists that call the parts have to be
// compiled again afterwards.
void CKIVUView::ReleasePickParts() {
    if (m_partLists && m_partListCount > 0)
        glDeleteLists(m_partLists, m_partListCount);
    for (const auto& [first, count] : m_chunkLists)
        glDeleteLists(first, count);
    m_chunkLists.clear();
    m_partLists = 0;
    m_partListCount = 0;
    m_pickParts.clear();
}

// Gives each part its own pair of lists and builds the two solid lists out of calls to them. The
// selected entities stay without highlight until EndBaseLists, and at the end the state compiled
// from is noted for the comparisons in UpdateDisplayLists.
void CKIVUView::CompileSolidLists() {
    kvuScene* scene = m_doc->Scene();
    const int mode = m_doc->m_solidMode;
    // The base lists show the entities as they are, the selection apart: the selection highlight
    // list draws that over them, so that a selection change leaves these lists alone.
    const std::vector<kvuContainer*> selected = BeginBaseLists(m_doc->Selection().Entities(), mode);
    // Lighting is not recorded in the solid lists. RenderScene switches it from this flag before
    // the call, and modes 1 and 4 are drawn unlit.
    m_solidLighting = mode == 1 || mode == 4 ? 0 : 1;
    // Wireframe shows the wireframe list; the shaded list is still compiled (smooth shaded) so
    // that picks find faces in every mode.
    const int shadedMode = mode == 1 ? 3 : mode;
    m_currentSolidList = mode == 1 ? m_wireList : m_shadedList;
    const kvuMaterial wire(KivuViewColors().wireframe), shade(KivuViewColors().shade);

    // Each base entity, and each face of a smooth body, gets a wireframe and a shaded list of its
    // own: the solid lists call them in order, and a pick pass calls only those whose box lies
    // under the cursor.
    ReleasePickParts();
    // The exact type is asked for, not just a cast: a class derived from kvuSmthBody may draw
    // itself in another way, so it stays one part.
    const auto split = [](kvuContainer* e) -> kvuSmthBody* {
        auto* body = dynamic_cast<kvuSmthBody*>(e);
        return body && typeid(*body) == typeid(kvuSmthBody) ? body : nullptr;
    };
    int lists = 0;
    // A body with 6 faces needs 12 lists and any other entity 2, so the two together ask for 14.
    // The loop below has to use up the names in the same pattern, or it would run past the block.
    for (kvuContainer* e : scene->BaseList())
        lists += 2 * (split(e) ? static_cast<int>(split(e)->Children().size()) : 1);
    m_partLists = lists > 0 ? glGenLists(lists) : 0;
    m_partListCount = m_partLists ? lists : 0;
    unsigned next = m_partLists;
    const auto compile = [&](PickPart& part, kvuContainer* e, const kvuMaterial& wireUsed, const kvuMaterial& shadeUsed) {
        // The names are taken from the block in turn, wireframe first, so a part's two lists are
        // neighbours.
        part.wire = next++;
        part.shaded = next++;
        glNewList(part.wire, GL_COMPILE);
        kvuSetDrawingMode(1);
        e->Render(1, wireUsed, 1);
        glEndList();
        glNewList(part.shaded, GL_COMPILE);
        kvuSetDrawingMode(shadedMode);
        e->Render(shadedMode, shadeUsed, 1);
        glEndList();
    };
    std::vector<std::pair<std::size_t, std::size_t>> ranges; // the parts of each base entity
    for (kvuContainer* e : scene->BaseList()) {
        const std::size_t first = m_pickParts.size();
        // When no names could be had, each entity gets an empty range. The solid lists are then
        // compiled empty, and no list is opened under name 0.
        if (!m_partLists) {
            ranges.emplace_back(first, first);
            continue;
        }
        if (kvuSmthBody* body = split(e)) {
            // As the body draws itself: its name around its faces, each in the body's own
            // material when it has one.
            const kvuMaterial& wireUsed = body->GetOwnMaterial() ? body->GetMaterial() : wire;
            const kvuMaterial& shadeUsed = body->GetOwnMaterial() ? body->GetMaterial() : shade;
            for (kvuContainer* face : body->Children()) {
                PickPart part;
                part.entity = face;
                part.body = body;
                part.outerName = body->GetPickName();
                part.bounded = ViewFaceBox(face, part.box);
                compile(part, face, wireUsed, shadeUsed);
                // Only a bounded face is cut into pieces: the pieces are culled by box, and so is
                // the face around them.
                if (part.bounded)
                    ChunkFace(part, face);
                m_pickParts.push_back(std::move(part));
            }
        } else {
            PickPart part;
            part.entity = e;
            compile(part, e, wire, shade);
            m_pickParts.push_back(part);
        }
        ranges.emplace_back(first, m_pickParts.size());
    }
    const auto callParts = [&](bool wires) {
        // The ranges keep the scene's order of base entities and mark where one body's faces end,
        // so the body's name is pushed once around them and popped before the next entity.
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const auto [first, last] = ranges[i];
            const bool body = first < last && m_pickParts[first].outerName != 0;
            if (body) {
                glPushName(m_pickParts[first].outerName);
                kvuSetDrawingMode(wires ? 1 : shadedMode);
            }
            for (std::size_t k = first; k < last; ++k)
                glCallList(wires ? m_pickParts[k].wire : m_pickParts[k].shaded);
            if (body)
                glPopName();
        }
    };
    // The solid lists hold calls to the part lists, not copies of them. GL looks the name up when
    // it draws, so RecompileChangedParts can refill a part list and both solid lists show the
    // change without being rebuilt.
    glNewList(m_wireList, GL_COMPILE);
    callParts(true);
    glEndList();
    glNewList(m_shadedList, GL_COMPILE);
    callParts(false);
    glEndList();
    EndBaseLists(selected, mode);
    // These values are written after the compilation, and a difference from them is what triggers
    // the next one.
    m_builtSolidMode = mode;
    m_builtBaseRevision = scene->BaseRevision();
    m_builtContent = scene->ContentRevision();
    ViewColoursNow(m_builtColours);
    m_solidsStale = false;
    ++m_compiles.solid;
}

// Refills the lists of changed parts under their old names, which keeps the calls in the solid
// lists valid. It uses the mode of the last full compilation; a changed mode would have led to
// CompileSolidLists instead.
void CKIVUView::RecompileChangedParts() {
    kvuScene* scene = m_doc->Scene();
    const int mode = m_builtSolidMode;
    const int shadedMode = mode == 1 ? 3 : mode;
    const kvuMaterial wire(KivuViewColors().wireframe), shade(KivuViewColors().shade);
    // The latest change of what a face's lists draw: the face, its edges and its body.
    const auto stamp = [](const PickPart& part) {
        // Valid only for parts that belong to a body; the loop tests that pointer before it calls
        // here. With m_builtContent at 7, a face stamped 5 is still compiled again if its body or
        // one of its edges is stamped 9.
        std::uint64_t latest = std::max(part.entity->GetStamp(), part.body->GetStamp());
        const std::vector<kvuContainer*>* edges = nullptr;
        if (const auto* smooth = dynamic_cast<const kvuSmthFace*>(part.entity))
            edges = &smooth->m_edges;
        else if (const auto* flat = dynamic_cast<const kvuFace*>(part.entity))
            edges = &flat->m_edges;
        if (edges)
            for (const kvuContainer* e : *edges)
                latest = std::max(latest, e->GetStamp());
        return latest;
    };
    const std::vector<kvuContainer*> selected = BeginBaseLists(m_doc->Selection().Entities(), mode);
    for (const PickPart& part : m_pickParts) {
        // Base entities other than smooth bodies may draw others (groups, copies): they are
        // compiled again on every change.
        if (part.body && stamp(part) <= m_builtContent)
            continue;
        // The material is looked up afresh, because giving a body its own colour or taking it away
        // is one of the changes that lead here.
        const bool own = part.body && part.body->GetOwnMaterial();
        const kvuMaterial& wireUsed = own ? part.body->GetMaterial() : wire;
        const kvuMaterial& shadeUsed = own ? part.body->GetMaterial() : shade;
        glNewList(part.wire, GL_COMPILE);
        kvuSetDrawingMode(1);
        part.entity->Render(1, wireUsed, 1);
        glEndList();
        glNewList(part.shaded, GL_COMPILE);
        kvuSetDrawingMode(shadedMode);
        part.entity->Render(shadedMode, shadeUsed, 1);
        glEndList();
        ++m_compiles.parts;
    }
    EndBaseLists(selected, mode);
    // Set after the loop, since the loop compares the stamps with the old value.
    m_builtContent = scene->ContentRevision();
}

// Draws into the selection buffer the parts whose projected box comes near the pick point, so a
// pick need not pass the whole model through GL. The body name, face name and edge name are nested
// as in the full lists, so the hits read the same.
void CKIVUView::CallPickParts(double x, double y, double margin) {
    const KivuMatrix mvp = KivuMultiply(m_camera.ProjectionMatrix(), m_camera.Orientation());
    const qreal ratio = devicePixelRatioF();
    const double w = width() * ratio, h = height() * ratio;
    // Whether the box's window rectangle (with the margin) holds the pick point (window pixels,
    // y from the bottom). A corner behind the eye keeps the box.
    const auto under = [&](const double* b) {
        double lo[2] = {0, 0}, hi[2] = {0, 0};
        for (int c = 0; c < 8; ++c) {
            // The three bits of c choose minimum or maximum per axis: c = 5 is the corner (xmax,
            // ymin, zmax).
            const double p[3] = {b[c & 1 ? 1 : 0], b[c & 2 ? 3 : 2], b[c & 4 ? 5 : 4]};
            double v[4];
            for (int row = 0; row < 4; ++row)
                v[row] = mvp[static_cast<std::size_t>(row)] * p[0] + mvp[static_cast<std::size_t>(4 + row)] * p[1] +
                         mvp[static_cast<std::size_t>(8 + row)] * p[2] + mvp[static_cast<std::size_t>(12 + row)];
            // Dividing by a w of zero or less would mirror the corner and give a wrong rectangle,
            // so the box is kept without further tests.
            if (!(v[3] > 0))
                return true;
            // Maps -1 to 1 onto the window: with a width of 800 the value 0 lands at 400 and 0.5
            // at 600.
            const double wx = (v[0] / v[3] + 1) * w / 2, wy = (v[1] / v[3] + 1) * h / 2;
            lo[0] = c ? std::min(lo[0], wx) : wx;
            hi[0] = c ? std::max(hi[0], wx) : wx;
            lo[1] = c ? std::min(lo[1], wy) : wy;
            hi[1] = c ? std::max(hi[1], wy) : wy;
        }
        // The test may keep too much but is not meant to lose anything: the rectangle encloses the
        // projected box, and GL decides about the real hit.
        return x >= lo[0] - margin && x <= hi[0] + margin && y >= lo[1] - margin && y <= hi[1] + margin;
    };
    for (const PickPart& part : m_pickParts) {
        if (part.bounded && !under(part.box))
            continue;
        if (part.outerName)
            glPushName(part.outerName);
        // Both lists are called so that the edges can be hit in shaded modes and the faces in
        // wireframe.
        if (part.chunks.empty()) {
            glCallList(part.shaded);
            glCallList(part.wire);
        } else {
            // The pieces carry the face's geometry without its name: it goes around them.
            glPushName(static_cast<const kvuContainer*>(part.entity)->GetPickName());
            // The pieces record vertices and edge names but no drawing mode, so it is set here,
            // with wireframe replaced by mode 3 so that the faces count as filled.
            kvuSetDrawingMode(m_builtSolidMode == 1 ? 3 : m_builtSolidMode);
            for (const PickChunk& chunk : part.chunks)
                if (under(chunk.box))
                    glCallList(chunk.list);
            glPopName();
        }
        if (part.outerName)
            glPopName();
    }
}

namespace {

// Triangles per piece of a large face, and the size from which a face is cut into pieces.
constexpr std::size_t kViewChunkTriangles = 128;
// A face of 511 triangles stays whole, and one of 512 is cut into 4 pieces of 128.
constexpr std::size_t kViewChunkedFace = 512;

// Holds pointers to the face's own vertices, so sorting moves three pointers per triangle and
// copies no coordinates. It is valid only while the face's triangles stay where they are.
struct ViewTriangle {
    const double* p[3];
};

void ViewBoxOf(const std::vector<ViewTriangle>& t, std::size_t first, std::size_t last, double box[6]) {
    for (std::size_t i = first; i < last; ++i)
        for (const double* v : t[i].p)
            for (int k = 0; k < 3; ++k) {
                // The first vertex of the range sets the box, whatever it held before. An empty
                // range would leave it unset, so callers pass at least one triangle.
                const bool start = i == first && v == t[i].p[0];
                box[2 * k] = start ? v[k] : std::min(box[2 * k], v[k]);
                box[2 * k + 1] = start ? v[k] : std::max(box[2 * k + 1], v[k]);
            }
}

// Orders the triangles so that every run of kViewChunkTriangles lies close together: each range
// is split at its middle along its box's longest side.
void ViewSortTriangles(std::vector<ViewTriangle>& t, std::size_t first, std::size_t last) {
    // A range that fits in one piece needs no order of its own, which ends the recursion.
    if (last - first <= kViewChunkTriangles)
        return;
    double box[6];
    ViewBoxOf(t, first, last, box);
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (box[2 * k + 1] - box[2 * k] > box[2 * axis + 1] - box[2 * axis])
            axis = k;
    // Whole pieces on the left of the split.
    const std::size_t half = first + ((last - first) / 2 + kViewChunkTriangles - 1) / kViewChunkTriangles * kViewChunkTriangles;
    // The sum of the corners orders the triangles just as their mean would, without the division.
    const auto centre = [axis](const ViewTriangle& a) { return a.p[0][axis] + a.p[1][axis] + a.p[2][axis]; };
    // Each side only has to hold the right triangles, not sorted ones, so a partial ordering is
    // enough and cheaper than a full sort.
    std::nth_element(t.begin() + static_cast<std::ptrdiff_t>(first), t.begin() + static_cast<std::ptrdiff_t>(half),
                     t.begin() + static_cast<std::ptrdiff_t>(last),
                     [&](const ViewTriangle& a, const ViewTriangle& b) { return centre(a) < centre(b); });
    ViewSortTriangles(t, first, half);
    ViewSortTriangles(t, half, last);
}

} // namespace

// Cuts a large face into small lists with boxes of their own, so that a pick near one spot skips
// the rest of it. Each early return leaves part.chunks empty, and CallPickParts then uses the
// whole-face lists.
void CKIVUView::ChunkFace(PickPart& part, const kvuContainer* face) {
    std::vector<ViewTriangle> triangles;
    const std::vector<kvuContainer*>* edges = nullptr;
    if (const auto* smooth = dynamic_cast<const kvuSmthFace*>(face)) {
        for (const kvuSmthTrngl& t : smooth->m_triangles)
            triangles.push_back({{t.p[0], t.p[1], t.p[2]}});
        edges = &smooth->m_edges;
    } else if (const auto* flat = dynamic_cast<const kvuFace*>(face)) {
        for (const kvuFlatTrngl& t : flat->m_triangles)
            triangles.push_back({{t.p[0], t.p[1], t.p[2]}});
        edges = &flat->m_edges;
    }
    if (!edges || triangles.size() < kViewChunkedFace)
        return;
    for (const kvuContainer* e : *edges)
        if (!dynamic_cast<const kvuEdge*>(e))
            return; // an edge that draws otherwise: the face stays whole
    ViewSortTriangles(triangles, 0, triangles.size());
    // 1000 triangles give 8 pieces, the last one with 104 triangles. Each edge adds a list, so a
    // face with 12 edges then needs 20 names.
    const std::size_t pieces = (triangles.size() + kViewChunkTriangles - 1) / kViewChunkTriangles;
    const int count = static_cast<int>(pieces + edges->size());
    const unsigned first = glGenLists(count);
    if (!first)
        return;
    // The block is noted at once, since ReleasePickParts finds these lists only through it.
    m_chunkLists.emplace_back(first, count);
    unsigned next = first;
    for (std::size_t i = 0; i < triangles.size(); i += kViewChunkTriangles) {
        const std::size_t last = std::min(triangles.size(), i + kViewChunkTriangles);
        PickChunk chunk;
        chunk.list = next++;
        ViewBoxOf(triangles, i, last, chunk.box);
        glNewList(chunk.list, GL_COMPILE);
        // Positions alone are enough: these lists are called in selection mode, where nothing is
        // shaded.
        glBegin(GL_TRIANGLES);
        for (std::size_t k = i; k < last; ++k)
            for (const double* v : triangles[k].p)
                glVertex3dv(v);
        glEnd();
        glEndList();
        part.chunks.push_back(chunk);
    }
    for (const kvuContainer* e : *edges) {
        const auto* edge = static_cast<const kvuEdge*>(e);
        PickChunk chunk;
        chunk.list = next++;
        glNewList(chunk.list, GL_COMPILE);
        if (edge->m_points.size() >= 3) {
            // The box starts at the edge's first point, and the loop below widens it.
            for (int k = 0; k < 3; ++k)
                chunk.box[2 * k] = chunk.box[2 * k + 1] = edge->m_points[static_cast<std::size_t>(k)];
            // The edge's name is recorded in its list and comes on top of the face's name, which
            // CallPickParts pushes around the pieces.
            glPushName(edge->GetPickName());
            glBegin(GL_LINE_STRIP);
            for (std::size_t i = 0; i + 3 <= edge->m_points.size(); i += 3) {
                for (int k = 0; k < 3; ++k) {
                    chunk.box[2 * k] = std::min(chunk.box[2 * k], edge->m_points[i + static_cast<std::size_t>(k)]);
                    chunk.box[2 * k + 1] = std::max(chunk.box[2 * k + 1], edge->m_points[i + static_cast<std::size_t>(k)]);
                }
                glVertex3dv(&edge->m_points[i]);
            }
            glEnd();
            glPopName();
        }
        // An edge with no points still ends its list and takes its name, so that the names stay in
        // step with the count.
        glEndList();
        part.chunks.push_back(chunk);
    }
}

// Draws the auxiliary entities one by one, for frames and picks alike. The mode is the one last
// noted by CompileAuxiliaryList, and a negative value means that none has been noted yet.
void CKIVUView::DrawAuxiliary() {
    kvuScene* scene = m_doc ? m_doc->Scene() : nullptr;
    if (!scene || m_builtAuxMode < 0)
        return;
    for (kvuContainer* e : scene->AuxList()) {
        kvuSetDrawingMode(m_builtAuxMode);
        e->DrawWithMode(m_builtAuxMode);
    }
}

// Compiles no list: it notes the mode, lighting and revisions that DrawAuxiliary and the next
// comparison use. The counter still goes up once per change.
void CKIVUView::CompileAuxiliaryList() {
    kvuScene* scene = m_doc->Scene();
    const int mode = m_doc->m_auxMode;
    m_auxLighting = mode == 1 || mode == 4 ? 0 : 1;
    m_builtAuxMode = mode;
    m_builtAuxRevision = scene->AuxRevision();
    m_builtAuxContent = scene->ContentRevision();
    m_auxStale = false;
    ++m_compiles.auxiliary;
}

namespace {

// The selected edges' material: highlight blue.
const kvuMaterial& ViewEdgeSelectionMaterial() {
    static const kvuMaterial material = ViewMaterial({0.0f, 0.0f, 1.0f, 1.0f});
    return material;
}

// Every other selected entity's material: highlight green.
const kvuMaterial& ViewSelectionMaterial() {
    static const kvuMaterial material = ViewMaterial({0.0f, 0.9f, 0.0f, 1.0f});
    return material;
}

} // namespace

// Draws the selected entities once more, in the highlight materials, for RenderScene to lay over
// the untouched solids. A change of the selection therefore costs this one list and not the model.
void CKIVUView::RebuildSelectionList() {
    const int mode = m_doc->m_solidMode;
    // One lighting switch serves the whole list. It starts off and is turned on as soon as one
    // entity needs shading; a face in wireframe, an edge or a sketch entity does not ask for it.
    m_selectionLighting = 0;
    glNewList(m_selectionList, GL_COMPILE);
    for (kvuContainer* e : m_doc->Selection().Entities()) {
        e->SetHighlight(mode, 1);
        kvuSetDrawingMode(mode);
        if (e->IsKindOf(4) || e->IsKindOf(5)) {
            // Selected edges and sketch entities show through everything in front of them.
            glDisable(GL_DEPTH_TEST);
            e->Render(mode, kvuMaterial(e->IsKindOf(4) ? ViewEdgeSelectionMaterial() : ViewSelectionMaterial()), 1);
            glEnable(GL_DEPTH_TEST);
        } else {
            if (!(e->IsKindOf(3) && mode == 1))
                m_selectionLighting = 1;
            // With transparent picking the highlight shows through whatever lies in front. The
            // depth test is put back right after the entity, so the setting does not leak into the
            // next one.
            if (m_transparentPicking) {
                glDisable(GL_DEPTH_TEST);
                kvuSetViewDepthTest(false);
            }
            e->Render(mode, kvuMaterial(ViewSelectionMaterial()), 1);
            if (m_transparentPicking) {
                glEnable(GL_DEPTH_TEST);
                kvuSetViewDepthTest(true);
            }
        }
        // Selected entities keep their highlight flag while they stay selected.
    }
    // The list has to end here, since GL can build only one list at a time and BuildHoverList
    // below opens another.
    glEndList();
    m_builtSelection = m_doc->Selection().Revision();
    m_builtTransparent = m_transparentPicking;
    m_selectionStale = false;
    ++m_compiles.selection;
    // A new selection drops the hover highlight; the hovered entity is remembered, so hovering it
    // again shows nothing until the cursor has left it.
    m_hoverShown = false;
    BuildHoverList(nullptr);
    SetPickCursor(nullptr);
}

// Null compiles an empty list, which removes the old highlight. Otherwise the entity is drawn in
// the hover material, and an edge shows through everything before it.
void CKIVUView::BuildHoverList(kvuContainer* e) {
    const int mode = m_doc ? m_doc->m_solidMode : 3;
    m_hoverLighting = 0;
    glNewList(m_hoverList, GL_COMPILE);
    if (e) {
        // The entity may be selected as well, so its own flag is put back afterwards and not
        // simply cleared.
        const int was = e->IsHighlighted();
        e->SetHighlight(mode, 1);
        kvuSetDrawingMode(mode);
        if (e->IsKindOf(4)) {
            glDisable(GL_DEPTH_TEST);
            e->Render(mode, kvuMaterial(ViewHoverMaterial()), 1);
            glEnable(GL_DEPTH_TEST);
        } else {
            if (!(e->IsKindOf(3) && mode == 1))
                m_hoverLighting = 1;
            e->Render(mode, kvuMaterial(ViewHoverMaterial()), 1);
        }
        e->SetHighlight(mode, was);
    }
    glEndList();
    m_hoverStale = false;
    ++m_compiles.hover;
}

void CKIVUView::CompileTriad() {
    const double r = m_camera.Radius();
    // The division is on whole numbers: 1600 by 900 gives 1, 2500 by 1000 gives 2, and a window
    // taller than wide is raised from 0 to 1. Resizing within one such step does not rebuild the
    // triad.
    const int whole = std::max(1, width() / std::max(1, height()));
    if (!m_triadList || (r == m_triadRadius && whole == m_triadWhole))
        return;
    m_triadRadius = r;
    m_triadWhole = whole;
    // A radius of 100 in a window of step 1 gives u = 0.5, so an arrow of 12u is 6 long. The triad
    // grows with the radius just as the projection in DrawTriad does, and keeps its size on the
    // screen.
    const double u = static_cast<float>(r / (whole * 10)) / 20.0;
    glNewList(m_triadList, GL_COMPILE);
    glEnable(GL_LIGHTING);
    // Colour tracking lets the glColor3d calls below set the lit material, one colour per arrow.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricOrientation(quadric, GLU_OUTSIDE);
    gluQuadricTexture(quadric, GL_FALSE);
    kvuSetDrawingMode(3);
    glColor3d(0, 0, 1);
    ViewTriadArrow(quadric, u);
    glPushMatrix();
    // The arrow is always built along +z: a quarter turn about y brings it to +x for the red one,
    // and the turn of -90 about x further down brings it to +y for the green one.
    glRotated(90, 0, 1, 0);
    glColor3d(1, 0, 0);
    ViewTriadArrow(quadric, u);
    glPopMatrix();
    glPushMatrix();
    glRotated(-90, 1, 0, 0);
    glColor3d(0, 1, 0);
    ViewTriadArrow(quadric, u);
    glPopMatrix();
    glColor3d(0, 0, 0);
    gluSphere(quadric, u, 15, 15);
    gluDeleteQuadric(quadric);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glEndList();
}

// Expects the camera's orientation in the model-view matrix. The base lists come first and the
// highlights over them, which the less-or-equal depth test allows at the same depth.
void CKIVUView::RenderScene(int showHighlights) {
    const auto lighting = [](int on) {
        if (on)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
    };
    glMatrixMode(GL_MODELVIEW);
    if (m_clipOn) {
        // GL transforms the plane by the model-view matrix in force at this call, so its four
        // numbers are in model coordinates and the cut turns with the model.
        glClipPlane(GL_CLIP_PLANE0, m_clip);
        glEnable(GL_CLIP_PLANE0);
    }
    lighting(m_solidLighting);
    glCallList(m_currentSolidList);
    lighting(m_auxLighting);
    DrawAuxiliary();
    lighting(0);
    if (m_sketchMan)
        m_sketchMan->Render(0);
    if (showHighlights) {
        lighting(m_selectionLighting);
        glCallList(m_selectionList);
        // The flag alone hides the hover highlight, so a click needs no new list.
        if (m_hoverShown) {
            lighting(m_hoverLighting);
            glCallList(m_hoverList);
        }
    }
    // The plane is switched off before the triad, which would otherwise be cut as well.
    glDisable(GL_CLIP_PLANE0);
    DrawTriad();
}

// Sets up the whole GL state again for each frame, since the previous one ends with lighting off
// and a painter may have changed more.
void CKIVUView::paintGL() {
    ++m_frames;
    if (m_doc && m_doc->IsOpening()) {
        // The scene is still being filled: nothing of it is drawn (nor compiled) yet.
        const float* background = KivuViewColors().background;
        glClearColor(background[0], background[1], background[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // The first frame with a scene fits it, unless FitScene ran earlier.
    if (!m_fitted && m_doc && m_doc->Scene())
        FitScene();
    const float* background = KivuViewColors().background;
    glClearColor(background[0], background[1], background[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // GL counts device pixels: a widget 800 wide at a ratio of 1.5 has a viewport of 1200.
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
    // The lists are brought up to date before the orientation is loaded; the compilation works
    // with its own identity matrix and pops it again.
    UpdateDisplayLists();
    m_camera.LoadOrientation();
    if (m_doc && m_doc->Scene())
        RenderScene(1);
    if (m_sketchMan && m_sketchMan->Drawing()) {
        // The painter starts after the last GL call of the frame, so its state changes cannot
        // disturb the scene.
        QPainter painter(this);
        m_sketchMan->DrawRubberBand(painter);
    }
}

int CKIVUView::Redraw(int solids, int auxiliary, int sketches) {
    BuildDisplayLists(solids, auxiliary, sketches);
    return 1;
}

// Returns a reference to the stored function, so a caller can put another one in place of the
// modal dialog and answer without a user. ColorChooser works the same way.
std::function<int(QDialog&)>& CKIVUView::DrawDialogRunner() {
    static std::function<int(QDialog&)> runner = [](QDialog& dialog) { return dialog.exec(); };
    return runner;
}

std::function<QColor(const QColor&)>& CKIVUView::ColorChooser() {
    static std::function<QColor(const QColor&)> chooser = [](const QColor& start) {
        return QColorDialog::getColor(start, QApplication::activeWindow(), "Color");
    };
    return chooser;
}

void CKIVUView::DrawTriad() {
    const double r = m_camera.Radius();
    // A window without height would make the division below fail, and a camera without size would
    // give an empty projection.
    if (!(r > 0) || width() <= 0 || height() <= 0 || !m_triadList)
        return;
    const double q = static_cast<double>(width()) / height();
    const double offset = r / 200 / q;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The volume depends on the radius and the window shape, not on the pan or zoom. With r = 150
    // it runs from -10 to 160 in x, so the origin stays one seventeenth of the width from the left
    // edge.
    glOrtho(r / -15, r / 15 + r, (r / -10) / q + offset, (r / 10 + r) / q + offset, -20 * r, 20 * r);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Only the rotation of the orientation remains.
    KivuMatrix m = m_camera.Orientation();
    // Elements 12 to 14 hold the translation of a column-major matrix; without them the triad
    // turns with the model but stays in its corner.
    m[12] = m[13] = m[14] = 0;
    glLoadMatrixd(m.data());
    glCallList(m_triadList);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void CKIVUView::SetClipPlane(const double* plane, int on) {
    if (!plane)
        return;
    std::copy(plane, plane + 4, m_clip);
    m_clipOn = on;
    update();
}

// A null plane returns nothing, not even the switch; a null switch is simply left out.
void CKIVUView::GetClipPlane(double* plane, int* on) const {
    if (!plane)
        return;
    std::copy(m_clip, m_clip + 4, plane);
    if (on)
        *on = m_clipOn;
}

// Renders the surroundings of a point in selection mode and returns the first entity that
// ProcessHits accepts, or null. The hit count is GL's own figure and is negative when the buffer
// overflowed, while the accepted count is what ProcessHits returned.
IKIVUEnt* CKIVUView::PickEntity(int x, int y, int* hitCount, int* accepted, bool auxiliary) {
    kvuScene* scene = m_doc ? m_doc->Scene() : nullptr;
    if (hitCount)
        *hitCount = 0;
    if (accepted)
        *accepted = 0;
    if (!scene)
        return nullptr;
    // Picks come from mouse events, outside paintGL, where the context is not current by itself.
    makeCurrent();
    if (!m_wireList) {
        doneCurrent();
        return nullptr;
    }
    // A pick can come before the frame that would show the latest change, so the lists are updated
    // here too.
    UpdateDisplayLists();
    const qreal ratio = devicePixelRatioF();
    const int w = static_cast<int>(width() * ratio), h = static_cast<int>(height() * ratio);
    GLint viewport[4] = {0, 0, w, h};
    // GL must be given its selection buffer before it enters selection mode, so this cannot move
    // below the next call.
    scene->PrepareSelectionBuffer();
    glRenderMode(GL_SELECT);
    glInitNames();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Narrows the view to 5 by 5 pixels around the point. GL counts y from the bottom: in a window
    // 600 high at ratio 1, a mouse y of 100 becomes 500. The margin of 4 used below is wider than
    // half of this square, so a part touching the square is not culled.
    gluPickMatrix(x * ratio, h - y * ratio, 5.0, 5.0, viewport);
    glMultMatrixd(m_camera.ProjectionMatrix().data());
    m_camera.LoadOrientation();
    if (m_clipOn) {
        glClipPlane(GL_CLIP_PLANE0, m_clip);
        glEnable(GL_CLIP_PLANE0);
    }
    // Both solid lists, faces and edges, whatever the drawing mode: of them only the parts under
    // the cursor.
    CallPickParts(x * ratio, h - y * ratio, 4.0);
    if (auxiliary)
        DrawAuxiliary();
    if (m_sketchMan)
        m_sketchMan->Render(1);
    glDisable(GL_CLIP_PLANE0);
    // Leaving selection mode is what yields the hit count; the projection is then restored without
    // the pick matrix.
    const GLint hits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m_camera.ProjectionMatrix().data());
    glMatrixMode(GL_MODELVIEW);
    doneCurrent();
    std::vector<IKIVUEnt*> found;
    // In wireframe the higher kind wins at any depth.
    const int count = scene->ProcessHits(hits, found, GetSolidDrawMode());
    if (hitCount)
        *hitCount = hits;
    if (accepted)
        *accepted = count;
    return found.empty() ? nullptr : found.front();
}

IKIVUEnt* CKIVUView::PickAt(int x, int y, bool control) {
    if (!m_doc || !m_doc->Scene())
        return nullptr;
    int hits = 0, count = 0;
    IKIVUEnt* picked = PickEntity(x, y, &hits, &count, true);
    if (hits < 0) {
        AfxMessageBox("AQV Error! Too many entities picked, buffer overflow", MB_OK);
        // An overflow counts as an empty pick: if no entity came out of it, the selection is
        // cleared below.
        count = 0;
    }
    // A null result with a count other than 0 leaves the selection alone; only a pick that found
    // nothing clears it.
    if (picked)
        m_doc->Selection().Pick(static_cast<kvuContainer*>(picked), control, GetSolidDrawMode());
    else if (count == 0)
        m_doc->Selection().Clear(GetSolidDrawMode());
    // A click hides the hover highlight; the entity stays the last hovered one.
    m_hoverShown = false;
    // The add-on document hears of each click, also of one that hit nothing, after the selection
    // has been changed.
    if (IKIVUAddOnDoc* addOn = m_doc->GetAddOnDoc())
        addOn->OnViewPick();
    update();
    return picked;
}

// The hovered entity is kept by pick name and looked up when needed, so no pointer to it can go
// stale between two moves of the mouse.
kvuContainer* CKIVUView::Hovered() const {
    kvuScene* scene = m_doc ? m_doc->Scene() : nullptr;
    return scene && m_hoverShown && m_hoveredName ? scene->FindByPickName(m_hoveredName) : nullptr;
}

// Leaves out the auxiliary entities, which a click does include. It returns 0 only when the cursor
// is still on the same entity.
int CKIVUView::HoverPick(int x, int y) {
    int hits = 0;
    auto* entity = static_cast<kvuContainer*>(PickEntity(x, y, &hits, nullptr, false));
    if (hits <= 0) {
        // Nothing under the cursor (an overflow counts as nothing here).
        const bool shown = Hovered() != nullptr;
        m_hoverShown = false;
        // Forgetting the name lets the same entity light up again when the cursor comes back to
        // it.
        m_hoveredName = 0;
        SetPickCursor(nullptr);
        if (shown)
            update();
        return 1;
    }
    if (!entity)
        return 1; // hits the pick filter refuses: the highlight stays
    // The name also survives a click or a new selection, so a hidden highlight does not reappear
    // until the cursor has moved elsewhere.
    if (entity->GetPickName() == m_hoveredName)
        return 0; // the same entity: nothing to compile, nothing to draw
    m_hoveredName = entity->GetPickName();
    m_hoverShown = true;
    m_hoverStale = true;
    SetPickCursor(entity);
    update();
    return 1;
}

namespace {

// A pick cursor: the arrow with the mark of the entity kind below its tip (a face a filled square,
// an edge a bar, a vertex a dot).
QCursor ViewPickCursor(int resource) {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF arrow[] = {{0, 0}, {0, 16}, {4, 12}, {7, 19}, {10, 18}, {7, 11}, {12, 11}};
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow, 7);
    painter.setBrush(QColor(40, 40, 200));
    switch (resource) {
    case 264:
        painter.drawRect(QRectF(16, 18, 12, 10));
        break;
    case 265:
        painter.setPen(QPen(QColor(40, 40, 200), 3));
        painter.drawLine(QPointF(15, 29), QPointF(29, 17));
        break;
    case 263:
        painter.drawEllipse(QPointF(22, 23), 4, 4);
        break;
    default:
        break;
    }
    // The painter must let go of the pixmap before the cursor is made from it.
    painter.end();
    // The hot spot (0, 0) is the tip of the arrow polygon.
    return QCursor(picture, 0, 0);
}

} // namespace

void CKIVUView::SetPickCursor(kvuContainer* e) {
    int resource = -1;
    // An entity can answer to several kinds, so kinds 2 and 7 give the plain arrow only if it is
    // not also of kind 3, 4 or 6.
    if (!e || (!e->IsKindOf(3) && !e->IsKindOf(4) && !e->IsKindOf(6) && (e->IsKindOf(2) || e->IsKindOf(7))))
        resource = 0;
    else if (e->IsKindOf(3))
        resource = 264;
    else if (e->IsKindOf(4))
        resource = 265;
    else if (e->IsKindOf(6))
        resource = 263;
    // Another kind leaves the cursor shown last.
    if (resource < 0)
        return;
    m_pickCursor = resource;
    if (resource == 0) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    // The three cursors are painted once, on first use, and shared by all views from then on.
    static const QCursor face = ViewPickCursor(264), edge = ViewPickCursor(265), vertex = ViewPickCursor(263);
    setCursor(resource == 264 ? face : resource == 265 ? edge : vertex);
}

void CKIVUView::SetModeCursor() {
    // Mode 0 changes nothing, so the cursor set by the hover pick stays.
    switch (m_mode) {
    case 1:
        setCursor(Qt::ClosedHandCursor);
        break;
    case 2:
        setCursor(Qt::SizeAllCursor);
        break;
    case 3:
        setCursor(Qt::SizeVerCursor);
        break;
    case 4:
        setCursor(Qt::CrossCursor);
        break;
    default:
        break;
    }
}

// The add-on's entries come first, with a separator only if it added some. A selection brings the
// colour commands and an empty one the camera modes. The caller has to destroy the menu.
HMENU CKIVUView::BuildContextMenu() {
    HMENU menu = CreatePopupMenu();
    CMenu* wrapper = CMenu::FromHandle(menu);
    if (IKIVUAddOnDoc* active = m_app ? m_app->GetActiveAddOnDoc() : nullptr)
        if (active->FillViewMenu(wrapper))
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    if (m_doc && !m_doc->Selection().Entities().empty()) {
        HMENU property = CreatePopupMenu();
        AppendMenu(property, MF_STRING, 61443, "Change Color");
        AppendMenu(property, MF_STRING, 61444, "Set Default Color");
        AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(property), "Entity Property");
    } else {
        AppendMenu(menu, MF_STRING, 32772, "R&otate");
        AppendMenu(menu, MF_STRING, 32773, "&Pan");
        AppendMenu(menu, MF_STRING, 32774, "&Zoom");
        AppendMenu(menu, MF_STRING, 32781, "Zoom &Window");
        AppendMenu(menu, MF_STRING, 32964, "Zoom To &Fit");
    }
    return menu;
}

void CKIVUView::ShowContextMenu(const QPoint& screen) {
    CMenu menu;
    menu.Attach(BuildContextMenu());
    // The menu returns the chosen command instead of sending it, with 0 for a cancelled menu. The
    // command therefore runs after the menu is gone.
    const UINT chosen = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x(), screen.y(), nullptr));
    menu.DestroyMenu();
    if (chosen != 0 && m_app)
        m_app->SendCommand(chosen);
}

QImage CKIVUView::CopyToClipboard() {
    QImage picture = grabFramebuffer();
    // The whole-number division rounds the width down, so 1023 columns become 1020.
    picture = picture.copy(0, 0, picture.width() / 4 * 4, picture.height());
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setImage(picture);
    if (m_app)
        m_app->SetMessage("Copied KIVU Window!", 0);
    return picture;
}

// Turns the camera to look along the normal of the face picked last, or against it, with the
// face's own direction pointing up. The pan and zoom are not set here.
void CKIVUView::ViewAlongFaceNormal(bool against) {
    const auto& selected = m_doc ? m_doc->Selection().Entities() : std::vector<kvuContainer*>();
    if (selected.empty() || selected.back()->GetType() != 3) {
        if (m_app) {
            m_app->SetMessage(selected.empty() ? "Pick a Face first!!" : "Pick a Face only", 0);
            m_app->SetMessageIcon(-2);
        }
        return;
    }
    auto* face = dynamic_cast<kvuSmthFace*>(selected.back());
    double n[3], u[3];
    if (!face || !face->GetPlane(n, u, nullptr))
        return;
    if (against)
        for (double& c : n)
            c = -c;
    Vector3d nv{n[0], n[1], n[2]}, uv{u[0], u[1], u[2]};
    // For N = (0, 0, 1) and U = (0, 1, 0) this gives X = (-1, 0, 0). With Z = (0, 0, -1) the three
    // rows form a right-handed set, so the view is turned and not mirrored.
    Vector3d x = Cross(nv, uv);
    Normalize(x);
    // Rows X = N × U, Y = U, Z = -N; SetOrientation takes the matrix column by column.
    const double m[9] = {x.x, uv.x, -nv.x, x.y, uv.y, -nv.y, x.z, uv.z, -nv.z};
    m_camera.SetOrientation(m);
    update();
}

// The colour is written only after a valid choice; a cancelled dialog or an empty chooser leaves
// it untouched. Without keepAlpha the result is opaque.
bool CKIVUView::ChooseColor(float rgba[4], bool keepAlpha) {
    const QColor chosen = ColorChooser() ? ColorChooser()(ViewToColor(rgba)) : QColor();
    if (!chosen.isValid())
        return false;
    rgba[0] = static_cast<float>(chosen.red()) / 255.0f;
    rgba[1] = static_cast<float>(chosen.green()) / 255.0f;
    rgba[2] = static_cast<float>(chosen.blue()) / 255.0f;
    if (!keepAlpha)
        rgba[3] = 1.0f;
    return true;
}

namespace {

// Ties a menu command to the number its method takes.
struct ViewCommandCode {
    unsigned id;
    int code;
};
constexpr ViewCommandCode kViewOrientations[] = {{32780, 0}, {32893, 1}, {32962, 2}, {32889, 3},
                                                 {32892, 4}, {32891, 5}, {32890, 6}};
constexpr ViewCommandCode kViewDrawModes[] = {{32778, 1}, {32810, 2}, {32811, 3}, {32787, 4}, {33061, 5}};
// These codes are the values of m_mode that the mouse handlers and SetModeCursor switch on; 0 is
// the normal mode and has no command.
constexpr ViewCommandCode kViewInteraction[] = {{32772, 1}, {32773, 2}, {32774, 3}, {32781, 4}};

} // namespace

// Tries the three tables first and then the single commands. True means that the command belongs
// to the view, even if it had nothing to act on; false lets the caller pass it on.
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
            // Giving the same command again leaves the mode and restores the arrow; another one of
            // the table switches over directly.
            if (m_mode == c.code) {
                m_mode = 0;
                setCursor(Qt::ArrowCursor);
            } else {
                m_mode = c.code;
            }
            return true;
        }
    IKIVUAddOn* addOn = nullptr;
    if (auto* host = dynamic_cast<CKIVUApp*>(m_app))
        addOn = host->AddOn();
    // Stands in for the selection when there is no document, so the cases below can test for empty
    // without a null check.
    const std::vector<kvuContainer*> none;
    const std::vector<kvuContainer*>& selected = m_doc ? m_doc->Selection().Entities() : none;
    switch (id) {
    case 32964:
        FitScene();
        return true;
    case 32777:
    case 32776:
        m_camera.SetProjection(id == 32777 ? CKIVUCamera::Parallel : CKIVUCamera::Perspective);
        m_camera.ApplyProjection(width(), height());
        update();
        return true;
    case 32809: {
        float rgba[4];
        std::copy(KivuViewColors().background, KivuViewColors().background + 4, rgba);
        // The dialog works on a copy, and three components go back, so the background's alpha
        // stays as it was.
        if (ChooseColor(rgba, true))
            std::copy(rgba, rgba + 3, KivuViewColors().background);
        update();
        return true;
    }
    case 32988:
    case 32989:
        // The shared colour is changed in place. The next frame finds it different from the
        // compiled one and builds the solid lists again.
        ChooseColor(id == 32988 ? KivuViewColors().shade.m_color : KivuViewColors().wireframe.m_color, false);
        Redraw(1, 1, 0);
        return true;
    case 32987:
        ChooseColor(kvuScene::DefaultMaterial().m_color, false);
        return true;
    case 32973:
        if (m_doc && m_doc->TreePane())
            m_doc->TreePane()->ChooseBackground();
        return true;
    case 61443: {
        float rgba[4] = {0, 0, 0, 1};
        if (ChooseColor(rgba, false) && !selected.empty()) {
            // Only the entity picked last is coloured. The own-material flag makes a smooth body
            // use its colour in place of the view's when its faces are compiled.
            selected.back()->SetColor(rgba);
            selected.back()->SetOwnMaterial(1);
            Redraw(1, 1, 0);
        }
        return true;
    }
    case 61444:
        if (!selected.empty()) {
            selected.back()->SetColor(nullptr);
            selected.back()->SetOwnMaterial(0);
            Redraw(1, 1, 0);
        }
        return true;
    case 57634:
        CopyToClipboard();
        return true;
    case 32990:
    case 33063:
        ViewAlongFaceNormal(id == 33063);
        return true;
    case 32971:
        SetTransparentPicking(!m_transparentPicking);
        return true;
    case 32991:
        m_sketchMode = !m_sketchMode;
        // The sketch manager reads the selection here, so a face has to be picked before the mode
        // is switched on to lie under the new sketch.
        m_sketchMan->SetSketchMode(m_sketchMode);
        if (auto* host = dynamic_cast<CKIVUApp*>(m_app))
            host->Frame()->ShowSketchToolBar(m_sketchMode != 0);
        update();
        return true;
    case 32994:
        ClearSketches();
        return true;
    case 32996:
        m_sketchMan->ToggleTool(101);
        return true;
    case 32992:
        m_sketchMan->ToggleTool(102);
        return true;
    case 32993:
        m_sketchMan->ToggleTool(110);
        return true;
    case 33064:
        m_sketchMan->ExpandSelectedBox();
        return true;
    case 33065:
        m_sketchMan->TogglePointDialog();
        return true;
    case 33054:
        if (addOn)
            addOn->OnFeatureView();
        return true;
    case 33055:
        if (addOn)
            addOn->OnUpdatedView();
        return true;
    case 33067:
    case 33068:
        // One dialog serves both commands and is kept between uses; a second call brings it to the
        // front.
        if (!m_clipDialog)
            m_clipDialog = new CAQVClipPlaneDlg(this, m_app, window());
        m_clipDialog->show();
        m_clipDialog->raise();
        return true;
    case 32813: {
        CAQVDrawDlg dialog(window());
        // The dialog counts from 0 and the modes from 1: mode 3 is shown as choice 2 and comes
        // back as 2 + 1.
        dialog.SetBaseChoice(GetSolidDrawMode() - 1);
        // Without a base choice (smooth shaded with wires) OK keeps the mode.
        if (DrawDialogRunner()(dialog) == QDialog::Accepted && dialog.BaseChoice() >= 0 && m_doc) {
            m_doc->m_solidMode = dialog.BaseChoice() + 1;
            update();
        }
        return true;
    }
    case 32782:
    case 32786:
    case 32807:
        // These commands have no action here, but they count as handled and go no further.
        return true;
    default:
        return false;
    }
}

// Fills in the check mark of a command and returns true, or returns false for one it does not know
// and leaves the state alone.
bool CKIVUView::CommandState(unsigned id, KivuCommandState& state) {
    for (const ViewCommandCode& c : kViewInteraction)
        if (c.id == id) {
            state.checked = m_mode == c.code;
            return true;
        }
    switch (id) {
    case 32778:
    case 32811:
    case 33061:
        // The table gives the mode that belongs to the command: in mode 3 the entry 32811 is
        // checked and the other two are not.
        for (const ViewCommandCode& c : kViewDrawModes)
            if (c.id == id)
                state.checked = GetSolidDrawMode() == c.code;
        return true;
    case 33068:
        state.checked = m_clipOn != 0;
        return true;
    case 32971:
        state.checked = m_transparentPicking != 0;
        return true;
    case 32991:
        state.checked = m_sketchMode != 0;
        return true;
    case 32996:
        state.checked = m_sketchMan->Tool() == 101;
        return true;
    case 32992:
        state.checked = m_sketchMan->Tool() == 102;
        return true;
    case 32993:
        state.checked = m_sketchMan->Tool() == 110;
        return true;
    default:
        return false;
    }
}

void CKIVUView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The press point later tells a click from a drag, and the last point is where the first
    // camera step starts.
    m_press = m_last = p;
    if (event->button() == Qt::LeftButton && m_mode == 4) {
        // The grab keeps the moves and the release coming when the cursor leaves the view in the
        // middle of a drag.
        grabMouse();
        // The band starts with the first move, so a press and release in one place zooms nothing.
        m_zooming = false;
    } else if (event->button() == Qt::LeftButton && m_mode == 0 && m_sketchMode) {
        m_sketchMan->ButtonDown(p);
        if (m_sketchMan->Drawing())
            grabMouse();
    }
}

// Turns a drag into camera steps from the last point to the new one, and a move without buttons
// into a hover pick. A view that is not the active one ignores the mouse.
void CKIVUView::mouseMoveEvent(QMouseEvent* event) {
    if (m_app && m_app->GetActiveView() != this)
        return;
    SetModeCursor();
    const QPoint p = event->position().toPoint();
    const Qt::MouseButtons buttons = event->buttons();
    const bool plain = event->modifiers() == Qt::NoModifier;
    bool moved = false;
    if (plain && buttons == Qt::LeftButton) {
        // With no shape being drawn MouseMove returns 0, and the drag rotates the view even in
        // sketch mode.
        if (m_mode == 0 && m_sketchMode && m_sketchMan->MouseMove(p)) {
            update();
            return;
        }
        switch (m_mode) {
        case 0:
        case 1:
            m_camera.Trackball(p.x(), p.y(), m_last.x(), m_last.y(), 0.4);
            moved = true;
            break;
        case 2:
            m_camera.Pan(p.x(), p.y(), m_last.x(), m_last.y());
            moved = true;
            break;
        case 3:
            m_camera.Zoom(p.x(), p.y(), m_last.x(), m_last.y());
            moved = true;
            break;
        case 4:
            // The rubber band runs from the first move with the button held.
            if (!m_zooming) {
                m_zooming = true;
                m_anchor = p;
                if (!m_band)
                    m_band = new QRubberBand(QRubberBand::Rectangle, this);
            }
            m_last = p;
            // Normalizing allows the band to be dragged up or to the left of its anchor as well.
            m_band->setGeometry(QRect(m_anchor, p).normalized());
            m_band->show();
            return;
        default:
            break;
        }
    } else if (plain && buttons == Qt::RightButton) {
        // The right and middle buttons pan and zoom in mode 0 only, so they do not interfere with
        // a chosen mode.
        if (m_mode == 0) {
            m_camera.Pan(p.x(), p.y(), m_last.x(), m_last.y());
            moved = true;
        }
    } else if (plain && buttons == Qt::MiddleButton) {
        if (m_mode == 0) {
            m_camera.Zoom(p.x(), p.y(), m_last.x(), m_last.y());
            moved = true;
        }
    } else if (m_mode == 0) {
        HoverPick(p.x(), p.y());
    }
    if (moved) {
        // Moving the last point on makes the next step relative to this one; without it each move
        // would add the whole drag again.
        m_last = p;
        update();
    }
}

void CKIVUView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (m_mode == 0) {
            // Release on the very pixel of the press counts as a click and picks; one pixel of
            // movement makes it a drag.
            if (p == m_press)
                PickAt(p.x(), p.y(), (event->modifiers() & Qt::ControlModifier) != 0);
            if (m_sketchMode) {
                // Read before ButtonUp, which clears the drawing state, so that the release
                // matches the grab made at the press.
                const bool drawing = m_sketchMan->Drawing();
                m_sketchMan->ButtonUp(p);
                if (drawing)
                    releaseMouse();
            }
        } else if (m_mode == 4) {
            releaseMouse();
            if (m_band)
                m_band->hide();
            if (m_zooming && p != m_anchor) {
                m_camera.ZoomWindow(m_anchor.x(), m_anchor.y(), p.x(), p.y());
                update();
            }
            m_zooming = false;
        }
        // Keeps the place of the last release, where the keyboard opens the context menu.
        m_press = p;
    } else if (event->button() == Qt::RightButton) {
        // A right click first picks what is under it, so the menu built next already fits the new
        // selection. After a right drag, which pans, no menu appears.
        const bool click = p == m_press;
        if (m_mode == 0 && click)
            PickAt(p.x(), p.y(), false);
        if (click)
            ShowContextMenu(event->globalPosition().toPoint());
    }
}

void CKIVUView::wheelEvent(QWheelEvent* event) {
    // The wheel moves the clip plane (on or off); the view does not scroll.
    m_clip[3] += (event->angleDelta().y() / 120) * 0.002;
    update();
    event->accept();
}

void CKIVUView::keyPressEvent(QKeyEvent* event) {
    // Other modifiers, such as Alt or the keypad flag, are masked out and do not keep a key from
    // matching.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const bool ctrl = (mods & Qt::ControlModifier) != 0;
    const bool shift = (mods & Qt::ShiftModifier) != 0;
    const int key = event->key();
    // The arrow keys with Ctrl act like a drag of 25 pixels that starts at the last mouse point.
    const QPoint c = m_last;
    bool handled = true;
    if (ctrl && key == Qt::Key_Left)
        m_camera.Pan(c.x() - 25, c.y(), c.x(), c.y());
    else if (ctrl && key == Qt::Key_Up)
        m_camera.Pan(c.x(), c.y() - 25, c.x(), c.y());
    else if (ctrl && key == Qt::Key_Right)
        m_camera.Pan(c.x() + 25, c.y(), c.x(), c.y());
    else if (ctrl && key == Qt::Key_Down)
        m_camera.Pan(c.x(), c.y() + 25, c.x(), c.y());
    else if (ctrl && (key == Qt::Key_C || key == Qt::Key_Insert))
        CopyToClipboard();
    else if (!ctrl && !shift && key == Qt::Key_PageUp)
        m_camera.ScaleExtents(1.3);
    else if (!ctrl && !shift && key == Qt::Key_PageDown)
        m_camera.ScaleExtents(0.7);
    else if (!ctrl && !shift && key == Qt::Key_Left)
        m_camera.RotateAbout(30, 0, -1, 0);
    else if (!ctrl && !shift && key == Qt::Key_Up)
        m_camera.RotateAbout(30, -1, 0, 0);
    else if (!ctrl && !shift && key == Qt::Key_Right)
        m_camera.RotateAbout(30, 0, 1, 0);
    else if (!ctrl && !shift && key == Qt::Key_Down)
        m_camera.RotateAbout(30, 1, 0, 0);
    else if (!ctrl && !shift && key == Qt::Key_Z)
        FitScene();
    else if (!ctrl && shift && key == Qt::Key_Left)
        m_camera.RotateAbout(30, 0, 0, 1);
    else if (!ctrl && shift && key == Qt::Key_Right)
        m_camera.RotateAbout(30, 0, 0, -1);
    else if (key == Qt::Key_Space || key == Qt::Key_Menu)
        ShowContextMenu(mapToGlobal(m_press));
    else
        handled = false;
    if (handled) {
        update();
        event->accept();
        return;
    }
    // A key without a meaning here goes to the base class, which lets it travel on to the parent
    // widget.
    QOpenGLWidget::keyPressEvent(event);
}
