// MDL handle of a kernel vertex: its position and the edges that meet there.
#pragma once

#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MDLHandle.h"
#include "MIL/para/MDL/MILResult.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"

class MDLVertex : public MDLKindHandle<MDLVertex> {
public:
    MDL_HANDLE_BASICS(MDLVertex)

    // The same tag as a generic entity handle (status 6 when it is no live entity).
    MILResult<MDLEntity> GetEntity() const;
    // The vertex's position; (0, 0, 0) on failure.
    MILResult<QVPosition> GetPoint() const;
    // Appends the edges that meet at the vertex, in kernel order; the value is their number.
    MILResult<int> GetAllEdges(AqvLinkList<int>& edges) const;
};
