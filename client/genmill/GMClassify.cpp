// Kind classification of generic milling features by the boundaries of their face regions.
#include "genmill/GenerMillRecognizer.h"

#include "profiles/QVRegion.h"

void GenerMillRecognizer::ClassifyOpenFeatures() {}

int GenerMillRecognizer::IsClosedThroughNeighbour(GenerMillFeature*, AQVList<GenerMillFeature*>&) { return 0; }

void GenerMillRecognizer::ClassifyUnclassifiedFeatures() {}

void GenerMillRecognizer::ExtendIslandFeatures() {}

void GenerMillRecognizer::FloodFeatureFaces(int, GenerMillFeature*) {}
