#include "udf/UdfRecognizerBase.h"

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"
#include "udf/UdfFeature.h"
#include "udf/graph/UdfGraphUpdate.h"

namespace {

constexpr int kEntryCallback = 1;
constexpr int kEntryPostOneRecognition = 2;
constexpr int kEntryPostOneSuppression = 3;
constexpr int kEntryPostRecognition = 4;

QVOutcome BaseFailed() { return QVOutcome(make_category_error_code(QV_BASE_CATEGORY, 0)); }

int Notify(int entry, void* data) {
    return aqv_notify_application(make_category_error_code(UDF_EVENT_CATEGORY, entry), data);
}

std::vector<int> FaceVector(const AQVList<int>& list) {
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

// The faces a match takes out of the part: its feature's faces, or without a feature the faces of
// its feature nodes.
std::vector<int> MatchFaces(UdfPart& part, const UdfMatchRecord& match) {
    if (match.feature) {
        AQVList<int> faces;
        match.feature->GetFeatureFaces(faces);
        return FaceVector(faces);
    }
    std::vector<int> faces;
    UdfPartGraph* graph = part.GetPartGraph();
    for (const GTL::node n : match.feature_nodes)
        if (const udf_node* node = graph ? graph->GetNode(n) : nullptr) faces.push_back(node->GetEntry().GetFaceTag());
    return faces;
}

// Appends a fresh match's feature, marks its feature nodes used and announces it.
void TakeMatch(UdfPartGraph& graph, UdfMatchRecord& record, AQVList<UdfFeatureBase*>& results) {
    results.Append(record.feature);
    graph.MarkNodes(record.feature_nodes, 1);
    NotifyUdfFeatureRecognized(record.feature);
}

}  // namespace

int NotifyUdfCallback() {
    static int zero = 0;
    return Notify(kEntryCallback, &zero);
}

int NotifyUdfFeatureRecognized(UdfFeatureBase* feature) { return Notify(kEntryPostOneRecognition, feature); }

int NotifyUdfFeatureSuppressed(UdfFeatureBase* feature) { return Notify(kEntryPostOneSuppression, feature); }

int NotifyUdfRecognitionDone() { return Notify(kEntryPostRecognition, nullptr); }

void UdfRecognitionStartHook() {}

void UdfFeatureFoundHook(UdfFeatureBase*) {}

int UdfRecognizerBase::CreateFeatureSolid(QVBody body, UdfFeatureBase* feature) {
    if (!feature) return 0;
    AQVList<int> faces, excluded;
    feature->GetFeatureFaces(faces);
    feature->GetFacesMovedToBase(excluded);
    for (int i = 0; i < excluded.GetCount(); ++i) faces.Remove(excluded[i]);
    QVDeleteFaceInput input;
    input.faces = FaceVector(faces);
    input.kind = 2;
    QVDeleteFaceOptions options;
    options.sameHoleOnly = 1;
    options.verifyResult = 0;
    QVDeleteFaceProblem solver;
    QVBody solid;
    const int solved = solver.Solve(body, &input, options, solid);
    // A failed solve has rolled the body back; cleaning up then would change the part the caller
    // still has, so only a solved body is cleaned.
    if (solved) solver.CleanUpTopology(body);
    feature->SetSolidBody(solid.GetTag());
    feature->SetSuppressed(solved ? 1 : 0);
    return solved;
}

int UdfRecognizerBase::SuppressMatch(UdfPart* part, UdfMatchRecord* match, UdfGraphUpdate* update) {
    if (!part || !match) return 0;
    QVDeleteFaceInput input;
    input.faces = MatchFaces(*part, *match);
    input.kind = 0;
    QVDeleteFaceOptions options;
    options.verifyResult = 0;
    QVDeleteFaceProblem solver;
    QVBody solid;
    QVBody body(part->GetBody());
    if (!solver.Solve(body, &input, options, solid)) return 0;
    if (match->feature) match->feature->SetSolidBody(solid.GetTag());
    solver.CleanUpTopology(body);
    UpdatePartGraph(part, match, update);
    return 1;
}

void UdfRecognizerBase::UpdatePartGraph(UdfPart* part, UdfMatchRecord* match, UdfGraphUpdate* update) {
    if (!part || !match || !update || !part->GetPartGraph()) return;
    ::UpdatePartGraph(part, match->feature_nodes, update);
}

QVOutcome UdfRecognizerBase::RecognizeAll(UdfPart* part, AQVList<UdfFeatureBase*>* results) {
    if (!part || !results) return BaseFailed();
    UdfFacesetFeature* initial = nullptr;
    GetInitialFeature(part, &initial, results);
    if (initial) results->Append(initial);
    UdfPartGraph* graph = part->GetPartGraph();
    if (!graph) return BaseFailed();
    // The nodes are taken up front: recognition changes marks, never the graph.
    const std::vector<udf_node*> nodes = graph->GetNodes();
    for (const udf_node* node : nodes) {
        if (NotifyUdfCallback() == 0) break;
        UdfMatchRecord record;
        if (MatchFrom(part, node->GetKitNode(), record) == 1 && record.feature) TakeMatch(*graph, record, *results);
    }
    return QVOutcome();
}

QVOutcome UdfRecognizerBase::RecognizeFromFaces(UdfPart* part, AQVList<int>* faces,
                                                AQVList<UdfFeatureBase*>* results) {
    if (!part || !faces || !results || NotifyUdfCallback() == 0) return QVOutcome();
    UdfPartGraph* graph = part->GetPartGraph();
    if (!graph) return QVOutcome();
    for (int i = 0; i < faces->GetCount(); ++i) {
        const udf_node* found = nullptr;
        for (const udf_node* node : graph->GetNodes())
            if (node->GetEntry().GetFaceTag() == (*faces)[i]) {
                found = node;
                break;
            }
        if (!found) continue;
        UdfMatchRecord record;
        if (MatchFrom(part, found->GetKitNode(), record) != 0 && record.feature) TakeMatch(*graph, record, *results);
    }
    return QVOutcome();
}

int UdfRecognizerBase::GetInitialFeature(UdfPart*, UdfFacesetFeature** out, AQVList<UdfFeatureBase*>*) {
    if (out) *out = nullptr;
    return 0;
}
