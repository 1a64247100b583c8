// Cutting a swept face set into segment regions (the faces one piece of the path sweeps out) and
// putting them in chain order.
#include <memory>

#include "SweepFeature/SweepRecognizerSupport.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "featuremodel/QVCurveUtil.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

using namespace sweep_detail;

namespace {

// The normal is taken on the co-edge's own face. Calling this for a co-edge and its partner
// therefore gives the normals of the two faces that meet at the edge, each at the middle of the
// edge.
QVUnitVector FaceNormalAtCoEdgeMid(const QVCoEdge& c) {
    if (c.IsNull()) return QVUnitVector();
    return QVFace(c.GetFace()).GetNormalAtPos(c.GetMidPos());
}

}  // namespace

// Peels the set ring by ring: the faces along the first boundary of what remains form one region,
// are taken out, and the next boundary is read from the rest. The caller owns the regions
// appended, including those already in the list when a later ring fails and 0 is returned.
int WQCSweepRecognizer::SplitFacesByRings(const AQVList<int>& faces, AQVList<QVRegion*>& regions) {
    AQVList<int> remaining = faces;
    const int n = remaining.GetCount();
    // Carried faces go back into the remaining list, so a pass need not shrink it. The pass limit
    // guarantees an end: four faces get at most five passes.
    for (int pass = 0; pass <= n && remaining.GetCount() > 0; ++pass) {
        QVRegion rest(remaining, 1);
        rest.SeparateInnerBoundaries();
        if (rest.GetBoundaryList().GetCount() == 0 || !rest.GetBoundaryList()[0]) break;
        AQVList<int> coedges;
        GetFinCoEdgeTags(*rest.GetBoundaryList()[0], coedges);
        AQVList<int> ring;
        for (int i = 0; i < coedges.GetCount(); ++i) ring.AddUnique(QVCoEdge(coedges[i]).GetFace().GetTag());
        for (int i = 0; i < ring.GetCount(); ++i) remaining.Remove(ring[i]);

        AQVList<int> carry;
        for (int i = 0; i < ring.GetCount(); ++i) {
            const int f = ring[i];
            int met = 0, last = 0;
            for (int k = 0; k < remaining.GetCount(); ++k) {
                int convex = 0;
                if (GetSharedEdgeConvexity(QVFace(f), QVFace(remaining[k]), convex) != 0) {
                    ++met;
                    last = remaining[k];
                }
            }
            // A ring face that still meets two or more remaining faces also borders the next ring,
            // so it is carried over and may belong to both regions.
            if (met > 1) {
                carry.AddUnique(f);
            } else if (met == 1) {
                double dot = 0.0;
                if (IsPlanar(f) && IsPlanar(last)) {
                    dot = QVFace(f).GetPlaneNormal() % QVFace(last).GetPlaneNormal();
                } else {
                    const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(f), QVFace(last), nullptr);
                    const QVCoEdge partner = GetPartnerCoEdge(c);
                    dot = FaceNormalAtCoEdgeMid(c) % FaceNormalAtCoEdgeMid(partner);
                }
                // Normals that point against each other across the shared edge mean the surface
                // folds back there, and the whole split is given up. Perpendicular normals, with a
                // dot of 0, still pass.
                if (dot < -QV_RESABS) return 0;
            }
        }
        auto region = std::make_unique<QVRegion>(ring, 1);
        region->SeparateInnerBoundaries();
        // A ring of several faces has to be a band with exactly two boundaries, one towards each
        // neighbouring piece. A single face is exempt from this.
        if (ring.GetCount() > 1 && region->GetBoundaryList().GetCount() != 2) return 0;
        regions.Append(region.release());
        for (int i = 0; i < carry.GetCount(); ++i) remaining.AddUnique(carry[i]);
    }
    return regions.GetCount();
}

// Tries the split by opposed faces first. Failing that, it looks for a group of parallel edges
// whose neighbouring faces form a connected set, and grows the segments outward from that set.
int WQCSweepRecognizer::SplitSingleBoundaryFaces(const AQVList<int>& faces, AQVList<QVRegion*>& regions) {
    if (SplitByOpposedFaces(faces, regions)) return regions.GetCount();
    AQVList<int> edges;
    for (int i = 0; i < faces.GetCount(); ++i) AddAllUnique(edges, FaceEdges(faces[i]));

    AQVList<int> seed;
    QVCurveUtil util;
    // The scan index never moves: the edge under it is removed on each round, so the list shrinks
    // until a seed is found or no edge is left.
    for (int scan = 0; scan < edges.GetCount();) {
        const int first = edges[scan];
        edges.remove(scan);
        AQVList<int> chain;
        chain.Append(first);
        for (int k = 0; k < edges.GetCount();) {
            double distance = 0.0;
            if (util.AreEdgesParallel(QVEdge(first), QVEdge(edges[k]), distance, QV_RESABS)) {
                chain.Append(edges[k]);
                // Removal shifts the next edge into position k, so k advances only when nothing
                // was removed.
                edges.remove(k);
            } else {
                ++k;
            }
        }
        if (chain.GetCount() < 2) continue;
        AQVList<int> touched;
        for (int k = 0; k < chain.GetCount(); ++k) {
            int a = 0, b = 0;
            EdgeFaces(chain[k], a, b);
            if (a && faces.Find(a)) touched.AddUnique(a);
            if (b && faces.Find(b)) touched.AddUnique(b);
        }
        // A single touched face can be the seed only when it is the whole input. In a larger set,
        // at least two touched faces are needed.
        if ((touched.GetCount() > 1 || touched.GetCount() == faces.GetCount()) && IsConnectedFaceSet(touched)) {
            seed = touched;
            break;
        }
    }
    if (seed.GetCount() > 0) GrowSegmentRegions(seed, faces, regions);
    return regions.GetCount();
}

