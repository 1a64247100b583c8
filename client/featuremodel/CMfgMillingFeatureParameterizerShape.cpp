// The outline shape of a profile sheet's face, for the simple outlines: a circle, a sharp-cornered
// rectangle, or else an irregular outline described by its bounding extents.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgMillingFeatureParameterizer.h"
#include "featuremodel/CMfgShape.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Straight edges meet at a right angle when the cosine between them is below this.
constexpr double kRightAngleCosine = 1e-6;

CMfgShape* RectangleFrom(const std::vector<int>& edges) {
    if (edges.size() != 4) return nullptr;
    QVVector directions[4];
    double lengths[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const QVEdge edge(edges[i]);
        QVPosition point, start, end;
        QVVector direction;
        if (!edge.GetLineParams(point, direction) || direction.len() < QV_RESNOR) return nullptr;
        if (GetEdgeEndPoints(edge, &start, &end) != 2) return nullptr;
        directions[i] = direction * (1.0 / direction.len());
        lengths[i] = start.distance(end);
    }
    for (int i = 0; i < 4; ++i)
        if (std::fabs(directions[i] % directions[(i + 1) % 4]) > kRightAngleCosine) return nullptr;
    const double a = 0.5 * (lengths[0] + lengths[2]);
    const double b = 0.5 * (lengths[1] + lengths[3]);
    return new CMfgRectangleShape(std::max(a, b), std::min(a, b), 0.0, 0.0, 0.0, 0.0, 0.0);
}

CMfgShape* CircleFrom(const std::vector<int>& edges) {
    if (edges.size() != 1) return nullptr;
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    if (!QVEdge(edges[0]).GetCircleParams(centre, axis, radius) || !(radius > QV_RESABS)) return nullptr;
    return new CMfgCircleShape(radius);
}

// The two largest extents of the face's box across the plane, and the smallest radius of a
// circular outline edge (0 when there is none).
CMfgShape* IrregularFrom(const QVFace& face, const QVUnitVector& normal, const std::vector<int>& edges) {
    const QVBox box = face.GetBox();
    if (box.empty()) return nullptr;
    const QVPosition low = box.low(), high = box.high();
    double extents[3] = {high.x() - low.x(), high.y() - low.y(), high.z() - low.z()};
    const double along[3] = {std::fabs(normal.x()), std::fabs(normal.y()), std::fabs(normal.z())};
    const int across = static_cast<int>(std::max_element(along, along + 3) - along);
    extents[across] = -1.0;
    std::sort(extents, extents + 3);
    double corner = 0.0;
    for (int edge : edges) {
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        if (QVEdge(edge).GetCircleParams(centre, axis, radius) && radius > QV_RESABS)
            corner = corner == 0.0 ? radius : std::min(corner, radius);
    }
    return new CMfgIrregularShape(extents[2], extents[1], corner, 0.0);
}

}  // namespace

void CMfgMillingFeatureParameterizer::CreateMfgShapeFromFace(QVFace face, CMfgShape*& shape) {
    if (!MDLIsEntity(face.GetTag())) return;
    // Classify a sheet copy of the face whose edges that sheet building split are merged again;
    // the face's own body stays as it is.
    QVBody copy = CreateFaceSheetBody(face);
    if (copy.IsNull()) return;
    copy.RemoveRedundantTopology();
    const QVFace first(copy.GetFirstFace().GetTag());
    CMfgShape* made = nullptr;
    const QVUnitVector normal = first.GetPlaneNormal();
    if (!first.IsNull() && normal.len() > QV_RESNOR) {
        AqvLinkList<int> loopEdges;
        first.GetOuterLoopEdges(loopEdges);
        std::vector<int> outer;
        for (int i = 0; i < loopEdges.num_entry(); ++i) outer.push_back(loopEdges[i]);
        if (!outer.empty()) {
            if (first.GetNumInnerLoops() == 0) {
                made = CircleFrom(outer);
                if (!made) made = RectangleFrom(outer);
            }
            if (!made) made = IrregularFrom(first, normal, outer);
        }
    }
    copy.DeleteBody();
    if (made) shape = made;
}
