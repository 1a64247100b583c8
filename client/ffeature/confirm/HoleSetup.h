// The region walk of the generic blind hole.
#pragma once

#include "containers/AQVLinList.h"

class AQV_FACE;
class AQV_LOOP;

// Grows the faces behind an inner loop of the face ring by ring, stopping at faces that hold the
// region in an inner loop; the last ring becomes the ends. 0 when the walk comes back to the face
// or a holding face meets the region across an edge of the wrong convexity.
int grow_loop_region(AQV_FACE* face, AQV_LOOP* loop, AQV_Lin_List& region, AQV_Lin_List& ends, int volumeType);
