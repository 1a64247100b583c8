/*
 * Links the features of a model through the faces they share. A run first records for each face
 * which features lie on it and with what code, then walks the features and turns shared faces into
 * parent, child, member and island links, and last cleans up and extends those links. The face
 * table is filled before the relation rules read it and cleared when the run ends. A parent link
 * has two halves, the child's parent entry with its code and the parent's child list or island
 * list, and both have to change together.
 */
#include "grouping/CMfgFeatureGrouper.h"

#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/Invariants.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "featuremodel/CMfgPatternFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "featuremodel/CMfgIntList.h"
#include "featuremodel/FeatureLists.h"
#include "ffeature/control/AqvNotification.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Patterns of patterns are followed this deep at most.
constexpr int kMaxPatternDepth = 8;
// Feature chains behind a feature are followed this far at most.
constexpr int kMaxChainLength = 100000;

// The cast is unchecked: the list must have been filled with CMfgFeature pointers, and pos must be
// a valid position in it.
CMfgFeature* At(const CMfgPtrList& list, CMfgPtrList::POSITION pos) {
    return static_cast<CMfgFeature*>(list.GetAt(pos));
}

int TypeOf(CMfgFeature* f) { return f ? f->GetType() : 0; }
// Type 1, the single hole, is left out on purpose of use: callers take the features matched here
// apart with HoleMembers and test for type 1 separately.
int IsHoleKind(int t) { return t == 2 || (t >= 10 && t <= 15); }
int IsPattern(int t) { return t >= 36 && t <= 38; }
// Pockets, slots, bosses and C-axis features: the milling kinds that hold islands.
int IsMillingParent(int t) { return t == 4 || t == 6 || t == 8 || t == 5; }
int IsPocketOrSlot(int t) { return t == 4 || t == 6; }

CMfgMillingFeature* Milling(CMfgFeature* f) { return dynamic_cast<CMfgMillingFeature*>(f); }

// A boss, or a C-axis feature of the island kind.
int IsIslandKind(CMfgFeature* f) {
    if (!f) return 0;
    if (f->GetType() == 8) return 1;
    if (CMfgCAxisFeature* c = dynamic_cast<CMfgCAxisFeature*>(f)) return c->GetCAxisKind() == 3 ? 1 : 0;
    return 0;
}

AQVList<int> FaceTags(CMfgFeature* f) {
    AQVList<int> faces;
    if (f) f->GetFaces(faces);
    return faces;
}

// Gives an empty list for a null feature or one that is not a milling feature, so callers can
// append or count the result without a test.
AQVList<int> FurtherSet(CMfgFeature* f) {
    AQVList<int> faces;
    if (CMfgMillingFeature* m = Milling(f)) m->GetFaceIds6(faces);
    return faces;
}

// Anything that is not a hole chain gives an empty vector, so callers simply loop over nothing.
std::vector<CMfgFeature*> HoleMembers(CMfgFeature* chain) {
    CMfgPtrList holes;
    if (CMfgHoleChain* c = dynamic_cast<CMfgHoleChain*>(chain)) c->GetHoleFeatures(holes);
    return FeatureView(holes).NonNullItems();
}

// A member hole has inner faces when its second or third main face list is not empty.
int HasInnerFaces(CMfgFeature* hole) {
    CMfgHoleFeature* h = dynamic_cast<CMfgHoleFeature*>(hole);
    if (!h) return 0;
    AQVList<int> second, third;
    h->GetSecondFaces(second);
    h->GetThirdFaces(third);
    return second.GetCount() > 0 || third.GetCount() > 0 ? 1 : 0;
}

// Relation rules meet single holes in the face table, because RegisterFeature records the members
// and not the chain. This leads back from the member to the chain; it is null for other features
// and for a hole without a chain.
CMfgFeature* OwningChain(CMfgFeature* hole) {
    CMfgHoleFeature* h = dynamic_cast<CMfgHoleFeature*>(hole);
    return h ? h->GetParentChain() : nullptr;
}

// X becomes a parent of Y with the code; self-links are ignored by the feature model.
void MakeParent(CMfgFeature* X, CMfgFeature* Y, int code) {
    // X is the parent and Y the child. The code is stored on the child's side only, so it has to
    // be read back from Y with GetParentRelation.
    if (!X || !Y || X == Y) return;
    Y->AddParentFeature(X, code);
    X->AddChildFeature(Y);
}

// Undoes both halves of MakeParent but does not touch an island list. Where the parent holds the
// child as an island, the caller has to call RemoveIsland as well, as ApplyPatternRule does.
void DropParent(CMfgFeature* X, CMfgFeature* Y) {
    if (!X || !Y) return;
    Y->RemoveParentFeature(X);
    X->RemoveChildFeature(Y);
}

// Membership has no direction and no code, so it is entered on both sides; removing it needs both
// sides too.
void MakeMembers(CMfgFeature* X, CMfgFeature* Y) {
    if (!X || !Y || X == Y) return;
    X->AddInteractingFeature(Y);
    Y->AddInteractingFeature(X);
}

// The hole direction rule: a hole without inner faces is the parent of the other feature; with
// inner faces the other feature is the hole's parent.
void HoleDirectionRule(CMfgFeature* hole, CMfgFeature* standIn, CMfgFeature* other, int code) {
    // The hole decides the direction while standIn carries the link. ApplyHoleChainRule passes a
    // member as hole and its chain as standIn, so the link lands on the chain; ApplyMemberRules
    // passes the same hole for both.
    if (HasInnerFaces(hole))
        MakeParent(other, standIn, code);
    else
        MakeParent(standIn, other, code);
}

int HasParent(CMfgFeature* child, CMfgFeature* parent) {
    CMfgPtrList parents;
    child->GetParentFeatures(parents);
    return parents.Find(parent) ? 1 : 0;
}

CMfgFeature* FirstParent(CMfgFeature* f) {
    CMfgPtrList parents;
    f->GetParentFeatures(parents);
    return parents.IsEmpty() ? nullptr : At(parents, parents.GetHeadPosition());
}

void RemoveFirst(CMfgPtrList& list, void* item) {
    if (CMfgPtrList::POSITION pos = list.Find(item)) list.RemoveAt(pos);
}

int AnyShared(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i)
        if (b.Find(a[i])) return 1;
    return 0;
}

// The midpoint of the first coedge of the outer loop of the face; 0 when there is none.
int OuterLoopMidpoint(int face, QVPosition& point) {
    // Face tag 0 stands for no face. On each return of 0 the point is left unchanged, so a caller
    // must test the result before using it.
    if (face == 0) return 0;
    const MILLoop loop = GetOuterProperLoop(MILFace(face));
    if (loop.GetTag() == 0) return 0;
    const MILCoEdge coedge = loop.GetFirstCoEdge();
    if (coedge.GetTag() == 0) return 0;
    const MILResult<QVPosition> mid = coedge.GetMidPos();
    if (mid.GetStatus() != MIL_OK) return 0;
    point = mid.GetValue();
    return 1;
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// 1 same sense, -1 opposite sense, 0 otherwise, for two directions of any length.
int Parallel(const double a[3], const double b[3]) {
    const double la = std::sqrt(Dot(a, a)), lb = std::sqrt(Dot(b, b));
    // Zero-length directions are refused before the division. The test is on the cosine, which
    // changes slowly near 1: it accepts angles up to about the square root of twice the tolerance,
    // so a tolerance of 1e-6 would allow about 0.0014 radians.
    if (la <= QV_RESABS || lb <= QV_RESABS) return 0;
    const double c = Dot(a, b) / (la * lb);
    if (c > 1.0 - QV_RESABS) return 1;
    if (c < QV_RESABS - 1.0) return -1;
    return 0;
}

int Direction(CMfgFeature* f, double d[3]) {
    // The output is cleared first, so d holds zeros rather than stray values for a null feature.
    // The result 0 means that there is no direction to compare.
    d[0] = d[1] = d[2] = 0.0;
    return f ? f->GetDirection(d) : 0;
}

double MaxDepth(CMfgFeature* f) {
    CMfgMillingFeature* m = Milling(f);
    return m ? m->GetMaxDepth() : 0.0;
}

// Removes from fillets the first fillet feature lying on each face of faces that sourceFaces
// holds, deleting it, and drops those faces from faces.
void RemoveFilletsOnFaces(const AQVList<int>& sourceFaces, AQVList<int>& faces, CMfgPtrList& fillets) {
    // The index moves on only when a face stays. With faces 5, 7, 9 and source face 7, removing
    // index 1 slides 9 into its place, and stepping on would skip it.
    for (int i = 0; i < faces.GetCount();) {
        const int f = faces[i];
        if (!sourceFaces.Find(f)) {
            ++i;
            continue;
        }
        for (CMfgPtrList::POSITION pos = fillets.GetHeadPosition(); pos;) {
            // The position is kept because GetNext moves pos on before the entry is removed. At
            // most one fillet goes per face. The caller has to store the shortened list back in
            // the feature, so that it does not go on naming a deleted fillet.
            CMfgPtrList::POSITION here = pos;
            CMfgFilletFeature* fillet = dynamic_cast<CMfgFilletFeature*>(At(fillets, pos));
            fillets.GetNext(pos);
            if (!fillet) continue;
            AQVList<int> blendFaces;
            fillet->GetBlendFaces(blendFaces);
            if (!blendFaces.Find(f)) continue;
            fillets.RemoveAt(here);
            delete fillet;
            break;
        }
        faces.remove(i);
    }
}

// Keeps the order of a and also drops repeated tags, since items go in through AddUnique.
AQVList<int> Minus(const AQVList<int>& a, const AQVList<int>& b) {
    AQVList<int> out;
    for (int i = 0; i < a.GetCount(); ++i)
        if (!b.Find(a[i])) out.AddUnique(a[i]);
    return out;
}

}  // namespace

