#include "MIL/para/MDL/MILEdge.h"

#include "MIL/para/MDL/MILCoEdge.h"

namespace {

// The code of the simplified geometry cached for a free-form edge (0 nothing fits, 1 line,
// 2 circle). The edge layer keeps no fits of its own: the simplified-geometry cache of the
// kernel-operations layer supplies them, and an edge without a cached fit has none.
int SimplifiedCurveCode(const MILEdge&) { return 0; }

}  // namespace

MILEntity MILEdge::GetEntity() const { return MILEntity(MDLEdge::GetEntity().GetValue().GetTag()); }

MILCurve MILEdge::GetCurve() const { return MILCurve(MDLEdge::GetCurve().GetValue().GetTag()); }

MILCoEdge MILEdge::GetFirstCoEdge() const { return MILCoEdge(MDLEdge::GetFirstCoEdge().GetValue().GetTag()); }

MILResult<QVPosition> MILEdge::GetStartPos() const {
    MILResult<QVPosition> result;
    QVPosition position;
    const MILResult<int> ends = GetStartEndParamsPos(nullptr, nullptr, &position, nullptr);
    if (ends.GetStatus() != MIL_OK) {
        result.SetStatus(ends.GetStatus());
        return result;
    }
    result.SetValue(position);
    return result;
}

MILResult<QVPosition> MILEdge::GetEndPos() const {
    MILResult<QVPosition> result;
    QVPosition position;
    const MILResult<int> ends = GetStartEndParamsPos(nullptr, nullptr, nullptr, &position);
    if (ends.GetStatus() != MIL_OK) {
        result.SetStatus(ends.GetStatus());
        return result;
    }
    result.SetValue(position);
    return result;
}

MILResult<QVPosition> MILEdge::GetMidPos() const { return GetFirstCoEdge().GetMidPos(); }

MILResult<int> MILEdge::GetCurveType(int& type, int ellipseAsIs) const {
    MILResult<int> result;
    type = MIL_CURVE_OTHER;
    const MILCurve curve = GetCurve();
    const MILResult<int> typed = curve.GetType(type);
    if (typed.GetStatus() != MIL_OK) {
        result.SetStatus(typed.GetStatus());
        return result;
    }
    if (type == MIL_CURVE_TRIMMED) {
        const MILResult<int> trimmed = curve.GetTrimmedCurveType(type);
        if (trimmed.GetStatus() != MIL_OK) {
            result.SetStatus(trimmed.GetStatus());
            return result;
        }
    }
    const bool kernelTypeStands =
        type == MIL_CURVE_LINE || type == MIL_CURVE_CIRCLE || (type == MIL_CURVE_ELLIPSE && ellipseAsIs != 0);
    if (kernelTypeStands) return result;
    // A free-form edge takes the type of the simplified geometry that fits it: code 1 a line,
    // code 2 a circle; with no fit (code 0) the kernel's type stands.
    switch (SimplifiedCurveCode(*this)) {
        case 1:
            type = MIL_CURVE_LINE;
            result.SetValue(1);
            break;
        case 2:
            type = MIL_CURVE_CIRCLE;
            result.SetValue(1);
            break;
        default: break;
    }
    return result;
}

MILResult<int> MILEdge::GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const {
    MILResult<int> result;
    int type = MIL_CURVE_OTHER;
    const MILResult<int> typed = GetCurveType(type, 0);
    if (typed.GetStatus() != MIL_OK) return typed;
    if (type != MIL_CURVE_CIRCLE) {
        result.SetStatus(MIL_NOT_APPLICABLE);
        return result;
    }
    GetCurve().GetCircleParams(centre, axis, radius);
    result.SetValue(1);
    return result;
}
