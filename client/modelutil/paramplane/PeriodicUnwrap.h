// The loops of a face on a periodic surface moved into the period window of one reference loop
// before their polylines are compared; a loop that straddles the window's border gets two copies
// shifted by neighbouring numbers of periods.
#pragma once

#include "modelutil/paramplane/LoopUVMaps.h"

LoopUVMap UnwrapPeriodicLoops(const LoopUVMap& map, const LoopClassMap& classes);
// The points of the map projected on the line through the origin along e with the smallest and
// the largest signed distance; both stay at the origin for an empty map.
void GetExtremeProjections(const CoEdgeUVMap& map, const QVUnitVector& e, QVPosition& lowest, QVPosition& highest);