CMfgFeatureGrouper::CMfgFeatureGrouper(CMfgRecognitionOptions* options)
    : m_nIslandCheckMode(0), m_pOptions(options), m_nRelated(0), m_bQuiet(0), m_nPatternDepth(0) {}

CMfgFeatureGrouper::~CMfgFeatureGrouper() { ClearInteractions(); }

int CMfgFeatureGrouper::Report(int event, double value) {
    // The record owns its info (the running count of event 19) and frees it afterwards.
    CMfgProgressRecord record(event, nullptr);
    if (event == 19) {
        record.SetInfo(new CMfgCallBackInfo);
        record.GetInfo()->SetProgress(value);
    }
    // The callers read an answer of 0 as a request to stop. Those reporting event 20 ignore it,
    // since the work is done by then.
    const int answer = aqv_invoke_progress_callback(&record);
    record.DeleteInfo();
    return answer;
}

// ---------------------------------------------------------------------------------------------
// Registration.
// ---------------------------------------------------------------------------------------------

void CMfgFeatureGrouper::AddFaceInteraction(int face, CMfgFeature* feature, int code) {
    // Face 0 and null features are ignored. A feature is entered once per face and its first code
    // stays: registered with 1 and later with 2, it keeps 1. The order of the calls in
    // RegisterFeature therefore decides the code of a face that appears in two of a feature's
    // lists.
    if (face == 0 || !feature) return;
    std::vector<Entry>& entries = m_Interactions[face];
    for (const Entry& e : entries)
        if (e.first == feature) {
            m_Faces.AddUnique(face);
            return;
        }
    entries.emplace_back(feature, code);
    m_Faces.AddUnique(face);
}

void CMfgFeatureGrouper::RegisterFaces(const AQVList<int>& faces, CMfgFeature* feature, int code) {
    for (int i = 0; i < faces.GetCount(); ++i) AddFaceInteraction(faces[i], feature, code);
}

// Enters the faces of one feature by kind. Codes matter later: 1 marks walls and a hole's first
// faces, 2 marks the other faces, and ResolveMutualParents keeps a link with code 2 over one with
// code 1. Kinds not handled here add nothing to the table, so no rule can find them through a
// face.
void CMfgFeatureGrouper::RegisterFeature(CMfgFeature* F, int depth) {
    const int t = F->GetType();
    if (IsHoleKind(t)) {
        // The member holes are entered, not the chain F. Rules that want the chain have to go
        // through OwningChain.
        for (CMfgFeature* h : HoleMembers(F)) {
            CMfgHoleFeature* hole = dynamic_cast<CMfgHoleFeature*>(h);
            if (!hole) continue;
            AQVList<int> first, second, third;
            hole->GetFirstFaces(first);
            hole->GetSecondFaces(second);
            hole->GetThirdFaces(third);
            RegisterFaces(first, hole, 1);
            RegisterFaces(second, hole, 2);
            RegisterFaces(third, hole, 2);
        }
        return;
    }
    if (t == 4 || t == 6 || t == 7 || t == 8) {
        // Islands and constituents are entered under their own pointers along with the feature,
        // because they may be held by F without standing in the feature list themselves.
        std::vector<CMfgFeature*> set{F};
        if (CMfgMillingFeature* m = Milling(F); m && m->HasIslands()) {
            CMfgPtrList islands;
            m->GetIslands(islands);
            for (CMfgFeature* i : FeatureView(islands).NonNullItems()) set.push_back(i);
        }
        CMfgPtrList constituents;
        F->GetConstituentFeatures(constituents);
        for (CMfgFeature* c : FeatureView(constituents).NonNullItems()) set.push_back(c);
        for (CMfgFeature* X : set) {
            CMfgMillingFeature* m = Milling(X);
            if (!m) continue;
            AQVList<int> cef, walls;
            m->GetCEFs(cef);
            RegisterFaces(cef, X, 2);
            // The four getters fill one list, so they have to add to it and not reset it. The CEF
            // faces were entered before, so a face in both groups keeps code 2.
            m->GetCSFs(walls);
            m->GetSFFs(walls);
            m->GetTFFs(walls);
            m->GetBFFs(walls);
            RegisterFaces(walls, X, 1);
        }
        return;
    }
    if (t == 47) {
        CMfgPtrList members;
        if (CMfgFeatureChain* chain = dynamic_cast<CMfgFeatureChain*>(F)) chain->GetFeatures(members);
        for (CMfgFeature* M : FeatureView(members).NonNullItems()) RegisterFaces(FaceTags(M), M, 2);
        return;
    }
    if (F->GetCategory() == 4) {
        RegisterFaces(FaceTags(F), F, 2);
        return;
    }
    if (IsPattern(t) && depth < kMaxPatternDepth) {
        CMfgPtrList instances;
        if (CMfgPatternFeature* p = dynamic_cast<CMfgPatternFeature*>(F)) p->GetMembers(instances);
        // A pattern can name itself among its members. Skipping it avoids registering the same
        // pattern again at each level until the depth limit ends the recursion.
        for (CMfgFeature* N : FeatureView(instances).NonNullItems())
            if (N != F) RegisterFeature(N, depth + 1);
    }
}

void CMfgFeatureGrouper::RegisterFeatureFaces(CMfgPtrList& features) {
    for (CMfgFeature* F : FeatureView(features).NonNullItems()) RegisterFeature(F, 0);
}

// Leaves m_Faces alone, since RunOnSubset returns its count after this call.
void CMfgFeatureGrouper::ClearInteractions() { m_Interactions.clear(); }

void CMfgFeatureGrouper::BeginRegistration() {
    // Each run counts and cleans up only the faces it registered itself: a grouper used for
    // several runs starts every one with an empty face list.
    ClearInteractions();
    m_Faces.RemoveAll();
}

// Returns a copy, so a rule can loop over the entries while links change. Looking the face up with
// find also keeps unknown faces from being added to the table as empty entries.
std::vector<CMfgFeatureGrouper::Entry> CMfgFeatureGrouper::EntriesAt(int face) const {
    auto it = m_Interactions.find(face);
    return it == m_Interactions.end() ? std::vector<Entry>{} : it->second;
}

int CMfgFeatureGrouper::GetFaceInteractionCount(int face) const {
    auto it = m_Interactions.find(face);
    return it == m_Interactions.end() ? 0 : static_cast<int>(it->second.size());
}

