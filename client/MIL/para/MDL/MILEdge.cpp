/*
 * Turns the tags that the MDL queries return into MIL handles, dropping their status, so a failed
 * lookup has to be noticed by testing the handle for null. End positions and parameters instead
 * share one kernel query, GetStartEndParamsPos, and pass its status on.
 */
#include "MIL/para/MDL/MILEdge.h"

#include "MIL/para/MDL/MILCoEdge.h"

MILEntity MILEdge::GetEntity() const { return MILEntity(MDLEdge::GetEntity().GetValue().GetTag()); }

MILCurve MILEdge::GetCurve() const { return MILCurve(MDLEdge::GetCurve().GetValue().GetTag()); }

MILCoEdge MILEdge::GetFirstCoEdge() const { return MILCoEdge(MDLEdge::GetFirstCoEdge().GetValue().GetTag()); }

MILResult<QVPosition> MILEdge::GetStartPos() const {
    MILResult<QVPosition> result;
    QVPosition position;
    // The query takes null for each output that is not wanted; the slots are start parameter, end
    // parameter, start position, end position.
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

// The middle is that of the co-edge's parameter range, so it need not halve the edge's length. The
// first co-edge is not tested for null here.
MILResult<QVPosition> MILEdge::GetMidPos() const { return GetFirstCoEdge().GetMidPos(); }

MILCurve MILEdge::GetEdgeCurve() const { return MILCurve(MDLEdge::GetEdgeCurve().GetValue().GetTag()); }

MILVertex MILEdge::GetStartVertex() const { return MILVertex(MDLEdge::GetStartVertex().GetValue().GetTag()); }

MILVertex MILEdge::GetEndVertex() const { return MILVertex(MDLEdge::GetEndVertex().GetValue().GetTag()); }

MILResult<double> MILEdge::GetStartParam() const {
    // On failure the value stays 0.0, which can also be a real start parameter, so only the status
    // tells the two apart.
    MILResult<double> result(0.0);
    double t = 0.0;
    const MILResult<int> ends = GetStartEndParamsPos(&t, nullptr, nullptr, nullptr);
    if (ends.GetStatus() != MIL_OK) {
        result.SetStatus(ends.GetStatus());
        return result;
    }
    result.SetValue(t);
    return result;
}

MILResult<double> MILEdge::GetEndParam() const {
    MILResult<double> result(0.0);
    double t = 0.0;
    const MILResult<int> ends = GetStartEndParamsPos(nullptr, &t, nullptr, nullptr);
    if (ends.GetStatus() != MIL_OK) {
        result.SetStatus(ends.GetStatus());
        return result;
    }
    result.SetValue(t);
    return result;
}

// The answer is constant, so it says nothing about whether the handle is null.
MILResult<int> MILEdge::IsAcceptable() const { return MILResult<int>(1); }

int MILEdge::IsExcluded() const { return 0; }
