// Layer regions of a face set with one boundary: a pair of end faces is picked among the faces
// just outside the boundary, and the set is cut into layers of faces, one after another from the
// first end face; a face that touches both end faces (the bridge) joins every layer.
#include <memory>

#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

using namespace sweep_section;

// Keeps each face across the boundary once, in the order first met. A null boundary leaves the
// list as it was, and a co-edge with no face across it adds nothing.
void WQCSweepRecognizer::CollectBoundaryNeighbourFaces(QVBoundary* boundary, AQVList<int>& out) {
    if (!boundary) return;
    AQVList<int> coedges;
    GetFinCoEdgeTags(*boundary, coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int across = QVCoEdge(coedges[i]).GetAdjacentFace().GetTag();
        if (across) out.AddUnique(across);
    }
}

// The list may come back empty, which makes SplitByOpposedFaces give up, or with one face, which
// rules out a bridge. Its first entry is the face the layers grow from.
void WQCSweepRecognizer::PickEndFacePair(const AQVList<int>& neighbours, const AQVList<int>& faces,
                                         AQVList<int>& ends) {
    AQVList<int> candidates;
    GetDistinctPlanarFaces(neighbours, candidates);
    if (candidates.GetCount() > 2) {
        if (sweep_detail::IsConnectedFaceSet(candidates)) {
            FindUnattachedPair(candidates, ends);
            return;
        }
        // With P, Q and R where only P and Q share an edge, P fails against Q, Q fails against P,
        // and R passes against P, so R is the first end. The second is P if it is not convexly
        // attached to the set, else Q.
        int first = 0;
        for (int i = 0; i < candidates.GetCount() && !first; ++i) {
            const int other = i == 0 ? candidates[1] : candidates[0];
            if (!ShareEdge(candidates[i], other)) first = candidates[i];
        }
        if (!first) return;
        candidates.Remove(first);
        ends.AddUnique(first);
        const int second = IsNotConvexlyAttached(candidates[0], faces) || candidates.GetCount() < 2
                               ? candidates[0]
                               : candidates[1];
        ends.AddUnique(second);
        return;
    }
    // With two candidates or fewer, some neighbour must have dropped out of the planar list: two
    // planar faces among three neighbours become the ends, but two that are the only neighbours
    // give none.
    if (neighbours.GetCount() == candidates.GetCount()) return;
    ends.AddAllUnique(candidates);
}

// Counts co-edges, not faces: one outside face met along two edges counts twice.
void WQCSweepRecognizer::CollectFacesWithTwoOutsideNeighbours(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVTagList coedges = OuterCoEdges(faces[i]);
        int outside = 0;
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const int across = QVCoEdge(coedges[k]).GetAdjacentFace().GetTag();
            if (!faces.Find(across)) ++outside;
        }
        if (outside == 2) out.Append(faces[i]);
    }
}

int WQCSweepRecognizer::FindFaceTouchingPair(const AQVList<int>& candidates, const AQVList<int>& ends) {
    if (ends.GetCount() != 2) return 0;
    for (int i = 0; i < candidates.GetCount(); ++i)
        if (ShareEdge(candidates[i], ends[0]) && ShareEdge(candidates[i], ends[1])) return candidates[i];
    return 0;
}

// Each layer face takes only the first work face it touches. That face leaves the work list at
// once, so a later layer face cannot take it again.
void WQCSweepRecognizer::CollectNextLayer(const AQVList<int>& layer, AQVList<int>& work, AQVList<int>& next) {
    for (int i = 0; i < layer.GetCount(); ++i)
        for (int k = 0; k < work.GetCount(); ++k)
            if (ShareEdge(layer[i], work[k])) {
                const int face = work[k];
                next.Append(face);
                work.Remove(face);
                break;
            }
}

// The first layer is every face, bridge aside, that shares an edge with the start face. A chain A,
// B, C from the start with bridge X gives {A, X}, {B, X}, {C, X}.
int WQCSweepRecognizer::GrowLayerRegions(int start, const AQVList<int>& faces, int bridge,
                                         AQVList<QVRegion*>& regions) {
    AQVList<int> work;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i] != bridge) work.Append(faces[i]);
    AQVList<int> layer;
    for (int i = 0; i < work.GetCount(); ++i)
        if (ShareEdge(work[i], start)) layer.Append(work[i]);
    for (int i = 0; i < layer.GetCount(); ++i) work.Remove(layer[i]);
    // Every layer takes at least one face off the work set, so its size bounds the layers.
    while (true) {
        AQVList<int> next;
        CollectNextLayer(layer, work, next);
        // The bridge joins only after the next layer is collected; added earlier, it would pull a
        // work face of its own into that layer.
        if (bridge) layer.AddUnique(bridge);
        regions.Append(new QVRegion(layer, 1));
        if (next.GetCount() == 0) break;
        layer = next;
    }
    return 1;
}

// Returns 0 without adding a region for an empty set, for any boundary count but one, and when no
// end face is found. A single face needs no ends and becomes one region.
int WQCSweepRecognizer::SplitByOpposedFaces(const AQVList<int>& faces, AQVList<QVRegion*>& regions) {
    if (faces.GetCount() == 0) return 0;
    auto whole = std::make_unique<QVRegion>(faces, 1);
    if (whole->GetBoundaryList().GetCount() != 1) return 0;
    if (faces.GetCount() == 1) {
        regions.Append(new QVRegion(faces, 1));
        return 1;
    }
    AQVList<int> neighbours;
    CollectBoundaryNeighbourFaces(whole->GetBoundaryList()[0], neighbours);
    AQVList<int> ends;
    PickEndFacePair(neighbours, faces, ends);
    if (ends.GetCount() == 0) return 0;
    AQVList<int> twoOutside;
    CollectFacesWithTwoOutsideNeighbours(faces, twoOutside);
    const int bridge = FindFaceTouchingPair(twoOutside, ends);
    return GrowLayerRegions(ends[0], faces, bridge, regions);
}
