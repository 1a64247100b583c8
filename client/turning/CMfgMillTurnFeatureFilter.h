// The milling features a turn region of type 3 ("Turn and C Axis Mill Type") or 4 ("Turn and C
// Axis/Y Axis Mill Type") keeps: a feature stays when the region type's axes can reach it (the
// tests of TurnRegionFeatureFilter). Pockets, slots and bosses (types 4, 6 and 8) come in chains of
// interpretations linked by their next-feature pointers: the first reachable member takes the
// chain's place, and the members that are not reachable are deleted with their relations; a chain
// none of whose members is reachable is deleted whole.
//
// A plain object made on the process's stack for one region; its lists hold pointers only.
#pragma once

#include "containers/CMfgPtrList.h"

class CMfgFeature;

class CMfgMillTurnFeatureFilter {
public:
    CMfgMillTurnFeatureFilter() = default;
    // Releases both lists; deletes no feature.
    ~CMfgMillTurnFeatureFilter();

    void SetMode(int value) { mode = value; }
    int GetMode() const { return mode; }
    CMfgMillTurnFeatureFilter& SetRelinkChains(int value) {
        relinkChains = value;
        return *this;
    }

    // The whole filtering of the list with the region type: the features kept are appended to
    // `out` (the caller empties its list and takes `out`); the others are deleted. Always 1.
    int Filter(CMfgPtrList& features, int regionType, CMfgPtrList& out);
    // Puts the first reachable member of every chain in the chain's place and notes the chains
    // and members to be deleted; ends with RelinkChains when relinking is on.
    void SplitChains(CMfgPtrList& features);
    // Deletes the noted chains and members and links the chains again; the list's count.
    int RelinkChains(CMfgPtrList& features);
    // Removes the feature's relations, deletes it and nulls the pointer.
    static void DiscardFeature(CMfgFeature** feature);

    int IsFeatureAccessible(CMfgFeature* const* feature) const;
    // Moves the pointer along the chain to the first reachable member: 1, or 0 with it null.
    int FirstAccessibleInChain(CMfgFeature** feature) const;

private:
    int mode = 5;
    int relinkChains = 1;
    CMfgPtrList rejectedChains;
    CMfgPtrList failedMembers;
};
