// Two positions, a start and an end, read as a segment or a direction from start to end.
#pragma once

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class PositionPair {
public:
    PositionPair() = default;
    // With swap set the two points change places.
    PositionPair(const QVPosition& start, const QVPosition& end, int swap = 0)
        : m_start(swap ? end : start), m_end(swap ? start : end) {}

    const QVPosition& GetStart() const { return m_start; }
    const QVPosition& GetEnd() const { return m_end; }
    // The unit vector from start to end; the zero vector when the two points coincide.
    QVUnitVector GetDirection() const { return normalise(m_end - m_start); }

private:
    QVPosition m_start;
    QVPosition m_end;
};
