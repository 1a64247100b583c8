// Obstruction tests of chain ends and the splits of coaxial groups at obstacles: rays fired from
// sample points just inside an end's rim, outwards along the chain axis, against the part's solid.
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "ffeature/topology/QVHoleNCMcInfo.h"
#include "geometry/QVTolerance.h"
#include "holes/chains/QVHoleChainBuilder.h"
#include "holes/chains/QVHoleLayer.h"
#include "holes/coaxial/HoleRecordAccess.h"
#include "holes/coaxial/QVCoaxialChainBuilder.h"
#include "modelutil/CoEdgeSamples.h"

namespace {

// The solid is reached from the first coedge through its face. An empty list leads to a body made
// from 0, so callers check for a boundary first.
QVBody ObstructionBodyOf(const AQVList<int>& coedges) {
    if (coedges.GetCount() == 0) return QVBody(0);
    return QVBody(QVCoEdge(coedges[0]).GetFace().GetBody());
}

int ObstructionFireRay(const QVBody& body, const QVUnitVector& v, const QVPosition& from, QVPosition& hit) {
    return body.PickNearestAlongRays(v, &from, 1, from, hit);
}

int ObstructionReverseChain(QVHoleChain* chain) {
    QVHoleChainBuilder builder;
    return builder.ReverseChain(chain);
}

QVPosition ObstructionFoot(const QVPosition& p, const QVPosition& linePoint, const QVUnitVector& dir) {
    return p.project(linePoint, dir);
}

}  // namespace

// Fills points with the centre and then n - 1 samples shared out over the coedges; the array must
// hold n positions. For n = 9 and three coedges, s is 2 and the counts are 2, 2 and 4, the last
// coedge taking the remainder. With fewer samples than coedges, the first coedges get one each.
int QVCoaxialChainBuilder::SampleEndBoundary(const AQVList<int>& coedges, const QVPosition& centre,
                                             const QVUnitVector& v, int n, QVPosition* points, double radius) {
    if (!points || n < 1) return 1;
    points[0] = centre;
    const int m = n - 1;
    const int k = coedges.GetCount();
    if (m > 0 && k > 0) {
        int s = m / k;
        if (s < 1) s = 1;
        int slot = 1;
        for (int c = 0; c < k && c != m; ++c) {
            int count = s;
            if (c == k - 1) {
                count = m - (k - 1) * s;
                if (count <= 0) break;
            }
            double t0 = 0.0, t1 = 0.0;
            const QVCoEdge coedge(coedges[c]);
            CoEdgeParamRange(coedge, t0, t1);
            for (int j = 0; j < count && slot <= m; ++j) {
                // The samples begin at t0 and stop short of t1: a count of 4 gives the fractions
                // 0, 1/4, 1/2 and 3/4 of the range.
                points[slot++] = CoEdgePositionAtParam(coedge, t0 + j * (t1 - t0) / count);
            }
        }
        for (; slot <= m; ++slot) points[slot] = centre;
    } else {
        // Without a boundary every ray starts at the centre.
        for (int slot = 1; slot <= m; ++slot) points[slot] = centre;
    }
    const double a = 0.001 * UNIT_CONV_FACTOR;
    const double b = 0.01 * radius;
    // Samples are laid into the end plane and drawn towards the centre, so that rays do not start
    // on the rim itself. The step is the larger of a and b. Were UNIT_CONV_FACTOR 1, radius 5
    // would give 0.05 and radius 0 would give 0.001. A radius of 0.0005 is smaller than a, so the
    // step drops to 0.000005, and the point also moves that far along v.
    for (int i = 1; i <= m; ++i) {
        QVPosition p = points[i].project_on_plane(centre, v);
        double inward = 0.0;
        if (radius != 0.0 && radius < a - 1e-8) {
            p += QVVector(v) * b;
            inward = b;
        } else {
            inward = a > b ? a : b;
        }
        const QVVector towards = centre - p;
        if (towards.len() > 0.0) p += QVVector(normalise(towards)) * inward;
        points[i] = p;
    }
    return 1;
}

// Stops at the first ray that meets the body. The return value is 1 either way, so the answer has
// to be read from hit.
int QVCoaxialChainBuilder::AnyRayHits(const QVBody& body, const QVPosition& centre, const QVUnitVector& v, int n,
                                      const QVPosition* points, int& hit) {
    (void)centre;
    hit = 0;
    for (int i = 0; i < n; ++i) {
        QVPosition at;
        hit = ObstructionFireRay(body, v, points[i], at);
        if (hit) break;
    }
    return 1;
}

