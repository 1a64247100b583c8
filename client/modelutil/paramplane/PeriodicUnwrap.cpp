/*
 * Brings the loops of a periodic face next to one reference loop in the parameter plane. The
 * reference and its box are found first and stay in place; outer loops are then shifted as a
 * whole, while the remaining ones are wrapped point by point into the reference box. A loop that
 * cannot be wrapped is replaced by two shifted copies. Loops of undetermined class pass through
 * unchanged, and the whole input is returned when there is a single loop, no periodic direction or
 * no usable reference.
 */
#include "modelutil/paramplane/PeriodicUnwrap.h"

#include <cfloat>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "modelutil/ParameterBoxSides.h"
#include "modelutil/TopologyAccessors.h"
#include "modelutil/paramplane/PeriodicIntervals.h"

// Drops each point onto the line through the origin along e and keeps the feet with the smallest
// and largest signed distance. A map without points leaves both outputs as the caller set them.
void GetExtremeProjections(const CoEdgeUVMap& map, const QVUnitVector& e, QVPosition& lowest, QVPosition& highest) {
    double low = DBL_MAX, high = -DBL_MAX;
    const QVPosition origin;
    for (const auto& entry : map) {
        for (const QVParPosition& p : entry.second) {
            const QVPosition foot = LiftUV(p).project(origin, QVVector(e));
            const double t = QVVector(foot - origin) % QVVector(e);
            if (t < low) {
                low = t;
                lowest = foot;
            }
            if (t > high) {
                high = t;
                highest = foot;
            }
        }
    }
}

LoopUVMap UnwrapPeriodicLoops(const LoopUVMap& map, const LoopClassMap& classes) {
    if (map.size() <= 1) return map;
    const QVFace face(map.begin()->first.GetFace().GetTag());
    // The face is taken from the first loop alone, so all loops in the map must belong to the same
    // face.
    int periodicU = 0, periodicV = 0, pole = 6;
    ClassifySurfaceDegenerateSides(face, periodicU, periodicV, pole);
    if (!periodicU && !periodicV) return map;
    QVLoop reference;
    QVParBox boxR;
    int cr = LOOP_UV_UNDETERMINED;
    FindReferenceLoop(map, classes, reference, boxR, cr);
    if (cr == LOOP_UV_UNDETERMINED) return map;
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(face, &outer, &inner);
    CoEdgeUVMap referenceMap;
    LoopUVMap result;
    for (const auto& entry : map) {
        const QVLoop& loop = entry.first;
        const CoEdgeUVMap& m = entry.second;
        if (loop.GetTag() == reference.GetTag()) {
            referenceMap = m;
            result.emplace_hint(result.end(), loop, m);
            continue;
        }
        if (GetLoopClass(loop, classes) == LOOP_UV_UNDETERMINED) {
            result.emplace_hint(result.end(), loop, m);
            continue;
        }
        const QVParBox boxL = GetCoEdgeUVMapBox(m);
        CoEdgeUVMap moved;
        int retry = 0;
        if (outer.find(loop.GetTag())) {
            double du = 0.0, dv = 0.0;
            if (cr == LOOP_UV_WRAPS_U) {
                du = AlignIntervalShift(boxL.u_range(), boxR.u_range());
            } else if (cr == LOOP_UV_WRAPS_V) {
                dv = AlignIntervalShift(boxL.v_range(), boxR.v_range());
            } else if (cr == LOOP_UV_WRAPS_UV) {
                const QVParBox f = GetFaceParBox(face);
                const double nu = CountIntervalMultiples(f.u_range(), boxL.u_range());
                const double nv = CountIntervalMultiples(f.v_range(), boxL.v_range());
                // The direction in which the loop runs across both periods. A 10 by 10 face range
                // and a loop box of 20 by 10 give counts 2 and 1, hence a direction along (20,
                // 10).
                const QVUnitVector e = normalise(QVVector(nu * f.u_range().length(), nv * f.v_range().length(), 0.0));
                QVPosition loR, hiR, loL, hiL;
                GetExtremeProjections(referenceMap, e, loR, hiR);
                GetExtremeProjections(m, e, loL, hiL);
                // Both loops are reduced to segments on the same line along e, so a single signed
                // length describes the move, and its u and v parts follow from e.
                const double t = LargerShiftOntoSegment(loL, hiL, loR, hiR);
                du = t * e[0];
                dv = t * e[1];
            }
            moved = OffsetCoEdgeUVMap(m, QVParPosition(du, dv));
        } else {
            moved = WrapCoEdgeUVMapIntoBox(m, periodicU, periodicV, boxR, retry);
        }
        // Only the wrapping branch can set retry, so outer loops always leave here with their one
        // shifted map.
        if (retry == 0) {
            result.emplace_hint(result.end(), loop, moved);
            continue;
        }
        QVParPosition s0(0.0, 0.0), s1(0.0, 0.0);
        if (cr == LOOP_UV_WRAPS_U) {
            const QVInterval k = FindPeriodShifts(boxL.u_range(), boxR.u_range());
            const double length = boxR.u_range().length();
            s0 = QVParPosition(k.low() * length, 0.0);
            s1 = QVParPosition(k.high() * length, 0.0);
        } else if (cr == LOOP_UV_WRAPS_V) {
            const QVInterval k = FindPeriodShifts(boxL.v_range(), boxR.v_range());
            const double length = boxR.v_range().length();
            s0 = QVParPosition(0.0, k.low() * length);
            s1 = QVParPosition(0.0, k.high() * length);
        }
        // The offsets apply to the unwrapped m, because the period counts were derived from boxL,
        // its own box. Two neighbouring positions are entered so that a loop lying across an end
        // of the reference box is present on both sides.
        result.emplace_hint(result.end(), loop, OffsetCoEdgeUVMap(m, s0));
        result.emplace_hint(result.end(), loop, OffsetCoEdgeUVMap(m, s1));
    }
    return result;
}
