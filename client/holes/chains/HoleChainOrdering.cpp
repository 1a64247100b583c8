/*
 * Orders the holes of a chain along its direction and derives the chain's type and starting end
 * from its two outer holes. The sort comparisons take the direction from the chain named by the
 * first hole, so holes must name their chain, and the chain must have its direction, before a list
 * is sorted. Classification reads the first and last entry and therefore follows sorting.
 * ReorientChain runs the full sequence: direction, sort, orientation by end types, turning of the
 * holes, end points. Results are written into the chain and hole objects passed in.
 */
#include "holes/chains/HoleChainOrdering.h"

#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "holes/chains/HoleChainGeometry.h"
#include "holes/chains/HoleChainServices.h"
#include "holes/chains/HoleFaceIndex.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/TopologyAccessors.h"

using namespace hole_chain_geom;

namespace {

QVPosition MidpointOfHole(QVHoleParam* p) { return interpolate(0.5, End2Of(p), End1Of(p)); }

// A co-edge runs around the rim of a hole, so its middle lies off the axis. Projecting it onto the
// axis leaves only the position along the hole, which can be compared with other axis points.
QVPosition CoEdgeMidOnAxis(int coedge, QVHoleParam* p) {
    return ProjectOnLine(QVCoEdge(coedge).GetMidPos(), AxisPointOf(p), AxisOf(p));
}

// A tag of 0 means that the faces do not touch, and then the output keeps its old value. Callers
// that only need the yes or no pass a null coedge.
int FacesShareCoEdge(int a, int b, int* coedge) {
    const QVCoEdge shared = GetCoEdgeBetweenFaces(QVFace(a), QVFace(b), nullptr);
    if (shared.GetTag() == 0) return 0;
    if (coedge) *coedge = shared.GetTag();
    return 1;
}

}  // namespace

int CompareHolesAlongAxis(QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b || !a->GetHoleParam() || !b->GetHoleParam()) return -1;
    QVHoleParam* pa = a->GetHoleParam();
    QVHoleParam* pb = b->GetHoleParam();
    const double la = End2Of(pa).distance(End1Of(pa));
    const double lb = End2Of(pb).distance(End1Of(pb));
    // Containment is decided before position, because the midpoint of a short hole may lie on
    // either side of the midpoint of the long hole around it. Only the shorter hole can be the
    // inner one, so one test is enough, and equal lengths skip it.
    if (lb > la) {
        if (IsHoleWithin(a, b)) return -1;
    } else if (lb < la) {
        if (IsHoleWithin(b, a)) return 1;
    }
    QVHoleChain* chain = a->GetChain();
    if (!chain) return -1;
    // With midpoints at 2 for a and 5 for b along the direction, the difference points backwards,
    // t is negative and the answer is 1, so a goes first. Equal midpoints answer -1.
    const double t = UnitDot(MidpointOfHole(pa) - MidpointOfHole(pb), DirectionOf(chain));
    return t < 0 ? 1 : -1;
}

