// Copying a milling feature's profile sheet to the opposite end of a new feature, as the reversed
// interpretation of a through feature needs it.
#pragma once

class CMfgMillingFeature;

// Mode 1: the source's top profile sheet is copied and becomes the target's bottom sheet, the
// source's top edge-face and edge-edge maps its bottom maps with their keys moved to the copy's
// edges; mode 0 the same from the source's bottom to the target's top. 0 (nothing changed) for a
// null feature, no source sheet or a failed copy; else 1.
int CopyProfileSheetReversed(CMfgMillingFeature* source, CMfgMillingFeature* target, int mode);
