/*
 * Splits the edges round a hole face into its two end rims by measuring heights along the face's
 * axis. Co-edges that hold one height are collected first, then the lowest and highest heights
 * found decide which of them form a rim.
 */
#include "holes/compound/GenericHoleRims.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVTolerance.h"
#include "holes/compound/WhlFaceAttrib.h"
#include "modelutil/TopologyAccessors.h"

int SplitHoleFaceRims(int face, AQVList<int>& rim1, AQVList<int>& rim2) {
    rim1.RemoveAll();
    rim2.RemoveAll();
    int kind = 0;
    if (!face || GetHoleFaceKind(face, kind) != 0) return 0;
    QVPosition point;
    QVUnitVector axis;
    double radius1 = 0.0, radius2 = 0.0;
    if (GetHoleFaceAxis(face, kind, point, axis, radius1, radius2) != 0) return 0;
    const double tol = QV_RESABS;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(face), &coedges);
    // The height along the axis of every co-edge that keeps one (its start, middle and end agree).
    struct Level {
        int coedge;
        double height;
    };
    std::vector<Level> levels;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (c.IsNull()) continue;
        const double s = (GetCoEdgeStartPos(c) - point) % axis;
        const double m = (c.GetMidPos() - point) % axis;
        const double e = (GetCoEdgeEndPos(c) - point) % axis;
        // A seam line running along the axis changes height between its start and end and drops
        // out here.
        if (std::abs(s - m) <= tol && std::abs(e - m) <= tol) levels.push_back({coedges[i], m});
    }
    if (levels.empty()) return 0;
    double low = levels[0].height, high = levels[0].height;
    for (const Level& l : levels) {
        if (l.height < low) low = l.height;
        if (l.height > high) high = l.height;
    }
    // A single height level cannot be told apart as two ends, so it counts as failure.
    if (high - low <= tol) return 0;
    for (const Level& l : levels) {
        // With heights 0, 4 and 10, the co-edges at 0 go to rim 1, those at 10 to rim 2, and the
        // one at 4 to neither.
        if (l.height - low <= tol) rim1.Add(l.coedge);
        else if (high - l.height <= tol) rim2.Add(l.coedge);
    }
    return 1;
}
