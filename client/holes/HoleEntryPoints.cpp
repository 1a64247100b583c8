/*
 * Runs the steps of hole recognition and turns exceptions and stop requests into status codes
 * instead of letting them out. The step entries reject missing arguments, copy the option record
 * where they take one, and, except for the snapping entry, hand their work as a lambda to one
 * shared frame. Recognition fills a feature list, chains and layers are built from those features,
 * and suppression, groove search, coaxial grouping and rounding then work on the chains or layers.
 * The whole-body recognition entries also attach scratch attributes to the body, which have to
 * come off again on success and on failure.
 */
#include "holes/HoleEntryPoints.h"

#include <chrono>
#include <cmath>
#include <memory>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/QVFaceDiagnosisInfo.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "holes/HoleStepAttributes.h"
#include "holes/HoleSuppressionTally.h"
#include "holes/chains/QVHoleChainBuilder.h"
#include "holes/chains/QVHoleLayer.h"
#include "holes/coaxial/QVCoaxialChainBuilder.h"
#include "holes/coaxial/QVHoleSuppressor.h"
#include "holes/grooves/QVHoleGrooveFinder.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/TopologyAccessors.h"

// Indexes 0 and 1 within the hole category stand for the documented codes 1200 and 1201, so the
// order of that category's entries matters here.
int aqv_hole_exception_status_code() { return make_category_error_code(WHL_STATUS_CATEGORY, 0); }
int aqv_hole_termination_status_code() { return make_category_error_code(WHL_STATUS_CATEGORY, 1); }

namespace {

int HoleEntryExceptionCode() { return aqv_hole_exception_status_code(); }
int HoleEntryTerminationCode() { return aqv_hole_termination_status_code(); }
int HoleEntryBadInputCode() { return make_category_error_code(QV_BASE_CATEGORY, 2); }

// The application's answer to "ABORT_STATUS": 0 asks to stop.
int HoleEntryGoOn() { return aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, 15), nullptr) != 0; }

// The frame of the step entries: ask, run the step in a catch-all guard, ask again when told to.
template <class Step>
QVOutcome RunHoleStep(int askAfter, Step step) {
    QVOutcome status(0);
    // A stop answered here leaves the step unrun. Output lists then keep their former content,
    // because the entries that empty them do so inside the step.
    if (!HoleEntryGoOn()) {
        status.code = HoleEntryTerminationCode();
        return status;
    }
    // The step gets the status by reference, so it can set a code or attach a detail itself.
    // Whatever it throws ends here.
    try {
        step(status);
    } catch (...) {
        status.code = HoleEntryExceptionCode();
    }
    // With askAfter 0 the second question is never put. A stop answered here overwrites the code
    // the step left, an exception code included, while results already written stay in the
    // caller's lists.
    if (askAfter && !HoleEntryGoOn()) status.code = HoleEntryTerminationCode();
    return status;
}

// The frame of the set-up and clean-up entries.
template <class Step>
QVOutcome RunHoleLibraryStep(Step step) {
    // This frame does not ask whether to go on, so set-up and clean-up run even when the
    // application wants to stop. The step gets no status; a throw is its only way to report
    // failure.
    QVOutcome status(0);
    try {
        step();
    } catch (...) {
        status.code = HoleEntryExceptionCode();
        // The event's argument lives on this stack frame, so the pointer is valid only until the
        // notification returns.
        int zero = 0;
        aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, 6), &zero);
    }
    return status;
}

// Takes the scratch attributes of a recognizer run off the body after the run threw, so that none
// outlives it; a failure here is not reported.
void HoleEntryCleanUpBody(int body) {
    // Each removal has its own guard, so that a throw from the first does not keep the second from
    // running. Nothing may escape, as this is called from inside exception handlers.
    try {
        RemoveHoleAttributesFromBody(body);
    } catch (...) {
    }
    try {
        RemoveUtilAttributes(body);
    } catch (...) {
    }
}

// The deletion walk shared by the list entries (see the record release functions).
template <class T>
QVOutcome DeleteHoleEntryList(AQVList<T*>* list) {
    QVOutcome status(0);
    // A null list counts as already empty and gives success, unlike the bad-input answer of the
    // step entries.
    if (!list) return status;
    try {
        // The head is deleted and then taken out, so the count falls with each pass and the loop
        // ends on an empty list. Null entries pass harmlessly through delete.
        while (list->GetCount() > 0) {
            T* item = (*list)[0];
            delete item;
            list->remove(0);
        }
    } catch (...) {
        status.code = HoleEntryExceptionCode();
    }
    return status;
}

