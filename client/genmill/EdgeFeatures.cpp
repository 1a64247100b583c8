#include "genmill/EdgeFeatures.h"

#include <unordered_map>

#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "modelutil/FaceSurfaceParams.h"
#include "containers/AQVLinList.h"
#include "modelutil/TopologyAccessors.h"

namespace {

void ToArray(const QVPosition& p, double out[3]) {
    out[0] = p.x();
    out[1] = p.y();
    out[2] = p.z();
}

// The set-up direction a planar face offers at the edge: against its outward normal; the zero
// vector for a face that is not planar.
void SetupDirectionOf(const QVFace& face, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    if (face.IsNull()) return;
    const MILResult<int> planar = IsFacePlanar(MILFace(face.GetTag()));
    if (!planar.IsOk() || !planar.GetValue()) return;
    const QVUnitVector n = face.GetPlaneNormal();
    out[0] = -n.x();
    out[1] = -n.y();
    out[2] = -n.z();
}

// The end type of a vertex kind: no concave edge there is a through end, a concave one a blind
// end; an end without vertex stays unknown (0).
void SetEndType(CMfgEdgeFeature* feature, int end, int kind) {
    const int type = kind == 0 ? 3 : kind == 1 ? 1 : -1;
    if (type < 0) return;
    if (end == 1)
        feature->SetEnd1Type(type);
    else
        feature->SetEnd2Type(type);
}

// Whether a concave edge meets a vertex, asked once per vertex, with the convexity of each co-edge
// worked out once: the edges of one feature list share their vertices, and each vertex's edges
// are classified again for every edge ending there otherwise. Answers as the co-edge's own
// question does: 1 when a co-edge of an edge at the vertex is concave at its middle, 0 when none
// is, 4 when the co-edge has no edge or the end no vertex.
class ConcaveVertexCache {
public:
    int HasConcaveEdgeAtVertex(const QVCoEdge& coedge, int atEnd) {
        const MILEdge edge = coedge.MILCoEdge::GetEdge();
        if (edge.IsNull()) return 4;
        const MILVertex vertex = atEnd ? edge.GetEndVertex() : edge.GetStartVertex();
        if (vertex.IsNull()) return 4;
        const auto known = m_vertices.find(vertex.GetTag());
        if (known != m_vertices.end()) return known->second;
        AqvLinkList<int> edges;
        vertex.GetAllEdges(edges);
        int found = 0;
        for (int i = 0; i < edges.num_entry() && !found; ++i) {
            AqvLinkList<int> coedges;
            MILEdge(edges[i]).GetAllCoEdges(coedges);
            for (int j = 0; j < coedges.num_entry() && !found; ++j) found = IsConcave(coedges[j]);
        }
        m_vertices.emplace(vertex.GetTag(), found);
        return found;
    }

private:
    int IsConcave(int coedge) {
        const auto known = m_coedges.find(coedge);
        if (known != m_coedges.end()) return known->second;
        int code = EDGE_UNCLASSIFIED;
        double angle = 0.0;
        MILCoEdge(coedge).GetMidConvexity(code, angle);
        const int concave = code == EDGE_CONCAVE ? 1 : 0;
        m_coedges.emplace(coedge, concave);
        return concave;
    }

    std::unordered_map<int, int> m_vertices;
    std::unordered_map<int, int> m_coedges;
};

}  // namespace

int BuildEdgeFeatures(void*, const AQVList<int>& edges, CMfgPtrList& features) {
    if (edges.GetCount() == 0) return 0;
    CMfgFeatureFactory factory;
    ConcaveVertexCache concave;
    for (int i = 0; i < edges.GetCount(); ++i) {
        auto* feature = dynamic_cast<CMfgEdgeFeature*>(factory.CreateFeature(45, nullptr));
        if (!feature) continue;
        feature->SetEdge(edges[i]);
        const QVCoEdge coedge = GetEdgeFirstCoEdge(QVEdge(edges[i]));
        double p[3];
        const QVPosition end = GetCoEdgeEndPos(coedge), start = GetCoEdgeStartPos(coedge);
        ToArray(end, p);
        feature->SetEndPosition1(p);
        ToArray(start, p);
        feature->SetEndPosition2(p);
        double d[3];
        SetupDirectionOf(coedge.GetFace(), d);
        feature->SetSetupDirection1(d);
        SetupDirectionOf(GetPartnerCoEdge(coedge).GetFace(), d);
        feature->SetSetupDirection2(d);
        SetEndType(feature, 1, concave.HasConcaveEdgeAtVertex(coedge, 1));
        SetEndType(feature, 2, concave.HasConcaveEdgeAtVertex(coedge, 0));
        if (end == start) {
            // A closed edge has no end to stop at.
            feature->SetEnd1Type(3);
            feature->SetEnd2Type(3);
        }
        features.AddTail(feature);
    }
    return 1;
}
