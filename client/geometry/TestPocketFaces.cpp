/*
 * Answers 0 for any face list, without reading it.
 */
#include "geometry/TestPocketFaces.h"

int TestPocketFaces(AQVList<int>* /*faces*/) { return 0; }
