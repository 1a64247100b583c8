// Operations on plain lists of face tags that treat the faces as regions.
#pragma once

#include "containers/AQVList.h"

// The number of sets of the faces that are connected through shared edges (faces that touch only
// at a vertex are in different sets); 0 for an empty list.
int CountConnectedFaceSets(const AQVList<int>& faces);
// The summed area of the faces; -1 for an empty list.
double TotalFaceArea(const AQVList<int>& faces);
