// A request to delete faces from a body with healing: the faces to delete, the faces that bound
// them and a kind (1 when the deletion adds material, 2 when it takes material away).
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"

class FaceDeletionRequest {
public:
    // Both lists are copied in, each face once.
    FaceDeletionRequest(const AQVList<int>& faces, const AQVList<int>& boundingFaces, int kind);

    const AQVList<int>& GetFaces() const { return m_faces; }
    // The faces become the distinct tags of the list, in its order.
    void SetFaces(const AQVList<int>& faces);
    const AQVList<int>& GetBoundingFaces() const { return m_bounding; }
    int GetKind() const { return m_kind; }

private:
    AQVList<int> m_faces;
    AQVList<int> m_bounding;
    int m_kind = 0;
};

// Scribes the request's faces against their bounding faces before their deletion (the bounding
// faces extended over the feature faces where the boundary passes between them and other faces,
// or at tangent junctions), and takes the scribed pieces that close against the bounding faces as
// the faces to delete. 1 when there was nothing to scribe or the scribed faces close; 0 leaves the
// request's faces as they were (the body may hold scribe edges then).
int PrepareRequestScribes(FaceDeletionRequest& request, const int* option);

// Deletes the request's faces from the body and heals it, with the kernel's local check when the
// option reads 1. Non-zero on success; a refused deletion leaves the body as it was. volume is set
// to 0.
int DeleteRequestFaces(QVBody& body, const FaceDeletionRequest& request, const int* option, int* volume);
