// The library's own recognition drivers: every template of a list run over one recognition
// context, optionally with the part's chamfers and fillets bridged in the part graph first and
// handed to the recognized features afterwards, with progress written to the recognition log.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "udf/UdfRecognitionEntries.h"

struct UdfRecognitionContext;

// The recognition log: kind 4 a text, kind 1 an integer, kind 0 the end of an entry. The library
// opens no log stream, so entries go nowhere unless a stream is set.
void UdfLog(int kind, const void* value);
void SetUdfLogStream(std::FILE* stream);

// Whole-part recognition: each template's features, in template order, appended to the collector.
// With the blend flag set (non-null and non-zero) the blends are bridged first and attached after.
QVOutcome RunUdfRecognition(UdfRecognitionContext* context, const UdfTemplateList& templates,
                            UdfFeatureList& collector, const int* blendFlag);
// Recognition that takes each feature out of the part as soon as it is found: passes over the part
// graph's nodes, trying the templates in order from every node not used in the pass; a feature
// whose removal succeeds is marked suppressed, handed to the collector and announced
// (UDF_POST_ONE_SUPPRESSION), and the part graph is brought in line with the changed body. Passes
// repeat while one took a feature out. Nothing happens without a part graph.
QVOutcome RunUdfRecognitionWithSuppression(UdfRecognitionContext* context, const UdfTemplateList& templates,
                                           UdfFeatureList& collector, const int* blendFlag);
// Makes each feature's solid and takes the feature out of the body, through its template's
// recognizer (features without one are left as they are).
QVOutcome SuppressUdfFeatures(int body, UdfFeatureList& features);
// The same restricted to the nodes the caller left unmarked, with fillets recognized only around
// the given faces.
QVOutcome RunLocalUdfRecognition(UdfRecognitionContext* context, const AQVList<int>& faces,
                                 const UdfTemplateList& templates, UdfFeatureList& collector, const int* blendFlag);
