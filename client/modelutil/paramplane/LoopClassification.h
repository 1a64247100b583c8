// The class of a loop in its face's parameter plane: a closed outer loop, an inner loop, a loop
// that runs once around the v, the u or both periods of the surface, or undetermined. Decided from
// the surface kind and the loop structure where that is enough, else from the total turning of
// the loop's polylines and the part of the face's parameter box they cover.
#pragma once

#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "modelutil/paramplane/ParamSpace.h"

typedef int LoopUVClass;
enum : int {
    LOOP_UV_CLOSED = 0,
    LOOP_UV_INNER = 1,
    LOOP_UV_WRAPS_V = 2,
    LOOP_UV_WRAPS_U = 3,
    LOOP_UV_WRAPS_UV = 4,
    LOOP_UV_UNDETERMINED = 5
};

// The loop's polylines (with the gap segments of an outer loop on a surface with a pole) and its
// class.
CoEdgeUVMap BuildLoopUVMap(const QVLoop& loop, int& loopClass);
LoopUVClass ClassifyLoopUV(const QVLoop& loop, const CoEdgeUVMap& map);
LoopUVClass ClassifyLoopBySurface(const QVLoop& loop);
LoopUVClass ClassifyLoopOnCylinder(const QVLoop& loop);
LoopUVClass ClassifyLoopOnSphere(const QVLoop& loop);
LoopUVClass ClassifyLoopOnTorus(const QVLoop& loop);
LoopUVClass ClassifyLoopOnFreeForm(const QVLoop& loop);
// One closed edge, or one co-edge whose ends coincide with its middle.
int IsSingleEdgeClosedLoop(const QVLoop& loop);
int LoopTouchesParPosition(const QVLoop& loop, const QVParPosition& p);
// The middles of the collapsed sides that the pole side names: u sides first, else v sides.
int GetPoleParPositions(const QVSurface& surface, const int* poleSide, QVParPosition positions[2]);
double GetLoopUVTurningAngle(const QVLoop& loop, const CoEdgeUVMap& map);
double GetUVPolylineTurningAngle(const UVPolyline& polyline, const QVUnitVector& axis);
double SignedAngleAbout(const QVVector& a, const QVVector& b, const QVUnitVector& axis);

// The loops of the face's loop list that are outer loops.
int CountFaceOuterLoops(const QVFace& face);
