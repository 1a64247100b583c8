// The blind pocket recognizer: pockets closed by a floor face (the bottom face) and open towards
// the machining direction. A run picks the candidate bottom faces among the input faces, analyses
// them on a second work instance of the recognizer (the walls across each concave floor edge, the
// faces above the walls, the blends met on the way), sorts the accepted bottom faces by machining
// axis and then runs its pocket phases in a fixed order.
//
// The recognizer keeps process-wide state: the floor faces of the last run that analysed
// candidates (for the pocket mappers and profiler), and the caches and wall registry that the
// run's phases share, which every run empties at its end. Runs must not overlap.
#pragma once

#include <cfloat>
#include <map>
#include <utility>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRecords.h"
#include "pockets/pipeline/McPocketRecognizer.h"

class CflFeature;
class QVBoundary;
class QVMcPocketFeature;
class QVRegion;
class QVSketch;
struct McWallPairRecord;

// The per-face record of bottom-face analysis: what the climb from the floor over the walls met.
// It owns its lists and maps, not the blends, bottom-face records or sheet body they name.
struct McPocketWallScan {
    int edgeCount = 0;     // outer coedges whose wall face was analysed
    int openEdgeCount = 0; // outer coedges that are not concave
    double minWallDistance = DBL_MAX;
    int plainBottom = 1; // 0: the face is a floor face (a wall does not end cleanly)
    int hasIsland = 0;
    int hasBlendedEdge = 0;
    int hasBlendWall = 0;
    int topFacesParallel = 0;
    int uniformFilletRadius = 1;
    int undercutStep = 0;
    int parallelCurvedAxes = 0;
    int filletMeetsOtherFillet = 0;
    int wallAxesOk = 0;
    AQVList<int> wallFaces;
    AQVList<int> topFaces;
    AQVList<int> shallowConcaveFaces;
    AQVList<CflFeature*> bottomFillets;
    AQVList<CflFeature*> edgeBlends;
    double filletRadius = 0.0;
    AQVList<int> filletFaces;
    AQVList<int> blendWalls;
    AQVList<McPocketBottomFace*> bottomFaces;
    AQVList<int> floorCoEdges;
    AQVList<AQVList<int>*> facePairs;
    int abort = 0;
    AQVOrderedMap<int, int> edgeFaces; // outer edge -> wall face across it
    QVBody sheetBody;
    AQVOrderedMap<int, int> sheetEdgeWallFaces;
    AQVOrderedMap<int, int> sheetEdgeSideFaces;
    AQVList<int> partialFaces;
    AQVList<int> failedTopFaces;
    AQVOrderedMap<int, int> edgeTopFaces;          // outer edge -> face above its wall
    std::vector<std::pair<int, int>> edgeTopFlags; // (outer edge, topFacesParallel after it)
    std::vector<std::pair<int, QVPosition>> partialPoints;
    AQVOrderedMap<int, int> edgeBlendFaces;
    AQVOrderedMap<int, int> partialMap;
    AQVOrderedMap<int, int> sheetCoEdgeMap;
    int hasSheet = 0;
    int passedEdgeCount = 0;
    AQVOrderedMap<int, double> edgeBlendSizes; // model edge -> size of the blend along it
};

// The climb from one outer coedge of a bottom face over its wall to the face above.
struct McPocketBottomEdge {
    double topCosine = -1.0; // bottom normal . normal above; -1 also marks a failed climb
    QVCoEdge bottomCoEdge;
    QVCoEdge wallCoEdge;
    QVCoEdge rimCoEdge;
    QVCoEdge topCoEdge;
    int rimConvex = 0;
    int topNotPlanar = 0;
    int stepFacesUp = 0;
};

// The work record that the run builds for the side-face steps of its second half.
struct McPocketSideFaceRecord {
    AQVList<int> lists[8];
    QVUnitVector direction;
    AQVList<CflFeature*> blends[3];
    QVPosition positions[2];
    double value = 0.0;
};

// The numbers of the kind-9 pockets made of opposed pairs (value 1); the mappers read it and
// empty it at tear-down.
extern AQVOrderedMap<int, int> g_mergedPocketIds;
// The floor faces of the last run that analysed candidate faces.
extern AQVList<int> g_blindPocketFloorFaces;
// The bottom-face ray caches: face -> ray result, face -> blocked flag.
extern AQVOrderedMap<int, int> g_bottomFaceRayHits;
extern AQVOrderedMap<int, int> g_bottomFaceBlocked;
// The wall faces of the bottom faces, and wall face -> bottom faces (a wall may border several).
extern AQVList<int> g_secondHalfFaces;
extern std::multimap<int, int> g_secondHalfRecords;

class McBlindPocketRecognizer : public McPocketRecognizer {
public:
    McBlindPocketRecognizer();
    explicit McBlindPocketRecognizer(const McPocketRecognitionSettings& settings);
    ~McBlindPocketRecognizer() override;

    int Recognize(AQVList<int>* faces, AQVList<QVMcPocketFeature*>* features) override;

    // The body's chamfer and fillet features, shared (not cloned, not owned).
    AQVList<CflFeature*>& SetCflFeatures(const AQVList<CflFeature*>& features);
    AQVList<CflFeature*>* GetCflFeatures() { return &m_cflFeatures; }

    // --- Candidate bottom faces and the run's records ------------------------------------------
    // Appends the candidate bottom faces of the input (each once); returns the input's count.
    int FindCandidateBottomFaces(const AQVList<int>& faces, AQVList<int>& candidates);
    // Publishes the work instance's floor faces; with no bottom face the published list is empty.
    void PublishFloorFaces(McBlindPocketRecognizer& work);
    void VisitCoreFloorFaces(McBlindPocketRecognizer& work, const McPocketRecognitionSettings& settings,
                             AQVList<QVMcPocketFeature*>& features);
    void FinishFloorFaces(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features);
    // Deletes every record and empties the list; returns the number of entries it held.
    int DeleteBottomFaces(AQVList<McPocketBottomFace*>& records);
    void ResetGlobals();
    void ClearFaceMarks() { m_faceMarks.RemoveAll(); }
    // Refills the feature from the outer loop of its first floor face; 1 when it was rebuilt.
    int RebuildPocketFeature(QVMcPocketFeature* feature);

