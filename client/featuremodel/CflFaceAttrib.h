// The working attribute that chamfer and fillet recognition keeps on a face, and its access: find
// it, find or create it, bind it to a face handle, delete it. The definition "CflFaceAttrib" is
// made on first use and kept for the kernel session.
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVFace.h"

class CflFaceAttrib : public MOD_ATTRIB {
public:
    // Attaches a new attribute to the face.
    CflFaceAttrib(int faceTag, MOD_ATTRIB_DEF* definition, const QVFace& face);
    // Removes the attribute from the face.
    ~CflFaceAttrib() override;

    int GetFaceTag() const { return m_nFace; }

private:
    int m_nFace;
    MOD_ATTRIB_DEF* m_pDefinition;
};

// The definition, made on the first call.
MOD_ATTRIB_DEF* GetCflFaceAttribDef();
// The face's attribute or null.
CflFaceAttrib* FindCflFaceAttrib(const QVFace& face);
// The face's attribute, made and attached when missing; null for a face with tag 0.
CflFaceAttrib* GetCflFaceAttrib(const QVFace& face);
// Deletes the face's attribute when it has one.
void DeleteCflFaceAttrib(const QVFace& face);

// A face handle with the face's attribute (owned by the face's kernel attribute, not the handle).
class CflWorkFace : public QVFace {
public:
    explicit CflWorkFace(const QVFace& face);
    CflFaceAttrib* GetAttrib() const { return m_pAttrib; }

private:
    CflFaceAttrib* m_pAttrib;
};
