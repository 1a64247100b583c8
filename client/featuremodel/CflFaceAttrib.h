// The working attribute that chamfer and fillet recognition keeps on a face, and its access: find
// it, find or create it, bind it to a face handle, delete it. The definition "CflFaceAttrib" is
// made on first use and kept for the kernel session.
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVFace.h"

// The curvature of a face along its boundary in its two parameter directions: the mean of each
// and whether it stays constant; valid once computed.
struct CflFaceCurvature {
    double mean1 = 0.0;
    double mean2 = 0.0;
    int constant1 = 0;
    int constant2 = 0;
    int valid = 0;

    // Direction 1 gives the first value, any other the second.
    double GetMean(int direction) const { return direction == 1 ? mean1 : mean2; }
    int IsConstant(int direction) const { return direction == 1 ? constant1 : constant2; }
    // The parameter direction of constant curvature: with equal flags the one of the larger mean
    // (1 only when strictly larger), else the one whose flag is set.
    int GetCircularDirection() const;
};

class CflFaceAttrib : public MOD_ATTRIB {
public:
    // Attaches a new attribute to the face.
    CflFaceAttrib(int faceTag, MOD_ATTRIB_DEF* definition, const QVFace& face);
    // Removes the attribute from the face.
    ~CflFaceAttrib() override;

    int GetFaceTag() const { return m_nFace; }

    // What the recognizers learnt about the face during one run. States: -1 not tested, 0 tested
    // and refused, 1 accepted.
    int topologicalKind = 0;  // 1 edge blend, 2 vertex blend
    int filletState = -1;
    int chamferState = -1;
    int relaxedChamfer = -1;  // 1 accepted only by the relaxed chamfer pass, 0 by the first
    double blendAngle = 0.0;
    CflFaceCurvature curvature;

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
