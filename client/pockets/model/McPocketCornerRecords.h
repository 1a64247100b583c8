// The section records of a closed loop of rim edges over a ring of wall faces: for each pair of
// neighbouring loop edges, the ring face both lie on, bounded by the two edges.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"

// The records ProfileBuilder::FindFacesAtEdgeLoopCorners makes, in its order. That search lists
// the edges of every ring face for every pair of loop edges; here each edge is asked once for the
// faces of its few co-edges, and a pair's face is the first ring face, other than the previous
// pair's, that both edges lie on. When a pair has no such face (or an entry is no edge) the
// builder's further passes, which look at the edges' ends, decide: the builder then makes every
// record itself.
void MakeEdgeLoopCornerRecords(const AQVList<int>& edges, const AQVList<int>& faces, AQV_Lin_List& records);
