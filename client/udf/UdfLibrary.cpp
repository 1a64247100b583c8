/*
 * Puts the library's work behind functions that catch what it throws and report a status instead.
 * udf_initialize and udf_terminate alone change the started flag, and the recognition and file
 * entries do not consult it, so the caller has to keep the order: start, work, terminate. Two of
 * the recognition entries share RunOnOwnContext, which builds a context for the call, while the
 * local one works on a context that the caller got from udf_create_part_graph. The file entries
 * write and read one template as a tagged block.
 */
#include "udf/UdfLibrary.h"

#include <fstream>
#include <memory>
#include <string>

#include "udf/UdfFacesetRecognizer.h"
#include "udf/UdfFeature.h"
#include "udf/UdfLibrarySetup.h"
#include "udf/UdfRecognitionDrivers.h"
#include "udf/UdfTemplate.h"
#include "udf/UdfTextSource.h"
#include "udf/graph/UdfPrototypes.h"

namespace {

int g_initialized = 0;

// Limit for the tokens read in udf_read_feature_file itself. The tags compared there have at most
// 14 characters.
constexpr int kMaxFileToken = 31;

}  // namespace

QVOutcome udf_initialize() {
    if (g_initialized) return UdfError(UDF_ERROR_initialize_failed);
    try {
        InitUdfGraphVocabulary();
        // A library without its kernel definitions would make templates without faces.
        if (!InitUdfAttributeDefinitions()) {
            // The set-up can fail after it has made the reference body and some of the
            // definitions, so both parts are released before the error is returned. A later
            // udf_initialize then starts afresh.
            TermUdfAttributeDefinitions();
            TermUdfGraphVocabulary();
            return UdfError(UDF_ERROR_initialize_failed);
        }
        // Set last, so an exception in the set-up leaves the library unstarted.
        g_initialized = 1;
        return QVOutcome();
    } catch (...) {
        return UdfReportException(UDF_ERROR_initialize_failed);
    }
}

QVOutcome udf_terminate() {
    try {
        TermUdfAttributeDefinitions();
        TermUdfGraphVocabulary();
        g_initialized = 0;
        return QVOutcome();
    } catch (...) {
        return UdfReportException(UDF_ERROR_terminate_failed);
    }
}

int udf_is_initialized() { return g_initialized; }

QVOutcome udf_create_part_graph(int body, UdfRecognitionContext** context) {
    try {
        // Held in a local first: if the constructor throws, the caller's pointer is unchanged.
        // Without a place to store it the context is deleted at once, and the call only tells
        // whether one could be built.
        auto* made = new UdfRecognitionContext(body, 1);
        if (context)
            *context = made;
        else
            delete made;
        return QVOutcome();
    } catch (...) {
        return UdfReportException(UDF_ERROR_exception);
    }
}

QVOutcome udf_delete_part_graph(UdfRecognitionContext** context) {
    if (context) {
        // Deleting null does nothing, and the pointer is nulled afterwards, so a second call with
        // the same variable is harmless.
        delete *context;
        *context = nullptr;
    }
    return QVOutcome();
}

namespace {

// Runs a driver on a context of its own over the body, with the blend flag copied first.
template <class Driver>
QVOutcome RunOnOwnContext(int body, const int* blendFlag, Driver driver) {
    try {
        const int blends = blendFlag ? *blendFlag : 0;
        // Lives on the stack, so it is destroyed on a normal return and, when the driver throws,
        // before the catch block reports. Nothing may hold on to this context after the call.
        UdfRecognitionContext context(body, 1);
        (void)driver(&context, &blends);
        return QVOutcome();
    } catch (...) {
        return UdfReportException(UDF_ERROR_exception);
    }
}

}  // namespace

QVOutcome udf_recognize(int body, const UdfTemplateList& templates, UdfFeatureList& collector, const int* blendFlag) {
    // Capturing by reference works because the driver runs before RunOnOwnContext returns.
    // Features that reached the collector before an exception are not taken back here.
    return RunOnOwnContext(body, blendFlag, [&](UdfRecognitionContext* context, const int* blends) {
        return RunUdfRecognition(context, templates, collector, blends);
    });
}

QVOutcome udf_recognize_with_suppression(int body, const UdfTemplateList& templates, UdfFeatureList& collector,
                                         const int* blendFlag) {
    return RunOnOwnContext(body, blendFlag, [&](UdfRecognitionContext* context, const int* blends) {
        return RunUdfRecognitionWithSuppression(context, templates, collector, blends);
    });
}

