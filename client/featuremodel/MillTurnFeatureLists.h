// The mill-turn process's lists of features: the clean-up of its milling results (pockets, slots
// and bosses without both profile sheets are withdrawn and deleted) and the division of a mill-turn
// feature list into set-up groups by where the turned features lie, with the hole chains on the
// turning axis given to the group whose faces they reach.
//
// Turn feature locations fall into three classes for the groups: the first {1 outer diameter, 5,
// 6}, the second {2 inner diameter, 3, 7 left} and the third {4, 8 right}. The functions copy no
// feature; they move pointers between lists, and only the clean-up deletes.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"

class CMfgFeature;

// 1, 2 or 3 for a location of the first, second or third class; 0 for any other code.
int MillTurnLocationClass(int location);

// Withdraws from the list every pocket, slot and boss whose top or bottom profile sheet is missing
// or holds no face, and every island of a listed one that lacks a top or bottom sheet tag; the
// islands of a withdrawn feature that keep both sheets join the list at its end (and are tested
// in turn). The withdrawn features are detached from their relatives and deleted; a chain
// successor that the list holds on its own is cut off its withdrawn predecessor first, so that it
// lives on and nothing is deleted twice. The number withdrawn.
int RemoveProfilelessMillingFeatures(CMfgPtrList& features);

// Divides the list into the three set-up groups and the rest (the input list is not changed; the
// groups receive pointers): each turned feature with the features related to it as its children
// goes to the group of its location's class (features already placed stay where they went first),
// the turned features of the first class placed first; then the hole chains on the turning axis
// are moved by AssignCoaxialHoles.
void SplitMillTurnFeatures(const CMfgPtrList& features, CMfgPtrList& first, CMfgPtrList& second, CMfgPtrList& third,
                           CMfgPtrList& rest);
// The hole chains (category 0) of the first group (only when the second or third holds a feature)
// and of the rest whose axis lies on the turning axis move to the second or third group with their
// children: one of the rest by the location of the turned feature that follows one of its holes
// (GetHoleChainTurnSide), one of the first group by the faces its first hole reaches
// (FindHoleChainSide). A null axis moves nothing.
void AssignCoaxialHoles(const double axis[3], const double position[3], CMfgPtrList& first, CMfgPtrList& second,
                        CMfgPtrList& third, CMfgPtrList& rest);
// Appends the faces of every non-null feature of the list, each tag once.
void CollectFeatureFaces(const CMfgPtrList& features, AQVList<int>& faces);
// The side of the hole chain between the faces of the second group (side 1) and of the third (side
// 0): from the end-2 faces of the chain's first hole the search spreads over adjacent faces, and
// the first face met, in the order of the growing neighbour list, that belongs to a group decides.
// With one list empty the other side is answered at once; a search that meets neither answers side
// 1. 0 (side untouched but for the start value 1) when both lists are empty or the chain has no
// hole or no end-2 face. Every face is visited once, so the search ends on any body.
int FindHoleChainSide(CMfgFeature* holeChain, AQVList<int> secondFaces, AQVList<int> thirdFaces, int& side);
// The first hole of the chain whose next feature is a turned feature decides: side 1 when that
// feature's location is of the second class, else 0; result 1. 0 when none is.
int GetHoleChainTurnSide(CMfgFeature* holeChain, int& side);
