// QV handle of a kernel face: the MIL answers without their status.
#pragma once

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVLoop.h"

class QVFace : public MILFace {
public:
    MIL_HANDLE_BASICS(QVFace, MILFace)
    QVFace(const MILFace& other) : MILFace(other.GetTag()) {}

    // The outward unit normal at a position; the zero vector on failure.
    QVUnitVector GetNormalAtPos(const QVPosition& position) const;
    // The outward normal of a planar face; the zero vector when the face is not planar or a query
    // fails.
    QVUnitVector GetPlaneNormal() const;
    // The face's box; the empty box on failure.
    QVBox GetBox() const;
    // The number of inner loops (holes) of the face; 0 on failure.
    int GetNumInnerLoops() const;
    // The face's area; the tolerance is not used. 0 on failure.
    double GetArea(double tolerance = 0.0) const;
    // The first loop, in the face's loop order, that the kernel layer reports as outer; null when
    // none is.
    QVLoop GetOuterLoop() const;
    // The distance from the position to the nearest point of the face; -1 when it cannot be had.
    double GetDistanceTo(const QVPosition& position) const;
    // A solid swept from the planar sheet bounded by the loop's edges along the vector, its side
    // faces tapered by the angle (radians; within QV_RESABS of a right angle no taper) into `body`;
    // the null body on failure, with nothing made left behind. When `pair` is given it receives the
    // base face (the sheet's face) and the opposite cap.
    static void SweepWithTaper(const QVLoop& loop, QVBody& body, const QVVector& sweep, double angle, QVFace* pair);
    // The next face of the body; the null face after the last or on failure.
    QVFace GetNext() const;
    // The centre and radius of a spherical face (its kernel surface or its cached simplified
    // sphere): 1 when both were set, else 0 (the outputs are then not to be read). Hides the
    // MIL query, whose status it drops.
    int GetSphereParams(QVPosition& centre, double& radius) const;
};
