// Stepped pocket re-mapping: an upper pocket or slot whose floor opens into deeper steps becomes
// the deepest step, enlarged to the upper outline and depth, and a ledge feature mapped from the
// upper floor and the steps' walls.
//
// The merge into a step is all or nothing: the step's data are noted before the merge and put
// back when any part of it fails, so that a failed merge leaves every feature as it was and no
// profile sheet is ever replaced by a missing one.
#include <memory>
#include <unordered_set>

#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "grouping/CMfgGroupingMapper.h"
#include "grouping/GrouperSupport.h"
#include "modelutil/FaceInsidePoints.h"

namespace gs = groupingsupport;

namespace {

// Scans of the list restart after each replacement; each replacement removes a parent with
// steps, so this many scans are never needed on a real list.
constexpr int kMaxSteppedScans = 100000;
// Bounds two walks that would otherwise depend on their data to end: the next-feature chain in
// IsSteppedParent and the repeated search in RemoveSharedFillets.
constexpr int kMaxStepChain = 100000;

// This getter and the five after it hand back a list of their own. Editing such a list changes
// nothing on the feature until it is stored again with the matching Set call, which is why the
// merge code reads, edits and then sets.
AQVList<int> Tff(CMfgMillingFeature* m) {
    AQVList<int> l;
    m->GetTFFs(l);
    return l;
}
AQVList<int> Bff(CMfgMillingFeature* m) {
    AQVList<int> l;
    m->GetBFFs(l);
    return l;
}
AQVList<int> Sff(CMfgMillingFeature* m) {
    AQVList<int> l;
    m->GetSFFs(l);
    return l;
}
CMfgPtrList TopFillets(CMfgMillingFeature* m) {
    CMfgPtrList l;
    m->GetTopFilletFeatures(l);
    return l;
}
CMfgPtrList BottomFillets(CMfgMillingFeature* m) {
    CMfgPtrList l;
    m->GetBottomFilletFeatures(l);
    return l;
}
CMfgPtrList SideFillets(CMfgMillingFeature* m) {
    CMfgPtrList l;
    m->GetSideFilletFeatures(l);
    return l;
}

// Compares component by component, so opposite directions do not match: (0,0,1) against (0,0,-1)
// differs by 2 in the last component and gives 0. The test is strict, and a difference equal to
// QV_RESABS already counts as different.
int SameDirection(CMfgFeature* a, CMfgFeature* b) {
    double da[3] = {0, 0, 0}, db[3] = {0, 0, 0};
    a->GetDirection(da);
    b->GetDirection(db);
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(da[i] - db[i]) < QV_RESABS)) return 0;
    return 1;
}

// True only for exactly one CEF face that has at least one inner loop. A feature with two such
// faces gives 0 even when one of them has a hole.
int HasSingleHoledFloor(CMfgMillingFeature* m) {
    const AQVList<int> cef = gs::Cef(m);
    return cef.GetCount() == 1 && QVFace(cef[0]).GetNumInnerLoops() > 0 ? 1 : 0;
}

// Falls back to gs::InnerPointOf when the library call reports any status other than MIL_OK, so
// the caller gets a point either way and has no status to test.
QVPosition PointInside(int face) {
    const MILResult<QVPosition> p = GetPointInsideFace(MILFace(face));
    return p.GetStatus() == MIL_OK ? p.GetValue() : gs::InnerPointOf(face);
}

// A feature that is not a milling feature counts as depth 0.0, so callers can compare depths
// without a null check.
double Depth(CMfgFeature* f) {
    CMfgMillingFeature* m = gs::AsMilling(f);
    return m ? m->GetMaxDepth() : 0.0;
}

// What a merge may change on a step, noted so that it can be put back.
class StepEdit {
public:
    // Must be constructed before the first change to the step, because it reads the state that
    // Rollback writes back. The fillet lists hold pointers and not clones, so a noted fillet must
    // stay alive until Commit or Rollback has run.
    explicit StepEdit(CMfgMillingFeature* m) : m_(m) {
        m_->GetCSFs(csf_);
        m_->GetSSFs(ssf_);
        m_->GetCEFs(cef_);
        m_->GetSEFs(sef_);
        m_->GetVSFs(vsf_);
        m_->GetTFFs(tff_);
        m_->GetBFFs(bff_);
        m_->GetSFFs(sff_);
        m_->GetFaceIds6(further_);
        m_->GetProfileSheetFaces(sheetFaces_);
        m_->GetStoredEdgeContour(contour_);
        depth_ = m_->GetMaxDepth();
        bottom_ = m_->GetBottomProfileSheet();
        top_ = m_->GetTopProfileSheet();
        m_->GetTopFilletFeatures(topFillets_);
        m_->GetBottomFilletFeatures(bottomFillets_);
        m_->GetSideFilletFeatures(sideFillets_);
    }
    // Two copies of one edit would each delete the same sheets and fillets, so copying is ruled
    // out.
    StepEdit(const StepEdit&) = delete;
    StepEdit& operator=(const StepEdit&) = delete;

