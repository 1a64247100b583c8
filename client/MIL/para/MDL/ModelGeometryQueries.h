// Queries of the model geometry utilities that the QV handles and the edge attributes use.
#pragma once

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILResult.h"
#include "geometry/QVVector.h"

// For a planar face (also a free-form face fitted as a plane) its plane normal, reversed when the
// face runs against its surface; status 0 and the zero vector for any other face; the status of a
// failing query otherwise.
MILResult<QVUnitVector> GetPlanarFaceNormal(const MILFace& face);
// The number of holes of the face (its inner loops); the status of a failing query.
MILResult<int> CountFaceInnerLoops(const MILFace& face);

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVEntity.h"

// The edge as a generic entity handle; the null entity when its tag is no live entity.
QVEntity GetEdgeEntity(const QVEdge& edge);
