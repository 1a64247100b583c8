// Edge-edge maps of the profile-sheet ends (the CLASS_I method) and the correspondence of sheet
// edges with the model's faces and edges.
#include <cmath>
#include <limits>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/QVSketch.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Copies the tags into the list type that FindLowestCoEdge and the loops below work with, keeping
// the loop order.
AQVList<int> OuterLoopCoEdgesOf(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    AQVList<int> coedges;
    for (int i = 0; i < outer.num_entry(); ++i) coedges.Append(outer[i]);
    return coedges;
}

QVPosition EdgeMapStart(const QVCoEdge& c) { return c.GetStartPos().GetValue(); }
QVPosition EdgeMapEnd(const QVCoEdge& c) { return c.GetEndPos().GetValue(); }

}  // namespace

// Gives the face a coedge's face would meet if the blend between them were not there. For own face
// 7, blend face 20 and sides starting with 7 and 31, the result is 31. A neighbour that is not in
// blendFaces is returned directly. vertexBlend is only ever raised to 1, so the caller sets it to
// 0 before each call.
void CMfgMillingFeatureParameterizer::GetFaceAcrossBlends(QVCoEdge coedge, const CMfgPtrList& blends,
                                                          const AQVList<int>& blendFaces, QVFace& face,
                                                          int& vertexBlend) {
    const int own = coedge.GetFace().GetTag();
    int across = coedge.GetAdjacentFace().GetTag();
    face = QVFace(across);
    if (!blendFaces.Find(across)) return;
    for (CMfgPtrList::POSITION pos = blends.GetHeadPosition(); pos;) {
        auto* blend = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(blends.GetNext(pos)));
        if (!blend) continue;
        AQVList<int> faces;
        blend->GetBlendFaces(faces);
        if (!faces.Find(across)) continue;
        // A blend of topological type 2 has no far side to step to, so the flag is raised and the
        // result stays the blend face itself.
        if (blend->GetTopologicalType() == 2) {
            vertexBlend = 1;
            break;
        }
        AQVList<int> one, two;
        blend->GetSideOneFaces(one);
        blend->GetSideTwoFaces(two);
        if (one.GetCount() == 0 || two.GetCount() == 0) continue;
        // Sides are recognised by their first face only. When neither is the coedge's own face,
        // the blend face remains the result.
        if (one[0] == own)
            across = two[0];
        else if (two[0] == own)
            across = one[0];
        if (across != 0) break;
    }
    face = QVFace(across);
}

// Compares the start points' heights along the direction. Only a coedge lower by more than the
// tolerance replaces the current choice, so near ties keep the earlier one: heights 5, 2, 2 give
// the second. Returns 0 without a direction or coedges.
int CMfgMillingFeatureParameterizer::FindLowestCoEdge(const AQVList<int>& coedges, const double* direction) {
    if (!direction || coedges.GetCount() == 0) return 0;
    const QVVector d(direction[0], direction[1], direction[2]);
    int chosen = coedges[0];
    double best = QVVector(EdgeMapStart(QVCoEdge(chosen)) - QVPosition()) % d;
    for (int i = 1; i < coedges.GetCount(); ++i) {
        const double h = QVVector(EdgeMapStart(QVCoEdge(coedges[i])) - QVPosition()) % d;
        if (h < best - QV_RESABS) {
            best = h;
            chosen = coedges[i];
        }
    }
    return chosen;
}

// Compares the midpoints along the face's plane normal, so sideways distance does not count. The
// result is only set to 1, never cleared; the caller presets it.
void CMfgMillingFeatureParameterizer::IsCoEdgeAtSameHeight(QVCoEdge a, QVCoEdge b, QVFace face, int& result) {
    const QVUnitVector n = face.GetPlaneNormal();
    if (std::fabs((b.GetMidPos() - a.GetMidPos()) % n) < QV_RESABS) result = 1;
}

