// The section of a chain of faces: one profile segment per section record, on the record's surface
// and in the section plane, between the points where the section enters and leaves the face.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// Cuts a chain of face records with a planar section and turns the records into profile segments,
// in list order. A record's two ends are found first, as fixed points or where its bounding curves
// meet the section plane. Its surface is then intersected with the section, and a resulting curve
// is used only if both ends lie on it. Records and segments are paired by index: a record that is
// trimmed away must leave the chain without a segment, and a run whose counts differ returns 0.
// Kernel curves and surfaces made on the way are temporary and are deleted by tag.
constexpr double kBuildEps = 1e-8;
// How far, relative to its radius, a cone made from a B-surface's fitted parameters may pass from
// the face's inner point.
constexpr double kConeCopyTolerance = 1e-6;

// Zero tags are skipped. The list is emptied at the end, so a second call on it cannot delete the
// same curves again.
void BuildDeleteCurves(QVTagList& curves) {
    for (int i = 0; i < curves.num_entry(); ++i) {
        QVCurve curve(curves[i]);
        if (curves[i] != 0) DeleteCurveEntity(curve);
    }
    curves.clear();
}

// A cylinder or cone whose normal at an inner point points away from its axis.
int BuildIsConvexCylinder(const QVFace& face) {
    if (face.IsNull() || GetFaceSurfaceKind(face) != 1) return 0;
    QVPosition axisPoint;
    double radius = 0.0, halfAngle = 0.0;
    QVUnitVector axis;
    const MILResult<int> cone = face.GetConeParams(axisPoint, radius, halfAngle, axis);
    if (cone.GetStatus() != 0 || cone.GetValue() != 1) return 0;
    const QVPosition inner = GetFaceInnerPoint(face);
    const QVPosition foot = inner.project(axisPoint, axis);
    // For a cylinder of radius 5 about the z axis with inner point (5,0,2), the foot is (0,0,2).
    // An outward normal (1,0,0) gives 5 and so 1; the wall of a hole has normal (-1,0,0), which
    // gives -5 and so 0.
    return (face.GetNormalAtPos(inner) % (inner - foot)) > 0.0 ? 1 : 0;
}

// The plane, cylinder or cone that the face's B-surface is within tolerance, as a new surface;
// null when it is none of them. A cone is kept only when it passes through the face's inner point:
// a sector of a turned chamfer then meets a section plane that misses the sector itself.
QVSurface BuildAnalyticCopyOfFace(const QVFace& face) {
    QVSurface made;
    QVPosition point;
    QVUnitVector direction;
    if (GetPlanarFaceParams(face, point, direction)) {
        TheModelOps().CreatePlane(point, QVVector(direction), made);
        return made;
    }
    // Kind 1 takes in both cylinders and cones; the half angle read below tells them apart.
    if (GetFaceSurfaceKind(face) != 1) return made;
    double radius = 0.0, halfAngle = 0.0;
    const MILResult<int> cone = face.GetConeParams(point, radius, halfAngle, direction);
    // The negated comparison also refuses a NaN radius, which a plain radius <= 0.0 would let
    // through.
    if (cone.GetStatus() != 0 || cone.GetValue() != 1 || !(radius > 0.0)) return made;
    if (std::fabs(halfAngle) <= QV_RESNOR) {
        TheModelOps().CreateCylinder(radius, point, QVVector(direction), made);
        return made;
    }
    // As the half angle nears pi/2 (about 1.571) a cone flattens towards a plane. From 1.5
    // radians, about 86 degrees, no copy is made and the caller falls back on the surface itself.
    if (!(std::fabs(halfAngle) < 1.5)) return made;
    const QVVector axis(direction);
    // The cross product needs a helper that is not parallel to the axis. Axis (0,0,1) takes
    // (1,0,0) and gives (0,1,0); axis (1,0,0) takes (0,1,0) and gives (0,0,1). The 0.9 limit keeps
    // the length clear of zero for the division that follows.
    QVVector across = axis * (std::fabs(direction.x()) < 0.9 ? QVVector(1, 0, 0) : QVVector(0, 1, 0));
    across = across * (1.0 / across.len());
    TheModelOps().CreateCone(&radius, &halfAngle, point, axis, across, made);
    if (made.IsNull()) return made;
    const QVPosition inner = GetFaceInnerPoint(face);
    QVPosition nearest;
    // The tolerance scales with size: at radius 10 the new cone may pass 1e-5 from the inner
    // point. A failed closest-point query also rejects the cone, which is deleted here because
    // nobody else holds it.
    if (made.GetClosestPoint(inner, nearest).GetValue() != 1 || nearest.distance(inner) > kConeCopyTolerance * radius) {
        made.Delete();
        made = QVSurface();
    }
    return made;
}

