/*
 * Draws the model's entities with immediate-mode OpenGL and settles who owns them. Render goes
 * down from a body or group to its parts, passing on a mode, a material and a flag for pick names;
 * an entity with m_ownMaterial set uses its own material instead. kvuBody and the faces delete
 * their children, whereas groups and copies merely point at entities. Mode 1 draws edges, 2 flat,
 * 3 smooth, 4 triangle outlines, and 5 smooth, with edges added by kvuSmthFace. Polygon mode and
 * current material stay as last set, so an entity must set what it needs before drawing.
 */
#include "host/kvuEntity.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "host/kvuScene.h"

namespace {

const float kEntResetColor[4] = {0.48f, 0.48f, 0.48f, 1.0f};
const float kEntResetHighlight[4] = {0.0f, 0.9f, 0.0f, 1.0f};

// The view's depth-test flag: smooth faces switch depth testing back on only when it is set.
bool g_entDepthTest = true;

// The triangles of one entity as one triangle primitive: the same vertices and normals as
// triangle by triangle, in far fewer OpenGL commands (display lists and pick passes of large
// parts stay small).
void DrawFlatTriangles(const std::vector<kvuFlatTrngl>& triangles) {
    if (triangles.empty())
        return;
    glBegin(GL_TRIANGLES);
    for (const kvuFlatTrngl& t : triangles) {
        glNormal3dv(t.normal);
        for (const auto& v : t.p)
            glVertex3dv(v);
    }
    glEnd();
}

void DrawSmoothTriangles(const std::vector<kvuSmthTrngl>& triangles) {
    if (triangles.empty())
        return;
    glBegin(GL_TRIANGLES);
    for (const kvuSmthTrngl& t : triangles)
        for (int i = 0; i < 3; ++i) {
            // The normal must come before its vertex, as glVertex takes the current normal. Under
            // flat shading OpenGL colours the whole triangle from its last corner.
            glNormal3dv(t.n[i]);
            glVertex3dv(t.p[i]);
        }
    glEnd();
}

// Expects 12 numbers per triangle: the normal, then three corners. A count of 30 gives two
// triangles and the last 6 numbers are ignored; a null pointer gives none.
std::vector<kvuFlatTrngl> ReadFlatTriangles(int count, const double* values) {
    std::vector<kvuFlatTrngl> out;
    for (int i = 0; values && i + 12 <= count; i += 12) {
        kvuFlatTrngl t;
        std::copy(values + i, values + i + 3, t.normal);
        for (int k = 0; k < 3; ++k)
            std::copy(values + i + 3 + 3 * k, values + i + 6 + 3 * k, t.p[k]);
        out.push_back(t);
    }
    return out;
}

// Expects 18 numbers per triangle, and here each corner's point comes before its normal, unlike
// the flat layout. For corner 1 the point is at offsets 6 to 8 and the normal at 9 to 11. An
// incomplete tail is dropped.
std::vector<kvuSmthTrngl> ReadSmoothTriangles(int count, const double* values) {
    std::vector<kvuSmthTrngl> out;
    for (int i = 0; values && i + 18 <= count; i += 18) {
        kvuSmthTrngl t;
        for (int k = 0; k < 3; ++k) {
            std::copy(values + i + 6 * k, values + i + 6 * k + 3, t.p[k]);
            std::copy(values + i + 6 * k + 3, values + i + 6 * k + 6, t.n[k]);
        }
        out.push_back(t);
    }
    return out;
}

// Deletes the entities of a list that owns them. The list is emptied before the first delete, so
// code reached from a destructor cannot find or change the entries being deleted. An entity may
// stand in such a list just once.
void DeleteEntityList(std::vector<kvuContainer*>& list) {
    std::vector<kvuContainer*> taken;
    taken.swap(list);
    for (kvuContainer* e : taken)
        delete e;
}

} // namespace

