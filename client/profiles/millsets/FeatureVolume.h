// The feature volume of a generic milling face set: the feature's faces are deleted from the body
// with healing, and the volume is the one-piece difference between the body before and after.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVLinList.h"
#include "profiles/millsets/GenericMillFaceSet.h"

// Deletes the faces of L2, L3, L7 and L6 of the record, bounded by those of L5 and L4, from the
// body. With sense 1 the volume is what the deletion takes away, with 0 what it adds. The volume is
// accepted when it lies inside the record's reference body (its first value) or when restore is
// 0; then the body keeps the deletion, the volume (when one was made) is written and the result is
// true. Otherwise the body is rolled back to its state before the call, no volume is handed out
// and the result is false; so it is when the deletion fails or the record lists no face.
bool MakeGenericMillFeatureVolume(QVBody& body, const GenericMillFaceSet& record, int sense, int& volume,
                                  int restore);

// With sense 1 a copy of the new body subtracted from a copy of the old one, with sense 0 the
// reverse. 1 when that gives exactly one body, written to volume. Several pieces are appended to
// pieces when given, else deleted; 0 then, as for a tag 0, another sense or a failed subtraction.
// The two bodies are not changed.
int BodyDifferenceVolume(const int* oldBody, const int* newBody, int sense, int& volume,
                         AqvLinkList<int>* pieces);

// 1 when both tags are not 0 and body q lies inside body p.
int BodyContainsBody(const int* p, const int* q);
