// The recognition entries of the user-defined feature library: every template of a list run on
// one recognition context of the body (whole body, or the selected faces), the orientation pass,
// and the deletion and sorting of features and templates.
#include "udf/UdfRecognitionEntries.h"

#include "udf/UdfClueSetList.h"
#include "udf/UdfFacesetRecognizer.h"
#include "udf/UdfFeature.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

namespace {

QVOutcome ReportException(UdfErrorEntry entry) { return UdfReportException(entry); }

constexpr UdfErrorEntry kUdfException = UDF_ERROR_exception;

void RecognizeTemplatesInContext(UdfRecognitionContext& context, const UdfTemplateList& templates,
                                 UdfFeatureList& features, const AQVList<int>* selection) {
    for (int i = 0; i < templates.GetCount(); ++i) {
        UdfFacesetTemplate* source = templates[i];
        UdfFacesetRecognizer* recognizer = source ? source->GetFacesetRecognizer() : nullptr;
        if (!recognizer) continue;
        AQVList<UdfFeatureBase*> local;
        if (selection)
            recognizer->RecognizeInFaces(&context, *selection, local);
        else
            recognizer->RecognizeAll(&context, local);
        for (int j = 0; j < local.GetCount(); ++j) {
            if (auto* feature = dynamic_cast<UdfFacesetFeature*>(local[j]))
                features.Append(feature);
            else
                delete local[j];
        }
    }
}

}  // namespace

QVOutcome udf_recognize_templates(int body, const UdfTemplateList& templates, UdfFeatureList& features) {
    try {
        UdfRecognitionContext context(body, 0);
        RecognizeTemplatesInContext(context, templates, features, nullptr);
        return QVOutcome();
    } catch (...) {
        return ReportException(kUdfException);
    }
}

QVOutcome udf_recognize_templates_local(int body, const AQVList<int>& faces, const UdfTemplateList& templates,
                                        UdfFeatureList& features) {
    try {
        UdfRecognitionContext context(body, 0);
        // Every node outside the selection counts as used, so only selected faces are matched.
        UdfPartGraph* graph = context.GetPartGraph();
        for (const udf_node* node : graph->GetNodes())
            if (graph->GetNodeMark(node->GetKitNode()) != 1 && !faces.Find(node->GetFace().GetTag()))
                graph->SetNodeMark(node->GetKitNode(), 1);
        RecognizeTemplatesInContext(context, templates, features, &faces);
        return QVOutcome();
    } catch (...) {
        return ReportException(kUdfException);
    }
}

QVOutcome udf_compute_feature_orientations(UdfFeatureList& features) {
    try {
        UdfClueSetList sets;
        sets.AddFeatures(features);
        return QVOutcome();
    } catch (...) {
        return ReportException(kUdfException);
    }
}

QVOutcome udf_delete_features(UdfFeatureList& features) {
    for (int i = 0; i < features.GetCount(); ++i) udf_delete_feature(features[i]);
    features.RemoveAll();
    return QVOutcome();
}

QVOutcome udf_delete_templates(UdfTemplateList& templates) {
    for (int i = 0; i < templates.GetCount(); ++i) udf_delete_template(templates[i]);
    templates.RemoveAll();
    return QVOutcome();
}

int udf_compare_templates(UdfFacesetTemplate* a, UdfFacesetTemplate* b) {
    if (!a || !b) return 0;
    return a->GetFeatureFaceCount() < b->GetFeatureFaceCount() ? -1 : 1;
}

QVOutcome udf_sort_templates(UdfTemplateList& templates) {
    templates.Sort(udf_compare_templates);
    return QVOutcome();
}
