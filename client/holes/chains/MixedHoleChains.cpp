// Input preparation (narrow holes, outward sense) and mixed-type chaining, where depressions,
// protrusions and mixed holes may share one chain.
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVTolerance.h"
#include "holes/chains/HoleChainEvents.h"
#include "holes/chains/HoleChainGeometry.h"
#include "holes/chains/HoleChainOrdering.h"
#include "holes/chains/HoleChainServices.h"
#include "holes/chains/HoleFaceIndex.h"
#include "holes/chains/QVHoleChainBuilder.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

using namespace hole_chain_geom;

namespace {

AQVList<QVHoleFeature*> ReversedHoleOrder(const AQVList<QVHoleFeature*>& holes) {
    AQVList<QVHoleFeature*> reversed;
    for (int i = holes.GetCount() - 1; i >= 0; --i) reversed.Add(holes[i]);
    return reversed;
}

int MixedStartType(QVHoleFeature* first, const QVVector& dir) {
    return SameWithinFixed(AxisOf(first->GetHoleParam()), dir) ? first->GetEnd2Type() : first->GetEnd1Type();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Input preparation

void QVHoleChainBuilder::RemoveNarrowHoles(AQVList<QVHoleFeature*>& holes) {
    AQVList<QVHoleFeature*> narrow;
    const double limit = m_options.GetMinimumWrapAngle() - QV_RESABS;
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* h = holes[i];
        if (h && h->GetHoleParam() && h->GetHoleParam()->GetWrapAngle() < limit) narrow.AddUnique(h);
    }
    holes.RemoveList(narrow);
    for (int i = 0; i < narrow.GetCount(); ++i) delete narrow[i];
}

void QVHoleChainBuilder::DetectOutwardSense(AQVList<QVHoleFeature*>& holes) {
    int sense = 1;
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* h = holes[i];
        if (!h || !h->GetHoleParam() || (h->GetVolumeType() != 1 && h->GetVolumeType() != 2)) continue;
        if (h->GetFaces().GetCount() > 0) {
            const QVFace face(h->GetFaces()[0]);
            const QVPosition point = GetFaceInteriorPoint(face);
            const QVVector normal = face.GetNormalAtPos(point);
            QVHoleParam* p = h->GetHoleParam();
            const QVVector towardsAxis = UnitOf(ProjectOnLine(point, AxisPointOf(p), AxisOf(p)) - point);
            const double d = normal % towardsAxis;
            if ((h->GetVolumeType() == 1 && d < -kFixedTol) || (h->GetVolumeType() == 2 && d > kFixedTol)) sense = 0;
        }
        break;
    }
    SetOutwardSense(sense);
}

void QVHoleChainBuilder::SetOutwardSense(int sense) {
    static const int kOutward[6] = {0, 2, 1, 3, 5, 6};
    static const int kInward[6] = {1, 3, 0, 2, 6, 5};
    m_outwardSense = sense;
    const int* row = sense == 1 ? kOutward : kInward;
    for (int i = 0; i < 6; ++i) m_convexityCodes[i] = row[i];
}

// ---------------------------------------------------------------------------------------------
// Mixed-type chaining

int QVHoleChainBuilder::BuildMixedChains(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleChain*>& chains) {
    int count = holes.GetCount();
    if (!hole_chain_events::Send(hole_chain_events::kLayerCreated, &count)) return 0;
    for (int i = 0; i < holes.GetCount(); ++i) {
        if (holes[i]) holes[i]->SetChain(nullptr);
    }
    AQVList<QVHoleChain*> rejected;
    AQVList<QVHoleFeature*> leftover;
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* seed = holes[i];
        if (!hole_chain_events::Send(hole_chain_events::kChainFeatureProcessed, seed)) break;
        if (!seed || seed->GetChain()) continue;
        QVHoleChain* chain = new QVHoleChain();
        AQVList<QVHoleFeature*> candidates;
        CollectChainCandidates(chain, seed, candidates);
        AQVList<QVHoleFeature*> cutOff;
        if (!BuildMixedChain(chain, candidates, cutOff, leftover)) {
            // The discarded chain is deleted; no hole may keep naming it.
            for (int j = 0; j < holes.GetCount(); ++j) {
                if (holes[j] && holes[j]->GetChain() == chain) holes[j]->SetChain(nullptr);
            }
            DestroyChain(chain);
            continue;
        }
        SetChainVolumeType(chain);
        int stop = 0;
        if (AcceptMixedChain(chain, rejected)) {
            if (chain->GetVolumeType() == 3) SetMixedChainEnds(chain);
            chains.Add(chain);
            if (!hole_chain_events::Send(hole_chain_events::kPostChainCreate, chain)) stop = 1;
        }
        for (int j = 0; j < cutOff.GetCount(); ++j) {
            if (cutOff[j] && cutOff[j]->GetChain() == chain) cutOff[j]->SetChain(nullptr);
        }
        if (stop) break;
    }
    DeleteChains(chains, rejected);
    UnlinkHoles(leftover);
    return 1;
}

