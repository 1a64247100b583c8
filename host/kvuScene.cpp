/*
 * Makes, indexes, lists and deletes the entities of one scene, and holds its view volume, lights
 * and picking. A new entity is filed by nonzero id in Make and by pick name in AssignPickName,
 * which also adds it to the set of live entities. The base and auxiliary lists hold plain
 * pointers, so the deleting methods take an entity off both lists before it is destroyed. For
 * picking, PrepareSelectionBuffer must come before the OpenGL selection pass; ProcessHits then
 * reads the buffer and turns pick names back into entities. The light and material calls and the
 * buffer setup need a current OpenGL context.
 */
#include "host/kvuScene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "afx/afxcoll.h"
#include "host/kvuEntity.h"

namespace {

const float kSceneResetColor[4] = {0.48f, 0.48f, 0.48f, 1.0f};
const float kSceneResetHighlight[4] = {0.0f, 0.9f, 0.0f, 1.0f};

// Drops each occurrence and keeps the order of the rest; an entity that is not in the list changes
// nothing. The auxiliary list relies on this, since it may hold an entity twice.
void RemoveFromList(std::vector<kvuContainer*>& list, const kvuContainer* entity) {
    list.erase(std::remove(list.begin(), list.end(), entity), list.end());
}

// Appends the entities an entity deletes with itself: a body's faces and bodies, a face's edges.
void KvuSceneAppendOwned(kvuContainer* entity, std::vector<kvuContainer*>& out) {
    // One level only: a caller that needs the whole tree must call again on what was appended. The
    // first cast also catches the classes derived from kvuBody. Groups and copies append nothing,
    // because they do not own what they refer to.
    if (auto* body = dynamic_cast<kvuBody*>(entity))
        out.insert(out.end(), body->Children().begin(), body->Children().end());
    else if (auto* face = dynamic_cast<kvuFace*>(entity))
        out.insert(out.end(), face->m_edges.begin(), face->m_edges.end());
    else if (auto* smooth = dynamic_cast<kvuSmthFace*>(entity))
        out.insert(out.end(), smooth->m_edges.begin(), smooth->m_edges.end());
}

} // namespace

// The function-local static is built on the first call and is shared by all scenes, so a default
// colour set through one scene also applies to entities later made without a material in another.
kvuMaterial& kvuScene::DefaultMaterial() {
    static kvuMaterial material = [] {
        kvuMaterial m;
        m.SetColor(kSceneResetColor);
        m.SetHighlightColor(kSceneResetHighlight);
        return m;
    }();
    return material;
}

// Puts back the two colours and leaves any other setting of the shared material as it is.
void kvuScene::ResetDefaultMaterial() {
    DefaultMaterial().SetColor(kSceneResetColor);
    DefaultMaterial().SetHighlightColor(kSceneResetHighlight);
}

kvuScene::kvuScene() {
    // ProcessHits stores no more than this many hits, so the vector does not have to grow during
    // picking.
    m_hits.reserve(kSelectionBufferSize);
}

kvuScene::~kvuScene() {
    // Must come first: DeleteAllEntities ends by calling this callback, which would otherwise run
    // against a scene already being destroyed.
    m_onSelectionInvalid = nullptr;
    DeleteAllEntities(1, 1);
    // The groups on neither list; a group owns none of its members, so deleting one deletes
    // nothing else.
    std::set<kvuContainer*> groups;
    // The loop walks a local set, so nothing done to m_groups while a group is being destroyed can
    // disturb the iteration.
    groups.swap(m_groups);
    for (kvuContainer* group : groups)
        delete group;
    // Comes after the lists and groups, so that m_live holds just what neither of them accounted
    // for.
    DeleteUnlisted();
    m_lights.clear();
    m_byId.clear();
    m_byPickName.clear();
}

// Unchecked cast: the pointer must be null or really point to a kvuContainer. Null stays null.
kvuContainer* kvuScene::AsEntity(IKIVUEnt* entity) {
    return static_cast<kvuContainer*>(entity);
}

