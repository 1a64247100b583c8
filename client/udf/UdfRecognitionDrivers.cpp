#include "udf/UdfRecognitionDrivers.h"

#include <cstdio>
#include <unordered_set>

#include "Chamfil/Recognise/CflParams.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "modelutil/FaceLoops.h"
#include "udf/UdfBlendHandling.h"
#include "udf/UdfFacesetRecognizer.h"
#include "udf/UdfFeature.h"
#include "udf/UdfTemplate.h"
#include "udf/graph/UdfGraphUpdate.h"

namespace {

std::FILE* g_log = nullptr;

void LogText(const char* text) { UdfLog(4, text); }

int BlendsAsked(const int* flag) { return flag && *flag != 0 ? 1 : 0; }

void RecognizeOneTemplate(UdfFacesetTemplate* source, UdfRecognitionContext* context, const AQVList<int>* faces,
                          UdfFeatureList& found) {
    UdfFacesetRecognizer* recognizer = source ? source->GetFacesetRecognizer() : nullptr;
    if (!recognizer) return;
    AQVList<UdfFeatureBase*> local;
    if (faces)
        recognizer->RecognizeInFaces(context, *faces, local);
    else
        recognizer->RecognizeAll(context, local);
    for (int i = 0; i < local.GetCount(); ++i) {
        if (auto* feature = dynamic_cast<UdfFacesetFeature*>(local[i]))
            found.Append(feature);
        else
            delete local[i];
    }
}

}  // namespace

void SetUdfLogStream(std::FILE* stream) { g_log = stream; }

void UdfLog(int kind, const void* value) {
    if (!g_log) return;
    if (kind == 4 && value) std::fputs(static_cast<const char*>(value), g_log);
    if (kind == 1 && value) std::fprintf(g_log, "%d", *static_cast<const int*>(value));
    if (kind == 0) std::fputc('\n', g_log);
}

QVOutcome RunUdfRecognition(UdfRecognitionContext* context, const UdfTemplateList& templates,
                            UdfFeatureList& collector, const int* blendFlag) {
    LogText("\nUDF Recognition Begins ...\n");
    UdfBlendContext blends;
    AQVList<int> removed;
    UdfPartGraph* graph = context ? context->GetPartGraph() : nullptr;
    if (BlendsAsked(blendFlag)) {
        PrepareBlendsForUdf(blends, graph, removed);
        MarkBlendFaces(blends);
    }
    for (int i = 0; i < templates.GetCount(); ++i) {
        UdfFacesetTemplate* source = templates[i];
        if (!source) continue;
        UdfFeatureList found;
        RecognizeOneTemplate(source, context, nullptr, found);
        collector.AddAll(found);
        if (BlendsAsked(blendFlag)) AttachBlendsToUdfFeatures(blends, found, removed);
        const int count = found.GetCount();
        LogText("Number of features recognizer for ");
        LogText(source->GetFeatureName() ? source->GetFeatureName() : "");
        LogText(" : ");
        UdfLog(1, &count);
        UdfLog(0, nullptr);
    }
    if (BlendsAsked(blendFlag)) {
        UnmarkBlendFaces(blends);
        ClearBlendContext(blends);
    }
    LogText("\nUDF Recognition Ends ...\n");
    NotifyUdfRecognitionDone();
    return QVOutcome();
}

namespace {

// Tries the templates in order from one start node; the first feature whose removal succeeds goes
// to the collector, and the nodes the removal took go to the used set. 1 when a feature was taken.
int SuppressFromNode(UdfRecognitionContext* context, GTL::node start, const UdfTemplateList& templates,
                     UdfFeatureList& collector, UdfBlendContext* blends, AQVList<int>& removed,
                     std::unordered_set<int>& used) {
    for (int i = 0; i < templates.GetCount(); ++i) {
        UdfFacesetRecognizer* recognizer = templates[i] ? templates[i]->GetFacesetRecognizer() : nullptr;
        if (!recognizer) continue;
        UdfMatchRecord record;
        if (recognizer->MatchFromNode(context, start, &record) != 1 || !record.feature) continue;
        UdfFacesetFeature* feature = record.feature;
        if (blends) {
            UdfFeatureList one;
            one.Append(feature);
            AttachBlendsToUdfFeatures(*blends, one, removed);
        }
        UdfFeatureFoundHook(feature);
        UdfGraphUpdate update;
        if (!recognizer->SuppressMatch(context, &record, &update)) {
            delete feature;
            continue;
        }
        feature->SetSuppressed(1);
        collector.Append(feature);
        for (const GTL::node n : update.removed) used.insert(n.id());
        NotifyUdfFeatureSuppressed(feature);
        return 1;
    }
    return 0;
}

}  // namespace

