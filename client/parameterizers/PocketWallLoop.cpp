// The ring of a pocket's walls walked once round, the walls cut by a plane, and the maps from the
// edges of a section body back to the walls they came from.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "profiles/ProfileBuilder.h"

namespace {

// Orders the walls of a pocket into a ring, cuts them with a plane and traces the edges of the cut
// back to their walls. WalkWallLoop must succeed first, because SectionWallsByPlane passes its
// edge list to the profile builder, which turns it into corner records and then segments.
// MapSectionEdgesToWalls matches the edges to those segments by curve, arc and direction, so it
// has to run while the segments still exist. MapBodyEdgesToRecordFaces is the simpler route,
// comparing end points with the records alone.
const double kWallLoopPi = 3.14159265358979;
const double kWallLoopTwoPi = 6.28318530717958;

// The curve a segment lies on: its wire body's first edge when it has one, else its own curve.
QVCurve WallLoopSegmentCurve(const QVProfileSegment* segment) {
    if (segment->GetWireBody() != 0) {
        QVTagList edges;
        QVBody(segment->GetWireBody()).GetAllEdges(edges);
        if (edges.num_entry() > 0) return GetCurveOfEdge(QVEdge(edges[0]));
    }
    return QVCurve(segment->GetCurve());
}

// Rounding can push the product of two unit vectors just past 1, where acos returns NaN and every
// later angle comparison would be false.
double WallLoopAcos(double c) { return std::acos(c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c)); }

int WallLoopNear(double a, double b) { return std::fabs(a - b) < QV_RESABS ? 1 : 0; }

QVUnitVector WallLoopTangentAt(const QVCurve& curve, const QVPosition& p) {
    double t = 0.0;
    QVUnitVector tangent;
    if (GetCurveParamAt(curve, p, &t)) EvalCurveAt(curve, t, &tangent);
    return tangent;
}

}  // namespace

AQVList<int> QVPocketParameterizer::CollectRingWalls(QVUtilPocketFeature* record) {
    AQVList<int> walls;
    if (!record) return walls;
    // The first wall added is where the walk starts, and the count of distinct faces is its number
    // of steps, so a face held by two lists must be entered once.
    walls.AddAllUnique(*record->GetWalls());
    walls.AddAllUnique(*record->GetSideFaces());
    walls.AddAllUnique(*record->GetWallBlends());
    return walls;
}

int QVPocketParameterizer::WalkWallLoop(QVUtilPocketFeature* record, AQVList<int>& edges) {
    if (!record) return 0;
    const AQVList<int> walls = CollectRingWalls(record);
    const int n = walls.GetCount();
    if (n == 0) return 0;
    edges.RemoveAll();
    int current = walls[0];
    int previous = 0;
    // A closed ring has as many crossings as walls: A, B, C, D give A-B, B-C, C-D and, on the
    // fourth step, D-A.
    for (int step = 0; step < n; ++step) {
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(current), adjacent, nullptr, nullptr);
        int moved = 0;
        for (int i = 0; i < adjacent.num_entry() && !moved; ++i) {
            const int q = adjacent[i];
            // Going straight back is barred except with two walls, where the second step has to
            // return to the first wall.
            if (!walls.Find(q) || (n > 2 && q == previous)) continue;
            const QVTagList shared = GetSharedEdges(QVFace(current), QVFace(q));
            // The moved flag ends both inner loops at once. This is needed because current has
            // changed while adjacent still describes the face just left.
            for (int k = 0; k < shared.num_entry() && !moved; ++k) {
                const int edge = QVCoEdge(shared[k]).GetEdge().GetTag();
                // An edge is crossed once at most. With two walls sharing edges 1 and 2, the first
                // step takes 1 and this test makes the way back use 2.
                if (edge == 0 || edges.Find(edge)) continue;
                edges.Append(edge);
                previous = current;
                current = q;
                moved = 1;
            }
        }
        if (!moved) return 0;
    }
    return 1;
}

