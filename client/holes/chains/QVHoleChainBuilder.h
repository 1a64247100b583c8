// The hole chain builder: groups hole features that continue one another along one axis into hole
// chains and, on request, groups touching chains into hole layers ordered so that a chain comes
// after every chain that ends on it.
//
// A builder serves one operation: construct, call one build operation (or ReverseChain), destroy.
// Its state besides the options is the outward sense with its edge-convexity table, recomputed at
// the start of each build. Hole features carry the state between steps: chain back-pointers,
// relation lists and, while a step runs, the face-to-holes index (HoleFaceIndex.h).
//
// Ownership: holes belong to the caller's hole list. Chains are created by the builder and handed
// to the caller's chain list or to the layers; chains the builder rejects it deletes, and a hole
// never keeps a back-pointer to a chain that was deleted. The steps that remove holes from the
// caller's list (narrow holes, holes lying on a recess) delete them.
//
// The operations answer 1 for done or true and 0 for refused, stopped or false. Progress events of
// the hole events table go through aqv_notify_application; a reply of 0 ends the current step.
#pragma once

#include "containers/AQVList.h"
#include "holes/HoleRecognizerOptions.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVVector.h"
#include "holes/chains/QVHoleLayer.h"

class QVRecessFeature;

// Writes the convexity codes of outward sense 1 (0, 2, 1, 3, 5, 6) into a six-entry table.
void ResetConvexityCodes(int codes[6]);
// Taper sense of a hole seen from its start end (end 2, or end 1 when reversed): -1 when it
// widens towards the far end, 1 when it narrows, 0 when neither (also for a missing record).
int GetHoleTaperSense(int reversed, QVHoleParam* param);

class QVHoleChainBuilder {
public:
    QVHoleChainBuilder();
    explicit QVHoleChainBuilder(const HoleChainBuilderOptions& options);
    ~QVHoleChainBuilder();

    const HoleChainBuilderOptions& GetOptions() const { return m_options; }
    int GetOutwardSense() const { return m_outwardSense; }
    const int* GetConvexityCodes() const { return m_convexityCodes; }

    // Build operations.
    int BuildChains(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleChain*>& chains);
    int BuildChainsAndLayers(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleLayer*>& layers);
    int BuildSurfaceChains(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleChain*>& chains);
    // Largest end-2 radius first; among equal radii protrusions first; 0 when a hole is missing.
    static int CompareHolesByEnd2Radius(QVHoleFeature* a, QVHoleFeature* b);
    // The argument, unchanged.
    static int Identity(int value);
    // Copies every option of one record into another.
    static void CopyOptions(const HoleChainBuilderOptions& from, HoleChainBuilderOptions& to);

    // Relations between holes.
    void RemoveLoneTorusHoles(AQVList<QVHoleFeature*>& holes);
    int RemovePartialHoles(AQVList<QVHoleFeature*>& source, AQVList<QVHoleFeature*>& target);
    int RelateHoles(AQVList<QVHoleFeature*>& holes);
    int AreCoaxial(QVHoleFeature* a, QVHoleFeature* b);
    int FaceInList(int face, AQVList<int>& faces);
    int ConvertAdjacentToEndOn(AQVList<QVHoleChain*>& chains);
    void UnlinkHoles(AQVList<QVHoleFeature*>& holes);

    // Coaxial chains.
    int ChainCoaxialHoles(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleChain*>& chains);
    int FinishCoaxialChains(AQVList<QVHoleChain*>& chains);
    int ClassifyAndOrientChain(AQVList<QVHoleFeature*>& holes);
    int OrientEqualEndChain(QVHoleFeature* first, QVHoleFeature* last, int firstReversed, int lastReversed);
    void DropPartialChains(AQVList<QVHoleChain*>& chains);
    void DeleteChains(AQVList<QVHoleChain*>& chains, AQVList<QVHoleChain*>& victims);
    int ReverseChain(QVHoleChain* chain);

    // Mixed-type chains.
    int BuildMixedChains(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleChain*>& chains);
    void SetChainVolumeType(QVHoleChain* chain);
    int OrderChainHoles(QVHoleChain* chain, AQVList<QVHoleFeature*>& extra, AQVList<QVHoleFeature*>& cutOff);
    int HasOpenBoundary(QVHoleChain* chain);
    int AlignMixedHoles(AQVList<QVHoleFeature*>& holes);
    int OrientMixedHole(QVHoleFeature* hole);
    int FinishMixedChain(QVHoleChain* chain, int mixedOrder);
    void ReverseDepressionRun(AQVList<QVHoleFeature*>& holes);