// Maps each edge of one end's profile sheet to the model edge it stands for. The sheet's
// edge-to-face map names the wall, the wall's outer loop supplies candidates next to an end face,
// and the fallbacks run only when that finds none. The finished map replaces the one stored for
// that end.
void CMfgMillingFeatureParameterizer::ComputeEdgeEdgeMapClassI(CMfgMillingFeature* feature, int top) {
    if (!feature) return;
    AQVList<int> E, B, BB, E5, W, O, V, G, FW, csfs;
    CMfgPtrList L;
    if (top == 1) {
        feature->GetFaceIds6(E);
        feature->GetTFFs(B);
        feature->GetTopFilletFeatures(L);
    } else {
        feature->GetFaceIds5(E);
        feature->GetBFFs(B);
        feature->GetBottomFilletFeatures(L);
    }
    feature->GetBFFs(BB);
    feature->GetFaceIds5(E5);
    feature->GetCSFs(csfs);
    // W holds the walls whose sheet edges are treated; a sheet edge with another face is passed
    // over. O, filled below, instead excludes faces in the second fallback.
    feature->GetCSFs(W);
    feature->GetSFFs(W);
    if (feature->GetEndType() == 1) {
        feature->GetVSFs(W);
        if (top == 0) feature->GetSSFs(W);
    }
    if (feature->GetBlendWallsFlag()) {
        CollectSupportedBlendFaces(feature, FW);
        W.AddAllUnique(FW);
    }
    feature->GetCSFs(O);
    feature->GetSFFs(O);
    feature->GetVSFs(O);
    feature->GetVSFs(V);
    feature->GetVSFFs(G);
    double d[3] = {0, 0, 0};
    feature->GetDirection(d);
    const QVUnitVector dir(QVVector(d[0], d[1], d[2]));
    const int boss = feature->GetType() == 8;
    // A boss keeps its first end in the top slots.
    const int stored = boss ? 1 - top : top;
    // From here on, stored selects the sheet and maps, while top still selects the end faces and
    // blends. For a boss they differ: top 1 reads and writes the bottom slots.
    const QVBody sheet(stored == 1 ? feature->GetTopProfileSheet() : feature->GetBottomProfileSheet());
    if (sheet.IsNull()) return;
    AQVOrderedMap<int, int> MF, M;
    if (stored == 1)
        feature->GetTopProfile(MF);
    else
        feature->GetBottomProfile(MF);
    QVTagList sheetEdges;
    sheet.GetAllEdges(sheetEdges);
    for (int si = 0; si < sheetEdges.num_entry(); ++si) {
        const int s = sheetEdges[si];
        int w = 0;
        // w stays 0 when the sheet edge has no face in the map.
        MF.Lookup(s, w);
        if ((feature->GetSlotType() == 5 && w == 0) || !W.Find(w)) continue;
        const AQVList<int> loop = OuterLoopCoEdgesOf(w);
        AQVList<int> K;
        int found = 0;
        for (int ci = 0; ci < loop.GetCount(); ++ci) {
            const QVCoEdge c(loop[ci]);
            QVFace q;
            int vb = 0;
            GetFaceAcrossBlends(c, L, B, q, vb);
            // A coedge qualifies when an end face lies across it, directly or beyond a blend, or
            // when a vertex blend does. For the top of a feature that is not a boss, walls in V
            // are kept out here and handled below.
            if ((E.Find(q.GetTag()) || vb == 1) && !(top == 1 && !boss && V.Find(w))) {
                K.AddUnique(c.GetEdge().GetTag());
                found = 1;
                continue;
            }
            if (top != 1 || feature->GetEndType() != 1 || boss) continue;
            if (!V.Find(w) && !G.Find(w)) continue;
            if (BB.Find(q.GetTag()) || E5.Find(q.GetTag())) continue;
            // Only coedges at right angles to the feature direction can stand for the end; a
            // tangent along the direction gives a product near 1 or -1 and is skipped.
            if (!(std::fabs(c.GetMidTangent() % dir) < QV_RESABS)) continue;
            AQVList<int> across;
            for (int k = 0; k < loop.GetCount(); ++k)
                if (std::fabs(QVCoEdge(loop[k]).GetMidTangent() % dir) < QV_RESABS) across.Append(loop[k]);
            const int lowest = FindLowestCoEdge(across, d);
            // The lowest crosswise coedge replaces any candidates gathered so far, and the break
            // keeps later coedges from adding more.
            K.RemoveAll();
            K.Append(QVCoEdge(lowest).GetEdge().GetTag());
            found = 1;
            break;
        }
        if (found) {
            int e = 0;
            if (K.GetCount() == 1) {
                e = K[0];
            } else if (FW.Find(w)) {
                // On a supported blend face, the candidate that touches an end face directly is
                // taken; if several do, the last one wins.
                for (int k = 0; k < K.GetCount(); ++k) {
                    QVFace a, b;
                    GetEdgeFaces(QVEdge(K[k]), a, b);
                    if (E.Find(a.GetTag()) || E.Find(b.GetTag())) e = K[k];
                }
            } else if (K.GetCount() > 0) {
                const QVEdge sheetEdge(s);
                double best = std::numeric_limits<double>::max();
                for (int k = 0; k < K.GetCount(); ++k) {
                    // Several candidates are ranked by the distance from their midpoint to the
                    // sheet edge. Distances of 4, 1 and 3 choose the second; a candidate whose
                    // query fails is left out.
                    const QVPosition m = QVEdge(K[k]).GetMidPos();
                    QVPosition closest;
                    if (!GetClosestPointOnEdge(sheetEdge, m, closest, nullptr)) continue;
                    const double dist = m.distance(closest);
                    if (e == 0 || dist < best) {
                        best = dist;
                        e = K[k];
                    }
                }
            }
            M[s] = e;
            continue;
        }
        // Fallbacks: the wall meets a face on an end face's surface; an end face meets the wall's
        // surface; the wall's own edge lies on the sheet edge.
        int e = 0;
        // Compares surfaces rather than tags, so a neighbour split off from an end face but lying
        // on the same surface still counts.
        for (int ci = 0; ci < loop.GetCount() && e == 0; ++ci) {
            const QVCoEdge c(loop[ci]);
            QVFace q;
            int vb = 0;
            GetFaceAcrossBlends(c, L, B, q, vb);
            for (int k = 0; k < E.GetCount(); ++k)
                if (!q.IsNull() && AreFacesOnSameSurface(QVFace(E[k]), q)) {
                    e = c.GetEdge().GetTag();
                    break;
                }
        }
        for (int x = 0; x < E.GetCount() && e == 0; ++x) {
            const AQVList<int> ends = OuterLoopCoEdgesOf(E[x]);
            for (int ci = 0; ci < ends.GetCount() && e == 0; ++ci) {
                MILCoEdge c(ends[ci]);
                QVFace a;
                int vb = 0;
                GetFaceAcrossBlends(QVCoEdge(ends[ci]), L, B, a, vb);
                // Faces in O are walls in their own right; only another face that shares the
                // surface of w can stand in for it here.
                if (a.IsNull() || O.Find(a.GetTag()) || !AreFacesOnSameSurface(a, QVFace(w))) continue;
                const MILFace n = c.GetAdjacentFace();
                // A difference means a blend lies between the end face and a. The edge wanted is
                // then the one where that blend meets a, not the one on the end face.
                if (n.GetTag() != a.GetTag()) {
                    MILCoEdge between;
                    FindCoEdgeBetweenFaces(MILFace(a.GetTag()), between, n, nullptr);
                    c = between;
                }
                e = c.GetEdge().GetTag();
            }
        }
        for (int ci = 0; ci < loop.GetCount() && e == 0; ++ci) {
            const QVCoEdge c(loop[ci]);
            const int n = c.GetAdjacentFace().GetTag();
            if (csfs.Find(n)) continue;
            const QVEdge sheetEdge(s);
            // Middle, start and end must all lie on the sheet edge, because an edge that merely
            // crosses or touches it could pass with one point.
            if (sheetEdge.IsOnEdge(c.GetMidPos()) && sheetEdge.IsOnEdge(EdgeMapStart(c)) &&
                sheetEdge.IsOnEdge(EdgeMapEnd(c)))
                e = c.GetEdge().GetTag();
            else if (feature->GetType() == 4 && B.Find(n))
                e = c.GetEdge().GetTag();
        }
        // An edge left unmatched by the fallbacks gets no entry, which lets the refinement below
        // recognise it as open.
        if (e != 0) M[s] = e;
    }
    // Runs before the map is stored and takes stored, not top, because it must read the same sheet
    // and face map as above.
    RefineThroughEdgeEdgeMap(feature, M, stored);
    if (stored == 1)
        feature->SetTopEdgeEdgeMap(M);
    else
        feature->SetBottomEdgeEdgeMap(M);
}