int QVPocketParameterizer::SectionWallsByPlane(QVUtilPocketFeature* record, const QVPosition& point,
                                               const QVVector& normal, QVBody& body,
                                               AQVOrderedMap<int, int>& map) {
    if (!record) return 0;
    const AQVList<int> walls = CollectRingWalls(record);
    if (walls.GetCount() == 0) return 0;
    AQVList<int> ring;
    if (!WalkWallLoop(record, ring) || ring.GetCount() == 0) return 0;
    QVModelOps ops;
    QVSurface plane;
    if (!ops.CreatePlane(point, normal, plane) || plane.IsNull()) return 0;
    ProfileBuilder builder;
    AQV_Lin_List records;
    builder.FindFacesAtEdgeLoopCorners(ring, walls, records);
    QVParBox range;
    QVBody sheet;
    if (MDLSurface(plane.GetTag()).GetUVRange(range).IsOk()) ops.MakeSheetFromSurface(plane, range, sheet);
    QVSegmentList* segments = nullptr;
    // Without a sheet to cut with, the build is skipped and counts as failed, but the cleanup
    // below still runs.
    const int ok = sheet.IsNull() ? 0 : builder.BuildProfileSegments(records, sheet, segments, 1, 0, 0, 0, 0);
    // The copy is requested whatever the build returned, so callers should go by the return value
    // and not by whether body is filled.
    builder.PeekBody().CopyOrNull(body);
    if (!sheet.IsNull()) sheet.DeleteBody();
    const int result = ok && !body.IsNull() && body.GetNumFaces() >= 1 ? ok : 0;
    // Has to come before the two frees below, since the mapping reads the segments.
    if (result) MapSectionEdgesToWalls(builder, segments, records, body, map);
    ProfileBuilder::FreeProfileSegmentList(segments);
    ProfileBuilder::DeleteSectionRecords(records);
    // The sheet was made from this surface and has just been deleted, so the tag is checked before
    // it is used again.
    if (MDLIsEntity(plane.GetTag())) plane.Delete();
    return result;
}

