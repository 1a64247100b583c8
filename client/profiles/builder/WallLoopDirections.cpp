// Material-side directions of section records, the droppable records at the convex cylindrical
// ends of open wall chains, and the test whether two faces form a corner of a section.
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

struct DirectionCone {
    QVPosition point;
    double radius = 0.0;
    double halfAngle = 0.0;
    QVUnitVector axis;
};

// Gives 1 only for surface kind 1 with readable parameters. The contents of cone have no meaning
// after a 0.
int DirectionConeOf(const QVFace& face, DirectionCone& cone) {
    if (face.IsNull() || GetFaceSurfaceKind(face) != 1) return 0;
    const MILResult<int> r = face.GetConeParams(cone.point, cone.radius, cone.halfAngle, cone.axis);
    return r.GetStatus() == 0 && r.GetValue() == 1 ? 1 : 0;
}

// A cylinder or cone whose normal at an inner point points away from its axis.
int DirectionIsConvexCone(const QVFace& face) {
    DirectionCone cone;
    if (!DirectionConeOf(face, cone)) return 0;
    const QVPosition inner = GetFaceInnerPoint(face);
    // inner minus its foot on the axis points straight out from the axis. With the axis on z and
    // inner at (2, 0, 5) that is (2, 0, 0); a face normal of (1, 0, 0) gives 2 and counts as
    // convex, while the wall of a hole, facing the axis, gives a negative value.
    return (face.GetNormalAtPos(inner) % (inner - inner.project(cone.point, cone.axis))) > 0.0 ? 1 : 0;
}

// The unit normal of the record's face at the face point closest to the reference point.
QVUnitVector DirectionFaceNormal(const ProfileEdgeRecord* record, const QVPosition& reference) {
    const QVFace face(record->GetTag());
    const QVPosition foot = face.GetClosestPointOn(reference).GetValue();
    return face.GetNormalAtPos(foot);
}

// Normalising here lets callers pass plain cross products, whose length depends on the angle
// between the vectors.
void DirectionSet(ProfileEdgeRecord* record, const QVVector& d) {
    record->SetUseOwnDirection(1);
    record->SetDirection(normalise(d));
}

// The test stops at a missing start edge, so endEdge is filled only when the start edge exists.
int DirectionBothEdges(const ProfileEdgeRecord* record, int& startEdge, int& endEdge) {
    return record->GetStartEdge(startEdge) && record->GetEndEdge(endEdge) ? 1 : 0;
}

}  // namespace

// Works only for the first or last face of the chain and returns 0 for inner faces. The face must
// be a convex cylinder or cone next to a plane or a non-convex one. Returns 1 when a droppable
// record was added, whose start and end edges lie on opposite sides of the given coedge's
// neighbour in the loop.
int ProfileBuilder::AddCylinderCornerRecord(int i, const AQVList<int>& faces, const QVCoEdge& endCoEdge,
                                            const QVCoEdge& startCoEdge, AQV_Lin_List& records) const {
    const int n = faces.GetCount();
    if (n < 2 || i < 0 || i >= n) return 0;
    int neighbour = 0;
    QVCoEdge coedge;
    // In a chain of two faces, index 0 is the start and index 1 the end, and each has the other as
    // neighbour.
    if (i == 0) {
        neighbour = faces[1];
        coedge = startCoEdge;
    } else if (i == n - 1) {
        neighbour = faces[n - 2];
        coedge = endCoEdge;
    } else {
        return 0;
    }
    if (coedge.IsNull()) return 0;
    const QVFace current(faces[i]), other(neighbour);
    const int otherKind = GetFaceSurfaceKind(other);
    const int neighbourFits = otherKind == 0 || (otherKind == 1 && !DirectionIsConvexCone(other));
    if (!neighbourFits || !DirectionIsConvexCone(current)) return 0;
    DirectionCone cone;
    // The result needs no test, because DirectionIsConvexCone has already read the same parameters
    // successfully.
    DirectionConeOf(current, cone);
    QVPosition start = GetCoEdgeStartPos(coedge), end = GetCoEdgeEndPos(coedge);
    // The chain must end on a side edge running along the axis; an edge around the rim is refused.
    if (parallel(end - start, cone.axis) == 0) return 0;
    // Two steps back in the loop skip the edge in between and reach the side opposite coedge on a
    // four-sided face. The record then spans the face from that side to coedge.
    const QVCoEdge before = CoEdgePrevious(CoEdgePrevious(coedge));
    if (before.IsNull() || before.GetEdge().IsNull()) return 0;
    ProfileEdgeRecord* record = new ProfileEdgeRecord(faces[i], before.GetEdge().GetTag(), coedge.GetEdge().GetTag());
    record->SetDroppable(1);
    records.add(record);
    return 1;
}

