/*
 * Works on lists of recognized features after recognition: it marks faces with the features that
 * use them, lets one feature take over those it covers, and recognizes again around bosses and
 * slots that hold bosses. The boss pass takes each candidate boss to RecognizeAroundBoss, which
 * hangs it into a slot or runs a local process on a body copy, and then rebuilds the list, the
 * relations and the parameters. The slot pass gathers faces, runs the same local process once and
 * swaps the results in only when there are some. Features leave relations through the grouper's
 * DetachFeature before they are deleted, and their islands are collected before that. Positions in
 * the list matter, because the boss pass walks it by index while entries are replaced, removed and
 * inserted.
 */
#include "process/CMfgProcess.h"

#include <algorithm>
#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "featuremodel/FeatureLists.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "MIL/para/MDL/MDLReport.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "process/CMfgFeatureListUtil.h"
#include "process/CMfgLocalProcess.h"
#include "process/RecognitionLibrary.h"

namespace {

// Pockets (4), slots (6) and bosses (8) are the types whose islands are followed here; for other
// types the island steps are skipped.
int IsMillingIslandOwner(int type) { return type == 4 || type == 6 || type == 8; }

// Chains are followed at most this far.
constexpr int kMaxChainLength = 100000;

// Gives null for a null feature and at the end of an open chain, so a chain loop needs no other
// end test for these cases.
CMfgFeature* NextOf(CMfgFeature* feature) {
    CMfgFeature* next = nullptr;
    if (feature) feature->GetNextFeature(next);
    return next;
}

// Slot type 2 qualifies under either setting, the other slot types only with the open-slots option
// on: a boss of slot type 1 gives 0 with the option at 0 and 1 otherwise.
int IsBossCandidate(CMfgFeature* feature, const GeneralRecognitionOptions& general) {
    auto* boss = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!boss || feature->GetType() != 8 || feature->GetCategory() != 1) return 0;
    return general.GetOpenSlotsWithIslands() != 0 || boss->GetSlotType() == 2;
}

// A null or non-milling feature gives an empty list, which callers cannot tell from a milling
// feature without SEFs.
AQVList<int> SefsOf(CMfgFeature* feature) {
    AQVList<int> sefs;
    if (auto* m = dynamic_cast<CMfgMillingFeature*>(feature)) m->GetSEFs(sefs);
    return sefs;
}

// An empty items list gives 1, so a caller that needs real containment has to test for emptiness
// first, as RecognizeAroundBoss does with the SEFs of its boss.
int ContainsAll(const AQVList<int>& list, const AQVList<int>& items) {
    for (int i = 0; i < items.GetCount(); ++i)
        if (!list.Find(items[i])) return 0;
    return 1;
}

// Makes the boss interpretation chosen by ChooseBossInterpretation the one standing at index.
void ChooseAndPromote(CMfgProcess& process, CMfgPtrList& features, int index) {
    CMfgFeature* feature = FeatureView(features).At(index);
    CMfgFeature* chosen = feature;
    process.ChooseBossInterpretation(chosen);
    // Also the way out for a null entry, since the choice leaves a null pointer as it is.
    if (chosen == feature) return;
    CMfgFeature* old = feature;
    CMfgFeatureListUtil().PromoteInterpretation(old, chosen);
    // The entry is overwritten in place, so count and indices stay valid for callers that walk the
    // list by index.
    features.GetAt(features.FindIndex(index)) = chosen;
}

}  // namespace

void CMfgProcess::MarkOneFeature(CMfgFeature* feature) {
    if (!feature) return;
    AQVList<int> faces;
    feature->GetFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        CMfgFaceAttribute* mark = FindFaceFeatureAttrib(face);
        if (!mark) {
            mark = GetOrCreateFaceFeatureAttrib(face);
            if (!mark) continue;  // the face cannot carry the mark: it is not registered
            // Only a face whose mark was created here is registered, so ClearFeatureFaceMarks does
            // not take away marks that stood on faces before.
            markedFaces.AddUnique(faces[i]);
        }
        mark->AddFeature(feature);
    }
}

