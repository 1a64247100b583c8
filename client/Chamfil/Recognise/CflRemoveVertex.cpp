// Strategy 2 of blend-face removal: a three-sided vertex blend becomes a sharp corner of three
// planar faces meeting at an apex, each continuing one of the faces around the corner.
#include "Chamfil/Recognise/CflRemoveShared.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"

// Rebuilds the blend face in place: its three boundary edges are split, two new faces are cut from
// it, and all three faces become planes through a common apex. Returns 1 when rebuilt. A return of
// 0 does not undo edits already made to the body.
int CflFilletRemover::RemoveVertexBlend(CflFeature* feature, int /*body*/) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data)
        return 0;
    const QVFace blend(data->GetBlendFaces().FirstOrZero());
    QVCoEdge start;
    if (!CflRemovalLoopStart(blend, start))
        return 0;

    AQVList<int> loop, madeFaces;
    QVCoEdge c = start;
    for (int guard = 0; guard < 100000 && !c.IsNull(); ++guard) {
        loop.Append(c.GetTag());
        // The walk steps on before it makes the slit face, so the start coedge is handled last,
        // when c comes round to it again.
        c = QVCoEdge(c.MILCoEdge::GetNext().GetTag());
        int ok = 0;
        const int face = MakeSlitFace(c.GetPartner().GetTag(), ok);
        if (!ok)
            return 0;
        if (face != 0)
            madeFaces.AddUnique(face);
        if (c == start)
            break;
    }
    if (loop.GetCount() != 3)
        return 0;

    QVCoEdge ci[3];
    QVEdge g[3];
    MILVertex v[3];
    QVPosition p[3], k[3];
    CflRemovalVertexPositions at;
    for (int i = 0; i < 3; ++i) {
        ci[i] = QVCoEdge(loop[i]);
        g[i] = QVEdge(ci[i].GetEdge());
        v[i] = ci[i].MILCoEdge::GetStartVertex();
        p[i] = v[i].GetPoint().GetValue();
        CflRemovalRecordEnds(g[i], at);
    }
    for (int i = 0; i < 3; ++i)
        if (!GetCoEdgeCorner(ci[i].GetTag(), k[i]))
            return 0;
    // The apex lies where two lines meet, each through a corner and normal to the plane of that
    // corner and its edge's ends. With p = (1,0,0), (0,1,0), (0,0,1) and corners k[0] = (1,1,0),
    // k[1] = (0,1,1), the lines run along z and x and meet at (1,1,1).
    const QVVector n1 = CflRemovalUnit((p[0] - k[0]) * (p[1] - k[0]));
    const QVVector n2 = CflRemovalUnit((p[1] - k[1]) * (p[2] - k[1]));
    QVPosition apex;
    if (!CflRemovalLineLineNearest(k[0], n1, k[1], n2, apex))
        return 0;

    const QVEulerOps euler;
    MILVertex w[3], wa;
    QVEdge h[3], t1, t2, t3;
    QVFace f1, f2;
    for (int i = 0; i < 3; ++i)
        if (!euler.SplitEdge(g[i], v[i], w[i], h[i]))
            return 0;
    if (!euler.MakeEdgeFace(QVLoop(ci[0].MILCoEdge::GetLoop().GetTag()), w[0], w[1], t1, f1))
        return 0;
    // Splitting t1 at its start gives the vertex wa, which becomes the apex. It must exist before
    // f2 can be cut off between w[2] and wa.
    if (!euler.SplitEdge(t1, t1.MILEdge::GetStartVertex(), wa, t2))
        return 0;
    if (!euler.MakeEdgeFace(QVLoop(ci[2].MILCoEdge::GetLoop().GetTag()), w[2], wa, t3, f2))
        return 0;

    if (!CflRemovalMoveVertex(w[0], k[0], at) || !CflRemovalMoveVertex(w[1], k[1], at) ||
        !CflRemovalMoveVertex(w[2], k[2], at) || !CflRemovalMoveVertex(wa, apex, at))
        return 0;

    // Each face takes the plane through one old blend vertex and the two corners beside it: f1
    // around p[1] uses k[0] and k[1].
    if (!CflRemovalPutPlane(blend, k[1], CflRemovalUnit((k[2] - p[2]) * (k[1] - p[2]))) ||
        !CflRemovalPutPlane(f1, k[0], CflRemovalUnit((k[1] - p[1]) * (k[0] - p[1]))) ||
        !CflRemovalPutPlane(f2, k[2], CflRemovalUnit((k[0] - p[0]) * (k[2] - p[0]))))
        return 0;

    AQVList<int> straightened;
    const QVEdge edges[9] = {g[0], h[0], g[1], h[1], g[2], h[2], t1, t3, t2};
    for (const QVEdge& edge : edges) {
        if (!CflRemovalPutMappedLine(edge, at, 0))
            return 0;
        straightened.Append(edge.GetTag());
    }
    RepairEdgeCurves(straightened);
    FinishCreatedFaces(madeFaces);
    for (const QVFace& face : {blend, f1, f2}) {
        QVTagList around;
        GetAdjacentFacesByLoop(face, around, nullptr, nullptr);
        RepairFaultyFaces(around);
    }
    return 1;
}
