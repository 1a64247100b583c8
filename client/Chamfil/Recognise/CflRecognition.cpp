/*
 * Wraps the recognizers and the chain, refinement and cluster builders in plain calls that turn
 * exceptions into status records. A recognition call copies its parameters, empties the output
 * list, runs one or two recognizers on the stack, collects rejections if asked, and clears the
 * working attributes. Single runs share two templates; combined runs are written out because both
 * recognizers must live through the whole run. Chain, refinement and cluster calls work on the
 * lists that recognition and the earlier building steps produced.
 */
#include "Chamfil/Recognise/CflRecognition.h"

#include "Chamfil/Recognise/CflChainBuilder.h"
#include "Chamfil/Recognise/CflChainRefiner.h"
#include "Chamfil/Recognise/CflChamferRecognizer.h"
#include "Chamfil/Recognise/CflClusters.h"
#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "Chamfil/Recognise/CflFilletRecognizer.h"
#include "featuremodel/QVFaceDiagnosisInfo.h"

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

// Called from the catch handlers, so every failing entry reports the same way: the application is
// notified first, then the error code is returned. The notification gets the address of a local
// zero as its data, valid for the length of that call.
QVOutcome ExceptionOutcome() {
    int zero = 0;
    aqv_notify_application(CodeOf(COMMON_EVENT_CATEGORY, "AQV_EXCEPTION"), &zero);
    return QVOutcome(CodeOf(CFL_SUPPRESSION_ERROR_CATEGORY, "CFL_ERROR_exception"));
}

// Compares pointers, so a feature found by both runs is listed once. It can also be repeated: if
// an exception comes after some features were already moved over, the handler's second call adds
// just the rest.
void AppendMissing(AQVList<CflFeature*>& out, const AQVList<CflFeature*>& more) {
    for (int i = 0; i < more.GetCount(); ++i)
        if (!out.Find(more[i])) out.Append(more[i]);
}

// Reads the first element, so the list must not be empty; both callers check the count before they
// ask.
int BodyOfFirstFace(const AQVList<int>& faces) { return MILFace(faces[0]).GetBody().GetTag(); }

}  // namespace

CflFilletParams* init_cfl_fillet_params(CflFilletParams* params) {
    if (params) *params = CflFilletParams();
    return params;
}

CflChamferParams* init_cfl_chamfer_params(CflChamferParams* params) {
    if (params) *params = CflChamferParams();
    return params;
}

// 1 is also the kind the face-list runs assume when they get a null kind pointer, so a flag set
// here behaves like no flag at all.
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

// Besides the attribute definitions, this resets the current body, which CflFeatureData keeps for
// the class as a whole and not per record.
QVOutcome aqv_cfl_terminate() {
    FreeCflEdgeAttribDef();
    CflReleaseFeatureAttribs();
    CflDeleteAttributeDefinitions();
    CflFeatureData::ResetCurrentBody();
    return QVOutcome();
}

// Takes the groups out of the recognizers, so a second call on the same ones finds nothing left.
// When a recognizer is given but holds no groups, the status still receives a record, with an
// empty map.
void aqv_cfl_collect_diagnosis(QVOutcome& status, CflRecognizer* fillets, CflRecognizer* chamfers) {
    if (!fillets && !chamfers) return;
    std::vector<CflDiagnosisGroup> groups;
    if (fillets) groups = fillets->TakeDiagnosis();
    // The vector returned by TakeDiagnosis is a temporary that the range-for keeps alive until the
    // loop ends; the groups are copied, but their face lists are shared pointers to the same
    // lists.
    if (chamfers)
        for (const CflDiagnosisGroup& g : chamfers->TakeDiagnosis()) groups.push_back(g);
    QVFaceDiagnosisInfo::Groups map;
    // The key is the face list itself and the reason its value, so two recognizers that report the
    // same reason keep separate entries.
    for (const CflDiagnosisGroup& g : groups) map.SetAt(g.faces, g.reason);
    auto* info = new QVFaceDiagnosisInfo;
    info->SetReasons(map);  // the record owns the face lists from now on
    status.SetDetail(info);
}

