// Turn parent selection in mill-turn regions: each hole chain and milling feature of a turn region
// gets as parent one of the turned features lying on the faces where it opens.
#include <algorithm>
#include <utility>

#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "featuremodel/TurnRegions.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "grouping/CMfgGroupingMapper.h"
#include "grouping/GrouperSupport.h"

namespace gs = groupingsupport;

namespace {

CMfgTurnFeature* Turned(CMfgFeature* f) { return dynamic_cast<CMfgTurnFeature*>(f); }

// Gives null for a feature that is not a hole chain and for an empty chain. When count is passed
// it is written in either case, as 0, so a caller may read it even if no hole comes back.
QVHoleFeature* FirstHole(CMfgFeature* f, int* count = nullptr) {
    CMfgHoleChain* chain = dynamic_cast<CMfgHoleChain*>(f);
    QVHoleChain* qv = chain ? chain->GetHoleChain() : nullptr;
    if (count) *count = qv ? qv->GetHoleCount() : 0;
    if (!qv || qv->GetHoleCount() == 0) return nullptr;
    return qv->GetHoles()[0];
}

// One hole through at both ends (recognizer code 2 is a through end).
int IsSingleThroughHole(CMfgFeature* f) {
    int count = 0;
    QVHoleFeature* h = FirstHole(f, &count);
    return h && count == 1 && h->GetEnd1Type() == 2 && h->GetEnd2Type() == 2 ? 1 : 0;
}

// The distance of p from the turned feature's axis line.
double RadialDistance(CMfgTurnFeature* t, const QVPosition& p) {
    // With the axis along z through the origin, the point (3, 4, 10) projects to (0, 0, 10) and
    // its distance is 5.
    double d[3], a[3];
    t->GetTurningAxis(d);
    t->GetAxisRefPos(a);
    const QVVector axis(d[0], d[1], d[2]);
    // An axis this short cannot be normalised, so the distance to the axis reference point is
    // returned instead.
    if (axis.len() <= QV_RESNOR) return p.distance(QVPosition(a[0], a[1], a[2]));
    const QVUnitVector u = normalise(axis);
    return p.distance(gs::OnLine(p, QVPosition(a[0], a[1], a[2]), u));
}

// The edges shared between an SEF face and a CSF face of the feature, with their end points.
std::vector<std::pair<QVPosition, QVPosition>> OpeningEdges(CMfgFeature* F) {
    std::vector<std::pair<QVPosition, QVPosition>> edges;
    CMfgMillingFeature* m = gs::AsMilling(F);
    if (!m) return edges;
    const AQVList<int> sef = gs::Sef(m), csf = gs::Csf(m);
    for (int i = 0; i < sef.GetCount(); ++i)
        for (int j = 0; j < csf.GetCount(); ++j) {
            const QVTagList shared = GetSharedEdges(QVFace(sef[i]), QVFace(csf[j]));
            for (int k = 0; k < shared.num_entry(); ++k) {
                QVPosition s, e;
                // An edge counts only if the query reports both end points, because the choosers
                // measure each end separately.
                if (GetEdgeEndPoints(QVEdge(shared[k]), &s, &e) == 2) edges.emplace_back(s, e);
            }
        }
    return edges;
}

CMfgFeature* FirstOfType(const std::vector<CMfgFeature*>& list, int type) {
    for (CMfgFeature* f : list)
        if (f->GetType() == type) return f;
    return nullptr;
}

// Gives 0 for a feature without faces. Callers that go on to use the face for geometry have to
// allow for that value.
int FirstFaceOfFeature(CMfgFeature* f) {
    AQVList<int> faces;
    f->GetFaces(faces);
    return faces.FirstOrZero();
}

}  // namespace

