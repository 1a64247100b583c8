// The CLASS_II edge-edge map: each sheet edge against the wall edges whose geometry coincides with
// it or runs parallel to the sheet's plane over it; every sheet edge gets an entry, 0 for none.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"

namespace {

// The null inner-loop argument leaves out edges around holes, so such an edge is never offered as
// a match. The entries are wrapped again as coedges by the callers, which need the neighbour face
// as well as the edge.
AQVList<int> ClassTwoOuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    AQVList<int> coedges;
    for (int i = 0; i < outer.num_entry(); ++i) coedges.Append(outer[i]);
    return coedges;
}

// Points of the edge spread over its parameter range: its ends for a line, ends and middle for a
// circle or an ellipse, five for the other simple curve kinds; none for any other curve.
std::vector<QVPosition> ClassTwoEdgeSamples(const QVEdge& edge) {
    std::vector<QVPosition> points;
    const int kind = GetEdgeCurveKind(edge);
    int n = 0;
    if (kind == 0)
        n = 2;
    else if (kind == 1 || kind == 2)
        n = 3;
    else if (kind >= 3 && kind <= 5)
        n = 5;
    const QVCoEdge c = GetEdgeFirstCoEdge(edge);
    double t0 = 0.0, t1 = 0.0;
    // An unsupported curve kind leaves n at 0 and must return here, before n - 1 is used as a
    // divisor below. Callers get an empty list and have to treat it as no answer.
    if (n == 0 || c.IsNull() || !CoEdgeParamRange(c, t0, t1)) return points;
    // Both ends of the range are included: five samples over 0 to 8 fall at 0, 2, 4, 6 and 8.
    for (int i = 0; i < n; ++i) points.push_back(CoEdgePositionAtParam(c, t0 + (t1 - t0) * i / (n - 1)));
    return points;
}

// 1 when every sample of the edge lies at one distance from the plane through the point.
int IsEdgeParallelToPlaneOf(const QVEdge& edge, const QVPosition& point, const QVUnitVector& normal) {
    const std::vector<QVPosition> samples = ClassTwoEdgeSamples(edge);
    // An edge that could not be sampled counts as not parallel, so it cannot become a match
    // through this test.
    if (samples.empty()) return 0;
    const double first = samples[0].distance(samples[0].project_on_plane(point, normal));
    // The first sample sets the distance and the others must agree with it within QV_RESABS. The
    // comparison is negated so that a distance that is not a number fails too.
    for (const QVPosition& p : samples)
        if (!(std::fabs(p.distance(p.project_on_plane(point, normal)) - first) < QV_RESABS)) return 0;
    return 1;
}

// The result runs from 0 to 3, and the caller takes 2 as enough for the two edges to overlap.
int CountEndsOnEdge(const QVCoEdge& from, const QVEdge& on) {
    int count = 0;
    for (const QVPosition& p : {from.GetStartPos().GetValue(), from.GetMidPos(), from.GetEndPos().GetValue()})
        if (on.IsOnEdge(p)) ++count;
    return count;
}

// Two coedges coincide when two of the start, mid and end points of either lie on the other's edge.
int AreCoEdgesCoincidentAt(const QVCoEdge& a, const QVCoEdge& b) {
    // Both directions are needed when one edge is a part of the other. On one line, with a from 0
    // to 10 and b from 4 to 6, a has just its middle 5 on b, but b has all of 4, 5 and 6 on a.
    return CountEndsOnEdge(a, b.GetEdge()) >= 2 || CountEndsOnEdge(b, a.GetEdge()) >= 2 ? 1 : 0;
}

}  // namespace

