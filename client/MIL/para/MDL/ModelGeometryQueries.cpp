#include "MIL/para/MDL/ModelGeometryQueries.h"

#include "containers/AQVLinList.h"
#include "pk/api/pk.h"

MILResult<QVUnitVector> GetPlanarFaceNormal(const MILFace& face) {
    MILResult<QVUnitVector> result;
    // The face's MIL type, so that a free-form face fitted as a plane counts as planar too.
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    const MILResult<int> typed = face.GetSurfaceType(type, fromCache);
    if (typed.GetStatus() != MIL_OK) {
        result.SetStatus(typed.GetStatus());
        return result;
    }
    if (type != MIL_SURFACE_PLANE) return result;
    QVPosition origin;
    QVUnitVector normal;
    // The face's plane normal, already reversed where the face runs against its surface.
    const MILResult<int> plane = face.GetPlaneParams(origin, normal);
    if (plane.GetStatus() != MIL_OK) {
        result.SetStatus(plane.GetStatus());
        return result;
    }
    result.SetValue(normal);
    return result;
}

MILResult<int> CountFaceInnerLoops(const MILFace& face) {
    MILResult<int> result;
    AqvLinkList<int> loops;
    const MILResult<int> listed = face.GetAllLoops(loops);
    if (listed.GetStatus() != MIL_OK) {
        result.SetStatus(listed.GetStatus());
        return result;
    }
    // Holes only: outer boundaries, loops that wind round a periodic surface and isolated vertex
    // loops are no inner loops.
    int inner = 0;
    for (int i = 0; i < loops.num_entry(); ++i) {
        PK_LOOP_type_t type = 0;
        if (PK_LOOP_ask_type(loops[i], &type) != PK_ERROR_no_errors) {
            result.SetStatus(MIL_KERNEL_FAILED);
            return result;
        }
        if (type == PK_LOOP_type_inner_c || type == PK_LOOP_type_inner_sing_c || type == PK_LOOP_type_likely_inner_c)
            ++inner;
    }
    result.SetValue(inner);
    return result;
}

QVEntity GetEdgeEntity(const QVEdge& edge) { return QVEntity(edge.MILEdge::GetEntity()); }
