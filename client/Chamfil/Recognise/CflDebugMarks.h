// Debug marks: a face or edge can carry an attribute of the debug definition whose string reads
// "TRX_AQV_DEBUG_ATTRIB"; a recognizer that meets a marked face tells the application. The
// definition ("TRX_AQV_DEBUG_ATTRIB_DEF" after the library's attribute name prefix) lives from
// the start to the end of one body recognition.
#pragma once

// Makes the definition unless it exists (a nested start keeps it). The entity is not read.
void CreateDebugAttribDef(int entity);
// Deletes the definition object and forgets it.
void ReleaseDebugAttribDef();
// 1 when the definition exists and the face's first attribute of it holds a string.
int IsFaceDebugMarked(int face);
// Marks the entity (a face or an edge) with the debug string; nothing without the definition.
void MarkForDebug(int entity);
// The check a recognizer makes per face: a marked face sends "DEBUG_APPLICATION" to the
// application, whose reply is not read.
void NotifyIfDebugMarked(int face);
