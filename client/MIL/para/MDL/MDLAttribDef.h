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

// The prefix is one store kept as a stack: a recognition run pushes the name it runs under and pops
// it when it ends, so that a nested run gives the outer run's name back. The current prefix is the
// innermost one.
// Replaces the current prefix by a copy of the text (pushes it when none is set); null drops the
// current prefix.
void SetAttribNamePrefix(const char* text);
// The current prefix, or null.
const char* GetAttribNamePrefix();
// Drops every prefix.
void ClearAttribNamePrefix();
// Makes a copy of the text the current prefix, keeping the one before for PopAttribNamePrefix.
void PushAttribNamePrefix(const char* text);
// Drops the current prefix; the one pushed before it is current again. Nothing when none is set.
void PopAttribNamePrefix();
// How many prefixes are stacked.
int GetAttribNamePrefixDepth();

// New definitions named by the prefix followed by `name`; the caller owns them.
MDLAttribDef* CreateAttribDef(const char* name);
MOD_ATTRIB_DEF* CreateModAttribDef(const char* name);
// Deletes the definition held in the slot, if any, and empties the slot. The kernel definition
// stays in the session.
void DeleteModAttribDef(MOD_ATTRIB_DEF*& slot);