QVOutcome RunUdfRecognitionWithSuppression(UdfRecognitionContext* context, const UdfTemplateList& templates,
                                           UdfFeatureList& collector, const int* blendFlag) {
    UdfPartGraph* graph = context ? context->GetPartGraph() : nullptr;
    if (!graph) return QVOutcome();
    LogText("\nUDF Recognition Begins ...\n");
    UdfRecognitionStartHook();
    UdfBlendContext blends;
    AQVList<int> removed;
    if (BlendsAsked(blendFlag)) {
        PrepareBlendsForUdf(blends, graph, removed);
        MarkBlendFaces(blends);
    }
    // Every pass that takes a feature out removes at least one node, so the passes are bounded by
    // the nodes the graph starts with.
    const int passes = graph->number_of_nodes() + 1;
    int taken = 1;
    for (int pass = 0; taken && pass < passes; ++pass) {
        taken = 0;
        std::vector<GTL::node> nodes;
        for (const udf_node* node : graph->GetNodes()) nodes.push_back(node->GetKitNode());
        std::unordered_set<int> used;
        for (const GTL::node n : nodes) {
            // A node a removal of this pass took is gone from the graph.
            if (used.count(n.id())) continue;
            if (SuppressFromNode(context, n, templates, collector, BlendsAsked(blendFlag) ? &blends : nullptr, removed,
                                 used))
                taken = 1;
        }
    }
    if (BlendsAsked(blendFlag)) {
        UnmarkBlendFaces(blends);
        ClearBlendContext(blends);
    }
    LogText("\nUDF Recognition Ends ...\n");
    NotifyUdfRecognitionDone();
    return QVOutcome();
}

QVOutcome SuppressUdfFeatures(int body, UdfFeatureList& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        UdfFacesetFeature* feature = features[i];
        UdfTemplateBase* source = feature ? feature->GetTemplate() : nullptr;
        if (UdfRecognizerBase* recognizer = source ? source->GetRecognizer() : nullptr)
            recognizer->CreateFeatureSolid(QVBody(body), feature);
    }
    return QVOutcome();
}

QVOutcome RunLocalUdfRecognition(UdfRecognitionContext* context, const AQVList<int>& faces,
                                 const UdfTemplateList& templates, UdfFeatureList& collector, const int* blendFlag) {
    LogText("\nLocal UDF Recognition Begins ...\n");
    UdfBlendContext blends;
    AQVList<int> around;
    if (BlendsAsked(blendFlag)) {
        for (int i = 0; i < faces.GetCount(); ++i) {
            QVTagList adjacent;
            GetAdjacentFaces(MILFace(faces[i]), adjacent);
            for (int k = 0; k < adjacent.GetCount(); ++k)
                if (adjacent[k] != 0) around.AddUnique(adjacent[k]);
        }
        // Fillets only, around the given faces.
        AQVList<CflFeature*> found;
        AQVList<CflChain*> chains;
        CflRecognitionFlag kind = static_cast<CflRecognitionFlag>(4);
        aqv_cfl_recognize_fillets(around, found, nullptr, &kind);
        aqv_cfl_build_chains(found, chains, nullptr);
        if (UdfPartGraph* graph = context ? context->GetPartGraph() : nullptr)
            SimplifyGraphAtBlends(graph, chains, around);
        blends.blends = found;
        blends.chains = chains;
        MarkBlendFaces(blends);
    }
    for (int i = 0; i < templates.GetCount(); ++i) {
        if (!templates[i]) continue;
        UdfFeatureList found;
        RecognizeOneTemplate(templates[i], context, &faces, found);
        if (BlendsAsked(blendFlag)) AttachBlendsToUdfFeatures(blends, found, around);
        collector.AddAll(found);
    }
    if (BlendsAsked(blendFlag)) {
        UnmarkBlendFaces(blends);
        ClearBlendContext(blends);
    }
    return QVOutcome();
}
