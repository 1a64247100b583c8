// Small operations shared by the recognizers, mappers and profile builders: the edge-handle
// conversion and the profile-edge record of the region and profile code.
#pragma once

#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVUnitVector.h"

// Makes target hold the source's kernel tag (the kernel edge is not copied) and returns it.
QVEdge& InitEdgeHandle(QVEdge& target, const MILEdge& source);

// One edge of a profile section with its preset side direction and two kernel curve copies that
// the record owns.
class ProfileEdgeRecord {
public:
    ProfileEdgeRecord() = default;
    // The record takes over the two curve copies (tag 0 for none).
    ProfileEdgeRecord(int edge, int firstCurve, int secondCurve)
        : m_nEdge(edge), m_nFirstCurve(firstCurve), m_nSecondCurve(secondCurve) {}
    ProfileEdgeRecord(const ProfileEdgeRecord&) = delete;
    ProfileEdgeRecord& operator=(const ProfileEdgeRecord&) = delete;
    // Deletes the first and then the second curve copy from the kernel, each only when set.
    ~ProfileEdgeRecord();

    int GetEdge() const { return m_nEdge; }
    int GetFirstCurve() const { return m_nFirstCurve; }
    int GetSecondCurve() const { return m_nSecondCurve; }
    // The direction is valid only while the mark is not 0.
    void SetDirectionMark(int mark) { m_nDirectionMark = mark; }
    int GetDirectionMark() const { return m_nDirectionMark; }
    void SetDirection(const QVUnitVector& direction) { m_Direction = direction; }
    QVUnitVector GetDirection() const { return m_Direction; }

private:
    int m_nEdge = 0;
    int m_nDirectionMark = 0;
    QVUnitVector m_Direction;
    int m_nFirstCurve = 0;
    int m_nSecondCurve = 0;
};
