// Settings of the simplified-geometry cache shared with the geometry values.
#include "geometry/SimGeomCache.h"

namespace {
int g_simGeomCompareMode = 1;
} // namespace

void SetSimGeomCompareMode(int mode) { g_simGeomCompareMode = mode; }

int GetSimGeomCompareMode() { return g_simGeomCompareMode; }

// The attribute definitions are created on a kernel partition by the simplified-geometry cache of
// the kernel operations layer; while none has been created there is nothing to delete.
void ReleaseSimGeomAttribDefs() {}