int CMfgFeatureGrouper::GetFaceInteraction(int face, int index, CMfgFeature*& feature, int& code) const {
    // The outputs are reset first, so a failed lookup leaves null and 0 instead of the caller's
    // old values. Valid indices run from 0 to GetFaceInteractionCount minus 1.
    feature = nullptr;
    code = 0;
    auto it = m_Interactions.find(face);
    if (it == m_Interactions.end() || index < 0 || index >= static_cast<int>(it->second.size())) return 0;
    feature = it->second[index].first;
    code = it->second[index].second;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Runs.
// ---------------------------------------------------------------------------------------------

void CMfgFeatureGrouper::Run(CMfgPtrList& features) {
    if (features.IsEmpty()) return;
    // A stop at this point returns before the links or the table have been touched. A stop later,
    // during the relation walk, only ends that walk: the steps after it still run on the links
    // made so far.
    if (Report(18, 0.0) == 0) return;
    BeginRegistration();
    RegisterFeatureFaces(features);
    // The face relations take constituents and adopted bosses out of the list; the links they
    // got in this run are resolved all the same, so that no two of them stay each other's parent.
    CMfgPtrList related(features);
    SetFaceRelations(features);
    ResolveMutualParents(related);
    // Nesting follows parent links upwards, so mutual parents are resolved first; otherwise two
    // features could count as each other's ancestor.
    NestIslandParents(features);
    // Has to follow the nesting step. CollectEndAncestors climbs through single holes, which are
    // linked as parents for that purpose, and detaching them earlier would cut those paths.
    DetachMemberHoles(features);
    LinkOpposedIslands(features);
    ClearInteractions();
    Report(20, 0.0);
    if (KIVU_INVARIANTS_ON) KivuRequire("CMfgFeatureGrouper::Run", CheckGroupingLinks(features));
}

int CMfgFeatureGrouper::RunOnSubset(CMfgPtrList& subset, CMfgPtrList& features) {
    if (subset.IsEmpty()) return 0;
    // Features of the subset that the full list lacks are appended to it, so the caller's list can
    // grow. All of them are registered, but only the subset is related: a subset feature can thus
    // gain links to a neighbour outside the subset.
    for (CMfgFeature* f : FeatureView(subset).NonNullItems())
        if (!features.Find(f)) features.AddTail(f);
    BeginRegistration();
    RegisterFeatureFaces(features);
    // Quiet mode suppresses the progress reports of the relation walk, and with them the chance to
    // stop it halfway.
    m_bQuiet = 1;
    CMfgPtrList related(subset);
    SetFaceRelations(subset);
    m_bQuiet = 0;
    ResolveMutualParents(related);
    NestIslandParents(features);
    LinkOpposedIslands(features);
    DetachMemberHoles(features);
    ClearInteractions();
    if (KIVU_INVARIANTS_ON) KivuRequire("CMfgFeatureGrouper::RunOnSubset", CheckGroupingLinks(features));
    // The number of distinct faces registered in this call, for the full list and not just the
    // subset.
    return m_Faces.GetCount();
}

void CMfgFeatureGrouper::CheckIslandParents(CMfgPtrList& features) {
    if (features.IsEmpty()) return;
    // The mode changes how CollectEndAncestors climbs: links with code 1 count as well as those
    // with code 2, and bosses are passed over. It has to be reset on every way out, or a later Run
    // would nest islands by the wider rule.
    m_nIslandCheckMode = 1;
    if (Report(18, 0.0) == 0) {
        // A stopped check leaves the grouper as it found it.
        m_nIslandCheckMode = 0;
        return;
    }
    CheckIslandParentsPass(features);
    Report(20, 0.0);
    m_nIslandCheckMode = 0;
}

void CMfgFeatureGrouper::CheckIslandParentsMergingProfiles(CMfgPtrList& features) {
    if (features.IsEmpty()) return;
    m_nIslandCheckMode = 1;
    if (Report(18, 0.0) == 0) {
        m_nIslandCheckMode = 0;
        return;
    }
    BeginRegistration();
    RegisterFeatureFaces(features);
    MergeStackedSlots(features);
    CheckIslandParentsPass(features);
    DetachMemberHoles(features);
    ClearInteractions();
    Report(20, 0.0);
    m_nIslandCheckMode = 0;
}

// ---------------------------------------------------------------------------------------------
// Relation rules from shared faces.
// ---------------------------------------------------------------------------------------------

void CMfgFeatureGrouper::MakeBossIslands(CMfgPtrList& features, CMfgPtrList& adopted) {
    // A boss becomes an island of each pocket-like feature registered on one of its SEF faces. It
    // is entered in the owner's island list instead of the child list, which is why MakeParent is
    // not used. The adopted list gathers each such boss once, for ApplyWallRule to skip and for
    // SetFaceRelations to take out of the feature list.
    for (CMfgFeature* B : FeatureView(features).NonNullItems()) {
        CMfgMillingFeature* boss = Milling(B);
        if (B->GetType() != 8 || !boss) continue;
        AQVList<int> sef;
        boss->GetSEFs(sef);
        for (int i = 0; i < sef.GetCount(); ++i) {
            for (const Entry& e : EntriesAt(sef[i])) {
                CMfgFeature* E = e.first;
                if (!E || (E->GetCategory() != 1 && E->GetCategory() != 2)) continue;
                CMfgMillingFeature* owner = Milling(E);
                if (!owner || !owner->AddIsland(B)) continue;
                if (!adopted.Find(B)) adopted.AddTail(B);
                B->AddParentFeature(E, e.second);
            }
        }
    }
}

void CMfgFeatureGrouper::CollectConstituents(CMfgPtrList& features, CMfgPtrList& constituents) {
    // One list collects the constituents of all features, which needs GetConstituentFeatures to
    // add to it and not clear it.
    for (CMfgFeature* F : FeatureView(features).NonNullItems()) F->GetConstituentFeatures(constituents);
}

// Asks for both halves of the link: the boss must name a parent of category 1 or 2, and that
// parent must list it as an island. A plain parent link is not enough.
int CMfgFeatureGrouper::IsIslandOfPocketFamily(CMfgFeature* boss) {
    if (!boss) return 0;
    CMfgPtrList parents;
    boss->GetParentFeatures(parents);
    for (CMfgFeature* P : FeatureView(parents).NonNullItems()) {
        if (P->GetCategory() != 1 && P->GetCategory() != 2) continue;
        CMfgMillingFeature* m = Milling(P);
        if (!m) continue;
        CMfgPtrList islands;
        m->GetIslandList(islands);
        if (islands.Find(boss)) return 1;
    }
    return 0;
}

// Answers 0 only when F is shown to lie below E; a missing direction, face or point gives 1, so
// doubt never blocks a link. With both directions (0,0,1), F's point at height 2 and E's at height
// 5, the unit vector from E to F is (0,0,-1), its product with the direction is -1, and the answer
// is 0.
int CMfgFeatureGrouper::IsNotBelow(CMfgFeature* F, CMfgFeature* E) {
    if (!F || !E) return 1;
    auto kind = [](int t) { return t == 3 || t == 4 || t == 6 || t == 8; };
    if (!kind(F->GetType()) || !kind(E->GetType())) return 1;
    double dF[3], dE[3];
    if (!Direction(F, dF) || !Direction(E, dE)) return 1;
    const double d = Dot(dF, dE);
    if (!(d > 1.0 - QV_RESABS && d < 1.0 + QV_RESABS)) return 1;
    const AQVList<int> sF = FurtherSet(F), sE = FurtherSet(E);
    if (sF.GetCount() == 0 || sE.GetCount() == 0) return 1;
    QVPosition pF, pE;
    if (!OuterLoopMidpoint(sF[0], pF) || !OuterLoopMidpoint(sE[0], pE)) return 1;
    double u[3] = {pF.x() - pE.x(), pF.y() - pE.y(), pF.z() - pE.z()};
    const double length = std::sqrt(Dot(u, u));
    if (length <= QV_RESABS) return 1;
    for (double& c : u) c /= length;
    return Dot(u, dE) <= -QV_RESABS ? 0 : 1;
}

// The rules of chain members and generic milling features: holes by their direction, bosses
// through their first parent, everything else as members.
void CMfgFeatureGrouper::ApplyMemberRules(CMfgFeature* M, const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        for (const Entry& e : EntriesAt(faces[i])) {
            CMfgFeature* E = e.first;
            // Features of category 4 are passed over, so two of them sharing a face do not become
            // members of each other through this rule.
            if (!E || E == M || E->GetCategory() == 4) continue;
            const int t = E->GetType();
            if (t == 1) {
                HoleDirectionRule(E, E, M, e.second);
            } else if (t == 8) {
                // A boss is represented by the first feature in its parent list. A boss without
                // parents gives no link.
                if (CMfgFeature* parent = FirstParent(E)) MakeMembers(M, parent);
            } else {
                MakeMembers(M, E);
            }
        }
    }
}

void CMfgFeatureGrouper::ApplyHoleChainRule(CMfgFeature* F) {
    const std::vector<CMfgFeature*> members = HoleMembers(F);
    const int n = static_cast<int>(members.size());
    for (int k = 0; k < n; ++k) {
        CMfgHoleFeature* H = dynamic_cast<CMfgHoleFeature*>(members[k]);
        // Only the two ends of the chain can touch other features' faces in this rule. The first
        // member gives its End2 faces and the last its End1 faces; a chain with a single hole
        // gives both, since k is then 0 and n - 1 at once.
        if (!H || (k != 0 && k != n - 1)) continue;
        AQVList<int> ends;
        if (k == 0) H->GetEnd2Faces(ends);
        if (k == n - 1) {
            AQVList<int> first;
            H->GetEnd1Faces(first);
            ends.AddAllUnique(first);
        }
        for (int i = 0; i < ends.GetCount(); ++i) {
            for (const Entry& e : EntriesAt(ends[i])) {
                CMfgFeature* E = e.first;
                if (!E || E == F) continue;
                if (E->GetCategory() == 4) {
                    HoleDirectionRule(H, F, E, e.second);
                    continue;
                }
                if (E->GetType() == 1) continue;
                // A boss that is an island of a pocket is no parent when one of its SEF faces is
                // also an end face of the hole: both then meet the same face, and neither depends
                // on the other here.
                if (E->GetType() == 8 && IsIslandOfPocketFamily(E)) {
                    AQVList<int> sef;
                    if (CMfgMillingFeature* m = Milling(E)) m->GetSEFs(sef);
                    if (AnyShared(sef, ends)) continue;
                }
                // The parent link goes to the chain F and not to the member hole H, whose own
                // links DetachMemberHoles removes at the end of the run.
                MakeParent(E, F, e.second);
            }
        }
    }
}

void CMfgFeatureGrouper::ApplyEndRule(CMfgFeature* F, const CMfgPtrList& exclude) {
    CMfgMillingFeature* m = Milling(F);
    if (!m) return;
    AQVList<int> sef;
    m->GetSEFs(sef);
    const int boss = F->GetType() == 8;
    for (int i = 0; i < sef.GetCount(); ++i) {
        for (const Entry& e : EntriesAt(sef[i])) {
            CMfgFeature* E = e.first;
            if (!E || E->GetCategory() == 4) continue;
            // A hole on an end face is linked twice: as the single hole, which lets
            // CollectEndAncestors climb through it, and as its chain, which is the link that
            // remains after the member holes are detached.
            const int wasHole = E->GetType() == 1;
            if (wasHole) {
                MakeParent(E, F, e.second);
                E = OwningChain(E);
                if (!E) continue;
            }
            // For a boss, holes are the only features that become parents here; its link to a
            // pocket comes from MakeBossIslands.
            if (boss && !wasHole) continue;
            if (!exclude.Find(E)) MakeParent(E, F, e.second);
        }
    }
}

