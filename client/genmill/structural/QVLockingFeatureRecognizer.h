// The locking-feature recognizer of the structural-feature core: a notch or slot cut into the
// profile between two parallel planar faces of equal size (a locking notch, an end slot). In each
// removed volume it pairs the planar faces across the extrude direction that face each other with
// equal area, lets the extruded feature analyzer describe the extrusion between them, and makes a
// locking feature (type 43) whose faces are the corresponding faces of the part.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "genmill/structural/QVStructuralStock.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class CMfgFeature;
class QVExtrudedFaceSet;
class QVFace;

class QVLockingFeatureRecognizer {
public:
    // Appends the locking features of the model's removed volumes to the list. 1 when it ran (also
    // without removed volumes); 0 when the part has no faces.
    int Recognize(const QVStructuralModel& model, CMfgPtrList& features);

    // Maps each face of the volumes to the part face on which the face's inner point lies. 1.
    int MapVolumeFacesToPart(const QVTagList& volumes, const QVTagList& partFaces,
                             AQVOrderedMap<int, int>& volumeToPart) const;
    // The face pairs of every volume, their features appended to the list; 0 for an empty list or a
    // volume without faces.
    int FindFacePairs(const QVTagList& volumes, const QVUnitVector& direction,
                      const AQVOrderedMap<int, int>& volumeToPart, CMfgPtrList& features) const;
    // Pairs the candidate faces (facing each other, equal areas) and analyses each pair; 0 when a
    // successful analysis gives a face set that makes no feature (the search among these faces
    // ends), else 1.
    int RecognizeFromOppositeFaces(const QVTagList& candidates, const AQVOrderedMap<int, int>& volumeToPart,
                                   CMfgPtrList& features) const;
    // The first face of the list on which the point lies; 1 when found.
    int FindFaceContainingPoint(const QVPosition& point, const QVTagList& faces, int& face) const;
    // The locking feature of the face set: its two caps' part faces the CSFs, the one part face of
    // its walls the CEF, the outline of the feature body the bottom sheet and that sheet moved over
    // the depth the top sheet. 0 with `feature` null when the face set does not qualify.
    int CreateLockingFeature(const QVExtrudedFaceSet& faceSet, const AQVOrderedMap<int, int>& volumeToPart,
                             CMfgFeature*& feature) const;
};