// Rays are fired one by one in the order of the points, and the first hit near enough wins, even
// if a later ray would hit closer. A length of 0 or less accepts the first hit at any distance.
int QVCoaxialChainBuilder::FirstHitWithin(const QVBody& body, const QVPosition& centre, const QVUnitVector& v, int n,
                                          const QVPosition* points, int& hit, QVPosition& hitPoint, double length) {
    hit = 0;
    bool any = false;
    QVPosition last;
    for (int i = 0; i < n; ++i) {
        QVPosition at;
        hit = ObstructionFireRay(body, v, points[i], at);
        if (!hit) continue;
        any = true;
        last = at;
        if (length <= 0.0) {
            hitPoint = at;
            return 1;
        }
        // The distance is taken along the axis, so the sideways offset of a sample does not count.
        // With length 10, a hit whose foot is 12 away is passed over and a later one at 8 is
        // taken.
        if (ObstructionFoot(at, centre, v).distance(centre) <= length + 1e-8) {
            hitPoint = at;
            return 1;
        }
    }
    if (any) hitPoint = last;
    return 1;
}

// Records blocked ends in the chain type: 3 becomes 7 with one end blocked and 10 with both, 1
// becomes 8, and 4 becomes 9. The new types match none of the tested ones, so a second call leaves
// such chains alone. A chain that is no longer type 3 also keeps its record from being merged by
// MergeThroughGroups.
int QVCoaxialChainBuilder::ClassifyObstructedEnds(AQVList<QVHoleChain*>& chains, int& reversed) {
    const int n = m_options.ObstructionSamples;
    for (int c = 0; c < chains.GetCount(); ++c) {
        QVHoleChain* chain = chains[c];
        if (!chain) continue;
        AQVList<QVHoleFeature*>& holes = chain->GetHoles();
        if (holes.GetCount() == 0) continue;
        QVHoleFeature* first = holes[0];
        QVHoleFeature* last = holes[holes.GetCount() - 1];
        if (!first || !last) continue;
        const int type = chain->GetChainType();
        const QVUnitVector d = hra::ChainDirection(chain);
        const QVPosition origin = hra::ChainOrigin(chain);
        const QVPosition axisEnd = hra::ChainAxisPosition(chain);
        const AQVList<int> e2(first->GetEnd2CoEdges());
        const AQVList<int> e1(last->GetEnd1CoEdges());
        if (n <= 0) return 1;
        if (e2.GetCount() == 0) continue;
        const QVBody body = ObstructionBodyOf(e2);
        std::vector<QVPosition> points(static_cast<std::size_t>(n));
        const QVUnitVector back(-d);
        if (type == 3) {
            const double r0 = first->GetHoleParam() ? first->GetHoleParam()->GetEnd1Radius() : 0.0;
            int hitOrigin = 0, hitAxis = 0;
            SampleEndBoundary(e2, origin, back, n, points.data(), r0);
            AnyRayHits(body, origin, back, n, points.data(), hitOrigin);
            const double r1 = last->GetHoleParam() ? last->GetHoleParam()->GetEnd2Radius() : 0.0;
            SampleEndBoundary(e1, axisEnd, d, n, points.data(), r1);
            AnyRayHits(body, axisEnd, d, n, points.data(), hitAxis);
            if (hitOrigin && hitAxis) {
                chain->SetChainType(10);
            } else if (hitOrigin || hitAxis) {
                chain->SetChainType(7);
                if (hitOrigin) {
                    // Type 7 stands for a block at the axis-position end, which is where
                    // ComputeHoleExtent casts its ray. A chain blocked at its origin is therefore
                    // turned round, and the flag tells MakeCoaxialChainInfo to sort again.
                    ObstructionReverseChain(chain);
                    reversed = 1;
                }
            }
        } else if (type == 1 || type == 4) {
            int hitOrigin = 0;
            SampleEndBoundary(e2, origin, back, n, points.data(), 0.0);
            AnyRayHits(body, origin, back, n, points.data(), hitOrigin);
            if (hitOrigin) chain->SetChainType(type == 1 ? 8 : 9);
        }
    }
    return 1;
}

