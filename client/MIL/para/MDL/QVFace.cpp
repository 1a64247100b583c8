/*
 * Answers face queries by forwarding to the base class or a free query function and unwrapping the
 * result; only the plane normal and the sphere query test the status first.
 */
#include "MIL/para/MDL/QVFace.h"

#include "MIL/para/MDL/ModelGeometryQueries.h"

QVUnitVector QVFace::GetNormalAtPos(const QVPosition& position) const {
    return MILFace::GetNormalAtPoint(position).GetValue();
}

QVUnitVector QVFace::GetPlaneNormal() const {
    const MILResult<QVUnitVector> normal = GetPlanarFaceNormal(*this);
    return normal.GetStatus() == MIL_OK ? normal.GetValue() : QVUnitVector();
}

QVBox QVFace::GetBox() const { return MILFace::GetBox().GetValue(); }

int QVFace::GetNumInnerLoops() const { return CountFaceInnerLoops(*this).GetValue(); }

// Qualified, since an unqualified call would recurse; the tag is rewrapped so that a walk stays in
// this handle type.
QVFace QVFace::GetNext() const { return QVFace(MILFace::GetNext().GetTag()); }

int QVFace::GetSphereParams(QVPosition& centre, double& radius) const {
    const MILResult<int> sphere = MILFace::GetSphereParams(centre, radius);
    // An MIL_OK status with a value other than 1 also gives 0.
    return sphere.GetStatus() == MIL_OK && sphere.GetValue() == 1 ? 1 : 0;
}