void QVHoleChainBuilder::SetChainVolumeType(QVHoleChain* chain) {
    if (!chain) return;
    int seen[4] = {0, 0, 0, 0};
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    for (int i = 0; i < holes.GetCount(); ++i) {
        if (!holes[i]) continue;
        const int v = holes[i]->GetVolumeType();
        if (v >= 1 && v <= 3) seen[v] = 1;
        if (seen[1] + seen[2] + seen[3] >= 2) {
            chain->SetVolumeType(3);
            return;
        }
        if (seen[1] && !seen[2] && !seen[3]) chain->SetVolumeType(1);
        if (seen[2] && !seen[1] && !seen[3]) chain->SetVolumeType(2);
    }
}

int QVHoleChainBuilder::OrderChainHoles(QVHoleChain* chain, AQVList<QVHoleFeature*>& extra,
                                        AQVList<QVHoleFeature*>& cutOff) {
    if (!chain) return 0;
    const QVVector dir = DirectionOf(chain);
    AQVList<QVHoleFeature*> holes(chain->GetHoles());
    if (holes.GetCount() > 1) {
        QVHoleFeature* first = holes[0];
        QVHoleFeature* last = holes[holes.GetCount() - 1];
        if (!first || !last || !first->GetHoleParam() || !last->GetHoleParam()) return 1;
        const int startType = MixedStartType(first, dir);
        if ((last->GetHoleParam()->GetRadius() > first->GetHoleParam()->GetRadius() + kFixedTol &&
             last->GetEnd1Type() == 2) ||
            (first->GetVolumeType() == 1 && startType == 1)) {
            SetDirectionOf(chain, -dir);
            holes = ReversedHoleOrder(holes);
        }
    }
    holes.AddAll(extra);
    HoleFaceIndexScope index(holes);
    for (int i = 0; i + 1 < holes.GetCount(); ++i) {
        QVHoleFeature* a = holes[i];
        int found = -1;
        for (int j = i + 1; j < holes.GetCount(); ++j) {
            QVHoleFeature* b = holes[j];
            int coedge = 0;
            if (!a || !b || !FindSharedCoEdge(a, b, coedge)) continue;
            if (a->GetVolumeType() == 1 && b->GetVolumeType() == 2 && IsConvexCode(HoleChainEdgeConvexity(coedge)))
                continue;
            found = j;
            break;
        }
        if (found < 0) {
            while (holes.GetCount() > i + 1) {
                cutOff.Add(holes[i + 1]);
                holes.remove(i + 1);
            }
            break;
        }
        if (found != i + 1) {
            QVHoleFeature* b = holes[found];
            holes.remove(found);
            holes.InsertAt(b, i + 1);
        }
    }
    if (holes.GetCount() > 1) {
        QVHoleFeature* first = holes[0];
        QVHoleFeature* last = holes[holes.GetCount() - 1];
        if (first && last && first->GetHoleParam() && last->GetHoleParam()) {
            const int fv = first->GetVolumeType();
            const int lv = last->GetVolumeType();
            if ((fv == 1 || fv == 3) && (lv == 1 || lv == 3) &&
                last->GetHoleParam()->GetRadius() > first->GetHoleParam()->GetRadius() + kFixedTol &&
                last->GetEnd1Type() == 2)
                holes = ReversedHoleOrder(holes);
            if (fv == 2 && lv != 2) holes = ReversedHoleOrder(holes);
        }
    }
    chain->SetHoles(holes);
    return 1;
}

