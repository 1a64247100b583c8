/*
 * Runs one recognizer operation per call and reports how it went as an outcome. The recognizing
 * entries differ in the lambda they hand to Run, which builds a recognizer for that call, passes
 * it to the lambda and reads a nonzero answer as success. Settings and recognizer are local to
 * Run, so nothing a recognition changes in them reaches the next call. Results go past Run,
 * through the caller's pointers and lists that the lambdas capture. Deleting features needs no
 * recognizer and has its own try block.
 */
#include "SweepFeature/SweepEntries.h"

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"

namespace {

QVOutcome Failed() { return QVOutcome(CodeOf(QV_BASE_CATEGORY, "QV_FAILED")); }

template <class Operation>
QVOutcome Run(const SweepRecognizerSettings* given, Operation operation) {
    // The recognizer gets the address of this local copy, so the copy is declared first and
    // outlives it; the caller's object is only read.
    SweepRecognizerSettings settings;
    if (given) settings = *given;
    try {
        WQCSweepRecognizer recognizer(&settings);
        return operation(recognizer) != 0 ? QVOutcome() : Failed();
    } catch (...) {
        int zero = 0;
        aqv_notify_application(CodeOf(COMMON_EVENT_CATEGORY, "AQV_EXCEPTION"), &zero);
        return Failed();
    }
}

}  // namespace

QVOutcome aqv_sweep_recognize(const AQVList<int>& faces, WQCSweepFeature** feature,
                              const SweepRecognizerSettings* settings) {
    return Run(settings, [&](WQCSweepRecognizer& r) { return r.RecognizeFromFaces(faces, feature); });
}

QVOutcome aqv_sweep_recognize_with_entity(const AQVList<int>& faces, const int* entity, WQCSweepFeature** feature,
                                          const SweepRecognizerSettings* settings) {
    return Run(settings, [&](WQCSweepRecognizer& r) { return r.RecognizeWithEntity(faces, entity, feature); });
}

QVOutcome aqv_sweep_recognize_pair(const AQVList<int>& faces, WQCSweepFeature** feature,
                                   const SweepRecognizerSettings* settings) {
    return Run(settings, [&](WQCSweepRecognizer& r) {
        // Cleared before the count check, so a call with one face gives QV_FAILED and leaves null
        // in *feature, not an old pointer.
        if (feature) *feature = nullptr;
        if (faces.GetCount() < 2 || !feature) return 0;
        // The side faces are walked from the end faces and the section path runs on them; the
        // two-face path answers when that builds nothing.
        return r.RecognizeFromEndFaces(faces, feature);
    });
}

QVOutcome aqv_sweep_recognize_between_faces(const AQVList<int>& faces, AQVList<WQCSweepFeature*>& features,
                                            const SweepRecognizerSettings* settings) {
    return Run(settings, [&](WQCSweepRecognizer& r) { return r.RecognizeSweepsBetweenTwoFaces(faces, features); });
}

QVOutcome aqv_sweep_recognize_end_face(const AQVList<int>& faces, WQCSweepFeature** feature,
                                       const SweepRecognizerSettings* settings) {
    return Run(settings, [&](WQCSweepRecognizer& r) { return r.RecognizeEndFaceSweep(faces, feature); });
}

QVOutcome aqv_sweep_section_from_end_faces(const AQVList<int>& faces, WQCSweepSectionResult** result,
                                           const SweepRecognizerSettings* settings) {
    return Run(settings, [&](WQCSweepRecognizer& r) { return r.RecognizeSweepFromEndFaces(faces, result); });
}

QVOutcome aqv_sweep_section_from_side_faces(const AQVList<int>& faces, WQCSweepSectionResult** result,
                                            const SweepRecognizerSettings* settings) {
    return Run(settings, [&](WQCSweepRecognizer& r) { return r.RecognizeSweepFromSideFaces(faces, result); });
}

QVOutcome aqv_sweep_delete_features(AQVList<WQCSweepFeature*>& features) {
    try {
        // A feature may stand in the list only once, since each entry is deleted; a null entry
        // does no harm. The list is emptied after the loop, so it keeps no pointers to deleted
        // features.
        for (int i = 0; i < features.GetCount(); ++i) delete features[i];
        features.RemoveAll();
    } catch (...) {
        return QVOutcome(CodeOf(QV_BASE_CATEGORY, "QV_EXCEPTION"));
    }
    return QVOutcome();
}
