#include "featuremodel/CMfgWallChainFeature.h"

#include <cmath>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"

CMfgWallChainFeature::CMfgWallChainFeature() : m_Origin{0, 0, 0}, m_Direction{0, 0, 0} {}

CMfgWallChainFeature::~CMfgWallChainFeature() {
    const int n = m_Bodies.GetCount();
    for (int i = 0; i < n; ++i) {
        QVBody body(m_Bodies[i]);
        if (body.GetTag() != 0) (void)body.DeleteBody();
    }
    m_Bodies.RemoveAll();
}

void CMfgWallChainFeature::SetBodies(AQVList<int>& bodies) {
    if (&bodies == &m_Bodies) return;
    m_Bodies.RemoveAll();
    m_Bodies.AddAll(bodies);
}
void CMfgWallChainFeature::SetEdges(AQVList<int>& edges) {
    if (&edges == &m_Edges) return;
    m_Edges.RemoveAll();
    m_Edges.AddAll(edges);
}
void CMfgWallChainFeature::GetBodies(AQVList<int>& bodies) {
    if (&bodies == &m_Bodies) return;
    bodies.RemoveAll();
    bodies.AddAll(m_Bodies);
}
void CMfgWallChainFeature::GetEdges(AQVList<int>& edges) {
    if (&edges == &m_Edges) return;
    edges.RemoveAll();
    edges.AddAll(m_Edges);
}
void CMfgWallChainFeature::SetOriginAndDirection(const double origin[3], const double direction[3]) {
    for (int i = 0; i < 3; ++i) {
        m_Origin[i] = origin[i];
        m_Direction[i] = direction[i];
    }
}
void CMfgWallChainFeature::GetOriginAndDirection(double origin[3], double direction[3]) const {
    for (int i = 0; i < 3; ++i) {
        origin[i] = m_Origin[i];
        direction[i] = m_Direction[i];
    }
}

void WallChainTopology::GetLoopWalk(int face, AQVList<int>& coedges) {
    AqvLinkList<int> all;
    MILFace(face).GetCoEdges(all);
    for (int i = 0; i < all.num_entry(); ++i) coedges.Append(all[i]);
}
int WallChainTopology::GetPartner(int coedge) { return MILCoEdge(coedge).GetPartner().GetTag(); }
int WallChainTopology::GetFace(int coedge) { return MILCoEdge(coedge).GetFace().GetTag(); }
void WallChainTopology::GetOppositeCoEdges(int, AQVList<int>&) {
    // The kernel layer answers no opposite co-edges yet: every walk ends at its first step.
}
QVPosition WallChainTopology::GetCoEdgeStart(int coedge) { return MILCoEdge(coedge).GetStartPos().GetValue(); }
QVPosition WallChainTopology::GetCoEdgeEnd(int coedge) { return MILCoEdge(coedge).GetEndPos().GetValue(); }
void WallChainTopology::GetFaceEdges(int face, AQVList<int>& edges) {
    AqvLinkList<int> all;
    MILFace(face).GetEdges(all);
    for (int i = 0; i < all.num_entry(); ++i) edges.Append(all[i]);
}
int WallChainTopology::GetEdgeFirstCoEdge(int edge) { return MILEdge(edge).GetFirstCoEdge().GetTag(); }
QVPosition WallChainTopology::GetEdgeStart(int edge) { return MILEdge(edge).GetStartPos().GetValue(); }
QVPosition WallChainTopology::GetEdgeEnd(int edge) { return MILEdge(edge).GetEndPos().GetValue(); }
QVUnitVector WallChainTopology::GetFaceNormal(int face, const QVPosition& position) {
    return MILFace(face).GetNormalAtPoint(position).GetValue();
}
QVPosition WallChainTopology::GetFaceInteriorPoint(int face) {
    const MILFace f(face);
    QVPosition centre;
    f.GetMassCentre(&centre, 0.999);
    return f.GetClosestPointOn(centre).GetValue();
}

int CMfgWallChainFeature::BuildWallChains(CMfgPtrList& features) {
    WallChainTopology topology;
    return BuildWallChains(features, topology);
}

namespace {

CMfgFeature* At(const CMfgPtrList& list, int i) {
    CMfgPtrList::POSITION pos = list.FindIndex(i);
    return pos ? static_cast<CMfgFeature*>(list.GetAt(pos)) : nullptr;
}

}  // namespace

