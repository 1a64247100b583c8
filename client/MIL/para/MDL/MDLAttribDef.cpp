/*
 * Finds or creates kernel attribute definitions by name and keeps the stack of prefixes for those
 * names. The two factories read the innermost prefix at the moment of the call, so it has to be
 * set before a definition is made, and changing it later renames nothing. The constructor itself
 * adds no prefix.
 */
#include "MIL/para/MDL/MDLAttribDef.h"

#include <string>
#include <vector>

#include "pk/api/pk.h"

namespace {

// The prefixes of the recognition runs in progress, the innermost last; the current prefix is the
// last one, none when the stack is empty.
std::vector<std::string>& Prefixes() {
    // A plain static, freed when the library is unloaded: nothing reads the prefixes while statics
    // are destroyed.
    static std::vector<std::string> prefixes;
    return prefixes;
}

std::string FullName(const char* name) {
    std::string full = Prefixes().empty() ? std::string() : Prefixes().back();
    // The prefix "A_" and the name "B" give "A_B"; a null name gives the prefix alone.
    if (name) full += name;
    return full;
}

}  // namespace

MDLAttribDef::MDLAttribDef(const char* name) {
    const std::string copy = name ? name : "";
    PK_ATTDEF_t found = PK_ENTITY_null;
    if (PK_ATTDEF_find(copy.c_str(), &found) == PK_ERROR_no_errors && found != PK_ENTITY_null) {
        m_tag = found;
        return;
    }
    static const PK_CLASS_t owners[] = {PK_CLASS_body, PK_CLASS_face, PK_CLASS_loop, PK_CLASS_edge, PK_CLASS_vertex};
    static const PK_ATTRIB_field_t fields[] = {PK_ATTRIB_field_string_c};
    PK_ATTDEF_sf_t sf;
    sf.name = copy.c_str();
    sf.attdef_class = PK_ATTDEF_class_06_c;
    // This count and n_fields below have to match the lengths of the two arrays.
    sf.n_owner_types = 5;
    sf.owner_types = owners;
    sf.n_fields = 1;
    sf.field_types = fields;
    PK_ATTDEF_t created = PK_ENTITY_null;
    if (PK_ATTDEF_create(&sf, &created) == PK_ERROR_no_errors) m_tag = created;
}

void SetAttribNamePrefix(const char* text) {
    std::vector<std::string>& prefixes = Prefixes();
    // With A and B stacked, the text "C" leaves A and C, while null leaves only A.
    if (!text) {
        if (!prefixes.empty()) prefixes.pop_back();
        return;
    }
    if (prefixes.empty()) {
        prefixes.emplace_back(text);
    } else {
        prefixes.back() = text;
    }
}

// The pointer refers into the stack, so it holds only until the prefixes are next changed.
const char* GetAttribNamePrefix() { return Prefixes().empty() ? nullptr : Prefixes().back().c_str(); }

void ClearAttribNamePrefix() { Prefixes().clear(); }

// Null pushes an empty prefix, so that the matching pop still removes this run's own entry.
void PushAttribNamePrefix(const char* text) { Prefixes().emplace_back(text ? text : ""); }

void PopAttribNamePrefix() {
    if (!Prefixes().empty()) Prefixes().pop_back();
}

int GetAttribNamePrefixDepth() { return static_cast<int>(Prefixes().size()); }

MDLAttribDef* CreateAttribDef(const char* name) { return new MDLAttribDef(FullName(name).c_str()); }

MOD_ATTRIB_DEF* CreateModAttribDef(const char* name) { return new MOD_ATTRIB_DEF(FullName(name).c_str()); }

void DeleteModAttribDef(MOD_ATTRIB_DEF*& slot) {
    delete slot;
    slot = nullptr;
}
