// The perimeter feature step: seen along one set-up direction, the side walls that form the part's
// outline become one perimeter feature when they close round the part, else open-profile features.
//
// The walls are the faces that the silhouette projection sets aside as lying along the direction.
// That projection is not part of this build: every attempt ends with the incorrect-set-up status
// (no face lies along the direction) and no feature is made.
#pragma once

#include "containers/CMfgPtrList.h"
#include "featuremodel/QVOutcome.h"

class QVBody;
class QVBox;
class QVUnitVector;

class CMfgPerimeterFeatureFinder {
public:
    // Appends the features found along the direction to `features`; a null direction is guessed
    // from the body's box. 1 when the last attempt ended with success, else 0 (at once for a null
    // body).
    int RecognizePerimeterFeatures(const QVBody& body, const QVUnitVector& direction, CMfgPtrList& features);
    // The axis normal to the box's largest face; on equal areas Z, then X, is kept.
    void GetBoxSetupDirection(const QVBox& box, QVUnitVector& direction);
    // One attempt along the direction; the status is written to `status` and returned.
    QVOutcome& RecognizePerimeterAlong(QVOutcome& status, const QVBody& body, const QVUnitVector& direction,
                                       CMfgPtrList& features);
};