void kvuFlatTrngl::Emit() const {
    glBegin(GL_TRIANGLES);
    glNormal3dv(normal);
    for (const auto& v : p)
        glVertex3dv(v);
    glEnd();
}

void kvuSmthTrngl::Emit() const {
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3; ++i) {
        glNormal3dv(n[i]);
        glVertex3dv(p[i]);
    }
    glEnd();
}

// Issues a bare vertex, so the caller needs a glBegin open around it, unlike the triangle
// versions, which open their own.
void kvuPointxyz::Emit() const {
    glVertex3d(x, y, z);
}

// Stores the flag without touching OpenGL; kvuSmthFace::Render reads it after it has switched
// depth testing off.
void kvuSetViewDepthTest(bool on) {
    g_entDepthTest = on;
}

// Index 1 takes the normal colour and any other value the highlight colour. The colour goes to the
// lighting material and to glColor4fv, so it also holds while lighting is off, as for the edges in
// mode 5.
void kvuApplyMaterial(const kvuMaterial& material, int index) {
    const float* c = index == 1 ? material.m_color : material.m_highlight;
    static const float specular[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 3.0f);
    glColor4fv(c);
}

void kvuSetDrawingMode(int mode) {
    switch (mode) {
    case 1:
    case 4:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    case 2:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_FLAT);
        break;
    case 3:
    case 5:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_SMOOTH);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------

kvuContainer::kvuContainer(kvuScene* scene, long long id, const kvuMaterial& material)
    : m_material(material), m_id(id), m_scene(scene) {
    if (m_scene)
        m_pickName = m_scene->AssignPickName(this);
}

// Runs after the derived destructor, so a body's children are gone before the body itself leaves
// the scene. The scene must still be alive at this point.
kvuContainer::~kvuContainer() {
    if (m_scene) {
        m_scene->UnregisterEntity(m_id, this);
        m_scene->ReleasePickName(m_pickName);
    }
}

void kvuContainer::Touched() {
    if (m_scene)
        m_stamp = m_scene->NextStamp();
}

// Null resets the two colours instead of copying a material. What is stored here shows in drawing
// only while m_ownMaterial is set, and these setters leave that flag alone.
void kvuContainer::SetMaterial(const kvuMaterial* material) {
    if (!material) {
        SetColor(nullptr);
        SetHighlightColor(nullptr);
        return;
    }
    m_material = *material;
    Touched();
}

void kvuContainer::SetColor(const float* rgba) {
    m_material.SetColor(rgba ? rgba : kEntResetColor);
    Touched();
}

void kvuContainer::SetHighlightColor(const float* rgba) {
    m_material.SetHighlightColor(rgba ? rgba : kEntResetHighlight);
    Touched();
}

void kvuContainer::ApplyEntityMaterial(const kvuMaterial& passed) const {
    kvuApplyMaterial(m_ownMaterial ? m_material : passed, m_highlighted ? 2 : 1);
}

// PushName and PopName must get the same flag within one Render, or the OpenGL name stack loses
// its balance and later hits carry wrong names.
void kvuContainer::PushName(int names) const {
    if (names)
        glPushName(m_pickName);
}

void kvuContainer::PopName(int names) const {
    if (names)
        glPopName();
}

// ---------------------------------------------------------------------------------------------

kvuBody::~kvuBody() {
    DeleteEntityList(m_children);
}

void kvuBody::SetDrawMode(int mode) {
    Touched();
    m_drawMode = mode;
    for (kvuContainer* c : m_children)
        c->SetDrawMode(mode);
}

void kvuBody::Render(int mode, const kvuMaterial& material, int names) {
    ApplyEntityMaterial(material);
    PushName(names);
    kvuSetDrawingMode(mode);
    for (kvuContainer* c : m_children)
        c->Render(mode, material, names);
    PopName(names);
}

