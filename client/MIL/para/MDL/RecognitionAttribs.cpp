/*
 * Keeps each attribute definition in a file-static slot and attaches, finds and removes attribute
 * objects on faces and edges through those slots. A definition has to be made before objects of
 * its kind are constructed, because the constructors and lookups take it from the slot. Part links
 * follow a longer path: source faces are linked, the body is copied, the source is unlinked, and a
 * copied face is then traced back by its recorded tag. Link objects also sit on one global chain,
 * which outlives both unlinking and the release of the definition. The slots and the chain are
 * plain globals without locking.
 */
#include "MIL/para/MDL/RecognitionAttribs.h"

#include "MIL/para/MDL/SharedAttribDefs.h"
#include "containers/AQVLinList.h"

namespace {

MDLAttribDef* g_deleteMarkDef = nullptr;
MOD_ATTRIB_DEF* g_partLinkDef = nullptr;
MOD_ATTRIB_DEF* g_informDef = nullptr;
MOD_ATTRIB_DEF* g_imprintDef = nullptr;
MOD_ATTRIB_DEF* g_redundantDef = nullptr;
MOD_ATTRIB_DEF* g_scrapDef = nullptr;
MOD_ATTRIB_DEF* g_faceFeatureDef = nullptr;
MOD_ATTRIB_DEF* g_interactionDef = nullptr;

// The newest part-link object; older ones follow through their link.
MOD_ATTRIB* g_partLinkChain = nullptr;

const char* const kDeleteMarkText = "TRX_AQV_DELFAS_ATTRIB";

void Define(MOD_ATTRIB_DEF*& slot, const char* name) {
    // A filled slot is kept, so attributes attached under the first definition can still be found
    // after a repeated define call.
    if (!slot) slot = CreateModAttribDef(name);
}

MILEntity FaceEntity(const QVFace& face) { return face.MILFace::GetEntity(); }

MILEntity EdgeEntity(const QVEdge& edge) { return edge.MILEdge::GetEntity(); }

// The faces of a body in the body's face order.
QVTagList BodyFaces(const QVBody& body) {
    QVTagList faces;
    body.MDLBody::GetAllFaces(faces);
    return faces;
}

LNK_PARTLINK_ATTRIB* FindPartLink(const MILEntity& owner) {
    if (!g_partLinkDef) return nullptr;
    // The cast gives null both when the owner has no attribute and when the object found is of
    // another class.
    return dynamic_cast<LNK_PARTLINK_ATTRIB*>(FindAttrib(owner, g_partLinkDef));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Delete-faces mark.
// ---------------------------------------------------------------------------------------------

void DefineDeleteFaceMark(const MILEntity&) {
    // This slot holds an MDLAttribDef pointer, which cannot bind to the MOD_ATTRIB_DEF reference
    // that Define takes, hence the separate null test.
    if (!g_deleteMarkDef) g_deleteMarkDef = CreateAttribDef("TRX_AQV_DELFAS_ATTRIB_DEF");
}

void ReleaseDeleteFaceMark() {
    delete g_deleteMarkDef;
    // Emptying the slot makes the mark operations do nothing and lets a later define call make a
    // new definition.
    g_deleteMarkDef = nullptr;
}

MDLAttribDef* GetDeleteFaceMarkDef() { return g_deleteMarkDef; }

void MarkFaceForDeletion(const QVFace& face) {
    if (!g_deleteMarkDef) return;
    AttachStringAttrib(kDeleteMarkText, FaceEntity(face), g_deleteMarkDef);
}

int IsFaceMarkedForDeletion(const QVFace& face) {
    if (!g_deleteMarkDef) return 0;
    char* text = GetStringAttrib(FaceEntity(face), g_deleteMarkDef);
    if (!text) return 0;
    // Only the presence of a text counts, not its content; the array belongs to this function and
    // has to be freed here.
    delete[] text;
    return 1;
}

void ClearFaceDeletionMark(const QVFace& face) {
    if (!g_deleteMarkDef) return;
    RemoveStringAttribs(FaceEntity(face), g_deleteMarkDef);
}

void ClearBodyDeletionMarks(const QVBody& body) {
    const QVTagList faces = BodyFaces(body);
    for (int i = 0; i < faces.num_entry(); ++i) ClearFaceDeletionMark(QVFace(faces[i]));
}

// ---------------------------------------------------------------------------------------------
// Part link.
// ---------------------------------------------------------------------------------------------

LNK_PARTLINK_ATTRIB::LNK_PARTLINK_ATTRIB(const MILEntity& owner, const QVFace& face)
    : MOD_ATTRIB(owner, g_partLinkDef), m_face(face.GetTag()) {
    Chain();
}

LNK_PARTLINK_ATTRIB::LNK_PARTLINK_ATTRIB(const MILEntity& owner, const QVEdge& edge)
    : MOD_ATTRIB(owner, g_partLinkDef), m_edge(edge.GetTag()) {
    Chain();
}

void LNK_PARTLINK_ATTRIB::Chain() {
    // The chain grows at its head: after creating A, B and C it reads C, B, A, which is also the
    // order in which DeleteAllPartLinks deletes them.
    m_next = g_partLinkChain;
    g_partLinkChain = this;
}

void DefinePartLink(const MILEntity&) { Define(g_partLinkDef, "LNK_PARTLINK_ATTRIB"); }

// Only the definition goes here. The link objects stay on the chain until DeleteAllPartLinks,
// while lookups already answer null because the slot is empty.
void ReleasePartLink() { DeleteModAttribDef(g_partLinkDef); }

MOD_ATTRIB_DEF* GetPartLinkAttribDef() { return g_partLinkDef; }

QVBody& CopyBodyWithFaceLinks(QVBody& out, const QVBody& source) {
    const QVTagList faces = BodyFaces(source);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        // The chain is what keeps hold of the new object, so the pointer is not stored here.
        new LNK_PARTLINK_ATTRIB(FaceEntity(face), face);
    }
    // The copy has to come after linking and before unlinking. A source face with tag 57 then
    // carries the link 57, and its counterpart in the copy, whatever its own tag, also answers 57.
    out = source.Copy();
    if (g_partLinkDef)
        for (int i = 0; i < faces.num_entry(); ++i) RemoveAttrib(FaceEntity(QVFace(faces[i])), g_partLinkDef);
    return out;
}

QVFace GetPartLinkOfFace(const QVFace& face) {
    const LNK_PARTLINK_ATTRIB* link = FindPartLink(FaceEntity(face));
    // A link made for an edge has a face tag of 0, so it gives the null face just as a missing
    // link does.
    return QVFace(link ? link->GetLinkedFace() : 0);
}

QVEdge GetLinkedEdge(const QVEdge& edge) {
    const LNK_PARTLINK_ATTRIB* link = FindPartLink(EdgeEntity(edge));
    return QVEdge(link ? link->GetLinkedEdge() : 0);
}

QVFace FindFaceByLink(const QVBody& body, const QVFace& face) {
    // Without this test a null face would match the first face that has no link, since
    // GetPartLinkOfFace answers the null face for that one too.
    if (face.IsNull()) return QVFace();
    const QVTagList faces = BodyFaces(body);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace candidate(faces[i]);
        // Each candidate costs an attribute lookup, so the search time grows with the number of
        // faces in the body.
        if (GetPartLinkOfFace(candidate).GetTag() == face.GetTag()) return candidate;
    }
    return QVFace();
}

