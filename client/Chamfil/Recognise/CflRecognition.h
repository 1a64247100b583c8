// The entry surface of chamfer and fillet recognition: the parameter blocks with their defaults and
// initializers, the start and end calls, recognition of fillets and chamfers on given faces, and
// chain building over the blends found. Every entry returns a status record: 0 on success, the
// "CFL_ERROR_exception" code after an exception (which is also sent to the application as
// "AQV_EXCEPTION"). A null parameter pointer means the defaults; the caller's block is never
// written.
//
// What the recognizer finds on the given faces:
// - a constant-radius edge fillet: a cylindrical or toroidal face with smooth spring edges on two
//   opposite sides, across which it curves more than the neighbour face does; its radius below
//   1 / minCurvature and the angle between the face normals at the two sides within maxAngle
//   (maxAngleWithCross when smooth cross edges continue it into further blends). Geometry kind 1,
//   values {signed radius (negative on a concave blend), fillet angle}.
// - an edge chamfer: a planar face with two sharp convex spring edges on opposite sides whose
//   neighbour angles lie within [minEdgeAngle, maxEdgeAngle], whose support faces make an angle
//   within [minSupportAngle, maxSupportAngle], that is at most maxWidth wide and narrower than each
//   support face (times widthRatio), with parallel straight springs when checkParallelSprings is
//   set. Geometry kind 4, values {width, angle 1, angle 2}.
// Not recognized: variable-radius and vertex fillets, vertex chamfers, one-sided blends, concave
// chamfers, and free-form blend faces. No rejection reasons are collected.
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

// Start and end of chamfer and fillet recognition. The recognizer keeps no attribute definitions of
// its own, so the start has nothing to set up; the end clears the data records' current body.
QVOutcome aqv_cfl_initialize();
QVOutcome aqv_cfl_terminate();

// Face-list runs. The output list owns its blends: what it held is deleted first; the blends
// appended belong to the caller. The combined run lists the chamfers before the fillets, and a face
// taken as a chamfer is not examined as a fillet.
QVOutcome aqv_cfl_recognize_fillets(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                    const CflFilletParams* params, const CflRecognitionFlag* kind);
QVOutcome aqv_cfl_recognize_chamfers(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                     const CflChamferParams* params, const CflRecognitionFlag* kind);
QVOutcome aqv_cfl_recognize_chamfers_fillets(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                             const CflFilletParams* filletParams,
                                             const CflChamferParams* chamferParams, const CflRecognitionFlag* kind);

// Reorders `features` by decreasing absolute constant radius (chamfers last) and appends chains to
// `chains`: blends of one type that continue each other across shared smooth cross edges form one
// chain (kind 1 fillets, 2 chamfers), in the order of their first blends. With buildLeafChains
// cleared no chain is made. The merge options change nothing here: chains already hold every blend
// reachable across cross edges, and no second-cross relation is recorded. A chain holds its own
// copies of its blends and the blend faces, so it outlives the feature list; the caller owns the
// chains. Null blends and blends without a data record are skipped.
QVOutcome aqv_cfl_build_chains(AQVList<CflFeature*>& features, AQVList<CflChain*>& chains,
                               const CflChainOptions* options);
