// The scene of one host document: the factories of its display entities, the base and auxiliary
// draw lists, the lookup by identifier and by OpenGL pick name, the lights, the selection buffer,
// the pick filter and the view volume.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "interfaces/IKIVUScene.h"
#include "interfaces/kvuMaterial.h"

class IKIVUEnt;
class kvuContainer;

// An OpenGL light record: its number (GL_LIGHT0 and up), position, colours, spot and attenuation
// values, and its state (1 on, 0 off).
struct kvuLight {
    // Sets every value of the light in OpenGL, then switches it by its state.
    void ApplyAll() const;
    // Sets the position, the ambient and the specular colour, then switches it by its state.
    void ApplyShort() const;
    // 1 switches the light on, 0 off; any other value is only stored.
    void SetState(int value);
    void SetNumber(unsigned value) { number = value; }
    unsigned GetNumber(unsigned* out = nullptr) const {
        if (out)
            *out = number;
        return number;
    }
    void SetPosition(const float v[4]) { std::copy(v, v + 4, position); }
    void GetPosition(float v[4]) const { std::copy(position, position + 4, v); }
    void SetAmbient(const float v[4]) { std::copy(v, v + 4, ambient); }
    void GetAmbient(float v[4]) const { std::copy(ambient, ambient + 4, v); }
    void SetDiffuse(const float v[4]) { std::copy(v, v + 4, diffuse); }
    void GetDiffuse(float v[4]) const { std::copy(diffuse, diffuse + 4, v); }
    void SetSpecular(const float v[4]) { std::copy(v, v + 4, specular); }
    void GetSpecular(float v[4]) const { std::copy(specular, specular + 4, v); }

    // OpenGL's defaults of its first light.
    unsigned number = 0x4000;
    float position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float spotDirection[3] = {0.0f, 0.0f, -1.0f};
    float spotExponent = 0.0f;
    float spotCutoff = 180.0f;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    int state = 1;
};

// One resolved hit of a pick pass.
struct kvuHit {
    kvuContainer* entity;
    std::uint32_t depth;
    int type;
};

class kvuScene : public IKIVUScene {
public:
    kvuScene();
    ~kvuScene() override;
    kvuScene(const kvuScene&) = delete;
    kvuScene& operator=(const kvuScene&) = delete;

    IKIVUEnt* CreateBody(long long id, const kvuMaterial* material) override;
    IKIVUEnt* CreateSmoothBody(long long id, const kvuMaterial* material) override;
    IKIVUEnt* CreateCompBody(long long id, const kvuMaterial* material) override;
    IKIVUEnt* CreateFacelessBody(long long id, int count, const double* values, const kvuMaterial* material) override;
    IKIVUEnt* CreateFacetBody(long long id, int count, const double* values, const kvuMaterial* material) override;
    IKIVUEnt* CreateFace(long long id, int count, const double* values, const kvuMaterial* material) override;
    IKIVUEnt* CreateSmoothFace(long long id, int count, const double* values, const kvuMaterial* material) override;
    IKIVUEnt* CreateEdge(long long id, int count, const double* values, const kvuMaterial* material) override;
    IKIVUEnt* CreateVertex(long long id, const double* point, const kvuMaterial* material) override;
    IKIVUEnt* CreateGroup(long long id, int count, IKIVUEnt* const* entities, const kvuMaterial* material) override;
    int AddToGroup(long long groupId, int count, IKIVUEnt* const* entities) override;
    IKIVUEnt* CreateCopyEntity(IKIVUEnt* source, const kvuMaterial* material) override;
    IKIVUEnt* FindEntity(long long id) override;
    int AttachChild(long long parentId, long long childId) override;
    int AddToBaseList(IKIVUEnt* entity) override;
    int AddToBaseListById(long long id) override;
    int AddToAuxList(IKIVUEnt* entity) override;
    int AddToAuxListById(long long id) override;
    int ClearLists(int base, int auxiliary) override;
    int DeleteAllEntities(int base, int auxiliary) override;
    int DeleteEntities(CObList& entities) override;
    int DeleteEntity(IKIVUEnt* entity) override;
    int DeleteEntityById(long long id, int unregister) override;
    void GetViewVolume(double* volume) override;
    int SetViewVolume(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) override;
    int ExtendViewVolume(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) override;
    void ApplyMaterial(const kvuMaterial* material) override;
    void GetDefaultColor(float* rgba) override;
    void SetDefaultColor(const float* rgba) override;
    void GetDefaultHighlightColor(float* rgba) override;
    void SetDefaultHighlightColor(const float* rgba) override;

