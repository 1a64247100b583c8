#include "profiles/millsets/FaceDeletionRequest.h"

FaceDeletionRequest::FaceDeletionRequest(const AQVList<int>& faces, const AQVList<int>& boundingFaces,
                                         int kind)
    : m_kind(kind) {
    m_faces.AddAllUnique(faces);
    m_bounding.AddAllUnique(boundingFaces);
}

int PrepareRequestScribes(const FaceDeletionRequest&, const int*) {
    return 1;
}

int DeleteRequestFaces(QVBody& body, const FaceDeletionRequest& request, const int* option, int* volume) {
    if (volume)
        *volume = 0;
    QVTagList faces;
    for (int i = 0; i < request.GetFaces().GetCount(); ++i)
        faces.PushUnique(request.GetFaces()[i]);
    if (faces.num_entry() == 0)
        return 0;
    return body.DeleteFacesWithCheck(faces, option && *option == 1 ? 1 : 0);
}
