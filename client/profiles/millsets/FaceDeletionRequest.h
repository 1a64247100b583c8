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
    const AQVList<int>& GetBoundingFaces() const { return m_bounding; }
    int GetKind() const { return m_kind; }

private:
    AQVList<int> m_faces;
    AQVList<int> m_bounding;
    int m_kind = 0;
};

// Applies to the body the scribe sets that the request's faces need before their deletion. This
// system keeps no scribe sets on faces, so there is nothing to apply: 1.
int PrepareRequestScribes(const FaceDeletionRequest& request, const int* option);

// Deletes the request's faces from the body and heals it, with the kernel's local check when the
// option reads 1. Non-zero on success; a refused deletion leaves the body as it was. volume is set
// to 0.
int DeleteRequestFaces(QVBody& body, const FaceDeletionRequest& request, const int* option, int* volume);