void LinkFace(const QVFace& face, const QVFace& recorded) { new LNK_PARTLINK_ATTRIB(FaceEntity(face), recorded); }

void LinkEdge(const QVEdge& edge, const QVEdge& recorded) { new LNK_PARTLINK_ATTRIB(EdgeEntity(edge), recorded); }

void UnlinkFace(const QVFace& face) {
    if (g_partLinkDef) RemoveAttrib(FaceEntity(face), g_partLinkDef);
}

void UnlinkBodyFaces(const QVBody& body) {
    const QVTagList faces = BodyFaces(body);
    for (int i = 0; i < faces.num_entry(); ++i) UnlinkFace(QVFace(faces[i]));
}

int DeleteAllPartLinks() {
    int deleted = 0;
    while (g_partLinkChain) {
        MOD_ATTRIB* object = g_partLinkChain;
        // The head moves on before the delete, because the link to the next object is stored
        // inside the object being deleted. Pointers to part links obtained earlier are invalid
        // after this loop.
        g_partLinkChain = object->m_next;
        delete object;
        ++deleted;
    }
    return deleted;
}

// ---------------------------------------------------------------------------------------------
// Face features.
// ---------------------------------------------------------------------------------------------

void CMfgFaceAttribute::AddFeature(CMfgFeature* feature) {
    if (!m_features.Find(feature)) m_features.AddTail(feature);
}

void CMfgFaceAttribute::RemoveFeature(CMfgFeature* feature) {
    CMfgPtrList::POSITION position = m_features.Find(feature);
    if (position) m_features.RemoveAt(position);
}

// The entries are added behind whatever the caller's list already holds; it is not emptied first.
void CMfgFaceAttribute::GetFeatures(CMfgPtrList& features) const { features.AddTailList(&m_features); }

void DefineFaceFeatureAttrib(const MILEntity&) { Define(g_faceFeatureDef, "CORVANE_ATTRIBUTE"); }

void ReleaseFaceFeatureAttrib() { DeleteModAttribDef(g_faceFeatureDef); }

MOD_ATTRIB_DEF* GetFaceFeatureAttribDef() { return g_faceFeatureDef; }

CMfgFaceAttribute* FindFaceFeatureAttrib(const QVFace& face) {
    if (!g_faceFeatureDef) return nullptr;
    return dynamic_cast<CMfgFaceAttribute*>(FindAttrib(FaceEntity(face), g_faceFeatureDef));
}

