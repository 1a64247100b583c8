// Process-wide settings of the simplified-geometry cache that the geometry values share with it.
#pragma once

// Comparison mode of the simplified-geometry fitting: 1 relative (at load), 0 absolute.
void SetSimGeomCompareMode(int mode);
int GetSimGeomCompareMode();
// Deletes each existing attribute definition of the simplified-geometry cache and clears it.
void ReleaseSimGeomAttribDefs();