// Owns the array that the end finders allocate with new[] and frees it on every way out of the
// scope. Pass its members to a finder rather than copying the struct, since two copies would
// delete the same array.
struct BuildCandidates {
    int count = 0;
    QVPosition* points = nullptr;
    ~BuildCandidates() { delete[] points; }
    std::vector<QVPosition> AsVector() const { return std::vector<QVPosition>(points, points + count); }
};

}  // namespace

// Tries up to three ways in turn: the bounding curve by its kind, the edge's own line or circle
// when the option allows it, and last a general intersection of the section surface with the
// bounding curve. The caller owns the array left in points and must release it with delete[].
void ProfileBuilder::FindRecordEndCandidates(const ProfileEdgeRecord* record, int atStart, const QVSurface& section,
                                             const QVPosition& planePoint, const QVUnitVector& planeNormal, int& count,
                                             QVPosition*& points) const {
    count = 0;
    points = nullptr;
    int curveTag = 0, edgeTag = 0;
    EndBounds(record, atStart, curveTag, edgeTag);
    const QVCurve bound(curveTag);
    const QVEdge edge(edgeTag);
    if (!FindSectionEndCandidates(edge, bound, planePoint, planeNormal, count, points) &&
        options.useAnalyticFallback == 1) {
        // An attempt that reports failure may still have left an array behind, so it is released
        // before the next finder overwrites the pointer.
        delete[] points;
        points = nullptr;
        count = 0;
        FindAnalyticEndCandidates(edge, planePoint, planeNormal, count, points);
    }
    // This tests the count and not a return value, so it also runs when the fallback option is off
    // or when the fallback found nothing.
    if (count == 0 && !bound.IsNull()) {
        delete[] points;
        points = nullptr;
        QVGeomUtil().SurfaceCurveXn(section, bound, count, points);
    }
}

// Returns 1 only when the plane gives at least one point. For a null edge or one that is not a
// circle it returns before touching count and points, so callers set these to 0 and null first.
int ProfileBuilder::IntersectEdgeCircleWithPlane(const QVEdge& edge, const QVPosition& planePoint,
                                                 const QVUnitVector& planeNormal, int& count,
                                                 QVPosition*& points) const {
    if (edge.IsNull()) return 0;
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    if (edge.GetCircleParams(centre, axis, radius) != 1) return 0;
    return CirclePlanePoints(centre, axis, radius, planePoint, planeNormal, count, points) > 0 ? 1 : 0;
}

// Follows the same rule as the circle case: a null or non-linear edge leaves count and points as
// the caller set them.
int ProfileBuilder::IntersectEdgeLineWithPlane(const QVEdge& edge, const QVPosition& planePoint,
                                               const QVUnitVector& planeNormal, int& count,
                                               QVPosition*& points) const {
    if (edge.IsNull()) return 0;
    QVPosition point;
    QVVector lineDirection;
    if (edge.GetLineParams(point, lineDirection) != 1) return 0;
    return LinePlanePoint(point, lineDirection, planePoint, planeNormal, count, points);
}

// Uses the edge alone and ignores the bounding curve's kind, so it can still give points where the
// search by curve kind gave none.
int ProfileBuilder::FindAnalyticEndCandidates(const QVEdge& edge, const QVPosition& planePoint,
                                              const QVUnitVector& planeNormal, int& count,
                                              QVPosition*& points) const {
    if (edge.IsNull()) return 0;
    const int kind = GetEdgeCurveKind(edge);
    if (kind == 1) return IntersectEdgeCircleWithPlane(edge, planePoint, planeNormal, count, points);
    if (kind == 0) return IntersectEdgeLineWithPlane(edge, planePoint, planeNormal, count, points);
    return 0;
}

