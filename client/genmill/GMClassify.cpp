// Kind classification of generic milling features by the boundaries of their face regions: open
// features that pass through the part (or lead through their neighbours to one that does) become
// closed, unclassified features whose border is all closed become open, and islands take in the
// free faces along their border.
#include "genmill/GenerMillRecognizer.h"

#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVPosition.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "modelutil/TopologyAccessors.h"
#include "genmill/GMBoundaryTools.h"
#include "profiles/QVRegion.h"

namespace {

// The faces and blends of a feature, the faces first.
AQVList<int> FeatureFaces(const GenerMillFeature* feature) {
    AQVList<int> faces(feature->CSFs);
    faces.AddAll(feature->SFFs);
    return faces;
}

}  // namespace

int EdgesSpanPlane(const AQVList<int>& edges) {
    if (edges.GetCount() < 3) return 1;
    std::vector<QVPosition> points;
    for (int i = 0; i < edges.GetCount(); ++i) {
        QVPosition start, end;
        // An edge that does not yield two end points adds nothing. The four edges of a rectangle
        // give eight points, each corner twice. Only end points are fitted, so the bulge of a
        // curved edge between them is not seen.
        if (GetEdgeEndPoints(QVEdge(edges[i]), &start, &end) != 2) continue;
        points.push_back(start);
        points.push_back(end);
    }
    // With three or more edges but too few end points, nothing can be fitted and the answer is 0,
    // unlike the short list above, which counts as planar.
    if (points.size() < 3) return 0;
    QVPosition point;
    QVUnitVector normal;
    return FitPlaneToPoints(points.data(), static_cast<int>(points.size()), point, normal) ? 1 : 0;
}

// Changes features of kind 2 (open) to kind 3 (closed). The kinds are read and written in the same
// pass, and the walk through neighbours can set kinds too, so a feature's result can depend on
// those handled before it.
void GenerMillRecognizer::ClassifyOpenFeatures() {
    const int count = m_features.GetCount();
    for (int f = 0; f < count; ++f) {
        GenerMillFeature* F = m_features[f];
        if (!F || F->m_kind != 2) continue;
        const AQVList<int> L = FeatureFaces(F);
        if (L.GetCount() == 0) continue;
        gmtools::RegionListGuard guard;
        AQVList<int> inner;
        // The edges in inner are left out of each boundary below, because m is compared with the
        // number of edges that remain.
        BuildRegionsAndInnerEdges(L, guard.regions, inner);
        if (guard.regions.GetCount() == 0 || !guard.regions[0]) continue;
        AQVList<QVBoundary*>& boundaries = guard.regions[0]->GetBoundaryList();
        // A feature that passes through the part has a border at both ends, so one boundary is not
        // enough.
        if (boundaries.GetCount() < 2) continue;
        int free = 0, closing = 0;
        for (int b = 0; b < boundaries.GetCount(); ++b) {
            if (!boundaries[b]) continue;
            const AQVList<int> edges = gmtools::BoundaryEdges(*boundaries[b], &inner);
            int m = 0, leaves = 0;
            AQVList<GenerMillFeature*> neighbours;
            for (int e = 0; e < edges.GetCount(); ++e) {
                int p = 0, q = 0;
                const int coedge = gmtools::EdgeFaces(edges[e], p, q);
                // The rim edge itself is not counted, so m stays below the edge count. If it is
                // the first edge, m and leaves are both 0 and the boundary counts as free.
                if (IsRimEdge(coedge)) break;
                if (L.Find(p) && !L.Find(q) && IsOwned(q)) {
                    neighbours.AddUnique(GetOwner(q));
                    ++m;
                    continue;
                }
                if (L.Find(q) && !L.Find(p) && IsOwned(p)) {
                    neighbours.AddUnique(GetOwner(p));
                    ++m;
                    continue;
                }
                // An edge that borders a face outside the input keeps the boundary from being
                // free.
                if (!m_inputFaces.Find(p) || !m_inputFaces.Find(q)) leaves = 1;
            }
            if (m == edges.GetCount()) {
                // Only a boundary that lies wholly against one other feature can pass on that
                // feature's closedness. With two neighbours, say three edges on one and one on the
                // other, it decides nothing.
                if (neighbours.GetCount() == 1 && neighbours[0]) {
                    GenerMillFeature* G = neighbours[0];
                    if (G->m_kind == 3) {
                        closing = 1;
                    } else {
                        AQVList<GenerMillFeature*> visited;
                        // The starting feature must be the first entry: the callee takes its faces
                        // from visited[0] and gives up when the list is empty.
                        visited.Add(F);
                        closing = IsClosedThroughNeighbour(G, visited);
                    }
                }
            } else if (m == 0 && leaves == 0) {
                ++free;
            }
        }
        // Two boundaries that are both free give 2 == 2, and the feature becomes closed. A null
        // boundary is never counted as free, so it rules out this first condition.
        if (free == boundaries.GetCount() || closing != 0) F->m_kind = 3;
    }
}

