// The list, map and array instances over the element types of this layer and of the geometry
// values that the recognizers keep in them. None of them owns what a pointer item points to;
// DeleteAll of the pointer lists deletes the items on request.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/QVArray.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class CflFeature;

// One heap value per measured value of the sweep recognizer; DeleteAll frees them.
typedef AQVList<double*> QVDoublePtrList;
typedef AQVList<QVPosition*> QVPositionPtrList;
// Face-id lists, compared by the inner list's address, never by content.
typedef AQVList<AQVList<int>*> QVIntListPtrList;
// Running axis number to direction.
typedef AQVOrderedMap<int, QVUnitVector> QVAxisDirectionMap;
typedef AQVOrderedMap<int, void*> QVIntPointerMap;
typedef AQVArray<QVUnitVector> QVUnitVectorArray;

// The blend features that the generic milling recognizer finds on faces: a list of them, and face
// tag to the feature found on the face (null when none). Neither deletes a feature.
typedef AQVList<CflFeature*> CflFeaturePtrList;
typedef AQVOrderedMap<int, CflFeature*> QVFaceBlendFeatureMap;
