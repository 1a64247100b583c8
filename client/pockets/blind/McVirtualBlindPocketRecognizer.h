// The virtual blind pocket recognizer: pockets whose rim is blended all round, so that no sharp top
// edge is there for the blind recognizer to start from. It starts from the run's chamfer and fillet
// features instead: it chains copies of them, and every closed chain of fillets that rims a pocket
// becomes one pocket feature made through a pocket recognition context; a chain of a single fillet
// gives a pocket when that fillet joins one extruded wall running round the whole pocket.
//
// The recognizer sends no event and changes neither the feature list it is given nor the body. The
// pocket features it makes are appended to the caller's list (which owns them) and hold their own
// copies of the blends they were made from; the run's working copies are freed at its end.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVVector.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/model/McPocketRecords.h"

class CflChain;
class CflFeature;
class CflLeafChain;
class QVMcPocketFeature;

class McVirtualBlindPocketRecognizer {
public:
    McVirtualBlindPocketRecognizer() = default;
    explicit McVirtualBlindPocketRecognizer(const McPocketRecognitionSettings& settings) : m_settings(settings) {}

    // Appends the virtual blind pockets of the body's blends to the pocket list.
    void Recognize(const AQVList<CflFeature*>& blends, AQVList<QVMcPocketFeature*>& pockets);

    // --- Closed fillet chains ------------------------------------------------------------------
    // The chains whose first blend is a fillet and that hold a concave fillet resting on something
    // other than plain faces on both sides.
    void SelectFilletChains(const AQVList<CflChain*>& chains, AQVList<CflChain*>& kept);
    void ProcessFilletChains(const AQVList<CflChain*>& kept, AQVList<QVMcPocketFeature*>& pockets);
    // The faces of the leaf chains met across the convex side edges of the chain's blends; 1 when
    // some leaf chain was met and more than one face was found.
    int CollectLeafChainFaces(const AQVList<CflChain*>& kept, const AQVList<CflFeature*>& chain,
                              AQVList<int>& faces);
    void FindLeafChainOfFace(const AQVList<CflFeature*>& chain, const AQVList<CflChain*>& kept, int face,
                             AQVList<CflLeafChain*>& leaves);
    // The side-1 then side-2 coedges of every blend, each once.
    static void CollectSideCoEdges(const AQVList<CflFeature*>& blends, AQVList<int>& coedges);
    static void CollectBlendFaces(const AQVList<CflFeature*>& blends, AQVList<int>& faces);
    // 1 when a pocket was made of the chain.
    int BuildChainPocket(const AQVList<CflFeature*>& chain, const AQVList<int>& faces,
                         AQVList<QVMcPocketFeature*>& pockets);
    void CollectBlendBottomFaces(const AQVList<CflFeature*>& chain, AQVList<CflFeature*>& floorBlends,
                                 AQVList<int>& bottoms);
    int AreFacesOnOneSurface(const AQVList<int>& faces);
    int AnyFaceHasNonConvexInnerEdge(const AQVList<int>& faces);
    void BuildBottomFaceLoopPockets(const AQVList<int>& bottoms, AQVList<QVMcPocketFeature*>& sidePockets);
    int BuildVirtualPocket(const AQVList<CflFeature*>& chain, const AQVList<int>& bottoms,
                           const AQVList<int>& faces, const AQVList<CflFeature*>& floorBlends,
                           AQVList<QVMcPocketFeature*>& pockets);
    void CollectRimCoEdges(const AQVList<CflFeature*>& chain, const AQVList<int>& faces,
                           const AQVList<int>& bottoms, AQVList<int>& rim);
    void SetVirtualAxis(McPocketRecord* candidate);
    void FillVirtualWalls(McPocketRecord* candidate, const AQVList<int>& rim);
    int AreBlendFacesConnected(const AQVList<CflFeature*>& blends);
    void CollectConcaveSideFaces(const AQVList<int>& coedges, AQVList<int>& walls);
    void CollectOuterFacesOfRim(const AQVList<int>& bottoms, const AQVList<int>& rim, AQVList<int>& outer);
    void AddBlendSupportWalls(McPocketRecord* candidate);
    void AddBlendedFloorEdges(McPocketRecord* candidate);
    int HasBlendBetweenWalls(McPocketRecord* candidate);
    void CompleteVirtualPocket(McPocketRecord* candidate, const AQVList<int>& rim);
    void CollectWallEdges(McPocketRecord* candidate);
    void CollectFarFacesAcrossWalls(McPocketRecord* candidate);
    static int DeletePockets(AQVList<QVMcPocketFeature*>& pockets);
    void AdoptNeighbourBlends(McPocketRecord* candidate);

    // --- Single blends ------------------------------------------------------------------------
    // The pockets of single fillets; returns the number of features in the list.
    int BuildSingleBlendPockets(const AQVList<CflFeature*>& blends, AQVList<QVMcPocketFeature*>& pockets);
    // The extruded faces across the non-convex side edges of the blend; 1 when there is exactly one.
    int FindSingleExtrusionFace(CflFeature* blend, AQVList<int>& walls);
    // 1 when the walls and the blend face make one region with no concave edge on its outer boundary.
    int IsOpenBlendRegion(CflFeature* blend, const AQVList<int>& walls);
    void GetExtrusionAxis(const AQVList<int>& walls, QVUnitVector& axis);
    void AddBlendRimFaces(CflFeature* blend, McPocketRecord* candidate);
    void CollectFarFacesBeyondWalls(McPocketRecord* candidate);

private:
    // Makes the feature of a finished candidate through a fresh context and appends it; 1 when made.
    int MakeVirtualPocket(McPocketRecord& candidate, AQVList<QVMcPocketFeature*>& pockets);

    McPocketRecognitionSettings m_settings;
};

// 1 when the free-form face curves like a torus: one principal curvature constant along u, the
// other along u or v, and the two apart.
int IsTorusLikeFace(int face);
// The two principal curvatures of the face at (u, v); 0 when they cannot be had.
int GetPrincipalCurvatures(int face, double u, double v, double& k1, double& k2);
// The blend sense of the feature: 1 concave, 2 convex, 0 without a geometry that tells.
int GetCflBlendSense(const CflFeature* feature);

// Registers the recognizer as the pipeline's virtual blind stage; the second unregisters it.
void RegisterMcVirtualBlindPocketRecognizer();
void UnregisterMcVirtualBlindPocketRecognizer();
