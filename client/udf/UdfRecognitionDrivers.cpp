#include "udf/UdfRecognitionDrivers.h"

#include <cstdio>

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

namespace {

std::FILE* g_log = nullptr;

constexpr int kUdfPostRecognition = 4;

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
    aqv_notify_application(make_category_error_code(UDF_EVENT_CATEGORY, kUdfPostRecognition), nullptr);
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
