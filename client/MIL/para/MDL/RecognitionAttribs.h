// The attributes of the recognition core, the feature-removal code and the feature model:
//  - the delete-faces mark: a plain mark on a face, carried into a copy of the body;
//  - the part link (LNK_PARTLINK_ATTRIB): on a face or edge of a working copy, the tag of the face
//    or edge it came from;
//  - the face features (CMfgFaceAttribute): the recognized features a face belongs to;
//  - the face interactions (CMfgInteractionAttribute): pairs of a feature and a role code.
// and the registration of the definitions at the start and end of recognition on a body.
//
// Every definition lives in one static slot, made by its define operation when the slot is empty
// and deleted by its release operation. With an empty slot the operations of that kind change
// nothing and answer 0, null or the null handle.
#pragma once

#include <vector>

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/CMfgPtrList.h"

class CMfgFeature;

// ---------------------------------------------------------------------------------------------
// Delete-faces mark ("TRX_AQV_DELFAS_ATTRIB_DEF"; the attribute text "TRX_AQV_DELFAS_ATTRIB").
// ---------------------------------------------------------------------------------------------

void DefineDeleteFaceMark(const MILEntity& owner);
void ReleaseDeleteFaceMark();
// Attaches the mark without looking for an existing one.
void MarkFaceForDeletion(const QVFace& face);
int IsFaceMarkedForDeletion(const QVFace& face);
// Removes every mark of the face.
void ClearFaceDeletionMark(const QVFace& face);
void ClearBodyDeletionMarks(const QVBody& body);

// ---------------------------------------------------------------------------------------------
// Part link ("LNK_PARTLINK_ATTRIB").
// ---------------------------------------------------------------------------------------------

// Every object stands in front of one class-wide chain from its construction until
// DeleteAllPartLinks, whether or not it is still attached.
class LNK_PARTLINK_ATTRIB : public MOD_ATTRIB {
public:
    // Attaches the object to the owner and records the face's tag (the linked edge stays 0).
    LNK_PARTLINK_ATTRIB(const MILEntity& owner, const QVFace& face);
    // Attaches the object to the owner and records the edge's tag (the linked face stays 0).
    LNK_PARTLINK_ATTRIB(const MILEntity& owner, const QVEdge& edge);
    ~LNK_PARTLINK_ATTRIB() override = default;

    int GetLinkedFace() const { return m_face; }
    int GetLinkedEdge() const { return m_edge; }

private:
    void Chain();
    int m_face = 0;
    int m_edge = 0;
};

void DefinePartLink(const MILEntity& owner);
void ReleasePartLink();
MOD_ATTRIB_DEF* GetPartLinkAttribDef();
// Links every face of the source to itself, copies the source into `out` (the copy's faces keep
// the links) and removes the links from the source's faces. Returns `out`.
QVBody& CopyBodyWithFaceLinks(QVBody& out, const QVBody& source);
// The face recorded on the face's part link; the null face when it has none.
QVFace GetPartLinkOfFace(const QVFace& face);
// The edge recorded on the edge's part link; the null edge when it has none.
QVEdge GetLinkedEdge(const QVEdge& edge);
// The first face of the body whose part link records the given face; the null face when none.
QVFace FindFaceByLink(const QVBody& body, const QVFace& face);
// A new link on the face recording the other face (no check for an existing one).
void LinkFace(const QVFace& face, const QVFace& recorded);
void LinkEdge(const QVEdge& edge, const QVEdge& recorded);
// Removes the face's part-link attributes (the objects stay on the chain).
void UnlinkFace(const QVFace& face);
void UnlinkBodyFaces(const QVBody& body);
// Deletes every part-link object, newest first; returns how many.
int DeleteAllPartLinks();

// ---------------------------------------------------------------------------------------------
// Face features ("CORVANE_ATTRIBUTE").
// ---------------------------------------------------------------------------------------------

class CMfgFaceAttribute : public MOD_ATTRIB {
public:
    CMfgFaceAttribute(const MILEntity& owner, const MDLAttribDef* definition) : MOD_ATTRIB(owner, definition) {}
    ~CMfgFaceAttribute() override = default;

    // Appends the feature unless the list holds it.
    void AddFeature(CMfgFeature* feature);
    // Removes the feature's entry when there is one.
    void RemoveFeature(CMfgFeature* feature);
    // Appends every feature, in list order.
    void GetFeatures(CMfgPtrList& features) const;

private:
    CMfgPtrList m_features;
};

void DefineFaceFeatureAttrib(const MILEntity& owner);
void ReleaseFaceFeatureAttrib();
CMfgFaceAttribute* FindFaceFeatureAttrib(const QVFace& face);
// The face's object, or a new one that is found on the face afterwards; null (nothing left
// behind) when the face cannot carry it.
CMfgFaceAttribute* GetOrCreateFaceFeatureAttrib(const QVFace& face);
// Removes the face's object from the kernel and deletes it.
void RemoveFaceFeatureAttrib(const QVFace& face);

// ---------------------------------------------------------------------------------------------
// Face interactions ("TRX_AQV_YMINTERACTION_ATTRIBUTE").
// ---------------------------------------------------------------------------------------------

class CMfgInteractionAttribute : public MOD_ATTRIB {
public:
    CMfgInteractionAttribute(const MILEntity& owner, const MDLAttribDef* definition)
        : MOD_ATTRIB(owner, definition) {}
    ~CMfgInteractionAttribute() override = default;

    // A feature already present keeps its first code.
    void AddInteraction(CMfgFeature* feature, int code);
    // feature := null, code := 0, then the pair at the position (from 0) when there is one.
    void GetInteraction(int position, CMfgFeature*& feature, int& code) const;
    int GetCount() const { return m_features.GetCount(); }

private:
    CMfgPtrList m_features;
    std::vector<int> m_codes;
};

void DefineInteractionAttrib(const MILEntity& owner);
void ReleaseInteractionAttrib();
CMfgInteractionAttribute* FindInteractionAttrib(const QVFace& face);
// The face's object, or a new one (not looked up again), given the interaction.
void AddFaceInteraction(const QVFace& face, CMfgFeature* feature, int code);
void RemoveInteractionAttrib(const QVFace& face);

// ---------------------------------------------------------------------------------------------
// Registration.
// ---------------------------------------------------------------------------------------------

// Defines, in this order: part link, "AQV_INFORM_ATTRIB", the feature-solid end face, 
// "ATTRIB_TRXL_IMPRINT", the delete-faces mark, the graph edge, the marker,
// "ATTRIB_TRXL_REDUNDANT", "ATTRIB_TRXL_SCRAP"; each only when its slot is empty.
void RegisterRecognitionAttribDefs(const MILEntity& owner);
// Releases the same definitions in the same order.
void ReleaseRecognitionAttribDefs();

// The slots of the definitions that nothing attaches attributes of.
MOD_ATTRIB_DEF* GetInformAttribDef();
MOD_ATTRIB_DEF* GetImprintAttribDef();
MOD_ATTRIB_DEF* GetRedundantAttribDef();
MOD_ATTRIB_DEF* GetScrapAttribDef();
MDLAttribDef* GetDeleteFaceMarkDef();
MOD_ATTRIB_DEF* GetFaceFeatureAttribDef();
MOD_ATTRIB_DEF* GetInteractionAttribDef();
