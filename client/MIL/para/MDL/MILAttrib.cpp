#include "MIL/para/MDL/MILAttrib.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "MIL/para/MDL/MDLReport.h"

namespace {

// The attribute objects alive in this session, by key. An object's kernel attribute holds only its
// key; a key that is not in the table (the object was deleted, or the text came with a part file
// or from another session) finds nothing, so no text is ever turned into an address.
struct AttribTable {
    std::unordered_map<std::uint64_t, MILAttrib*> byKey;
    std::unordered_map<const MILAttrib*, std::uint64_t> keyOf;
    std::uint64_t nextKey = 1;
};

AttribTable& Table() {
    // Never destroyed, so that objects deleted during program exit still find it.
    static auto* table = new AttribTable();
    return *table;
}

// The text form of a key.
constexpr const char* kKeyFormat = "MILATTRIB:%" PRIu64;

// The live object of a key's text: the prefix, then decimal digits to the end of the text.
MILAttrib* ObjectOfText(const char* text) {
    if (!text) return nullptr;
    constexpr std::string_view prefix = "MILATTRIB:";
    const std::string_view t(text);
    if (t.size() <= prefix.size() || t.substr(0, prefix.size()) != prefix) return nullptr;
    const char* first = t.data() + prefix.size();
    const char* last = t.data() + t.size();
    std::uint64_t key = 0;
    const auto [end, error] = std::from_chars(first, last, key);
    if (error != std::errc() || end != last) return nullptr;
    const auto it = Table().byKey.find(key);
    return it == Table().byKey.end() ? nullptr : it->second;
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

namespace {

// The text of the owner's first attribute of the definition, in kernel memory (freed with
// PK_MEMORY_free), or null without one.
char* FirstAttribText(int owner, const MDLAttribDef* definition) {
    // The kernel refuses a handle that names no live entity, which then has no attribute.
    if (!definition) return nullptr;
    PK_LOGICAL_t found = PK_LOGICAL_false;
    PK_ATTRIB_t attrib = PK_ENTITY_null;
    if (PK_ENTITY_ask_first_attrib(owner, definition->GetTag(), &found, &attrib) != PK_ERROR_no_errors ||
        attrib == PK_ENTITY_null)
        return nullptr;
    char* text = nullptr;
    if (PK_ATTRIB_ask_string(attrib, 0, &text) != PK_ERROR_no_errors) return nullptr;
    return text;
}

}  // namespace

char* GetStringAttrib(const MDLEntity& owner, const MDLAttribDef* definition) {
    char* kernelText = FirstAttribText(owner.GetTag(), definition);
    if (!kernelText) return nullptr;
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
    AttribTable& table = Table();
    const std::uint64_t key = table.nextKey++;
    table.byKey[key] = this;
    table.keyOf[this] = key;
    char text[64];
    std::snprintf(text, sizeof text, kKeyFormat, key);
    AttachStringAttrib(text, owner, definition);
}

MILAttrib::~MILAttrib() {
    AttribTable& table = Table();
    const auto it = table.keyOf.find(this);
    if (it == table.keyOf.end()) return;
    table.byKey.erase(it->second);
    table.keyOf.erase(it);
}

MILAttrib* FindAttrib(const MILEntity& owner, const MDLAttribDef* definition) {
    char* text = FirstAttribText(owner.GetTag(), definition);
    if (!text) return nullptr;
    MILAttrib* object = ObjectOfText(text);
    PK_MEMORY_free(text);
    return object;
}

int FindAllAttribs(const MILEntity& owner, const MDLAttribDef* definition, std::vector<MILAttrib*>& objects) {
    if (!definition || !MDLIsEntity(owner.GetTag())) return 0;
    int n = 0;
    PK_ATTRIB_t* attribs = nullptr;
    if (PK_ENTITY_ask_attribs(owner.GetTag(), definition->GetTag(), &n, &attribs) != PK_ERROR_no_errors) return 0;
    int found = 0;
    for (int i = 0; i < n; ++i) {
        char* text = nullptr;
        if (PK_ATTRIB_ask_string(attribs[i], 0, &text) != PK_ERROR_no_errors || !text) continue;
        MILAttrib* object = ObjectOfText(text);
        PK_MEMORY_free(text);
        if (!object) continue;
        bool listed = false;
        for (const MILAttrib* o : objects) listed = listed || o == object;
        if (!listed) {
            objects.push_back(object);
            ++found;
        }
    }
    PK_MEMORY_free(attribs);
    return found;
}

MILAttrib* DetachAttrib(const MILEntity& owner, const MDLAttribDef* definition, int deleteObject, int* removed) {
    MILAttrib* object = FindAttrib(owner, definition);
    if (!object) return nullptr;
    // The object was found by the text of the owner's first attribute of the definition, so the
    // owner's attributes of it are deleted without reading that text again.
    PK_ENTITY_delete_attribs(owner.GetTag(), definition->GetTag(), nullptr);
    if (removed) *removed = 1;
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
