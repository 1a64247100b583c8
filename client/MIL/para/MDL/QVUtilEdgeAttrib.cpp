/*
 * Attaches a utility attribute to an edge's entity, and finds or removes it there through one
 * definition shared by all edges. The definition is made by the first successful create; before
 * that, finding gives null and removing does nothing.
 */
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"

#include "MIL/para/MDL/ModelGeometryQueries.h"

namespace {

MOD_ATTRIB_DEF* g_utilEdgeAttribDef = nullptr;

}  // namespace

QVUtilEdgeAttrib::QVUtilEdgeAttrib(const QVEntity& owner, const MOD_ATTRIB_DEF* definition, const QVEdge& edge)
    : MOD_ATTRIB(owner, definition), m_edge(edge) {}

MOD_ATTRIB_DEF* GetUtilEdgeAttribDef() { return g_utilEdgeAttribDef; }

void ReleaseUtilEdgeAttribDef() {
    if (g_utilEdgeAttribDef) DeleteModAttribDef(g_utilEdgeAttribDef);
}

QVUtilEdgeAttrib* FindUtilEdgeAttrib(const QVEdge& edge) {
    if (!g_utilEdgeAttribDef) return nullptr;
    // The cast gives null when no attribute is found or it has another type.
    return dynamic_cast<QVUtilEdgeAttrib*>(FindAttrib(GetEdgeEntity(edge), g_utilEdgeAttribDef));
}

QVUtilEdgeAttrib* CreateUtilEdgeAttrib(const QVEdge& edge) {
    const QVEntity owner = GetEdgeEntity(edge);
    // An edge without an entity gets no attribute, and the definition is not created for it.
    if (owner.IsNull()) return nullptr;
    if (!g_utilEdgeAttribDef) g_utilEdgeAttribDef = CreateModAttribDef("QVUtilEdgeAttrib");
    return new QVUtilEdgeAttrib(owner, g_utilEdgeAttribDef, edge);
}

void RemoveUtilEdgeAttrib(const QVEdge& edge) {
    const QVEntity owner = GetEdgeEntity(edge);
    if (owner.IsNull() || !g_utilEdgeAttribDef) return;
    DetachAttrib(owner, g_utilEdgeAttribDef, 1, nullptr);
}
