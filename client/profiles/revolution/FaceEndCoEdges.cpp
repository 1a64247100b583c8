/*
 * Finds the co-edges at the two ends of a face's region along an axis and moves the caller's axis
 * point to an end of that region. A face of type 0 is widened to its coplanar neighbours, and the
 * whole boundary is handed back with the axis point left alone. Other faces are widened to their
 * chain of revolved faces. There each boundary co-edge is reduced to one point on the axis, and
 * the distances between these points decide which co-edges are returned.
 */
#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "containers/AQVList.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"
#include "profiles/revolution/RevolutionGeometry.h"
#include "profiles/revolution/RevolvedFaceSets.h"

namespace {

// Distances along the axis are compared with a fixed tolerance that does not follow the units.
constexpr double kEndDistanceTol = 1e-8;

// Averages the projections of the start, end and middle onto the axis. For a circle about the axis
// all three fall on its centre; for projections at levels 0, 2 and 1 the result is level 1.
QVPosition EndAxisPointOf(int coedge, const QVPosition& axisPoint, const QVVector& axisDirection) {
    const MILCoEdge fin(coedge);
    QVPosition start, end;
    fin.GetStartEndParamsPos(nullptr, nullptr, &start, &end);
    const QVPosition middle = fin.GetMidPos().GetValue();
    const QVPosition a = start.project(axisPoint, axisDirection);
    const QVPosition b = end.project(axisPoint, axisDirection);
    const QVPosition c = middle.project(axisPoint, axisDirection);
    return QVPosition((a.x() + b.x() + c.x()) / 3.0, (a.y() + b.y() + c.y()) / 3.0, (a.z() + b.z() + c.z()) / 3.0);
}

}  // namespace

// The co-edges are added to what the list already holds, and axisPoint is both input and output. A
// face with no outer loop or more than two is refused before either is touched.
bool GetFaceEndCoEdges(const QVFace& face, AqvLinkList<int>& coedges, QVPosition& axisPoint,
                       const QVVector& axisDirection) {
    QVTagList outerLoops;
    GetFaceOuterInnerLoops(face, &outerLoops, nullptr);
    if (outerLoops.num_entry() == 0 || outerLoops.num_entry() > 2) return false;

    const int type = GetResolvedSurfaceType(face.GetTag());
    AQVList<int> faces;
    if (type == 0) {
        CollectCoplanarFacesAcrossOuterLoop(face.GetTag(), faces);
        faces.AddUnique(face.GetTag());
        AQVList<int> work;
        for (const std::vector<int>& loop : GetRegionBoundaryLoops(faces)) {
            for (int tag : loop) work.AddUnique(tag);
        }
        for (int i = 0; i < work.GetCount(); ++i) coedges.push(work[i]);
        return true;
    }

    CollectRevolvedFaceChain(face.GetTag(), faces);
    faces.AddUnique(face.GetTag());
    std::vector<int> tags;
    std::vector<QVPosition> points;
    for (const std::vector<int>& loop : GetRegionBoundaryLoops(faces)) {
        for (int tag : loop) {
            if (!tag) continue;
            tags.push_back(tag);
            points.push_back(EndAxisPointOf(tag, axisPoint, axisDirection));
        }
    }
    // Also a region without boundary: there is no end to measure from.
    const int n = static_cast<int>(tags.size());
    if (n == 0) return false;

    // The farthest end from the given point; a later point within the tolerance of the best wins.
    int pick = 0;
    double best = 0.0;
    for (int i = n == 1 ? 0 : 1; i < n; ++i) {
        const double d = points[i].distance(axisPoint);
        if (d > best - kEndDistanceTol) {
            pick = i;
            best = d;
        }
    }
    // The projections above already used the entry value and the pair search below reads only
    // points, so the caller's point can be moved here.
    axisPoint = points[pick];

    // The two co-edges farthest apart along the axis; the first pair in scan order wins a tie.
    int a = -1, b = -1;
    double span = 0.0;
    for (int j = 0; j < n; ++j) {
        for (int k = j + 1; k < n; ++k) {
            const double d = points[j].distance(points[k]);
            // A new pair must beat the span by more than the tolerance: levels 0, 5, 5 keep the
            // pair 0 and 1. When all levels coincide, a stays negative.
            if (d > span + kEndDistanceTol) {
                span = d;
                a = j;
                b = k;
            }
        }
    }
    // One co-edge, or two at the same level, count as a single end, represented by the first.
    if (n == 1 || (n == 2 && a < 0)) a = b = 0;

    if (type == 2 && axisDirection == QVNullUnitVector) {
        for (int i = 0; i < n; ++i) coedges.PushUnique(tags[i]);
    }
    if (a >= 0) {
        const QVPosition pa = points[a];
        const QVPosition pb = points[b];
        coedges.PushUnique(tags[a]);
        coedges.PushUnique(tags[b]);
        // An end may be split into several arcs, so co-edges level with either chosen one join it.
        // Levels 0, 0, 5, 5 choose indices 0 and 2, and this loop adds 1 and 3.
        for (int i = 0; i < n; ++i) {
            if (points[i].distance(pa) < QV_RESABS || points[i].distance(pb) < QV_RESABS) coedges.PushUnique(tags[i]);
        }
    }
    return true;
}
