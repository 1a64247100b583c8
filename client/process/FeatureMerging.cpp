// Merging of intersecting pockets and slots: the selection of stacks of coaxial prismatic features
// whose top profiles lie on one surface, the kernel union of the upper part of each stack into its
// shallowest member, and the rebuilding of every feature touched as a fresh pocket or slot.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "featuremodel/CMfgShape.h"
#include "featuremodel/FeatureLists.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/TopologyAccessors.h"
#include "process/CMfgFeatureListUtil.h"

namespace {

int Holds(const CMfgPtrList& list, const CMfgFeature* feature) { return list.Find(feature) ? 1 : 0; }

// 1 when the feature or a later member of its chain stands in the list.
int Meets(CMfgFeature* feature, const CMfgPtrList& list) {
    // The test runs one way along the chain: with a chain A, B, C and a list that holds B, A and B
    // meet the list but C does not.
    for (CMfgFeature* f : InterpretationChain(feature))
        if (Holds(list, f)) return 1;
    return 0;
}

// Gives null for a null feature as well as for one of another kind, so callers test the result
// alone.
CMfgMillingFeature* Milling(CMfgFeature* feature) { return dynamic_cast<CMfgMillingFeature*>(feature); }

// Only type 6 can turn into the other one later: RebuildMergedFeatures makes a type 4 of it when
// its side faces close.
int IsPocketOrSlot(CMfgFeature* feature) {
    if (!feature) return 0;
    const int type = feature->GetType();
    return type == 4 || type == 6 ? 1 : 0;
}

// Lets through what the merge can express. The union sweeps profiles without taper, and
// CopyMillingFeatureData carries over neither TFFs, BFFs and SFFs nor islands, so a feature that
// holds any of these would lose them when it is rebuilt.
int IsMergeCandidate(CMfgFeature* feature) {
    if (!IsPocketOrSlot(feature)) return 0;
    CMfgMillingFeature* m = Milling(feature);
    if (!m || m->GetExtrusion() == 0) return 0;
    if (m->HasTFFs() || m->HasBFFs() || m->HasSFFs()) return 0;
    CMfgPtrList islands;
    if (m->GetIslands(islands) > 0) return 0;
    // Written as a negated comparison so that an angle that is not a number is rejected too.
    if (!(std::fabs(m->GetDraftAngle()) < QV_RESABS)) return 0;
    if (feature->GetType() == 6) {
        // The alternatives matter because the pool that FindStack searches is made of whole
        // chains, so any of them may be swept in place of the chosen interpretation. The loop
        // starts at 1 since the feature itself has just been tested.
        const std::vector<CMfgFeature*> chain = InterpretationChain(feature);
        for (size_t i = 1; i < chain.size(); ++i) {
            CMfgMillingFeature* alternative = Milling(chain[i]);
            if (alternative && !(std::fabs(alternative->GetDraftAngle()) < QV_RESABS)) return 0;
        }
    }
    return 1;
}

void DirectionOf(CMfgFeature* feature, double d[3]) {
    d[0] = d[1] = d[2] = 0.0;
    if (feature) feature->GetDirection(d);
}

int FirstFaceOf(int body) {
    // A tag of 0 or of a deleted body gives 0, which callers read as "no profile face".
    if (!MDLIsEntity(body)) return 0;
    return MDLBody(body).GetFirstFace().GetValue().GetTag();
}

void DeleteLiveBody(int tag) {
    // The entity test lets callers name a body that a union has already consumed, or name the same
    // body twice.
    if (tag != 0 && MDLIsEntity(tag)) QVBody(tag).DeleteBody();
}

// The sheet swept along the vector without taper; 0 when no body results.
int SweepSheet(int sheet, const QVVector& path) {
    if (!MDLIsEntity(sheet)) return 0;
    QVBody swept;
    if (!QVBody(sheet).SweepWithTaper(path, 0.0, swept)) return 0;
    return swept.GetTag();
}

// 1 when copies of the two bodies unite into one; the copies and their union are deleted.
int TrialUnite(int body, int tool) {
    // The union changes its operands, so the trial works on copies: after a failure both bodies
    // are still as they were, and UniteStackedFeatures can try the pair again in a later pass.
    const int bodyCopy = QVBody(body).Copy().GetTag();
    const int toolCopy = QVBody(tool).Copy().GetTag();
    int united = 0;
    if (bodyCopy != 0 && toolCopy != 0) {
        MDLBody target(bodyCopy);
        const MILResult<MDLBody> r = target.Unite(MDLBody(toolCopy));
        united = r.GetStatus() == MIL_OK && !r.GetValue().IsNull() ? 1 : 0;
        // The target's tag may be that of the first copy or a different one. All three tags are
        // therefore passed on for deletion, and those no longer alive are skipped.
        DeleteLiveBody(target.GetTag());
    }
    DeleteLiveBody(bodyCopy);
    DeleteLiveBody(toolCopy);
    return united;
}

// The first face of the body on the same surface as the reference face; 0 when none.
int FaceOnSurfaceOf(int body, int reference) {
    if (!MDLIsEntity(body) || reference == 0) return 0;
    AqvLinkList<int> faces;
    MDLBody(body).GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i)
        if (AreFacesOnSameSurfaceEx(QVFace(faces[i]), QVFace(reference))) return faces[i];
    return 0;
}

