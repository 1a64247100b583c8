// The display entities of a scene: the common base (material, identifier, client data, highlight,
// drawing mode, pick name), bodies, faces, edges, vertices, groups and copies. Every entity belongs
// to the scene that made it and takes its pick name from, and gives its identifier and pick name
// back to, that scene (never the scene of whichever document happens to be active).
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/IKIVUEnt.h"
#include "interfaces/kvuMaterial.h"

class kvuScene;

// Applies the colour (index 1) or the highlight colour (any other index) as the OpenGL material.
void kvuApplyMaterial(const kvuMaterial& material, int index);
// Polygon mode and shade model of a drawing mode (1 to 5); other values set nothing.
void kvuSetDrawingMode(int mode);
// The view's depth-test flag, which smooth faces restore after drawing their edges on top.
void kvuSetViewDepthTest(bool on);

// Drawing primitives: each emits itself to OpenGL in immediate mode.
struct kvuFlatTrngl {
    double normal[3];
    double p[3][3];
    // One triangle primitive: the normal, then the three vertices.
    void Emit() const;
};

struct kvuSmthTrngl {
    double p[3][3];
    double n[3][3];
    // One triangle primitive: each vertex with its own normal.
    void Emit() const;
};

// A point; Emit sends it as one vertex inside the caller's begin and end.
struct kvuPointxyz {
    double x = 0, y = 0, z = 0;
    void SetPoint(const double p[3]) {
        x = p[0];
        y = p[1];
        z = p[2];
    }
    void GetPoint(double p[3]) const {
        p[0] = x;
        p[1] = y;
        p[2] = z;
    }
    void Emit() const;
};

class kvuContainer : public IKIVUEnt {
public:
    ~kvuContainer() override;

    void Draw() override { Render(m_drawMode, m_material, 1); }
    void SetMaterial(const kvuMaterial* material) override;
    void SetColor(const float* rgba) override;
    void SetHighlightColor(const float* rgba) override;
    void SetDrawMode(int mode) override {
        m_drawMode = mode;
        Touched();
    }
    void SetOwnMaterial(int flag) override {
        m_ownMaterial = flag;
        Touched();
    }
    long long GetId() const override { return m_id; }
    void SetId(long long id) override { m_id = id; }
    void* GetData() const override { return m_data; }
    void SetData(void* data) override { m_data = data; }
    void SetData2(void* data) override { m_data2 = data; }
    void* GetData2() const override { return m_data2; }
    IKIVUEnt* CreateSketchEntity(int, const double*) override { return nullptr; }
    int GetPoints(double*) const override { return 0; }
    int AddMembers(int, IKIVUEnt* const*) override { return 0; }
    int RemoveMember(IKIVUEnt*) override { return 0; }
    IKIVUEnt* GetMemberAt(int) const override { return nullptr; }
    IKIVUEnt* FindMember(long long) const override { return nullptr; }
    void RemoveAllMembers() override {}
    int GetMembers(CObList&) const override { return 0; }

    virtual void DrawWithMode(int mode) { Render(mode, m_material, 1); }
    virtual void Render(int mode, const kvuMaterial& material, int names) = 0;
    virtual void AddChild(IKIVUEnt*) {}
    virtual void RemoveChild(IKIVUEnt*) {}
    virtual void SetHighlight(int, int flag) { m_highlighted = flag; }
    virtual void DeleteChildren() {}

    std::uint32_t GetPickName() const { return m_pickName; }
    kvuScene* GetOwnerScene() const { return m_scene; }
    int IsHighlighted() const { return m_highlighted; }
    const kvuMaterial& GetMaterial() const { return m_material; }
    int GetOwnMaterial() const { return m_ownMaterial; }
    int GetDrawMode() const { return m_drawMode; }
    // The scene's count at this entity's last change of material, drawing mode or members.
    std::uint64_t GetStamp() const { return m_stamp; }

protected:
    kvuContainer(kvuScene* scene, long long id, const kvuMaterial& material);
    // The material Render applies: the own one when the flag is set, else the one passed.
    void ApplyEntityMaterial(const kvuMaterial& passed) const;
    void PushName(int names) const;
    void PopName(int names) const;
    // Tells the owning scene that what this entity draws changed, and takes the scene's stamp.
    void Touched();

    kvuMaterial m_material;
    long long m_id;
    void* m_data = nullptr;
    int m_highlighted = 0;
    int m_ownMaterial = 0;
    int m_drawMode = 3;
    void* m_data2 = nullptr;
    std::uint32_t m_pickName = 0;
    std::uint64_t m_stamp = 0;

private:
    kvuScene* m_scene;
};

// A body of faces (kind 2); owns its faces.
class kvuBody : public kvuContainer {
public:
    kvuBody(kvuScene* scene, long long id, const kvuMaterial& material) : kvuContainer(scene, id, material) {}
    ~kvuBody() override;
    int IsKindOf(int kind) const override { return kind == 2; }
    int GetType() const override { return 2; }
    void SetDrawMode(int mode) override;
    void Render(int mode, const kvuMaterial& material, int names) override;
    void AddChild(IKIVUEnt* child) override;
    // Lets go of a child about to be deleted elsewhere, at any depth, so that the body's own
    // destructor never deletes it a second time.
    void RemoveChild(IKIVUEnt* child) override;
    void SetHighlight(int mode, int flag) override;
    void DeleteChildren() override;
    const std::vector<kvuContainer*>& Children() const { return m_children; }

protected:
    std::vector<kvuContainer*> m_children;
};

// A body whose faces are smooth; lets a face go when asked.
class kvuSmthBody : public kvuBody {
public:
    using kvuBody::kvuBody;
    void Render(int mode, const kvuMaterial& material, int names) override;
    void SetHighlight(int mode, int flag) override;
};

