#include "Chamfil/Recognise/CflRecognition.h"

#include "Chamfil/Recognise/CflChamferRecognizer.h"
#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "Chamfil/Recognise/CflFilletRecognizer.h"
#include "featuremodel/QVFaceDiagnosisInfo.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/MDLVertex.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/control/AqvNotification.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Fixed zero of along curvatures: a coedge whose along curvature is below it runs straight.
constexpr double kFlatCurvature = 0.0001;
// Work lists grow only by distinct faces of one body; this bounds them all the same.
constexpr int kMaxVisitedFaces = 1000000;

bool IsSmoothCode(int code) {
    return code == EDGE_SMOOTH_CONVEX || code == EDGE_SMOOTH_CONCAVE || code == EDGE_SMOOTH_FLAT;
}

// The neighbour face across a coedge; 0 when there is none or it is the coedge's own face.
int FaceAcross(int coedge, int face) {
    // The boundary edge of a sheet has no partner coedge, so no face across it.
    const QVCoEdge c(coedge);
    if (c.GetPartner().GetTag() == 0) return 0;
    const int across = c.GetAdjacentFace().GetTag();
    return across == face ? 0 : across;
}

QVOutcome ExceptionOutcome() {
    int zero = 0;
    aqv_notify_application(CodeOf(COMMON_EVENT_CATEGORY, "AQV_EXCEPTION"), &zero);
    return QVOutcome(CodeOf(CFL_SUPPRESSION_ERROR_CATEGORY, "CFL_ERROR_exception"));
}

void AppendMissing(AQVList<CflFeature*>& out, const AQVList<CflFeature*>& more) {
    for (int i = 0; i < more.GetCount(); ++i)
        if (!out.Find(more[i])) out.Append(more[i]);
}

double ConstantRadius(const CflFeature* blend) {
    const CflGeom* geom = blend ? blend->GetGeom() : nullptr;
    return geom && geom->GetKind() == 1 ? static_cast<const CflConstEdgeFillet*>(geom)->GetRadius() : 0.0;
}

int BodyOfFirstFace(const AQVList<int>& faces) { return MILFace(faces[0]).GetBody().GetTag(); }

int FirstBlendFace(const CflFeature* blend) {
    CflFeatureData* data = blend ? blend->GetData() : nullptr;
    return data ? data->GetBlendFaces().FirstOrZero() : 0;
}

}  // namespace

CflFilletParams* init_cfl_fillet_params(CflFilletParams* params) {
    if (params) *params = CflFilletParams();
    return params;
}

CflChamferParams* init_cfl_chamfer_params(CflChamferParams* params) {
    if (params) *params = CflChamferParams();
    return params;
}

CflRecognitionFlag* init_cfl_option(CflRecognitionFlag* flag) {
    if (flag) *flag = 1;
    return flag;
}

CflChainOptions* init_cfl_chain_options(CflChainOptions* options) {
    if (options) *options = CflChainOptions();
    return options;
}

QVOutcome aqv_cfl_initialize() {
    InitCflEdgeAttribDef();
    GetCflFaceAttribDef();
    CflCreateAttributeDefinitions();
    return QVOutcome();
}

QVOutcome aqv_cfl_terminate() {
    FreeCflEdgeAttribDef();
    CflReleaseFeatureAttribs();
    CflDeleteAttributeDefinitions();
    CflFeatureData::ResetCurrentBody();
    return QVOutcome();
}

void aqv_cfl_collect_diagnosis(QVOutcome& status, CflRecognizer* fillets, CflRecognizer* chamfers) {
    if (!fillets && !chamfers) return;
    std::vector<CflDiagnosisGroup> groups;
    if (fillets) groups = fillets->TakeDiagnosis();
    if (chamfers)
        for (const CflDiagnosisGroup& g : chamfers->TakeDiagnosis()) groups.push_back(g);
    QVFaceDiagnosisInfo::Groups map;
    for (const CflDiagnosisGroup& g : groups) map.SetAt(g.faces, g.reason);
    auto* info = new QVFaceDiagnosisInfo;
    info->SetReasons(map);  // the record owns the face lists from now on
    status.SetDetail(info);
}

