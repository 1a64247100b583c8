// Ring regions among the faces of a pocket: faces that touch no concave edge, grouped into
// regions; a region with two separate boundary loops on the same faces that stands above the
// face is a ring of its own.
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVBox.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

// Walks the coedges of all loops of a face and stops at the first that reports a concave edge at
// its vertex. Faces without coedges are left out, not treated as free of concave edges. The result
// is added to, not cleared.
void GetFacesWithoutConcaveVertices(const AQVList<int>& faces, AQVList<int>& result) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(faces[i]), &coedges);
        if (coedges.num_entry() == 0)
            continue;
        int concave = 0;
        for (int k = 0; k < coedges.num_entry() && !concave; ++k)
            concave = QVCoEdge(coedges[k]).HasConcaveEdgeAtVertex(0) == 1 ? 1 : 0;
        if (!concave)
            result.AddUnique(faces[i]);
    }
}

QVBox GetBoundaryEdgeBox(const AQVList<QVFin*>& boundary) {
    QVBox box;
    AQVList<int> coedges;
    GetFinCoEdgeTags(boundary, coedges);
    int first = 1;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVBox edgeBox = GetEdgeBox(QVCoEdge(coedges[i]).GetEdge());
        // The first edge box replaces the default box instead of being united with it. With no
        // edges the default box is returned, which the caller tests with empty().
        box = first ? edgeBox : (box | edgeBox);
        first = 0;
    }
    return box;
}

// Compares edge midpoints with the tangent plane at one inner point of the face. With that point
// at height 5 and the normal up, midpoints at 7 and 5 pass, since lying in the plane counts as
// above; one at 4 fails. An empty list gives 0.
int AreEdgesAboveFace(const AQVList<int>& edges, const QVFace& face) {
    if (edges.GetCount() == 0 || face.IsNull())
        return 0;
    const MILResult<QVPosition> inside = GetPointInsideFace(face);
    const QVPosition o = inside.GetValue();
    const QVUnitVector n = face.GetNormalAtPoint(o).GetValue();
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVPosition m = MILEdge(edges[i]).GetMidPos().GetValue();
        if ((m - o) % n < 0.0)
            return 0;
    }
    return 1;
}

// Runs the checks in turn and writes the result in the success case alone, so a refused region
// leaves the caller's list as it was.
int IsRingRegionOverFace(const QVFace& face, QVRegion* region, AQVList<int>& result) {
    if (region == nullptr)
        return 0;
    AQVList<int> boundaryFaces, chain;
    region->GetBoundaryFaces(boundaryFaces);
    if (!QVFaceUtil().CollectConnectedFaces(boundaryFaces, chain))
        return 0;
    AQVList<QVBoundary*>& boundaries = region->GetBoundaryList();
    if (boundaries.GetCount() != 2 || boundaries[0] == nullptr || boundaries[1] == nullptr)
        return 0;
    const QVBox b1 = GetBoundaryEdgeBox(*boundaries[0]);
    const QVBox b2 = GetBoundaryEdgeBox(*boundaries[1]);
    if (b1.empty() || b2.empty())
        return 0;
    // The two loops must lie apart: neither box inside the other and no common part.
    if ((b1 >> b2) || (b2 >> b1) || !(b1 & b2).empty())
        return 0;
    AQVList<int> f1, f2;
    GetFinFaceTags(*boundaries[0], f1);
    GetFinFaceTags(*boundaries[1], f2);
    // With equal counts, one-way containment is enough to match the lists whatever their order: 4,
    // 5, 6 and 6, 4, 5 agree, while 4, 5 against 4, 5, 6 fails on the count.
    if (f1.GetCount() != f2.GetCount() || !f1.ContainsAll(f2))
        return 0;
    AQVList<int> edges, more;
    GetFinEdgeTags(*boundaries[0], edges);
    GetFinEdgeTags(*boundaries[1], more);
    // Both loops are joined so that one low edge in either is enough to refuse the region.
    edges.AddAllUnique(more);
    if (!AreEdgesAboveFace(edges, face))
        return 0;
    result = f1;
    return 1;
}
