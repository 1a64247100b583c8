/*
 * Turns the chamfers and fillets found on a set of faces into features of a feature list. The
 * faces that listed features already hold are taken out first; the recognizer then finds blends on
 * the rest and joins them into chains, and a chain that maps becomes one chain feature with a
 * member per mapped blend. Members carry clones of the recognizer's blends, while the chain object
 * itself goes over to its feature. The recognizing methods do not start or stop the recognizer, so
 * their caller brackets them with BeginBlendRecognition and EndBlendRecognition. Fillets can also
 * be recognized on given faces without chains, giving single features.
 */
#include "process/CMfgBlendFeatureUtil.h"

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/MILBody.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"

#include <utility>
#include <vector>

namespace {

// Given to single blend features and chain features alike.
constexpr int kBlendCategory = 9;

// Empties the list while deleting, so the caller is left without pointers to freed features.
void FreeFeatures(CMfgPtrList& list) {
    while (!list.IsEmpty()) delete static_cast<CMfgFeature*>(list.RemoveHead());
}

}  // namespace

void CMfgBlendFeatureUtil::BeginBlendRecognition() { aqv_cfl_initialize(); }

void CMfgBlendFeatureUtil::EndBlendRecognition() { aqv_cfl_terminate(); }

// Edits `faces` in place and leaves the features as they are.
void CMfgBlendFeatureUtil::RemoveFeatureFaces(AQVList<int>& faces, CMfgPtrList& features) {
    // Some feature classes replace the list they are given, so each feature fills its own.
    auto removeFacesOf = [&faces](CMfgFeature* feature) {
        AQVList<int> used;
        feature->GetFaces(used);
        // Remove is repeated until it finds nothing more, so a face listed twice goes completely;
        // the count taken beforehand bounds the attempts.
        for (int i = 0; i < used.GetCount(); ++i)
            for (int left = faces.GetCount(); left > 0 && faces.Remove(used[i]); --left) {
            }
    };
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        CMfgFeature* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        removeFacesOf(feature);
        const int type = feature->GetType();
        auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
        // For these milling types the faces of the islands count as held too, even when an island
        // is not itself in the list.
        if (!milling || (type != 4 && type != 6 && type != 8)) continue;
        CMfgPtrList islands;
        milling->GetIslands(islands);
        for (CMfgPtrList::POSITION ip = islands.GetHeadPosition(); ip;)
            if (CMfgFeature* island = static_cast<CMfgFeature*>(islands.GetNext(ip))) removeFacesOf(island);
    }
}

// Works by complement: with body faces 1, 2, 3, 4 and features on 2 and 4, `free` shrinks to 1, 3
// and `held` gains 2, 4. Faces are appended in body order, and feature faces that are not on the
// body never get in.
void CMfgBlendFeatureUtil::FacesOfFeatures(int body, CMfgPtrList& features, AQVList<int>& held) {
    QVTagList bodyFaces;
    MILBody(body).GetAllFaces(bodyFaces);
    AQVList<int> free;
    for (int i = 0; i < bodyFaces.GetCount(); ++i) free.Append(bodyFaces[i]);
    RemoveFeatureFaces(free, features);
    for (int i = 0; i < bodyFaces.GetCount(); ++i)
        if (!free.Find(bodyFaces[i])) held.Append(bodyFaces[i]);
}

void CMfgBlendFeatureUtil::RecognizeBlendFeatures(int body, CMfgPtrList& features, int fillets, int chamfers,
                                                  double angle) {
    QVTagList bodyFaces;
    MILBody(body).GetAllFaces(bodyFaces);
    AQVList<int> faces;
    for (int i = 0; i < bodyFaces.GetCount(); ++i) faces.Append(bodyFaces[i]);
    RemoveFeatureFaces(faces, features);
    RecognizeAndMap(faces, features, fillets, chamfers, angle);
}

void CMfgBlendFeatureUtil::RecognizeBlendFeaturesOnFaces(const AQVList<int>& faces, CMfgPtrList& features,
                                                         int fillets, int chamfers, double angle) {
    // A copy, because RemoveFeatureFaces strikes faces from the list it is given.
    AQVList<int> remaining(faces);
    RemoveFeatureFaces(remaining, features);
    if (remaining.GetCount() > 0) RecognizeAndMap(remaining, features, fillets, chamfers, angle);
}

void CMfgBlendFeatureUtil::RecognizeAndMap(const AQVList<int>& faces, CMfgPtrList& features, int fillets,
                                           int chamfers, double angle) {
    if (faces.GetCount() == 0 || (!fillets && !chamfers)) return;
    CflRecognitionFlag option;
    init_cfl_option(&option);
    option = 0;  // the given faces only
    CflFilletParams filletParams;
    init_cfl_fillet_params(&filletParams);
    // The angle arrives in degrees and the recognizer gets radians: 90 becomes about 1.571.
    filletParams.maxAngle = angle * DEGREE_TO_RADIAN;
    CflChamferParams chamferParams;
    init_cfl_chamfer_params(&chamferParams);
    CflChainOptions chainOptions;
    init_cfl_chain_options(&chainOptions);

    // Statuses are not read: a failed recognition simply yields fewer blends.
    AQVList<CflFeature*> blends;
    if (fillets && chamfers) {
        aqv_cfl_recognize_chamfers_fillets(faces, blends, &filletParams, &chamferParams, &option);
    } else if (fillets) {
        aqv_cfl_recognize_fillets(faces, blends, &filletParams, &option);
    } else {
        aqv_cfl_recognize_chamfers(faces, blends, &chamferParams, &option);
    }
    AQVList<CflChain*> chains;
    aqv_cfl_build_chains(blends, chains, &chainOptions);
    // Takes the mapped chains out of `chains`, so that the deletion below reaches only the others.
    MapBlendChains(chains, features);
    // What no feature took is freed here, the chains before the blends they point to.
    chains.DeleteAll();
    // Blends that were mapped go as well, since the members carry clones of them.
    blends.DeleteAll();
}

