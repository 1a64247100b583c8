// The kernel layer's own mark of the faces to delete ("TRX_MDL_DELFAS_ATTRIB_DEF" with the text
// "TRX_AQV_DELFAS_ATTRIB"). Kernel attributes travel with their faces when a body is copied, so the
// face deletion marks the faces to delete before it rehearses on a copy and finds the marked faces
// of the copy again. This mark is separate from the recognizers' delete-faces mark.
//
// The definition object is held in one process-wide pointer, made by the first mark put (or by
// CreateMdlDelFasAttribDef) and dropped by DeleteMdlDelFasAttribDef; the kernel definition stays
// in the session and a later mark finds it again by name. Before any definition exists a face
// counts as unmarked and nothing is removed.
#pragma once

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MILResult.h"

class MDLAttribDef;

// Marks the face (nothing for a face that is no kernel entity). A face marked twice carries two
// marks; one removal clears both.
void PutMdlDelFasAttrib(const MDLFace& face);
// 1 when the face carries the mark, else 0.
int HasMdlDelFasAttrib(const MDLFace& face);
// Removes every mark of the face: 1 when there was one, else 0.
int RemoveMdlDelFasAttrib(const MDLFace& face);
// Removes the mark from every face of the body, in face order.
void RemoveMdlDelFasAttribsOfBody(const MDLBody& body);
// Makes the definition when there is none, then attaches the mark to the entity.
void PutMdlDelFasAttribOnEntity(const MDLEntity& entity);
// Makes the definition when there is none.
void CreateMdlDelFasAttribDef(const MDLEntity& entity);
// Deletes the definition object (the kernel definition stays) and forgets it.
void DeleteMdlDelFasAttribDef();
// The definition object; null until one is made.
const MDLAttribDef* GetMdlDelFasAttribDef();
// Copies the entity held in the result into out and returns out.
MDLEntity& GetResultEntity(const MILResult<MDLEntity>& result, MDLEntity& out);
