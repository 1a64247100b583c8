// The steps of the mill-turn process that belong to turned-part recognition: the profiles of the
// regions, the conversion of small bores into holes and the residual recognition of a region's
// unexplained faces.
//
// Each of them stands on the axis profile builder or on the hole recognizer, neither of which is
// part of this build. Until they are, the steps check their input and then do nothing and say so:
// no profile is stored (0), the feature list keeps its features, and the residual recognition
// finds no feature.
#include "featuremodel/TurnRegions.h"
#include "geometry/QVTolerance.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/TurnRegionResidualContext.h"

#include <cmath>

int CMfgMillTurnProcess::BuildMappedRegionProfile(TqvRegionInfo* record, int resultBody, const double*, int) {
    if (!record || resultBody == 0) return 0;
    // The section of the result body and of the region's faces comes from the axis profile
    // builder; without it no profile is made and the record keeps its earlier profile.
    return 0;
}

int CMfgMillTurnProcess::BuildRegionFaceProfile(TqvRegionInfo* record, const double*, int) {
    if (!record) return 0;
    return 0;
}

void CMfgMillTurnProcess::ConvertSmallBores(const double*, const double*, CMfgPtrList&) {
    CMfgTurnOptions turn;
    options.GetTurnOptions(turn);
    if (std::fabs(turn.GetMaxHoleDiameter()) < QV_RESABS) return;
    // Bores below the limit would be recognized again as holes; without the hole recognizer the
    // turned features stay as they are rather than being removed with nothing in their place.
}

int CMfgMillTurnProcess::RecognizeRegionResidue(TurnRegionResidualContext&, int, CMfgPtrList&, TqvRegionInfo* record,
                                                CMfgPtrList&) {
    if (!record) return 0;
    // Without an axis profile no face set can be peeled: nothing is recognized.
    return 1;
}
