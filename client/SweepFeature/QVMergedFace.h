// A merged face: a group of adjacent faces that lie on one surface (a cylinder cut into halves, a
// plane split by an imprinted edge), grown from one face across the outer loops. Every face of the
// group carries the merged-face attribute that leads back to the group, so that each face finds
// the same group. The attribute definition must be made (DefineAttribute) before the first group
// and deleted after the last; without it no face has a group.
//
// On request a group is built into one sheet body whose single face stands for the whole group,
// with a map from that face's edges back to the edges of the grouped faces. The sheet body belongs
// to the group and goes with it.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"

// Receives the pairs of a merged face's edge map: the merged face's edge and the grouped faces'
// edge it lies on (0 when none).
class QVMergedFaceEdgeReceiver {
public:
    virtual ~QVMergedFaceEdgeReceiver() = default;
    virtual void Receive(int mergedEdge, int faceEdge) = 0;
};

class QVMergedFace {
public:
    QVMergedFace() = default;
    // Grows the group from the face and attaches the attribute to every face of it.
    explicit QVMergedFace(int face);
    QVMergedFace(const QVMergedFace&) = delete;
    QVMergedFace& operator=(const QVMergedFace&) = delete;
    // Deletes the merged sheet body when one was built.
    ~QVMergedFace();

    static void DefineAttribute(int owner);
    static void DeleteAttributeDefinition();
    // The group of the face; null without one or without the attribute definition.
    static QVMergedFace* FindForFace(int face);
    // The group of the face, grown now when it has none (the caller owns a new group).
    static QVMergedFace* GetOrCreate(int face);

    const AQVList<int>& GetFaces() const { return m_faces; }
    // Appends the group's faces to the list; returns the list's count.
    int AppendFacesTo(AQVList<int>& list) const;

    // Makes a sheet of every face of the group, sews them into one sheet body and merges its faces,
    // which must leave one face: the merged face, whose edges are then mapped. 1 when built (also
    // when it was built before); 0 with every body made on the way deleted.
    int Build();
    // The merged face, built first when it is not yet; 0 when it cannot be built.
    int GetMergedFaceTag();
    // The merged sheet body; 0 until built.
    int GetBodyTag() const { return m_body.GetTag(); }
    int IsBuilt() const { return m_built; }
    // Hands every pair of the edge map to the receiver, in the merged face's edge order.
    void ForEachEdgeMapping(QVMergedFaceEdgeReceiver& receiver) const;

private:
    void AttachToFaces();
    // Maps each edge of the merged face to the first edge of the grouped faces through the
    // middle of it.
    void MapEdges();

    AQVList<int> m_faces;
    int m_mergedFace = 0;
    QVBody m_body;
    AQVOrderedMap<int, int> m_edgeMap;
    int m_built = 0;
};

// The groups of the faces, each group once, appended to the list; returns the number of faces.
int CollectMergedFaces(const AQVList<int>& faces, AQVList<QVMergedFace*>& groups);
// Takes the attribute off every face of every group, deletes the groups and empties the list.
void DeleteMergedFaces(AQVList<QVMergedFace*>& groups);
// The faces of the groups, each once; returns the number of groups.
int CollectMergedFaceTags(const AQVList<QVMergedFace*>& groups, AQVList<int>& faces);
// The first face of every group that has one, added to the list; returns the number of groups.
int CollectFirstFaces(const AQVList<QVMergedFace*>& groups, AQVList<int>& firstFaces);
// The outer-loop neighbours of every face, added to the list (a face next to two of them twice).
void CollectOuterNeighbours(const AQVList<int>& faces, AQVList<int>& neighbours);
// The groups of all outer-loop neighbours of the faces (grown now where a neighbour has none; the
// caller owns them), added to the list.
void CollectNeighbourMergedFaces(const AQVList<int>& faces, AQVList<QVMergedFace*>& groups);
// The faces across the outer loops of the face, each once.
void GetOuterNeighbours(int face, AQVList<int>& out);
// The outer-loop neighbours on the face's own surface that may be merged with it.
void CollectMergeableNeighbours(int face, AQVList<int>& out);
// 0 for two faces of one cylinder or cone that bound the material from opposite sides (a bore
// and a boss of one radius); 1 otherwise, and for faces of any other surface type.
int CanMergeFaces(int first, int second);
