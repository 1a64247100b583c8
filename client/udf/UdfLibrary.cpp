#include "udf/UdfLibrary.h"

#include "MIL/para/MDL/QVBody.h"
#include "ffeature/control/AqvNotification.h"
#include "udf/UdfFeature.h"
#include "udf/UdfTemplate.h"

namespace {

int g_initialized = 0;

constexpr int kUdfInitializeFailed = 1;

QVOutcome UdfError(int index) { return QVOutcome(make_category_error_code(UDF_ERROR_CATEGORY, index)); }

}  // namespace

QVOutcome udf_initialize() {
    if (g_initialized) return UdfError(kUdfInitializeFailed);
    g_initialized = 1;
    return QVOutcome();
}

QVOutcome udf_terminate() {
    g_initialized = 0;
    return QVOutcome();
}

int udf_is_initialized() { return g_initialized; }

QVOutcome udf_delete_feature(UdfFacesetFeature* feature) {
    delete feature;
    return QVOutcome();
}

QVOutcome udf_delete_features(UdfFeatureList& features) {
    for (int i = 0; i < features.GetCount(); ++i) udf_delete_feature(features[i]);
    features.RemoveAll();
    return QVOutcome();
}

QVOutcome udf_delete_template(UdfFacesetTemplate* source) {
    delete source;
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
