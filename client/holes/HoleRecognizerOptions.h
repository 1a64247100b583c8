// The option records of the hole steps, one per step of the hole entry points: the recognizer,
// the chain and layer builder, the suppression, the coaxial chain groups and the hole extents.
// Plain values: nothing owned, copied member by member. Switches are ints (0 off); tolerances and
// diameters in model units. The hole mapper fills them from the "Hole Feature Options" page
// record (HoleRecognitionOptions) with the Fill functions below; other callers start from the
// defaults and use the setters.
#pragma once

#include "featuremodel/CMfgRecognitionOptions.h"

class HoleRecognizerOptions {
public:
    HoleRecognizerOptions() = default;
    HoleRecognizerOptions(const HoleRecognizerOptions&) = default;
    HoleRecognizerOptions& operator=(const HoleRecognizerOptions&) = default;
    ~HoleRecognizerOptions() = default;

    int GetMergeSplitFaces() const { return mergeSplitFaces; }
    void SetMergeSplitFaces(int v) { mergeSplitFaces = v; }
    double GetPositionTolerance() const { return positionTolerance; }
    void SetPositionTolerance(double v) { positionTolerance = v; }
    double GetAngleTolerance() const { return angleTolerance; }
    void SetAngleTolerance(double v) { angleTolerance = v; }
    int GetRecognizeBoss() const { return recognizeBoss; }
    void SetRecognizeBoss(int v) { recognizeBoss = v; }
    int GetRecognizeHoleWithProtrusion() const { return recognizeHoleWithProtrusion; }
    void SetRecognizeHoleWithProtrusion(int v) { recognizeHoleWithProtrusion = v; }
    int GetRecognizeSphericalHole() const { return recognizeSphericalHole; }
    void SetRecognizeSphericalHole(int v) { recognizeSphericalHole = v; }
    int GetRecognizePartialHoleWithInteraction() const { return recognizePartialHoleWithInteraction; }
    void SetRecognizePartialHoleWithInteraction(int v) { recognizePartialHoleWithInteraction = v; }
    double GetUpperLimitDiameter() const { return upperLimitDiameter; }
    void SetUpperLimitDiameter(double v) { upperLimitDiameter = v; }
    int GetRecognizePartialBoss() const { return recognizePartialBoss; }
    void SetRecognizePartialBoss(int v) { recognizePartialBoss = v; }
    int GetRecognizeMixedTypeHole() const { return recognizeMixedTypeHole; }
    void SetRecognizeMixedTypeHole(int v) { recognizeMixedTypeHole = v; }
    int GetVertexPropagation() const { return vertexPropagation; }
    void SetVertexPropagation(int v) { vertexPropagation = v; }
    int GetDepressionSense() const { return depressionSense; }
    void SetDepressionSense(int v) { depressionSense = v; }
    int GetMergeDisconnectedHoles() const { return mergeDisconnectedHoles; }
    void SetMergeDisconnectedHoles(int v) { mergeDisconnectedHoles = v; }
    // The required hole direction (the null vector: any) and its use flag, stored together.
    void GetDirection(double out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = direction[i];
    }
    void SetDirection(const double v[3], int flag) {
        for (int i = 0; i < 3; ++i) direction[i] = v[i];
        useDirection = flag;
    }
    int GetUseDirection() const { return useDirection; }
    int GetSkipRegionCheck() const { return skipRegionCheck; }
    void SetSkipRegionCheck(const int& v) { skipRegionCheck = v; }
    // Whether refused faces get a diagnosis; fixed at construction.
    int GetDiagnoseFaces() const { return diagnoseFaces; }

    int mergeSplitFaces = 1;
    double positionTolerance = 0.001;
    double angleTolerance = 0.001;
    int recognizeBoss = 0;
    int recognizeHoleWithProtrusion = 0;
    int recognizeSphericalHole = 0;
    int recognizePartialHoleWithInteraction = 0;
    double upperLimitDiameter = 1e100;
    int recognizePartialBoss = 0;
    int recognizeMixedTypeHole = 0;
    int vertexPropagation = 0;
    int depressionSense = 1;
    int mergeDisconnectedHoles = 0;
    double direction[3] = {0, 0, 0};
    int useDirection = 1;
    int skipRegionCheck = 0;
    // On, so that every run records why faces were refused; no setter.
    int diagnoseFaces = 1;
};

class HoleChainBuilderOptions {
public:
    HoleChainBuilderOptions() = default;
    HoleChainBuilderOptions(const HoleChainBuilderOptions&) = default;
    HoleChainBuilderOptions& operator=(const HoleChainBuilderOptions&) = default;
    ~HoleChainBuilderOptions() = default;