// Unlike the chain path, this does not exclude faces that features hold, and the angle limit stays
// as init_cfl_fillet_params sets it.
void CMfgBlendFeatureUtil::RecognizeFilletsOnFaces(const AQVList<int>& faces, CMfgPtrList& out) {
    if (faces.GetCount() == 0) return;
    const AQVList<int> copy(faces);
    CflRecognitionFlag option = 0;
    CflFilletParams params;
    init_cfl_fillet_params(&params);
    AQVList<CflFeature*> blends;
    aqv_cfl_recognize_fillets(copy, blends, &params, &option);
    MapBlendFeatures(blends, out);
    blends.DeleteAll();
}

// Returns a new feature that the caller takes over, or null for a null blend, a failed clone, an
// unmapped type or a factory result of another class. The blend passed in stays with the caller.
CMfgFilletFeature* CMfgBlendFeatureUtil::MapBlendFeature(const CflFeature* blend) {
    CflFeature* copy = blend ? cfl_feature_clone(blend) : nullptr;
    if (!copy)
        return nullptr;
    // Blend type 1 gives factory code 9 and type 2 gives 39; any other type gives 0, which creates
    // nothing and ends in the cleanup below.
    const int code = copy->GetType() == 1 ? 9 : copy->GetType() == 2 ? 39 : 0;
    CMfgFeature* made = code ? CMfgFeatureFactory().CreateFeature(code, nullptr) : nullptr;
    auto* feature = dynamic_cast<CMfgFilletFeature*>(made);
    // The clone has not been handed to a feature yet, so it is freed here along with whatever the
    // factory made.
    if (!feature) {
        delete made;
        delete copy;
        return nullptr;
    }
    feature->SetCategory(kBlendCategory);
    feature->SetCflFeature(copy);
    // A blend without data still yields a feature, with its category and clone but no face lists
    // set.
    if (CflFeatureData* data = copy->GetData()) {
        feature->SetBlendFaces(data->GetBlendFaces());
        feature->SetSideOneFaces(data->GetSide1Faces());
        feature->SetSideTwoFaces(data->GetSide2Faces());
        feature->SetFourthFaces(data->GetFourthIdListFaces());
        feature->SetSupportFlag(data->HasSupportOtherThan1Or4());
    }
    return feature;
}

void CMfgBlendFeatureUtil::MapBlendFeatures(const AQVList<CflFeature*>& blends, CMfgPtrList& out) {
    for (int i = 0; i < blends.GetCount(); ++i)
        if (CMfgFilletFeature* feature = MapBlendFeature(blends[i]))
            out.AddTail(feature);
}

void CMfgBlendFeatureUtil::MapBlendChains(AQVList<CflChain*>& chains, CMfgPtrList& out) {
    // Mapped chains are collected and removed after the loop, because removing them during it
    // would shift the indexes and skip chains.
    AQVList<CflChain*> taken;
    for (int i = 0; i < chains.GetCount(); ++i) {
        CflChain* chain = chains[i];
        if (!chain) continue;
        // A vertex blend stands in every leaf chain that meets it: one member per distinct blend.
        AQVList<CflFeature*> blends;
        const AQVList<CflFeature*> all = chain->GetFeatures();
        for (int b = 0; b < all.GetCount(); ++b)
            if (all[b])
                blends.AddUnique(all[b]);
        CMfgPtrList members;
        std::vector<std::pair<CflFeature*, CflFeature*>> copies; // recognizer blend, member's copy
        for (int b = 0; b < blends.GetCount(); ++b) {
            CMfgFilletFeature* member = MapBlendFeature(blends[b]);
            if (!member)
                continue;
            members.AddTail(member);
            copies.emplace_back(blends[b], member->GetCflFeature());
        }
        // On failure the members are already freed, so `copies` must not be used; the chain stays
        // in `chains` for the caller to free.
        if (!MapBlendChain(chain, out, members))
            continue;
        taken.Append(chain);
        // The chain outlives the recognizer's blends, which RecognizeAndMap deletes afterwards, so
        // its leaf chains are switched to the copies that the members carry.
        const AQVList<CflLeafChain*> leafs = chain->GetLeafChains();
        for (int l = 0; l < leafs.GetCount(); ++l)
            for (const auto& [from, to] : copies)
                leafs[l]->ReplaceFeature(from, to);
    }
    for (int i = 0; i < taken.GetCount(); ++i) chains.Remove(taken[i]);
}

// Returns 1 when a feature has taken the chain and the members, 0 when the chain is null, its
// blend type is neither 1 nor 2, or no chain feature could be made. `members` comes back empty
// either way: handed over or freed.
int CMfgBlendFeatureUtil::MapBlendChain(CflChain* chain, CMfgPtrList& out, CMfgPtrList& members) {
    CMfgFeature* made = nullptr;
    const int kind = chain ? chain->GetBlendType() : 0;
    if (kind == 1 || kind == 2)
        made = CMfgFeatureFactory().CreateFeature(40, nullptr);
    auto* feature = dynamic_cast<CMfgCflChain*>(made);
    if (!feature) {
        delete made;
        FreeFeatures(members);
        return 0;
    }
    feature->SetCategory(kBlendCategory);
    feature->SetCflChain(chain);
    feature->AddMemberFeatures(members);
    // Only the list is cleared; the members now belong to the chain feature.
    members.RemoveAll();
    AQVList<int> faces = chain->GetBlendFaces();
    feature->AddFaceIds(faces);
    out.AddTail(feature);
    return 1;
}