int QVHoleChainBuilder::HasOpenBoundary(QVHoleChain* chain) {
    if (!chain) return 1;
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    HoleFaceIndexScope index(holes);
    AQVList<int> faces;
    int marked = 0;
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* h = holes[i];
        if (!h) continue;
        faces.AddAllUnique(h->GetFaces());
        faces.AddAllUnique(h->GetEnd1BottomFaces());
        faces.AddAllUnique(h->GetEnd2BottomFaces());
        if (h->HasProtrusion()) ++marked;
    }
    if (marked == 0) return 0;
    if (holes.GetCount() == 1) return 1;
    QVRegion region(faces, 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() == 1) return 0;
    int open = 0;
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        QVBoundary* boundary = boundaries[b];
        if (!boundary) continue;
        for (int f = 0; f < boundary->GetCount(); ++f) {
            QVFin* fin = (*boundary)[f];
            if (!fin) continue;
            const int coedge = fin->GetCoEdge().GetTag();
            if (HoleChainEdgeConvexity(coedge) != m_convexityCodes[2]) continue;
            const AQVList<QVHoleFeature*>* owners = FindHoleFaceIndex(QVCoEdge(coedge).GetFace().GetTag());
            if (!owners) continue;
            int counts = 0;
            for (int k = 0; k < owners->GetCount() && !counts; ++k) {
                QVHoleFeature* h = (*owners)[k];
                if (!h || h->GetVolumeType() != 3 || !h->GetHoleParam()) continue;
                int other = 0;
                if (h->GetEnd1CoEdges().Find(coedge)) {
                    other = h->GetEnd2CoEdges().GetCount() > 0 ? h->GetEnd2CoEdges()[0] : 0;
                } else if (h->GetEnd2CoEdges().Find(coedge)) {
                    other = h->GetEnd1CoEdges().GetCount() > 0 ? h->GetEnd1CoEdges()[0] : 0;
                } else {
                    continue;
                }
                if (other && HoleChainFaceSide(h->GetHoleParam(), coedge, other) == 1) counts = 1;
            }
            if (counts && !FindHoleFaceIndex(QVCoEdge(coedge).GetAdjacentFace().GetTag())) {
                open = 1;
                break;
            }
        }
    }
    return open;
}

int QVHoleChainBuilder::AlignMixedHoles(AQVList<QVHoleFeature*>& holes) {
    if (holes.GetCount() == 0) return 1;
    HoleFaceIndexScope index(holes);
    for (int i = 1; i < holes.GetCount(); ++i) {
        QVHoleFeature* x = holes[i];
        QVHoleFeature* previous = holes[i - 1];
        if (!x || !previous || x->GetVolumeType() != 3 || !x->GetHoleParam()) continue;
        int coedge = 0;
        if (!FindSharedCoEdge(previous, x, coedge)) continue;
        const int partner = GetPartnerCoEdge(QVCoEdge(coedge)).GetTag();
        if (x->GetEnd2CoEdges().Find(partner)) continue;
        QVHoleParam* p = x->GetHoleParam();
        double axis[3];
        p->GetAxis(axis);
        const QVPosition end1 = End1Of(p);
        const QVPosition end2 = End2Of(p);
        FlipHole(x);
        p->SetAxis(axis[0], axis[1], axis[2]);
        p->SetEnd1AxisPoint(end1);
        p->SetEnd2AxisPoint(end2);
    }
    return 1;
}

int QVHoleChainBuilder::OrientMixedHole(QVHoleFeature* hole) {
    if (!hole || hole->GetVolumeType() != 3 || !hole->GetHoleParam() || hole->GetEnd1CoEdges().GetCount() == 0 ||
        hole->GetEnd2CoEdges().GetCount() == 0)
        return 1;
    QVHoleParam* p = hole->GetHoleParam();
    const QVPosition e1 = End1Of(p);
    const QVPosition e2 = End2Of(p);
    QVPosition m1 = QVCoEdge(hole->GetEnd1CoEdges()[0]).GetMidPos();
    const QVPosition m2 = QVCoEdge(hole->GetEnd2CoEdges()[0]).GetMidPos();
    const QVPosition onAxis = ProjectOnLine(m2, AxisPointOf(p), AxisOf(p));
    if (POSEQ(onAxis, e2, kFixedTol)) {
        m1 = e1;
    } else if (POSEQ(onAxis, e1, kFixedTol)) {
        m1 = e2;
    }
    if (POSEQ(m1, m2, kFixedTol)) return 1;
    if (UnitOf(m1 - m2) % UnitOf(AxisOf(p)) < -kFixedTol) {
        const QVVector axis = AxisOf(p);
        p->SetAxis(-axis.x(), -axis.y(), -axis.z());
        p->SetEnd1AxisPoint(e2);
        p->SetEnd2AxisPoint(e1);
    }
    return 1;
}