// The first face of the body on which the point lies; 0 when none.
int FaceHoldingPoint(int body, const QVPosition& point) {
    AqvLinkList<int> faces;
    MDLBody(body).GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i)
        if (IsPointOnFace(QVFace(faces[i]), point, 0) == 1) return faces[i];
    return 0;
}

// A feature owns its profile sheets: the one replaced is deleted.
void ReplaceTopSheet(CMfgMillingFeature* m, int sheet) {
    const int old = m->GetTopProfileSheet();
    // Setting the sheet that is already there must not delete it, or the feature would be left
    // with a dead tag.
    if (old != sheet) DeleteLiveBody(old);
    m->SetTopProfileSheet(sheet);
}

void ReplaceBottomSheet(CMfgMillingFeature* m, int sheet) {
    const int old = m->GetBottomProfileSheet();
    if (old != sheet) DeleteLiveBody(old);
    m->SetBottomProfileSheet(sheet);
}

// The face lists that the members of a stack hand to its base, each without repeats.
struct GatheredFaces {
    // The cefs come only from members whose depth is used up and the vsfs only from members cut
    // from the top; the other three lists come from each member that is shortened.
    AQVList<int> cefs, csfs, sefs, ssfs, vsfs;
};

void GatherSideFaces(CMfgMillingFeature* from, GatheredFaces& gathered) {
    from->GetCSFs(gathered.csfs);
    from->GetSEFs(gathered.sefs);
    from->GetSSFs(gathered.ssfs);
}

// The gathered faces followed by the feature's own faces that were not gathered.
AQVList<int> GatheredThenOwn(const AQVList<int>& gathered, const AQVList<int>& own) {
    // The gathered faces keep the front places: gathered 5, 7 and own 7, 9 give 5, 7, 9.
    AQVList<int> out(gathered);
    out.AddAllUnique(own);
    return out;
}

// Searches the pool for a stack: the features that share o's axis and top surface (or, turned the
// other way, have their bottom on it), with o itself, whose related group features all hang on it.
void FindStack(CMfgFeatureListUtil& util, const CMfgPtrList& group, const CMfgPtrList& pool,
               const CMfgPtrList& bases, CMfgPtrList& stack) {
    // Each pool member in turn serves as the reference o, and the first one whose stack passes the
    // relation test wins. The stack is the only result: it is empty when no reference works and
    // holds at least two features otherwise.
    const std::vector<CMfgFeature*> members = FeatureView(pool).Items();
    for (CMfgFeature* o : members) {
        // A stack that failed the relation test is still in the list when the next reference is
        // tried.
        stack.RemoveAll();
        CMfgMillingFeature* om = Milling(o);
        if (!om || Holds(bases, o)) continue;
        const int top = FirstFaceOf(om->GetTopProfileSheet());
        if (top == 0) continue;
        double od[3];
        DirectionOf(o, od);
        for (CMfgFeature* v : members) {
            CMfgMillingFeature* vm = Milling(v);
            if (v == o || !vm) continue;
            double vd[3];
            DirectionOf(v, vd);
            // Directions are compared exactly, as the recognizers wrote them.
            const bool same = vd[0] == od[0] && vd[1] == od[1] && vd[2] == od[2];
            // With od (0, 0, 1), a vd of (0, 0, -1) is opposite, as zeros compare equal whatever
            // their sign; v's bottom face is then compared with o's top face.
            const bool opposite = vd[0] == -od[0] && vd[1] == -od[1] && vd[2] == -od[2];
            int face = 0;
            if (same)
                face = FirstFaceOf(vm->GetTopProfileSheet());
            else if (opposite)
                face = FirstFaceOf(vm->GetBottomProfileSheet());
            if (face != 0 && AreFacesOnSameSurfaceEx(QVFace(face), QVFace(top))) stack.AddTail(v);
        }
        // A reference without partners is no stack. o is added last, so among equally shallow
        // members a partner comes before it when the base is chosen.
        if (stack.IsEmpty()) continue;
        stack.AddTail(o);
        CMfgPtrList related;
        // Gathers the group's features that have a stack member in their chain. Each of them needs
        // a parent or child that meets the stack, otherwise the next reference is tried.
        util.CollectFeaturesMeeting(group, stack, related);
        if (util.AreRelatedToStack(stack, related)) return;
    }
    stack.RemoveAll();
}

}  // namespace

