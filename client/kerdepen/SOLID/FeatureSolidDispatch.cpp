// The feature-solid dispatcher: the first method by the record's kind and shape, a second and a
// third attempt when a method makes nothing, then the face matching of the method that made the
// solid.
#include <memory>

#include "ffeature/control/AqvAff.h"
#include "geometry/QVTolerance.h"
#include "kerdepen/SOLID/FeatureSolid.h"
#include "kerdepen/SOLID/FscTrace.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "modelutil/TopologyAccessors.h"

namespace {

std::unique_ptr<FSC_METHOD> MakeMethod(FscMethodCode code, AQV_AFF* aff) {
    aff->solidMethod = code;
    aff->solidMethodsTried |= 1 << code;
    switch (code) {
        case FSC_SWEEP_METHOD: return std::make_unique<FSC_SWEEP>(aff);
        case FSC_KERNEL_METHOD: return std::make_unique<FSC_KERNL>(aff);
        case FSC_DELFS_METHOD: return std::make_unique<FSC_DELFS>(aff);
        default: return std::make_unique<FSC_GENERIC>(aff);
    }
}

// A depression of kind 1 whose first feature face is a sphere: the kernel does not close it.
int IsSphericalSingleFaceSolid(const AQV_AFF* aff) {
    if (!aff || aff->sense != 0 || aff->kind != 1 || !aff->firstFaces) return 0;
    int type = -1, fromCache = 0;
    const MILResult<int> typed = MILFace(aff->firstFaces->face).GetSimplifiedSurfaceType(type, fromCache);
    return typed.IsOk() && typed.GetValue() == 1 && type == 2 ? 1 : 0;
}

int IsPlanarFace(int face) {
    int kind = -1, approximated = 0;
    return GetFaceSurfaceKindAndApprox(QVFace(face), kind, approximated) && kind == 0 ? 1 : 0;
}

// Runs the method's create_solid; the solid it made, 0 when none.
int Attempt(FSC_METHOD& method) {
    method.create_solid();
    return method.GetFeatureSolid();
}

// The face matching with global mode switch 1 on; the switch is put back afterwards.
int MapFaces(FSC_METHOD& method) {
    int saved = 0;
    if (!GetQVGlobalMode(1, &saved)) saved = 0;
    SetQVGlobalMode(1, 1);
    const int mapped = method.map_faces();
    SetQVGlobalMode(1, saved ? 1 : 0);
    return mapped;
}

// Hands out the method's solid; a solid whose faces could not be matched is deleted.
int Finish(FSC_METHOD& method) {
    if (!MapFaces(method)) {
        QVBody solid(method.TakeFeatureSolid());
        solid.DeleteBody();
        return 0;
    }
    return method.TakeFeatureSolid();
}

// Whether the record may be swept: a planar reference end, no chain, a constant angle, and not a
// through corner slot or through slot.
bool Sweepable(const AQV_AFF* aff, const AQV_AFF_FACE* reference) {
    const int kind = aff->kind;
    return kind != 8 && reference && IsPlanarFace(reference->face) && aff->chainValue == 0 && aff->angleFlag != 0 &&
           !((kind == 2 || kind == 3) && aff->category == 2);
}

// The first method for the record by its kind and shape; false when the dispatcher refuses it.
bool FirstMethod(const AQV_AFF* aff, FscMethodCode& first) {
    const int kind = aff->kind;
    const AQV_AFF_FACE* reference = aff->GetFirstEnd();
    if (!reference && kind != 6 && kind != 7 && kind != 8) return false;
    if (reference && !reference->face && kind != 8) return false;
    const bool sweepable = Sweepable(aff, reference);
    if (kind == 5) {
        if (!sweepable) return false;
        first = FSC_SWEEP_METHOD;
    } else if ((kind == 6 || kind == 7) && sweepable) {
        first = FSC_SWEEP_METHOD;
    } else if (kind == 8 || (kind == 3 && aff->sense == 0) || IsSphericalSingleFaceSolid(aff)) {
        first = FSC_DELFS_METHOD;
    } else {
        first = FSC_KERNEL_METHOD;
    }
    return true;
}

int Dispatch(AQV_AFF* aff) {
    const int kind = aff->kind;
    aff->solidMethodsTried = 0;
    aff->deletionRefused = 0;
    FscMethodCode first;
    if (!FirstMethod(aff, first)) return 0;
    const bool sweepable = Sweepable(aff, aff->GetFirstEnd());
    bool triedKernel = first == FSC_KERNEL_METHOD, triedDelete = first == FSC_DELFS_METHOD;
    std::unique_ptr<FSC_METHOD> method = MakeMethod(first, aff);
    if (Attempt(*method)) return Finish(*method);
    method.reset();
    if (kind == 5) return 0;

    FscMethodCode second;
    if (sweepable) {
        FSC_TRACE("ATTEMPT2: FSC_SWEEP_METHOD.\n\tswept feature\n");
        second = FSC_SWEEP_METHOD;
    } else if (!triedDelete) {
        FSC_TRACE("ATTEMPT2: FSC_DELFAS_METHOD.\n");
        second = FSC_DELFS_METHOD;
        triedDelete = true;
    } else if (!triedKernel) {
        FSC_TRACE("ATTEMPT2: FSC_KERNEL_METHOD.\n");
        second = FSC_KERNEL_METHOD;
        triedKernel = true;
    } else {
        return 0;
    }
    method = MakeMethod(second, aff);
    if (Attempt(*method)) return Finish(*method);
    method.reset();

    FscMethodCode third;
    if (!triedDelete) {
        FSC_TRACE("ATTEMPT3: FSC_DELFAS_METHOD.\n");
        third = FSC_DELFS_METHOD;
    } else if (!triedKernel) {
        FSC_TRACE("ATTEMPT3: FSC_KERNEL_METHOD.\n");
        third = FSC_KERNEL_METHOD;
    } else {
        return 0;
    }
    method = MakeMethod(third, aff);
    if (Attempt(*method)) return Finish(*method);
    return 0;
}

int Fallback(AQV_AFF* aff) {
    const AQV_AFF_FACE* reference = aff->GetFirstEnd();
    if (!reference || !reference->face) return 0;
    const bool kernel = aff->kind != 3 && aff->CheckSideTypes();
    std::unique_ptr<FSC_METHOD> method = MakeMethod(kernel ? FSC_KERNEL_METHOD : FSC_GENERIC_METHOD, aff);
    if (Attempt(*method)) return method->TakeFeatureSolid();
    if (!kernel) return 0;
    FSC_TRACE("Non FSC_GENERIC_METHOD failed to create solid, attempting FSC_GENERIC_METHOD.\n");
    method = MakeMethod(FSC_GENERIC_METHOD, aff);
    Attempt(*method);
    return method->TakeFeatureSolid();
}

}  // namespace

int IsNonRoleOneFace(const AQV_AFF_FACE* entry, const void*, int mode) {
    return entry && mode != 1 && entry->type != 1 ? 1 : 0;
}

int CreateFeatureSolid(int* solid, AQV_AFF* aff) {
    const int made = aff ? Dispatch(aff) : 0;
    if (solid) *solid = made;
    return made;
}

int KernelMethodComesFirst(const AQV_AFF* aff) {
    FscMethodCode first;
    return aff && FirstMethod(aff, first) && first == FSC_KERNEL_METHOD ? 1 : 0;
}

int FeatureSolidPlan(const AQV_AFF* aff) {
    FscMethodCode first;
    if (!aff || !FirstMethod(aff, first)) return -1;
    return 2 * first + (Sweepable(aff, aff->GetFirstEnd()) ? 1 : 0);
}

int CreateFeatureSolidFallback(int* solid, AQV_AFF* aff) {
    const int made = aff ? Fallback(aff) : 0;
    if (solid) *solid = made;
    return made;
}
