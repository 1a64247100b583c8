// Helpers of the round-hole set-ups over the loops of closed faces.
#pragma once

#include "containers/AQVLinList.h"

class AQV_LOOP;

// 1 when every coedge of the loop has the first coedge's neighbour face (and it has one).
int all_coedges_share_partner(AQV_LOOP* loop);
// Adds the faces across the loop to caps, requiring each coedge's convexity to be the one before
// (expected 2: whatever the first is); tolerant (or the overhang switch) lets mismatching faces go
// to extra instead. 0 when the loop breaks or a convexity mismatches.
int collect_loop_partners(AQV_LOOP* loop, AQV_Lin_List& caps, int expected, AQV_Lin_List* extra, int tolerant);
