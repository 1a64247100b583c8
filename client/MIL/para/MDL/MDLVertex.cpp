/*
 * Answers a vertex handle's queries by asking the kernel each time; nothing is cached here. The
 * check macros are given the result, so a failed step can be recorded in it.
 */
#include "MIL/para/MDL/MDLVertex.h"

#include "MIL/para/MDL/MDLReport.h"

#define MDL_SOURCE_FILE MDL_SOURCE_PATH("MDLVertex")

MILResult<MDLEntity> MDLVertex::GetEntity() const {
    MILResult<MDLEntity> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    result.SetValue(MDLEntity(GetTag()));
    return result;
}

MILResult<QVPosition> MDLVertex::GetPoint() const {
    MILResult<QVPosition> result;
    // The position takes two kernel calls, from the vertex to its point entity and from that to
    // coordinates, so the second check is made on the point's tag.
    PK_POINT_t point = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_VERTEX_ask_point(GetTag(), &point), result,
               "PS API Failure: [ PK_VERTEX_ask_point in MDLVertex::GetPoint() ]");
    PK_POINT_sf_t sf;
    MDL_KERNEL_ON(point, PK_POINT_ask(point, &sf), result, "PS API Failure: [ PK_POINT_ask in MDLVertex::GetPoint() ]");
    result.SetValue(MDLToPosition(sf.position));
    return result;
}

MILResult<int> MDLVertex::GetAllEdges(AqvLinkList<int>& edges) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_EDGE_t* found = nullptr;
    // The null last argument leaves out the edges' orientations.
    MDL_KERNEL(PK_VERTEX_ask_oriented_edges(GetTag(), &n, &found, nullptr), result,
               "PS API Failure: [ PK_VERTEX_ask_oriented_edges in MDLVertex::GetAllEdges() ]");
    MDLAppendAndFree(edges, n, found);
    result.SetValue(n);
    return result;
}
