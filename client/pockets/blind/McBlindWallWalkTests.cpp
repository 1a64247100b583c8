// The tests that steer the walk along a wall loop: the off-axis coedges before and after a coedge
// in the walk, the chain reference (a unit vector normal to the running direction, and a reference
// point on curved faces), the next off-axis coedge around a loop, the blend stop where the wall's
// opposite side across a blend comes near, and the floor-side test of a pocket record.
#include <cmath>

#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketRecords.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

// Holds the square of a length, because it is compared with a vector's dot product with itself; a
// vector shorter than 1e-11 counts as having no direction.
constexpr double kChordSquared = 1e-11 * 1e-11;

// Drops the part of a position that runs along the direction: two points that differ only along it
// land on the same position. The direction is normalised here, so callers may pass a vector of any
// length but zero.
QVPosition Along(const QVPosition& p, const QVPosition& planePoint, const QVVector& direction) {
    return p.project_on_plane(planePoint, normalise(direction));
}

QVPosition StartOf(const QVCoEdge& coedge) { return GetCoEdgeStartPos(coedge); }
QVPosition EndOf(const QVCoEdge& coedge) { return GetCoEdgeEndPos(coedge); }

// The box centre of the face projected along the direction onto the plane through the box's low
// corner: the reference point of curved faces.
QVPosition CurvedReferencePoint(const QVFace& face, const QVVector& direction) {
    const QVBox box = face.GetBox();
    return Along(box.mid(), box.low(), direction);
}

int IsPlanar(const QVFace& face) { return face.IsNull() ? 0 : IsFacePlanar(face).GetValue(); }

// Walks the list once, from its last entry to its first, and moves to a connected coedge that runs
// along the direction. Because the index only falls, the order of the list matters. With the
// preceding sense and the list [A, B], where B ends at the coedge's start and A ends at B's start,
// B is passed and A is then tested. With [B, A], A is tested too early, fails to connect, and the
// result is null.
QVCoEdge FindOffAxisCoEdge(const QVCoEdge& coedge, const QVVector& direction, const AQVList<int>& list,
                           int preceding) {
    if (coedge.IsNull())
        return QVCoEdge();
    const QVPosition middle = coedge.GetMidPos();
    QVCoEdge current = coedge;
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        const QVCoEdge e(list[i]);
        if (e.IsNull() || e.GetTag() == current.GetTag())
            continue;
        const int connected = preceding ? EndOf(e) == StartOf(current) : StartOf(e) == EndOf(current);
        if (!connected)
            continue;
        // Equal projected ends mean that the coedge has no extent across the direction. A closed
        // coedge, which starts and ends at one position, is passed over in the same way.
        if (!(Along(StartOf(e), middle, direction) == Along(EndOf(e), middle, direction)))
            return e;
        current = e;
    }
    return QVCoEdge();
}

} // namespace

QVCoEdge FindPrecedingOffAxisCoEdge(const QVCoEdge& coedge, const QVVector& direction, const AQVList<int>& list) {
    return FindOffAxisCoEdge(coedge, direction, list, 1);
}

QVCoEdge FindFollowingOffAxisCoEdge(const QVCoEdge& coedge, const QVVector& direction, const AQVList<int>& list) {
    return FindOffAxisCoEdge(coedge, direction, list, 0);
}

// Gives the unit chord of the coedge across the direction, from start to end. For the direction
// (0,0,1), a coedge from (0,0,0) to (3,0,4) has both ends projected to height 2, so the chord is
// (3,0,0) and the vector (1,0,0). The point is only reset, since a planar chain needs no reference
// point.
int GetPlanarChainDirection(const QVCoEdge& coedge, const QVVector& direction, const AQVList<int>& list,
                            QVPosition& point, QVVector& vector, int preceding) {
    point = QVPosition();
    vector = QVNullVector;
    if (coedge.IsNull())
        return 0;
    const QVPosition middle = coedge.GetMidPos();
    QVPosition s = Along(StartOf(coedge), middle, direction);
    QVPosition e = Along(EndOf(coedge), middle, direction);
    // A coedge along the direction has no chord of its own, so a connected one from the list
    // stands in for it; without one there is no chain direction.
    if (s == e) {
        const QVCoEdge r = FindOffAxisCoEdge(coedge, direction, list, preceding);
        if (r.IsNull())
            return 0;
        s = Along(StartOf(r), middle, direction);
        e = Along(EndOf(r), middle, direction);
    }
    const QVVector w = e - s;
    if (w % w > kChordSquared) {
        vector = normalise(w);
        return 1;
    }
    return 0;
}

