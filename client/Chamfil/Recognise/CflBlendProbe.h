// Obstruction tests of a recognized blend: whether its boundary is blocked (a hole in the blend
// face, or a corner next to a spring that turns against the face), and whether an edge of another
// feature cuts into it (a foreign edge), so that the blend cannot simply be taken off the body.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVPosition.h"

class CflBlendProbe {
public:
    // The feature must have a geometry; without data record every test answers 0.
    explicit CflBlendProbe(const CflFeature* feature) : m_feature(feature) {}

    int HasBlockedBoundary() const;
    int HasForeignEdge() const;

    // A boundary edge of the blend face bent against the blend, on an ordinary blend: 1 when the
    // wall opposite it stands nearer than the blend reaches, or when it ends in no corner on the
    // face across it while the blend stands on support faces on both sides.
    int IsEdgeObstructing(int coedge) const;
    // The same on a cliff blend: 1 when the point level with the side-2 spring's end, along the
    // edge from its shared end with the side-1 spring, lies off the face across the edge.
    int IsCliffEdgeObstructing(int coedge, const AQVList<int>& side1, const AQVList<int>& side2) const;
    // The coedges of the face of the first side-2 spring whose straight or circular edges lie on
    // the same curve as that spring's edge (the spring among them).
    void CollectSameCurveCoEdges(const AQVList<int>& side2, AQVList<int>& out) const;
    // 1 unless the two edges next to the coedge's partner, a line and a circle on a plane, meet in
    // a point on that plane face.
    int IsNeighbourCornerOnFace(int coedge) const;
    // The nearest edge opposite the coedge's partner on the face across (its neighbours excepted):
    // 1 with the distance from the partner's middle and the nearest point, else 0.
    int FindOppositeWall(int coedge, double& distance, QVPosition& point) const;
    // The depth of the corner the chamfer cut off: w / (1/tan a1 + 1/tan a2).
    double GetChamferDepth() const;
    // The distance from the fillet surface to the sharp edge it replaced: R (1/cos(A/2) - 1).
    double GetFilletDepth(int coedge) const;
    // The angle between the face normals at the coedge's start and end, in [0, pi].
    double GetNormalTurnAngle(int coedge) const;

private:
    const CflFeature* m_feature;
};
