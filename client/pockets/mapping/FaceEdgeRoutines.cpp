#include "pockets/mapping/FaceEdgeRoutines.h"

#include <vector>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVHandleUtil.h"
#include "MIL/para/MDL/QVVertex.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVPosition.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "profiles/QVRegion.h"

namespace {

// The faces that meet at the vertex, each once.
QVTagList FacesAroundVertex(int vertex) {
    QVTagList faces;
    QVTagList edges;
    QVVertex(vertex).GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        QVTagList around;
        CollectEdgeFinFaces(QVEdge(edges[i]), around);
        for (int k = 0; k < around.GetCount(); ++k)
            faces.PushUnique(around[k]);
    }
    return faces;
}

// 1 when an end of one coedge lies at an end of the other.
int CoEdgeEndsMeet(const QVCoEdge& a, const QVCoEdge& b) {
    const QVPosition aEnds[2] = {GetCoEdgeStartPos(a), GetCoEdgeEndPos(a)};
    const QVPosition bEnds[2] = {GetCoEdgeStartPos(b), GetCoEdgeEndPos(b)};
    for (const QVPosition& p : aEnds)
        for (const QVPosition& q : bEnds)
            if (p == q)
                return 1;
    return 0;
}

// 1 when the face is a blend on a surface other than a plane whose chamfer or fillet has sizes of
// sign class 2 (none negative).
int IsCurvedConvexBlend(McPocketRecognitionContext& context, int face) {
    if (GetFaceSurfaceKind(QVFace(face)) == 0)
        return 0;
    CflFeature* blend = nullptr;
    if (!context.GetFaceCflFeature(face, blend) || !blend || !blend->GetGeom())
        return 0;
    return blend->GetGeom()->GetAngleType() == 2 ? 1 : 0;
}

} // namespace

int TransferEdgeMapByMidPoint(const QVTagList& oldEdges, const QVTagList& newEdges,
                              const AQVOrderedMap<int, int>& oldMap, AQVOrderedMap<int, int>& newMap) {
    const int n = oldEdges.GetCount();
    if (n == 0 || newEdges.GetCount() != n)
        return 0;
    // Each new edge's mid position is asked once, not once per old edge.
    std::vector<QVPosition> newMids;
    newMids.reserve(n);
    for (int j = 0; j < n; ++j)
        newMids.push_back(QVEdge(newEdges[j]).GetMidPos());
    for (int i = 0; i < n; ++i) {
        const QVPosition m = QVEdge(oldEdges[i]).GetMidPos();
        for (int j = 0; j < n; ++j) {
            if (!(newMids[j] == m) || newMap.Contains(newEdges[j]))
                continue;
            int face = 0;
            if (oldMap.Lookup(oldEdges[i], face))
                newMap.SetAt(newEdges[j], face);
            break;
        }
    }
    return 1;
}

int PickBoundaryEdgesTouchingFaces(const AQVList<int>& touchFaces, const AQVList<int>& setFaces,
                                   QVTagList& outEdges) {
    if (setFaces.GetCount() == 0 || touchFaces.GetCount() == 0)
        return 0;
    QVRegion region(setFaces, 0);
    // The region owns its boundaries; the copy only names them while the region lives.
    const AQVList<QVBoundary*> boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() != 2 || !boundaries[0] || !boundaries[1])
        return 0;
    AQVList<int> first, second;
    GetFinEdgeTags(*boundaries[0], first);
    GetFinEdgeTags(*boundaries[1], second);
    if (first.GetCount() == 0 || second.GetCount() == 0)
        return 0;
    const QVCoEdge coedge = GetEdgeFirstCoEdge(QVEdge(first[0]));
    const int face = coedge.GetFace().GetTag();
    const int across = coedge.GetAdjacentFace().GetTag();
    const AQVList<int>& chosen = touchFaces.Find(face) || touchFaces.Find(across) ? first : second;
    for (int i = 0; i < chosen.GetCount(); ++i)
        outEdges.push(chosen[i]);
    return outEdges.GetCount() > 0 ? 1 : 0;
}

void DropEndBlendFaces(AQVList<int>& faces) {
    if (faces.GetCount() == 0)
        return;
    const int first = faces[0];
    if (GetFaceSurfaceKind(QVFace(first)) == 0)
        return;
    McPocketRecognitionContext context;
    init_pocket_recognition_context(&context);
    if (IsCurvedConvexBlend(context, first))
        faces.Remove(first);
    if (faces.GetCount() > 0) {
        const int last = faces[faces.GetCount() - 1];
        if (IsCurvedConvexBlend(context, last))
            faces.Remove(last);
    }
    free_pocket_recognition_context(&context);
}

void ChainCoEdgesAcrossFaces(AQVList<int> faces, const QVVector& direction, const QVCoEdge& start,
                             QVTagList& outCoEdges) {
    const int count = faces.GetCount();
    if (count == 0)
        return;
    QVCoEdge current = start;
    AddUniqueTag(outCoEdges, current.GetTag());
    int found = 1;
    for (int i = 1; i < count && found == 1; ++i) {
        found = 0;
        QVTagList outer;
        GetFaceLoopEdges(QVFace(faces[i]), &outer, nullptr);
        for (int k = 0; k < outer.GetCount() && found == 0; ++k) {
            const QVCoEdge c(outer[k]);
            if (parallel(c.GetMidTangent(), direction) != 0)
                continue;
            if (!CoEdgeEndsMeet(c, current))
                continue;
            AddUniqueTag(outCoEdges, c.GetTag());
            current = c;
            found = 1;
        }
    }
}

int CoEdgeEndsTouchFaces(const AQVList<int>& coEdges, const AQVList<int>& faces) {
    if (coEdges.GetCount() != 2 || faces.GetCount() == 0)
        return 0;
    AQVList<int> vertices;
    for (int i = 0; i < 2; ++i) {
        const QVEdge edge = QVCoEdge(coEdges[i]).GetEdge();
        vertices.AddUnique(GetEdgeStartVertex(edge).GetTag());
        vertices.AddUnique(GetEdgeEndVertex(edge).GetTag());
    }
    for (int v = 0; v < vertices.GetCount(); ++v) {
        const QVTagList around = FacesAroundVertex(vertices[v]);
        for (int f = 0; f < faces.GetCount(); ++f)
            if (FindTagInList(around, faces[f]))
                return 1;
    }
    return 0;
}
