// The utility attribute of an edge: it keeps the edge handle and caches a value computed once for
// the edge, its convexity code (8 until computed) and angle (-1.0 until computed). One definition,
// "QVUtilEdgeAttrib", made on first creation, serves every edge.
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVEntity.h"

class QVUtilEdgeAttrib : public MOD_ATTRIB {
public:
    // Attaches the new object to the owner (the edge's entity) under the definition.
    QVUtilEdgeAttrib(const QVEntity& owner, const MOD_ATTRIB_DEF* definition, const QVEdge& edge);
    ~QVUtilEdgeAttrib() override = default;

    const QVEdge& GetEdge() const { return m_edge; }
    // The cached convexity code (8: not computed yet) and angle (-1.0: not computed yet).
    int GetCachedConvexity() const { return m_convexity; }
    double GetCachedAngle() const { return m_angle; }
    void SetCachedConvexity(int convexity, double angle) {
        m_convexity = convexity;
        m_angle = angle;
    }

private:
    QVEdge m_edge;
    int m_convexity = 8;
    double m_angle = -1.0;
};

// The process-wide definition slot of the utility attribute (null until the first creation).
MOD_ATTRIB_DEF* GetUtilEdgeAttribDef();
// Deletes the definition when the slot holds one and empties the slot.
void ReleaseUtilEdgeAttribDef();

// The edge's utility attribute, or null (also before any attribute was ever created).
QVUtilEdgeAttrib* FindUtilEdgeAttrib(const QVEdge& edge);
// A new utility attribute attached to the edge; null for an edge that is no live entity.
QVUtilEdgeAttrib* CreateUtilEdgeAttrib(const QVEdge& edge);
// Removes the edge's utility attribute from the kernel and deletes it; nothing when it has none.
void RemoveUtilEdgeAttrib(const QVEdge& edge);