void CMfgFeatureListUtil::SelectMergeCandidates(CMfgPtrList& features, CMfgPtrList& rejected) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        // GetNext moves pos on before anything is removed, so RemoveAt does not take away the node
        // from which the loop continues. The other removing loops rely on the same order.
        CMfgPtrList::POSITION at = pos;
        CMfgFeature* f = static_cast<CMfgFeature*>(features.GetNext(pos));
        // A null entry is no candidate either and moves to the rejected list.
        if (IsMergeCandidate(f)) continue;
        rejected.AddTail(f);
        features.RemoveAt(at);
    }
}

void CMfgFeatureListUtil::RemoveListedFeatures(CMfgPtrList& features, const CMfgPtrList& other) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        CMfgPtrList::POSITION at = pos;
        CMfgFeature* f = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (Holds(other, f)) features.RemoveAt(at);
    }
}

// Flattens the chains into one list without repeats, so that alternatives can be stacked as well
// as the chosen interpretations.
void CMfgFeatureListUtil::CollectChainMembers(const CMfgPtrList& features, CMfgPtrList& out) {
    for (CMfgFeature* f : FeatureView(features).Items())
        for (CMfgFeature* member : InterpretationChain(f))
            if (!Holds(out, member)) out.AddTail(member);
}

// Standing in the stack is not enough for a feature: one of its parents or children must meet the
// stack. Null entries are passed over, and an empty list gives 1.
int CMfgFeatureListUtil::AreRelatedToStack(const CMfgPtrList& stack, const CMfgPtrList& features) {
    for (CMfgFeature* f : FeatureView(features).Items()) {
        if (!f) continue;
        int hangs = 0;
        CMfgPtrList parents;
        f->GetParentFeatures(parents);
        for (CMfgFeature* p : FeatureView(parents).Items())
            if (Meets(p, stack)) {
                hangs = 1;
                break;
            }
        // Children are looked at only when no parent has met the stack, since one relation is
        // enough.
        if (!hangs) {
            CMfgPtrList children;
            f->GetChildFeatures(children);
            for (CMfgFeature* c : FeatureView(children).Items())
                if (Meets(c, stack)) {
                    hangs = 1;
                    break;
                }
        }
        if (!hangs) return 0;
    }
    return 1;
}

// Entries already in out stay and are not repeated, so several calls can build up one list. The
// return value is the length of the searched list, not the number of features found.
int CMfgFeatureListUtil::CollectFeaturesMeeting(const CMfgPtrList& features, const CMfgPtrList& set,
                                                CMfgPtrList& out) {
    for (CMfgFeature* f : FeatureView(features).Items())
        if (f && Meets(f, set) && !Holds(out, f)) out.AddTail(f);
    return features.GetCount();
}