// Follows boundaries from feature to feature, depth first, and returns 1 when a closed end is
// reached. On the way it also gives an unclassified G a kind, even where it returns 0, so a call
// is more than a query.
int GenerMillRecognizer::IsClosedThroughNeighbour(GenerMillFeature* G, AQVList<GenerMillFeature*>& visited) {
    if (!G || visited.GetCount() == 0 || !visited[0]) return 0;
    const AQVList<int> L = FeatureFaces(G);
    if (L.GetCount() == 0) return 0;
    const AQVList<int> L0 = FeatureFaces(visited[0]);
    gmtools::RegionListGuard guard;
    AQVList<int> inner;
    BuildRegionsAndInnerEdges(L, guard.regions, inner);
    if (guard.regions.GetCount() == 0 || !guard.regions[0]) return 0;
    AQVList<QVBoundary*>& boundaries = guard.regions[0]->GetBoundaryList();
    if (boundaries.GetCount() < 2) {
        // With a single boundary the path ends here: an unclassified G becomes open, and nothing
        // lies beyond it to follow.
        if (G->m_kind == 0) G->m_kind = 2;
        return 0;
    }
    int result = 0, free = 0, planar = 1, island = 0;
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        const AQVList<int> A = gmtools::BoundaryEdges(*boundaries[b], nullptr);
        if (A.GetCount() == 0) continue;
        int j = 0, touches = 0, leaves = 0, s = 1;
        AQVList<GenerMillFeature*> N;
        for (int e = 0; e < A.GetCount(); ++e) {
            int p = 0, q = 0;
            const int coedge = gmtools::EdgeFaces(A[e], p, q);
            // The result is the same for each edge of A, so a boundary that is not planar stops at
            // its first edge with j and leaves still 0. It then counts as free below, and it
            // clears planar unless that first edge touches the starting feature.
            s = EdgesSpanPlane(A);
            if (s == 0) {
                if (L0.Find(p) || L0.Find(q)) touches = 1;
                break;
            }
            if (L.Find(p) && !L.Find(q) && IsOwned(q)) {
                N.AddUnique(GetOwner(q));
                ++j;
                continue;
            }
            if (L.Find(q) && !L.Find(p) && IsOwned(p)) {
                N.AddUnique(GetOwner(p));
                ++j;
                continue;
            }
            // Here the rim test follows the ownership tests, so an edge shared with another
            // feature is counted before it can be taken for a rim. Setting j to 0 sends the
            // boundary to the free branch, whatever was counted before.
            if (IsRimEdge(coedge)) {
                if (N.GetCount() != 1) {
                    j = 0;
                    break;
                }
                // The neighbour is one the walk came through. The edge is passed over without
                // raising j, so the boundary can no longer match the full edge count.
                if (visited.Find(N[0])) continue;
                if (N[0] && N[0]->m_kind == 1) island = 1;
                j = 0;
                break;
            }
            if (!m_inputFaces.Find(p) || !m_inputFaces.Find(q)) leaves = 1;
        }
        if (j == A.GetCount()) {
            // A boundary shared with a visited feature is the way back, and following it would run
            // in circles.
            if (N.GetCount() != 1 || !N[0] || visited.Find(N[0])) continue;
            GenerMillFeature* H = N[0];
            if (H->m_kind == 1) {
                island = 1;
            } else if (G->m_kind != 1) {
                if (H->m_kind == 3) {
                    result = 1;
                } else {
                    // G is entered before the walk goes on to H, so that H does not lead back into
                    // G.
                    visited.Add(G);
                    result = IsClosedThroughNeighbour(H, visited);
                }
            }
        } else if (j == 0) {
            if (leaves == 1) continue;
            ++free;
        }
        if (s == 0 && touches == 0) planar = 0;
    }
    if (free == boundaries.GetCount()) result = 1;
    // Only an unclassified G gets a kind, and only when no boundary cleared planar and no island
    // was met. A kind set earlier is kept.
    if (planar == 1 && island == 0 && G->m_kind == 0) G->m_kind = (free == boundaries.GetCount() || result == 1) ? 3 : 2;
    return result;
}

