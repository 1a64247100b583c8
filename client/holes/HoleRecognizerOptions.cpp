/*
 * Translates the page record of hole options into the separate option records of the recognizer,
 * the chain builder, the suppression and the coaxial grouping. Each function overwrites its output
 * completely, so values set earlier by a caller do not survive.
 */
#include "holes/HoleRecognizerOptions.h"

#include "geometry/QVVector.h"

void FillHoleRecognizerOptions(const HoleRecognitionOptions& page, int bodySense, HoleRecognizerOptions& out) {
    // Fields not set below, such as mergeSplitFaces and the required direction, end up at their
    // defaults.
    out = HoleRecognizerOptions();
    out.SetPositionTolerance(page.GetHolePositionTolerance());
    out.SetAngleTolerance(page.GetAngleTolerance());
    out.SetVertexPropagation(page.GetVertexPropagation());
    out.SetUpperLimitDiameter(page.GetUpperLimitDiameter());
    out.SetDepressionSense(bodySense);
    out.SetMergeDisconnectedHoles(page.GetDisconnectedHoles());
    out.SetRecognizePartialHoleWithInteraction(page.GetPartialHoleWithInteraction());
    out.SetRecognizeHoleWithProtrusion(page.GetHoleWithProtrusion());
    out.SetRecognizeBoss(page.GetBoss());
    out.SetRecognizeMixedTypeHole(page.GetMixedTypeHole());
    out.SetRecognizePartialBoss(page.GetPartialBoss());
    out.SetSkipRegionCheck(0);
    out.SetRecognizeSphericalHole(page.GetSphericalHole());
}

void FillHoleChainBuilderOptions(const HoleRecognitionOptions& page, const double* setupDirection,
                                 HoleChainBuilderOptions& out) {
    out = HoleChainBuilderOptions();
    out.SetPositionTolerance(page.GetHolePositionTolerance());
    out.SetAngleTolerance(page.GetAngleTolerance());
    out.SetToleranceFactor(page.GetToleranceFactor());
    // A null pointer or a zero vector keeps the default direction with flag 1; (0, 0, 1) is stored
    // with flag 0.
    if (setupDirection && !(QVVector(setupDirection[0], setupDirection[1], setupDirection[2]) == QVNullVector))
        out.SetDirection(setupDirection, 0);
    out.SetPartialHole(page.GetPartialHole());
    // The setter converts degrees to radians, so a page value of 180 is stored as pi.
    out.SetMinimumWrapAngle(page.GetMinimumWrapAngle());
    // Either boss switch gives 1. Boss defaults to 1, so the 0 must be written explicitly.
    out.SetBoss(page.GetBoss() || page.GetPartialBoss() ? 1 : 0);
    out.SetMixedTypeHole(page.GetMixedTypeHole());
    out.SetSplitInaccessibleHoleChain(page.GetSplitInaccessibleHoleChain());
    out.SetCorrectHoleChainAxis(page.GetCorrectHoleChainAxis());
}

void FillHoleSuppressionOptions(const HoleRecognitionOptions& page, HoleSuppressionOptions& out) {
    out = HoleSuppressionOptions();
    out.SetAllowVoidRegion(page.GetVoidRegion());
    // The default is 1, so this call does change the record.
    out.SetFifthSwitch(0);
}

void FillCoaxialChainOptions(const HoleRecognitionOptions& page, CoaxialChainOptions& out) {
    out = CoaxialChainOptions();
    out.SetObstructionSamples(page.GetObstructionCheckSamples());
    // Any nonzero page value is reduced to 1.
    out.SetAcrossLayers(page.GetCoaxialHoleChainsAcrossLayers() ? 1 : 0);
}