    // Layers.
    AQVList<QVHoleLayer*> BuildLayers(AQVList<QVHoleChain*>& chains);
    void OrderLayer(AQVList<QVHoleChain*>& group);

    // Input preparation and mixed-chain steps.
    void RemoveNarrowHoles(AQVList<QVHoleFeature*>& holes);
    void DetectOutwardSense(AQVList<QVHoleFeature*>& holes);
    void SetOutwardSense(int sense);
    int CollectChainCandidates(QVHoleChain* chain, QVHoleFeature* seed, AQVList<QVHoleFeature*>& candidates);
    int BuildMixedChain(QVHoleChain* chain, AQVList<QVHoleFeature*>& candidates, AQVList<QVHoleFeature*>& cutOff,
                        AQVList<QVHoleFeature*>& leftover);
    int PlaceJunctionHoleFirst(QVHoleChain* chain, AQVList<QVHoleFeature*>& protrusions);
    int FindJunctionHole(QVHoleFeature* start, AQVList<QVHoleFeature*>& holes, QVHoleFeature*& junction);
    void FindHoleAcrossEndFaces(QVHoleFeature* hole, AQVList<int>& faces, QVHoleFeature*& found, int& coedge);
    int AcceptMixedChain(QVHoleChain* chain, AQVList<QVHoleChain*>& rejected);
    void MarkProtrusionEnd(QVHoleChain* chain);
    int SetMixedChainEnds(QVHoleChain* chain);
    int GroupUnchainedHoles(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleChain*>& chains);

    // Direction, split, axis-correction and recess passes.
    void ApplyDirection(AQVList<QVHoleChain*>& chains);
    void CutChainForDirection(QVHoleChain* chain, int sense, AQVList<QVHoleChain*>& newChains);
    void TruncateChain(QVHoleChain* chain, int n);
    int SplitInaccessibleChains(AQVList<QVHoleChain*>& chains);
    int CorrectChainAxes(AQVList<QVHoleChain*>& chains);
    void OrientTwoHoleThroughChains(AQVList<QVHoleChain*>& chains);
    int IsSplitPoint(int reversed, QVHoleFeature* a, QVHoleFeature* b);
    int IsChainAxisReversed(QVHoleChain* chain);
    int ApplyRecesses(AQVList<QVHoleChain*>& chains, AQVList<QVHoleFeature*>& holes);
    int ApplyRecessesToLayers(AQVList<QVHoleLayer*>& layers, AQVList<QVHoleFeature*>& holes);
    void RemoveRecessHoles(AQVList<QVRecessFeature*>& recesses, AQVList<QVHoleChain*>& chains,
                           AQVList<QVHoleFeature*>& holes);
    void RemoveRecessHolesFromLayers(AQVList<QVRecessFeature*>& recesses, AQVList<QVHoleLayer*>& layers,
                                     AQVList<QVHoleFeature*>& holes);
    int RemoveChainHolesOnFaces(AQVList<QVHoleChain*>& chains, AQVList<int>& faces, AQVList<QVHoleFeature*>& holes);
    void RemoveHolesOnFaces(AQVList<QVHoleFeature*>& chainHoles, AQVList<int>& faces,
                            AQVList<QVHoleFeature*>& holes);

private:
    // Deletes a chain after clearing the back-pointer of every hole that still names it.
    static void DestroyChain(QVHoleChain* chain);
    int IsConvexCode(int code) const;

    HoleChainBuilderOptions m_options;
    int m_outwardSense = 1;
    int m_convexityCodes[6] = {0, 2, 1, 3, 5, 6};
};

// The chains of the list in state 2 (volume type 2: the protrusion chains that the recess handling
// takes), appended in order with the target's Add, so a chain added before is added again; null
// entries are passed over. Answers the count of all chains of the list.
int CollectChainsOfState2(AQVList<QVHoleChain*>& chains, AQVList<QVHoleChain*>& out);
// The same over a copy of each layer's chains, layer by layer; answers the number of layers.
int CollectLayerChainsOfState2(AQVList<QVHoleLayer*>& layers, AQVList<QVHoleChain*>& out);
