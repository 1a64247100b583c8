// Construction of the chain builder, the relations between holes and coaxial chaining.
#include "holes/chains/QVHoleChainBuilder.h"

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVTolerance.h"
#include "holes/chains/HoleChainEvents.h"
#include "holes/chains/HoleChainGeometry.h"
#include "holes/chains/HoleChainOrdering.h"
#include "holes/chains/HoleChainServices.h"
#include "holes/chains/HoleFaceIndex.h"
#include "modelutil/TopologyAccessors.h"

using namespace hole_chain_geom;

void ResetConvexityCodes(int codes[6]) {
    static const int kDefault[6] = {0, 2, 1, 3, 5, 6};
    for (int i = 0; i < 6; ++i) codes[i] = kDefault[i];
}

QVHoleChainBuilder::QVHoleChainBuilder() {
    ResetConvexityCodes(m_convexityCodes);
    SetOutwardSense(1);
}

QVHoleChainBuilder::QVHoleChainBuilder(const HoleChainBuilderOptions& options) : m_options(options) {
    ResetConvexityCodes(m_convexityCodes);
    SetOutwardSense(1);
}

QVHoleChainBuilder::~QVHoleChainBuilder() = default;

int QVHoleChainBuilder::Identity(int value) { return value; }

void QVHoleChainBuilder::CopyOptions(const HoleChainBuilderOptions& from, HoleChainBuilderOptions& to) { to = from; }

// The holes themselves survive. A hole that has since been given to another chain keeps its newer
// back-pointer, because only pointers that still name this chain are cleared.
void QVHoleChainBuilder::DestroyChain(QVHoleChain* chain) {
    if (!chain) return;
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    for (int i = 0; i < holes.GetCount(); ++i) {
        if (holes[i] && holes[i]->GetChain() == chain) holes[i]->SetChain(nullptr);
    }
    chain->SetHoles(AQVList<QVHoleFeature*>());
    delete chain;
}

