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
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVLinList.h"
#include "geometry/QVBox.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "pockets/model/McPocketFaceLists.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRecords.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/pipeline/McPocketRecognizer.h"

class CflFeature;
class QVBoundary;
class QVFin;
class McPocketRecognitionContext;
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

// The numbers of the kind-9 pockets made of opposed pairs (value 1) by the last run; every run
// empties it at its start, and the mappers read it after the run.
extern AQVOrderedMap<int, int> g_mergedPocketIds;
// The floor faces of the last run that analysed candidate faces.
extern AQVList<int> g_blindPocketFloorFaces;
// The bottom-face ray caches: face -> ray result, face -> blocked flag.
extern AQVOrderedMap<int, int> g_bottomFaceRayHits;
extern AQVOrderedMap<int, int> g_bottomFaceBlocked;
// The wall faces of the bottom faces, and wall face -> bottom faces (a wall may border several).
extern AQVList<int> g_secondHalfFaces;
extern std::multimap<int, int> g_secondHalfRecords;

struct McPocketBottomFaceInfo;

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
    // Returns the number of features.
    int MarkUniformWallAngles(AQVList<QVMcPocketFeature*>& features);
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
    // 1 when the hole recognizer makes one hole of the faces (holes it grows onto neighbouring
    // faces outside the list left aside); 0 for an empty list, one holding a plane, or with the
    // hole check on and no upper hole diameter.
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
    // 1 when every curved face of the list faces the axis of its own surface (a pocket wall, not
    // a boss side); 0 otherwise and for an empty list.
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
    // Gives the groups of the largest amount whose axis is none of the settings' directions the
    // indices after those directions, in list order (field 0: Value4Copy, else Value4).
    void NumberAxisGroups(const AQVList<McPocketAxisInfo*>& largest, int field);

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
    int FindWallChainPockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features);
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
    // 1 when the walk must not enter the face (a face of another pocket it may not cross, or whose
    // opposite side across a blend comes near: IsOppositeCoEdgeNear, IsBlendRunBlocked).
    int IsWallWalkStop(const QVFace& face, const QVCoEdge& current, const QVUnitVector& axis);
    // Makes the pocket of a rim chain and appends it; nonzero when one was made.
    int BuildRimPocket(const AQVList<int>& chosen, const AQVList<int>& first, const AQVList<int>& second,
                       const QVUnitVector& axis, AQVList<QVMcPocketFeature*>& features);
    // The coedge opposite on its face, followed across smooth edges (nearest 1: the nearest).
    QVCoEdge OppositeRimCoEdge(const QVCoEdge& coedge, int nearest);
    // A convex or smooth convex coedge whose opposite coedge is one too.
    int IsRimCoEdge(const QVCoEdge& coedge);
    // One sense of the wall-loop walk; the coedges found are appended to found in the order of
    // finding. The chain reference comes from LacksChainDirection (through the coedges found), the
    // step from ContinuesWallWalk, the stop at another pocket's face from IsWallWalkStop.
    int WalkWallLoop(const QVCoEdge& start, const QVUnitVector& axis, AQVList<int>& found, int forward);

    // --- Rim extent and kind-7 probe pockets --------------------------------------------------------
    // How far the chain's faces reach along the direction, with the extreme positions and the
    // rim coedges at the low and high ends; 0 with both positions at the origin when a concave
    // edge of a face blocks the probe.
    double MeasureChainExtent(const AQVList<int>& chain, const QVUnitVector& direction, QVPosition& low,
                              QVPosition& high, AQVList<int>& lowEnds, AQVList<int>& highEnds);
    // The rim coedges of the face through the position (emptied first).
    void CollectExtremeCoEdges(const QVFace& face, const QVUnitVector& direction, const QVPosition& position,
                               AQVList<int>& out);
    // 1 with the distance along the probe (first to second) of the nearest face standing on a
    // reprocessed chain face that stops the chain's walls; 0 when none does.
    int FindOppositeFaceDistance(const QVPosition& first, const QVPosition& second, const AQVList<int>& chain,
                                 double& distance);
    // The length of the first run of edges shared by two consecutive faces that is not longer than
    // the bound less QV_RESABS, with its end positions and the convex coedges there; else extent.
    double MeasureBoundedEdgeRun(const AQVList<int>& faces, double bound, const QVUnitVector& direction,
                                 QVPosition& low, QVPosition& high, AQVList<int>& lowEnds, AQVList<int>& highEnds,
                                 double extent);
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

    // --- Phase two, wall angles and the kind-7 merge, face-list pass, partly visible floors,
    // --- completion, single-feature run, loop pockets and the step probe --------------------------
    // The face-list pass: rings of parallel straight edges between unclaimed input faces.
    int CollectFreeEdges(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features);
    int FindStraightEdgePockets(const AQVList<int>& edges, AQVList<QVMcPocketFeature*>& features);
    void FilterStraightEdges(AQVList<int>& edges);
    // 1 when the ring from the edge along the direction closes over more than two faces.
    int TraceStraightEdgeRing(int edge, const QVUnitVector& direction, McPocketRecord* candidate);
    // Kind 3 when the ring turns positively about the reversed axis, 4 when negatively, else 0.
    void SetRingTurnSense(McPocketRecord* candidate);
    int OrientStraightEdgeCandidate(McPocketRecord* candidate, int& twin);
    // 1 when both ends of the ring are closed; otherwise the end faces go to Faces5 and Faces6.
    int FindRingEndFaces(McPocketRecord* candidate, int& along, int& against);
    // Partly visible floors: core floor faces cut into sheet pieces that become bottom faces.
    int IsPartialVisibilityOn();
    void AnalysePartialBottomFaces(const AQVList<int>& core, const AQVList<int>& floors, AQVList<int>& done,
                                   McBlindPocketRecognizer& work);
    AQVList<int>& CollectPartialWallFaces(AQVList<int>& walls, const QVFace& face, const AQVList<int>& done,
                                          const AQVList<int>& core, QVPosition& position, McPocketWallScan& scan);
    // One outer coedge of a floor face walked to its wall and the face above: 1 when it is not
    // concave or passes, 0 when it fails.
    int AnalyseBottomEdge(const QVCoEdge& coedge, int noDirections, int throughSlot, McPocketWallScan& scan);
    // A sheet piece of the floor face as a bottom face: a whole floor (no walls cut it) walked like a
    // bottom face, a piece cut by covering faces tied to the walls of the candidate record.
    int AnalysePartialSheet(const QVFace& face, const QVBody& sheet, const AQVList<int>& walls,
                            McPocketWallScan& floorScan, McPocketWallScan& scan,
                            const McPocketBottomFaceInfo& candidate);
    // A piece cut by covering faces: 1 when every edge of its outer loop is tied to a wall; the
    // scan then holds the piece's wall, side, coedge and bottom-blend maps.
    int AnalyseRegionSheet(const QVFace& face, const QVBody& sheet, const McPocketBottomFaceInfo& candidate,
                           McPocketWallScan& scan);
    // The face above a failed edge (beyond a blend) joins the scan's failed top faces.
    void RecordFailedTopFace(const McPocketBottomEdge& edge, McPocketWallScan& scan);
    // The sheet piece's edges walked like a bottom face's (edge counts reset first); 1 when some
    // edge was analysed.
    int AnalyseSheetEdges(const QVFace& face, const QVBody& sheet, McPocketWallScan& floorScan,
                          McPocketWallScan& scan);
    void FillSheetMaps(const QVFace& face, const QVBody& sheet, McPocketWallScan& floorScan, McPocketWallScan& scan);
    void FillSheetEdgeMaps(const QVFace& face, const QVBody& sheet, McPocketWallScan& floorScan,
                           McPocketWallScan& scan);
    // Completion: floor and isolated faces freed of replaceable pockets and rebuilt.
    void CollectFreeFloorFaces(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features,
                               AQVList<int>& free);
    void RegrowIsolatedFacePockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features);
    void RebuildExtraFloorPockets(const AQVList<int>& extra, AQVList<McPocketBottomFace*>& records,
                                  AQVList<int>& floors, AQVList<QVMcPocketFeature*>& features);
    int BuildSingleFacePockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& pockets);
    void BuildExtraFloorPockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& pockets);
    // The single-feature run: one kind-4 feature whose top is the face.
    int BuildSingleFeature(const QVFace& face, QVMcPocketFeature*& feature, int convexFarEdges, int inputWallsOnly,
                           const AQVList<int>& faces);
    int CheckSingleFeatureRim(McPocketRecord* candidate, const QVTagList& coedges, int convexFarEdges,
                              int inputWallsOnly, const AQVList<int>& faces);
    void CollectSingleFeatureRim(McPocketRecord* candidate, const QVTagList& coedges, int inputWallsOnly,
                                 const AQVList<int>& faces);
    // The pocket of a closed ring of walls around a loop, on floors recorded for the walls.
    int GetLoopWalls(int loop, AQVList<int>& walls);
    int CheckLoopFloors(const AQVList<int>& floors, const AQVList<int>& walls);
    int GetWallCornerEdges(const AQVList<int>& walls, AQVList<int>& edges);
    void CollectLoopBlends(int loop, const AQVList<int>& walls, McPocketRecord* candidate);
    // 1 when the step chain from the edge closes counter-clockwise about the floor normal.
    int IsStepChainCounterClockwise(int edge, McPocketRecord* candidate);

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

    // --- Final passes over the pocket list and the blend-bounded face pass ---------------------
    // Pockets for the faces that carry no pocket and wall none (with fast recognition on).
    void RecognizeBareFaces(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features);
    // Removes and deletes the pockets without walls, list-2 or blend faces, and those whose floor
    // has a concave outer edge.
    void DropEmptyOrSteppedPockets(AQVList<QVMcPocketFeature*>& pockets);
    // Removes and deletes the kind-7 pockets without floor whose list-9 blend faces have a long
    // edge that is not convex.
    void DropPocketsWithLongBlendEdges(AQVList<QVMcPocketFeature*>& features);
    // Removes and deletes the kind-1 pockets whose coaxial walls stand beyond a blended edge on the
    // step floor of another pocket (only with a machining direction).
    void DropCoaxialStepPockets(AQVList<QVMcPocketFeature*>& features);
    // The pocket builders once more on faces of pockets whose concave arcs turn about the face
    // normal and that border blends; the new pockets replace those whose floors they wall.
    void RecognizeBlendBoundedFaces(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features);
    void ReleaseChamferedWalls(AQVList<QVMcPocketFeature*>& pockets, const AQVList<CflFeature*>& blends);

    // --- Slot side and tee groove tests -----------------------------------------------------------
    // 1 when the settings give a machining direction (a length other than exactly 0).
    int HasDirection();
    // 1 when a face beyond the blends, across a concave edge, faces the face (blends whose records
    // all have a support other than kinds 1 and 4).
    int HasOpposedFaceBehindBlends(const QVFace& face, const AQVList<CflFeature*>& blends);
    // 1 for a face with an outer edge open through (convex or blended), an outer wall edge, and
    // only convex inner-loop edges.
    int IsSlotFloorCandidate(const QVFace& face);
    // The slot, top and side faces of an undercut slot's two sides from the floor's two concave
    // coedges; 1 when the tops are plain and the sides of equal height and width.
    int FindSlotSides(const QVFace& floor, const QVTagList& coedges, AQVList<int>& slotFaces, AQVList<int>& topFaces);
    int WalkSideAcrossBlend(const QVFace& floor, CflFeature* blend, AQVList<int>& slotFaces, AQVList<int>& topFaces,
                            AQVList<int>& sideFaces);
    int WalkSideAcrossEdges(const QVFace& floor, const QVCoEdge& coedge, AQVList<int>& slotFaces,
                            AQVList<int>& topFaces, AQVList<int>& sideFaces);
    // The smallest height of the side faces above the floor along its normal; 0 when the first gives
    // none.
    int GetSideHeight(const QVFace& floor, const AQVList<int>& sides, double& height);
    // 1 when the two concave floor coedges lead to alike blends and alike walls leaning alike.
    int AreSidesAlike(const QVFace& floor, const QVTagList& coedges);
    // The wall, the blend between floor and wall and the blend on top of the wall across the coedge
    // (null where there is none).
    void ResolveSideFaces(const QVCoEdge& coedge, QVFace& wall, QVFace& firstBlend, QVFace& topBlend);

    // --- Undercut through slots of the completion step ---------------------------------------------
    // A kind-2 pocket along the slot axis for every listed face that is the floor of an undercut
    // slot open at both ends; 1 when one was added.
    int RecognizeThroughSlots(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features);
    // The faces beyond the floor's convex outer edges: against the axis into Faces6 (back), else
    // into Faces5 (front).
    void SplitSlotEndFaces(const QVFace& floor, McPocketRecord& record);
    // The blends of the back (BottomBlends) and front ends (SideBlends), both into Blends.
    void CollectEndBlends(McPocketRecord& record);
    // Converts the record into a marked pocket with its profile sheet and appends it; nothing
    // without a start position.
    void CreateCompletedPocket(const QVFace& floor, McPocketRecord& record, AQVList<QVMcPocketFeature*>& features);
    // The slot's cross-section as a sheet body (owned by the caller); 1 when made.
    int MakeProfileSheet(McPocketRecord& record, QVBody& body);
    // A sheet over the plane through the position with the axis as normal; 1 when made.
    int MakeSectionPlane(const QVPosition& position, const QVUnitVector& axis, QVBody& sheet);
    // Maps each edge of the pocket's planar sheet face to the slot face of the slot edge it lies
    // along (0 for the single edge left over) and hands the map to the pocket.
    void MapSheetEdgesToWalls(QVMcPocketFeature* pocket, const McPocketRecord& record, const QVTagList& slotEdges,
                              const QVUnitVector& axis);
    // With flag 0, clears the profile flag (AuxFlag2) of every pocket, as phase one does.
    void ClearPocketFlags(AQVList<QVMcPocketFeature*>& pockets, int flag);

