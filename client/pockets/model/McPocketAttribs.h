// The face and edge attributes of the pocket module: a face's pocket feature, the support-face
// mark, the chamfer or fillet feature found for a face (owned by the attribute), the visible face
// and visible edge of the face projection, and the bare edge mark. The pocket module's set-up makes
// four definitions (Define...), the others are made on the first attachment; the tear-down deletes
// them all, and before set-up or after tear-down every lookup finds nothing.
//
// A feature-face or support-face mark never outlives its pocket feature: deleting or clearing a
// QVMcPocketFeature takes off every mark that names it, whatever its face lists hold by then.
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"

class CflFeature;
class QVMcPocketFeature;
class QVVisibleFace;
class QVVisibleEdge;

// A mark naming a pocket feature it does not own. The live marks of each feature are recorded, so
// that the feature's deletion can take them off (ForgetMcPocketFeatureMarks).
class McPocketFeatureMark : public MOD_ATTRIB {
public:
    McPocketFeatureMark(const MILEntity& owner, const MOD_ATTRIB_DEF* definition, QVMcPocketFeature* pocket);
    ~McPocketFeatureMark() override;
    QVMcPocketFeature* GetFeature() const { return m_pocket; }
    QVMcPocketFeature* GetPocketFeature() const { return m_pocket; }
    int GetOwnerTag() const { return m_ownerTag; }
    const MOD_ATTRIB_DEF* GetDefinition() const { return m_definition; }

private:
    QVMcPocketFeature* m_pocket;
    int m_ownerTag;
    const MOD_ATTRIB_DEF* m_definition;
};

// The pocket feature that owns a face.
class McPocketFeatureFaceAttrib : public McPocketFeatureMark {
public:
    using McPocketFeatureMark::McPocketFeatureMark;
};

// A support face of a pocket.
class McPocketSupportFaceAttrib : public McPocketFeatureMark {
public:
    using McPocketFeatureMark::McPocketFeatureMark;
};

// An edge seen by the pocket module; it holds nothing.
class McPocketEdgeAttribute : public MOD_ATTRIB {
public:
    McPocketEdgeAttribute(const MILEntity& owner, const MOD_ATTRIB_DEF* definition)
        : MOD_ATTRIB(owner, definition) {}
};

