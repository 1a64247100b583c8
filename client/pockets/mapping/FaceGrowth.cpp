// The face list growth of the face entries.
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"

namespace {

// The face across the co-edge, stepping over a smooth blend; 0 when none.
int FaceAcross(const GeomUtil& util, const QVCoEdge& coedge) {
    const QVCoEdge across = util.GetCoEdgeAcrossSmoothEdge(coedge, 1, 0);
    if (across.IsNull())
        return 0;
    return across.GetFace().GetTag();
}

} // namespace

void CMfgMcPocketMapper::ExpandPickedFacesByEnclosure(AQVList<int>& faces) {
    const AQVList<int> picked = faces;
    AQVList<int> accepted, rejected;
    GeomUtil util;
    for (int i = 0; i < picked.GetCount(); ++i) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(picked[i]), &outer, nullptr);
        for (int c = 0; c < outer.GetCount(); ++c) {
            const int r = FaceAcross(util, QVCoEdge(outer[c]));
            if (r == 0 || picked.Find(r) || rejected.Find(r) || accepted.Find(r))
                continue;
            // Enclosed: some inner loop of r leads only to picked faces.
            QVTagList loops;
            GetFaceOuterInnerLoops(QVFace(r), nullptr, &loops);
            int enclosed = 0;
            {
                for (int l = 0; l < loops.GetCount() && !enclosed; ++l) {
                    const QVLoop loop(loops[l]);
                    QVTagList coedges;
                    loop.GetCoEdges(coedges);
                    int all = coedges.GetCount() > 0 ? 1 : 0;
                    for (int k = 0; k < coedges.GetCount() && all; ++k) {
                        const int across = FaceAcross(util, QVCoEdge(coedges[k]));
                        if (!picked.Find(across))
                            all = 0;
                    }
                    enclosed = all;
                }
            }
            if (enclosed) {
                accepted.AddUnique(r);
            } else {
                rejected.AddUnique(r);
            }
        }
    }
    faces.AddAllUnique(accepted);
}

void CMfgMcPocketMapper::ExpandPickedFacesByConcaveEdges(AQVList<int>& faces) {
    AQVList<int> result;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int f = faces[i];
        AQVList<int> neighbours;
        int count = 0;
        QVTagList outer;
        GetFaceLoopEdges(QVFace(f), &outer, nullptr);
        for (int c = 0; c < outer.GetCount(); ++c) {
            const QVCoEdge coedge(outer[c]);
            const int g = coedge.GetAdjacentFace().GetTag();
            McPocketCflFaceAttribute* mark = g ? GetMcPocketCflFaceAttribute(g) : nullptr;
            CflFeature* blend = mark ? mark->GetCflFeature() : nullptr;
            if (blend && blend->GetData()) {
                CflFeatureData* data = blend->GetData();
                if (data->GetSide1Faces().Find(f)) {
                    neighbours.AddAllUnique(data->GetSide2Faces());
                } else if (data->GetSide2Faces().Find(f)) {
                    neighbours.AddAllUnique(data->GetSide1Faces());
                } else {
                    continue;
                }
                if (blend->GetGeom() && blend->GetGeom()->GetAngleType() == 1)
                    ++count;
            } else {
                const int convexity = coedge.GetConvexity();
                if (convexity == 1 || convexity == 3)
                    ++count;
                if (g)
                    neighbours.AddUnique(g);
            }
        }
        if (count > 0) {
            result.AddAllUnique(neighbours);
            result.AddUnique(f);
        }
    }
    if (result.GetCount() > 0)
        faces = result;
}

int CMfgMcPocketMapper::WalkAdjacentFaces(QVFace& start, const AQVList<int>& candidates, AQVList<int>& walk) {
    for (bool moved = true; moved;) {
        moved = false;
        QVTagList outer;
        GetFaceLoopEdges(start, &outer, nullptr);
        for (int c = 0; c < outer.GetCount() && !moved; ++c) {
            const int next = QVCoEdge(outer[c]).GetAdjacentFace().GetTag();
            if (!candidates.Find(next) || walk.Find(next))
                continue;
            walk.Add(next);
            start = QVFace(next);
            moved = true;
        }
    }
    return 0;
}
