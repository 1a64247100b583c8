// The pipeline drivers the pocket mapper runs besides the first-generation pipeline.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"

class McPocketRecognitionSettings;
class QVMcPocketCluster;

// The second-generation pocket pipeline, run for a fixed machining direction (the settings'
// machining direction): on the whole body when faces is null, else on the given faces. The
// caller's list is emptied first. The pipeline is not part of this library yet: it finds nothing
// and leaves the list empty.
QVOutcome RunSecondGenerationPocketDriver(int body, AQVList<int>* faces, AQVList<QVMcPocketCluster*>& clusters,
                                          const McPocketRecognitionSettings& settings);