void CMfgFeatureGrouper::ApplyWallRule(CMfgFeature* F, const CMfgPtrList& exclude, const CMfgPtrList& adopted) {
    CMfgMillingFeature* m = Milling(F);
    if (!m || !IsPocketOrSlot(F->GetType())) return;
    AQVList<int> csf, ssf, walls;
    m->GetCSFs(csf);
    // The rule needs walls in the CSF list; a pocket or slot without them gets no links from its
    // SSF and VSF faces.
    if (csf.GetCount() == 0) return;
    m->GetSSFs(ssf);
    walls.AddAllUnique(ssf);
    m->GetVSFs(walls);
    for (int i = 0; i < walls.GetCount(); ++i) {
        for (const Entry& e : EntriesAt(walls[i])) {
            CMfgFeature* E = e.first;
            if (!E || E == F) continue;
            // The category is read before E may be replaced by its hole chain, so the tests
            // further down judge the feature that was registered on the face.
            const int category = E->GetCategory();
            if (E->GetType() == 8) {
                // Bosses adopted in this pass are already linked as islands. A boss that is an
                // island from elsewhere counts as a parent only when its own CSF walls include one
                // of the SSF faces of F.
                if (adopted.Find(E)) continue;
                if (IsIslandOfPocketFamily(E)) {
                    AQVList<int> bossWalls;
                    if (CMfgMillingFeature* b = Milling(E)) b->GetCSFs(bossWalls);
                    if (!AnyShared(ssf, bossWalls)) continue;
                }
            }
            if (E->GetType() == 1) {
                MakeParent(E, F, e.second);
                E = OwningChain(E);
                if (!E) continue;
            }
            // Two features of category 2 are not linked when F lies below E along their common
            // direction. In all other cases E becomes the parent, unless F itself holds it.
            const int refused = F->GetCategory() == 2 && category == 2 && IsNotBelow(F, E) == 0;
            if (category == 4) {
                MakeMembers(F, E);
            } else if (!refused && !exclude.Find(E)) {
                MakeParent(E, F, e.second);
            }
        }
    }
}

void CMfgFeatureGrouper::ApplyPatternRule(CMfgFeature* P) {
    CMfgPtrList instances;
    if (CMfgPatternFeature* pattern = dynamic_cast<CMfgPatternFeature*>(P)) pattern->GetMembers(instances);
    // The pattern itself must not be in the list that is related next, or the pass would apply
    // this rule to the same pattern again.
    RemoveFirst(instances, P);
    // The relation pass takes the instances it made islands (bosses on a pocket's floor) out of
    // its list; the pattern still takes their place, so they are walked below as well.
    const std::vector<CMfgFeature*> all = FeatureView(instances).NonNullItems();
    SetFaceRelations(instances);

    // Instances are related as if they stood alone, then their links move to the pattern. The two
    // sets make each neighbour count once: four instances on one pocket lose four links, and the
    // pattern gains a single one, with code 0.
    std::unordered_set<CMfgFeature*> metChildren, metParents;
    for (CMfgFeature* N : all) {
        CMfgPtrList children;
        N->GetChildFeatures(children);
        for (CMfgFeature* Q : FeatureView(children).NonNullItems()) {
            DropParent(N, Q);
            if (metChildren.insert(Q).second) MakeParent(P, Q, 0);
        }
        CMfgPtrList parents;
        N->GetParentFeatures(parents);
        for (CMfgFeature* Q : FeatureView(parents).NonNullItems()) {
            DropParent(Q, N);
            // An instance held as an island (a boss on a pocket's floor) is linked through the
            // holder's island list, not its child list: that half goes too, or the holder would
            // keep owning a feature that the pattern owns.
            if (CMfgMillingFeature* holder = Milling(Q)) holder->RemoveIsland(N);
            // A boss becomes a parent of the pattern only if the instance has no other parent left
            // once the boss has been dropped. Parents are dropped one after another, so their
            // order in the list matters.
            if (Q->GetType() == 8) {
                CMfgPtrList left;
                if (N->GetParentFeatures(left) > 0) continue;
            }
            if (metParents.insert(Q).second) MakeParent(Q, P, 0);
        }
    }
}

// Applies the rule that fits each feature's kind, reading the face table that registration filled.
// Returns 0 when the progress callback asks to stop and 1 after a full walk; links made before a
// stop stay in place.
int CMfgFeatureGrouper::RelateFeatures(CMfgPtrList& features, const CMfgPtrList& adoptedBosses) {
    for (CMfgFeature* F : FeatureView(features).NonNullItems()) {
        const int t = F->GetType();
        const int g = F->GetCategory();
        if (IsHoleKind(t)) {
            ApplyHoleChainRule(F);
        } else if (t == 47) {
            CMfgPtrList members;
            if (CMfgFeatureChain* chain = dynamic_cast<CMfgFeatureChain*>(F)) chain->GetFeatures(members);
            for (CMfgFeature* M : FeatureView(members).NonNullItems()) {
                AQVList<int> faces = FaceTags(M);
                faces.AddAll(FurtherSet(M));
                ApplyMemberRules(M, faces);
            }
        } else if (g == 4) {
            AQVList<int> faces = FaceTags(F);
            faces.AddAll(FurtherSet(F));
            ApplyMemberRules(F, faces);
            // Skips the count and the progress report below, so features of category 4 do not show
            // in the running number.
            continue;
        }
        if (t == 4 || t == 6 || t == 8) {
            // Collects what F holds itself: its islands and its constituents. They share faces
            // with F by nature, and without this list the rules would make a feature's own parts
            // its parents.
            CMfgPtrList exclude;
            if (CMfgMillingFeature* m = Milling(F)) m->GetIslands(exclude);
            F->GetConstituentFeatures(exclude);
            if (CMfgMillingFeature* m = Milling(F)) {
                CMfgPtrList copy;
                m->GetConstituentFeaturesCopy(copy);
                exclude.AddTailList(&copy);
            }
            ApplyEndRule(F, exclude);
            ApplyWallRule(F, exclude, adoptedBosses);
        } else if (IsPattern(t) && m_nPatternDepth < kMaxPatternDepth) {
            // Patterns of patterns relate their instances one level further down each time.
            ++m_nPatternDepth;
            ApplyPatternRule(F);
            --m_nPatternDepth;
        }
        ++m_nRelated;
        if (!m_bQuiet && Report(19, m_nRelated) == 0) return 0;
    }
    return 1;
}

// Also serves ApplyPatternRule for the instances of a pattern. Bosses are adopted first, because
// the wall rule has to know them. The caller's list gets shorter, so a caller that still needs all
// features must copy it beforehand, as Run does.
void CMfgFeatureGrouper::SetFaceRelations(CMfgPtrList& features) {
    CMfgPtrList adopted, constituents;
    MakeBossIslands(features, adopted);
    CollectConstituents(features, constituents);
    RelateFeatures(features, adopted);
    // Features now held by others leave the list (they stay alive and linked).
    for (CMfgFeature* b : FeatureView(adopted).NonNullItems()) RemoveFirst(features, b);
    for (CMfgFeature* c : FeatureView(constituents).NonNullItems()) RemoveFirst(features, c);
}

// ---------------------------------------------------------------------------------------------
// Clean-up and island nesting.
// ---------------------------------------------------------------------------------------------

void CMfgFeatureGrouper::ResolveMutualParents(CMfgPtrList& features) {
    for (CMfgFeature* F : FeatureView(features).NonNullItems()) {
        // S and R are read side by side: entry k of R is the code of parent k in S. They are
        // copies and have to be fetched again after each change.
        CMfgPtrList S;
        CMfgIntList R;
        F->GetParentFeatures(S);
        F->CopyParentRelations(R);
        // Every step removes a link or moves on, so the walk ends; the guard only bounds it.
        for (int k = 0, guard = 0; k < S.GetCount() && guard < 100000; ++k, ++guard) {
            CMfgFeature* P = static_cast<CMfgFeature*>(S.ElementAt(k));
            if (!P || !HasParent(P, F)) continue;
            CMfgIntList::POSITION codePos = R.FindIndex(k);
            const int a = codePos ? R.GetAt(codePos) : 0;
            int b = 0;
            P->GetParentRelation(F, b);
            // Where F and P name each other as parent, the link with code 2 survives. If F lists P
            // with 1 and P lists F with 2, F loses P and remains its parent. Equal or other codes
            // give no direction, so both links go and the two become members.
            if (a == 1 && b == 2) {
                DropParent(P, F);
                // Parent k has left the list, so the next one now stands at k. In the branch
                // below, F keeps its parents and the index may move on.
                --k;
            } else if (a == 2 && b == 1) {
                DropParent(F, P);
            } else {
                DropParent(P, F);
                DropParent(F, P);
                MakeMembers(F, P);
                --k;
            }
            S.RemoveAll();
            R.RemoveAll();
            F->GetParentFeatures(S);
            F->CopyParentRelations(R);
        }
    }
}