    // --- Pocket phases ------------------------------------------------------------------------
    int RecognizeSingleFeature(AQVList<int>& faces, const McPocketRecognitionSettings& settings,
                               AQVList<QVMcPocketFeature*>& features);
    void RunPhaseOne(AQVList<McPocketBottomFace*>& bottomFaces, AQVList<QVMcPocketFeature*>& features,
                     AQVList<int>& isolated);
    void RecognizeFaceListPockets(AQVList<int>& faces, const McPocketRecognitionSettings& settings,
                                  AQVList<QVMcPocketFeature*>& features);
    void RunPhaseTwo(AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features);
    void GrowPockets(int first, AQVList<McPocketBottomFace*>& bottomFaces, AQVList<int>& isolated,
                     AQVList<QVMcPocketFeature*>& features);
    void MarkUniformWallAngles(AQVList<QVMcPocketFeature*>& features);
    void CompletePockets(const McPocketRecognitionSettings& settings, McBlindPocketRecognizer& work,
                         AQVList<int>& isolated, AQVList<QVMcPocketFeature*>& features);
    void RunSecondHalf(AQVList<int>& floorFaces, AQVList<QVMcPocketFeature*>& features);
    void ReworkPocketsOnOptionAxis(AQVList<QVMcPocketFeature*>& features);
    void DropUnsupportedKindSevenPockets(AQVList<QVMcPocketFeature*>& features);
    void MergeKindSevenFeatures(AQVList<QVMcPocketFeature*>& features);

    // --- Bottom-face analysis -----------------------------------------------------------------
    void AnalyseBottomFaces(const AQVList<int>& candidates, McBlindPocketRecognizer& work);
    void ReadBottomFaceSwitches(int& noDirections, int& throughSlot);
    int CheckConcaveBoundary(const QVFace& face, AQVList<int>& outer, McBlindPocketRecognizer& work,
                             McPocketWallScan& scan);
    int SortOutSteppedFace(const QVFace& face, McPocketWallScan& scan, AQVList<int>& floor,
                           AQVList<int>& core, AQVList<int>& extra);
    void CheckOverhang(const QVFace& face, int throughSlot, McPocketWallScan& scan, AQVList<int>& floor,
                       AQVList<int>& core);
    void DetectIslandEdges(const QVFace& face, McPocketWallScan& scan);
    void CheckWallAxes(const QVFace& face, McPocketWallScan& scan);
    int HasZeroArea(const QVFace& face);
    int AcceptWalls(const QVFace& face, McPocketWallScan& scan);
    void AddBottomFace(const QVFace& face, int blendWall, int noDirections, McPocketWallScan& scan,
                       McBlindPocketRecognizer& work);
    // 1 when the coedge is sharply concave (loose 0) or concave at any angle (loose 1), also
    // through a concave blend.
    int IsConcaveBoundaryCoEdge(const QVCoEdge& coedge, int loose);

    // --- Bottom-edge analysis -----------------------------------------------------------------
    void AnalyseBottomEdges(const QVFace& face, const AQVList<int>& outer, int noDirections, int throughSlot,
                            McPocketWallScan& scan);
    int IsShadowedShortEdge(const QVFace& face, const QVCoEdge& coedge);
    void RecordEdgeBlend(const QVFace& face, CflFeature* blend, double& radius, int noDirections,
                         McPocketWallScan& scan);
    void TrackFilletRadius(CflFeature* blend, double& radius, McPocketWallScan& scan);
    int AnalyseWallFace(const QVFace& face, McPocketBottomEdge& edge, McPocketWallScan& scan);
    int ResolveWallTopEdge(CflFeature*& blend, int& mark, McPocketBottomEdge& edge);
    void MeasureTopFaceAngle(const QVFace& face, CflFeature*& blend, int& mark, int throughSlot,
                             McPocketBottomEdge& edge);
    void DetectUndercutStep(const QVFace& face, McPocketBottomEdge& edge);
    int IsNarrowFilletStep(const QVFace& face, McPocketBottomEdge& edge);
    int CheckWallTop(McPocketBottomEdge& edge, McPocketWallScan& scan);
    int IsSliverEdge(const QVFace& face, const QVCoEdge& coedge);
    void UpdateWallDistance(const QVFace& face, McPocketBottomEdge& edge, int throughSlot,
                            McPocketWallScan& scan);
    int CheckTopFace(const QVFace& face, int& firstTop, McPocketBottomEdge& edge, McPocketWallScan& scan);

    // --- Pocket candidates ---------------------------------------------------------------------
    // The corner edge of every pair of consecutive rim faces, each once, in rim order; candidates
    // with an irregular rim or without a floor face are left as they are.
    void FindCornerEdges(McPocketRecord* candidate);
    // The far faces beyond the candidate's opening loop into its Faces6: across the loop's convex
    // edges, or across its concave edges within the angle window. keepBlends 1 lets a blend face
    // met directly beyond the loop count as a far face.
    void FindFarFaces(McPocketRecord* candidate, int keepBlends);
    void FindFarFacesAcrossConcaveRim(McPocketRecord* candidate, int keepBlends);
    // The opening loop's coedges without the floor's outer-loop coedges, and the floor normal;
    // 0 without an opening loop or a floor face.
    int GetOpeningCoEdges(McPocketRecord* candidate, AQVList<int>& coedges, QVUnitVector& axis);
    void KeepFarBlendFace(McPocketRecord* candidate, const QVCoEdge& q, const QVFace& r, const QVCoEdge& p,
                          int& keep);
    int StepAcrossFarBlend(QVCoEdge& p, QVFace& r, int crossed, int keep);
    // The face beyond the opening coedge q (across a convex edge, or with concave 1 across a
    // concave one), stepped across a blend face unless keepBlends lets it stay: the face in r and
    // the coedge reached in p; 0 when there is none.
    int ReachFarFace(McPocketRecord* candidate, const QVCoEdge& q, int concave, int keepBlends, QVCoEdge& p,
                     QVFace& r);
    int IsCoaxialFarCylinder(McPocketRecord* candidate, const QVUnitVector& axis, const QVFace& r);
    int FarFaceFacesAxis(const QVCoEdge& p, const QVUnitVector& axis,
                         const McPocketRecognitionSettings& settings);
    void AddFarFace(McPocketRecord* candidate, const QVFace& r, AQVList<int>& faces);
    // The opening of the candidate: the boundary of the region of its faces that rises farthest
    // from the floor's plane becomes its opening loop; for a kind-4 candidate with several
    // boundaries the far faces may be collected boundary by boundary instead (split set to 1).
    // 0 when there is no floor face or the region has no boundary.
    int FindOpening(McPocketRecord* candidate, int& split);
    // Removes from kept the blends that stay out of the opening region: convex ones, unless
    // they rest on the floor across a concave edge with a support other than a plain face.
    void SelectOpeningBlends(const QVFace& bottom, const AQVList<CflFeature*>& blends,
                             AQVList<CflFeature*>& kept);
    int SplitOpening(McPocketRecord* candidate, const QVFace& bottom, int innerLoops,
                     const AQVList<int>& blendFaces);
    int CollectFarFacesPerBoundary(McPocketRecord* candidate, const QVFace& bottom, const QVPosition& point,
                                   const QVUnitVector& normal, AQVList<QVBoundary*>& boundaries);
    // 1 when every far face is a plane parallel to the normal (either sense); each is added to the
    // list.
    int CheckFarFacesParallel(McPocketRecord* candidate, const QVUnitVector& normal, AQVList<int>& faces);

