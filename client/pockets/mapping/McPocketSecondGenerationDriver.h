// The second-generation pocket pipeline, which the pocket mapper runs instead of the first one when
// the run has a fixed machining direction (the settings' machining direction): on a whole body or
// on faces of a body. The caller's list is emptied first and receives the clusters, which the
// caller releases with aqv_mcpocket_delete_clusters.
//
// The pipeline's recognizer, sequencer and profiler are not part of this library yet: both entries
// find nothing, leave the list empty and report success.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"

class McPocketRecognitionSettings;
class QVMcPocketCluster;

QVOutcome aqv_mcpocket2_recognize_body(int body, AQVList<QVMcPocketCluster*>& clusters,
                                       const McPocketRecognitionSettings* settings);
QVOutcome aqv_mcpocket2_recognize_faces(int body, AQVList<int>& faces, AQVList<QVMcPocketCluster*>& clusters,
                                        const McPocketRecognitionSettings* settings);