void CMfgProcess::MarkFeatureFaces(CMfgPtrList& features) {
    // The definition has to exist before MarkOneFeature asks for a new mark, so it is made on
    // first use.
    if (!GetFaceFeatureAttribDef()) DefineFaceFeatureAttrib(MILEntity());
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        CMfgPtrList work;
        work.AddTail(feature);
        // The work list starts with the feature itself and gains its islands; each is then entered
        // under its own pointer on its own faces.
        if (IsMillingIslandOwner(feature->GetType())) feature->CollectIslandFeatures(work);
        for (CMfgPtrList::POSITION w = work.GetHeadPosition(); w;) MarkOneFeature(static_cast<CMfgFeature*>(work.GetNext(w)));
        // The members of an aggregate are marked in addition to the aggregate, so a face can lead
        // to both.
        if (feature->GetCategory() == 5) {
            CMfgPtrList members;
            feature->CollectAggregateMembers(members);
            for (CMfgPtrList::POSITION m = members.GetHeadPosition(); m;)
                MarkOneFeature(static_cast<CMfgFeature*>(members.GetNext(m)));
        }
    }
}

// Takes the whole mark off each registered face, with all features entered in it, and empties the
// register so that a second call in a row does nothing.
void CMfgProcess::ClearFeatureFaceMarks() {
    for (int i = 0; i < markedFaces.GetCount(); ++i) RemoveFaceFeatureAttrib(QVFace(markedFaces[i]));
    markedFaces.RemoveAll();
}

// 1 when a pocket or slot has every face of the other features. With own faces 1, 2, 3, 4 and
// others holding 1, 2 and 2, 3, the covered list becomes 1, 2, 3; 4 is not less than 3 and each
// face is found, so the answer is 1. Without others the covered list is empty and the answer is 1
// too.
int CMfgProcess::CoversFeatureFaces(CMfgFeature* feature, CMfgPtrList& others) {
    if (!feature) return 0;
    const int type = feature->GetType();
    if (type != 4 && type != 6) return 0;
    AQVList<int> covered;
    for (CMfgPtrList::POSITION pos = others.GetHeadPosition(); pos;) {
        auto* other = static_cast<CMfgFeature*>(others.GetNext(pos));
        if (!other) continue;
        // A single feature of another category settles the answer as 0, whatever its faces are.
        if (other->GetCategory() != 0) return 0;
        AQVList<int> faces;
        other->GetFaces(faces);
        covered.AddAllUnique(faces);
    }
    AQVList<int> own;
    feature->GetFaces(own);
    // A quick refusal: covered holds no face twice, so a shorter own list cannot contain all of
    // it.
    if (own.GetCount() < covered.GetCount()) return 0;
    for (int i = 0; i < covered.GetCount(); ++i)
        if (!own.Find(covered[i])) return 0;
    return 1;
}

void CMfgProcess::DeleteFeatureKeepingIslands(CMfgPtrList& features, int index) {
    CMfgFeature* feature = FeatureView(features).At(index);
    if (!feature) return;
    CMfgPtrList islands;
    // Collected first, because the islands can no longer be asked of the feature once it is
    // detached and deleted.
    if (IsMillingIslandOwner(feature->GetType())) feature->CollectIslandFeatures(islands);
    CMfgFeatureGrouper().DetachFeature(feature);
    for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
        void* island = islands.GetNext(pos);
        // Islands go to the end of the list, so index still names the feature when it is removed
        // below; one that already stands in the list is not entered twice.
        if (island && !features.Find(island)) features.AddTail(island);
    }
    features.RemoveAt(features.FindIndex(index));
    delete feature;
}

// The covered features are not deleted. They lose their relations, their place in the accumulated
// list and their entries in the face marks, and are then handed to the feature as its
// interpretations.
void CMfgProcess::TakeOverCoveredFeatures(CMfgFeature* feature, CMfgPtrList& covered, CMfgPtrList& accumulated) {
    for (CMfgPtrList::POSITION pos = covered.GetHeadPosition(); pos;) {
        auto* earlier = static_cast<CMfgFeature*>(covered.GetNext(pos));
        CMfgFeatureGrouper().DetachFeature(earlier);
        if (CMfgPtrList::POSITION at = accumulated.Find(earlier)) accumulated.RemoveAt(at);
        AQVList<int> earlierFaces;
        if (earlier) earlier->GetFaces(earlierFaces);
        // Only the entry of the earlier feature goes; the mark may name other features on the same
        // face. Left in, it would still lead from the face to a feature that no longer stands in
        // the list.
        for (int f = 0; f < earlierFaces.GetCount(); ++f)
            if (CMfgFaceAttribute* mark = FindFaceFeatureAttrib(QVFace(earlierFaces[f]))) mark->RemoveFeature(earlier);
    }
    feature->SetInterpretations(covered);
}