private:
    // The settings direction index (from 1) equal to the direction, 100 when none.
    int FindDirectionIndex(const QVUnitVector& direction) const;
    // The box of the body a rim extent is measured in. While a run lasts (`active`) it is found
    // once per body: the run makes sheets of its own but changes no face of the part, and the box
    // of a body on B-surfaces is costly. Outside a run every measure finds it afresh.
    struct ExtentBodyBox {
        bool active = false;
        int body = 0;
        QVBox box;
    } m_extentBodyBox;
    QVBox GetExtentBodyBox(const QVBody& body);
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
// within 6 degrees, equal curvature radii), blend faces left out. A run finds them once per face
// of the part; the uncached form asks the model every time.
void CollectSmoothContinuationFaces(const QVFace& face, AQVList<int>& faces);
void CollectSmoothContinuationFacesUncached(const QVFace& face, AQVList<int>& faces);
// 1 when an outer coedge of the face resolves (through blends) to a face of the list. A run walks
// each face of the part's coedges once, as far as the questions asked of it need; the uncached
// form walks them every time.
int IsFaceBlendLinkedToList(const QVFace& face, const AQVList<int>& faces);
int IsFaceBlendLinkedToListUncached(const QVFace& face, const AQVList<int>& faces);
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
// Sorts the records into the order records.Sort(CompareBottomFacesForPhaseOne) gives, asking the
// areas in the same order, but never compares two records whose values and obstruction answers are
// all equal (they tie, and their comparison asks nothing): many alike bottom faces no longer make
// the quicksort's partitions one-sided at n^2 / 2 comparisons.
void SortBottomFacesForPhaseOne(AQVList<McPocketBottomFace*>& records);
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
// 1 when the coedge after (before, forward 0) the given one continues the walk in the sense of
// the chain reference (LacksChainDirection's vector and point) with the same edge code; coedges
// along the axis are passed over to the first that is not (FindNextOffAxisCoEdge).
int ContinuesWallWalk(const QVCoEdge& current, const QVVector& reference, const QVPosition& point,
                      const QVUnitVector& axis, int forward);
