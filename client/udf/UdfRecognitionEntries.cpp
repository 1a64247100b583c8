// The recognition entries of the user-defined feature library: every template of a list run on
// one recognition context of the body (whole body, or the selected faces), the orientation pass,
// and the exception convention of the library's entries.
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "udf/UdfFeature.h"
#include "udf/UdfFeatureOrienter.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

namespace {

QVOutcome RecognitionException() {
    int data = 0;
    aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, 6), &data);
    return QVOutcome(make_category_error_code(UDF_ERROR_CATEGORY, 0));
}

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
        return RecognitionException();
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
        return RecognitionException();
    }
}

QVOutcome udf_compute_feature_orientations(UdfFeatureList& features) {
    try {
        UdfFeatureOrienter orienter;
        orienter.Run(features);
        return QVOutcome();
    } catch (...) {
        return RecognitionException();
    }
}