// Handles one feature at a time: holes first lose unrelated milling parents, then the turned
// features at the opening are gathered, and ChooseTurnParent narrows them to at most one. The link
// is made on both sides, parent and child, and a feature without a winner gets no new link.
void CMfgFeatureGrouper::LinkTurnParents(CMfgPtrList& features, CMfgTurnFeatureSource* turn, int body,
                                         const TqvRegionInfo* region) {
    CMfgTurnFeatureSource* previous = m_pTurnSource;
    // ChooseInnerOrOuter reads the turn source from this member, as it is not passed down the
    // chooser calls. The earlier value is put back after the loop, so the member is valid for this
    // pass only.
    m_pTurnSource = turn;
    for (CMfgFeature* F : gs::Items(features)) {
        if (F->GetCategory() == 0) DetachHoleFromMillingParents(F);
        CMfgPtrList candidates;
        // Parents the feature still has compete with the turned features found next, so the
        // detaching above must come first or a dropped parent would be a candidate again.
        F->GetParentFeatures(candidates);
        CollectTurnCandidates(F, candidates, turn, body, region);
        CMfgFeature* P = nullptr;
        ChooseTurnParent(F, candidates, P);
        if (P && P != F) {
            F->AddParentFeature(P, 0);
            P->AddChildFeature(F);
        }
    }
    m_pTurnSource = previous;
}

// Turns a hole's non-hole parents into interacting features unless they own a face at the first
// hole's second end. A chain without holes and a single through hole keep their parents unchanged.
void CMfgFeatureGrouper::DetachHoleFromMillingParents(CMfgFeature* F) {
    QVHoleFeature* first = FirstHole(F);
    if (!first || IsSingleThroughHole(F)) return;
    const AQVList<int> ends = first->GetEnd2Faces();
    // ParentsOf returns its own vector, so removing parents inside the loop does not disturb the
    // iteration.
    for (CMfgFeature* P : gs::ParentsOf(F)) {
        if (P->GetCategory() == 0) continue;
        AQVList<int> S;
        const int t = P->GetType();
        // For other types S stays empty, so such a parent can share no face and is always
        // detached.
        if (t == 4 || t == 6 || t == 8) S = gs::UnionOf(gs::Cef(gs::AsMilling(P)), gs::Csf(gs::AsMilling(P)));
        int shared = 0;
        for (int i = 0; i < ends.GetCount() && !shared; ++i) shared = S.Find(ends[i]) ? 1 : 0;
        if (shared) continue;
        // All four calls belong together: the parent and child lists must agree, and the
        // interacting relation is recorded on both features.
        F->RemoveParentFeature(P);
        P->RemoveChildFeature(F);
        F->AddInteractingFeature(P);
        P->AddInteractingFeature(F);
    }
}

