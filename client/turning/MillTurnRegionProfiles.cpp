// The turned profile of each region record: the half section of the region from the axis round
// to the axis again, as profile segments, made by the axis profile builder from the region's faces
// (and, for a mapped region, united with the section of the turned result body), turned about the
// axis into the half-plane of the run's reference point.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/TurnRegions.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "millturn/profile/axis/BlockProfileEntries.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/CMfgMillTurnProcess.h"

namespace {

// Holds what one run of the axis profile builder returns and owns the body, which the destructor
// deletes on every way out of the callers. The start coedge and the edge tags in `edgeFaces`
// belong to that body, so they can be used only while this object lives. Pass it by reference: the
// destructor runs for a copy too.
struct AxisProfile {
    QVBody body;
    QVCoEdge start;
    AQVOrderedMap<int, int> edgeFaces;
    AQVList<int> sectionFaces, envelopeFaces;
    ~AxisProfile() {
        if (!body.IsNull()) body.DeleteBody();
    }
};

// The region's axis; one along a principal direction points the positive way.
void RegionAxis(TqvRegionInfo* record, QVUnitVector& direction, QVPosition& point) {
    double d[3], p[3];
    record->GetAxisDirection(d);
    record->GetAxisPosition(p);
    direction = normalise(QVVector(d[0], d[1], d[2]));
    point = QVPosition(p);
    const QVVector reversed = -QVVector(direction);
    // A direction (0, 0, -1) becomes (0, 0, 1), while a skew one such as (0.6, 0, -0.8) stays as
    // recorded. The profiles of one record thus share one axis sense, on which the sign of the
    // alignment angle depends.
    for (const QVUnitVector& principal : {QVXAxis, QVYAxis, QVZAxis})
        if (reversed == QVVector(principal)) direction = normalise(reversed);
}

// The axis profile builder on the faces, second pass off; 1 with the profile.
int BuildAxisProfile(const AQVList<int>& faces, const QVUnitVector& direction, const QVPosition& point,
                     AxisProfile& profile) {
    AQVList<int> work(faces);
    int body = 0, coedge = 0;
    const QVOutcome outcome =
        aqv_turn_make_block_profile(work, direction.get_coords(), point.get_coords(), &body, &coedge,
                                    &profile.edgeFaces, &profile.sectionFaces, &profile.envelopeFaces, 0);
    // An outcome that is fine but brings no body counts as a failure too, so callers may use the
    // body without testing it. The start coedge is not tested here.
    if (!outcome.IsOk() || body == 0) return 0;
    profile.body = QVBody(body);
    profile.start = QVCoEdge(coedge);
    return 1;
}

// 1 when the edge is a straight line on the axis.
int IsAxisEdge(const QVEdge& edge, const QVUnitVector& direction, const QVPosition& point) {
    if (GetCurveKind(edge.GetCurve()) != 0) return 0;
    QVPosition on;
    QVVector along;
    if (!edge.GetLineParams(on, along)) return 0;
    const QVVector d = normalise(along);
    // Either sense will do, since an edge on the axis may run against the axis direction.
    if (!(d == QVVector(direction)) && !(d == -QVVector(direction))) return 0;
    // Handled first because two coincident points give no direction to normalise below.
    if (on == point) return 1;
    // The lines are parallel by now, so they coincide just when the step between their points runs
    // along the axis. With the z axis through the origin, a line through (0, 0, 5) gives (0, 0,
    // -1) and passes; one through (3, 0, 5) gives a slanted vector and fails.
    const QVVector toAxis = normalise(point - on);
    return toAxis == QVVector(direction) || toAxis == -QVVector(direction) ? 1 : 0;
}

// Asks for a whole edge on the axis; a piece that meets the axis in a single vertex does not count
// as touching it.
int TouchesAxis(const QVBody& piece, const QVUnitVector& direction, const QVPosition& point) {
    QVTagList edges;
    piece.GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i)
        if (IsAxisEdge(QVEdge(edges[i]), direction, point)) return 1;
    return 0;
}

}  // namespace

