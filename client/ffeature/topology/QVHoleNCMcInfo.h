// The start and end positions of one hole along its chain, as the hole-extent step writes them.
#pragma once

#include "geometry/QVPosition.h"

class QVHoleNCMcInfo {
public:
    QVHoleNCMcInfo() = default;
    virtual ~QVHoleNCMcInfo() = default;

    void SetStart(const QVPosition& p) { m_start = p; }
    void SetEnd(const QVPosition& p) { m_end = p; }
    const QVPosition& GetStart() const { return m_start; }
    const QVPosition& GetEnd() const { return m_end; }
    double GetDistance() const { return m_start.distance(m_end); }

private:
    QVPosition m_start;
    QVPosition m_end;
};
