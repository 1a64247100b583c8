/*
 * Turns the user-feature settings into the plain option values of a faceset template, starting
 * from the defaults and converting each angle from degrees to radians.
 */
#include "udf/UdfTemplateOptions.h"

#include "featuremodel/CMfgRecognitionOptions.h"
#include "geometry/QVTolerance.h"

UdfFacesetTemplateOptions UdfFacesetTemplateOptions::FromSettings(const UdfRecognitionOptions& settings) {
    UdfFacesetTemplateOptions options;
    options.SetShape(settings.GetRelaxGeometry());
    // Angle 2 feeds the shape allowance, while 0 and 1 feed the reference and variable ones; a
    // setting of 90 is stored as about 1.5708.
    options.SetShapeAngleTolerance(settings.GetAngle(2) * QV_DEGREE_TO_RADIAN);
    options.SetBase(settings.GetRelaxSurroundingGeometry());
    options.SetSameSize(settings.GetRecognizeSameSizeFeatures());
    options.SetIgnoreInnerLoopPockets(settings.GetIgnoreInnerLoopPockets());
    options.SetComputeOrientation(settings.GetComputeFeatureOrientation());
    options.SetMarkSameSized(settings.GetMarkSameSizedSimilarFeatures());
    options.SetReferenceAngleTolerance(settings.GetAngle(0) * QV_DEGREE_TO_RADIAN);
    options.SetVariableAngleTolerance(settings.GetAngle(1) * QV_DEGREE_TO_RADIAN);
    return options;
}