QVOutcome HoleEntryBadInput() { return QVOutcome(HoleEntryBadInputCode()); }

// The recognizer hands the face lists of its diagnosis groups to whoever reads them: the entry
// deletes them once the status has its copy.
void ReleaseHoleDiagnosisGroups(QVHoleRecognizer& recognizer) { recognizer.ReleaseDiagnosisGroups(); }

}  // namespace

QVOutcome aqv_hole_initialize() {
    return RunHoleLibraryStep([] {
        InstallHoleRecognizerHooks();
        CreateHoleAttributeDefinitions();
    });
}

QVOutcome aqv_hole_terminate() {
    return RunHoleLibraryStep([] { DeleteHoleAttributeDefinitions(); });
}

QVOutcome aqv_recognize_holes(int body, AQVList<QVHoleFeature*>* holes, const HoleRecognizerOptions* options) {
    // Checked before the frame, so a missing list is reported without the application being asked
    // anything.
    if (!holes) return HoleEntryBadInput();
    const HoleRecognizerOptions working = options ? *options : HoleRecognizerOptions();
    return RunHoleStep(0, [&](QVOutcome& status) {
        // Declared outside the inner guard so that the handler can still reach the recognizer to
        // release its groups. It is null there when attaching the attributes or constructing the
        // recognizer threw.
        std::unique_ptr<QVHoleRecognizer> recognizer;
        try {
            AttachUtilAttributes(body);
            recognizer = std::make_unique<QVHoleRecognizer>(working);
            // Emptied only after the attributes are attached and the recognizer exists, so a
            // failure in either leaves the caller's list as it was.
            holes->RemoveAll();
            recognizer->RecognizeBody(body, *holes);
            // This entry puts no detail into its status, so the diagnosis groups are dropped
            // unread, even with diagnoseFaces on.
            ReleaseHoleDiagnosisGroups(*recognizer);
            RemoveUtilAttributes(body);
        } catch (...) {
            if (recognizer) ReleaseHoleDiagnosisGroups(*recognizer);
            HoleEntryCleanUpBody(body);
            // The exception is swallowed here after the body clean-up and never reaches the outer
            // frame, so the code has to be set by hand.
            status.code = HoleEntryExceptionCode();
        }
    });
}

QVOutcome aqv_recognize_holes_on_faces(AQVList<int> faces, AQVList<QVHoleFeature*>* holes,
                                       const HoleRecognizerOptions* options, const HoleGrowthSettings* growth) {
    if (!holes) return HoleEntryBadInput();
    const HoleRecognizerOptions working = options ? *options : HoleRecognizerOptions();
    // A given growth record replaces both of these values together; they are not merged field by
    // field.
    HoleGrowthSettings settings;
    settings.mode = 1;
    settings.addAdjacentFaces = 0;
    if (growth) settings = *growth;
    return RunHoleStep(1, [&](QVOutcome& status) {
        QVHoleRecognizer recognizer(working);
        try {
            holes->RemoveAll();
            AQVList<int> seeds(faces);
            recognizer.RecognizeFacesWithNeighbours(seeds, *holes, settings);
            if (working.GetDiagnoseFaces()) {
                auto* detail = new QVFaceDiagnosisInfo;
                // The detail is attached before it is filled, so it is already reachable through
                // the status if Fill throws. Fill must run before the groups are released, since
                // it reads them.
                status.SetDetail(detail);
                detail->Fill(recognizer.GetDiagnosisGroups());
            }
        } catch (...) {
            ReleaseHoleDiagnosisGroups(recognizer);
            // Rethrown so that the frame sets the exception code. This entry attaches no scratch
            // attributes itself, so releasing the groups is its only clean-up.
            throw;
        }
        ReleaseHoleDiagnosisGroups(recognizer);
    });
}