// An accepted child belongs to the body from here on and is deleted with it. Another kind is
// ignored without notice and stays with the caller.
void kvuBody::AddChild(IKIVUEnt* child) {
    if (child && child->IsKindOf(3))
        m_children.push_back(static_cast<kvuContainer*>(child));
}

// Takes the entity out without deleting it, so the caller becomes responsible for it. The search
// then goes deeper, as the entity may hang from one of the children.
void kvuBody::RemoveChild(IKIVUEnt* child) {
    if (!child)
        return;
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    for (kvuContainer* c : m_children)
        c->RemoveChild(child);
}

void kvuBody::SetHighlight(int mode, int flag) {
    m_highlighted = flag;
    for (kvuContainer* c : m_children)
        c->SetHighlight(mode, flag);
}

void kvuBody::DeleteChildren() {
    DeleteEntityList(m_children);
}

// Unlike kvuBody, this hands its own material down to the children when it has one, but it still
// draws in the caller's mode.
void kvuSmthBody::Render(int mode, const kvuMaterial& material, int names) {
    const kvuMaterial& used = m_ownMaterial ? m_material : material;
    PushName(names);
    kvuSetDrawingMode(mode);
    for (kvuContainer* c : m_children)
        c->Render(mode, used, names);
    PopName(names);
}

void kvuSmthBody::SetHighlight(int mode, int flag) {
    kvuBody::SetHighlight(m_ownMaterial ? m_drawMode : mode, flag);
}

// With its own material it also imposes its own draw mode, so its children no longer follow the
// mode of the caller.
void kvuCompBody::Render(int mode, const kvuMaterial& material, int names) {
    const kvuMaterial& used = m_ownMaterial ? m_material : material;
    const int usedMode = m_ownMaterial ? m_drawMode : mode;
    PushName(names);
    kvuSetDrawingMode(usedMode);
    for (kvuContainer* c : m_children)
        c->Render(usedMode, used, names);
    PopName(names);
}

void kvuCompBody::AddChild(IKIVUEnt* child) {
    if (child && (child->IsKindOf(4) || child->IsKindOf(2)))
        m_children.push_back(static_cast<kvuContainer*>(child));
}

kvuFacelessBody::kvuFacelessBody(kvuScene* scene, long long id, int count, const double* values,
                                 const kvuMaterial& material)
    : kvuCompBody(scene, id, material), m_triangles(ReadSmoothTriangles(count, values)) {}

// The triangles belong to the body as a whole, so a hit on them names the body. Mode 1 draws the
// children, while modes 2 to 4 draw the triangles and leave the children out.
void kvuFacelessBody::Render(int mode, const kvuMaterial& material, int names) {
    ApplyEntityMaterial(material);
    PushName(names);
    switch (mode) {
    case 1:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        for (kvuContainer* c : m_children)
            c->Render(1, material, names);
        break;
    case 2:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_FLAT);
        DrawSmoothTriangles(m_triangles);
        break;
    case 3:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_SMOOTH);
        DrawSmoothTriangles(m_triangles);
        break;
    case 4:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        DrawSmoothTriangles(m_triangles);
        break;
    default:
        break;
    }
    PopName(names);
}

void kvuFacelessBody::DeleteChildren() {
    m_triangles.clear();
    kvuCompBody::DeleteChildren();
}

kvuFacetBody::kvuFacetBody(kvuScene* scene, long long id, int count, const double* values,
                           const kvuMaterial& material)
    : kvuContainer(scene, id, material), m_triangles(ReadFlatTriangles(count, values)) {}

void kvuFacetBody::Render(int mode, const kvuMaterial& material, int names) {
    ApplyEntityMaterial(material);
    PushName(names);
    kvuSetDrawingMode(mode);
    DrawFlatTriangles(m_triangles);
    PopName(names);
}

// ---------------------------------------------------------------------------------------------

kvuFace::kvuFace(kvuScene* scene, long long id, int count, const double* values, const kvuMaterial& material)
    : kvuContainer(scene, id, material), m_triangles(ReadFlatTriangles(count, values)) {}

