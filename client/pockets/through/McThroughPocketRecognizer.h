// The through pocket recognizer and the corner-through pocket recognizer of the pocket pipeline.
//
// The through recognizer finds openings whose walls run from one face of the part to another, both
// ends meeting their neighbours at convex edges: it collects candidate openings (clues) at the
// inner loops and shared outer-loop runs of the given faces, orders them, turns each into a pocket
// of kind 2 (or drops it, or lets it enlarge or trim an earlier pocket), cleans the face lists of
// every pocket of the list, takes out the pockets that lie on the settings' reference axis, and
// ends with the four-sided concave curved faces (pockets of kind 8).
//
// The corner-through recognizer finds notches cut into an edge or a corner of the part: runs of
// reflex coedges of a planar start face whose walls all lead down to one far face (kind 5).
//
// Both are built on the stack from the run's settings, run once and destroyed; the pockets they
// make belong to the caller's list.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/QVSketch.h"
#include "geometry/QVVector.h"
#include "pockets/model/McPocketRecords.h"
#include "pockets/model/McThroughPocketClue.h"
#include "pockets/pipeline/McPocketRecognizer.h"

class CflFeature;
class QVMcPocketFeature;

class McThroughPocketRecognizer : public McPocketRecognizer {
public:
    explicit McThroughPocketRecognizer(const McPocketRecognitionSettings& settings);
    ~McThroughPocketRecognizer() override;

    // The run: clues, their order, the pockets, the list clean-ups and the curved-face pockets.
    // 1, or 0 when the application stopped the run at the clue count.
    int Recognize(AQVList<int>* faces, AQVList<QVMcPocketFeature*>* pockets) override;

    // --- Clue collection ---------------------------------------------------------------------
    // Inner-loop clues of every face first, then its outer-loop clues; the list owns what it gets.
    void CollectClues(const AQVList<int>& faces, AQVList<McThroughPocketClue*>& clues);
    int CollectInnerLoopClues(const QVFace& face, const QVTagList& innerLoops, AQVList<McThroughPocketClue*>& clues);
    int CollectOuterLoopClues(const QVFace& face, const QVTagList& outerLoops, AQVList<McThroughPocketClue*>& clues);
    // The clues of the walls met from the entry coedges of one loop (or coedge chain).
    int MakeCluesFromCoEdges(const QVFace& face, const QVLoop& loop, const AQVList<int>& entries, int& cylinder,
                             AQVList<McThroughPocketClue*>& clues, const AQVList<int>* floorFaces = nullptr);
    // Recognizes the chamfers and fillets of the faces around an inner loop that are not yet known.
    void RecognizeLoopBlends(const QVLoop& loop);
    int IsWallRunClosed(const AQVList<int>& coedges) const;
    int IsSmoothThroughEdge(const QVCoEdge& p, QVCoEdge& g);
    int IsBlendRingThroughEdge(const QVCoEdge& p);
    int HasOppositeThroughEdges(const QVCoEdge& d, QVCoEdge& g);
    int HasConvexSideStop(const QVFace& wall, const QVUnitVector& normal);
    static int IsStraightCylinderFace(const QVFace& face);
    // The start, wall, exit and shared faces of every clue with a start face, each once.
    static void CollectClueFaces(const AQVList<McThroughPocketClue*>& clues, AQVList<int>& faces);

    // --- Pockets from clues --------------------------------------------------------------------
    // 1 with the new pocket in `pocket` (not yet in the list).
    int MakePocket(McThroughPocketClue* clue, QVMcPocketFeature*& pocket, AQVList<QVMcPocketFeature*>& pockets);
    int ResolveOverlaps(McThroughPocketClue* clue, AQVList<QVMcPocketFeature*>& pockets);
    int CollectCornerEdges(McThroughPocketClue* clue, McPocketRecord& record);
    int IsSingleWallLoop(McThroughPocketClue* clue);
    int HasThroughBoundary(McThroughPocketClue* clue, McPocketRecord& record);
    void TrimFarExitFaces(McPocketRecord& record);
    int ComputeAxisAndEnds(McThroughPocketClue* clue, McPocketRecord& record);
    static double GetWallEdgeLength(const McThroughPocketClue* clue);
    static AQVList<QVMcPocketFeature*> FindPocketsWithFace(int face, const AQVList<QVMcPocketFeature*>& pockets);

