// The option record of one pocket recognition run. A pocket mapper fills one from the user's
// recognition options before each run; the pipeline driver, every recognizer and profiler and each
// recognition context keep their own copy. The record is a value with one owned array (the
// preferred directions), so every copy is deep; nothing in it outlives the run.
#pragma once

#include "geometry/QVVector.h"

class McPocketRecognitionSettings {
public:
    McPocketRecognitionSettings() = default;
    McPocketRecognitionSettings(const McPocketRecognitionSettings& other);
    McPocketRecognitionSettings& operator=(const McPocketRecognitionSettings& other);
    ~McPocketRecognitionSettings();

    // Ignored when count <= 0 or values is null; else keeps its own copy of count x 3 doubles.
    void SetPreferredDirections(int count, const double* values);
    int GetPreferredDirectionCount() const { return PreferredDirectionCount; }
    // Copies count x 3 doubles to out; nothing for a null out.
    void CopyPreferredDirections(double* out) const;
    // The owned array (null when there is none); count x 3 doubles, x, y, z per direction.
    const double* GetPreferredDirections() const { return PreferredDirections; }

    void SetMachiningDirection(const QVVector& direction) { MachiningDirection = direction; }
    void GetMachiningDirection(QVVector& direction) const { direction = MachiningDirection; }
    // 1 when the set-up direction is a direction: its length is a number and not 0. A direction
    // with a component that is not a number (or infinite) is none, like the null vector.
    int HasDirection() const;
    void SetTurnAxis(const QVVector& direction, const QVVector& point) {
        TurnAxisDirection = direction;
        TurnAxisPoint = point;
    }
    void GetTurnAxis(QVVector& direction, QVVector& point) const {
        direction = TurnAxisDirection;
        point = TurnAxisPoint;
    }

#define KIVU_POCKET_SETTING(type, name)                                                                      \
    type Get##name() const {                                                                                 \
        return name;                                                                                         \
    }                                                                                                        \
    void Set##name(type value) {                                                                             \
        name = value;                                                                                        \
    }
    KIVU_POCKET_SETTING(int, ReservedFlag)
    KIVU_POCKET_SETTING(int, RecognizeBlends)
    KIVU_POCKET_SETTING(int, IgnoreOtherClueDirections)
    KIVU_POCKET_SETTING(int, MultilevelBlind)
    KIVU_POCKET_SETTING(int, MultilevelThrough)
    KIVU_POCKET_SETTING(int, MachiningVolumeMode)
    KIVU_POCKET_SETTING(int, MachiningVolumeOption)
    KIVU_POCKET_SETTING(double, AngleTolerance)
    KIVU_POCKET_SETTING(int, RecognizeThroughPockets)
    KIVU_POCKET_SETTING(int, RecognizeThroughSlots)
    KIVU_POCKET_SETTING(int, RecognizeBlindPockets)
    KIVU_POCKET_SETTING(int, RecognizeVirtualBlindPockets)
    KIVU_POCKET_SETTING(int, RecognizeCornerThroughPockets)
    KIVU_POCKET_SETTING(int, RecognizeTeeGrooves)
    KIVU_POCKET_SETTING(int, GenericProtrusions)
    KIVU_POCKET_SETTING(int, MillTurnFlats)
    KIVU_POCKET_SETTING(int, PartialVisibleFeatures)
    KIVU_POCKET_SETTING(int, HoleCheck)
    KIVU_POCKET_SETTING(double, HoleUpperLimitDiameter)
    KIVU_POCKET_SETTING(double, HoleMinimumWrapAngle)
    KIVU_POCKET_SETTING(int, Reserved128)
    KIVU_POCKET_SETTING(int, BodyOrientation)
    KIVU_POCKET_SETTING(int, UseAttachedBlendFeatures)
    KIVU_POCKET_SETTING(int, NonUniformDraftAngle)
    KIVU_POCKET_SETTING(int, CAxisFeatures)
    KIVU_POCKET_SETTING(int, SkipRejectionTests)
    KIVU_POCKET_SETTING(int, BlankBodyTag)
    KIVU_POCKET_SETTING(int, SteppedPocketAsIsland)
    KIVU_POCKET_SETTING(int, SteppedPocketFlag2)
    KIVU_POCKET_SETTING(int, SteppedPocketFlag3)
    KIVU_POCKET_SETTING(int, Reserved216)
    KIVU_POCKET_SETTING(int, ProfileMerging)
    KIVU_POCKET_SETTING(int, ObstructedFeatures)
    KIVU_POCKET_SETTING(int, FastRecognition)
    // Profiler switches: reference-body mode and its body, the sheet model switches and the side
    // the final profiles face.
    KIVU_POCKET_SETTING(int, ReferenceBodyMode)
    KIVU_POCKET_SETTING(int, ReferenceBodyTag)
    KIVU_POCKET_SETTING(int, SkipSheetModel)
    KIVU_POCKET_SETTING(int, BuildSheetModel)
    KIVU_POCKET_SETTING(int, InvertedSide)
    KIVU_POCKET_SETTING(int, SplitSheets)
    // The profiler's sheet graph: 1 the face-level graph, 0 the general graph.
    KIVU_POCKET_SETTING(int, SheetGraphMode)
