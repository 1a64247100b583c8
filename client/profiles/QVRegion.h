// Regions: connected face sets of one body with the closed loops of fins (boundaries) that separate
// them from the rest of the body.
//
// A region owns the boundaries of both its boundary lists and deletes them when a list is
// recomputed or cleared; a boundary owns its fins. A region list does not own its regions: the
// caller that filled it with GroupFacesIntoRegions frees them with DeleteRegionList.
#pragma once

#include <vector>

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "profiles/QVFin.h"

class QVRegion {
public:
    // Takes each face of the set once, in order, and computes the outer boundaries: from the
    // outer and inner loops of the faces when withInnerLoops is nonzero, else from the outer
    // loops only.
    QVRegion(const AQVList<int>& faces, int withInnerLoops);
    QVRegion(const QVRegion&) = delete;
    QVRegion& operator=(const QVRegion&) = delete;
    ~QVRegion();

    AQVList<int>& GetFaceList() { return m_faces; }
    // The outer boundaries (the boundaries of the face set).
    AQVList<QVBoundary*>& GetBoundaryList() { return m_boundaries; }
    // Boundaries made from the inner loops of the faces only; empty until
    // ComputeInnerBoundaries or SeparateInnerBoundaries.
    AQVList<QVBoundary*>& GetInnerBoundaryList() { return m_innerBoundaries; }
    // The tags of all edges of the region's faces, each once, in face order.
    const AQVList<int>& GetEdgeList() const { return m_edges; }

    // Recomputes the outer boundaries from the outer loops (and, when asked, the inner loops) of
    // the faces and adds the faces' edges to the edge list.
    void ComputeOuterBoundaries(int withInnerLoops);
    // Recomputes the inner boundaries from the inner loops of the faces.
    void ComputeInnerBoundaries();
    // The boundary walk: chains the co-edges of the set whose partner is outside it into closed
    // loops, in the order they were started. An open vertex whose walk runs off the body gives an
    // empty list. The caller owns the boundaries.
    AQVList<QVBoundary*> BuildBoundaries(const AQVList<int>& coedges);
    // Clears both boundary lists, takes the given faces (each once) and computes the outer
    // boundaries with inner loops.
    void ResetFaces(const AQVList<int>& faces);
    // Deletes every boundary of both lists and empties them.
    void ClearBoundaries();
    // Replaces the outer boundaries by the given ones, which the region then owns; boundaries no
    // longer listed are deleted.
    void SetOuterBoundaries(AQVList<QVBoundary*> boundaries);

    // The single outer boundary; with several, the one in an outer loop whose edge box equals the
    // box of the region's faces (for a one-face region the first in an outer loop). Null when none.
    QVBoundary* GetOuterBoundary();
    // The single outer boundary; with several, the one in an outer loop with the longest edge-box
    // diagonal (a later one wins only by more than QV_RESABS). Null when none.
    QVBoundary* GetLargestOuterBoundary();
    // Edge tags of the outer boundaries, each once.
    void GetOuterBoundaryEdges(AQVList<int>& edges);
    // The region's edges less those of its outer boundaries.
    void GetInteriorEdges(AQVList<int>& edges);
    // The region faces on a boundary (faces of the fins' co-edges), each once; returns 1.
    int GetBoundaryFaces(AQVList<int>& faces);
    // The faces across the fins of both boundary lists, each once.
    void GetNeighbourFaces(AQVList<int>& faces);
    // Computes the inner boundaries, then drops from the outer boundaries every boundary that
    // shares a co-edge with an inner boundary.
    void SeparateInnerBoundaries();
    // 1 when an edge of the region carries a mark; computed once. No edge mark is defined in this
    // system, so the answer is 0.
    int HasMarkedEdge();

private:
    static void Release(AQVList<QVBoundary*>& boundaries);

    AQVList<int> m_faces;
    AQVList<QVBoundary*> m_boundaries;
    AQVList<QVBoundary*> m_innerBoundaries;
    AQVList<int> m_edges;
    int m_edgeMark = -1;
};

// Appends one new region per connected piece of the face set (faces connected through shared
// edges, not through vertices alone), in the order of their seeds; returns 1.
int GroupFacesIntoRegions(const AQVList<int>& faces, AQVList<QVRegion*>& regions, int withInnerLoops);
// Deletes every region of the list that is not null, then empties the list.
void DeleteRegionList(AQVList<QVRegion*>& regions);
// The co-edge tags of every boundary loop of the region of the faces (with inner loops), loop by loop
// in loop order.
std::vector<std::vector<int>> GetRegionBoundaryLoops(const AQVList<int>& faces);