// 1 when the two coedges, joined and seen along the axis, turn both ways.
int RimTurnsBothWays(const QVCoEdge& first, const QVCoEdge& second, const QVUnitVector& axis);
// Empties the ray caches, then the wall registry.
void ClearBottomFaceMaps();
// Empties the published obstruction lists and sets their switch to 0.
void ClearObstructionLists();
void ClearSecondHalfRecords();

// --- Covered bottom faces: geometry probes and bottom regions by shadow subtraction ---------------
// The analysis record of a candidate bottom face or of one of its bottom regions, as far as the
// cover faces and the bottom regions read and fill it.
struct McPocketBottomFaceInfo {
    AQVList<int> WallFaces;      // faces bounding the bottom face as walls
    AQVList<int> CoverWallFaces; // faces reached across the edges of the cover faces
    AQVList<int> SideFaces;
    int IsRegion = 0;
    int RegionWallEdgeCount = 0;  // region edges given a wall face
    int RegionBlendEdgeCount = 0; // region edges given a face beyond a blend
    int HasBottomBlend = 0;
    int HasBlendWall = 0; // a registered wall face is a chamfer or fillet face
    int UniformBottomBlend = 1;
    AQVOrderedMap<int, int> WallFaceByEdge;                // candidate edge -> its wall face
    AQVOrderedMap<int, int> RegionWallFaceByEdge;          // region edge -> wall face
    AQVOrderedMap<int, int> RegionBlendFaceByEdge;         // region edge -> face beyond a blend
    AQVOrderedMap<int, int> CandidateCoEdgeByRegionCoEdge; // region coedge -> candidate coedge
    AQVOrderedMap<int, int> BottomBlendFaceByEdge;
    AQVOrderedMap<int, double> BottomBlendSizeByEdge;
    AQVOrderedMap<int, int> SideFaceByEdge;
    AQVOrderedMap<int, int> SideFlagByEdge;
};
// 1 for a face whose simplified surface is a plane, cylinder, cone or extrusion.
int IsWallSurfaceType(const QVFace& face);
// Writes the coedge's start, 19 inner and end positions (21) into samples; 0 for a null coedge.
int SampleCoEdgePoints(const QVCoEdge& coedge, QVPosition* samples);
// 1 when sample j of coedge i of an n-coedge loop (m samples each) repeats a point already taken.
int IsRepeatedLoopSample(int j, int i, int n, int m);
// A point of the face's plane and its outward normal; 0 (origin, zero vector) unless planar.
int GetPlanarFacePlane(const QVFace& face, QVPosition& point, QVUnitVector& normal);
QVPosition GetPlanarFacePoint(const QVFace& face);
// Per axis the common range when the ranges overlap, else the first box's range (KeepFirst) or
// an empty range; 1 when some axis overlaps.
int IntersectBoxesKeepFirst(const QVBox& first, const QVBox& second, QVBox& result);
int IntersectBoxes(const QVBox& first, const QVBox& second, QVBox& result);
// 1 when the box has an area larger than QV_RESABS squared in some coordinate plane.
int HasPlanarOverlapArea(const QVBox& box);
// The base box with its empty ranges taken from the fill box.
QVBox FillEmptyBoxRanges(const QVBox& fill, const QVBox& base);
// The first listed coedge whose edge passes through the coedge's midpoint (null when none); the
// concave form keeps only a concave or smooth concave hit.
QVCoEdge FindCoincidentCoEdge(const QVCoEdge& coedge, const QVTagList& coedges);
QVCoEdge FindCoincidentConcaveCoEdge(const QVCoEdge& coedge, const QVTagList& coedges);
// The outer-loop coedges of every face of the body (emptied first).
void GetBodyOuterCoEdges(const QVBody& body, QVTagList& coedges);
// The box of the ray from the coedge's end along its end tangent, as long as the face's diagonal.
QVBox GetCoEdgeRayBox(const QVCoEdge& coedge, const QVFace& face);
QVLoop GetBodyFirstFaceOuterLoop(const QVBody& body);
// The open regions of the face: its sheet minus the shadows of the cover faces at the face's
// level, kept when clearly smaller than the face. The caller owns the returned bodies; empty when
// a cover has a neighbour that is not a wall, or when with several covers one splits the face.
QVTagList SubtractCoverShadows(const QVFace& face, const QVPosition& position, const AQVList<int>& covers,
                               AQVList<int>& used, McPocketBottomFaceInfo& record);