QVOutcome udf_suppress_features(int body, UdfFeatureList& features) {
    try {
        (void)SuppressUdfFeatures(body, features);
        return QVOutcome();
    } catch (...) {
        return UdfReportException(UDF_ERROR_exception);
    }
}

QVOutcome udf_recognize_local(UdfRecognitionContext* context, const AQVList<int>& faces,
                              const UdfTemplateList& templates, UdfFeatureList& collector, const int* blendFlag) {
    try {
        const int blends = blendFlag ? *blendFlag : 0;
        (void)RunLocalUdfRecognition(context, faces, templates, collector, &blends);
        return QVOutcome();
    } catch (...) {
        return UdfReportException(UDF_ERROR_exception);
    }
}

QVOutcome udf_delete_feature(UdfFacesetFeature* feature) {
    try {
        // Takes the entity map, the placement and the blend features with it, but not the
        // template.
        delete feature;
        return QVOutcome();
    } catch (...) {
        return UdfReportException(UDF_ERROR_exception);
    }
}

QVOutcome udf_delete_template(UdfFacesetTemplate* source) {
    try {
        // Features hold a plain pointer to their template, so calls that use it, such as
        // GetFeatureName or ClaimSeedFaces, must not follow on features of this one.
        delete source;
        return QVOutcome();
    } catch (...) {
        return UdfReportException(UDF_ERROR_exception);
    }
}

QVOutcome udf_write_feature_file(UdfTemplateBase* source, const char* path) {
    try {
        if (!source || !path) return QVOutcome();
        std::ofstream file(path, std::ios::out | std::ios::trunc);
        if (!file) return QVOutcome();
        const char* type = source->GetTemplateType();
        // The type stands between blanks because the reader compares whole tokens. A null type
        // leaves the place empty; the reader then meets the closing tag where it expects
        // "UdfFaceset" and makes no template.
        file << "  <udf_feature>\n     <feature_type> " << (type ? type : "") << " </feature_type>\n";
        source->WriteTemplate(&file);
        file << "  </udf_feature>\n";
        return QVOutcome();
    } catch (...) {
        return UdfReportException(UDF_ERROR_exception);
    }
}

QVOutcome udf_read_feature_file(const char* path, UdfFacesetTemplate** made) {
    try {
        int opened = 0;
        std::string error;
        std::unique_ptr<UdfTextSource> source(UdfTextSource::Open(path, opened, error));
        if (!source) {
            // The opened flag separates two reasons for a null source: a file that cannot be
            // opened counts as success without a template, while one that was opened but refused
            // is an error with its text.
            if (!opened) return QVOutcome();
            return QVOutcome(make_category_error_code(UDF_ERROR_CATEGORY, UDF_ERROR_cannot_create_template),
                             new QVTextErrorInfo(error));
        }
        std::string token;
        std::unique_ptr<UdfFacesetTemplate> read;
        if (source->Next(token, kMaxFileToken) && token == "<udf_feature>") {
            // A plain file gives "<feature_type>", then "UdfFaceset", after which ReadTemplate
            // consumes the template text from the same source. Other tokens, including those that
            // follow an unknown type, are skipped up to the next "<feature_type>" or the end tag.
            while (source->Next(token, kMaxFileToken) && token != "</udf_feature>") {
                if (token != "<feature_type>") continue;
                if (!source->Next(token, kMaxFileToken)) break;
                if (token != "UdfFaceset") continue;
                // A later section of the same block replaces the template read before.
                read = std::make_unique<UdfFacesetTemplate>();
                if (!read->ReadTemplate(source.get())) break;
            }
        }
        // Checked after the loop, since the loop can also end on a bad token. An error discards
        // even a template that was read completely, because the unique_ptr still owns it.
        if (source->Failed())
            return QVOutcome(make_category_error_code(UDF_ERROR_CATEGORY, UDF_ERROR_cannot_create_template),
                             new QVTextErrorInfo(source->Error()));
        // The caller's pointer is written only when there is a template, so it should be null
        // beforehand to make the two cases distinguishable.
        if (read && made) *made = read.release();
        return QVOutcome();
    } catch (...) {
        return UdfReportException(UDF_ERROR_exception);
    }
}
