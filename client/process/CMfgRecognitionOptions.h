// The options of a recognition run belong to the feature model, whose manager reads and sets them
// before it runs a process; the processes keep this include path to them.
#pragma once

#include "featuremodel/CMfgRecognitionOptions.h"