// The angle that turns u onto v about the axis, in radians. The arc tangent of cross length and
// dot product gives 0 to pi, and the sign comes from the cross product: about z, from x to y is
// +pi/2, from x to -y is -pi/2. A null vector gives 0.
double CMfgMillTurnProcess::SignedAngleAboutAxis(const QVVector& u, const QVVector& v, const QVVector& axis) {
    if (u == QVNullVector || v == QVNullVector) return 0.0;
    const QVVector cross = u * v;
    double a = std::atan2(cross.len(), u % v);
    // Rounding noise becomes an exact zero, which AlignProfileToReference compares against to skip
    // the transform.
    if (std::fabs(a) < QV_RESNOR) a = 0.0;
    return parallel(cross, axis) == -1 ? -a : a;
}

// Anything but a straight line gives 0. A line has the same tangent everywhere, so evaluating it
// at parameter 0 is enough.
int CMfgMillTurnProcess::IsLinePerpendicularToAxis(const QVCurve& curve, const QVVector& axis) {
    if (GetCurveKind(curve) != 0) return 0;
    QVUnitVector tangent;
    EvalCurveAt(curve, 0.0, &tangent);
    return perpendicular(QVVector(tangent), axis);
}

// Turns the profile in place about the axis until its half-plane holds the reference point.
// StoreRegionProfile reads its points and curves from the body, so this has to happen before the
// profile is stored.
void CMfgMillTurnProcess::AlignProfileToReference(QVBody& profile, const double reference[3],
                                                  const QVUnitVector& direction, const QVPosition& point) {
    const QVFace first = profile.GetFirstFace();
    if (first.IsNull()) return;
    const QVPosition inside = GetFaceInteriorPoint(first);
    const QVPosition target(reference);
    // Taking away the foot on the axis leaves the radial part, so axial offsets do not matter.
    // About z, an inside point (5, 0, 2) and a reference (0, 3, 9) give u = (1, 0, 0), v = (0, 1,
    // 0) and a turn of +90 degrees.
    auto foot = [&](const QVPosition& p) { return point + ((p - point) % QVVector(direction)) * QVVector(direction); };
    const QVVector u = normalise(inside - foot(inside)), v = normalise(target - foot(target));
    const double angle = SignedAngleAboutAxis(u, v, QVVector(direction));
    if (angle == 0.0) return;
    profile.MILBody::Transform(GetRotateTransf(angle, point, direction));
}

// Starts from a copy of `second` and adds those parts of `first` outside it that have no edge on
// the axis. Both inputs stay intact because the cut works on copies. The result is 1 even when the
// copy or the cut fails, so the caller must test `combined`, which it then owns.
int CMfgMillTurnProcess::UniteProfilesOffAxis(TqvRegionInfo* record, QVBody& first, QVBody& second,
                                              QVBody& combined) {
    if (!record) return 0;
    QVUnitVector direction;
    QVPosition point;
    RegionAxis(record, direction, point);
    combined = second.Copy();
    if (combined.IsNull()) return 1;
    QVBody target = first.Copy(), tool = second.Copy();
    QVTagList pieces;
    if (target.IsNull() || tool.IsNull() || !target.SubtractIntoPieces(tool, pieces)) {
        if (!target.IsNull()) target.DeleteBody();
        if (!tool.IsNull()) tool.DeleteBody();
        return 1;
    }
    for (int i = 0; i < pieces.GetCount(); ++i) {
        QVBody piece(pieces[i]);
        QVTagList edges;
        piece.GetAllEdges(edges);
        if (edges.GetCount() == 0 || TouchesAxis(piece, direction, point) || !combined.Unite(piece)) {
            // A failed unite may already have used up the piece, so it is deleted only while its
            // tag is still an entity.
            if (!piece.IsNull() && MDLIsEntity(piece.GetTag())) piece.DeleteBody();
            continue;
        }
        // StoreRegionProfile makes its segments edge by edge and finds the end of its walk from
        // the edge count, so edges left over from the union would split segments and shift that
        // end.
        RemoveBodyRedundantTopology(combined);
    }
    return 1;
}

