// Small tools of the generic milling phases that walk region boundaries: owners of region objects
// for a scope, and the tag lists of a boundary.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

// 1 when the list has fewer than three edges or a plane can be fitted through the end points of its
// edges, else 0.
int EdgesSpanPlane(const AQVList<int>& edges);
// The angle that a loop of co-edges sweeps about the axis line (a magnitude); 0 for a surface kind
// other than 1 (cylinder or cone) or 3 (torus) and for fewer than two co-edges. A loop that goes
// once around the axis gives 2 pi.
double BoundaryAngleAboutAxis(const AQVList<int>& coedges, const QVUnitVector& axis, const QVPosition& axisPoint,
                              int surfaceKind);

namespace gmtools {

// A region of a scope (may be null), deleted when the scope ends.
struct RegionGuard {
    QVRegion* region = nullptr;
    explicit RegionGuard(QVRegion* r) : region(r) {}
    RegionGuard(const RegionGuard&) = delete;
    RegionGuard& operator=(const RegionGuard&) = delete;
    ~RegionGuard() { delete region; }
};

// The region list of a scope, deleted when the scope ends.
struct RegionListGuard {
    AQVList<QVRegion*> regions;
    RegionListGuard() = default;
    RegionListGuard(const RegionListGuard&) = delete;
    RegionListGuard& operator=(const RegionListGuard&) = delete;
    ~RegionListGuard() { DeleteRegionList(regions); }
    // The first region, or null.
    QVRegion* First() const { return regions.GetCount() > 0 ? regions[0] : nullptr; }
};

inline AQVList<int> BoundaryCoEdges(const QVBoundary& boundary) {
    AQVList<int> coedges;
    GetFinCoEdgeTags(boundary, coedges);
    return coedges;
}

// The faces across the boundary's co-edges, each once.
inline AQVList<int> FacesAcross(const QVBoundary& boundary) {
    AQVList<int> faces;
    GetFinAdjacentFaceTags(boundary, faces);
    return faces;
}

inline AQVList<int> PartnerCoEdges(const QVBoundary& boundary) {
    AQVList<int> partners;
    GetFinPartnerTags(boundary, partners);
    return partners;
}

// The edge tags of a boundary, each once, less the given edges when a list is given.
inline AQVList<int> BoundaryEdges(const QVBoundary& boundary, const AQVList<int>* leaveOut) {
    AQVList<int> all;
    GetFinEdgeTags(boundary, all);
    if (!leaveOut) return all;
    AQVList<int> kept;
    for (int i = 0; i < all.GetCount(); ++i)
        if (!leaveOut->Find(all[i])) kept.Add(all[i]);
    return kept;
}

// The face p of an edge's first co-edge and the face q across it; returns that co-edge's tag.
inline int EdgeFaces(int edge, int& p, int& q) {
    const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(edge));
    p = first.GetFace().GetTag();
    q = first.GetAdjacentFace().GetTag();
    return first.GetTag();
}

}  // namespace gmtools
