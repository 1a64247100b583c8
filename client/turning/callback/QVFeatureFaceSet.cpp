/*
 * Fills each list by emptying it first and then adding the given tags without repeats, so a later
 * call replaces the earlier faces.
 */
#include "turning/callback/QVFeatureFaceSet.h"

QVFeatureFaceSet::QVFeatureFaceSet(const AQVList<int>& faces, const AQVList<int>& otherFaces, int kind)
    : m_kind(kind) {
    SetFaces(faces);
    SetOtherFaces(otherFaces);
}

void QVFeatureFaceSet::SetFaces(const AQVList<int>& faces) {
    m_faces.RemoveAll();
    m_faces.AddAllUnique(faces);
}

void QVFeatureFaceSet::SetOtherFaces(const AQVList<int>& faces) {
    m_otherFaces.RemoveAll();
    m_otherFaces.AddAllUnique(faces);
}
