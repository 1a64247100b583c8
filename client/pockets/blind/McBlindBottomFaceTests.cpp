/*
 * Geometric and record-based tests on candidate bottom faces, their walls and the blends between
 * them. The overhang test projects samples of one face, first from its edges and then from a
 * parameter grid, onto a planar bottom and stops at the first hit. Other functions judge whether
 * blends are separate, whether planar walls face each other and which coedge to take beyond a
 * blend. The last two share the global wall tables: walls must be registered there before their
 * bottoms can be looked up.
 */
#include "pockets/blind/McBlindBottomFaceTests.h"
#include "pockets/blind/McBlindChains.h"

#include <cfloat>
#include <cmath>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "profiles/QVFaceUtil.h"

namespace {

// The squared distance of a point from the line through the centre along the normal.
double LateralSquared(const QVPosition& p, const QVPosition& centre, const QVUnitVector& n) {
    const QVVector d = p - centre;
    // Removes the part along the normal: d = (3,4,5) with normal (0,0,1) leaves (3,4,0), so the
    // result is 25. Callers compare it with squared radii and need no root.
    const QVVector lateral = d - (d % n) * QVVector(n);
    return lateral % lateral;
}

// Tests samples against one planar bottom and remembers the last miss. The nearest face point to a
// missed sample lies at some distance from its projection, so no face point lies inside that
// circle, and later samples landing there are refused without asking the kernel. The bottom,
// centre, radius2, normal and planePoint must be set before Try.
struct OverhangProbe {
    QVFace bottom;
    QVPosition centre;
    double radius2 = 0.0;
    QVUnitVector normal;
    QVPosition planePoint;
    QVPosition missCentre;
    // The negative start keeps the circle test from refusing anything before the first miss.
    double missRadius2 = -DBL_MAX;

    // 1 when the sample lies straight above an interior point of the bottom face.
    int Try(const QVPosition& s) {
        if (LateralSquared(s, centre, normal) > radius2 - 1e-8)
            return 0;
        const QVPosition v = s - ((s - planePoint) % normal) * QVVector(normal);
        const QVVector fromMiss = v - missCentre;
        if (fromMiss % fromMiss < missRadius2 - QV_RESABS)
            return 0;
        const QVPosition a = bottom.GetClosestPointOn(s).GetValue();
        // The cross product is zero when the sample and its nearest point lie on one line along
        // the normal. A point on the face's border does not count as interior and is stored as a
        // miss.
        if (((s - a) * QVVector(normal)).len() < QV_RESABS && !IsPointOnFaceEdge(bottom, a))
            return 1;
        missCentre = v;
        const QVVector va = v - a;
        missRadius2 = va % va;
        return 0;
    }
};

} // namespace

int IsPointOnFaceEdge(const QVFace& face, const QVPosition& position) {
    AqvLinkList<int> edges;
    GetFaceEdges(face, edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        const QVBox box = GetEdgeBox(edge);
        const QVPosition m = box.low() + 0.5 * (box.high() - box.low());
        const QVVector pm = position - m;
        const QVVector hm = box.high() - m;
        // The sphere round the edge's box is a cheap filter before the exact test: with a half
        // diagonal of 5, a point 6 away gives 36 > 25 and is skipped.
        if (pm % pm <= hm % hm + 1e-8 && edge.IsOnEdge(position))
            return 1;
    }
    return 0;
}

