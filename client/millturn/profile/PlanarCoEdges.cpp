// The boundary coedges that bound the profile pieces of planar faces (and the section coedges of
// cylindrical and conical faces): coedges on circles of the region about the axis, ordered from the
// axis outwards.
#include <cfloat>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/TurnAxisRelations.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"

// Appends coedges on coaxial edges, inner loops before outer, so the result is not in radial order
// and the caller must sort it. Convexity code 1 is accepted in both loops. Code 3 needs either a
// planar face (outer loop only) or surface kind 1 with a kind 3 neighbour belonging to m_faces.
void AAQVMillTurn::CollectSectionCoEdges(const QVFace& face, AQVList<int>& coedges) {
    const int kind = GetFaceSurfaceKind(face);
    QVTagList outer;
    QVTagList inner;
    GetFaceLoopEdges(face, &outer, &inner);
    auto isRegionTorus = [this](const QVFace& f) {
        return GetFaceSurfaceKind(f) == 3 && m_faces.Find(f.GetTag());
    };
    for (int i = 0; i < inner.GetCount(); ++i) {
        const QVCoEdge x(inner[i]);
        if (!m_coaxialEdges.Find(x.GetEdge().GetTag())) continue;
        const int code = x.GetConvexity();
        if (code == 1 || (code == 3 && kind == 1 && isRegionTorus(x.GetAdjacentFace()))) coedges.Append(inner[i]);
    }
    const int planar = IsPlanarFace(MILFace(face.GetTag())).GetValue();
    AQVList<int> reserve;
    int found = 0;
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVCoEdge x(outer[i]);
        if (!m_coaxialEdges.Find(x.GetEdge().GetTag())) continue;
        const int code = x.GetConvexity();
        if (code == 1 || (code == 3 && planar)) {
            coedges.Append(outer[i]);
            found = 1;
        } else if (kind == 1 && code == 3 && isRegionTorus(x.GetAdjacentFace())) {
            // Held back, because whether these count depends on the rest of the outer loop.
            reserve.Append(outer[i]);
        }
    }
    // An accepted outer coedge brings the reserve in with it. Otherwise the reserve is used only
    // if nothing at all was collected, its count is even, and its circles lie at more than one
    // station. Two circles at stations 0 and 12 pass; three circles, or four at one station, do
    // not.
    if (found) {
        for (int i = 0; i < reserve.GetCount(); ++i) coedges.Append(reserve[i]);
    } else if (coedges.GetCount() == 0 && reserve.GetCount() >= 2 && reserve.GetCount() % 2 == 0) {
        const QVPosition f0 = TurnAxisFoot(QVCoEdge(reserve[0]).GetMidPos());
        int spread = 0;
        for (int i = 1; i < reserve.GetCount(); ++i)
            if (TurnAxisFoot(QVCoEdge(reserve[i]).GetMidPos()).distance(f0) > 1e-8) spread = 1;
        if (spread)
            for (int i = 0; i < reserve.GetCount(); ++i) coedges.Append(reserve[i]);
    }
}

// Considers every coaxial edge whatever its convexity, unlike CollectSectionCoEdges. The largest
// circle is sought in the outer loop only, the smallest in both. Either radius pointer may be
// null, and a coedge argument keeps its incoming value when no circle qualifies.
void AAQVMillTurn::FindExtremeSectionCircles(const QVFace& face, double* largestRadius, QVCoEdge& largest,
                                             double* smallestRadius, QVCoEdge& smallest) const {
    double big = DBL_MIN;
    double small = DBL_MAX;
    QVTagList outer;
    QVTagList inner;
    GetFaceLoopEdges(face, &outer, &inner);
    auto radiusOf = [](const QVCoEdge& x) {
        QVPosition centre;
        QVVector axis;
        double r = 0.0;
        x.GetEdge().GetCircleParams(centre, axis, r);
        return r;
    };
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVCoEdge x(outer[i]);
        if (!m_coaxialEdges.Find(x.GetEdge().GetTag())) continue;
        const double r = radiusOf(x);
        // The 1e-8 margin makes the first of several equal circles win.
        if (r > big + 1e-8) {
            big = r;
            largest = x;
        }
        if (r < small - 1e-8) {
            small = r;
            smallest = x;
        }
    }
    // Without inner loops the smallest radius is reported as 0, while smallest still names the
    // outer coedge of least radius. A disc of radius 25 gives radii 25 and 0, with the same coedge
    // for both; a ring 25/10 gives 25 and 10.
    if (inner.GetCount() == 0) small = 0.0;
    for (int i = 0; i < inner.GetCount(); ++i) {
        const QVCoEdge x(inner[i]);
        if (!m_coaxialEdges.Find(x.GetEdge().GetTag())) continue;
        const double r = radiusOf(x);
        if (r < small - 1e-8) {
            small = r;
            smallest = x;
        }
    }
    if (largestRadius) *largestRadius = big;
    if (smallestRadius) *smallestRadius = small;
}