    // --- Candidate filling --------------------------------------------------------------------
    // Fills the candidate from the seed face and a chain of its coedges (loop 1: the walls hang
    // from a loop of the seed face, kind 4; else kind 1 on the seed face as its bottom): rim,
    // walls, side faces, corner edges, wall sorting and blends. 0 when the candidate is refused.
    // found: a pocket was made on the seed face already.
    int FillPocketCandidate(int seed, const QVTagList& coedges, int loop, int found,
                            McPocketRecord* candidate);
    // Walls, side faces and rim from the rim chain.
    void CollectRimFaces(McPocketRecord* candidate, const QVTagList& chain);
    // A wall-less kind-1 candidate whose bottom is a plane around the option axis.
    int IsAxisCentredBottom(McPocketRecord* candidate);
    // Concave corner blends that do not touch the bottom go into the rim between their walls.
    void InsertCornerBlends(McPocketRecord* candidate);
    void AddFilletNeighbourFaces(McPocketRecord* candidate);
    int IsStraightBlendedRim(McPocketRecord* candidate, const QVTagList& coedges);
    void AdjustStraightBlendedRim(McPocketRecord* candidate, const QVTagList& coedges);
    // 1 when a rim coedge may step from the blend face to the face beyond.
    int AcceptsBlendEdge(CflFeature* feature, const QVCoEdge& coedge);
    int BlendSideAccepts(CflFeature* feature, const QVCoEdge& coedge);
    // The wall-side coedges of a loop of the seed face into out; 0 when no coedge is a wall edge
    // or, unless unresolved blends are allowed, when a wall's rim blend cannot be resolved (the
    // candidate, when given, is marked).
    int CollectBoundaryCoEdges(McPocketRecord* candidate, const QVTagList& coedges, QVTagList& out);
    // 1 when the bottom stands alike to its walls, or no wall of the candidate is a bottom face of
    // the pass that would itself see the others as walls alike.
    int CheckBottomAgainstWalls(McPocketRecord* candidate);
    int WallsMeetBottomAlike(const AQVList<int>& bottoms, const AQVList<int>& walls, int markCheck);
    // Walls joined tangentially to another wall or to the bottom go to Faces2, walls whose tangent
    // junction lies at or below the bottom plane to Faces7.
    void SortWallFaces(McPocketRecord* candidate);
    // Convex edge blends among the side faces that rest on walls become walls; those touching two
    // pocket faces leave the candidate's blends.
    void AdoptChamferFaces(McPocketRecord* candidate);
    // The faces beyond the spring edges of the candidate's second blends join the walls (concave
    // edge) or the side faces (convex edge), and the rim.
    void AddFilletNeighbours(McPocketRecord* candidate, const AQVList<int>& avoid,
                             const QVUnitVector& normal);

    // --- Rim blends and inner rims ---------------------------------------------------------------
    // Blends (not of sign class 1) that lie along the rim between the floor, a wall, the far faces
    // and a side face take the place in the rim of the side faces they replace.
    void AbsorbRimBlends(McPocketRecord* candidate);
    int IsRimBlend(McPocketRecord* candidate, const AQVList<int>& sides, const AQVList<int>& around);
    void ReplaceRimFacesByBlend(CflFeature* x, int count, const AQVList<int>& faces, McPocketRecord* candidate);
    // The rim of a pocket whose walls stand in an inner loop of its first far face becomes that
    // loop's faces when every coedge of the loop gives one wall.
    void MatchInnerRim(McPocketRecord* candidate);
    int IsBottomEnclosedByWalls(McPocketRecord* candidate);
    int CollectInnerRimFaces(McPocketRecord* candidate, const QVTagList& loop, AQVList<int>& rim,
                             AQVList<int>& walls);
    int HasConcaveInnerLoop(const QVFace& face);
    void FinishCandidate(McPocketRecord* candidate);

    // --- Pocket axis, completion and acceptance --------------------------------------------------
    // 1 to go on (the axis is searched only for C-axis features with a non-zero search value).
    int ComputePocketAxis(McPocketRecord* candidate, int search);
    // Finishes the candidate and makes (feature null) or refills the feature through the context;
    // 1 when a feature was made. A candidate without far faces needs the loop or keep-bare flag,
    // or to be wall-less or axis-centred; a rejected candidate never makes a feature.
    int AcceptPocketCandidate(McPocketRecord* candidate, int loop, QVMcPocketFeature*& feature, int regrown,
                              int keepBare);
    void FinishPocketCandidate(McPocketRecord* candidate, int regrown);
    void FindCandidateFarFaces(McPocketRecord* candidate);
    void FindFarFacesAcrossWalls(McPocketRecord* candidate);
    void CollectKindFourEdges(McPocketRecord* candidate);
    void CollectLoopCornerEdges(McPocketRecord* candidate, const QVTagList& loops);
    void AddSharedEdge(int a, int b, AQVList<int>& edges);
    void AddBlendPairEdges(McPocketRecord* candidate, CflFeature* a, CflFeature* b, AQVList<int>& edges);
    void AddBlendCornerEdges(McPocketRecord* candidate, int a, int b, AQVList<int>& edges);
    // 1 when the candidate is no pocket: walls that form a hole, or a wall-less candidate with too
    // few side faces and tangent walls (reported as insufficient data).
    int IsPocketRejected(McPocketRecord* candidate);
    int ProbeStepAcrossWall(McPocketRecord* candidate);
    // 1 when the hole recognizer makes one hole of the faces; 0 for an empty list, one holding a
    // plane, or with the hole check on and no upper hole diameter.
    int FacesFormHole(const AQVList<int>& faces);

    // --- Pocket builders on the loops of a bottom face ------------------------------------------
    // One kind-4 pocket behind every inner loop (split where the loop reaches several floors);
    // found becomes 1 once a pocket is made.
    AQVList<QVMcPocketFeature*> BuildInnerLoopPockets(const QVFace& face, int& found, int keepBare, int search,
                                                      int regrown);
    int NeedsLoopSplit(const QVTagList& coedges, const QVFace& face, QVMcPocketFeature* pocket, QVTagList& boundary);
    // Consumes the coedges: one pocket per group of coedges that share a far face.
    void BuildSplitLoopPockets(QVTagList& coedges, const QVFace& face, AQVList<QVMcPocketFeature*>& pockets);
    void CollectGroupCoEdges(const QVCoEdge& first, int farFace, QVTagList& remaining, QVTagList& group);
    int FindGroupFarFace(const QVCoEdge& coedge);
    void StepAcrossBlendFace(const QVCoEdge& coedge, QVFace& face, QVCoEdge& out);
    int FloorsShared(const AQVList<QVMcPocketFeature*>& pockets);
    void RecordSplitEndFaces(QVMcPocketFeature* pocket, const QVTagList& coedges);
    int FindSplitEndFace(const QVCoEdge& coedge, int& face);
    // Kind-4 pockets from the separate wall regions behind an outer loop with convex edges.
    void BuildRegionPockets(const QVFace& face, AQVList<QVMcPocketFeature*>& pockets);
    int AcceptRegionPocket(const QVFace& face, QVRegion* region, AQVList<int>& walls);
    // The kind-1 pocket whose floor is the face, then the pockets of top faces rejected before.
    AQVList<QVMcPocketFeature*> BuildOuterLoopPocket(const QVFace& face, int& found, int keepBare, int search,
                                                     int regrown);
    void CollectOuterBoundaryCoEdges(const QVFace& face, QVTagList& outer, QVTagList& inner, QVTagList& coedges);