// A face examined for chamfers and fillets: with a feature it is a blend face of that feature,
// with null it is not a blend face. The attribute owns its feature.
class McPocketCflFaceAttribute : public MOD_ATTRIB {
public:
    McPocketCflFaceAttribute(const MILEntity& owner, const MOD_ATTRIB_DEF* definition, CflFeature* feature)
        : MOD_ATTRIB(owner, definition), m_feature(feature) {}
    ~McPocketCflFaceAttribute() override;
    CflFeature* GetFeature() const { return m_feature; }
    CflFeature* GetCflFeature() const { return m_feature; }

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

// The attribute definitions. Each Define makes its definition when it does not exist; each Delete
// deletes it when it exists (the marks then stay on the faces but are found no more).
void DefineMcPocketFeatureFaceAttrib();
void DefineMcPocketSupportFaceAttrib();
void DefineMcPocketVisibleEdgeAttrib();
void DefineMcPocketVisibleFaceAttrib();
void DefineMcPocketCflFaceAttribute();
void DefineMcPocketEdgeAttribute();
void DeleteMcPocketFeatureFaceAttribDef();
void DeleteMcPocketSupportFaceAttribDef();
void DeleteMcPocketVisibleEdgeAttribDef();
void DeleteMcPocketVisibleFaceAttribDef();
void DeleteMcPocketCflFaceAttributeDef();
void DeleteMcPocketEdgeAttributeDef();
// 1 when the definition exists.
int HasMcPocketCflFaceAttributeDef();
int HasMcPocketEdgeAttributeDef();
int HasMcPocketFeatureFaceAttribDef();
int HasMcPocketSupportFaceAttribDef();

// Feature-face marks. The attach marks list 4 when the kind is 1, then lists 1, 2 and 7; a face that
// already carries a mark keeps it (the first feature to mark a face owns its mark). All or nothing:
// when a listed face is no entity no face is marked and the result is null; otherwise the result is
// the mark of the last listed face (null for a feature without faces).
McPocketFeatureFaceAttrib* AttachMcPocketFeatureFaceAttribs(QVMcPocketFeature* pocket);
int AttachMcPocketFeatureFaceAttribsToAll(const AQVList<QVMcPocketFeature*>& pockets);
McPocketFeatureFaceAttrib* GetMcPocketFeatureFaceAttrib(int face);
// Takes the face's mark off and deletes it (the feature lives on).
void RemoveMcPocketFeatureFaceAttrib(int face);
// Takes the kernel attribute off; the mark object is the caller's.
void DetachMcPocketFeatureFaceAttrib(int face);
// Removes the marks of lists 1, 4, 2 and 7, whatever the kind and whichever feature they name.
void RemoveMcPocketFeatureFaceAttribs(QVMcPocketFeature* pocket);

// Support-face marks: the same over list 6.
McPocketSupportFaceAttrib* AttachMcPocketSupportFaceAttribs(QVMcPocketFeature* pocket);
int AttachMcPocketSupportFaceAttribsToAll(const AQVList<QVMcPocketFeature*>& pockets);
McPocketSupportFaceAttrib* GetMcPocketSupportFaceAttrib(int face);
void RemoveMcPocketSupportFaceAttrib(int face);
void DetachMcPocketSupportFaceAttrib(int face);
void RemoveMcPocketSupportFaceAttribs(QVMcPocketFeature* pocket);

// RemoveMcPocketFeatureFaceAttribs, then RemoveMcPocketSupportFaceAttribs.
void RemoveMcPocketFeatureMarks(QVMcPocketFeature* pocket);
// Takes off and deletes every feature-face and support-face mark that names the feature, wherever it
// is; called when the feature is deleted or cleared.
void ForgetMcPocketFeatureMarks(const QVMcPocketFeature* pocket);
// The number of live marks naming the feature.
int CountMcPocketFeatureMarks(const QVMcPocketFeature* pocket);

// Chamfer and fillet face marks. The get-or-add needs the definition made by set-up: before it, and
// for a face that is no entity, it gives null and makes nothing (the feature stays the caller's).
McPocketCflFaceAttribute* GetOrAddMcPocketCflFaceAttribute(int face, CflFeature* feature);
void DetachMcPocketCflFaceAttribute(int face);
// RemoveMcPocketCflFaceAttribute on every face of the body.
void RemoveMcPocketCflFaceMarks(const QVBody& body);

// Visible-edge and visible-face marks over a record's edge or face list: the same all-or-nothing
// attach as the feature-face marks (a marked edge or face keeps its mark); the result is the mark of
// the last listed entity, null for a null record or when nothing was marked.
McPocketVisibleEdgeAttrib* AttachMcPocketVisibleEdgeAttribs(QVVisibleEdge* visible);
McPocketVisibleEdgeAttrib* GetMcPocketVisibleEdgeAttrib(int edge);
void RemoveMcPocketVisibleEdgeAttrib(int edge);
McPocketVisibleFaceAttrib* AttachMcPocketVisibleFaceAttribs(QVVisibleFace* visible);
McPocketVisibleFaceAttrib* GetMcPocketVisibleFaceAttrib(int face);
void RemoveMcPocketVisibleFaceAttrib(int face);

// Edge marks; the get-or-add needs the definition made by set-up, as above.
McPocketEdgeAttribute* GetMcPocketEdgeAttribute(int edge);
McPocketEdgeAttribute* GetOrAddMcPocketEdgeAttribute(int edge);
void RemoveMcPocketEdgeAttribute(int edge);
void DetachMcPocketEdgeAttribute(int edge);
