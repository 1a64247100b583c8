// The kernel intersections are kernel interface layer operations; the model geometry utilities
// keep this include path to them.
#pragma once

#include "MIL/para/MDL/KernelIntersections.h"
