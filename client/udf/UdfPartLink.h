// Part links between a body and its copy ("UDF_LNK_PARTLINK_ATTRIB"): before a copy every face and
// edge of the source is linked to itself; the kernel copies the links with the body, so each entity
// of the copy leads to the link object of its source entity; then the links leave the source. The
// caller reads LinkedFace and LinkedEdge on the copy and finally removes the copy's links, which
// deletes each link object once.
//
// Every link object is entered in a process-wide registry at construction and leaves it when it is
// deleted, so that DeleteAllUdfPartLinks deletes only live objects.
#pragma once

#include <cstdint>

#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"

class UDF_LNK_PARTLINK_ATTRIB : public MOD_ATTRIB {
public:
    // Attach to the entity and link the face (the linked edge stays null), or the edge.
    UDF_LNK_PARTLINK_ATTRIB(const MILEntity& entity, const QVFace& face);
    UDF_LNK_PARTLINK_ATTRIB(const MILEntity& entity, const QVEdge& edge);
    ~UDF_LNK_PARTLINK_ATTRIB() override;

    QVFace GetLinkedFace() const { return QVFace(m_face); }
    QVEdge GetLinkedEdge() const { return QVEdge(m_edge); }

private:
    void Register();
    int m_face = 0;
    int m_edge = 0;
    std::uint64_t m_sequence = 0;
};

void DefineUdfPartLinkAttribute(const MILEntity& entity);
void DeleteUdfPartLinkDefinition();
int HasUdfPartLinkDefinition();

void LinkFaceToItself(const QVFace& face);
void LinkEdgeToItself(const QVEdge& edge);
// Links the source's faces and edges to themselves, copies the body and takes the links off the
// source again; the copy, or the null body when the kernel copy fails.
QVBody CopyBodyWithPartLinks(const QVBody& source);
// The source entity of an entity of a copy; the null handle without a link.
QVFace LinkedFace(const QVFace& face);
QVEdge LinkedEdge(const QVEdge& edge);
// The first face (edge) of the body, in the body's order, linked to the given one; null when none.
QVFace FindFaceLinkedTo(const QVBody& body, const QVFace& face);
QVEdge FindEdgeLinkedTo(const QVBody& body, const QVEdge& edge);
// Take the link off the entity and delete its object.
void RemoveFacePartLink(const QVFace& face);
void RemoveEdgePartLink(const QVEdge& edge);
// RemoveFacePartLink on every face, then RemoveEdgePartLink on every edge.
void RemoveBodyPartLinks(const QVBody& body);
// Take the link off the entity and leave its object alone (the coedge form acts on its edge).
void DetachFacePartLink(const QVFace& face);
void DetachEdgePartLink(const QVEdge& edge);
void DetachCoEdgePartLink(int coedge);
// Deletes every live link object, newest first; how many.
int DeleteAllUdfPartLinks();
// How many link objects are alive.
int CountPartLinks();
