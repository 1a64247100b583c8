// Routines over face-id and coedge-id lists that the pocket recognizers share: the blends seen
// across a pocket's boundary coedges, the check of a pocket direction against the planar face
// beyond a concave wall, the order of two lists by contact with a reference list, the step-floor
// test of a pocket's floor, the faces and blends beyond the blends around a face set, and the
// contact tests of a boundary with its faces.
//
// The first argument is the list worked on; lists marked out are added to without repeats and
// every other list is only read. Null faces, coedges and features give 0 or no change.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"

class CflFeature;
class McPocketRecognitionContext;
class QVMcPocketCluster;
class QVMcPocketFeature;

// --- Profile curve arrays ---------------------------------------------------------------------
// The curves of a coedge chain for a sheet: per coedge a kernel copy of its edge's curve turned to
// run the way the coedge does, and its start position (three coordinates); an open chain (last end
// away from the first start) is closed by a line from the last end to the first start, with that
// end's position. count is the number of curves. The result is 0 when the closing line turns one
// way at one end and the other way at the other (a crossed outline), else 1. The caller owns the
// curves.
int GetProfileCurvesFromCoEdges(const AQVList<int>& coedges, std::vector<int>& tags, std::vector<double>& coords,
                                int& count);
// The same from a profile map (coedge tag to QVProfileSegment, in chain order): the segments'
// curves are copied as they run; the closure test is left out (result 1) when the first or last
// coedge bounds a pocket blend face.
int GetProfileCurvesFromSegments(const AQVOrderedMap<int, void*>& segments, std::vector<int>& tags,
                                 std::vector<double>& coords, int& count);

// --- Blends across a boundary -----------------------------------------------------------------
// For each coedge the face across it: with a pocket blend attribute naming a feature, the feature's
// side-1 then side-2 faces not among known go to out; an attributed face without a feature goes to
// out itself; unattributed faces add nothing. Nothing for an empty coedge or known list.
void CollectBlendSideFaces(const AQVList<int>& coedges, const AQVList<int>& known, AQVList<int>& out);
// The candidates whose first blend face lies across a boundary coedge whose partner is one of the
// feature's side edges, taken when the coedge's edge suits the blend: a chamfer on a sharp convex
// edge (code 0) or a fillet on a smooth convex edge (code 2). The feature and the face across go
// to the two out lists.
void CollectConvexBlendFeatures(const AQVList<CflFeature*>& candidates, const AQVList<int>& coedges,
                                AQVList<CflFeature*>& features, AQVList<int>& faces);

// --- Direction and side tests -----------------------------------------------------------------
// When all coedges lie across one face F: follows F's first concave outer-loop coedge across blends
// to a concave coedge q; when the planar face across q has its normal along direction (same sense),
// reverses direction and gives 1. Otherwise 0 and direction unchanged. The context is released.
int ReverseDirectionAtConcaveWall(const AQVList<int>& coedges, QVUnitVector& direction,
                                  McPocketRecognitionContext context);
// The list of l and m that shares an id with reference goes to first, the other to second (l when
// both share); 1 then. 0 with nothing added when none shares or a list is empty.
int PairFaceListsByContact(const AQVList<int>& reference, const AQVList<int>& l, const AQVList<int>& m,
                           AQVList<int>& first, AQVList<int>& second);

// --- Floors and blends around face sets -------------------------------------------------------
// 1 when face is the first of faces, has concave-side (1, 3) and convex-side (0, 2) outer-loop
// coedges and no inner loop whose first coedge is concave (1). normal receives the face's plane
// normal (null for a non-planar face) once face is known to be the first.
int IsMixedConvexityBottomFace(const AQVList<int>& faces, const QVFace& face, QVUnitVector& normal);
// Adds pocket (of kind 1) to result when an outer-loop coedge of the faces resolves across blends to
// the step floor (IsMixedConvexityBottomFace) of another pocket of the list, that pocket holding more
// than one face in its lists 1 and 4 and its floor normal lying along direction in either sense.
void AddPocketIfNeighbourBottomParallel(const AQVList<int>& faces, QVMcPocketFeature* pocket,
                                        const AQVList<QVMcPocketFeature*>& pockets, const QVVector& direction,
                                        AQVList<QVMcPocketFeature*>& result);
// The planar faces not in excluded that the faces' outer-loop coedges reach across blends (concave
// resolution with its width); 1 when found then holds two faces or more.
int CollectPlanarFacesBeyondBlends(const AQVList<int>& faces, const AQVList<int>& excluded, AQVList<int>& found);
// The blend features held by the faces across the faces' concave (1, 3) outer-loop edges, leaving
// out faces of the list.
void CollectCflFeaturesOfConcaveNeighbours(const AQVList<int>& faces, AQVList<CflFeature*>& cfls);
// The blend features held by the faces themselves.
void CollectCflFeaturesOfFaces(const AQVList<int>& faces, AQVList<CflFeature*>& cfls);
// 1 when every coedge has a coedge opposite it across its face that is not in the list and is convex
// or smooth convex (0, 2); 0 for an empty list.
int AllCoEdgesReachConvexBeyondBlends(const AQVList<int>& coedges);
// 1 when every face has an outer-loop coedge in coedges; 0 when either list is empty.
int AllFacesTouchCoEdgeList(const AQVList<int>& faces, const AQVList<int>& coedges);

// 1 when both lists hold faces and every face of a lies on the same surface as every face of b.
int AllFacesOnSameSurface(const AQVList<int>& a, const AQVList<int>& b);

// --- Runs of connected pockets ----------------------------------------------------------------
// Moves the first candidate into chain, then walks chain: each pocket takes as its follower the
// first candidate left whose faces (lists 1, 3 and 2) share a face with its own and whose floors
// (list 4) lie on the surfaces of its floors; the follower leaves candidates. The walk stops at
// the first pocket that finds no follower.
void ChainConnectedPockets(AQVList<QVMcPocketFeature*>& candidates, AQVList<QVMcPocketFeature*>& chain);
// Merges the run into its first pocket (lead, its marker set to 1): the lists 4, 1 and 3 of the
// others are added to the lead's, the others leave the cluster (their owner deletes them), and the
// lead's list 9 becomes the faces of its lists 3 and 1 met in one pass through shared edges from
// its first face. Nothing without a run or a cluster.
void MergePocketRun(const AQVList<QVMcPocketFeature*>& run, QVMcPocketCluster* cluster, QVMcPocketFeature*& lead);