    // Fillet features taken out during the merge; deleted only when the merge is kept.
    std::vector<CMfgFeature*>& Removed() { return removed_; }
    // 1 for one of the sheets the step had before the merge (the edit deletes or restores them).
    int Noted(int sheet) const { return sheet != 0 && (sheet == bottom_ || sheet == top_) ? 1 : 0; }

    // Whatever the step still uses survives: a noted sheet is deleted only if the step now has
    // another one in its place, and a noted or removed fillet only if it is in none of the three
    // current lists. If bottom sheet 11 became 25 and top sheet 12 stayed, just 11 is deleted.
    void Commit(CMfgFeatureGrouper& grouper) {
        if (bottom_ != m_->GetBottomProfileSheet()) gs::DeleteSheet(bottom_);
        if (top_ != m_->GetTopProfileSheet()) gs::DeleteSheet(top_);
        CMfgPtrList now = AllFillets();
        for (CMfgPtrList* old : {&topFillets_, &bottomFillets_, &sideFillets_})
            for (CMfgFeature* f : gs::Items(*old))
                if (!now.Find(f)) Doom(f);
        for (CMfgFeature* f : removed_)
            if (!now.Find(f)) Doom(f);
        // Deletion waits until both loops above have finished, since they still compare pointers,
        // and each fillet is detached from the grouper before it is freed.
        for (CMfgFeature* f : doomed_) {
            grouper.DetachFeature(f);
            delete f;
        }
        doomed_.clear();
    }

    // Relies on the merge having put each new sheet on the step: a sheet the step does not hold
    // when this runs is not found here. The new sheets are deleted first, because the Set calls
    // below overwrite the only ids that lead to them.
    void Rollback() {
        if (bottom_ != m_->GetBottomProfileSheet()) gs::DeleteSheet(m_->GetBottomProfileSheet());
        if (top_ != m_->GetTopProfileSheet()) gs::DeleteSheet(m_->GetTopProfileSheet());
        // Copies made during the merge go; the step's own fillet features come back.
        CMfgPtrList old;
        old.AddTailList(&topFillets_);
        old.AddTailList(&bottomFillets_);
        old.AddTailList(&sideFillets_);
        std::vector<CMfgFeature*> made;
        // The current fillets have to be read before the noted lists are set again; afterwards the
        // copies made by the merge could no longer be reached through the step.
        CMfgPtrList now = AllFillets();
        for (CMfgFeature* f : gs::Items(now))
            if (!old.Find(f)) made.push_back(f);
        m_->SetCSFs(csf_);
        m_->SetSSFs(ssf_);
        m_->SetCEFs(cef_);
        m_->SetSEFs(sef_);
        m_->SetVSFs(vsf_);
        m_->SetTFFs(tff_);
        m_->SetBFFs(bff_);
        m_->SetSFFs(sff_);
        m_->SetFaceIds6(further_);
        m_->SetProfileSheetFaces(sheetFaces_);
        m_->SetEdgeContour(contour_);
        m_->SetMaxDepth(depth_);
        m_->SetBottomProfileSheet(bottom_);
        m_->SetTopProfileSheet(top_);
        m_->SetTopFilletFeatures(topFillets_);
        m_->SetBottomFilletFeatures(bottomFillets_);
        m_->SetSideFilletFeatures(sideFillets_);
        // The removed list can hold both kinds of fillet. One of the step's own is back in its
        // list by now and must live, while a copy that was made and then taken out belongs to
        // nobody and is deleted with the others.
        for (CMfgFeature* f : removed_)
            if (!old.Find(f)) made.push_back(f);
        for (CMfgFeature* f : made) delete f;
        removed_.clear();
    }

private:
    // One list is passed to all three getters, so this depends on each of them adding to the list
    // and not clearing it first.
    CMfgPtrList AllFillets() {
        CMfgPtrList all;
        m_->GetTopFilletFeatures(all);
        m_->GetBottomFilletFeatures(all);
        m_->GetSideFilletFeatures(all);
        return all;
    }
    // A fillet of the step that RemoveSharedFillets took out is found twice by Commit, once in the
    // noted lists and once in the removed list. Keeping each pointer once prevents a second
    // delete.
    void Doom(CMfgFeature* f) {
        for (CMfgFeature* d : doomed_)
            if (d == f) return;
        doomed_.push_back(f);
    }

    // Not owned. The step has to outlive the edit.
    CMfgMillingFeature* m_;
    AQVList<int> csf_, ssf_, cef_, sef_, vsf_, tff_, bff_, sff_, further_, sheetFaces_, contour_;
    double depth_ = 0.0;
    int bottom_ = 0, top_ = 0;
    CMfgPtrList topFillets_, bottomFillets_, sideFillets_;
    std::vector<CMfgFeature*> removed_, doomed_;
};

