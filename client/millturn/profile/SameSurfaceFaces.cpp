// Same-surface face groups: for each model face that made a profile segment, the other model faces
// on the same surface within that segment's axial span (one surface may be split into several
// faces, of which only some carry a segment of the profile).
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/SegmentGeometry.h"
#include "millturn/profile/TurnAxisRelations.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Signed position along the turn axis measured from the axis point, so values of different points
// compare directly.
double AxialCoordinate(const QVPosition& p) {
    return (p - AAQVMillTurn::AxisPoint()) % QVVector(AAQVMillTurn::AxisDirection());
}

}  // namespace

// Takes a segment if either of its ends falls within the span, widened by QV_RESABS: for a span
// from 2 to 5, one from 4 to 9 is taken. The ends may come in either order. A radial segment has a
// span of no length, which then gathers what ends at that axial position.
void AAQVMillTurn::CollectSegmentsInAxialSpan(const MillTurnSegmentList& list, const QVPosition& a,
                                              const QVPosition& b, MillTurnSegmentList& out) const {
    double t1 = AxialCoordinate(a);
    double t2 = AxialCoordinate(b);
    if (t1 > t2 + QV_RESABS) std::swap(t1, t2);
    for (int i = 0; i < list.GetCount(); ++i) {
        QVProfileSegment* s = list[i];
        if (!s) continue;
        double s1 = AxialCoordinate(SegmentStart(s));
        double s2 = AxialCoordinate(SegmentEnd(s));
        if (s1 > s2 + QV_RESABS) std::swap(s1, s2);
        const int inside1 = s1 > t1 - QV_RESABS && s1 < t2 + QV_RESABS;
        const int inside2 = s2 > t1 - QV_RESABS && s2 < t2 + QV_RESABS;
        if (inside1 || inside2) out.AddUnique(s);
    }
}

