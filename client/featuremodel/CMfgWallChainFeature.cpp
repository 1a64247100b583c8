/*
 * Gives milling and hole features a wall chain: a run of edges that follows the wall in one plane.
 * BuildWallChains sorts the features by type; the builders then look for a start co-edge, lay a
 * section plane through a point there and walk from face to face, cutting one wire piece per face.
 * Some pockets instead use edges the model already has. Tags, points and normals are fetched
 * through the WallChainTopology object handed down all calls. The finished lists go to
 * AttachWallChain, and a chain feature deletes the bodies it holds when it is destroyed.
 */
#include "featuremodel/CMfgWallChainFeature.h"

#include <cmath>
#include <unordered_set>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/WallChainRoutines.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "modelutil/CurveEdgeGeometry.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/KernelIntersections.h"
#include "modelutil/TopologyAccessors.h"

CMfgWallChainFeature::CMfgWallChainFeature() : m_Origin{0, 0, 0}, m_Direction{0, 0, 0} {}

// Only bodies are deleted, never the tags in m_Edges: an edge of a wire body goes with its body,
// and on the pocket path the edges belong to the part itself and have to outlive the chain.
CMfgWallChainFeature::~CMfgWallChainFeature() {
    const int n = m_Bodies.GetCount();
    for (int i = 0; i < n; ++i) {
        QVBody body(m_Bodies[i]);
        if (body.GetTag() != 0) (void)body.DeleteBody();
    }
    m_Bodies.RemoveAll();
}

