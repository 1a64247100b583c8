// Process-wide settings of the simplified-geometry cache that the geometry values share with it.
#pragma once

// Comparison mode of the simplified-geometry fitting: 1 relative (at load), 0 absolute.
void SetSimGeomCompareMode(int mode);
int GetSimGeomCompareMode();
// Deletes each existing attribute definition of the simplified-geometry cache and clears it; the
// next cache operation makes them again. Nothing happens while no cache has registered itself.
void ReleaseSimGeomAttribDefs();
// The cache of the kernel operations layer, which lies above this module, registers here the
// function that releases its definitions (null unregisters).
void SetSimGeomAttribDefsReleaser(void (*releaser)());
