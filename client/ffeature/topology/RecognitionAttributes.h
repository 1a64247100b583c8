// Kernel attributes of the recognition core, each with its own lazily made definition:
// - QVUtilFaceAttrib caches a face's outer-loop and inner-loop edges for one recognition step (its
//   edge twin, QVUtilEdgeAttrib, lives in the attribute layer; its convexity query is here);
// - QVHoleFeatureFaceAttrib lists the hole features that use a face;
// - QVHoleAttribute / QVHoleFaceAttribute keep the hole recognizer's surface code of a face;
// - QVMergedFaceAttribute names the merged face of the sweep recognizer that a face belongs to.
// Beside them: the interface of comparable feature
// parameter sets. Attach gives null for a tag that is no entity; find gives null without the
// definition; remove deletes the kernel attribute and then the object.
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"
#include "containers/AQVList.h"
#include "ffeature/topology/QVFeature.h"

class QVHoleFeature;
class QVMergedFace;

class QVUtilFaceAttrib : public MOD_ATTRIB {
public:
    QVUtilFaceAttrib(const MILEntity& owner, const MOD_ATTRIB_DEF* definition, int face);
    // Fills the cache on first use; copies it into each output given.
    void GetEdges(AQVList<int>* outer, AQVList<int>* inner);
    int IsComputed() const { return m_computed; }

    QVFace m_face;
    AQVList<int> m_outer;
    AQVList<int> m_inner;
    int m_computed = 0;
};

QVUtilFaceAttrib* AttachUtilFaceAttrib(int face);
QVUtilFaceAttrib* FindUtilFaceAttrib(int face);
void RemoveUtilFaceAttrib(int face);
void ReleaseUtilFaceAttribDef();
// The definition of the face utility attribute; null until the first attach and after a release.
MOD_ATTRIB_DEF* GetUtilFaceAttribDef();

// The edge's cached convexity code: asked of the kernel while it is 8 (not determined); the angle
// is stored only when the computing call asked for it.
int UtilEdgeConvexity(QVUtilEdgeAttrib* attrib, double* angle);
QVUtilEdgeAttrib* FindOrCreateUtilEdgeAttrib(const QVEdge& edge);

class QVHoleFeatureFaceAttrib : public MOD_ATTRIB {
public:
    QVHoleFeatureFaceAttrib(const MILEntity& owner, const MOD_ATTRIB_DEF* definition, QVHoleFeature* first);
    AQVList<QVHoleFeature*> m_features;  // not owned
};

// For every face of the feature: adds the feature to the face's attribute, making one when needed.
// The last attribute touched; null (stopping there) at a face that is no entity.
QVHoleFeatureFaceAttrib* AttachHoleFeatureFaceAttrib(QVHoleFeature* feature);
QVHoleFeatureFaceAttrib* FindHoleFeatureFaceAttrib(int face);
void RemoveHoleFeatureFaceAttrib(int face);
int AttachHoleFeatureFaceAttribs(const AQVList<QVHoleFeature*>& features);
void RemoveHoleFeatureFaceAttribs(const AQVList<QVHoleFeature*>& features);
void ReleaseHoleFeatureFaceAttribDef();
// Makes the definition of the hole-feature face attribute unless it is held; the held one or null.
MOD_ATTRIB_DEF* CreateHoleFeatureFaceAttribDef();
MOD_ATTRIB_DEF* GetHoleFeatureFaceAttribDef();

class QVHoleAttribute : public MOD_ATTRIB {
public:
    QVHoleAttribute(const MILEntity& owner, const MOD_ATTRIB_DEF* definition) : MOD_ATTRIB(owner, definition) {}
};

class QVHoleFaceAttribute : public QVHoleAttribute {
public:
    QVHoleFaceAttribute(const MILEntity& owner, const MOD_ATTRIB_DEF* definition, int code)
        : QVHoleAttribute(owner, definition), m_surfaceCode(code) {}
    int m_surfaceCode;
};

void CreateHoleAttributeDef();
void ReleaseHoleAttributeDef();
MOD_ATTRIB_DEF* GetHoleAttributeDef();
QVHoleFaceAttribute* AttachHoleFaceAttribute(int face, int surfaceCode);
QVHoleFaceAttribute* FindHoleFaceAttribute(int face);
void RemoveHoleAttributeFrom(int face);
// Removes the attribute, object and all, from every face of the body that has it.
void RemoveHoleAttributesFromBody(int body);


class QVMergedFaceAttribute : public MOD_ATTRIB {
public:
    // Attaches to the face under the class's definition (nothing while it is not defined).
    explicit QVMergedFaceAttribute(const MILEntity& face);
    ~QVMergedFaceAttribute() override { m_mergedFace = nullptr; }
    void SetMergedFace(QVMergedFace* face) { m_mergedFace = face; }
    QVMergedFace* GetMergedFace() const { return m_mergedFace; }

private:
    QVMergedFace* m_mergedFace = nullptr;  // not owned
};

void DefineMergedFaceAttribute(int owner);
void DeleteMergedFaceAttributeDef();
QVMergedFaceAttribute* FindMergedFaceAttribute(int face);
QVMergedFaceAttribute* GetOrCreateMergedFaceAttribute(int face);
void RemoveMergedFaceAttribute(int face);
void RemoveMergedFaceAttributes(AQVList<int>* faces);
