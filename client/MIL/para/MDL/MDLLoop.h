// MDL handle of a kernel loop: one closed chain of fins bounding a face.
#pragma once

#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MDLHandle.h"
#include "MIL/para/MDL/MILResult.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class MDLBody;
class MDLCoEdge;
class MDLFace;

class MDLLoop : public MDLKindHandle<MDLLoop> {
public:
    MDL_HANDLE_BASICS(MDLLoop)

    MILResult<MDLEntity> GetEntity() const;
    // Value 1 for an outer boundary (loop types 5402, 5403, 5412, 5414, 5416, 5418).
    MILResult<int> IsExternal() const;
    // Value 1 for a hole in its face (loop types 5404, 5406, 5408); a loop winding round a periodic
    // surface (5405), such as either rim of a band turned a whole revolution, is no hole.
    MILResult<int> IsHole() const;
    // The number of fins (an edge with both fins in the loop counts twice).
    MILResult<int> GetNumEdges() const;
    MILResult<MDLFace> GetFace() const;
    MILResult<MDLCoEdge> GetFirstCoEdge() const;
    // The next loop of the face; the null loop after the last.
    MILResult<MDLLoop> GetNext() const;
    MILResult<QVBox> GetBox() const;
    // A new solid swept by turning a sheet copy of the loop's whole face about the axis by the angle
    // (radians); the null body with status 0 for an angle within QV_RESABS of zero.
    MILResult<MDLBody> RevolvePlanarLoop(const QVPosition& axisPoint, const QVUnitVector& axisDirection,
                                         double angle) const;
};
