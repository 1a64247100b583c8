// The tests by which a mill-turn run keeps the milled features of a turned region of type 3
// ("Turn and C Axis Mill Type") or 4 ("Turn and C Axis/Y Axis Mill Type"). They read the
// feature's mill-turn machining information: the first code is its axis relation, the second
// its parent kind and the flag its boss-on-axis mark.
#pragma once

class CMfgFeature;

class TurnRegionFeatureFilter {
public:
    // 0 for a null feature or one without mill-turn information (the outs are then untouched).
    static int ReadMillTurnCodes(CMfgFeature* const* feature, int* first, int* second, int* flag);
    // The flag set; or first code 2 with second code 1; or first code 3 for a hole (category 0).
    static int IsKeptForKind3(CMfgFeature* const* feature);
    // 1 unless the first code is 5 (a feature without information reads 0).
    static int IsKeptForKind4Extra(CMfgFeature* const* feature);
    // 0 for a null feature and for type 1; the kind 3 test for 3; either test for 4; else 1.
    static int IsFeatureKeptForRegion(CMfgFeature* const* feature, const int* kind);
    // Walks the interpretation chain from *feature: 1 with *feature at the first member kept,
    // 0 with *feature null when none is.
    static int IsChainKeptForRegion(CMfgFeature** feature, const int* kind);
};
