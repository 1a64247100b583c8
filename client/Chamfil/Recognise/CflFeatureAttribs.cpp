/*
 * Links faces and edges to their feature or chain through three kernel attribute definitions, and
 * keeps a process-wide set of the living attribute objects so that a stop can free what callers
 * left behind. Attaching goes through a getter that makes the definition on demand, while look-ups
 * and removals go through FaFind and FaTake, which read the definition slot as it stands. Faces
 * and created edges share the feature-face definition, but only attributes made for a feature's
 * blend face enter the registry. CflReleaseFeatureAttribs finds attached objects through the
 * slots, so it has to run before CflDeleteAttributeDefinitions empties them.
 */
#include "Chamfil/Recognise/CflFeatureAttribs.h"

#include <unordered_set>
#include <vector>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflEntityAttribs.h"
#include "Chamfil/Recognise/CflWorkAttribs.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdge.h"
#include "ffeature/topology/AqvFace.h"
#include "featuremodel/CflFaceAttrib.h"
#include "featuremodel/CflRecords.h"

namespace {

// Null until the matching getter runs. Look-ups pass these slots directly instead of calling the
// getter, so asking for an attribute never creates a definition as a side effect.
MOD_ATTRIB_DEF* g_featureFaceDef = nullptr;
MOD_ATTRIB_DEF* g_createdEdgeDef = nullptr;
MOD_ATTRIB_DEF* g_chainDef = nullptr;

// Every object of the family that is alive, and the registered feature-face attributes.
std::unordered_set<CflTrackedAttrib*>& FaLiveAttribs() {
    static std::unordered_set<CflTrackedAttrib*> live;
    return live;
}

// A definition made before the kernel session started has no kernel definition behind it: it is
// made again once the session is there, and kept until the definitions are released (objects made
// in between may still hold it).
std::vector<MOD_ATTRIB_DEF*>& FaRetiredDefs() {
    static std::vector<MOD_ATTRIB_DEF*> retired;
    return retired;
}

// Takes the slot by reference, because it may fill it or swap in a newer definition. A caller
// should fetch the definition again rather than keep the pointer over a session start.
MOD_ATTRIB_DEF* FaDefine(MOD_ATTRIB_DEF*& slot, const char* name) {
    if (slot && slot->GetTag() == 0) {
        MOD_ATTRIB_DEF* fresh = CreateModAttribDef(name);
        // Still no kernel session: the new try is dropped and the old definition stays in the
        // slot, so repeated early calls pile up nothing in the retired list.
        if (fresh->GetTag() == 0) {
            delete fresh;
            return slot;
        }
        // Has to happen before the slot is overwritten; otherwise nothing would lead to the old
        // definition any more and CflDeleteAttributeDefinitions could not free it.
        FaRetiredDefs().push_back(slot);
        slot = fresh;
    }
    if (!slot)
        slot = CreateModAttribDef(name);
    return slot;
}

// Nulling the slot makes a second release do nothing and lets the next getter call make a new
// definition.
void FaRelease(MOD_ATTRIB_DEF*& slot) {
    if (slot)
        DeleteModAttribDef(slot);
    slot = nullptr;
}

bool FaIsEntity(int tag) {
    return tag != 0 && MDLIsEntity(tag);
}

// Takes just the first blend face, so a feature with several is marked on that one alone. A null
// feature or one without data gives 0, which FaIsEntity refuses later on.
int FaBlendFaceOf(const CflFeature* feature) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    return data ? data->GetBlendFaces().FirstOrZero() : 0;
}

template <class T> T* FaFind(const MILEntity& owner, const MOD_ATTRIB_DEF* def) {
    if (!def || !FaIsEntity(owner.GetTag()))
        return nullptr;
    // The cast gives null when the attribute found is of another class, so callers never see an
    // object of the wrong type.
    return dynamic_cast<T*>(FindAttrib(owner, def));
}