int QVHoleChainBuilder::FinishMixedChain(QVHoleChain* chain, int mixedOrder) {
    if (!chain || chain->GetHoleCount() == 0) return 1;
    QVHoleFeature* first = chain->GetHoles()[0];
    if (!first || !first->GetHoleParam()) return 1;
    SetDirectionOf(chain, AxisOf(first->GetHoleParam()));
    chain->SetChainType(0);
    AQVList<QVHoleFeature*> copy(chain->GetHoles());
    if (copy.GetCount() > 1) {
        if (mixedOrder) {
            copy.Sort(CompareMixedHolesAlongAxis);
        } else {
            copy.Sort(CompareHolesAlongAxis);
        }
        chain->SetHoles(copy);
    }
    ClassifyAndOrientChain(copy);
    if (AnyHoleWithinAnother(copy)) SortAndClassifyChainHoles(copy, chain);
    AlignHolesWithChain(copy);
    SetChainEndPoints(chain);
    return 1;
}

void QVHoleChainBuilder::ReverseDepressionRun(AQVList<QVHoleFeature*>& holes) {
    if (holes.GetCount() < 2) return;
    QVHoleFeature* first = holes[0];
    QVHoleFeature* last = holes[holes.GetCount() - 1];
    if (!first || !last || !first->GetHoleParam() || !last->GetHoleParam() || !first->GetChain()) return;
    if (last->GetVolumeType() != 1 || last->GetEnd2Type() != 2) return;
    if (last->GetHoleParam()->GetRadius() < first->GetHoleParam()->GetRadius() - kFixedTol) return;
    const QVVector run = End1Of(last->GetHoleParam()) - End2Of(first->GetHoleParam());
    if (UnitOf(run) % UnitOf(DirectionOf(first->GetChain())) < -kFixedTol) holes = ReversedHoleOrder(holes);
}

// ---------------------------------------------------------------------------------------------
// The per-chain steps of mixed chaining

int QVHoleChainBuilder::CollectChainCandidates(QVHoleChain* chain, QVHoleFeature* seed,
                                               AQVList<QVHoleFeature*>& candidates) {
    if (!chain || !seed) return 0;
    candidates.RemoveAll();
    seed->SetChain(chain);
    candidates.Add(seed);
    for (int i = 0; i < candidates.GetCount(); ++i) {
        QVHoleFeature* h = candidates[i];
        if (!h) continue;
        AQVList<QVHoleFeature*>& neighbours = h->GetCoaxialNeighbours();
        for (int j = 0; j < neighbours.GetCount(); ++j) {
            QVHoleFeature* n = neighbours[j];
            if (!n || n->GetChain()) continue;
            n->SetChain(chain);
            candidates.AddUnique(n);
        }
    }
    return 1;
}

int QVHoleChainBuilder::BuildMixedChain(QVHoleChain* chain, AQVList<QVHoleFeature*>& candidates,
                                        AQVList<QVHoleFeature*>& cutOff, AQVList<QVHoleFeature*>& leftover) {
    if (!chain) return 0;
    int anyMixed = 0;
    AQVList<QVHoleFeature*> protrusions;
    AQVList<QVHoleFeature*> kept;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        QVHoleFeature* h = candidates[i];
        if (h && h->GetVolumeType() == 3) anyMixed = 1;
        if (h && h->GetVolumeType() == 2) {
            protrusions.Add(h);
        } else {
            kept.Add(h);
        }
    }
    candidates = kept;
    if (candidates.GetCount() == 0) {
        if (m_options.GetBoss() == 1) {
            candidates = protrusions;
            protrusions.RemoveAll();
        } else {
            leftover.AddAll(protrusions);
        }
    }
    if (candidates.GetCount() == 0 || !candidates[0]) return 0;
    if (candidates[0]->GetVolumeType() == 3) OrientMixedHole(candidates[0]);
    chain->SetHoles(candidates);
    FinishMixedChain(chain, anyMixed);
    const int mixed = (candidates.GetCount() > 0 && protrusions.GetCount() > 0) ? 1 : 0;
    if (mixed) PlaceJunctionHoleFirst(chain, protrusions);
    if (mixed || protrusions.GetCount() > 0) OrderChainHoles(chain, protrusions, cutOff);
    return 1;
}