// The edit of the step being merged; the fillet passes defer their deletions to it.
StepEdit* g_pActiveEdit = nullptr;

// Sets the active edit for one scope and puts the previous one back on every way out, early
// returns included, so nested scopes also unwind correctly.
struct ActiveEdit {
    explicit ActiveEdit(StepEdit& edit) : previous(g_pActiveEdit) { g_pActiveEdit = &edit; }
    ~ActiveEdit() { g_pActiveEdit = previous; }
    StepEdit* previous;
};

}  // namespace

// Each scan walks the list until one parent has been replaced and then starts again from the
// front. The work ends with the first scan that replaces nothing.
void CMfgFeatureGrouper::RemapSteppedPockets(int body, CMfgPtrList& features, const CMfgRecognitionOptions& options) {
    for (int scan = 0; scan < kMaxSteppedScans; ++scan) {
        int replaced = 0;
        // A replacement adds and deletes list entries, so the index and F are stale afterwards;
        // the loop stops as soon as replaced is set.
        for (int index = 0; index < features.GetCount() && !replaced; ++index) {
            CMfgFeature* F = static_cast<CMfgFeature*>(features.ElementAt(index));
            if (!IsSteppedParent(F)) continue;
            const std::vector<CMfgFeature*> steps = gs::ChildrenOf(F);
            if (steps.size() == 1) {
                replaced = RemapSingleStep(steps[0], F, body, features, options);
                continue;
            }
            // Several steps: the deepest blind steps beyond the parent's floor form D.
            CMfgMillingFeature* p = gs::AsMilling(F);
            // Stays 0.0 when no step passes the tests below. D then takes only steps of
            // practically zero depth, and with an empty D RemapWithDeepestSteps returns 0 and the
            // parent is left alone.
            double deepest = 0.0;
            for (CMfgFeature* T : steps) {
                CMfgMillingFeature* t = gs::AsMilling(T);
                if (!t || t->GetEndType() != 1) continue;
                const double depth = t->GetMaxDepth();
                const AQVList<int> pc = gs::Cef(p), tc = gs::Cef(t);
                if (pc.GetCount() == 0 || tc.GetCount() == 0) continue;
                QVUnitVector nP, nT;
                if (!gs::PlaneNormalOf(pc[0], nP) || !gs::PlaneNormalOf(tc[0], nT)) continue;
                const QVPosition a = PointInside(pc[0]);
                // The unit vector runs from a point on the parent's floor to the plane of the
                // step's floor. With the parent's normal (0,0,1) at height 0 and a step floor at
                // height -5 it is (0,0,-1), so d is -1 and the step lies beyond the floor. A step
                // on the other side gives +1 and is ignored.
                const QVVector u = normalise(gs::OnPlane(a, PointInside(tc[0]), nT) - a);
                const double d = u % QVVector(nP);
                if (d > -1.0 - QV_RESABS && d < -1.0 + QV_RESABS && depth - deepest > 1e-8) deepest = depth;
            }
            // Steps of depth 5, 8 and 8 give deepest 8, so D receives the two of depth 8 and O the
            // one of depth 5. End type 3 goes to O whatever its depth, since such steps took no
            // part in finding the deepest one.
            CMfgPtrList D, O;
            for (CMfgFeature* T : steps) {
                CMfgMillingFeature* t = gs::AsMilling(T);
                if (t && t->GetEndType() == 3)
                    O.AddTail(T);
                else if (std::fabs(Depth(T) - deepest) < 1e-8)
                    D.AddTail(T);
                else
                    O.AddTail(T);
            }
            replaced = RemapWithDeepestSteps(D, O, F, body, features, options);
        }
        if (!replaced) return;
    }
}

// Accepts just a two-level arrangement: F has no parent, and each of its steps is a pocket or slot
// with F as its one parent and no children. One unsuitable step rejects the whole parent, so the
// remapping code can treat all steps alike.
int CMfgFeatureGrouper::IsSteppedParent(CMfgFeature* F) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    if (!m || !gs::IsPocketOrSlotKind(F->GetType()) || m->HasIslands()) return 0;
    if (F->GetType() == 4) {
        if (m->GetEndType() != 1 || HasSingleHoledFloor(m)) return 0;
    } else {
        // For the other kinds the holed-floor test covers the whole chain of next features, not F
        // alone. The set of visited features ends the walk if the chain leads back to an earlier
        // member.
        std::unordered_set<CMfgFeature*> seen;
        for (CMfgFeature* x = F; x && seen.insert(x).second && static_cast<int>(seen.size()) < kMaxStepChain;) {
            CMfgMillingFeature* xm = gs::AsMilling(x);
            if (xm && xm->GetEndType() == 1 && HasSingleHoledFloor(xm)) return 0;
            CMfgFeature* next = nullptr;
            x->GetNextFeature(next);
            x = next;
        }
    }
    if (!gs::ParentsOf(F).empty()) return 0;
    const std::vector<CMfgFeature*> steps = gs::ChildrenOf(F);
    if (steps.empty()) return 0;
    for (CMfgFeature* T : steps) {
        CMfgMillingFeature* t = gs::AsMilling(T);
        if (!t || !gs::IsPocketOrSlotKind(T->GetType())) return 0;
        if (gs::ParentsOf(T).size() != 1 || !gs::ChildrenOf(T).empty()) return 0;
        // Islands rule a step out only when it points the same way as F; a step with another
        // direction may have them.
        if (SameDirection(T, F) && t->HasIslands()) return 0;
    }
    return 1;
}