    // --- Bottom-face pass and regrowth ------------------------------------------------------------
    void GrowPocketsOnFaces(AQVList<int>& faces, AQVList<McPocketBottomFace*>& bottomFaces, AQVList<int>& isolated,
                            AQVList<QVMcPocketFeature*>& features);
    void MergePocketPairs(AQVList<QVMcPocketFeature*>& loops, AQVList<QVMcPocketFeature*>& features,
                          AQVList<int>& freed);
    // Sorts and announces the records, then builds the pockets of every free bottom face.
    void RunBottomFacePass(AQVList<McPocketBottomFace*>& records, AQVList<QVMcPocketFeature*>& features,
                           AQVList<int>& isolated, int regrown);
    void PutAxisSearchFacesFirst(AQVList<McPocketBottomFace*>& records);
    void MarkPhaseOneFaces(const AQVList<McPocketBottomFace*>& records);
    void BuildBottomFacePockets(AQVList<McPocketBottomFace*>& records, AQVList<QVMcPocketFeature*>& features,
                                AQVList<int>& isolated, int regrown);
    int IsFreeBottomFace(const QVFace& face);
    int ApplyProfileFlag(AQVList<QVMcPocketFeature*>& pockets, int wallAxesOk);
    void NoteIsolatedBottomFace(const QVFace& face, AQVList<int>& isolated);
    int AllOuterNeighboursConcave(const AQVList<int>& faces);
    int AreCurvedWallsConcave(const AQVList<int>& faces);
    void BuildPocketsOnOpenLoops(const QVFace& face, AQVList<QVMcPocketFeature*>& features);
    int BuildLoopPocket(int loop, QVMcPocketFeature*& pocket);
    int RetryRejectedTopFaces(QVMcPocketFeature* pocket, AQVList<QVMcPocketFeature*>& pockets);

    // --- Rim repair -----------------------------------------------------------------------------
    // Blend faces that only join two walls (both rim neighbours the same face, or a torus between
    // neighbours that meet) leave the rim, the walls and the side faces; their features join the
    // candidate's blends; repeated neighbours collapse.
    void RemoveRimBlendFaces(McPocketRecord* candidate);
    // Corner faces, corner blends, wall chamfers and the faces beyond the ends of floor blends
    // enter the rim; nothing for an irregular rim. coedges: the floor's loop coedges walked.
    void RepairRim(McPocketRecord* candidate, const AQVList<int>& coedges);
    void InsertRimCornerFaces(McPocketRecord* candidate);
    void InsertPlainCornerFaces(const AQVList<int>& vertices, const AQVList<int>& neighbours,
                                McPocketRecord* candidate, AQVList<int>& walls, AQVList<int>& rim);
    int GetFaceCoEdgesAtVertex(int vertex, int face, AQVList<int>& coedges);
    int InsertCornerFace(int face, const AQVList<int>& neighbours, AQVList<int>& walls, AQVList<int>& rim);
    int FindBlendRimPosition(McPocketRecord* candidate, int face, int& position);
    void AddWallChamfers(const AQVList<int>& coedges, McPocketRecord* candidate);
    void CollectBottomBlends(const AQVList<int>& coedges, McPocketRecord* candidate,
                             AQVList<CflFeature*>& blends);
    // Rim gaps: consecutive rim faces that do not touch, filled with the supports of the floor
    // blend that reaches one of them, or with the single face beyond the end of a floor blend.
    void BridgeRimGaps(McPocketRecord* candidate);
    void CloseRimGap(McPocketRecord* candidate, int p, int q);
    void CollectBlendEndFaces(McPocketRecord* candidate, CflFeature* feature, int forward, int p, int q);
    int CheckBlendEndFace(McPocketRecord* candidate, CflFeature* feature, int p, int q, AQVList<int>& faces);
    void InsertRimFaces(McPocketRecord* candidate, int p, int q, const AQVList<int>& faces);
    // 1 with the feature when the face is a chamfer or fillet face.
    int IsRimBlendFace(int face, CflFeature*& feature);

    // --- Bottom-face obstruction ---------------------------------------------------------------
    // With the settings' obstruction switch on, every bottom face not yet in the ray cache (region
    // faces skipped) goes to the obstructed or the free list by the ray test; the lists and the
    // switch are then copied to their globals. Nothing with the switch off or no records.
    void ClassifyBottomFacesByObstruction(const AQVList<McPocketBottomFace*>& records);

    // --- Opposite walls of a wall-chain pocket ---------------------------------------------------
    // 1 with both walls, their positions and the width when the two walls were found apart.
    int FindOppositeWallPair(McWallPairRecord& record);
    // The faces of the listed coedges that reach farthest from the reference edge's middle along
    // the direction replace faces (ties within the tolerance kept); 1 when coedges were given.
    int FindFarthestWallCoEdges(const QVVector& direction, const QVEdge& reference, const QVTagList& coedges,
                                AQVList<int>& faces, QVPosition& position);
    // The farthest of the coedge's middle, start and end along the direction from the reference
    // edge's middle; reach and position stay as they are when a farther point lies behind it.
    void GetCoEdgeReach(const QVEdge& reference, const QVCoEdge& coedge, const QVVector& direction, double& reach,
                        QVPosition& position);
    // Translates the body along the direction so that its first face's interior point lies in the
    // plane through the position normal to the direction.
    void MoveBodyToPlane(const QVBody& body, const QVPosition& position, const QVVector& direction);

    // --- Machining-axis grouping --------------------------------------------------------------
    void GroupBottomFacesByAxis(McBlindPocketRecognizer& work);
    void BuildAxisGroups(const AQVList<McPocketBottomFace*>& records, AQVList<McPocketAxisInfo*>& groups,
                         AQVOrderedMap<McPocketBottomFace*, McPocketAxisInfo*>& groupOf);
    void RankAxisGroups(AQVList<McPocketAxisInfo*>& groups);
    void NumberLargestAxisGroups(AQVList<McPocketAxisInfo*>& groups, int field);