    // Lights: the first free number of GL_LIGHT0..GL_LIGHT7, or null when all are taken.
    kvuLight* AddLight();
    int RemoveLight(kvuLight* light);
    void ApplyLights() const;
    int LightCount() const { return static_cast<int>(m_lights.size()); }

    int GetPickFilter() const { return m_pickFilter; }
    void SetPickFilter(int filter) { m_pickFilter = filter; }
    // Selection buffer handed to OpenGL before a pick pass.
    void PrepareSelectionBuffer();
    std::uint32_t* SelectionBuffer() { return m_selectBuffer.data(); }
    static constexpr int kSelectionBufferSize = 1024;
    // Resolves the hit records of the selection buffer; appends the preferred entity to the result
    // when it passes the pick filter; the number of records that named an entity.
    int ProcessHits(int hits, std::vector<IKIVUEnt*>& result, int preferKind);

    std::uint32_t AssignPickName(kvuContainer* entity);
    kvuContainer* FindByPickName(std::uint32_t name) const;
    void ReleasePickName(std::uint32_t name);
    // Forgets the identifier only while it still names this entity (a later entity may have taken it).
    void UnregisterEntity(long long id, const kvuContainer* entity);
    // A group this scene made is being deleted: the scene no longer deletes it with itself.
    void ForgetGroup(const kvuContainer* group) { m_groups.erase(const_cast<kvuContainer*>(group)); }
    // The groups this scene made that are still alive.
    std::size_t GroupCount() const { return m_groups.size(); }
    std::size_t PickNameCount() const { return m_byPickName.size(); }
    std::size_t IdCount() const { return m_byId.size(); }
    // The entities made with this scene that are still alive.
    std::size_t LiveCount() const { return m_live.size(); }
    // The registered entities by identifier.
    const std::map<long long, kvuContainer*>& Ids() const { return m_byId; }

    // Count the changes of what the lists hold, for the base list and for the auxiliary list:
    // entities listed or taken off a list count for that list; entities deleted, attached or
    // grouped count for both. The view recompiles a list when its count moved since it compiled it.
    std::uint64_t BaseRevision() const { return m_baseRevision; }
    std::uint64_t AuxRevision() const { return m_auxRevision; }
    void Touch() {
        ++m_baseRevision;
        ++m_auxRevision;
    }
    // Counts the changes of the entities themselves (materials, drawing modes, group members);
    // each change stamps the entity with the new count, so that the view recompiles the lists of
    // the entities stamped since it last looked.
    std::uint64_t ContentRevision() const { return m_contentRevision; }
    std::uint64_t NextStamp() { return ++m_contentRevision; }

    const std::vector<kvuContainer*>& BaseList() const { return m_base; }
    const std::vector<kvuContainer*>& AuxList() const { return m_aux; }

    // Called whenever the scene drops entities, so that the owner's view can clear its selection.
    std::function<void()> m_onSelectionInvalid;

    // The default material all scenes share.
    static void ResetDefaultMaterial();
    static kvuMaterial& DefaultMaterial();

private:
    template <class T, class... A>
    T* Make(long long id, const kvuMaterial* material, A&&... args);
    void ClearActiveSelection();
    void DeleteUnlisted();
    static kvuContainer* AsEntity(IKIVUEnt* entity);

    std::vector<kvuContainer*> m_base;
    std::vector<kvuContainer*> m_aux;
    std::map<unsigned, std::unique_ptr<kvuLight>> m_lights;
    std::map<long long, kvuContainer*> m_byId;
    std::map<std::uint32_t, kvuContainer*> m_byPickName;
    // Every group made by CreateGroup and not yet deleted. Groups own none of their members and
    // are often on neither list (the add-on keeps them as the data of its tree nodes): the scene
    // deletes those still alive when it goes with its document.
    std::set<kvuContainer*> m_groups;
    // Every entity made with this scene and not yet deleted. Bodies drawn only as members of a
    // group (a profile sheet under a tree node) are on neither list; the scene deletes them with
    // itself.
    std::set<kvuContainer*> m_live;
    std::array<std::uint32_t, kSelectionBufferSize> m_selectBuffer{};
    std::vector<kvuHit> m_hits;
    int m_pickFilter = 1;
    double m_volume[6] = {0, 0, 0, 0, 0, 0};
    std::uint32_t m_nextPickName = 1;
    std::uint64_t m_baseRevision = 0;
    std::uint64_t m_auxRevision = 0;
    std::uint64_t m_contentRevision = 0;
};

// Sorts hits so that the preferred one comes first (same kind: nearer; different kinds: nearer
// unless the depths are within half a percent, then the higher kind code).
bool kvuHitBefore(const kvuHit& a, const kvuHit& b, int preferKind);
