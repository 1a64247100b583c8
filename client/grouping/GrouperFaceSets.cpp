// Milling face set completion: pockets and slots take in the unclaimed faces next to their own
// faces that lie on the same surfaces, then the profiles of pockets, slots and bosses are computed
// again.
#include <memory>
#include <unordered_set>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "grouping/CMfgGroupingMapper.h"
#include "grouping/GrouperSupport.h"
#include "modelutil/FaceComparisons.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "profiles/QVFaceUtil.h"

namespace gs = groupingsupport;

namespace {

// A chain that loops back is already ended by the seen set; this bound also ends one that is
// merely very long.
constexpr int kMaxGrowChain = 100000;

// Only neighbours across the outer loop are returned. Faces met solely through inner loops, such
// as the rims of holes, are not offered for growth, and zero tags and repeats are dropped.
AQVList<int> OuterAdjacentFaces(int face) {
    AQVList<int> out;
    QVTagList all, outer;
    GetAdjacentFacesByLoop(QVFace(face), all, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i)
        if (outer[i] != 0) out.AddUnique(outer[i]);
    return out;
}

AQVList<int> FaceIdsOf(CMfgFeature* f) {
    AQVList<int> faces;
    if (f) f->GetFaces(faces);
    return faces;
}

// GrowFeatureFaces keeps the faces of these two sets out of its candidates, so growth does not
// take them into another set.
AQVList<int> FurtherSets(CMfgMillingFeature* m) {
    AQVList<int> faces;
    m->GetFaceIds5(faces);
    m->GetFaceIds6(faces);
    return faces;
}

// The coedges of the outer loops of the face.
std::vector<QVCoEdge> OuterCoEdges(int face) {
    std::vector<QVCoEdge> coedges;
    QVTagList outer;
    QVFaceUtil().GetFaceOuterInnerEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) coedges.emplace_back(outer[i]);
    return coedges;
}

}  // namespace

// Returns 0 for a zero face and leaves the output arguments as the caller set them, so callers
// need to initialise them.
int GetFaceTorusParams(int face, QVPosition& centre, double& majorRadius, double& minorRadius, QVUnitVector& axis) {
    if (face == 0) return 0;
    return MILFace(face).GetTorusParams(centre, majorRadius, minorRadius, axis).GetValue();
}

// The three passes depend on their order. All claims are gathered before any feature grows, or an
// early feature could take a face that a later one holds; profiles are recomputed last, so that
// they are built from the finished sets.
void CMfgFeatureGrouper::CompleteMillingFaceSets(CMfgPtrList& features) {
    // Faces held by some feature; an island's floors count only when a later feature holds them.
    AQVList<int> claimed;
    for (CMfgFeature* F : gs::Items(features)) {
        // Features of type 47 claim nothing, so a face held only by one of them stays open to a
        // neighbouring pocket or slot.
        if (F->GetType() == 47) continue;
        if (gs::IsPocketOrSlotKind(F->GetType())) {
            CMfgPtrList islands;
            if (CMfgMillingFeature* m = gs::AsMilling(F)) m->GetIslands(islands);
            for (CMfgFeature* I : gs::Items(islands)) {
                claimed.AddAllUnique(FaceIdsOf(I));
                // The removal also drops a floor that an earlier feature claimed. It comes back if
                // F itself, added just below, or a later feature lists it.
                claimed.RemoveList(gs::Cef(gs::AsMilling(I)));
            }
        }
        claimed.AddAllUnique(FaceIdsOf(F));
    }
    for (CMfgFeature* F : gs::Items(features)) {
        if (!gs::IsPocketOrSlotKind(F->GetType())) continue;
        const int grew = GrowFeatureFaces(F, claimed);
        // For type 6 the chain behind the feature is grown even when its head took nothing; for
        // the other kinds the followers get a turn only after the head grew.
        if (!grew && F->GetType() != 6) continue;
        std::unordered_set<CMfgFeature*> seen{F};
        CMfgFeature* next = nullptr;
        F->GetNextFeature(next);
        for (; next && seen.insert(next).second && static_cast<int>(seen.size()) < kMaxGrowChain;) {
            GrowFeatureFaces(next, claimed);
            CMfgFeature* after = nullptr;
            next->GetNextFeature(after);
            next = after;
        }
    }

    CMfgMillingFeatureParameterizer parameterizer;
    parameterizer.SetOptions(m_pOptions);
    for (CMfgFeature* F : gs::Items(features)) {
        const int t = F->GetType();
        if (t != 4 && t != 6 && t != 8) continue;
        // Both recomputes run for every listed feature of these types, whether or not it took in a
        // face.
        parameterizer.Recompute(F, 1);
        parameterizer.Recompute(F, 0);
    }
}