void CMfgWallChainFeature::SetBodies(AQVList<int>& bodies) {
    // Without this test RemoveAll would empty the source before it is copied. The other list
    // setter and both getters need the same guard.
    if (&bodies == &m_Bodies) return;
    m_Bodies.RemoveAll();
    m_Bodies.AddAll(bodies);
}
void CMfgWallChainFeature::SetEdges(AQVList<int>& edges) {
    if (&edges == &m_Edges) return;
    m_Edges.RemoveAll();
    m_Edges.AddAll(edges);
}
// Replaces the caller's content. The tags still name bodies that this chain deletes in its
// destructor, so they are of use only while the chain lives.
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
    QVTagList all;
    GetFaceAllLoopEdges(QVFace(face), &all);
    for (int i = 0; i < all.num_entry(); ++i) coedges.Append(all[i]);
}
int WallChainTopology::GetPartner(int coedge) { return MILCoEdge(coedge).GetPartner().GetTag(); }
int WallChainTopology::GetFace(int coedge) { return MILCoEdge(coedge).GetFace().GetTag(); }
// Appends without clearing, so callers pass a fresh list. The walks in this file go on from the
// first entry and treat an empty list as the end of the way.
void WallChainTopology::GetOppositeCoEdges(int coedge, AQVList<int>& opposite) {
    QVTagList found;
    GeomUtil().FindOppositeCoEdges(QVCoEdge(coedge), &found, 1, 0, 0);
    for (int i = 0; i < found.num_entry(); ++i) opposite.Append(found[i]);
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
QVPosition WallChainTopology::GetFaceInteriorPoint(int face) { return ::GetFaceInteriorPoint(QVFace(face)); }
QVPosition WallChainTopology::GetCoEdgeMidPos(int coedge) { return QVCoEdge(coedge).GetMidPos(); }
QVPosition WallChainTopology::GetClosestPointOnEdge(int coedge, const QVPosition& position) {
    QVPosition closest = position;
    // On failure the given position itself is returned, so a walk still has a point to go on from.
    if (!::GetClosestPointOnEdge(QVCoEdge(coedge).GetEdge(), position, closest, nullptr)) return position;
    return closest;
}
int WallChainTopology::GetFaceSurfaceKind(int face) { return ::GetFaceSurfaceKind(QVFace(face)); }
// Finds the face point lying furthest against the axis direction and moves it onto the axis line
// at the same height. With the axis point (0, 0, 0), the axis (0, 0, 1) and the extreme point (5,
// 0, -20), the result is (0, 0, -20). A surface of another kind, a zero axis or a failed search
// gives a default position.
QVPosition WallChainTopology::GetFaceAxialEnd(int face) {
    const QVFace f(face);
    int kind = 5, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    if (!GetFaceSurfaceData(f, kind, approximated, point, axis, first, second) || kind != 1) return QVPosition();
    const QVVector a(axis.x(), axis.y(), axis.z());
    if (!(a.len() > 0.0)) return QVPosition();
    // Two directions across the axis break ties between points of the same height.
    QVVector across = a * QVVector(1, 0, 0);
    // The length of the cross product is the sine of the angle between the axis and X. Below 0.1,
    // about 6 degrees, the direction would be poorly defined, so Y is used: an axis (1, 0, 0)
    // gives length 0 with X but (0, 0, 1) with Y.
    if (across.len() < 0.1) across = a * QVVector(0, 1, 0);
    across = normalise(across);
    QVPosition extreme;
    if (!FindFaceExtremePos(f, -a, across, a * across, extreme)) return QVPosition();
    return point + ((extreme - point) % a) * a;
}
int WallChainTopology::CreatePlane(const QVPosition& point, const QVUnitVector& normal) {
    const QVVector n(normal.x(), normal.y(), normal.z());
    // Tells a real unit vector from a zero one. The 0 returned here is what MakeSectionSegment
    // takes as having no plane to cut with.
    if (!(n.len() > 0.5)) return 0;
    QVVector reference = n * QVVector(1, 0, 0);
    if (reference.len() < 0.1) reference = n * QVVector(0, 1, 0);
    reference = normalise(reference);
    return CreatePlaneEntity(point, n, reference);
}
// Intersects the face's surface with the section plane, trims the curve through a to the stretch
// between a and b, and wraps it in a wire body. Nothing is appended when a step fails, so a face
// may add no piece while the walk around it goes on.
void WallChainTopology::MakeSectionSegment(int face, const WallSectionPlane& plane, const QVPosition& a,
                                           const QVPosition& b, AQVList<int>& bodies, AQVList<int>& edges) {
    if (plane.surface == 0 || face == 0) return;
    const QVFace f(face);
    QVTagList curves;
    if (!QVGeomUtil().SurfaceSurfaceXn(GetSurfaceOfFace(f), QVSurface(plane.surface), curves)) return;
    for (int i = 0; i < curves.num_entry(); ++i) {
        const QVCurve curve(curves[i]);
        // A plane can cut a surface in several curves. A cylinder of radius 5 about Z cut by the
        // plane y = 0 gives the lines x = 5 and x = -5; with a at (5, 0, 0) only the first is
        // used.
        if (curve.IsPointOnCurve(a).GetValue() != 1) continue;
        QVCurve trimmed = MakeTrimmedCurve(curve, a, b);
        if (trimmed.GetTag() == 0) continue;
        // The piece must run over the face: when its middle is off the face, it is the other way
        // round a closed section curve.
        double ta = 0.0, tb = 0.0;
        if (GetCurveParamAt(trimmed, a, &ta) && GetCurveParamAt(trimmed, b, &tb) &&
            !IsPointOnFace(f, EvalCurveAt(trimmed, (ta + tb) / 2.0), 0)) {
            DeleteCurveEntity(trimmed);
            trimmed = MakeTrimmedCurve(curve, b, a);
            if (trimmed.GetTag() == 0) continue;
        }
        QVInterval range;
        QVBody body;
        // Until a wire body has been made from it, nothing else holds the trimmed curve, so it has
        // to be deleted here on failure.
        if (!GetCurveInterval(trimmed, range) || !MakeCurveWireBody(trimmed, range, body)) {
            DeleteCurveEntity(trimmed);
            continue;
        }
        AqvLinkList<int> bodyEdges;
        body.MDLBody::GetAllEdges(bodyEdges);
        if (body.GetTag() == 0 || bodyEdges.num_entry() == 0) {
            // A wire body that is not kept in the chain would be owned by nothing.
            if (body.GetTag() != 0) (void)body.DeleteBody();
            continue;
        }
        // Body and edge are appended as a pair, so the entries added here stand at matching places
        // in the two lists.
        bodies.Append(body.GetTag());
        edges.Append(bodyEdges[0]);
    }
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

// Returns 0 for an empty list and otherwise 1, which does not say that any feature received a
// chain.
int CMfgWallChainFeature::BuildWallChains(CMfgPtrList& features, WallChainTopology& topology) {
    if (features.IsEmpty()) return 0;
    // The loop runs over a copy, so a change to the caller's list while chains are being built
    // can't invalidate the position.
    const CMfgPtrList copy(features);
    for (CMfgPtrList::POSITION pos = copy.GetHeadPosition(); pos;) {
        CMfgFeature* item = static_cast<CMfgFeature*>(copy.GetNext(pos));
        if (!item) continue;
        const int type = item->GetType();
        // These types go to the hole builder, which in turn accepts nothing but a CMfgHoleChain.
        // Types 4, 6 and 8 take the milling path below, and all other types are passed over.
        if (type == 2 || type == 11 || type == 13 || type == 14 || type == 15) {
            BuildHoleWallChain(item, topology);
            continue;
        }
        if (type != 4 && type != 6 && type != 8) continue;
        // The chain of next features, each feature once: a chain that loops back, to its start or
        // to any feature further on, ends at the first feature met again.
        std::unordered_set<CMfgFeature*> walked;
        for (CMfgFeature* f = item; f && walked.insert(f).second;) {
            CMfgMillingFeature* m = dynamic_cast<CMfgMillingFeature*>(f);
            if (m) {
                // Islands are tested and built on their own, before and independently of the
                // feature that holds them: an island can get a chain even if its feature is no
                // candidate. The next features of an island are not followed.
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

// One section can stand for the whole wall only if the wall looks the same all round, so the wall
// angle, the bottom blends and the top blends must each be uniform.
int CMfgWallChainFeature::IsWallChainCandidate(CMfgMillingFeature* f, WallChainTopology& topology) {
    if (!f) return 0;
    CMfgPtrList bottom, top;
    const int n = f->GetBottomFilletFeatures(bottom);
    AQVList<int> csfs;
    f->GetCSFs(csfs);
    // Bottom blends must be absent or at least as many as the wall faces: with four faces, three
    // fillets are refused, while none or four go on to the next tests.
    if (n > 0 && n < csfs.GetCount()) return 0;
    double direction[3] = {0, 0, 0};
    f->GetDirection(direction);
    if (!HasUniformWallAngle(csfs, direction, topology)) return 0;
    if (!HasUniformBlends(bottom, bottom.GetCount())) return 0;
    const int m = f->GetTopFilletFeatures(top);
    return HasUniformBlends(top, m);
}

// Measures the angle between each face's normal, taken at a point inside the face, and the feature
// direction. Each angle is compared with the one before it, not with the first. Fewer than two
// faces count as uniform without any measurement.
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
        // Written as a negated less-than so that an angle that is not a number is refused too.
        if (i > 0 && !(std::fabs(angle - previous) < QV_RESABS)) return 0;
        previous = angle;
    }
    return 1;
}

// Demands that the counted blends are all fillets (kind 1) or all chamfers (kind 2) and that their
// sizes agree. Two fillets and one chamfer give counted 3 against 2 and 1, so the result is 0.
// With nothing to count, 0 equals 0 and the result is 1. Entries without a record, or of another
// kind, are left out of the count.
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
            // This geometry type, like type 5 for a chamfer, counts towards the kind but has no
            // size compared.
            if (f->GetGeometryType() == 3) continue;
        } else {
            ++chamferCount;
            if (f->GetGeometryType() == 5) continue;
        }
        const std::vector<double> values = CflGeomValues(geom);
        // A record with fewer than two values is compared as size 0, so it fails beside a blend of
        // a real size.
        const double value = values.size() > 1 ? values[1] : 0.0;
        int& have = kind == 1 ? haveFillet : haveChamfer;
        double& ref = kind == 1 ? filletRef : chamferRef;
        if (have && !(std::fabs(value - ref) < QV_RESABS)) return 0;
        have = 1;
        ref = value;
    }
    return filletCount == counted || chamferCount == counted ? 1 : 0;
}

// Looks on face r for the edge that leaves vertex a, and moves a to the other end of that edge,
// ready for the next step. With a at (0, 0, 0) and an edge from (0, 0, 10) to (0, 0, 0), the
// second test matches and a becomes (0, 0, 10). On a result of 0, a is unchanged.
int CMfgWallChainFeature::NextEdgeAtVertex(int q, QVPosition& a, int r, WallChainTopology& topology) {
    AQVList<int> qEdges, rEdges;
    topology.GetFaceEdges(q, qEdges);
    topology.GetFaceEdges(r, rEdges);
    for (int i = 0; i < rEdges.GetCount(); ++i) {
        const int edge = rEdges[i];
        // An edge shared with q is the border just being crossed; taking it would lead along the
        // border instead of across r.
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

// Follows the model's edges from the first face of the second id list across the remaining faces,
// until the face ahead is not one of them. Each start co-edge is tried in turn and the first
// complete chain wins. The edge list is emptied between attempts; point and normal are written
// only on success.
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
        // The partner lies on the same edge but belongs to the neighbouring face. Its start vertex
        // decides at which end of that face the chain climbs.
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
            // For four faces with four co-edges each, the bound is 4 + 2 * 16 = 36 steps.
            bound += 2 * c.GetCount();
        }
        int steps = 0;
        while (w.Find(across(p))) {
            if (++steps > bound) {
                found = 0;
                break;
            }
            r = across(p);
            // The face being left must be read before p moves to its partner, since from then on p
            // lies on r.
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
            // Now p is at the far side of r, and the loop condition looks at the face beyond it.
            p = opposite[0];
        }
        if (!found || edges.GetCount() == 0) {
            edges.RemoveAll();
            continue;
        }
        // Here r is still the last face crossed, the one that holds the last edge, so the normal
        // is taken on the face where the chain ends.
        point = topology.GetEdgeEnd(edges[edges.GetCount() - 1]);
        normal = topology.GetFaceNormal(r, point);
        return 1;
    }
    edges.RemoveAll();
    return 0;
}