// Detaches the owner's attribute of the definition; deletes the object when asked.
template <class T> void FaTake(const MILEntity& owner, const MOD_ATTRIB_DEF* def, bool deleteObject) {
    // The object is looked up before the detach, since afterwards the owner no longer leads to it.
    // Without deleteObject it stays in the live set, and the library's stop frees it unless its
    // holder deletes it first.
    T* found = FaFind<T>(owner, def);
    if (!found)
        return;
    RemoveAttrib(owner, def);
    if (deleteObject)
        delete found;
}

} // namespace

CflTrackedAttrib::CflTrackedAttrib(const MILEntity& owner, const MDLAttribDef* definition)
    : MOD_ATTRIB(owner, definition), m_owner(owner.GetTag()) {
    FaLiveAttribs().insert(this);
}

CflTrackedAttrib::~CflTrackedAttrib() {
    // Leaving the live set here keeps CflReleaseFeatureAttribs from deleting the same object a
    // second time.
    CflForgetTrackedAttrib(this);
}

void CflForgetTrackedAttrib(CflTrackedAttrib* attrib) {
    FaLiveAttribs().erase(attrib);
}

CflFeatureFaceAttrib::~CflFeatureFaceAttrib() {
    // Bare marks and edge marks pass through here as well, although they were never appended to
    // the registry.
    GetFeatureFaceAttribRegistry().Remove(this);
    m_feature = nullptr;
}

// The side is found by comparing tags with the edge's first coedge: if that has tag 41, coedge 41
// records 1 and its partner 42 records 2.
void CflCreatedEdgeAttrib::RecordSide(const QVCoEdge& coedge) {
    m_side = MILEdge(coedge.GetEdge()).GetFirstCoEdge().GetTag() == coedge.GetTag() ? 1 : 2;
}

int CflCreatedEdgeAttrib::IsOnRecordedSide(const QVCoEdge& coedge) const {
    if (m_side == 0)
        return 0;
    // The first coedge is asked for again at this moment, so the answer holds only while the edge
    // keeps the coedge order it had when the side was recorded.
    const bool first = MILEdge(coedge.GetEdge()).GetFirstCoEdge().GetTag() == coedge.GetTag();
    // The sign of the code is ignored, so -2 is read like 2. With code 2, the edge's first coedge
    // gives 0 and the other one gives 1.
    const int code = m_side < 0 ? -m_side : m_side;
    return (first && code == 1) || (!first && code == 2) ? 1 : 0;
}

MOD_ATTRIB_DEF* GetFeatureFaceAttribDef(const MILEntity&) {
    return FaDefine(g_featureFaceDef, "CflFeatureFaceAttrib");
}
MOD_ATTRIB_DEF* GetCreatedEdgeAttribDef(const MILEntity&) {
    return FaDefine(g_createdEdgeDef, "CflCreatedEdgeAttrib");
}
MOD_ATTRIB_DEF* GetChainAttribDef(const MILEntity&) {
    return FaDefine(g_chainDef, "CflChainAttrib");
}
void ReleaseFeatureFaceAttribDef() {
    FaRelease(g_featureFaceDef);
}
void ReleaseCreatedEdgeAttribDef() {
    FaRelease(g_createdEdgeDef);
}
void ReleaseChainAttribDef() {
    FaRelease(g_chainDef);
}

AQVList<CflFeatureFaceAttrib*>& GetFeatureFaceAttribRegistry() {
    static AQVList<CflFeatureFaceAttrib*> registry;
    return registry;
}

// ---- Feature-face attribute on faces ------------------------------------------------------------

CflFeatureFaceAttrib* FindFeatureFaceAttrib(const QVFace& face) {
    return FaFind<CflFeatureFaceAttrib>(face.GetEntity(), g_featureFaceDef);
}

// Null stands for two cases that a caller cannot tell apart here: a face without the attribute and
// a face with a bare mark.
CflFeature* GetEntryCflFeature(int face) {
    const CflFeatureFaceAttrib* attrib = FindFeatureFaceAttrib(QVFace(face));
    return attrib ? attrib->GetFeature() : nullptr;
}