// A flood fill outward from the feature's own faces. The neighbours of the seeds are tried first,
// and each accepted face adds its own neighbours to the same list. If floor A accepts B, and C
// touches only B, C is still reached in the same call.
int CMfgFeatureGrouper::GrowFeatureFaces(CMfgFeature* F, AQVList<int>& claimed) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    if (!m) return 0;
    const AQVList<int> further = FurtherSets(m);
    AQVList<int> seeds;
    m->GetBFFs(seeds);
    m->GetCSFs(seeds);
    m->GetCEFs(seeds);
    AQVList<int> candidates;
    for (int i = 0; i < seeds.GetCount(); ++i) candidates.AddAllUnique(OuterAdjacentFaces(seeds[i]));
    candidates = gs::Without(gs::Without(candidates, claimed), further);

    int grew = 0;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const int R = candidates[i];
        // Faces appended during the loop have not passed the filter above, so claims and further
        // sets are checked again here.
        if (claimed.Find(R) || further.Find(R) || !AbsorbFace(F, R)) continue;
        // A face taken in is claimed from now on: no later feature of the pass takes it too.
        claimed.AddUnique(R);
        // The loop reads the count afresh on each turn, so neighbours appended here are visited
        // too. A rejected face is not expanded, which stops growth at the first face that fits no
        // set.
        candidates.AddAllUnique(OuterAdjacentFaces(R));
        grew = 1;
    }
    return grew;
}

void CMfgFeatureGrouper::GetAbsorbingFaces(AQVList<int>& faces, CMfgFeature* F) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    if (!m) return;
    AQVList<int> l;
    m->GetBFFs(l);
    faces.AddAll(l);
    faces.AddAll(gs::Csf(m));
    faces.AddAll(gs::Cef(m));
    // These faces and the ones from Vsf can accept a candidate lying on their surface, but they
    // are not seeds in GrowFeatureFaces, so they bring in no candidates of their own at the start.
    AQVList<int> sff;
    m->GetSFFs(sff);
    faces.AddAll(sff);
    faces.AddAll(gs::Vsf(m));
}

// P takes the role of the first own face Q that lies on the same surface and whose set accepts it.
// For a P coplanar with a Q held only in the CEFs, the fillet and CSF attempts return 0 and the
// CEF attempt decides.
int CMfgFeatureGrouper::AbsorbFace(CMfgFeature* F, int P) {
    AQVList<int> own;
    GetAbsorbingFaces(own, F);
    const int planar = gs::IsPlaneFace(P);
    QVUnitVector nP;
    if (planar) gs::PlaneNormalOf(P, nP);
    for (int i = 0; i < own.GetCount(); ++i) {
        const int Q = own[i];
        if (Q == P || !AreFacesOnSameSurfaceEx(QVFace(Q), QVFace(P))) continue;
        if (planar) {
            QVUnitVector nQ;
            // Coplanar is not enough: the normals must also agree in sense, so a face looking the
            // opposite way on the same plane is refused.
            if (!gs::PlaneNormalOf(Q, nQ) || !(QVVector(nQ) == QVVector(nP))) continue;
        } else if (!IsTorusCentreShared(P, Q)) {
            continue;
        }
        int already = 0;
        int decided = AbsorbIntoBFFs(F, P, Q, already);
        if (!decided) decided = AbsorbIntoSFFs(F, P, Q, already);
        if (!decided) decided = AbsorbIntoCSFs(F, P, Q, already);
        if (!decided) decided = AbsorbIntoCEFs(F, P, Q, already);
        if (!decided) decided = AbsorbIntoVSFs(F, P, Q);
        // When P was already in Q's set, nothing was added, and the search goes on with the next
        // own face.
        if (decided && !already) return 1;
    }
    return 0;
}

// Applies only when Q is of surface kind 3; other surfaces pass. Only the centres are compared,
// and the second call overwrites the radii and axis read by the first.
int CMfgFeatureGrouper::IsTorusCentreShared(int P, int Q) {
    if (GetFaceSurfaceKind(QVFace(Q)) != 3) return 1;
    QVPosition cQ(0, 0, 0), cP(0, 0, 0);
    double a = 0, b = 0;
    QVUnitVector axis;
    GetFaceTorusParams(Q, cQ, a, b, axis);
    if (GetFaceTorusParams(P, cP, a, b, axis) == 0 && GetFaceSurfaceKind(QVFace(P)) != 3) return 0;
    return cQ == cP ? 1 : 0;
}