// Every sheet edge receives an entry: the nearest face to its midpoint if that face lies within
// tolerance, otherwise 0. Faces whose closest-point query fails are ignored, and at equal distance
// the earlier face stays.
void CMfgMillingFeatureParameterizer::MapSheetEdgesToNearestFaces(const QVBody& sheet, const AQVList<int>& faces,
                                                                  AQVOrderedMap<int, int>& map) {
    if (sheet.IsNull() || faces.GetCount() == 0) return;
    QVTagList edges;
    sheet.GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVPosition P = QVEdge(edges[i]).GetMidPos();
        int candidate = 0;
        double best = 0.0;
        for (int k = 0; k < faces.GetCount(); ++k) {
            const MILResult<QVPosition> Q = MILFace(faces[k]).GetClosestPointOn(P);
            if (Q.GetStatus() != MIL_OK) continue;
            const double d = P.distance(Q.GetValue());
            if (candidate == 0 || d < best) {
                candidate = faces[k];
                best = d;
            }
        }
        double tol = QV_RESABS;
        // Surface type 4 is judged with the spline position tolerance instead of the general one.
        if (candidate != 0 && QVSurface(QVFace(candidate).GetSurface().GetTag()).GetType() == 4) tol = QV_SPLINE_POS_TOL;
        map[edges[i]] = candidate != 0 && best > -tol && best < tol ? candidate : 0;
    }
}

