// The unit normal of a coedge's face at the coedge's start or end point, both taken in the
// coedge's own direction. A coedge that is no kernel entity, or any failed kernel query, gives the
// zero vector.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVVector.h"

QVUnitVector GetCoEdgeStartFaceNormal(const QVCoEdge& coedge);
QVUnitVector GetCoEdgeEndFaceNormal(const QVCoEdge& coedge);