// Climbs level by level: L is both the result and the queue, growing while it is walked, so nearer
// ancestors come first. The Find test keeps loops in the links from running forever. F is queued
// only as a start and taken out at the end. The list should be empty on entry, since entries
// already in it would be walked too. Returns 1 when an ancestor was found.
int CMfgFeatureGrouper::CollectEndAncestors(CMfgFeature* F, CMfgPtrList& L) {
    const int t = TypeOf(F);
    if (t != 1 && t != 4 && t != 6) return 0;
    L.AddTail(F);
    for (int i = 0; i < L.GetCount(); ++i) {
        CMfgFeature* X = static_cast<CMfgFeature*>(L.ElementAt(i));
        CMfgPtrList parents;
        CMfgIntList codes;
        X->GetParentFeatures(parents);
        X->CopyParentRelations(codes);
        CMfgIntList::POSITION code = codes.GetHeadPosition();
        for (CMfgPtrList::POSITION pos = parents.GetHeadPosition(); pos;) {
            CMfgFeature* Q = static_cast<CMfgFeature*>(parents.GetNext(pos));
            // The code is taken before the null test, so that both lists stay in step when an
            // entry is skipped.
            const int c = code ? codes.GetNext(code) : 0;
            if (!Q) continue;
            const int qt = Q->GetType();
            if (m_nIslandCheckMode && qt == 8) continue;
            // A parent of another kind ends the walk over this feature's parents; those listed
            // after it are not looked at.
            if (qt != 1 && qt != 4 && qt != 6) break;
            const int taken = m_nIslandCheckMode ? (c == 1 || c == 2) : c == 2;
            if (taken && !L.Find(Q)) L.AddTail(Q);
        }
    }
    RemoveFirst(L, F);
    return L.IsEmpty() ? 0 : 1;
}

// The same growing queue as in CollectEndAncestors, but over parents of category 2 with volume
// type 1, whatever their relation code.
int CMfgFeatureGrouper::CollectDepressionAncestors(CMfgFeature* F, CMfgPtrList& L) {
    CMfgMillingFeature* m = Milling(F);
    if (!m || F->GetCategory() != 2 || m->GetVolumeType() != 1) return 0;
    L.AddTail(F);
    for (int i = 0; i < L.GetCount(); ++i) {
        CMfgFeature* X = static_cast<CMfgFeature*>(L.ElementAt(i));
        CMfgPtrList parents;
        X->GetParentFeatures(parents);
        for (CMfgFeature* Q : FeatureView(parents).NonNullItems()) {
            CMfgMillingFeature* q = Milling(Q);
            if (q && Q->GetCategory() == 2 && q->GetVolumeType() == 1 && !L.Find(Q)) L.AddTail(Q);
        }
    }
    RemoveFirst(L, F);
    return L.IsEmpty() ? 0 : 1;
}

namespace {

// Among the candidates, the first whose height along d (measured from the reference point) lies
// strictly above every other candidate's; 0 when none does.
int HighestCandidate(const std::vector<QVPosition>& candidates, const QVPosition& reference, const QVUnitVector& d,
                     QVPosition& chosen) {
    // Winning takes a lead of more than QV_RESABS over each other point. Heights 0, 3 and 5 choose
    // the point at 5; heights 3, 5 and 5 choose none. A single candidate wins without a contest,
    // and an empty list gives 0.
    for (size_t i = 0; i < candidates.size(); ++i) {
        const double hi = (candidates[i] - reference) % d;
        int above = 1;
        for (size_t j = 0; j < candidates.size() && above; ++j)
            if (j != i && !(hi > (candidates[j] - reference) % d + QV_RESABS)) above = 0;
        if (above) {
            chosen = candidates[i];
            return 1;
        }
    }
    return 0;
}

// The extreme points along d (highest 1, lowest 0) of the coedges of the face's outer loops.
std::vector<QVPosition> OuterLoopExtremes(int face, const QVUnitVector& d, int highest) {
    std::vector<QVPosition> points;
    QVTagList outer;
    QVFaceUtil().GetFaceOuterInnerEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        QVPosition high, low;
        // A coedge whose extremes cannot be found is skipped, so the result may be shorter than
        // the loop or empty.
        if (GetCoEdgeExtremesAlongDir(QVCoEdge(outer[i]), d, high, low)) points.push_back(highest ? high : low);
    }
    return points;
}

int FirstBottomFace(CMfgFeature* f) {
    AQVList<int> faces;
    if (CMfgMillingFeature* m = Milling(f)) m->GetFaceIds5(faces);
    return faces.FirstOrZero();
}

// The face's plane normal against d: 1 same sense, -1 opposite, 0 otherwise or not planar.
int NormalSense(int face, const QVUnitVector& d) {
    const QVUnitVector n = QVFaceUtil().GetFacePlaneNormalCached(face);
    const double a[3] = {n.x(), n.y(), n.z()};
    const double b[3] = {d.x(), d.y(), d.z()};
    return Parallel(a, b);
}

QVUnitVector UnitDirection(CMfgFeature* f) {
    double d[3];
    if (!Direction(f, d)) return QVNullUnitVector;
    // The constructor from three numbers normalises, while the one from a vector would copy the
    // length of the feature's direction.
    return QVUnitVector(d[0], d[1], d[2]);
}

int SameSense(const QVVector& a, const QVVector& b) {
    const double x[3] = {a.x(), a.y(), a.z()};
    const double y[3] = {b.x(), b.y(), b.z()};
    return Parallel(x, y) == 1 ? 1 : 0;
}

// A reference point on the feature's first bottom face: the midpoint of its outer loop when the
// face's normal has the given sense (1 or -1) against d, else, among the outer loop's coedge
// extremes (their highest points along d for sense 1, their lowest for -1), the one lying strictly
// above all the others; p is left alone when there is none.
void FloorReferencePoint(CMfgFeature* F, const QVUnitVector& d, int sense, QVPosition& p) {
    const int G = FirstBottomFace(F);
    QVPosition mid;
    if (G == 0 || !OuterLoopMidpoint(G, mid)) return;
    if (NormalSense(G, d) == sense) {
        p = mid;
        return;
    }
    QVPosition chosen;
    if (HighestCandidate(OuterLoopExtremes(G, d, sense == 1 ? 1 : 0), mid, d, chosen)) p = chosen;
}

}  // namespace

// Leaves p as the caller set it when no point is found. IsIslandInsideBlindFeature relies on this:
// it starts from the origin and reads a result near the origin as not found.
void CMfgFeatureGrouper::GetTopReferencePoint(CMfgFeature* F, QVPosition& p) {
    FloorReferencePoint(F, UnitDirection(F), 1, p);
}

// A hole is measured from its axis position, a pocket or slot from its first bottom face. For
// other kinds both p and d keep the caller's values.
void CMfgFeatureGrouper::GetBaseReferencePoint(CMfgFeature* F, QVPosition& p, QVUnitVector& d) {
    const int t = TypeOf(F);
    if (t == 1) {
        CMfgHoleFeature* hole = dynamic_cast<CMfgHoleFeature*>(F);
        d = UnitDirection(F);
        if (hole) hole->GetAxisPosition(p);
        return;
    }
    if (!IsPocketOrSlot(t)) return;
    d = UnitDirection(F);
    FloorReferencePoint(F, d, -1, p);
}

// Before the feature takes in the island, this removes its other islands that share a CEF face
// with it, so that one floor is not held twice. Both halves of each link go: the entry in the
// island list and the parent entry.
void CMfgFeatureGrouper::ReleaseSharedFloorIslands(CMfgFeature* island, CMfgFeature* feature) {
    CMfgMillingFeature* holder = Milling(feature);
    CMfgMillingFeature* own = Milling(island);
    if (!holder || !own) return;
    AQVList<int> floors;
    own->GetCEFs(floors);
    CMfgPtrList all;
    holder->GetIslands(all);
    for (CMfgFeature* J : FeatureView(all).NonNullItems()) {
        CMfgMillingFeature* other = Milling(J);
        if (J == island || !other) continue;
        AQVList<int> otherFloors;
        other->GetCEFs(otherFloors);
        if (!AnyShared(otherFloors, floors)) continue;
        holder->RemoveIsland(J);
        J->RemoveParentFeature(feature);
    }
}

void CMfgFeatureGrouper::AdoptAncestorsForIsland(CMfgFeature* I, CMfgFeature* F) {
    int code = 0;
    I->GetParentRelation(F, code);
    // Ancestors are considered only for an island at least as deep as F and linked to it with code
    // 2.
    if (!(MaxDepth(I) >= MaxDepth(F)) || code != 2) return;
    CMfgPtrList ancestors;
    if (!CollectEndAncestors(F, ancestors)) return;
    QVPosition top(0, 0, 0);
    GetTopReferencePoint(I, top);
    QVFaceUtil faces;
    for (CMfgFeature* A : FeatureView(ancestors).NonNullItems()) {
        if (HasParent(I, A)) continue;
        // Ancestors come nearest first, and one that fails the test on its box or its base ends
        // the search: those further away are not tried.
        if (!(faces.FaceListBox(FaceTags(A)) >> top)) return;
        QVPosition base(0, 0, 0);
        QVUnitVector d = QVNullUnitVector;
        GetBaseReferencePoint(A, base, d);
        // The island's top must lie strictly below the ancestor's base along its direction.
        const QVPosition q = base + d * ((top - base) % d);
        if (!SameSense(base - q, d)) return;
        ReleaseSharedFloorIslands(I, A);
        const int t = A->GetType();
        if (t == 1) {
            // A hole has no island list, so its chain becomes an ordinary parent; a pocket or slot
            // takes the island into its list.
            if (CMfgFeature* chain = OwningChain(A)) MakeParent(chain, I, 2);
        } else if (IsPocketOrSlot(t)) {
            if (Milling(A) && Milling(A)->AddIsland(I)) I->AddParentFeature(A, 2);
        } else {
            return;
        }
    }
}