// Applies to end type 3 only, and only with a slot contour, blends at either end and profile sheet
// faces. If one of these is absent, the map passes through unchanged. The top argument names the
// storage slot, so a boss arrives here with its ends already swapped.
void CMfgMillingFeatureParameterizer::RefineThroughEdgeEdgeMap(CMfgMillingFeature* feature,
                                                               AQVOrderedMap<int, int>& edgeEdge, int top) {
    if (!feature || feature->GetEndType() != 3) return;
    QVSketch contour;
    feature->GetThroughSlotContour(contour);
    if (contour.GetEntityCount() == 0) return;
    AQVList<int> blends, sheetFaces;
    feature->GetTFFs(blends);
    feature->GetBFFs(blends);
    feature->GetProfileSheetFaces(sheetFaces);
    if (blends.GetCount() == 0 || sheetFaces.GetCount() == 0) return;
    const QVBody body(top == 1 ? feature->GetTopProfileSheet() : feature->GetBottomProfileSheet());
    if (body.IsNull()) return;
    AQVOrderedMap<int, int> edgeFace;
    if (top == 1)
        feature->GetTopProfile(edgeFace);
    else
        feature->GetBottomProfile(edgeFace);
    RefineEdgeEdgeMapFromFaces(sheetFaces, body, edgeFace, edgeEdge);
}

void CMfgMillingFeatureParameterizer::RefineEdgeEdgeMapFromFaces(const AQVList<int>& faces, const QVBody& sheet,
                                                                 const AQVOrderedMap<int, int>& edgeFace,
                                                                 AQVOrderedMap<int, int>& edgeEdge) {
    if (faces.GetCount() == 0 || sheet.IsNull()) return;
    QVTagList edges;
    // With 6 sheet edges, 4 entries go on (4 < 5) while 5 entries stop here.
    GetFaceEdges(MILFace(sheet.GetFirstFace().GetTag()), edges);
    // Only when two or more sheet edges are still unmatched.
    if (!(edgeEdge.GetCount() < edges.num_entry() - 1)) return;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList convex;
        // Only outer edges are requested. Those with convexity codes 0, 2 and 5 are kept as
        // possible counterparts.
        QVFaceUtil().GetFaceOuterInnerEdges(faces[i], &convex, nullptr);
        AQVList<int> K;
        for (int k = 0; k < convex.num_entry(); ++k) {
            const int code = QVCoEdge(convex[k]).GetConvexity();
            if (code == 0 || code == 2 || code == 5) K.Append(convex[k]);
        }
        // Each call adds to the same map, so a match found from an earlier face is kept and later
        // faces fill only what is still open.
        if (K.GetCount() > 0) MatchSheetEdgesToFaceEdges(sheet, K, edgeFace, edgeEdge);
    }
}

void CMfgMillingFeatureParameterizer::MatchSheetEdgesToFaceEdges(const QVBody& sheet, const AQVList<int>& coedges,
                                                                 const AQVOrderedMap<int, int>& edgeFace,
                                                                 AQVOrderedMap<int, int>& edgeEdge) {
    const QVFace G = sheet.GetFirstFace();
    const QVUnitVector N = G.GetPlaneNormal();
    QVTagList edges;
    GetFaceEdges(MILFace(G.GetTag()), edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const int e = edges[i];
        int held = 0;
        // An existing entry is never overwritten, and an edge without a known wall cannot be
        // matched, since the wall decides which coedges qualify.
        if (edgeEdge.Lookup(e, held)) continue;
        int w = 0;
        if (!edgeFace.Lookup(e, w) || w == 0) continue;
        double best = 0.0;
        int bestEdge = 0;
        for (int k = 0; k < coedges.GetCount(); ++k) {
            const QVCoEdge c(coedges[k]);
            const QVPosition P = c.GetEdge().GetMidPos();
            QVPosition Q;
            if (!GetClosestPointOnEdge(QVEdge(e), P, Q, nullptr)) continue;
            const double d = P.distance(Q);
            if (k == 0) best = d;
            // The coedge must belong to the wall and lie on the sheet edge or straight above or
            // below it along the sheet normal. With Q (5, 0, 0) and normal (0, 0, 1), P (5, 0, 8)
            // passes and P (5, 3, 8) does not. Coincident points are tested separately because a
            // zero vector has no direction to compare.
            if (c.GetFace().GetTag() == w && d < best + QV_RESABS &&
                (P.distance(Q) < QV_RESABS || parallel(Q - P, N, 100 * QV_RESABS) != 0)) {
                best = d;
                bestEdge = c.GetEdge().GetTag();
            }
        }
        if (bestEdge != 0) edgeEdge[e] = bestEdge;
    }
}