// The vector is a cross product of two arms from the reference point. Both arms lie in the plane
// across the direction, so the vector runs along the direction and its sign tells which way the
// coedge turns round the point. With the point at the origin, a start at (1,0,0) and a middle at
// (0,1,0) give (0,0,1); the reverse run gives (0,0,-1).
int GetCurvedChainDirection(const QVCoEdge& coedge, const QVVector& direction, const AQVList<int>& list,
                            QVPosition& point, QVVector& vector, int preceding) {
    point = QVPosition();
    vector = QVNullVector;
    if (coedge.IsNull() || coedge.GetFace().IsNull())
        return 0;
    // Set before the remaining tests, so the point is filled in even when the method then returns
    // 0 with a null vector.
    point = CurvedReferencePoint(coedge.GetFace(), direction);
    QVCoEdge used = coedge;
    QVPosition s = Along(StartOf(used), point, direction);
    QVPosition e = Along(EndOf(used), point, direction);
    if (s == e) {
        used = FindOffAxisCoEdge(coedge, direction, list, preceding);
        if (used.IsNull())
            return 0;
        s = Along(StartOf(used), point, direction);
        e = Along(EndOf(used), point, direction);
    }
    const QVPosition m = Along(used.GetMidPos(), point, direction);
    // The first half of the coedge decides; the second half is the fallback for a start and middle
    // in line with the reference point, whose cross product has no direction.
    const QVVector t = normalise((s - point) * (m - point));
    const QVVector u = normalise((m - point) * (e - point));
    if (t % t > kChordSquared)
        vector = t;
    else if (u % u > kChordSquared)
        vector = u;
    else
        return 0;
    return 1;
}

// The result is inverted against the two methods it calls: 1 means that no direction was found. A
// null coedge gives 1, and so does a null face, which takes the curved branch and is turned down
// there.
int LacksChainDirection(const QVCoEdge& coedge, const QVVector& direction, const AQVList<int>& list,
                        QVPosition& point, QVVector& vector, int preceding) {
    point = QVPosition();
    vector = QVNullVector;
    if (coedge.IsNull())
        return 1;
    const int found = IsPlanar(coedge.GetFace())
                          ? GetPlanarChainDirection(coedge, direction, list, point, vector, preceding)
                          : GetCurvedChainDirection(coedge, direction, list, point, vector, preceding);
    return found ? 0 : 1;
}

namespace {

// The walk around the coedge's loop in one sense: the planar or curved test is decided by the
// coedge's face, also for the later coedges.
QVCoEdge FindOffAxisCoEdgeAround(const QVCoEdge& coedge, const QVVector& direction, int forward) {
    if (coedge.IsNull() || coedge.GetFace().IsNull())
        return QVCoEdge();
    const int planar = IsPlanar(coedge.GetFace());
    const QVPosition point = planar ? coedge.GetMidPos() : CurvedReferencePoint(coedge.GetFace(), direction);
    const auto step = [forward](const QVCoEdge& c) { return forward ? c.GetNext() : CoEdgePrevious(c); };
    QVCoEdge r = step(coedge);
    // Ends on coming back to the starting coedge, which is itself never returned, or on a null
    // step.
    while (!r.IsNull() && r.GetTag() != coedge.GetTag()) {
        const QVPosition s = Along(StartOf(r), point, direction);
        const QVPosition e = Along(EndOf(r), point, direction);
        int alongAxis = 0;
        if (planar) {
            alongAxis = s == e;
        } else {
            const QVPosition m = Along(r.GetMidPos(), point, direction);
            const QVVector a = (s - point) * (m - point);
            const QVVector b = (m - point) * (e - point);
            // Both halves must have a vanishing cross product. A coedge that points straight at
            // the reference point is therefore passed over too, although its ends differ:
            // projected distances 2, 3 and 4 on one ray give zero twice.
            alongAxis = a % a < kChordSquared && b % b < kChordSquared;
        }
        if (!alongAxis)
            return r;
        r = step(r);
    }
    return QVCoEdge();
}

} // namespace

QVCoEdge FindNextOffAxisCoEdge(const QVCoEdge& coedge, const QVVector& direction) {
    return FindOffAxisCoEdgeAround(coedge, direction, 1);
}

