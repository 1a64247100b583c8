// Cover faces of a bottom face candidate: the nearest parallel face above an open edge of the
// candidate, faces lying between the candidate and its covers, the further faces parallel over
// the candidate, and the test that a candidate walls a comparable accepted bottom face already.
#include <cmath>
#include <map>

#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindBottomFaceTests.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"

namespace {

double CoverBoxDiagonal(const QVBox& box) {
    return box.low().distance(box.high());
}

// Takes off the part of the offset that runs along the normal, so the normal must have unit
// length: (3, 4, 5) against the plane z = 0 gives (3, 4, 0).
QVPosition ProjectOnPlane(const QVPosition& point, const QVPosition& origin, const QVUnitVector& normal) {
    return point - ((point - origin) % normal) * QVVector(normal);
}

} // namespace

// The records are keyed by the candidate's tag and hold bottom faces; those in excluded are passed
// over. The other face need not be larger: box diagonals of 30 against 20 give 1.5 and return 1,
// while 50 against 20 gives 2.5 and does not count.
int IsWallOfLargerBottomFace(const QVFace& face, const AQVList<int>& excluded) {
    if (face.IsNull())
        return 0;
    const AQVList<int> registered(g_secondHalfFaces);
    if (!registered.Find(face.GetTag()))
        return 0;
    const auto range = g_secondHalfRecords.equal_range(face.GetTag());
    if (range.first == range.second)
        return 0;
    const double own = CoverBoxDiagonal(face.GetBox());
    for (auto it = range.first; it != range.second; ++it) {
        if (excluded.Find(it->second))
            continue;
        const double other = CoverBoxDiagonal(QVFace(it->second).GetBox());
        // The zero test comes first so that an empty box is never a divisor.
        if (other > 0.0 && own / other < 2.0)
            return 1;
    }
    return 0;
}

// On success, test and projected are a matching pair whose difference runs along the face's
// normal. After a 0 they must not be used: projected may be unset, or lie off the face.
int ProjectCoEdgeMidOnFace(const QVFace& face, const QVCoEdge& coedge, QVPosition& test, QVPosition& projected) {
    test = coedge.GetMidPos();
    if (GetFaceSurfaceKind(face) != 0)
        return 0;
    QVPosition origin;
    QVUnitVector normal;
    GetPlanarFaceParams(face, origin, normal);
    projected = ProjectOnPlane(test, origin, normal);
    if (!IsPointOnFace(face, projected, 0))
        return 0;
    if (IsPointOnFace(face, projected, 1))
        return 1;
    // On the face's boundary: a point nudged from the edge into the coedge's own face decides.
    const QVVector across = QVVector(coedge.GetFace().GetPlaneNormal()) * QVVector(coedge.GetMidTangent());
    const QVUnitVector inward = normalise(across);
    // The step is twice the tolerance, so the nudged point is clear of the edge. A face that only
    // touches the edge from the far side then no longer lies under it.
    const QVPosition nudged = test + (2.0 * QV_RESABS) * QVVector(inward);
    const QVPosition onPlane = ProjectOnPlane(nudged, origin, normal);
    if (IsPointOnFace(face, onPlane, 0)) {
        // Both points are replaced together; keeping the old test point would tilt the difference
        // that callers check for being parallel to the normal.
        test = nudged;
        projected = onPlane;
        return 1;
    }
    return 0;
}

