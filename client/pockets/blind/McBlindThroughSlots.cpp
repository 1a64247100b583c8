// Through slot floors: a floor open at its ends (a convex or blended outer edge) with wall edges
// along its sides and no raised inner loop, and the axis along which the slot runs.
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionContext.h"

int McBlindPocketRecognizer::IsSlotFloorCandidate(const QVFace& face) {
    if (face.IsNull())
        return 0;
    QVTagList outer, inner;
    GetFaceLoopEdges(face, &outer, &inner);
    if (outer.num_entry() == 0)
        return 0;
    McPocketRecognitionContext& context = GetContext();
    int open = 0, walled = 0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        QVCoEdge out;
        CflFeature* blend = nullptr;
        int count = 0;
        if (!open && context.ResolveBlendedEdge(coedge, out, blend, count, 1))
            open = 1;
        int shape = 0;
        if (!walled && ResolveBlendedEdgeWithWidth(context, coedge, out, shape, blend, 1, 1))
            walled = 1;
    }
    if (!open || !walled)
        return 0;
    for (int i = 0; i < inner.num_entry(); ++i) {
        const int code = QVCoEdge(inner[i]).GetConvexity();
        if (code != 0 && code != 2 && code != 5)
            return 0;
    }
    return 1;
}

QVUnitVector ComputeSlotAxis(const AQVList<int>& slotFaces) {
    QVVector sum(0, 0, 0);
    QVUnitVector reference;
    int haveReference = 0;
    for (int f = 0; f < slotFaces.GetCount(); ++f) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(slotFaces[f]), &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            const QVCoEdge coedge(outer[i]);
            if (!slotFaces.Find(coedge.GetAdjacentFace().GetTag()))
                continue;
            QVUnitVector t = coedge.GetMidTangent();
            if (!haveReference) {
                reference = t;
                haveReference = 1;
            } else if (t % reference < -1e-8) {
                t = QVUnitVector(-1.0 * QVVector(t));
            }
            sum = sum + QVVector(t);
        }
    }
    const QVUnitVector axis = normalise(sum);
    return QVUnitVector(-1.0 * QVVector(axis));
}
