#include "MIL/para/MDL/FaceLoopQueries.h"

int GetClosestPointOnCurve(const MILCurve& curve, const QVPosition& p, QVPosition& closest, double* t) {
    return curve.MDLCurve::GetClosestPoint(p, closest, t).GetValue() == 1 ? 1 : 0;
}

MILLoop GetOuterLoop(const MILFace& face) {
    AqvLinkList<int> loops;
    face.GetAllLoops(loops);
    // Every step goes on to a further loop of the face, so the walk ends within its loop count.
    MILLoop loop = face.GetFirstLoop();
    for (int i = 0; i <= loops.num_entry() && loop.IsValid(); ++i) {
        if (loop.IsExternal().GetValue() == 1) return loop;
        loop = loop.GetNextSignificant();
    }
    return MILLoop();
}

int IsOuterLoop(const MILLoop& loop) { return loop.IsExternal().GetValue() == 1 ? 1 : 0; }

MILResult<int> GetFaceSurfaceParams(const MILFace& face, int& type, int& fromCache, QVPosition& position,
                                    QVUnitVector& axis, double& first, double& second) {
    MILResult<int> result;
    // Every output starts cleared, so that a free-form face (no parameters) or a failed query never
    // hands back what the caller's variables held before.
    position = QVPosition(0.0, 0.0, 0.0);
    axis = QVUnitVector();
    first = 0.0;
    second = 0.0;
    const MILResult<int> typed = face.GetSurfaceType(type, fromCache);
    if (typed.GetStatus() != MIL_OK) return typed;
    MILResult<int> query(0);
    switch (type) {
        case MIL_SURFACE_PLANE: query = face.GetPlaneParams(position, axis); break;
        case MIL_SURFACE_CONE: query = face.GetConeParams(position, first, second, axis); break;
        case MIL_SURFACE_SPHERE: query = face.GetSphereParams(position, first); break;
        case MIL_SURFACE_TORUS: query = face.GetTorusParams(position, first, second, axis); break;
        default: break;
    }
    if (query.GetStatus() != MIL_OK) return query;
    result.SetValue(type == MIL_SURFACE_UNKNOWN ? 0 : 1);
    return result;
}

int GetFaceEdges(const MILFace& face, AqvLinkList<int>& edges) { return face.GetEdges(edges).GetValue(); }