// Finds the smallest depth first and then appends the features within QV_RESABS of it, in list
// order. Depths 10, 4, 12 and 4 give a reference of 4 and append the second and the fourth
// feature. The return value counts what out held before as well.
int CMfgFeatureListUtil::CollectShallowestFeatures(const CMfgPtrList& features, CMfgPtrList& out) {
    std::vector<CMfgMillingFeature*> milling;
    for (CMfgFeature* f : FeatureView(features).Items())
        if (CMfgMillingFeature* m = Milling(f)) milling.push_back(m);
    if (milling.empty()) return out.GetCount();
    double reference = milling.front()->GetMaxDepth();
    for (CMfgMillingFeature* m : milling)
        if (m->GetMaxDepth() < reference - QV_RESABS) reference = m->GetMaxDepth();
    for (CMfgMillingFeature* m : milling)
        if (std::fabs(m->GetMaxDepth() - reference) < QV_RESABS) out.AddTail(m);
    return out.GetCount();
}

// Each feature is checked against the growing list, so one that stands twice in the source is
// appended once.
int CMfgFeatureListUtil::AppendMissingFeatures(const CMfgPtrList& from, CMfgPtrList& to) {
    for (CMfgFeature* f : FeatureView(from).Items())
        if (!Holds(to, f)) to.AddTail(f);
    return to.GetCount();
}

void CMfgFeatureListUtil::ExtractZeroDepthFeatures(CMfgPtrList& features, CMfgPtrList& out) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        CMfgPtrList::POSITION at = pos;
        CMfgMillingFeature* m = Milling(static_cast<CMfgFeature*>(features.GetNext(pos)));
        // Features that are not milling features stay where they are, as they have no depth to
        // test.
        if (!m || !(std::fabs(m->GetMaxDepth()) < QV_RESABS)) continue;
        out.AddTail(m);
        features.RemoveAt(at);
    }
}

// Unhooks each feature from both sides: its own links go, and so do the links that its children,
// parents and interacting features hold to it. Returns the number of non-null features treated.
int CMfgFeatureListUtil::DetachFeatureRelations(const CMfgPtrList& features) {
    int count = 0;
    for (CMfgFeature* f : FeatureView(features).Items()) {
        if (!f) continue;
        // The relations are read into local lists first, because the loops below remove entries
        // from the relations themselves.
        CMfgPtrList children, parents, members;
        f->GetChildFeatures(children);
        f->GetParentFeatures(parents);
        f->GetInteractingFeatures(members);
        for (CMfgFeature* c : FeatureView(children).Items()) {
            f->RemoveChildFeature(c);
            if (c) c->RemoveParentFeature(f);
        }
        for (CMfgFeature* p : FeatureView(parents).Items()) {
            f->RemoveParentFeature(p);
            if (p) p->RemoveChildFeature(f);
        }
        for (CMfgFeature* m : FeatureView(members).Items()) {
            f->RemoveInteractingFeature(m);
            if (m) m->RemoveInteractingFeature(f);
        }
        ++count;
    }
    return count;
}

