// The kernel attributes of the turning code and the progress report of the turn profile generator.
//
// A part link ties a face to the face of the source body it came from: a body copied with part
// links leads from each face of the copy to its source face. The HCS link is a second link of the
// same kind that the groove recognition marks faces with. The max-feature definition is made and
// deleted but carries no attribute. The definitions live in process-wide slots; the part-link
// definition can be saved on a stack and restored around a nested run.
//
// A link object is shared by a face and the faces of its copies; a lookup never follows a deleted
// object (it then finds no link), so detaching one face's link leaves the others harmless.
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"

class AAQV_LNK_HCSLINK_ATTRIB : public MOD_ATTRIB {
public:
    AAQV_LNK_HCSLINK_ATTRIB(const QVFace& owner, const QVFace& linked, const MDLAttribDef* definition);
    QVFace& GetLinkedFace(QVFace& out) const { return out = m_linked; }

private:
    QVFace m_linked;
    QVEdge m_edge;
};

class AAQV_LNK_PARTLINK_ATTRIB : public MOD_ATTRIB {
public:
    AAQV_LNK_PARTLINK_ATTRIB(const QVFace& owner, const QVFace& linked, const MDLAttribDef* definition);
    QVFace& GetLinkedFace(QVFace& out) const { return out = m_linked; }

private:
    QVFace m_linked;
    QVEdge m_edge;
};

// Definitions: made once (nothing when the slot is full), deleted when made.
void DefineHcsLinkAttrib(const MILEntity& unused);
void DeleteHcsLinkAttribDef();
void DefinePartLinkAttrib(const MILEntity& unused);
void DeletePartLinkAttribDef();
void DefineMaxFeatAttrib(const MILEntity& unused);
void DeleteMaxFeatAttribDef();
// The definitions in the slots (null when not made).
const MOD_ATTRIB_DEF* GetTurnHcsLinkAttribDef();
const MOD_ATTRIB_DEF* GetTurnPartLinkAttribDef();
const MOD_ATTRIB_DEF* GetTurnMaxFeatAttribDef();

// Links. Attaching needs the definition (nothing happens without it); a lookup without a link
// gives a face of tag 0. Detach removes the face's attribute and deletes the link object; clear
// removes the attribute only, so the faces that share the object still lead to it.
void AttachHcsLink(const QVFace& face, const QVFace& linked);
QVFace& GetHcsLinkedFace(QVFace& out, const QVFace& face);
void DetachHcsLink(const QVFace& face);
void ClearHcsLinkAttrib(const QVFace& face);
void DetachHcsLinksOfBody(const QVBody& body);
void AttachPartLink(const QVFace& face, const QVFace& linked);
QVFace& GetPartLinkedFace(QVFace& out, const QVFace& face);
void DetachPartLink(const QVFace& face);
void ClearPartLinkAttrib(const QVFace& face);
void DetachPartLinksOfBody(const QVBody& body);
// Links every face of the body to itself and hands out a kernel copy (the caller owns it), whose
// faces then lead to their source faces.
QVBody& CopyBodyWithPartLinks(QVBody& out, const QVBody& body);
// Saves the part-link definition and empties the slot; the next define makes a fresh one.
void PushPartLinkAttribDef();
// Deletes the definition in the slot and restores the one saved last (null when none was).
const MOD_ATTRIB_DEF* PopPartLinkAttribDef();

// Data that a progress report may carry; the report owns it and deletes it through this base.
struct TqvProfileProgressData {
    virtual ~TqvProfileProgressData() = default;
};

// The progress report of the turn profile generator: the stage code just reached and an owned
// data object.
struct TqvProfileProgress {
    TqvProfileProgress() = default;
    TqvProfileProgress(const TqvProfileProgress&) = delete;
    TqvProfileProgress& operator=(const TqvProfileProgress&) = delete;
    virtual ~TqvProfileProgress() { delete data; }
    void SetCode(int value) { code = value; }
    // The report takes the data object, deleting the one it held before; returns the report.
    TqvProfileProgress& SetData(TqvProfileProgressData* value) {
        if (value != data) delete data;
        data = value;
        return *this;
    }
    int kind = 0;
    int code = 0;
    TqvProfileProgressData* data = nullptr;
};
// Stores the value where the pointer points (nothing for a null pointer) and returns the pointer.
int* StoreProgressInt(int* target, int value);
typedef int (*TqvProfileProgressCallback)(TqvProfileProgress*);
TqvProfileProgress& TurnProfileProgress();
// Calls the callback with the progress record (1 when none is installed), keeps the reply as the
// go-on flag and returns it.
int ReportTurnProfileProgress();
void SetTurnProfileProgressCallback(TqvProfileProgressCallback callback);
// The last reply; 1 until a callback answers otherwise.
int GetTurnProfileGoOn();
