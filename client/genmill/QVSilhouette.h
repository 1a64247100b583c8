// The projection of a body's faces along a view direction, in the form the perimeter step reads:
// the faces the projection set aside as lying along the direction (walls), the visible faces and
// edges, and the silhouette sheet (the union of the projected faces on the projection plane).
// Both stand on the face projector (QVFaceProjector.h).
#pragma once

#include "containers/AQVList.h"
#include "genmill/QVFaceProjector.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

class QVBody;
class QVFace;

using genmill::QVVisibleEdge;
using genmill::QVVisibleFace;

// A projection result; deleting it deletes its sheets and records.
class QVSilhouette : public genmill::QVVisibilityInfo {
public:
    // The silhouette sheet's tag; 0 when none was made.
    int GetSheetBody() const { return GetSilhouetteBody(); }
};

class QVSilhouetteProjector {
public:
    // 1: the faces seen from behind the plane are projected (IsFaceSeenAlong) and only silhouette
    // edges become visible edges.
    void SetMode(int mode) { m_projector.SetMode(mode); }
    // Copies out the faces the last projection set aside as lying along the direction.
    void GetFaceList(AQVList<int>& faces) const { m_projector.GetSideFaces(faces); }
    // 1 when the last projection stopped on outlines that outgrew the body and the outline method
    // answered instead.
    int WasTooComplex() const { return m_projector.WasTooComplex(); }
    // 1 (the default): when the faces include a free-form one, the analysis stops as soon as it is
    // sure to end inexact, and the outline method answers as it would have after the whole
    // analysis; 0: the analysis always runs to the end.
    void SetStopWhenInexact(int on) { m_stopWhenInexact = on; }
    // 1 when the last projection stopped that way.
    int StoppedAsInexact() const { return m_projector.WasInexact(); }

    // Projects the faces onto the plane through the view point perpendicular to the direction and
    // hands out a new result owned by the caller; 1 on success, 0 (no result) when the sheet or the
    // projection cannot be made. Exceptions inside are caught.
    int Project(const QVBody& body, const AQVList<int>& faces, const QVPosition& viewPoint,
                const QVUnitVector& viewDirection, QVSilhouette*& result);

private:
    // The outline of the largest planar face across the direction as the silhouette, and the
    // edges of the faces not set aside that lie on it as visible edges; 0 when no such face.
    int ProjectByOutline(const AQVList<int>& faces, const AQVList<int>& sideFaces,
                         const QVUnitVector& viewDirection, QVSilhouette& result);

    genmill::QVFaceProjector m_projector;
    int m_stopWhenInexact = 1;
};

// The face test of the projector's mode 1 (ClassifyFaceAgainst): 1 when the face is projected; 0
// when it is not, with `along` 1 for a face lying along the direction. flag1 and flag2 receive the
// edge and normal classes.
int IsFaceSeenAlong(const QVFace& face, const QVUnitVector& direction, int& flag1, int& flag2, int& along);
