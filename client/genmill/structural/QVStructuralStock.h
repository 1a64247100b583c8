// The structural-feature core: for a structural member (one profile extruded along a straight
// direction, with machined features) it rebuilds the stock, the full profile extruded over the whole
// length of the part, and subtracts the part from it; every body the subtraction leaves is a removed
// volume, the raw material of the end-cut and locking features. It works only on copies of the part.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"

// The part, its stock extrusion and the volumes removed from it, as the structural recognizers read
// them. The record does not delete the bodies: the structural mapper deletes the stock and the
// removed volumes; the part is the caller's.
struct QVStructuralModel {
    QVBody partBody;
    QVBody stockBody;
    QVTagList removedVolumes;
    QVUnitVector extrudeDirection = QVUnitVector(QVVector(1.0, 0.0, 0.0));
};

// Moves a body into a frame in which a direction is the z axis and a point the origin. The aligner
// owns the copy it transforms and deletes it when destroyed.
class QVBodyAligner {
public:
    QVBodyAligner() = default;
    ~QVBodyAligner();
    QVBodyAligner(const QVBodyAligner&) = delete;
    QVBodyAligner& operator=(const QVBodyAligner&) = delete;

    // `aligned` := a new copy of the body in the frame that takes the point to the origin and the
    // direction to +z (the caller owns it). When the direction is +z or -z and the point lies on the z
    // axis the frames coincide and no transform is in force. 0 for a null body or a failed transform.
    int Align(const QVBody& body, const QVPosition& point, const QVUnitVector& direction, QVBody& aligned);
    // Takes the body from the aligned frame back into the part's frame (nothing when no transform is
    // in force); 1 on success.
    int MapBack(QVBody& body) const;

    int IsAligned() const { return m_aligned; }
    const QVTransf& GetToAligned() const { return m_toAligned; }
    const QVTransf& GetFromAligned() const { return m_fromAligned; }

private:
    void ReleaseBody();

    QVBody m_body;
    QVTransf m_toAligned;
    QVTransf m_fromAligned;
    int m_aligned = 0;
};

// Stateless: make one on the stack per call.
class QVStructuralStockFinder {
public:
    // The direction of the body's longest straight edge (the first of equally long edges); the null
    // vector for a body without straight edges.
    QVUnitVector FindExtrudeDirection(const QVBody& part) const;
    // Builds the stock extrusion of the part along the direction into `stock` (a new body the caller
    // owns) and appends the volumes that the part leaves of it to `removedVolumes` (without repeats;
    // the caller owns them too). The stock is found from sections across the direction: the first
    // section whose extrusion holds the whole part (its common part with the part within 1 % of the
    // part's volume) gives it; else the union of a pass's section extrusions. Up to four passes of 5,
    // 10, 20 and 40 sections are tried; the fourth pass's stock is taken whatever its test says. Only
    // the accepted pass's removed volumes are kept. 1 when a stock was built; 0 for a null part, a
    // part without volume or faces, a section that meets the part in nothing or a failed transform,
    // with no stock and nothing appended.
    int FindStockAndRemovedVolumes(const QVBody& part, const QVUnitVector& direction, QVTagList& removedVolumes,
                                   QVBody& stock) const;
};
