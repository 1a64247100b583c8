// The axis profile builder: the stepped half-section profile of a set of faces of revolution about
// an axis, as a planar sheet body whose loop runs along the faces' section in one half-plane
// through the axis and closes along the axis.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class AaqvAxisProfileBuilder {
public:
    AaqvAxisProfileBuilder() = default;
    ~AaqvAxisProfileBuilder() = default;
    AaqvAxisProfileBuilder(const AaqvAxisProfileBuilder&) = delete;
    AaqvAxisProfileBuilder& operator=(const AaqvAxisProfileBuilder&) = delete;

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }

    // Builds the section sheet of the faces about the axis through the point along the direction.
    // The sections of the faces must join end to end into one run; where the run does not end on
    // the axis it is closed by radial lines to the axis, and the axis closes the loop. Collinear
    // neighbours are joined into one edge. On success the new sheet body (the caller deletes it) and
    // the co-edge of its loop just before the axis co-edge are written and the answer is 1; 0 (and
    // nothing made) for an empty list, faces whose sections do not join into one run, or a failed
    // kernel step.
    int BuildSectionBody(const AQVList<int>& faces, const QVPosition& axisPoint, const QVUnitVector& axis,
                         int& body, int& coedge);

private:
    int m_mode = 0;
};
