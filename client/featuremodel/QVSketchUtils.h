// Merging of sketch entities that continue one another into single entities, and small entity
// queries.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

class QVSketch;
class QVSketchEntity;

class QVSketchUtils {
public:
    QVSketchUtils() = default;
    virtual ~QVSketchUtils() = default;

    // Mode 1: the target gains the merged entities of the source (each with its own curve copy);
    // any other mode: the target becomes a deep copy of the source.
    void MergeSketch(const QVSketch& source, QVSketch& target, int mode);
    // 1 for a circle entity whose start equals its end.
    int IsFullCircle(const QVSketchEntity* entity);
    // 1 with the centre written for a circle entity, else 0.
    int GetCircleCentre(const QVSketchEntity* entity, QVPosition& centre);
};

// Auxiliary operations of the merge, on lists of entity pointers.
int AreSketchEntitiesAdjacent(const QVSketchEntity* a, const QVSketchEntity* b);
int AreSketchLinesCollinear(const QVSketchEntity* a, const QVSketchEntity* b);
int IsSketchEntityStartFree(const QVSketchEntity* e, const AQVList<QVSketchEntity*>& list);
QVSketchEntity* FindChainStart(const AQVList<QVSketchEntity*>& group);
QVSketchEntity* FindNextInChain(const QVSketchEntity* e, const AQVList<QVSketchEntity*>& list);
void OrderSketchChain(const AQVList<QVSketchEntity*>& group, AQVList<QVSketchEntity*>& chain);
// A new entity of the type spanning the chain (owned by the caller); null for a chain of at most
// one entity or an unknown type.
QVSketchEntity* MergeSketchChain(const AQVList<QVSketchEntity*>& chain, int type);
QVSketchEntity* CreateSketchEntity(int type);
int GetMergedArcMidPoint(const AQVList<QVSketchEntity*>& chain, QVPosition& mid);
void SetMergedDefinition(const AQVList<QVSketchEntity*>& chain, QVSketchEntity* merged);
void CopySketchEntitiesInto(const AQVList<QVSketchEntity*>& entities, QVSketch& target);
void DeleteSketchEntities(AQVList<QVSketchEntity*>& list);
void RemoveSketchEntities(AQVList<QVSketchEntity*>& list, const AQVList<QVSketchEntity*>& remove);