// Returns the first feature the mapper produces and deletes any further ones. The result is in no
// feature list yet, so the caller owns it and must either add it to the list or detach and delete
// it. Null means that nothing usable was mapped.
CMfgFeature* CMfgFeatureGrouper::MapLedge(const AQVList<int>& faces, int body, const CMfgRecognitionOptions& options,
                                          int through) {
    std::unique_ptr<CMfgGroupingMapper> made;
    CMfgGroupingMapper* mapper = AcquireMapper(made);
    if (!mapper) return nullptr;
    // The face-list mapping may change the options it is given: it gets its own copy.
    CMfgRecognitionOptions copy(options);
    CMfgPtrList mapped;
    const int any = mapper->MapFaceList(faces, body, mapped, &copy, through);
    CMfgFeature* L = nullptr;
    if (any && !mapped.IsEmpty()) L = static_cast<CMfgFeature*>(mapped.GetAt(mapped.GetHeadPosition()));
    for (CMfgFeature* N : gs::Items(mapped))
        if (N != L) {
            DetachFeature(N);
            delete N;
        }
    CMfgMillingFeature* l = gs::AsMilling(L);
    if (L && !l) {
        DetachFeature(L);
        delete L;
        return nullptr;
    }
    return L;
}

namespace {

// The ledge describes a raised region whose top is the parent's floor: its top and bottom data
// change places.
void TurnLedgeOver(CMfgMillingFeature* l, const AQVList<int>& sef) {
    l->SetSEFs(sef);
    // All four lists are read before the first Set call. Writing the old top data into the bottom
    // first and reading the bottom afterwards would lose the old bottom data and leave both sides
    // equal.
    const CMfgPtrList top = TopFillets(l), bottom = BottomFillets(l);
    const AQVList<int> tff = Tff(l), bff = Bff(l);
    l->SetBottomFilletFeatures(top);
    l->SetBFFs(tff);
    l->SetTopFilletFeatures(bottom);
    l->SetTFFs(bff);
}

}  // namespace

// F is dangling for the caller afterwards. It is taken out of the grouper's links and the list
// while the pointer is still valid, and freed last.
void CMfgFeatureGrouper::DropReplacedFeature(CMfgFeature* F, CMfgPtrList& features) {
    DetachFeature(F);
    gs::RemoveFromList(features, F);
    delete F;
}

// Returns 1 only when P has been deleted and T has taken its place. The scan in
// RemapSteppedPockets starts again on that value, so a 0 must mean that the feature list is
// unchanged.
int CMfgFeatureGrouper::RemapSingleStep(CMfgFeature* T, CMfgFeature* P, int body, CMfgPtrList& features,
                                        const CMfgRecognitionOptions& options) {
    CMfgMillingFeature* t = gs::AsMilling(T);
    CMfgMillingFeature* p = gs::AsMilling(P);
    if (!t || !p) return 0;
    const int end = t->GetEndType();
    if (end != 1 && end != 3) return 0;
    const AQVList<int> pCef = gs::Cef(p);
    if (pCef.GetCount() == 0) return 0;
    const int through = end == 3 ? 1 : 0;
    // A blind step (end type 1) supplies its CEF face and a through step (end type 3) its SEF
    // face. That face becomes the ledge's SEF.
    const AQVList<int> source = through ? gs::Sef(t) : gs::Cef(t);
    if (source.GetCount() == 0) return 0;
    const int stepFace = source[0];
    if (QVFace(pCef[0]).GetNumInnerLoops() > 0) return 0;

    AQVList<int> faces;
    faces.AddUnique(pCef[0]);
    // The step's walls have to be collected here, before the merge, because
    // MergeParentIntoStepEdit replaces them with the parent's walls.
    faces.AddAllUnique(gs::Csf(t));
    CMfgFeature* L = MapLedge(faces, body, options, through);
    if (!L) return 0;
    AQVList<int> sef;
    sef.Append(stepFace);
    TurnLedgeOver(gs::AsMilling(L), sef);
    if (!MergeParentIntoStep(T, P, L, through)) {
        // The step is as it was; a ledge without its merged step would cover the parent's floor
        // twice, so it goes too.
        DetachFeature(L);
        delete L;
        return 0;
    }
    features.AddTail(L);
    // P can go only now, since the merge reads its faces, sheets, fillets and depth. The fillets
    // were cloned into the step, so deleting P does not take them away.
    DropReplacedFeature(P, features);
    if (through) MakeIslandOfStep(T, L, features);
    return 1;
}

