/*
 * Rejects a pair of edges on differing curve kinds or boxes that do not meet, so the full curve
 * comparison decides only the pairs left.
 */
#include "modelutil/CurveEdgeGeometry.h"

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"

int EdgesHaveSameGeometry(const QVEdge& edge, const QVEdge& other) {
    const QVCurve a = GetCurveOfEdge(edge);
    const QVCurve b = GetCurveOfEdge(other);
    if (GetCurveKind(a) != GetCurveKind(b)) return 0;
    QVBox boxA = GetEdgeBox(edge);
    if (!(boxA && GetEdgeBox(other))) return 0;
    return CurvesHaveSameGeometry(a, b);
}
