// Attribute objects: recognizer objects hung on kernel entities.
//
// The kernel holds the association: an attribute of the object's definition on the entity, whose
// string field holds the object's key in a session-local table of the live objects. Because the
// kernel copies attributes with their entities, the entities of a copied body lead to the same
// objects. No text is ever turned into an address: a key that is not in the table (the object was
// deleted, or the text came with a part file or from another session) finds nothing, and keys are
// never given out twice.
//
// Destroying an object does not touch the kernel: remove its kernel attribute (DetachAttrib,
// RemoveAttrib) before deleting it.
#pragma once

#include <cstdint>
#include <vector>

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MILEntity.h"

// String-attribute primitives. Nothing happens for an owner that is no live entity or a null
// definition.
void AttachStringAttrib(const char* text, const MDLEntity& owner, const MDLAttribDef* definition);
// A new copy (delete[]) of the string of the owner's first attribute of the definition, or null.
char* GetStringAttrib(const MDLEntity& owner, const MDLAttribDef* definition);
// Deletes every attribute of the definition on the owner: 1 when there was one with a string,
// else 0 (nothing deleted).
int RemoveStringAttribs(const MDLEntity& owner, const MDLAttribDef* definition);

class MILAttrib {
public:
    // Attaches this object to the owner under the definition.
    MILAttrib(const MILEntity& owner, const MDLAttribDef* definition);
    virtual ~MILAttrib();
    MILAttrib(const MILAttrib&) = delete;
    MILAttrib& operator=(const MILAttrib&) = delete;

private:
    std::uint64_t m_key = 0;  // the object's key in the session's table of live objects
};

class MOD_ATTRIB : public MILAttrib {
public:
    MOD_ATTRIB(const MILEntity& owner, const MDLAttribDef* definition) : MILAttrib(owner, definition) {}
    ~MOD_ATTRIB() override = default;

    // The link of subclasses that chain their live objects (newest first); unused otherwise.
    MOD_ATTRIB* m_next = nullptr;
};

// The live object the owner carries under the definition, or null.
MILAttrib* FindAttrib(const MILEntity& owner, const MDLAttribDef* definition);
// Appends every live object, each once, that the owner carries under the definition (one per
// kernel attribute, in the kernel's order); returns how many were appended.
int FindAllAttribs(const MILEntity& owner, const MDLAttribDef* definition, std::vector<MILAttrib*>& objects);
// Finds the object and removes the definition's attributes from the owner (*removed := 1 when some
// were removed). With deleteObject set the object is deleted and null returned; otherwise the
// object is returned. Null, with nothing changed, when the owner carries no object.
MILAttrib* DetachAttrib(const MILEntity& owner, const MDLAttribDef* definition, int deleteObject,
                        int* removed = nullptr);
// DetachAttrib without deleting: 1 when kernel attributes were removed, else 0.
int RemoveAttrib(const MILEntity& owner, const MDLAttribDef* definition);