// The face only decides the sense of the run: once accepted, the whole body is recognized, not
// just the hole the face belongs to. The list is emptied before the face is tested, so a refused
// face yields an empty list and success.
QVOutcome aqv_recognize_holes_by_face(int body, int face, AQVList<QVHoleFeature*>* holes,
                                      const HoleRecognizerOptions* options) {
    if (!holes) return HoleEntryBadInput();
    const HoleRecognizerOptions working = options ? *options : HoleRecognizerOptions();
    return RunHoleStep(0, [&](QVOutcome& status) {
        std::unique_ptr<QVHoleRecognizer> owner;
        try {
            AttachUtilAttributes(body);
            owner = std::make_unique<QVHoleRecognizer>(working);
            QVHoleRecognizer& recognizer = *owner;
            holes->RemoveAll();
            const QVFace handle(face);
            int faceClass = HFC_NONE;
            if (face != 0) recognizer.ClassifyHoleFace(handle, faceClass);
            // Only the two cylindrical classes pass; any other class skips recognition.
            if (face != 0 && (faceClass == HFC_CYLINDRICAL || faceClass == HFC_CYLINDRICAL_APPROX)) {
                double radius = 0, halfAngle = 0;
                QVUnitVector axis;
                QVPosition axisPoint;
                recognizer.GetHoleFaceGeometry(handle, faceClass, radius, halfAngle, axis, axisPoint);
                const QVPosition inside = GetFaceInteriorPoint(handle);
                const QVUnitVector normal = handle.GetNormalAtPos(inside);
                const int side = recognizer.GetRadialSide(inside, normal, axisPoint, axis, 0);
                // The sense has to be switched before RecognizeBody runs. Side -1 clears it, side
                // 0 means no side could be told and nothing is recognized, and any other side
                // keeps the sense from the options.
                if (side == -1) recognizer.SetSense(0);
                if (side != 0) recognizer.RecognizeBody(body, *holes);
                ReleaseHoleDiagnosisGroups(recognizer);
            }
            RemoveUtilAttributes(body);
        } catch (...) {
            if (owner) ReleaseHoleDiagnosisGroups(*owner);
            HoleEntryCleanUpBody(body);
            status.code = HoleEntryExceptionCode();
        }
    });
}

QVOutcome aqv_build_hole_layers(AQVList<QVHoleFeature*>* holes, AQVList<QVHoleLayer*>* layers,
                                const HoleChainBuilderOptions* options) {
    if (!holes || !layers) return HoleEntryBadInput();
    const HoleChainBuilderOptions working = options ? *options : HoleChainBuilderOptions();
    // No inner guard is needed in this and the following entries: they attach nothing to a body,
    // so the frame's catch-all is enough.
    return RunHoleStep(1, [&](QVOutcome&) {
        layers->RemoveAll();
        QVHoleChainBuilder builder(working);
        builder.BuildChainsAndLayers(*holes, *layers);
    });
}

QVOutcome aqv_build_hole_chains(AQVList<QVHoleFeature*>* holes, AQVList<QVHoleChain*>* chains,
                                const HoleChainBuilderOptions* options) {
    if (!holes || !chains) return HoleEntryBadInput();
    const HoleChainBuilderOptions working = options ? *options : HoleChainBuilderOptions();
    return RunHoleStep(1, [&](QVOutcome&) {
        chains->RemoveAll();
        QVHoleChainBuilder builder(working);
        builder.BuildChains(*holes, *chains);
    });
}

QVOutcome aqv_delete_hole_layers(AQVList<QVHoleLayer*>* layers) { return DeleteHoleEntryList(layers); }

QVOutcome aqv_build_hole_chain_volumes(AQVList<QVHoleChain*>* chains) {
    if (!chains) return HoleEntryBadInput();
    return RunHoleStep(1, [&](QVOutcome&) {
        QVHoleChainVolumeBuilder builder;
        builder.BuildChainVolumes(*chains);
    });
}

// Halves round upwards, also below zero. Mode 1 with x = 100 turns 1234 into floor(12.34 + 0.5) *
// 100 = 1200.
double RoundValue(double v, double x, int mode) {
    if (mode == 1) {
        if (x > 1.0) return std::floor(v / x + 0.5) * x;
        // For steps up to 1 only the fraction is rounded, which keeps the quotient small for large
        // values. With x = 0.01, 2.347 splits into 2 and 0.347, and 34.7 rounds to 35, giving
        // 2.35. With x = 0.1, -1.26 splits into -2 and 0.74, giving -1.3.
        const double whole = std::floor(v);
        return whole + std::floor((v - whole) / x + 0.5) * x;
    }
    if (mode == 2) {
        const double whole = std::floor(v + 0.5);
        // The comparison is strict, so x = 0 changes nothing. With x = 0.001, 4.9996 becomes 5
        // while 4.998 stays. No value is further than 0.5 from its whole number, so any x above
        // 0.5 snaps everything.
        return std::fabs(v - whole) < x ? whole : v;
    }
    return v;
}