// Handles several steps at once: one ledge is mapped from the parent's floor and the walls of all
// deepest steps, and its SEFs are all of their floors. MergeSteps chooses the survivor M, the
// first entry of D.
int CMfgFeatureGrouper::RemapWithDeepestSteps(CMfgPtrList& D, CMfgPtrList& O, CMfgFeature* P, int body,
                                              CMfgPtrList& features, const CMfgRecognitionOptions& options) {
    const std::vector<CMfgFeature*> deepest = gs::Items(D);
    if (deepest.empty()) return 0;
    AQVList<int> floors, walls;
    for (CMfgFeature* E : deepest) {
        floors.AddAllUnique(gs::Cef(gs::AsMilling(E)));
        walls.AddAllUnique(gs::Csf(gs::AsMilling(E)));
    }
    CMfgMillingFeature* first = gs::AsMilling(deepest[0]);
    CMfgMillingFeature* p = gs::AsMilling(P);
    if (!first || !p || first->GetEndType() != 1) return 0;
    const AQVList<int> pCef = gs::Cef(p);
    if (pCef.GetCount() == 0 || gs::Cef(first).GetCount() == 0) return 0;
    AQVList<int> faces;
    faces.AddUnique(pCef[0]);
    faces.AddAllUnique(walls);
    CMfgFeature* L = MapLedge(faces, body, options, 0);
    if (!L) return 0;
    TurnLedgeOver(gs::AsMilling(L), floors);
    CMfgFeature* M = nullptr;
    if (!MergeSteps(D, O, P, L, M)) {
        DetachFeature(L);
        delete L;
        return 0;
    }
    features.AddTail(L);
    DropReplacedFeature(P, features);
    // The other deepest steps have been absorbed by M, so they leave the list. The steps in O stay
    // as features of their own.
    for (CMfgFeature* E : deepest)
        if (E != M) DropReplacedFeature(E, features);
    return 1;
}

int CMfgFeatureGrouper::MergeSteps(CMfgPtrList& D, CMfgPtrList& O, CMfgFeature* P, CMfgFeature* L, CMfgFeature*& M) {
    const std::vector<CMfgFeature*> deepest = gs::Items(D);
    M = deepest.empty() ? nullptr : deepest[0];
    CMfgMillingFeature* m = gs::AsMilling(M);
    if (!m || !gs::AsMilling(P) || !gs::AsMilling(L)) return 0;
    StepEdit edit(m);
    {
        // The scope ends before Commit and before FitOtherSteps. Fillets that FitOtherSteps strips
        // are therefore deleted at once and not queued in an edit that has already been committed.
        ActiveEdit active(edit);
        if (!MergeParentIntoStepEdit(M, P, L, 0) || !MergeSameDepthSteps(M, D, O, L)) {
            edit.Rollback();
            return 0;
        }
    }
    edit.Commit(*this);
    return FitOtherSteps(M, L, O);
}

int CMfgFeatureGrouper::MergeParentIntoStep(CMfgFeature* S, CMfgFeature* P, CMfgFeature* L, int through) {
    CMfgMillingFeature* s = gs::AsMilling(S);
    if (!s || !gs::AsMilling(P)) return 0;
    StepEdit edit(s);
    {
        ActiveEdit active(edit);
        if (!MergeParentIntoStepEdit(S, P, L, through)) {
            edit.Rollback();
            return 0;
        }
    }
    edit.Commit(*this);
    return 1;
}

