// Depth of a pocket along its machining direction: between parallel planar floors and end faces,
// between floors and end faces that face the opening, or as the extent of boundary edges.
#include <cmath>
#include <limits>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Measures how deep a pocket is along a given direction, working on integer tags of faces and
// co-edges. ComputeDepth first compares parallel planes, then extreme points of boundary edges,
// and the first stage to return 1 supplies both the depth and its two points. The stages share the
// depth reference, and several read it as the value to beat, so it needs a known start value
// beforehand. The two points are optional and are written when both pointers are given. The edge
// measures hold their points on the heap in untyped lists, which they release through
// DeletePositionItems.
AQVList<int> PocketDepthListWithout(const AQVList<int>& list, const AQVList<int>& removed) {
    AQVList<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        if (!removed.Find(list[i])) out.Append(list[i]);
    return out;
}

// A failed query counts as not planar, so a face that can't be evaluated is left out of the plane
// measures.
int PocketDepthIsPlanar(int face) {
    const MILResult<int> r = IsPlanarFace(MILFace(face));
    return r.IsOk() && r.GetValue() ? 1 : 0;
}

// Distance between the planes of two planar faces (0 when either is not planar).
double PocketDepthPlaneDistance(QVFaceUtil& util, int a, int b) {
    // The offset between the inner points is projected on the normal of a, so sideways distance
    // drops out: points (0,0,0) and (3,4,-10) with normal (0,0,1) give 10. The result is a true
    // plane distance only for parallel planes, which the callers check first.
    const QVUnitVector na = util.GetFacePlaneNormalCached(a);
    const QVUnitVector nb = util.GetFacePlaneNormalCached(b);
    if (na.len() < 0.5 || nb.len() < 0.5) return 0.0;
    return std::fabs((util.GetFaceInnerPointCached(b) - util.GetFaceInnerPointCached(a)) % na);
}

// Any shared edge counts; the convexity is fetched because the call needs somewhere to put it and
// is then ignored.
int PocketDepthWallTouches(const AQVList<int>& walls, int face) {
    for (int i = 0; i < walls.GetCount(); ++i) {
        int convex = 0;
        if (GetSharedEdgeConvexity(QVFace(walls[i]), QVFace(face), convex)) return 1;
    }
    return 0;
}

// First and second in the order of the direction (first on the opening side).
void PocketDepthOrderPoints(const QVPosition& p1, const QVPosition& p2, const QVUnitVector& direction,
                            QVPosition* first, QVPosition* second) {
    if (!first || !second) return;
    // A negative u means that p2 comes before p1 along the direction. With direction (0,0,-1), p1
    // at z = -10 and p2 at z = 0, u is -1 and p2 becomes first. When u is 0 the given order stays.
    const double u = normalise(p2 - p1) % direction;
    *first = u < 0 ? p2 : p1;
    *second = u < 0 ? p1 : p2;
}

// For double, min() is the smallest positive normal value, not the most negative one. The later
// tests add 1e-8, which swamps it, so comparing against it works like comparing against 0.
const double kPocketDepthTiny = std::numeric_limits<double>::min();

}  // namespace

// The list must hold nothing but QVPosition objects made with new, as CollectEdgeExtremes does.
// The cast restores the type that delete needs, and clearing the list afterwards leaves no
// dangling pointers in it. Returns the number of entries released.
int DeletePositionItems(AQV_Lin_List& points) {
    const int n = points.num_entry();
    for (int i = 0; i < n; ++i) delete static_cast<QVPosition*>(points[i]);
    points.clear();
    return n;
}