// The id is passed twice by the callers: once to file the entity here and once among the
// constructor arguments. T's constructor must take the scene first and the material last.
template <class T, class... A>
T* kvuScene::Make(long long id, const kvuMaterial* material, A&&... args) {
    const kvuMaterial copy = material ? *material : DefaultMaterial();
    T* entity = new T(this, std::forward<A>(args)..., copy);
    // Id 0 means no id, so such an entity is not filed. A repeated id replaces the earlier entry:
    // after making A and then B with id 5, FindEntity(5) gives B, while A lives on and can be
    // reached by pointer.
    if (id != 0)
        m_byId[id] = entity;
    return entity;
}

IKIVUEnt* kvuScene::CreateBody(long long id, const kvuMaterial* material) {
    return Make<kvuBody>(id, material, id);
}

IKIVUEnt* kvuScene::CreateSmoothBody(long long id, const kvuMaterial* material) {
    return Make<kvuSmthBody>(id, material, id);
}

IKIVUEnt* kvuScene::CreateCompBody(long long id, const kvuMaterial* material) {
    return Make<kvuCompBody>(id, material, id);
}

IKIVUEnt* kvuScene::CreateFacelessBody(long long id, int count, const double* values, const kvuMaterial* material) {
    return Make<kvuFacelessBody>(id, material, id, count, values);
}

IKIVUEnt* kvuScene::CreateFacetBody(long long id, int count, const double* values, const kvuMaterial* material) {
    return Make<kvuFacetBody>(id, material, id, count, values);
}

IKIVUEnt* kvuScene::CreateFace(long long id, int count, const double* values, const kvuMaterial* material) {
    return Make<kvuFace>(id, material, id, count, values);
}

IKIVUEnt* kvuScene::CreateSmoothFace(long long id, int count, const double* values, const kvuMaterial* material) {
    return Make<kvuSmthFace>(id, material, id, count, values);
}

IKIVUEnt* kvuScene::CreateEdge(long long id, int count, const double* values, const kvuMaterial* material) {
    return Make<kvuEdge>(id, material, id, count, values);
}

IKIVUEnt* kvuScene::CreateVertex(long long id, const double* point, const kvuMaterial* material) {
    return Make<kvuVertex>(id, material, id, point);
}

IKIVUEnt* kvuScene::CreateGroup(long long id, int count, IKIVUEnt* const* entities, const kvuMaterial* material) {
    kvuGroup* group = Make<kvuGroup>(id, material, id, count, entities);
    group->SetOwnMaterial(1);
    // A group may be on neither list, so the scene remembers it here for the destructor to delete.
    m_groups.insert(group);
    return group;
}

// Gives 0 when the id is unknown or belongs to something other than a group; otherwise the result
// is the group's own answer.
int kvuScene::AddToGroup(long long groupId, int count, IKIVUEnt* const* entities) {
    Touch();
    IKIVUEnt* group = FindEntity(groupId);
    return group && group->IsKindOf(7) ? group->AddMembers(count, entities) : 0;
}

IKIVUEnt* kvuScene::CreateCopyEntity(IKIVUEnt* source, const kvuMaterial* material) {
    if (!source)
        return nullptr;
    // Does not go through Make, so the copy gets no entry in m_byId and FindEntity cannot return
    // it; the caller has to work with the pointer.
    const kvuMaterial copy = material ? *material : DefaultMaterial();
    return new kvuCopyEntity(this, source, copy);
}

