/*
 * Keeps four attribute definitions in file-static slots, each filled by its define call and
 * emptied by its release call. The getters answer null outside that span. A define after a release
 * makes a new object, so callers should fetch the pointer again instead of keeping it.
 */
#include "MIL/para/MDL/SharedAttribDefs.h"

namespace {

MOD_ATTRIB_DEF* g_fscEndFaceDef = nullptr;
MOD_ATTRIB_DEF* g_graphEdgeDef = nullptr;
MOD_ATTRIB_DEF* g_markerDef = nullptr;
MDLAttribDef* g_cflDebugDef = nullptr;

void Define(MOD_ATTRIB_DEF*& slot, const char* name) {
    if (!slot) slot = CreateModAttribDef(name);
}

}  // namespace

void DefineFscEndFaceAttrib(const MILEntity&) { Define(g_fscEndFaceDef, "AQV_FSC_ENDFACE_ATTRIB"); }
void ReleaseFscEndFaceAttrib() { DeleteModAttribDef(g_fscEndFaceDef); }
MOD_ATTRIB_DEF* GetFscEndFaceAttribDef() { return g_fscEndFaceDef; }

void DefineGraphEdgeAttrib(const MILEntity&) { Define(g_graphEdgeDef, "ATTRIB_GRAPHEDGE"); }
void ReleaseGraphEdgeAttrib() { DeleteModAttribDef(g_graphEdgeDef); }
MOD_ATTRIB_DEF* GetGraphEdgeAttribDef() { return g_graphEdgeDef; }

void DefineMarkerAttrib(const MILEntity&) { Define(g_markerDef, "ATTRIB_MARKER"); }
void ReleaseMarkerAttrib() { DeleteModAttribDef(g_markerDef); }
MOD_ATTRIB_DEF* GetMarkerAttribDef() { return g_markerDef; }

void DefineCflDebugAttrib(const MILEntity&) {
    // Define cannot fill this slot, because it takes a MOD_ATTRIB_DEF pointer by reference and
    // this one is an MDLAttribDef pointer.
    if (!g_cflDebugDef) g_cflDebugDef = CreateAttribDef("TRX_AQV_DEBUG_ATTRIB_DEF");
}
void ReleaseCflDebugAttrib() {
    delete g_cflDebugDef;
    g_cflDebugDef = nullptr;
}
MDLAttribDef* GetCflDebugAttribDef() { return g_cflDebugDef; }