// Runs the stages in a fixed order and stops at the first success. With a null record or a
// direction of no length it returns 0 and leaves depth as the caller had it; the points are
// already reset by then.
int QVPocketParameterizer::ComputeDepth(QVUtilPocketFeature* record, const QVUnitVector& direction, double& depth,
                                        QVPosition* first, QVPosition* second) {
    if (first && second) *first = *second = QVPosition();
    if (!record || direction.len() < 0.5) return 0;
    // Must come before the stages, because the parallel-plane stage accepts only distances greater
    // than the depth it is handed.
    depth = 0.0;
    AQVList<int> f = PocketDepthListWithout(*record->GetFloors(), *record->GetEndBlends());
    AQVList<int> e = PocketDepthListWithout(*record->GetEndFaces(), *record->GetEndBlends());
    if (record->GetPocketKind() == 1) RemoveFacesBelowFloor(f, e);
    // Floors come first in the joined list, and an end face that is also a floor is added once.
    AQVList<int> fe = f;
    for (int i = 0; i < e.GetCount(); ++i)
        if (!f.Find(e[i])) fe.Append(e[i]);
    const AQVList<int>& walls = *record->GetWalls();

    // Needs every face in fe to be perpendicular to the direction. If one is tilted, the next
    // stage can still succeed, since it skips such faces instead of giving up.
    int r = ComputeParallelFloorDepth(fe, walls, direction, depth, first, second);
    if (!r && f.GetCount() > 0) r = ComputeOpposedFloorDepth(f, e, walls, direction, depth, first, second);
    if (!r) {
        AQVList<int> all;
        AQVList<int> floorEdges;
        AQVList<int> endEdges;
        CollectDepthEdgeSets(record, direction, all, floorEdges, endEdges);
        // This call sets its own start value for depth. If it fails, the extent over all collected
        // edges goes on from that tiny value.
        if (f.GetCount() > 0) r = ComputeEdgeSetDepth(floorEdges, endEdges, direction, depth, first, second);
        if (!r) r = ComputeEdgeExtent(all, direction, depth, first, second);
    }
    // Last resort, using the outline of the walls and end blends when the edges of floors and end
    // faces gave no extent.
    if (!r) {
        AQVList<int> boundary;
        CollectWallRegionBoundary(record, boundary);
        r = ComputeEdgeExtent(boundary, direction, depth, first, second);
    }
    // The edge measures below start from the smallest positive depth; a pocket that none of the
    // measures fits must not hand that value (or a stale 0 from a plane stage) back as a depth
    // together with points that look valid.
    if (!r) {
        depth = 0.0;
        if (first && second) *first = *second = QVPosition();
    }
    return r;
}

// Takes the depth from the floors' own edges alone, so a flat floor perpendicular to the direction
// gives 0, while one whose edges run from 2 to 7 along the direction gives 5. Unlike ComputeDepth,
// it zeroes depth even when the input is rejected.
int QVPocketParameterizer::ComputeVirtualDepthPoints(QVUtilPocketFeature* record, const QVUnitVector& direction,
                                                     double& depth, QVPosition* first, QVPosition* second) {
    if (first && second) *first = *second = QVPosition();
    depth = 0.0;
    if (!record || direction.len() < 0.5) return 0;
    const AQVList<int> floors = PocketDepthListWithout(*record->GetFloors(), *record->GetEndBlends());
    AQVList<int> coedges;
    for (int i = 0; i < floors.GetCount(); ++i) {
        QVTagList loops;
        GetFaceAllLoopEdges(QVFace(floors[i]), &loops);
        for (int k = 0; k < loops.num_entry(); ++k) coedges.AddUnique(loops[k]);
    }
    if (ComputeEdgeExtent(coedges, direction, depth, first, second)) return 1;
    depth = 0.0;
    return 0;
}

// Drops end faces that lie behind the plane of the first floor, judged by one inner point each.
// Nothing is removed when there is no floor, when there are two end faces or fewer, or when one of
// them is not planar.
void QVPocketParameterizer::RemoveFacesBelowFloor(const AQVList<int>& floors, AQVList<int>& ends) {
    if (floors.GetCount() == 0 || ends.GetCount() <= 2) return;
    QVFaceUtil util;
    if (!util.AllFacesPlanar(ends)) return;
    const QVPosition g = util.GetFaceInnerPointCached(floors[0]);
    const QVUnitVector n = QVFace(floors[0]).GetPlaneNormal();
    AQVList<int> kept;
    for (int i = 0; i < ends.GetCount(); ++i) {
        const QVPosition p = util.GetFaceInnerPointCached(ends[i]);
        const QVPosition foot = p.project_on_plane(g, n);
        // The vector from the point to its foot runs along n exactly when the point is behind the
        // floor. With the floor at z = 0 and normal +z, a point at z = -4 gives (0,0,4) and is
        // dropped, while one at z = 6 gives (0,0,-6) and is kept.
        if (parallel(n, normalise(foot - p)) != 1) kept.Append(ends[i]);
    }
    ends = kept;
}

