// The chamfer or fillet feature of a pocket face, asked by every pocket stage: recognized once per
// face and cached on the face (normal mode), or taken from the feature that the chamfer and fillet
// library attached to the face (attached-feature mode), with sizes negated for a body read in
// reversed orientation.
#pragma once

#include "containers/AQVList.h"

class CflFeature;
class McPocketRecognitionSettings;

// 1 when the face is known as a blend face, with its feature (in attached-feature mode the feature
// may be null). 0 otherwise: feature null when the face was examined and is no blend face,
// untouched when the face was not examined (blend handling off) or carries no attached feature.
int GetFaceCflFeature(const McPocketRecognitionSettings& settings, int face, CflFeature*& feature);
// Changes the sign of every size value of each feature (kinds 1 to 4; a vertex chamfer has none).
// Its own inverse. Returns the number of entries of the list.
int NegateCflFeatureSizes(AQVList<CflFeature*>& features);
// The features of the list of which some blend face is already marked by the lookup.
void CollectAlreadyAttributedFeatures(const AQVList<CflFeature*>& features, AQVList<CflFeature*>& out);
// Adds each feature's first blend face (0 for an empty list) to the target; returns the number of
// entries of the feature list.
int CollectCflFeatureFirstFaces(const AQVList<CflFeature*>& features, AQVList<int>& target);

// The feature that the chamfer and fillet library attached to the face (its feature-face
// attribute): 1 with the feature (null for a bare mark), 0 when the face carries no such attribute.
int McPocketFindAttachedCflFeature(int face, CflFeature*& feature);

// The clones with reversed sizes made for attached features (attached feature -> clone), owned.
int GetCflFeatureCloneCount();
// The pocket module's tear-down: deletes every clone, in the order made, and empties the map and
// the completion marks.
void McPocketModuleTearDown();
