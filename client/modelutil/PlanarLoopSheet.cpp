/*
 * Builds a planar sheet from temporary oriented copies of a loop's edge curves. The copies, their
 * tags and the start points are gathered in co-edge order, handed over together, and the copies
 * are then deleted on success and failure alike.
 */
#include "modelutil/PlanarLoopSheet.h"

#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

int MakeSheetFromFaceLoop(const QVFace& face, const QVLoop& loop, QVBody& out, int flip, double tolerance) {
    // Cleared first, so that every early return leaves the null body and not the caller's former
    // one.
    out = QVBody();
    if (loop.IsNull() || face.IsNull() || !IsPlanarFace(face).GetValue()) return 0;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    const int n = coedges.num_entry();
    if (n == 0) return 0;
    const GeomUtil util;
    std::vector<QVCurve> copies;
    std::vector<int> curves;
    std::vector<double> points;
    // The sheet is made of copies of the curves it is given: the oriented copies go again whether a
    // sheet was made or not.
    auto deleteCopies = [&]() {
        for (QVCurve& curve : copies) DeleteCurveEntity(curve);
    };
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge(coedges[i]);
        QVCurve curve;
        if (!util.GetCoEdgeOrientedCurve(coedge, curve)) {
            // Copies made for the earlier co-edges would otherwise stay behind in the model.
            deleteCopies();
            return 0;
        }
        copies.push_back(curve);
        curves.push_back(curve.GetTag());
        const QVPosition start = GetCoEdgeStartPos(coedge);
        // Three doubles per curve, in step with curves: a loop of 4 co-edges passes 4 tags and 12
        // coordinates.
        for (int k = 0; k < 3; ++k) points.push_back(start[k]);
    }
    QVUnitVector normal = face.GetPlaneNormal();
    if (flip) normal = -normal;
    out = TheModelOps().MakeSheetFromCurves(n, curves.data(), points.data(), normal, nullptr, tolerance);
    // Only now may the copies go, since the call above reads them through their tags.
    deleteCopies();
    return out.IsNull() ? 0 : 1;
}