// Works in three steps: each candidate may seed a stack, which is united into a base; the features
// involved are then cut loose from their neighbours; finally fresh copies take the place of the
// old features. With fewer than two candidates, or when no stack is found, the list stays as it
// was.
void CMfgFeatureListUtil::MergeIntersectingFeatures(CMfgPtrList& features) {
    // Selection removes entries from the list it is given, so it runs on a copy; the full list is
    // needed until the replacement at the end.
    CMfgPtrList candidates(features);
    CMfgPtrList rejected;
    SelectMergeCandidates(candidates, rejected);
    if (candidates.GetCount() < 2) return;

    // The union cuts the interpretation chains of the members it changes; what was cut off is freed
    // with the feature that owned the chain.
    std::vector<std::vector<CMfgFeature*>> ownedChains;
    for (CMfgFeature* f : FeatureView(features).Items()) ownedChains.push_back(InterpretationChain(f));

    CMfgPtrList bases, changed;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        CMfgFeature* x = static_cast<CMfgFeature*>(candidates.ElementAt(i));
        // A feature whose chain holds the base of an earlier stack has had its turn and seeds no
        // further search.
        if (!x || Meets(x, bases)) continue;
        CMfgPtrList group, dropped;
        CMfgFeature::CollectRelatedFeatures(x, group, 0);
        SelectMergeCandidates(group, dropped);
        CMfgPtrList based;
        // Group features that meet an earlier base are taken out, so that a merged base is not
        // drawn into a second stack.
        CollectFeaturesMeeting(group, bases, based);
        RemoveListedFeatures(group, based);
        CMfgPtrList pool;
        CollectChainMembers(group, pool);
        CMfgPtrList stack;
        FindStack(*this, group, pool, bases, stack);
        if (stack.IsEmpty()) continue;
        CMfgPtrList shallow;
        if (CollectShallowestFeatures(stack, shallow) == 0) continue;
        bases.AddTail(shallow.GetAt(shallow.GetHeadPosition()));
        UniteStackedFeatures(shallow, stack, changed);
    }
    if (bases.IsEmpty()) return;

    // From here on, merged holds the bases first and then the shortened members, each once.
    CMfgPtrList merged(bases);
    AppendMissingFeatures(changed, merged);
    CMfgPtrList touched;
    // Features that stay in the list must lose their links to those deleted below, so the
    // relations are cut from both sides before anything is freed.
    CollectFeaturesMeeting(candidates, merged, touched);
    DetachFeatureRelations(touched);
    CMfgPtrList spent;
    // A member 4 deep over a base 4 deep has nothing left and is not rebuilt; one 10 deep keeps 6
    // and is.
    ExtractZeroDepthFeatures(merged, spent);
    CMfgPtrList replaced;
    CollectFeaturesMeeting(candidates, merged, replaced);
    CollectFeaturesMeeting(candidates, spent, replaced);
    // What remains in candidates are the untouched features, which the replacement loop keeps
    // along with the rejected ones.
    RemoveListedFeatures(candidates, replaced);

    CMfgPtrList rebuilt;
    // The copies are made while the old features are still alive, since their profiles, faces and
    // shapes are read from them.
    RebuildMergedFeatures(merged, rebuilt);

    // The index counts the nodes the list had at the start, including those removed on the way, so
    // that ownedChains[index] is the chain recorded for f. The list must therefore not change
    // between the recording and this loop.
    int index = 0;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos; ++index) {
        CMfgPtrList::POSITION at = pos;
        CMfgFeature* f = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (Holds(rejected, f) || Holds(candidates, f)) continue;
        features.RemoveAt(at);
        // A feature that stands in the list twice is deleted only when its last entry goes.
        if (f && CMfgFeature::IsLiveFeature(f) && !Holds(features, f)) delete f;
        // Deleting f may already have freed parts of its chain, so each member is checked for life
        // first. A member that is itself still listed is kept.
        for (CMfgFeature* member : ownedChains[index])
            if (CMfgFeature::IsLiveFeature(member) && !Holds(features, member)) delete member;
    }
    // Appended after the loop, so that the rebuilt features are not taken for old ones and
    // deleted.
    features.AddTailList(&rebuilt);
}