// Counting the table's entries from 1, entries 1, 2 and 5 are the convex codes and entry 3 the
// concave code for the current outward sense.
int QVHoleChainBuilder::IsConvexCode(int code) const {
    // With the table 0, 2, 1, 3, 5, 6 the answer is 1 for codes 0, 2 and 5, and 0 for code 1 and
    // everything else.
    return (code == m_convexityCodes[0] || code == m_convexityCodes[1] || code == m_convexityCodes[4]) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Relations between holes

namespace {

// Looks at the hole's own faces and the bottom faces of both ends; the plain end-face lists are
// not consulted.
int HoleOwnsFaceInMainLists(QVHoleFeature* hole, int face) {
    return (hole->GetFaces().Find(face) || hole->GetEnd1BottomFaces().Find(face) ||
            hole->GetEnd2BottomFaces().Find(face))
               ? 1
               : 0;
}

// 1 when some end face (end 1 or end 2) of a is one of b's own faces.
int EndFaceIsOwnFaceOf(QVHoleFeature* a, QVHoleFeature* b) {
    AQVList<int>* ends[2] = {&a->GetEnd1Faces(), &a->GetEnd2Faces()};
    for (AQVList<int>* list : ends) {
        for (int i = 0; i < list->GetCount(); ++i) {
            if (b->GetFaces().Find((*list)[i])) return 1;
        }
    }
    return 0;
}

// Reads the face-to-holes index, so a HoleFaceIndexScope must be alive in the caller. A face
// without an entry adds nothing, and a hole reached through several faces is added once.
void AddIndexedOwners(int face, AQVList<QVHoleFeature*>& out) {
    if (const AQVList<QVHoleFeature*>* owners = FindHoleFaceIndex(face)) out.AddAllUnique(*owners);
}

}  // namespace

// Takes out holes of shape 5 or 6 that have an end face of surface kind 1 and no end face
// belonging to an indexed hole. The holes leave the list but are not deleted.
void QVHoleChainBuilder::RemoveLoneTorusHoles(AQVList<QVHoleFeature*>& holes) {
    AQVList<QVHoleFeature*> collected;
    {
        // The inner block ends the index's lifetime before the list it was built from is changed.
        HoleFaceIndexScope index(holes);
        for (int i = 0; i < holes.GetCount(); ++i) {
            QVHoleFeature* hole = holes[i];
            if (!hole || (hole->GetShape() != 5 && hole->GetShape() != 6)) continue;
            AQVList<int> ends(hole->GetEnd1Faces());
            ends.AddAllUnique(hole->GetEnd2Faces());
            int marked = 0;
            int endsOnHole = 0;
            for (int j = 0; j < ends.GetCount(); ++j) {
                // One indexed end face spares the hole, even when an earlier face has already set
                // the mark.
                if (FindHoleFaceIndex(ends[j])) {
                    endsOnHole = 1;
                    break;
                }
                if (GetFaceSurfaceKind(QVFace(ends[j])) == 1) marked = 1;
            }
            if (marked && !endsOnHole) collected.AddUnique(hole);
        }
    }
    holes.RemoveList(collected);
}

int QVHoleChainBuilder::RemovePartialHoles(AQVList<QVHoleFeature*>& source, AQVList<QVHoleFeature*>& target) {
    for (int i = 0; i < source.GetCount(); ++i) {
        if (source[i] && source[i]->IsPartial() == 1) {
            // Repeats until remove answers 0, so further entries of the same hole go too.
            while (target.remove(source[i], nullptr)) {
            }
        }
    }
    return 1;
}

// Works in two passes. The first follows end faces and sorts pairs into coaxial neighbours or
// "ends on"; the second links holes that merely touch and got no relation in the first. Each
// relation is recorded on both holes, which UnlinkHoles relies on to undo it.
int QVHoleChainBuilder::RelateHoles(AQVList<QVHoleFeature*>& holes) {
    // Both passes look up owners through this index, so it has to live until the end of the
    // method.
    HoleFaceIndexScope index(holes);
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* a = holes[i];
        if (!a) continue;
        AQVList<QVHoleFeature*> candidates;
        for (int j = 0; j < a->GetEnd1Faces().GetCount(); ++j) AddIndexedOwners(a->GetEnd1Faces()[j], candidates);
        for (int j = 0; j < a->GetEnd2Faces().GetCount(); ++j) AddIndexedOwners(a->GetEnd2Faces()[j], candidates);
        for (int j = 0; j < candidates.GetCount(); ++j) {
            QVHoleFeature* b = candidates[j];
            // A hole whose end faces include one of its own bottom faces meets itself here; a
            // hole is never its own partner.
            if (!b || b == a) continue;
            // Unless mixed-type holes are enabled, holes of different volume type get no relation
            // in this pass.
            if (m_options.GetMixedTypeHole() == 0 && a->GetVolumeType() != b->GetVolumeType()) continue;
            if (AreCoaxial(a, b)) {
                a->AddCoaxialNeighbour(b);
                b->AddCoaxialNeighbour(a);
            } else if (!(EndFaceIsOwnFaceOf(a, b) && EndFaceIsOwnFaceOf(b, a))) {
                // Reached when at most one of the two has an end face among the other's own faces.
                // A pair that ends on each other both ways gets no relation here and may become
                // adjacent in the second pass.
                a->AddEndsOn(b);
                b->AddEndedOnBy(a);
            }
        }
    }
    // Has to follow the complete first pass, since the relations found there decide which pairs
    // are passed over here.
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* a = holes[i];
        if (!a) continue;
        AQVList<int> neighbours;
        HoleChainAdjacentFacesOfList(a->GetFaces(), neighbours);
        // Drops faces of the hole itself, so that only faces across its border lead to candidates.
        neighbours.RemoveList(a->GetFaces());
        AQVList<QVHoleFeature*> candidates;
        for (int j = 0; j < neighbours.GetCount(); ++j) AddIndexedOwners(neighbours[j], candidates);
        for (int j = 0; j < candidates.GetCount(); ++j) {
            QVHoleFeature* b = candidates[j];
            // Adjacency needs equal volume types whatever the mixed-type option says.
            if (!b || b == a || b->GetVolumeType() != a->GetVolumeType()) continue;
            if (a->GetCoaxialNeighbours().Find(b) || a->GetEndsOn().Find(b) || a->GetEndedOnBy().Find(b)) continue;
            a->AddAdjacentHole(b);
            b->AddAdjacentHole(a);
        }
    }
    return 1;
}