kvuFace::~kvuFace() {
    DeleteEntityList(m_edges);
}

void kvuFace::SetDrawMode(int mode) {
    Touched();
    m_drawMode = mode;
    for (kvuContainer* e : m_edges)
        e->SetDrawMode(mode);
}

void kvuFace::Render(int mode, const kvuMaterial& material, int names) {
    ApplyEntityMaterial(material);
    PushName(names);
    kvuSetDrawingMode(mode);
    // Mode 1 shows the edges of the face, whereas mode 4 takes the other branch and outlines each
    // triangle, because kvuSetDrawingMode has set polygons to lines.
    if (mode == 1) {
        for (kvuContainer* e : m_edges)
            e->Render(1, material, names);
    } else {
        DrawFlatTriangles(m_triangles);
    }
    PopName(names);
}

void kvuFace::AddChild(IKIVUEnt* child) {
    if (child && child->IsKindOf(4))
        m_edges.push_back(static_cast<kvuContainer*>(child));
}

void kvuFace::RemoveChild(IKIVUEnt* child) {
    m_edges.erase(std::remove(m_edges.begin(), m_edges.end(), child), m_edges.end());
}

void kvuFace::SetHighlight(int mode, int flag) {
    m_highlighted = flag;
    if (mode == 1)
        for (kvuContainer* e : m_edges)
            e->SetHighlight(1, flag);
}

void kvuFace::DeleteChildren() {
    m_triangles.clear();
    DeleteEntityList(m_edges);
}

kvuSmthFace::kvuSmthFace(kvuScene* scene, long long id, int count, const double* values,
                         const kvuMaterial& material)
    : kvuContainer(scene, id, material), m_triangles(ReadSmoothTriangles(count, values)) {}

kvuSmthFace::~kvuSmthFace() {
    DeleteEntityList(m_edges);
}

void kvuSmthFace::SetDrawMode(int mode) {
    Touched();
    m_drawMode = mode;
    for (kvuContainer* e : m_edges)
        e->SetDrawMode(mode);
}

void kvuSmthFace::Render(int mode, const kvuMaterial& material, int names) {
    const kvuMaterial& used = m_ownMaterial ? m_material : material;
    PushName(names);
    kvuSetDrawingMode(mode);
    if (mode == 1 || m_highlighted) {
        // Without the depth test the edges are not hidden by anything drawn before them. It comes
        // back only if the view uses it, so a view without depth testing stays that way.
        glDisable(GL_DEPTH_TEST);
        for (kvuContainer* e : m_edges)
            e->Render(mode, used, names);
        if (g_entDepthTest)
            glEnable(GL_DEPTH_TEST);
    }
    if (mode != 1) {
        // The edges above may have left their own material current, so the face's material is set
        // after them and not at the top.
        ApplyEntityMaterial(material);
        if (mode == 5) {
            // The offset moves the filled triangles slightly back in depth, so that edges lying
            // exactly in them are not broken up by near-equal depths. The edges carry no normals,
            // so they are drawn unlit in the colour from glColor4fv. Lighting is then switched on
            // whatever it was before.
            glPolygonOffset(4.0f, 3.0f);
            glEnable(GL_POLYGON_OFFSET_FILL);
            DrawSmoothTriangles(m_triangles);
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_LIGHTING);
            for (kvuContainer* e : m_edges)
                e->Render(5, used, names);
            glEnable(GL_LIGHTING);
        } else {
            DrawSmoothTriangles(m_triangles);
        }
    }
    PopName(names);
}

void kvuSmthFace::AddChild(IKIVUEnt* child) {
    if (child && child->IsKindOf(4))
        m_edges.push_back(static_cast<kvuContainer*>(child));
}

void kvuSmthFace::RemoveChild(IKIVUEnt* child) {
    m_edges.erase(std::remove(m_edges.begin(), m_edges.end(), child), m_edges.end());
}