// Keeps the feature when it has no SEFs or already qualifies; otherwise the first qualifying
// member of its interpretation chain takes its place in the caller's pointer. Only the pointer
// changes here; ChooseAndPromote does the exchange in the list.
void CMfgProcess::ChooseBossInterpretation(CMfgFeature*& feature) {
    if (!feature) return;
    // A candidate qualifies when at least one of its CSFs shares an edge of convexity 0 with its
    // first SEF; further SEFs are not tested.
    auto qualifies = [](CMfgFeature* candidate) {
        auto* m = dynamic_cast<CMfgMillingFeature*>(candidate);
        if (!m) return 0;
        AQVList<int> sefs, csfs;
        m->GetSEFs(sefs);
        m->GetCSFs(csfs);
        if (sefs.GetCount() == 0) return 0;
        for (int i = 0; i < csfs.GetCount(); ++i) {
            // Starts at a value that fails the test for 0, so a convexity that was not filled in
            // cannot make the candidate qualify.
            int convex = -1;
            if (GetSharedEdgeConvexity(QVFace(csfs[i]), QVFace(sefs[0]), convex) && convex == 0) return 1;
        }
        return 0;
    };
    if (SefsOf(feature).GetCount() == 0 || qualifies(feature)) return;
    int steps = 0;
    // The chain can be a ring, so coming back to the start ends the walk; the step bound ends one
    // that loops without passing the start.
    for (CMfgFeature* member = NextOf(feature); member && member != feature && steps < kMaxChainLength;
         member = NextOf(member), ++steps) {
        // A member without SEFs ends the search at once, even if a later one would qualify, and
        // the feature stays as it came in.
        if (SefsOf(member).GetCount() == 0) return;
        if (qualifies(member)) {
            feature = member;
            return;
        }
    }
}

// The returned member and the index can name different features: when the slot at position 3 fails
// but an alternative in its chain has all the faces among its CEFs, the alternative is returned
// with index 3. The caller then has to promote it. Null comes with index -1.
CMfgFeature* CMfgProcess::FindEnclosingSlot(CMfgPtrList& features, const AQVList<int>& faces, int& index) {
    index = -1;
    int i = 0;
    // The counter also advances over null entries and other types, so index fits the list itself
    // and not a count of slots.
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos; ++i) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature || feature->GetType() != 6) continue;
        int steps = 0;
        for (CMfgFeature* member = feature; member && steps < kMaxChainLength; member = NextOf(member), ++steps) {
            auto* m = dynamic_cast<CMfgMillingFeature*>(member);
            if (!m) continue;
            AQVList<int> cefs;
            m->GetCEFs(cefs);
            if (ContainsAll(cefs, faces)) {
                index = i;
                return member;
            }
            // The ring is closed here; going on would test the same members again up to the step
            // bound.
            if (NextOf(member) == feature) break;
        }
    }
    return nullptr;
}

// Adds the faces of each boss without those CEFs that reach beyond it by the test below. A boss of
// slot type 1 or 2 loses all CEFs; for another one, a CEF with one loop stays and a CEF with two
// loops is dropped.
void CMfgProcess::CollectBossRegionFaces(CMfgPtrList& bosses, AQVList<int>& faces) {
    for (CMfgPtrList::POSITION pos = bosses.GetHeadPosition(); pos;) {
        auto* boss = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(bosses.GetNext(pos)));
        if (!boss) continue;
        AQVList<int> own, cefs;
        boss->GetFaces(own);
        boss->GetCEFs(cefs);
        const int allCefs = boss->GetSlotType() == 1 || boss->GetSlotType() == 2;
        for (int i = 0; i < cefs.GetCount(); ++i) {
            if (allCefs) {
                own.Remove(cefs[i]);
                continue;
            }
            // When the loops cannot be counted, the face stays in the region.
            const MILResult<int> loops = CountFaceLoops(MILFace(cefs[i]));
            if (loops.IsOk() && loops.GetValue() > 1) own.Remove(cefs[i]);
        }
        faces.AddAllUnique(own);
    }
}

