// The faces of a feature as a caller hands them to the face-deletion solver: the feature's faces and
// a second list the solver reads with them, each without repeats, and the maker's kind (1 or 2).
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVObject.h"

class QVFeatureFaceSet : public QVObject {
public:
    QVFeatureFaceSet(const AQVList<int>& faces, const AQVList<int>& otherFaces, int kind);
    ~QVFeatureFaceSet() override = default;

    // The list becomes the distinct tags of the given one, in their order.
    void SetFaces(const AQVList<int>& faces);
    void SetOtherFaces(const AQVList<int>& faces);
    const AQVList<int>& GetFaces() const { return m_faces; }
    const AQVList<int>& GetOtherFaces() const { return m_otherFaces; }
    int GetKind() const { return m_kind; }

private:
    AQVList<int> m_faces;
    AQVList<int> m_otherFaces;
    int m_kind = 0;
};
