// The feature base lives with the feature model, which the hole records it is the base of belong
// to; this header keeps the recognition core's include path.
#pragma once

#include "featuremodel/QVFeature.h"