namespace {

// One recognizer over the whole body (default parameters without `params`): `out` is emptied and
// gets the features, then the body's working attributes are cleaned up.
template <class Recognizer, class Params>
QVOutcome RecognizeBodyWith(int body, AQVList<CflFeature*>& out, const Params* params) {
    // A private copy means the run does not depend on the caller's block while it works.
    const Params p = params ? *params : Params();
    // Deletes the features that an earlier run left in the list, so pointers to them kept
    // elsewhere are dead from here on.
    out.DeleteAll();
    try {
        Recognizer recognizer(p);
        recognizer.RecognizeBody(body, out);
        recognizer.CleanUpBody(body);
    } catch (...) {
        return ExceptionOutcome();
    }
    return QVOutcome();
}

// One recognizer over the faces: with faces given, the rejections are collected when the
// parameters ask for them (as the chamfer recognizer's when `chamfers`, else as the fillet
// recognizer's) and the body of the first face is cleaned up.
template <class Recognizer, class Params>
QVOutcome RecognizeFacesWith(const AQVList<int>& faces, AQVList<CflFeature*>& out, const Params* params,
                             const CflRecognitionFlag* kind, bool chamfers) {
    const Params p = params ? *params : Params();
    const int inputKind = kind ? *kind : 1;
    out.DeleteAll();
    QVOutcome status;
    try {
        Recognizer recognizer(p);
        recognizer.RecognizeEntities(faces, out, inputKind);
        // The body is found through the first face, so an empty list has nothing to clean up and
        // no diagnosis to attach.
        if (faces.GetCount() > 0) {
            if (p.recordRejections)
                aqv_cfl_collect_diagnosis(status, chamfers ? nullptr : &recognizer, chamfers ? &recognizer : nullptr);
            recognizer.CleanUpBody(BodyOfFirstFace(faces));
        }
    } catch (...) {
        return ExceptionOutcome();
    }
    return status;
}

}  // namespace

QVOutcome aqv_cfl_recognize_body_fillets(int body, AQVList<CflFeature*>& out, const CflFilletParams* params) {
    return RecognizeBodyWith<CflFilletRecognizer>(body, out, params);
}

QVOutcome aqv_cfl_recognize_body_chamfers(int body, AQVList<CflFeature*>& out, const CflChamferParams* params) {
    return RecognizeBodyWith<CflChamferRecognizer>(body, out, params);
}

// Chamfers and fillets go into separate lists first, then are joined with the chamfers in front.
QVOutcome aqv_cfl_recognize_body_chamfers_fillets(int body, AQVList<CflFeature*>& out,
                                                  const CflFilletParams* filletParams,
                                                  const CflChamferParams* chamferParams) {
    const CflFilletParams fp = filletParams ? *filletParams : CflFilletParams();
    const CflChamferParams cp = chamferParams ? *chamferParams : CflChamferParams();
    out.DeleteAll();
    AQVList<CflFeature*> chamfers, fillets;
    try {
        // Both recognizers exist before either runs. The destructor of each empties the shared
        // excluded-face list, so ending the chamfer recognizer before the fillet run would lose
        // what the chamfer run put there.
        CflFilletRecognizer filletRecognizer(fp);
        CflChamferRecognizer chamferRecognizer(cp);
        chamferRecognizer.RecognizeBody(body, chamfers);
        filletRecognizer.RecognizeBody(body, fillets);
        AppendMissing(out, chamfers);
        AppendMissing(out, fillets);
        // One cleanup, after both runs: between them it would remove the working attributes
        // through which the fillet run sees the chamfer decisions.
        chamferRecognizer.CleanUpBody(body);
    } catch (...) {
        // The local lists end with this call, so whatever they hold is handed to the caller, who
        // could not reach or delete those features otherwise.
        AppendMissing(out, chamfers);
        AppendMissing(out, fillets);
        return ExceptionOutcome();
    }
    return QVOutcome();
}

