// The entry surface of chamfer and fillet recognition: the parameter blocks with their defaults and
// initializers, the start and end calls, recognition of fillets and chamfers on given faces, and
// chain building over the blends found. Every entry returns a status record: 0 on success, the
// "CFL_ERROR_exception" code after an exception (which is also sent to the application as
// "AQV_EXCEPTION"). A null parameter pointer means the defaults; the caller's block is never
// written.
//
// The runs build a chamfer recognizer and a fillet recognizer (CflChamferRecognizer.h,
// CflFilletRecognizer.h) on the stack, walk the body or the given faces, fill the caller's list and
// remove every working attribute before they return. Combined runs list the chamfers before the
// fillets; the fillet run sees what the chamfer run decided.
#pragma once

#include "Chamfil/Recognise/CflParams.h"
#include "containers/AQVList.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVOutcome.h"

// The input kind of a face-list run: 0 the given faces only; 1 and 2 also the faces across the
// cross edges of accepted blends; 3 and 4 also every face next to an accepted blend; any other
// value examines nothing.
typedef int CflRecognitionFlag;

struct CflChainOptions {
    int buildLeafChains = 1;
    int mergeCrossNeighbours = 1;
    int mergeSecondCrossNeighbours = 1;
};

// Each fills the defaults into the block given and returns it (null stays null).
CflFilletParams* init_cfl_fillet_params(CflFilletParams* params);
CflChamferParams* init_cfl_chamfer_params(CflChamferParams* params);
CflRecognitionFlag* init_cfl_option(CflRecognitionFlag* flag);
CflChainOptions* init_cfl_chain_options(CflChainOptions* options);

// Start and end of chamfer and fillet recognition: the working attribute definitions are made and
// released (they are also made on first use); the end clears the data records' current body.
QVOutcome aqv_cfl_initialize();
QVOutcome aqv_cfl_terminate();

// Whole-body runs. The output list owns its blends: what it held is deleted first; the blends
// appended belong to the caller. No rejection reasons are collected.
QVOutcome aqv_cfl_recognize_body_fillets(int body, AQVList<CflFeature*>& out, const CflFilletParams* params);
QVOutcome aqv_cfl_recognize_body_chamfers(int body, AQVList<CflFeature*>& out, const CflChamferParams* params);
QVOutcome aqv_cfl_recognize_body_chamfers_fillets(int body, AQVList<CflFeature*>& out,
                                                  const CflFilletParams* filletParams,
                                                  const CflChamferParams* chamferParams);

// Face-list runs by input kind (null: 1). The output list owns its blends, as above. With
// recordRejections set the status carries a face diagnosis: the refused given faces per reason.
// An empty face list visits nothing.
QVOutcome aqv_cfl_recognize_fillets(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                    const CflFilletParams* params, const CflRecognitionFlag* kind);
QVOutcome aqv_cfl_recognize_chamfers(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                     const CflChamferParams* params, const CflRecognitionFlag* kind);
QVOutcome aqv_cfl_recognize_chamfers_fillets(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                             const CflFilletParams* filletParams,
                                             const CflChamferParams* chamferParams, const CflRecognitionFlag* kind);

class CflRecognizer;
// Attaches the grouped rejection reasons of the recognizers given (fillet reasons first) to the
// status as its face diagnosis; nothing when both are null.
void aqv_cfl_collect_diagnosis(QVOutcome& status, CflRecognizer* fillets, CflRecognizer* chamfers);

class CflChain;
// Chain building over recognized blends (CflChainBuilder::BuildChains): links the blends to their
// neighbours, sorts `features` by decreasing absolute radius and appends the ordered root chains to
// `chains`. The chains point to the blends and the blends back to their leaf chains: the caller
// frees the chains (DeleteAll) before the blends.
QVOutcome aqv_cfl_build_chains(AQVList<CflFeature*>& features, AQVList<CflChain*>& chains,
                               const CflChainOptions* options);

// Suppression of chains and clusters (CflSuppressor.h) on the body, with the defaults when no
// parameter record is given. The status tells what the suppressor did: 0 when every chain of the
// list (every chain of every cluster) is suppressed afterwards, also for an empty list;
// "QV_FAILED" when some chain stayed on the body; "CFL_ERROR_exception" after an exception (also
// sent as "AQV_EXCEPTION"). The chains and clusters stay the caller's.
struct CflSuppressorParams;
class CflChain;
class CflCluster;
QVOutcome aqv_cfl_suppress_chains(int body, AQVList<CflChain*>& chains, const CflSuppressorParams* params);
QVOutcome aqv_cfl_suppress_clusters(int body, AQVList<CflCluster*>& clusters, const CflSuppressorParams* params);

// Options of chain refinement (CflChainRefiner.h): join chains of equal fillet radius, regroup
// leaf chains at the vertices where blends meet.
struct CflChainRefineOptions {
    int joinEqualRadius = 0;
    int splitAtVertices = 1;
};
CflChainRefineOptions* init_cfl_refine_options(CflChainRefineOptions* options);

// Each given face that borders, through its outer loop, a blend of a leaf chain of the list goes to
// the first such leaf chain's assigned faces.
QVOutcome aqv_cfl_build_face_chains(const AQVList<int>& faces, AQVList<CflChain*>& chains);
// Refines the chain list in place (CflChainRefiner::Refine); null options mean the defaults.
QVOutcome aqv_cfl_refine_chains(AQVList<CflChain*>& chains, const CflChainRefineOptions* options);

// Feature-by-feature suppression through blend-face removal (CflFilletRemover.h). Every feature of
// the list is tried in order; the status is 0 when the last attempt suppressed its feature, else
// "QV_FAILED". *count (when given) receives the number of features suppressed; it is left alone
// for an empty list, which answers "QV_FAILED". The single-feature form answers 0 when the feature
// was suppressed, "QV_FAILED" when it stays (the body then is as it was). Both answer
// "CFL_ERROR_exception" after an exception (also sent as "AQV_EXCEPTION").
QVOutcome aqv_cfl_suppress_features(int body, const AQVList<CflFeature*>& features, int* count);
QVOutcome aqv_cfl_suppress_feature(int body, CflFeature* feature);

// Clusters of the chains (CflClusterBuilder::BuildClusters, then OrderClusters on the same list),
// appended to `clusters`; null options mean the defaults. The clusters are the caller's
// (aqv_cfl_delete_clusters).
struct CflClusterOptions;
QVOutcome aqv_cfl_build_clusters(AQVList<CflChain*>& chains, AQVList<CflCluster*>& clusters,
                                 const CflClusterOptions* options);
// Deletes every cluster of the list (not their chains) and empties it.
void aqv_cfl_delete_clusters(AQVList<CflCluster*>& clusters);

// The feature whose feature-face mark the face carries; null for an unmarked face, also while the
// mark's definition does not exist.
CflFeature* aqv_cfl_get_face_feature(int face);
// The same through `feature` (null first); 1 when the face carries a mark.
int aqv_cfl_find_face_feature(int face, CflFeature*& feature);
