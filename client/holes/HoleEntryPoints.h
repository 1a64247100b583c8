// The hole library's entry points: each runs one step of hole recognition on the caller's thread
// and returns a status record instead of throwing.
//
// Status codes: 0 success; "An unknown exception occured in WHL" (1200) when the step threw;
// "Process has been Terminated/Abort by User" (1201) when the application answered 0 to the
// "Common" "ABORT_STATUS" question, which the step entries ask before their step and most of them
// again after it; "QV_INCORRECT_SETUP" (102) when a required list or record is not given.
//
// Option records are taken by pointer and copied; a null pointer means the defaults. Every result
// goes into lists that the caller owns and empties with the deletion entries.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVHoleRecords.h"
#include "featuremodel/QVOutcome.h"
#include "holes/HoleRecognizerOptions.h"

class QVCoaxialChainInfo;
class QVHoleLayer;
class QVHoleNCMcInfo;
struct HoleGrowthSettings;

// The status code of an entry whose step threw ("An unknown exception occured in WHL").
int aqv_hole_exception_status_code();
// The status code of an entry that the application asked to stop, before or after its step.
int aqv_hole_termination_status_code();

// Library set-up and clean-up: the hole attribute definitions. A failure is also notified to the
// application as "Common" "AQV_EXCEPTION".
QVOutcome aqv_hole_initialize();
QVOutcome aqv_hole_terminate();

// Recognizes the holes of the whole body into the hole list (emptied first; the holes it held are
// not deleted). Asks once, before the step.
QVOutcome aqv_recognize_holes(int body, AQVList<QVHoleFeature*>* holes, const HoleRecognizerOptions* options);
// Recognizes the holes seeded by the faces, growing as the settings say (null: mode 1, no adjacent
// faces). With the options' diagnoseFaces on, the status carries a QVFaceDiagnosisInfo detail.
QVOutcome aqv_recognize_holes_on_faces(AQVList<int> faces, AQVList<QVHoleFeature*>* holes,
                                       const HoleRecognizerOptions* options, const HoleGrowthSettings* growth);
// Recognizes the holes of the body, or its bosses when the face's normal points away from its
// axis; nothing (and success) for face 0 or a face that is no cylinder or cone.
QVOutcome aqv_recognize_holes_by_face(int body, int face, AQVList<QVHoleFeature*>* holes,
                                      const HoleRecognizerOptions* options);

// Chains and layers (the output list is emptied first, its objects not deleted).
QVOutcome aqv_build_hole_layers(AQVList<QVHoleFeature*>* holes, AQVList<QVHoleLayer*>* layers,
                                const HoleChainBuilderOptions* options);
QVOutcome aqv_build_hole_chains(AQVList<QVHoleFeature*>* holes, AQVList<QVHoleChain*>* chains,
                                const HoleChainBuilderOptions* options);

// Suppression of recognized holes in the body. The chain form requires its record.
QVOutcome aqv_suppress_hole_layers(int body, AQVList<QVHoleLayer*>* layers, const HoleSuppressionOptions* options);
QVOutcome aqv_suppress_hole_chains(int body, AQVList<QVHoleChain*>* chains, const HoleSuppressionOptions* options);

// Appends coaxial chain records (the list is not emptied first).
QVOutcome aqv_find_coaxial_chain_info(AQVList<QVHoleLayer*>* layers, AQVList<QVCoaxialChainInfo*>* coaxial,
                                      const CoaxialChainOptions* options);
// Finds grooves inside the chains.
QVOutcome aqv_find_hole_grooves(AQVList<QVHoleChain*>* chains, AQVList<QVHoleGrooveFeature*>* grooves);

// Deletion entries (aqv_delete_hole_features, aqv_delete_hole_chains and aqv_delete_hole_grooves
// come with the records). They do not ask the application; after a caught exception the list
// holds exactly the objects not yet deleted.
// Deletes every layer list object (not its chains).
QVOutcome aqv_delete_hole_layers(AQVList<QVHoleLayer*>* layers);
// Deletes every coaxial chain record (not its chains).
QVOutcome aqv_delete_coaxial_chain_info(AQVList<QVCoaxialChainInfo*>* coaxial);

// Further entries.
// A solid of revolution per chain as its volume body.
QVOutcome aqv_build_hole_chain_volumes(AQVList<QVHoleChain*>* chains);
// Rounds the geometry of the chains and their holes to multiples of 10^-n.
QVOutcome aqv_round_hole_chain_geometry(AQVList<QVHoleChain*>* chains, int n);
// Moves every geometry value of the chains and their holes that lies within the tolerance of a
// whole number onto it; a negative tolerance changes nothing.
QVOutcome aqv_snap_hole_chain_geometry(AQVList<QVHoleChain*>* chains, double tolerance);
// The hole's start and end positions along its chain into the record.
QVOutcome aqv_find_hole_extent(QVHoleFeature* hole, const QVCoaxialChainInfo* coaxial, QVHoleNCMcInfo* extent,
                               const int* samples);
// The open-end step for every open or mixed end of the cylinders and cones of every chain.
QVOutcome aqv_process_open_hole_ends(AQVList<QVHoleChain*>* chains);

// The rounding behind the two geometry entries: mode 1 rounds to multiples of x, mode 2 snaps
// values within x of a whole number onto it; other modes change nothing. Answers 1.
int RoundChainGeometry(AQVList<QVHoleChain*>& chains, double x, int mode);
double RoundValue(double v, double x, int mode);
