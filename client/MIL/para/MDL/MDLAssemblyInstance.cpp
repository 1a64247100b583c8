/*
 * Tells which part an assembly instance places, in which assembly and with what transform.
 * GetOwnerAssembly, GetPart and GetTransforms each ask the kernel for the instance's standard form
 * anew and read one member of it, so no answer is cached. GetChildInstances builds on GetPart and
 * goes a single level down.
 */
#include "MIL/para/MDL/MDLAssemblyInstance.h"

#include "MIL/para/MDL/MDLReport.h"
#include "geometry/QVMatrix.h"

#define MDL_SOURCE_FILE "..\\..\\Src\\Mil\\Para\\Mdl\\MDLAssemblyInstance.cpp"

MILResult<MDLEntity> MDLAssemblyInstance::GetOwnerAssembly() const {
    MILResult<MDLEntity> result;
    PK_INSTANCE_sf_t sf;
    MDL_KERNEL_ON(GetTag(), PK_INSTANCE_ask(GetTag(), &sf), result,
               "PS API Failure: [ PK_INSTANCE_ask in MDLAssemblyInstance::GetOwnerAssembly ]");
    result.SetValue(MDLEntity(sf.assembly));
    return result;
}

MILResult<MDLEntity> MDLAssemblyInstance::GetPart() const {
    MILResult<MDLEntity> result;
    PK_INSTANCE_sf_t sf;
    MDL_KERNEL_ON(GetTag(), PK_INSTANCE_ask(GetTag(), &sf), result,
               "PS API Failure: [ PK_INSTANCE_ask in MDLAssemblyInstance::GetPart ]");
    result.SetValue(MDLEntity(sf.part));
    return result;
}

MILResult<int> MDLAssemblyInstance::GetTransforms(QVTransf& transform) const {
    MILResult<int> result;
    PK_INSTANCE_sf_t sf;
    MDL_KERNEL_ON(GetTag(), PK_INSTANCE_ask(GetTag(), &sf), result,
               "PS API Failure: [ PK_INSTANCE_ask in MDLAssemblyInstance::GetTransforms ]");
    // An instance without a transform is placed by the identity.
    if (sf.transf == PK_ENTITY_null) {
        transform = QVTransf();
        result.SetValue(1);
        return result;
    }
    PK_TRANSF_sf_t t;
    MDL_KERNEL(PK_TRANSF_ask(sf.transf, &t), result,
               "PS API Failure: [ PK_TRANSF_ask in MDLAssemblyInstance::GetTransforms ]");
    // The kernel matrix holds the images of the axes in its columns, and each column becomes one
    // vector of the QVMatrix. A quarter turn about z has m[0][1] = -1 and m[1][0] = 1, so the
    // first vector is (0, 1, 0), the image of the x axis. MDLBody::Transform swaps the indices the
    // same way in the other direction.
    const double (*m)[4] = t.matrix;
    const QVMatrix affine(QVVector(m[0][0], m[1][0], m[2][0]), QVVector(m[0][1], m[1][1], m[2][1]),
                          QVVector(m[0][2], m[1][2], m[2][2]));
    const int flags = static_cast<int>(m[3][0]);
    transform = QVTransf(affine, QVVector(m[0][3], m[1][3], m[2][3]), m[3][3], flags, flags, flags);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLAssemblyInstance::GetChildInstances(AqvLinkList<int>& instances) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    const MDLEntity part = GetPart().GetValue();
    if (part.IsNull()) return result;
    PK_CLASS_t cls = PK_CLASS_null;
    MDL_KERNEL(PK_ENTITY_ask_class(part.GetTag(), &cls), result,
               "PS API Failure: [ PK_ENTITY_ask_class in MDLAssemblyInstance::GetChildInstances ]");
    // A part that is no assembly has no instances below it: the list stays as it is.
    if (cls != PK_CLASS_assembly) return result;
    int n = 0;
    PK_INSTANCE_t* found = nullptr;
    MDL_KERNEL(PK_ASSEMBLY_ask_instances(part.GetTag(), &n, &found), result,
               "PS API Failure: [ PK_ASSEMBLY_ask_instances in MDLAssemblyInstance::GetChildInstances ]");
    // Entries already in the list stay, and the value counts only what this call found: 2 entries
    // before and 3 found give a list of 5 and the value 3.
    MDLAppendAndFree(instances, n, found);
    result.SetValue(n);
    return result;
}