// Gives records a direction at right angles to the axis and the face normal, with opposite signs
// for the two sets. With axis (0, 0, 1) and normal (1, 0, 0), a face in a gets (0, 1, 0) and one
// in b gets (0, -1, 0). A face in both sets is treated as one of a; records in neither keep their
// direction.
void ProfileBuilder::SetRecordDirectionsFromFaceSets(AQV_Lin_List& records, const QVUnitVector& axis,
                                                     const AQVList<int>& a, const AQVList<int>& b) const {
    for (int i = 0; i < records.num_entry(); ++i) {
        ProfileEdgeRecord* record = static_cast<ProfileEdgeRecord*>(records[i]);
        if (!record) continue;
        const int face = record->GetTag();
        const int inA = a.Find(face);
        if (!inA && !b.Find(face)) continue;
        QVPosition reference;
        int edge = 0, curve = 0;
        // The normal is taken near the record's start: the start edge if there is one, otherwise
        // the point of the start curve read as a line.
        if (record->GetStartEdge(edge)) {
            reference = GetEdgeStartPos(QVEdge(edge));
        } else if (record->GetStartCurve(curve)) {
            QVVector unused;
            GetCurveLineParams(QVCurve(curve), reference, unused);
        }
        QVVector d = axis * DirectionFaceNormal(record, reference);
        if (!inA) d = -d;
        DirectionSet(record, d);
    }
}

// Here the sign comes from the way the face's own coedge runs along the axis, so no face sets are
// needed. Records without a start edge are skipped.
void ProfileBuilder::SetRecordDirectionsFromCoEdges(AQV_Lin_List& records, const QVUnitVector& axis) const {
    for (int i = 0; i < records.num_entry(); ++i) {
        ProfileEdgeRecord* record = static_cast<ProfileEdgeRecord*>(records[i]);
        int edge = 0;
        if (!record || !record->GetStartEdge(edge)) continue;
        const QVEdge startEdge(edge);
        QVVector d = axis * DirectionFaceNormal(record, startEdge.GetMidPos());
        QVCoEdge coedge = GetEdgeFirstCoEdge(startEdge);
        // The two coedges of an edge run in opposite directions, so the one on the record's own
        // face must be used or the sign would flip. Without a partner the first coedge is kept.
        if (!coedge.IsNull() && coedge.GetFace().GetTag() != record->GetTag()) {
            const QVCoEdge partner = GetPartnerCoEdge(coedge);
            if (!partner.IsNull()) coedge = partner;
        }
        // A coedge that runs with the axis turns the direction round; without a coedge the cross
        // product stands as it is.
        if (!coedge.IsNull() && (coedge.GetMidTangent() % axis) > 0.0) d = -d;
        DirectionSet(record, d);
    }
}

// Uses only the first plane face, whose normal takes the place of the axis. Records need both
// edges, and faces in either skip list are passed over; the lists may be null.
void ProfileBuilder::SetRecordDirectionsFromPlaneFace(AQV_Lin_List& records, const AQVList<int>& planeFaces,
                                                      const AQVList<int>* skipA, const AQVList<int>* skipB) const {
    if (planeFaces.GetCount() == 0) return;
    const QVFace plane(planeFaces[0]);
    const QVUnitVector p = plane.GetPlaneNormal();
    const int guard = 1;
    for (int i = 0; i < records.num_entry(); ++i) {
        ProfileEdgeRecord* record = static_cast<ProfileEdgeRecord*>(records[i]);
        int startEdge = 0, endEdge = 0;
        if (!record || !DirectionBothEdges(record, startEdge, endEdge)) continue;
        const int face = record->GetTag();
        if ((skipA && skipA->Find(face)) || (skipB && skipB->Find(face))) continue;
        QVVector d = p * DirectionFaceNormal(record, GetEdgeStartPos(QVEdge(startEdge)));
        // The side test decides the sign: records that are not behind the plane get the opposite
        // direction, so every record that reaches this step is set. The guard passed is 1, against
        // 0 in SetRecordDirectionsBehindPlaneFace.
        if (!IsEdgeBehindPlaneFace(QVFace(face), QVEdge(startEdge), QVEdge(endEdge), plane, &guard)) d = -d;
        DirectionSet(record, d);
    }
}