// Two holes are coaxial when their axes are parallel within the angle tolerance and lie close
// enough together where the holes actually end. A hole without a parameter record is coaxial with
// nothing.
int QVHoleChainBuilder::AreCoaxial(QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b || !a->GetHoleParam() || !b->GetHoleParam()) return 0;
    QVHoleParam* pa = a->GetHoleParam();
    QVHoleParam* pb = b->GetHoleParam();
    const QVVector da = AxisOf(pa);
    const QVVector db = AxisOf(pb);
    const QVPosition qa = AxisPointOf(pa);
    const QVPosition qb = AxisPointOf(pb);
    const double ra = std::max(std::fabs(pa->GetEnd1Radius()), std::fabs(pa->GetEnd2Radius()));
    const double rb = std::max(std::fabs(pb->GetEnd1Radius()), std::fabs(pb->GetEnd2Radius()));
    double ta = m_options.GetAngleTolerance();
    double tp = m_options.GetPositionTolerance();
    const double k = m_options.GetToleranceFactor();
    // Small holes tighten both tolerances: tolerance times factor may not exceed the smaller
    // radius, a zero radius being ignored. With factor 10 and radius 0.05, a tolerance of 0.01
    // gives 0.1, which is too much, so it drops to 0.05 / 10 = 0.005.
    if (ra != 0.0 || rb != 0.0) {
        const double r = rb == 0.0 ? ra : (ra == 0.0 ? rb : std::min(ra, rb));
        if (ta * k > r) ta = r / k;
        if (tp * k > r) tp = r / k;
    }
    // The length of the cross product is near 0 for parallel and for opposite axes alike, so the
    // sense of the axes does not matter.
    if (!((da * db).len() < ta)) return 0;
    double offset = 0.0;
    AQVList<int>* lists[4] = {&a->GetEnd1CoEdges(), &a->GetEnd2CoEdges(), &b->GetEnd1CoEdges(),
                              &b->GetEnd2CoEdges()};
    // The offset is measured at the holes' ends instead of between the axis points: one sample per
    // end is projected onto both axes and the largest gap counts. Slightly tilted axes may meet at
    // one end and be apart at the other. An end without coedges gives no sample.
    for (AQVList<int>* list : lists) {
        if (list->GetCount() == 0) continue;
        const QVPosition sample = GetCoEdgeStartPos(QVCoEdge((*list)[0]));
        const double d = ProjectOnLine(sample, qa, da).distance(ProjectOnLine(sample, qb, db));
        if (d > offset) offset = d;
    }
    double tol = tp;
    const auto onSpline = [](int shape) { return shape == 2 || shape == 4 || shape == 6; };
    // Shapes 2, 4 and 6 raise the position tolerance to at least the spline tolerance, even after
    // a small radius has tightened it.
    if (QV_SPLINE_POS_TOL > tol && (onSpline(a->GetShape()) || onSpline(b->GetShape()))) tol = QV_SPLINE_POS_TOL;
    return offset < tol ? 1 : 0;
}

// Compares through QVFace's equality instead of comparing the integers directly.
int QVHoleChainBuilder::FaceInList(int face, AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (QVFace(faces[i]) == QVFace(face)) return 1;
    }
    return 0;
}

// An adjacent pair becomes "n ends on h" when none of h's end faces is among n's own or bottom
// faces. The answer is the length of the chain list, not the number of converted pairs.
int QVHoleChainBuilder::ConvertAdjacentToEndOn(AQVList<QVHoleChain*>& chains) {
    for (int c = 0; c < chains.GetCount(); ++c) {
        QVHoleChain* chain = chains[c];
        if (!chain) continue;
        AQVList<QVHoleFeature*>& holes = chain->GetHoles();
        for (int i = 0; i < holes.GetCount(); ++i) {
            QVHoleFeature* h = holes[i];
            if (!h) continue;
            // A copy is walked because converting a pair removes entries from h's adjacency list.
            const AQVList<QVHoleFeature*> adjacent(h->GetAdjacentHoles());
            for (int j = 0; j < adjacent.GetCount(); ++j) {
                QVHoleFeature* n = adjacent[j];
                if (!n) continue;
                int touches = 0;
                AQVList<int>* ends[2] = {&h->GetEnd1Faces(), &h->GetEnd2Faces()};
                for (AQVList<int>* list : ends) {
                    for (int f = 0; f < list->GetCount() && !touches; ++f) touches = HoleOwnsFaceInMainLists(n, (*list)[f]);
                }
                if (touches) continue;
                n->AddEndsOn(h);
                h->AddEndedOnBy(n);
                // Adjacency goes from both holes, so the pair is not met again, with the roles
                // exchanged, when n's turn comes.
                h->RemoveAdjacentHole(n);
                n->RemoveAdjacentHole(h);
            }
        }
    }
    return chains.GetCount();
}