    // --- Pocket pair merging -------------------------------------------------------------------
    // 1 when a kind-9 pocket was made of the opposed pair (the merge option on, no machining axis).
    int MergeOpposedPocketPair(QVMcPocketFeature* p, QVMcPocketFeature* q, AQVList<QVMcPocketFeature*>& features);
    // 1 when the two opening faces close one straight opening whose walls P holds, no blend lines
    // it and no other pocket lies in the box the two openings span.
    int IsThroughPocketPair(const AQVList<int>& openings, QVMcPocketFeature* p, QVMcPocketFeature* q,
                            const AQVList<QVMcPocketFeature*>& features);
    int HaveMatchingNeighbours(const AQVList<int>& openings);
    int IsPairBoxOccupied(const AQVList<int>& openings, QVMcPocketFeature* p, QVMcPocketFeature* q,
                          const AQVList<QVMcPocketFeature*>& features);
    // Takes the pockets owning the faces out of the list and off their faces (into dropped when
    // given; the caller deletes them).
    void DropFacePockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features,
                         AQVList<QVMcPocketFeature*>* dropped = nullptr);
    // The walls behind the face's single inner loop (and the blends crossed); 0 when a walk fails.
    int CollectOpeningWalls(const QVFace& face, AQVList<int>& walls);

    // --- Services to the second half and the bottom-sheet pocket -----------------------------------
    // The wall steps of a kind-1 pocket from a rim chain with extra wall faces; the caller makes
    // the pocket from the candidate.
    void CompleteKindOneCandidate(McPocketRecord* candidate, const QVTagList& chain, const AQVList<int>& extraWalls);
    // The one pocket (kind 1) of a bottom face that carries a sheet copy of itself, built from the
    // sheet's edge maps; empty for a null record or when the candidate is refused.
    AQVList<QVMcPocketFeature*> BuildSheetPocket(McPocketBottomFace* record);
    void CollectSheetWalls(McPocketBottomFace& record, McPocketRecord& candidate);
    // Cylinders and cones that join a wall short of neighbours to another wall or side face join
    // the walls.
    void CloseWallRing(McPocketBottomFace& record, McPocketRecord& candidate);
    void CollectSheetRimBlends(McPocketBottomFace& record, McPocketRecord& candidate);
    void OrderSheetRimFaces(McPocketBottomFace& record, McPocketRecord& candidate);

    // --- Pockets from a rim walk ---------------------------------------------------------------
    // For each face without a pocket that can be a wall: the best rim chain from its longest rim
    // coedge, handed to the rim-pocket builder. Always 0.
    int BuildRimPockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features);
    // 1 when the face has convex and concave (or blended) outer edges, no non-convex island edge,
    // and a first rim coedge (mode 1: one from which the rim walk succeeds).
    int IsRimStartFace(const QVFace& face, int mode);
    QVCoEdge FindRimStartCoEdge(const QVFace& face);
    QVCoEdge FindLongestRimCoEdge(const AQVList<int>& coedges);
    QVCoEdge FindFirstRimCoEdge(const AQVList<int>& coedges, int mode);
    // The rim chain through the coedge: backward coedges (reversed), the coedge, forward ones;
    // 0 with an empty chain when the walk fails or the chain is not valid.
    int WalkRim(const QVCoEdge& coedge, const QVUnitVector& axis, AQVList<int>& chain);
    // The walk from the coedge opposite; on success the coedge becomes it (smooth 1 when smooth).
    int WalkOppositeRim(QVCoEdge& coedge, const QVUnitVector& axis, AQVList<int>& chain, int& smooth);
    int WalkRimBackward(const QVCoEdge& coedge, const QVUnitVector& axis, AQVList<int>& chain);
    int WalkRimForward(const QVCoEdge& coedge, const QVUnitVector& axis, AQVList<int>& chain);
    // 1 when the walk must not enter the face (a face of another pocket it may not cross).
    int IsRimStopFace(const QVFace& face, const QVCoEdge& current, const QVUnitVector& axis);
    // Makes the pocket of a rim chain and appends it; nonzero when one was made.
    int BuildRimPocket(const AQVList<int>& chosen, const AQVList<int>& first, const AQVList<int>& second,
                       const QVUnitVector& axis, AQVList<QVMcPocketFeature*>& features);
    // The coedge opposite on its face, followed across smooth edges (nearest 1: the nearest).
    QVCoEdge OppositeRimCoEdge(const QVCoEdge& coedge, int nearest);
    // A convex or smooth convex coedge whose opposite coedge is one too.
    int IsRimCoEdge(const QVCoEdge& coedge);
    // One sense of the walk; the coedges found are appended to found in the order of finding.
    int WalkRimDirection(const QVCoEdge& start, const QVUnitVector& axis, AQVList<int>& found, int forward);

    // --- Rim extent and kind-7 probe pockets --------------------------------------------------------
    // How far the chain's faces reach along the direction, with the extreme positions and the
    // rim coedges at the low and high ends; 0 with both positions at the origin when a concave
    // edge of a face blocks the probe.
    double MeasureRimExtent(const AQVList<int>& chain, const QVUnitVector& direction, QVPosition& low,
                            QVPosition& high, AQVList<int>& lowEnds, AQVList<int>& highEnds);
    // The rim coedges of the face through the position (emptied first).
    void CollectExtremeCoEdges(const QVFace& face, const QVUnitVector& direction, const QVPosition& position,
                               AQVList<int>& out);
    int FindBlockingDistance(const QVPosition& first, const QVPosition& second, const AQVList<int>& chain,
                             double& distance);
    // 1 when a concave edge of the coedge's face crosses the probe within the coedge's span.
    int IsProbeBlockedAtCoEdge(const QVPosition& first, const QVPosition& second, const QVCoEdge& coedge);
    // Takes the coedges of convex cylinder or cone faces at either end out of the chain.
    void TrimConvexEndFaces(AQVList<int>& chain);
    // The sheet bounded by the profile's segments (closed across its ends when open), made along
    // the direction; the null body when none is made. The profile stays the caller's.
    QVBody MakeProfileSheet(const McPocketBoundarySegments& profile, const QVUnitVector& direction);
    // One kind-7 pocket from the wall face along the direction (from the rim coedge at the start
    // position when one is given); 1 with the feature when it was made.
    int BuildProbePocket(const QVFace& face, const QVUnitVector& direction, QVMcPocketFeature*& feature,
                         const QVPosition* start);
    QVCoEdge FindRimStartAlong(const QVFace& face, const QVUnitVector& direction);
    QVCoEdge FindRimStartAt(const QVFace& face, const QVPosition& position);
    // Probe pockets from the ends of the largest fillets along the faces' concave edges.
    void BuildBlendEndPockets(const AQVList<int>& faces, const AQVList<int>& excluded, AQVList<int>& used,
                              AQVList<QVMcPocketFeature*>& features);
    int CollectBlendEndProbes(const QVFace& face, AQVList<QVUnitVector*>& directions,
                              AQVList<QVPosition*>& positions);
    void AddEdgeEndProbes(const QVFace& face, const AQVList<int>& blends, AQVList<QVPosition*>& positions,
                          AQVList<QVUnitVector*>& directions);
    void CollectEqualRadiusBlends(double radius, int largest, const AQVList<int>& blends, AQVList<int>& out);
    int AttachPocketMarks(const AQVList<QVMcPocketFeature*>& features);
    void FreeProbes(AQVList<QVPosition*>& positions, AQVList<QVUnitVector*>& directions);

    // --- Pocket rebuild on a floor face -----------------------------------------------------------
    // Rebuilds the pockets around a planar floor face into one kind-7 pocket (with a sheet of the
    // floor's scanned edges), regrowing the neighbouring bottom faces and the faces tied to the
    // floor by blends; the faces of the pockets made go to doneFaces. 0 when the face does not
    // qualify, else 1 (also when no pocket results).
    int RebuildPocketOnFloorFace(const QVFace& floor, AQVList<McPocketBottomFace*>& records,
                                 const AQVList<int>& floorFaces, AQVList<QVMcPocketFeature*>& features,
                                 AQVList<int>& doneFaces);
    int IsRebuildableFloorFace(const QVFace& face);
    void ScanFloorFaceRim(const QVFace& floor, AQVList<McPocketBottomFace*>& records, const AQVList<int>& floorFaces,
                          McPocketRecord& candidate, McPocketWallScan& scan);
    int ClassifyFloorEdge(const QVCoEdge& coedge, McPocketRecord& candidate, McPocketWallScan& scan, QVCoEdge& wall,
                          CflFeature*& blend);
    int CheckBlendedFloorEdge(const QVCoEdge& coedge, const QVCoEdge& wall, CflFeature* blend, McPocketWallScan& scan);
    int CheckBlendAcross(const QVCoEdge& coedge, const QVCoEdge& wall, const AQVList<int>& support, double& radius,
                         McPocketWallScan& scan);
    void MeasureWallHeight(const QVFace& floor, const QVCoEdge& wall, McPocketRecord& candidate, double& depth);
    // 1 when no sheet results (nothing scanned, an abort or no depth), else 0 with the sheet.
    int MakeFloorSheet(const QVFace& floor, McPocketRecord& candidate, McPocketWallScan& scan, QVBody& sheet);
    // 1 (the sheet deleted) when a curved wall's axis is not parallel to the floor normal.
    int FailsWallAxisCheck(const QVFace& floor, QVBody& sheet, McPocketRecord& candidate);
    void AddKindSevenPocket(QVBody& sheet, McPocketRecord& candidate, McPocketWallScan& scan,
                            AQVList<QVMcPocketFeature*>& features, AQVList<int>& doneFaces);

    // --- Wall-chain pockets ------------------------------------------------------------------------
    // The opposite walls across the chain: with blends along a walk and two walls apart, the body
    // and sketch move onto the against-axis wall and the record takes the walls, their blends,
    // positions and width; otherwise nothing changes.
    void MeasureOppositeWalls(McPocketRecord& record, const AQVList<int>& first, const AQVList<int>& second,
                              QVBody& body, QVSketch& sketch);
    // Moves the body and sketch onto the against-axis wall when it lies apart from the record's
    // second end position.
    void AlignToWallPlane(McPocketRecord& record, const McWallPairRecord& walls, QVBody& body, QVSketch& sketch);
    // moved := the sketch translated along the direction so that its first entity start away from
    // the origin lies in the plane through the position; 0 when the sketch has no such entity.
    int MoveSketchToPlane(const QVSketch& sketch, const QVVector& direction, const QVPosition& position,
                          QVSketch& moved);
    // A kind-7 pocket from a wall chain, the two wall walks and the walking direction, appended
    // to the features; 1 when one was appended.
    int MakeWallChainPocket(const AQVList<int>& chain, const AQVList<int>& first, const AQVList<int>& second,
                            const QVUnitVector& direction, AQVList<QVMcPocketFeature*>& features);
    // The chain's extent, side and end lists, profile, sketch and swept body into the record (its
    // Axis set); 0 when the chain has no extent above the tolerance.
    int MeasureWallChain(const AQVList<int>& chain, QVBody& body, QVSketch& sketch, McPocketBoundarySegments& profile,
                         McPocketRecord& record);
    // The sketch of the profile and, when consecutive faces meet at a sharp step, the body swept
    // from it; 1 when the body was asked for.
    int MakeChainSweepBody(const AQVList<int>& faces, const McPocketBoundarySegments& profile,
                           const QVUnitVector& direction, QVBody& body, QVSketch& sketch);
    // The feature of the record with its body, edge-face map and sketch, appended; the profile is
    // freed and the sketch emptied in every case. 1 when a feature was appended.
    int CreateChainPocketFeature(McPocketRecord& record, QVBody& body, QVSketch& sketch,
                                 McPocketBoundarySegments& profile, AQVList<QVMcPocketFeature*>& features);
    // A pocket for each face of the list that has none yet and whose fillets around it are
    // recognized, filled from its outer loop; the number of faces given.
    int MakeSingleFacePockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features);
    // A kind-7 pocket from a chain and its two side walks without a body or profile.
    int MakeChainPocketFromSides(const AQVList<int>& chain, const AQVList<int>& first, const AQVList<int>& second,
                                 const QVUnitVector& direction, AQVList<QVMcPocketFeature*>& features);

    // --- Kind-3 pockets from rings of open pockets ----------------------------------------------------
    // The kind-3 pocket of the closed ring of side faces that the kind-7 pocket's faces continue
    // into, marked merged; 0 when the ring does not close or has no extent, top or bottom faces.
    int BuildMergedPocket(QVMcPocketFeature* pocket, QVMcPocketFeature*& merged);

    // The run's lists (the first five are filled on the work instance).
    AQVList<McPocketBottomFace*> m_bottomFaces;
    AQVList<int> m_phaseTwoFaces;
    AQVList<int> m_floorFaces;
    AQVList<int> m_coreFloorFaces;
    AQVList<int> m_extraFloorFaces;
    AQVList<int> m_scratchFaces;
    AQVList<int> m_claimedFaces;
    AQVOrderedMap<int, int> m_faceMarks;
    int m_stopFeatures = 0;
    AQVList<int> m_rejectedFaces;
    AQVList<int> m_phaseOneFaces;
    AQVList<int> m_coveredBottomFaces;
    AQVList<int> m_openBottomFaces;
    AQVList<int> m_reprocessedFaces;
    AQVList<CflFeature*> m_cflFeatures;

