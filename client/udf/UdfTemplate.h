// The faceset template: a user-defined feature made from faces the user picked on a part. It owns
// its data (a private copy of the part body with the template faces, options and entity ids) and
// its recognizer; it is made from a selection by udf_create_template, and written to and read from
// its text:
//
//   <faceset_feature>
//   <feature_data>
//        <feature_name> NAME </feature_name>
//   </feature_data>
//   <feature_recognizer>
//   <feature_grammar>
//   ... the start and target graphs ...
//   </feature_grammar>
//   </feature_recognizer>
//   </faceset_feature>
//
// Options, face lists, bodies and id maps are not written: a template read from text has a name,
// default options and its grammar, and owns no kernel body.
#pragma once

#include <iosfwd>

#include "featuremodel/QVOutcome.h"
#include "udf/UdfFacesetRecognizer.h"
#include "udf/UdfTemplateBase.h"
#include "udf/UdfTemplateData.h"

// Entries of the "UDF" error category; the code of an entry is
// make_category_error_code(UDF_ERROR_CATEGORY, entry).
enum UdfErrorEntry {
    UDF_ERROR_exception = 0,
    UDF_ERROR_initialize_failed = 1,
    UDF_ERROR_cannot_create_template = 2,
    UDF_ERROR_invalid_part = 3,
    UDF_ERROR_clue_finder_failed = 4,
    UDF_ERROR_graph_matcher_failed = 5,
    UDF_ERROR_interact_feature_failed = 6,
    UDF_ERROR_create_feature_solid_failed = 7,
    UDF_ERROR_feature_suppress_failed = 8,
    UDF_ERROR_terminate_failed = 9,
    UDF_ERROR_disconnected_face_template = 10,
    UDF_ERROR_zero_face_template = 11,
};

// The outcome of an entry of the category (0 is not success here: entry 0 is the exception code).
QVOutcome UdfError(UdfErrorEntry entry);
// The status-returning convention for a caught exception: the "Common" AQV_EXCEPTION event with a
// pointer to an int 0 (the reply is ignored), then the entry's code.
QVOutcome UdfReportException(UdfErrorEntry entry);

class UdfFacesetTemplate : public UdfTemplateBase {
public:
    // Tokens of the template text outside its sections are at most this long.
    static constexpr int kMaxToken = 31;

    // No data, no recognizer; to be read from text.
    UdfFacesetTemplate() = default;
    // The template's own data is built from the selection data (none when that fails); a new
    // recognizer.
    explicit UdfFacesetTemplate(UdfFacesetTemplateData& selection);
    // Removes and deletes the user-feature attributes of the part body's faces and edges, then
    // releases the template body; the base deletes recognizer and data.
    ~UdfFacesetTemplate() override;

    const char* GetTemplateType() override;
    int ReadTemplate(UdfTextSource* source) override;
    void WriteTemplate(std::ostream* out) override;
    // "\nFeature : %s\n", the options line and the recognizer's grammar summary.
    void Dump(std::ostream* out);

    UdfFacesetTemplateData* GetFacesetData() const { return static_cast<UdfFacesetTemplateData*>(m_data); }
    UdfFacesetRecognizer* GetFacesetRecognizer() const { return static_cast<UdfFacesetRecognizer*>(m_recognizer); }
    int GetPartBody() const { return m_partBody; }
    void SetPartBody(int body) { m_partBody = body; }
    // The number of feature faces of its data; 0 without data.
    int GetFeatureFaceCount() const;

private:
    int m_partBody = 0;
};

// Makes a template from the selection data (built by the selection constructor, markFaces set by
// the caller); the template goes to `made` only on success. With markFaces 1 the selected faces
// carry, afterwards, a user-feature attribute with their 1-based ordinal and the identity of the
// template's name text as owner mark. A disconnected or empty selection gives
// UDF_ERROR_invalid_part, a selection whose template body or grammar cannot be made (the body copy
// fails, or the copy keeps none of the selected faces) UDF_ERROR_cannot_create_template; both leave
// the faces' attributes as they were. An exception gives UDF_ERROR_exception after the
// AQV_EXCEPTION event.
QVOutcome udf_create_template(UdfFacesetTemplateData* selection, UdfFacesetTemplate** made);
