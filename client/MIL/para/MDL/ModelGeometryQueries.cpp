#include "MIL/para/MDL/ModelGeometryQueries.h"

#include "containers/AQVLinList.h"
#include "pk/api/pk.h"

MILResult<QVUnitVector> GetPlanarFaceNormal(const MILFace& face) {
    MILResult<QVUnitVector> result;
    const MILSurface surface = face.GetSurface();
    int type = MIL_SURFACE_UNKNOWN;
    const MILResult<int> typed = surface.GetType(&type);
    if (typed.GetStatus() != MIL_OK) {
        result.SetStatus(typed.GetStatus());
        return result;
    }
    if (type != MIL_SURFACE_PLANE) return result;
    QVPosition origin;
    QVUnitVector normal;
    const MILResult<int> plane = surface.GetPlaneParams(origin, normal);
    if (plane.GetStatus() != MIL_OK) {
        result.SetStatus(plane.GetStatus());
        return result;
    }
    const MILResult<int> sense = face.GetSense();
    if (sense.GetStatus() != MIL_OK) {
        result.SetStatus(sense.GetStatus());
        return result;
    }
    result.SetValue(sense.GetValue() == 0 ? -normal : normal);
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
