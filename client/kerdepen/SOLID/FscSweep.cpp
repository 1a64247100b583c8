#include "kerdepen/SOLID/FeatureSolid.h"

int FSC_SWEEP::create_solid() { return 0; }
int FSC_SWEEP::map_faces() { return 0; }