// Mode 0 takes only bosses of slot type 1 or 2; mode 1 takes every milling feature in the list and
// also merges the faces of an adopted one into the host. A host that is null or of a type without
// islands changes nothing. The attached list tells the caller which bosses now live on as islands.
void CMfgProcess::AttachBossesAsIslands(CMfgFeature*& host, CMfgPtrList& bosses, CMfgPtrList& attached, int mode) {
    auto* x = dynamic_cast<CMfgMillingFeature*>(host);
    if (!x || !IsMillingIslandOwner(host->GetType())) return;
    for (CMfgPtrList::POSITION pos = bosses.GetHeadPosition(); pos;) {
        auto* y = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(bosses.GetNext(pos)));
        if (!y || y == x) continue;
        if (mode != 1 && y->GetSlotType() != 1 && y->GetSlotType() != 2) continue;
        // Seen from the pocket the boss stands in, its top and bottom change places.
        CMfgPtrList top, bottom;
        // All four lists are read before the first is written, since writing one side first would
        // lose what the other side has to receive.
        y->GetTopFilletFeatures(top);
        y->GetBottomFilletFeatures(bottom);
        AQVList<int> tffs, bffs;
        y->GetTFFs(tffs);
        y->GetBFFs(bffs);
        y->SetBottomFilletFeatures(top);
        y->SetTopFilletFeatures(bottom);
        y->SetBFFs(tffs);
        y->SetTFFs(bffs);
        CMfgFeatureGrouper grouper;
        if (grouper.AdoptIsland(x, y)) {
            // Several hosts can be tried with the same bosses and the same attached list, so a
            // boss is entered once only.
            if (!attached.Find(y)) attached.AddTail(y);
            if (mode == 1) grouper.MergeIslandFaces(x, y);
        }
    }
}

void CMfgProcess::RunLocalRecognition(const AQVList<int>& faces, int* bodyCopy, CMfgPtrList& found,
                                      int* referenceBody, int mode) {
    CMfgLocalProcess local;
    local.SetRecognizePockets(recognizePockets);
    local.SetRecognizeHoles(recognizeHoles);
    local.SetRecognizeCompoundHoles(recognizeCompoundHoles);
    local.SetIncludeFilletedPockets(includeFilletedPockets);
    // RunBossPocketPass holds this member at 0 during its calls, while the slot pass hands on the
    // process's own value.
    local.SetRecognizeGenericMilling(recognizeGenericMilling);
    local.SetRegroupAfterRun(1);
    local.SetSelectionMode(CMfgLocalProcess::FacePick);
    if (mode == 1) local.SetRelaxedSlotTest(1);
    local.SetSelectedFaces(faces);
    // Fast recognition is switched on in a copy, so the options of this process stay as they are
    // for later steps.
    CMfgRecognitionOptions fast(options);
    fast.SetFastRecognition(1);
    local.SetOptions(fast);
    local.Run(bodyCopy, found, referenceBody);
}

