/*
 * Destroying a record only drops its body tags and pointers, deleting nothing they refer to, while
 * CollectFaces merges five face lists without duplicates.
 */
#include "pockets/mapping/CMfgMcPocketInfo.h"

CMfgMcPocketInfo::CMfgMcPocketInfo() = default;

CMfgMcPocketInfo::~CMfgMcPocketInfo() {
    m_topBody = 0;
    m_bottomBody = 0;
    m_topShape = nullptr;
    m_bottomShape = nullptr;
    m_pocket = nullptr;
    m_sketch.Clear();
}

void CMfgMcPocketInfo::CollectFaces(AQVList<int>& out) const {
    out.AddAllUnique(m_csfFaces);
    out.AddAllUnique(m_cefFaces);
    out.AddAllUnique(m_bffFaces);
    out.AddAllUnique(m_tffFaces);
    out.AddAllUnique(m_sffFaces);
}
