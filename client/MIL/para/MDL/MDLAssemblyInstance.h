// MDL handle of a kernel instance: one placement of a part (a body or an assembly) inside an
// assembly. Transforms are never composed along the hierarchy: callers walk the instances.
#pragma once

#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MDLHandle.h"
#include "MIL/para/MDL/MILResult.h"
#include "containers/AQVLinList.h"
#include "geometry/QVTransf.h"

class MDLAssemblyInstance : public MDLKindHandle<MDLAssemblyInstance> {
public:
    MDL_HANDLE_BASICS(MDLAssemblyInstance)

    // The assembly that holds the instance.
    MILResult<MDLEntity> GetOwnerAssembly() const;
    // The instanced part.
    MILResult<MDLEntity> GetPart() const;
    // The instance's own transform.
    MILResult<int> GetTransforms(QVTransf& transform) const;
    // When the part is an assembly, appends its instances in kernel order (value: their number);
    // a body part appends nothing (value 0).
    MILResult<int> GetChildInstances(AqvLinkList<int>& instances) const;
};
