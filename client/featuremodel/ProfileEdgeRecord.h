// Small operations shared by the recognizers, mappers and profile builders: the edge-handle
// conversion and the section record of the region and profile code.
#pragma once

#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

// Makes target hold the source's kernel tag (the kernel edge is not copied) and returns it.
QVEdge& InitEdgeHandle(QVEdge& target, const MILEdge& source);

// The section record of one face that a profile section crosses: the face (or only a surface),
// and how each end of the face's piece of the section is fixed: by a point, or by a curve that
// the section plane cuts. The record owns its two curves, which are always kernel copies made by
// the constructors, and deletes them when it is destroyed.
class ProfileEdgeRecord {
public:
    ProfileEdgeRecord() = default;
    // Records of a face; its surface is the face's surface. A start edge gives the start curve as
    // a copy of the edge's curve turned the way the face runs along the edge; an end edge gives
    // a plain copy of its curve.
    ProfileEdgeRecord(int face, const QVPosition& start, const QVPosition& end);
    ProfileEdgeRecord(int face, const QVPosition& start, int endEdge);
    ProfileEdgeRecord(int face, int startEdge, const QVPosition& end);
    ProfileEdgeRecord(int face, int startEdge, int endEdge);
    // Records of a bare surface (face 0); curves are copied.
    ProfileEdgeRecord(int surface, const QVPosition& start, const QVPosition& end, int reverseNormal);
    ProfileEdgeRecord(int surface, const QVPosition& start, int endCurve, int reverseNormal);
    ProfileEdgeRecord(int surface, int startCurve, const QVPosition& end, int reverseNormal);
    ProfileEdgeRecord(int surface, int startCurve, int endCurve, int reverseNormal);
    ProfileEdgeRecord(const ProfileEdgeRecord&) = delete;
    ProfileEdgeRecord& operator=(const ProfileEdgeRecord&) = delete;
    // Releases the two curves.
    ~ProfileEdgeRecord();

    int GetTag() const { return m_face; }
    void SetTag(int face) { m_face = face; }
    int GetSurface() const { return m_surface; }
    // 1 and the tag when the end is an edge; else 0 and nothing written.
    int GetStartEdge(int& edge) const;
    int GetEndEdge(int& edge) const;
    // 1 and the point when the end is a fixed point; else 0 and nothing written.
    int GetStartPoint(QVPosition& point) const;
    int GetEndPoint(QVPosition& point) const;
    // 1 and the tag when the end is fixed by a curve; else 0 with 0 written.
    int GetStartCurve(int& curve) const;
    int GetEndCurve(int& curve) const;
    int GetReverseNormal() const { return m_reverseNormal; }
    int GetUseOwnDirection() const { return m_useOwnDirection; }
    void SetUseOwnDirection(int use) { m_useOwnDirection = use; }
    void SetDirection(const QVUnitVector& direction) { m_direction = direction; }
    QVUnitVector GetDirection() const { return m_direction; }
    // The same switch as the own-direction flag, under the name the feature model uses.
    void SetDirectionMark(int mark) { m_useOwnDirection = mark; }
    int GetDirectionMark() const { return m_useOwnDirection; }
    int GetCheckOnEdge() const { return m_checkOnEdge; }
    void SetCheckOnEdge(int check) { m_checkOnEdge = check; }
    QVPosition GetCheckPoint() const { return m_checkPoint; }
    void SetCheckPoint(const QVPosition& point) { m_checkPoint = point; }
    int IsDroppable() const { return m_droppable; }
    void SetDroppable(int droppable) { m_droppable = droppable; }
    // Deletes the start and then the end curve from the kernel, each when set, and clears them.
    void ReleaseCurves();

private:
    void InitFace(int face);
    void InitStartEdge(int startEdge);
    void InitEndEdge(int endEdge);

    int m_face = 0;
    int m_surface = 0;
    int m_startEdge = 0;
    int m_endEdge = 0;
    int m_startCurve = 0;
    int m_endCurve = 0;
    QVPosition m_startPoint;
    QVPosition m_endPoint;
    int m_hasStartEdge = 0;
    int m_hasEndEdge = 0;
    int m_noStartPoint = 0;
    int m_noEndPoint = 0;
    int m_reverseNormal = 0;
    int m_useOwnDirection = 0;
    QVUnitVector m_direction;
    QVPosition m_checkPoint;
    int m_checkOnEdge = 0;
    int m_droppable = 0;
};
