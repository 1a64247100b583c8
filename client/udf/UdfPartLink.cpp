/*
 * Ties the faces and edges of a copied body to those they came from, by attributes that store the
 * source's tag. The attribute definition must exist before links can be made or found. Each link
 * is an object that enters a registry when constructed and leaves it when destroyed, while the
 * kernel attribute on a face or edge merely refers to it. Detaching drops the attribute and keeps
 * the object; removing does both, and the final cleanup deletes whatever objects the registry
 * still holds.
 */
#include "udf/UdfPartLink.h"

#include <iterator>
#include <map>
#include <vector>

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/QVCoEdge.h"

namespace {

// Null until DefineUdfPartLinkAttribute has run; the lookup, detach and creation functions test it
// and then do nothing or return an empty result.
MOD_ATTRIB_DEF* g_partLinkDef = nullptr;

// Live link objects by their construction sequence (newest last).
std::map<std::uint64_t, UDF_LNK_PARTLINK_ATTRIB*>& Registry() {
    static std::map<std::uint64_t, UDF_LNK_PARTLINK_ATTRIB*> registry;
    return registry;
}
// Numbers rise and are not reused within a run, so each object erases exactly its own entry.
std::uint64_t g_nextSequence = 1;

// A null face gives a null entity, which the lookup and detach functions turn away, so callers
// need no check of their own.
MILEntity LinkFaceEntity(const QVFace& face) { return face.IsNull() ? MILEntity() : face.MILFace::GetEntity(); }
MILEntity LinkEdgeEntity(const QVEdge& edge) { return edge.IsNull() ? MILEntity() : edge.MILEdge::GetEntity(); }

QVTagList LinkBodyFaces(const QVBody& body) {
    QVTagList faces;
    if (!body.IsNull()) body.MDLBody::GetAllFaces(faces);
    return faces;
}

QVTagList LinkBodyEdges(const QVBody& body) {
    QVTagList edges;
    if (!body.IsNull()) body.MDLBody::GetAllEdges(edges);
    return edges;
}

UDF_LNK_PARTLINK_ATTRIB* FindLink(const MILEntity& entity) {
    if (!g_partLinkDef || entity.IsNull()) return nullptr;
    return dynamic_cast<UDF_LNK_PARTLINK_ATTRIB*>(FindAttrib(entity, g_partLinkDef));
}

void DetachLink(const MILEntity& entity) {
    if (g_partLinkDef && !entity.IsNull()) RemoveAttrib(entity, g_partLinkDef);
}

void RemoveLink(const MILEntity& entity) {
    // The link must be looked up before detaching, because the attribute is the only way from the
    // entity to the object.
    UDF_LNK_PARTLINK_ATTRIB* link = FindLink(entity);
    DetachLink(entity);
    delete link;
}

}  // namespace

// The tag is stored when the link is made, so a link reached from a copied face still names the
// source face.
UDF_LNK_PARTLINK_ATTRIB::UDF_LNK_PARTLINK_ATTRIB(const MILEntity& entity, const QVFace& face)
    : MOD_ATTRIB(entity, g_partLinkDef), m_face(face.GetTag()) {
    Register();
}

UDF_LNK_PARTLINK_ATTRIB::UDF_LNK_PARTLINK_ATTRIB(const MILEntity& entity, const QVEdge& edge)
    : MOD_ATTRIB(entity, g_partLinkDef), m_edge(edge.GetTag()) {
    Register();
}

UDF_LNK_PARTLINK_ATTRIB::~UDF_LNK_PARTLINK_ATTRIB() { Registry().erase(m_sequence); }

void UDF_LNK_PARTLINK_ATTRIB::Register() {
    m_sequence = g_nextSequence++;
    Registry()[m_sequence] = this;
}

void DefineUdfPartLinkAttribute(const MILEntity&) {
    // Calling this again keeps the existing definition, to which earlier links belong.
    if (!g_partLinkDef) g_partLinkDef = CreateModAttribDef("UDF_LNK_PARTLINK_ATTRIB");
}

void DeleteUdfPartLinkDefinition() { DeleteModAttribDef(g_partLinkDef); }

int HasUdfPartLinkDefinition() { return g_partLinkDef ? 1 : 0; }

void LinkFaceToItself(const QVFace& face) {
    const MILEntity entity = LinkFaceEntity(face);
    // The pointer is not kept here; the constructor's registry entry is what lets the object be
    // counted and deleted later.
    if (g_partLinkDef && !entity.IsNull()) new UDF_LNK_PARTLINK_ATTRIB(entity, face);
}

void LinkEdgeToItself(const QVEdge& edge) {
    const MILEntity entity = LinkEdgeEntity(edge);
    if (g_partLinkDef && !entity.IsNull()) new UDF_LNK_PARTLINK_ATTRIB(entity, edge);
}

