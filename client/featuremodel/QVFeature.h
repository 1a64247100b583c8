// The polymorphic base of the recognizers' result objects, with the named-value list of QVObject,
// and the recess record that a hole chain may carry.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVObject.h"

class QVFeature : public QVObject {
public:
    QVFeature() = default;
    ~QVFeature() override = default;
};

// A recess found around a hole chain: two face-tag lists and a kind (1 or 2).
class QVRecessFeature : public QVFeature {
public:
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    AQVList<int>& GetRecessFaces() { return m_recessFaces; }
    AQVList<int>& GetCompanionFaces() { return m_companionFaces; }
    void SetRecessFaces(const AQVList<int>& faces) { m_recessFaces = faces; }
    void SetCompanionFaces(const AQVList<int>& faces) { m_companionFaces = faces; }

private:
    AQVList<int> m_recessFaces;
    AQVList<int> m_companionFaces;
    int m_kind = 0;
};