// Removes each hole from the lists of its partners. Its own lists are not edited on its turn,
// which lets the loops walk them by reference.
void QVHoleChainBuilder::UnlinkHoles(AQVList<QVHoleFeature*>& holes) {
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* x = holes[i];
        if (!x) continue;
        AQVList<QVHoleFeature*>& coaxial = x->GetCoaxialNeighbours();
        for (int j = 0; j < coaxial.GetCount(); ++j) {
            if (coaxial[j]) coaxial[j]->RemoveCoaxialNeighbour(x);
        }
        AQVList<QVHoleFeature*>& endedOnBy = x->GetEndedOnBy();
        for (int j = 0; j < endedOnBy.GetCount(); ++j) {
            // The two "ends on" lists mirror each other: whoever ends on x holds x in its EndsOn
            // list, and the holes x ends on hold it in EndedOnBy.
            if (endedOnBy[j]) endedOnBy[j]->RemoveEndsOn(x);
        }
        AQVList<QVHoleFeature*>& endsOn = x->GetEndsOn();
        for (int j = 0; j < endsOn.GetCount(); ++j) {
            if (endsOn[j]) endsOn[j]->RemoveEndedOnBy(x);
        }
        AQVList<QVHoleFeature*>& adjacent = x->GetAdjacentHoles();
        for (int j = 0; j < adjacent.GetCount(); ++j) {
            if (adjacent[j]) adjacent[j]->RemoveAdjacentHole(x);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Coaxial chains

int QVHoleChainBuilder::ChainCoaxialHoles(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleChain*>& chains) {
    // Gathers everything reachable through coaxial neighbours into one chain; a hole without such
    // neighbours gets a chain of its own. A refusal of this first event leaves the old
    // back-pointers untouched.
    int count = holes.GetCount();
    if (!hole_chain_events::Send(hole_chain_events::kLayerCreated, &count)) return 0;
    // A set back-pointer means "already placed" below, so pointers from an earlier build would
    // make holes be skipped.
    for (int i = 0; i < holes.GetCount(); ++i) {
        if (holes[i]) holes[i]->SetChain(nullptr);
    }
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* seed = holes[i];
        // A stop here or after a chain is created still answers 1, and the chains made so far stay
        // in the list.
        if (!hole_chain_events::Send(hole_chain_events::kChainFeatureProcessed, seed)) break;
        if (!seed || seed->GetChain()) continue;
        QVHoleChain* chain = new QVHoleChain();
        seed->SetChain(chain);
        chain->SetVolumeType(seed->GetVolumeType());
        AQVList<QVHoleFeature*> members;
        members.Add(seed);
        // The list grows while it is walked. If A neighbours B and B neighbours C, seed A brings
        // in B, and B's turn brings in C, although A and C are not related directly.
        for (int m = 0; m < members.GetCount(); ++m) {
            AQVList<QVHoleFeature*>& neighbours = members[m]->GetCoaxialNeighbours();
            for (int j = 0; j < neighbours.GetCount(); ++j) {
                QVHoleFeature* n = neighbours[j];
                if (!n || n->GetChain()) continue;
                // Marked before it is added, so a hole reached from several members enters only
                // once.
                n->SetChain(chain);
                members.Add(n);
            }
        }
        chain->SetHoles(members);
        chains.Add(chain);
        if (!hole_chain_events::Send(hole_chain_events::kPostChainCreate, chain)) break;
    }
    return 1;
}

int QVHoleChainBuilder::FinishCoaxialChains(AQVList<QVHoleChain*>& chains) {
    for (int c = 0; c < chains.GetCount(); ++c) {
        QVHoleChain* chain = chains[c];
        if (!chain || chain->GetHoleCount() == 0) continue;
        QVHoleFeature* first = chain->GetHoles()[0];
        if (!first || !first->GetHoleParam()) continue;
        // The first hole lends the chain a provisional direction, which the classification
        // compares hole axes against and may reverse.
        SetDirectionOf(chain, AxisOf(first->GetHoleParam()));
        // Type 0 remains when the classification meets no combination of end types it knows.
        chain->SetChainType(0);
        AQVList<QVHoleFeature*> copy(chain->GetHoles());
        if (copy.GetCount() > 1) {
            copy.Sort(CompareHolesAlongAxis);
            chain->SetHoles(copy);
        }
        ClassifyAndOrientChain(copy);
        if (AnyHoleWithinAnother(copy)) SortAndClassifyChainHoles(copy, chain);
        // Comes after the classification because that step may turn the chain round.
        AlignHolesWithChain(copy);
        SetChainEndPoints(chain);
    }
    return 1;
}

// Derives the chain type from the end types at the chain's two outer ends and turns the chain to a
// standard direction. The holes must already be in axis order, since only the first and last
// entries are read.
int QVHoleChainBuilder::ClassifyAndOrientChain(AQVList<QVHoleFeature*>& holes) {
    if (holes.GetCount() == 0) return 0;
    QVHoleFeature* first = holes[0];
    QVHoleFeature* last = holes[holes.GetCount() - 1];
    if (!first || !last || !first->GetHoleParam() || !last->GetHoleParam() || !first->GetChain()) return 0;
    QVHoleChain* chain = first->GetChain();
    const QVVector dir = DirectionOf(chain);
    const int firstAligned = AxisOf(first->GetHoleParam()) == dir;
    // A hole aligned with the chain starts at end 2, so the outer end of the first hole is end 2,
    // or end 1 when it runs the other way. For the last hole it is the opposite.
    const int a = firstAligned ? first->GetEnd2Type() : first->GetEnd1Type();
    const int lastAligned = AxisOf(last->GetHoleParam()) == dir;
    const int b = lastAligned ? last->GetEnd1Type() : last->GetEnd2Type();
    int firstWithin = 0, lastWithin = 0;
    // A single hole is not tested against itself; both flags stay 0.
    if (holes.GetCount() >= 2) {
        firstWithin = IsHoleWithinAny(first, holes);
        lastWithin = IsHoleWithinAny(last, holes);
    }
    // With equal ends the types cannot pick a direction, so the sizes do. End type 2 gives chain
    // type 3, end type 1 gives 2, and any other gives 6.
    if (a == b && !firstWithin && !lastWithin) {
        OrientEqualEndChain(first, last, !firstAligned, !lastAligned);
        chain->SetChainType(a == 2 ? 3 : (a == 1 ? 2 : 6));
    }
    // The chain type depends on the pair of end types, not on their order: 1 with 2 gives 1, 2
    // with 3 gives 4, 1 with 3 gives 5. Reversal puts end type 2 at the start when present,
    // otherwise 3, so 3 then 2 is reversed while 2 then 3 stays.
    if (a == 1 && b == 2) {
        ReverseChainOrder(chain);
        chain->SetChainType(1);
    } else if (a == 1 && b == 3) {
        ReverseChainOrder(chain);
        chain->SetChainType(5);
    } else if (a == 2 && b == 1) {
        chain->SetChainType(1);
    } else if (a == 2 && b == 3) {
        chain->SetChainType(4);
    } else if (a == 3 && b == 1) {
        chain->SetChainType(5);
    } else if (a == 3 && b == 2) {
        ReverseChainOrder(chain);
        chain->SetChainType(4);
    }
    return 1;
}

// Makes the wider outer end the start of the chain, falling back to the fixed entry side when both
// ends have one size.
int QVHoleChainBuilder::OrientEqualEndChain(QVHoleFeature* first, QVHoleFeature* last, int firstReversed,
                                            int lastReversed) {
    if (!first || !last || !first->GetHoleParam() || !last->GetHoleParam() || !first->GetChain()) return 0;
    QVHoleChain* chain = first->GetChain();
    double startSize = first->GetHoleParam()->GetRadius();
    // Shapes 3 and 4 have a radius for each end, so the one at the chain's outer end is compared:
    // end 2 of the first hole and end 1 of the last. A hole running against the chain is flipped
    // first so that these are the outer ends.
    if (first->GetShape() == 3 || first->GetShape() == 4) {
        if (firstReversed) FlipHole(first);
        startSize = first->GetHoleParam()->GetEnd2Radius();
    }
    double endSize = last->GetHoleParam()->GetRadius();
    if (last->GetShape() == 3 || last->GetShape() == 4) {
        if (lastReversed) FlipHole(last);
        endSize = last->GetHoleParam()->GetEnd1Radius();
    }
    if (chain->GetHoleCount() == 1 && std::fabs(endSize - startSize) < QV_RESABS) {
        // A single hole of one size starts at the end without a bottom face; with a bottom face at
        // both ends or at neither, the fixed entry side decides.
        int firstBottom = 0, lastBottom = 0;
        // First and last are the same hole in this branch; its end 2 is the start and its end 1
        // the far end.
        const int startHasBottom = last->GetEnd2BottomFace(lastBottom);
        const int endHasBottom = first->GetEnd1BottomFace(firstBottom);
        if (startHasBottom && !endHasBottom) ReverseChainOrder(chain);
        else if (startHasBottom == endHasBottom && RunsAgainstFixedEntrySide(DirectionOf(chain)))
            ReverseChainOrder(chain);
    } else if (endSize > startSize + kFixedTol) {
        // A start size of 4 and an end size of 6 reverse the chain, while 6 and 4 leave it as it
        // is.
        ReverseChainOrder(chain);
    } else if (endSize >= startSize - kFixedTol && RunsAgainstFixedEntrySide(DirectionOf(chain))) {
        // Ends of one size: neither is the wider entry, so the fixed entry side decides.
        ReverseChainOrder(chain);
    }
    return 1;
}

// Only chains made up entirely of partial holes can go; one full hole, or a null entry, keeps the
// chain. Such a chain goes when partial holes are switched off, or when a single member's wrap
// angle is too small.
void QVHoleChainBuilder::DropPartialChains(AQVList<QVHoleChain*>& chains) {
    AQVList<QVHoleChain*> victims;
    for (int c = 0; c < chains.GetCount(); ++c) {
        QVHoleChain* chain = chains[c];
        if (!chain || chain->GetHoleCount() == 0) continue;
        AQVList<QVHoleFeature*>& holes = chain->GetHoles();
        int allPartial = 1;
        int narrow = 0;
        for (int i = 0; i < holes.GetCount(); ++i) {
            QVHoleFeature* h = holes[i];
            if (!h || h->IsPartial() != 1) {
                allPartial = 0;
                break;
            }
            // The added QV_RESABS makes a wrap angle exactly at the minimum count as too small.
            if (h->GetHoleParam() &&
                h->GetHoleParam()->GetWrapAngle() < m_options.GetMinimumWrapAngle() + QV_RESABS)
                narrow = 1;
        }
        if (!allPartial) continue;
        if (m_options.GetPartialHole() == 0 || narrow) victims.AddUnique(chain);
    }
    DeleteChains(chains, victims);
}

// Removes and deletes the victims but keeps their holes, without relations from other holes. A
// chain must not appear twice among the victims, as it is deleted at its first entry.
void QVHoleChainBuilder::DeleteChains(AQVList<QVHoleChain*>& chains, AQVList<QVHoleChain*>& victims) {
    AQVList<QVHoleFeature*> released;
    for (int v = 0; v < victims.GetCount(); ++v) {
        QVHoleChain* chain = victims[v];
        if (!chain) continue;
        while (chains.remove(chain, nullptr)) {
        }
        // The holes have to be collected now, because DestroyChain empties the chain's list before
        // deleting it.
        released.AddAllUnique(chain->GetHoles());
        DestroyChain(chain);
    }
    UnlinkHoles(released);
}

// Turns the whole chain round: direction, end points, order of holes and each hole itself. If a
// hole refuses to flip, the answer is 0 at once, with the chain's direction, points and order
// already changed and the later holes not yet flipped.
int QVHoleChainBuilder::ReverseChain(QVHoleChain* chain) {
    if (!chain) return 0;
    SetDirectionOf(chain, -DirectionOf(chain));
    const QVPosition origin = OriginOf(chain);
    chain->SetOrigin(AxisPositionOf(chain));
    chain->SetAxisPosition(origin);
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    AQVList<QVHoleFeature*> reversed;
    for (int i = holes.GetCount() - 1; i >= 0; --i) reversed.Add(holes[i]);
    chain->SetHoles(reversed);
    for (int i = 0; i < reversed.GetCount(); ++i) {
        if (reversed[i] && !FlipHole(reversed[i])) return 0;
    }
    return 1;
}
