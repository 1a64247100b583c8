// Radial machining direction of a pocket cut into a cylindrical floor: chords between opposite
// edges of its non-cylindrical walls that lie in planes through the cylinder's axis, summed.
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"

namespace {

AQVList<int> PocketRadialListWithout(const AQVList<int>& list, const AQVList<int>& removed) {
    AQVList<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        if (!removed.Find(list[i])) out.Append(list[i]);
    return out;
}

AQVList<int> PocketRadialUnion(const AQVList<int>& first, const AQVList<int>& second) {
    AQVList<int> out = first;
    for (int i = 0; i < second.GetCount(); ++i)
        if (!first.Find(second[i])) out.Append(second[i]);
    return out;
}

// 1 when the two co-edges share an end point at which their tangents are parallel (a co-edge is
// tangent to itself).
int PocketRadialTangentAtCommonEnd(int a, int b) {
    if (a == b) return 1;
    const QVCoEdge ca(a);
    const QVCoEdge cb(b);
    const QVPosition aEnds[2] = {GetCoEdgeStartPos(ca), GetCoEdgeEndPos(ca)};
    const QVPosition bEnds[2] = {GetCoEdgeStartPos(cb), GetCoEdgeEndPos(cb)};
    // Index 0 is the start and 1 the end in both the position and tangent arrays, so one index
    // must serve both. Tangents of opposite sense match too, which makes the running sense of the
    // co-edges irrelevant.
    const QVUnitVector aTangents[2] = {ca.GetStartTangent(), ca.GetEndTangent()};
    const QVUnitVector bTangents[2] = {cb.GetStartTangent(), cb.GetEndTangent()};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (aEnds[i] == bEnds[j] && parallel(aTangents[i], bTangents[j]) != 0) return 1;
    return 0;
}

QVTagList PocketRadialAllLoopCoEdges(int face) {
    QVTagList outer;
    QVTagList inner;
    GetFaceLoopEdges(QVFace(face), &outer, &inner);
    outer.PushAll(inner);
    return outer;
}

}  // namespace

// For each wall, pairs the co-edges near the floor with those opposite and measures the chords
// between them. Each pair replaces the direction, while the largest chord accumulates over all
// pairs and isn't reset here, so the caller must initialise it. The direction may be set even when
// 0 is returned.
int QVPocketParameterizer::ComputeRadialDirection(QVUtilPocketFeature* record, QVUnitVector& direction, int,
                                                  double& largest) {
    if (!record) return 0;
    direction = QVUnitVector();
    const AQVList<int>& wallBlends = *record->GetWallBlends();
    const AQVList<int>& endBlends = *record->GetEndBlends();
    const AQVList<int> w = PocketRadialListWithout(*record->GetWalls(), wallBlends);
    const AQVList<int> s = PocketRadialListWithout(*record->GetSideFaces(), wallBlends);
    const AQVList<int> f = PocketRadialListWithout(*record->GetFloors(), endBlends);
    const AQVList<int> e = PocketRadialListWithout(*record->GetEndFaces(), endBlends);
    const AQVList<int> blends = PocketRadialUnion(wallBlends, endBlends);
    const AQVList<int> walls = PocketRadialUnion(w, s);
    const AQVList<int> ends = PocketRadialUnion(f, e);
    if (walls.GetCount() == 0 || ends.GetCount() == 0) return 0;
    // Floors come before end faces in the union, so this is the first floor if there is one.
    // SumRadialChords reads its axis through GetConeParams, so it has to be a cylinder or cone.
    const int reference = ends[0];
    GeomUtil geom;

    for (int i = 0; i < walls.GetCount(); ++i) {
        const int wall = walls[i];
        if (blends.Find(wall)) continue;
        int kind = 7;
        int fromCache = 0;
        if (!MILFace(wall).GetSurfaceType(kind, fromCache).IsOk() || kind == 1) continue;
        const QVTagList k = PocketRadialAllLoopCoEdges(wall);
        // Starts at the edge shared with the floor. Failing that, it takes the first co-edge whose
        // neighbour isn't a wall, or the last co-edge if all neighbours are walls. Start stays 0
        // only for a face without co-edges.
        int start = GetCoEdgeBetweenFaces(QVFace(wall), QVFace(reference), nullptr).GetTag();
        if (start == 0) {
            for (int j = 0; j < k.GetCount(); ++j) {
                start = k[j];
                if (!walls.Find(QVCoEdge(k[j]).GetAdjacentFace().GetTag())) break;
            }
        }
        if (start == 0) continue;
        QVTagList chainM;
        double lengthM = 0.0;
        CollectTangentChain(start, k, chainM, lengthM);
        for (int m = 0; m < chainM.GetCount(); ++m) {
            const int q = chainM[m];
            QVTagList opposite;
            geom.FindOppositeCoEdges(QVCoEdge(q), &opposite, 0, 0, 0);
            if (opposite.GetCount() == 0) return 0;
            QVTagList chainZ;
            double lengthZ = 0.0;
            CollectTangentChain(opposite[0], k, chainZ, lengthZ);
            for (int z = 0; z < chainZ.GetCount(); ++z) {
                // These defaults must be set before the call, because PairOpposedCoEdges writes
                // them only when it swaps the roles.
                int sampled = chainZ[z];
                int other = q;
                if (!PairOpposedCoEdges(q, chainZ[z], other, sampled)) continue;
                // After a swap the sampled co-edge belongs to the starting chain, so its length
                // has to be compared with that chain's total.
                if (FindTagInList(chainM, sampled, nullptr)) lengthZ = lengthM;
                const double length = QVCoEdge(sampled).GetLength();
                // The ratio is cut to a whole number before multiplying, so counts come in steps
                // of 40. A co-edge of length 10 that is its whole chain gives 40; one of length 4
                // in a chain of 10 gives 0 and takes the fallback.
                int n = lengthZ > 0.0 ? 40 * static_cast<int>(std::floor(length / lengthZ)) : 0;
                // An edge shorter than the chain that bounds its count would get no samples (and a
                // step of no value): it is sampled as a chain of its own.
                if (n <= 0) n = 40;
                direction = SumRadialChords(reference, n, sampled, other, largest);
                // A unit vector has length 1 and a null one 0, so 0.5 separates the two without
                // depending on rounding.
                if (direction.len() < 0.5) return 0;
            }
        }
    }
    return direction.len() < 0.5 ? 0 : 1;
}

