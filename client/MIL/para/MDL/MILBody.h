// MIL handle of a kernel body: the MDL queries, and the body's copy by value.
#pragma once

#include "MIL/para/MDL/MDLBody.h"

class MILFace;

class MILBody : public MDLBody {
public:
    MIL_HANDLE_BASICS(MILBody, MDLBody)

    // A kernel copy of the body (the caller owns it); the null body on failure.
    MILBody Copy() const;

    // The amount of the mass properties (the volume of a solid).
    MILResult<double> GetVolume() const;
    // The point of the body's faces nearest to the position, and the face that holds it (faces whose
    // box lies no nearer than the best so far are skipped; of faces equally near within QV_RESABS the
    // first in kernel order wins). The origin, with `face` untouched, when the faces cannot be had.
    MILResult<QVPosition> GetNearestFace(const QVPosition& position, MILFace& face) const;
    // The point of the body furthest along `direction`, ties broken along `second` and then `third`.
    // Null second and third directions are derived (from a point on the faces off the line along
    // `direction`, or from each other when one is given) and written back. Value 0 and nothing done
    // for a null direction.
    MILResult<int> FindExtremePoint(QVPosition& point, const QVVector& direction, QVVector& second,
                                    QVVector& third) const;
};

// The distance from the position to the box, 0 inside (and within QV_RESNOR of its sides).
double DistancePositionToBox(const QVPosition& position, const QVBox& box);