// Sweeps the base's top profile by its depth and unites with that body an equally deep slice of
// each other member. A member that joins loses the slice from its depth and hands faces to the
// base, and the base ends up with the profiles of the union. Without a usable base nothing
// changes.
void CMfgFeatureListUtil::UniteStackedFeatures(CMfgPtrList& shallow, CMfgPtrList& stack, CMfgPtrList& changed) {
    if (stack.GetCount() < 2) return;
    CMfgPtrList handled;

    // The base: the first shallow feature whose top profile sweeps by its depth into a body.
    CMfgMillingFeature* base = nullptr;
    int united = 0;
    QVVector path;
    QVPosition topPoint, bottomPoint;
    for (CMfgFeature* f : FeatureView(shallow).Items()) {
        CMfgMillingFeature* m = Milling(f);
        if (!m || Holds(handled, m)) continue;
        // Marked before the tests: a shallow feature that fails as a base is not used as a tool
        // either, and the base itself stays out of the loop over the members.
        handled.AddTail(m);
        const int topSheet = m->GetTopProfileSheet(), bottomSheet = m->GetBottomProfileSheet();
        if (topSheet == 0 || bottomSheet == 0) continue;
        const QVFace topFace(FirstFaceOf(topSheet)), bottomFace(FirstFaceOf(bottomSheet));
        if (topFace.IsNull() || bottomFace.IsNull()) continue;
        // The inner points serve twice: the top one gives the normal for the sweep, and both find
        // the profile faces again on the finished union, whose face tags differ from those of the
        // sheets.
        const MILResult<QVPosition> top = GetPointInsideFace(topFace);
        const MILResult<QVPosition> bottom = GetPointInsideFace(bottomFace);
        if (top.GetStatus() != MIL_OK || bottom.GetStatus() != MIL_OK) continue;
        const QVUnitVector normal = topFace.GetNormalAtPos(top.GetValue());
        if (normal.len() < QV_RESNOR) continue;
        // With a normal of (0, 0, -1) and a depth of 4 the path is (0, 0, -4). The same path
        // sweeps the other members, so each tool is as deep as the base.
        const QVVector vector = QVVector(normal) * m->GetMaxDepth();
        const int swept = SweepSheet(topSheet, vector);
        if (swept == 0) continue;
        base = m;
        united = swept;
        path = vector;
        topPoint = top.GetValue();
        bottomPoint = bottom.GetValue();
        break;
    }
    if (!base) return;

    const double baseDepth = base->GetMaxDepth();
    const int baseBottomFace = FirstFaceOf(base->GetBottomProfileSheet());
    GatheredFaces gathered;
    int remaining = stack.GetCount() - 1;
    const std::vector<CMfgFeature*> members = FeatureView(stack).Items();
    // A member that does not unite now may do so after another has enlarged the union, so the
    // members are gone through repeatedly. The number of passes is limited to the number of
    // members, because one that cannot join keeps remaining above 0.
    for (size_t pass = 0; pass < members.size() && remaining != 0; ++pass) {
        for (CMfgFeature* f : members) {
            CMfgMillingFeature* h = Milling(f);
            if (!h || Holds(handled, h)) continue;
            if (h->GetTopProfileSheet() == 0) continue;
            int tool = SweepSheet(h->GetTopProfileSheet(), path);
            // The sheet and the path stay the same, so a sweep that failed would fail again in
            // later passes.
            if (tool == 0) {
                handled.AddTail(h);
                continue;
            }
            int wasChanged = 0;
            // From the top: the slice of h that the base's depth takes.
            const int slice = FaceOnSurfaceOf(tool, baseBottomFace);
            // The trial comes before any change to h, since its replaced sheet could not be
            // brought back if the bodies turned out not to unite.
            if (slice != 0 && TrialUnite(united, tool)) {
                // The new profile is taken from the tool now, because the union below may consume
                // the tool and its faces.
                const int sheet = CreateFaceSheetBody(QVFace(slice)).GetTag();
                if (sheet != 0) {
                    ReplaceTopSheet(h, sheet);
                    // A member 10 deep over a base 4 deep is left with 6, measured from its new
                    // top profile.
                    const double depth = h->GetMaxDepth() - baseDepth;
                    h->SetMaxDepth(depth);
                    if (depth == 0.0) {
                        // With no depth left, h is used up, so its CEFs pass to the base.
                        h->GetCEFs(gathered.cefs);
                        CMfgPtrList detached;
                        // Only a feature of type 4 is detached here: h, or else the base. When
                        // both are of type 6 the list stays empty.
                        if (h->GetType() == 4)
                            detached.AddTail(h);
                        else if (base->GetType() == 4)
                            detached.AddTail(base);
                        DetachFeatureRelations(detached);
                    }
                    GatherSideFaces(h, gathered);
                    // The chains that MergeIntersectingFeatures recorded beforehand still name the
                    // members cut off here, so they can be freed later.
                    h->SetNextFeature(nullptr);
                    h->GetVSFs(gathered.vsfs);
                    if (!Holds(changed, h)) changed.AddTail(h);
                    wasChanged = 1;
                }
            }
            // A through feature is tried from its bottom profile instead.
            if (!wasChanged && h->GetEndType() == 3) {
                // The tool swept from the top is of no more use; its tag is cleared as the
                // variable is reused for the sweep from the bottom.
                DeleteLiveBody(tool);
                tool = 0;
                if (h->GetBottomProfileSheet() == 0) continue;
                tool = SweepSheet(h->GetBottomProfileSheet(), path);
                if (tool == 0) {
                    handled.AddTail(h);
                    continue;
                }
                if (!TrialUnite(united, tool)) {
                    DeleteLiveBody(tool);
                    break;
                }
                const int end = FaceOnSurfaceOf(tool, baseBottomFace);
                const int sheet = end != 0 ? CreateFaceSheetBody(QVFace(end)).GetTag() : 0;
                if (sheet != 0) {
                    // In this branch the bottom profile moves and the top one stays, while the
                    // depth shrinks by the same amount.
                    ReplaceBottomSheet(h, sheet);
                    const double depth = h->GetMaxDepth() - baseDepth;
                    h->SetMaxDepth(depth);
                    if (depth == 0.0) h->GetCEFs(gathered.cefs);
                    GatherSideFaces(h, gathered);
                    if (!Holds(changed, h)) changed.AddTail(h);
                    wasChanged = 1;
                }
            }
            if (wasChanged) {
                MDLBody target(united);
                const MILResult<MDLBody> r = target.Unite(MDLBody(tool));
                if (r.GetStatus() == MIL_OK && !r.GetValue().IsNull()) united = target.GetTag();
                // h's data has changed either way: it must not be shortened a second time.
                handled.AddTail(h);
                --remaining;
            }
            // The union may carry the tool's tag; deleting the tool then would delete the union.
            if (tool != united) DeleteLiveBody(tool);
            // When the body is gone, both loops end and the base keeps its old profiles. The faces
            // gathered so far are still handed to it below.
            if (!MDLIsEntity(united)) {
                united = 0;
                break;
            }
        }
        if (united == 0) break;
    }

    // The base's profiles become the faces of the union through its top and bottom points.
    if (united != 0) {
        // The new sheets are made before the union is deleted. If no face holds the point, or no
        // sheet results, the base keeps its old sheet at that end.
        const int topFace = FaceHoldingPoint(united, topPoint);
        const int topSheet = topFace != 0 ? CreateFaceSheetBody(QVFace(topFace)).GetTag() : 0;
        if (topSheet != 0) ReplaceTopSheet(base, topSheet);
        const int bottomFace = FaceHoldingPoint(united, bottomPoint);
        const int bottomSheet = bottomFace != 0 ? CreateFaceSheetBody(QVFace(bottomFace)).GetTag() : 0;
        if (bottomSheet != 0) ReplaceBottomSheet(base, bottomSheet);
        DeleteLiveBody(united);
    }

    // The list is emptied between the reads so that faces of one kind cannot get into the next.
    AQVList<int> own;
    base->SetCEFs(GatheredThenOwn(gathered.cefs, base->GetCEFs(own)));
    own.RemoveAll();
    base->SetCSFs(GatheredThenOwn(gathered.csfs, base->GetCSFs(own)));
    own.RemoveAll();
    base->SetSEFs(GatheredThenOwn(gathered.sefs, base->GetSEFs(own)));
    own.RemoveAll();
    base->SetSSFs(GatheredThenOwn(gathered.ssfs, base->GetSSFs(own)));
    own.RemoveAll();
    base->SetVSFs(GatheredThenOwn(gathered.vsfs, base->GetVSFs(own)));
    base->SetNextFeature(nullptr);
}