QVTagList CopyUniqueBodyTags(const QVTagList& bodies);
// Translates the sheet along the direction until its face lies in the plane through the position.
void MoveSheetToPlane(QVBody& sheet, const QVPosition& position, const QVUnitVector& direction);
AQVList<int> GetFacesAcrossBlendedOuterEdges(const QVFace& face);
int AreCoverNeighboursWalls(const AQVList<int>& faces, const QVFace& face);
int IsCoverNeighbourWall(const QVFace& wall, const QVFace& face);
int DoesOutlineProjectOntoFace(const QVFace& wall, const QVFace& face);
// Moves the regions clearly smaller than the face into the result; the rest stay in regions.
void KeepShrunkRegions(const QVFace& face, QVTagList& regions, QVTagList& result);
// Removes and deletes the regions over which a facing planar face of the list hangs.
void RemoveCoveredRegions(const QVFace& face, const AQVList<int>& faces, QVTagList& regions);
int DoesOutlineOverlapRegion(const QVFace& region, const QVFace& facing, const QVBox& box);

// --- Region wall registration and pocket face gathering ------------------------------------------
// 1 with the face registered for the coedge's edge in the region's wall map, else its blend map.
int LookupRegionEdgeFace(const QVCoEdge& coedge, const McPocketBottomFaceInfo& region, int& face);
// Ties the region coedge lying on the candidate coedge to the candidate's wall face there, or to
// the face beyond a blend on the candidate edge.
void RegisterRegionEdgeOnBottomEdge(const QVCoEdge& candidateCoEdge, const QVCoEdge& regionCoEdge,
                                    const McPocketBottomFaceInfo& candidate, McPocketBottomFaceInfo& region);
