// The opposite-coedge query in the parameter plane: the quick answers for faces with few loops,
// else the face's loop drawing (built once per face and kept in the caller's cache), simplified,
// searched, and searched again across the periods of the surface.
#pragma once

#include "modelutil/paramplane/LoopUVMaps.h"

// The answer list is emptied first. The cache holds one face's drawing: it is filled when empty or
// when it holds another face, and used as it stands otherwise, so a caller keeps one cache per face.
void QueryOppositeCoEdges(const QVCoEdge& query, QVTagList& answer, const OppositeCoEdgeOptions& options,
                          FaceLoopUVCache& cache);
