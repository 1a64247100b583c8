// The attributes by which a face or an edge leads back to the chamfer or fillet feature or chain
// that owns it:
// - CflFeatureFaceAttrib ("CflFeatureFaceAttrib") marks a feature's blend face with the feature, a
//   face with a null feature (a bare mark), or a created edge of a suppressed feature with its
//   feature;
// - CflCreatedEdgeAttrib ("CflCreatedEdgeAttrib") marks an edge made by a suppression with the side
//   from which it was reached;
// - CflChainAttrib ("CflChainAttrib") marks blend faces with their leaf chain for a short time.
//
// None of them owns what it points to. Look-ups give null, and removals do nothing, while the
// definition does not exist or for an entity that is no kernel entity. Removing detaches the kernel
// attribute and deletes the object; detaching only takes the kernel attribute off. Every object
// made here that is not deleted when the library stops (CflReleaseFeatureAttribs) is detached, when
// still attached, and freed then: marks left behind by a caller, bare marks and created-edge marks
// that no removal deleted do not outlive the library. A detached object may be deleted by its
// holder before that, never after.
//
// The library's set-up and release of all its attribute definitions are declared at the end.
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"

class CflChain;
class CflFeature;

// The attached objects of this family keep their owner's tag, so that the library's stop can take
// them off again.
class CflTrackedAttrib : public MOD_ATTRIB {
public:
    ~CflTrackedAttrib() override;
    int GetOwnerTag() const { return m_owner; }

protected:
    CflTrackedAttrib(const MILEntity& owner, const MDLAttribDef* definition);

private:
    friend void CflForgetTrackedAttrib(CflTrackedAttrib* attrib);
    int m_owner;
};

class CflFeatureFaceAttrib : public CflTrackedAttrib {
public:
    CflFeatureFaceAttrib(const MILEntity& owner, const MDLAttribDef* definition, CflFeature* feature)
        : CflTrackedAttrib(owner, definition), m_feature(feature) {}
    // Leaves the registry when registered.
    ~CflFeatureFaceAttrib() override;
    CflFeature* GetFeature() const { return m_feature; }

private:
    CflFeature* m_feature;
};

class CflCreatedEdgeAttrib : public CflTrackedAttrib {
public:
    CflCreatedEdgeAttrib(const MILEntity& owner, const MDLAttribDef* definition)
        : CflTrackedAttrib(owner, definition) {}

    // Side code 1 when the coedge is its edge's first coedge, else 2.
    void RecordSide(const QVCoEdge& coedge);
    // 1 when a side was recorded and the coedge lies on it.
    int IsOnRecordedSide(const QVCoEdge& coedge) const;
    int GetSideCode() const { return m_side; }
    void SetFlag(const QVCoEdge&) { m_flag = 1; }
    int GetFlag(const QVCoEdge&) const { return m_flag != 0 ? 1 : 0; }

private:
    int m_side = 0; // 0 unset, 1 the edge's first coedge, 2 the other coedge
    int m_flag = 0;
};

class CflChainAttrib : public CflTrackedAttrib {
public:
    CflChainAttrib(const MILEntity& owner, const MDLAttribDef* definition, CflChain* chain)
        : CflTrackedAttrib(owner, definition), m_chain(chain) {}
    ~CflChainAttrib() override { m_chain = nullptr; }
    CflChain* GetChain() const { return m_chain; }

private:
    CflChain* m_chain;
};

// The definitions: each getter makes its definition when it does not exist (the sample entity is
// not needed by the kernel layer); each release deletes it when it exists.
MOD_ATTRIB_DEF* GetFeatureFaceAttribDef(const MILEntity& sample);
MOD_ATTRIB_DEF* GetCreatedEdgeAttribDef(const MILEntity& sample);
MOD_ATTRIB_DEF* GetChainAttribDef(const MILEntity& sample);
void ReleaseFeatureFaceAttribDef();
void ReleaseCreatedEdgeAttribDef();
void ReleaseChainAttribDef();

// The attributes that AttachFeatureFaceAttrib made and no removal has deleted yet.
AQVList<CflFeatureFaceAttrib*>& GetFeatureFaceAttribRegistry();

// Feature-face attribute on faces.
CflFeatureFaceAttrib* FindFeatureFaceAttrib(const QVFace& face);
// The feature that the face's feature-face attribute holds; null without one.
CflFeature* GetEntryCflFeature(int face);
// The attribute on the feature's blend face, even when it holds another feature; attached when the
// face has none. Null for a null feature.
CflFeatureFaceAttrib* GetFeatureFaceAttrib(CflFeature* feature);
// A new registered attribute on the feature's blend face; null for a null feature or a blend face
// that is no entity.
CflFeatureFaceAttrib* AttachFeatureFaceAttrib(CflFeature* feature);
CflFeatureFaceAttrib* AttachBareFeatureFaceAttrib(const QVFace& face);
// Detaches the face's attribute; when it is registered, takes it out of the registry and deletes
// it (a bare mark is only detached).
void RemoveFeatureFaceAttrib(const QVFace& face);
void DetachFeatureFaceAttrib(const QVFace& face);
int AttachFeatureFaceAttribs(const AQVList<CflFeature*>& features);
int RemoveFeatureFaceAttribs(const AQVList<CflFeature*>& features);
// Marks each feature's blend face with its feature and every other listed face with a bare mark.
void MarkFeatureFaces(AQVList<int> faces, const AQVList<CflFeature*>& features);
// Removes the attribute from every listed face whose attribute holds a feature; the number of
// faces listed.
int RemoveAttribsOfFeatureFaces(const AQVList<int>& faces);

// The same definition on the created edges of suppressed features.
CflFeatureFaceAttrib* FindFeatureEdgeAttrib(const QVEdge& edge);
void AttachFeatureEdgeAttribs(CflFeature* feature);
int AttachFeatureEdgeAttribsOfList(const AQVList<CflFeature*>& features);
void RemoveFeatureEdgeAttrib(const QVEdge& edge);
int RemoveFeatureEdgeAttribsOfList(const AQVList<CflFeature*>& features);
void DetachFeatureEdgeAttrib(const QVEdge& edge);

// Created-edge attribute.
CflCreatedEdgeAttrib* FindCreatedEdgeAttrib(const QVEdge& edge);
CflCreatedEdgeAttrib* AttachCreatedEdgeAttrib(const QVEdge& edge);
CflCreatedEdgeAttrib* GetCreatedEdgeAttrib(const QVEdge& edge);
void RemoveCreatedEdgeAttrib(const QVEdge& edge);
void DetachCreatedEdgeAttrib(const QVEdge& edge);
void DetachCreatedEdgeAttribsOfFace(const QVFace& face);

// Chain attribute.
CflChainAttrib* FindChainAttrib(const QVFace& face);
CflChainAttrib* AttachChainAttrib(const QVFace& face, CflChain* chain);
void RemoveChainAttrib(const QVFace& face);
void DetachChainAttrib(const QVFace& face);
void AttachChainAttribs(CflChain* chain);
void RemoveChainAttribs(CflChain* chain);
// 1 when an attribute was replaced, 0 when the face had none (one is attached all the same).
int ReplaceChainAttrib(const QVFace& face, CflChain* chain);

// Detaches and deletes every object of this family still attached, and empties the registry.
void CflReleaseFeatureAttribs();

// The library's seven attribute definitions: made at its start, on a temporary block body that is
// deleted again; deleted at its end. Making them twice makes nothing new; deleting them twice
// does nothing the second time.
void CflCreateAttributeDefinitions();
void CflDeleteAttributeDefinitions();
