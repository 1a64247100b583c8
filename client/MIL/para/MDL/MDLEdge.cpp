/*
 * Answers questions about one kernel edge: its curve and ends, length, box, closest point, fins,
 * faces, vertices and validity. An edge may have no curve of its own, in which case GetCurveParams
 * and GetLength turn to the geometry of its first fin. GetStartEndParamsPos is a reading of the
 * record that GetCurveParams fills, and GetParamInfo combines GetCurve with GetSense. Unlike the
 * co-edge, the edge does not consult the orientation mode here, so its direction stays the same
 * when the mode changes. Arrays handed out by the kernel are released before the methods return.
 */
#include "MIL/para/MDL/MDLEdge.h"

#include "MIL/para/MDL/MDLCoEdge.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MDLLoop.h"
#include "MIL/para/MDL/MDLReport.h"

#define MDL_SOURCE_FILE MDL_SOURCE_PATH("MDLEdge")

MILResult<MDLEntity> MDLEdge::GetEntity() const {
    MILResult<MDLEntity> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    result.SetValue(MDLEntity(GetTag()));
    return result;
}

// Fills the record in the edge's own direction: 0 to 2 the start position, 3 to 5 the end
// position, 6 and 7 the start and end parameters. On failure the record is not written, so callers
// must test the status before reading it.
MILResult<int> MDLEdge::GetCurveParams(double record[8]) const {
    MILResult<int> result;
    PK_CURVE_t curve = PK_ENTITY_null;
    PK_CLASS_t cls = PK_CLASS_null;
    PK_VECTOR_t ends[2];
    PK_INTERVAL_t interval;
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    MDL_KERNEL_ON(GetTag(), PK_EDGE_ask_geometry(GetTag(), PK_LOGICAL_true, &curve, &cls, ends, &interval, &sense), result,
               "PS API Failure: [ PK_EDGE_ask_geometry in MDLEdge::GetCurveParams() ]");
    if (curve == PK_ENTITY_null) {
        // An edge without a curve of its own (a tolerant edge) has the geometry of its first fin;
        // the edge runs along that curve when the fin runs along both or against both.
        PK_FIN_t fin = PK_ENTITY_null;
        // Two senses are needed because the fin relates to the curve and to the edge separately,
        // and the edge's sense against the curve follows from both.
        PK_LOGICAL_t finAlongCurve = PK_LOGICAL_true;
        PK_LOGICAL_t finAlongEdge = PK_LOGICAL_true;
        // The order of the tests matters: the fin must be known before its geometry and its
        // direction can be asked for. The fin query also overwrites ends and interval, so that
        // they describe the fin's curve from here on.
        if (PK_EDGE_ask_first_fin(GetTag(), &fin) != PK_ERROR_no_errors || fin == PK_ENTITY_null ||
            PK_FIN_ask_geometry(fin, PK_LOGICAL_true, &curve, &cls, ends, &interval, &finAlongCurve) !=
                PK_ERROR_no_errors ||
            curve == PK_ENTITY_null || PK_FIN_is_positive(fin, &finAlongEdge) != PK_ERROR_no_errors) {
            MDL_FAIL(result, "PS API Failure: [ PK_EDGE_ask_geometry in MDLEdge::GetCurveParams() ]",
                     MIL_KERNEL_FAILED);
            return result;
        }
        // Comparing with 0 first makes both sides plain booleans. A fin against the curve but
        // along the edge gives false == true, so the edge runs against the curve and sense becomes
        // false.
        sense = (finAlongCurve != 0) == (finAlongEdge != 0) ? PK_LOGICAL_true : PK_LOGICAL_false;
    }
    // With sense false and interval [0, 5], first is 1: the edge starts at parameter 5 and at
    // ends[1], and finishes at 0 and ends[0]. Positions and parameters use the same index and so
    // stay paired.
    const int first = sense ? 0 : 1;
    const int second = 1 - first;
    for (int i = 0; i < 3; ++i) {
        record[i] = ends[first].coord[i];
        record[3 + i] = ends[second].coord[i];
    }
    record[6] = interval.value[first];
    record[7] = interval.value[second];
    result.SetValue(1);
    return result;
}

// The result of GetCurveParams is handed on as it is, and on failure no output is written. Because
// the ends follow the edge, startParam can be larger than endParam.
MILResult<int> MDLEdge::GetStartEndParamsPos(double* startParam, double* endParam, QVPosition* startPos,
                                             QVPosition* endPos) const {
    double record[8];
    MILResult<int> result = GetCurveParams(record);
    if (result.GetStatus() != MIL_OK) return result;
    if (startPos) *startPos = QVPosition(record[0], record[1], record[2]);
    if (endPos) *endPos = QVPosition(record[3], record[4], record[5]);
    if (startParam) *startParam = record[6];
    if (endParam) *endParam = record[7];
    return result;
}