void kvuSmthFace::SetHighlight(int mode, int flag) {
    m_highlighted = flag;
    const int used = m_ownMaterial ? m_drawMode : mode;
    for (kvuContainer* e : m_edges)
        e->SetHighlight(used, flag);
}

void kvuSmthFace::DeleteChildren() {
    m_triangles.clear();
    DeleteEntityList(m_edges);
}

// ---------------------------------------------------------------------------------------------

kvuEdge::kvuEdge(kvuScene* scene, long long id, int count, const double* values, const kvuMaterial& material)
    : kvuContainer(scene, id, material) {
    // The integer division drops an incomplete point: a count of 8 keeps 6 numbers, which are two
    // points. A null pointer or a count below 3 adds no points.
    if (values && count >= 3)
        m_points.assign(values, values + (count / 3) * 3);
}

void kvuEdge::Render(int, const kvuMaterial& material, int names) {
    ApplyEntityMaterial(material);
    PushName(names);
    glBegin(GL_LINE_STRIP);
    for (std::size_t i = 0; i + 3 <= m_points.size(); i += 3)
        glVertex3dv(&m_points[i]);
    glEnd();
    PopName(names);
}

kvuVertex::kvuVertex(kvuScene* scene, long long id, const double* point, const kvuMaterial& material)
    : kvuContainer(scene, id, material) {
    if (point)
        std::copy(point, point + 3, m_point);
}

void kvuVertex::Render(int, const kvuMaterial& material, int names) {
    ApplyEntityMaterial(material);
    PushName(names);
    glBegin(GL_POINTS);
    glVertex3dv(m_point);
    glEnd();
    PopName(names);
}

// ---------------------------------------------------------------------------------------------

kvuGroup::kvuGroup(kvuScene* scene, long long id, int count, IKIVUEnt* const* entities,
                   const kvuMaterial& material)
    : kvuContainer(scene, id, material) {
    AddMembers(count, entities);
}

// Deletes no members, as the group does not own them. The scene is told to forget the group before
// the base destructor unregisters it.
kvuGroup::~kvuGroup() {
    if (kvuScene* scene = GetOwnerScene())
        scene->ForgetGroup(this);
}

// Skips null entries but keeps duplicates, which are then drawn once per entry. The result is 1 in
// every case.
int kvuGroup::AddMembers(int count, IKIVUEnt* const* entities) {
    Touched();
    for (int i = 0; entities && i < count; ++i)
        if (entities[i])
            m_members.push_back(entities[i]);
    return 1;
}

int kvuGroup::RemoveMember(IKIVUEnt* entity) {
    Touched();
    m_members.erase(std::remove(m_members.begin(), m_members.end(), entity), m_members.end());
    return 1;
}

void kvuGroup::RemoveChild(IKIVUEnt* child) {
    // Groups may hold each other; the depth bound keeps a group that holds itself from looping.
    static thread_local int depth = 0;
    if (!child || depth > 64)
        return;
    // The child leaves this list before the walk starts. If a nested call comes back to this same
    // group, it finds nothing left to erase, so the vector does not change while it is being
    // looped over.
    RemoveMember(child);
    ++depth;
    for (IKIVUEnt* m : m_members)
        if (auto* member = dynamic_cast<kvuContainer*>(m))
            member->RemoveChild(child);
    --depth;
}

IKIVUEnt* kvuGroup::GetMemberAt(int index) const {
    return index >= 0 && index < static_cast<int>(m_members.size()) ? m_members[static_cast<std::size_t>(index)]
                                                                     : nullptr;
}

IKIVUEnt* kvuGroup::FindMember(long long value) const {
    for (IKIVUEnt* m : m_members)
        if (reinterpret_cast<long long>(m->GetData()) == value)
            return m;
    return nullptr;
}