// Writes straight into S and may return 0 halfway through, with S partly changed. It must
// therefore run under a StepEdit whose owner calls Rollback on 0, as MergeSteps and
// MergeParentIntoStep do.
int CMfgFeatureGrouper::MergeParentIntoStepEdit(CMfgFeature* S, CMfgFeature* P, CMfgFeature* L, int through) {
    CMfgMillingFeature* s = gs::AsMilling(S);
    CMfgMillingFeature* p = gs::AsMilling(P);
    CMfgMillingFeature* l = gs::AsMilling(L);
    if (!s || !p || !l) return 0;
    s->SetCSFs(gs::Csf(p));
    s->SetSSFs(AQVList<int>());
    s->SetVSFs(AQVList<int>());
    AQVList<int> sef = gs::Sef(p);
    if (through) {
        const AQVList<int> pCef = gs::Cef(p);
        if (pCef.GetCount() == 0) return 0;
        AQVList<int> own = gs::Sef(s);
        // The parent's floor is dropped from the through step's SEFs, since it no longer bounds
        // the enlarged step. If the step had {4, 9}, the parent's floor is 4 and the parent's SEF
        // is 2, the union is made of 9 and 2, which meets the demand for exactly two faces below.
        own.Remove(pCef[0]);
        sef = gs::UnionOf(own, gs::Sef(p));
    }
    s->SetSEFs(sef);
    s->SetFaceIds6(gs::Sef(p));
    s->SetProfileSheetFaces(gs::SheetFaces(p));
    AQVList<int> contour;
    p->ComputeEdgeContour(contour);
    s->SetEdgeContour(contour);
    // The step's depth counts from the parent's floor, so the two add up: a parent 10 deep with a
    // step 5 deep gives 15. Running this twice on one step without a rollback would add the
    // parent's depth twice.
    s->SetMaxDepth(p->GetMaxDepth() + s->GetMaxDepth());

    if (sef.GetCount() == 0 || (through && sef.GetCount() != 2)) return 0;
    QVUnitVector n;
    if (!gs::PlaneNormalOf(through ? sef[1] : sef[0], n)) return 0;

    // Joining the ledge's sheet to the step's own widens the step's profile. Neither input sheet
    // is deleted here: the old one of the step is left to the edit, and the other still belongs to
    // the ledge.
    const int bottom =
        gs::UnitedSweepFace({l->GetBottomProfileSheet(), s->GetBottomProfileSheet()}, QVVector(n), n, -1);
    if (bottom == 0) return 0;
    // Stored before the next operation that can fail, so that Rollback finds the new sheet on the
    // step and deletes it.
    s->SetBottomProfileSheet(bottom);
    QVPosition base, top;
    s->GetBottomProfilePosition(base);
    p->GetTopProfilePosition(top);
    // The top sheet is the new bottom sheet swept to the level of the parent's top, so both have
    // the same outline. With n along z, a bottom at height 0 and a parent top at height 15, the
    // shift is 15 along z.
    const int lifted = gs::UnitedSweepFace({bottom}, gs::OnPlane(base, top, n) - base, n, 1);
    if (lifted == 0) return 0;
    s->SetTopProfileSheet(lifted);

    // Fillets: the parent's top and side fillets are copied in; those the ledge shares go.
    CMfgPtrList copies;
    if (CopyFilletFeatures(TopFillets(p), copies) < 0) return 0;
    s->SetTopFilletFeatures(copies);
    CMfgPtrList bottomFillets = BottomFillets(s);
    AQVList<int> bff = Bff(s);
    // Must follow TurnLedgeOver, because the comparison uses the fillets the ledge holds now. A
    // fillet found on both features stays with the ledge and leaves the step.
    if (RemoveSharedFillets(bottomFillets, bff, L)) {
        s->SetBottomFilletFeatures(bottomFillets);
        s->SetBFFs(bff);
    }
    CMfgPtrList side;
    if (CopyFilletFeatures(SideFillets(p), side) < 0) return 0;
    // The side fillets already on the step are kept and joined to the copies from the parent,
    // whereas the top fillets above were replaced outright.
    const CMfgPtrList own = SideFillets(s);
    side.AddTailList(&own);
    s->SetTFFs(Tff(p));
    AQVList<int> sff = gs::UnionOf(Sff(s), Sff(p));
    if (RemoveSharedFillets(side, sff, L)) {
        s->SetSideFilletFeatures(side);
        s->SetSFFs(sff);
    } else {
        s->SetSideFilletFeatures(side);
    }
    return 1;
}