int CMfgWallChainFeature::IsPlanarEdgeChain(const AQVList<int>& edges, WallChainTopology& topology,
                                            QVPosition& point, QVUnitVector& normal) {
    QVTagList tags;
    for (int i = 0; i < edges.GetCount(); ++i) tags.push(edges[i]);
    return GetEdgeChainPlane(tags, point, normal, topology);
}

// Copies the lists into the tag lists that MakeWallChainFeature takes. An empty body list means
// that the edges are the part's own and the chain has no body to delete.
void CMfgWallChainFeature::AttachWallChain(const AQVList<int>& bodies, const AQVList<int>& edges,
                                           const QVPosition& origin, const double direction[3],
                                           CMfgFeature* feature) {
    QVTagList wires, chainEdges;
    for (int i = 0; i < bodies.GetCount(); ++i) wires.push(bodies[i]);
    for (int i = 0; i < edges.GetCount(); ++i) chainEdges.push(edges[i]);
    MakeWallChainFeature(wires, chainEdges, origin, QVVector(direction[0], direction[1], direction[2]), feature);
}

namespace {

// A feature reached twice in one pass (through an island list or a chain of next features as well
// as on its own), or again in a later pass, keeps the chain it has: a second one would replace it
// without freeing it and its wire bodies.
bool HasWallChain(CMfgFeature* feature) {
    CMfgWallChainFeature* chain = nullptr;
    feature->GetWallChain(chain);
    return chain != nullptr;
}

// The section plane through the point that holds the axis direction and crosses the face normal
// there: its normal is axis x normal. False, with only the point set, when the axis is zero or
// parallel to the normal.
bool MakeSectionPlane(const QVPosition& point, const QVVector& axis, const QVUnitVector& faceNormal,
                      WallChainTopology& topology, WallSectionPlane& plane) {
    plane.point = point;
    // Between vectors, the star is the cross product and the percent sign the dot product. An axis
    // (0, 0, 1) and a face normal (1, 0, 0) give the plane normal (0, 1, 0), so the plane contains
    // both. The length of the cross product is the sine of their angle, hence the second
    // normalisation below.
    const QVVector cross =
        axis.len() > 0.0 ? normalise(axis) * QVVector(faceNormal.x(), faceNormal.y(), faceNormal.z()) : QVVector();
    if (!(cross.len() > 0.0)) return false;
    plane.normal = normalise(cross);
    // The surface tag may be 0 while the result is still true; the segments are then skipped one
    // by one, but point and normal remain usable.
    plane.surface = topology.CreatePlane(plane.point, plane.normal);
    return true;
}

}  // namespace