void CMfgFeatureGrouper::NestIslandParents(CMfgPtrList& features) {
    for (CMfgFeature* F : FeatureView(features).NonNullItems()) {
        CMfgMillingFeature* m = Milling(F);
        if (!m || !IsPocketOrSlot(F->GetType()) || !m->HasIslands()) continue;
        CMfgPtrList parents, islands;
        // Without a parent of its own the pocket has no ancestors to pass on, so its islands are
        // left as they are.
        if (F->GetParentFeatures(parents) == 0) continue;
        m->GetIslandList(islands);
        for (CMfgFeature* I : FeatureView(islands).NonNullItems()) AdoptAncestorsForIsland(I, F);
    }
}

double CMfgFeatureGrouper::GetFloorOffset(CMfgFeature* F, CMfgFeature* J) {
    CMfgMillingFeature* f = Milling(F);
    CMfgMillingFeature* j = Milling(J);
    if (!F || !J) return 0.0;
    const double dF = MaxDepth(F), dJ = MaxDepth(J);
    AQVList<int> fFloors, jFloors;
    if (f) f->GetCEFs(fFloors);
    if (j) j->GetCEFs(jFloors);
    // When F is deeper than J, or a floor is missing, J's own depth stands in for the distance. In
    // the first case SelectOpposedDeeperIslands then rejects J, because dJ is less than the depth
    // it compares with.
    if (dF > dJ + 1e-8 || fFloors.GetCount() == 0 || jFloors.GetCount() == 0) return dJ;
    QVFaceUtil faces;
    const QVPosition pF = faces.GetFaceInnerPointCached(fFloors[0]);
    const QVUnitVector nF = faces.GetFacePlaneNormalCached(fFloors[0]);
    const QVPosition pJ = faces.GetFaceInnerPointCached(jFloors[0]);
    // Distance from J's floor point to the plane of F's floor, whatever the normal's sense. With
    // F's floor at height 0, normal (0,0,1) and J's point at height -7, the result is 7.
    return std::fabs((pJ - pF) % nF);
}

void CMfgFeatureGrouper::SelectOpposedDeeperIslands(CMfgFeature* K, const CMfgPtrList& islands, CMfgPtrList& out) {
    double dK[3];
    if (!Direction(K, dK)) return;
    for (CMfgFeature* J : FeatureView(islands).NonNullItems()) {
        double dJ[3];
        // Only islands facing exactly against K count. They are taken when their floor offset
        // exceeds K's depth by more than 1e-8: an offset of 7 passes for a depth of 4, an offset
        // of 4 does not.
        if (!Direction(J, dJ) || Parallel(dJ, dK) != -1) continue;
        if (GetFloorOffset(K, J) - 1e-8 > MaxDepth(K) && !out.Find(J)) out.AddTail(J);
    }
}

namespace {

constexpr int kMaxIslandDepth = 64;

}  // namespace

void CMfgFeatureGrouper::CollectOpposedIslands(CMfgFeature* F, const CMfgPtrList& islands, CMfgPtrList& out) {
    // The starting feature counts as visited, so a chain of links that leads back to it does not
    // examine its own islands again.
    std::unordered_set<CMfgFeature*> visited{F};
    CollectOpposedIslandsBelow(islands, out, visited, 0);
}

void CMfgFeatureGrouper::CollectOpposedIslandsBelow(const CMfgPtrList& islands, CMfgPtrList& out,
                                                    std::unordered_set<CMfgFeature*>& visited, int depth) {
    // Each pocket is entered once and the descent is bounded, so cyclic links cannot keep it going.
    if (depth >= kMaxIslandDepth) return;
    // Each step goes from an island to its children, keeps the pockets and slots with islands
    // among them, and examines the islands of those.
    for (CMfgFeature* I : FeatureView(islands).NonNullItems()) {
        CMfgPtrList children;
        I->GetChildFeatures(children);
        for (CMfgFeature* K : FeatureView(children).NonNullItems()) {
            CMfgMillingFeature* k = Milling(K);
            if (!k || !IsPocketOrSlot(K->GetType()) || !k->HasIslands() || !visited.insert(K).second) continue;
            CMfgPtrList own;
            k->GetIslandList(own);
            SelectOpposedDeeperIslands(K, own, out);
            if (!out.IsEmpty()) CollectOpposedIslandsBelow(own, out, visited, depth + 1);
        }
    }
}

void CMfgFeatureGrouper::LinkOpposedIslands(CMfgPtrList& features) {
    for (CMfgFeature* F : FeatureView(features).NonNullItems()) {
        CMfgMillingFeature* m = Milling(F);
        if (!m || !IsPocketOrSlot(F->GetType()) || !m->HasIslands()) continue;
        double dF[3];
        if (!Direction(F, dF)) continue;
        CMfgPtrList own, opposed;
        m->GetIslandList(own);
        CollectOpposedIslands(F, own, opposed);
        for (CMfgFeature* J : FeatureView(opposed).NonNullItems()) {
            // The direction was compared with the pocket K that holds the island, not with F, so
            // it has to be checked again before F takes the island.
            double dJ[3];
            if (!Direction(J, dJ) || Parallel(dJ, dF) != -1) continue;
            if (m->AddIsland(J)) J->AddParentFeature(F, 2);
        }
    }
}

// Relations belong to the hole chain. The single holes were linked only to support the run, so
// their parents, children and members are dropped here.
void CMfgFeatureGrouper::DetachMemberHoles(CMfgPtrList& features) {
    for (CMfgFeature* F : FeatureView(features).NonNullItems()) {
        if (!IsHoleKind(F->GetType())) continue;
        for (CMfgFeature* H : HoleMembers(F)) DetachFeature(H);
    }
}

// ---------------------------------------------------------------------------------------------
// Relation transfer.
// ---------------------------------------------------------------------------------------------

void CMfgFeatureGrouper::DetachFeature(CMfgFeature* feature) { TransferRelations(feature, nullptr, 0, 1); }

// Moves the four kinds of links a feature can have: parents, children, islands and members. With a
// null target the links are just removed; with keepSource set they are copied and the source stays
// linked. Without withIslands, the islands remain with the source. Codes are read before the old
// link is removed, since they are stored in it.
void CMfgFeatureGrouper::TransferRelations(CMfgFeature* from, CMfgFeature* to, int keepSource, int withIslands) {
    if (!from || from == to) return;
    const int targetIsland = IsIslandKind(to);

    CMfgPtrList parents;
    from->GetParentFeatures(parents);
    for (CMfgFeature* P : FeatureView(parents).NonNullItems()) {
        CMfgMillingFeature* holder = IsMillingParent(P->GetType()) ? Milling(P) : nullptr;
        if (to) {
            int code = 0;
            from->GetParentRelation(P, code);
            // A target of the island kind goes into the holder's island list, any other target
            // into the child list. The parent entry with its code is the same in both cases.
            if (holder && targetIsland)
                holder->AddIsland(to);
            else
                P->AddChildFeature(to);
            to->AddParentFeature(P, code);
        }
        if (!keepSource) {
            // Both lists are cleared, so that no parent keeps naming the feature whichever way it
            // was held.
            if (holder) holder->RemoveIsland(from);
            P->RemoveChildFeature(from);
            from->RemoveParentFeature(P);
        }
    }

    CMfgPtrList children;
    from->GetChildFeatures(children);
    for (CMfgFeature* K : FeatureView(children).NonNullItems()) {
        if (to) {
            int code = 0;
            K->GetParentRelation(from, code);
            K->AddParentFeature(to, code);
            to->AddChildFeature(K);
        }
        if (!keepSource) {
            K->RemoveParentFeature(from);
            from->RemoveChildFeature(K);
        }
    }

    CMfgMillingFeature* source = Milling(from);
    if (withIslands == 1 && source && IsMillingParent(from->GetType())) {
        // Only a target that can hold islands receives them. With another target or none, the
        // islands are still taken off the source unless keepSource is set.
        CMfgMillingFeature* target = to && IsMillingParent(to->GetType()) ? Milling(to) : nullptr;
        CMfgPtrList islands;
        source->GetIslandList(islands);
        for (CMfgFeature* I : FeatureView(islands).NonNullItems()) {
            int code = 0;
            I->GetParentRelation(from, code);
            if (target) {
                target->AddIsland(I);
                I->AddParentFeature(to, code);
            }
            if (!keepSource) {
                source->RemoveIsland(I);
                I->RemoveParentFeature(from);
            }
        }
    }

    CMfgPtrList members;
    from->GetInteractingFeatures(members);
    for (CMfgFeature* M : FeatureView(members).NonNullItems()) {
        if (!keepSource) {
            M->RemoveInteractingFeature(from);
            from->RemoveInteractingFeature(M);
        }
        if (to) MakeMembers(M, to);
    }
}

