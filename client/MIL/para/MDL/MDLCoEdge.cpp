/*
 * Answers questions about one kernel fin: its ends, points and tangents on its curve, its
 * neighbours, and the loop, edge, curve and adjacent face. The methods keep no geometry; they ask
 * the kernel at call time and wrap the tags that come back in new handles. GetStartEndParamsPos,
 * GetParamInfo, GetNext and GetPrevious also read the orientation mode, and they must agree on it,
 * or a walk round a loop would run against its own tangents. GetAdjacentFace is built on
 * GetPartner and GetLoop.
 */
#include "MIL/para/MDL/MDLCoEdge.h"

#include "MIL/para/MDL/MDLEdge.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MDLLoop.h"
#include "MIL/para/MDL/MDLReport.h"

#define MDL_SOURCE_FILE MDL_SOURCE_PATH("MDLCoEdge")

// The fin's sense picks which end of the curve interval is the start, and mode 0 then swaps the
// choice. With interval [0, 5], a fin against its curve and a non-zero mode, start is index 1, so
// startParam is 5 and endParam 0; in mode 0 the same fin gives 0 and 5.
MILResult<int> MDLCoEdge::GetStartEndParamsPos(double* startParam, double* endParam, QVPosition* startPos,
                                               QVPosition* endPos) const {
    MILResult<int> result;
    PK_CURVE_t curve = PK_ENTITY_null;
    PK_CLASS_t cls = PK_CLASS_null;
    PK_VECTOR_t ends[2];
    PK_INTERVAL_t interval;
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    MDL_KERNEL_ON(GetTag(), PK_FIN_ask_geometry(GetTag(), PK_LOGICAL_true, &curve, &cls, ends, &interval, &sense), result,
               "PS API Failure: [ PK_FIN_ask_geometry in MDLCoEdge::GetStartEndParamsPos() ]");
    int start = sense ? 0 : 1;
    if (MDLOrientationMode() == 0) start = 1 - start;
    const int end = 1 - start;
    if (startParam) *startParam = interval.value[start];
    if (endParam) *endParam = interval.value[end];
    if (startPos) *startPos = MDLToPosition(ends[start]);
    if (endPos) *endPos = MDLToPosition(ends[end]);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLCoEdge::GetParamInfo(double t, QVPosition* position, QVUnitVector* tangent) const {
    MILResult<int> result;
    PK_CURVE_t curve = PK_ENTITY_null;
    PK_CLASS_t cls = PK_CLASS_null;
    PK_VECTOR_t ends[2];
    PK_INTERVAL_t interval;
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    MDL_KERNEL_ON(GetTag(), PK_FIN_ask_geometry(GetTag(), PK_LOGICAL_true, &curve, &cls, ends, &interval, &sense), result,
               "PS API Failure: [ PK_FIN_ask_geometry in MDLCoEdge::GetParamInfo() ]");
    PK_VECTOR_t p[1];
    PK_VECTOR_t kernelTangent;
    MDL_KERNEL_ON(curve, PK_CURVE_eval_with_tangent(curve, t, 0, p, &kernelTangent), result,
               "PS API Failure: [ PK_CURVE_eval_with_tangent in MDLCoEdge::GetParamInfo() ]");
    if (position) *position = MDLToPosition(p[0]);
    if (tangent) {
        QVUnitVector along(MDLToQVVector(kernelTangent));
        // The kernel tangent follows the curve, so it is flipped once for a fin against the curve
        // and once more for mode 0. With both, the flips cancel and the curve's own tangent comes
        // out.
        if (!sense) along = -along;
        if (MDLOrientationMode() == 0) along = -along;
        *tangent = along;
    }
    result.SetValue(1);
    return result;
}

MILResult<int> MDLCoEdge::GetPositionsAtParams(const double* t, int n, QVPosition* positions) const {
    MILResult<int> result;
    PK_CURVE_t curve = PK_ENTITY_null;
    PK_CLASS_t cls = PK_CLASS_null;
    PK_VECTOR_t ends[2];
    PK_INTERVAL_t interval;
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    MDL_KERNEL_ON(GetTag(), PK_FIN_ask_geometry(GetTag(), PK_LOGICAL_true, &curve, &cls, ends, &interval, &sense), result,
               "PS API Failure: [ PK_FIN_ask_geometry in MDLCoEdge::GetParamInfo() ]");
    // Tangents are evaluated but dropped, so neither sense nor mode matters here. The positions
    // array needs room for n entries; when parameter i fails, the entries before i are already
    // written. With n of 0 the value is still 1.
    for (int i = 0; i < n; ++i) {
        PK_VECTOR_t p[1];
        PK_VECTOR_t kernelTangent;
        MDL_KERNEL_ON(curve, PK_CURVE_eval_with_tangent(curve, t[i], 0, p, &kernelTangent), result,
                   "PS API Failure: [ PK_CURVE_eval_with_tangent in MDLCoEdge::GetParamInfo() ]");
        positions[i] = MDLToPosition(p[0]);
    }
    result.SetValue(1);
    return result;
}

MILResult<int> MDLCoEdge::GetSense() const {
    MILResult<int> result;
    PK_LOGICAL_t positive = PK_LOGICAL_false;
    MDL_KERNEL_ON(GetTag(), PK_FIN_is_positive(GetTag(), &positive), result,
               "PS API Failure: [ PK_FIN_is_poistive in MDLCoEdge::GetSense() ]");
    // This sense compares the fin with its edge, while the one from PK_FIN_ask_geometry compares
    // it with its curve, so the two can differ for the same fin.
    result.SetValue(positive ? 1 : 0);
    return result;
}

MILResult<MDLCoEdge> MDLCoEdge::GetNext() const {
    MILResult<MDLCoEdge> result;
    PK_FIN_t fin = PK_ENTITY_null;
    // A reversed co-edge ends where the kernel's fin starts, so its successor is the kernel's
    // previous fin. GetPrevious has to mirror this choice, so that next followed by previous
    // returns to the same fin in either mode.
    if (MDLOrientationMode() != 0) {
        MDL_KERNEL_ON(GetTag(), PK_FIN_ask_next_in_loop(GetTag(), &fin), result,
                   "PS API Failure: [ PK_FIN_ask_next_in_loop in MDLCoEdge::GetNext() ]");
    } else {
        MDL_KERNEL_ON(GetTag(), PK_FIN_ask_previous_in_loop(GetTag(), &fin), result,
                   "PS API Failure: [ PK_FIN_ask_previous_in_loop in MDLCoEdge::GetNext() ]");
    }
    result.SetValue(MDLCoEdge(fin));
    return result;
}

MILResult<MDLCoEdge> MDLCoEdge::GetPrevious() const {
    MILResult<MDLCoEdge> result;
    PK_FIN_t fin = PK_ENTITY_null;
    if (MDLOrientationMode() != 0) {
        MDL_KERNEL_ON(GetTag(), PK_FIN_ask_previous_in_loop(GetTag(), &fin), result,
                   "PS API Failure: [ PK_FIN_ask_previous_in_loop in MDLCoEdge::GetPrevious() ]");
    } else {
        MDL_KERNEL_ON(GetTag(), PK_FIN_ask_next_in_loop(GetTag(), &fin), result,
                   "PS API Failure: [ PK_FIN_ask_next_in_loop in MDLCoEdge::GetPrevious() ]");
    }
    result.SetValue(MDLCoEdge(fin));
    return result;
}

MILResult<MDLCoEdge> MDLCoEdge::GetPartner() const {
    MILResult<MDLCoEdge> result;
    PK_FIN_t fin = PK_ENTITY_null;
    // The kernel steps round the fins of the edge. With two fins the step leads to the other one,
    // and asking that one leads back.
    MDL_KERNEL_ON(GetTag(), PK_FIN_ask_next_of_edge(GetTag(), &fin), result,
               "PS API Failure: [ PK_FIN_ask_next_of_edge in MDLCoEdge::GetPartner() ]");
    // An edge used by one face only has no partner: the kernel answers the fin itself.
    if (fin != GetTag()) result.SetValue(MDLCoEdge(fin));
    return result;
}

MILResult<MDLLoop> MDLCoEdge::GetLoop() const {
    MILResult<MDLLoop> result;
    PK_LOOP_t loop = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_FIN_ask_loop(GetTag(), &loop), result, "PS API Failure: [ PK_FIN_ask_loop in MDLCoEdge::GetLoop() ]");
    result.SetValue(MDLLoop(loop));
    return result;
}

