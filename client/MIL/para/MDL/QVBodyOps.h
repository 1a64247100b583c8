// Free functions beside the body modelling operations of QVBody.
#pragma once

#include "MIL/para/MDL/QVBody.h"

// Tapers the listed faces through the old-style interface about the plane through the point normal
// to the direction, by the angle (radians); the body is not consulted. 1 on success.
int TaperFacesOldStyle(const QVBody& body, const QVTagList& faces, const QVPosition& point,
                       const QVVector& direction, double angle);
