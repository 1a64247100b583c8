// The curve-and-region query of the curve utilities, which needs the region's boundaries.
#include "featuremodel/QVCurveUtil.h"

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/KernelIntersections.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

// Finds where a curve through a position on a region's boundary meets an edge opposite. In each
// boundary it looks for the coedge through the position, asks for the coedges opposite that one
// and intersects their edge curves with the given curve. The first intersection that succeeds
// decides the answer; no later edge or boundary is tried.
int QVCurveUtil::FindOppositeCrossing(const QVCurve& curve, const QVPosition& position, QVRegion* region,
                                      QVPosition& start, QVPosition& crossing) {
    if (!region || curve.IsNull()) return 0;
    const QVGeomUtil xn;
    const GeomUtil util;
    AQVList<QVBoundary*>& boundaries = region->GetBoundaryList();
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        AQVList<int> coedges;
        GetFinCoEdgeTags(*boundaries[b], coedges);
        QVTagList tags;
        for (int i = 0; i < coedges.GetCount(); ++i) tags.push(coedges[i]);
        QVCoEdge through;
        if (!FindCoEdgeThroughPoint(&tags, position, through)) continue;
        QVTagList opposite;
        util.FindOppositeCoEdges(through, &opposite, 1, 0, 0);
        for (int i = 0; i < opposite.num_entry(); ++i) {
            const QVCurve edgeCurve = GetCurveOfEdge(QVCoEdge(opposite[i]).GetEdge());
            if (edgeCurve.IsNull()) continue;
            int count = 0;
            QVPosition* points = nullptr;
            if (!xn.CurveCurveXn(edgeCurve, curve, count, points)) continue;
            start = position;
            // Exactly one point counts as a crossing. With none or several the result is 0 and
            // crossing is not written, though start has already been set.
            const int one = count == 1 ? 1 : 0;
            if (one) crossing = points[0];
            delete[] points;
            return one;
        }
    }
    return 0;
}
