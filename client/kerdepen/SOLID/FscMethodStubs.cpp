/*
 * Answers 0, meaning failure, from all four methods without touching any state; linking it beside
 * the working definitions would define them twice.
 */
#include "kerdepen/SOLID/FeatureSolid.h"

int FSC_KERNL::create_solid() { return 0; }
int FSC_KERNL::map_faces() { return 0; }
int FSC_DELFS::create_solid() { return 0; }
int FSC_DELFS::map_faces() { return 0; }
int FSC_SWEEP::create_solid() { return 0; }
int FSC_SWEEP::map_faces() { return 0; }
int FSC_GENERIC::create_solid() { return 0; }
int FSC_GENERIC::map_faces() { return 0; }