    // --- Curved-face pockets -------------------------------------------------------------------
    void RecognizeCurvedFacePockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& pockets);
    int IsCurvedPocketFace(const QVFace& face, QVUnitVector& axis);
    void ClassifyCurvedFaceNeighbours(const QVFace& face, McPocketRecord& record,
                                      AQVList<CflFeature*>& startBlends, AQVList<CflFeature*>& exitBlends,
                                      AQVList<CflFeature*>& sideBlends);
    // The sheet of the cross-section (null when none can be made); fills the profile and sketch.
    QVBody MakeCurvedPocketSheet(McPocketRecord& record, const AQVList<CflFeature*>& startBlends,
                                 const AQVList<CflFeature*>& exitBlends, McPocketBoundarySegments& profile,
                                 QVSketch& sketch);

    // --- Run steps -------------------------------------------------------------------------------
    // 1 when a goes before b; never 0.
    static int CompareThroughPocketClues(McThroughPocketClue* a, McThroughPocketClue* b);
    void FilterClues(AQVList<McThroughPocketClue*>& clues);
    // Takes the pockets on the reference axis out of the list and deletes them.
    void RemoveCoaxialPockets(AQVList<QVMcPocketFeature*>& pockets);
    int IsFaceOnReferenceAxis(const QVFace& face, const QVVector& direction, const QVVector& point) const;
    int TouchesPlanarFaceOf(const QVFace& face, const AQVList<int>& faces) const;
};

class McCornerThroughPocketRecognizer : public McPocketRecognizer {
public:
    explicit McCornerThroughPocketRecognizer(const McPocketRecognitionSettings& settings);
    ~McCornerThroughPocketRecognizer() override;

    // 1 when the list holds more pockets afterwards.
    int Recognize(AQVList<int>* faces, AQVList<QVMcPocketFeature*>* pockets) override;

    // --- Candidate runs ------------------------------------------------------------------------
    // A run is an owned AQVList<int>* of coedge tags in loop order; a run list holds run pointers.
    static int IsFarFaceOfCornerPocket(int face, const AQVList<QVMcPocketFeature*>& pockets);
    int CollectReflexRuns(int face, AQV_Lin_List& runs);
    int MergeRuns(AQV_Lin_List& runs);
    int ExtendRun(AQVList<int>& run);
    int IsRunClosed(const AQVList<int>& run, AQV_Lin_List& runs);
    int CanAppendRun(const AQVList<int>& a, const AQVList<int>& b);
    int JoinRunsAcrossGap(AQVList<int>* s, AQVList<int>* t);
    int ChordCrossesRun(const QVCurve& chord, const AQVList<int>& run);
    int BuildPocketsFromRuns(int face, AQV_Lin_List& runs, AQVList<QVMcPocketFeature*>& pockets);
    static int OverlapsThroughPocket(const McPocketRecord& record, const AQVList<QVMcPocketFeature*>& pockets);
    static int FreeRuns(AQV_Lin_List& runs);

    // --- Construction of one pocket ------------------------------------------------------------
    int BuildCornerPocket(int startFace, const AQVList<int>& run, McPocketRecord& record);
    int FindFarFace(const AQVList<int>& run, AQVList<int>& farFaces, int& adjoins, int& topBlend, int& farBlend);
    void CollectWallsAndEndFaces(const AQVList<int>& run, AQVOrderedMap<int, AQVList<int>>& map,
                                 const AQVList<int>& farFaces, AQVList<int>& walls, AQVList<int>& ends,
                                 AQVList<CflFeature*>& endBlends, AQVList<CflFeature*>& wallBlends);
    int CollectVertexBlends(int startFace, int vertex, const AQVList<int>& walls,
                            const AQVList<CflFeature*>& endBlends, AQVList<CflFeature*>& vertexBlends);
    int IsTangentWallBlend(int blendFace, const AQVList<int>& walls) const;
    int MoveCapBlends(AQVList<CflFeature*>& vertexBlends, AQVList<CflFeature*>& endBlends, int startFace,
                      const AQVList<int>& farFaces);
    void OrderFaceChain(const AQVOrderedMap<int, AQVList<int>>& map, const AQVList<int>& allowed,
                        AQVList<int>& chain);
    void CollectChainCornerEdges(int startFace, const AQVList<int>& chain, AQVList<int>& corners);
    int LocateCornerPocket(McPocketRecord& record);
};

// Registers both recognizers with the pocket pipeline (the through and corner-through stages).
void RegisterMcThroughPocketRecognizers();
