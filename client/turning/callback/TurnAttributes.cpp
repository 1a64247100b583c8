/*
 * Ties faces to other faces through kernel attributes and passes progress on to an installed
 * callback. Both link kinds run through the same templates and helpers, which differ only in the
 * definition slot and link class they are given. A definition has to be made before links of its
 * kind can be attached, found or removed; until then those calls do nothing. The progress half
 * shares one record and one go-on flag across the process.
 */
#include "turning/callback/TurnAttributes.h"

#include <vector>

#include "modelutil/TopologyAccessors.h"

namespace {

MOD_ATTRIB_DEF* g_hcsLinkDef = nullptr;
MOD_ATTRIB_DEF* g_partLinkDef = nullptr;
MOD_ATTRIB_DEF* g_maxFeatDef = nullptr;
std::vector<MOD_ATTRIB_DEF*> g_partLinkDefStack;

TqvProfileProgressCallback g_progressCallback = nullptr;
int g_goOn = 1;

void Define(MOD_ATTRIB_DEF*& slot, const char* name) {
    if (!slot) slot = CreateModAttribDef(name);
}

// The new link is not returned or stored here: the base class constructor receives the owner's
// entity and the definition, and the link is reached again only by lookup.
template <class Link>
void Attach(MOD_ATTRIB_DEF* definition, const QVFace& face, const QVFace& linked) {
    if (!definition || face.GetTag() == 0) return;
    // The object stays alive while the kernel attribute names it; detaching deletes it.
    new Link(face, linked, definition);
}

template <class Link>
QVFace& Lookup(MOD_ATTRIB_DEF* definition, QVFace& out, const QVFace& face) {
    // The result is emptied before the face is read, so the two arguments must be different
    // objects; passing one face as both would look up tag 0 and find nothing.
    out = QVFace();
    if (!definition || face.GetTag() == 0) return out;
    // The cast gives null both for a missing attribute and for one of another class, so either
    // case leaves the face of tag 0.
    if (auto* link = dynamic_cast<Link*>(FindAttrib(MILEntity(face.GetTag()), definition))) link->GetLinkedFace(out);
    return out;
}

void Detach(MOD_ATTRIB_DEF* definition, const QVFace& face) {
    if (definition && face.GetTag()) DetachAttrib(MILEntity(face.GetTag()), definition, 1);
}

void Clear(MOD_ATTRIB_DEF* definition, const QVFace& face) {
    if (definition && face.GetTag()) RemoveAttrib(MILEntity(face.GetTag()), definition);
}

// The face tags are gathered into a list first, and the loop then works from that list, not from
// the body.
void DetachAll(MOD_ATTRIB_DEF* definition, const QVBody& body) {
    if (!definition) return;
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) Detach(definition, QVFace(faces[i]));
}

}  // namespace

AAQV_LNK_HCSLINK_ATTRIB::AAQV_LNK_HCSLINK_ATTRIB(const QVFace& owner, const QVFace& linked,
                                                 const MDLAttribDef* definition)
    : MOD_ATTRIB(MILEntity(owner.GetTag()), definition), m_linked(linked) {}

AAQV_LNK_PARTLINK_ATTRIB::AAQV_LNK_PARTLINK_ATTRIB(const QVFace& owner, const QVFace& linked,
                                                   const MDLAttribDef* definition)
    : MOD_ATTRIB(MILEntity(owner.GetTag()), definition), m_linked(linked) {}

void DefineHcsLinkAttrib(const MILEntity&) { Define(g_hcsLinkDef, "TRXL_AAQV_LNK_HCSLINK_ATTRIB"); }
void DeleteHcsLinkAttribDef() { DeleteModAttribDef(g_hcsLinkDef); }
void DefinePartLinkAttrib(const MILEntity&) { Define(g_partLinkDef, "TRXL_AAQV_LNK_PARTLINK_ATTRIB"); }
void DeletePartLinkAttribDef() { DeleteModAttribDef(g_partLinkDef); }
void DefineMaxFeatAttrib(const MILEntity&) { Define(g_maxFeatDef, "TRX_AQV_MAXFEAT_ATTRIBUTE"); }
void DeleteMaxFeatAttribDef() { DeleteModAttribDef(g_maxFeatDef); }
const MOD_ATTRIB_DEF* GetTurnHcsLinkAttribDef() { return g_hcsLinkDef; }
const MOD_ATTRIB_DEF* GetTurnPartLinkAttribDef() { return g_partLinkDef; }
const MOD_ATTRIB_DEF* GetTurnMaxFeatAttribDef() { return g_maxFeatDef; }

