// The hole-face finder of the axis profile builder's outer block profile.
#pragma once

#include "containers/AQVList.h"

// Appends to excluded every face of the holes recognized among faces; always 1. The answer for
// faces of a body of the same shape as one asked about before (the body unchanged, or a copy of it
// moved or not) is the one found then, on the body's own faces.
int FindBlockProfileHoleFaces(const AQVList<int>& faces, AQVList<int>& excluded);
// How many times the finder has recognized holes since the process started (answers it had kept
// are not counted).
int BlockProfileHoleSearchCount();
// Forgets every answer kept, so that the next question of every shape is searched.
void ForgetBlockProfileHoleAnswers();
// Hands the finder to the axis profile builder, for every run from then on (the recognition
// library does it when it starts).
void InstallBlockProfileHoleFaceFinder();