QVOutcome aqv_cfl_recognize_body_fillets(int body, AQVList<CflFeature*>& out, const CflFilletParams* params) {
    const CflFilletParams p = params ? *params : CflFilletParams();
    out.DeleteAll();
    try {
        CflFilletRecognizer recognizer(p);
        recognizer.RecognizeBody(body, out);
        recognizer.CleanUpBody(body);
    } catch (...) {
        return ExceptionOutcome();
    }
    return QVOutcome();
}

QVOutcome aqv_cfl_recognize_body_chamfers(int body, AQVList<CflFeature*>& out, const CflChamferParams* params) {
    const CflChamferParams p = params ? *params : CflChamferParams();
    out.DeleteAll();
    try {
        CflChamferRecognizer recognizer(p);
        recognizer.RecognizeBody(body, out);
        recognizer.CleanUpBody(body);
    } catch (...) {
        return ExceptionOutcome();
    }
    return QVOutcome();
}

QVOutcome aqv_cfl_recognize_body_chamfers_fillets(int body, AQVList<CflFeature*>& out,
                                                  const CflFilletParams* filletParams,
                                                  const CflChamferParams* chamferParams) {
    const CflFilletParams fp = filletParams ? *filletParams : CflFilletParams();
    const CflChamferParams cp = chamferParams ? *chamferParams : CflChamferParams();
    out.DeleteAll();
    AQVList<CflFeature*> chamfers, fillets;
    try {
        CflFilletRecognizer filletRecognizer(fp);
        CflChamferRecognizer chamferRecognizer(cp);
        chamferRecognizer.RecognizeBody(body, chamfers);
        filletRecognizer.RecognizeBody(body, fillets);
        AppendMissing(out, chamfers);
        AppendMissing(out, fillets);
        chamferRecognizer.CleanUpBody(body);
    } catch (...) {
        AppendMissing(out, chamfers);
        AppendMissing(out, fillets);
        return ExceptionOutcome();
    }
    return QVOutcome();
}

QVOutcome aqv_cfl_recognize_fillets(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                    const CflFilletParams* params, const CflRecognitionFlag* kind) {
    const CflFilletParams p = params ? *params : CflFilletParams();
    const int inputKind = kind ? *kind : 1;
    out.DeleteAll();
    QVOutcome status;
    try {
        CflFilletRecognizer recognizer(p);
        recognizer.RecognizeEntities(faces, out, inputKind);
        if (faces.GetCount() > 0) {
            if (p.recordRejections) aqv_cfl_collect_diagnosis(status, &recognizer, nullptr);
            recognizer.CleanUpBody(BodyOfFirstFace(faces));
        }
    } catch (...) {
        return ExceptionOutcome();
    }
    return status;
}

QVOutcome aqv_cfl_recognize_chamfers(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                     const CflChamferParams* params, const CflRecognitionFlag* kind) {
    const CflChamferParams p = params ? *params : CflChamferParams();
    const int inputKind = kind ? *kind : 1;
    out.DeleteAll();
    QVOutcome status;
    try {
        CflChamferRecognizer recognizer(p);
        recognizer.RecognizeEntities(faces, out, inputKind);
        if (faces.GetCount() > 0) {
            if (p.recordRejections) aqv_cfl_collect_diagnosis(status, nullptr, &recognizer);
            recognizer.CleanUpBody(BodyOfFirstFace(faces));
        }
    } catch (...) {
        return ExceptionOutcome();
    }
    return status;
}

