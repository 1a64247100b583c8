// Orderings of pockets along their axis, of sheet features and of visible faces by level, the
// clean-up of the pockets a cluster does not keep, and the passing of per-edge values between
// stacked profiles. The comparisons never answer 0 and suit the list sort, which puts x ahead of
// the pivot p when compare(p, x) is -1.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVVector.h"

class McPocketRecognitionContext;
class McPocketRecognitionSettings;
class McPocketSheetFeature;
class QVMcPocketCluster;
class QVMcPocketFeature;
class QVVisibleFace;

// Sorted with it, pockets run from the farthest along the pivot's axis to the nearest; pockets at
// one height by increasing number.
int ComparePocketsAlongAxis(QVMcPocketFeature* a, QVMcPocketFeature* b);
// Level 0 first, then decreasing level; equal levels by increasing number.
int CompareSheetFeatures(McPocketSheetFeature* a, McPocketSheetFeature* b);
// Level 0 first, then decreasing level.
int CompareVisibleFacesByLevel(QVVisibleFace* a, QVVisibleFace* b);

// Deletes from each cluster (unless it is headed by a kind 7, 8 or 9 pocket) the pockets that are
// neither open nor mill-turn flats and have no support face (outside machining-volume runs), are
// excluded, or fail the keep test. Returns the number of clusters.
int RemoveRejectedClusterPockets(const McPocketRecognitionSettings& settings,
                                 AQVList<QVMcPocketCluster*>& clusters);

// Carries the values of MA from the edges of A to the edges of B straight along d, taking every
// matched edge out of B. Lists of different sizes are not matched: the size of B is returned;
// otherwise the size of A.
int MatchEdgesAlongDirection(const AQVList<int>& a, AQVList<int>& b, const AQVOrderedMap<int, int>& ma,
                             AQVOrderedMap<int, int>& mb, const QVUnitVector& d);
// The same for a B with more edges than A: its degenerate remaining edges take the value of their
// tangent neighbour. Returns the number of edges left in B when it was larger.
int MatchEdgesAlongDirectionWithRemainder(const AQVList<int>& a, AQVList<int>& b,
                                          const AQVOrderedMap<int, int>& ma, AQVOrderedMap<int, int>& mb,
                                          const QVUnitVector& d);

// Pipeline hooks after recognition and after chaining and profiling; they do nothing.
void OnPocketsRecognized(McPocketRecognitionContext* context, AQVList<QVMcPocketFeature*>& pockets);
void OnPocketsClustered(McPocketRecognitionContext* context, AQVList<QVMcPocketCluster*>& clusters);
