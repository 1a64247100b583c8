#include "MIL/para/MDL/MILAttrib.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "MIL/para/MDL/MDLReport.h"

namespace {

// The attribute objects alive now: a text is turned back into an object only when it names one.
std::unordered_set<const MILAttrib*>& LiveObjects() {
    // Never destroyed, so that objects deleted during program exit still find it.
    static auto* live = new std::unordered_set<const MILAttrib*>();
    return *live;
}

}  // namespace

void AttachStringAttrib(const char* text, const MDLEntity& owner, const MDLAttribDef* definition) {
    if (!definition || !MDLIsEntity(owner.GetTag())) return;
    PK_ATTRIB_t attrib = PK_ENTITY_null;
    if (PK_ATTRIB_create_empty(owner.GetTag(), definition->GetTag(), &attrib) != PK_ERROR_no_errors ||
        attrib == PK_ENTITY_null)
        return;
    PK_ATTRIB_set_string(attrib, 0, text ? text : "");
}

char* GetStringAttrib(const MDLEntity& owner, const MDLAttribDef* definition) {
    if (!definition || !MDLIsEntity(owner.GetTag())) return nullptr;
    PK_LOGICAL_t found = PK_LOGICAL_false;
    PK_ATTRIB_t attrib = PK_ENTITY_null;
    if (PK_ENTITY_ask_first_attrib(owner.GetTag(), definition->GetTag(), &found, &attrib) != PK_ERROR_no_errors ||
        attrib == PK_ENTITY_null)
        return nullptr;
    char* kernelText = nullptr;
    if (PK_ATTRIB_ask_string(attrib, 0, &kernelText) != PK_ERROR_no_errors || !kernelText) return nullptr;
    char* copy = new char[std::strlen(kernelText) + 1];
    std::strcpy(copy, kernelText);
    PK_MEMORY_free(kernelText);
    return copy;
}

int RemoveStringAttribs(const MDLEntity& owner, const MDLAttribDef* definition) {
    char* text = GetStringAttrib(owner, definition);
    if (!text) return 0;
    PK_ENTITY_delete_attribs(owner.GetTag(), definition->GetTag(), nullptr);
    delete[] text;
    return 1;
}

MILAttrib::MILAttrib(const MILEntity& owner, const MDLAttribDef* definition) {
    LiveObjects().insert(this);
    char text[64];
    std::snprintf(text, sizeof text, "%p", static_cast<const void*>(this));
    AttachStringAttrib(text, owner, definition);
}

MILAttrib::~MILAttrib() { LiveObjects().erase(this); }

MILAttrib* FindAttrib(const MILEntity& owner, const MDLAttribDef* definition) {
    if (!definition) return nullptr;
    char* text = GetStringAttrib(owner, definition);
    if (!text) return nullptr;
    void* address = nullptr;
    const int read = std::sscanf(text, "%p", &address);
    delete[] text;
    if (read != 1) return nullptr;
    const auto it = LiveObjects().find(static_cast<const MILAttrib*>(address));
    return it == LiveObjects().end() ? nullptr : const_cast<MILAttrib*>(*it);
}

MILAttrib* DetachAttrib(const MILEntity& owner, const MDLAttribDef* definition, int deleteObject, int* removed) {
    MILAttrib* object = FindAttrib(owner, definition);
    if (!object) return nullptr;
    if (RemoveStringAttribs(owner, definition) && removed) *removed = 1;
    if (deleteObject) {
        delete object;
        return nullptr;
    }
    return object;
}

int RemoveAttrib(const MILEntity& owner, const MDLAttribDef* definition) {
    int removed = 0;
    DetachAttrib(owner, definition, 0, &removed);
    return removed;
}
