// The axis-profile road with a bore: the turn profile rebuilt from a real section of the faces
// around the bore face, closed with the edges of the axis profile's loop and radial connectors.
#include <cmath>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/SegmentGeometry.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"
#include "turning/geometry/TurnAxisGeometry.h"

// Rebuilds the turn profile by cutting the collected faces with a half-plane sheet through the
// axis, in the plane of the axis profile. The segments are chained and aligned, then the axis
// profile's loop is walked from a given coedge and its edges are added together with radial lines
// that bridge the gaps. The joined profile is assembled, straightened and oriented, and its curves
// are copied before the section sheet is deleted. The steps share m_profile, and closing relies on
// the chain order because it reads the first and last segments. A separate lookup finds an inward
// face coaxial with a given line.
QVFace AAQVMillTurn::FindCoaxialInnerFace(const AQVList<int>& faces, const QVPosition& point,
                                          const QVUnitVector& direction) const {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        int kind = 7;
        int approximated = 0;
        QVPosition axisPoint;
        QVUnitVector axis;
        double a = 0.0;
        double b = 0.0;
        GetFaceSurfaceParamsEx(MILFace(faces[i]), kind, approximated, axisPoint, axis, a, b);
        if (kind != 1 && kind != 3 && kind != 6) continue;
        // The side is measured about the face's own axis, so the collinearity test that follows is
        // what ties the face to the requested line; the first face in list order to pass both
        // wins.
        if (GetFaceSideAboutAxis(face, axisPoint, axis) != 2) continue;
        if (!AreAxesCollinear(direction, point, axis, axisPoint)) continue;
        return face;
    }
    return QVFace();
}

QVProfileSegment* AAQVMillTurn::MakeSegmentFromCoEdge(const QVCoEdge& coedge) const {
    const QVEdge edge = coedge.GetEdge();
    QVCurve curve = GetCurveOfEdge(edge).Copy();
    if (curve.IsNull()) return nullptr;
    const int sense = MDLCoEdge(coedge.GetTag()).GetSense().GetValue();
    // The segment must run in the coedge's direction, so the curve is reversed when the edge's own
    // orientation differs from the coedge's sense. The unreversed copy is deleted at once, leaving
    // one temporary curve to release after the segment is built.
    if (GetEdgeCurveOrientation(edge) != sense) {
        QVCurve reversed = curve.GetReversed();
        DeleteCurveEntity(curve);
        curve = reversed;
    }
    const QVPosition start = GetCoEdgeStartPos(coedge);
    const QVPosition end = GetCoEdgeEndPos(coedge);
    auto* segment = new QVProfileSegment(curve.GetTag(), start.get_coords(), end.get_coords(), 0);
    DeleteCurveEntity(curve);
    return segment;
}

// Walks the loop once from the given coedge, appending new segments that the caller must hand on
// or delete. The walk ends at a null successor, on return to the start, or at the guard limit,
// which keeps a ring that never comes back to the start from looping endlessly.
void AAQVMillTurn::CollectLoopSegments(const QVCoEdge& start, MillTurnSegmentList& out) {
    if (start.IsNull()) return;
    QVCoEdge k = start;
    int guard = 0;
    do {
        const QVEdge edge = k.GetEdge();
        int skip = 0;
        if (GetEdgeCurveKind(edge) == 0) {
            const QVPosition a = GetCoEdgeStartPos(k);
            const QVPosition b = GetCoEdgeEndPos(k);
            const int onA = a.is_on_line(s_axisDirection, s_axisPoint);
            const int onB = b.is_on_line(s_axisDirection, s_axisPoint);
            if (onA && onB) skip = 1;
            // With one end on the axis, a straight edge is dropped only if it is perpendicular to
            // the axis. About Z, an edge from (0,0,5) to (8,0,5) has dot product 0 and is skipped,
            // while a slanted one to (8,0,9) is kept.
            if (onA != onB && std::fabs(QVVector(normalise(b - a)) % QVVector(s_axisDirection)) < QV_RESABS) skip = 1;
        }
        if (!skip) {
            QVProfileSegment* segment = MakeSegmentFromCoEdge(k);
            if (segment) {
                // Registering the loop face here keeps CollectUnmappedFaces from treating the
                // segment as one without a source. It is kept apart from m_segmentFaces, which the
                // matching to model faces reads.
                m_auxSegmentFaces[segment] = k.GetFace().GetTag();
                out.Append(segment);
            }
        }
        k = k.GetNext();
    } while (!k.IsNull() && k.GetTag() != start.GetTag() && ++guard < 100000);
}