MILResult<int> MDLEdge::GetParamInfo(double t, QVPosition* position, QVUnitVector* tangent) const {
    MILResult<int> result;
    MILResult<MDLCurve> curve = GetCurve();
    if (curve.GetStatus() != MIL_OK) {
        result.SetStatus(curve.GetStatus());
        return result;
    }
    const PK_CURVE_t curveTag = curve.GetValue().GetTag();
    PK_VECTOR_t p[1];
    PK_VECTOR_t kernelTangent;
    MDL_KERNEL_ON(curveTag, PK_CURVE_eval_with_tangent(curveTag, t, 0, p, &kernelTangent), result,
               "PS API Failure: [ PK_CURVE_eval_with_tangent in MDLEdge::GetParamInfo() ]");
    // The sense is fetched before either output is written, so a failure at this point leaves both
    // position and tangent untouched. It is not asked for when the caller wants the position
    // alone.
    if (tangent) {
        MILResult<int> sense = GetSense();
        if (sense.GetStatus() != MIL_OK) return sense;
        QVUnitVector along(MDLToQVVector(kernelTangent));
        *tangent = sense.GetValue() == 0 ? -along : along;
    }
    if (position) *position = MDLToPosition(p[0]);
    result.SetValue(1);
    return result;
}

MILResult<QVBox> MDLEdge::GetBox() const {
    MILResult<QVBox> result;
    PK_BOX_t box;
    MDL_KERNEL_ON(GetTag(), PK_TOPOL_find_box(GetTag(), &box), result, "PS API Failure: [ PK_TOPOL_find_box in MDLEdge::GetBox() ]");
    // The kernel box is six numbers, the lowest corner in 0 to 2 and the highest in 3 to 5.
    result.SetValue(QVBox(QVPosition(box.coord[0], box.coord[1], box.coord[2]),
                          QVPosition(box.coord[3], box.coord[4], box.coord[5])));
    return result;
}

// Measures the curve over the edge's interval. Direction has no influence on a length, so the
// senses are received but not used.
MILResult<double> MDLEdge::GetLength() const {
    MILResult<double> result(0.0);
    PK_CURVE_t curve = PK_ENTITY_null;
    PK_CLASS_t cls = PK_CLASS_null;
    PK_VECTOR_t ends[2];
    PK_INTERVAL_t interval;
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    MDL_KERNEL_ON(GetTag(), PK_EDGE_ask_geometry(GetTag(), PK_LOGICAL_true, &curve, &cls, ends, &interval, &sense), result,
               "PS API Failure: [ PK_EDGE_ask_geometry in MDLEdge::GetLength() ]");
    if (curve == PK_ENTITY_null) {
        // An edge without a curve of its own (a tolerant edge) is as long as its first fin's
        // curve; one without any curve at all is a point (ends alike) of length 0.
        PK_FIN_t fin = PK_ENTITY_null;
        PK_LOGICAL_t finSense = PK_LOGICAL_true;
        // A fin that cannot supply a curve is not yet an error; the distance between the ends
        // decides below.
        if (PK_EDGE_ask_first_fin(GetTag(), &fin) != PK_ERROR_no_errors || fin == PK_ENTITY_null ||
            PK_FIN_ask_geometry(fin, PK_LOGICAL_true, &curve, &cls, ends, &interval, &finSense) !=
                PK_ERROR_no_errors ||
            curve == PK_ENTITY_null) {
            const double dx = ends[1].coord[0] - ends[0].coord[0];
            const double dy = ends[1].coord[1] - ends[0].coord[1];
            const double dz = ends[1].coord[2] - ends[0].coord[2];
            // The squared distance is compared with exactly 0, without a tolerance: ends 1e-6
            // apart give about 1e-12 and count as a failure. Ends that coincide return the initial
            // 0.0 with no failure reported.
            if (dx * dx + dy * dy + dz * dz > 0.0)
                MDL_FAIL(result, "PS API Failure: [ PK_EDGE_ask_geometry in MDLEdge::GetLength() ]",
                         MIL_KERNEL_FAILED);
            return result;
        }
    }
    // From here the curve is either the edge's own or the fin's, and the interval came from the
    // same query, so the two belong together.
    return MDLCurve(curve).GetLength(interval.value[0], interval.value[1]);
}