int QVHoleChainBuilder::PlaceJunctionHoleFirst(QVHoleChain* chain, AQVList<QVHoleFeature*>& protrusions) {
    if (!chain || protrusions.GetCount() == 0) return 0;
    AQVList<QVHoleFeature*> work(chain->GetHoles());
    work.AddAll(protrusions);
    if (work.GetCount() == 0 || !work[0]) return 0;
    QVHoleFeature* first = work[0];
    AQVList<int> end2Candidates(first->GetEnd2BottomFaces());
    end2Candidates.AddAll(first->GetEnd2Faces());
    AQVList<int> end1Candidates(first->GetEnd1BottomFaces());
    end1Candidates.AddAll(first->GetEnd1Faces());
    AQVList<int> free2, free1;
    CollectFreeAdjacentFaces(first, first->GetFaces(), end2Candidates, free2);
    CollectFreeAdjacentFaces(first, first->GetFaces(), end1Candidates, free1);
    HoleFaceIndexScope index(work);
    QVHoleFeature* n2 = nullptr;
    QVHoleFeature* n1 = nullptr;
    int c2 = 0, c1 = 0;
    FindHoleAcrossEndFaces(first, free2, n2, c2);
    FindHoleAcrossEndFaces(first, free1, n1, c1);
    const auto leadsIntoBoss = [&](QVHoleFeature* across, int coedge) {
        return across && coedge && IsConvexCode(HoleChainEdgeConvexity(coedge)) && first->GetVolumeType() == 1 &&
               (across->GetVolumeType() == 2 || across->GetVolumeType() == 3);
    };
    QVHoleFeature* start = nullptr;
    if (leadsIntoBoss(n2, c2)) start = n2;
    if (!start && leadsIntoBoss(n1, c1)) start = n1;
    if (!start) return 1;
    QVHoleFeature* junction = nullptr;
    FindJunctionHole(start, work, junction);
    if (junction && ((start == n2 && n1 != junction) || (start == n1 && n2 != junction))) {
        work.RemoveList(protrusions);
        while (work.remove(junction, nullptr)) {
        }
        work.InsertAt(junction, 0);
        chain->SetHoles(work);
    }
    return 1;
}

int QVHoleChainBuilder::FindJunctionHole(QVHoleFeature* start, AQVList<QVHoleFeature*>& holes,
                                         QVHoleFeature*& junction) {
    if (!start || holes.GetCount() == 0) return 0;
    AQVList<QVHoleFeature*> visited;
    visited.Add(holes[0]);
    QVHoleFeature* current = start;
    QVHoleFeature* lastDepression = nullptr;
    int ended = 0;
    while (!ended) {
        int stepped = 0;
        for (int i = 1; i < holes.GetCount(); ++i) {
            QVHoleFeature* h = holes[i];
            int coedge = 0;
            if (!h || visited.Find(h) || !FindSharedCoEdge(current, h, coedge)) continue;
            if (current->GetVolumeType() == 2 && h->GetVolumeType() == 1 &&
                IsConvexCode(HoleChainEdgeConvexity(coedge))) {
                lastDepression = current;
                ended = 1;
                break;
            }
            if (current->GetVolumeType() == 1) lastDepression = current;
            current = h;
            visited.Add(h);
            stepped = 1;
            break;
        }
        if (!stepped) break;
    }
    junction = current->GetVolumeType() == 2 ? lastDepression : current;
    return 1;
}

void QVHoleChainBuilder::FindHoleAcrossEndFaces(QVHoleFeature* hole, AQVList<int>& faces, QVHoleFeature*& found,
                                                int& coedge) {
    if (!hole) return;
    int any = 0;
    for (int i = 0; i < faces.GetCount() && !any; ++i) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(faces[i]), &coedges);
        for (int j = 0; j < coedges.num_entry(); ++j) {
            const int e = coedges[j];
            const AQVList<QVHoleFeature*>* owners = FindHoleFaceIndex(QVCoEdge(e).GetAdjacentFace().GetTag());
            if (!owners) continue;
            for (int k = 0; k < owners->GetCount(); ++k) {
                if ((*owners)[k] && (*owners)[k] != hole) {
                    found = (*owners)[k];
                    coedge = e;
                    any = 1;
                    break;
                }
            }
        }
    }
}

