// Geometry of the descriptor builder over a face set and its end faces: directions from an axis,
// from the end faces and from sampled wall edges, end-face coedges toward the walls, the periphery
// face test and the alignment of a body's direction with the X axis.
#pragma once

#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class AQVFeatureFaceSet;
class QVTransf;

// 1 when the direction is the X axis or its opposite (within QV_RESABS).
int IsXAxisDirection(const QVVector& direction);
// A transform that moves the point to the origin and the direction onto the X axis; 0 for a null
// direction.
int AlignBodyAxisToXAxis(const QVPosition& point, const QVVector& direction, QVTransf& transform);
// A face with two outer loops on a cylinder or cone, one of them a single closed edge: 1 with the
// surface's axis point, that loop and the other one.
int GetPeripheryFaceAxis(int face, QVPosition& axisPoint, int& closedLoop, int& otherLoop);
// count points evenly spaced in parameter from the coedge's start to its end; 0 when count < 2.
int SampleCoEdgePoints(int coedge, QVPosition* points, int count);
// The coedges of the end face that border the first-chain walls (kind 0), each once; 1 when one
// was found.
int CollectEndFaceWallCoEdges(int endFace, const AQVFeatureFaceSet* faceSet, AqvLinkList<int>& coedges,
                              int& count);
// The direction between the two ends projected onto the axis (A, D); 1 when it runs along or
// against D, else the direction becomes zero.
int ComputeAxisDirection(int e1, int e2, const AQVFeatureFaceSet* faceSet, const QVPosition& A,
                         const QVVector& D, QVPosition& position, QVVector& direction);
// The direction from the end faces' normals or from the edges rising from the walked end face.
int ComputeEndFaceDirection(const AQVFeatureFaceSet* faceSet, QVVector& direction, QVPosition& position);
// The mean of the differences between samples of matching end-face wall coedges.
int ComputeSampledDirection(const AQVFeatureFaceSet* faceSet, QVPosition& position, QVVector& direction);
// Whether the convexity angles of the end face's outer loop agree in whole quarter turns: flag 1
// with the first angle when they do.
int CheckEndLoopAngles(const AQVFeatureFaceSet* faceSet, int& flag, double& angle);
