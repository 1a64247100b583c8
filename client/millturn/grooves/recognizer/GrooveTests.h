// The tests that decide, after a signature has matched, where a groove lies on the part and
// whether its shape is one that a groove can have.
#pragma once

#include "containers/AQVList.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVOrderedMap.h"

class AaqvFeature;

namespace aaqv {

// The side code by the groove's name (0 outer profile, 1 left face, 2 right face, 5 inner
// profile); a "Generic Groove" keeps a side code it has (1 or 2 from GenericGrooveEndSide) or
// takes its nearest parent's decided code, else 6. 1 when a code was set.
int SetGrooveSideCode(AaqvFeature* groove);
// 1 when the generic groove sits on an end face of the part (its side code is then 1 or 2).
int GenericGrooveEndSide(AaqvFeature* groove, const AaqvFeature* candidate);
// 1 when the stretch found by the generic walk has a shape no groove has; endSide is the answer of
// GenericGrooveEndSide.
int IsGenericGrooveShapeRejected(const AaqvFeature* groove, int endSide);
// 1 when none of the groove's walls lies on a face that the face map sends into the region.
int CheckWallFacesMapped(const AaqvFeature* groove, const AQVOrderedMap<int, int>& faceMap,
                         const AQVList<int>& regionFaces);
// The edge at which the groove is measured and closed (its reference index); may set the extra
// edge flags and the V groove side (1 outer, 0 inner, -1 none).
void SetGrooveReferenceIndex(AaqvFeature* groove, int& vGrooveSide);
// 1 when the two faces are aligned: coaxial cones or cylinders, or faces whose normals inside
// them are equal or opposite; the answer is kept on the groove.
int TestFacePairAlignment(const QVFace& a, const QVFace& b, AaqvFeature* groove);
// The edge elements of the profile edges beside the groove's two ends.
void RecordBoundaryElements(AaqvFeature* groove);

}  // namespace aaqv
