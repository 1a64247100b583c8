#include "kerdepen/SOLID/FeatureSolid.h"

int FSC_GENERIC::create_solid() { return 0; }
int FSC_GENERIC::map_faces() { return 0; }