// Cuts from `combined` the three-edged pieces that lie outside `first`, for instance where a sharp
// corner of `combined` meets a chamfer in `first`: two sides and the chamfer bound the piece. A
// piece stays if one of its edges traces back to an envelope face. The keys of `edgeFaces` are
// edges of the second profile, whose body must still exist.
int CMfgMillTurnProcess::RemoveCornerPieces(QVBody& first, QVBody& combined, const AQVOrderedMap<int, int>& edgeFaces,
                                            const AQVList<int>& envelopeFaces) {
    const QVFace firstFace = combined.GetFirstFace();
    QVBody target = combined.Copy(), tool = first.Copy();
    QVTagList pieces;
    if (target.IsNull() || tool.IsNull() || !target.SubtractIntoPieces(tool, pieces)) {
        if (!target.IsNull()) target.DeleteBody();
        if (!tool.IsNull()) tool.DeleteBody();
        return 1;
    }
    int result = 1;
    for (int i = 0; i < pieces.GetCount(); ++i) {
        QVBody piece(pieces[i]);
        QVTagList edges;
        piece.GetAllEdges(edges);
        // After a failed cut the remaining pieces are only deleted, with no further change to
        // `combined`.
        if (edges.GetCount() != 3 || !result) {
            piece.DeleteBody();
            continue;
        }
        int protectedPiece = 0;
        for (int k = 0; k < edges.GetCount() && !protectedPiece; ++k) {
            const QVEdge edge(edges[k]);
            if (GetCurveKind(edge.GetCurve()) == 1) continue;
            const QVPosition middle = edge.GetMidPos();
            if (IsPointOnFace(firstFace, middle, 0) == 1) continue;
            for (auto pos = edgeFaces.GetStartPosition(); pos;) {
                int profileEdge = 0, face = 0;
                edgeFaces.GetNextAssoc(pos, profileEdge, face);
                if (profileEdge == 0) continue;
                QVPosition nearest;
                // A profile edge matches when its closest point to the middle is the middle
                // itself. The first match settles this edge; if its face is no envelope face, the
                // next edge of the piece is tried.
                if (!GetClosestPointOnEdge(QVEdge(profileEdge), middle, nearest, nullptr) ||
                    !(nearest == middle))
                    continue;
                protectedPiece = envelopeFaces.Find(face) ? 1 : 0;
                break;
            }
        }
        if (protectedPiece) {
            piece.DeleteBody();
            continue;
        }
        QVTagList left;
        if (!combined.SubtractIntoPieces(piece, left)) {
            piece.DeleteBody();
            result = 0;
        }
        // Should the cut leave several bodies, those after the first are discarded.
        for (int k = 1; k < left.GetCount(); ++k) QVBody(left[k]).DeleteBody();
    }
    return result;
}

// The coedge after the axis edge in the outer loop, so a walk from it reaches the axis edge last.
// The index wraps: with four coedges and the axis edge at 3, the start is (3 + 1) % 4 = 0. Null
// when there is no face, no loop or no edge on the axis.
QVCoEdge CMfgMillTurnProcess::FindProfileStartCoEdge(const QVBody& profile, const QVUnitVector& direction,
                                                     const QVPosition& point) {
    const QVFace face = profile.GetFirstFace();
    const QVLoop loop = face.IsNull() ? QVLoop() : face.GetOuterLoop();
    QVTagList coedges;
    if (!loop.IsNull()) loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (IsAxisEdge(QVCoEdge(coedges[i]).GetEdge(), direction, point))
            return QVCoEdge(coedges[(i + 1) % coedges.GetCount()]);
    return QVCoEdge();
}