    double GetPositionTolerance() const { return PositionTolerance; }
    void SetPositionTolerance(double v) { PositionTolerance = v; }
    double GetAngleTolerance() const { return AngleTolerance; }
    void SetAngleTolerance(double v) { AngleTolerance = v; }
    int GetPartialHole() const { return PartialHole; }
    void SetPartialHole(int v) { PartialHole = v; }
    // Radians are kept; the setter takes degrees.
    double GetMinimumWrapAngle() const { return MinimumWrapAngle; }
    void SetMinimumWrapAngle(double degrees) { MinimumWrapAngle = degrees * 3.1415926535898 / 180.0; }
    int GetToleranceFactor() const { return ToleranceFactor; }
    void SetToleranceFactor(int v) { ToleranceFactor = v; }
    int GetMixedTypeHole() const { return MixedTypeHole; }
    void SetMixedTypeHole(int v) { MixedTypeHole = v; }
    int GetBoss() const { return Boss; }
    void SetBoss(int v) { Boss = v; }
    // The set-up direction of the direction pass (null: no pass) and its flag, stored together.
    void GetDirection(double out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = Direction[i];
    }
    void SetDirection(const double v[3], int flag) {
        for (int i = 0; i < 3; ++i) Direction[i] = v[i];
        DirectionOnly = flag;
    }
    int GetDirectionOnly() const { return DirectionOnly; }
    int GetChainBySharedSurface() const { return ChainBySharedSurface; }
    void SetChainBySharedSurface(int v) { ChainBySharedSurface = v; }
    int GetSplitInaccessibleHoleChain() const { return SplitInaccessibleHoleChain; }
    void SetSplitInaccessibleHoleChain(int v) { SplitInaccessibleHoleChain = v; }
    int GetCorrectHoleChainAxis() const { return CorrectHoleChainAxis; }
    void SetCorrectHoleChainAxis(int v) { CorrectHoleChainAxis = v; }
    int GetFindRecesses() const { return FindRecesses; }
    void SetFindRecesses(int v) { FindRecesses = v; }

    double PositionTolerance = 0.001;
    double AngleTolerance = 0.001;
    int PartialHole = 1;
    double MinimumWrapAngle = 3.1415926535898;
    int ToleranceFactor = 4;
    int MixedTypeHole = 0;
    int Boss = 1;
    double Direction[3] = {0, 0, 0};
    int DirectionOnly = 1;
    int ChainBySharedSurface = 0;
    int SplitInaccessibleHoleChain = 0;
    int CorrectHoleChainAxis = 0;
    int FindRecesses = 0;
};

class HoleSuppressionOptions {
public:
    int GetIncludeDepressions() const { return IncludeDepressions; }
    void SetIncludeDepressions(int v) { IncludeDepressions = v; }
    int GetIncludeProtrusions() const { return IncludeProtrusions; }
    void SetIncludeProtrusions(int v) { IncludeProtrusions = v; }
    int GetAllowVoidRegion() const { return AllowVoidRegion; }
    void SetAllowVoidRegion(int v) { AllowVoidRegion = v; }
    // Two further switches that the suppression does not read; the hole mapper clears the second.
    int GetThirdSwitch() const { return ThirdSwitch; }
    void SetThirdSwitch(int v) { ThirdSwitch = v; }
    int GetFifthSwitch() const { return FifthSwitch; }
    void SetFifthSwitch(int v) { FifthSwitch = v; }

    int IncludeDepressions = 1;  // 0: layers or chains of depressions are left alone
    int IncludeProtrusions = 0;  // 0: layers or chains of protrusions are left alone
    int ThirdSwitch = 0;
    int AllowVoidRegion = 0;  // 1: a deletion may split the remaining faces into more groups
    int FifthSwitch = 1;
};

class CoaxialChainOptions {
public:
    int GetObstructionSamples() const { return ObstructionSamples; }
    void SetObstructionSamples(int v) { ObstructionSamples = v; }
    int GetAcrossLayers() const { return AcrossLayers; }
    void SetAcrossLayers(int v) { AcrossLayers = v; }

    int ObstructionSamples = 20;  // sample points per end boundary for the obstruction rays
    int AcrossLayers = 0;         // 1: coaxial chains of all layers are grouped together
};

class HoleExtentOptions {
public:
    int GetObstructionSamples() const { return ObstructionSamples; }
    void SetObstructionSamples(int v) { ObstructionSamples = v; }

    int ObstructionSamples = 20;
};

// The hole mapper's filling of the step records from the page record: each record is reset to its
// defaults, then the fields that follow the page are set.
// bodySense: the mapper's body-sense flag (1 by default), which becomes depressionSense.
void FillHoleRecognizerOptions(const HoleRecognitionOptions& page, int bodySense, HoleRecognizerOptions& out);
// setupDirection: the recognition options' set-up direction (may be null); a non-null vector is
// stored as the direction with the flag 0.
void FillHoleChainBuilderOptions(const HoleRecognitionOptions& page, const double* setupDirection,
                                 HoleChainBuilderOptions& out);
void FillHoleSuppressionOptions(const HoleRecognitionOptions& page, HoleSuppressionOptions& out);
void FillCoaxialChainOptions(const HoleRecognitionOptions& page, CoaxialChainOptions& out);
