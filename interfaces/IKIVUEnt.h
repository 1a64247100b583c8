// A display entity of the host's scene as the add-on sees it.
//
// Kind codes (IsKindOf, GetType): 1 any pickable entity, 2 body, 3 face, 4 edge, 5 sketch entity,
// 6 vertex, 7 group; sketch shapes 101 line, 102 rectangle, 103 circle, 110 box. Identifiers are
// signed 64-bit values chosen by the caller of a scene factory (the add-on uses kernel tags); 0 means
// none. The group operations answer 0 or do nothing on entities that are not groups.
#pragma once

#include "afx/afx.h"
#include "interfaces/kvuMaterial.h"

class IKIVUEnt : public CObject {
public:
    ~IKIVUEnt() override {}

    virtual void Draw() = 0;
    // Copies the material; null restores the reset colours.
    virtual void SetMaterial(const kvuMaterial* material) = 0;
    // Four floats; null sets (0.48, 0.48, 0.48, 1.0).
    virtual void SetColor(const float* rgba) = 0;
    // Four floats; null sets (0.0, 0.9, 0.0, 1.0).
    virtual void SetHighlightColor(const float* rgba) = 0;
    virtual void SetDrawMode(int mode) = 0;
    // When set, the entity draws with its own material instead of the one it is given.
    virtual void SetOwnMaterial(int flag) = 0;
    virtual long long GetId() const = 0;
    // Stores the identifier; the scene's identifier map is not touched.
    virtual void SetId(long long id) = 0;
    virtual void* GetData() const = 0;
    virtual void SetData(void* data) = 0;
    virtual void SetData2(void* data) = 0;
    virtual void* GetData2() const = 0;
    // 1 when the entity belongs to the kind, else 0.
    virtual int IsKindOf(int kind) const = 0;
    virtual int GetType() const = 0;
    // Sketches only: a new shape (code 101, 103 or 110) from the points, added to the sketch.
    virtual IKIVUEnt* CreateSketchEntity(int shape, const double* points) = 0;
    // Sketch entities only: the points; 1 when points were given out.
    virtual int GetPoints(double* points) const = 0;
    // Groups: appends the non-null entities in order; 1, or 0 for other kinds.
    virtual int AddMembers(int count, IKIVUEnt* const* entities) = 0;
    // Groups: removes the entity from the members without deleting it.
    virtual int RemoveMember(IKIVUEnt* entity) = 0;
    // Groups: the member at the index (from 0), or null.
    virtual IKIVUEnt* GetMemberAt(int index) const = 0;
    // Groups: the first member whose client data equals the value, or null.
    virtual IKIVUEnt* FindMember(long long value) const = 0;
    // Groups: empties the member list without deleting the members.
    virtual void RemoveAllMembers() = 0;
    // Groups: appends the members to the list in order; the number of members.
    virtual int GetMembers(CObList& list) const = 0;

protected:
    IKIVUEnt() = default;
};