// Finds the largest plane distance over all face pairs. The caller must set depth beforehand, as
// it serves as the running maximum.
int QVPocketParameterizer::ComputeParallelFloorDepth(const AQVList<int>& faces, const AQVList<int>& walls,
                                                     const QVUnitVector& direction, double& depth, QVPosition* first,
                                                     QVPosition* second) {
    QVFaceUtil util;
    QVPosition p1;
    QVPosition p2;
    int found = 0;
    // Starting at 1 keeps the tie branch off until a chosen pair has a second face that meets no
    // wall. Otherwise two coplanar faces would tie with the initial depth of 0.
    int touch = 1;
    const int n = faces.GetCount();
    for (int i = 0; i < n; ++i) {
        if (parallel(util.GetFacePlaneNormalCached(faces[i]), direction) == 0) {
            found = 0;
            depth = 0.0;
            break;
        }
        for (int j = i + 1; j < n; ++j) {
            // This break leaves only the inner loop. Pairs found afterwards cannot survive,
            // because the outer loop later reaches the same tilted face and resets the result for
            // good.
            if (parallel(util.GetFacePlaneNormalCached(faces[j]), direction) == 0) {
                found = 0;
                depth = 0.0;
                break;
            }
            const double d = PocketDepthPlaneDistance(util, faces[i], faces[j]);
            if (d > depth) {
                found = 1;
                depth = d;
                touch = PocketDepthWallTouches(walls, faces[j]);
                // The end point of the first co-edge merely lies on its face, so p1 and p2 may be
                // offset sideways and further apart than depth.
                p1 = GetCoEdgeEndPos(GetFaceFirstLoop(QVFace(faces[i])).GetFirstCoEdge());
                p2 = GetCoEdgeEndPos(GetFaceFirstLoop(QVFace(faces[j])).GetFirstCoEdge());
            } else if (std::fabs(d - depth) < QV_RESABS && touch == 0 && PocketDepthWallTouches(walls, faces[j])) {
                touch = 1;
                p2 = GetFaceInnerPoint(QVFace(faces[j]));
            }
        }
    }
    PocketDepthOrderPoints(p1, p2, direction, first, second);
    return found;
}

// Pairs floors with end faces whose normals both run against the direction, and skips the others.
// The largest distance wins, but is thrown away if the walls show a step between the two faces.
int QVPocketParameterizer::ComputeOpposedFloorDepth(const AQVList<int>& floors, const AQVList<int>& ends,
                                                    const AQVList<int>& walls, const QVUnitVector& direction,
                                                    double& depth, QVPosition* first, QVPosition* second) {
    QVFaceUtil util;
    QVPosition p1;
    QVPosition p2;
    int found = 0;
    int pairA = 0;
    int pairB = 0;
    for (int i = 0; i < floors.GetCount(); ++i) {
        const int a = floors[i];
        if (!PocketDepthIsPlanar(a) || parallel(util.GetFacePlaneNormalCached(a), direction) != -1) continue;
        for (int j = 0; j < ends.GetCount(); ++j) {
            const int b = ends[j];
            if (!PocketDepthIsPlanar(b) || parallel(util.GetFacePlaneNormalCached(b), direction) != -1) continue;
            const double d = PocketDepthPlaneDistance(util, a, b);
            if (d > depth + QV_RESABS) {
                found = 1;
                depth = d;
                pairA = a;
                pairB = b;
                p1 = GetFaceInnerPoint(QVFace(a));
                p2 = GetFaceInnerPoint(QVFace(b));
            }
        }
    }
    // Tested once, for the winning pair only; a smaller pair is not tried instead. Returning 0
    // sends ComputeDepth on to the edge measures.
    if (found && HasWallStep(walls, pairA, pairB, direction)) {
        depth = 0.0;
        return 0;
    }
    PocketDepthOrderPoints(p1, p2, direction, first, second);
    return found;
}

