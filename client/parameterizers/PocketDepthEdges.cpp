// The boundary edges that the edge measures of a pocket's depth work on: the floors' loop edges,
// the end faces' edges where they meet walls or end blends, and the boundary of the region of the
// walls and end blends.
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

// Gathers the co-edges from which a pocket's depth can be measured and, in ComputeLoopDepth,
// measures their extent directly. CollectDepthEdgeSets takes the floor loops first and then the
// end face edges, filtered by the face on their other side, while the wall region's outline is
// collected separately. Most collectors add to the lists they are given, but
// CollectWallRegionBoundary and GetRegionBoundaryEdges empty theirs first. Filtering relaxes when
// the pocket has no floors, since the end faces must then supply the edges that floors would have
// given.
AQVList<int> PocketEdgesListWithout(const AQVList<int>& list, const AQVList<int>& removed) {
    AQVList<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        if (!removed.Find(list[i])) out.Append(list[i]);
    return out;
}

// Planar by the recognizer-level surface kind.
int PocketEdgesIsPlanar(int face) { return GetFaceSurfaceKind(QVFace(face)) == 0 ? 1 : 0; }

// Keeps the outer loop apart from the inner ones because the end face collectors apply a wider
// rule to outer edges. Callers pass fresh, empty lists.
void PocketEdgesLoops(int face, AQVList<int>& outer, AQVList<int>& inner) {
    QVTagList o;
    QVTagList i;
    GetFaceLoopEdges(QVFace(face), &o, &i);
    CopyTagListToIntList(o, outer);
    CopyTagListToIntList(i, inner);
}

int PocketEdgesNeighbour(int coedge) { return QVCoEdge(coedge).GetAdjacentFace().GetTag(); }

void PocketEdgesAppendUnique(AQVList<int>& to, const AQVList<int>& from) {
    for (int i = 0; i < from.GetCount(); ++i) to.AddUnique(from[i]);
}

// The fin co-edges of all boundaries of the faces when they form exactly one region.
void PocketEdgesAppendRegionBoundary(const AQVList<int>& faces, AQVList<int>& out) {
    if (faces.GetCount() == 0) return;
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(faces, regions, 1);
    // With two or more regions nothing is added, so an extent taken over an otherwise empty list
    // finds no depth.
    if (regions.GetCount() == 1) {
        AQVList<QVBoundary*>& boundaries = regions[0]->GetBoundaryList();
        for (int i = 0; i < boundaries.GetCount(); ++i)
            if (boundaries[i]) GetFinCoEdgeTags(*boundaries[i], out);
    }
    // Runs whatever the region count was, so the regions are released even when they were not
    // used.
    DeleteRegionList(regions);
}

}  // namespace

// Needs at least one planar face whose normal runs along the direction and one whose normal runs
// against it. Curved and tilted faces have no say, and an empty list gives 0.
int QVPocketParameterizer::HasBothNormalSenses(const AQVList<int>& faces, const QVUnitVector& direction) {
    if (faces.GetCount() == 0 || direction.len() < 0.5) return 0;
    int along = 0;
    int against = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (!PocketEdgesIsPlanar(faces[i])) continue;
        const int p = parallel(QVFace(faces[i]).GetPlaneNormal(), direction);
        if (p == 1) along = 1;
        if (p == -1) against = 1;
    }
    return along && against ? 1 : 0;
}

// Fills three lists: the floors' edges, the end faces' edges, and both together. Invalid input
// leaves them as they were.
void QVPocketParameterizer::CollectDepthEdgeSets(QVUtilPocketFeature* record, const QVUnitVector& direction,
                                                 AQVList<int>& all, AQVList<int>& floorEdges,
                                                 AQVList<int>& endEdges) {
    if (!record || direction.len() < 0.5) return;
    const AQVList<int> f = PocketEdgesListWithout(*record->GetFloors(), *record->GetEndBlends());
    const AQVList<int> e = PocketEdgesListWithout(*record->GetEndFaces(), *record->GetEndBlends());
    CollectFloorLoopEdges(f, all, floorEdges);
    // A value of 0 turns on the extra plane rule for outer edges, which takes a pocket without
    // floors and with more than two end faces that do not face both ways. Three end faces that all
    // face the opening give 0; with only two, the value is 1 without any check.
    const int both = (record->GetFloors()->GetCount() == 0 && e.GetCount() > 2) ? HasBothNormalSenses(e, direction) : 1;
    CollectEndFaceEdges(record, direction, both, all, endEdges);
}