void CMfgWallChainFeature::BuildMillingWallChain(CMfgMillingFeature* f, WallChainTopology& topology) {
    if (!f || HasWallChain(f)) return;
    double dir[3] = {0, 0, 0};
    f->GetDirection(dir);
    // The pocket path: a chain of the model's own edges.
    if (f->GetType() == 4) {
        QVPosition point;
        QVUnitVector normal;
        AQVList<int> edges;
        if (FindEndFaceEdgeChain(f, topology, point, normal, edges)) {
            // The chain's end point is passed in through a copy. If the edges turn out not to lie
            // in one plane, control falls through to the general path, which finds its own start.
            QVPosition origin = point;
            QVUnitVector planeNormal;
            if (IsPlanarEdgeChain(edges, topology, origin, planeNormal)) {
                double direction[3] = {0, 0, 0};
                // A single straight edge lies in many planes, so for one edge the direction stays
                // zero.
                if (edges.GetCount() > 1) {
                    direction[0] = planeNormal.x();
                    direction[1] = planeNormal.y();
                    direction[2] = planeNormal.z();
                }
                AttachWallChain(AQVList<int>(), edges, origin, direction, f);
                return;
            }
        }
    }

    // The general path: new section pieces cut from the walls by the plane through a wall point
    // that contains the feature's direction.
    AQVList<int> bff, tff, csf, five;
    f->GetBFFs(bff);
    f->GetTFFs(tff);
    f->GetCSFs(csf);
    f->GetFaceIds5(five);
    if (five.GetCount() == 0) return;

    AQVList<int> walk;
    topology.GetLoopWalk(five[0], walk);
    int start = 0, startFace = 0;
    QVPosition p;
    for (int i = 0; i < walk.GetCount() && startFace == 0; ++i) {
        const int q = topology.GetPartner(walk[i]);
        const int g = topology.GetFace(q);
        // The floor's neighbour is a blend here, so the search looks one face further, to the face
        // beyond the blend. That face supplies the normal for the section plane, but the walk
        // starts at the blend's own co-edge, so the blend gets a piece as well.
        if (bff.Find(g)) {
            AQVList<int> opposite;
            topology.GetOppositeCoEdges(q, opposite);
            if (opposite.GetCount() == 0) continue;
            const int h = topology.GetFace(topology.GetPartner(opposite[0]));
            if (csf.Find(h) || tff.Find(h)) {
                p = topology.GetCoEdgeMidPos(q);
                start = q;
                startFace = h;
            }
        } else if (csf.Find(g)) {
            // The wall meets the floor without a blend, so the wall itself is both the first face
            // of the walk and the source of the normal.
            p = topology.GetCoEdgeMidPos(q);
            start = q;
            startFace = g;
        }
    }
    // No start face: the section plane has no point or normal, and the feature gets no chain.
    if (startFace == 0) return;

    WallSectionPlane plane;
    if (!MakeSectionPlane(p, QVVector(dir[0], dir[1], dir[2]), topology.GetFaceNormal(startFace, p), topology, plane))
        return;

    AQVList<int> bodies, edges;
    int q = start;
    QVPosition exit;
    // Each step crosses a face to its opposite co-edge; a walk that comes back to a co-edge it
    // crossed before has gone round the feature and ends.
    AQVList<int> visited;
    // The walk also ends at a co-edge without a partner and at the first face outside the three
    // lists, such as a face that the wall runs out into.
    for (int j = 0; q != 0 && !visited.Find(q); ++j) {
        visited.Append(q);
        const int face = topology.GetFace(q);
        if (!csf.Find(face) && !bff.Find(face) && !tff.Find(face)) break;
        AQVList<int> opposite;
        topology.GetOppositeCoEdges(q, opposite);
        if (opposite.GetCount() == 0) break;
        const int o = opposite[0];
        // The first piece begins at the middle of the start co-edge, and each later one at the end
        // of the piece before, so the pieces join up.
        QVPosition a = j == 0 ? topology.GetCoEdgeMidPos(q) : exit;
        QVPosition b = topology.GetClosestPointOnEdge(o, a);
        const int kind = topology.GetFaceSurfaceKind(face);
        if (kind == 4 || kind == 5) {
            const QVVector v(plane.normal.x(), plane.normal.y(), plane.normal.z());
            // The closest point on an edge need not lie in the section plane. For these two
            // surface kinds both ends are shifted along the plane normal onto it: with the plane y
            // = 0, the point (3, 0.2, 7) becomes (3, 0, 7).
            a = a - ((a - plane.point) % v) * v;
            b = b - ((b - plane.point) % v) * v;
        }
        topology.MakeSectionSegment(face, plane, a, b, bodies, edges);
        exit = b;
        // Crossing to the partner of the opposite co-edge enters the next face.
        q = topology.GetPartner(o);
    }
    // The stored direction is the normal of the section plane, not the feature's own direction.
    const double direction[3] = {plane.normal.x(), plane.normal.y(), plane.normal.z()};
    AttachWallChain(bodies, edges, p, direction, f);
}

