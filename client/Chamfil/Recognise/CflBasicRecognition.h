// A plain blend finder on given faces, kept for the callers whose stored results rest on it until
// they move to the full recognizers of CflRecognition.h:
// - a constant-radius edge fillet: a cylindrical or toroidal face with smooth spring edges on two
//   opposite sides, across which it curves more than the neighbour face does; its radius below
//   1 / minCurvature and the angle between the face normals at the two sides within maxAngle
//   (maxAngleWithCross when smooth cross edges continue it into further blends). Geometry kind 1.
// - an edge chamfer: a planar face with two sharp convex spring edges on opposite sides whose
//   neighbour angles lie within [minEdgeAngle, maxEdgeAngle], whose support faces make an angle
//   within [minSupportAngle, maxSupportAngle], that is at most maxWidth wide and narrower than each
//   support face (times widthRatio), with parallel straight springs when checkParallelSprings is
//   set. Geometry kind 4.
// Not found: variable-radius and vertex fillets, vertex chamfers, one-sided blends, concave
// chamfers and free-form blend faces; no rejection reasons are collected. Input kinds: 0 the given
// faces only; 1 and 2 also the faces across the cross edges of accepted blends; 3 and 4 also every
// face next to an accepted blend; any other value examines nothing. The output list owns its
// blends: what it held is deleted first. The combined run lists the chamfers before the fillets,
// and a face taken as a chamfer is not examined as a fillet.
#pragma once

#include "Chamfil/Recognise/CflRecognition.h"

QVOutcome aqv_cfl_basic_recognize_fillets(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                          const CflFilletParams* params, const CflRecognitionFlag* kind);
QVOutcome aqv_cfl_basic_recognize_chamfers(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                           const CflChamferParams* params, const CflRecognitionFlag* kind);
QVOutcome aqv_cfl_basic_recognize_chamfers_fillets(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                                   const CflFilletParams* filletParams,
                                                   const CflChamferParams* chamferParams,
                                                   const CflRecognitionFlag* kind);
