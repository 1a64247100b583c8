// The edges of a region boundary that a profile sheet can be bounded by.
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVEdge.h"
#include "pockets/profiler/ProfilerSupport.h"
#include "profiles/QVFin.h"

namespace mcprofiler {

int GetBoundingEdgeTags(const AQVList<QVFin*>& fins, AQVList<int>& edges) {
    AQVList<int> all;
    GetFinEdgeTags(fins, all);
    for (int i = 0; i < all.GetCount(); ++i) {
        // A sheet is bounded by copies of the edges' curves; an edge without a curve of its own (a
        // tolerant edge, whose geometry lies in its fins) gives none, and the loop no sheet.
        if (!MDLIsEntity(all[i]) || QVEdge(all[i]).GetCurve().IsNull())
            return edges.GetCount();
    }
    edges.AddAll(all);
    return edges.GetCount();
}

} // namespace mcprofiler
