// QV handle of a kernel vertex.
#pragma once

#include "MIL/para/MDL/MILVertex.h"

class QVVertex : public MILVertex {
public:
    MIL_HANDLE_BASICS(QVVertex, MILVertex)
    QVVertex(const MILVertex& other) : MILVertex(other.GetTag()) {}

    int GetAllEdges(QVTagList& edges) const { return MILVertex::GetAllEdges(edges).GetValue(); }
    int GetAdjacentVertices(QVTagList& vertices) const { return MILVertex::GetAdjacentVertices(vertices).GetValue(); }
    // The vertex's kernel identifier; 0 when it is no entity or the kernel fails.
    int GetIdentifier() const;
};
