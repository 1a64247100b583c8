// The notification channel to the application lives in the kernel interface layer, whose code
// registry it reports; the recognition core keeps this include path to it.
#pragma once

#include "MIL/para/MDL/AqvNotification.h"
