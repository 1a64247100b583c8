/*
 * Runs one opposite-coedge query from the quick answers through drawing and simplification to the
 * two search passes. The unsimplified drawing goes into the cache and is also handed to both
 * passes, which measure lengths in space on it. The first pass fills the found list and the second
 * corrects it, so their order matters.
 */
#include "modelutil/paramplane/OppositeQuery.h"

#include "MIL/para/MDL/QVHandleUtil.h"
#include "modelutil/paramplane/OppositeAcrossPeriods.h"
#include "modelutil/paramplane/OppositeFewLoops.h"
#include "modelutil/paramplane/OppositeSearch.h"
#include "modelutil/paramplane/UVPolylineMeasures.h"

void QueryOppositeCoEdges(const QVCoEdge& query, QVTagList& answer, const OppositeCoEdgeOptions& options,
                          FaceLoopUVCache& cache) {
    answer.clear();
    if (query.IsNull()) return;
    const char keepNeighbours = options.GetSecondFlag() ? 0 : 1;
    // The third switch skips the quick answers, since they look at all loops of the face.
    if (!options.GetThirdFlag() && FindTrivialOppositeCoEdges(query, &keepNeighbours, answer)) return;
    const QVFace face = query.GetFace();
    QVFace cachedFace;
    LoopUVMap polylines;
    LoopClassMap classes;
    if (!cache.IsEmpty()) cache.Load(cachedFace, polylines, classes);
    // A drawing kept for another face would answer with that face's co-edges: it is redrawn.
    if (cache.IsEmpty() || cachedFace.GetTag() != face.GetTag()) {
        polylines.clear();
        classes.clear();
        // The first and third switches take effect when the drawing is built; a cached drawing is
        // used with the loops it holds.
        const char includeInner = options.GetFirstFlag() ? 0 : 1;
        const QVLoop own = options.GetThirdFlag() ? query.GetLoop() : QVLoop();
        polylines = BuildLoopUVMaps(GetLoopsToAnalyse(face, own, &includeInner), classes);
        cache.Store(face, polylines, classes);
    }
    // The tolerance depends on the query, which is why simplification is done for each query and
    // its result is not cached.
    const double tolerance = GetUVSimplificationTolerance(query, polylines);
    const LoopUVMap simplified = SimplifyLoopUVMap(polylines, tolerance);
    QVTagList found, adjacent;
    FindOppositeCoEdgesInUV(simplified, classes, polylines, query, found, adjacent);
    FindOppositeCoEdgesOnOtherWrappingLoops(simplified, classes, polylines, query, found);
    for (int i = 0; i < found.num_entry(); ++i) AddUniqueTag(answer, found[i]);
    // If the neighbours are the whole answer, they stay in it.
    if (options.GetSecondFlag()) RemoveTagsUnlessEmptied(answer, adjacent);
}
