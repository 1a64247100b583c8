// Undercut through slots among the faces that the bottom-face phases left without a pocket: a
// floor open at both ends whose two long sides climb across blends to faces that face the floor
// and on to plain top faces. Each slot found becomes a kind-2 pocket along the slot's own axis.
#include <cmath>

#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

// The edges of the concave (1, 3) outer-loop coedges of the faces, each once.
AQVList<int> CollectConcaveOuterEdgesOf(const AQVList<int>& faces) {
    AQVList<int> edges;
    for (int f = 0; f < faces.GetCount(); ++f) {
        QVTagList concave;
        CollectConcaveOuterCoEdges(QVFace(faces[f]), concave);
        for (int i = 0; i < concave.num_entry(); ++i)
            edges.AddUnique(QVCoEdge(concave[i]).GetEdge().GetTag());
    }
    return edges;
}

// 1 when the edge's first coedge runs along the axis at its middle; 0 for a null edge.
int RunsAlongAxis(int edge, const QVUnitVector& axis) {
    const QVCoEdge coedge = GetEdgeFirstCoEdge(QVEdge(edge));
    if (coedge.IsNull())
        return 0;
    const QVUnitVector t = coedge.GetMidTangent();
    return (QVVector(axis) * QVVector(t)).len() < 1e-8 ? 1 : 0;
}

} // namespace

void OrderSlotFaces(McPocketRecord& record) {
    AQVList<int> all(record.WallFaces);
    all.AddAllUnique(record.Faces3);
    record.Faces9.RemoveAll();
    record.CornerEdges.RemoveAll();
    if (record.WallFaces.GetCount() == 0 || record.Faces3.GetCount() == 0)
        return;
    AQVList<int> chain;
    AQVList<int> edges;
    if (ChainFacesByAdjacency(QVFace(record.Faces3[0]), all, chain, edges)) {
        record.Faces9 = chain;
        record.CornerEdges = edges;
        return;
    }
    record.Faces9 = all;
    record.CornerEdges = CollectConcaveOuterEdgesOf(record.WallFaces);
}

void McBlindPocketRecognizer::SplitSlotEndFaces(const QVFace& floor, McPocketRecord& record) {
    QVTagList convex;
    CollectConvexOuterCoEdges(floor, convex);
    if (convex.num_entry() == 0)
        return;
    McPocketRecognitionContext context;
    for (int i = 0; i < convex.num_entry(); ++i) {
        QVCoEdge out;
        CflFeature* blend = nullptr;
        int count = 0;
        if (!context.ResolveBlendedEdge(QVCoEdge(convex[i]), out, blend, count, 1) || out.IsNull())
            continue;
        const QVFace end = out.GetFace();
        if (end.IsNull())
            continue;
        if (QVVector(record.Axis) % QVVector(GetFaceOutwardNormal(end)) < -1e-8)
            record.Faces6.AddUnique(end.GetTag()); // back end
        else
            record.Faces5.AddUnique(end.GetTag()); // front end
    }
}

int McBlindPocketRecognizer::RecognizeThroughSlots(const AQVList<int>& faces,
                                                   AQVList<QVMcPocketFeature*>& features) {
    int result = 0;
    for (int f = 0; f < faces.GetCount(); ++f) {
        const QVFace floor(faces[f]);
        if (!IsSlotFloorCandidate(floor))
            continue;
        QVTagList concave;
        CollectConcaveOuterCoEdges(floor, concave);
        if (concave.num_entry() < 2)
            continue;
        AQVList<int> slotFaces;
        AQVList<int> topFaces;
        if (!FindSlotSides(floor, concave, slotFaces, topFaces) || !AreSidesAlike(floor, concave))
            continue;
        McPocketRecord record;
        record.Kind = 2;
        record.CompletionMark = 1;
        record.WallFaces = slotFaces;
        record.Faces3 = topFaces;
        OrderSlotFaces(record);
        record.Axis = ComputeSlotAxis(slotFaces);
        int along = record.CornerEdges.GetCount() > 0 ? 1 : 0;
        for (int i = 0; i < record.CornerEdges.GetCount() && along; ++i)
            along = RunsAlongAxis(record.CornerEdges[i], record.Axis);
        if (!along)
            continue;
        SplitSlotEndFaces(floor, record);
        if (record.Faces5.GetCount() == 0 || record.Faces6.GetCount() == 0)
            continue;
        CollectEndBlends(record);
        CreateCompletedPocket(floor, record, features);
        result = 1;
    }
    return result;
}
