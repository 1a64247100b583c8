// QV handle of a kernel body: the MIL answers without their status.
#pragma once

#include "MIL/para/MDL/MILBody.h"

class QVBody : public MILBody {
public:
    MIL_HANDLE_BASICS(QVBody, MILBody)
    QVBody(const MILBody& other) : MILBody(other.GetTag()) {}

    // A kernel copy of the body (the caller owns it); the null body on failure.
    QVBody Copy() const;
    // The number of faces; 0 on failure.
    int GetNumFaces() const;
    // 1 when the mass properties were evaluated (each output may be null), else 0.
    int GetMassProperties(QVPosition* centre, double* amount, double* periphery, double* mass, double* Ixx,
                          double* Iyy, double* Izz, double* Ixy, double* Ixz, double* Iyz) const;
    // Fires one ray along `direction` from each of the `count` start points at the body and keeps
    // the nearest hit over all rays (a hit within a point tolerance of its ray's start is skipped);
    // `ignored` is not used. 1 when a hit was recorded (then written to `hit`), else 0.
    int PickNearestAlongRays(const QVVector& direction, const QVPosition* starts, int count,
                             const QVPosition& ignored, QVPosition& hit) const;
    // Sweeps a copy of the body along the vector (a sheet becomes a solid, a wire a sheet); a
    // non-zero angle then tapers the swept side faces by it about their base edges. 1 with the new
    // body (the caller owns it) in `swept`; 0 with the null body when nothing could be made. The
    // body itself is not changed.
    int SweepWithTaper(const QVVector& path, double angle, QVBody& swept) const;
};
