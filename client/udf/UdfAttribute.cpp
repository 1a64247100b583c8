/*
 * Puts the feature attribute on faces and edges, finds it again, and saves, restores or removes
 * it. Tags are first turned into entities, and lookups, creation and removal go through one shared
 * definition, so DefineUdfAttribute has to run before anything can be attached or found.
 * SaveUdfFaceAttributes fills a map that RestoreUdfFaceAttributes later reads to build new
 * attributes with the old values. The saved objects themselves are deleted only on request,
 * through DeleteSavedUdfAttributes.
 */
#include "udf/UdfAttribute.h"

#include <vector>

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"

namespace {

// Null until DefineUdfAttribute has run. The find, create and remove functions test it first and
// do nothing without it.
MOD_ATTRIB_DEF* g_udfAttributeDef = nullptr;

int g_liveAttributes = 0;

// The value of the selection mark: an address no template name can have.
const char kSelectionMark = 0;

// Tag 0 stands for no face and gives a null entity, which the callers test with IsNull.
MILEntity MarkFaceEntity(int face) { return face ? QVFace(face).MILFace::GetEntity() : MILEntity(); }
MILEntity MarkEdgeEntity(int edge) { return edge ? QVEdge(edge).MILEdge::GetEntity() : MILEntity(); }

// Returns a copy of the tags, so callers can take attributes off while they loop without touching
// the list they walk. Body 0 gives an empty list.
std::vector<int> MarkBodyFaces(int body) {
    std::vector<int> out;
    QVTagList tags;
    if (body != 0) QVBody(body).MDLBody::GetAllFaces(tags);
    for (int i = 0; i < tags.GetCount(); ++i) out.push_back(tags[i]);
    return out;
}

std::vector<int> MarkBodyEdges(int body) {
    std::vector<int> out;
    QVTagList tags;
    if (body != 0) QVBody(body).MDLBody::GetAllEdges(tags);
    for (int i = 0; i < tags.GetCount(); ++i) out.push_back(tags[i]);
    return out;
}

// Hands every saved record, in insertion order and at most as many as the map holds, to visit.
template <class Visit>
void VisitSaved(const UdfSavedAttributes& map, Visit visit) {
    UdfSavedAttributes::POSITION pos = map.GetStartPosition();
    for (int guard = map.GetCount(); pos && guard > 0; --guard) {
        int face = 0;
        UdfAttribute* attribute = nullptr;
        map.GetNextAssoc(pos, face, attribute);
        visit(face, attribute);
    }
}

}  // namespace

// The base class receives the definition as it is at this moment, so it must exist before an
// object is made; both create functions check that.
UdfAttribute::UdfAttribute(const MILEntity& owner, int kind) : MOD_ATTRIB(owner, g_udfAttributeDef), m_kind(kind) {
    ++g_liveAttributes;
}

UdfAttribute::~UdfAttribute() { --g_liveAttributes; }

int UdfAttribute::GetLiveCount() { return g_liveAttributes; }

void UdfAttribute::CopyFrom(const UdfAttribute* other) {
    if (!other || other == this) return;
    m_ownerMark = other->m_ownerMark;
    m_ordinal = other->m_ordinal;
}

// An attribute of another kind is ignored without notice and this one keeps its mark and ordinal.
// A caller that wants the values regardless of kind has to name the base version, as
// RestoreUdfFaceAttributes does.
void UdfEdgeAttribute::CopyFrom(const UdfAttribute* other) {
    if (other && other->GetKind() == GetKind()) UdfAttribute::CopyFrom(other);
}

void UdfFaceAttribute::CopyFrom(const UdfAttribute* other) {
    if (other && other->GetKind() == GetKind()) UdfAttribute::CopyFrom(other);
}

const void* UdfSelectionMark() { return &kSelectionMark; }

void DefineUdfAttribute(const MILEntity&) {
    if (!g_udfAttributeDef) g_udfAttributeDef = CreateModAttribDef("TRX_UDFFEATURE_ATTRIBUTE");
}

void DeleteUdfAttributeDefinition() { DeleteModAttribDef(g_udfAttributeDef); }

int HasUdfAttributeDefinition() { return g_udfAttributeDef ? 1 : 0; }