MILResult<int> MDLEdge::GetClosestPointOn(const QVPosition& p, QVPosition& closest, double& t) const {
    MILResult<int> result;
    PK_TOPOL_range_vector_o_t options;
    // The macro fills the options with the kernel's defaults and has to run before the structure
    // is passed on.
    PK_TOPOL_range_vector_o_m(options);
    PK_range_result_t found = PK_range_result_not_found_c;
    PK_range_1_r_t range;
    MDL_KERNEL_ON(GetTag(), PK_TOPOL_range_vector(GetTag(), MDLToVector(p), &options, &found, &range), result,
               "PS API Failure: [ PK_TOPOL_range_vector in MDLEdge::GetClosestPointOn() ]");
    // Without a found point closest and t keep the caller's values, so the value must be tested
    // before they are used.
    if (found != PK_range_result_found_c) return result;
    closest = MDLToPosition(range.end.vector);
    // The parameter comes straight from the range result, without the second query that
    // MDLCurve::GetClosestPoint makes. An edge has one parameter, which is entry 0.
    t = range.end.parameters[0];
    result.SetValue(1);
    return result;
}

MILResult<int> MDLEdge::IsOnEdge(const QVPosition& p) const {
    MILResult<int> result;
    PK_TOPOL_t where = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_EDGE_contains_vector(GetTag(), MDLToVector(p), &where), result,
               "PS API Failure: [ PK_EDGE_contains_vector in MDLEdge::IsOnEdge() ]");
    // The kernel names the entity that contains the point, and null means the point is off the
    // edge. A point at an end may be answered with the vertex, so the test is for non-null and not
    // for this edge's tag.
    result.SetValue(where != PK_ENTITY_null ? 1 : 0);
    return result;
}

// Looks for the fin that lies in the given face and tells whether it runs along the edge. If no
// fin belongs to the face, the result stays as constructed, with no failure reported.
MILResult<int> MDLEdge::EdgeInFaceSense(const MDLFace& face) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_FIN_t* fins = nullptr;
    MDL_KERNEL(PK_EDGE_ask_fins(GetTag(), &n, &fins), result,
               "PS API Failure: [ PK_EDGE_ask_fins in MDLEdge::EdgeInFaceSense() ]");
    for (int i = 0; i < n; ++i) {
        const MDLLoop loop = MDLCoEdge(fins[i]).GetLoop().GetValue();
        // The search stops at the first fin that matches. Where a face uses the edge twice, as
        // along the seam of a cylinder, the two fins run in opposite directions and the answer is
        // that of the fin listed first.
        if (!(loop.GetFace().GetValue() == face)) continue;
        PK_LOGICAL_t positive = PK_LOGICAL_false;
        if (PK_FIN_is_positive(fins[i], &positive) != PK_ERROR_no_errors) {
            // The array must be released on this early exit as well, since the common release
            // after the loop is not reached.
            PK_MEMORY_free(fins);
            MDL_FAIL(result, "PS API Failure: [ PK_FIN_is_positive in MDLEdge::EdgeInFaceSense() ]", MIL_KERNEL_FAILED);
            return result;
        }
        result.SetValue(positive ? 1 : 0);
        break;
    }
    PK_MEMORY_free(fins);
    return result;
}

MILResult<int> MDLEdge::GetSense() const {
    MILResult<int> result;
    PK_CURVE_t curve = PK_ENTITY_null;
    PK_LOGICAL_t orientation = PK_LOGICAL_true;
    MDL_KERNEL_ON(GetTag(), PK_EDGE_ask_oriented_curve(GetTag(), &curve, &orientation), result,
               "PS API Failure: [ PK_EDGE_ask_oriented_curve in MDLEdge::GetSense() ]");
    // When the edge has its own curve, the orientation flag says directly whether the two run the
    // same way, and no fin has to be asked.
    if (curve != PK_ENTITY_null) {
        result.SetValue(orientation ? 1 : 0);
        return result;
    }
    // No curve of its own: the edge runs the way its first fin says.
    MILResult<MDLCoEdge> fin = GetFirstCoEdge();
    if (fin.GetStatus() != MIL_OK) {
        result.SetStatus(fin.GetStatus());
        return result;
    }
    return fin.GetValue().GetSense();
}

// The interval flag is false because just the curve tag is used. An edge without a curve of its
// own gives a null curve handle here; the fin's curve is not substituted as it is in GetLength.
MILResult<MDLCurve> MDLEdge::GetCurve() const {
    MILResult<MDLCurve> result;
    PK_CURVE_t curve = PK_ENTITY_null;
    PK_CLASS_t cls = PK_CLASS_null;
    PK_VECTOR_t ends[2];
    PK_INTERVAL_t interval;
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    MDL_KERNEL_ON(GetTag(), PK_EDGE_ask_geometry(GetTag(), PK_LOGICAL_false, &curve, &cls, ends, &interval, &sense), result,
               "PS API Failure: [ PK_EDGE_ask_geometry in MDLEdge::GetCurve() ]");
    result.SetValue(MDLCurve(curve));
    return result;
}

MILResult<MDLCurve> MDLEdge::GetEdgeCurve() const {
    MILResult<MDLCurve> result;
    PK_CURVE_t curve = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_EDGE_ask_curve(GetTag(), &curve), result,
               "PS API Failure: [ PK_EDGE_ask_curve in MDLEdge::GetEdgeCurve() ]");
    result.SetValue(MDLCurve(curve));
    return result;
}

