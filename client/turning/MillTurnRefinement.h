// Refinements of the features a mill-turn region produced: milled and hole features that merely
// repeat turned geometry on the axis are dropped, and turned features are grouped into turn
// blocks per location. (The corner-island re-recognition is a step of the mill-turn process.)
#pragma once

#include "containers/CMfgPtrList.h"

class CMfgFeature;
class CMfgTurnFeatureMapper;

// An axial range [low, high]; empty while low > high.
struct TurnedAxialRange {
    double low = 100000.0;
    double high = -100000.0;
};

// The axial ranges of the turned features' profile segments, the axial coordinate of a point p
// being (p - o) . d: `inner` for locations 7 and 2, `right` for 8, `outer` for every other.
void ComputeTurnedRanges(CMfgPtrList& turned, const double axis[3], const double origin[3], TurnedAxialRange& outer,
                         TurnedAxialRange& inner, TurnedAxialRange& right);

// Appends to `kept`, in order, the milled features that do not repeat turned geometry; the others
// (coaxial hole grooves; coaxial round pockets, slots and bosses inside a turned range, with their
// islands; coaxial hole chains inside the inner or right range; hole features without member
// holes) are unlinked and deleted. `milled` is emptied.
void DropTurnedDuplicates(CMfgPtrList& turned, CMfgPtrList& milled, const double axis[3], const double origin[3],
                          CMfgPtrList& kept);

// Sorts the features into the location lists: 1 (with 5 and 6), 2, 3, 4, 7, 8 by index, the
// left and right face features (types 30, 31) and the features that are not turned. A turned
// feature with a location outside 1 to 8 goes to no list and is returned in `unplaced`.
void SortTurnFeaturesByLocation(CMfgPtrList& features, CMfgPtrList byLocation[9], CMfgPtrList& faces,
                                CMfgPtrList& others, CMfgPtrList& unplaced);

// A new turn block of the location with the features as members; with a mapper, also copies of
// its profile segments of that location and its axis.
CMfgFeature* MakeTurnBlock(int location, CMfgPtrList& members, CMfgTurnFeatureMapper* mapper);

// Groups the turned features of the list into turn blocks per location: one block for each
// non-empty location list in the order 1 (with 5 and 6), 2, 7, 8, 3, 4, then the left and right
// face features (types 30, 31), then the features that are not turned. A turned feature whose
// location lies outside 1 to 8 is left out of the list and deleted.
void GroupTurnFeaturesInBlocks(CMfgPtrList& features, CMfgTurnFeatureMapper* mapper = nullptr);