QVOutcome aqv_cfl_recognize_chamfers_fillets(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                             const CflFilletParams* filletParams,
                                             const CflChamferParams* chamferParams, const CflRecognitionFlag* kind) {
    const CflFilletParams fp = filletParams ? *filletParams : CflFilletParams();
    const CflChamferParams cp = chamferParams ? *chamferParams : CflChamferParams();
    const int inputKind = kind ? *kind : 1;
    out.DeleteAll();
    AQVList<CflFeature*> chamfers, fillets;
    QVOutcome status;
    try {
        CflFilletRecognizer filletRecognizer(fp);
        CflChamferRecognizer chamferRecognizer(cp);
        chamferRecognizer.RecognizeEntities(faces, chamfers, inputKind);
        filletRecognizer.RecognizeEntities(faces, fillets, inputKind);
        AppendMissing(out, chamfers);
        AppendMissing(out, fillets);
        if (faces.GetCount() > 0) {
            if (fp.recordRejections || cp.recordRejections)
                aqv_cfl_collect_diagnosis(status, &filletRecognizer, &chamferRecognizer);
            chamferRecognizer.CleanUpBody(BodyOfFirstFace(faces));
        }
    } catch (...) {
        AppendMissing(out, chamfers);
        AppendMissing(out, fillets);
        return ExceptionOutcome();
    }
    return status;
}

QVOutcome aqv_cfl_build_chains(AQVList<CflFeature*>& features, AQVList<CflBasicChain*>& chains,
                               const CflChainOptions* options) {
    const CflChainOptions o = options ? *options : CflChainOptions();
    try {
        // Largest absolute constant radius first; chamfers and other blends (radius 0) last.
        std::vector<CflFeature*> sorted;
        for (int i = 0; i < features.GetCount(); ++i) sorted.push_back(features[i]);
        std::stable_sort(sorted.begin(), sorted.end(), [](const CflFeature* a, const CflFeature* b) {
            return std::fabs(ConstantRadius(a)) > std::fabs(ConstantRadius(b)) + QV_RESABS;
        });
        features.RemoveAll();
        for (CflFeature* blend : sorted) features.Append(blend);
        if (!o.buildLeafChains) return QVOutcome();

        // Blends of one type whose faces lie across each other's smooth cross edges chain up.
        const int n = static_cast<int>(sorted.size());
        std::unordered_map<int, std::vector<int>> onFace;  // blend face -> positions in `sorted`
        for (int k = 0; k < n; ++k)
            if (const int face = FirstBlendFace(sorted[k])) onFace[face].push_back(k);
        std::vector<int> chainOf(n, -1);
        int chainCount = 0;
        for (int seed = 0; seed < n; ++seed) {
            if (!sorted[seed] || chainOf[seed] >= 0 || !sorted[seed]->GetData()) continue;
            chainOf[seed] = chainCount;
            std::vector<int> walk{seed};
            for (size_t w = 0; w < walk.size(); ++w) {
                CflFeature* from = sorted[walk[w]];
                const AQVList<int>& cross = from->GetData()->GetFourthIdList();
                for (int c = 0; c < cross.GetCount(); ++c) {
                    if (!IsSmoothCode(QVCoEdge(cross[c]).GetConvexity())) continue;
                    const auto found = onFace.find(FaceAcross(cross[c], FirstBlendFace(from)));
                    if (found == onFace.end()) continue;
                    for (int k : found->second) {
                        if (chainOf[k] >= 0 || sorted[k]->GetType() != from->GetType()) continue;
                        chainOf[k] = chainCount;
                        walk.push_back(k);
                    }
                }
            }
            ++chainCount;
        }
        for (int chain = 0; chain < chainCount; ++chain) {
            CflBasicChain* made = new CflBasicChain;
            for (int k = 0; k < n; ++k) {
                if (chainOf[k] != chain) continue;
                made->kind = sorted[k]->GetType();
                made->blends.Append(cfl_feature_clone(sorted[k]));
                if (const int face = FirstBlendFace(sorted[k])) made->faces.AddUnique(face);
            }
            chains.Append(made);
        }
    } catch (...) {
        return ExceptionOutcome();
    }
    return QVOutcome();
}
