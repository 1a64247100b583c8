/*
 * Rewraps the handles MDLLoop answers as MIL handles built from the tag alone, so a failed query's
 * status does not reach the caller.
 */
#include "MIL/para/MDL/MILLoop.h"

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"

MILFace MILLoop::GetFace() const { return MILFace(MDLLoop::GetFace().GetValue().GetTag()); }

MILCoEdge MILLoop::GetFirstCoEdge() const { return MILCoEdge(MDLLoop::GetFirstCoEdge().GetValue().GetTag()); }

MILLoop MILLoop::GetNext() const { return MILLoop(MDLLoop::GetNext().GetValue().GetTag()); }

MILEntity MILLoop::GetEntity() const { return MILEntity(MDLLoop::GetEntity().GetValue().GetTag()); }