// Clears the outputs, then picks a method by the kind of the bounding curve. A result of 0 is the
// signal on which callers start their own fallback, so a kind without a method here must return 0
// and not an empty success.
int ProfileBuilder::FindSectionEndCandidates(const QVEdge& edge, const QVCurve& curve, const QVPosition& planePoint,
                                             const QVUnitVector& planeNormal, int& count,
                                             QVPosition*& points) const {
    count = 0;
    points = nullptr;
    if (curve.IsNull()) return 0;
    switch (GetCurveKind(curve)) {
        case 0:
            return IntersectLineCurveWithPlane(curve, planePoint, planeNormal, count, points) ? 1 : 0;
        case 1:
            return IntersectCircleCurveWithPlane(curve, planePoint, planeNormal, count, points) > 0 ? 1 : 0;
        // Free-form bounds (an intersection, a B-curve, a foreign curve): the bounding edge's
        // simplified line or circle, unbounded as the analytic curve would be, so that a section
        // plane beyond the edge's own extent still meets it.
        case MIL_CURVE_INTERSECTION:
        case MIL_CURVE_BCURVE:
        case MIL_CURVE_FOREIGN: {
            // A bound made by intersection may have no edge: nothing to simplify then.
            if (edge.IsNull()) return 0;
            const int kind = GetEdgeCurveKind(edge);
            if (kind == 1) return IntersectEdgeCircleWithPlane(edge, planePoint, planeNormal, count, points);
            if (kind == 0) return IntersectEdgeLineWithPlane(edge, planePoint, planeNormal, count, points);
            return 0;
        }
        // This kind is cut through the edge's line and never through a circle; a null edge is
        // turned away inside the call.
        case 8:
            return IntersectEdgeLineWithPlane(edge, planePoint, planeNormal, count, points);
        default:
            return 0;
    }
}