// Makes a new feature for each milling feature of type 4 or 6 and skips the others. The sources
// are only read and remain for the caller to free; the return value is the length of the input
// list.
int CMfgFeatureListUtil::RebuildMergedFeatures(const CMfgPtrList& features, CMfgPtrList& out) {
    CMfgFeatureFactory factory;
    for (CMfgFeature* f : FeatureView(features).Items()) {
        CMfgMillingFeature* m = Milling(f);
        if (!m || !IsPocketOrSlot(f)) continue;
        int type = f->GetType();
        if (type == 6) {
            AQVList<int> csfs;
            m->GetCSFs(csfs);
            // Side faces that close all round describe a pocket, so a slot that has gained its
            // missing walls from the union changes type.
            if (AreSideFacesClosed(csfs)) type = 4;
        }
        CMfgFeature* made = factory.CreateFeature(type, nullptr);
        if (!made) continue;
        CopyMillingFeatureData(f, made);
        out.AddTail(made);
    }
    return features.GetCount();
}

void CMfgFeatureListUtil::CopyMillingFeatureData(CMfgFeature* source, CMfgFeature* target) {
    CMfgMillingFeature* from = Milling(source);
    CMfgMillingFeature* to = Milling(target);
    if (!from || !to || from == to) return;
    double axis[3];
    DirectionOf(source, axis);
    to->SetAxis(axis);
    AQVList<int> faces;
    to->SetCEFs(from->GetCEFs(faces));
    faces.RemoveAll();
    to->SetCSFs(from->GetCSFs(faces));
    to->SetMaxDepth(from->GetMaxDepth());
    to->SetCategory(from->GetCategory());
    faces.RemoveAll();
    to->SetSEFs(from->GetSEFs(faces));
    faces.RemoveAll();
    to->SetSSFs(from->GetSSFs(faces));
    to->SetSubType(from->GetSubType());
    // Set outright instead of copied; candidates with an extrusion of 0 were turned away at
    // selection.
    to->SetExtrusion(1);
    to->SetVolumeType(from->GetVolumeType());
    to->SetEndType(from->GetEndType());

    // The target owns what it held: replaced sheets and shapes are freed.
    const int top = MDLIsEntity(from->GetTopProfileSheet()) ? QVBody(from->GetTopProfileSheet()).Copy().GetTag() : 0;
    const int bottom =
        MDLIsEntity(from->GetBottomProfileSheet()) ? QVBody(from->GetBottomProfileSheet()).Copy().GetTag() : 0;
    ReplaceTopSheet(to, top);
    ReplaceBottomSheet(to, bottom);

    AQVList<int> csfs;
    to->GetCSFs(csfs);
    CMfgMillingFeatureParameterizer parameterizer;
    // The first round treats the top and the second the bottom. An end without a sheet is skipped;
    // one whose faces cannot be listed keeps its old shape but still gets an edge map.
    for (int end = 0; end < 2; ++end) {
        const int sheet = end == 0 ? top : bottom;
        if (sheet == 0) continue;
        AqvLinkList<int> sheetFaces;
        const MILResult<int> listed = MDLBody(sheet).GetAllFaces(sheetFaces);
        if (listed.GetStatus() == MIL_OK && sheetFaces.num_entry() > 0) {
            CMfgShape* shape = nullptr;
            parameterizer.CreateMfgShapeFromFace(QVFace(sheetFaces[0]), shape);
            if (end == 0) {
                delete to->GetTopShape();
                to->SetTopShape(shape);
            } else {
                delete to->GetBottomShape();
                to->SetBottomShape(shape);
            }
        }
        // A fresh map for each end keeps the top edges out of the bottom map.
        AQVOrderedMap<int, int> map;
        MapProfileEdgesToFaces(sheet, csfs, map);
        if (end == 0)
            to->SetTopEdgeFaceMap(map);
        else
            to->SetBottomEdgeFaceMap(map);
    }
}

