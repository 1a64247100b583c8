// The status-returning interface of the user-defined feature library: its start and end, the
// recognition contexts, the deletion of single templates and features, and the user-defined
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