// Returns 1 where the face normal points away from the axis at this coedge and 2 where it points
// towards it. A face of mixed sense has no single answer, so the normal at the coedge's middle
// decides: a radial component of 0.6 gives 1. If that component is practically zero, the side of
// the whole face is used.
int AAQVMillTurn::RadialSenseAtCoEdge(const QVFace& neighbour, const QVCoEdge& coedge) const {
    if (IsMixedRadialSenseFace(neighbour, &s_axisPoint, &s_axisDirection)) {
        const QVPosition M = coedge.GetMidPos();
        const QVUnitVector radial = normalise(M - TurnAxisFoot(M));
        const double d = QVVector(radial) % QVVector(neighbour.GetNormalAtPos(M));
        if (d > 1e-8) return 1;
        if (d < -1e-8) return 2;
    }
    return GetFaceSideAboutAxis(neighbour, s_axisPoint, s_axisDirection);
}

// Expects coedges sorted from the axis outwards. Strips the inner side up to the first sense 2 and
// the outer side down to the last sense 1, remembering the last stripped 1 and 2 as the ends.
// Senses 1,1,2,1,2 leave 2,1, with the second coedge as innerEnd and the fifth as outerEnd.
// Without a sense 2, the first loop empties the list and outerEnd stays null.
void AAQVMillTurn::TrimCoEdgesByNeighbourSide(AQVList<int>& coedges, QVCoEdge& outerEnd, QVCoEdge& innerEnd) const {
    outerEnd = QVCoEdge();
    innerEnd = QVCoEdge();
    while (coedges.GetCount() > 0) {
        const QVCoEdge x(coedges[0]);
        const int s = RadialSenseAtCoEdge(x.GetAdjacentFace(), x);
        if (s == 2) break;
        if (s == 1) innerEnd = x;
        coedges.Remove(coedges[0]);
    }
    while (coedges.GetCount() > 0) {
        const int last = coedges.GetCount() - 1;
        const QVCoEdge x(coedges[last]);
        const int s = RadialSenseAtCoEdge(x.GetAdjacentFace(), x);
        if (s == 1) break;
        if (s == 2) outerEnd = x;
        coedges.Remove(coedges[last]);
    }
}

// Keeps one coedge from each run of equal sides, the outermost, because the walk starts from
// outside. Sides 2,2,1,1 keep the second and fourth coedge. The second loop restores the order
// from the axis outwards.
void AAQVMillTurn::DropRepeatedNeighbourSides(const QVFace&, AQVList<int>& coedges) const {
    AQVList<int> kept;
    int previous = 0;
    for (int i = coedges.GetCount() - 1; i >= 0; --i) {
        const int s = GetFaceSideAboutAxis(QVCoEdge(coedges[i]).GetAdjacentFace(), s_axisPoint, s_axisDirection);
        if (s == previous) continue;
        kept.Append(coedges[i]);
        previous = s;
    }
    coedges.RemoveAll();
    for (int i = kept.GetCount() - 1; i >= 0; --i) coedges.Append(kept[i]);
}

// The order of steps matters: trimming relies on the radial sort, and the end coedges are put back
// only after repeated sides are dropped, so that they cannot be dropped as repeats.
void AAQVMillTurn::SelectPlanarFaceCoEdges(const QVFace& face, AQVList<int>& coedges) {
    CollectSectionCoEdges(face, coedges);
    coedges.Sort(CompareCoEdgesByRadius, 0, -1);
    QVCoEdge largest;
    QVCoEdge smallest;
    FindExtremeSectionCircles(face, nullptr, largest, nullptr, smallest);
    QVCoEdge outerEnd;
    QVCoEdge innerEnd;
    TrimCoEdgesByNeighbourSide(coedges, outerEnd, innerEnd);
    DropRepeatedNeighbourSides(face, coedges);
    const MILResult<QVPosition> inside = GetPointInsideFace(MILFace(face.GetTag()));
    QVPosition Q = inside.GetValue();
    // Q serves only to find the face's foot on the axis. On a plane square to the axis every point
    // has the same foot, so a point on the boundary does as well as one inside.
    if (inside.GetStatus() == 3) {
        const QVLoop loop = face.GetOuterLoop();
        if (!loop.IsNull()) Q = loop.GetFirstCoEdge().GetMidPos();
    }
    const int axisOnFace = IsPointOnFace(face, TurnAxisFoot(Q), 0) == 1;
    // A face that does not reach the axis needs an inner limit, so its smallest circle stands in
    // when trimming found no inner end. If the face covers the axis there is no such limit, and
    // only a trimmed innerEnd is added.
    if (!axisOnFace) {
        if (!innerEnd.IsNull())
            coedges.InsertAt(innerEnd.GetTag(), 0);
        else if (!smallest.IsNull() && !coedges.Find(smallest.GetTag()))
            coedges.InsertAt(smallest.GetTag(), 0);
    } else if (!innerEnd.IsNull() && !coedges.Find(innerEnd.GetTag())) {
        coedges.InsertAt(innerEnd.GetTag(), 0);
    }
    // The Find test also keeps a coedge from being entered twice when it was just inserted as the
    // smallest circle.
    if (!outerEnd.IsNull())
        coedges.Append(outerEnd.GetTag());
    else if (!largest.IsNull() && !coedges.Find(largest.GetTag()))
        coedges.Append(largest.GetTag());
}
