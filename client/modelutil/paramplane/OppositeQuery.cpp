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
    if (!options.GetThirdFlag() && FindTrivialOppositeCoEdges(query, &keepNeighbours, answer)) return;
    QVFace face = query.GetFace();
    LoopUVMap polylines;
    LoopClassMap classes;
    if (cache.IsEmpty()) {
        const char includeInner = options.GetFirstFlag() ? 0 : 1;
        const QVLoop own = options.GetThirdFlag() ? query.GetLoop() : QVLoop();
        polylines = BuildLoopUVMaps(GetLoopsToAnalyse(face, own, &includeInner), classes);
        cache.Store(face, polylines, classes);
    } else {
        cache.Load(face, polylines, classes);
    }
    const double tolerance = GetUVSimplificationTolerance(query, polylines);
    const LoopUVMap simplified = SimplifyLoopUVMap(polylines, tolerance);
    QVTagList found, adjacent;
    FindOppositeCoEdgesInUV(simplified, classes, polylines, query, found, adjacent);
    FindOppositeCoEdgesOnOtherWrappingLoops(simplified, classes, polylines, query, found);
    for (int i = 0; i < found.num_entry(); ++i) AddUniqueTag(answer, found[i]);
    if (options.GetSecondFlag()) RemoveTagsUnlessEmptied(answer, adjacent);
}