int QVHoleChainBuilder::AcceptMixedChain(QVHoleChain* chain, AQVList<QVHoleChain*>& rejected) {
    if (!chain || chain->GetHoleCount() == 0) return 0;
    if (chain->GetVolumeType() != 2) {
        QVHoleFeature* first = chain->GetHoles()[0];
        if (!first) return 0;
        int reject = 0;
        if (HasOpenBoundary(chain) ||
            (chain->GetVolumeType() == 3 && first->GetVolumeType() != 1 && first->GetVolumeType() != 3))
            reject = 1;
        if (!reject && first->GetVolumeType() == 3 && first->GetHoleParam() &&
            first->GetEnd2CoEdges().GetCount() > 0 && first->GetEnd1CoEdges().GetCount() > 0 &&
            HoleChainFaceSide(first->GetHoleParam(), first->GetEnd2CoEdges()[0], first->GetEnd1CoEdges()[0]) == 2)
            reject = 1;
        if (reject) {
            rejected.AddUnique(chain);
            return 0;
        }
    }
    AQVList<QVHoleFeature*> copy(chain->GetHoles());
    AlignMixedHoles(copy);
    ClassifyAndOrientChain(copy);
    AlignHolesWithChain(copy);
    if (chain->GetVolumeType() == 3) ReverseDepressionRun(copy);
    chain->SetHoles(copy);
    SetChainEndPoints(chain);
    if (chain->GetVolumeType() == 3) MarkProtrusionEnd(chain);
    return 1;
}

void QVHoleChainBuilder::MarkProtrusionEnd(QVHoleChain* chain) {
    if (!chain || chain->GetVolumeType() != 3 || chain->GetHoleCount() == 0) return;
    QVHoleFeature* first = chain->GetHoles()[0];
    QVHoleFeature* last = chain->GetHoles()[chain->GetHoleCount() - 1];
    if (!first || !last) return;
    if (last->GetVolumeType() == 2 || last->GetVolumeType() == 3) chain->SetChainType(1);
}

int QVHoleChainBuilder::SetMixedChainEnds(QVHoleChain* chain) {
    if (!chain || chain->GetHoleCount() == 0) return 0;
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    QVHoleFeature* first = holes[0];
    QVHoleFeature* last = holes[holes.GetCount() - 1];
    if (!first || !last || !first->GetHoleParam() || !last->GetHoleParam()) return 0;
    const QVPosition origin = End2Of(first->GetHoleParam());
    QVPosition far;
    if (holes.GetCount() == 2) {
        far = End1Of(holes[1]->GetHoleParam());
    } else {
        // When no further hole reaches away from the origin point (a one-hole chain, or holes of
        // no length), the far point is the first hole's own far end rather than the coordinate
        // origin.
        far = End1Of(first->GetHoleParam());
        double best = 0.0;
        for (int i = 1; i < holes.GetCount(); ++i) {
            if (!holes[i] || !holes[i]->GetHoleParam()) continue;
            const QVPosition end1 = End1Of(holes[i]->GetHoleParam());
            const double d = end1.distance(origin);
            if (d > best + kFixedTol) {
                far = end1;
                best = d;
            }
        }
    }
    chain->SetAxisPosition(far);
    chain->SetOrigin(origin);
    return 1;
}

int QVHoleChainBuilder::GroupUnchainedHoles(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleChain*>& chains) {
    if (holes.GetCount() == 0) return 0;
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* h = holes[i];
        if (!h || h->GetChain()) continue;
        QVHoleChain* chain = new QVHoleChain();
        h->SetChain(chain);
        chain->SetVolumeType(h->GetVolumeType());
        AQVList<QVHoleFeature*> members;
        members.Add(h);
        for (int m = 0; m < members.GetCount(); ++m) {
            QVHoleFeature* g = members[m];
            if (!g) continue;
            AQVList<QVHoleFeature*> neighbours(g->GetCoaxialNeighbours());
            AQVList<QVHoleFeature*> taken;
            for (int j = 0; j < neighbours.GetCount(); ++j) {
                QVHoleFeature* n = neighbours[j];
                if (!n || n->GetChain()) continue;
                n->SetChain(chain);
                taken.Add(n);
            }
            members.AddAllUnique(taken);
        }
        chain->SetHoles(members);
        chains.Add(chain);
    }
    return 1;
}
