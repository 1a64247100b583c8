#include "MIL/para/MDL/MILCoEdge.h"

#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"

MILCoEdge MILCoEdge::GetNext() const { return MILCoEdge(MDLCoEdge::GetNext().GetValue().GetTag()); }

MILCoEdge MILCoEdge::GetPrevious() const { return MILCoEdge(MDLCoEdge::GetPrevious().GetValue().GetTag()); }

MILCoEdge MILCoEdge::GetPartner() const { return MILCoEdge(MDLCoEdge::GetPartner().GetValue().GetTag()); }

MILLoop MILCoEdge::GetLoop() const { return MILLoop(MDLCoEdge::GetLoop().GetValue().GetTag()); }

MILEdge MILCoEdge::GetEdge() const { return MILEdge(MDLCoEdge::GetEdge().GetValue().GetTag()); }

MILFace MILCoEdge::GetFace() const { return GetLoop().GetFace(); }

MILResult<int> MILCoEdge::EvalAtParam(double t, QVPosition* point, QVUnitVector* tangent,
                                      QVUnitVector* normal) const {
    MILResult<int> result;
    QVPosition position;
    QVUnitVector direction;
    const MILResult<int> info = MDLCoEdge::GetParamInfo(t, &position, &direction);
    result.SetStatus(info.GetStatus());
    if (point) *point = position;
    if (info.GetStatus() != MIL_OK) return result;
    if (tangent) *tangent = direction;
    if (normal) {
        const MILResult<QVUnitVector> faceNormal = GetFace().GetNormalAtPoint(position);
        if (faceNormal.GetStatus() != MIL_OK) {
            result.SetStatus(faceNormal.GetStatus());
            return result;
        }
        *normal = faceNormal.GetValue();
    }
    result.SetValue(1);
    return result;
}

MILResult<double> MILCoEdge::GetMidParam() const {
    MILResult<double> result(0.0);
    double t0 = 0.0, t1 = 0.0;
    const MILResult<int> ends = GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    if (ends.GetStatus() != MIL_OK) {
        result.SetStatus(ends.GetStatus());
        return result;
    }
    result.SetValue(0.5 * (t0 + t1));
    return result;
}

MILResult<QVPosition> MILCoEdge::GetMidPos() const {
    MILResult<QVPosition> result;
    const MILResult<double> mid = GetMidParam();
    if (mid.GetStatus() != MIL_OK) {
        result.SetStatus(mid.GetStatus());
        return result;
    }
    QVPosition position;
    const MILResult<int> evaluated = EvalAtParam(mid.GetValue(), &position, nullptr, nullptr);
    if (evaluated.GetStatus() != MIL_OK) {
        result.SetStatus(evaluated.GetStatus());
        return result;
    }
    result.SetValue(position);
    return result;
}

MILResult<QVUnitVector> MILCoEdge::GetMidTangent() const {
    MILResult<QVUnitVector> result;
    const MILResult<double> mid = GetMidParam();
    if (mid.GetStatus() != MIL_OK) {
        result.SetStatus(mid.GetStatus());
        return result;
    }
    QVUnitVector tangent;
    const MILResult<int> evaluated = EvalAtParam(mid.GetValue(), nullptr, &tangent, nullptr);
    if (evaluated.GetStatus() != MIL_OK) {
        result.SetStatus(evaluated.GetStatus());
        return result;
    }
    result.SetValue(tangent);
    return result;
}