namespace {

// Recognition faces find the blend recorded on a face through this lookup.
struct BlendLookupRegistration {
    // Runs at static initialisation, when no definition exists yet. Only the function's address is
    // handed over, and the look-up gives null until the first attribute is attached.
    BlendLookupRegistration() { SetAqvBlendFeatureLookup(&GetEntryCflFeature); }
};
BlendLookupRegistration g_blendLookupRegistration;

}  // namespace

CflFeatureFaceAttrib* GetFeatureFaceAttrib(CflFeature* feature) {
    if (!feature)
        return nullptr;
    if (CflFeatureFaceAttrib* found = FindFeatureFaceAttrib(QVFace(FaBlendFaceOf(feature))))
        return found;
    return AttachFeatureFaceAttrib(feature);
}

// Does not check whether the face already carries an attribute; GetFeatureFaceAttrib makes that
// check first and is the entry for callers that cannot be sure.
CflFeatureFaceAttrib* AttachFeatureFaceAttrib(CflFeature* feature) {
    if (!feature)
        return nullptr;
    const QVFace face(FaBlendFaceOf(feature));
    if (!FaIsEntity(face.GetTag()))
        return nullptr;
    auto* attrib =
        new CflFeatureFaceAttrib(face.GetEntity(), GetFeatureFaceAttribDef(face.GetEntity()), feature);
    // Registration decides ownership later: RemoveFeatureFaceAttrib deletes only objects that it
    // finds in this list.
    GetFeatureFaceAttribRegistry().Append(attrib);
    return attrib;
}

CflFeatureFaceAttrib* AttachBareFeatureFaceAttrib(const QVFace& face) {
    if (!FaIsEntity(face.GetTag()))
        return nullptr;
    // Left out of the registry, so RemoveFeatureFaceAttrib takes the mark off without deleting it,
    // and the object waits in the live set for the library's stop.
    return new CflFeatureFaceAttrib(face.GetEntity(), GetFeatureFaceAttribDef(face.GetEntity()), nullptr);
}

void RemoveFeatureFaceAttrib(const QVFace& face) {
    CflFeatureFaceAttrib* found = FindFeatureFaceAttrib(face);
    if (!found)
        return;
    RemoveAttrib(face.GetEntity(), g_featureFaceDef);
    if (GetFeatureFaceAttribRegistry().Find(found))
        delete found;
}

void DetachFeatureFaceAttrib(const QVFace& face) {
    FaTake<CflFeatureFaceAttrib>(face.GetEntity(), g_featureFaceDef, false);
}

int AttachFeatureFaceAttribs(const AQVList<CflFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i)
        GetFeatureFaceAttrib(features[i]);
    // The length of the list, null features included, not the number of attributes made.
    return features.GetCount();
}

int RemoveFeatureFaceAttribs(const AQVList<CflFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeatureData* data = features[i] ? features[i]->GetData() : nullptr;
        if (!data)
            continue;
        // Goes over all blend faces of the feature, although attaching marks just the first; a
        // face without the attribute is passed over.
        const AQVList<int> faces = data->GetBlendFaces();
        for (int k = 0; k < faces.GetCount(); ++k)
            RemoveFeatureFaceAttrib(QVFace(faces[k]));
    }
    return features.GetCount();
}

// The face list is a copy because the blend faces are struck off it. With faces 5, 6, 7 and one
// feature whose blend face is 6, face 6 leads to the feature while 5 and 7 get bare marks.
void MarkFeatureFaces(AQVList<int> faces, const AQVList<CflFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        if (!features[i])
            continue;
        GetFeatureFaceAttrib(features[i]);
        faces.Remove(FaBlendFaceOf(features[i]));
    }
    for (int i = 0; i < faces.GetCount(); ++i)
        AttachBareFeatureFaceAttrib(QVFace(faces[i]));
}

int RemoveAttribsOfFeatureFaces(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const CflFeatureFaceAttrib* found = FindFeatureFaceAttrib(QVFace(faces[i]));
        // Bare marks hold no feature and stay on their faces.
        if (found && found->GetFeature())
            RemoveFeatureFaceAttrib(QVFace(faces[i]));
    }
    return faces.GetCount();
}

// ---- Feature-face attribute on created edges ----------------------------------------------------