// Returns 0 with m_profile unchanged when the loop or the profile has no usable ends; the loop
// segments are then deleted here. On success they pass to m_profile.
int AAQVMillTurn::CloseSectionProfile(const QVCoEdge& coedge) {
    MillTurnSegmentList loop;
    CollectLoopSegments(coedge, loop);
    if (loop.GetCount() == 0 || !loop[0] || !loop[loop.GetCount() - 1]) {
        DeleteProfileSegments(loop);
        return 0;
    }
    const QVPosition P0 = SegmentStart(loop[0]);
    const QVPosition P1 = SegmentEnd(loop[loop.GetCount() - 1]);
    if (!m_profile || m_profile->GetCount() == 0 || !(*m_profile)[0] || !(*m_profile)[m_profile->GetCount() - 1]) {
        DeleteProfileSegments(loop);
        return 0;
    }
    const QVProfileSegment* F = (*m_profile)[0];
    const QVProfileSegment* L = (*m_profile)[m_profile->GetCount() - 1];
    // The open ends are read before anything is appended, since appending changes which segment is
    // last.
    const QVPosition ends[2] = {SegmentStart(F), SegmentEnd(L)};
    const QVProfileSegment* endSegments[2] = {F, L};
    MillTurnSegmentList connectors;
    for (const QVPosition& P : {P0, P1})
        for (int e = 0; e < 2; ++e) {
            if (IsRadialLineSegment(endSegments[e])) continue;
            const QVPosition& Q = ends[e];
            if (P == Q) continue;
            const QVUnitVector d = normalise(P - Q);
            // Only purely radial gaps are bridged. About Z, a profile end at radius 10, z 5 gets a
            // connector to a loop end at radius 6, z 5, but none to one at radius 6, z 8.
            if (std::fabs(QVVector(d) % QVVector(s_axisDirection)) >= QV_RESABS) continue;
            QVProfileSegment* seg = MakeLineSegment(Q, P);
            if (seg) connectors.InsertAt(seg, 0);
        }
    for (int i = 0; i < connectors.GetCount(); ++i) m_profile->AddUnique(connectors[i]);
    for (int i = 0; i < loop.GetCount(); ++i) m_profile->AddUnique(loop[i]);
    return 1;
}

int AAQVMillTurn::BuildProfileFromAxisProfile(const QVCoEdge& coedge, const QVBody& profileBody,
                                              const QVFace& boreFace, const AQVList<int>& faces) {
    CollectFaces(boreFace, &faces);
    PruneFaces();
    const QVUnitVector N = GetPlanarFaceNormal(MILFace(profileBody.GetFirstFace().GetTag())).GetValue();
    QVBody section = MakeHalfPlaneSheet(s_axisPoint, N);
    if (section.IsNull()) return 0;
    int result = 0;
    ProfileBuilder builder;
    builder.SetDirection(s_axisDirection.x(), s_axisDirection.y(), s_axisDirection.z());
    builder.SetOrigin(s_axisPoint);
    if (BuildSectionProfile(section, builder)) {
        const QVUnitVector N2 = section.GetFirstFace().GetPlaneNormal();
        if (m_profile && m_profile->GetCount() > 0) {
            RemoveDuplicateSegments();
            AQV_Lin_List chain;
            builder.ChainProfileSegments(m_profile, chain, nullptr);
            // An empty chain leaves the segments in their present order; otherwise the list is
            // refilled in chain order, which gives CloseSectionProfile its true end segments.
            if (chain.num_entry() > 0) {
                m_profile->RemoveAll();
                for (int i = 0; i < chain.num_entry(); ++i)
                    m_profile->AddUnique(static_cast<QVProfileSegment*>(chain[i]));
            }
            builder.AlignSegmentDirections(m_profile, 0.0);
            if (CloseSectionProfile(coedge)) {
                AssembleFaceListProfile();
                StraightenLineSegments();
                result = OrientProfileIntoSheet(builder, N2, 0.0);
                // Copying comes last, after straightening has replaced curves, and before the
                // section body is deleted, so that the segments do not depend on curves belonging
                // to that body.
                CopySegmentCurves();
            }
        }
    }
    section.DeleteBody();
    return result;
}
