// The recognizer object, its work record, and the diagnosis records and acceptance limits.
#include "holes/recognizer/QVHoleRecognizer.h"

#include <cstring>

#include "geometry/QVTolerance.h"
#include "profiles/QVRegion.h"

// Turns an option record into the state a recognition run works from, and keeps the account of
// refused faces. Sense, convexity codes and required direction are all derived from the options,
// so they are set together by the option constructor and by SetOptions. Acceptance tests then
// judge a finished candidate against those options, answering 1 to keep it and 0 to drop it.
// Refusals collect per face in diagnoses; GroupDiagnoses later moves them into face lists, one per
// diagnosis, which this object does not free on destruction.
QVHoleCandidate::~QVHoleCandidate() {
    if (partialBoundary) {
        // Has to run before the delete, because it works on the list itself.
        DeleteFinLoop(*partialBoundary);
        delete partialBoundary;
        partialBoundary = nullptr;
    }
    for (int i = 0; i < regionBoundaries.GetCount(); ++i) delete regionBoundaries[i];
    regionBoundaries.RemoveAll();
}

void QVHoleCandidate::SetPartialBoundary(const AQVList<int>& coedges) {
    // The list is allocated on first use, so a null pointer means that no partial boundary was
    // ever set.
    if (!partialBoundary) partialBoundary = new AQVList<QVFin*>;
    MakeFinLoop(*partialBoundary, coedges);
}

namespace {

// The option record's required direction as a unit vector; the null unit vector when none.
QVUnitVector HrRequiredDirection(const HoleRecognizerOptions& options) {
    double d[3] = {0.0, 0.0, 0.0};
    options.GetDirection(d);
    const QVVector v(d[0], d[1], d[2]);
    // A null vector cannot be normalised; the null unit vector returned here is what
    // MatchesRequiredDirection reads as no restriction.
    if (v == QVNullVector) return QVNullUnitVector;
    return normalise(v);
}

void HrComputeProfileArcHook(QVHoleFeature* hole) {
    // A temporary default recognizer, so the arc points are computed in sense 1 whatever the sense
    // of the run that made the hole.
    QVHoleRecognizer recognizer;
    recognizer.ComputeProfileArcPoints(hole);
}

int HrFaceSideHook(QVHoleParam* param, int coedge, int otherCoEdge) {
    // Stays 0, meaning not told, when the call below writes nothing for missing inputs.
    int side = 0;
    GetFaceSideAtCoEdge(param, QVCoEdge(coedge), QVCoEdge(otherCoEdge), side);
    return side;
}

}  // namespace

void InstallHoleRecognizerHooks() {
    SetHoleProfileArcComputer(&HrComputeProfileArcHook);
    SetHoleFaceSideTest(&HrFaceSideHook);
}

QVHoleRecognizer::QVHoleRecognizer(const HoleRecognizerOptions& opts) : options(opts) {
    InstallHoleRecognizerHooks();
    SetSense(options.GetDepressionSense());
    direction = HrRequiredDirection(options);
}

QVHoleRecognizer::QVHoleRecognizer() {
    InstallHoleRecognizerHooks();
    SetSense(1);
}

QVHoleRecognizer::~QVHoleRecognizer() {
    // The grouped face lists belong to whoever read them (the entry point hands them on).
    diagnosisGroups.RemoveAll();
    diagnoses.RemoveAll();
}

void QVHoleRecognizer::SetSense(int value) {
    int mode = 1;
    GetQVGlobalMode(3, &mode);
    // Global mode 0 overrides the caller; otherwise any nonzero value counts as 1.
    sense = (mode == 0) ? 1 : (value ? 1 : 0);
    static const int depressionCodes[6] = {0, 2, 1, 3, 5, 6};
    // Same roles with the codes swapped in pairs: 0 with 1, 2 with 3, 5 with 6. HCR_RIM, for
    // instance, is 0 for depressions and 1 for protrusions.
    static const int protrusionCodes[6] = {1, 3, 0, 2, 6, 5};
    const int* codes = sense ? depressionCodes : protrusionCodes;
    for (int i = 0; i < 6; ++i) convexityCodes[i] = codes[i];
}

void QVHoleRecognizer::SetOptions(const HoleRecognizerOptions& opts) {
    options = opts;
    SetSense(options.GetDepressionSense());
    direction = QVNullUnitVector;
    direction = HrRequiredDirection(options);
}

// ---------------------------------------------------------------------------------------------
// Diagnosis and acceptance limits.

