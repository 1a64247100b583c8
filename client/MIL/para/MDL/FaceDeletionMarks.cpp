/*
 * Marks kernel faces with a string attribute, tests for it and removes it, all under the one
 * definition held in g_definition. Putting a mark makes that definition on demand, while testing
 * and removing return 0 at once as long as the pointer is null.
 */
#include "MIL/para/MDL/FaceDeletionMarks.h"

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "containers/AQVLinList.h"

namespace {

MDLAttribDef* g_definition = nullptr;

const char* const kMarkText = "TRX_AQV_DELFAS_ATTRIB";

MDLEntity FaceEntity(const MDLFace& face) {
    MDLEntity entity;
    return GetResultEntity(face.GetEntity(), entity);
}

}  // namespace

MDLEntity& GetResultEntity(const MILResult<MDLEntity>& result, MDLEntity& out) {
    out = result.Value();
    return out;
}

void CreateMdlDelFasAttribDef(const MDLEntity&) {
    if (!g_definition) g_definition = CreateAttribDef("TRX_MDL_DELFAS_ATTRIB_DEF");
}

void DeleteMdlDelFasAttribDef() {
    delete g_definition;
    g_definition = nullptr;
}

const MDLAttribDef* GetMdlDelFasAttribDef() { return g_definition; }

void PutMdlDelFasAttribOnEntity(const MDLEntity& entity) {
    CreateMdlDelFasAttribDef(entity);
    AttachStringAttrib(kMarkText, entity, g_definition);
}

void PutMdlDelFasAttrib(const MDLFace& face) { PutMdlDelFasAttribOnEntity(FaceEntity(face)); }

int HasMdlDelFasAttrib(const MDLFace& face) {
    if (!g_definition) return 0;
    // The text comes back as an array that has to be freed with delete[] here. Only its presence
    // counts; it is not compared with kMarkText.
    char* text = GetStringAttrib(FaceEntity(face), g_definition);
    if (!text) return 0;
    delete[] text;
    return 1;
}

int RemoveMdlDelFasAttrib(const MDLFace& face) {
    if (!g_definition) return 0;
    return RemoveStringAttribs(FaceEntity(face), g_definition);
}

void RemoveMdlDelFasAttribsOfBody(const MDLBody& body) {
    AqvLinkList<int> faces;
    const int n = body.GetAllFaces(faces).GetValue();
    // Both bounds apply: the count the query reported and the entries really in the list.
    for (int i = 0; i < n && i < faces.num_entry(); ++i) RemoveMdlDelFasAttrib(MDLFace(faces[i]));
}