void QVPocketParameterizer::CollectFloorLoopEdges(const AQVList<int>& floors, AQVList<int>& all,
                                                  AQVList<int>& floorEdges) {
    for (int i = 0; i < floors.GetCount(); ++i) {
        AQVList<int> outer;
        AQVList<int> inner;
        PocketEdgesLoops(floors[i], outer, inner);
        PocketEdgesAppendUnique(all, outer);
        PocketEdgesAppendUnique(all, inner);
    }
    // Copies everything in all, not just what this call added. It therefore has to run while all
    // is still empty, before the end face edges go in, or those would be counted as floor edges.
    PocketEdgesAppendUnique(floorEdges, all);
}

// Reads the record without a null check, which CollectDepthEdgeSets has already made.
void QVPocketParameterizer::CollectEndFaceEdges(QVUtilPocketFeature* record, const QVUnitVector& direction,
                                                int bothSenses, AQVList<int>& all, AQVList<int>& endEdges) {
    const AQVList<int> e = PocketEdgesListWithout(*record->GetEndFaces(), *record->GetEndBlends());
    for (int i = 0; i < e.GetCount(); ++i) {
        AQVList<int> outer;
        AQVList<int> inner;
        PocketEdgesLoops(e[i], outer, inner);
        FilterEndFaceOuterEdges(record, e[i], direction, bothSenses, outer);
        KeepEdgesAtWallsOrBlends(record, inner);
        PocketEdgesAppendUnique(all, outer);
        PocketEdgesAppendUnique(all, inner);
        PocketEdgesAppendUnique(endEdges, outer);
        PocketEdgesAppendUnique(endEdges, inner);
    }
}

// Keeps, in their order, the outer edges whose neighbouring face is a wall or an end blend.
// Without floors, two more kinds of neighbour are accepted: certain planar faces perpendicular to
// the direction, and wall blends next to a planar end face.
void QVPocketParameterizer::FilterEndFaceOuterEdges(QVUtilPocketFeature* record, int end,
                                                    const QVUnitVector& direction, int bothSenses,
                                                    AQVList<int>& coedges) {
    const AQVList<int>& walls = *record->GetWalls();
    const AQVList<int>& wallBlends = *record->GetWallBlends();
    const AQVList<int>& endBlends = *record->GetEndBlends();
    AQVList<int> wallsAndBlends = walls;
    wallsAndBlends.AddAll(wallBlends);
    wallsAndBlends.AddAll(endBlends);
    const int noFloors = record->GetFloors()->GetCount() == 0;
    QVFaceUtil util;
    AQVList<int> kept;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int x = PocketEdgesNeighbour(coedges[i]);
        int keep = 0;
        if (noFloors) {
            // A neighbour perpendicular to the direction is not enough here; it must also share an
            // edge with a wall or blend of this pocket, which ties it to the pocket.
            if (PocketEdgesIsPlanar(end) && PocketEdgesIsPlanar(x) && bothSenses == 0 &&
                parallel(QVFace(x).GetPlaneNormal(), direction) != 0) {
                QVTagList common;
                util.CollectCommonEdgesWithFace(x, wallsAndBlends, common);
                keep = common.GetCount() > 0;
            }
            if (!keep && wallBlends.Find(x) && PocketEdgesIsPlanar(end)) keep = 1;
        }
        // Applies with or without floors, and catches edges that the rules for pockets without
        // floors did not accept.
        if (!keep && (walls.Find(x) || endBlends.Find(x))) keep = 1;
        if (keep) kept.Append(coedges[i]);
    }
    coedges = kept;
}

// The stricter rule for inner loops: a neighbour listed only as a wall blend does not qualify,
// even when there are no floors.
void QVPocketParameterizer::KeepEdgesAtWallsOrBlends(QVUtilPocketFeature* record, AQVList<int>& coedges) {
    AQVList<int> kept;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int x = PocketEdgesNeighbour(coedges[i]);
        if (record->GetWalls()->Find(x) || record->GetEndBlends()->Find(x)) kept.Append(coedges[i]);
    }
    coedges = kept;
}

