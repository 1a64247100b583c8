/*
 * Keeps the picked entities in pick order and switches an entity's highlight as it enters or
 * leaves the set. Pick turns a click into calls of Deselect, Select or Clear. Select and Deselect
 * raise the revision only when the set really changes, so comparing revisions is enough to spot a
 * stale highlight.
 */
#include "host/CKIVUSelection.h"

#include <algorithm>

#include "host/kvuEntity.h"

bool CKIVUSelection::Contains(const kvuContainer* entity) const {
    return std::find(m_entities.begin(), m_entities.end(), entity) != m_entities.end();
}

bool CKIVUSelection::Select(kvuContainer* entity, int mode) {
    if (!entity || Contains(entity))
        return false;
    m_entities.push_back(entity);
    entity->SetHighlight(mode, 1);
    ++m_revision;
    return true;
}

bool CKIVUSelection::Deselect(kvuContainer* entity, int mode) {
    auto it = std::find(m_entities.begin(), m_entities.end(), entity);
    if (it == m_entities.end())
        return false;
    m_entities.erase(it);
    entity->SetHighlight(mode, 0);
    ++m_revision;
    return true;
}

void CKIVUSelection::Pick(kvuContainer* entity, bool control, int mode) {
    // With Ctrl, in multiple-picking mode, or while several are selected, a click toggles.
    if (control || m_multiple || m_entities.size() > 1) {
        // Deselect doubles as the membership test: it fails for an entity outside the set, which
        // is then added.
        if (!Deselect(entity, mode))
            Select(entity, mode);
        return;
    }
    Clear(mode);
    Select(entity, mode);
}

void CKIVUSelection::Clear(int mode) {
    for (kvuContainer* e : m_entities)
        e->SetHighlight(mode, 0);
    m_entities.clear();
    ++m_revision;
}
