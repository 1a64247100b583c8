// The body check of a solid revolved from the profile sheet. The kernel's full check also asks
// whether any two faces of the body cross each other, the costliest of its tests by far. The faces
// of a solid revolved from a planar sheet cross each other only where the sheet's loop crosses
// itself or the sheet reaches over the axis: a sheet that passes its own check (loops sound, no
// face crossing itself) and lies on one side of the axis leaves that test nothing to find, and the
// solid is checked for everything else. Any other sheet has the solid checked in full.
//
// A body that fails is repaired as QVBody::CheckAndRepair repairs it, from the faults of the check
// just made: the face-crossing test runs last and adds no bad edge, so the edges to repair are the
// same with it or without it. A body with no bad edge among its faults is left as the check found
// it, faulty, and is not checked again.
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "modelutil/FaceSurfaceParams.h"

namespace {

// The kernel's check of the body, with or without the face-crossing test, stopping at maxFaults
// faults: false when the check could not run; else the edges it finds bad in a face, in its order,
// and whether it found any fault.
bool CheckBody(const QVBody& body, int faceCrossings, int maxFaults, std::vector<int>& badEdges, int& faulty) {
    PK_BODY_check_o_t options = MDLFullCheckOptions();
    options.max_faults = maxFaults;
    if (!faceCrossings) options.fa_fa = PK_check_fa_fa_no_c;
    int nFaults = 0;
    PK_check_fault_t* faults = nullptr;
    const PK_ERROR_code_t error = PK_BODY_check(body.GetTag(), &options, &nFaults, &faults);
    badEdges.clear();
    for (int i = 0; error == PK_ERROR_no_errors && i < nFaults; ++i)
        if (faults[i].state == PK_FACE_state_bad_edge_c) badEdges.push_back(faults[i].entity_2);
    PK_MEMORY_free(faults);
    faulty = nFaults > 0 ? 1 : 0;
    return error == PK_ERROR_no_errors;
}

// 1 when the sheet's one face lies wholly on one side of the axis line in its plane, within
// QV_RESABS.
int LiesOnOneSideOfAxis(const QVBody& sheet, const QVPosition& axisPoint, const QVUnitVector& axis) {
    if (sheet.GetNumFaces() != 1) return 0;
    const QVFace face = sheet.GetFirstFace();
    const QVVector side = QVVector(face.GetPlaneNormal()) * QVVector(axis);
    if (side.len() < 0.5) return 0;
    const QVVector w = side / side.len();
    const QVVector along(axis);
    const QVVector across(face.GetPlaneNormal());
    QVPosition high;
    QVPosition low;
    if (GetFaceExtremePos(MILFace(face.GetTag()), w, along, across, high).GetValue() != 1) return 0;
    if (GetFaceExtremePos(MILFace(face.GetTag()), -w, along, across, low).GetValue() != 1) return 0;
    const double top = (high - axisPoint) % w;
    const double bottom = (low - axisPoint) % w;
    return bottom >= -QV_RESABS || top <= QV_RESABS ? 1 : 0;
}

}  // namespace

int AAQVMillTurn::IsPlainRevolvedSheet(const QVBody& sheet) const {
    std::vector<int> badEdges;
    int faulty = 1;
    return !sheet.IsNull() && CheckBody(sheet, 0, 1, badEdges, faulty) && !faulty &&
                   LiesOnOneSideOfAxis(sheet, s_axisPoint, s_axisDirection)
               ? 1
               : 0;
}

int AAQVMillTurn::IsRevolvedBodyValid(const QVBody& body, const QVBody& sheet) const {
    if (body.IsNull()) return 0;
    std::vector<int> badEdges;
    int faulty = 1;
    return CheckBody(body, IsPlainRevolvedSheet(sheet) ? 0 : 1, 1, badEdges, faulty) && !faulty ? 1 : 0;
}

int AAQVMillTurn::CheckAndRepairRevolvedBody(QVBody& body, const QVBody& sheet) const {
    if (body.IsNull()) return 0;
    std::vector<int> badEdges;
    int faulty = 1;
    if (!CheckBody(body, IsPlainRevolvedSheet(sheet) ? 0 : 1, MDLFullCheckOptions().max_faults, badEdges, faulty))
        return body.CheckAndRepair();
    if (!faulty) return 1;
    if (badEdges.empty()) return 0;
    body.RepairEdges(static_cast<int>(badEdges.size()), badEdges.data());
    return body.IsClean();
}
