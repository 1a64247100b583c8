// Tools that put the holes of a chain in order along its axis, turn the holes to the chain's
// direction, set the chain's end points and derive the chain type from the end types of its first
// and last hole; and three questions about pairs of holes (related, sharing a co-edge, free faces
// beside a hole). None keeps state.
//
// End types of a hole end: 1 blind, 2 through, 3 partial blind. Chain types: 0 unclassified,
// 1 blind, 2 double blind, 3 through, 4 through and partial blind, 5 partial blind and blind,
// 6 double partial blind.
//
// The comparisons answer 1 when their first hole goes first and -1 otherwise; sorted with the
// list's sort, a ends ahead of b exactly when the comparison answers 1 for (a, b).
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVVector.h"

// Along the chain direction by midpoints; a hole that contains a shorter one comes before it.
int CompareHolesAlongAxis(QVHoleFeature* a, QVHoleFeature* b);
// The same for chains that hold mixed holes, whose reference points come from their shared
// co-edges and face sides.
int CompareMixedHolesAlongAxis(QVHoleFeature* a, QVHoleFeature* b);

// 1 when both end centres of hole lie strictly between the end centres of other.
int IsHoleWithin(QVHoleFeature* hole, QVHoleFeature* other);
// 1 when hole lies within some other hole of the list.
int IsHoleWithinAny(QVHoleFeature* hole, AQVList<QVHoleFeature*>& holes);
// 1 when some hole of the list lies within another hole of the list.
int AnyHoleWithinAnother(AQVList<QVHoleFeature*>& holes);
// The axis directions of the hole's and the other hole's parameter records; false, with both
// outputs left as they were, when either hole or either record is missing.
bool GetAxisDirections(QVHoleFeature* hole, QVHoleFeature* other, QVVector& own, QVVector& others);

// Start and end type of the chain as read along its direction; 0 when an argument or a
// parameter record is missing.
int GetChainEndTypes(QVHoleChain* chain, QVHoleFeature* first, QVHoleFeature* last, int& startType, int& endType);
// The chain type of two equal end types: 3 for through, 2 for blind, 6 for any other value.
int EqualEndsChainType(int endType, int& code);
// The chain type of two different end types; a pair outside the table leaves code unchanged.
int MixedEndsChainType(int startType, int endType, int& code);
// Sets the chain type of the chain of the list's first hole from the first and last hole.
int ClassifyChainEnds(AQVList<QVHoleFeature*>& holes);
// Sorts the list along the axis, makes it the chain's holes and classifies the chain.
int SortAndClassifyChainHoles(AQVList<QVHoleFeature*>& holes, QVHoleChain* chain);
// Flips every hole whose axis is not the direction of the first hole's chain.
int AlignHolesWithChain(AQVList<QVHoleFeature*>& holes);
// origin = end 2 centre of the first hole, axis position = end 1 centre of the last hole.
int SetChainEndPoints(QVHoleChain* chain);
// Negates the direction and reverses the hole order; holes and end points stay as they are.
int ReverseChainOrder(QVHoleChain* chain);
// Re-aims a chain after it was cut: new direction, holes sorted, oriented by end types, holes
// turned to it and end points set.
void ReorientChain(QVHoleChain* chain, const QVVector& direction);
// Sets the chain type from the end types and reverses the chain so that it starts at its through
// end, or at its partial blind end rather than a blind one.
void OrientChainByEndTypes(AQVList<QVHoleFeature*>& holes);

// Reverses the hole end for end: axis negated and every end-1 member exchanged with its end-2
// counterpart. 0 when the hole has no parameter record.
int FlipHole(QVHoleFeature* hole);

// 1 when b is an ends-on, ended-on or coaxial partner of a.
int AreHolesRelated(QVHoleFeature* a, QVHoleFeature* b);
// The first co-edge that a face of a (its own faces and the free faces beside them) shares with a
// face of b; 1 and the co-edge tag, else 0.
int FindSharedCoEdge(QVHoleFeature* a, QVHoleFeature* b, int& coedge);
// Appends each candidate face that borders a face of the list and is no own face of a hole
// listed for it in the face index (every bordering candidate while no index is attached).
void CollectFreeAdjacentFaces(QVHoleFeature* hole, AQVList<int>& faces, AQVList<int>& candidates,
                              AQVList<int>& out);
