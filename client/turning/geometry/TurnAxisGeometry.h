// Geometry shared by the turning code: two axes against each other, two directions compared about a
// turning axis, the side a face turns toward, the profile segments of a planar sheet and the
// subtraction of a revolved inner profile from a turned body.
//
// Side codes: 1 and 2 name the two sides (about an axis: 1 the normal points away from it, 2 toward
// it), 0 neither.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// 1 when the two axes lie on one line, either orientation.
int AreAxesCollinear(const QVUnitVector& d1, const QVPosition& p1, const QVUnitVector& d2, const QVPosition& p2);
// 1 when they lie on one line and point the same way.
int AreAxesCollinearSameSense(const QVUnitVector& d1, const QVPosition& p1, const QVUnitVector& d2,
                              const QVPosition& p2);
// Compares the signed angles from the axis direction a of two vectors attached at the part point p,
// seen in the radial plane through p (c a point of the axis): positive for a vector leaning away
// from the axis. 1 when s1's angle is the larger, 2 when s2's is, 0 when equal within QV_RESABS.
int CompareDirectionsAboutAxis(const double a[3], const double p[3], const double c[3], const double s1[3],
                               const double s2[3]);
// The side of the face's normal along the direction: 1 above QV_RESABS, 2 below -QV_RESABS, else 0.
int GetFaceNormalSide(const QVFace& face, const QVUnitVector& direction);
// 1 when the face's normal points away from the axis, 2 toward it, 0 square to the radius.
int GetFaceSideAboutAxis(const QVFace& face, const QVPosition& axisPoint, const QVUnitVector& axisDirection);
// Appends one new segment per coedge of the outer loops of the sheet's first face, in loop order;
// the caller owns the segments.
void GetSheetProfileSegments(const QVBody& sheet, AQVList<QVProfileSegment*>& segments);
// Revolves the first loop of inner's first face about the axis and subtracts the result from outer
// when outer stays one body. inner is always deleted, the revolved body whenever it is not used up.
// 1 when the subtraction stands.
int SubtractRevolvedProfile(int unused, int outer, int inner, const QVUnitVector& axisDirection,
                            const QVPosition& axisPoint);
QVPosition PositionFromArray(QVPosition& out, const double xyz[3]);
void CopyPositionToArray(const QVPosition& p, double xyz[3]);
// A strict ordering of vector pointers for ordered maps: x, then y, then z, each compared within
// 1e-10; a null pointer orders before nothing.
struct CompareVector {
    bool operator()(const QVVector* a, const QVVector* b) const;
};
// Has no effect; the turn profile generator hands it the bodies it produces and collects.
void NoOpBodyHook(const QVBody& body);

// The four settings that the turn API hands to the turn profile generator.
class TqvTurnProfileSettings {
public:
    TqvTurnProfileSettings() = default;
    TqvTurnProfileSettings(double s1, double minEdge, double pieceVolume, int s4)
        : setting1(s1), minEdgeLength(minEdge), pieceVolumeSetting(pieceVolume), setting4(s4) {}
    double GetSetting1() const { return setting1; }
    double GetMinEdgeLength() const { return minEdgeLength; }
    double GetPieceVolumeSetting() const { return pieceVolumeSetting; }
    int GetSetting4() const { return setting4; }

    double setting1 = 1.0;
    double minEdgeLength = 0.001;
    double pieceVolumeSetting = 0.01;
    int setting4 = 1;
};
