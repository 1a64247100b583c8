/*
 * Carries out a face deletion in two steps that share the request: PrepareRequestScribes may swap
 * its faces for scribed pieces, then DeleteRequestFaces hands the body whatever faces the request
 * holds by then. Scribing therefore only counts when it runs first.
 */
#include "profiles/millsets/FaceDeletionRequest.h"

#include "kerdepen/SOLID/Scribe/FaceSetScribe.h"
#include "turning/callback/QVFeatureFaceSet.h"

FaceDeletionRequest::FaceDeletionRequest(const AQVList<int>& faces, const AQVList<int>& boundingFaces,
                                         int kind)
    : m_kind(kind) {
    m_faces.AddAllUnique(faces);
    m_bounding.AddAllUnique(boundingFaces);
}

void FaceDeletionRequest::SetFaces(const AQVList<int>& faces) {
    m_faces.RemoveAll();
    m_faces.AddAllUnique(faces);
}

int PrepareRequestScribes(FaceDeletionRequest& request, const int*) {
    QVFeatureFaceSet set(request.GetFaces(), request.GetBoundingFaces(), request.GetKind());
    QVScribeOptions options;
    const int flags[2] = {1, 1};
    const int closed = ScribeFaceSet(options, &set, flags);
    // A closed result with no faces left keeps the original faces, so the request is never emptied
    // here.
    if (closed == 1 && set.GetFaces().GetCount() > 0) request.SetFaces(set.GetFaces());
    return closed;
}

int DeleteRequestFaces(QVBody& body, const FaceDeletionRequest& request, const int* option, int* volume) {
    if (volume)
        *volume = 0;
    QVTagList faces;
    for (int i = 0; i < request.GetFaces().GetCount(); ++i)
        faces.PushUnique(request.GetFaces()[i]);
    if (faces.num_entry() == 0)
        return 0;
    // A null option means no local check, the same as any value other than 1.
    return body.DeleteFacesWithCheck(faces, option && *option == 1 ? 1 : 0);
}