// Builds R, the faces on which the feature opens, and O, the feature's own faces, then adds to
// candidates the turned features found on or next to R. Candidates already in the list stay there.
// Category 5, or a null region or turn source, adds nothing.
void CMfgFeatureGrouper::CollectTurnCandidates(CMfgFeature* F, CMfgPtrList& candidates, CMfgTurnFeatureSource* turn,
                                               int body, const TqvRegionInfo* region) {
    const int category = F->GetCategory();
    if (category == 5 || !region || !turn) return;
    AQVList<int> R, O;
    if (category == 0) {
        QVHoleFeature* first = FirstHole(F);
        CMfgHoleChain* chain = dynamic_cast<CMfgHoleChain*>(F);
        if (!first || !chain) return;
        R.AddAllUnique(first->GetEnd2Faces());
        // A single through hole opens at both ends, so either end may lie on a turned face. For
        // other chains only the second end of the first hole is searched.
        if (IsSingleThroughHole(F)) R.AddAllUnique(first->GetEnd1Faces());
        chain->GetHoleChain()->GetAllFaces(O, 0);
    } else if (category >= 1 && category <= 3) {
        R = gs::Sef(gs::AsMilling(F));
        F->GetFaces(O);
    } else if (category == 4) {
        F->GetFaces(O);
        // O has to be filled first, since it is subtracted here to leave only faces that do not
        // belong to the feature.
        R = gs::Without(gs::UnionOf(gs::Ssf(gs::AsMilling(F)), gs::Sef(gs::AsMilling(F))), O);
    }
    double d[3] = {0, 0, 0}, a[3] = {0, 0, 0};
    region->GetAxisDirection(d);
    region->GetAxisPosition(a);
    const QVVector axisVector(d[0], d[1], d[2]);
    // With a zero axis the parallel test below fails for every plane, so the end face check is
    // skipped rather than run on a meaningless direction.
    const QVUnitVector axis = axisVector.len() > QV_RESNOR ? normalise(axisVector) : QVUnitVector(0, 0, 0);
    const QVPosition point(a[0], a[1], a[2]);
    const QVBox box = QVBody(body).GetBox();
    const QVPosition endLow = gs::OnLine(box.low(), point, axis), endHigh = gs::OnLine(box.high(), point, axis);

    // The turned features of the face, or of the first neighbour that the turn mapper can give
    // end-profile features together with it.
    auto turnedOn = [&](int face, CMfgPtrList& out) {
        if (turn->GetTurnedFeatures(face, out)) return 1;
        QVTagList all;
        GetAdjacentFacesByLoop(QVFace(face), all, nullptr, nullptr);
        for (int i = 0; i < all.num_entry(); ++i) {
            if (all[i] == 0 || O.Find(all[i])) continue;
            // The mapped pair itself is not read. The call is made for its effect on the turn
            // source, which is asked again for the neighbour's features right after it.
            AQVList<int> pair;
            turn->MapEndProfileFaces(all[i], face, pair, 0);
            if (turn->GetTurnedFeatures(all[i], out)) return 1;
        }
        return 0;
    };
    auto take = [&](CMfgPtrList& found) {
        // Skips features already listed and those of F's own category, so a feature cannot enter
        // twice or gain a parent of its own kind here.
        for (CMfgFeature* T : gs::Items(found))
            if (!candidates.Find(T) && T->GetCategory() != category) candidates.AddTail(T);
    };
    for (int i = 0; i < R.GetCount(); ++i) {
        const int P = R[i];
        if (O.Find(P)) continue;
        // A non-planar opening face is looked up itself, whereas a planar one is represented by
        // the faces around it.
        if (!gs::IsPlaneFace(P)) {
            CMfgPtrList found;
            if (turnedOn(P, found)) take(found);
            continue;
        }
        QVUnitVector n;
        if (gs::PlaneNormalOf(P, n) && gs::EitherSenseParallel(n, axis)) {
            // A face on an end face of the part gives no candidates.
            const QVBox faceBox = QVFace(P).GetBox();
            // Both boxes are projected on the region's axis. For a part from z = 0 to z = 100
            // turned about z, a face at z = 100 projects onto endHigh and is skipped, while a
            // shoulder at z = 60 goes on to its neighbours.
            const QVPosition lo = gs::OnLine(faceBox.low(), point, axis), hi = gs::OnLine(faceBox.high(), point, axis);
            if (lo == endLow || lo == endHigh || hi == endLow || hi == endHigh) continue;
        }
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(P), adjacent, nullptr, nullptr);
        for (int j = 0; j < adjacent.num_entry(); ++j) {
            if (adjacent[j] == 0 || O.Find(adjacent[j])) continue;
            CMfgPtrList found;
            if (turnedOn(adjacent[j], found)) take(found);
        }
    }
}

