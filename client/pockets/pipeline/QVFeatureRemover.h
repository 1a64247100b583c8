// Feature face removal: a feature is taken out of a body by deleting its faces and letting the
// kernel heal the body; on request the volume the feature added or removed comes back as a body of
// its own. The remover holds no state: made on the stack, asked once, dropped.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "containers/AQVList.h"

// The faces of a feature to remove, a second face list and the feature's kind (2: the feature adds
// material to the body; any other kind removes material).
class QVFeatureRemovalRecord {
public:
    // Each list takes every id once, in order.
    QVFeatureRemovalRecord(const AQVList<int>& featureFaces, const AQVList<int>& secondFaces, int kind);
    QVFeatureRemovalRecord(const QVFeatureRemovalRecord&) = delete;
    QVFeatureRemovalRecord& operator=(const QVFeatureRemovalRecord&) = delete;
    ~QVFeatureRemovalRecord() = default;

    const AQVList<int>& GetFeatureFaces() const { return m_featureFaces; }
    const AQVList<int>& GetSecondFaces() const { return m_secondFaces; }
    int GetKind() const { return m_kind; }

private:
    AQVList<int> m_featureFaces;
    AQVList<int> m_secondFaces;
    int m_kind = 0;
};

// Five switches; only the first is read by the remover: non-zero runs the face deletion with the
// kernel's local check around the openings.
struct QVFeatureRemovalOptions {
    int localCheck = 0;
    int option2 = 1;
    int option3 = 0;
    int option4 = 1;
    int option5 = 1;
};

class QVFeatureRemover {
public:
    // 0 for a null record; otherwise MakeSolidByFaceRemoval on the same kernel body. The last
    // argument is not read.
    int MakeSolid(QVBody& body, const QVFeatureRemovalRecord* record, const QVFeatureRemovalOptions& options,
                  QVBody& volume, int unused = 0) const;
    // Deletes the record's faces from the body with healing (the body keeps the feature removed)
    // and, when the kernel gives one, sets `volume` to the material the removal took away (kind 2)
    // or filled in (other kinds); with an empty difference `volume` stays as it was and the
    // removal still counts. A refused deletion leaves the body as it was and gives 0; no copy is
    // left behind in any case. Non-zero when the faces were removed.
    int MakeSolidByFaceRemoval(QVBody& body, const QVFeatureRemovalRecord& record,
                               const QVFeatureRemovalOptions& options, QVBody& volume) const;
    // 0 for a null record; otherwise the record's faces are deleted from the body with healing
    // (with the kernel's local check when the first option is set). The deletion's result; a
    // refused deletion leaves the body as it was.
    int RemoveFaces(QVBody& body, const QVFeatureRemovalRecord* record, const QVFeatureRemovalOptions& options) const;
    // RemoveFaces; the out body, when given, becomes the null body whatever the outcome.
    int RemoveFacesOnly(QVBody& body, const QVFeatureRemovalRecord* record, const QVFeatureRemovalOptions& options,
                        QVBody* volume) const;
    // 0 for a null record. A null in-out body becomes a new body made from copies of the record's
    // faces (mode: the kernel's fallback healing once more when 1); one that holds a body is left
    // alone. 1 when it holds a body afterwards. The first argument is not read.
    int MakeBodyFromFaces(const QVBody& body, const QVFeatureRemovalRecord* record, QVBody& result, int mode) const;
};

// Two curves with an int each, as the face-deletion solver pairs them.
struct QVCurvePair {
    QVCurve first;
    QVCurve second;
    int firstValue = 0;
    int secondValue = 0;

    // Exchanges the two curves and the two ints.
    void Swap();
};