// Grows outward in layers: each region is built from the faces next to the previous one and must
// itself pass as a swept segment. If the seed fails that test, the list is returned unchanged. If
// a later layer fails, every region in the list is deleted, including those present before the
// call.
int WQCSweepRecognizer::GrowSegmentRegions(const AQVList<int>& seed, const AQVList<int>& faces,
                                           AQVList<QVRegion*>& regions) {
    AQVList<int> rest = faces;
    if (!AnalyseSweptFaces(seed, nullptr, nullptr, nullptr)) return regions.GetCount();
    regions.Append(new QVRegion(seed, 1));
    rest.RemoveList(seed);
    AQVList<int> layer = seed;
    while (rest.GetCount() > 0) {
        AQVList<int> next, held;
        for (int i = 0; i < layer.GetCount(); ++i) {
            const AQVList<int> around = AdjacentFaces(layer[i]);
            AQVList<int> inRest;
            for (int k = 0; k < around.GetCount(); ++k)
                if (rest.Find(around[k])) inRest.AddUnique(around[k]);
            // A layer face with at most one neighbour left hands that neighbour on. A face with
            // two or more stays in the next region itself, since it runs along more than one
            // piece. If face 5 still borders 6 and 7, then 5 is held, and 6 enters this layer only
            // through another face that borders it alone.
            if (inRest.GetCount() < 2)
                AddAllUnique(next, inRest);
            else
                held.AddUnique(layer[i]);
        }
        // At least one new face has to join. A layer made only of held faces would remove nothing
        // from the rest, and the loop would not end.
        const int onlyHeld = next.GetCount() == 0;
        AddAllUnique(next, held);
        if (onlyHeld || !AnalyseSweptFaces(next, nullptr, nullptr, nullptr)) {
            // The caller's owner object releases this same list again on exit, so the list must be
            // empty after this call.
            DeleteRegionList(regions);
            return 0;
        }
        regions.Append(new QVRegion(next, 1));
        layer = next;
        rest.RemoveList(next);
    }
    return regions.GetCount();
}

QVTagList WQCSweepRecognizer::GetFacesBorderingFace(const AQVList<int>& faces, int face) {
    QVTagList result;
    if (!face) return result;
    AQVList<int> shared;
    const AQVList<int> around = AdjacentFaces(face);
    for (int i = 0; i < around.GetCount(); ++i) {
        if (!faces.Find(around[i])) continue;
        const AQVList<int> between = SharedCoEdges(around[i], face);
        for (int k = 0; k < between.GetCount(); ++k) shared.AddUnique(QVCoEdge(between[k]).GetEdge().GetTag());
    }
    // The first chain of shared edges joined at common vertices; a lone edge forms no chain, and
    // then every shared edge is kept.
    AQVList<int> kept;
    if (shared.GetCount() > 1) {
        AQVList<int> chain;
        chain.Append(shared[0]);
        // Passes repeat until one adds nothing, because list order need not follow the chain. With
        // edges e1, e2, e3 where e1 meets e3 and e3 meets e2, the first pass adds e3, the second
        // adds e2 and the third ends the loop.
        for (int grown = 1; grown;) {
            grown = 0;
            for (int k = 0; k < shared.GetCount(); ++k)
                if (!chain.Find(shared[k])) {
                    for (int c = 0; c < chain.GetCount(); ++c)
                        if (EdgesShareVertex(chain[c], shared[k])) {
                            chain.Append(shared[k]);
                            grown = 1;
                            break;
                        }
                }
        }
        kept = chain.GetCount() > 1 ? chain : shared;
    } else {
        kept = shared;
    }
    for (int i = 0; i < kept.GetCount(); ++i) {
        int a = 0, b = 0;
        EdgeFaces(kept[i], a, b);
        // Each kept edge contributes the face on its other side, so a face that borders through
        // two edges is pushed twice.
        if (a == face)
            result.push(b);
        else if (b == face)
            result.push(a);
    }
    return result;
}

// Walks greedily from the first region: the first unused region found across a boundary of the
// current one comes next. There is no step back, so with pieces A-B-C and B listed first, the walk
// reaches B and A, leaves C out and returns 0. The chained list only borrows the pointers; the
// source list keeps ownership.
int WQCSweepRecognizer::ChainRegions(AQVList<QVRegion*> regions, AQVList<QVRegion*>& chained) {
    AQVList<QVRegion*> pool = regions;
    if (regions.GetCount() == 0) return 0;
    // The output may already hold entries, so only those added here are compared with the input
    // count.
    const int before = chained.GetCount();
    QVRegion* current = regions[0];
    chained.Append(current);
    pool.Remove(current);
    for (int step = 1; step < regions.GetCount(); ++step) {
        QVRegion* hit = nullptr;
        AQVList<QVBoundary*>& boundaries = current->GetBoundaryList();
        for (int b = 0; b < boundaries.GetCount() && !hit; ++b) {
            if (!boundaries[b]) continue;
            AQVList<int> coedges;
            GetFinCoEdgeTags(*boundaries[b], coedges);
            for (int k = 0; k < coedges.GetCount() && !hit; ++k) {
                const int across = QVCoEdge(coedges[k]).GetAdjacentFace().GetTag();
                for (int p = 0; p < pool.GetCount() && !hit; ++p)
                    if (pool[p] && pool[p]->GetFaceList().Find(across)) hit = pool[p];
            }
        }
        if (!hit) continue;
        current = hit;
        chained.Append(hit);
        pool.Remove(hit);
    }
    return chained.GetCount() - before == regions.GetCount() ? 1 : 0;
}