// Ties the region coedge to the support face of the previous edge's blend on the side not yet
// among the region's walls.
void RegisterRegionEdgeOnBlendSide(const QVCoEdge& candidateCoEdge, const QVCoEdge& regionCoEdge,
                                   const McPocketBottomFaceInfo& candidate, McPocketBottomFaceInfo& region);
void RegisterRegionEdgeFromPrevious(const QVCoEdge& regionCoEdge, McPocketBottomFaceInfo& region);
// Ties a region edge cut by a cover's shadow to the first wall whose edge passes above it.
void RegisterRegionCutEdge(const QVCoEdge& regionCoEdge, const AQVList<int>& walls, const QVUnitVector& normal,
                           McPocketBottomFaceInfo& region);
// 1 when an outer edge of the face passes straight above the position along the direction.
int HasEdgeAbovePosition(const QVFace& face, const QVPosition& position, const QVUnitVector& direction);
void TransferBottomBlendData(const QVFace& face, const QVBody& region, const McPocketBottomFaceInfo& candidate,
                             McPocketBottomFaceInfo& record);
void TransferSideFaceData(const QVFace& face, const QVBody& region, const McPocketBottomFaceInfo& candidate,
                          McPocketBottomFaceInfo& record);
// 1 when the region's outer loop can be walked from the start of a run along concave candidate
// edges with a face registered for every edge (counts reset first).
int AssignRegionWalls(const QVFace& face, const QVBody& body, const McPocketBottomFaceInfo& candidate,
                      McPocketBottomFaceInfo& region);
// One list per run of at least two region coedges on concave candidate edges of one kind, holding
// the run's first coedge.
void GetConcaveRunStarts(const QVLoop& loop, const QVTagList& candidate, AQVList<QVTagList>& starts);
void GetRegionCoEdgesOnConcaveEdges(const QVLoop& loop, const QVTagList& candidate, QVTagList& coedges);
QVTagList GetConcaveRunBefore(const QVCoEdge& coedge, const QVTagList& candidate);
QVTagList GetConcaveRunAfter(const QVCoEdge& coedge, const QVTagList& candidate);
int IsRunEndNeighbour(const QVCoEdge& coedge, const QVTagList& run);
int WalkRegionLoop(const QVCoEdge& start, const QVTagList& candidateLoop, const McPocketBottomFaceInfo& candidate,
                   McPocketBottomFaceInfo& region);
// Corner tests at the start of a coedge (mode 1: on a candidate edge; mode 0: a cut edge).
int IsAcceptableRegionCorner(const QVCoEdge& coedge, const McPocketBottomFaceInfo& region, int mode);
int IsEqualFilletCorner(const QVCoEdge& coedge, const QVCoEdge& previous);
int IsBlendOnCurrentCorner(const QVCoEdge& coedge, const QVCoEdge& previous);
int IsBlendOnPreviousCorner(const QVCoEdge& coedge, const QVCoEdge& previous);
int IsBlendBridgeCorner(const QVCoEdge& candidateCoEdge, const QVCoEdge& regionCoEdge,
                        const McPocketBottomFaceInfo& candidate, const McPocketBottomFaceInfo& region);
// Where the walk may go on past a stalled coedge; 0 when it may not.
int FindLoopResumeCoEdge(const QVCoEdge& start, const QVCoEdge& stalled, const QVFace& face, QVCoEdge& resume);
int IsLoopResumeCoEdge(const QVCoEdge& coedge, const QVFace& face, const QVUnitVector& direction, const QVBox& box);
// The faces across the straight outer-loop edges of the face, each once.
AQVList<int> GetFacesAcrossStraightEdges(const QVFace& face);
// Appends the faces of lists 1, 2 and 7 of every pocket (null entries skipped), each once.
void GatherPocketFaceLists(const AQVList<QVMcPocketFeature*>& features, AQVList<int>& faces);

