// Settings of the simplified-geometry cache shared with the geometry values.
#include "geometry/SimGeomCache.h"

namespace {
int g_simGeomCompareMode = 1;
void (*g_releaser)() = nullptr;
} // namespace

void SetSimGeomCompareMode(int mode) { g_simGeomCompareMode = mode; }

int GetSimGeomCompareMode() { return g_simGeomCompareMode; }

// The attribute definitions live with the cache of the kernel operations layer, which registers
// its release when it first makes them.
void ReleaseSimGeomAttribDefs() {
    if (g_releaser) g_releaser();
}

void SetSimGeomAttribDefsReleaser(void (*releaser)()) { g_releaser = releaser; }