CMfgFaceAttribute* GetOrCreateFaceFeatureAttrib(const QVFace& face) {
    if (CMfgFaceAttribute* found = FindFaceFeatureAttrib(face)) return found;
    auto* created = new CMfgFaceAttribute(FaceEntity(face), g_faceFeatureDef);
    // The second lookup proves that the face really carries the new object. With an empty slot it
    // finds null, so the object is deleted and the caller gets null.
    if (FindFaceFeatureAttrib(face) == created) return created;
    delete created;
    return nullptr;
}

void RemoveFaceFeatureAttrib(const QVFace& face) {
    CMfgFaceAttribute* found = FindFaceFeatureAttrib(face);
    if (!found) return;
    // The attribute leaves the kernel before its object is deleted, so the face is not left with a
    // pointer to freed memory. The pointer must be fetched first, as the lookup depends on the
    // attribute still being attached.
    RemoveAttrib(FaceEntity(face), g_faceFeatureDef);
    delete found;
}

// ---------------------------------------------------------------------------------------------
// Face interactions.
// ---------------------------------------------------------------------------------------------

void CMfgInteractionAttribute::AddInteraction(CMfgFeature* feature, int code) {
    // The feature list and the code vector run in parallel, so both grow or neither does. Adding
    // (A, 2), (B, 5) and (A, 7) leaves two pairs, with A still at 2 and B with 5 at position 1.
    if (m_features.Find(feature)) return;
    m_features.AddTail(feature);
    m_codes.push_back(code);
}

void CMfgInteractionAttribute::GetInteraction(int position, CMfgFeature*& feature, int& code) const {
    feature = nullptr;
    code = 0;
    CMfgPtrList::POSITION node = m_features.FindIndex(position);
    // With two pairs, position 2 has no node, and the caller keeps the null and 0 set above. The
    // size test guards the vector index separately.
    if (!node || position >= static_cast<int>(m_codes.size())) return;
    feature = static_cast<CMfgFeature*>(m_features.GetAt(node));
    code = m_codes[static_cast<std::size_t>(position)];
}

void DefineInteractionAttrib(const MILEntity&) { Define(g_interactionDef, "TRX_AQV_YMINTERACTION_ATTRIBUTE"); }

void ReleaseInteractionAttrib() { DeleteModAttribDef(g_interactionDef); }

MOD_ATTRIB_DEF* GetInteractionAttribDef() { return g_interactionDef; }

CMfgInteractionAttribute* FindInteractionAttrib(const QVFace& face) {
    if (!g_interactionDef) return nullptr;
    return dynamic_cast<CMfgInteractionAttribute*>(FindAttrib(FaceEntity(face), g_interactionDef));
}

void AddFaceInteraction(const QVFace& face, CMfgFeature* feature, int code) {
    CMfgInteractionAttribute* object = FindInteractionAttrib(face);
    if (!object) object = new CMfgInteractionAttribute(FaceEntity(face), g_interactionDef);
    object->AddInteraction(feature, code);
}

void RemoveInteractionAttrib(const QVFace& face) {
    CMfgInteractionAttribute* found = FindInteractionAttrib(face);
    if (!found) return;
    RemoveAttrib(FaceEntity(face), g_interactionDef);
    delete found;
}

// ---------------------------------------------------------------------------------------------
// Registration.
// ---------------------------------------------------------------------------------------------

void RegisterRecognitionAttribDefs(const MILEntity& owner) {
    // The face-feature and interaction definitions are not part of this set; they need their own
    // define and release calls. The owner is handed on, but the define operations ignore it.
    DefinePartLink(owner);
    Define(g_informDef, "AQV_INFORM_ATTRIB");
    DefineFscEndFaceAttrib(owner);
    Define(g_imprintDef, "ATTRIB_TRXL_IMPRINT");
    DefineDeleteFaceMark(owner);
    DefineGraphEdgeAttrib(owner);
    DefineMarkerAttrib(owner);
    Define(g_redundantDef, "ATTRIB_TRXL_REDUNDANT");
    Define(g_scrapDef, "ATTRIB_TRXL_SCRAP");
}

void ReleaseRecognitionAttribDefs() {
    // Part-link objects are not deleted by this release; DeleteAllPartLinks does that separately.
    ReleasePartLink();
    DeleteModAttribDef(g_informDef);
    ReleaseFscEndFaceAttrib();
    DeleteModAttribDef(g_imprintDef);
    ReleaseDeleteFaceMark();
    ReleaseGraphEdgeAttrib();
    ReleaseMarkerAttrib();
    DeleteModAttribDef(g_redundantDef);
    DeleteModAttribDef(g_scrapDef);
}

// These getters return the slot as it is now: null before registration and after release, so a
// pointer kept across a release is stale.
MOD_ATTRIB_DEF* GetInformAttribDef() { return g_informDef; }
MOD_ATTRIB_DEF* GetImprintAttribDef() { return g_imprintDef; }
MOD_ATTRIB_DEF* GetRedundantAttribDef() { return g_redundantDef; }
MOD_ATTRIB_DEF* GetScrapAttribDef() { return g_scrapDef; }