// A hole counts with the smaller of its two end radii, and on a tie the first one met stays. When
// no hole has parameters both indices are 0, so the caller must still check that such a hole
// exists.
void QVCoaxialChainBuilder::FindNarrowestHole(AQVList<QVHoleChain*>& chains, int& chainIndex, int& holeIndex) {
    chainIndex = 0;
    holeIndex = 0;
    double best = 1e12;
    for (int c = 0; c < chains.GetCount(); ++c) {
        if (!chains[c]) continue;
        AQVList<QVHoleFeature*>& holes = chains[c]->GetHoles();
        for (int h = 0; h < holes.GetCount(); ++h) {
            if (!holes[h] || !holes[h]->GetHoleParam()) continue;
            const QVHoleParam* param = holes[h]->GetHoleParam();
            const double r = param->GetEnd1Radius() < param->GetEnd2Radius() ? param->GetEnd1Radius()
                                                                               : param->GetEnd2Radius();
            if (r < best - 1e-8) {
                best = r;
                chainIndex = c;
                holeIndex = h;
            }
        }
    }
}

// Looks only at the first and last chains, so the list must already be sorted along the axis. With
// an empty list or a missing outer chain, p and q keep their values. Which end becomes p depends
// on the pair order, so p - q may point either way along the axis.
void QVCoaxialChainBuilder::FarthestEndPoints(AQVList<QVHoleChain*> chains, QVPosition& p, QVPosition& q) {
    if (chains.GetCount() == 0) return;
    QVHoleChain* first = chains[0];
    QVHoleChain* last = chains[chains.GetCount() - 1];
    if (!first || !last) return;
    const QVPosition ends[4] = {hra::ChainOrigin(first), hra::ChainAxisPosition(first), hra::ChainOrigin(last),
                                hra::ChainAxisPosition(last)};
    static const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    double best = -1.0;
    for (const auto& pair : pairs) {
        const double d = ends[pair[0]].distance(ends[pair[1]]);
        if (d > best + 1e-8) {
            best = d;
            p = ends[pair[0]];
            q = ends[pair[1]];
        }
    }
}

// Tests each group with rays fired both ways from its narrowest hole, since material in the common
// axis shows there first, and replaces a group by two when a hit falls between its outer ends.
// Groups that cannot be divided cleanly are regrouped after the loop, so those new records are not
// tested again.
int QVCoaxialChainBuilder::SplitGroupsAtObstacles(AQVList<QVCoaxialChainInfo*>& records) {
    const int n = m_options.ObstructionSamples;
    AQVList<QVHoleChain*> leftover;
    // With no samples no ray can be fired: the groups stay as they are.
    if (n < 1) return 1;
    for (int i = 0; i < records.GetCount(); ++i) {
        QVCoaxialChainInfo* record = records[i];
        if (!record) continue;
        AQVList<QVHoleChain*> chains(*record);
        int wi = 0, hi = 0;
        FindNarrowestHole(chains, wi, hi);
        // The chain is fetched before the sort below, because wi counts in the unsorted order.
        QVHoleChain* w = chains.GetCount() > wi ? chains[wi] : nullptr;
        if (!w || w->GetHoles().GetCount() <= hi) continue;
        QVHoleFeature* h0 = w->GetHoles()[hi];
        if (!h0 || !h0->GetHoleParam()) continue;
        const QVHoleParam* param = h0->GetHoleParam();
        AQVList<int> ring;
        if (param->GetEnd1Radius() < param->GetEnd2Radius() - 1e-8 && h0->GetEnd1CoEdges().GetCount() > 0)
            ring = h0->GetEnd1CoEdges();
        else
            ring = h0->GetEnd2CoEdges();
        if (ring.GetCount() == 0) continue;
        const QVBody body = ObstructionBodyOf(ring);
        const QVPosition origin = hra::ChainOrigin(w);
        const QVUnitVector d = hra::ChainDirection(w);
        const QVUnitVector back(-d);
        std::vector<QVPosition> points(static_cast<std::size_t>(n));
        SampleEndBoundary(ring, origin, back, n, points.data(), 0.0);
        chains.Sort(CompareChainMidpoints);
        QVPosition p, q;
        FarthestEndPoints(chains, p, q);
        const double length = p.distance(q);
        int hitB = 0, hitF = 0;
        QVPosition hb, hf;
        FirstHitWithin(body, origin, back, n, points.data(), hitB, hb, length);
        FirstHitWithin(body, origin, d, n, points.data(), hitF, hf, length);
        // Material only behind the origin turns this chain round and leaves the group whole.
        if (hitB && !hitF) {
            ObstructionReverseChain(w);
            continue;
        }
        if (!hitB && !hitF) continue;
        QVPosition h = hitB ? hb : hf;
        const QVUnitVector u = normalise(p - q);
        const QVPosition m = ObstructionFoot(h, q, u);
        // With q at 0, p at 100 and the foot at 40, both distances are below 100 and the hit is
        // inside. A foot at 130 is too far from q, and one at -5 too far from p.
        bool inside = !(m.distance(q) > length - 1e-8 || m.distance(p) > length - 1e-8);
        if (!inside) {
            const QVPosition v = ObstructionFoot(p, q, u);
            const QVPosition bf = ObstructionFoot(hf, q, u);
            // The backward hit may lie outside while the forward one lies between the ends. With q
            // at 0, p at 100, hb at -5 and hf at 40, both ends are on the same side of -5 but on
            // opposite sides of 40, so hf becomes the split point. The inequality tests keep
            // zero-length vectors away from normalise.
            if (hitB && hitF && !(m == v) && !(q == m) && !(q == bf) && !(v == m) && !(v == bf)) {
                if (normalise(v - m) == normalise(q - m)) {
                    if (!(normalise(v - bf) == normalise(q - bf))) {
                        h = hf;
                        inside = true;
                    }
                } else {
                    inside = true;
                }
            }
        }
        if (!inside) continue;
        AQVList<QVCoaxialChainInfo*> split;
        const int ok = SplitGroupAtPoint(h, *record, split);
        if (!ok) leftover.AddAll(chains);
        // The old record goes whether or not the split worked. Its chains live on, either in the
        // new records or in the leftover list.
        records.remove(i);
        delete record;
        if (ok) {
            for (int s = 0; s < split.GetCount(); ++s) records.InsertAt(split[s], i + s);
        }
        --i;  // go on with the first new record, or with the record that took the old one's place
    }
    if (leftover.GetCount() > 0) {
        AQVList<QVHoleChain*> copy(leftover);
        AQVList<QVCoaxialChainInfo*> regrouped;
        GroupLeftoverChains(copy, regrouped);
        records.AddAll(regrouped);
    }
    return 1;
}