QVOutcome aqv_cfl_recognize_fillets(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                    const CflFilletParams* params, const CflRecognitionFlag* kind) {
    return RecognizeFacesWith<CflFilletRecognizer>(faces, out, params, kind, false);
}

QVOutcome aqv_cfl_recognize_chamfers(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                     const CflChamferParams* params, const CflRecognitionFlag* kind) {
    return RecognizeFacesWith<CflChamferRecognizer>(faces, out, params, kind, true);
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
        // The order matters as in the body run: the fillet recognizer works on attributes the
        // chamfer recognizer has already marked.
        chamferRecognizer.RecognizeEntities(faces, chamfers, inputKind);
        filletRecognizer.RecognizeEntities(faces, fillets, inputKind);
        AppendMissing(out, chamfers);
        AppendMissing(out, fillets);
        if (faces.GetCount() > 0) {
            // One switch is enough to collect from both: with recordRejections set in the fillet
            // block alone, the chamfer recognizer is still asked for its groups.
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

QVOutcome aqv_cfl_build_chains(AQVList<CflFeature*>& features, AQVList<CflChain*>& chains,
                               const CflChainOptions* options) {
    const CflChainOptions o = options ? *options : CflChainOptions();
    try {
        // The builder gets the address of the local copy, which outlives this temporary, so a null
        // options pointer needs no special case further in.
        CflChainBuilder(&o).BuildChains(features, chains);
    } catch (...) {
        return ExceptionOutcome();
    }
    return QVOutcome();
}

CflChainRefineOptions* init_cfl_refine_options(CflChainRefineOptions* options) {
    if (options)
        *options = CflChainRefineOptions();
    return options;
}

QVOutcome aqv_cfl_build_face_chains(const AQVList<int>& faces, AQVList<CflChain*>& chains) {
    try {
        // Uses a builder without options, as the options steer the building of chains and here the
        // chains already exist.
        CflChainBuilder().AssignFacesToLeafChains(faces, chains);
    } catch (...) {
        return ExceptionOutcome();
    }
    return QVOutcome();
}

QVOutcome aqv_cfl_refine_chains(AQVList<CflChain*>& chains, const CflChainRefineOptions* options) {
    const CflChainRefineOptions o = options ? *options : CflChainRefineOptions();
    try {
        CflChainRefiner(&o).Refine(chains);
    } catch (...) {
        return ExceptionOutcome();
    }
    return QVOutcome();
}

// `chains` must already be built, since the clusters are made from them.
QVOutcome aqv_cfl_build_clusters(AQVList<CflChain*>& chains, AQVList<CflCluster*>& clusters,
                                 const CflClusterOptions* options) {
    const CflClusterOptions o = options ? *options : CflClusterOptions();
    try {
        const CflClusterBuilder builder(&o);
        builder.BuildClusters(chains, clusters);
        // Ordering gets the whole list, so clusters that were in it before this call take part as
        // well.
        builder.OrderClusters(clusters);
    } catch (...) {
        return ExceptionOutcome();
    }
    return QVOutcome();
}

// The list is emptied after the deletes so that no dangling pointer stays in it; calling this
// again is then harmless.
void aqv_cfl_delete_clusters(AQVList<CflCluster*>& clusters) {
    for (int i = 0; i < clusters.GetCount(); ++i) delete clusters[i];
    clusters.RemoveAll();
}

// Null can mean no mark or a mark whose feature is null; aqv_cfl_find_face_feature tells the two
// apart.
CflFeature* aqv_cfl_get_face_feature(int face) {
    const CflFeatureFaceAttrib* attrib = FindFeatureFaceAttrib(QVFace(face));
    return attrib ? attrib->GetFeature() : nullptr;
}

int aqv_cfl_find_face_feature(int face, CflFeature*& feature) {
    feature = nullptr;
    const CflFeatureFaceAttrib* attrib = FindFeatureFaceAttrib(QVFace(face));
    if (!attrib) return 0;
    feature = attrib->GetFeature();
    // Answers for the mark and not for the feature, so 1 can come with a null `feature`.
    return 1;
}