private:
    // The settings direction index (from 1) equal to the direction, 100 when none.
    int FindDirectionIndex(const QVUnitVector& direction) const;
};

// Registers the blind recognizer as the pipeline's blind stage (handed the run's chamfer and
// fillet features) and its pocket rebuild with the suppressor pass; the second empties both.
void RegisterMcBlindPocketRecognizer();
void UnregisterMcBlindPocketRecognizer();

// With several boundaries the one whose coedge midpoints rise highest above the plane (a later
// one only when higher by more than 1e-8), else the only one: a fin loop of it becomes the
// candidate's opening loop. A null first boundary leaves the candidate as it is.
void SelectOpeningBoundary(McPocketRecord* candidate, const QVPosition& point, const QVUnitVector& normal,
                           AQVList<QVBoundary*>& boundaries);
// 1 when the coedge's previous and next coedges are concave, lead to the same face, and all three
// are straight.
int IsCoEdgeInStraightNotch(const QVCoEdge& coedge);
// The faces across the face's outer loops that continue it smoothly (same surface kind, normals
// within 6 degrees, equal curvature radii), blend faces left out.
void CollectSmoothContinuationFaces(const QVFace& face, AQVList<int>& faces);
// 1 when an outer coedge of the face resolves (through blends) to a face of the list.
int IsFaceBlendLinkedToList(const QVFace& face, const AQVList<int>& faces);
// The smooth continuations of the side faces that are neither walls nor floors and are linked
// to the walls, appended to out.
void CollectContinuationSideFaces(const AQVList<int>& sides, const AQVList<int>& walls,
                                  const AQVList<int>& floors, AQVList<int>& out);