// Settles the boss in one of two ways: as an island of a slot whose CEFs hold all its SEFs, or
// through a local run whose features go to found. On 1, handled names the bosses that must leave
// the list, with 1 for those living on as islands and 0 for those the caller deletes. On 0,
// handled and found are untouched, though boss interpretations may have been promoted in the list.
int CMfgProcess::RecognizeAroundBoss(int index, CMfgPtrList& features, int* referenceBody, CMfgPtrList& found,
                                     AQVOrderedMap<CMfgFeature*, int>& handled, AQVList<int>& done) {
    GeneralRecognitionOptions general;
    options.GetMillOptions(general);
    if (!FeatureView(features).At(index)) return 0;
    ChooseAndPromote(*this, features, index);
    // Read again by index, because the promotion may have put another interpretation there.
    auto* boss = dynamic_cast<CMfgMillingFeature*>(FeatureView(features).At(index));
    if (!boss) return 0;
    const AQVList<int> sefs = SefsOf(boss);
    if (sefs.GetCount() == 0) return 0;

    int slotIndex = -1;
    CMfgFeature* slot = nullptr;
    if (boss->GetSlotType() == 1 || boss->GetSlotType() == 2) slot = FindEnclosingSlot(features, sefs, slotIndex);

    CMfgPtrList group;
    group.AddTail(boss);
    // Later bosses that rest on the same end faces are settled together with this one: with SEFs
    // 10 and 11 here, a later boss with 11 joins the group and one with 11 and 12 does not.
    for (int j = index + 1; j < features.GetCount(); ++j) {
        if (!IsBossCandidate(FeatureView(features).At(j), general)) continue;
        ChooseAndPromote(*this, features, j);
        CMfgFeature* later = FeatureView(features).At(j);
        if (ContainsAll(sefs, SefsOf(later))) group.AddTail(later);
    }

    const int reference = referenceBody ? *referenceBody : 0;
    if (slot) {
        aqv_begin_body_recognition(reference, "TRXL");
        CMfgPtrList attached;
        AttachBossesAsIslands(slot, group, attached, 0);
        aqv_end_body_recognition(reference);
        for (CMfgPtrList::POSITION pos = group.GetHeadPosition(); pos;) {
            auto* b = static_cast<CMfgFeature*>(group.GetNext(pos));
            // A boss the slot did not adopt is entered with 0, and the caller deletes it.
            handled.SetAt(b, attached.Find(b) ? 1 : 0);
        }
        CMfgFeature* standing = FeatureView(features).At(slotIndex);
        // When an alternative of the slot took the islands, it has to become the standing one, or
        // the list would show an interpretation without them.
        if (standing && standing != slot) {
            CMfgFeature* old = standing;
            CMfgFeature* member = slot;
            CMfgFeatureListUtil().PromoteInterpretation(old, member);
            features.GetAt(features.FindIndex(slotIndex)) = member;
        }
        return 1;
    }

    AQVList<int> region(sefs);
    CollectBossRegionFaces(group, region);
    // Done gathers the faces of the regions tried in this pass. After a region 1, 2, 3, a region
    // 2, 3 is refused while 3, 4 is run. Without this, a boss that stays in the list could start
    // the same run again.
    if (ContainsAll(done, region)) return 0;
    // Entered before the run, so a region that yields nothing is not tried again either.
    done.AddAllUnique(region);
    int copy = QVBody(reference).Copy().GetTag();
    if (copy == 0) return 0;
    CMfgPtrList made;
    RunLocalRecognition(region, &copy, made, referenceBody, 1);
    if (!made.IsEmpty()) {
        CMfgPtrList attached;
        // With any other option value the attached list stays empty, so all bosses of the group
        // are entered with 0 below and give way to the features just made.
        if (general.GetCornerIslandsInSlots() == 1) {
            aqv_begin_body_recognition(reference, "TRXL");
            for (CMfgPtrList::POSITION pos = made.GetHeadPosition(); pos;) {
                auto* host = static_cast<CMfgFeature*>(made.GetNext(pos));
                AttachBossesAsIslands(host, group, attached, 1);
            }
            aqv_end_body_recognition(reference);
        }
        for (CMfgPtrList::POSITION pos = group.GetHeadPosition(); pos;) {
            auto* b = static_cast<CMfgFeature*>(group.GetNext(pos));
            handled.SetAt(b, attached.Find(b) ? 1 : 0);
        }
    }
    QVBody(copy).DeleteBody();
    // Nothing was entered in handled in this case, so the bosses stay in the list.
    if (made.IsEmpty()) return 0;
    found.AddTailList(&made);
    return 1;
}