// Places each chain by the signed distances of its two ends from the point along the axis. For a
// point at 40, a chain from 10 to 30 gives -30 and -10 and goes before; one from 35 to 60 gives -5
// and 20, is cut through, and the split fails. An end lying on the point leaves the choice to the
// other end.
int QVCoaxialChainBuilder::SplitGroupAtPoint(const QVPosition& point, QVCoaxialChainInfo& record,
                                             AQVList<QVCoaxialChainInfo*>& out) {
    AQVList<QVHoleChain*> chains(record);
    chains.Sort(CompareChainMidpoints);
    QVPosition p, q;
    FarthestEndPoints(chains, p, q);
    const QVUnitVector u = normalise(p - q);
    const QVPosition m = ObstructionFoot(point, q, u);
    AQVList<QVHoleChain*> before, after;
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain) return 0;
        const QVPosition e = ObstructionFoot(hra::ChainAxisPosition(chain), q, u);
        const QVPosition g = ObstructionFoot(hra::ChainOrigin(chain), q, u);
        const double le = (e - m) % QVVector(u);
        const double lg = (g - m) % QVVector(u);
        if (le < -1e-8 && lg < -1e-8) {
            before.Add(chain);
        } else if (le > 1e-8 && lg > 1e-8) {
            after.Add(chain);
        } else if (e == m) {
            (lg < -1e-8 ? before : after).Add(chain);
        } else if (!(g == m)) {
            return 0;  // the point cuts through the chain
        } else {
            (le > 1e-8 ? after : before).Add(chain);
        }
    }
    // Both failure exits come before a record is made, so after a 0 the output list is unchanged.
    if (before.GetCount() == 0 || after.GetCount() == 0) return 0;
    const QVUnitVector saved = ChainSortDirection;
    // Each side is sorted along its own first chain's direction. The shared direction is put back
    // after each sort so that one side does not influence the other.
    for (AQVList<QVHoleChain*>* side : {&before, &after}) {
        if ((*side)[0]) ChainSortDirection = hra::ChainDirection((*side)[0]);
        side->Sort(CompareChainMidpoints);
        ChainSortDirection = saved;
    }
    AQVList<QVCoaxialChainInfo*> made;
    MakeCoaxialChainInfo(before, made);
    MakeCoaxialChainInfo(after, made);
    for (int i = 0; i < made.GetCount(); ++i) out.AddUnique(made[i]);
    return 1;
}

