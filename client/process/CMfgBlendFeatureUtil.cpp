#include "process/CMfgBlendFeatureUtil.h"

#include "Chamfil/Recognise/CflBasicRecognition.h"
#include "MIL/para/MDL/MILBody.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"

namespace {

constexpr int kBlendCategory = 9;

void FreeFeatures(CMfgPtrList& list) {
    while (!list.IsEmpty()) delete static_cast<CMfgFeature*>(list.RemoveHead());
}

}  // namespace

void CMfgBlendFeatureUtil::BeginBlendRecognition() { aqv_cfl_initialize(); }

void CMfgBlendFeatureUtil::EndBlendRecognition() { aqv_cfl_terminate(); }

void CMfgBlendFeatureUtil::RemoveFeatureFaces(AQVList<int>& faces, CMfgPtrList& features) {
    // Some feature classes replace the list they are given, so each feature fills its own.
    auto removeFacesOf = [&faces](CMfgFeature* feature) {
        AQVList<int> used;
        feature->GetFaces(used);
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
        if (!milling || (type != 4 && type != 6 && type != 8)) continue;
        CMfgPtrList islands;
        milling->GetIslands(islands);
        for (CMfgPtrList::POSITION ip = islands.GetHeadPosition(); ip;)
            if (CMfgFeature* island = static_cast<CMfgFeature*>(islands.GetNext(ip))) removeFacesOf(island);
    }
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
    filletParams.maxAngle = angle * DEGREE_TO_RADIAN;
    CflChamferParams chamferParams;
    init_cfl_chamfer_params(&chamferParams);
    CflChainOptions chainOptions;
    init_cfl_chain_options(&chainOptions);

    // Statuses are not read: a failed recognition simply yields fewer blends.
    AQVList<CflFeature*> blends;
    if (fillets && chamfers) {
        aqv_cfl_basic_recognize_chamfers_fillets(faces, blends, &filletParams, &chamferParams, &option);
    } else if (fillets) {
        aqv_cfl_basic_recognize_fillets(faces, blends, &filletParams, &option);
    } else {
        aqv_cfl_basic_recognize_chamfers(faces, blends, &chamferParams, &option);
    }
    AQVList<CflBasicChain*> chains;
    aqv_cfl_build_chains(blends, chains, &chainOptions);
    MapBlendChains(chains, features);
    // Chains hold copies of their blends: what no feature took is freed here.
    chains.DeleteAll();
    blends.DeleteAll();
}

void CMfgBlendFeatureUtil::RecognizeFilletsOnFaces(const AQVList<int>& faces, CMfgPtrList& out) {
    if (faces.GetCount() == 0) return;
    const AQVList<int> copy(faces);
    CflRecognitionFlag option = 0;
    CflFilletParams params;
    init_cfl_fillet_params(&params);
    AQVList<CflFeature*> blends;
    aqv_cfl_basic_recognize_fillets(copy, blends, &params, &option);
    MapBlendFeatures(blends, out);
    blends.DeleteAll();
}

void CMfgBlendFeatureUtil::MapBlendFeatures(const AQVList<CflFeature*>& blends, CMfgPtrList& out) {
    CMfgFeatureFactory factory;
    for (int i = 0; i < blends.GetCount(); ++i) {
        const CflFeature* blend = blends[i];
        if (!blend) continue;
        CflFeature* copy = cfl_feature_clone(blend);
        if (!copy) continue;
        const int code = copy->GetType() == 1 ? 9 : copy->GetType() == 2 ? 39 : 0;
        CMfgFeature* made = code ? factory.CreateFeature(code, nullptr) : nullptr;
        auto* feature = dynamic_cast<CMfgFilletFeature*>(made);
        if (!feature) {
            delete made;
            delete copy;
            continue;
        }
        feature->SetCategory(kBlendCategory);
        feature->SetCflFeature(copy);
        if (CflFeatureData* data = copy->GetData()) {
            feature->SetBlendFaces(data->GetBlendFaces());
            feature->SetSideOneFaces(data->GetSide1Faces());
            feature->SetSideTwoFaces(data->GetSide2Faces());
            feature->SetFourthFaces(data->GetFourthIdListFaces());
            feature->SetSupportFlag(data->HasSupportOtherThan1Or4());
        }
        out.AddTail(feature);
    }
}

void CMfgBlendFeatureUtil::MapBlendChains(AQVList<CflBasicChain*>& chains, CMfgPtrList& out) {
    AQVList<CflBasicChain*> taken;
    for (int i = 0; i < chains.GetCount(); ++i) {
        CflBasicChain* chain = chains[i];
        if (!chain) continue;
        CMfgPtrList members;
        MapBlendFeatures(chain->blends, members);
        if (MapBlendChain(chain, out, members)) taken.Append(chain);
    }
    for (int i = 0; i < taken.GetCount(); ++i) chains.Remove(taken[i]);
}

int CMfgBlendFeatureUtil::MapBlendChain(CflBasicChain* chain, CMfgPtrList& out, CMfgPtrList& members) {
    CMfgFeature* made = nullptr;
    if (chain && (chain->kind == 1 || chain->kind == 2)) made = CMfgFeatureFactory().CreateFeature(40, nullptr);
    auto* feature = dynamic_cast<CMfgCflChain*>(made);
    if (!feature) {
        delete made;
        FreeFeatures(members);
        return 0;
    }
    feature->SetCategory(kBlendCategory);
    feature->SetCflChain(chain);
    feature->AddMemberFeatures(members);
    members.RemoveAll();
    feature->AddFaceIds(chain->faces);
    out.AddTail(feature);
    return 1;
}