// Unlike SetRecordDirectionsFromPlaneFace, this touches only selected faces, and those not behind
// the plane keep the direction they had rather than getting the reversed one.
void ProfileBuilder::SetRecordDirectionsBehindPlaneFace(AQV_Lin_List& records, const AQVList<int>& planeFaces,
                                                        const AQVList<int>& selected) const {
    if (planeFaces.GetCount() == 0) return;
    const QVFace plane(planeFaces[0]);
    const QVUnitVector p = plane.GetPlaneNormal();
    const int guard = 0;
    for (int i = 0; i < records.num_entry(); ++i) {
        ProfileEdgeRecord* record = static_cast<ProfileEdgeRecord*>(records[i]);
        int startEdge = 0, endEdge = 0;
        if (!record || !selected.Find(record->GetTag()) || !DirectionBothEdges(record, startEdge, endEdge)) continue;
        const QVFace face(record->GetTag());
        if (!IsEdgeBehindPlaneFace(face, QVEdge(startEdge), QVEdge(endEdge), plane, &guard)) continue;
        DirectionSet(record, p * DirectionFaceNormal(record, GetEdgeStartPos(QVEdge(startEdge))));
    }
}

// Returns 0 when one face runs smoothly into the other: parallel planes, cylinders on the same
// surface, or a plane that touches a cylinder without crossing it. Pairs that cannot be classified
// count as corners, so 1 is the fallback.
int ProfileBuilder::FacesFormCorner(const QVFace& p, const QVFace& q) const {
    const int kp = GetFaceSurfaceKind(p), kq = GetFaceSurfaceKind(q);
    if (kp == 0 && kq == 0) return parallel(p.GetPlaneNormal(), q.GetPlaneNormal()) != 0 ? 0 : 1;
    if (kp == 1 && kq == 1) return AreFacesOnSameSurfaceEx(p, q) == 1 ? 0 : 1;
    if ((kp == 0 && kq == 1) || (kp == 1 && kq == 0)) {
        const QVFace& plane = kp == 0 ? p : q;
        const QVFace& cylinder = kp == 0 ? q : p;
        DirectionCone cone;
        if (!DirectionConeOf(cylinder, cone)) return 1;
        const QVUnitVector n = plane.GetPlaneNormal();
        const QVPosition inner = GetFaceInteriorPoint(plane);
        // Only a plane that faces the axis can run smoothly into the cylinder; with the axis point
        // behind it, the pair is a corner at once.
        if ((n % (cone.point - inner)) < -QV_RESABS) return 1;
        // The line where the plane meets the plane through the axis point normal to the axis.
        const QVVector along = n * cone.axis;
        // Here the plane is perpendicular to the axis and no meeting line exists.
        if (along.len() < QV_RESABS) return 1;
        const QVUnitVector u = normalise(along);
        const QVPosition onPlane = cone.point.project_on_plane(inner, n);
        // Move within the axis-normal plane to the plane: the foot on the meeting line.
        const QVUnitVector toPlane = normalise(cone.axis * u);
        const double denom = toPlane % n;
        if (std::fabs(denom) < QV_RESABS) return 1;
        // Take the axis on z through the origin and a plane at x = 5 with normal (-1, 0, 0). Then
        // toPlane is (-1, 0, 0), denom is 1, the step is -5 and foot is (5, 0, 0).
        const QVPosition foot = cone.point + (((onPlane - cone.point) % n) / denom) * toPlane;
        const QVPosition nearest = cone.point.project(foot, u);
        // The plane is tangent when its distance from the axis point equals the radius. At
        // distance 5 a radius of 5 gives 0, no corner, and a radius of 3 gives 1.
        return std::fabs(cone.point.distance(nearest) - cone.radius) <= QV_RESABS ? 0 : 1;
    }
    return 1;
}