namespace {

void RoundHolePosition(QVPosition& p, double x, int mode) {
    for (int i = 0; i < 3; ++i) p[i] = RoundValue(p[i], x, mode);
}

}  // namespace

// Edits the chains and their holes in place. The same x and mode apply to positions, direction
// components, lengths and angles alike: with x = 0.01 in mode 1, a half angle of 0.7854 becomes
// 0.79.
int RoundChainGeometry(AQVList<QVHoleChain*>& chains, double x, int mode) {
    for (int c = 0; c < chains.GetCount(); ++c) {
        QVHoleChain* chain = chains[c];
        if (!chain) continue;
        RoundHolePosition(chain->origin, x, mode);
        RoundHolePosition(chain->axisPosition, x, mode);
        for (double& d : chain->direction) d = RoundValue(d, x, mode);
        for (int h = 0; h < chain->holes.GetCount(); ++h) {
            QVHoleFeature* hole = chain->holes[h];
            // A missing hole or parameter record is passed over, and the rest of the chain is
            // still rounded.
            if (!hole || !hole->param) continue;
            QVHoleParam* p = hole->param;
            for (QVPosition* point : {&p->end1AxisPoint, &p->end2AxisPoint, &p->end1Extreme, &p->end1Other,
                                      &p->end2Extreme, &p->end2Other, &p->axisPoint})
                RoundHolePosition(*point, x, mode);
            for (double& a : p->axis) a = RoundValue(a, x, mode);
            for (double* value : {&p->radius, &p->depth, &p->end1Radius, &p->end2Radius})
                *value = RoundValue(*value, x, mode);
            // The shape number says which derived record to expect, and the cast confirms it. On a
            // mismatch only the common fields above are rounded.
            if (hole->shape == 3 || hole->shape == 4) {
                if (auto* cone = dynamic_cast<QVHoleConeParam*>(p)) cone->halfAngle = RoundValue(cone->halfAngle, x, mode);
            }
            if (hole->shape == 5 || hole->shape == 6) {
                if (auto* torus = dynamic_cast<QVHoleTorusParam*>(p)) {
                    torus->minorRadius = RoundValue(torus->minorRadius, x, mode);
                    // The profile points are reached through accessors, so they are rounded as
                    // local copies. Without the three setter calls the record would keep its old
                    // points.
                    QVPosition centre, end, middle;
                    torus->GetProfileCentre(centre);
                    torus->GetProfileEnd(end);
                    torus->GetProfileMiddle(middle);
                    RoundHolePosition(centre, x, mode);
                    RoundHolePosition(end, x, mode);
                    RoundHolePosition(middle, x, mode);
                    torus->SetProfileCentre(centre);
                    torus->SetProfileEnd(end);
                    torus->SetProfileMiddle(middle);
                }
            }
        }
    }
    return 1;
}

QVOutcome aqv_round_hole_chain_geometry(AQVList<QVHoleChain*>* chains, int n) {
    if (!chains) return HoleEntryBadInput();
    return RunHoleStep(1, [&](QVOutcome&) {
        // n = 2 gives a step of 0.01, n = 0 gives 1 and n = -2 gives 100, so a negative n rounds
        // to tens, hundreds and so on.
        double step = 1.0;
        if (n < 0)
            for (int i = 0; i < -n; ++i) step *= 10.0;
        else
            for (int i = 0; i < n; ++i) step /= 10.0;
        RoundChainGeometry(*chains, step, 1);
    });
}

QVOutcome aqv_snap_hole_chain_geometry(AQVList<QVHoleChain*>* chains, double tolerance) {
    if (!chains) return HoleEntryBadInput();
    QVOutcome status(0);
    // The frame is written out here because a negative tolerance returns between the two
    // questions. The first question still comes before that test, so a stop is reported even then.
    if (!HoleEntryGoOn()) {
        status.code = HoleEntryTerminationCode();
        return status;
    }
    if (tolerance < 0) return status;
    try {
        RoundChainGeometry(*chains, tolerance, 2);
    } catch (...) {
        status.code = HoleEntryExceptionCode();
    }
    if (!HoleEntryGoOn()) status.code = HoleEntryTerminationCode();
    return status;
}

