// The base of the recognition processes as the feature-model manager runs them lives with the
// processes; this header keeps the feature model's include path to it.
#pragma once

#include "process/CMfgProcess.h"
