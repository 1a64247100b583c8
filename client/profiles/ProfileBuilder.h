// The profile builder and its options are declared with the rest of the builder stack.
#pragma once

#include "profiles/builder/ProfileBuilder.h"