// Runs after MergeParentIntoStepEdit, so M's bottom sheet is already the widened one and its SEFs
// are the parent's. The other steps in D are only read: their fillets are cloned, and their sheets
// stay with them until they are dropped.
int CMfgFeatureGrouper::MergeSameDepthSteps(CMfgFeature* M, CMfgPtrList& D, CMfgPtrList&, CMfgFeature* L) {
    CMfgMillingFeature* m = gs::AsMilling(M);
    if (!m || !gs::AsMilling(L)) return 0;
    AQVList<int> cef, bff, sff;
    CMfgPtrList bottomFillets, sideFillets;
    std::vector<int> sheets{m->GetBottomProfileSheet()};
    for (CMfgFeature* E : gs::Items(D)) {
        CMfgMillingFeature* e = gs::AsMilling(E);
        if (E == M || !e) continue;
        cef.AddAllUnique(gs::Cef(e));
        bff.AddAllUnique(Bff(e));
        sff.AddAllUnique(Sff(e));
        if (CopyFilletFeatures(BottomFillets(e), bottomFillets) < 0) return 0;
        if (CopyFilletFeatures(SideFillets(e), sideFillets) < 0) return 0;
        sheets.push_back(e->GetBottomProfileSheet());
    }
    // Only M's own sheet was collected, so D held no other step and M is already complete.
    if (sheets.size() == 1) return 1;
    m->SetCEFs(gs::UnionOf(cef, gs::Cef(m)));
    const AQVList<int> sef = gs::Sef(m);
    QVUnitVector n;
    if (sef.GetCount() == 0 || !gs::PlaneNormalOf(sef[0], n)) return 0;
    const int bottom = gs::UnitedSweepFace(sheets, QVVector(n), n, -1);
    if (bottom == 0) return 0;
    // These may be sheets made a moment ago by MergeParentIntoStepEdit or ones the step had before
    // the merge; the loop after the Set calls tells them apart.
    const int oldBottom = m->GetBottomProfileSheet(), oldTop = m->GetTopProfileSheet();
    QVPosition base, top;
    QVBody(bottom).GetMassProperties(&base, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr);
    QVBody(oldTop).GetMassProperties(&top, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr);
    const int lifted = gs::UnitedSweepFace({bottom}, gs::OnPlane(base, top, n) - base, n, 1);
    // The new bottom sheet is not on the step yet, so Rollback could not find it and it has to be
    // deleted by hand.
    if (lifted == 0) {
        gs::DeleteSheet(bottom);
        return 0;
    }
    m->SetBottomProfileSheet(bottom);
    m->SetTopProfileSheet(lifted);
    // Sheets the step had before a merge are left to the merge's edit; those made on the way go.
    for (int old : {oldBottom, oldTop})
        if (!(g_pActiveEdit && g_pActiveEdit->Noted(old))) gs::DeleteSheet(old);

    if (RemoveSharedFillets(bottomFillets, bff, L)) {
        CMfgPtrList own = BottomFillets(m);
        own.AddTailList(&bottomFillets);
        m->SetBottomFilletFeatures(own);
        m->SetBFFs(gs::UnionOf(Bff(m), bff));
    }
    if (RemoveSharedFillets(sideFillets, sff, L)) {
        CMfgPtrList own = SideFillets(m);
        own.AddTailList(&sideFillets);
        m->SetSideFilletFeatures(own);
        m->SetSFFs(gs::UnionOf(Sff(m), sff));
    }
    return 1;
}

// Adapts the steps that were not merged to the new M and ledge: their top sheets are raised to M's
// top, and wall faces and fillets held twice are sorted out. It works directly on the features,
// with no edit to undo it.
int CMfgFeatureGrouper::FitOtherSteps(CMfgFeature* M, CMfgFeature* L, CMfgPtrList& O) {
    const std::vector<CMfgFeature*> others = gs::Items(O);
    if (others.empty()) return 1;
    CMfgMillingFeature* m = gs::AsMilling(M);
    CMfgMillingFeature* l = gs::AsMilling(L);
    if (!m || !l) return 0;
    QVUnitVector n;
    if (!gs::PlaneNormalOf(gs::FirstFaceOf(m->GetTopProfileSheet()), n)) return 0;
    QVPosition mTop;
    m->GetTopProfilePosition(mTop);
    for (CMfgFeature* E : others) {
        CMfgMillingFeature* e = gs::AsMilling(E);
        if (!e) continue;
        if (SameDirection(E, M) && e->GetTopProfileSheet() != 0) {
            QVPosition eTop;
            e->GetTopProfilePosition(eTop);
            const int lifted = gs::UnitedSweepFace({e->GetTopProfileSheet()}, gs::OnPlane(eTop, mTop, n) - eTop, n, 1);
            // If the sweep fails, the step keeps its old top sheet; the old sheet is deleted only
            // once its replacement exists.
            if (lifted != 0) {
                gs::DeleteSheet(e->GetTopProfileSheet());
                e->SetTopProfileSheet(lifted);
            }
        }
        MoveSharedWallFaces(E, M, L);
        // The number selects the fillet group: 0 for top, 1 for bottom, 2 for side. Fillets and
        // their face ids are always stored together, so the two lists stay in step.
        auto strip = [this](CMfgMillingFeature* x, int which, CMfgFeature* owner) {
            CMfgPtrList fillets = which == 0 ? TopFillets(x) : which == 1 ? BottomFillets(x) : SideFillets(x);
            AQVList<int> faces = which == 0 ? Tff(x) : which == 1 ? Bff(x) : Sff(x);
            if (!RemoveSharedFillets(fillets, faces, owner)) return;
            if (which == 0) x->SetTopFilletFeatures(fillets), x->SetTFFs(faces);
            if (which == 1) x->SetBottomFilletFeatures(fillets), x->SetBFFs(faces);
            if (which == 2) x->SetSideFilletFeatures(fillets), x->SetSFFs(faces);
        };
        // The order decides who keeps a shared fillet. If blend face 7 is in E's top group and in
        // the ledge's bottom group, this call takes it from E; the next call then no longer finds
        // 7 on E and leaves it on the ledge. With the calls swapped, E would keep it.
        strip(e, 0, L);
        strip(l, 1, E);
        strip(l, 2, E);
        strip(m, 2, E);
    }
    return 1;
}