// Assigns an edge to a face when the edge's middle point lies on it. Edges whose middle lies on
// none of the faces get no entry, and a dead sheet leaves the map as it was.
void CMfgFeatureListUtil::MapProfileEdgesToFaces(int sheet, const AQVList<int>& faces, AQVOrderedMap<int, int>& map) {
    if (!MDLIsEntity(sheet)) return;
    AqvLinkList<int> edges;
    MDLBody(sheet).GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVPosition mid = QVEdge(edges[i]).GetMidPos();
        for (int k = 0; k < faces.GetCount(); ++k)
            if (IsPointOnFace(QVFace(faces[k]), mid, 0) == 1) map.SetAt(edges[i], faces[k]);
    }
}

// Takes the faces as closed when each has at least two different neighbours in the list. The four
// walls of a rectangular pocket pass; of three walls in a row the two outer ones have one
// neighbour each, so the answer is 0. An empty list gives 1.
int CMfgFeatureListUtil::AreSideFacesClosed(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(faces[i]), adjacent, nullptr, nullptr);
        AQVList<int> others;
        for (int k = 0; k < adjacent.num_entry(); ++k)
            if (adjacent[k] != faces[i] && faces.Find(adjacent[k])) others.AddUnique(adjacent[k]);
        if (others.GetCount() < 2) return 0;
    }
    return 1;
}

// Counts entries of b, so repeats in b count again: a with 1, 2 and b with 2, 2, 3 give 2.
int CMfgFeatureListUtil::CountFacesInList(const AQVList<int>& a, const AQVList<int>& b) {
    int count = 0;
    for (int i = 0; i < b.GetCount(); ++i)
        if (a.Find(b[i])) ++count;
    return count;
}
