// The status-returning interface of the user-defined feature library: its start and end, the
// recognition contexts, the four recognition drivers, the deletion of single templates and features, and the user-defined
// feature file, which holds one template with its type:
//
//     <udf_feature>
//        <feature_type> UdfFaceset </feature_type>
//   ... the template text ...
//     </udf_feature>
//
// Every entry returns a QVOutcome: 0 for success, else a code of the "UDF" error category
// (UdfTemplate.h). An exception escaping an entry sends the "Common" AQV_EXCEPTION event and gives
// UDF_ERROR_exception unless the entry names another code.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "udf/UdfRecognitionEntries.h"

class UdfFacesetFeature;
class UdfFacesetTemplate;
class UdfTemplateBase;
struct UdfRecognitionContext;

// UDF_ERROR_initialize_failed when the library is started already (nothing changes) or when its
// set-up throws (it then stays unstarted). Sets up the graph vocabulary and the attribute
// definitions.
QVOutcome udf_initialize();
// Runs whatever the state: releases the definitions and the vocabulary; the library is not
// started afterwards. UDF_ERROR_terminate_failed when that throws.
QVOutcome udf_terminate();
int udf_is_initialized();

// A new recognition context on the body into `context`; udf_delete_part_graph deletes it (a null
// context is fine) and nulls the pointer.
QVOutcome udf_create_part_graph(int body, UdfRecognitionContext** context);
QVOutcome udf_delete_part_graph(UdfRecognitionContext** context);

// The recognition drivers (UdfRecognitionDrivers.h) as library entries. The first three build a
// recognition context on the body for the call and destroy it afterwards; the local one runs on
// the caller's context. A null blend flag counts as 0; the flag is read once, before the run. The
// drivers' own status is not passed on: a run that ends reports success, one that throws
// UDF_ERROR_exception. Features go to the collector and belong to the caller.
QVOutcome udf_recognize(int body, const UdfTemplateList& templates, UdfFeatureList& collector, const int* blendFlag);
// Every feature is taken out of the body as soon as it is found (suppressed flag 1, its solid kept
// by the feature), and the context's graph follows the changed body.
QVOutcome udf_recognize_with_suppression(int body, const UdfTemplateList& templates, UdfFeatureList& collector,
                                         const int* blendFlag);
// Makes each feature's solid and takes the feature out of the body.
QVOutcome udf_suppress_features(int body, UdfFeatureList& features);
QVOutcome udf_recognize_local(UdfRecognitionContext* context, const AQVList<int>& faces,
                              const UdfTemplateList& templates, UdfFeatureList& collector, const int* blendFlag);

QVOutcome udf_delete_feature(UdfFacesetFeature* feature);
QVOutcome udf_delete_template(UdfFacesetTemplate* source);

// Writes the template's feature file at the path, replacing any file there. Nothing for a null
// template; a path that cannot be opened is not an error.
QVOutcome udf_write_feature_file(UdfTemplateBase* source, const char* path);
// Reads the template of the feature file at the path into `made` (the caller owns it). A file that
// cannot be opened, one that does not begin with "<udf_feature>" and a feature type other than
// "UdfFaceset" give success and no template. A malformed file (a graph that does not read, a token
// too long, binary data, a file beyond UdfTextSource::kMaxFileBytes) gives
// UDF_ERROR_cannot_create_template, no template, and a text detail "path:line: what is wrong".
QVOutcome udf_read_feature_file(const char* path, UdfFacesetTemplate** made);
