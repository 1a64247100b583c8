/*
 * Asks the kernel for a coedge's face normal at one end; both public functions share one helper
 * and differ only in the flag they pass.
 */
#include "Chamfil/Recognise/CflCoEdgeNormals.h"

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILCoEdge.h"

namespace {

QVUnitVector FaceNormalAtEnd(const QVCoEdge& coedge, bool atEnd) {
    // The tag is tested before any normal is asked for; the zero vector is the caller's only sign
    // of failure.
    if (coedge.GetTag() == 0 || !MDLIsEntity(coedge.GetTag()))
        return QVUnitVector(0.0, 0.0, 0.0);
    const MILResult<QVUnitVector> normal =
        atEnd ? coedge.MILCoEdge::GetEndFaceNormal() : coedge.MILCoEdge::GetStartFaceNormal();
    return normal.IsOk() ? normal.GetValue() : QVUnitVector(0.0, 0.0, 0.0);
}

} // namespace

QVUnitVector GetCoEdgeStartFaceNormal(const QVCoEdge& coedge) {
    return FaceNormalAtEnd(coedge, false);
}
QVUnitVector GetCoEdgeEndFaceNormal(const QVCoEdge& coedge) {
    return FaceNormalAtEnd(coedge, true);
}