// Reduces types 19, 20 and 24 to one winner each, then plays the winners against each other.
// Parent is null when several candidates exist but none has one of these types, or when a later
// chooser cannot decide.
void CMfgFeatureGrouper::ChooseTurnParent(CMfgFeature* F, CMfgPtrList& candidates, CMfgFeature*& parent) {
    parent = nullptr;
    const std::vector<CMfgFeature*> all = gs::Items(candidates);
    // A lone candidate wins whatever its type, which also lets an existing parent stand.
    if (all.size() == 1) {
        parent = all[0];
        return;
    }
    std::vector<CMfgFeature*> internal, external, grooves;
    for (CMfgFeature* c : all) {
        if (c->GetType() == 19) internal.push_back(c);
        if (c->GetType() == 20) external.push_back(c);
        if (c->GetType() == 24) grooves.push_back(c);
    }
    if (internal.size() + external.size() + grooves.size() == 0) return;
    // Leaves at most one feature in the group. Groups of zero or one are left alone, so front()
    // and [0] below refer to the final winner.
    auto reduce = [&](std::vector<CMfgFeature*>& group, int elements) {
        if (group.size() < 2) return;
        CMfgPtrList list;
        for (CMfgFeature* f : group) list.AddTail(f);
        CMfgFeature* winner = nullptr;
        if (elements)
            ChooseAmongElements(F, list, winner);
        else
            ChooseByRadii(F, list, winner);
        group.clear();
        if (winner) group.push_back(winner);
    };
    reduce(internal, 1);
    reduce(external, 1);
    reduce(grooves, 0);
    std::vector<CMfgFeature*> left;
    for (auto* group : {&internal, &external, &grooves})
        if (!group->empty()) left.push_back(group->front());
    if (left.size() == 1) {
        parent = left[0];
        return;
    }
    auto pairOf = [](CMfgFeature* x, CMfgFeature* y) {
        CMfgPtrList pair;
        pair.AddTail(x);
        pair.AddTail(y);
        return pair;
    };
    // With all three groups present there are two rounds: internal against external, then that
    // winner against the groove. If the first round gives nothing, the groove is not tried and
    // parent stays null.
    if (!internal.empty() && !external.empty()) {
        CMfgPtrList pair = pairOf(internal[0], external[0]);
        CMfgFeature* element = nullptr;
        ChooseInnerOrOuter(F, pair, element);
        if (grooves.empty() || !element) {
            parent = element;
            return;
        }
        CMfgPtrList withGroove = pairOf(grooves[0], element);
        ChooseElementOrGroove(F, withGroove, parent);
        return;
    }
    // Here one of internal and external is empty, so the groove meets whichever element is left.
    if (!grooves.empty() && left.size() == 2) {
        CMfgPtrList pair = pairOf(grooves[0], internal.empty() ? external[0] : internal[0]);
        ChooseElementOrGroove(F, pair, parent);
    }
}

// Decides between a type 19 and a type 20 feature. Type 14, category 4 and undrafted milling
// features take the type 20 one; drafted ones go by position and hole chains by their wider end.
// Out stays null if no rule applies.
void CMfgFeatureGrouper::ChooseInnerOrOuter(CMfgFeature* F, CMfgPtrList& pair, CMfgFeature*& out) {
    out = nullptr;
    const std::vector<CMfgFeature*> items = gs::Items(pair);
    CMfgFeature* external = FirstOfType(items, 20);
    const int category = F->GetCategory();
    if (F->GetType() == 14 || category == 4) {
        out = external;
        return;
    }
    if (category != 0) {
        CMfgMillingFeature* m = gs::AsMilling(F);
        if (!m || std::fabs(m->GetDraftAngle()) < QV_RESABS) {
            out = external;
            return;
        }
        // With a draft, the element whose first face contains the top profile position wins; the
        // items are tried in pair order.
        QVPosition top;
        m->GetTopProfilePosition(top);
        for (CMfgFeature* T : items) {
            const int face = FirstFaceOfFeature(T);
            if (face != 0 && IsPointOnFace(QVFace(face), top, 0)) {
                out = T;
                return;
            }
        }
        return;
    }
    CMfgPtrList holes;
    if (CMfgHoleChain* chain = dynamic_cast<CMfgHoleChain*>(F)) chain->GetHoleFeatures(holes);
    const std::vector<CMfgFeature*> members = gs::Items(holes);
    // The hole rule compares the first two holes of the chain, so a shorter chain gives no answer.
    if (members.size() < 2) return;
    double radius[2] = {0, 0};
    AQVList<int> faces[2];
    for (int k = 0; k < 2; ++k) {
        CMfgHoleFeature* h = dynamic_cast<CMfgHoleFeature*>(members[k]);
        if (!h) return;
        const double r1 = h->GetEnd1Radius(), r2 = h->GetEnd2Radius();
        int useFirst = r1 > r2;
        // On equal radii an end of type 3 is preferred, with end 1 tested first; if neither end
        // has that type, end 1 is used.
        if (std::fabs(r1 - r2) <= QV_RESABS) useFirst = h->GetEnd1Type() == 3 ? 1 : (h->GetEnd2Type() == 3 ? 0 : 1);
        radius[k] = useFirst ? r1 : r2;
        if (useFirst)
            h->GetEnd1Faces(faces[k]);
        else
            h->GetEnd2Faces(faces[k]);
    }
    // Radii 6 and 4 select the first hole's faces, 4 and 6 the second's. Equal radii also select
    // the second's.
    const AQVList<int>& chosen = radius[0] > radius[1] + QV_RESABS ? faces[0] : faces[1];
    if (!m_pTurnSource) return;
    for (int i = 0; i < chosen.GetCount(); ++i) {
        CMfgPtrList listed;
        m_pTurnSource->GetTurnedFeatures(chosen[i], listed);
        for (CMfgFeature* T : gs::Items(listed))
            if (pair.Find(T)) {
                out = T;
                return;
            }
    }
}

