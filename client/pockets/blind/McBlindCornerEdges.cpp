// Corner edges: for every pair of faces that follow each other in a pocket's rim, the edge where
// the pair meets (the corner edge between two walls), in rim order.
#include <cfloat>
#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

// The edges the two faces share, each once.
AQVList<int> SharedEdgeTags(const QVFace& p, const QVFace& q) {
    AQVList<int> edges;
    const QVTagList coedges = McPocketRunCache::GetSharedEdges(p, q);
    for (int i = 0; i < coedges.num_entry(); ++i)
        edges.AddUnique(QVCoEdge(coedges[i]).GetEdge().GetTag());
    return edges;
}

// The edge of w at a vertex shared by p and q where more than three edges meet, most nearly
// parallel to the axis; 0 when there is none. The vertices of q and the edges of w are listed only
// once a vertex of p with more than three edges asks for them.
int FindVertexCornerEdge(const QVFace& p, const QVFace& q, const QVFace& w, int previous,
                         const QVUnitVector& axis) {
    QVTagList pVertices;
    QVTagList qVertices;
    McPocketRunCache::GetFaceVertices(p, pVertices);
    AqvLinkList<int> wEdges;
    bool listed = false;
    for (int i = 0; i < pVertices.num_entry(); ++i) {
        if (!pVertices[i])
            continue;
        const QVVertex vertex(pVertices[i]);
        QVTagList edges;
        McPocketRunCache::GetVertexEdges(vertex.GetTag(), edges);
        if (edges.num_entry() <= 3)
            continue;
        if (!listed) {
            McPocketRunCache::GetFaceVertices(q, qVertices);
            GetFaceEdges(w, wEdges);
            listed = true;
        }
        if (!qVertices.find(pVertices[i]))
            continue;
        int chosen = 0;
        double best = -1.0;
        for (int e = 0; e < edges.num_entry(); ++e) {
            const int tag = edges[e];
            if (tag == previous || !wEdges.find(tag))
                continue;
            const QVCoEdge coedge(QVEdge(tag).GetFirstCoEdge());
            const double x = std::fabs(coedge.GetMidTangent() % axis);
            if (x > best + QV_RESABS) {
                best = x;
                chosen = tag;
            }
        }
        if (chosen)
            return chosen;
    }
    return 0;
}

} // namespace

void McBlindPocketRecognizer::FindCornerEdges(McPocketRecord* candidate) {
    if (!candidate || candidate->AuxFlag4 != 0 || candidate->FloorFaces.GetCount() == 0)
        return;
    const QVFace bottom(candidate->FloorFaces[0]);
    QVPosition planePoint;
    QVUnitVector axis;
    m_context.GetFacePlane(bottom, planePoint, axis);
    const AQVList<int>& rim = candidate->Faces9;
    const int n = rim.GetCount();
    int previous = 0;
    int atVertex = 0;
    AQVList<int> chosen;
    for (int i = 0; i < n; ++i) {
        const QVFace p(rim[i]);
        const QVFace q(rim[(i + 1) % n]);
        const AQVList<int> shared = SharedEdgeTags(p, q);
        int edge = 0;
        if (shared.GetCount() == 1) {
            edge = shared[0];
        } else if (shared.GetCount() > 1) {
            const bool sameSurface = McPocketRunCache::AreFacesOnSameSurface(p, q) == 1;
            double best = sameSurface ? DBL_MAX : 0.0;
            for (int s = 0; s < shared.GetCount(); ++s) {
                if (chosen.Find(shared[s]))
                    continue;
                const QVEdge e(shared[s]);
                if (sameSurface) {
                    const double d = bottom.GetDistanceTo(e.GetMidPos());
                    if (d < best - 1e-8) {
                        best = d;
                        edge = shared[s];
                    }
                } else {
                    const double length = McPocketRunCache::GetEdgeLength(e);
                    if (length > best + 1e-8) {
                        best = length;
                        edge = shared[s];
                    }
                }
            }
        }
        if (!edge && candidate->FromBottomSheet == 0) {
            const QVFace w = candidate->WallFaces.Find(p.GetTag()) ? p : q;
            edge = FindVertexCornerEdge(p, q, w, previous, axis);
            if (edge)
                atVertex = 1;
        }
        if (edge) {
            previous = edge;
            chosen.AddUnique(edge);
        }
    }
    candidate->CornerEdges = chosen;
    candidate->HasVertexCorner = atVertex;
}