// Failure still reports a face: with faces given but no start found, the first face is returned
// with co-edge 0 and a default point. Only an empty list leaves the face at 0.
int CMfgWallChainFeature::FindHoleStartPoint(const AQVList<int>& faces, WallChainTopology& topology, int& face,
                                             int& coedge, QVPosition& point) {
    face = 0;
    coedge = 0;
    point = QVPosition();
    if (faces.GetCount() == 0) return 0;
    int found = 0, start = 0;
    QVPosition at;
    FindWallChainStart(faces, found, start, at, topology);
    if (found == 0) {
        face = faces[0];
        return 0;
    }
    face = found;
    coedge = start;
    point = at;
    return 1;
}

WallSectionPlane CMfgWallChainFeature::MakeHoleSectionPlane(CMfgHoleFeature* segment, WallChainTopology& topology,
                                                            int& coedge) {
    WallSectionPlane plane;
    // The co-edge is the caller's sign of success: it stays 0 for a null segment, for one without
    // faces, and when no start is found.
    coedge = 0;
    if (!segment) return plane;
    double dir[3] = {0, 0, 0};
    segment->GetDirection(dir);
    const QVVector d(dir[0], dir[1], dir[2]);
    AQVList<int> faces;
    segment->GetFaces(faces);
    int face = 0;
    QVPosition t;
    if (!FindHoleStartPoint(faces, topology, face, coedge, t) || !(d.len() > 0.0)) return plane;
    MakeSectionPlane(t, d, topology.GetFaceNormal(face, t), topology, plane);
    return plane;
}

