// Feature creation and the loop, depression, relation, blend and absorb phases of the generic
// milling recognizer.
#include "genmill/GenerMillRecognizer.h"

GenerMillFeature* GenerMillRecognizer::CreateFeature(const AQVList<int>&, const AQVList<int>&,
                                                     const AQVList<int>&, int, int) {
    return nullptr;
}

void GenerMillRecognizer::RegisterFeature(GenerMillFeature*) {}

void GenerMillRecognizer::FindLoopFeatures() {}

void GenerMillRecognizer::FindDepressions(int) {}

void GenerMillRecognizer::FloodConcave(int, AQVList<int>&) {}

void GenerMillRecognizer::RelateIslands(const AQVList<int>&) {}

void GenerMillRecognizer::RelateInnerLoopFeatures(const AQVList<int>&) {}

void GenerMillRecognizer::AssignBlendFaces() {}

void GenerMillRecognizer::AbsorbEnclosedFaces() {}
