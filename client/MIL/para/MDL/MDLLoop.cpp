/*
 * Answers questions about a kernel loop by passing the handle's tag to the kernel and wrapping the
 * reply in a MILResult. The plain queries call the kernel at once and look at whether the tag is
 * live only after a failure, while GetEntity and RevolvePlanarLoop test the tag first. Nothing is
 * cached here, so a repeated question goes to the kernel again. RevolvePlanarLoop is the one
 * method that builds something: it makes a sheet body from the loop's face and spins that sheet
 * into the body it returns.
 */
#include "MIL/para/MDL/MDLLoop.h"

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/MDLCoEdge.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MDLReport.h"

#define MDL_SOURCE_FILE MDL_SOURCE_PATH("MDLLoop")

MILResult<MDLEntity> MDLLoop::GetEntity() const {
    MILResult<MDLEntity> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    result.SetValue(MDLEntity(GetTag()));
    return result;
}

MILResult<int> MDLLoop::IsExternal() const {
    MILResult<int> result;
    PK_LOOP_type_t type = 0;
    MDL_KERNEL_ON(GetTag(), PK_LOOP_ask_type(GetTag(), &type), result, "PS API Failure: [ PK_LOOP_ask_type in MDLLoop::IsExternal() ]");
    // Wire loops count as external too. A type outside this list leaves the result as it was
    // constructed, without reporting a failure.
    switch (type) {
        case PK_LOOP_type_wire_c:
        case PK_LOOP_type_outer_c:
        case PK_LOOP_type_outer_sing_c:
        case PK_LOOP_type_winding_outer_c:
        case PK_LOOP_type_likely_outer_sing_c:
        case PK_LOOP_type_outer_unclear_c: result.SetValue(1); break;
        default: break;
    }
    return result;
}

// Not the negation of IsExternal: a loop type in neither list gets 1 from neither method, so one
// answer must not be derived from the other.
MILResult<int> MDLLoop::IsHole() const {
    MILResult<int> result;
    PK_LOOP_type_t type = 0;
    MDL_KERNEL_ON(GetTag(), PK_LOOP_ask_type(GetTag(), &type), result, "PS API Failure: [ PK_LOOP_ask_type in MDLLoop::IsHole() ]");
    result.SetValue(type == PK_LOOP_type_inner_c || type == PK_LOOP_type_inner_sing_c || type == PK_LOOP_type_likely_inner_c ? 1 : 0);
    return result;
}

MILResult<int> MDLLoop::GetNumEdges() const {
    MILResult<int> result;
    int n = 0;
    // The null array argument asks the kernel for the count alone, so there is no fin array to
    // free.
    MDL_KERNEL_ON(GetTag(), PK_LOOP_ask_fins(GetTag(), &n, nullptr), result,
               "PS API Failure: [ PK_LOOP_ask_fins in MDLLoop::GetNumEdges() ]");
    result.SetValue(n);
    return result;
}

MILResult<MDLFace> MDLLoop::GetFace() const {
    MILResult<MDLFace> result;
    PK_FACE_t face = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_LOOP_ask_face(GetTag(), &face), result, "PS API Failure: [ PK_LOOP_ask_face in MDLLoop::GetFace() ]");
    result.SetValue(MDLFace(face));
    return result;
}

MILResult<MDLCoEdge> MDLLoop::GetFirstCoEdge() const {
    MILResult<MDLCoEdge> result;
    PK_FIN_t fin = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_LOOP_ask_first_fin(GetTag(), &fin), result,
               "PS API Failure: [ PK_LOOP_ask_first_fin in MDLLoop::GetFirstCoEdge() ]");
    result.SetValue(MDLCoEdge(fin));
    return result;
}

MILResult<MDLLoop> MDLLoop::GetNext() const {
    MILResult<MDLLoop> result;
    PK_LOOP_t next = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_LOOP_ask_next_in_face(GetTag(), &next), result,
               "PS API Failure: [ PK_LOOP_ask_next_in_face in MDLLoop::GetNext() ]");
    result.SetValue(MDLLoop(next));
    return result;
}

MILResult<QVBox> MDLLoop::GetBox() const {
    MILResult<QVBox> result;
    PK_BOX_t box;
    MDL_KERNEL_ON(GetTag(), PK_TOPOL_find_box(GetTag(), &box), result, "PS API Failure: [ PK_TOPOL_find_box in MDLLoop::GetBox() ]");
    // The kernel box holds the low corner in entries 0 to 2 and the high corner in entries 3 to 5.
    result.SetValue(QVBox(QVPosition(box.coord[0], box.coord[1], box.coord[2]),
                          QVPosition(box.coord[3], box.coord[4], box.coord[5])));
    return result;
}

MILResult<MDLBody> MDLLoop::RevolvePlanarLoop(const QVPosition& axisPoint, const QVUnitVector& axisDirection,
                                              double angle) const {
    MILResult<MDLBody> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    if (angle > -QV_RESABS && angle < QV_RESABS) return result;
    const MDLBody sheet = GetFace().GetValue().CreateSheetBody().GetValue();
    PK_AXIS1_sf_t axis;
    axis.location = MDLToVector(axisPoint);
    axis.axis = MDLToVector(axisDirection);
    int nLaterals = 0;
    PK_TOPOL_t* laterals = nullptr;
    PK_TOPOL_t* bases = nullptr;
    PK_local_check_t check;
    // The spin changes the sheet body in place, so its tag names the swept body afterwards.
    const PK_ERROR_code_t error =
        PK_BODY_spin(sheet.GetTag(), &axis, angle, PK_LOGICAL_false, &nLaterals, &laterals, &bases, &check);
    // Both arrays are freed before the error test so that the failure path releases them as well;
    // they start as null in case the kernel sets neither.
    PK_MEMORY_free(laterals);
    PK_MEMORY_free(bases);
    if (error != PK_ERROR_no_errors) {
        // The sheet copy is not left behind in the session.
        if (MDLIsEntity(sheet.GetTag())) MDLBody(sheet).DeleteBody();
        MDL_FAIL(result, "PS API Failure: [ PK_BODY_spin in MDLLoop::RevolvePlanarLoop() ]", MIL_KERNEL_FAILED);
        return result;
    }
    result.SetValue(sheet);
    return result;
}