// Looks at walls that border the end face and can be traced to the floor, and compares edge
// heights measured against the direction. Returns 1 if the end edge lies below the floor edge or
// if another edge of the wall lies between them.
int QVPocketParameterizer::HasWallStep(const AQVList<int>& walls, int floor, int end, const QVUnitVector& direction) {
    const QVUnitVector up = -direction;
    QVFaceUtil util;
    GeomUtil geom;
    for (int i = 0; i < walls.GetCount(); ++i) {
        const QVFace wall(walls[i]);
        const QVCoEdge t = GetCoEdgeBetweenFaces(wall, QVFace(end), nullptr);
        if (t.GetTag() == 0) continue;
        const QVPosition m = t.GetMidPos();
        QVTagList concave;
        util.FilterFaceLoopEdgesByConvexity(walls[i], &concave, nullptr);
        QVCoEdge l = GetCoEdgeBetweenFaces(wall, QVFace(floor), nullptr);
        // When wall and floor share no edge, one face in between is allowed: the search crosses an
        // edge of the wall, takes the farthest opposite edge on the neighbouring face and checks
        // whether the floor lies beyond it. The wall's own edge then stands in for the floor edge.
        if (l.GetTag() == 0) {
            for (int k = 0; k < concave.GetCount() && l.GetTag() == 0; ++k) {
                if (concave[k] == t.GetTag()) continue;
                const QVCoEdge partner = GetPartnerCoEdge(QVCoEdge(concave[k]));
                QVTagList opposite;
                geom.FindOppositeCoEdges(partner, &opposite, 0, 0, 0);
                if (opposite.GetCount() == 0) break;
                QVCoEdge across(opposite[0]);
                double far = -1.0;
                for (int o = 0; o < opposite.GetCount() && opposite.GetCount() > 1; ++o) {
                    const double dist = QVCoEdge(opposite[o]).GetMidPos().distance(partner.GetMidPos());
                    if (dist > far) {
                        far = dist;
                        across = QVCoEdge(opposite[o]);
                    }
                }
                if (across.GetAdjacentFace().GetTag() == floor) l = QVCoEdge(concave[k]);
            }
            if (l.GetTag() == 0) continue;
        }
        const QVPosition s = GetCoEdgeStartPos(l);
        const double h0 = up % (m - s);
        if (h0 < -QV_RESABS) return 1;
        QVTagList opposite;
        geom.FindOppositeCoEdges(l, &opposite, 1, 0, 0);
        for (int k = 0; k < opposite.GetCount(); ++k) {
            const int tag = opposite[k];
            if (tag == t.GetTag() || tag == l.GetTag() || !FindTagInList(concave, tag, nullptr)) continue;
            const double hk = up % (QVCoEdge(tag).GetMidPos() - s);
            // The tolerance leaves out edges level with either end. With the floor edge at 0 and
            // the end edge at 10, an edge at 4 is a step, but one at 0 or 10 is not.
            if (hk > QV_RESABS && hk < h0 - QV_RESABS) return 1;
        }
    }
    return 0;
}

// Appends two heap points per co-edge, high before low. The caller owns them and must release them
// with DeletePositionItems.
void QVPocketParameterizer::CollectEdgeExtremes(const AQVList<int>& coedges, const QVUnitVector& direction,
                                                AQV_Lin_List& points) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        QVPosition high;
        QVPosition low;
        GetCoEdgeExtremesAlongDir(QVCoEdge(coedges[i]), direction, high, low);
        points.push(new QVPosition(high));
        points.push(new QVPosition(low));
    }
}