// A compound body of edges and bodies.
class kvuCompBody : public kvuBody {
public:
    using kvuBody::kvuBody;
    void Render(int mode, const kvuMaterial& material, int names) override;
    void AddChild(IKIVUEnt* child) override;
};

// A body given as smooth triangles only.
class kvuFacelessBody : public kvuCompBody {
public:
    kvuFacelessBody(kvuScene* scene, long long id, int count, const double* values, const kvuMaterial& material);
    void Render(int mode, const kvuMaterial& material, int names) override;
    void DeleteChildren() override;
    std::vector<kvuSmthTrngl> m_triangles;
};

// A body given as flat triangles only.
class kvuFacetBody : public kvuContainer {
public:
    kvuFacetBody(kvuScene* scene, long long id, int count, const double* values, const kvuMaterial& material);
    int IsKindOf(int kind) const override { return kind == 2; }
    int GetType() const override { return 2; }
    void Render(int mode, const kvuMaterial& material, int names) override;
    void DeleteChildren() override { m_triangles.clear(); }
    std::vector<kvuFlatTrngl> m_triangles;
};

// A face of flat triangles (kind 3, pickable); owns its edges.
class kvuFace : public kvuContainer {
public:
    kvuFace(kvuScene* scene, long long id, int count, const double* values, const kvuMaterial& material);
    ~kvuFace() override;
    int IsKindOf(int kind) const override { return kind == 3 || kind == 1; }
    int GetType() const override { return 3; }
    void SetDrawMode(int mode) override;
    void Render(int mode, const kvuMaterial& material, int names) override;
    void AddChild(IKIVUEnt* child) override;
    void RemoveChild(IKIVUEnt* child) override;
    void SetHighlight(int mode, int flag) override;
    void DeleteChildren() override;
    std::vector<kvuFlatTrngl> m_triangles;
    std::vector<kvuContainer*> m_edges;
};

// A face of smooth triangles; owns its edges.
class kvuSmthFace : public kvuContainer {
public:
    kvuSmthFace(kvuScene* scene, long long id, int count, const double* values, const kvuMaterial& material);
    ~kvuSmthFace() override;
    int IsKindOf(int kind) const override { return kind == 3 || kind == 1; }
    int GetType() const override { return 3; }
    void SetDrawMode(int mode) override;
    void Render(int mode, const kvuMaterial& material, int names) override;
    void AddChild(IKIVUEnt* child) override;
    void RemoveChild(IKIVUEnt* child) override;
    void SetHighlight(int mode, int flag) override;
    void DeleteChildren() override;
    // 1 when every triangle lies in the plane of the first (components compared by absolute
    // value), with the first triangle's unit normal, its unit direction from the second vertex to
    // the first, and (when asked) its first vertex; 0 for a bent face. A face without triangles
    // answers 1 with a zero normal.
    int GetPlane(double normal[3], double direction[3], double* point) const;
    std::vector<kvuSmthTrngl> m_triangles;
    std::vector<kvuContainer*> m_edges;
};

// A polyline edge (kind 4, pickable).
class kvuEdge : public kvuContainer {
public:
    kvuEdge(kvuScene* scene, long long id, int count, const double* values, const kvuMaterial& material);
    int IsKindOf(int kind) const override { return kind == 4 || kind == 1; }
    int GetType() const override { return 4; }
    void Render(int mode, const kvuMaterial& material, int names) override;
    std::vector<double> m_points;
};

// A point (kind 6).
class kvuVertex : public kvuContainer {
public:
    kvuVertex(kvuScene* scene, long long id, const double* point, const kvuMaterial& material);
    int IsKindOf(int kind) const override { return kind == 6; }
    int GetType() const override { return 6; }
    void Render(int mode, const kvuMaterial& material, int names) override;
    double m_point[3] = {0, 0, 0};
};

// A group of entities it does not own (kind 7), picked as a whole.
class kvuGroup : public kvuContainer {
public:
    kvuGroup(kvuScene* scene, long long id, int count, IKIVUEnt* const* entities, const kvuMaterial& material);
    ~kvuGroup() override;
    int IsKindOf(int kind) const override { return kind == 7; }
    int GetType() const override { return 7; }
    int AddMembers(int count, IKIVUEnt* const* entities) override;
    int RemoveMember(IKIVUEnt* entity) override;
    IKIVUEnt* GetMemberAt(int index) const override;
    IKIVUEnt* FindMember(long long value) const override;
    void RemoveAllMembers() override {
        m_members.clear();
        Touched();
    }
    int GetMembers(CObList& list) const override;
    void SetDrawMode(int mode) override;
    void Render(int mode, const kvuMaterial& material, int names) override;
    // Lets go of an entity about to be deleted, in nested groups and member bodies too.
    void RemoveChild(IKIVUEnt* child) override;
    void SetHighlight(int mode, int flag) override;
    std::vector<IKIVUEnt*> m_members;
};

// Draws another entity with a material of its own.
class kvuCopyEntity : public kvuContainer {
public:
    kvuCopyEntity(kvuScene* scene, IKIVUEnt* source, const kvuMaterial& material);
    int IsKindOf(int kind) const override { return m_source ? m_source->IsKindOf(kind) : 0; }
    int GetType() const override { return m_source ? m_source->GetType() : 0; }
    void Render(int mode, const kvuMaterial& material, int names) override;
    // A deleted source leaves nothing to draw.
    void RemoveChild(IKIVUEnt* child) override {
        if (child == m_source)
            m_source = nullptr;
    }
    kvuContainer* m_source;
};