void QVHoleRecognizer::RecordDiagnosis(int face, int code) { diagnoses[face] = WHL_DIAGNOSIS_CATEGORY.GetEntry(code); }

int QVHoleRecognizer::MatchesRequiredDirection(const QVHoleCandidate& candidate) const {
    if (direction == QVNullUnitVector || options.GetUseDirection() == 0) return 1;
    return parallel(candidate.axis, direction) != 0 ? 1 : 0;
}

// Refuses only a partial protrusion that wraps a full turn while partial bosses are requested; a
// half turn of about 3.14 passes.
int QVHoleRecognizer::CheckPartialBossWrap(const QVHoleCandidate& candidate, double wrapAngle) const {
    if (options.GetRecognizePartialBoss() && candidate.volumeType == HVT_PROTRUSION && candidate.isPartial &&
        wrapAngle >= HOLE_FULL_TURN)
        return 0;
    return 1;
}

int QVHoleRecognizer::IsWithinDiameterLimit(const QVHoleCandidate& candidate) const {
    const double limit = options.GetUpperLimitDiameter();
    double diameter = 0.0;
    switch (candidate.faceClass) {
        case HFC_CYLINDRICAL:
        case HFC_CYLINDRICAL_APPROX:
            // The wider end decides: end radii 2 and 5 give a diameter of 10.
            diameter = 2.0 * (candidate.end1Radius > candidate.end2Radius ? candidate.end1Radius : candidate.end2Radius);
            break;
        case HFC_TOROIDAL:
        case HFC_TOROIDAL_APPROX:
        case HFC_SPHERICAL:
        case HFC_SPHERICAL_APPROX:
            diameter = 2.0 * candidate.radius;
            break;
        default:
            // Other classes keep diameter 0 and so pass any limit that is not negative.
            break;
    }
    // The 1e-8 margin keeps a diameter equal to the limit acceptable despite rounding.
    return diameter > limit + 1e-8 ? 0 : 1;
}

// Drops the refusals of faces that ended up in a feature after all. It only reaches entries still
// in diagnoses, so it must come before GroupDiagnoses.
void QVHoleRecognizer::ForgetDiagnosesOfFeatures(AQVList<QVHoleFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        QVHoleFeature* feature = features[i];
        if (!feature) continue;
        AQVList<int> faces;
        feature->GetAllFaces(faces, 0);
        for (int k = 0; k < faces.GetCount(); ++k)
            if (diagnoses.Contains(faces[k])) diagnoses.RemoveKey(faces[k]);
    }
}

// The map's keys are themselves the owned lists, so pointers a caller took from the groups dangle
// afterwards.
void QVHoleRecognizer::ReleaseDiagnosisGroups() {
    AQVOrderedMap<AQVList<int>*, QVCodeEntry>::POSITION pos = diagnosisGroups.GetStartPosition();
    while (pos) {
        AQVList<int>* faces = nullptr;
        QVCodeEntry entry{};
        diagnosisGroups.GetNextAssoc(pos, faces, entry);
        delete faces;
    }
    diagnosisGroups.RemoveAll();
}

void QVHoleRecognizer::GroupDiagnoses() {
    if (diagnoses.IsEmpty()) return;
    // Covers the codes of HoleDiagnosisCode, 0 to 8.
    for (int code = 0; code <= 8; ++code) {
        const QVCodeEntry entry = WHL_DIAGNOSIS_CATEGORY.GetEntry(code);
        if (AQVList<int>* faces = CollectFacesWithDiagnosis(entry.name)) diagnosisGroups[faces] = entry;
    }
}

// Takes the matching faces out of diagnoses, so a second call with the same name finds nothing.
// The caller owns the returned list.
AQVList<int>* QVHoleRecognizer::CollectFacesWithDiagnosis(const char* name) {
    if (!name) return nullptr;
    AQVList<int> found;
    AQVOrderedMap<int, QVCodeEntry>::POSITION pos = diagnoses.GetStartPosition();
    while (pos) {
        int face = 0;
        QVCodeEntry entry{nullptr, nullptr};
        diagnoses.GetNextAssoc(pos, face, entry);
        if (entry.name && std::strcmp(entry.name, name) == 0) {
            found.Add(face);
            // GetNextAssoc has already moved pos past this entry when its key is removed.
            diagnoses.RemoveKey(face);
        }
    }
    // Null rather than an empty list, so GroupDiagnoses makes no group for an unused code.
    if (found.GetCount() == 0) return nullptr;
    AQVList<int>* list = new AQVList<int>;
    for (int i = 0; i < found.GetCount(); ++i) list->Add(found[i]);
    return list;
}