// Faces that E also has stop being CSFs of the other two: in M they become VSFs, in the ledge
// SSFs. With M's CSFs {1, 2, 3} and face 2 also in E, M keeps {1, 3} and gains 2 as a VSF.
void CMfgFeatureGrouper::MoveSharedWallFaces(CMfgFeature* E, CMfgFeature* M, CMfgFeature* L) {
    CMfgMillingFeature* e = gs::AsMilling(E);
    CMfgMillingFeature* m = gs::AsMilling(M);
    CMfgMillingFeature* l = gs::AsMilling(L);
    if (!e || !m || !l) return;
    AQVList<int> A;
    // E's faces are gathered before its SEFs are replaced at the end, so the comparison works on
    // the faces E had on entry.
    e->GetAllFaces(A);
    const AQVList<int> mCsf = gs::Csf(m), lCsf = gs::Csf(l);
    AQVList<int> mMoved, lMoved;
    for (int i = 0; i < mCsf.GetCount(); ++i)
        if (A.Find(mCsf[i])) mMoved.AddUnique(mCsf[i]);
    for (int i = 0; i < lCsf.GetCount(); ++i)
        if (A.Find(lCsf[i])) lMoved.AddUnique(lCsf[i]);
    m->SetCSFs(gs::Without(mCsf, mMoved));
    m->SetVSFs(gs::UnionOf(gs::Vsf(m), mMoved));
    l->SetCSFs(gs::Without(lCsf, lMoved));
    l->SetSSFs(gs::UnionOf(gs::Ssf(l), lMoved));
    e->SetSEFs(gs::Sef(m));
}

void CMfgFeatureGrouper::MakeIslandOfStep(CMfgFeature* T, CMfgFeature* L, CMfgPtrList& features) {
    CMfgMillingFeature* t = gs::AsMilling(T);
    if (!t || !L) return;
    // The link back to the step is made only when AddIsland reports success, so the ledge does not
    // name a parent that did not accept it.
    if (t->AddIsland(L)) L->AddParentFeature(T, 0);
    gs::RemoveFromList(features, L);
}

// Returns the number of copies, or -1 if an entry is no fillet feature or cannot be cloned. Zero
// is a normal result for an empty source, so callers must test for a negative value.
int CMfgFeatureGrouper::CopyFilletFeatures(const CMfgPtrList& source, CMfgPtrList& target) {
    int count = 0;
    for (CMfgPtrList::POSITION pos = source.GetHeadPosition(); pos;) {
        CMfgFilletFeature* f = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(source.GetNext(pos)));
        CMfgFilletFeature* copy = f ? f->Clone() : nullptr;
        // Copies go in at the head, so exactly the first count entries of target are from this
        // call. If the third of three fillets fails, two heads are removed and whatever target
        // held before stays. Adding at the head also reverses the order of the source.
        if (!copy) {
            // The copies made so far go again.
            for (int i = 0; i < count; ++i) delete static_cast<CMfgFeature*>(target.RemoveHead());
            return -1;
        }
        target.AddHead(copy);
        ++count;
    }
    return count;
}

// Takes out of fillets each one whose first blend face is also a blend face of some fillet on
// owner, and removes all its blend faces from faceIds. It returns 1 even when nothing matched; 0
// only says that owner is no milling feature. The caller must store both lists again.
int CMfgFeatureGrouper::RemoveSharedFillets(CMfgPtrList& fillets, AQVList<int>& faceIds, CMfgFeature* owner) {
    CMfgMillingFeature* o = gs::AsMilling(owner);
    if (!o) return 0;
    CMfgPtrList ownerFillets = SideFillets(o);
    const CMfgPtrList bottom = BottomFillets(o), top = TopFillets(o);
    ownerFillets.AddTailList(&bottom);
    ownerFillets.AddTailList(&top);
    AQVList<int> ownerFaces;
    for (CMfgFeature* g : gs::Items(ownerFillets))
        if (CMfgFilletFeature* f = dynamic_cast<CMfgFilletFeature*>(g)) f->GetBlendFaces(ownerFaces);
    // One fillet is removed per round and the search then starts afresh, because the list has
    // changed. A fillet without blend faces never matches.
    for (int guard = 0; guard < kMaxStepChain; ++guard) {
        CMfgFilletFeature* hit = nullptr;
        AQVList<int> hitFaces;
        for (CMfgFeature* g : gs::Items(fillets)) {
            CMfgFilletFeature* f = dynamic_cast<CMfgFilletFeature*>(g);
            AQVList<int> faces;
            if (f) f->GetBlendFaces(faces);
            if (faces.GetCount() > 0 && ownerFaces.Find(faces[0])) {
                hit = f;
                hitFaces = faces;
                break;
            }
        }
        if (!hit) break;
        gs::RemoveFromList(fillets, hit);
        faceIds.RemoveList(hitFaces);
        // Inside a merge the fillet may have to come back: the merge deletes it when it is kept.
        if (g_pActiveEdit) {
            g_pActiveEdit->Removed().push_back(hit);
        } else {
            DetachFeature(hit);
            delete hit;
        }
    }
    return 1;
}