// The claimed faces leave the walls, and the rim when some rim face remains.
int RemoveClaimedFaces(McPocketRecord* candidate, const AQVList<int>& claimed);
// Inserts the faces into the rim between a and b: appended when one is first and the other last
// (a face missing from the rim counts as first), inserted from the larger position when the two
// are neighbours, else nothing; returns the number inserted.
int InsertFacesBetween(AQVList<int>& rim, int a, int b, const AQVList<int>& faces);
// The order of the bottom faces of a pass: 1 when a is to be grown first, -1 when b is (never 0 for
// two records; 0 when either is null). Less obstructed, ranked, preferred directions, blended
// boundaries, valid wall axes, blended walls, uniform chamfers on larger floors, more walls.
int CompareBottomFacesForPhaseOne(McPocketBottomFace* a, McPocketBottomFace* b);
// --- Machining-axis group order ---------------------------------------------------------------
// 1 when a is to come first, -1 when b is (also on a full tie); 0 when either is null. More faces,
// then more wall edges, then more rejected edges first.
int CompareAxisInfos(McPocketAxisInfo* a, McPocketAxisInfo* b);
// The obstructed and free bottom faces of the last classification, and its obstruction switch
// (emptied with the ray caches).
extern AQVList<int> g_obstructedBottomFaces;
extern AQVList<int> g_freeBottomFaces;
extern int g_bottomFaceObstructionSwitch;

// Appends the first face of every chamfer (type 2) of the pockets, each once; returns the number
// of pockets.
int CollectChamferFaces(const AQVList<QVMcPocketFeature*>& pockets, AQVList<int>& faces);
// Appends the face of every non-null record (repeats kept); returns the number of records.
int CollectBottomFaceTags(const AQVList<McPocketBottomFace*>& records, AQVList<int>& faces);
// Appends the face of every non-null record without repeats; returns the list.
AQVList<int>& GetBottomFaceTags(const AQVList<McPocketBottomFace*>& records, AQVList<int>& faces);
// Appends (without repeats) the values of the record's first map, then of its second.
void CollectAnalysisMapValues(const McPocketBottomFace& record, AQVList<int>& values);
// --- Services to the second half ------------------------------------------------------------------
// 1 when the chain's faces are not all planes of one outward normal (a curved face counts); 0 for
// an empty chain or one coedge.
int HasNonParallelRimFaces(McBlindPocketRecognizer& recognizer, const QVTagList& chain);
// One ray from inside the bottom face along its normal: 1 when it hits the body. The answer and
// whether the hit lies nearer than the face's box diagonal are kept in the ray caches for the
// run; a floor around an island fires no ray and keeps nothing.
int CastBottomFaceRay(McBlindPocketRecognizer& recognizer, McPocketBottomFace& record);
// The direction of the face's edge along its largest neighbouring fillet (the last of equal radii).
int GetLargestFilletEdgeDirection(const QVFace& face, QVUnitVector& direction);
// The floor faces of the run among lists 2 and 7 of the pockets, each once.
void CollectFloorFacesOfPockets(const AQVList<QVMcPocketFeature*>& pockets, AQVList<int>& out);
// A face filter that lets every face through.
int AcceptAnyFace(int face, int, int, int);
// --- Rim walk geometry ------------------------------------------------------------------------------
// The wall direction at the coedge: a cylinder's axis, an extrusion's direction, or the straight
// direction of a face curved at most one way along a concave edge (parallel to the reference when
// one is given); oriented by the coedge's in-face normal. 0 for spheres, tori and cones.
int GetWallDirectionAtCoEdge(const QVCoEdge& coedge, QVUnitVector& direction, const QVUnitVector* reference);
// The turn plane of a rim at the coedge: 0 when had, 1 (origin and null normal) when not.
int GetRimTurnPlane(const QVCoEdge& coedge, const QVUnitVector& axis, const AQVList<int>& chain, QVPosition& point,
                    QVUnitVector& normal);
int GetRimTurnPlaneForward(const QVCoEdge& coedge, const QVUnitVector& axis, const AQVList<int>& chain,
                           QVPosition& point, QVUnitVector& normal);
// 1 when the coedge after (before) the given one continues the rim in the turning sense with the
// same edge code; a coedge along the axis is stepped over.
int ContinuesRimForward(const QVCoEdge& current, const QVUnitVector& normal, const QVPosition& point,
                        const QVUnitVector& axis);
int ContinuesRimBackward(const QVCoEdge& current, const QVUnitVector& normal, const QVPosition& point,
                         const QVUnitVector& axis);
// 1 when the two coedges, joined and seen along the axis, turn both ways.
int RimTurnsBothWays(const QVCoEdge& first, const QVCoEdge& second, const QVUnitVector& axis);
// Empties the ray caches, then the wall registry.
void ClearBottomFaceMaps();
void ClearSecondHalfRecords();
// --- Wall-chain pocket records ------------------------------------------------------------------------
// A = the walk that shares a coedge with the chain (first tested first), B = the other; 0 when
// neither does or an input is empty.
int OrderWallWalks(const AQVList<int>& chain, const AQVList<int>& first, const AQVList<int>& second,
                   AQVList<int>& a, AQVList<int>& b);