int CompareMixedHolesAlongAxis(QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b || !a->GetHoleParam() || !b->GetHoleParam()) return -1;
    const int anyMixed = (a->GetVolumeType() == 3 || b->GetVolumeType() == 3) ? 1 : 0;
    const int bothMixed = (a->GetVolumeType() == 3 && b->GetVolumeType() == 3) ? 1 : 0;
    QVHoleFeature* holes[2] = {a, b};
    QVPosition mids[2] = {MidpointOfHole(a->GetHoleParam()), MidpointOfHole(b->GetHoleParam())};
    // A side stays -1 for a hole that is not of volume type 3 or whose side could not be
    // determined. It is 0 when the two holes share no co-edge, and 1 or 2 as reported by
    // HoleChainFaceSide.
    int sides[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
        QVHoleFeature* h = holes[k];
        QVHoleFeature* g = holes[1 - k];
        if (h->GetVolumeType() != 3) continue;
        QVHoleParam* p = h->GetHoleParam();
        int shared = 0;
        const int hasShared = FindSharedCoEdge(g, h, shared);
        // Both end lists are needed, since the code below takes the first co-edge of each as the
        // reference for its end.
        if (h->GetEnd2CoEdges().GetCount() == 0 || h->GetEnd1CoEdges().GetCount() == 0) return -1;
        const int c2 = h->GetEnd2CoEdges()[0];
        const int c1 = h->GetEnd1CoEdges()[0];
        if (!hasShared) {
            sides[k] = 0;
            const QVPosition p2 = CoEdgeMidOnAxis(c2, p);
            const QVPosition p1 = CoEdgeMidOnAxis(c1, p);
            // The same question is asked with the co-edges in both orders, and the end whose
            // co-edge comes first in the call answering 1 supplies the reference point. If neither
            // call does, the midpoint of the hole stays.
            if (HoleChainFaceSide(p, c2, c1) == 1) {
                mids[k] = p2;
            } else if (HoleChainFaceSide(p, c1, c2) == 1) {
                mids[k] = p1;
            }
        } else {
            if (!bothMixed) mids[k] = CoEdgeMidOnAxis(shared, p);
            int side = 0;
            // The shared co-edge stands in for the first co-edge of the end it belongs to, and the
            // opposite end keeps its own first co-edge. If neither end lists it, side stays 0 and
            // sides[k] stays -1.
            if (h->GetEnd2CoEdges().Find(shared)) {
                side = HoleChainFaceSide(p, shared, c1);
            } else if (h->GetEnd1CoEdges().Find(shared)) {
                side = HoleChainFaceSide(p, c2, shared);
            }
            if (side == 1) sides[k] = 1;
            if (side == 2) sides[k] = 2;
        }
    }
    QVHoleChain* chain = a->GetChain();
    if (!chain) return -1;
    const QVVector dir = DirectionOf(chain);
    if (!anyMixed) {
        for (int k = 0; k < 2; ++k) {
            QVHoleParam* p = holes[k]->GetHoleParam();
            // Takes end 1 of a hole that runs with the chain and end 2 of one that runs against
            // it. Flipping a hole negates its axis and exchanges its ends, so the reference point
            // stays the same.
            mids[k] = SameWithinFixed(AxisOf(p), dir) ? End1Of(p) : End2Of(p);
        }
    }
    QVVector v;
    if (!bothMixed) {
        v = mids[0] - mids[1];
    } else if (sides[0] == 2 && sides[1] == 2) {
        // Two mixed holes that both report side 2 are compared the other way round, so the order
        // that their midpoints would give is inverted.
        v = mids[1] - mids[0];
    }
    // Reference points that coincide give no direction to compare, so the wider hole goes first:
    // radii 5 and 3 answer 1, while 3 and 5 or equal radii answer -1.
    if (std::fabs(v.x()) < kFixedTol && std::fabs(v.y()) < kFixedTol && std::fabs(v.z()) < kFixedTol && anyMixed) {
        return a->GetHoleParam()->GetRadius() > b->GetHoleParam()->GetRadius() + kFixedTol ? 1 : -1;
    }
    return UnitDot(v, dir) < 0 ? 1 : -1;
}

int IsHoleWithin(QVHoleFeature* hole, QVHoleFeature* other) {
    if (!hole || !other || !hole->GetHoleParam() || !other->GetHoleParam()) return 0;
    QVHoleParam* p = hole->GetHoleParam();
    QVHoleParam* q = other->GetHoleParam();
    const QVPosition ends[2] = {End1Of(p), End2Of(p)};
    const QVPosition o1 = End1Of(q);
    const QVPosition o2 = End2Of(q);
    for (const QVPosition& e : ends) {
        // From a point between the two ends the directions to them are opposite and their product
        // is negative; from a point beyond them both directions agree. With ends at 0 and 10, a
        // point at 3 gives -1 and passes, while one at 12 gives 1 and fails.
        if (!(UnitOf(e - o1) % UnitOf(e - o2) < 0)) return 0;
    }
    return 1;
}

int IsHoleWithinAny(QVHoleFeature* hole, AQVList<QVHoleFeature*>& holes) {
    for (int i = 0; i < holes.GetCount(); ++i) {
        if (holes[i] && holes[i] != hole && IsHoleWithin(hole, holes[i])) return 1;
    }
    return 0;
}

bool GetAxisDirections(QVHoleFeature* hole, QVHoleFeature* other, QVVector& own, QVVector& others) {
    if (!hole || !other || !hole->GetHoleParam() || !other->GetHoleParam()) return false;
    double a[3] = {0.0, 0.0, 0.0}, b[3] = {0.0, 0.0, 0.0};
    hole->GetHoleParam()->GetAxis(a);
    other->GetHoleParam()->GetAxis(b);
    own = QVVector(a[0], a[1], a[2]);
    others = QVVector(b[0], b[1], b[2]);
    return true;
}

int AnyHoleWithinAnother(AQVList<QVHoleFeature*>& holes) {
    const int n = holes.GetCount();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // The pointers are compared as well as the indexes, so a hole listed twice is not
            // tested against itself.
            if (i != j && holes[i] && holes[j] && holes[i] != holes[j] && IsHoleWithin(holes[i], holes[j])) return 1;
        }
    }
    return 0;
}

