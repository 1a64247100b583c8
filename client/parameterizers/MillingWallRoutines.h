// Face routines of the milling-feature measurements: the co-edges that rise above a planar face,
// the depth they span from a planar floor, the partner co-edges of a face set, and the ordering of
// wall faces into a chain that starts in the sense a reference face's normal gives.
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"

// Adds (each once) the co-edges whose mid position lies above the face's plane: the unit vector
// from a point inside the face to the mid position has a dot product above QV_RESABS with the
// outward normal. 0 for no co-edges, a null or non-planar face; else 1 when the result holds any
// tag (also tags it held before).
int GetCoEdgesAbovePlane(const AQVList<int>& coedges, const QVFace& face, AQVList<int>& result);
// The depth spanned along the floor's inward normal (the floor is the first face) by the co-edges
// above the floor together with the floor's outer loops: the depth cell is raised to the spread
// when that exceeds it by more than QV_RESABS, and the result is 1 then. 0 for empty lists, a floor
// that is not planar, no co-edge above it, or no larger spread (the cell unchanged).
int GetCoEdgeDepthFromFloor(const AQVList<int>& coedges, const AQVList<int>& faces, double& depth);
// The partners of the co-edges of all loops of the faces, each once among themselves, appended to
// the result (which may hold them already).
void GetFacePartnerCoEdges(const AQVList<int>& faces, AQVList<int>& result);
// Two faces in the order in which the co-edge of the first that borders the second runs along the
// reference face's normal: first then second when its mid tangent points along the normal, else
// the other way round. 1 with both in the result; 0 unless exactly two faces are given or when
// they share no co-edge (the result then holds the first alone).
int OrderTwoWallFaces(const AQVList<int>& faces, const QVFace& reference, AQVList<int>& result);
// The faces as one chain of neighbours from the first, whose first step follows a co-edge whose mid
// tangent points along the reference face's normal. 1 when every face was placed; else 0 with the
// chain found so far.
int OrderWallFaceChain(const AQVList<int>& faces, const QVFace& reference, AQVList<int>& result);
