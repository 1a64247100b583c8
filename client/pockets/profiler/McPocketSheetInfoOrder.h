// The kind and the order of the information records of the second-generation recognizer, one per
// flat visible face: a face at a level is a level sheet (kind 1), a face that nothing covers (level
// 0) a wall sheet (kind 2).
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVVector.h"

class McPocketSheetFeatureInfo;
class QVVisibilityRecord;

// 2 for a level within QV_RESABS of 0, 1 for any other level; 0 (no sheet) for a level that is
// not a number, which no face can be placed at.
int GetSheetInfoKind(double level);

// The order of the records for the list sort (b goes ahead of the pivot a when the answer is -1;
// never 0): wall records first, then records of sunk faces, then levels within QV_RESABS of 0,
// then decreasing level (deepest first), records without a level that is a number and missing
// records last. It is a strict weak order: records equal under it answer 1 both ways.
int CompareSheetInfos(McPocketSheetFeatureInfo* a, McPocketSheetFeatureInfo* b);

// Appends a new record (owned by the list) for every flat visible face of the projection that has
// a kind, in the projection's order: its face, the direction, its kind and whether it is sunk
// (a nearer neighbour across one of its edges). Returns the number appended.
int CollectSheetInfos(const QVVisibilityRecord* record, const QVUnitVector& direction,
                      AQVList<McPocketSheetFeatureInfo*>& infos);