int kvuGroup::GetMembers(CObList& list) const {
    for (IKIVUEnt* m : m_members)
        list.AddTail(m);
    return static_cast<int>(m_members.size());
}

void kvuGroup::SetDrawMode(int mode) {
    Touched();
    m_drawMode = mode;
    for (IKIVUEnt* m : m_members)
        m->SetDrawMode(mode);
}

void kvuGroup::Render(int mode, const kvuMaterial& material, int names) {
    // The group is picked as a whole: its members draw under the group's name only. The name is
    // pushed whatever the caller's flag, so a group inside a group (a hole inside the features'
    // group) is named by itself, the innermost one hit.
    (void)names;
    const kvuMaterial& used = m_ownMaterial ? m_material : material;
    const int usedMode = m_ownMaterial ? m_drawMode : mode;
    PushName(1);
    kvuSetDrawingMode(usedMode);
    // Passing 0 keeps the members from pushing names, except for nested groups, which push their
    // own. The cast is unchecked, so each member has to be a kvuContainer.
    for (IKIVUEnt* m : m_members)
        static_cast<kvuContainer*>(m)->Render(usedMode, used, 0);
    PopName(1);
}

// The flag is stored in the members themselves, so an entity that stands in two groups loses its
// highlight as soon as either group clears it.
void kvuGroup::SetHighlight(int mode, int flag) {
    m_highlighted = flag;
    for (IKIVUEnt* m : m_members)
        static_cast<kvuContainer*>(m)->SetHighlight(mode, flag);
}

kvuCopyEntity::kvuCopyEntity(kvuScene* scene, IKIVUEnt* source, const kvuMaterial& material)
    : kvuContainer(scene, 0, material), m_source(static_cast<kvuContainer*>(source)) {}

// The source draws with names off, so a hit reports the copy, unless the source is a group, which
// pushes its own name too. The copy does not own the source, which must stay alive while m_source
// points at it.
void kvuCopyEntity::Render(int mode, const kvuMaterial& material, int names) {
    if (!m_source)
        return;
    const kvuMaterial& used = m_ownMaterial ? m_material : material;
    PushName(names);
    m_source->Render(m_ownMaterial ? m_drawMode : mode, used, 0);
    PopName(names);
}

// Works from the corner positions, not from the stored normals, and returns 0 at the first
// triangle that fails the comparison. The first triangle supplies normal, direction and point.
// With no triangles the normal is zero, and direction and point stay as passed in.
int kvuSmthFace::GetPlane(double normal[3], double direction[3], double* point) const {
    normal[0] = normal[1] = normal[2] = 0;
    double first[3] = {0, 0, 0};
    bool have = false;
    for (const kvuSmthTrngl& t : m_triangles) {
        const double a[3] = {t.p[0][0] - t.p[1][0], t.p[0][1] - t.p[1][1], t.p[0][2] - t.p[1][2]};
        const double b[3] = {t.p[2][0] - t.p[1][0], t.p[2][1] - t.p[1][1], t.p[2][2] - t.p[1][2]};
        // Cross product of the two sides that meet at corner 1. Corners (2,0,0), (0,0,0), (0,3,0)
        // give a = (2,0,0), b = (0,3,0) and n = (0,0,6), scaled below to (0,0,1); the direction
        // becomes (1,0,0).
        double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0)
            for (double& c : n)
                c /= length;
        if (!have) {
            have = true;
            std::copy(n, n + 3, first);
            std::copy(n, n + 3, normal);
            const double along = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            for (int i = 0; i < 3; ++i)
                direction[i] = along > 0 ? a[i] / along : 0;
            if (point)
                std::copy(t.p[0], t.p[0] + 3, point);
            continue;
        }
        for (int i = 0; i < 3; ++i)
            if (std::fabs(std::fabs(n[i]) - std::fabs(first[i])) > 1.1920928955078125e-7)
                return 0;
    }
    return 1;
}