// A blend face taken into a fillet set gets its own fillet features.
static void AddFilletFeaturesFor(CMfgGroupingMapper* mapper, CMfgMillingFeature* m, int P, int bottom) {
    // Without a mapper the face still stays in the fillet set; it just gets no fillet feature.
    if (!mapper) return;
    CMfgPtrList made;
    AQVList<int> faces;
    faces.Append(P);
    mapper->MakeFilletFeatures(faces, made);
    if (made.IsEmpty()) return;
    CMfgPtrList fillets;
    if (bottom)
        m->GetBottomFilletFeatures(fillets);
    else
        m->GetSideFilletFeatures(fillets);
    // The new features are appended to the existing ones before the list is written back, so
    // earlier fillets are kept.
    fillets.AddTailList(&made);
    if (bottom)
        m->SetBottomFilletFeatures(fillets);
    else
        m->SetSideFilletFeatures(fillets);
}

// The result steers AbsorbFace: 0 means Q is not in this set and the next set may try, 1 means the
// matter is settled. The already flag separates a P that was present from one just added.
int CMfgFeatureGrouper::AbsorbIntoFilletFaces(CMfgFeature* F, int P, int Q, int& already, int bottom) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    AQVList<int> set;
    if (bottom)
        m->GetBFFs(set);
    else
        m->GetSFFs(set);
    if (!set.Find(Q)) return 0;
    if (set.Find(P)) {
        already = 1;
        return 1;
    }
    set.Append(P);
    if (bottom)
        m->SetBFFs(set);
    else
        m->SetSFFs(set);
    std::unique_ptr<CMfgGroupingMapper> made;
    AddFilletFeaturesFor(AcquireMapper(made), m, P, bottom);
    return 1;
}

int CMfgFeatureGrouper::AbsorbIntoBFFs(CMfgFeature* F, int P, int Q, int& already) {
    return AbsorbIntoFilletFaces(F, P, Q, already, 1);
}

int CMfgFeatureGrouper::AbsorbIntoSFFs(CMfgFeature* F, int P, int Q, int& already) {
    return AbsorbIntoFilletFaces(F, P, Q, already, 0);
}

int CMfgFeatureGrouper::AbsorbIntoCSFs(CMfgFeature* F, int P, int Q, int& already) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    AQVList<int> set = gs::Csf(m);
    if (!set.Find(Q)) return 0;
    if (set.Find(P)) {
        already = 1;
        return 1;
    }
    set.Append(P);
    m->SetCSFs(set);
    return 1;
}

int CMfgFeatureGrouper::AbsorbIntoCEFs(CMfgFeature* F, int P, int Q, int& already) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    AQVList<int> set = gs::Cef(m);
    if (!set.Find(Q)) return 0;
    if (set.Find(P)) {
        already = 1;
        return 1;
    }
    // P is settled here without joining the CEFs. AbsorbFace reports success, so the caller claims
    // P and goes on to its neighbours.
    if (m->IsOpenSlot() == 0 && BordersConvexBottomFillet(F, P)) return 1;
    set.Append(P);
    m->SetCEFs(set);
    // With no SSFs and no islands, face set 5 is kept equal to the CEFs, so it has to follow each
    // addition.
    if (gs::Ssf(m).GetCount() == 0 && !m->HasIslands()) m->SetFaceIds5(set);
    return 1;
}

// Being on the same surface as a VSF is not enough; P must also share an edge with a current CEF,
// which may be one absorbed earlier in this pass. A P that is already present gives 0 here, and no
// flag is set.
int CMfgFeatureGrouper::AbsorbIntoVSFs(CMfgFeature* F, int P, int Q) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    AQVList<int> set = gs::Vsf(m);
    if (!set.Find(Q) || set.Find(P) || gs::Ssf(m).Find(P)) return 0;
    QVTagList shared;
    QVFaceUtil().CollectCommonEdgesWithFace(P, gs::Cef(m), shared);
    if (shared.num_entry() == 0) return 0;
    set.Append(P);
    m->SetVSFs(set);
    return 1;
}

int CMfgFeatureGrouper::BordersConvexBottomFillet(CMfgFeature* F, int P) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    if (!m) return 0;
    const std::vector<QVCoEdge> coedges = OuterCoEdges(P);
    for (const QVCoEdge& c : coedges) {
        const int code = c.GetConvexity();
        // A single outer coedge with code 1 or 3 rules the whole face out, before any fillet is
        // looked at.
        if (code == 1 || code == 3) return 0;
    }
    CMfgPtrList fillets;
    m->GetBottomFilletFeatures(fillets);
    for (const QVCoEdge& c : coedges) {
        const int across = c.GetAdjacentFace().GetTag();
        if (across == 0) continue;
        for (CMfgFeature* item : gs::Items(fillets)) {
            CMfgFilletFeature* fillet = dynamic_cast<CMfgFilletFeature*>(item);
            if (!fillet || !fillet->GetCflFeature()) continue;
            AQVList<int> faces;
            fillet->GetBlendFaces(faces);
            if (faces.Find(across) && fillet->GetKind() == 1 && fillet->GetAngleType() == 2) return 1;
        }
    }
    return 0;
}