void GenerMillRecognizer::ClassifyUnclassifiedFeatures() {
    const int count = m_features.GetCount();
    for (int f = 0; f < count; ++f) {
        GenerMillFeature* F = m_features[f];
        if (!F || F->m_kind != 0) continue;
        gmtools::RegionListGuard guard;
        AQVList<int> inner;
        BuildRegionsAndInnerEdges(F->CSFs, guard.regions, inner);
        if (guard.regions.GetCount() == 0 || !guard.regions[0]) continue;
        AQVList<QVBoundary*>& boundaries = guard.regions[0]->GetBoundaryList();
        int closed = 0, rims = 0, go = 1;
        for (int b = 0; b < boundaries.GetCount() && go == 1; ++b) {
            if (!boundaries[b]) continue;
            const AQVList<int> edges = gmtools::BoundaryEdges(*boundaries[b], &inner);
            const AQVList<int> all = gmtools::BoundaryEdges(*boundaries[b], nullptr);
            int c = 0;
            for (int e = 0; e < edges.GetCount(); ++e) {
                // One boundary that is not planar ends the whole scan through go. It adds to
                // neither count, so the sum below falls short and the feature stays unclassified.
                go = EdgesSpanPlane(all);
                if (go == 0) break;
                int p = 0, q = 0;
                const int coedge = gmtools::EdgeFaces(edges[e], p, q);
                if (IsRimEdge(coedge)) {
                    ++rims;
                    break;
                }
                // In local mode whatever lies across counts as closed, even no face at all.
                const auto closedAcross = [&](int across) {
                    return m_excludedFaceList.Find(across) || IsOwned(across) || m_localMode == 1;
                };
                if (F->CSFs.Find(p) && closedAcross(q)) {
                    ++c;
                    continue;
                }
                if (F->CSFs.Find(q) && closedAcross(p)) ++c;
            }
            // A rim edge leaves c short of the edge count, so no boundary is counted both as rim
            // and as closed. A boundary with only inner edges has an empty list, and 0 == 0 makes
            // it closed.
            if (c == edges.GetCount()) ++closed;
        }
        // With three boundaries, one stopped at a rim and two closed, 1 + 2 == 3 and the feature
        // becomes open.
        if (rims + closed == boundaries.GetCount()) F->m_kind = 2;
    }
}

void GenerMillRecognizer::ExtendIslandFeatures() {
    const int count = m_features.GetCount();
    for (int f = 0; f < count; ++f) {
        GenerMillFeature* F = m_features[f];
        if (!F || F->m_kind != 1) continue;
        gmtools::RegionListGuard guard;
        AQVList<int> inner;
        // The region is built before faces are added, so the walk covers the island's original
        // border; the flood below carries the growth further.
        BuildRegionsAndInnerEdges(F->CSFs, guard.regions, inner);
        if (guard.regions.GetCount() == 0 || !guard.regions[0]) continue;
        AQVList<QVBoundary*>& boundaries = guard.regions[0]->GetBoundaryList();
        for (int b = 0; b < boundaries.GetCount(); ++b) {
            if (!boundaries[b]) continue;
            const AQVList<int> edges = gmtools::BoundaryEdges(*boundaries[b], &inner);
            for (int e = 0; e < edges.GetCount(); ++e) {
                int p = 0, q = 0;
                const int coedge = gmtools::EdgeFaces(edges[e], p, q);
                if (IsRimEdge(coedge)) break;
                for (const int face : {p, q}) {
                    // On the quick route a border face may lie outside the input, but the flood
                    // from it still takes input faces only.
                    if (face == 0 || IsOwned(face) || !(m_inputFaces.Find(face) || m_quickRoute == 1)) continue;
                    F->CSFs.Add(face);
                    // The owner is entered before the flood, which adds neighbours but not the
                    // face it starts from and relies on ownership to leave that face alone.
                    m_faceOwners.SetAt(face, F);
                    FloodFeatureFaces(face, F);
                }
            }
        }
    }
}

// The caller must already have added the face to the feature. The flood crosses outer edges that
// are not concave, so it stops at concave edges, at owned faces and at the end of the input.
void GenerMillRecognizer::FloodFeatureFaces(int face, GenerMillFeature* feature) {
    if (face == 0 || !feature) return;
    // Depth first over explicit frames, so that a long run of convex faces cannot exhaust the call
    // stack: each frame walks the convex outer neighbours of one face.
    struct Frame {
        AQVList<int> next;
        int at = 0;
    };
    std::vector<Frame> frames;
    auto open = [&](int f) {
        const GenerMillFaceInfo* info = FindFaceInfo(f);
        // A face without a record opens no frame: it stays in the feature, but the flood does not
        // go past it.
        if (!info) return;
        frames.emplace_back();
        frames.back().next = info->m_otherOuterFaces;
    };
    open(face);
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.at >= top.next.GetCount()) {
            frames.pop_back();
            continue;
        }
        // The index is advanced and the face read before open is called, since a new frame can
        // move the vector's storage and leave top dangling.
        const int n = top.next[top.at++];
        if (IsOwned(n) || !m_inputFaces.Find(n)) continue;
        feature->CSFs.Add(n);
        // Ownership is set before the face is opened, so each face is taken once and the flood
        // ends even where faces touch in a ring.
        m_faceOwners.SetAt(n, feature);
        open(n);
    }
}
