// Model queries on whole bodies and face sets that are answered by trial modelling: the face of a
// sheet inside a box, a sheet's copy with its edge map, unions of body lists, comparisons of two
// bodies, sewn bodies and one-sided thickenings. They work on kernel copies or on bodies made for
// the purpose and delete what they make, except the body they hand back, which the caller owns.
// Failures come back as 0 or the null body; nothing is reported.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"

// Stateless query object: make one on the stack per call.
class ModelQueryBox {
public:
    ModelQueryBox() = default;
    ~ModelQueryBox() = default;

    // The face of the body (a planar sheet reaching beyond the box, in the callers' use) that the
    // box bounds, found by imprinting the box's faces on a copy of the body. 1 with sheet := a new
    // sheet of that face; 0 with sheet unchanged.
    int FindFaceBoundedByBoxImprint(const QVBox& box, const QVBody& body, QVBody& sheet) const;
    // Copies a one-face sheet and maps each edge of the sheet's outer loop to the matching edge of
    // the copy (the loops walked in step from the copy's co-edge that overlaps the sheet's first,
    // either way round). 1 when the map holds an entry. Once the copy is made, copy holds it (the
    // caller's) also when the answer is 0; before that copy is left as it was.
    int CopySheetWithEdgeMap(const QVBody& sheet, QVBody& copy, AQVOrderedMap<int, int>& edgeMap) const;
};

// Stateless query object: make one on the stack per call.
class ModelQueryFaces {
public:
    ModelQueryFaces() = default;
    ~ModelQueryFaces() = default;

    // The union of the listed bodies, built in passes: each pass unites the first body that
    // unites into the accumulator; passes end when a pass unites none. The listed bodies are
    // changed (united, cleaned of redundant topology). The null body for an empty list.
    QVBody UniteBodyList(const QVTagList& bodies) const;
    // 1 when the bodies occupy the same space, 2 when the second lies inside the first, 3 when the
    // first lies inside the second (volumes compared within the tolerance), 0 otherwise.
    int CompareBodies(const QVBody& first, const QVBody& second, double tolerance) const;
    // 1 when nothing is left of copies of each body subtracted from the other.
    int AreBodiesCoincident(const QVBody& first, const QVBody& second) const;
    // 2 or 3 as CompareBodies, from the intersection of copies of the two bodies; else 0.
    int FindBodyContainment(const QVBody& first, const QVBody& second, double tolerance) const;
    // A new sheet body of the face; the null body for a null face.
    QVBody MakeFaceSheetBody(const QVFace& face, int unused) const;
    // One body sewn from the listed bodies (which it consumes; at least two, exactly one result,
    // checked), thickened to one side by thickness when that exceeds 1e-8. Null on failure.
    QVBody SewBodyList(const QVTagList& bodies, double thickness, int unused) const;
    // Thickens the sheet by thickness to one side; 0 for a null sheet or |thickness| < 1e-8.
    int ThickenSheetOneSide(const QVBody& sheet, double thickness, int unused) const;
    // One body sewn from sheet copies of the faces; the sheets left over are deleted. Null on
    // failure (also for a single face: sewing needs two bodies).
    QVBody SewFaceList(const AQVList<int>& faces) const;
};

// 1 when uniting a copy of inner into a copy of outer keeps outer's volume (within QV_RESABS
// relative); 0 otherwise, also for an outer body of volume 0.
int IsBodyInsideBody(const QVBody& inner, const QVBody& outer);
// 1 when the position lies on one of the body's faces (within 1e-6, not on an edge of it).
int IsPositionOnBodyFace(const QVBody& body, const QVPosition& position);
// Delete every listed body, then empty the list.
void DeleteBodiesInList(QVTagList& bodies);
void DeleteBodiesInIntList(AQVList<int>& bodies);
// The summed volumes of the listed bodies whose mass properties can be evaluated; 0 when empty.
double SumBodyVolumes(const QVTagList& bodies);
// 1 for a body with edges and no faces; 0 otherwise and for the null body.
int IsWireBody(const QVBody& body);
// 1 when the tag is in the list.
int IsTagInTagList(int tag, const QVTagList& list);