UdfAttribute* FindUdfAttribute(const MILEntity& entity) {
    if (!g_udfAttributeDef || entity.IsNull()) return nullptr;
    // The cast turns an attribute of a foreign class into null, so callers need just one null
    // test.
    return dynamic_cast<UdfAttribute*>(FindAttrib(entity, g_udfAttributeDef));
}

UdfAttribute* FindUdfFaceAttribute(int face) { return FindUdfAttribute(MarkFaceEntity(face)); }

UdfFaceAttribute* CreateUdfFaceAttribute(int face) {
    const MILEntity entity = MarkFaceEntity(face);
    if (!g_udfAttributeDef || entity.IsNull()) return nullptr;
    return new UdfFaceAttribute(entity);
}

UdfEdgeAttribute* CreateUdfEdgeAttribute(int edge) {
    const MILEntity entity = MarkEdgeEntity(edge);
    if (!g_udfAttributeDef || entity.IsNull()) return nullptr;
    return new UdfEdgeAttribute(entity);
}

void RemoveUdfAttribute(const MILEntity& entity, int deleteObject) {
    if (!g_udfAttributeDef || entity.IsNull()) return;
    // The object must be looked up before the removal, because afterwards the entity no longer
    // leads to it. Any flag other than 1 leaves the object alive, and somebody else must then hold
    // its pointer.
    UdfAttribute* attribute = FindUdfAttribute(entity);
    RemoveAttrib(entity, g_udfAttributeDef);
    if (deleteObject == 1) delete attribute;
}

void RemoveUdfFaceAttributes(const AQVList<int>& faces, int deleteObject) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i] != 0) RemoveUdfAttribute(MarkFaceEntity(faces[i]), deleteObject);
}

int AttachUdfFaceAttributes(const AQVList<int>& faces, UdfSavedAttributes& map) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (UdfFaceAttribute* attribute = CreateUdfFaceAttribute(faces[i])) map.SetAt(faces[i], attribute);
    // Counts the list entries, including faces for which no attribute could be made, so the result
    // can be larger than the number of map records.
    return faces.GetCount();
}

void RemoveBodyUdfAttributes(int body, int deleteObject) {
    for (int face : MarkBodyFaces(body)) RemoveUdfAttribute(MarkFaceEntity(face), deleteObject);
    for (int edge : MarkBodyEdges(body)) RemoveUdfAttribute(MarkEdgeEntity(edge), deleteObject);
}

void PurgeBodyUdfAttributes(int body) {
    for (int face : MarkBodyFaces(body))
        if (FindUdfAttribute(MarkFaceEntity(face))) RemoveUdfAttribute(MarkFaceEntity(face), 1);
    for (int edge : MarkBodyEdges(body))
        if (FindUdfAttribute(MarkEdgeEntity(edge))) RemoveUdfAttribute(MarkEdgeEntity(edge), 1);
}

void SaveUdfFaceAttributes(int body, UdfSavedAttributes& map, int detach) {
    for (int face : MarkBodyFaces(body)) {
        if (face == 0) continue;
        UdfAttribute* attribute = FindUdfFaceAttribute(face);
        if (!attribute) continue;
        map.SetAt(face, attribute);
        // The map record is made first: once the attribute is off the face with flag 0, the map is
        // what still leads to the object.
        if (detach == 1) RemoveUdfAttribute(MarkFaceEntity(face), 0);
    }
}

void RestoreUdfFaceAttributes(UdfSavedAttributes& map, int deleteSaved) {
    if (map.GetCount() == 0) return;
    VisitSaved(map, [](int face, UdfAttribute* saved) {
        if (face == 0 || !saved) return;
        // Creation fails for a tag that no longer names a face, and that record is then skipped.
        // The saved object is only read here and stays in the map.
        if (UdfFaceAttribute* attribute = CreateUdfFaceAttribute(face)) {
            // The saved object may be of another kind; its values come along all the same.
            attribute->UdfAttribute::CopyFrom(saved);
        }
    });
    if (deleteSaved == 1) DeleteSavedUdfAttributes(map);
}

void DeleteSavedUdfAttributes(UdfSavedAttributes& map) {
    if (map.GetCount() == 0) return;
    // The pointers are gathered first and the map emptied before the first delete, so the map
    // never holds a pointer to a deleted object.
    std::vector<UdfAttribute*> saved;
    VisitSaved(map, [&](int, UdfAttribute* attribute) { saved.push_back(attribute); });
    map.RemoveAll();
    for (UdfAttribute* attribute : saved) delete attribute;
}