void AttachHcsLink(const QVFace& face, const QVFace& linked) {
    Attach<AAQV_LNK_HCSLINK_ATTRIB>(g_hcsLinkDef, face, linked);
}
QVFace& GetHcsLinkedFace(QVFace& out, const QVFace& face) {
    return Lookup<AAQV_LNK_HCSLINK_ATTRIB>(g_hcsLinkDef, out, face);
}
void DetachHcsLink(const QVFace& face) { Detach(g_hcsLinkDef, face); }
void ClearHcsLinkAttrib(const QVFace& face) { Clear(g_hcsLinkDef, face); }
void DetachHcsLinksOfBody(const QVBody& body) { DetachAll(g_hcsLinkDef, body); }

void AttachPartLink(const QVFace& face, const QVFace& linked) {
    Attach<AAQV_LNK_PARTLINK_ATTRIB>(g_partLinkDef, face, linked);
}
QVFace& GetPartLinkedFace(QVFace& out, const QVFace& face) {
    return Lookup<AAQV_LNK_PARTLINK_ATTRIB>(g_partLinkDef, out, face);
}
void DetachPartLink(const QVFace& face) { Detach(g_partLinkDef, face); }
void ClearPartLinkAttrib(const QVFace& face) { Clear(g_partLinkDef, face); }
void DetachPartLinksOfBody(const QVBody& body) { DetachAll(g_partLinkDef, body); }

QVBody& CopyBodyWithPartLinks(QVBody& out, const QVBody& body) {
    QVTagList faces;
    body.GetAllFaces(faces);
    // The links go on before the copy because the copy's faces get theirs from the source. Source
    // face 12 is linked to 12, so its copy also answers 12. The source keeps its own links
    // afterwards, and without a definition the result is a plain copy.
    for (int i = 0; i < faces.GetCount(); ++i) AttachPartLink(QVFace(faces[i]), QVFace(faces[i]));
    out = body.Copy();
    return out;
}

void PushPartLinkAttribDef() {
    // Only a made definition is saved; an empty slot adds no entry to the stack.
    if (g_partLinkDef) g_partLinkDefStack.push_back(g_partLinkDef);
    g_partLinkDef = nullptr;
}

const MOD_ATTRIB_DEF* PopPartLinkAttribDef() {
    // The nested run's definition goes first, since the slot is about to be overwritten and holds
    // the pointer to it.
    DeleteModAttribDef(g_partLinkDef);
    if (!g_partLinkDefStack.empty()) {
        g_partLinkDef = g_partLinkDefStack.back();
        g_partLinkDefStack.pop_back();
    }
    return g_partLinkDef;
}

TqvProfileProgress& TurnProfileProgress() {
    // Built on the first call and kept until the program ends, so the code and data of one report
    // remain in the record until they are replaced.
    static TqvProfileProgress progress;
    return progress;
}

int ReportTurnProfileProgress() {
    // The callback sees the shared record itself, so the stage code and data must be set before
    // this call. With no callback the flag returns to 1, even after an earlier reply of 0.
    g_goOn = g_progressCallback ? g_progressCallback(&TurnProfileProgress()) : 1;
    return g_goOn;
}

int* StoreProgressInt(int* target, int value) {
    if (target) *target = value;
    return target;
}

void SetTurnProfileProgressCallback(TqvProfileProgressCallback callback) { g_progressCallback = callback; }

int GetTurnProfileGoOn() { return g_goOn; }
