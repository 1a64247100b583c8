// The face-set growth route of the generic milling recognizer (single-level and multi-level
// recognition from seed faces) and the assignment of leftover faces to the features around them.
#include "genmill/GenerMillRecognizer.h"

#include "profiles/QVRegion.h"

void GenerMillRecognizer::SeedGrowth() {}

void GenerMillRecognizer::RunGrowthLoop() {}

void GenerMillRecognizer::GrowFeatures() {}

void GenerMillRecognizer::GrowFeatureOverBoundary(AQVList<QVRegion*>&, const AQVList<int>&, GenerMillFeature*) {}

void GenerMillRecognizer::GrowOverNeighbours(const AQVList<int>&) {}

void GenerMillRecognizer::AddFacesWithNeighbours(const AQVList<int>&) {}

void GenerMillRecognizer::KeepFacesWithNeighbours(const AQVList<int>&, AQVList<int>&) {}

int GenerMillRecognizer::AssignFacesToFeatures(const AQVList<int>&, const AQVList<GenerMillFeature*>&) { return 0; }