#undef KIVU_POCKET_SETTING

private:
    void ReleaseDirections();

    int ReservedFlag = 1;
    // Chamfers and fillets are recognized and looked through during pocket recognition.
    int RecognizeBlends = 1;
    int IgnoreOtherClueDirections = 0;
    int MultilevelBlind = 0;
    int MultilevelThrough = 0;
    // 1 for machining-volume runs: the chainer keeps unmatched pockets, the sequencer only sorts.
    int MachiningVolumeMode = 0;
    int MachiningVolumeOption = 0;
    int PreferredDirectionCount = 0;
    double* PreferredDirections = nullptr; // owned, PreferredDirectionCount x 3, or null
    // Radians; the angle window of the edge-angle tests.
    double AngleTolerance = 0.1;
    int RecognizeThroughPockets = 1;
    int RecognizeThroughSlots = 0;
    int RecognizeBlindPockets = 1;
    int RecognizeVirtualBlindPockets = 0;
    int RecognizeCornerThroughPockets = 0;
    int RecognizeTeeGrooves = 0;
    QVVector MachiningDirection;
    int GenericProtrusions = 0;
    int MillTurnFlats = 0;
    int PartialVisibleFeatures = 0;
    int HoleCheck = 0;
    double HoleUpperLimitDiameter = 0.0;
    double HoleMinimumWrapAngle = 3.14159265358979;
    int Reserved128 = 0;
    // 1 the body is read as it is; 0 reversed (convexities and normals read inverted).
    int BodyOrientation = 1;
    // Take the blends attached to the faces by the chamfer and fillet library instead of
    // recognizing them.
    int UseAttachedBlendFeatures = 0;
    int NonUniformDraftAngle = 0;
    int CAxisFeatures = 0;
    int SkipRejectionTests = 0;
    QVVector TurnAxisDirection;
    QVVector TurnAxisPoint;
    int BlankBodyTag = 0;
    int SteppedPocketAsIsland = 0;
    int SteppedPocketFlag2 = 0;
    int SteppedPocketFlag3 = 0;
    int Reserved216 = 0;
    int ProfileMerging = 1;
    int ObstructedFeatures = 0;
    int FastRecognition = 0;
    // Profiler switches.
    int ReferenceBodyMode = 0;
    int ReferenceBodyTag = 0;
    int SkipSheetModel = 0;
    int BuildSheetModel = 1;
    int InvertedSide = 1;
    // 1: sheets that fell apart are split while the sheet model is completed.
    int SplitSheets = 0;
    // The profiler's sheet graph mode.
    int SheetGraphMode = 1;
};
