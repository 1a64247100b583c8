// The process-wide marks of pocket features by pocket number: the pocket recognizers mark the
// pockets they built from two others, the pocket profiler and mapper read the marks back. The map
// lives from library load to unload and is emptied only by aqv_clear_global_id_map, which every
// module mapper's teardown calls, so that no mark of one run is read in the next.
#pragma once

// Sets the mark of a pocket number (a later mark replaces an earlier one).
void aqv_set_pocket_id_mark(int id, int mark);
// The mark of a pocket number; 0 for a number without mark.
int aqv_get_pocket_id_mark(int id);
// The number of marked pockets.
int aqv_count_pocket_id_marks();
// Erases every mark.
void aqv_clear_global_id_map();