// ---------------------------------------------------------------------------------------------
// Island adoption and merge.
// ---------------------------------------------------------------------------------------------

int CMfgFeatureGrouper::AdoptIsland(CMfgFeature* P, CMfgFeature* S) {
    // The island is entered first and taken out again if another island of P already covers all
    // its CSF walls; the caller then gets 0 and no parent link is made. Slot types 1 and 2 skip
    // that comparison.
    CMfgMillingFeature* holder = Milling(P);
    if (!holder || !S || !holder->AddIsland(S)) return 0;
    CMfgMillingFeature* island = Milling(S);
    const int slotType = island ? island->GetSlotType() : 0;
    if (slotType != 1 && slotType != 2) {
        AQVList<int> walls;
        if (island) island->GetCSFs(walls);
        CMfgPtrList all;
        holder->GetIslands(all);
        for (CMfgFeature* J : FeatureView(all).NonNullItems()) {
            CMfgMillingFeature* other = Milling(J);
            if (J == S || !other) continue;
            AQVList<int> otherWalls;
            other->GetCSFs(otherWalls);
            if (otherWalls.ContainsAll(walls)) {
                holder->RemoveIsland(S);
                return 0;
            }
        }
    }
    S->AddParentFeature(P, 0);

    CMfgFeature* next = nullptr;
    S->GetNextFeature(next);
    std::unordered_set<CMfgFeature*> seen{S};
    // The features behind S are removed with it becoming an island. Each is detached first, so
    // that no remaining feature keeps a link to one that is deleted. The set of seen features ends
    // the walk if the chain loops.
    for (CMfgFeature* f = next; f && seen.insert(f).second && static_cast<int>(seen.size()) < kMaxChainLength;) {
        DetachFeature(f);
        CMfgFeature* after = nullptr;
        f->GetNextFeature(after);
        f = after;
    }
    if (next) {
        // The pointer is cleared before the deletion, so S does not refer to a deleted feature.
        S->SetNextFeature(nullptr);
        delete next;
    }
    return 1;
}

void CMfgFeatureGrouper::MergeIslandFaces(CMfgFeature* P, CMfgFeature* S) {
    CMfgMillingFeature* p = Milling(P);
    CMfgMillingFeature* s = Milling(S);
    if (!p || !s || p == s) return;
    AQVList<int> pCsf, pVsf, sCsf, u;
    p->GetCSFs(pCsf);
    p->GetVSFs(pVsf);
    s->GetCSFs(sCsf);
    u.AddAll(pCsf);
    u.AddAll(pVsf);
    // The merge goes ahead only if P owns all the island's CSF walls, in its CSF or VSF list. With
    // P holding CSF 1, 2, 3 and VSF 4, an island with walls 3 and 4 leaves P with CSF 1, 2 and an
    // empty VSF list; an island with walls 3 and 8 changes nothing.
    if (!u.ContainsAll(sCsf)) return;

    const AQVList<int> walls = Minus(pCsf, sCsf);
    p->SetCSFs(walls);
    p->SetVSFs(Minus(pVsf, sCsf));
    AQVList<int> ssf;
    p->GetSSFs(ssf);
    // P's SSF faces are already in the list, and the island's are added to them, so this set grows
    // while the wall and floor sets shrink.
    s->GetSSFs(ssf);
    p->SetSSFs(ssf);
    AQVList<int> pSef, pFurther, sCef;
    p->GetSEFs(pSef);
    p->GetFaceIds6(pFurther);
    s->GetCEFs(sCef);
    p->SetSEFs(Minus(pSef, sCef));
    p->SetFaceIds6(Minus(pFurther, sCef));

    // Fillets of P on blend faces it shares with the island go.
    auto strip = [&](AQVList<int>& (CMfgMillingFeature::*getFaces)(AQVList<int>&),
                     void (CMfgMillingFeature::*setFaces)(const AQVList<int>&),
                     int (CMfgMillingFeature::*getFillets)(CMfgPtrList&),
                     void (CMfgMillingFeature::*setFillets)(const CMfgPtrList&)) {
        AQVList<int> source, faces;
        (s->*getFaces)(source);
        (p->*getFaces)(faces);
        // The helper is called once each for top, bottom and side blends. Faces and fillets are
        // written back together, because RemoveFilletsOnFaces has deleted fillets that P's stored
        // list would otherwise still name.
        CMfgPtrList fillets;
        (p->*getFillets)(fillets);
        RemoveFilletsOnFaces(source, faces, fillets);
        (p->*setFaces)(faces);
        (p->*setFillets)(fillets);
    };
    strip(&CMfgMillingFeature::GetTFFs, &CMfgMillingFeature::SetTFFs, &CMfgMillingFeature::GetTopFilletFeatures,
          &CMfgMillingFeature::SetTopFilletFeatures);
    strip(&CMfgMillingFeature::GetBFFs, &CMfgMillingFeature::SetBFFs, &CMfgMillingFeature::GetBottomFilletFeatures,
          &CMfgMillingFeature::SetBottomFilletFeatures);
    strip(&CMfgMillingFeature::GetSFFs, &CMfgMillingFeature::SetSFFs, &CMfgMillingFeature::GetSideFilletFeatures,
          &CMfgMillingFeature::SetSideFilletFeatures);

    // Side fillets of the island between two of its walls carry over to P as copies.
    AQVList<int> sVsff, pVsff;
    s->GetVSFFs(sVsff);
    p->GetVSFFs(pVsff);
    CMfgPtrList sideFillets, pSide;
    s->GetSideFilletFeatures(sideFillets);
    // Read after the side blends were stripped, so that the list does not contain fillets deleted
    // there.
    p->GetSideFilletFeatures(pSide);
    AQVList<int> pSff;
    p->GetSFFs(pSff);
    int changed = 0;
    for (int i = 0; i < sVsff.GetCount(); ++i) {
        const int f = sVsff[i];
        if (pVsff.Find(f)) continue;
        for (CMfgFeature* item : FeatureView(sideFillets).NonNullItems()) {
            CMfgFilletFeature* fillet = dynamic_cast<CMfgFilletFeature*>(item);
            if (!fillet) continue;
            AQVList<int> blendFaces;
            fillet->GetBlendFaces(blendFaces);
            if (!blendFaces.Find(f)) continue;
            // A copy is needed because P deletes its own fillets when faces are stripped, and a
            // shared pointer would let that delete the island's fillet. One copy is made per face,
            // and faces already among P's VSFF faces are skipped.
            if (CMfgFilletFeature* copy = fillet->Clone()) {
                pSide.AddTail(copy);
                pSff.AddUnique(f);
                changed = 1;
            }
            break;
        }
    }
    if (changed) {
        p->SetSideFilletFeatures(pSide);
        p->SetSFFs(pSff);
    }
    MergeProfileWithIsland(P, S);
    // An island that took every wall of P leaves P open.
    if (walls.GetCount() == 0) p->SetOpenSlot(1);
}

// ---------------------------------------------------------------------------------------------
// Post-processing passes.
// ---------------------------------------------------------------------------------------------


// ---------------------------------------------------------------------------------------------
// Island parent check.
// ---------------------------------------------------------------------------------------------

namespace {

// Unit vectors parallel in either sense.
int EitherSense(const QVVector& a, const QVVector& b) {
    // Expects vectors of length 1, since the product is compared with 1 and -1. The parameters are
    // plain vectors, so the product is not clamped, and a value outside the band around 1 or -1 is
    // refused.
    const double d = a % b;
    return (d > -1.0 - QV_RESABS && d < QV_RESABS - 1.0) || (d > 1.0 - QV_RESABS && d < 1.0 + QV_RESABS) ? 1 : 0;
}

int FirstFaceOfBody(int body) {
    if (body == 0) return 0;
    const MILResult<MDLFace> face = MILBody(body).GetFirstFace();
    return face.GetStatus() == MIL_OK ? face.GetValue().GetTag() : 0;
}

int IsPlanar(QVFaceUtil& util, int face) { return face != 0 && util.GetFaceKindCached(face) == 0 ? 1 : 0; }

}  // namespace

int CMfgFeatureGrouper::IsAboveFacePlane(int P, int Q) {
    if (P == 0 || Q == 0) return 0;
    QVFaceUtil util;
    const QVPosition q = util.GetFaceInnerPointCached(Q);
    const QVUnitVector n = util.GetFacePlaneNormalCached(Q);
    const QVPosition p = util.GetFaceInnerPointCached(P);
    // p lies above the plane when it is on the side the normal points to, by 1e-8 at least.
    return (p - q) % n >= 1e-8 ? 1 : 0;
}

