// Small value records of the profile code: a position paired with a number, the options of the
// profile builder and the record of one edge section of a profile to be built.
#pragma once

#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

// A position followed by a double.
struct PositionValue {
    PositionValue(const QVPosition& p, double v) : position(p), value(v) {}

    QVPosition position;
    double value;
};

// The profile builder's options; callers fill a local copy and hand it over.
class ProfileBuildOptions {
public:
    ProfileBuildOptions() = default;
    ~ProfileBuildOptions() {}

    // When set, the builder orients the finished closed profile.
    int GetOrientSwitch() const { return m_orient; }
    // When 1, the builder retries a failed intersection of a section with an edge through the
    // kind of the edge's curve.
    int GetCurveKindRetrySwitch() const { return m_second; }
    void GetDirectionAndOrigin(QVUnitVector& direction, QVPosition& origin) const {
        direction = m_direction;
        origin = m_origin;
    }

    int m_orient = 1;
    QVUnitVector m_direction;
    QVPosition m_origin;
    int m_first = 0;
    int m_second = 0;
};

// One edge section of a profile: the face cut, the surface the builder copies, and the section
// direction with its two switches.
class EdgeSectionRecord {
public:
    // The section of one face between two points.
    EdgeSectionRecord(int face, const QVPosition& start, const QVPosition& end)
        : m_face(face), m_start(start), m_end(end) {}

    int GetSurfaceTag() const { return m_surface; }
    QVUnitVector GetDirection() const { return m_direction; }
    // When set, the builder reverses the direction it computed.
    int GetReverseSwitch() const { return m_reverse; }
    // When set, the record's own direction replaces the computed one.
    int GetDirectionGivenSwitch() const { return m_directionGiven; }
    void SetFaceTag(int face) { m_face = face; }
    int GetFaceTag() const { return m_face; }
    const QVPosition& GetStart() const { return m_start; }
    const QVPosition& GetEnd() const { return m_end; }

    int m_face = 0;
    int m_surface = 0;
    QVUnitVector m_direction;
    int m_reverse = 0;
    int m_directionGiven = 0;
    QVPosition m_start;
    QVPosition m_end;
};