int CMfgWallChainFeature::BuildWallChains(CMfgPtrList& features, WallChainTopology& topology) {
    if (features.IsEmpty()) return 0;
    const CMfgPtrList copy(features);
    for (CMfgPtrList::POSITION pos = copy.GetHeadPosition(); pos;) {
        CMfgFeature* item = static_cast<CMfgFeature*>(copy.GetNext(pos));
        if (!item) continue;
        const int type = item->GetType();
        if (type != 4 && type != 6 && type != 8) continue;
        // The chain of next features; a chain that loops back ends where it started.
        int guard = 0;
        for (CMfgFeature* f = item; f && guard < 100000; ++guard) {
            CMfgMillingFeature* m = dynamic_cast<CMfgMillingFeature*>(f);
            if (m) {
                if (m->HasIslands()) {
                    CMfgPtrList islands;
                    m->GetIslands(islands);
                    for (int i = 0; i < islands.GetCount(); ++i) {
                        CMfgMillingFeature* island = dynamic_cast<CMfgMillingFeature*>(At(islands, i));
                        if (island && IsWallChainCandidate(island, topology)) BuildMillingWallChain(island, topology);
                    }
                }
                if (IsWallChainCandidate(m, topology)) BuildMillingWallChain(m, topology);
            }
            CMfgFeature* next = nullptr;
            f->GetNextFeature(next);
            if (next == item) break;
            f = next;
        }
    }
    return 1;
}

int CMfgWallChainFeature::IsWallChainCandidate(CMfgMillingFeature* f, WallChainTopology& topology) {
    if (!f) return 0;
    CMfgPtrList bottom, top;
    const int n = f->GetBottomFilletFeatures(bottom);
    AQVList<int> csfs;
    f->GetCSFs(csfs);
    if (n > 0 && n < csfs.GetCount()) return 0;
    double direction[3] = {0, 0, 0};
    f->GetDirection(direction);
    if (!HasUniformWallAngle(csfs, direction, topology)) return 0;
    if (!HasUniformBlends(bottom, bottom.GetCount())) return 0;
    const int m = f->GetTopFilletFeatures(top);
    return HasUniformBlends(top, m);
}

int CMfgWallChainFeature::HasUniformWallAngle(const AQVList<int>& faces, const double direction[3],
                                              WallChainTopology& topology) {
    if (faces.GetCount() < 2) return 1;
    const QVVector d = normalise(QVVector(direction[0], direction[1], direction[2]));
    double previous = 0.0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVPosition p = topology.GetFaceInteriorPoint(faces[i]);
        const QVUnitVector normal = topology.GetFaceNormal(faces[i], p);
        double angle = 0.0;
        normal.angle(d, angle);
        if (i > 0 && !(std::fabs(angle - previous) < QV_RESABS)) return 0;
        previous = angle;
    }
    return 1;
}

int CMfgWallChainFeature::HasUniformBlends(CMfgPtrList& fillets, int count) {
    int counted = 0, filletCount = 0, chamferCount = 0;
    int haveFillet = 0, haveChamfer = 0;
    double filletRef = 0.0, chamferRef = 0.0;
    for (int i = 0; i < count; ++i) {
        CMfgFilletFeature* f = dynamic_cast<CMfgFilletFeature*>(At(fillets, i));
        if (!f || !f->GetCflFeature()) continue;
        const int kind = f->GetKind();
        if (kind != 1 && kind != 2) continue;
        ++counted;
        const CflGeom* geom = f->GetCflFeature()->GetGeom();
        if (kind == 1) {
            ++filletCount;
            if (f->GetGeometryType() == 3) continue;
        } else {
            ++chamferCount;
            if (f->GetGeometryType() == 5) continue;
        }
        const double value = geom && geom->values.size() > 1 ? geom->values[1] : 0.0;
        int& have = kind == 1 ? haveFillet : haveChamfer;
        double& ref = kind == 1 ? filletRef : chamferRef;
        if (have && !(std::fabs(value - ref) < QV_RESABS)) return 0;
        have = 1;
        ref = value;
    }
    return filletCount == counted || chamferCount == counted ? 1 : 0;
}

int CMfgWallChainFeature::NextEdgeAtVertex(int q, QVPosition& a, int r, WallChainTopology& topology) {
    AQVList<int> qEdges, rEdges;
    topology.GetFaceEdges(q, qEdges);
    topology.GetFaceEdges(r, rEdges);
    for (int i = 0; i < rEdges.GetCount(); ++i) {
        const int edge = rEdges[i];
        if (qEdges.Find(edge)) continue;
        const int coedge = topology.GetEdgeFirstCoEdge(edge);
        if (coedge == 0) continue;
        const QVPosition s = topology.GetCoEdgeStart(coedge), e = topology.GetCoEdgeEnd(coedge);
        if (s == a) {
            a = e;
            return edge;
        }
        if (e == a) {
            a = s;
            return edge;
        }
    }
    return 0;
}

