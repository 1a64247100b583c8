#include "MIL/para/MDL/MILFace.h"

#include "MIL/para/MDL/MILBody.h"

MILSurface MILFace::GetSurface() const { return MILSurface(MDLFace::GetSurface().GetValue().GetTag()); }

MILFace MILFace::GetNext() const { return MILFace(MDLFace::GetNext().GetValue().GetTag()); }

MILBody MILFace::GetBody() const { return MILBody(MDLFace::GetBody().GetValue().GetTag()); }

MILLoop MILFace::GetFirstLoop() const { return MILLoop(MDLFace::GetFirstLoop().GetValue().GetTag()); }

MILResult<QVUnitVector> MILFace::GetNormalAtPoint(const QVPosition& position) const {
    MILResult<QVUnitVector> result;
    const MILSurface surface = GetSurface();
    double uv[2] = {0.0, 0.0};
    if (surface.GetParam(position, uv).GetValue() == 0) {
        // Off the surface: the parameters of the nearest point of the face.
        const MILResult<QVPosition> nearest = GetClosestPointOn(position);
        if (nearest.GetStatus() != MIL_OK) {
            result.SetStatus(nearest.GetStatus());
            return result;
        }
        const MILResult<int> param = surface.GetParam(nearest.GetValue(), uv);
        if (param.GetStatus() != MIL_OK) {
            result.SetStatus(param.GetStatus());
            return result;
        }
        // No parameters there either (a corner of a bounded B-surface, where the closed surface
        // meets its own seam): no normal, rather than the surface's normal at (0, 0), which may
        // lie anywhere or outside the surface's range.
        if (param.GetValue() == 0) {
            result.SetStatus(MIL_NOT_APPLICABLE);
            return result;
        }
    }
    QVPosition point;
    QVVector normal;
    const MILResult<int> evaluated = surface.EvaluateDerivatives(uv[0], uv[1], 0, 0, point, nullptr, &normal);
    if (evaluated.GetStatus() != MIL_OK) {
        result.SetStatus(evaluated.GetStatus());
        return result;
    }
    QVUnitVector unit(normal);
    if (GetSense().GetValue() == 0) unit = -unit;
    result.SetValue(unit);
    return result;
}

MILBody MILFace::CreateSheetBody() const { return MILBody(MDLFace::CreateSheetBody().GetValue().GetTag()); }

MILEntity MILFace::GetEntity() const { return MILEntity(MDLFace::GetEntity().GetValue().GetTag()); }

MILResult<QVPosition> MILFace::GetClosestPointOn(const QVPosition& p) const { return MDLFace::GetClosestPointOn(p); }