// Leaves out wall blends and adds end blends before tracing the outline. If the remaining faces do
// not form exactly one region, the list comes back empty.
void QVPocketParameterizer::CollectWallRegionBoundary(QVUtilPocketFeature* record, AQVList<int>& coedges) {
    coedges = AQVList<int>();
    if (!record) return;
    AQVList<int> faces = PocketEdgesListWithout(*record->GetWalls(), *record->GetWallBlends());
    const AQVList<int>& endBlends = *record->GetEndBlends();
    for (int i = 0; i < endBlends.GetCount(); ++i) faces.Append(endBlends[i]);
    GetRegionBoundaryEdges(faces, coedges);
}

// Returns the list passed in, not a copy. As that list is emptied before faces is read, the two
// arguments must be different lists.
AQVList<int>& QVPocketParameterizer::GetRegionBoundaryEdges(const AQVList<int>& faces, AQVList<int>& coedges) {
    coedges = AQVList<int>();
    PocketEdgesAppendRegionBoundary(faces, coedges);
    return coedges;
}

// A single extent over all collected edges, with no plane stages before it. Unlike in
// ComputeDepth, floors and end faces that are also end blends stay in.
int QVPocketParameterizer::ComputeLoopDepth(QVUtilPocketFeature* record, const QVUnitVector& direction,
                                            double& depth, QVPosition* first, QVPosition* second) {
    if (first && second) *first = *second = QVPosition();
    if (!record || direction.len() < 0.5) return 0;
    depth = 0.0;
    AQVList<int> edges;
    const AQVList<int>& floors = *record->GetFloors();
    for (int i = 0; i < floors.GetCount(); ++i) {
        AQVList<int> outer;
        AQVList<int> inner;
        PocketEdgesLoops(floors[i], outer, inner);
        PocketEdgesAppendUnique(edges, outer);
        PocketEdgesAppendUnique(edges, inner);
    }
    CollectEndFaceLoopEdges(direction, record, edges);
    // Without floors, the outline of the walls joins the end face edges in the same extent, so the
    // deepest point may come from either.
    if (floors.GetCount() == 0) AppendWallRegionBoundary(record, edges);
    return ComputeEdgeExtent(edges, direction, depth, first, second);
}

// Adds to the floor edges already in the list. An outer edge beside a plane perpendicular to the
// direction is accepted here without the shared-edge check that FilterEndFaceOuterEdges makes, and
// wall blends get no special treatment.
void QVPocketParameterizer::CollectEndFaceLoopEdges(const QVUnitVector& direction, QVUtilPocketFeature* record,
                                                    AQVList<int>& coedges) {
    const AQVList<int>& ends = *record->GetEndFaces();
    const int both =
        (record->GetFloors()->GetCount() == 0 && ends.GetCount() > 2) ? HasBothNormalSenses(ends, direction) : 1;
    const AQVList<int>& walls = *record->GetWalls();
    const AQVList<int>& endBlends = *record->GetEndBlends();
    for (int i = 0; i < ends.GetCount(); ++i) {
        AQVList<int> outer;
        AQVList<int> inner;
        PocketEdgesLoops(ends[i], outer, inner);
        for (int k = 0; k < outer.GetCount(); ++k) {
            const int x = PocketEdgesNeighbour(outer[k]);
            const int alongPlane = PocketEdgesIsPlanar(ends[i]) && PocketEdgesIsPlanar(x) && both == 0 &&
                                   parallel(QVFace(x).GetPlaneNormal(), direction) != 0;
            if (alongPlane || walls.Find(x) || endBlends.Find(x)) coedges.AddUnique(outer[k]);
        }
        for (int k = 0; k < inner.GetCount(); ++k) {
            const int x = PocketEdgesNeighbour(inner[k]);
            if (walls.Find(x) || endBlends.Find(x)) coedges.AddUnique(inner[k]);
        }
    }
}

// Unlike CollectWallRegionBoundary, this keeps walls that are also wall blends and adds to the
// list without emptying it, so edges gathered earlier survive.
void QVPocketParameterizer::AppendWallRegionBoundary(QVUtilPocketFeature* record, AQVList<int>& coedges) {
    if (!record) return;
    AQVList<int> faces = *record->GetWalls();
    const AQVList<int>& endBlends = *record->GetEndBlends();
    for (int i = 0; i < endBlends.GetCount(); ++i) faces.Append(endBlends[i]);
    PocketEdgesAppendRegionBoundary(faces, coedges);
}