// Works in two passes that must keep their order: the first creates the groups, keyed by model
// face, and the second only adds to groups that exist. The maps being iterated are not changed;
// the groups go to m_sameSurfaceFaces.
void AAQVMillTurn::BuildSameSurfaceFaces() {
    auto pos = m_modelFaceSegment.GetStartPosition();
    while (pos) {
        int faceTag = 0;
        void* value = nullptr;
        m_modelFaceSegment.GetNextAssoc(pos, faceTag, value);
        auto* segment = static_cast<QVProfileSegment*>(value);
        if (!faceTag || !segment) continue;
        const QVFace F(faceTag);
        // Faces with two outer loops get no group of their own unless overlapping pairs were
        // trimmed during ordering.
        if (CountFaceOuterLoops(MILFace(faceTag)).GetValue() == 2 && m_hasSegmentPartners == 0) continue;
        MillTurnSegmentList T;
        CollectSegmentsInAxialSpan(m_ownedSegments, SegmentStart(segment), SegmentEnd(segment), T);
        // The representative: the longest owned segment overlapping the face's own one.
        const QVProfileSegment* representative = segment;
        // Starts practically at zero, so an overlapping segment must be longer than QV_RESABS to
        // replace the face's own one.
        double best = 2.2250738585072014e-308;
        for (int i = 0; i < T.GetCount(); ++i) {
            if (!T[i] || !SegmentsOverlap(T[i], segment)) continue;
            const double length = GetProfileSegmentLength(T[i]);
            if (length > best + QV_RESABS) {
                best = length;
                representative = T[i];
            }
        }
        // The radial range of the representative matters only for planar faces, in the test
        // further down.
        double r1 = TurnRadialDistance(SegmentStart(representative));
        double r2 = TurnRadialDistance(SegmentEnd(representative));
        if (r1 > r2 + QV_RESABS) std::swap(r1, r2);
        AQVList<int> G;
        if (m_hasSegmentPartners == 1) {
            auto p = m_segmentPartner.GetStartPosition();
            while (p) {
                QVProfileSegment* a = nullptr;
                QVProfileSegment* b = nullptr;
                m_segmentPartner.GetNextAssoc(p, a, b);
                int fa = 0;
                int fb = 0;
                if (m_segmentFaces.Lookup(a, fa) && m_segmentFaces.Lookup(b, fb) &&
                    AreFacesOnSameSurface(QVFace(fa), QVFace(fb)))
                    G.AddUnique(fb);
            }
        }
        const int planar = IsPlanarFace(MILFace(faceTag)).GetValue();
        for (int i = 0; i < T.GetCount(); ++i) {
            int other = 0;
            if (!m_segmentFaces.Lookup(T[i], other) || other == 0) continue;
            if (planar) {
                // Separate rings can share one plane, so the surface test alone would join them.
                // With a representative from radius 10 to 20, a face whose interior point lies at
                // 15 may join and one at 35 may not. Other surfaces skip this test.
                const double r = TurnRadialDistance(GetFaceInteriorPoint(QVFace(other)));
                if (!(r > r1 - 1e-8 && r < r2 + 1e-8)) continue;
            }
            if (AreFacesOnSameSurface(F, QVFace(other))) G.AddUnique(other);
        }
        // An empty group is not stored, so a failed lookup in the second pass means that there is
        // nothing to join.
        if (G.GetCount() > 0) m_sameSurfaceFaces.SetAt(faceTag, G);
    }
    // Faces of segments that no result face claimed join the group of the face on their surface.
    auto u = m_unmatchedSegmentFaces.GetStartPosition();
    while (u) {
        QVProfileSegment* U = nullptr;
        int Q = 0;
        m_unmatchedSegmentFaces.GetNextAssoc(u, U, Q);
        if (!U || !Q) continue;
        const int qType = GetSurfaceOfFace(QVFace(Q)).GetType();
        const QVPosition I = GetPointInsideFace(MILFace(Q)).GetValue();
        int partner = 0;
        auto r = m_resultFaceToModelFace.GetStartPosition();
        // Searches for a result face that contains a point of Q and whose model face V lies on Q's
        // surface; the first match wins. Planar result faces are passed over, and the comparison
        // of surface types comes before the geometric tests.
        while (r) {
            int K = 0;
            int V = 0;
            m_resultFaceToModelFace.GetNextAssoc(r, K, V);
            if (!K || !V) continue;
            if (IsPlanarFace(MILFace(K)).GetValue()) continue;
            if (GetSurfaceOfFace(QVFace(K)).GetType() != qType) continue;
            if (IsPointOnFace(QVFace(K), I, 0) != 1) continue;
            if (!AreFacesOnSameSurface(QVFace(Q), QVFace(V))) continue;
            partner = V;
            break;
        }
        AQVList<int> group;
        // The partner must have both a segment of its own and a group from the first pass;
        // otherwise Q stays ungrouped.
        if (!partner || !m_modelFaceSegment.Contains(partner) || !m_sameSurfaceFaces.Lookup(partner, group)) continue;
        group.AddUnique(Q);
        MillTurnSegmentList spanned;
        // The span of U can reach faces that the partner's own span did not, so its segments are
        // searched too. No radius test is needed, as the partner was found through a face that is
        // not planar.
        CollectSegmentsInAxialSpan(m_ownedSegments, SegmentStart(U), SegmentEnd(U), spanned);
        for (int i = 0; i < spanned.GetCount(); ++i) {
            int face = 0;
            if (m_segmentFaces.Lookup(spanned[i], face) && face && AreFacesOnSameSurface(QVFace(Q), QVFace(face)))
                group.AddUnique(face);
        }
        // The additions were made to the local list, so the group has to be written back under the
        // partner's key.
        if (group.GetCount() > 0) m_sameSurfaceFaces.SetAt(partner, group);
    }
    // Set even when no group was made, since it marks the work as done and not as successful.
    m_sameSurfaceFacesDone = 1;
}