// Keeps a running winner in out, starting with the first item, and compares it with each later
// one, by radii or by position along the axis. An empty list gives null.
void CMfgFeatureGrouper::ChooseAmongElements(CMfgFeature* F, CMfgPtrList& list, CMfgFeature*& out) {
    const std::vector<CMfgFeature*> items = gs::Items(list);
    out = items.empty() ? nullptr : items[0];
    if (items.size() < 2) return;
    AQVList<int> gathered;
    for (CMfgFeature* e : items) e->GetFaces(gathered);
    for (size_t i = 1; i < items.size(); ++i) {
        CMfgFeature* N = items[i];
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(FirstFaceOfFeature(out)), adjacent, nullptr, nullptr);
        int touches = 0;
        for (int j = 0; j < adjacent.num_entry() && !touches; ++j) touches = gathered.Find(adjacent[j]) ? 1 : 0;
        // When no neighbour of the winner's first face belongs to the listed features, position is
        // not compared: ChooseByRadii settles this pair and the search ends.
        if (!touches) {
            CMfgPtrList pair;
            pair.AddTail(out);
            pair.AddTail(N);
            ChooseByRadii(F, pair, out);
            return;
        }
        CMfgTurnFeature* best = Turned(out);
        CMfgTurnFeature* next = Turned(N);
        if (!best || !next || N->GetType() != out->GetType()) continue;
        double axis[3];
        next->GetTurningAxis(axis);
        // k becomes the coordinate axis that the turning axis runs along, in either sense; (0, 0,
        // -1) gives 2. An oblique axis leaves -1 and the winner stays.
        int k = -1;
        for (int c = 0; c < 3; ++c)
            if (std::fabs(std::fabs(axis[c]) - 1.0) < QV_RESABS && std::fabs(axis[(c + 1) % 3]) < QV_RESABS &&
                std::fabs(axis[(c + 2) % 3]) < QV_RESABS)
                k = c;
        if (k < 0) continue;
        double pb[3], pn[3];
        best->GetTopRefPos(pb);
        next->GetTopRefPos(pn);
        // The smaller coordinate wins whatever the sense of the axis: with k = 2, tops at z = 40
        // and z = 25 make N the winner. A difference within tolerance keeps the earlier item.
        if (pb[k] > pn[k] + QV_RESABS) out = N;
    }
}

