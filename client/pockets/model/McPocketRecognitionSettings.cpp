/*
 * Copies, stores and frees the one array the record owns, and tests whether its set-up direction
 * can be used. Construction from another record and plain assignment share one path, the
 * assignment operator, so the list of fields to copy exists once. The array and its count change
 * together: replacement code builds the new array first, then releases the old one, then stores
 * pointer and count.
 */
#include "pockets/model/McPocketRecognitionSettings.h"

#include <algorithm>
#include <cmath>

// The in-class initializers run before this body, so PreferredDirections is already null when the
// assignment releases it.
McPocketRecognitionSettings::McPocketRecognitionSettings(const McPocketRecognitionSettings& other) {
    *this = other;
}

McPocketRecognitionSettings&
McPocketRecognitionSettings::operator=(const McPocketRecognitionSettings& other) {
    if (this == &other)
        return *this;
    // The array is copied first, so that an allocation failure leaves this record as it was.
    double* directions = nullptr;
    // A count without an array, or an array without a positive count, is copied as no directions
    // at all: null pointer and count 0.
    if (other.PreferredDirectionCount > 0 && other.PreferredDirections) {
        directions = new double[static_cast<size_t>(other.PreferredDirectionCount) * 3];
        std::copy(other.PreferredDirections, other.PreferredDirections + other.PreferredDirectionCount * 3,
                  directions);
    }
    ReleaseDirections();
    // Fields are copied one by one. A field added to the class must be added here too, or copies
    // silently keep its default and assigned records their former value.
    ReservedFlag = other.ReservedFlag;
    RecognizeBlends = other.RecognizeBlends;
    IgnoreOtherClueDirections = other.IgnoreOtherClueDirections;
    MultilevelBlind = other.MultilevelBlind;
    MultilevelThrough = other.MultilevelThrough;
    MachiningVolumeMode = other.MachiningVolumeMode;
    MachiningVolumeOption = other.MachiningVolumeOption;
    PreferredDirectionCount = directions ? other.PreferredDirectionCount : 0;
    PreferredDirections = directions;
    AngleTolerance = other.AngleTolerance;
    RecognizeThroughPockets = other.RecognizeThroughPockets;
    RecognizeThroughSlots = other.RecognizeThroughSlots;
    RecognizeBlindPockets = other.RecognizeBlindPockets;
    RecognizeVirtualBlindPockets = other.RecognizeVirtualBlindPockets;
    RecognizeCornerThroughPockets = other.RecognizeCornerThroughPockets;
    RecognizeTeeGrooves = other.RecognizeTeeGrooves;
    MachiningDirection = other.MachiningDirection;
    GenericProtrusions = other.GenericProtrusions;
    MillTurnFlats = other.MillTurnFlats;
    PartialVisibleFeatures = other.PartialVisibleFeatures;
    HoleCheck = other.HoleCheck;
    HoleUpperLimitDiameter = other.HoleUpperLimitDiameter;
    HoleMinimumWrapAngle = other.HoleMinimumWrapAngle;
    Reserved128 = other.Reserved128;
    BodyOrientation = other.BodyOrientation;
    UseAttachedBlendFeatures = other.UseAttachedBlendFeatures;
    NonUniformDraftAngle = other.NonUniformDraftAngle;
    CAxisFeatures = other.CAxisFeatures;
    SkipRejectionTests = other.SkipRejectionTests;
    TurnAxisDirection = other.TurnAxisDirection;
    TurnAxisPoint = other.TurnAxisPoint;
    BlankBodyTag = other.BlankBodyTag;
    SteppedPocketAsIsland = other.SteppedPocketAsIsland;
    SteppedPocketFlag2 = other.SteppedPocketFlag2;
    SteppedPocketFlag3 = other.SteppedPocketFlag3;
    Reserved216 = other.Reserved216;
    ProfileMerging = other.ProfileMerging;
    ObstructedFeatures = other.ObstructedFeatures;
    FastRecognition = other.FastRecognition;
    ReferenceBodyMode = other.ReferenceBodyMode;
    ReferenceBodyTag = other.ReferenceBodyTag;
    SkipSheetModel = other.SkipSheetModel;
    BuildSheetModel = other.BuildSheetModel;
    InvertedSide = other.InvertedSide;
    SplitSheets = other.SplitSheets;
    SheetGraphMode = other.SheetGraphMode;
    return *this;
}

McPocketRecognitionSettings::~McPocketRecognitionSettings() {
    ReleaseDirections();
}

// Leaves PreferredDirectionCount as it was, so a caller that goes on using the record must set the
// count afterwards, as both callers besides the destructor do.
void McPocketRecognitionSettings::ReleaseDirections() {
    delete[] PreferredDirections;
    PreferredDirections = nullptr;
}

void McPocketRecognitionSettings::SetPreferredDirections(int count, const double* values) {
    // Rejected input leaves the earlier directions in place, so a count of 0 does not clear them.
    if (count <= 0 || !values)
        return;
    // Three doubles per direction: a count of 2 allocates and copies 6. Copying before the release
    // also lets values point into the array this record holds now.
    double* directions = new double[static_cast<size_t>(count) * 3];
    std::copy(values, values + count * 3, directions);
    ReleaseDirections();
    PreferredDirections = directions;
    PreferredDirectionCount = count;
}

// The caller must provide room for GetPreferredDirectionCount() x 3 doubles, as the size of out is
// not checked. Without stored directions out stays untouched.
void McPocketRecognitionSettings::CopyPreferredDirections(double* out) const {
    if (!out || !PreferredDirections)
        return;
    std::copy(PreferredDirections, PreferredDirections + PreferredDirectionCount * 3, out);
}

int McPocketRecognitionSettings::HasDirection() const {
    // The comparison with 0 is exact, without a tolerance: a vector of length 1e-12 still counts
    // as a direction.
    const double length = MachiningDirection.len();
    return std::isfinite(length) && length != 0.0 ? 1 : 0;
}