// Clears the result first and leaves at most one face in it. An empty result means that no face of
// the list lies over the middle of the edge.
void FindNearestCoverFace(const QVCoEdge& coedge, const AQVList<int>& faces, AQVList<int>& result) {
    result.RemoveAll();
    if (coedge.IsNull() || faces.GetCount() == 0)
        return;
    const QVPosition mid = coedge.GetMidPos();
    const QVUnitVector n = coedge.GetFace().GetPlaneNormal();
    // Sorted by distance, so the first entry is the nearest; at equal distances the face that came
    // earlier in the list wins.
    std::multimap<double, int> byDistance;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        if (!BoxContainsPositionInTwoAxes(face.GetBox(), mid))
            continue;
        QVPosition test, projected;
        if (!ProjectCoEdgeMidOnFace(face, coedge, test, projected))
            continue;
        const QVVector v = projected - test;
        // The cover must face the same way as the coedge's own face and lie on the side its normal
        // points to.
        if (parallel(face.GetPlaneNormal(), n) == 1 && parallel(v, n) == 1)
            byDistance.emplace(v.len(), faces[i]);
    }
    if (!byDistance.empty())
        result.Add(byDistance.begin()->second);
}

int HasFaceBelowCover(const QVCoEdge& coedge, const AQVList<int>& others, const AQVList<int>& covers) {
    if (coedge.IsNull() || others.GetCount() == 0 || covers.GetCount() == 0)
        return 0;
    const QVPosition mid = coedge.GetMidPos();
    const QVUnitVector n = coedge.GetFace().GetPlaneNormal();
    for (int w = 0; w < covers.GetCount(); ++w) {
        // Signed height of the cover's plane over the edge middle, measured along the own face's
        // normal.
        const double height = (GetPlanarFacePoint(QVFace(covers[w])) - mid) % n;
        for (int g = 0; g < others.GetCount(); ++g) {
            const QVFace other(others[g]);
            if (!BoxContainsPositionInTwoAxes(other.GetBox(), mid))
                continue;
            QVPosition test, projected;
            if (!ProjectCoEdgeMidOnFace(other, coedge, test, projected))
                continue;
            const QVVector v = projected - test;
            // Unlike the covers, this face may point either way. With a cover at height 10, a face
            // at 6 counts and one at 12 does not; the tolerance lets one level with the cover
            // count too.
            if (parallel(other.GetPlaneNormal(), n) != 0 && parallel(v, n) == 1 && v.len() < height + QV_RESABS)
                return 1;
        }
    }
    return 0;
}

// Samples the middles of the other face's outer edges that fall in the box; one that projects
// strictly inside the face from its normal side is enough.
int IsParallelFaceOver(const QVFace& other, const QVFace& face, const QVBox& box) {
    if (other.IsNull() || face.IsNull() || GetFaceSurfaceKind(other) != 0 || GetFaceSurfaceKind(face) != 0)
        return 0;
    const QVUnitVector nF = face.GetPlaneNormal();
    const QVUnitVector nO = other.GetPlaneNormal();
    if (std::fabs(nF % nO) < QV_RESABS || parallel(nF, nO) == 0)
        return 0;
    QVPosition origin;
    QVUnitVector normal;
    GetPlanarFaceParams(face, origin, normal);
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(other, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVPosition q = QVCoEdge(outer[i]).GetMidPos();
        if (!BoxContainsPositionInTwoAxes(box, q))
            continue;
        const QVPosition projected = ProjectOnPlane(q, origin, normal);
        // The vector runs from the sample down to the face, so -1 means the sample is above: from
        // z = 5 to a face at z = 0 with normal +z it is (0, 0, -5).
        if (IsPointOnFace(face, projected, 1) && parallel(projected - q, nF) == -1)
            return 1;
    }
    return 0;
}

// Adds to the result without clearing it, so lists can be gathered over several calls; faces
// already there are not tested again.
void CollectParallelFacesOver(const QVFace& face, const AQVList<int>& faces, AQVList<int>& result) {
    if (face.IsNull() || faces.GetCount() == 0)
        return;
    const QVBox own = face.GetBox();
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (result.Find(faces[i]))
            continue;
        QVBox common;
        // The box test must come first, because it fills the common box that limits the samples.
        if (IntersectBoxesKeepFirst(own, QVFace(faces[i]).GetBox(), common) &&
            IsParallelFaceOver(QVFace(faces[i]), face, common))
            result.AddUnique(faces[i]);
    }
}
