/*
 * Answers small questions about edges, points and face adjacency, keeping no state of its own
 * between calls. The edge helpers have a simpler source to fall back on: the first co-edge's code
 * when there is no attribute, sampled points when the extremes query fails. The two face helpers
 * append tags to the caller's list without clearing it, and AddUnique keeps a tag from entering
 * twice.
 */
#include "holes/recognizer/HoleRecognizerSupport.h"

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

int HrEdgeConvexity(const QVCoEdge& coedge) {
    const QVEdge edge = coedge.GetEdge();
    if (edge.IsNull()) return 8;
    if (QVUtilEdgeAttrib* attrib = FindUtilEdgeAttrib(edge)) return UtilEdgeConvexity(attrib, nullptr);
    // Asking the edge's first co-edge, not the one passed in, gives the same answer from either
    // side of the edge.
    return QVCoEdge(edge.GetFirstCoEdge().GetTag()).GetConvexity();
}

void HrCoEdgeExtremes(const QVCoEdge& coedge, const QVUnitVector& direction, QVPosition& highest,
                      QVPosition& lowest) {
    if (GetCoEdgeExtremesAlongDir(coedge, direction, highest, lowest)) return;
    double t0 = 0.0, t1 = 0.0;
    QVPosition start;
    coedge.GetStartEndParamsPos(&t0, &t1, &start, nullptr);
    highest = lowest = start;
    for (int i = 1; i <= 20; ++i) {
        QVPosition p;
        coedge.GetParamInfo(t0 + (t1 - t0) * i / 20.0, &p, nullptr);
        if ((p - highest) % direction > QV_RESABS) highest = p;
        if ((lowest - p) % direction > QV_RESABS) lowest = p;
    }
}

QVUnitVector HrTangentAt(const QVCoEdge& coedge, const QVPosition& position) {
    const QVEdge edge = coedge.GetEdge();
    QVPosition closest;
    double t = 0.0;
    // The null vector tells the caller that no nearest point was found.
    if (!edge.GetClosestPointOn(position, closest, t).IsOk()) return QVNullUnitVector;
    QVUnitVector tangent;
    edge.GetParamInfo(t, nullptr, &tangent);
    return tangent;
}

int HrExtremePairAlong(const std::vector<QVPosition>& points, const QVUnitVector& direction, QVPosition& first,
                       QVPosition& second) {
    if (points.size() < 2) return 0;
    size_t low = 0, high = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        if ((points[i] - points[low]) % direction < 0.0) low = i;
        if ((points[i] - points[high]) % direction > 0.0) high = i;
    }
    // When all points are level along the direction, both indices stay 0; the second is moved to 1
    // so that two different entries are returned.
    if (low == high) high = low == 0 ? 1 : 0;
    first = points[low];
    second = points[high];
    return 1;
}

void HrCommonCoEdgesWithFaces(const QVFace& face, const AQVList<int>& faces, AQVList<int>& out) {
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        // A seam edge has the same face on both sides and is not a shared edge, even when the face
        // is in the list.
        const QVFace across = c.GetAdjacentFace();
        if (!across.IsNull() && across != face && faces.Find(across.GetTag())) out.AddUnique(coedges[i]);
    }
}

void HrNeighbourFacesOfList(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList adjacent;
        GetAdjacentFaces(QVFace(faces[i]), adjacent);
        for (int k = 0; k < adjacent.GetCount(); ++k)
            if (!faces.Find(adjacent[k])) out.AddUnique(adjacent[k]);
    }
}
