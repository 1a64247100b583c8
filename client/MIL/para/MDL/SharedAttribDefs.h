// Attribute definitions that other modules attach attributes of, kept here so that the recognition
// start can register them with its own: the end face of feature-solid creation
// ("AQV_FSC_ENDFACE_ATTRIB"), the graph edge ("ATTRIB_GRAPHEDGE"), the marker ("ATTRIB_MARKER") and
// the chamfer and fillet debug definition ("TRX_AQV_DEBUG_ATTRIB_DEF").
//
// Each define operation makes its definition only when its slot is empty; each release operation
// deletes it and empties the slot. The owner entity does not change the definition.
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILEntity.h"

void DefineFscEndFaceAttrib(const MILEntity& owner);
void ReleaseFscEndFaceAttrib();
MOD_ATTRIB_DEF* GetFscEndFaceAttribDef();

void DefineGraphEdgeAttrib(const MILEntity& owner);
void ReleaseGraphEdgeAttrib();
MOD_ATTRIB_DEF* GetGraphEdgeAttribDef();

void DefineMarkerAttrib(const MILEntity& owner);
void ReleaseMarkerAttrib();
MOD_ATTRIB_DEF* GetMarkerAttribDef();

void DefineCflDebugAttrib(const MILEntity& owner);
void ReleaseCflDebugAttrib();
MDLAttribDef* GetCflDebugAttribDef();
