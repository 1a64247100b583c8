// The face and edge attributes of the pocket module: a face's pocket feature, the support-face
// mark, the chamfer or fillet feature found for a face (owned by the attribute), and the visible
// face and visible edge of the face projection. Each definition is made on the first attachment
// and kept for the session; before that every lookup finds nothing.
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"

class CflFeature;
class QVMcPocketFeature;
class QVVisibleFace;
class QVVisibleEdge;

// The pocket feature that owns a face.
class McPocketFeatureFaceAttrib : public MOD_ATTRIB {
public:
    McPocketFeatureFaceAttrib(const MILEntity& owner, const MOD_ATTRIB_DEF* definition,
                              QVMcPocketFeature* pocket)
        : MOD_ATTRIB(owner, definition), m_pocket(pocket) {}
    QVMcPocketFeature* GetPocketFeature() const { return m_pocket; }

private:
    QVMcPocketFeature* m_pocket;
};

// A support face of a pocket.
class McPocketSupportFaceAttrib : public MOD_ATTRIB {
public:
    McPocketSupportFaceAttrib(const MILEntity& owner, const MOD_ATTRIB_DEF* definition,
                              QVMcPocketFeature* pocket)
        : MOD_ATTRIB(owner, definition), m_pocket(pocket) {}
    QVMcPocketFeature* GetPocketFeature() const { return m_pocket; }

private:
    QVMcPocketFeature* m_pocket;
};

// A face examined for chamfers and fillets: with a feature it is a blend face of that feature,
// with null it is not a blend face. The attribute owns its feature.
class McPocketCflFaceAttribute : public MOD_ATTRIB {
public:
    McPocketCflFaceAttribute(const MILEntity& owner, const MOD_ATTRIB_DEF* definition, CflFeature* feature)
        : MOD_ATTRIB(owner, definition), m_feature(feature) {}
    ~McPocketCflFaceAttribute() override;
    CflFeature* GetFeature() const { return m_feature; }

private:
    CflFeature* m_feature;
};

class McPocketVisibleFaceAttrib : public MOD_ATTRIB {
public:
    McPocketVisibleFaceAttrib(const MILEntity& owner, const MOD_ATTRIB_DEF* definition, QVVisibleFace* face)
        : MOD_ATTRIB(owner, definition), m_face(face) {}
    QVVisibleFace* GetVisibleFace() const { return m_face; }

private:
    QVVisibleFace* m_face;
};

class McPocketVisibleEdgeAttrib : public MOD_ATTRIB {
public:
    McPocketVisibleEdgeAttrib(const MILEntity& owner, const MOD_ATTRIB_DEF* definition, QVVisibleEdge* edge)
        : MOD_ATTRIB(owner, definition), m_edge(edge) {}
    QVVisibleEdge* GetVisibleEdge() const { return m_edge; }

private:
    QVVisibleEdge* m_edge;
};

// The pocket feature owning the face, or null.
QVMcPocketFeature* GetPocketFeature(int face);
// Attaches the pocket's feature-face attribute to every face of lists 1, 2 and 7, and of list 4 for
// kind 1, that carries none.
void AttachPocketFeatureFaceAttribs(QVMcPocketFeature* pocket);
// Removes the feature-face attributes of the faces that this pocket owns.
void RemovePocketFeatureFaceAttribs(const AQVList<int>& faces, const QVMcPocketFeature* pocket);
// The pocket whose support face the face is, or null.
QVMcPocketFeature* GetSupportPocketFeature(int face);
// Attaches the support-face attribute to every face of list 6 that carries none.
void AttachPocketSupportFaceAttribs(QVMcPocketFeature* pocket);
// Removes the support-face attributes that this pocket put on the faces.
void RemovePocketSupportFaceAttribs(const AQVList<int>& faces, const QVMcPocketFeature* pocket);

// The face's chamfer and fillet attribute, or null.
McPocketCflFaceAttribute* GetMcPocketCflFaceAttribute(int face);
// Attaches an attribute with the feature (taking ownership) when the face has none: 1 when
// attached; 0 for a face that already has one or is no entity (the feature stays the caller's).
int AttachMcPocketCflFaceAttribute(int face, CflFeature* feature);
// Gives each feature's first blend face an attribute with the feature and every other listed face
// one with null; faces already marked keep their attribute. Features that found no face to hold
// them are deleted.
void MarkMcPocketCflFaces(const AQVList<int>& faces, AQVList<CflFeature*>& features);
// Takes the face's attribute off and deletes it together with its feature.
void RemoveMcPocketCflFaceAttribute(int face);

QVVisibleFace* GetMcPocketVisibleFace(int face);
QVVisibleEdge* GetMcPocketVisibleEdge(int edge);
void AttachMcPocketVisibleFace(int face, QVVisibleFace* visible);
void AttachMcPocketVisibleEdge(int edge, QVVisibleEdge* visible);
void RemoveMcPocketVisibleFace(int face);
void RemoveMcPocketVisibleEdge(int edge);