void CMfgWallChainFeature::WalkHoleSection(const AQVList<int>& faces, const WallSectionPlane& plane, int coedge,
                                           const QVPosition& origin, QVPosition& carried, int segmentIndex,
                                           WallChainTopology& topology, AQVList<int>& bodies, AQVList<int>& edges) {
    QVTagList wires, wireEdges;
    // The index is reduced to a flag, 0 for the first list entry and 1 for later ones. The carried
    // point goes in by reference, so one segment's walk can hand its end to the next.
    TraceWallChain(faces, plane, coedge, origin, carried, segmentIndex != 0 ? 1 : 0, wires, wireEdges, topology);
    for (int i = 0; i < wires.num_entry(); ++i) bodies.Append(wires[i]);
    for (int i = 0; i < wireEdges.num_entry(); ++i) edges.Append(wireEdges[i]);
}

void CMfgWallChainFeature::BuildHoleWallChain(CMfgFeature* item, WallChainTopology& topology) {
    CMfgHoleChain* chain = dynamic_cast<CMfgHoleChain*>(item);
    if (!chain) return;
    CMfgPtrList segments;
    chain->GetHoleFeatures(segments);
    // Shared by all segments of the hole, which is why they must be handled in list order. The
    // chains are attached to the segments, not to the hole chain itself.
    QVPosition carried;
    int j = 0;
    // The index advances for skipped entries too, so 0 means the first entry in the list, not the
    // first segment that gets a chain.
    for (CMfgPtrList::POSITION pos = segments.GetHeadPosition(); pos; ++j) {
        CMfgHoleFeature* segment = dynamic_cast<CMfgHoleFeature*>(static_cast<CMfgFeature*>(segments.GetNext(pos)));
        if (!segment || HasWallChain(segment)) continue;
        AQVList<int> faces, second;
        segment->GetFaces(faces);
        segment->GetSecondFaces(second);
        AQVList<int> bodies, edges;
        if (second.GetCount() > 0) {
            // From the first co-edge of the second list's first face that borders a segment face.
            AQVList<int> walk;
            topology.GetLoopWalk(second[0], walk);
            int q = 0, startFace = 0;
            QVPosition p;
            for (int i = 0; i < walk.GetCount() && startFace == 0; ++i) {
                const int partner = topology.GetPartner(walk[i]);
                if (faces.Find(topology.GetFace(partner))) {
                    q = partner;
                    startFace = topology.GetFace(partner);
                    p = topology.GetCoEdgeMidPos(partner);
                }
            }
            if (startFace == 0) continue;  // no start: the segment gets no chain
            double dir[3] = {0, 0, 0};
            segment->GetDirection(dir);
            WallSectionPlane plane;
            if (!MakeSectionPlane(p, QVVector(dir[0], dir[1], dir[2]), topology.GetFaceNormal(startFace, p), topology,
                                  plane))
                continue;
            WalkHoleSection(faces, plane, q, p, carried, j, topology, bodies, edges);
            const double direction[3] = {plane.normal.x(), plane.normal.y(), plane.normal.z()};
            AttachWallChain(bodies, edges, p, direction, segment);
            continue;
        }
        int s = 0;
        const WallSectionPlane plane = MakeHoleSectionPlane(segment, topology, s);
        if (s == 0) continue;  // the first face has no loop co-edge: no chain
        int startFace = 0, startCoEdge = 0;
        QVPosition t;
        // Repeats the search made inside MakeHoleSectionPlane, which returns only the plane and
        // the co-edge, because the start face is needed here as well.
        FindHoleStartPoint(faces, topology, startFace, startCoEdge, t);
        AQVList<int> walk;
        topology.GetLoopWalk(startFace, walk);
        // With a single co-edge on the face there is no second one to walk to, so the far end
        // comes from the surface's axis instead.
        if (walk.GetCount() == 1 && topology.GetFaceSurfaceKind(startFace) == 1) {
            // A full cylinder or cone bounded by one loop: one piece down the wall to its far end.
            const bool carriedSet = carried.x() != 0.0 || carried.y() != 0.0 || carried.z() != 0.0;
            // A carried point of exactly (0, 0, 0) counts as not set, and the segment's own start
            // point is used. Otherwise the piece begins on this loop at the point nearest to where
            // the previous segment ended.
            const QVPosition a = carriedSet ? topology.GetClosestPointOnEdge(walk[0], carried) : t;
            // Must follow the line above, which still needs the old value. The new one is both the
            // end of this piece and the starting hint for the next segment.
            carried = topology.GetFaceAxialEnd(startFace);
            topology.MakeSectionSegment(startFace, plane, a, carried, bodies, edges);
        } else {
            WalkHoleSection(faces, plane, startCoEdge, plane.point, carried, j, topology, bodies, edges);
        }
        const double direction[3] = {plane.normal.x(), plane.normal.y(), plane.normal.z()};
        AttachWallChain(bodies, edges, plane.point, direction, segment);
    }
}