// --- Cover faces of bottom face candidates ------------------------------------------------------
// 1 when the face walls an accepted bottom face outside the exclusion list whose box diagonal is
// more than half the face's own.
int IsWallOfLargerBottomFace(const QVFace& face, const AQVList<int>& excluded);
// Projects the coedge's midpoint (test, nudged off the edge into the coedge's face when it lands on
// the face's boundary) onto the planar face; 1 when the projection lies on the face.
int ProjectCoEdgeMidOnFace(const QVFace& face, const QVCoEdge& coedge, QVPosition& test, QVPosition& projected);
// The nearest face of the list parallel above the coedge's midpoint and facing the same way (at
// most one).
void FindNearestCoverFace(const QVCoEdge& coedge, const AQVList<int>& faces, AQVList<int>& result);
// 1 when one of the other faces lies parallel over the coedge no higher than a cover face.
int HasFaceBelowCover(const QVCoEdge& coedge, const AQVList<int>& others, const AQVList<int>& covers);
// 1 when an outer edge midpoint of the other face, within the box, projects from outside strictly
// into the parallel planar face.
int IsParallelFaceOver(const QVFace& other, const QVFace& face, const QVBox& box);
void CollectParallelFacesOver(const QVFace& face, const AQVList<int>& faces, AQVList<int>& result);

// --- Final passes over the pocket list and the blend-bounded face pass -------------------------
// 1 when an outer-loop coedge of some face is concave or smooth concave.
int AnyFaceHasConcaveEdge(const AQVList<int>& faces);
// 1 when every non-convex edge of the blend face's cross boundary is short.
int IsBlendFaceBoundaryShort(const QVFace& face);
int IsEdgeConvexOrShort(const QVFace& face, const QVEdge& edge);
// 1 when the face has concave circular outer edges and all their axes lie along its normal.
int AreConcaveArcsAboutNormal(const QVFace& face);
void CollectConcaveArcCoEdges(const QVFace& face, QVTagList& coedges);
// The blends of the faces next to the face that have a non-empty fifth list (no repeats).
void CollectAdjacentBlendFeatures(const QVFace& face, AQVList<CflFeature*>& blends);
// Takes out of the pocket's walls a support face of a blend whose two supports face the same way.
void ReleaseWallsBehindChamfers(QVMcPocketFeature* pocket, AQVList<int> walls, AQVList<int> floors,
                                const AQVList<CflFeature*>& blends);
// Removes from the pockets, and deletes, every pocket whose floor faces all lie among the walls of
// a pocket of the other list; returns the number removed.
int RemoveCoveredBy(AQVList<QVMcPocketFeature*>& pockets, const AQVList<QVMcPocketFeature*>& other);
void FindAdjacentFaceIn(const AQVList<int>& coedges, const AQVList<int>& a, const AQVList<int>& b, QVFace& face);
// Removes the face from the list and takes its pocket mark off; 1 when it was removed.
int RemoveFaceFromList(const QVFace& face, AQVList<int>& list);
// 1 with code 2 when exactly one outer coedge of the face has an opposite coedge on it, with code 1
// when the planar faces across an opposite pair face away from each other (within the tolerance).
int IsFaceBetweenOppositeEdges(const QVFace& face, double tolerance, int& code);
// The walls across the concave floor edges that turn about the axis through the point along the
// direction.
void CollectCoaxialWallFaces(QVMcPocketFeature* pocket, const QVVector& direction, const QVPosition& point,
                             AQVList<int>& faces);

// --- Slot side and tee groove tests -----------------------------------------------------------------
// The plane normal of a planar face, else the face normal at its inner point.
QVUnitVector GetFaceOutwardNormal(const QVFace& face);
// 1 when neither face is null and their outward normals meet below -QV_RESABS.
int AreFacesOpposed(const QVFace& a, const QVFace& b);
// Adds b to the faces when the faces are opposed; 1 then.
int AddIfOpposed(const QVFace& a, const QVFace& b, AQVList<int>& faces);
// 1 for a non-empty list of convex or smooth convex coedges.
int AllCoEdgesConvex(const QVTagList& coedges);
// 1 when the faces carry no boss and all their outer-loop coedges are convex.
int AreTopFacesPlain(const AQVList<int>& faces);
// The distance from the coedge's middle to the straight edge opposite it on its face; 0 without one.
int GetOppositeEdgeDistance(const QVCoEdge& coedge, double& distance);
// The first size of the face's blend, 0 when the face is no blend.
double GetFaceBlendSize(const QVFace& face);
// Planes of equal blend size, or cylinders or cones of parallel axes, equal radii and half angles
// that are not coaxial.
int AreFacesAlike(const QVFace& a, const QVFace& b);
// 1 when both faces' normals make the same angle with the floor's normal.
int HaveEqualNormalAngles(const QVFace& floor, const QVFace& a, const QVFace& b);
// 1 when a's lists 1 and 4 hold every face of b's.
int ContainsPocketFaces(QVMcPocketFeature* a, QVMcPocketFeature* b);
// The smaller of the two pockets' first end faces (planar, one inner loop each) as the floor; 1
// when its outer loop is convex. The floor is written also when the result is 0.
int FindSmallerRingFace(QVMcPocketFeature* a, QVMcPocketFeature* b, QVFace& floor);
// The first end face that is not the floor; 1 when its outer loop is convex.
int FindOtherConvexFace(QVMcPocketFeature* a, QVMcPocketFeature* b, const QVFace& floor, QVFace& face);