int CMfgWallChainFeature::FindEndFaceEdgeChain(CMfgMillingFeature* pocket, WallChainTopology& topology,
                                               QVPosition& point, QVUnitVector& normal, AQVList<int>& edges) {
    if (!pocket) return 0;
    AQVList<int> five, six, w;
    pocket->GetFaceIds5(five);
    pocket->GetFaceIds6(six);
    if (five.GetCount() == 0 || six.GetCount() == 0) return 0;
    const int e6 = six[0];
    AQVList<int> faces;
    pocket->GetFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!six.Find(faces[i]) && !five.Find(faces[i])) w.Append(faces[i]);

    AQVList<int> walk, starts;
    topology.GetLoopWalk(e6, walk);
    for (int i = 0; i < walk.GetCount(); ++i)
        if (w.Find(topology.GetFace(topology.GetPartner(walk[i])))) starts.AddUnique(walk[i]);
    if (starts.GetCount() == 0) return 0;

    auto across = [&](int coedge) { return topology.GetFace(topology.GetPartner(coedge)); };
    for (int s = 0; s < starts.GetCount(); ++s) {
        int p = starts[s];
        QVPosition a = topology.GetCoEdgeStart(topology.GetPartner(p));
        int r = across(p);
        edges.RemoveAll();
        int found = 1;
        // Each step crosses one co-edge; the walk may not take more steps than there are co-edges
        // of the walked faces, and it ends where a co-edge has no opposite one, since the next step
        // would only cross back to the face it came from.
        int bound = 4;
        for (int i = 0; i < w.GetCount(); ++i) {
            AQVList<int> c;
            topology.GetLoopWalk(w[i], c);
            bound += 2 * c.GetCount();
        }
        int steps = 0;
        while (w.Find(across(p))) {
            if (++steps > bound) {
                found = 0;
                break;
            }
            r = across(p);
            const int q = topology.GetFace(p);
            p = topology.GetPartner(p);
            const int edge = NextEdgeAtVertex(q, a, r, topology);
            if (edge == 0) {
                found = 0;
                break;
            }
            edges.AddUnique(edge);
            AQVList<int> opposite;
            topology.GetOppositeCoEdges(p, opposite);
            if (opposite.GetCount() == 0) {
                found = 0;
                break;
            }
            p = opposite[0];
        }
        if (!found || edges.GetCount() == 0) {
            edges.RemoveAll();
            continue;
        }
        point = topology.GetEdgeEnd(edges[edges.GetCount() - 1]);
        normal = topology.GetFaceNormal(r, point);
        return 1;
    }
    edges.RemoveAll();
    return 0;
}

int CMfgWallChainFeature::IsPlanarEdgeChain(const AQVList<int>& edges, WallChainTopology& topology,
                                            QVPosition& point, QVUnitVector& normal) {
    if (edges.GetCount() == 0) return 0;
    if (edges.GetCount() == 1) return 1;
    QVUnitVector n;
    for (int i = 0; i + 1 < edges.GetCount(); ++i) {
        const QVPosition s0 = topology.GetEdgeStart(edges[i]), e0 = topology.GetEdgeEnd(edges[i]);
        const QVPosition s1 = topology.GetEdgeStart(edges[i + 1]), e1 = topology.GetEdgeEnd(edges[i + 1]);
        n = normalise((s0 - e0) * (s1 - e1));
        if (!s0.is_on_plane(s0, n) || !s1.is_on_plane(s0, n) || !e0.is_on_plane(s0, n) || !e1.is_on_plane(s0, n))
            return 0;
        point = s0;
    }
    normal = n;
    return 1;
}

void CMfgWallChainFeature::AttachWallChain(const AQVList<int>& bodies, const AQVList<int>& edges,
                                           const QVPosition& origin, const double direction[3],
                                           CMfgFeature* feature) {
    if (!feature) return;
    CMfgWallChainFeature* chain = new CMfgWallChainFeature;
    AQVList<int> b, e;
    b.AddAllUnique(bodies);
    e.AddAllUnique(edges);
    chain->SetBodies(b);
    chain->SetEdges(e);
    const double o[3] = {origin.x(), origin.y(), origin.z()};
    chain->SetOriginAndDirection(o, direction);
    feature->SetWallChain(chain);
}

void CMfgWallChainFeature::BuildMillingWallChain(CMfgMillingFeature* f, WallChainTopology& topology) {
    if (!f || f->GetType() != 4) return;
    // The pocket path: a chain of the model's own edges. The general path, which cuts new
    // section bodies from the walls, needs surface intersection and trimming that the kernel
    // layer does not offer yet; such features get no chain.
    QVPosition point;
    QVUnitVector normal;
    AQVList<int> edges;
    if (!FindEndFaceEdgeChain(f, topology, point, normal, edges)) return;
    QVPosition origin = point;
    QVUnitVector planeNormal;
    if (!IsPlanarEdgeChain(edges, topology, origin, planeNormal)) return;
    double direction[3] = {0, 0, 0};
    if (edges.GetCount() > 1) {
        direction[0] = planeNormal.x();
        direction[1] = planeNormal.y();
        direction[2] = planeNormal.z();
    }
    AttachWallChain(AQVList<int>(), edges, origin, direction, f);
}