QVCoEdge FindPreviousOffAxisCoEdge(const QVCoEdge& coedge, const QVVector& direction) {
    return FindOffAxisCoEdgeAround(coedge, direction, 0);
}

void CollectParallelConcaveCoEdges(const QVFace& face, const QVCoEdge& coedge, QVTagList& out) {
    if (face.IsNull() || coedge.IsNull())
        return;
    // Directions are compared at the middle of each coedge only, which is what counts for curved
    // edges. The given coedge is not filtered out of the result.
    const QVUnitVector t = coedge.GetMidTangent();
    QVTagList concave;
    CollectConcaveOuterCoEdges(face, concave);
    for (int i = 0; i < concave.num_entry(); ++i) {
        // Computed tangents of parallel edges differ in their last digits: parallel within the
        // linear tolerance, either way.
        if (parallel(QVCoEdge(concave[i]).GetMidTangent(), t) != 0)
            out.PushUnique(concave[i]);
    }
}

// Measures nearness against the neighbours of the coedge in its loop. When both are equally long
// the limit is that length, otherwise it is twenty times the next one: neighbours of 5 and 5 allow
// a distance of 5, neighbours of 5 and 6 allow 100.
int IsOppositeCoEdgeNear(const QVCoEdge& coedge, const QVCoEdge& other) {
    if (coedge.IsNull() || other.IsNull())
        return 0;
    const double next = coedge.GetNext().GetLength();
    const double previous = CoEdgePrevious(coedge).GetLength();
    const double distance = coedge.GetMidPos().distance(other.GetMidPos());
    if (std::fabs(next - previous) < 1e-8)
        return distance <= next + 1e-8 ? 1 : 0;
    return distance <= 20.0 * next + 1e-8 ? 1 : 0;
}

// Missing input counts as blocked, so a walk that asks here stops. The previous coedge may be
// null, which only switches off the second stop below.
int IsBlendRunBlocked(const QVFace& face, const QVCoEdge& coedge, const QVCoEdge& previous) {
    if (face.IsNull() || coedge.IsNull())
        return 1;
    QVTagList parallels;
    CollectParallelConcaveCoEdges(face, coedge, parallels);
    const QVPosition start = StartOf(coedge);
    const QVPosition end = EndOf(coedge);
    for (int i = 0; i < parallels.num_entry(); ++i) {
        const QVCoEdge s(parallels[i]);
        const QVFace across = s.GetAdjacentFace();
        if (across.IsNull())
            continue;
        const QVBox box = across.GetBox();
        // One end of the coedge inside the box is enough to go on with this face; it is passed
        // over only when both ends lie outside.
        if (!BoxContainsPositionInTwoAxes(box, start) && !BoxContainsPositionInTwoAxes(box, end))
            continue;
        QVTagList opposite;
        GeomUtil().FindOppositeCoEdges(s, &opposite, 0, 0, 0);
        for (int k = 0; k < opposite.num_entry(); ++k) {
            const int q = opposite[k];
            if (q == coedge.GetTag() && IsOppositeCoEdgeNear(coedge, s))
                return 1;
            // This stop has no distance limit: it is enough that the previous coedge lies opposite
            // and that the face across has a surface kind other than 0.
            if (!previous.IsNull() && q == previous.GetTag() && GetFaceSurfaceKind(across) != 0)
                return 1;
        }
    }
    return 0;
}

// Measures the height of each vertex along the pocket axis from an inner point of the first floor
// face. Heights of 0 and 12 pass, while a single vertex at -0.5 gives 0. Points between the
// vertices are not looked at, and a face without vertices passes.
int IsFaceAboveFloor(const QVFace& face, const McPocketRecord& record) {
    if (record.FloorFaces.GetCount() == 0 || face.IsNull())
        return 0;
    const QVPosition inner = McPocketRunCache::GetFaceInnerPoint(QVFace(record.FloorFaces[0]));
    QVTagList vertices;
    GetFaceVertices(face, vertices);
    for (int i = 0; i < vertices.num_entry(); ++i) {
        const QVPosition v = QVVertex(vertices[i]).GetPoint().GetValue();
        // The tolerance lets vertices that lie on the floor itself pass despite rounding.
        if ((v - inner) % record.Axis < -QV_RESABS)
            return 0;
    }
    return 1;
}