void QVCoaxialChainBuilder::GroupLeftoverChains(AQVList<QVHoleChain*>& chains, AQVList<QVCoaxialChainInfo*>& out) {
    chains.Sort(CompareChainMidpoints);
    while (chains.GetCount() > 0) {
        QVHoleChain* f = chains[0];
        chains.remove(0);
        AQVList<QVHoleChain*> group;
        group.Add(f);
        for (int i = 0; f && i < chains.GetCount(); ++i) {
            QVHoleChain* c = chains[i];
            if (!c || !FindCommonNeighbourChain(f, c)) continue;
            // A result of 0 means not parallel; the same and the opposite sense both pass.
            // Partners are compared with the first chain f, not with one another.
            if (parallel(hra::ChainDirection(f), hra::ChainDirection(c)) == 0) continue;
            group.Add(c);
            chains.remove(i);
            --i;
        }
        MakeCoaxialChainInfo(group, out);
    }
}

// Start belongs to end 1 and end to end 2. Only the first and last holes of a chain can have a
// position moved by rays, and the chain type tells which side is blocked: 7 at the last hole's end
// 1, 8 and 9 at the first hole's end 2, 10 at both. Other holes report their own end centres.
int QVCoaxialChainBuilder::ComputeHoleExtent(QVHoleFeature* hole, QVCoaxialChainInfo record, QVHoleNCMcInfo* out) {
    (void)record;
    if (!hole || !hole->GetChain() || !hole->GetHoleParam() || !out) return 0;
    QVHoleChain* chain = hole->GetChain();
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    if (holes.GetCount() == 0) return 0;
    QVHoleFeature* first = holes[0];
    QVHoleFeature* last = holes[holes.GetCount() - 1];
    if (!first || !last) return 0;
    const QVHoleParam* param = hole->GetHoleParam();
    const QVUnitVector v = hra::HoleAxis(param);
    const QVPosition e1 = hra::End1Point(param), e2 = hra::End2Point(param);
    QVPosition start = e1, end = e2;
    if (hole == first || hole == last) {
        // Without an end-2 boundary on the first hole there is no body to fire at: the hole's own
        // end centres stand.
        if (first->GetEnd2CoEdges().GetCount() > 0) {
            const QVBody body = ObstructionBodyOf(first->GetEnd2CoEdges());
            const QVUnitVector back(-v);
            start = QVPosition();
            end = QVPosition();
            switch (chain->GetChainType()) {
                case 7:
                    if (hole == last)
                        CastExtentRay(body, last->GetEnd1CoEdges(), v, e1, start);
                    else
                        start = e1;
                    end = e2;
                    break;
                case 8:
                case 9:
                    if (hole == first)
                        CastExtentRay(body, first->GetEnd2CoEdges(), back, e2, end);
                    else
                        end = e2;
                    start = e1;
                    break;
                case 10:
                    CastExtentRay(body, last->GetEnd1CoEdges(), v, e1, start);
                    CastExtentRay(body, first->GetEnd2CoEdges(), back, e2, end);
                    break;
                default:
                    start = e1;
                    end = e2;
                    break;
            }
        }
    }
    out->SetStart(start);
    out->SetEnd(end);
    return 1;
}

// Fires all samples in one call and writes out only when something is hit, while the return value
// is 1 in either case. The radius is passed as 0, so the samples move inwards by the fixed step of
// SampleEndBoundary.
int QVCoaxialChainBuilder::CastExtentRay(const QVBody& body, const AQVList<int>& coedges, const QVUnitVector& v,
                                         const QVPosition& centre, QVPosition& out) {
    const int n = m_extentOptions.ObstructionSamples;
    // With no samples nothing is fired and the position keeps its value.
    if (n < 1) return 1;
    std::vector<QVPosition> points(static_cast<std::size_t>(n));
    SampleEndBoundary(coedges, centre, v, n, points.data(), 0.0);
    QVPosition hit;
    if (body.PickNearestAlongRays(v, points.data(), n, centre, hit)) out = hit;
    return 1;
}
