// The profiler's entries outside a pipeline run: the local profile of each of a list of pockets,
// the local profiles and sheet model of one cluster, and the final profile of one pocket sheet of a
// cluster. Each works on its own copy of the settings (null: the defaults) and answers code 0, or
// the module's exception code when a step threw; none of them throws.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "pockets/model/McPocketRecognitionSettings.h"

class QVMcPocketFeature;
class QVMcPocketCluster;
class McPocketClusterInfo;
class QVUtilSheetFeature;

// The local profile sheet of every pocket of the list, in order, on the body, registered in a sheet
// model of the call's own that no cluster keeps; global mode switch 3 holds the settings' body
// orientation meanwhile and is 1 after.
QVOutcome aqv_mcpocket_profile_features(int* body, AQVList<QVMcPocketFeature*>& features,
                                        const McPocketRecognitionSettings* settings);
// The local profiles of the cluster's pockets and, for more than one pocket, its bottom sheet,
// sheets and sheet model; `info` receives the cluster info, the caller's to delete. Switch 3 is
// not touched.
QVOutcome aqv_mcpocket_local_profile(int* body, QVMcPocketCluster* cluster, McPocketClusterInfo** info,
                                     const McPocketRecognitionSettings* settings);
// The final profile of the sheet's pocket within the cluster info's sheet model; switch 3 as for
// the first entry.
QVOutcome aqv_mcpocket_final_profile(QVMcPocketCluster* cluster, QVUtilSheetFeature* sheet,
                                     McPocketClusterInfo* info, const McPocketRecognitionSettings* settings);
