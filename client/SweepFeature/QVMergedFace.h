// A merged face: a group of adjacent faces that lie on one surface (a cylinder cut into halves, a
// plane split by an imprinted edge), grown from one face across the outer loops. Every face of the
// group carries the merged-face attribute that leads back to the group, so that each face finds
// the same group. The attribute definition must be made (DefineAttribute) before the first group
// and deleted after the last; without it no face has a group.
#pragma once

#include "containers/AQVList.h"

class QVMergedFace {
public:
    QVMergedFace() = default;
    // Grows the group from the face and attaches the attribute to every face of it.
    explicit QVMergedFace(int face);
    QVMergedFace(const QVMergedFace&) = delete;
    QVMergedFace& operator=(const QVMergedFace&) = delete;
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

private:
    void AttachToFaces();

    AQVList<int> m_faces;
};

// The groups of the faces, each group once, appended to the list; returns the number of faces.
int CollectMergedFaces(const AQVList<int>& faces, AQVList<QVMergedFace*>& groups);
// Takes the attribute off every face of every group, deletes the groups and empties the list.
void DeleteMergedFaces(AQVList<QVMergedFace*>& groups);
// The faces of the groups, each once; returns the number of groups.
int CollectMergedFaceTags(const AQVList<QVMergedFace*>& groups, AQVList<int>& faces);
// The faces across the outer loops of the face, each once.
void GetOuterNeighbours(int face, AQVList<int>& out);
// The outer-loop neighbours on the face's own surface that may be merged with it.
void CollectMergeableNeighbours(int face, AQVList<int>& out);
// 0 for two faces of one cylinder or cone that bound the material from opposite sides (a bore
// and a boss of one radius); 1 otherwise, and for faces of any other surface type.
int CanMergeFaces(int first, int second);
