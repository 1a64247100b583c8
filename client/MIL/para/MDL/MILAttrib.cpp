#include "MIL/para/MDL/MILAttrib.h"

#include <array>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "MIL/para/MDL/MDLReport.h"

namespace {

// The attribute objects alive in this session, by key. An object's kernel attribute holds only its
// key; a key that is not in the table (the object was deleted, or the text came with a part file
// or from another session) finds nothing, so no text is ever turned into an address.
// Keys are drawn increasing from 1 and never given out twice, so the table is held in pages of
// consecutive keys: a lookup reads one place, and a page goes when the last of its objects does.
class AttribTable {
public:
    std::uint64_t NewKey() { return nextKey_++; }
    MILAttrib* Find(std::uint64_t key) const {
        const std::uint64_t p = key >> kPageBits;
        if (p >= pages_.size() || !pages_[p]) return nullptr;
        return pages_[p]->objects[key & (kPage - 1)];
    }
    void Put(std::uint64_t key, MILAttrib* object) {
        const std::size_t p = static_cast<std::size_t>(key >> kPageBits);
        if (p >= pages_.size()) pages_.resize(p + 1);
        if (!pages_[p]) pages_[p] = std::make_unique<Page>();
        MILAttrib*& place = pages_[p]->objects[key & (kPage - 1)];
        if (!place) ++pages_[p]->count;
        place = object;
    }
    void Drop(std::uint64_t key, const MILAttrib* object) {
        const std::uint64_t p = key >> kPageBits;
        if (p >= pages_.size() || !pages_[p]) return;
        MILAttrib*& place = pages_[p]->objects[key & (kPage - 1)];
        if (place != object) return;
        place = nullptr;
        if (--pages_[p]->count == 0) pages_[p].reset();
    }

private:
    static constexpr unsigned kPageBits = 10;
    static constexpr std::uint64_t kPage = std::uint64_t{1} << kPageBits;
    struct Page {
        std::array<MILAttrib*, kPage> objects{};
        std::size_t count = 0;
    };
    std::vector<std::unique_ptr<Page>> pages_;  // by key / kPage; null where no object of its keys lives
    std::uint64_t nextKey_ = 1;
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
    return Table().Find(key);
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
    char* text = FirstAttribText(owner.GetTag(), definition);
    if (!text) return 0;
    PK_MEMORY_free(text);
    PK_ENTITY_delete_attribs(owner.GetTag(), definition->GetTag(), nullptr);
    return 1;
}

MILAttrib::MILAttrib(const MILEntity& owner, const MDLAttribDef* definition) {
    AttribTable& table = Table();
    m_key = table.NewKey();
    table.Put(m_key, this);
    char text[64];
    std::snprintf(text, sizeof text, kKeyFormat, m_key);
    AttachStringAttrib(text, owner, definition);
}

MILAttrib::~MILAttrib() { Table().Drop(m_key, this); }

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
    // The object was found through the text of the owner's first attribute of the definition, so
    // that attribute has a string: the definition's attributes go as RemoveStringAttribs removes them.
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
