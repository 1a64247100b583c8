// The body check of a solid revolved from the profile sheet. The kernel's full check also asks
// whether any two faces of the body cross each other, the costliest of its tests by far. The faces
// of a solid revolved from a planar sheet cross each other only where the sheet's loop crosses
// itself or the sheet reaches over the axis: a sheet that passes its own check (loops sound, no
// face crossing itself) and lies on one side of the axis leaves that test nothing to find, and the
// solid is checked for everything else. Any other sheet has the solid checked in full.
#include "MIL/para/MDL/MDLReport.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "modelutil/FaceSurfaceParams.h"

namespace {

// 1 when the kernel's check of the body, with or without the face-crossing test, finds no fault.
int PassesCheck(const QVBody& body, int faceCrossings) {
    PK_BODY_check_o_t options = MDLFullCheckOptions();
    options.max_faults = 1;
    if (!faceCrossings) options.fa_fa = PK_check_fa_fa_no_c;
    int nFaults = 0;
    PK_check_fault_t* faults = nullptr;
    const PK_ERROR_code_t error = PK_BODY_check(body.GetTag(), &options, &nFaults, &faults);
    PK_MEMORY_free(faults);
    return error == PK_ERROR_no_errors && nFaults == 0 ? 1 : 0;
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

int AAQVMillTurn::IsRevolvedBodyValid(const QVBody& body, const QVBody& sheet) const {
    if (body.IsNull()) return 0;
    const int plain = !sheet.IsNull() && PassesCheck(sheet, 0) && LiesOnOneSideOfAxis(sheet, s_axisPoint, s_axisDirection);
    return PassesCheck(body, plain ? 0 : 1);
}
