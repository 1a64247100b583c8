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
// The same restricted to the nodes the caller left unmarked, with fillets recognized only around
// the given faces.
QVOutcome RunLocalUdfRecognition(UdfRecognitionContext* context, const AQVList<int>& faces,
                                 const UdfTemplateList& templates, UdfFeatureList& collector, const int* blendFlag);