int QVPocketParameterizer::ComputeEdgeSetDepth(const AQVList<int>& floorCoEdges, const AQVList<int>& endCoEdges,
                                               const QVUnitVector& direction, double& depth, QVPosition* first,
                                               QVPosition* second) {
    // Overwrites whatever depth held, and on failure this tiny value stays in place, so callers
    // must go by the return value.
    depth = kPocketDepthTiny;
    if (floorCoEdges.GetCount() == 0 || endCoEdges.GetCount() == 0) return 0;
    AQV_Lin_List lv;
    AQV_Lin_List la;
    CollectEdgeExtremes(floorCoEdges, direction, lv);
    CollectEdgeExtremes(endCoEdges, direction, la);
    int found = 0;
    for (int i = 0; i < lv.num_entry(); ++i) {
        const QVPosition p = *static_cast<QVPosition*>(lv[i]);
        for (int j = 0; j < la.num_entry(); ++j) {
            const QVPosition q = *static_cast<QVPosition*>(la[j]);
            const QVVector w = q.project_on_plane(p, direction) - q;
            const double x = w.len();
            // Only pairs whose floor point lies further along the direction count. With direction
            // (0,0,-1), an end point at z = 0 and a floor point at z = -12 give w = (0,0,-12) and
            // depth 12; swapped, w points the other way and is ignored. This also fixes the order
            // of the points without sorting.
            if (parallel(direction, w) == 1 && x != 0.0 && x > depth + 1e-8) {
                found = 1;
                depth = x;
                if (first && second) {
                    *first = q;
                    *second = p;
                }
            }
        }
    }
    DeletePositionItems(lv);
    DeletePositionItems(la);
    return found;
}

// Finds the widest spread along the direction between any two extreme points, even of a single
// edge. The incoming depth is a threshold: from 0, heights 0, 3 and -8 give 11, but from 11
// nothing is found. An empty list leaves depth and points untouched.
int QVPocketParameterizer::ComputeEdgeExtent(const AQVList<int>& coedges, const QVUnitVector& direction,
                                             double& depth, QVPosition* first, QVPosition* second) {
    if (coedges.GetCount() == 0) return 0;
    AQV_Lin_List points;
    CollectEdgeExtremes(coedges, direction, points);
    int found = 0;
    QVPosition p1;
    QVPosition p2;
    const int n = points.num_entry();
    for (int i = 0; i < n; ++i) {
        const QVPosition pi = *static_cast<QVPosition*>(points[i]);
        for (int j = i + 1; j < n; ++j) {
            const QVPosition pj = *static_cast<QVPosition*>(points[j]);
            const double d = std::fabs((pj - pi) % direction);
            if (d > depth + 1e-8) {
                found = 1;
                depth = d;
                p1 = pi;
                p2 = pj;
            }
        }
    }
    DeletePositionItems(points);
    if (found)
        PocketDepthOrderPoints(p1, p2, direction, first, second);
    else if (first && second)
        *first = *second = QVPosition();
    return found;
}

// Takes the largest distance along the direction between a point of a and a point of b, whichever
// comes first. Heights 0 and 2 against 5 and 9 give 9. If the sets are empty or level, it returns
// 0 and separation keeps its tiny start value.
int QVPocketParameterizer::ComputeEdgeSetSeparation(const AQVList<int>& a, const AQVList<int>& b,
                                                    const QVUnitVector& direction, double& separation) {
    separation = kPocketDepthTiny;
    if (a.GetCount() == 0 || b.GetCount() == 0) return 0;
    AQV_Lin_List la;
    AQV_Lin_List lb;
    CollectEdgeExtremes(a, direction, la);
    CollectEdgeExtremes(b, direction, lb);
    int found = 0;
    double largest = 0.0;
    for (int i = 0; i < la.num_entry(); ++i) {
        const QVPosition p = *static_cast<QVPosition*>(la[i]);
        for (int j = 0; j < lb.num_entry(); ++j) {
            const QVPosition q = *static_cast<QVPosition*>(lb[j]);
            const double x = std::fabs((q - p) % direction);
            if (x != 0.0) {
                found = 1;
                if (x > largest) largest = x;
                separation = largest;
            }
        }
    }
    DeletePositionItems(la);
    DeletePositionItems(lb);
    return found;
}
