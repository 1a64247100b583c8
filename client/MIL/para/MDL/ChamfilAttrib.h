// The chamfer and fillet attribute: the recognizers' chamfer or fillet record (AqvChamfil) kept on
// a blend face or edge as an ATTRIB_FILLET object, under the definition "TRX_AQV_CHAMFIL_ATTRIBUTE".
//
// The definition carries a reference count: every start of recognition given a name and a body
// defines it (count + 1), every end releases it (count - 1), and it is deleted when the count
// returns to 0. The count never goes below 0, so an end without a matching start changes nothing.
//
// A record belongs to the caller until it is attached; from then on the detach operations destroy
// it. Every ATTRIB_FILLET object stands in front of one class-wide chain from its construction
// until DeleteAllChamfilAttribs, attached or not. Attach and detach failures are reported to the
// application (aqv_notify_application with the "Common" category's AQV_CALLBACK_MESSAGE) and never
// stop the caller.
#pragma once

#include "MIL/para/MDL/AqvChamfil.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"

class ATTRIB_FILLET : public MOD_ATTRIB {
public:
    // Attaches the object to the owner and puts it in front of the chain.
    ATTRIB_FILLET(const MILEntity& owner, AqvChamfil* record);
    // Frees only the object: neither the record nor the kernel attribute.
    ~ATTRIB_FILLET() override = default;

    AqvChamfil* GetRecord() const { return m_record; }
    // Destroys the record, when there is one, and forgets it.
    void DeleteRecord();

private:
    AqvChamfil* m_record;
};

// Makes the definition when its slot is empty; adds 1 to the reference count.
void DefineChamfilAttrib(const MILEntity& owner);
// Subtracts 1 from a positive reference count; deletes the definition when the count is then 0.
void ReleaseChamfilAttrib();
MOD_ATTRIB_DEF* GetChamfilAttribDef();
int GetChamfilAttribRefCount();
// 0 (nothing done) when no attribute-name prefix is set; else defines the chamfer and fillet
// definition and the debug definition and returns 1.
int RegisterChamfilAttribDefs(int ownerTag);
// Releases both; returns 1.
int ReleaseChamfilAttribDefs();

// A new object on the face (or edge) holding the record; reported when it is not found afterwards.
void AttachFaceChamfil(const QVFace& face, AqvChamfil* record);
void AttachEdgeChamfil(const QVEdge& edge, AqvChamfil* record);
// The face's (edge's) first object, or null.
ATTRIB_FILLET* GetFaceChamfil(const QVFace& face);
ATTRIB_FILLET* GetEdgeChamfil(const QVEdge& edge);
// Destroys the records of every object on the face (edge) and removes their kernel attributes (the
// objects stay on the chain); reported when an object is still found afterwards.
void DetachFaceChamfil(const QVFace& face);
void DetachEdgeChamfil(const QVEdge& edge);
// DetachFaceChamfil on every face of the body, each followed by DetachEdgeChamfil on its edges.
void DetachBodyChamfils(const QVBody& body);
// Deletes every object of the chain, newest first; returns how many.
int DeleteAllChamfilAttribs();