// Walks the loop from `start` over all edges but the last, which is the axis edge, and hands the
// record one segment per edge. For a plain cylinder the section has four edges: the walk visits
// three, drops the two end faces and stores the outer line alone.
void CMfgMillTurnProcess::StoreRegionProfile(TqvRegionInfo* record, const QVBody& profile, const QVCoEdge& start,
                                             const QVUnitVector& direction) {
    QVTagList edges;
    profile.GetAllEdges(edges);
    const int n = edges.GetCount();
    AQVList<QVProfileSegment*> segments;
    QVCoEdge coedge = start;
    for (int j = 0; j < n - 1 && !coedge.IsNull(); ++j) {
        const QVCoEdge current = coedge;
        // Advances before the tests below, so that a skipped edge does not stall the walk.
        coedge = coedge.GetNext();
        const QVCurve curve = current.GetEdge().GetCurve();
        // Only the first and last edge of the walk can be the end faces that close the section to
        // the axis; perpendicular lines in between are shoulders and stay.
        if ((j == 0 || j == n - 2) && IsLinePerpendicularToAxis(curve, QVVector(direction))) continue;
        const MILResult<QVPosition> s = current.MILCoEdge::GetStartPos(), e = current.MILCoEdge::GetEndPos();
        if (!s.IsOk() || !e.IsOk() || curve.IsNull()) continue;
        QVCurve copy = curve.Copy();
        if (copy.IsNull()) continue;
        // The curve runs the way the profile is walked.
        double t = 0.0;
        QVUnitVector along;
        if (GetCurveParamAt(copy, s.Value(), &t)) EvalCurveAt(copy, t, &along);
        // The edge's curve may run against the coedge. Comparing tangents at the start point shows
        // it, and the reversed curve then replaces the copy.
        if (QVVector(along) % QVVector(current.GetStartTangent()) < 0.0) {
            const QVCurve reversed = copy.GetReversed();
            if (!reversed.IsNull()) {
                DeleteCurveEntity(copy);
                copy = reversed;
            }
        }
        const double a[3] = {s.Value().x(), s.Value().y(), s.Value().z()};
        const double b[3] = {e.Value().x(), e.Value().y(), e.Value().z()};
        segments.Append(new QVProfileSegment(copy.GetTag(), a, b, 0));
        DeleteCurveEntity(copy);
    }
    record->SetProfile(segments);
}

// Sections the result body and the region's own faces about the same axis, unites the two and
// trims the corners before storing. Gives 1 only when a profile was stored. The two sections are
// freed by their holders, the united body by hand.
int CMfgMillTurnProcess::BuildMappedRegionProfile(TqvRegionInfo* record, int resultBody, const double point[3],
                                                  int found) {
    if (!record || resultBody == 0) return 0;
    QVUnitVector direction;
    QVPosition axisPoint;
    RegionAxis(record, direction, axisPoint);
    QVTagList all;
    QVBody(resultBody).GetAllFaces(all);
    AQVList<int> resultFaces, regionFaces;
    for (int i = 0; i < all.GetCount(); ++i) resultFaces.Append(all[i]);
    if (TqvRegion* region = record->GetRegion()) region->GetFaces(regionFaces);
    AxisProfile first, second;
    if (!BuildAxisProfile(resultFaces, direction, axisPoint, first)) return 0;
    if (!BuildAxisProfile(regionFaces, direction, axisPoint, second)) return 0;
    QVBody combined;
    UniteProfilesOffAxis(record, first.body, second.body, combined);
    // This is the real test for a failed union, as UniteProfilesOffAxis reports 1 in that case
    // too.
    if (combined.IsNull()) return 0;
    RemoveCornerPieces(first.body, combined, second.edgeFaces, second.envelopeFaces);
    if (found && point) AlignProfileToReference(combined, point, direction, axisPoint);
    // The start has to be searched for anew: the united sheet is a body of its own, so the start
    // coedges of the two sections do not belong to it.
    const QVCoEdge start = FindProfileStartCoEdge(combined, direction, axisPoint);
    int stored = 0;
    if (!start.IsNull()) {
        StoreRegionProfile(record, combined, start, direction);
        stored = 1;
    }
    combined.DeleteBody();
    return stored;
}

// The simpler case with the region's faces alone: nothing is united, so the builder's own start
// coedge serves, and without one nothing is stored. The reference point is used only when `found`
// is set and `point` is given.
int CMfgMillTurnProcess::BuildRegionFaceProfile(TqvRegionInfo* record, const double point[3], int found) {
    if (!record) return 0;
    QVUnitVector direction;
    QVPosition axisPoint;
    RegionAxis(record, direction, axisPoint);
    AQVList<int> faces;
    if (TqvRegion* region = record->GetRegion()) region->GetFaces(faces);
    AxisProfile profile;
    if (!BuildAxisProfile(faces, direction, axisPoint, profile) || profile.start.IsNull()) return 0;
    if (found && point) AlignProfileToReference(profile.body, point, direction, axisPoint);
    StoreRegionProfile(record, profile.body, profile.start, direction);
    return 1;
}