void QVPocketParameterizer::MapSectionEdgesToWalls(ProfileBuilder& builder, AQVList<QVProfileSegment*>* segments,
                                                   const AQV_Lin_List& records, const QVBody& body,
                                                   AQVOrderedMap<int, int>& map) {
    (void)records;
    if (body.IsNull() || !segments || segments->GetCount() == 0) return;
    const int n = segments->GetCount();
    // Gives the wall for each segment; the loops below only have to find the right segment for an
    // edge.
    const AQVOrderedMap<QVProfileSegment*, int> faces = builder.GetSegmentFaces();
    QVTagList coedges;
    GetFaceLoopEdges(body.GetFirstFace(), &coedges, nullptr);
    if (coedges.num_entry() == 0) return;

    // The sense in which the loop runs against the segments, from the first coedge.
    int sense = 0;
    {
        const QVCoEdge first(coedges[0]);
        const QVPosition s = GetCoEdgeStartPos(first), e = GetCoEdgeEndPos(first), m = first.GetMidPos();
        for (int i = 0; i < n; ++i) {
            const QVProfileSegment* segment = (*segments)[i];
            const QVCurve curve = WallLoopSegmentCurve(segment);
            QVPosition closest;
            // Being on the curve is tested first, because two segments can share both end points
            // and differ only in the path between them.
            if (!GetClosestPointOnCurve(MILCurve(curve.GetTag()), m, closest, nullptr) || !(closest == m)) continue;
            const QVPosition a = SegmentStartPos(segment), b = SegmentEndPos(segment);
            // One matched pair fixes the sense for the whole loop, since its coedges run head to
            // tail. If nothing matches, sense stays 0 and both directions are accepted later.
            if (s == a && e == b) {
                sense = 1;
                break;
            }
            if (s == b && e == a) {
                sense = -1;
                break;
            }
        }
    }

    for (int k = 0; k < coedges.num_entry(); ++k) {
        const QVCoEdge coedge(coedges[k]);
        const QVEdge edge = coedge.GetEdge();
        const QVPosition m = coedge.GetMidPos();
        int face = 0;
        for (int i = 0; i < n; ++i) {
            QVProfileSegment* segment = (*segments)[i];
            const QVCurve curve = WallLoopSegmentCurve(segment);
            if (curve.IsNull()) continue;
            const QVPosition a = SegmentStartPos(segment), b = SegmentEndPos(segment);
            // This tests the whole underlying curve, so two arcs of one circle both pass; the
            // tangent and end point tests below narrow it down.
            const MILResult<int> on = MILCurve(curve.GetTag()).IsPointOnCurve(m);
            if (!on.IsOk() || !on.GetValue()) continue;
            QVPosition s = GetCoEdgeStartPos(coedge), e = GetCoEdgeEndPos(coedge);
            const int line = GetCurveKind(curve) == 0;
            if (!line && n > 1) {
                // The coedge's middle must lie on the segment's own arc of the curve.
                const QVUnitVector ta = WallLoopTangentAt(curve, a), tb = WallLoopTangentAt(curve, b);
                const QVUnitVector tm = WallLoopTangentAt(curve, m);
                // For a quarter arc with the point at its middle, a1 = a2 = 45 and al = 90
                // degrees, so a1 + a2 equals al and the point counts as between the ends.
                const double a1 = WallLoopAcos(ta % tm), a2 = WallLoopAcos(tm % tb), al = WallLoopAcos(ta % tb);
                const QVVector u = normalise(QVVector(ta) * QVVector(tb)), w = normalise(QVVector(ta) * QVVector(tm));
                const int between = WallLoopNear(a1 + a2, al);
                // Parallel end tangents have no usable cross product, so the angle sum decides
                // alone. A semicircle gives 90 + 90 = 180 and passes; the other half of the circle
                // does too, and a known sense then tells them apart.
                if (WallLoopNear(al, 0.0) || WallLoopNear(al, kWallLoopPi) || WallLoopNear(al, kWallLoopTwoPi)) {
                    if (!between) continue;
                } else {
                    if (between && parallel(u, w) != 1) continue;
                    // Arcs over 180 degrees arrive here, because acos returns the smaller angle.
                    // For 270 degrees, a1 = a2 = 135 and al = 90, which add up to 360, so the
                    // segment is kept.
                    if (!between && parallel(u, w) != -1 && !WallLoopNear(a1 + a2 + al, kWallLoopTwoPi)) continue;
                }
            }
            // A lone segment may be a closed curve whose start lies elsewhere than the edge's.
            // Taking the edge points nearest to a and b turns the match into a test of whether the
            // segment's ends lie on the edge.
            if (!line && n == 1) {
                GetClosestPointOnEdge(edge, a, s, nullptr);
                GetClosestPointOnEdge(edge, b, e, nullptr);
            }
            const int forward = s == a && e == b, backward = s == b && e == a;
            const int match = sense == 1 ? forward : (sense == -1 ? backward : (forward || backward));
            if (!match) continue;
            faces.Lookup(segment, face);
            break;
        }
        // Written for unmatched edges too, so a lookup that yields 0 means no wall was found.
        // Entries already in the map for other edges stay.
        map[edge.GetTag()] = face;
    }
}

int QVPocketParameterizer::MapBodyEdgesToRecordFaces(const QVBody& body, const AQV_Lin_List& records,
                                                     AQVOrderedMap<int, int>& map) {
    if (body.IsNull()) return 0;
    QVTagList edges;
    body.GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVPosition s, e;
        // Edges without two end points, such as closed ones, get no entry at all, unlike in
        // MapSectionEdgesToWalls, which stores 0.
        if (GetEdgeEndPoints(QVEdge(edges[i]), &s, &e) != 2) continue;
        for (int k = 0; k < records.num_entry(); ++k) {
            const ProfileEdgeRecord* record = static_cast<const ProfileEdgeRecord*>(records[k]);
            QVPosition a, b;
            if (!record || !record->GetStartPoint(a) || !record->GetEndPoint(b)) continue;
            // Only the end points are compared, in either order, and the first matching record
            // wins. Edges joining the same two points therefore map to the same face.
            if ((s == a && e == b) || (s == b && e == a)) {
                map[edges[i]] = record->GetTag();
                break;
            }
        }
    }
    // The map is not emptied on entry, so entries the caller left in it count towards this result.
    return map.GetCount() > 0 ? 1 : 0;
}

AQVList<int>& QVPocketParameterizer::OuterLoopNeighboursIn(AQVList<int>& out, const QVFace& face,
                                                           const AQVList<int>& list) {
    QVTagList all, outer;
    // Only the outer list is used, so faces met solely across inner loops are left out. Matches
    // are appended to what out already holds.
    GetAdjacentFacesByLoop(face, all, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i)
        if (list.Find(outer[i])) out.Append(outer[i]);
    return out;
}