CflFeatureFaceAttrib* FindFeatureEdgeAttrib(const QVEdge& edge) {
    return FaFind<CflFeatureFaceAttrib>(edge.GetEntity(), g_featureFaceDef);
}

void AttachFeatureEdgeAttribs(CflFeature* feature) {
    AQVList<CflEdgeFeature*>* records = feature ? feature->GetEdgeFeatures() : nullptr;
    if (!records)
        return;
    for (int i = 0; i < records->GetCount(); ++i) {
        const CflEdgeFeature* record = (*records)[i];
        if (!record)
            continue;
        const QVEdge edge(record->m_edge);
        // A blanked record ends the walk: the records after it belong to edges of an older body.
        if (!FaIsEntity(edge.GetTag()))
            return;
        // An edge that is already marked keeps its attribute, so calling this twice for a feature
        // adds nothing.
        if (FindFeatureEdgeAttrib(edge))
            continue;
        new CflFeatureFaceAttrib(edge.GetEntity(), GetFeatureFaceAttribDef(edge.GetEntity()), feature);
    }
}

int AttachFeatureEdgeAttribsOfList(const AQVList<CflFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i)
        AttachFeatureEdgeAttribs(features[i]);
    return features.GetCount();
}

void RemoveFeatureEdgeAttrib(const QVEdge& edge) {
    if (edge.GetTag() == 0 || !FaIsEntity(edge.GetTag()) || !g_featureFaceDef)
        return;
    // Deletes without asking the registry, because edge marks are never entered there.
    FaTake<CflFeatureFaceAttrib>(edge.GetEntity(), g_featureFaceDef, true);
}

int RemoveFeatureEdgeAttribsOfList(const AQVList<CflFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        const CflEdgeFeatureList* records = features[i] ? features[i]->GetEdgeFeatures() : nullptr;
        if (!records)
            continue;
        // A tag that is no entity is skipped here, whereas in AttachFeatureEdgeAttribs it ends the
        // walk.
        const AQVList<int> edges = records->GetEdgeTags();
        for (int k = 0; k < edges.GetCount(); ++k)
            RemoveFeatureEdgeAttrib(QVEdge(edges[k]));
    }
    return features.GetCount();
}

void DetachFeatureEdgeAttrib(const QVEdge& edge) {
    FaTake<CflFeatureFaceAttrib>(edge.GetEntity(), g_featureFaceDef, false);
}

// ---- Created-edge attribute ---------------------------------------------------------------------

CflCreatedEdgeAttrib* FindCreatedEdgeAttrib(const QVEdge& edge) {
    return FaFind<CflCreatedEdgeAttrib>(edge.GetEntity(), g_createdEdgeDef);
}

CflCreatedEdgeAttrib* AttachCreatedEdgeAttrib(const QVEdge& edge) {
    if (!FaIsEntity(edge.GetTag()))
        return nullptr;
    return new CflCreatedEdgeAttrib(edge.GetEntity(), GetCreatedEdgeAttribDef(edge.GetEntity()));
}

CflCreatedEdgeAttrib* GetCreatedEdgeAttrib(const QVEdge& edge) {
    // Reusing the attribute keeps the side and flag recorded on it earlier.
    if (CflCreatedEdgeAttrib* found = FindCreatedEdgeAttrib(edge))
        return found;
    return AttachCreatedEdgeAttrib(edge);
}

void RemoveCreatedEdgeAttrib(const QVEdge& edge) {
    FaTake<CflCreatedEdgeAttrib>(edge.GetEntity(), g_createdEdgeDef, true);
}

void DetachCreatedEdgeAttrib(const QVEdge& edge) {
    FaTake<CflCreatedEdgeAttrib>(edge.GetEntity(), g_createdEdgeDef, false);
}

void DetachCreatedEdgeAttribsOfFace(const QVFace& face) {
    if (!FaIsEntity(face.GetTag()))
        return;
    AqvLinkList<int> edges;
    face.GetEdges(edges);
    // Only detached: the objects remain valid for a holder until it deletes them or the library
    // stops.
    for (int i = 0; i < edges.GetCount(); ++i)
        DetachCreatedEdgeAttrib(QVEdge(edges[i]));
}