MILResult<MDLEdge> MDLCoEdge::GetEdge() const {
    MILResult<MDLEdge> result;
    PK_EDGE_t edge = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_FIN_ask_edge(GetTag(), &edge), result, "PS API Failure: [ PK_FIN_ask_edge in MDLCoEdge::GetEdge() ]");
    result.SetValue(MDLEdge(edge));
    return result;
}

MILResult<MDLCurve> MDLCoEdge::GetCurve() const {
    MILResult<MDLCurve> result;
    PK_CURVE_t curve = PK_ENTITY_null;
    PK_CLASS_t cls = PK_CLASS_null;
    PK_VECTOR_t ends[2];
    PK_INTERVAL_t interval;
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    MDL_KERNEL_ON(GetTag(), PK_FIN_ask_geometry(GetTag(), PK_LOGICAL_true, &curve, &cls, ends, &interval, &sense), result,
               "PS API Failure: [ PK_FIN_ask_geometry in MDLCoEdge::GetCurve() ]");
    result.SetValue(MDLCurve(curve));
    return result;
}

// Goes from partner to loop to face. The statuses of the first two steps are not passed on; the
// caller sees the one from GetFace.
MILResult<MDLFace> MDLCoEdge::GetAdjacentFace() const {
    const MDLCoEdge partner = GetPartner().GetValue();
    const MDLLoop loop = partner.GetLoop().GetValue();
    return loop.GetFace();
}
