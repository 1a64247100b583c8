/*
 * Keeps chamfer and fillet records on faces and edges through kernel attributes made under one
 * reference-counted definition. Faces and edges are first turned into a generic entity, so that
 * the helpers Attach and Detach serve both. DefineChamfilAttrib has to run before the first
 * attach, because the ATTRIB_FILLET constructor hands the current definition to its base class.
 * Detaching destroys records and removes kernel attributes, while the objects themselves wait on
 * their chain for DeleteAllChamfilAttribs.
 */
#include "MIL/para/MDL/ChamfilAttrib.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/SharedAttribDefs.h"
#include "containers/AQVLinList.h"

namespace {

MOD_ATTRIB_DEF* g_chamfilDef = nullptr;
int g_chamfilRefCount = 0;
MOD_ATTRIB* g_chamfilChain = nullptr;

const char* const kSourcePath = "..\\..\\Src\\kerdepen\\ATTRIB\\CHMFILAT.cpp";
constexpr int kBufferSize = 2000;

// The code of the "Common" category's entry AQV_CALLBACK_MESSAGE.
int CallbackMessageCode() { return CodeOf(COMMON_EVENT_CATEGORY, "AQV_CALLBACK_MESSAGE"); }

// snprintf keeps at most 1999 characters and the terminator, so a long message is cut short and
// never overruns the buffer.
void Report(const char* message, int line) {
    std::vector<char> buffer(kBufferSize);
    std::snprintf(buffer.data(), kBufferSize, "AQV : %s\n\t[ File <%s>  Line <%d> ]\n", message, kSourcePath, line);
    aqv_notify_application(CallbackMessageCode(), buffer.data());
}

MILEntity FaceEntity(const QVFace& face) { return face.MILFace::GetEntity(); }

MILEntity EdgeEntity(const QVEdge& edge) { return edge.MILEdge::GetEntity(); }

ATTRIB_FILLET* FindChamfil(const MILEntity& owner) {
    if (!g_chamfilDef) return nullptr;
    return dynamic_cast<ATTRIB_FILLET*>(FindAttrib(owner, g_chamfilDef));
}

// The new object's address is not kept here: the constructor has already linked it into
// g_chamfilChain, through which it is freed later.
void Attach(const MILEntity& owner, AqvChamfil* record, int line) {
    new ATTRIB_FILLET(owner, record);
    if (!FindChamfil(owner)) Report("Host CAD failed to attach Chamfil Attribute", line);
}

void Detach(const MILEntity& owner, int line) {
    if (!FindChamfil(owner)) return;
    // An entity attached twice carries two objects: every record goes, not only the first one's.
    std::vector<MILAttrib*> objects;
    FindAllAttribs(owner, g_chamfilDef, objects);
    for (MILAttrib* object : objects)
        if (auto* fillet = dynamic_cast<ATTRIB_FILLET*>(object)) fillet->DeleteRecord();
    // Comes after the records are destroyed, since the attributes are the way from the owner to
    // its objects.
    RemoveAttrib(owner, g_chamfilDef);
    if (FindChamfil(owner)) Report("Host CAD failed to detach Chamfil Attribute", line);
}

}  // namespace

ATTRIB_FILLET::ATTRIB_FILLET(const MILEntity& owner, AqvChamfil* record)
    : MOD_ATTRIB(owner, g_chamfilDef), m_record(record) {
    m_next = g_chamfilChain;
    g_chamfilChain = this;
}

void ATTRIB_FILLET::DeleteRecord() {
    delete m_record;
    m_record = nullptr;
}

void DefineChamfilAttrib(const MILEntity&) {
    if (!g_chamfilDef) g_chamfilDef = CreateModAttribDef("TRX_AQV_CHAMFIL_ATTRIBUTE");
    // Two starts followed by two ends take the count through 1, 2, 1 and 0, so the definition
    // outlasts the first end.
    ++g_chamfilRefCount;
}

void ReleaseChamfilAttrib() {
    if (g_chamfilRefCount > 0) --g_chamfilRefCount;
    if (g_chamfilRefCount == 0) DeleteModAttribDef(g_chamfilDef);
}

MOD_ATTRIB_DEF* GetChamfilAttribDef() { return g_chamfilDef; }

int GetChamfilAttribRefCount() { return g_chamfilRefCount; }

int RegisterChamfilAttribDefs(int ownerTag) {
    // Tested before either definition is touched, so a 0 return has not raised the count.
    if (!GetAttribNamePrefix()) return 0;
    const MILEntity owner(ownerTag);
    DefineChamfilAttrib(owner);
    DefineCflDebugAttrib(owner);
    return 1;
}

int ReleaseChamfilAttribDefs() {
    ReleaseChamfilAttrib();
    ReleaseCflDebugAttrib();
    return 1;
}

void AttachFaceChamfil(const QVFace& face, AqvChamfil* record) { Attach(FaceEntity(face), record, 210); }

void AttachEdgeChamfil(const QVEdge& edge, AqvChamfil* record) { Attach(EdgeEntity(edge), record, 224); }

ATTRIB_FILLET* GetFaceChamfil(const QVFace& face) { return FindChamfil(FaceEntity(face)); }

ATTRIB_FILLET* GetEdgeChamfil(const QVEdge& edge) { return FindChamfil(EdgeEntity(edge)); }

void DetachFaceChamfil(const QVFace& face) { Detach(FaceEntity(face), 265); }

void DetachEdgeChamfil(const QVEdge& edge) { Detach(EdgeEntity(edge), 306); }

void DetachBodyChamfils(const QVBody& body) {
    QVTagList faces;
    body.MDLBody::GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        DetachFaceChamfil(face);
        QVTagList edges;
        face.MDLFace::GetEdges(edges);
        // An edge shared by two faces comes up twice; once its attributes are gone, the second
        // Detach finds no object and returns at once.
        for (int j = 0; j < edges.num_entry(); ++j) DetachEdgeChamfil(QVEdge(edges[j]));
    }
}

int DeleteAllChamfilAttribs() {
    int deleted = 0;
    while (g_chamfilChain) {
        MOD_ATTRIB* object = g_chamfilChain;
        // The head moves on before the delete, because m_next goes with the object.
        g_chamfilChain = object->m_next;
        delete object;
        ++deleted;
    }
    return deleted;
}