int GetChainEndTypes(QVHoleChain* chain, QVHoleFeature* first, QVHoleFeature* last, int& startType, int& endType) {
    if (!chain || !first || !last || !first->GetHoleParam() || !last->GetHoleParam()) return 0;
    const QVVector dir = DirectionOf(chain);
    // A hole that runs with the chain is entered at end 2 and left at end 1, and one that runs
    // against it has these roles exchanged. The types are therefore right even before
    // AlignHolesWithChain has turned the holes.
    startType = AxisOf(first->GetHoleParam()) == dir ? first->GetEnd2Type() : first->GetEnd1Type();
    endType = AxisOf(last->GetHoleParam()) == dir ? last->GetEnd1Type() : last->GetEnd2Type();
    return 1;
}

int EqualEndsChainType(int endType, int& code) {
    code = endType == 2 ? 3 : (endType == 1 ? 2 : 6);
    return 1;
}

int MixedEndsChainType(int startType, int endType, int& code) {
    if (startType == endType) return 0;
    // Sorting the pair first makes the result independent of the reading direction: (3, 1) and (1,
    // 3) both become lo 1, hi 3 and give code 5.
    const int lo = startType < endType ? startType : endType;
    const int hi = startType < endType ? endType : startType;
    if (lo == 1 && hi == 2) {
        code = 1;
    } else if (lo == 1 && hi == 3) {
        code = 5;
    } else if (lo == 2 && hi == 3) {
        code = 4;
    } else {
        return 0;
    }
    return 1;
}

int ClassifyChainEnds(AQVList<QVHoleFeature*>& holes) {
    if (holes.GetCount() == 0) return 0;
    QVHoleFeature* first = holes[0];
    QVHoleFeature* last = holes[holes.GetCount() - 1];
    if (!first || !last) return 0;
    QVHoleChain* chain = first->GetChain();
    int startType = 0, endType = 0;
    if (!GetChainEndTypes(chain, first, last, startType, endType)) return 0;
    int code = 0;
    if (startType == endType) {
        EqualEndsChainType(startType, code);
        chain->SetChainType(code);
    }
    // For equal end types this call leaves code alone, so the value set above is stored again. A
    // pair outside the table stores 0, unclassified.
    MixedEndsChainType(startType, endType, code);
    chain->SetChainType(code);
    return 1;
}

int SortAndClassifyChainHoles(AQVList<QVHoleFeature*>& holes, QVHoleChain* chain) {
    holes.Sort(CompareHolesAlongAxis);
    if (chain) chain->SetHoles(holes);
    return ClassifyChainEnds(holes);
}

int AlignHolesWithChain(AQVList<QVHoleFeature*>& holes) {
    if (holes.GetCount() == 0 || !holes[0] || !holes[0]->GetChain()) return 0;
    const QVVector dir = DirectionOf(holes[0]->GetChain());
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* h = holes[i];
        if (h && h->GetHoleParam() && !(AxisOf(h->GetHoleParam()) == dir)) FlipHole(h);
    }
    return 1;
}

int SetChainEndPoints(QVHoleChain* chain) {
    if (!chain || chain->GetHoleCount() == 0) return 0;
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    QVHoleFeature* first = holes[0];
    QVHoleFeature* last = holes[holes.GetCount() - 1];
    if (!first || !last || !first->GetHoleParam() || !last->GetHoleParam()) return 0;
    chain->SetOrigin(End2Of(first->GetHoleParam()));
    chain->SetAxisPosition(End1Of(last->GetHoleParam()));
    return 1;
}

// The holes themselves are not turned, so a caller that relies on their axes or on the end points
// must run AlignHolesWithChain and SetChainEndPoints afterwards, as ReorientChain does.
int ReverseChainOrder(QVHoleChain* chain) {
    if (!chain) return 0;
    SetDirectionOf(chain, -DirectionOf(chain));
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    if (holes.GetCount() > 1) {
        AQVList<QVHoleFeature*> reversed;
        for (int i = holes.GetCount() - 1; i >= 0; --i) reversed.Add(holes[i]);
        chain->SetHoles(reversed);
    }
    return 1;
}

