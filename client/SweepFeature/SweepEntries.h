// The status-returning entries through which the rest of the system runs the sweep recognizer.
// Each builds a recognizer from the caller's settings (the defaults for null), runs one operation,
// and turns its answer into an outcome: code 0 on success, "QV_FAILED" of "QV_BASE" otherwise. An
// exception never leaves an entry: it gives "QV_FAILED" and one "AQV_EXCEPTION" notification of
// the "Common" category. What an entry hands out belongs to the caller, also on failure.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"

class SweepRecognizerSettings;
class WQCSweepFeature;
class WQCSweepSectionResult;

// The main entry: end faces of the face set, section path, then the region recognition.
QVOutcome aqv_sweep_recognize(const AQVList<int>& faces, WQCSweepFeature** feature,
                              const SweepRecognizerSettings* settings);
// The faces that border the picked end face `*entity` seed the recognition.
QVOutcome aqv_sweep_recognize_with_entity(const AQVList<int>& faces, const int* entity, WQCSweepFeature** feature,
                                          const SweepRecognizerSettings* settings);
// The first two faces are the end faces: the side faces between them are collected and the section
// path runs on them; when it builds nothing, the two-face path runs on the given faces.
QVOutcome aqv_sweep_recognize_pair(const AQVList<int>& faces, WQCSweepFeature** feature,
                                   const SweepRecognizerSettings* settings);
// The first two faces bound bands of faces between them; each band's sweep is appended to the list
// (which the caller owns with its features). Fails unless both faces have an outer loop.
QVOutcome aqv_sweep_recognize_between_faces(const AQVList<int>& faces, AQVList<WQCSweepFeature*>& features,
                                            const SweepRecognizerSettings* settings);
// The end faces of the face set from its boundaries, then the section path between them.
QVOutcome aqv_sweep_recognize_end_face(const AQVList<int>& faces, WQCSweepFeature** feature,
                                       const SweepRecognizerSettings* settings);
// The section-based recognition of a swept cut from its picked end faces or from its picked side
// faces; the record written through `result` (with the bodies it owns) is the caller's.
QVOutcome aqv_sweep_section_from_end_faces(const AQVList<int>& faces, WQCSweepSectionResult** result,
                                           const SweepRecognizerSettings* settings);
QVOutcome aqv_sweep_section_from_side_faces(const AQVList<int>& faces, WQCSweepSectionResult** result,
                                            const SweepRecognizerSettings* settings);
// Deletes every feature of the list and empties it.
QVOutcome aqv_sweep_delete_features(AQVList<WQCSweepFeature*>& features);
