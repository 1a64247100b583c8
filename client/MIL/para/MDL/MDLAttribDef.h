// Named kernel attribute definitions and the process-wide prefix of their names.
//
// Every definition made here has one string field and may sit on a body, face, loop, edge or
// vertex. Its kernel name is the prefix followed directly by its own name (the own name alone when
// no prefix is set). A definition whose name already exists in the kernel session is reused.
#pragma once

class MDLAttribDef {
public:
    // Finds the kernel definition of that full name or creates it; the tag stays null when the
    // kernel does neither.
    explicit MDLAttribDef(const char* name);
    virtual ~MDLAttribDef() = default;
    MDLAttribDef(const MDLAttribDef&) = delete;
    MDLAttribDef& operator=(const MDLAttribDef&) = delete;

    int GetTag() const { return m_tag; }

private:
    int m_tag = 0;
};

// The type the definition slots of the recognizers hold.
class MOD_ATTRIB_DEF : public MDLAttribDef {
public:
    explicit MOD_ATTRIB_DEF(const char* name) : MDLAttribDef(name) {}
};

// Frees the current prefix and keeps a copy of the text (null clears it).
void SetAttribNamePrefix(const char* text);
// The prefix, or null.
const char* GetAttribNamePrefix();
void ClearAttribNamePrefix();

// New definitions named by the prefix followed by `name`; the caller owns them.
MDLAttribDef* CreateAttribDef(const char* name);
MOD_ATTRIB_DEF* CreateModAttribDef(const char* name);
// Deletes the definition held in the slot, if any, and empties the slot. The kernel definition
// stays in the session.
void DeleteModAttribDef(MOD_ATTRIB_DEF*& slot);