// ---- Chain attribute ----------------------------------------------------------------------------

CflChainAttrib* FindChainAttrib(const QVFace& face) {
    return FaFind<CflChainAttrib>(face.GetEntity(), g_chainDef);
}

CflChainAttrib* AttachChainAttrib(const QVFace& face, CflChain* chain) {
    if (!FaIsEntity(face.GetTag()))
        return nullptr;
    return new CflChainAttrib(face.GetEntity(), GetChainAttribDef(face.GetEntity()), chain);
}

void RemoveChainAttrib(const QVFace& face) {
    FaTake<CflChainAttrib>(face.GetEntity(), g_chainDef, true);
}

void DetachChainAttrib(const QVFace& face) {
    FaTake<CflChainAttrib>(face.GetEntity(), g_chainDef, false);
}

void AttachChainAttribs(CflChain* chain) {
    if (!chain)
        return;
    const AQVList<CflFeature*> features = chain->GetFeatures();
    for (int i = 0; i < features.GetCount(); ++i)
        if (features[i])
            AttachChainAttrib(QVFace(FaBlendFaceOf(features[i])), chain);
}

// Works by face: whatever chain attribute sits on a feature's first blend face is deleted, without
// comparing its chain with the one given.
void RemoveChainAttribs(CflChain* chain) {
    if (!chain)
        return;
    const AQVList<CflFeature*> features = chain->GetFeatures();
    for (int i = 0; i < features.GetCount(); ++i)
        if (features[i])
            RemoveChainAttrib(QVFace(FaBlendFaceOf(features[i])));
}

int ReplaceChainAttrib(const QVFace& face, CflChain* chain) {
    const int had = FindChainAttrib(face) ? 1 : 0;
    if (had)
        RemoveChainAttrib(face);
    AttachChainAttrib(face, chain);
    return had;
}

// ---- Library stop and the definitions -----------------------------------------------------------

void CflReleaseFeatureAttribs() {
    // Works on a copy, because each delete erases its object from the live set and would
    // invalidate an iterator over it.
    const std::vector<CflTrackedAttrib*> live(FaLiveAttribs().begin(), FaLiveAttribs().end());
    for (CflTrackedAttrib* attrib : live) {
        const MILEntity owner(attrib->GetOwnerTag());
        // The owner may have gone since the attribute was made; then there is nothing to detach
        // and the object is just freed.
        if (FaIsEntity(owner.GetTag())) {
            // Only the owner's attribute that still leads to this object is taken off.
            for (const MOD_ATTRIB_DEF* def : {g_featureFaceDef, g_createdEdgeDef, g_chainDef})
                if (def && FindAttrib(owner, def) == attrib)
                    RemoveAttrib(owner, def);
        }
        delete attrib;
    }
    FaLiveAttribs().clear();
    GetFeatureFaceAttribRegistry().RemoveAll();
}

void CflCreateAttributeDefinitions() {
    // The definitions are made by name alone: no entity of the model is needed to make them, so
    // none is built (building and deleting a sample body cost a kernel operation on every start).
    const MILEntity none;
    InitCflEdgeAttribDef();
    GetCflFaceAttribDef();
    CreateCflAttributeDefinition(none);
    GetFeatureFaceAttribDef(none);
    GetCreatedEdgeAttribDef(none);
    GetChainAttribDef(none);
    CreateSmartEdgeAttribDefinition(none);
}

void CflDeleteAttributeDefinitions() {
    FreeCflEdgeAttribDef();
    // The working face attribute keeps its definition for the kernel session: its objects hold the
    // definition and may outlive the library's stop.
    DeleteCflAttributeDefinition();
    ReleaseFeatureFaceAttribDef();
    ReleaseCreatedEdgeAttribDef();
    ReleaseChainAttribDef();
    for (MOD_ATTRIB_DEF*& retired : FaRetiredDefs())
        DeleteModAttribDef(retired);
    // Emptied so that a second call does not delete the same definitions again.
    FaRetiredDefs().clear();
    DeleteSmartEdgeAttribDefinition();
}