// Expects exactly two items, one of them a type 24 groove; otherwise out is null. The opening of F
// is measured against the top and bottom radii of the other element.
void CMfgFeatureGrouper::ChooseElementOrGroove(CMfgFeature* F, CMfgPtrList& pair, CMfgFeature*& out) {
    out = nullptr;
    const std::vector<CMfgFeature*> items = gs::Items(pair);
    if (items.size() != 2) return;
    CMfgFeature* G = items[0]->GetType() == 24 ? items[0] : (items[1]->GetType() == 24 ? items[1] : nullptr);
    if (!G) return;
    CMfgFeature* E = G == items[0] ? items[1] : items[0];
    CMfgTurnFeature* axisOwner = Turned(items[0]);
    CMfgTurnFeature* e = Turned(E);
    if (!axisOwner || !e) return;
    const double t = e->GetTopRadius(), b = e->GetBottomRadius();
    if (!dynamic_cast<CMfgHoleChain*>(F)) {
        // One edge end that is not clearly outside the element hands F to the groove. With both
        // radii 20, ends at 25 and 22 pass, while 25 and 18 choose G. If there are no edges, E is
        // chosen.
        for (const auto& edge : OpeningEdges(F))
            if (!(RadialDistance(axisOwner, edge.first) > t + QV_RESABS) ||
                !(RadialDistance(axisOwner, edge.second) > b + QV_RESABS)) {
                out = G;
                return;
            }
        out = E;
        return;
    }
    const int location = Turned(G) ? Turned(G)->GetFeatureLocation() : 0;
    // For these groove locations a type 20 element wins at once, without measuring the hole.
    if ((location == 2 || location == 7 || location == 8) && E->GetType() == 20) {
        out = E;
        return;
    }
    CMfgPtrList holes;
    dynamic_cast<CMfgHoleChain*>(F)->GetHoleFeatures(holes);
    const std::vector<CMfgFeature*> members = gs::Items(holes);
    CMfgHoleFeature* h = members.empty() ? nullptr : dynamic_cast<CMfgHoleFeature*>(members[0]);
    if (!h) {
        out = G;
        return;
    }
    QVPosition maxE1, minE1;
    h->GetMaximumE1(maxE1);
    h->GetMinimumE1(minE1);
    // Both extreme points of the first hole must lie beyond the element. With radii of 20,
    // distances 24 and 21 give E, but 24 and 20 give G because equality does not count.
    out = RadialDistance(axisOwner, maxE1) > t + QV_RESABS && RadialDistance(axisOwner, minE1) > b + QV_RESABS ? E : G;
}

// Compares the radial range of F's opening with each feature's top and bottom radii. The first
// item is the default, so a non-empty list yields a result even when nothing fits.
void CMfgFeatureGrouper::ChooseByRadii(CMfgFeature* F, CMfgPtrList& list, CMfgFeature*& out) {
    const std::vector<CMfgFeature*> items = gs::Items(list);
    out = items.empty() ? nullptr : items[0];
    // All distances are measured from the first item's axis, so the listed features are expected
    // to share it.
    CMfgTurnFeature* axisOwner = out ? Turned(out) : nullptr;
    if (!axisOwner) return;
    double largest = 0.0, smallest = 0.0;
    if (CMfgHoleChain* chain = dynamic_cast<CMfgHoleChain*>(F)) {
        CMfgPtrList holes;
        chain->GetHoleFeatures(holes);
        const std::vector<CMfgFeature*> members = gs::Items(holes);
        CMfgHoleFeature* h = members.empty() ? nullptr : dynamic_cast<CMfgHoleFeature*>(members[0]);
        if (h) {
            QVPosition maxE1, minE1;
            h->GetMaximumE1(maxE1);
            h->GetMinimumE1(minE1);
            largest = RadialDistance(axisOwner, maxE1);
            smallest = RadialDistance(axisOwner, minE1);
        }
    } else {
        int first = 1;
        for (const auto& edge : OpeningEdges(F)) {
            const double r1 = RadialDistance(axisOwner, edge.first), r2 = RadialDistance(axisOwner, edge.second);
            if (!(std::fabs(r1 - r2) > QV_RESABS)) {
                first = 0;
                continue;
            }
            const double hi = std::max(r1, r2), lo = std::min(r1, r2);
            if (first) {
                largest = hi;
                smallest = lo;
                first = 0;
                continue;
            }
            if (hi > largest + QV_RESABS) largest = hi;
            if (lo < smallest - QV_RESABS) smallest = lo;
        }
    }
    for (CMfgFeature* c : items) {
        CMfgTurnFeature* T = Turned(c);
        if (!T) continue;
        const double t = T->GetTopRadius(), b = T->GetBottomRadius();
        const int type = c->GetType();
        // A type 20 feature must lie inside the opening's range, type 19 outside it, and type 24
        // around it. A range of 12 to 18 fits a type 24 feature with bottom radius 10 and top
        // radius 20.
        const int fits = (type == 20 && smallest > b + QV_RESABS && largest > t + QV_RESABS) ||
                         (type == 19 && smallest < b - QV_RESABS && largest < t - QV_RESABS) ||
                         (type == 24 && smallest > b + QV_RESABS && largest < t - QV_RESABS);
        // The loop does not stop at a match, so the last fitting feature in list order wins.
        if (fits) out = c;
    }
}
