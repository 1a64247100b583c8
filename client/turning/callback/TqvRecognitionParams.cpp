/*
 * Copies the user's turn options into the recognition record through its setters, in one pass and
 * with no result. Plain choices overwrite the record each time, while limits and tolerances are
 * written only under a condition. Whatever is not written keeps the value the record came with, so
 * a fresh record supplies the defaults.
 */
#include "turning/callback/TqvRecognitionParams.h"

#include "featuremodel/CMfgRecognitionOptions.h"

void FillRecognitionParams(const CMfgTurnOptions& options, TqvRecognitionParams& params) {
    params.SetPrePassSwitch(1);
    // Without suppression a fresh record keeps 0.01 and 0.5; with it they become ten and fifty
    // times smaller.
    if (options.GetSuppressFilletsAndChamfers()) {
        params.SetFirstTolerance(0.001);
        params.SetSecondTolerance(0.01);
    }
    params.SetGenericGrooves(options.GetGenericGrooves());
    params.SetMultipleChildGrooves(options.GetGroovesWithMultipleChildren());
    params.SetOnly45DegreeChamfers(options.GetSuppressOnly45DegreeChamfers());
    // An unflagged limit is skipped, not cleared: a reused record keeps the limit of its earlier
    // fill.
    if (options.GetMaxGrooveBaseWidthFlag()) params.SetGrooveBaseWidth(options.GetMaxGrooveBaseWidth());
    if (options.GetMaxIdGrooveBaseWidthFlag()) params.SetInnerGrooveBaseWidth(options.GetMaxIdGrooveBaseWidth());
    if (options.GetMaxOdGrooveBaseWidthFlag()) params.SetOuterGrooveBaseWidth(options.GetMaxOdGrooveBaseWidth());
    if (options.GetMaxFaceGrooveBaseWidthFlag())
        params.SetFaceGrooveBaseWidth(options.GetMaxFaceGrooveBaseWidth());
    if (options.GetGrooveLeadAngleFlag()) params.SetGrooveLeadAngle(options.GetGrooveLeadAngle());
    params.SetVeeGrooves(options.GetVeeGrooves());
    // This angle has no set flag of its own; unflagged, a fresh record stays at 60.
    if (options.GetMaxVeeGrooveAngleFlag()) params.SetMaxVeeGrooveAngle(options.GetMaxVeeGrooveAngle());
    params.SetDovetailGrooves(options.GetDovetailGrooves());
    params.SetContourGrooves(options.GetContourGrooves());
    params.SetProfileDefinitionPath(options.GetProfileDefinitionFile());
    params.SetRadiusGrooves(options.GetRadiusGrooves());
    params.SetConcaveSignatureAngle(options.GetGrooveConcaveAngle());
    params.SetJoinInnerProfileSegments(options.GetJoinDisconnectedIdSegments());
}
