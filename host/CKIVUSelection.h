// The selection set of one document: the picked entities in pick order, highlighted while selected,
// and the multiple-picking flag (picks add to the set without Ctrl).
#pragma once

#include <cstdint>
#include <vector>

class kvuContainer;

class CKIVUSelection {
public:
    // Selects the entity (highlighting it); false when it was already selected.
    bool Select(kvuContainer* entity, int mode);
    bool Deselect(kvuContainer* entity, int mode);
    // Adds or removes the entity the way a click does: with Ctrl, in multiple-picking mode or while
    // more than one entity is selected a picked entity toggles; otherwise it replaces the selection.
    void Pick(kvuContainer* entity, bool control, int mode);
    // Clears without touching the entities (they may be gone already).
    void Forget() {
        m_entities.clear();
        ++m_revision;
    }
    void Clear(int mode);
    const std::vector<kvuContainer*>& Entities() const { return m_entities; }
    bool Contains(const kvuContainer* entity) const;
    // Counts the changes of the selection; the view recompiles its selection highlight when it moved.
    std::uint64_t Revision() const { return m_revision; }
    int m_multiple = 0;

private:
    std::vector<kvuContainer*> m_entities;
    std::uint64_t m_revision = 0;
};