// On a hit the tag of the bottom, not of the other face, is added to faces. A bottom without plane
// parameters gives 0.
int DoesFaceOverhangBottomFace(const QVFace& bottom, const QVFace& other, AQVList<int>& faces) {
    if (bottom.IsNull() || other.IsNull())
        return 0;
    OverhangProbe probe;
    probe.bottom = bottom;
    const QVBox bottomBox = bottom.GetBox();
    probe.centre = bottomBox.low() + 0.5 * (bottomBox.high() - bottomBox.low());
    const double rb = (bottomBox.high() - probe.centre).len();
    probe.radius2 = rb * rb;
    if (!GetPlanarFaceParams(bottom, probe.planePoint, probe.normal))
        return 0;
    const QVBox otherBox = other.GetBox();
    const QVPosition mf = otherBox.low() + 0.5 * (otherBox.high() - otherBox.low());
    const double rf = (otherBox.high() - mf).len();
    // Both faces are reduced to circles seen along the normal. Radii 5 and 3 with centres 9 apart
    // give 81 > 64, so the faces cannot overlap.
    if (LateralSquared(mf, probe.centre, probe.normal) > (rb + rf) * (rb + rf) - 1e-8)
        return 0;
    int hit = 0;
    AqvLinkList<int> edges;
    GetFaceEdges(other, edges);
    for (int i = 0; i < edges.num_entry() && !hit; ++i) {
        const QVEdge edge(edges[i]);
        const QVBox box = GetEdgeBox(edge);
        const QVPosition me = box.low() + 0.5 * (box.high() - box.low());
        const double re = (box.high() - me).len();
        if (LateralSquared(me, probe.centre, probe.normal) > (rb + re) * (rb + re) - 1e-8)
            continue;
        MILCurve curve;
        double t0 = 0.0;
        double t1 = 0.0;
        if (!GetEdgeSamplingCurve(edge, curve, t0, t1))
            continue;
        // Twenty steps give 21 samples, both ends of the curve included.
        for (int j = 0; j <= 20 && !hit; ++j) {
            QVPosition s;
            QVUnitVector tangent;
            if (curve.EvalAtParam(t0 + j * (t1 - t0) / 20.0, s, tangent).GetStatus() != 0)
                continue;
            hit = probe.Try(s);
        }
    }
    // Edge samples miss a face that covers the bottom with all its edges outside it, so the inside
    // is sampled too, on a 10 by 10 grid that includes the limits of the parameter box.
    if (!hit) {
        double ua = 0.0, ub = 0.0, va = 0.0, vb = 0.0;
        const QVSurface surface = GetSurfaceOfFace(other);
        if (GetFaceUVBox(other, ua, ub, va, vb)) {
            for (int l = 0; l < 10 && !hit; ++l) {
                for (int k = 0; k < 10 && !hit; ++k) {
                    QVPosition s;
                    QVUnitVector n;
                    if (!surface.Evaluate(ua + k * (ub - ua) / 9.0, va + l * (vb - va) / 9.0, s, n))
                        continue;
                    // Try makes the same test; doing it here first saves the costlier
                    // point-on-face query.
                    if (LateralSquared(s, probe.centre, probe.normal) > probe.radius2 - 1e-8)
                        continue;
                    // The parameter box can reach beyond the trimmed face, so grid points outside
                    // its loops are dropped.
                    if (!IsPointOnFace(other, s, 1))
                        continue;
                    hit = probe.Try(s);
                }
            }
        }
    }
    if (hit)
        faces.AddUnique(bottom.GetTag());
    return hit;
}

// Gives 1 only if the blends fall into at least two chains, each with no more than one leaf chain
// of one feature. A null or zero mark, or fewer than two blends, gives 0.
int AreSeparateSingleBlends(AQVList<CflFeature*>& blends, const int* mark) {
    if (blends.GetCount() < 2 || !mark || *mark == 0)
        return 0;
    AQVList<CflFeature*> features(blends);
    AQVList<CflChain*> chains;
    aqv_cfl_build_chains(features, chains, nullptr);
    int result = chains.GetCount() > 1 ? 1 : 0;
    AQVList<CflFeature*> collected;
    for (int i = 0; i < chains.GetCount() && result == 1; ++i) {
        CflChain* chain = chains[i];
        if (!chain)
            continue;
        collected.AddAll(chain->GetFeatures());
        const AQVList<CflLeafChain*> leaves = chain->GetLeafChains();
        if (leaves.GetCount() >= 2)
            result = 0;
        else if (leaves.GetCount() == 1 && leaves[0] && leaves[0]->GetFeatures().GetCount() > 1)
            result = 0;
    }
    // Blends that ended up in no chain spoil the result: three blends with only two collected give
    // 0.
    if (result == 1 && collected.GetCount() < blends.GetCount())
        result = 0;
    // The chains are freed here, so no path after aqv_cfl_build_chains may return earlier.
    chains.DeleteAll();
    return result;
}

void SelectPlanarFaces(AQVList<int>& out, const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (GetFaceSurfaceKind(QVFace(faces[i])) == 0)
            out.Add(faces[i]);
}