void CMfgProcess::RunBossPocketPass(int*, CMfgPtrList& features, int* referenceBody) {
    GeneralRecognitionOptions general;
    options.GetMillOptions(general);
    AQVList<int> done;
    // Each round removes or settles at least the boss it starts from; the bound keeps a list
    // that keeps growing from looping for ever.
    const int limit = 4 * features.GetCount() + 16;
    // Every position looked at counts as a round, changed or not: a list of 10 features allows 4 *
    // 10 + 16 = 56 rounds.
    int rounds = 0;
    int changedOnce = 0;
    for (int i = 0; i < features.GetCount() && rounds < limit; ++i, ++rounds) {
        if (!IsBossCandidate(FeatureView(features).At(i), general)) continue;
        const int genericMilling = recognizeGenericMilling;
        // Keeps the local run from making generic milling features; the old value is put back
        // before the result is looked at, so each way out of the round restores it.
        recognizeGenericMilling = 0;
        CMfgPtrList found;
        AQVOrderedMap<CMfgFeature*, int> handled;
        const int changed = RecognizeAroundBoss(i, features, referenceBody, found, handled, done);
        recognizeGenericMilling = genericMilling;
        if (!changed) continue;
        changedOnce = 1;

        CMfgPtrList islands;
        for (auto pos = handled.GetStartPosition(); pos;) {
            CMfgFeature* boss = nullptr;
            int attached = 0;
            handled.GetNextAssoc(pos, boss, attached);
            CMfgPtrList::POSITION at = features.Find(boss);
            // A boss that does not stand in the list is neither removed nor deleted here.
            if (!at) continue;
            features.RemoveAt(at);
            if (attached) continue;  // it lives on as an island
            CMfgPtrList own;
            if (auto* m = dynamic_cast<CMfgMillingFeature*>(boss)) m->GetIslands(own);
            // Taken from the tail because the insertion below turns the order round: islands A, B
            // are queued as B, A and stand as A, B again. They are saved here since their boss is
            // deleted next.
            for (CMfgPtrList::POSITION p = own.GetTailPosition(); p;) islands.AddTail(own.GetPrev(p));
            CMfgFeatureGrouper().DetachFeature(boss);
            delete boss;
        }
        // The new features go in front of the feature before the boss, each in front of the one
        // inserted before it; into a list left empty they are appended in their order.
        CMfgPtrList fresh(islands);
        fresh.AddTailList(&found);
        std::vector<void*> items;
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) items.push_back(features.GetNext(pos));
        const int append = items.empty();
        // Example: in P, Q, X, R the boss X has i = 2. After its removal the place is 1, so new
        // features F and G give P, F, Q, R and then P, G, F, Q, R.
        const size_t at = i > 0 ? static_cast<size_t>(i - 1) : 0;
        for (CMfgPtrList::POSITION pos = fresh.GetHeadPosition(); pos;) {
            void* item = fresh.GetNext(pos);
            // An island or new feature that already stands in the list keeps its place and is not
            // entered twice.
            if (!item || std::find(items.begin(), items.end(), item) != items.end()) continue;
            if (append)
                items.push_back(item);
            else
                items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(at, items.size())), item);
        }
        features.RemoveAll();
        for (void* item : items) features.AddTail(item);
        // The loop adds 1 afterwards, so i = 5 goes on at 4, where the insertion began, and i = 0
        // or 1 goes on at 0. The new features are thereby looked at as well.
        i = i > 0 ? i - 2 : -1;  // step back one index
    }
    if (!changedOnce) return;

    // The relations are set afresh over the changed list; with recursive islands the direct
    // islands of its pockets, slots and bosses take part and leave the list again afterwards.
    CMfgPtrList islands;
    if (general.GetRecursiveIslands() == 1) {
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
            auto* f = static_cast<CMfgFeature*>(features.GetNext(pos));
            auto* m = dynamic_cast<CMfgMillingFeature*>(f);
            if (m && IsMillingIslandOwner(f->GetType())) m->GetIslandList(islands);
        }
    }
    features.AddTailList(&islands);
    CMfgFeatureGrouper().Run(features);
    for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;)
        if (CMfgPtrList::POSITION at = features.Find(islands.GetNext(pos))) features.RemoveAt(at);
    // The parameters of the changed list are recomputed from both ends of each milling feature.
    CMfgMillingFeatureParameterizer parameterizer;
    parameterizer.SetOptions(&options);
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* f = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!f || !dynamic_cast<CMfgMillingFeature*>(f)) continue;
        parameterizer.Recompute(f, 1);
        parameterizer.Recompute(f, 0);
    }
}

namespace {

// The side (1), corner (2) and virtual corner (4) bosses that make a slot worth recognizing again.
int HasBossIslandOfSlotKind(CMfgMillingFeature* slot) {
    CMfgPtrList islands;
    slot->GetIslandList(islands);
    for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
        auto* island = static_cast<CMfgFeature*>(islands.GetNext(pos));
        auto* boss = dynamic_cast<CMfgMillingFeature*>(island);
        if (!boss || island->GetType() != 8) continue;
        const int kind = boss->GetSlotType();
        if (kind == 1 || kind == 2 || kind == 4) return 1;
    }
    return 0;
}

}  // namespace

