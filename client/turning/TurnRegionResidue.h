// The steps of the residual recognition of a turned region (CMfgMillTurnProcess::
// RecognizeRegionResidue): the faces that no milled feature explains, the faces of the region's
// axis profile, the peeling of the region's face sets ring by ring along their boundaries, and the
// sweep bosses made of the rings of unexplained faces that touch the turned profile.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"

class CMfgFeature;
class CMfgMillingFeature;
class QVRegion;
class QVPosition;
class QVUnitVector;
class TurnRegionResidualContext;
class WQCSweepFeature;

// Remaining faces: the region faces less those of the accepted input features; bosses and slots
// without a top or a bottom profile sheet are discarded (their faces stay remaining). 1.
int CollectRemainingFaces(TurnRegionResidualContext& context);
// The section and envelope faces of the region's axis profile; 1 when the builder succeeded.
int CollectProfileFaces(TurnRegionResidualContext& context);
// Peels the region's face sets last in, first out; a first-boundary ring of remaining faces with a
// profile face and no torus is offered as a sweep boss. 1.
int PeelRegionFaceSets(TurnRegionResidualContext& context);
// The faces of the fins of the set's first boundary loop, each once; 0 without a boundary.
int GetFirstBoundaryFaces(QVRegion* set, AQVList<int>* faces);
// The connected sets of the set's faces less the given ones; with several, those without a profile
// face are dropped. 1, 0 for a null set.
int SplitFaceSet(TurnRegionResidualContext& context, QVRegion* set, const AQVList<int>& remove,
                 AQVList<QVRegion*>& sets);
// The planar face across the axis whose plane lies farthest along it; 1 when one was found.
int FindFarthestAxialPlanarFace(const QVUnitVector& direction, const QVPosition& point, const AQVList<int>& faces,
                                int& face);
// Unlinks the boss or slot from its islands, parents and children; it goes to the discarded
// features, its islands to the freed ones. 1, 0 for a null feature.
int DiscardFeatureWithoutProfile(TurnRegionResidualContext& context, CMfgMillingFeature* feature);

// The ring offered as a boss: 1 when the sweep recognition succeeded and no boss was refused (also
// for an empty list); an accepted boss joins the context's new features.
int RecognizeSweepBoss(TurnRegionResidualContext& context, const AQVList<int>& faces);
// The boss of a sweep of one straight path; 1 when complete and facing away from its axis.
int MapSweepToBoss(TurnRegionResidualContext& context, WQCSweepFeature* sweep, CMfgMillingFeature* boss);
// Top (smaller first face) and bottom sheet of the sweep and the wire of its straight path.
int GetBossSheetsAndPath(WQCSweepFeature* sweep, int& top, int& bottom, int& path);
// Each edge of the sheet to the side face it lies on (0 when none). 1.
int MapSheetEdgesToFaces(const AQVList<int>& sideFaces, int sheet, AQVOrderedMap<int, int>& map);
// The boss's end faces: the planar face that each boundary loop of its side faces meets at convex
// edges only.
void SetBossEndFaces(CMfgMillingFeature* boss);
// 1 when the model edge of every profile edge is convex or smooth convex (codes 0 and 2) in its
// face, -1 when none is, 0 otherwise (a blend on the edge is not looked through).
int ClassifyProfileEdges(const AQVOrderedMap<int, int>& edgeFaces, const AQVOrderedMap<int, int>& edgeEdges);
// 1 when the boss's first side face faces away from its axis.
int IsOutwardBoss(CMfgMillingFeature* boss);
