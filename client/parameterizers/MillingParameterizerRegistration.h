// Installs the milling parameterizer behind the feature model's hooks (featuremodel/
// MillingParameterHooks.h), so that the milling feature getters compute their minimum fillet
// radii and edge contour with it. Whatever starts the recognition library calls it once before
// the first run; calling it again changes nothing.
#pragma once

void RegisterMillingParameterizer();
