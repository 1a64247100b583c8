// Closed wall-loop pockets: the walls reached across the coedges of an opening loop, the blends
// crossed on the way, floor faces without holes on one plane, and the corner edges of the walls.
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

// Resolves each coedge of the loop across blends in loop order until one fails; the visitor sees
// the coedge reached and the blend crossed. 1 when every coedge resolved (0 without coedges).
template <class Visit> int ResolveLoopCoEdges(const QVLoop& loop, Visit visit) {
    if (loop.IsNull())
        return 0;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    if (coedges.num_entry() == 0)
        return 0;
    McPocketRecognitionContext context;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        QVCoEdge reached;
        CflFeature* blend = nullptr;
        int n = 0;
        if (!context.ResolveBlendedEdge(QVCoEdge(coedges[i]), reached, blend, n, 1))
            return 0;
        visit(reached, blend);
    }
    return 1;
}

} // namespace

int CollectLoopWallFaces(const QVLoop& loop, AQVList<int>& walls) {
    const int resolved = ResolveLoopCoEdges(loop, [&walls](const QVCoEdge& reached, CflFeature*) {
        const QVFace face = reached.GetFace();
        if (!face.IsNull())
            walls.AddUnique(face.GetTag());
    });
    if (resolved)
        walls.Reverse();
    return resolved;
}

void CollectLoopBlendFeatures(const QVLoop& loop, AQVList<CflFeature*>& blends) {
    ResolveLoopCoEdges(loop, [&blends](const QVCoEdge&, CflFeature* blend) {
        if (blend)
            blends.AddUnique(blend);
    });
}

int FaceHasInnerLoops(const QVFace& face) {
    if (face.IsNull())
        return 0;
    QVTagList inner;
    GetFaceOuterInnerLoops(face, nullptr, &inner);
    return inner.num_entry() > 0 ? 1 : 0;
}

int CollectWallCornerEdges(const AQVList<int>& walls, AQVList<int>& edges) {
    const int n = walls.GetCount();
    for (int i = 0; i < n; ++i) {
        const int b = walls[(i + 1) % n];
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(QVFace(walls[i]), &outer, nullptr);
        int found = 0;
        for (int k = 0; k < outer.num_entry() && !found; ++k) {
            const QVCoEdge c(outer[k]);
            if (c.GetAdjacentFace().GetTag() == b && b != walls[i]) {
                edges.AddUnique(c.GetEdge().GetTag());
                found = 1;
            }
        }
        if (!found)
            return 0;
    }
    return 1;
}
