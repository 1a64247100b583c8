// Unit vectors live beside the free vectors they derive from.
#pragma once

#include "geometry/QVVector.h"
