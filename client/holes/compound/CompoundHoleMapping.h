// Compound-hole matches into machining features: each chain with a match record becomes the
// compound-hole feature its record's name selects ("HOLECTRBORE" 11, "HOLECTRDRILL" 12,
// "HOLECTRSUNK" 13, "SIMPLEHOLE" 14, "TAPERHOLE" 15, any other name a user-defined compound hole
// of that name, 16), with one hole feature per hole of the chain and the dimensions the record's
// named values give. Chain i and match record i belong together.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"

class CMfgCounterBoreHole;
class CMfgCounterDrillHole;
class CMfgCounterSunkHole;
class CMfgFeature;
class CMfgSimpleHole;
class CMfgTaperHole;
class QVCompoundHoleParam;
class QVHoleChain;

typedef AQVOrderedMap<QVHoleChain*, CMfgFeature*> CMfgChainFeatureMap;

// The size of the field a record's name is read into; longer names are cut to one less.
constexpr int kCompoundHoleNameField = 30;

// The feature type a record name selects (11 to 16).
int GetCompoundHoleFeatureType(const char* name);

// Shortens every chain whose record covers fewer segments than it has holes to those segments,
// reversing it first when the record was read against the chain's direction.
void TrimChainsToMatches(AQVList<QVHoleChain*>& chains, AQV_Lin_List* matches);

// Makes the compound features of the first `count` chains: each new feature goes to the made list
// (the mapper's, which owns it) and to the output list, chain -> feature to the map; chains of type
// 2 go once to the left-over list instead. 1.
int MapCompoundHoles(CMfgPtrList& made, AQVList<QVHoleChain*>& chains, int count, AQV_Lin_List* matches,
                     CMfgPtrList& features, CMfgChainFeatureMap& chainToFeature, AQVList<QVHoleChain*>& leftOver);

// The dimensions of the feature from match record i, by the feature's type (11 to 15).
void SetCompoundHoleParameters(CMfgFeature* feature, AQV_Lin_List* matches, int i);
void SetCounterBoreHoleParameters(CMfgCounterBoreHole* feature, QVCompoundHoleParam* head);
void SetCounterDrillHoleParameters(CMfgCounterDrillHole* feature, QVCompoundHoleParam* head);
void SetCounterSunkHoleParameters(CMfgCounterSunkHole* feature, QVCompoundHoleParam* head);
void SetSimpleHoleParameters(CMfgSimpleHole* feature, QVCompoundHoleParam* head);
void SetTaperHoleParameters(CMfgTaperHole* feature, QVCompoundHoleParam* head);
// The real value of the first node with that name; 0 when there is none.
double GetCompoundHoleParam(QVCompoundHoleParam* head, const char* key);
