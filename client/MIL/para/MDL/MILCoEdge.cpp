/*
 * Answers questions about a co-edge in MIL types: its neighbours, its ends, and the position,
 * tangent and face normal along it. The simple handle getters rewrap the tag from the MDLCoEdge
 * query of the same name and drop its status, so a failure there can show only in the handle
 * returned. The geometry queries pass the status on; tangents, normals and inner positions first
 * need a parameter, from the caller or from GetStartEndParamsPos, and then go through EvalAtParam.
 * The extreme-point search works on samples of the curve instead.
 */
#include "MIL/para/MDL/MILCoEdge.h"

#include "MIL/para/MDL/CoEdgeExtremes.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include <type_traits>

#include "MIL/para/MDL/MILLoop.h"
#include "geometry/QVTolerance.h"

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
    // Written before the status is tested, so a failed evaluation still overwrites the caller's
    // point; the tangent and normal are left alone in that case.
    if (point) *point = position;
    if (info.GetStatus() != MIL_OK) return result;
    if (tangent) *tangent = direction;
    if (normal) {
        // The face is asked at the position because t is a parameter of the co-edge, not of the
        // surface. If this fails, the point and tangent have already been written, but the value
        // is not set to 1.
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
    // Midway in parameter, not in arc length: ends at 2 and 6 give 4, which need not halve the
    // length unless the curve runs at constant speed.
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
    // With a null normal the face is never consulted, so a midpoint is found even where the face
    // cannot give a normal.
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

MILCurve MILCoEdge::GetCurve() const { return MILCurve(MDLCoEdge::GetCurve().GetValue().GetTag()); }

MILFace MILCoEdge::GetAdjacentFace() const { return MILFace(MDLCoEdge::GetAdjacentFace().GetValue().GetTag()); }

MILVertex MILCoEdge::GetStartVertex() const {
    const MILEdge edge = GetEdge();
    // The edge's vertices follow the edge's own direction. A co-edge whose sense is not 1 runs
    // against it, so it starts at the edge's end vertex; GetEndVertex makes the mirrored choice
    // and the two must stay in step.
    return MDLCoEdge::GetSense().GetValue() == 1 ? edge.GetStartVertex() : edge.GetEndVertex();
}

MILVertex MILCoEdge::GetEndVertex() const {
    const MILEdge edge = GetEdge();
    return MDLCoEdge::GetSense().GetValue() == 1 ? edge.GetEndVertex() : edge.GetStartVertex();
}

namespace {

// The parameter of a co-edge's start (0), end (1) or middle (2).
MILResult<double> ParamOf(const MILCoEdge& coedge, int which) {
    MILResult<double> result(0.0);
    double t0 = 0.0, t1 = 0.0;
    const MILResult<int> ends = coedge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    // The failure travels in the returned status, which EvalPart tests first; that lets callers
    // nest the two calls in one expression.
    if (ends.GetStatus() != MIL_OK) {
        result.SetStatus(ends.GetStatus());
        return result;
    }
    // With ends at 2 and 6, 0 gives 2, 1 gives 6 and any other number gives 4.
    result.SetValue(which == 0 ? t0 : (which == 1 ? t1 : 0.5 * (t0 + t1)));
    return result;
}

// Evaluates the co-edge at a parameter for its position (0), tangent (1) or face normal (2).
template <class T>
MILResult<T> EvalPart(const MILCoEdge& coedge, const MILResult<double>& t, int part) {
    // T and part have to agree: QVPosition with 0, QVUnitVector with 1 or 2. A mismatch compiles
    // but returns a local that was never evaluated.
    MILResult<T> result;
    if (t.GetStatus() != MIL_OK) {
        result.SetStatus(t.GetStatus());
        return result;
    }
    QVPosition position;
    QVUnitVector tangent, normal;
    // Only the requested output gets a pointer, so the face is looked up for part 2 alone.
    const MILResult<int> evaluated = coedge.EvalAtParam(t.GetValue(), part == 0 ? &position : nullptr,
                                                        part == 1 ? &tangent : nullptr, part == 2 ? &normal : nullptr);
    if (evaluated.GetStatus() != MIL_OK) {
        result.SetStatus(evaluated.GetStatus());
        return result;
    }
    // Decided at compile time, so that each instantiation compiles only the assignment that fits
    // its own T.
    if constexpr (std::is_same_v<T, QVPosition>) {
        result.SetValue(position);
    } else {
        result.SetValue(part == 1 ? tangent : normal);
    }
    return result;
}

}  // namespace

MILResult<QVPosition> MILCoEdge::GetStartPos() const {
    MILResult<QVPosition> result;
    QVPosition position;
    // End positions come straight from the end query, without the evaluation at a parameter that
    // end tangents and normals need.
    const MILResult<int> ends = GetStartEndParamsPos(nullptr, nullptr, &position, nullptr);
    if (ends.GetStatus() != MIL_OK) {
        result.SetStatus(ends.GetStatus());
        return result;
    }
    result.SetValue(position);
    return result;
}

MILResult<QVPosition> MILCoEdge::GetEndPos() const {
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

MILResult<QVUnitVector> MILCoEdge::GetStartTangent() const { return EvalPart<QVUnitVector>(*this, ParamOf(*this, 0), 1); }
MILResult<QVUnitVector> MILCoEdge::GetEndTangent() const { return EvalPart<QVUnitVector>(*this, ParamOf(*this, 1), 1); }
MILResult<QVUnitVector> MILCoEdge::GetStartFaceNormal() const {
    return EvalPart<QVUnitVector>(*this, ParamOf(*this, 0), 2);
}
MILResult<QVUnitVector> MILCoEdge::GetEndFaceNormal() const {
    return EvalPart<QVUnitVector>(*this, ParamOf(*this, 1), 2);
}
MILResult<QVUnitVector> MILCoEdge::GetMidFaceNormal() const {
    return EvalPart<QVUnitVector>(*this, ParamOf(*this, 2), 2);
}
MILResult<QVPosition> MILCoEdge::GetPosAtParam(double t) const {
    // The caller's parameter is wrapped in a result so that it takes the same path as one from
    // ParamOf. No check against the co-edge's range is made here.
    return EvalPart<QVPosition>(*this, MILResult<double>(t), 0);
}
MILResult<QVUnitVector> MILCoEdge::GetTangentAtParam(double t) const {
    return EvalPart<QVUnitVector>(*this, MILResult<double>(t), 1);
}
MILResult<QVUnitVector> MILCoEdge::GetFaceNormalAtParam(double t) const {
    return EvalPart<QVUnitVector>(*this, MILResult<double>(t), 2);
}

MILResult<int> MILCoEdge::GetSurfaceParam(const double* t, double* uv) const {
    MILResult<int> result;
    if (!t || !uv) {
        result.SetStatus(MIL_INVALID_INPUT);
        return result;
    }
    // There is no direct step from curve parameter to surface parameters: t is evaluated to a
    // position, which the surface then turns back into (u, v). Until that last call uv is
    // untouched; GetParam itself resets it to (0, 0) and gives value 1 only when the position lies
    // on the surface.
    const MILResult<QVPosition> position = GetPosAtParam(*t);
    if (position.GetStatus() != MIL_OK) {
        result.SetStatus(position.GetStatus());
        return result;
    }
    return GetFace().GetSurface().GetParam(position.GetValue(), uv);
}

// Finds, for each of n directions, the furthest and nearest of 21 samples along it. The answers
// are sample points, so a true extreme between two samples is approximated by one of them. All
// directions share one evaluation of the curve; high and low need room for n entries and stay
// untouched on failure.
MILResult<int> GetCoEdgeExtremePoints(const MILCoEdge& coedge, int n, const QVUnitVector* directions,
                                      QVPosition* high, QVPosition* low) {
    MILResult<int> result;
    double t0 = 0.0, t1 = 0.0;
    QVPosition start;
    const MILResult<int> ends = coedge.GetStartEndParamsPos(&t0, &t1, &start, nullptr);
    if (ends.GetStatus() != MIL_OK) return ends;
    // Twenty equal steps include both ends: from 0 to 10 the step is 0.5, and params[20] is 10.
    const double step = (t1 - t0) / 20.0;
    // The 21 samples are taken on the coedge's curve, asked for once.
    double params[21];
    QVPosition samples[21];
    for (int i = 0; i <= 20; ++i) params[i] = t0 + i * step;
    const MILResult<int> evaluated = coedge.GetPositionsAtParams(params, 21, samples);
    if (evaluated.GetStatus() != MIL_OK) {
        result.SetStatus(evaluated.GetStatus());
        return result;
    }
    for (int k = 0; k < n; ++k) {
        const QVUnitVector& direction = directions[k];
        QVPosition top = start, bottom = start;
        for (const QVPosition& p : samples) {
            // The difference is normalised, so QV_RESABS bounds the cosine of an angle and not a
            // distance. Samples level with the current best do not replace it, so the earlier one
            // is kept. For heights 0, 1, 3, 2 along the direction, top moves to 1, then 3, and
            // stays there, while bottom remains at 0.
            if ((normalise(p - bottom) % direction) + QV_RESABS < 0.0) bottom = p;
            if ((normalise(top - p) % direction) + QV_RESABS < 0.0) top = p;
        }
        high[k] = top;
        low[k] = bottom;
    }
    result.SetValue(1);
    return result;
}

MILResult<int> MILCoEdge::GetExtremePoints(const QVUnitVector& direction, QVPosition& high, QVPosition& low) const {
    return GetCoEdgeExtremePoints(*this, 1, &direction, &high, &low);
}

MILResult<int> MILCoEdge::IsInSameLoop(const MILCoEdge& other, const int* skip) const {
    MILResult<int> result;
    // A nonzero *skip turns the comparison off, and the result then looks the same as for
    // different loops; a null skip counts as 0.
    if ((skip == nullptr || *skip == 0) && GetLoop() == other.GetLoop()) result.SetValue(1);
    return result;
}