// Returns 0 with segments untouched for a null section or an empty chain. After that a new list is
// assigned, and it stays with the caller even when the result is 0, holding whatever segments were
// built. The records list may also come back shorter, because trimming removes entries.
int ProfileBuilder::BuildProfileSegments(AQV_Lin_List& records, const QVBody& section, QVSegmentList*& segments,
                                         int allowOpen, int spare, int circleCheck, int trim, int snapMode) {
    if (section.IsNull()) return 0;
    const int n = records.num_entry();
    if (n == 0) return 0;
    segments = new QVSegmentList;
    const QVFace sectionFace = section.GetFirstFace();
    const QVSurface sectionSurface = GetSurfaceOfFace(sectionFace);
    QVPosition planePoint;
    QVUnitVector planeNormal;
    GetPlaneSurfaceParams(sectionSurface, planePoint, planeNormal);
    const ProfileEdgeRecord* firstRecord = static_cast<const ProfileEdgeRecord*>(records[0]);
    const ProfileEdgeRecord* lastRecord = static_cast<const ProfileEdgeRecord*>(records[n - 1]);
    const QVFace firstFace(firstRecord ? firstRecord->GetTag() : 0);
    const QVFace lastFace(lastRecord ? lastRecord->GetTag() : 0);
    // These flags describe the two ends of the chain as it came in. They are not worked out again
    // when trimming removes a record.
    const int firstConvex = BuildIsConvexCylinder(firstFace), lastConvex = BuildIsConvexCylinder(lastFace);
    const int firstPlanar = !firstFace.IsNull() && GetFaceSurfaceKind(firstFace) == 0;
    const int lastPlanar = !lastFace.IsNull() && GetFaceSurfaceKind(lastFace) == 0;
    // Holds the two surface copies made for each record. The loop leaves an iteration in many
    // places, so they are deleted together after it and not at each exit.
    QVTagList surfaceCopies;
    int needsRepair = 0;
    int stopWalking = 0;

    // One end of record r: its fixed point, else a candidate where its bounding curve meets the
    // section plane. 0 when there is no candidate at all.
    auto findEnd = [&](const ProfileEdgeRecord* r, int atStart, const QVSurface& sectionCopy, int& chosen,
                       QVPosition& point) {
        chosen = 0;
        if (atStart ? r->GetStartPoint(point) : r->GetEndPoint(point)) {
            chosen = 1;
            return 1;
        }
        int curveTag = 0, edgeTag = 0;
        EndBounds(r, atStart, curveTag, edgeTag);
        const QVCurve bound(curveTag);
        const QVEdge edge(edgeTag);
        BuildCandidates found;
        FindRecordEndCandidates(r, atStart, sectionCopy, planePoint, planeNormal, found.count, found.points);
        // Two kinds of failure are kept apart. Without candidates the result is 0 and the record
        // is skipped at once; with candidates but none accepted the result is 1 with chosen at 0,
        // and the record still goes through trimming, where it may be dropped.
        if (found.count == 0 || !found.points) return 0;
        const QVCoEdge coedge = edge.IsNull() ? QVCoEdge() : GetEdgeFirstCoEdge(edge);
        chosen = ChooseSectionPointOnFace(found.AsVector(), sectionFace, coedge, bound, point);
        return 1;
    };

    // The length is read again on each pass because the body removes records.
    for (int i = 0; i < records.num_entry() && !stopWalking; ++i) {
        ProfileEdgeRecord* r = static_cast<ProfileEdgeRecord*>(records[i]);
        if (!r) continue;
        // A planar or cylindrical face on a B-surface is cut by the section as its plane or
        // cylinder is: its bounded patch may stop short of where the profile runs (across the
        // opening that it closes, or at a section plane level with the face's rim).
        QVSurface faceCopy;
        {
            const QVFace recordFace(r->GetTag());
            if (!recordFace.IsNull() && QVSurface(r->GetSurface()).IsBSurface())
                faceCopy = BuildAnalyticCopyOfFace(recordFace);
            if (faceCopy.IsNull()) faceCopy = QVSurface(r->GetSurface()).Copy();
        }
        const QVSurface sectionCopy = sectionSurface.Copy();
        surfaceCopies.push(faceCopy.GetTag());
        surfaceCopies.push(sectionCopy.GetTag());
        // A B-surface that is a plane within tolerance is cut as its plane: it counts as planar.
        const int planar = faceCopy.GetType() == 0;

        QVPosition start, end;
        int startChosen = 0, endChosen = 0;
        // A record skipped here, or by a later continue that does not remove it, stays in the
        // chain without a segment, so the count test at the end makes the call return 0.
        if (!findEnd(r, 1, sectionCopy, startChosen, start)) continue;
        if (!findEnd(r, 0, sectionCopy, endChosen, end)) continue;

        QVTagList crossings;
        QVGeomUtil().SurfaceSurfaceXn(faceCopy, sectionCopy, crossings);
        if (crossings.num_entry() == 0) continue;

        // The length test uses the count from before any removal, so a chain of three keeps being
        // trimmed after it has lost a record.
        if (trim == 1 && n > 2) {
            const QVFace recordFace(r->GetTag());
            int dropped = 0;
            if (i == 0 && firstConvex && lastConvex) {
                // The ends are saved because a trim that reports success but moves neither point
                // also counts as nothing left to keep, and then a droppable record goes.
                const QVPosition was[2] = {start, end};
                const int trimmed = TrimSegmentToCommonTangent(sectionSurface, firstFace, lastFace, start, end);
                if ((!trimmed || (start == was[0] && end == was[1])) && r->IsDroppable()) dropped = 1;
            } else if (i == records.num_entry() - 1) {
                if (firstConvex && lastConvex) {
                    if (!TrimSegmentToCommonTangent(sectionSurface, lastFace, firstFace, start, end) &&
                        r->IsDroppable())
                        dropped = 1;
                } else if (lastConvex && firstPlanar) {
                    if (!TrimSegmentToTangentFromChainStart(sectionSurface, segments, recordFace, start, end) &&
                        r->IsDroppable())
                        dropped = 1;
                } else if (firstConvex && lastPlanar) {
                    // The tangent starts from the last record's end, so this has to wait until the
                    // first face's segment is already in the list.
                    if (!TrimFirstSegmentToTangentFromPoint(sectionSurface, segments, firstFace, end)) {
                        ProfileEdgeRecord* head = static_cast<ProfileEdgeRecord*>(records[0]);
                        if (head && head->IsDroppable() && segments->GetCount() > 0) {
                            // The head record and its segment go together to keep the pairing by
                            // index. With four records and i at 3, three remain and the current
                            // one moves to index 2, which the decrement follows; this record then
                            // carries on to get its own segment.
                            records.remove(0);
                            QVProfileSegment* firstSegment = (*segments)[0];
                            segments->remove(0);
                            delete firstSegment;
                            --i;
                        }
                    }
                }
            }
            if (dropped) {
                BuildDeleteCurves(crossings);
                records.remove(i);
                // The next record has moved into this slot; stepping back lets the loop's
                // increment land on it.
                --i;
                continue;
            }
        }

        QVCurve sectionCurve;
        for (int k = 0; k < crossings.num_entry(); ++k) {
            const QVCurve candidate(crossings[k]);
            if (candidate.IsPointOnCurve(start).GetValue() == 1 && candidate.IsPointOnCurve(end).GetValue() == 1) {
                // A copy is taken because the whole crossings list is deleted right after the
                // search, the matching curve included.
                sectionCurve = candidate.Copy();
                break;
            }
        }
        BuildDeleteCurves(crossings);
        if (sectionCurve.IsNull()) continue;
        // Tested only now so that trimming could drop the record first. The section curve is a
        // private copy and must be deleted before leaving.
        if (!startChosen || !endChosen) {
            DeleteCurveEntity(sectionCurve);
            continue;
        }

        // A plane meets the section plane in a straight line, with a single way from start to end.
        // On other surfaces the curve may be an arc, where its direction decides which part lies
        // between the ends.
        if (!planar) {
            if (snapMode == 1) {
                int movedA = 0, movedB = 0;
                SnapPointsToCurve(sectionCurve, start, end, movedA, movedB);
                if (movedA || movedB) needsRepair = 1;
            }
            // Once the circle check has settled the direction, the test by surface normal below is
            // skipped so that it cannot undo the choice.
            int decided = 0;
            if (circleCheck == 1 && GetCurveKind(sectionCurve) == 1)
                OrientCircleForArc(sectionCurve, start, end, decided);
            int startCurveTag = 0;
            QVPosition fixedStart;
            if (!decided && !r->GetStartPoint(fixedStart) && r->GetStartCurve(startCurveTag) && startCurveTag != 0) {
                const QVSurface surface(r->GetSurface());
                double uv[2] = {0.0, 0.0};
                QVPosition foot;
                QVUnitVector normal;
                // A start point beyond a bounded B-surface takes the normal at its nearest point
                // (the same normal, on a plane or across a cylinder's rim).
                if (surface.GetParam(start, uv) != 1) {
                    QVPosition nearest;
                    if (surface.GetClosestPoint(start, nearest).GetValue() == 1) surface.GetParam(nearest, uv);
                }
                surface.Evaluate(uv[0], uv[1], foot, normal);
                const QVCurve startCurve(startCurveTag);
                double t = 0.0;
                QVUnitVector tangent;
                if (GetCurveParamAt(startCurve, start, &t)) {
                    EvalCurveAt(startCurve, t, &tangent);
                } else {
                    // A B-curve stops at its edge's end where the analytic curve runs on: a start
                    // point beyond it takes the tangent at the curve's nearest point, which is the
                    // line's own direction when the edge is straight.
                    QVPosition nearest;
                    if (GetClosestPointOnCurve(startCurve, start, nearest, &t)) EvalCurveAt(startCurve, t, &tangent);
                }
                // The cross product lies in the surface and runs across the bounding curve, into
                // or out of the face. Normal (0,0,1) and tangent (1,0,0) give (0,1,0); a section
                // curve that leaves the start along (0,-1,0) gives a dot product of -1 and is
                // reversed.
                QVUnitVector d = normalise(normal * tangent);
                if (r->GetReverseNormal()) d = -d;
                // This replaces the computed direction after the sign change, so the reverse flag
                // has no effect on a record with its own direction.
                if (r->GetUseOwnDirection()) d = r->GetDirection();
                double s = 0.0;
                QVUnitVector along;
                if (GetCurveParamAt(sectionCurve, start, &s)) EvalCurveAt(sectionCurve, s, &along);
                int edgeCheckFailed = 0;
                if (r->GetCheckOnEdge() == 1) {
                    // Builds a wire over the part of the curve between start and end to see
                    // whether the check point lies on it. With ends at 0 and 90 degrees on a
                    // circle, a check point at 180 is off the short arc, so the curve is reversed
                    // and runs the long way round, through 180.
                    QVCurve copy = sectionCurve.Copy();
                    QVInterval range;
                    QVBody wire;
                    if (!GetCurveInterval(copy, range, &start, &end) || !MakeCurveWireBody(copy, range, wire) ||
                        wire.IsNull()) {
                        if (!copy.IsNull()) DeleteCurveEntity(copy);
                        DeleteCurveEntity(sectionCurve);
                        // Without the wire the direction cannot be tested, so the walk ends. This
                        // record has no segment, and the counts then differ.
                        stopWalking = 1;
                        break;
                    }
                    const QVEdge wireEdge = wire.GetFirstEdge();
                    QVPosition closest;
                    const QVPosition check = r->GetCheckPoint();
                    const int onEdge = wireEdge.IsOnEdge(check) == 1 ||
                                       (GetClosestPointOnEdge(wireEdge, check, closest, nullptr) &&
                                        closest.distance(check) < QV_RESABS);
                    edgeCheckFailed = onEdge ? 0 : 1;
                    wire.DeleteBody();
                    DeleteCurveEntity(copy);
                }
                // The two conditions share one reversal: if both hold, the curve is still turned
                // once, not twice and back.
                if ((d % along) < 0.0 || edgeCheckFailed) {
                    QVCurve reversed = sectionCurve.GetReversed();
                    if (!reversed.IsNull()) {
                        DeleteCurveEntity(sectionCurve);
                        sectionCurve = reversed;
                    }
                }
            }
        }

        if (snapMode == 1) {
            int offA = 0, offB = 0;
            TestPointsOnCurve(sectionCurve, start, end, offA, offB);
            if (offA || offB) {
                needsRepair = 1;
                // A line can be drawn again exactly through the two ends. Other curves are kept as
                // they are, and the repair flag records the mismatch.
                if (GetCurveKind(sectionCurve) == 0) {
                    QVCurve line = TheModelOps().CreateLine(start, end);
                    if (!line.IsNull()) {
                        DeleteCurveEntity(sectionCurve);
                        sectionCurve = line;
                    }
                }
            }
        } else {
            QVPosition closestStart = start, closestEnd = end;
            GetClosestPointOnCurve(sectionCurve, start, closestStart, nullptr);
            GetClosestPointOnCurve(sectionCurve, end, closestEnd, nullptr);
            const int startOff = !POSEQ(start, closestStart, kBuildEps);
            const int endOff = !startOff && !POSEQ(end, closestEnd, kBuildEps);
            if (startOff || endOff) {
                // A curve that is not a line keeps its shape and the stray end moves onto it; a
                // line is replaced by one through the ends as they stand.
                if (GetCurveKind(sectionCurve) != 0) {
                    if (startOff) start = closestStart;
                    if (endOff) end = closestEnd;
                } else {
                    QVCurve line = TheModelOps().CreateLine(start, end);
                    if (!line.IsNull()) {
                        DeleteCurveEntity(sectionCurve);
                        sectionCurve = line;
                    }
                }
            }
        }

        QVProfileSegment* segment =
            new QVProfileSegment(sectionCurve.GetTag(), start.get_coords(), end.get_coords(), 0);
        // The orientation is left open here and is settled for the closed profile as a whole,
        // which happens only when a sheet is asked for.
        segment->SetCurveOrientation(PROFILE_UNORIENTED);
        DeleteCurveEntity(sectionCurve);
        segments->Add(segment);
    }

    for (int i = 0; i < surfaceCopies.num_entry(); ++i) {
        QVSurface copy(surfaceCopies[i]);
        if (surfaceCopies[i] != 0) copy.Delete();
    }

    // Faces are recorded against segments by position, so the lists must match in length. Five
    // records of which one was skipped give four segments, and the result is 0.
    if (records.num_entry() != segments->GetCount()) return 0;
    RecordSegmentFaces(segments, records);
    if (options.makeSheet) {
        OrientClosedProfile(segments, planeNormal, this, allowOpen, spare, 0.0, 0.0);
        // A second attempt at the sheet, made only in snap mode when some end was off its curve
        // and no body exists yet. The result is 1 whether or not a sheet was made.
        if (body.IsNull() && snapMode == 1 && needsRepair) MakeProfileSheet(segments, planeNormal, body, allowOpen);
    }
    return 1;
}