MILResult<MDLCoEdge> MDLEdge::GetFirstCoEdge() const {
    MILResult<MDLCoEdge> result;
    PK_FIN_t fin = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_EDGE_ask_first_fin(GetTag(), &fin), result,
               "PS API Failure: [ PK_EDGE_ask_first_fin in MDLEdge::GetFirstCoEdge() ]");
    result.SetValue(MDLCoEdge(fin));
    return result;
}

MILResult<int> MDLEdge::GetAllCoEdges(AqvLinkList<int>& coedges) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_FIN_t* fins = nullptr;
    MDL_KERNEL(PK_EDGE_ask_fins(GetTag(), &n, &fins), result,
               "PS API Failure: [ PK_EDGE_ask_fins in MDLEdge::GetAllCoEdges() ]");
    MDLAppendAndFree(coedges, n, fins);
    // The value is the size of the whole list and not the number of fins added: a list that held 3
    // entries before the call gives 5 for an edge with 2 fins.
    result.SetValue(coedges.num_entry());
    return result;
}

MILResult<int> MDLEdge::GetAdjFaces(MDLFace& first, MDLFace& second) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_FACE_t* faces = nullptr;
    MDL_KERNEL(PK_EDGE_ask_faces(GetTag(), &n, &faces), result,
               "PS API Failure: [ PK_EDGE_ask_faces MDLEdge::GetAdjFaces() ]");
    // Outputs are written just for faces that exist. A boundary edge with one face leaves second
    // as the caller passed it, yet the value is 1, so callers should hand in null handles and test
    // them afterwards. Faces beyond the second are ignored.
    if (n >= 1) first = faces[0];
    if (n >= 2) second = faces[1];
    PK_MEMORY_free(faces);
    result.SetValue(1);
    return result;
}

MILResult<MDLVertex> MDLEdge::GetStartVertex() const {
    MILResult<MDLVertex> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    // A closed edge without vertices, such as a full circle, leaves null in both places, and the
    // caller then receives a null vertex handle with a value set. An edge closed at one vertex has
    // the same vertex at both ends.
    PK_VERTEX_t vertices[2] = {PK_ENTITY_null, PK_ENTITY_null};
    MDL_KERNEL(PK_EDGE_ask_vertices(GetTag(), vertices), result,
               "PS API Failure: [ PK_EDGE_ask_vertices in MDLEdge::GetStartVertex() ]");
    result.SetValue(MDLVertex(vertices[0]));
    return result;
}

MILResult<MDLVertex> MDLEdge::GetEndVertex() const {
    MILResult<MDLVertex> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_VERTEX_t vertices[2] = {PK_ENTITY_null, PK_ENTITY_null};
    MDL_KERNEL(PK_EDGE_ask_vertices(GetTag(), vertices), result,
               "PS API Failure: [ PK_EDGE_ask_vertices in MDLEdge::GetEndVertex() ]");
    // Entry 1 is the end in the kernel's edge direction, which matches the second position in
    // GetCurveParams.
    result.SetValue(MDLVertex(vertices[1]));
    return result;
}

MILResult<int> MDLEdge::Check() const {
    MILResult<int> result;
    // Null is tested ahead of the kernel call so that it is reported as a null entity in its own
    // right.
    if (IsNull()) {
        MDL_FAIL(result, MIL_TEXT_NULL_ENTITY, MIL_NULL_ENTITY);
        return result;
    }
    PK_EDGE_check_o_t options;
    // The defaults have to be set first; run after the assignments below, the macro would
    // overwrite them.
    PK_EDGE_check_o_m(options);
    options.o_t_version = 3;
    // At most 5 faults are listed. That is enough, because the answer depends just on whether
    // there are none.
    options.max_faults = 5;
    options.geom = PK_check_geom_yes_c;
    options.bgeom = PK_check_bgeom_yes_c;
    options.mesh = PK_check_mesh_no_c;
    options.top_geo = PK_check_top_geo_yes_c;
    options.corrupt = PK_check_corrupt_yes_c;
    options.nmnl_geom = PK_check_nmnl_geom_yes_c;
    options.tolerances = PK_check_tolerances_yes_c;
    int nFaults = 0;
    PK_check_fault_t* faults = nullptr;
    MDL_KERNEL(PK_EDGE_check(GetTag(), &options, &nFaults, &faults), result,
               "PS API Failure: [ PK_EDGE_check in MDLEdge::Check() ]");
    // The fault details are not passed on, so the list is released and the count alone decides: 0
    // faults give value 1, while 1 or more give value 0 without a failure status.
    PK_MEMORY_free(faults);
    result.SetValue(nFaults == 0 ? 1 : 0);
    return result;
}
