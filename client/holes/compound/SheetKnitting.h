// Stages of generic feature-solid creation over the sheets made from a feature's face sets: the
// sheet edge graph (every open sheet edge linked to its coincident edge on a neighbouring sheet),
// the removal of redundant faces from a sheet, and the knitting of the sheets into one body.
// A failed removal or knit leaves the bodies as they were before it.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"

class SheetRecord;

// CreateSheetEdgeNodes for every sheet, then LinkSheetEdgeNodes for each in list order; 1 when
// every sheet's edges were linked (also for an empty list), 0 at the first sheet that fails.
int InitSheetEdgeGraph(AQV_Lin_List* sheets);
// Appends one edge record per edge of the sheet body; a sheet of one face gets every record's
// state 0. The sheets sharing an edge are those its maker entered in the edge-to-sheet index.
void CreateSheetEdgeNodes(SheetRecord* sheet);
// 1 when every edge record has a partner: the coincident edge's record on a sheet sharing the edge,
// or itself for a loop of one edge on a closed curve.
int LinkSheetEdgeNodes(SheetRecord* sheet);
// A marked sheet gets its vertices merged; otherwise the faces at its open edges of state 1 are
// deleted from it and its orphans removed. A failed deletion is reported through the kernel
// layer's message hook and the sheet stays as it was.
void RemoveRedundantSheetFaces(SheetRecord* sheet);
// Knits, starting from the list's last sheet, every sheet reachable through neighbour lists into
// one body and returns it; 0 when the list is empty, a knit fails or the result has an open edge,
// the bodies then being as they were before the knitting.
int KnitSheets(AQV_Lin_List* sheets);
// 1 when the sheet's neighbour list holds a sheet of the list.
int IsAdjacentToAnySheet(SheetRecord* sheet, AQV_Lin_List* sheets);
// A new list of the edge tags of the boundary loops of the faces, each once.
AQVList<int>* GetFaceListBoundaryEdges(const AQVList<int>* faces);
