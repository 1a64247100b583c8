// The chamfer and fillet topology record belongs to the feature model, which holds it in its blend
// records; the recognition core keeps this include path to it.
#pragma once

#include "featuremodel/CflFeatureData.h"