void ReorientChain(QVHoleChain* chain, const QVVector& direction) {
    if (!chain || chain->GetHoleCount() == 0) return;
    // The direction must be set before the sort, whose comparison reads it from the chain. The
    // type is cleared so that an end pair matching no case in OrientChainByEndTypes leaves the
    // chain unclassified.
    SetDirectionOf(chain, direction);
    chain->SetChainType(0);
    AQVList<QVHoleFeature*> copy(chain->GetHoles());
    if (copy.GetCount() > 1) {
        copy.Sort(CompareHolesAlongAxis);
        chain->SetHoles(copy);
    }
    OrientChainByEndTypes(copy);
    // The orientation step may have reversed the chain's own list while copy keeps the sorted
    // order. That does no harm here, because every hole is checked against the chain's present
    // direction. The end points come last, since they depend on both the hole order and the turned
    // holes.
    AlignHolesWithChain(copy);
    SetChainEndPoints(chain);
}

void OrientChainByEndTypes(AQVList<QVHoleFeature*>& holes) {
    if (holes.GetCount() == 0) return;
    QVHoleFeature* first = holes[0];
    QVHoleFeature* last = holes[holes.GetCount() - 1];
    if (!first || !last || !first->GetChain()) return;
    QVHoleChain* chain = first->GetChain();
    int startType = 0, endType = 0;
    if (!GetChainEndTypes(chain, first, last, startType, endType)) return;
    if (startType == endType) {
        int code = 0;
        EqualEndsChainType(startType, code);
        chain->SetChainType(code);
    }
    // A start of 1 and an end of 2 means the chain was read from its blind end, so it is reversed
    // to start at the through end. The pair (2, 1) has the right order already and only gets its
    // type.
    if (startType == 1 && endType == 2) {
        ReverseChainOrder(chain);
        chain->SetChainType(1);
    } else if (startType == 1 && endType == 3) {
        ReverseChainOrder(chain);
        chain->SetChainType(5);
    } else if (startType == 2 && endType == 1) {
        chain->SetChainType(1);
    } else if (startType == 2 && endType == 3) {
        chain->SetChainType(4);
    } else if (startType == 3 && endType == 1) {
        chain->SetChainType(5);
    } else if (startType == 3 && endType == 2) {
        ReverseChainOrder(chain);
        chain->SetChainType(4);
    }
}

// The same end-for-end reversal as the merge of coaxial pieces uses.
int FlipHole(QVHoleFeature* hole) { return ReverseHoleFeature(hole); }

int AreHolesRelated(QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b) return 0;
    if (a->GetEndsOn().Find(b) || a->GetEndedOnBy().Find(b) || a->GetCoaxialNeighbours().Find(b)) return 1;
    return 0;
}

void CollectFreeAdjacentFaces(QVHoleFeature* hole, AQVList<int>& faces, AQVList<int>& candidates,
                              AQVList<int>& out) {
    (void)hole;
    if (faces.GetCount() == 0 || candidates.GetCount() == 0) return;
    for (int i = 0; i < faces.GetCount(); ++i) {
        for (int j = 0; j < candidates.GetCount(); ++j) {
            const int c = candidates[j];
            if (!FacesShareCoEdge(faces[i], c, nullptr)) continue;
            int owned = 0;
            if (const AQVList<QVHoleFeature*>* owners = FindHoleFaceIndex(c)) {
                for (int k = 0; k < owners->GetCount() && !owned; ++k) {
                    QVHoleFeature* owner = (*owners)[k];
                    // An owner counts only if c is among its own faces. A hole that the index
                    // lists for c for another reason, such as a bottom face, does not stop c from
                    // being free.
                    if (owner && owner->GetFaces().Find(c)) owned = 1;
                }
            }
            if (!owned) out.Add(c);
        }
    }
}

int FindSharedCoEdge(QVHoleFeature* a, QVHoleFeature* b, int& coedge) {
    if (!a || !b) return 0;
    // Works on a copy, because the free faces are appended to it and must not end up in the hole's
    // own list. They come after the own faces, so a co-edge on an own face is found first.
    AQVList<int> own(a->GetFaces());
    AQVList<int> candidates(a->GetEnd1BottomFaces());
    candidates.AddAll(a->GetEnd2BottomFaces());
    candidates.AddAll(a->GetEnd1Faces());
    candidates.AddAll(a->GetEnd2Faces());
    AQVList<int> free;
    CollectFreeAdjacentFaces(a, a->GetFaces(), candidates, free);
    own.AddAll(free);
    AQVList<int>& other = b->GetFaces();
    for (int i = 0; i < own.GetCount(); ++i) {
        for (int j = 0; j < other.GetCount(); ++j) {
            if (FacesShareCoEdge(own[i], other[j], &coedge)) return 1;
        }
    }
    return 0;
}