// --- Smooth concave corner test ---------------------------------------------------------------------
// Two consecutive coedges of one loop: the boundary turns from the first into the second.
struct McBlindCorner {
    QVCoEdge First;
    QVCoEdge Second;
};
// 1 when the second coedge's edge is a smooth concave blend edge belonging to the corner.
int IsSmoothConcaveCornerBlend(const McBlindCorner& corner, const QVFace& face);
int IsTangentCornerByNeighbour(const McBlindCorner& corner, const QVFace& face);
int IsCoaxialBlendCorner(const McBlindCorner& corner);
// Appends the collinear continuations of both support-edge sides of the blend face; 1 when both
// sides continue.
int GetBlendSideContinuations(const QVFace& blendFace, QVTagList& list);
// Appends the coedges before and after the coedge in its loop that run on in its direction.
void GetCollinearCoEdgeRun(const QVCoEdge& coedge, QVTagList& list);

// --- Ring regions among pocket faces ---------------------------------------------------------------
// Appends the faces none of whose coedges starts at a vertex where a concave edge meets.
void GetFacesWithoutConcaveVertices(const AQVList<int>& faces, AQVList<int>& result);
// The box of the edges of the boundary's fins (empty for an empty boundary).
QVBox GetBoundaryEdgeBox(const AQVList<QVFin*>& boundary);
// 1 when no edge midpoint lies below the face (on the inner side of its normal).
int AreEdgesAboveFace(const AQVList<int>& edges, const QVFace& face);
// 1 when the region has two separate boundary loops on the same faces standing above the face;
// the faces of the first loop are then the result.
int IsRingRegionOverFace(const QVFace& face, QVRegion* region, AQVList<int>& result);

// --- Blended wall edges with their width and tee grooves ------------------------------------------
// The coedge beyond the concave blend across the coedge (second mode 1: only a blend of size state
// 1), with the blend and its shape flag (1 when the face beyond faces the coedge's face); else the
// partner, 1 when the edge is of a wall-edge kind (first mode 0: also within the angle window).
int ResolveBlendedEdgeWithWidth(McPocketRecognitionContext& context, const QVCoEdge& coedge, QVCoEdge& out,
                                int& shape, CflFeature*& blend, int firstMode, int secondMode);
// 1 when an inner-loop coedge of the face resolves as a blended or wall edge.
int HasBlendedInnerLoopEdge(const QVFace& face);
// 1 when every coedge of the face's single inner loop climbs a wall to a concave edge beyond which
// a face faces the floor; the faces met are appended.
int IsTeeGrooveFloor(const QVFace& floor, AQVList<int>& faces);
int WalkTeeGrooveCoEdge(const QVFace& floor, const QVCoEdge& coedge, AQVList<int>& faces);
// The blends across the first inner loop of the face that lead to one of the groove faces.
void CollectInnerLoopBlends(const AQVList<int>& grooveFaces, const QVFace& face, AQVList<CflFeature*>& blends);
// The blends across the face's outer loops, with the vertex blends next to them.
void CollectOuterLoopBlends(const QVFace& face, AQVList<CflFeature*>& blends);
void AddVertexBlendNeighbours(AQVList<CflFeature*>& blends);
// The faces reached across the face's outer loops, then the faces next to the vertex blends of the
// list that hold other blends.
void CollectBlendFacesOf(const AQVList<CflFeature*>& outerBlends, const QVFace& face, AQVList<int>& faces);
void CollectVertexBlendNeighbours(const AQVList<CflFeature*>& blends, AQVList<int>& faces);
// The direction of the edges between the slot faces, summed in one sense and reversed.
QVUnitVector ComputeSlotAxis(const AQVList<int>& slotFaces);
// The largest distance along the direction of a sample of the other coedges from the plane through
// the first sample of the base coedges; 1 when both give samples.
int GetHeightAlongDirection(const QVTagList& base, const QVTagList& other, const QVUnitVector& direction,
                            double& height);
// 1 when the first concave outer coedge of every face gives the same blend offset (the distance
// across its face, GetOppositeEdgeDistance) within 1e-8.
int HaveEqualBlendOffsets(const AQVList<int>& faces);
// HaveEqualBlendOffsets for faces that are all planar or all cylinders or cones; else 0.
int HaveEqualBlendOffsetsOnUniformFaces(const AQVList<int>& faces);
// The start point of a through slot: the middle of an end-face coedge whose blend leads to the
// floor, or of the floor's edge along the end face; 0 when none gives one.
int FindSlotStartPos(const QVFace& floor, const AQVList<int>& frontFaces, QVPosition& position);
// The blends between the end faces and the slot faces, with the vertex blends at their corners.
AQVList<CflFeature*> CollectEndBlendsOf(const AQVList<int>& endFaces, const AQVList<int>& slotFaces);
// --- Services of the kind-7 merge, completion and the partly visible floors ---------------------
// The faces reached from the end face through neighbours across axis-parallel edges, none of them
// in the rim; the end face excluded, empty for a null face.
AQVList<int> FindFaceChainBeyond(int end, const QVUnitVector& axis, const AQVList<int>& rim);
// For each face and the next (the last with the first) their longest shared edge, each once.
AQVList<int> CollectLongestRingEdges(const AQVList<int>& faces);
// The faces beyond each ring face at its extremes along and against the axis (both or none).
int FindRingUpperLowerFaces(const AQVList<int>& ring, const QVUnitVector& axis, AQVList<int>& upper,
                            AQVList<int>& lower);
