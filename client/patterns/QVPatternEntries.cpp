/*
 * Wraps the pattern algorithms in functions that report by status. An entry first clears the
 * caller's result, then checks its arguments, and some entries return success early for input that
 * needs no search. The rest goes through Run, which builds the algorithm over the data, calls
 * Recognize and then CleanUp, and turns a failed search or an exception into a failure code. The
 * index given to Run selects that code, so the indices must stay in step with the failure table.
 */
#include "patterns/QVPatternEntries.h"

#include <memory>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "patterns/QVPatternAlgoOptimal.h"

namespace {

// Follows the indices 0 to 6 that the entries below use for their own failures.
constexpr int kExceptionIndex = 7;

// Called from the catch blocks, so one exception gives one notification and one failure code.
QVOutcome ExceptionOutcome() {
    int zero = 0;
    aqv_notify_application(CodeOf(COMMON_EVENT_CATEGORY, "AQV_EXCEPTION"), &zero);
    return QVOutcome(PatternFailureCode(kExceptionIndex));
}

// Runs one algorithm: made from the data, driven once, cleaned up and destroyed.
// An exception inside the search still cleans up, so the instances it built are not lost.
template <class Algo, class Data, class Place>
QVOutcome Run(Data* data, Place& place, int failureIndex) {
    // Declared outside the try block so that the handler can still reach the algorithm and clean
    // it up.
    std::unique_ptr<Algo> algo;
    try {
        algo.reset(new Algo(data));
        QVOutcome status;
        if (!algo->Recognize(place)) status = QVOutcome(PatternFailureCode(failureIndex));
        // Runs after a failed search as well as a successful one, and before the unique_ptr
        // destroys the algorithm.
        algo->CleanUp();
        return status;
    } catch (...) {
        // Null when the algorithm's constructor threw, and then there is nothing to clean up. If
        // the CleanUp above threw, it is called a second time here, and the inner catch drops a
        // further exception so that the first one is still reported.
        if (algo) {
            try {
                algo->CleanUp();
            } catch (...) {
            }
        }
        return ExceptionOutcome();
    }
}

}  // namespace

int PatternFailureCode(int index) { return make_category_error_code(PATTERN_ERROR_CATEGORY, index); }

QVOutcome aqv_pattern_recognize_linear(QVLinearPatternData* data, QVLinearPattern** result) {
    if (result) *result = nullptr;
    try {
        if (!data || !result) return QVOutcome(PatternFailureCode(0));
        // Success here comes with a null result, so callers must test the pointer as well as the
        // status. With variable pitch on, a pitch of 2.5 returns here, while the defaults of 0.0
        // and -1 go on to the search.
        if (data->IsVariablePitch() && (data->GetMaxSkip() > 0 || data->GetPitch() > 0)) return QVOutcome();
    } catch (...) {
        return ExceptionOutcome();
    }
    return Run<QVLinearPatternAlgo>(data, result, 0);
}

QVOutcome aqv_pattern_recognize_rectangular(QVRectPatternData* data, QVRectPattern** result) {
    if (result) *result = nullptr;
    if (!data || !result) return QVOutcome(PatternFailureCode(1));
    return Run<QVRectPatternAlgo>(data, result, 1);
}

QVOutcome aqv_pattern_recognize_circular(QVCircPatternData* data, QVCircPattern** result) {
    if (result) *result = nullptr;
    try {
        if (!data || !result) return QVOutcome(PatternFailureCode(2));
        // Same rule as in the linear entry: variable pitch with a positive pitch or skip means
        // success and a null result.
        if (data->IsVariablePitch() && (data->GetMaxSkip() > 0 || data->GetPitch() > 0)) return QVOutcome();
    } catch (...) {
        return ExceptionOutcome();
    }
    return Run<QVCircPatternAlgo>(data, result, 2);
}

QVOutcome aqv_pattern_recognize_mirror(QVMirrorPatternData* data, QVMirrorPattern** result) {
    if (result) *result = nullptr;
    if (!data || !result) return QVOutcome(PatternFailureCode(0));
    if (data->GetFirstSide().GetCount() == 0 || data->GetSecondSide().GetCount() == 0) return QVOutcome();
    return Run<QVMirrorPatternAlgo>(data, result, 0);
}

QVOutcome aqv_pattern_recognize_polar(QVPolarPatternData* data, QVPolarPattern** result) {
    if (result) *result = nullptr;
    if (!data || !result) return QVOutcome(PatternFailureCode(3));
    return Run<QVPolarPatternAlgo>(data, result, 3);
}

QVOutcome aqv_pattern_recognize_linear_optimal(QVLinearPatternDataOptimal* data, AQVList<QVLinearPattern*>& result) {
    // Drops entries left from an earlier call, so the list is empty even when the data is null.
    result = AQVList<QVLinearPattern*>();
    if (!data) return QVOutcome(PatternFailureCode(4));
    return Run<QVLinearPatternAlgoOptimal>(data, result, 4);
}

QVOutcome aqv_pattern_recognize_rectangular_optimal(QVRectPatternDataOptimal* data, AQVList<QVRectPattern*>& result) {
    result = AQVList<QVRectPattern*>();
    if (!data) return QVOutcome(PatternFailureCode(5));
    return Run<QVRectPatternAlgoOptimal>(data, result, 5);
}

QVOutcome aqv_pattern_recognize_circular_optimal(QVCircPatternDataOptimal* data, AQVList<QVCircPattern*>& result) {
    result = AQVList<QVCircPattern*>();
    if (!data) return QVOutcome(PatternFailureCode(6));
    return Run<QVCircPatternAlgoOptimal>(data, result, 6);
}