IKIVUEnt* kvuScene::FindEntity(long long id) {
    if (id == 0)
        return nullptr;
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

// The 1 means that both ids were found, not that the child was taken: AddChild does nothing in the
// base class, so a parent such as an edge ignores the child.
int kvuScene::AttachChild(long long parentId, long long childId) {
    Touch();
    auto* parent = AsEntity(FindEntity(parentId));
    IKIVUEnt* child = FindEntity(childId);
    if (!parent || !child)
        return 0;
    parent->AddChild(child);
    return 1;
}

// The revision moves on even for null or for an entity already listed. The list holds an entity
// once, and adding it again still answers 1.
int kvuScene::AddToBaseList(IKIVUEnt* entity) {
    ++m_baseRevision;
    if (!entity)
        return 0;
    if (std::find(m_base.begin(), m_base.end(), entity) == m_base.end())
        m_base.push_back(AsEntity(entity));
    return 1;
}

int kvuScene::AddToBaseListById(long long id) {
    IKIVUEnt* entity = FindEntity(id);
    return entity ? AddToBaseList(entity) : 0;
}

int kvuScene::AddToAuxList(IKIVUEnt* entity) {
    ++m_auxRevision;
    if (!entity)
        return 0;
    // Unlike the base list, this one takes duplicates.
    m_aux.push_back(AsEntity(entity));
    return 1;
}

int kvuScene::AddToAuxListById(long long id) {
    IKIVUEnt* entity = FindEntity(id);
    return entity ? AddToAuxList(entity) : 0;
}

void kvuScene::ClearActiveSelection() {
    if (m_onSelectionInvalid)
        m_onSelectionInvalid();
}

// Empties the chosen lists without deleting anything: the entities stay alive, can still be found
// by id and can be listed again.
int kvuScene::ClearLists(int base, int auxiliary) {
    if (base)
        ++m_baseRevision;
    if (auxiliary)
        ++m_auxRevision;
    if (base)
        m_base.clear();
    if (auxiliary)
        m_aux.clear();
    ClearActiveSelection();
    return 1;
}

int kvuScene::DeleteAllEntities(int base, int auxiliary) {
    // The auxiliary list may hold one entity more than once, and both lists the same entity:
    // each is deleted once.
    std::vector<kvuContainer*> doomed;
    if (base)
        doomed.insert(doomed.end(), m_base.begin(), m_base.end());
    if (auxiliary)
        doomed.insert(doomed.end(), m_aux.begin(), m_aux.end());
    // The set spots repeats while the vector keeps the order of first appearance: base A, B and
    // auxiliary B, C, C give A, B, C.
    std::set<kvuContainer*> seen;
    std::vector<kvuContainer*> unique;
    for (kvuContainer* e : doomed)
        if (seen.insert(e).second)
            unique.push_back(e);
    // Both lists are purged even when just one was asked for, since an entity on both would
    // otherwise leave a dangling pointer in the other. It also means that the RemoveChild calls
    // below reach survivors alone.
    for (kvuContainer* e : unique) {
        RemoveFromList(m_base, e);
        RemoveFromList(m_aux, e);
    }
    // Groups that survive must not keep deleted members.
    for (kvuContainer* e : unique)
        for (kvuContainer* keeper : m_base)
            keeper->RemoveChild(e);
    for (kvuContainer* e : unique)
        for (kvuContainer* keeper : m_aux)
            keeper->RemoveChild(e);
    for (kvuContainer* e : unique)
        delete e;
    if (base && auxiliary)
        m_byPickName.clear();
    ClearActiveSelection();
    return 1;
}

int kvuScene::DeleteEntities(CObList& entities) {
    // Distinct pointers are gathered before the first delete, because casting or deleting an
    // object already destroyed is undefined. Null entries and objects that are not entities are
    // skipped. The caller's list is not emptied, so its pointers to deleted entities must not be
    // used afterwards.
    std::vector<IKIVUEnt*> listed;
    for (POSITION pos = entities.GetHeadPosition(); pos;)
        if (auto* e = dynamic_cast<IKIVUEnt*>(entities.GetNext(pos)))
            if (std::find(listed.begin(), listed.end(), e) == listed.end())
                listed.push_back(e);
    for (IKIVUEnt* e : listed) {
        RemoveFromList(m_base, AsEntity(e));
        RemoveFromList(m_aux, AsEntity(e));
        delete e;
    }
    ClearActiveSelection();
    return 1;
}

int kvuScene::DeleteEntity(IKIVUEnt* entity) {
    if (!entity)
        return 0;
    RemoveFromList(m_base, AsEntity(entity));
    RemoveFromList(m_aux, AsEntity(entity));
    // The selection is dropped while the entity still exists, so the callback does not run after
    // its deletion.
    ClearActiveSelection();
    delete entity;
    return 1;
}

int kvuScene::DeleteEntityById(long long id, int unregister) {
    kvuContainer* entity = AsEntity(FindEntity(id));
    if (!entity)
        return 0;
    RemoveFromList(m_base, entity);
    RemoveFromList(m_aux, entity);
    // The entity takes the faces and edges it owns with it: no listed body, face or group may
    // keep any of them.
    std::vector<kvuContainer*> going{entity};
    // Indexed because the vector grows during the loop, which would invalidate iterators. A body
    // with faces F1 and F2 gives body, F1, F2, then the edges of F1, then those of F2.
    for (std::size_t i = 0; i < going.size(); ++i)
        KvuSceneAppendOwned(going[i], going);
    // With the doomed entities off the lists, RemoveChild below is not called on any of them. The
    // entity thus keeps its own children, and its destructor can still delete them.
    for (kvuContainer* g : going) {
        RemoveFromList(m_base, g);
        RemoveFromList(m_aux, g);
    }
    for (kvuContainer* g : going) {
        for (kvuContainer* e : m_base)
            e->RemoveChild(g);
        for (kvuContainer* e : m_aux)
            e->RemoveChild(g);
    }
    // Erases under the id used for the lookup. SetId changes the entity's own id without refiling
    // it, so the two can differ.
    if (unregister)
        m_byId.erase(id);
    ClearActiveSelection();
    delete entity;
    return 1;
}

// Writes six values in the order xmin, xmax, ymin, ymax, zmin, zmax; the caller provides the room.
void kvuScene::GetViewVolume(double* volume) {
    std::copy(m_volume, m_volume + 6, volume);
}

int kvuScene::SetViewVolume(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
    const double v[6] = {xmin, xmax, ymin, ymax, zmin, zmax};
    std::copy(v, v + 6, m_volume);
    return 1;
}

int kvuScene::ExtendViewVolume(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
    const double v[6] = {xmin, xmax, ymin, ymax, zmin, zmax};
    // Six zeros count as an empty volume and are replaced outright. Otherwise a first x range of 5
    // to 10 would become 0 to 10. Extending 5 to 10 by 3 to 7 then gives 3 to 10.
    if (std::all_of(m_volume, m_volume + 6, [](double d) { return d == 0.0; })) {
        std::copy(v, v + 6, m_volume);
        return 1;
    }
    for (int i = 0; i < 6; i += 2) {
        if (v[i] < m_volume[i])
            m_volume[i] = v[i];
        if (v[i + 1] > m_volume[i + 1])
            m_volume[i + 1] = v[i + 1];
    }
    return 1;
}

void kvuScene::ApplyMaterial(const kvuMaterial* material) {
    kvuApplyMaterial(material ? *material : DefaultMaterial(), 1);
}

void kvuScene::GetDefaultColor(float* rgba) {
    std::copy(DefaultMaterial().m_color, DefaultMaterial().m_color + 4, rgba);
}

// Null brings back the reset colour.
void kvuScene::SetDefaultColor(const float* rgba) {
    DefaultMaterial().SetColor(rgba ? rgba : kSceneResetColor);
}

void kvuScene::GetDefaultHighlightColor(float* rgba) {
    std::copy(DefaultMaterial().m_highlight, DefaultMaterial().m_highlight + 4, rgba);
}

void kvuScene::SetDefaultHighlightColor(const float* rgba) {
    DefaultMaterial().SetHighlightColor(rgba ? rgba : kSceneResetHighlight);
}

// ---------------------------------------------------------------------------------------------

kvuLight* kvuScene::AddLight() {
    // Takes the lowest free number of the eight lights that OpenGL guarantees, so a removed
    // light's number is used again. Null when all eight are taken.
    for (unsigned number = GL_LIGHT0; number <= GL_LIGHT7; ++number) {
        if (m_lights.count(number))
            continue;
        auto light = std::make_unique<kvuLight>();
        light->number = number;
        // The map owns the light; this pointer stays valid until RemoveLight or the end of the
        // scene, because moving the unique_ptr does not move the object.
        kvuLight* raw = light.get();
        m_lights[number] = std::move(light);
        return raw;
    }
    return nullptr;
}

// The number alone is not enough, as another scene may have a light with the same one, so the
// pointer must match too. The light is read first and must still exist.
int kvuScene::RemoveLight(kvuLight* light) {
    if (!light)
        return 0;
    auto it = m_lights.find(light->number);
    if (it == m_lights.end() || it->second.get() != light)
        return 0;
    m_lights.erase(it);
    return 1;
}

void kvuScene::ApplyLights() const {
    for (const auto& entry : m_lights)
        entry.second->ApplyShort();
}

namespace {

// A state other than 0 or 1 leaves the light as OpenGL has it.
void SceneSwitchLight(unsigned number, int state) {
    if (state == 1)
        glEnable(number);
    else if (state == 0)
        glDisable(number);
}

} // namespace

void kvuLight::ApplyAll() const {
    glLightfv(number, GL_POSITION, position);
    glLightfv(number, GL_AMBIENT, ambient);
    glLightfv(number, GL_DIFFUSE, diffuse);
    glLightfv(number, GL_SPECULAR, specular);
    glLightfv(number, GL_SPOT_DIRECTION, spotDirection);
    glLightf(number, GL_SPOT_EXPONENT, spotExponent);
    glLightf(number, GL_SPOT_CUTOFF, spotCutoff);
    glLightf(number, GL_CONSTANT_ATTENUATION, constantAttenuation);
    glLightf(number, GL_LINEAR_ATTENUATION, linearAttenuation);
    glLightf(number, GL_QUADRATIC_ATTENUATION, quadraticAttenuation);
    SceneSwitchLight(number, state);
}

// Leaves out diffuse, spot and attenuation values, so a change to those takes ApplyAll. OpenGL
// transforms the position by the modelview matrix current at the call, so sending it again places
// the light under the present view.
void kvuLight::ApplyShort() const {
    glLightfv(number, GL_POSITION, position);
    glLightfv(number, GL_AMBIENT, ambient);
    glLightfv(number, GL_SPECULAR, specular);
    SceneSwitchLight(number, state);
}

void kvuLight::SetState(int value) {
    state = value;
    SceneSwitchLight(number, value);
}

// OpenGL refuses this call while in selection mode, and it writes into the array until that mode
// ends, so the array must not be resized or moved meanwhile.
void kvuScene::PrepareSelectionBuffer() {
    glSelectBuffer(kSelectionBufferSize, m_selectBuffer.data());
}

// Tells whether a goes before b. Equal types compare by depth; with preferKind 1 the higher type
// wins at any depth; otherwise depth decides unless the two are within half a percent.
bool kvuHitBefore(const kvuHit& a, const kvuHit& b, int preferKind) {
    if (a.type == b.type)
        return a.depth < b.depth;
    if (preferKind == 1)
        return a.type > b.type;
    // Unsigned subtraction wraps, and the cast restores the sign of a small difference. An edge
    // (type 4) at depth 1004 against a face (3) at 1000 gives 4/1004, about 0.004, so the edge
    // wins although it lies behind. At 1010 the ratio is about 0.0099 and the nearer face wins.
    // Depth 0 skips the division and leaves the choice to the type.
    const double diff = static_cast<double>(static_cast<std::int32_t>(a.depth - b.depth));
    const double r = a.depth == 0 ? 0.0 : diff / static_cast<double>(a.depth);
    if (std::fabs(r) > 0.005)
        return a.depth < b.depth;
    return a.type > b.type;
}

int kvuScene::ProcessHits(int hits, std::vector<IKIVUEnt*>& result, int preferKind) {
    // OpenGL reports a negative count when the selection buffer overflowed, which ends here as no
    // hit.
    if (hits <= 0)
        return 0;
    m_hits.clear();
    std::size_t at = 0;
    for (int i = 0; i < hits && at + 3 <= m_selectBuffer.size(); ++i) {
        // A record is the name count, the nearest depth, the farthest depth, then the names from
        // the bottom of the stack up. For 2, zmin, zmax, 7, 9 the next record starts 5 further on,
        // and name 9, the innermost, is the one looked up.
        const std::uint32_t names = m_selectBuffer[at];
        const std::uint32_t depth = m_selectBuffer[at + 1];
        const std::size_t next = at + 3 + names;
        if (next > m_selectBuffer.size())
            break; // a record cut off by an overflowing buffer
        // Records without names, and names whose entity is gone, are passed over.
        if (names > 0 && m_hits.size() < static_cast<std::size_t>(kSelectionBufferSize))
            if (kvuContainer* e = FindByPickName(m_selectBuffer[next - 1]))
                m_hits.push_back({e, depth, e->GetType()});
        at = next;
    }
    // The preferred hit first. The depth rule is not a strict ordering (near depths chain), so
    // the best entry is chosen by one pass instead of a sort that would need one.
    for (std::size_t i = 1; i < m_hits.size(); ++i)
        if (kvuHitBefore(m_hits[i], m_hits.front(), preferKind))
            std::swap(m_hits[i], m_hits.front());
    if (m_hits.empty() || !m_hits.front().entity)
        return 0;
    // Filter 1 accepts any entity; another value must be a kind of the front hit. The other hits
    // are not tried in its place, and the count returned includes hits even when nothing was added
    // to the result.
    if (m_pickFilter == 1 || m_hits.front().entity->IsKindOf(m_pickFilter))
        result.push_back(m_hits.front().entity);
    return static_cast<int>(m_hits.size());
}

void kvuScene::DeleteUnlisted() {
    // What is left was reachable only through groups. Deleting an entity takes what it owns (a
    // body's faces, a face's edges) with it, so only the entities no other one owns are deleted.
    std::set<kvuContainer*> owned;
    std::vector<kvuContainer*> children;
    for (kvuContainer* entity : m_live) {
        children.clear();
        KvuSceneAppendOwned(entity, children);
        owned.insert(children.begin(), children.end());
    }
    // The roots are collected before any delete, because UnregisterEntity erases from m_live and
    // would upset a loop over it. In a compound body holding a body with faces, just the compound
    // body is a root.
    std::vector<kvuContainer*> roots;
    for (kvuContainer* entity : m_live)
        if (!owned.count(entity))
            roots.push_back(entity);
    for (kvuContainer* entity : roots)
        delete entity;
}

// Names come from a rising counter and released ones are not handed out again, so short of the
// counter wrapping, an old name in a selection buffer finds nothing rather than a newer entity.
std::uint32_t kvuScene::AssignPickName(kvuContainer* entity) {
    m_live.insert(entity);
    const std::uint32_t name = m_nextPickName++;
    m_byPickName[name] = entity;
    return name;
}

kvuContainer* kvuScene::FindByPickName(std::uint32_t name) const {
    auto it = m_byPickName.find(name);
    return it == m_byPickName.end() ? nullptr : it->second;
}

void kvuScene::ReleasePickName(std::uint32_t name) {
    Touch();
    m_byPickName.erase(name);
}

void kvuScene::UnregisterEntity(long long id, const kvuContainer* entity) {
    // Done before the test for id 0, so entities without an id leave the live set too. The
    // const_cast merely matches the set's key type.
    m_live.erase(const_cast<kvuContainer*>(entity));
    if (id == 0)
        return;
    auto it = m_byId.find(id);
    // The entry goes only if it still points to this entity: when A and then B were made with id
    // 5, deleting A must leave B findable.
    if (it != m_byId.end() && it->second == entity)
        m_byId.erase(it);
}