// When every chain coedge has one face across: the axis is reversed (1) when the coedge opposite
// that face's first concave edge is concave and leads to a plane facing along the axis.
int ReverseAxisAcrossSingleFace(const AQVList<int>& chain, QVUnitVector& axis, McPocketRecognitionContext& context);
// Side faces at the two ends, the plain walls and all chain faces into the record.
void StoreChainFaceLists(const AQVList<int>& faces, const AQVList<int>& firstSides, const AQVList<int>& secondSides,
                         const AQVList<int>& plain, McPocketRecord& record);
// The face across the first chain face from the chain, when it borders both end faces of the
// chain across a sharp edge, joins the walls and the chain faces.
void AddChainCrossFace(McPocketRecord& record);
// The convex planar neighbours of the two end faces that border a side face join the end faces.
void AddChainEndFaces(McPocketRecord& record);
// The feature of the record, appended unless there; 1 when one was made.
int AddPocketFromRecord(McPocketRecord& record, AQVList<QVMcPocketFeature*>& features);
// 1 when the body's first face is a plane whose normal runs with the direction (within the
// angular tolerance).
int IsFirstFaceNormalAlong(const QVBody& body, const QVUnitVector& direction);
// 1 when the blend has data, no negative size, and the face borders every wall of the record.
int IsSizedBlendOnRecordFaces(CflFeature* blend, const QVFace& face, const McPocketRecord& record);
// --- Ring geometry of merged open pockets ---------------------------------------------------------------
// 0 for a position whose x lies at the largest or most negative double (not set).
int IsPositionSet(const QVPosition& p);
// 1 when no concave edge of a chain face, leading out of the chain and facing against the way,
// lies across both that face's base line and the way from a to b (the current coedge skipped).
int IsPathClear(const QVPosition& a, const QVPosition& b, const QVCoEdge& current, const AQVList<int>& chain);
// The face beyond the convex outer edge of the face through the position (across a blend).
QVFace FindFaceAcrossBlendAtPosition(const QVFace& face, const QVPosition& position);
// The faces beyond each chain face at its extreme points along and against the axis (a face
// counts only with both found; chain faces are left out); 0 for an empty chain.
int CollectChainEndFaces(const AQVList<int>& chain, const QVUnitVector& axis, AQVList<int>& top,
                         AQVList<int>& bottom);
// The ring's extent along the axis between the lowest and highest ends of its shared coedges that
// see each other unobstructed; top and bottom keep their faces at the two levels.
double MeasureChainExtent(const AQVList<int>& ring, const QVUnitVector& axis, AQVList<int>& top,
                          AQVList<int>& bottom);
// --- Fillet re-recognition and the floors of closed wall loops -----------------------------------------
// 1 when the pocket (neither of sub-kind 1 nor with its boundary-blend flag) misses fillets of
// different radii around the face, so that it is to be recognized again from the face.
int NeedsFilletReRecognition(const QVFace& face, QVMcPocketFeature* pocket);
// 1 when the face is a plane with convex and concave outer edges, no concave inner edge, and every
// blend around it is a constant fillet (with a copy of the context's settings).
int IsFilletBoundedPlanarFloor(const QVFace& face, const McPocketRecognitionContext& source);
// 1 when every outer coedge of the face that resolves concave (across blends) leads to a wall.
int IsFaceBoundedByWalls(const QVFace& face, const AQVList<int>& walls);
// 1 when every floor face has no inner loop, is bounded by the walls and is coplanar with the next.
int AreValidFloorFaces(const AQVList<int>& floors, const AQVList<int>& walls);
// --- Blend rules of the pocket record --------------------------------------------------------------------
// The blend face's coedges after its last floor-side spring coedge up to its first far-side one,
// walked forward (flag null or set) or backward; 1 when there are any.
int CollectBlendEndCoEdges(const McPocketRecord* record, CflFeature* blend, const int* forward, QVTagList& out);
// 1 when the blend's two sides rest on walls, or on a wall and a further side face (Faces3).
int IsBlendBetweenWallFaces(CflFeature* blend, const McPocketRecord* record);
// The blends whose face is a floor face leave the record's blends.
void RemoveFloorBlends(McPocketRecord& record);
// The record's two end side-face lists (Faces5, Faces6) appended to both lists.
void AppendSideFaceLists(const McPocketRecord& record, AQVList<int>& first, AQVList<int>& second);
// Open pockets on the faces whose own and blend faces hold every face of the list and close into one
// ring are absorbed: their faces join the list and they are deleted. The list's final count.
int AbsorbOpenPocketsAtFaces(AQVList<QVMcPocketFeature*>& pockets, AQVList<int>& faces);
// --- Rim refinements of the pocket record ------------------------------------------------------------
// 1 when the face is a plane perpendicular to the record's first floor face.
int IsWallPerpendicularToFloor(const McPocketRecord& record, const QVFace& face);
// Around the loop from the coedge after start to start: faces across that are side faces (Faces9)
// go to collected; faces across a convex edge that are no floor and stand square on the floor go to
// walls and collected.
void CollectRimFacesAroundLoop(const McPocketRecord& record, const QVCoEdge& start, AQVList<int>& collected,
                               AQVList<int>& walls);
// With every side face among the collected faces that are not new walls: the walls join Faces3 and
// the collected faces become the side faces; otherwise nothing changes.
void AdoptRimFaces(McPocketRecord& record, const AQVList<int>& walls, const AQVList<int>& collected);
// 1 for a blended kind-1 record with walls whose boundary coedges are all sharp (convex or concave).
int IsSharpRimBoundary(const McPocketRecord& record, const QVTagList& boundary);
// Walls beyond chamfers on the rim, standing square on the floor, join the record.
void AddChamferedRimWalls(McPocketRecord& record, const QVTagList& boundary);
// A sheet bounded by the face's edges, facing against the face's plane normal; null when none.
QVBody MakeReversedFaceSheet(const QVFace& face);
// 1 when an inner loop of the body's first face runs along one edge twice in opposite senses.
int HasSlitInnerLoop(const QVBody& body);
// 1 when the faces, imprinted on a sheet of the face's outline, split it into more faces without a slit.
int DoFacesSplitFaceOutline(const AQVList<int>& faces, const QVFace& face);
// --- Boundary records of bottom-face analysis ----------------------------------------------------------
// With an edge and a blend with data: the blend's size along the edge and its first face go to the
// scan's edge maps.
void RecordBoundaryBlend(const QVEdge& edge, CflFeature* blend, double size, McPocketWallScan& scan);
// The face of the climb's top coedge (beyond it when that face is a blend face) joins the scan's
// unusable faces above the walls.
void RecordUnusableWallFace(const McPocketBottomEdge& edge, McPocketWallScan& scan);