// The profile sheet and its edge-to-face map must be set beforehand, since the walls are looked up
// through that map. When the feature has no faces in E or no usable sheet, the method returns
// early and the stored edge-edge map stays as it was.
void CMfgMillingFeatureParameterizer::ComputeEdgeEdgeMapClassII(CMfgMillingFeature* feature, int top) {
    if (!feature) return;
    const int type = feature->GetType();
    AQVList<int> E, BB, T, csf, sff, ssf, vsf, G, A, O, walls;
    feature->GetFaceIds5(E);
    const int throughPocket = type == 4 && feature->GetEndType() == 3;
    // This relies on the getter adding to E, not clearing it, so that both face lists are searched
    // as one.
    if (throughPocket || type == 8) feature->GetFaceIds6(E);
    feature->GetBFFs(BB);
    if (top == 1)
        feature->GetTFFs(T);
    else
        feature->GetBFFs(T);
    // The side is turned after T was filled but before the sheet and its map are read. For type 8
    // a call with top 1 therefore takes T from the TFFs, works on the bottom sheet and stores the
    // bottom map.
    if (type == 8) top = 1 - top;
    feature->GetCSFs(csf);
    feature->GetSFFs(sff);
    feature->GetSSFs(ssf);
    feature->GetVSFs(vsf);
    feature->GetVSFFs(G);
    // A holds the faces a sheet edge may be mapped to. O, built next, holds the neighbours that
    // end the search across an edge outside a through pocket. The ssf faces are in A but not in O.
    for (const AQVList<int>* l : {&csf, &sff, &vsf, &ssf, &G}) A.AddAllUnique(*l);
    for (const AQVList<int>* l : {&BB, &E, &sff, &G, &csf, &vsf}) O.AddAllUnique(*l);
    walls.AddAllUnique(csf);
    walls.AddAllUnique(sff);
    const QVBody S(top == 1 ? feature->GetTopProfileSheet() : feature->GetBottomProfileSheet());
    if (E.GetCount() == 0 || S.IsNull()) return;
    QVTagList sheetFaces;
    S.GetAllFaces(sheetFaces);
    if (sheetFaces.num_entry() == 0) return;
    // The first face stands for the whole sheet: its normal n is used in the parallel tests and
    // its edges are the ones that get entries.
    const QVFace P(sheetFaces[0]);
    const QVUnitVector n = P.GetPlaneNormal();
    AQVOrderedMap<int, int> MF, M;
    if (top == 1)
        feature->GetTopProfile(MF);
    else
        feature->GetBottomProfile(MF);
    QVTagList edges;
    GetFaceEdges(MILFace(P.GetTag()), edges);
    for (int ui = 0; ui < edges.num_entry(); ++ui) {
        const int u = edges[ui];
        const QVCoEdge v = GetEdgeFirstCoEdge(QVEdge(u));
        const QVPosition mv = v.GetMidPos();
        int w = 0;
        // An edge with no mapped face, or one mapped to a face outside A, still gets its 0 entry
        // so that the map covers the sheet.
        if (!MF.Lookup(u, w) || !A.Find(w)) {
            M[u] = 0;
            continue;
        }
        // These two flags matter just in the last branch below. A face found in ssf alone sets
        // neither of them there, and its edge ends with 0.
        int f = 0, f3 = 0;
        if (top == 0) {
            f = 1;
        } else if (csf.Find(w) || sff.Find(w) || G.Find(w) || vsf.Find(w)) {
            f = 1;
        } else if (T.Find(w)) {
            f3 = 1;
        }
        int found = 0, e = 0;
        const AQVList<int> loop = ClassTwoOuterCoEdges(w);
        if (type == 8 || top == 0) {
            for (int ci = 0; ci < loop.GetCount() && !found; ++ci) {
                const QVCoEdge c(loop[ci]);
                const int a = c.GetAdjacentFace().GetTag();
                const QVEdge k = c.GetEdge();
                if (E.Find(a)) {
                    e = k.GetTag();
                    if (feature->GetEndType() == 3) {
                        QVFace f1, f2;
                        GetEdgeFaces(k, f1, f2);
                        // With end type 3 the edge must separate a wall from a face that is no
                        // wall. Two walls or two other faces compare equal and the edge is passed
                        // over.
                        if ((walls.Find(f1.GetTag()) != 0) == (walls.Find(f2.GetTag()) != 0)) continue;
                    }
                    found = AreCoEdgesCoincidentAt(v, c);
                } else if (BB.Find(a)) {
                    int through = 0;
                    // The neighbour is a BB face, so the match is sought one face further on,
                    // where that face meets one of E. The loop stops at the first parallel edge,
                    // which leaves e on that edge and not on the wall's own edge k.
                    for (int x = 0; x < E.GetCount() && !through; ++x) {
                        const QVCoEdge at = GetCoEdgeBetweenFaces(QVFace(E[x]), QVFace(a), nullptr);
                        e = at.GetEdge().GetTag();
                        through = IsEdgeParallelToPlaneOf(at.GetEdge(), mv, n);
                    }
                    if (!through) continue;
                    double t0 = 0.0, t1 = 0.0;
                    if (!CoEdgeParamRange(v, t0, t1)) continue;
                    // The samples lie at one, two and three fifths of the range, so a range of 0
                    // to 10 is tried at 2, 4 and 6. The ends are left out.
                    const double step = (t1 - t0) / 5.0;
                    const QVPosition m = c.GetMidPos();
                    int hits = 0;
                    for (int i = 1; i <= 3 && hits < 2; ++i) {
                        QVPosition p;
                        if (!v.EvalAtParam(t0 + i * step, &p, nullptr, nullptr)) continue;
                        // The sample is carried along n to the height of the wall edge's midpoint
                        // before the test, so the sheet and the edge may lie at different heights.
                        // Two hits out of three are enough.
                        if (k.IsOnEdge(m.project(p, n))) ++hits;
                    }
                    found = hits >= 2;
                }
            }
        } else if (f || f3) {
            for (int ci = 0; ci < loop.GetCount() && !found; ++ci) {
                const QVCoEdge c(loop[ci]);
                const int a = c.GetAdjacentFace().GetTag();
                e = c.GetEdge().GetTag();
                // A through pocket accepts just neighbours in E, while other features accept a
                // neighbour outside O. The midpoint mv and normal n then decide whether the edge
                // runs level with the sheet.
                if (throughPocket ? !E.Find(a) : O.Find(a) != 0) continue;
                if (!IsEdgeParallelToPlaneOf(c.GetEdge(), mv, n)) continue;
                if (f3) {
                    found = 1;
                } else if (csf.Find(a)) {
                    found = 1;
                } else if (f && T.Find(a)) {
                    // The neighbour is a T face, so the edge wanted may be on its far side. The
                    // face's outer loop is walked, and e follows the candidate until the height
                    // test sets found.
                    const AQVList<int> across = ClassTwoOuterCoEdges(a);
                    for (int k = 0; k < across.GetCount() && !found; ++k) {
                        const QVCoEdge c2(across[k]);
                        e = c2.GetEdge().GetTag();
                        if (IsEdgeParallelToPlaneOf(c2.GetEdge(), mv, n)) IsCoEdgeAtSameHeight(v, c2, P, found);
                    }
                } else if (f) {
                    found = AreCoEdgesCoincidentAt(v, c);
                }
            }
        }
        // After a failed search e can still hold the last rejected candidate, so it counts only
        // together with found.
        M[u] = found ? e : 0;
    }
    if (top == 1)
        feature->SetTopEdgeEdgeMap(M);
    else
        feature->SetBottomEdgeEdgeMap(M);
}
