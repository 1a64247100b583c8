// MIL handle of a kernel vertex.
#pragma once

#include "MIL/para/MDL/MDLVertex.h"
#include "MIL/para/MDL/MILEntity.h"

class MILVertex : public MDLVertex {
public:
    MIL_HANDLE_BASICS(MILVertex, MDLVertex)

    // The vertex as a generic entity handle.
    MILEntity GetEntity() const;
    // Appends to the list, each once, the vertex itself and the vertices across its edges; value:
    // the number of entries of the list afterwards.
    MILResult<int> GetAdjacentVertices(AqvLinkList<int>& vertices) const;
};
