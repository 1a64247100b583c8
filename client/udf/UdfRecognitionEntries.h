// The entries by which the user-feature mapper recognizes a list of templates on a body or on
// selected faces of it, orients the features found and deletes them.
//
// Every entry returns a QVOutcome. An exception escaping a recognition or orientation entry is
// reported to the application (the "Common" AQV_EXCEPTION event with a pointer to an int 0) and
// gives UDF_ERROR_exception.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"

class UdfFacesetFeature;
class UdfFacesetTemplate;

typedef AQVList<UdfFacesetTemplate*> UdfTemplateList;
typedef AQVList<UdfFacesetFeature*> UdfFeatureList;

// Appends every template's instances, templates in list order (null entries skipped), all found on
// one part graph of the body: a face that an earlier template took as a feature face is not matched
// again.
QVOutcome udf_recognize_templates(int body, const UdfTemplateList& templates, UdfFeatureList& features);
// The same, only on the selected faces of the body.
QVOutcome udf_recognize_templates_local(int body, const AQVList<int>& faces, const UdfTemplateList& templates,
                                        UdfFeatureList& features);
// Gives a placement to every feature whose template asks for orientation and for same-size
// features (both options on): the frame its template's orientation clues give on its faces and
// edges (the seed's placement is the identity).
QVOutcome udf_compute_feature_orientations(UdfFeatureList& features);
// Deletes every feature of the list and empties it.
QVOutcome udf_delete_features(UdfFeatureList& features);
QVOutcome udf_delete_templates(UdfTemplateList& templates);
// Templates with more feature faces first.
QVOutcome udf_sort_templates(UdfTemplateList& templates);
// The comparison of the sort: 0 when either is null, -1 when a has fewer feature faces than b,
// else 1.
int udf_compare_templates(UdfFacesetTemplate* a, UdfFacesetTemplate* b);