QVBody CopyBodyWithPartLinks(const QVBody& source) {
    if (!g_partLinkDef) return QVBody();
    const QVTagList faces = LinkBodyFaces(source);
    const QVTagList edges = LinkBodyEdges(source);
    std::vector<UDF_LNK_PARTLINK_ATTRIB*> made;
    made.reserve(static_cast<size_t>(faces.GetCount() + edges.GetCount()));
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        const MILEntity entity = LinkFaceEntity(face);
        if (!entity.IsNull()) made.push_back(new UDF_LNK_PARTLINK_ATTRIB(entity, face));
    }
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge edge(edges[i]);
        const MILEntity entity = LinkEdgeEntity(edge);
        if (!entity.IsNull()) made.push_back(new UDF_LNK_PARTLINK_ATTRIB(entity, edge));
    }
    // The copy has to be made while the attributes are still on the source, since it is through
    // them that the copy gets its links. Detaching afterwards leaves the copy as the only user of
    // the new objects, so removing its links later cannot leave the source with references to
    // deleted ones.
    const QVBody copy = source.IsNull() ? QVBody() : source.Copy();
    // The copy's links refer to the objects; the source only loses its kernel attributes.
    for (int i = 0; i < faces.GetCount(); ++i) DetachLink(LinkFaceEntity(QVFace(faces[i])));
    for (int i = 0; i < edges.GetCount(); ++i) DetachLink(LinkEdgeEntity(QVEdge(edges[i])));
    // Without a copy nothing refers to the new links any more.
    if (copy.IsNull())
        for (UDF_LNK_PARTLINK_ATTRIB* link : made) delete link;
    return copy;
}

QVFace LinkedFace(const QVFace& face) {
    const UDF_LNK_PARTLINK_ATTRIB* link = FindLink(LinkFaceEntity(face));
    return link ? link->GetLinkedFace() : QVFace();
}

QVEdge LinkedEdge(const QVEdge& edge) {
    const UDF_LNK_PARTLINK_ATTRIB* link = FindLink(LinkEdgeEntity(edge));
    return link ? link->GetLinkedEdge() : QVEdge();
}

QVFace FindFaceLinkedTo(const QVBody& body, const QVFace& face) {
    // A face without link yields a null face in the loop below, so a null argument is turned away
    // here rather than compared with those.
    if (face.IsNull()) return QVFace();
    const QVTagList faces = LinkBodyFaces(body);
    for (int i = 0; i < faces.GetCount(); ++i)
        if (LinkedFace(QVFace(faces[i])).GetTag() == face.GetTag()) return QVFace(faces[i]);
    return QVFace();
}

QVEdge FindEdgeLinkedTo(const QVBody& body, const QVEdge& edge) {
    if (edge.IsNull()) return QVEdge();
    const QVTagList edges = LinkBodyEdges(body);
    for (int i = 0; i < edges.GetCount(); ++i)
        if (LinkedEdge(QVEdge(edges[i])).GetTag() == edge.GetTag()) return QVEdge(edges[i]);
    return QVEdge();
}

// This deletes the object itself, so no other entity may still refer to it; DetachFacePartLink is
// the call that leaves the object alive.
void RemoveFacePartLink(const QVFace& face) { RemoveLink(LinkFaceEntity(face)); }
void RemoveEdgePartLink(const QVEdge& edge) { RemoveLink(LinkEdgeEntity(edge)); }

void RemoveBodyPartLinks(const QVBody& body) {
    const QVTagList faces = LinkBodyFaces(body);
    const QVTagList edges = LinkBodyEdges(body);
    for (int i = 0; i < faces.GetCount(); ++i) RemoveFacePartLink(QVFace(faces[i]));
    for (int i = 0; i < edges.GetCount(); ++i) RemoveEdgePartLink(QVEdge(edges[i]));
}

void DetachFacePartLink(const QVFace& face) { DetachLink(LinkFaceEntity(face)); }
void DetachEdgePartLink(const QVEdge& edge) { DetachLink(LinkEdgeEntity(edge)); }
void DetachCoEdgePartLink(int coedge) {
    if (coedge != 0) DetachEdgePartLink(QVCoEdge(coedge).GetEdge());
}

int DeleteAllUdfPartLinks() {
    int count = 0;
    auto& registry = Registry();
    // The end is taken anew on each pass because every deletion changes the map; sequences 1, 2
    // and 5 go in the order 5, 2, 1 and give 3. Attributes still on entities are not touched, so
    // their links must not be followed afterwards.
    while (!registry.empty()) {
        // Deleting takes the object out of the registry.
        delete std::prev(registry.end())->second;
        ++count;
    }
    return count;
}

// Counts live objects, not attributes: a box with 6 faces and 12 edges copied with links adds 18,
// and detaching them does not lower the number.
int CountPartLinks() { return static_cast<int>(Registry().size()); }
