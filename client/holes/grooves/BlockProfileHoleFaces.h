// The hole-face finder of the axis profile builder's outer block profile.
#pragma once

#include "containers/AQVList.h"

// Appends to excluded every face of the holes recognized among faces; always 1.
int FindBlockProfileHoleFaces(const AQVList<int>& faces, AQVList<int>& excluded);
// Hands the finder to the axis profile builder, for every run from then on (the recognition
// library does it when it starts).
void InstallBlockProfileHoleFaceFinder();
