// Feature chains: the features of one connected group, handed out together.
#include "genmill/GenerMillRecognizer.h"

int GenerMillRecognizer::BuildChains(AQVList<GMFeatureChain*>&) { return 0; }

void GenerMillRecognizer::CollectConnectedFeatures(GenerMillFeature*, AQVList<GenerMillFeature*>&,
                                                   const AQVList<GenerMillFeature*>&) {}
