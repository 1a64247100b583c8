// The grouping tests of a cluster's pockets under one boundary and the rebuilding of a merged
// pocket's sheet: its placement on the pocket's origin level, its refinement against the floors and
// the map from its edges to the pocket's walls. Free functions without state.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVVector.h"
#include "pockets/model/McPocketFaceLists.h"

class QVMcPocketFeature;

// The pocket's first, third and second face lists appended to out, each face once.
void AppendFaceLists1And3And2(QVMcPocketFeature* pocket, AQVList<int>& out);
// Moves the body along the pocket's axis so that its first face comes to the origin's level.
void MovePocketSheetToOrigin(QVMcPocketFeature* pocket, QVBody& body);
// Each listed body swept 2.1 along the direction (a copy; the listed body stays) and imprinted on
// every face of the target; the swept copies are deleted.
void ImprintSweptSheets(const AQVList<int>& bodies, const QVUnitVector& direction, QVBody& target);
// The faces of the body with the box of a floor face (within 1e-4; at most as many as there are
// floors), then those whose edges touch two or more different floor faces, each once.
void FindFloorMatchingFaces(const QVBody& body, const AQVList<int>& floors, AQVList<int>& out);
// The edges of the first inner loop of the first face spanning the body's box (within 1e-8).
void GetSpanningFaceInnerEdges(const QVBody& body, QVTagList& out);
// For every edge of the pocket's sheet, the first wall face holding the edge's middle (within
// 1e-6) under the edge's tag; edges on no wall get no entry, entries already there stay.
void MapSheetEdgesToWallFaces(QVMcPocketFeature* pocket, AQVOrderedMap<int, int>& map);
