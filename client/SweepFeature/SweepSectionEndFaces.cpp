// The end faces of the picked side faces of a swept cut: the planar faces that border the side
// faces, less those the cut splits into coplanar pieces, pruned to the faces whose common boundary
// with the side faces is one chain of edges.
#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

using namespace sweep_section;

// Sorts co-edges so that neighbours in the list touch. The start is the first one linked at just
// one end. For BC, AB, CD, BC is linked at both ends, AB at one, and the result is AB, BC, CD. A
// closed loop, an isolated co-edge met first, or a chain that cannot take in all the co-edges
// returns the input order.
QVTagList WQCSweepRecognizer::OrderEdgeChain(const QVTagList& coedges) {
    const int n = coedges.num_entry();
    int first = -1;
    for (int i = 0; i < n; ++i) {
        QVPosition si, ei;
        EdgeEnds(QVCoEdge(coedges[i]).GetEdge().GetTag(), si, ei);
        bool startLinked = false, endLinked = false;
        for (int j = 0; j < n && !(startLinked && endLinked); ++j) {
            if (j == i) continue;
            QVPosition sj, ej;
            EdgeEnds(QVCoEdge(coedges[j]).GetEdge().GetTag(), sj, ej);
            // One neighbour counts for one end, so in a loop of two edges the first is still
            // accepted as a start.
            if (si.distance(sj) < QV_RESABS || si.distance(ej) < QV_RESABS)
                startLinked = true;
            else if (ei.distance(sj) < QV_RESABS || ei.distance(ej) < QV_RESABS)
                endLinked = true;
        }
        if (startLinked && endLinked) continue;
        if (startLinked || endLinked) first = i;
        break;
    }
    if (first < 0) return coedges;
    QVTagList chain;
    chain.push(coedges[first]);
    for (int step = 0; step < n && chain.num_entry() < n; ++step) {
        const int last = chain[chain.num_entry() - 1];
        for (int k = 0; k < n; ++k) {
            if (chain.find(coedges[k]) || !CoEdgesTouch(last, coedges[k])) continue;
            chain.push(coedges[k]);
            break;
        }
    }
    return chain.num_entry() == n ? chain : coedges;
}

// Each co-edge but the last must touch a later one, which links them all to the last. The order
// matters: BC, AB, CD fails at AB although the edges are connected, so lists go through
// OrderEdgeChain first. Fewer than two co-edges pass.
int WQCSweepRecognizer::IsConnectedEdgeChain(const QVTagList& coedges) {
    const int n = coedges.num_entry();
    if (n < 2) return 1;
    QVTagList passed;
    for (int i = 0; i < n; ++i) {
        bool ok = passed.num_entry() + 1 == n;
        for (int j = i + 1; j < n && !ok; ++j)
            if (!passed.find(coedges[j]) && CoEdgesTouch(coedges[i], coedges[j])) ok = true;
        if (!ok) return 0;
        passed.push(coedges[i]);
    }
    return 1;
}

// Returns 0 just for a body without faces; 1 does not promise two end faces, so the caller has to
// look at the count. `out` is added to, and faces already in it take part in the pruning.
int WQCSweepRecognizer::FindSweepEndFaces(const AQVList<int>& sideFaces, const QVBody& body, AQVList<int>& out) {
    QVTagList sides;
    for (int i = 0; i < sideFaces.GetCount(); ++i) sides.PushUnique(sideFaces[i]);
    QVTagList all;
    body.GetAllFaces(all);
    if (all.num_entry() == 0) return 0;
    QVTagList candidates;
    for (int i = 0; i < sides.num_entry(); ++i)
        for (int k = 0; k < all.num_entry(); ++k) {
            const int face = all[k];
            if (IsPlanar(face) && !sides.find(face) && ShareEdge(sides[i], face)) candidates.PushUnique(face);
        }
    if (candidates.num_entry() < 3) {
        for (int i = 0; i < candidates.num_entry(); ++i) out.AddUnique(candidates[i]);
    } else {
        for (int i = 0; i < candidates.num_entry(); ++i) {
            const QVPosition p = InteriorPoint(candidates[i]);
            bool split = false;
            for (int k = 0; k < candidates.num_entry() && !split; ++k) {
                if (k == i) continue;
                // A top face split by a slot leaves two pieces in one plane, each with its
                // interior point on the other's plane, so both are dropped; the faces at the
                // slot's ends stay.
                split = p.is_on_plane(InteriorPoint(candidates[k]), UnitPlaneNormal(candidates[k])) != 0;
            }
            if (!split) out.AddUnique(candidates[i]);
        }
    }
    // Each pass removes at most one face, so the list's length bounds the passes.
    while (out.GetCount() > 2) {
        int removed = 0;
        for (int i = 0; i < out.GetCount() && !removed; ++i) {
            const int face = out[i];
            QVTagList shared;
            for (int s = 0; s < sides.num_entry(); ++s) {
                if (!ShareEdge(face, sides[s])) continue;
                shared.PushAllUnique(GetSharedEdges(QVFace(face), QVFace(sides[s])));
            }
            // A face that meets the sides along separate edges, as one spanning both walls of a
            // slot does, is not an end. Removal ends the inner loop because the list has changed
            // under it.
            if (!IsConnectedEdgeChain(OrderEdgeChain(shared))) {
                out.Remove(face);
                removed = 1;
            }
        }
        if (!removed) break;
    }
    return 1;
}
