// The sheet steps of the second-generation pocket profiler: level indices of the sheets (0 for the
// deepest group, growing toward the viewpoint), one util sheet per sheet over its own and blend
// neighbour faces, the sheet of each util sheet and the merge of a sibling sheet into another.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"

class McPocketSheetFeature;
class QVUtilSheetFeature;

// The level index of every sheet: the sheets sorted with CompareSheetFeatures and counted from 0,
// the count growing wherever a sheet's level differs from the previous one's by more than
// QV_RESABS. The list is sorted in place (pass a copy).
AQVOrderedMap<McPocketSheetFeature*, int> AssignLevelIndices(AQVList<McPocketSheetFeature*>& sheets);
// A new util sheet for every sheet (the sheet owns it, replacing any it held): its level index and
// the model faces of its faces followed by those of its blend neighbours. Appended to out in order.
void MakeUtilSheets(const AQVList<McPocketSheetFeature*>& sheets, AQVList<QVUtilSheetFeature*>& out);
// The sheet of each util sheet, for every sheet that has one.
AQVOrderedMap<QVUtilSheetFeature*, McPocketSheetFeature*>
MapUtilSheets(const AQVList<McPocketSheetFeature*>& sheets);
// Unless either is an island sheet (kind 4), the source's faces and outer faces are appended to
// the target's (repeats stay).
void MergeSheetFaces(McPocketSheetFeature* target, McPocketSheetFeature* source);