// Without any planar wall the answer is 1, while a single planar wall gives 0 because there is no
// pair to test.
int HasFacingPlanarWalls(const AQVList<int>& walls) {
    AQVList<int> planes;
    SelectPlanarFaces(planes, walls);
    if (planes.GetCount() == 0)
        return 1;
    QVFaceUtil util;
    for (int r = 0; r < planes.GetCount(); ++r) {
        for (int q = 0; q < planes.GetCount(); ++q) {
            if (planes[r] == planes[q])
                continue;
            const QVPosition pr = McPocketRunCache::GetFaceInnerPoint(QVFace(planes[r]));
            const QVPosition pq = McPocketRunCache::GetFaceInnerPoint(QVFace(planes[q]));
            const QVUnitVector nr = util.GetFacePlaneNormalCached(planes[r]);
            const QVUnitVector nq = util.GetFacePlaneNormalCached(planes[q]);
            // The second wall must lie in front of the first, and their normals must be at right
            // angles or opposed. Planes at x = 0 with normal (1,0,0) and x = 10 with (-1,0,0) give
            // 10 and -1, a hit. The test is not symmetric, so both orders of a pair are tried.
            if ((pq - pr) % nr >= QV_RESABS && nr % nq < QV_RESABS)
                return 1;
        }
    }
    return 0;
}

int CollectCoEdgesOfCurveKind(const AQVList<int>& coedges, int kind, AQVList<int>& out) {
    int count = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (QVCoEdge(coedges[i]).GetSimpleCurveKind(nullptr, nullptr) == kind) {
            out.Add(coedges[i]);
            ++count;
        }
    }
    return count;
}

int IsUsableBlendForWallCoEdge(const QVCoEdge& coedge, CflFeature* blend) {
    if (!blend)
        return 0;
    const int type = blend->GetType();
    if (type != 1 && type != 2 && blend->GetTopologicalType() != 1)
        return 0;
    // A blend of type 1 is refused for a coedge of curve kind 0; the other accepted blends take
    // any curve.
    return coedge.GetSimpleCurveKind(nullptr, nullptr) != 0 || type != 1 ? 1 : 0;
}

// Replaces w only when it is a side edge of the blend and c is not. The substitute comes from the
// first blend face: a loop edge that is neither a side edge nor c and has the curve kind of c.
// Several matches are settled by the farthest from c, and none leaves w.
QVCoEdge ChooseWallCoEdgeBeyondBlend(const QVCoEdge& c, const QVCoEdge& w, CflFeature* blend) {
    if (!IsUsableBlendForWallCoEdge(c, blend) || !blend->GetData())
        return w;
    CflFeatureData* data = blend->GetData();
    if (data->GetFourthIdList().GetCount() > 0)
        return w;
    AQVList<int> sides(data->GetSide1Edges());
    sides.AddAllUnique(data->GetSide2Edges());
    if (sides.Find(c.GetTag()) && sides.Find(w.GetTag()))
        return w;
    if (!sides.Find(w.GetTag()) || data->GetSide1Edges().GetCount() == 0 ||
        data->GetSide2Edges().GetCount() == 0)
        return w;
    if (data->GetBlendFaces().GetCount() == 0)
        return w;
    QVTagList loops;
    GetFaceAllLoopEdges(QVFace(data->GetBlendFaces()[0]), &loops);
    AQVList<int> rest;
    for (int i = 0; i < loops.num_entry(); ++i)
        if (!sides.Find(loops[i]) && loops[i] != c.GetTag())
            rest.Add(loops[i]);
    AQVList<int> kept;
    const int n = CollectCoEdgesOfCurveKind(rest, c.GetSimpleCurveKind(nullptr, nullptr), kept);
    if (n == 1)
        return QVCoEdge(kept[0]);
    if (n > 1) {
        QVTagList candidates;
        for (int i = 0; i < kept.GetCount(); ++i)
            candidates.push(kept[i]);
        return GeomUtil().FindFarthestCoEdge(c, candidates, nullptr, nullptr);
    }
    return w;
}

int GetFilletRadius(const QVFace& face, double& radius) {
    return GetFaceFilletRadius(face, radius);
}

// The list holds each wall once, but the records are added without a check here for an earlier
// entry of the same pair.
void RegisterBottomFaceWalls(int bottom, const AQVList<int>& walls) {
    for (int i = 0; i < walls.GetCount(); ++i) {
        g_secondHalfFaces.AddUnique(walls[i]);
        g_secondHalfRecords.emplace(walls[i], bottom);
    }
}

// A wall that was not registered gives an empty list.
AQVList<int> GetRegisteredBottomFaces(int wall) {
    AQVList<int> bottoms;
    const auto range = g_secondHalfRecords.equal_range(wall);
    for (auto it = range.first; it != range.second; ++it)
        bottoms.Add(it->second);
    return bottoms;
}
