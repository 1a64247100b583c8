// The chamfer and fillet suppressor: takes recognized chains of blends off a solid body, chain by
// chain, so that the body is left with the sharp edges the blends had replaced, and records on each
// suppressed feature the sharp edges that appeared (CflEdgeFeature records in its created-edge
// list, which owns them).
//
// A chain is taken off by deleting its blend faces with healing (the ordinary way), by the cliff
// suppressor for chains whose blends stand on a support on one side only, or by the cross-section
// variant of the cliff suppressor for fillets that turn through nearly half a circle; the two
// cliff ways only when switched on. Every attempt runs under a partition mark of the body: an
// attempt that is refused or fails leaves the body exactly as it was before it.
//
// Runs report progress to the application through aqv_notify_application with codes of the "CFL"
// event category: "CFL_CHAINS_TO_PROCESS" (data: int number of chains), "CFL_PRE_SUPPRESS_CHAIN"
// (the chain), "CFL_SUPPRESS_ATTEMPT" (int running number of the attempt),
// "CFL_POST_SUPPRESS_CHAIN" (the chain suppressed; a reply of 0 ends the passes) and
// "CFL_SUPPRESSION_OVER" (null).
//
// The chains, features and records belong to the caller; the suppressor reorders the caller's
// chain list (suppressed chains first, in the order they were suppressed).
#pragma once

#include "containers/AQVList.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "featuremodel/CflRecords.h"

class CflChain;
class CflCluster;

struct CflSuppressorParams {
    int deleteFaces = 1;       // remove blend faces by face deletion with healing
    int deleteBlends = 1;      // when that is off or fails, by the kernel's blend deletion
    int refuseInteracting = 1; // leave chains that interact with the body around them
    int cliffChains = 0;       // cliff chains go to the cliff suppressor
    int wideFillets = 0;       // wide-fillet chains go to the cross-section suppressor first
    int singlePass = 0;        // one pass over the chain list only
    double wideFilletAngle = 17.0 * 3.14159265358979323846 / 18.0; // 170 degrees
    int checkEndCaps = 0;                                          // handed to the cliff suppressor
};

// Fills the defaults into the record given and returns it (null stays null).
CflSuppressorParams* init_cfl_suppressor_params(CflSuppressorParams* params);

class CflSuppressor {
public:
    explicit CflSuppressor(const CflSuppressorParams& params) : params(params) {}
    virtual ~CflSuppressor() = default;
    CflSuppressor(const CflSuppressor&) = delete;
    CflSuppressor& operator=(const CflSuppressor&) = delete;

    // The run over a list of chains: orders it, tries the chains in repeated passes, puts the
    // suppressed chains first and refreshes the created edges at the end. The int is not used.
    virtual void SuppressChains(int body, AQVList<CflChain*>& chains, int unused);
    // Every cluster is tried as one chain made of its chains.
    virtual void SuppressClusters(int body, AQVList<CflCluster*>& clusters, int unused);

    // The steps, reachable for the tests.
    void OrderChains(AQVList<CflChain*>& chains);
    int SuppressChain(int body, CflChain* chain);
    int TrySuppressChain(int body, CflChain* chain);
    int IsWideFilletChain(CflChain* chain) const;
    int SuppressCliffChain(int body, CflChain* chain);
    int SuppressWideFilletChain(int body, CflChain* chain);
    // Face deletion: 1 when the chain's faces were deleted and the chain marked suppressed.
    int SuppressByFaceDeletion(int body, CflChain* chain);
    int DeleteBlendFaces(int body, const AQVList<int>& faces);
    // Recognizes the chain's blends again where their records may be stale. The records of the
    // chain's features are only changed through the returned undo list's owner, see the source.
    void RefreshSupportKinds(CflChain* chain);
    void RefreshVariableFilletEnds(CflChain* chain);
    // Created edges.
    void RecordCreatedEdges(int body, CflChain* chain);
    void MigrateFeatureToEdges(int body, CflFeature* feature, const AQVList<CflFeature*>& group);
    void FindSameSupportFeatures(CflFeature* feature, const AQVList<CflFeature*>& features,
                                 AQVList<CflFeature*>& out) const;
    int PickEdgeNearestReferencePoints(const AQVList<int>& edges, CflFeature* feature) const;
    void BridgeCreatedEdge(CflFeature* feature, AQVList<CflEdgeFeature*>& previous,
                           AQVList<CflEdgeFeature*>& next);
    void FindCommonNeighbourFaces(const AQVList<int>& side1, const AQVList<int>& side2,
                                  AQVList<int>& out) const;
    void FindNewSharedEdges(int faceA, int faceB, AQVList<int>& out) const;
    void ProjectFilletPointsOnEdge(CflFeature* feature, int edge) const;

    CflSuppressorParams params;
    AQVList<int> knownEdges;   // edges that do not count as new
    AQVList<int> currentFaces; // the body's faces after the last successful face deletion
    AQVList<int> claimedEdges; // edges already recorded as created edges during the run
};

// 1 when the chain is one blend whose face is closed off by straight edges meeting in one point.
int IsApexVertexBlend(CflChain* chain);
// Drops from the list the blend faces with several outer loops whose coedges are not all springs.
int DropMultiLoopBlendFaces(CflChain* chain, AQVList<int>& faces);
// 1 when the chain has a feature two of whose consecutive spring coedges of one side do not touch.
int HasBrokenSpringRun(CflChain* chain);
// 1 when e joins an end of q to an end of r.
int EdgeBridgesEdges(int e, int q, int r);
int ChamferAngleMatches(const CflFeature* feature, const QVCoEdge& coedge);
int IsPlanarSidedEdgeChamfer(const CflFeature* feature);
int FacesShareEdge(int faceA, int faceB);
// Extends the single created edge of an edge blend into a following vertex blend.
void ExtendCreatedEdgesToVertexBlends(const AQVList<CflFeature*>& features);