// Gathers the given co-edge, if it is in the list, and those directly tangent to it. The search
// doesn't go on from the neighbours: with a, b and c in a row, starting at a gives a and b.
// PushUnique keeps a repeated co-edge from adding its length twice.
void QVPocketParameterizer::CollectTangentChain(int coedge, const QVTagList& coedges, QVTagList& chain,
                                                double& length) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (!PocketRadialTangentAtCommonEnd(coedge, coedges[i])) continue;
        if (chain.PushUnique(coedges[i])) length += QVCoEdge(coedges[i]).GetLength();
    }
}

// Samples the co-edge with the smaller arc angle and projects onto the other. With q at 0.5 and z
// at 1.5 rad, q becomes g and z becomes e; the other way round, or within 0.001, the caller's
// values stand.
int QVPocketParameterizer::PairOpposedCoEdges(int q, int z, int& e, int& g) {
    if (GetArcAngle(q) < GetArcAngle(z) - 0.001) {
        e = z;
        g = q;
    }
    return AreCoEdgesEquidistant(g, e);
}

// The angle between the radii to the two end points. An edge that isn't a circle gives 0, so a
// straight edge paired with an arc is the one sampled.
double QVPocketParameterizer::GetArcAngle(int coedge) {
    const QVEdge edge = QVCoEdge(coedge).GetEdge();
    if (GetEdgeCurveKind(edge) != 1) return 0.0;
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    if (!edge.GetCircleParams(centre, axis, radius)) return 0.0;
    QVPosition start;
    QVPosition end;
    GetEdgeEndPoints(edge, &start, &end);
    double angle = 0.0;
    (start - centre).angle(end - centre, angle);
    return angle;
}

int QVPocketParameterizer::AreCoEdgesEquidistant(int g, int e) {
    const QVEdge edge = QVCoEdge(e).GetEdge();
    QVPosition c1;
    QVPosition c2;
    const QVPosition s = GetCoEdgeStartPos(QVCoEdge(g));
    const QVPosition t = GetCoEdgeEndPos(QVCoEdge(g));
    GetClosestPointOnEdge(edge, s, c1, nullptr);
    GetClosestPointOnEdge(edge, t, c2, nullptr);
    return std::fabs(s.distance(c1) - t.distance(c2)) <= 0.001 ? 1 : 0;
}

QVUnitVector QVPocketParameterizer::SumRadialChords(int face, int samples, int g, int e, double& largest) {
    QVPosition c0;
    QVUnitVector x;
    double radius = 0.0;
    double half = 0.0;
    MILFace(face).GetConeParams(c0, radius, half, x);
    if (samples <= 0) return QVUnitVector();
    const QVCoEdge sampled(g);
    const QVEdge target = QVCoEdge(e).GetEdge();
    double t0 = 0.0;
    double t1 = 0.0;
    sampled.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    // Both ends are sampled, so 40 steps give 41 points. The check on samples above keeps this
    // division from dividing by zero.
    const double step = (t1 - t0) / samples;
    QVVector sum;
    for (int i = 0; i <= samples; ++i) {
        QVPosition p;
        sampled.EvalAtParam(t0 + i * step, &p, nullptr, nullptr);
        QVPosition q;
        GetClosestPointOnEdge(target, p, q, nullptr);
        const double chord = p.distance(q);
        // Updated before the plane test below, so a chord left out of the sum still counts towards
        // the largest.
        if (chord > largest) largest = chord;
        const QVPosition c = p.project(c0, x);
        QVVector w = p - q;
        // Makes the chord run from the point farther from the axis to the nearer one, so the
        // chords add up instead of cancelling. With p at radius 10 and q at 8 it becomes q - p;
        // with p at 8 and q at 10 it stays p - q.
        if (p.distance(c) > q.distance(c) + 0.01) w = q - p;
        // The triple product is zero when the chord lies in the plane through p and the axis. For
        // axis z and p - c = (10, 0, 0), chord (-2, 0, 0) gives 0 and is summed, while (-2, 1, 0)
        // gives 10 and is not. A chord that fails at index 0 or 40 is passed over; at another
        // index it ends the sampling, and the sum so far is kept.
        const double m = (p - c) % (w * x);
        if (std::fabs(m) <= 0.01)
            sum += w;
        else if (i != 0 && i != 40)
            break;
    }
    return normalise(sum);
}
