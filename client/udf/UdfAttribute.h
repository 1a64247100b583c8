// The user-defined feature attribute ("TRX_UDFFEATURE_ATTRIBUTE") on faces and edges: which
// template owns the entity (the owner mark: the identity of the template's feature-name text, or
// the value 1 for the faces of a selection while its template body is being built) and the
// entity's 1-based ordinal in the template's face list.
//
// The kernel copies attributes with their body, so a face and its copies lead to the same object:
// removals on copies keep the object (delete flag 0), and exactly one removal, on the entity that
// outlives the others, deletes it.
#pragma once

#include <cstdint>

#include "MIL/para/MDL/MILAttrib.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"

class UdfAttribute : public MOD_ATTRIB {
public:
    // Kind: 0 edge, 1 face, 3 plain.
    UdfAttribute(const MILEntity& owner, int kind = 3);
    ~UdfAttribute() override;
    // How many attribute objects are alive, so that a lost or twice-deleted one shows.
    static int GetLiveCount();

    // Copies the owner mark and the ordinal from the other attribute unless it is null or this one.
    virtual void CopyFrom(const UdfAttribute* other);

    int GetKind() const { return m_kind; }
    const void* GetOwnerMark() const { return m_ownerMark; }
    void SetOwnerMark(const void* mark) { m_ownerMark = mark; }
    int GetOrdinal() const { return m_ordinal; }
    void SetOrdinal(int ordinal) { m_ordinal = ordinal; }

private:
    int m_kind;
    const void* m_ownerMark = nullptr;
    int m_ordinal = -1;
};

class UdfEdgeAttribute : public UdfAttribute {
public:
    explicit UdfEdgeAttribute(const MILEntity& owner) : UdfAttribute(owner, 0) {}
    // Only from another edge attribute.
    void CopyFrom(const UdfAttribute* other) override;
};

class UdfFaceAttribute : public UdfAttribute {
public:
    explicit UdfFaceAttribute(const MILEntity& owner) : UdfAttribute(owner, 1) {}
    // Only from another face attribute.
    void CopyFrom(const UdfAttribute* other) override;
};

// Face tag -> saved attribute, in insertion order.
typedef AQVOrderedMap<int, UdfAttribute*> UdfSavedAttributes;

// The owner mark that marks a selection's faces while its template body is being built.
const void* UdfSelectionMark();

// Creates the definition unless it exists (the entity is only passed on); deletes it.
void DefineUdfAttribute(const MILEntity& entity);
void DeleteUdfAttributeDefinition();
int HasUdfAttributeDefinition();

// The attribute on the entity, or null.
UdfAttribute* FindUdfAttribute(const MILEntity& entity);
UdfAttribute* FindUdfFaceAttribute(int face);
// A new attribute (owner mark null, ordinal -1) on a live face or edge; null for a tag that names
// no entity or without the definition. No existing attribute is looked for.
UdfFaceAttribute* CreateUdfFaceAttribute(int face);
UdfEdgeAttribute* CreateUdfEdgeAttribute(int edge);
// Takes the attribute off the entity; deletes the object when `deleteObject` is 1 and there was one.
void RemoveUdfAttribute(const MILEntity& entity, int deleteObject);

// RemoveUdfAttribute on every non-zero face of the list, in order.
void RemoveUdfFaceAttributes(const AQVList<int>& faces, int deleteObject);
// A new face attribute on every face of the list, recorded in the map; the number of faces.
int AttachUdfFaceAttributes(const AQVList<int>& faces, UdfSavedAttributes& map);

// RemoveUdfAttribute on every face, then every edge of the body.
void RemoveBodyUdfAttributes(int body, int deleteObject);
// The same with deletion, touching only the entities that carry an attribute.
void PurgeBodyUdfAttributes(int body);
// Records face tag -> attribute for every face of the body that carries one (a later record of a
// tag replaces the earlier); with `detach` 1 the attribute also leaves the face (kept, not deleted).
void SaveUdfFaceAttributes(int body, UdfSavedAttributes& map, int detach);
// A new face attribute on every saved face, with the saved values copied in; then, with
// `deleteSaved` 1, DeleteSavedUdfAttributes.
void RestoreUdfFaceAttributes(UdfSavedAttributes& map, int deleteSaved);
// Deletes every saved object once and empties the map.
void DeleteSavedUdfAttributes(UdfSavedAttributes& map);