QVOutcome aqv_suppress_hole_layers(int body, AQVList<QVHoleLayer*>* layers, const HoleSuppressionOptions* options) {
    if (!layers) return HoleEntryBadInput();
    const HoleSuppressionOptions working = options ? *options : HoleSuppressionOptions();
    // No event follows the suppression: the one that used to follow named no entry of the hole
    // events table, and the suppressor reports its layers itself.
    return RunHoleStep(1, [&](QVOutcome&) {
        // The time covers building the suppressor and the suppression itself, but not the
        // suppressor's destruction. A run that throws skips the tally and adds nothing. The steady
        // clock keeps changes of the system time out of the figure.
        const auto suppressionStart = std::chrono::steady_clock::now();
        QVHoleSuppressor suppressor(body, working);
        suppressor.SuppressLayers(*layers);
        AddHoleSuppressionSeconds(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - suppressionStart).count());
    });
}

QVOutcome aqv_suppress_hole_chains(int body, AQVList<QVHoleChain*>* chains, const HoleSuppressionOptions* options) {
    // The options are dereferenced below without a fallback, so here a null record is bad input
    // rather than a request for defaults.
    if (!chains || !options) return HoleEntryBadInput();
    const HoleSuppressionOptions working = *options;
    return RunHoleStep(1, [&](QVOutcome&) {
        const auto suppressionStart = std::chrono::steady_clock::now();
        QVHoleSuppressor suppressor(body, working);
        suppressor.SuppressChains(*chains);
        AddHoleSuppressionSeconds(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - suppressionStart).count());
    });
}

QVOutcome aqv_find_coaxial_chain_info(AQVList<QVHoleLayer*>* layers, AQVList<QVCoaxialChainInfo*>* coaxial,
                                      const CoaxialChainOptions* options) {
    if (!layers || !coaxial) return HoleEntryBadInput();
    // These values hold only when no record is given; a given one replaces both.
    CoaxialChainOptions working;
    working.SetObstructionSamples(20);
    working.SetAcrossLayers(0);
    if (options) working = *options;
    return RunHoleStep(1, [&](QVOutcome&) {
        QVCoaxialChainBuilder builder(working);
        builder.BuildCoaxialChains(*layers, *coaxial);
    });
}

QVOutcome aqv_find_hole_grooves(AQVList<QVHoleChain*>* chains, AQVList<QVHoleGrooveFeature*>* grooves) {
    if (!chains || !grooves) return HoleEntryBadInput();
    // The entry does not empty the groove list itself before handing it to the finder.
    return RunHoleStep(1, [&](QVOutcome&) {
        QVHoleGrooveFinder finder;
        finder.FindGrooves(*chains, *grooves);
    });
}

QVOutcome aqv_delete_coaxial_chain_info(AQVList<QVCoaxialChainInfo*>* coaxial) {
    return DeleteHoleEntryList(coaxial);
}

QVOutcome aqv_find_hole_extent(QVHoleFeature* hole, const QVCoaxialChainInfo* coaxial, QVHoleNCMcInfo* extent,
                               const int* samples) {
    if (!extent) return HoleEntryBadInput();
    HoleExtentOptions working;
    working.SetObstructionSamples(20);
    if (samples) working.SetObstructionSamples(*samples);
    // A missing coaxial record is replaced by a default-constructed one, so the builder gets a
    // valid reference either way.
    const QVCoaxialChainInfo record = coaxial ? *coaxial : QVCoaxialChainInfo();
    return RunHoleStep(1, [&](QVOutcome&) {
        QVCoaxialChainBuilder builder(working);
        builder.ComputeHoleExtent(hole, record, extent);
    });
}

QVOutcome aqv_process_open_hole_ends(AQVList<QVHoleChain*>* chains) {
    if (!chains) return HoleEntryBadInput();
    // Asks only before the step, so a stop requested while the ends are being processed is not
    // reported by this entry.
    return RunHoleStep(0, [&](QVOutcome&) {
        QVCoaxialChainBuilder builder;
        builder.ProcessOpenHoleEnds(*chains);
    });
}
