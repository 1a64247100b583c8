// Tests of the shared pocket routines that need no recognition context: box and interval
// containment, aligned directions, tangent neighbours, and the keep test of a blind pocket that
// merely repeats a boss owning the same faces.
#pragma once

#include "MIL/para/MDL/QVEdge.h"
#include "containers/AQVList.h"
#include "geometry/QVBox.h"
#include "geometry/QVInterval.h"
#include "geometry/QVVector.h"

class QVMcPocketFeature;

int IsPocketKept(QVMcPocketFeature* pocket);
int HasExtraPocketFaces(QVMcPocketFeature* pocket);
int CheckCoveringPocket(QVMcPocketFeature* pocket, QVMcPocketFeature* other, int& result);
int IsBoxInsideBox(const QVBox* outer, const QVBox* inner);
int IsIntervalInsideInterval(const QVInterval* outer, const QVInterval* inner);
int AreDirectionsAligned(const QVVector& a, const QVVector& b);
QVEdge GetTangentNeighbourEdge(const QVEdge& edge);
int HasTangentPartnerJunction(const AQVList<int>& coedges);