// Gathers, for each slot with such a boss island, the slot's related features into replaced and
// their faces into faces. It only collects; the feature list is not changed.
int CMfgProcess::CollectSlotsWithBossIslands(CMfgPtrList& features, AQVList<int>& faces, CMfgPtrList& replaced) {
    GeneralRecognitionOptions general;
    options.GetMillOptions(general);
    if (general.GetCornerIslandsInSlots() != 0) return 0;
    const int before = faces.GetCount();
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        auto* slot = dynamic_cast<CMfgMillingFeature*>(feature);
        if (!slot || feature->GetType() != 6 || !HasBossIslandOfSlotKind(slot)) continue;
        CMfgPtrList related;
        CMfgFeature::CollectRelatedFeatures(feature, related, 2);
        for (CMfgPtrList::POSITION r = related.GetHeadPosition(); r;) {
            auto* other = static_cast<CMfgFeature*>(related.GetNext(r));
            // The replaced list also serves as the record of what was visited, so slots that share
            // related features gather them once.
            if (!other || replaced.Find(other)) continue;
            replaced.AddTail(other);
            AQVList<int> own;
            other->GetFaces(own);
            faces.AddAllUnique(own);
        }
        faces.AddAllUnique(SefsOf(feature));
    }
    // Only growth counts: a list that came with 5 faces and still has 5 gives 0, even if features
    // were added to replaced.
    return faces.GetCount() > before ? 1 : 0;
}

void CMfgProcess::ReplaceRerecognizedSlots(CMfgPtrList& features, CMfgPtrList& replaced, CMfgPtrList& found) {
    CMfgFeatureGrouper grouper;
    // The relations are brought up to date first, because the islands and parents read below come
    // from them.
    grouper.Run(features);
    // The replaced features in the list go first; their islands are taken off them so that
    // each can be judged on its own afterwards.
    CMfgPtrList islands;
    for (CMfgPtrList::POSITION pos = replaced.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(replaced.GetNext(pos));
        // A replaced feature that is not an entry of the list is passed over and not deleted.
        CMfgPtrList::POSITION at = feature ? features.Find(feature) : nullptr;
        if (!at) continue;
        features.RemoveAt(at);
        CMfgPtrList own;
        if (IsMillingIslandOwner(feature->GetType())) feature->CollectIslandFeatures(own);
        for (CMfgPtrList::POSITION i = own.GetHeadPosition(); i;) {
            void* island = own.GetNext(i);
            if (island && !islands.Find(island)) islands.AddTail(island);
        }
        grouper.DetachFeature(feature);
        delete feature;
    }
    // An island that no list and no other feature holds any more would be lost: it goes too.
    for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
        auto* island = static_cast<CMfgFeature*>(islands.GetNext(pos));
        // The live test has to come first: an island may itself have been among the replaced
        // features and been deleted in the loop above, and then its pointer must not be followed.
        if (!CMfgFeature::IsLiveFeature(island) || features.Find(island) || found.Find(island)) continue;
        CMfgPtrList parents;
        // Another feature still holds this island, so it stays.
        if (island->GetParentFeatures(parents) > 0) continue;
        grouper.DetachFeature(island);
        delete island;
    }
    features.AddTailList(&found);
    // Run once more, since the relations set at the start know nothing of the features just added.
    grouper.Run(features);
}

void CMfgProcess::RerecognizeSlotsWithBossIslands(int*, CMfgPtrList& features, int* referenceBody) {
    AQVList<int> faces;
    CMfgPtrList replaced;
    if (!CollectSlotsWithBossIslands(features, faces, replaced)) return;
    const int reference = referenceBody ? *referenceBody : 0;
    int copy = QVBody(reference).Copy().GetTag();
    if (copy == 0) return;
    // Remembered because the run can write another tag into copy, and the body made here would
    // then be out of reach.
    const int made = copy;
    CMfgPtrList found;
    RunLocalRecognition(faces, &copy, found, referenceBody, 0);
    // The sub-run may have handed back another body than the copy it was given; neither outlives
    // the pass.
    if (copy && MDLIsEntity(copy)) QVBody(copy).DeleteBody();
    // The comparison keeps one body from being deleted twice when the run left the tag unchanged.
    if (made != copy && MDLIsEntity(made)) QVBody(made).DeleteBody();
    // The list has not been touched up to here, so a run without results leaves the old slots
    // standing.
    if (found.IsEmpty()) return;
    ReplaceRerecognizedSlots(features, replaced, found);
}