double MeasureRingDepth(const AQVList<int>& ring, const QVUnitVector& axis);
void CollectKindSevenGroup(QVMcPocketFeature* pocket, const AQVList<QVMcPocketFeature*>& pockets,
                           AQVList<QVMcPocketFeature*>& group);
// 1 when the kind-1 pocket's walls reach into the merged ring along a parallel axis while its
// side faces stay out of it.
int RefusesMergedPocket(QVMcPocketFeature* pocket, QVMcPocketFeature* merged);
int ValidateMergedPocket(QVMcPocketFeature* merged, const AQVList<QVMcPocketFeature*>& others);
void RecordSheetEdgeBlend(int edge, CflFeature* blend, double radius, McPocketWallScan& scan);
// 1 when an inner-loop coedge of the face is sharply concave under default settings.
int HasConcaveInnerCoEdge(int face);
// 1 when the face is a recorded wall of a bottom face outside the floor list whose box diagonal
// is more than half the face's own.
int IsWallOfLargeBottom(int face, const AQVList<int>& floors);
// The nearest face of the list straight above the coedge's midpoint along its face's normal
// (parallel normals, the raised midpoint in its box); 1 when one was found.
int FindFloorAboveEdge(const QVCoEdge& coedge, const AQVList<int>& faces, AQVList<int>& above);
// 1 when a face of the list lies above the coedge no higher than the first face of `above`.
int IsEdgeShadowed(const QVCoEdge& coedge, const AQVList<int>& faces, const AQVList<int>& above);
// The faces of the list that overhang the floor face join the walls.
void AddOverlappingFaces(int face, const AQVList<int>& faces, AQVList<int>& walls);
// The sheet pieces of the floor face left by the walls (sheet body tags, owned by the caller);
// the walls that cut them in cutWalls.
// The floor's own walls and bottom blends as a candidate record of the covered-floor steps.
McPocketBottomFaceInfo MakePartialFloorInfo(const McPocketWallScan& scan);
// With no walls the whole sheet copy of the floor; else the pieces of it that the shadows of the
// walls (the faces over the floor) leave, with the walls used in cutWalls and the walls around
// them added to the record and the scan's walls.
AQVList<int> CutPartialFloorSheet(const QVFace& face, const QVPosition& position, const AQVList<int>& walls,
                                  AQVList<int>& cutWalls, McPocketWallScan& scan, McPocketBottomFaceInfo& info);
void DropCoveredSheets(int face, const AQVList<int>& core, AQVList<int>& sheets);
// --- Wall-chain pocket records ------------------------------------------------------------------------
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
// --- Far faces ------------------------------------------------------------------------------------------
// 1 when the circular edge (of the circle's centre and radius) is longer than 1.5 and shorter than
// 1.8 half-turns of it, by the resolution. Unless `measure` is 1, the turn is first judged from the
// edge's ends and middle, and only an edge whose turn comes near that window is measured.
int IsArcBetweenThreeQuartersAndNineTenths(const QVEdge& edge, const QVPosition& centre, double radius,
                                           int measure = 0);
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
// The ring's extent along the direction: the shared coedges of consecutive faces (the last with the
// first) are projected on the line through a shared coedge's middle of the first pair, and the
// lowest and highest projections that see each other unobstructed (IsPathClear) are kept; the
// extent is their distance. farFaces and nearFaces keep their faces at the highest and lowest point
// (those whose normal lies along the direction when there are any).
double MeasureFaceRingExtent(const AQVList<int>& ring, const QVUnitVector& direction, AQVList<int>& farFaces,
                             AQVList<int>& nearFaces);
// The walls with a bottom face in the wall-to-bottom-face registry give their bottom faces to
// bottoms and leave faces; 1 when bottoms is not empty.
int ReplaceFacesByRecordedBottoms(AQVList<int>& faces, AQVList<int>& bottoms);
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

// --- Undercut through slot records and bottom face edge lookups ---------------------------------
// Orders the slot (WallFaces) and top faces (Faces3) into a chain from the first top face: the
// faces into Faces9, the shared edges into CornerEdges; without a whole chain both lists, and the
// concave outer edges of the slot faces.
void OrderSlotFaces(McPocketRecord& record);
// The edges of the slot's cross-section at its front end, each once; none without front faces,
// chain faces or slot faces.
QVTagList CollectSectionEdges(const McPocketRecord& record);
// The convex and smooth convex outer-loop edges of the chain faces, each once.
QVTagList CollectConvexSlotEdges(const McPocketRecord& record);
// The wall face that the bottom face's maps give for the coedge's edge: the wall map first, then
// the map of faces beyond a blend; the null face when neither holds it.
void GetBottomFaceEdgeWall(const QVCoEdge& coedge, const McPocketBottomFace& bottom, QVFace& face);

// --- Edges that keep their geometry on their coedges ----------------------------------------------
// The length of the coedge's edge; a tolerant edge without a curve of its own is measured along
// the coedge's curve. 0 for a null coedge.
double GetCoEdgeCurveLength(const QVCoEdge& coedge);
// The curve to sample the edge on and its parameter range: the edge's curve, or for a tolerant
// edge without one the curve of its first coedge; 0 when there is none.
int GetEdgeSamplingCurve(const QVEdge& edge, MILCurve& curve, double& t0, double& t1);