// Runs from cheap tests to costly ones: draft type, planar and parallel floors, island above the
// floor, direction, then the swept body and the point on the profile. Anything that cannot be
// determined gives 0, so an island is adopted only when all tests succeed.
int CMfgFeatureGrouper::IsIslandInsideBlindFeature(CMfgFeature* X, CMfgFeature* I) {
    CMfgMillingFeature* x = Milling(X);
    CMfgMillingFeature* island = Milling(I);
    if (!x || !island || island->GetDraftType() == 0) return 0;
    QVFaceUtil util;
    const int B = FirstFaceOfBody(x->GetBottomProfileSheet());
    AQVList<int> floors;
    x->GetCEFs(floors);
    if (!IsPlanar(util, B) || floors.GetCount() == 0 || !IsPlanar(util, floors[0])) return 0;
    const int Fx = floors[0];
    const QVUnitVector nB = util.GetFacePlaneNormalCached(B);
    if (!EitherSense(nB, util.GetFacePlaneNormalCached(Fx))) return 0;
    AQVList<int> islandFloors;
    island->GetCEFs(islandFloors);
    if (islandFloors.GetCount() == 0 || !IsAboveFacePlane(islandFloors[0], Fx)) return 0;
    if (!EitherSense(UnitDirection(I), nB)) return 0;
    const int T = FirstFaceOfBody(x->GetTopProfileSheet());
    if (!IsPlanar(util, T)) return 0;

    // The feature's volume: its bottom profile swept up to the top profile (ten times as far for a
    // slot, which is open along its length).
    const QVPosition b = util.GetFaceInnerPointCached(B);
    const QVPosition topPoint = util.GetFaceInnerPointCached(T);
    // Using the normal twice makes the result independent of its sense. With the bottom at height
    // 0 and the top at 12, normal (0,0,1) gives (0,0,12), and (0,0,-1) gives -12 times (0,0,-1),
    // again (0,0,12). A slot gets (0,0,120).
    QVVector v = nB * ((topPoint - b) % nB);
    if (X->GetType() == 6) v = v * 10.0;
    QVBody swept;
    if (!QVBody(x->GetBottomProfileSheet()).SweepWithTaper(v, 0.0, swept) || swept.GetTag() == 0) return 0;
    const MILResult<QVBox> sweptBox = swept.MILBody::GetBox();
    // The body was needed for its box only. It is deleted before the results are judged, so the
    // returns below do not leave it behind.
    swept.DeleteBody();
    if (sweptBox.GetStatus() != MIL_OK || !(sweptBox.GetValue() && util.FaceListBox(FaceTags(I)))) return 0;

    QVPosition t(0, 0, 0);
    GetTopReferencePoint(I, t);
    if (std::fabs(t.x()) <= QV_RESABS && std::fabs(t.y()) <= QV_RESABS && std::fabs(t.z()) <= QV_RESABS)
        island->GetTopProfilePosition(t);
    // The top point is dropped onto the bottom profile's plane and must land on its face. For t =
    // (2,1,5) over a plane at height 0, height is 5 and the point tested is (2,1,0). A top lying
    // in the plane itself, within 1e-8, does not count as inside.
    const double height = (t - b) % nB;
    const QVPosition onPlane = t - nB * height;
    if (IsPointOnFace(QVFace(B), onPlane, 0) != 1) return 0;
    return std::fabs(height) < 1e-8 ? 0 : 1;
}

// Looks along the chain that starts at A and is satisfied by the first member with end type 1 that
// contains the island. The set of seen features ends the walk when the chain loops back.
int CMfgFeatureGrouper::HasBlindChainMemberContaining(CMfgFeature* A, CMfgFeature* I) {
    if (!IsPocketOrSlot(TypeOf(A))) return 0;
    std::unordered_set<CMfgFeature*> seen;
    for (CMfgFeature* X = A; X && seen.insert(X).second && static_cast<int>(seen.size()) < kMaxChainLength;) {
        CMfgMillingFeature* x = Milling(X);
        if (x && x->GetEndType() == 1 && IsIslandInsideBlindFeature(X, I)) return 1;
        CMfgFeature* next = nullptr;
        X->GetNextFeature(next);
        X = next;
    }
    return 0;
}

void CMfgFeatureGrouper::AdoptIslandAncestors(CMfgFeature* I, CMfgFeature* F) {
    CMfgPtrList ancestors;
    if (!I || !CollectEndAncestors(F, ancestors)) return;
    for (CMfgFeature* A : FeatureView(ancestors).NonNullItems()) {
        // An ancestor that does not fit is skipped and the search goes on, unlike in
        // AdoptAncestorsForIsland. Holes always fall out here, because the containment test
        // accepts pockets and slots alone.
        if (HasParent(I, A) || !HasBlindChainMemberContaining(A, I)) continue;
        ReleaseSharedFloorIslands(I, A);
        if (IsPocketOrSlot(A->GetType()) && Milling(A) && Milling(A)->AddIsland(I)) I->AddParentFeature(A, 2);
    }
}

void CMfgFeatureGrouper::AdoptFreeBosses(CMfgPtrList& features) {
    std::vector<CMfgFeature*> bosses;
    for (CMfgFeature* f : FeatureView(features).NonNullItems())
        if (f->GetType() == 8) bosses.insert(bosses.begin(), f);
    std::vector<CMfgFeature*> adopted;
    for (CMfgFeature* F : FeatureView(features).NonNullItems()) {
        if (!IsPocketOrSlot(F->GetType())) continue;
        for (CMfgFeature* K : bosses) {
            CMfgPtrList before, after;
            K->GetParentFeatures(before);
            AdoptIslandAncestors(K, F);
            K->GetParentFeatures(after);
            // AdoptIslandAncestors returns nothing, so a longer parent list is the sign that the
            // boss was adopted. A boss can be noted several times; removing it again later finds
            // nothing and does no harm.
            if (after.GetCount() > before.GetCount()) adopted.insert(adopted.begin(), K);
        }
    }
    // Removal waits until both loops are done, so that the feature list does not change while it
    // is being walked.
    for (CMfgFeature* K : adopted) RemoveFirst(features, K);
}

void CMfgFeatureGrouper::CheckIslandParentsPass(CMfgPtrList& features) {
    for (CMfgFeature* F : FeatureView(features).NonNullItems()) {
        CMfgMillingFeature* m = Milling(F);
        if (!m || !IsPocketOrSlot(F->GetType())) continue;
        CMfgPtrList islands, parents;
        if (m->GetIslands(islands) == 0 || F->GetParentFeatures(parents) == 0) continue;
        for (CMfgFeature* I : FeatureView(islands).NonNullItems()) AdoptIslandAncestors(I, F);
    }
    // Runs after the existing islands were handled, and shortens the list by the bosses it adopts
    // before the depths are computed.
    AdoptFreeBosses(features);
    // Islands may have moved: the depths of open slots with islands are measured again.
    CMfgMillingFeatureParameterizer().ComputeOpenSlotDepths(features);
}

namespace {

int IsParentOf(CMfgFeature* parent, CMfgFeature* feature) {
    CMfgPtrList parents;
    feature->GetParentFeatures(parents);
    return parents.Find(parent) ? 1 : 0;
}

std::string Named(const char* what, int index) { return std::string(what) + " of feature " + std::to_string(index); }

}  // namespace

// Returns the first broken rule as text, or an empty string when all hold. The index counts null
// entries too, so it is the position in the list.
std::string CheckGroupingLinks(CMfgPtrList& features) {
    int index = 0;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos; ++index) {
        auto* F = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!F) continue;
        CMfgPtrList parents, children;
        CMfgIntList relations;
        F->GetParentFeatures(parents);
        F->CopyParentRelations(relations);
        // Parents and codes are matched by position in ResolveMutualParents and
        // CollectEndAncestors, so lists of different length would assign codes to the wrong
        // parents.
        if (parents.GetCount() != relations.GetCount())
            return Named("the parents", index) + ": " + std::to_string(parents.GetCount()) + " for " +
                   std::to_string(relations.GetCount()) + " relation codes";
        if (parents.Find(F)) return Named("the parents", index) + " hold the feature itself";
        F->GetChildFeatures(children);
        for (CMfgFeature* C : FeatureView(children).NonNullItems()) {
            if (C == F) return Named("the children", index) + " hold the feature itself";
            // Checks one direction only: each child must name F as parent. A parent without a
            // child entry is normal for islands, which are held in the island list.
            if (!IsParentOf(F, C)) return Named("a child", index) + " does not name it as parent";
        }
        CMfgMillingFeature* holder = Milling(F);
        if (!holder) continue;
        CMfgPtrList islands;
        holder->GetIslandList(islands);
        // Islands may come from the mappers without a parent link: only their nesting is checked.
        // Islands of islands, each looked at once: the feature must not come back.
        std::unordered_set<CMfgFeature*> seen;
        // The vector serves as a stack of islands still to open. An island reached by two paths is
        // opened once, so the search ends even when islands hold each other.
        std::vector<CMfgFeature*> open = FeatureView(islands).NonNullItems();
        while (!open.empty()) {
            CMfgFeature* I = open.back();
            open.pop_back();
            if (I == F) return Named("the islands", index) + " hold the feature at a deeper level";
            if (!seen.insert(I).second) continue;
            if (CMfgMillingFeature* nested = Milling(I)) {
                CMfgPtrList more;
                nested->GetIslandList(more);
                for (CMfgFeature* J : FeatureView(more).NonNullItems()) open.push_back(J);
            }
        }
    }
    return "";
}
