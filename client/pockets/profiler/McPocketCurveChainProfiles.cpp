// The profiles drawn from the curves where the floor plane meets the side surfaces: the curved-wall
// profile (for every floor edge the nearest parallel floor-side curve) and the single-surface
// profile (side faces on one cylinder or cone, met by the floor plane in two curves). Each builds a
// chain of curves with its corners and makes a planar sheet of it.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// How far the absolute cosine between two lines may differ from 1 for them to count as parallel.
constexpr double kDirectionTolerance = 1e-8;

// Compares coordinate by coordinate, so the tolerance applies along each axis and not to the
// distance between the points.
bool SamePosition(const QVPosition& a, const QVPosition& b) {
    return std::fabs(a.x() - b.x()) <= QV_RESABS && std::fabs(a.y() - b.y()) <= QV_RESABS &&
           std::fabs(a.z() - b.z()) <= QV_RESABS;
}

// Opposite directions are different here: (0, 0, 1) and (0, 0, -1) differ by 2 in z.
// AddWallLineForEdge relies on this to tell the two sides of an edge apart.
bool SameDirection(const QVUnitVector& a, const QVUnitVector& b) {
    return std::fabs(a.x() - b.x()) <= QV_RESABS && std::fabs(a.y() - b.y()) <= QV_RESABS &&
           std::fabs(a.z() - b.z()) <= QV_RESABS;
}

// Changes only the type as far as this code goes; the callers divide by the length first and have
// to rule out a zero length themselves.
QVUnitVector Unit(const QVVector& v) { return QVUnitVector(v.x(), v.y(), v.z()); }

// The direction of a line curve, unit; false (direction untouched) for any other curve.
bool LineDirection(const QVCurve& curve, QVUnitVector& direction) {
    QVPosition point;
    QVVector d;
    if (curve.IsNull() || !GetCurveLineParams(curve, point, d) || d.len() <= 0.0)
        return false;
    direction = Unit(d / d.len());
    return true;
}

// Two curves run side by side: two lines parallel or opposite, or two curves that are not lines.
// The direction of a straight edge: its line, or the chord of a free-form edge whose middle lies
// on it (a B-curve copy of a line); false for any other edge.
bool EdgeLineDirection(const QVEdge& edge, QVUnitVector& direction) {
    QVPosition point;
    QVVector d;
    if (edge.GetLineParams(point, d) && d.len() > 0.0) {
        direction = Unit(d / d.len());
        return true;
    }
    // No line parameters, so the edge is tested against its chord. A closed edge starts where it
    // ends, has no chord direction and is refused.
    const QVPosition start = GetEdgeStartPos(edge);
    const QVPosition end = edge.GetEndPos();
    const QVPosition middle = edge.GetMidPos();
    const QVVector chord = end - start;
    if (chord.len() <= QV_RESABS)
        return false;
    const QVVector unit = chord / chord.len();
    // The part of the middle's offset that is square to the chord. From (0, 0, 0) to (10, 0, 0)
    // with the middle at (5, 1, 0), the part along the chord is 5 and the rest (0, 1, 0), so the
    // edge is not straight.
    const QVVector off = (middle - start) - ((middle - start) % unit) * unit;
    if (off.len() > QV_RESABS)
        return false;
    direction = Unit(unit);
    return true;
}

// Two curves that are not lines pass without any comparison of their shape, so for them only the
// offset decides in MakeCurvedWallProfile. A line and a curve do not pair.
bool AreParallel(bool aLine, const QVUnitVector& a, bool bLine, const QVUnitVector& b) {
    if (aLine != bLine)
        return false;
    if (!aLine)
        return true;
    const double dot = std::fabs(a % b);
    return std::fabs(dot - 1.0) <= kDirectionTolerance;
}

bool ClosestOnCurve(const QVCurve& curve, const QVPosition& p, QVPosition& closest) {
    return !curve.IsNull() && GetClosestPointOnCurve(curve, p, closest, nullptr) != 0;
}

// Deletes the listed curves except those in keep; an empty keep removes them all. The entity test
// leaves out tags that no longer stand for anything in the kernel.
void DeleteCurves(const QVTagList& curves, const QVTagList& keep) {
    for (int i = 0; i < curves.num_entry(); ++i) {
        QVCurve curve(curves[i]);
        if (curves[i] != 0 && !keep.find(curves[i]) && MDLIsEntity(curves[i]))
            DeleteCurveEntity(curve);
    }
}

// The faces of the list, each once, whose surfaces are distinct (the first face of a surface).
AQVList<int> FacesOnDistinctSurfaces(const AQVList<int>& faces) {
    // Side faces on one surface would give the same intersection curves again, which would count
    // towards the limit on curves in MakeCurvedWallProfile and could be chosen twice. The tags are
    // compared first, which spares the surface comparison for a repeated face.
    AQVList<int> distinct;
    for (int i = 0; i < faces.GetCount(); ++i) {
        bool seen = false;
        for (int k = 0; k < distinct.GetCount() && !seen; ++k)
            seen = distinct[k] == faces[i] || AreFacesOnSameSurface(QVFace(distinct[k]), QVFace(faces[i]));
        if (!seen)
            distinct.Add(faces[i]);
    }
    return distinct;
}

// The surface a face is intersected with: its own, or for a free-form face that simplifies to a
// plane, cylinder or cone a new analytic surface of those parameters (in `made`, for the caller to
// delete), so that a B-surface copy meets its neighbours in the lines and circles of its twin.
QVSurface IntersectionSurface(const QVFace& face, AQVList<int>& made) {
    int kind = 7;
    int approximated = 0;
    QVPosition position;
    QVUnitVector direction;
    double first = 0.0;
    double second = 0.0;
    const MILResult<int> r = GetFaceSurfaceParamsEx(MILFace(face.GetTag()), kind, approximated, position, direction,
                                                    first, second);
    QVSurface surface;
    // Only a free-form face that was recognised as a simpler surface gets a new one. If the kernel
    // creates none, the code falls through to the face's own surface.
    if (r.IsOk() && r.Value() == 1 && approximated == 1) {
        QVModelOps& ops = TheModelOps();
        if (kind == 0)
            ops.CreatePlane(position, direction, surface);
        else if (kind == 1 && std::fabs(second) <= 1e-8 && first > 0.0)
            ops.CreateCylinder(first, position, direction, surface);
        else if (kind == 1 && first > 0.0) {
            // A cone needs a reference direction square to its axis. The cross product with z
            // vanishes for an axis along z, so x is used from 0.9 upwards: for the axis (0, 0, 1)
            // this gives (0, -1, 0).
            const QVVector across = std::fabs(direction.z()) < 0.9 ? QVVector(0, 0, 1) * direction
                                                                   : QVVector(1, 0, 0) * direction;
            ops.CreateCone(&first, &second, position, direction, across, surface);
        }
        if (!surface.IsNull()) {
            // Only surfaces created here enter the list. The face's own surface, returned at the
            // end, belongs to the model and must not be deleted with them.
            made.Add(surface.GetTag());
            return surface;
        }
    }
    return GetSurfaceOfFace(face);
}

void DeleteSurfaces(const AQVList<int>& surfaces) {
    for (int i = 0; i < surfaces.GetCount(); ++i)
        if (MDLIsEntity(surfaces[i]))
            QVSurface(surfaces[i]).Delete();
}

} // namespace

// Finds where neighbouring curves meet, the last one with the first. For four curves the meetings
// 0-1, 1-2 and 2-3 are appended and 3-0 goes to the front, so corner i is the start of curve i. A
// pair that does not meet, or meets in separate points, adds nothing; the caller notices this by
// the count.
void McPocketProfiler::FindCurveCorners(const QVTagList& curves, std::vector<QVPosition>& corners) {
    const int n = curves.num_entry();
    QVGeomUtil xn;
    for (int i = 0; i < n; ++i) {
        int count = 0;
        QVPosition* points = nullptr;
        const int found = xn.CurveCurveXn(QVCurve(curves[i]), QVCurve(curves[(i + 1) % n]), count, points);
        // A tangent meeting may come back as a cluster of points within the resolution: one point.
        bool single = found && count >= 1 && points;
        for (int k = 1; k < count && single; ++k)
            single = SamePosition(points[0], points[k]);
        if (single) {
            // The pair (n - 1, 0) gives the start of curve 0.
            if (i == n - 1)
                corners.insert(corners.begin(), points[0]);
            else
                corners.push_back(points[0]);
        }
        // The intersection call hands over the array, so it is released in each round, also when
        // its points were not used.
        delete[] points;
    }
}

// Works on the first floor face only. The outline is built from curves created here, and the exits
// after that point either delete them or leave them to the finished sheet. Returns 1 only when a
// sheet has been stored on the pocket.
int McPocketProfiler::MakeCurvedWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    if (!pocket || !model || pocket->GetFaceList4().GetCount() == 0)
        return 0;
    const QVFace floor(pocket->GetFaceList4()[0]);
    AQVList<int> made;
    const QVSurface floorSurface = IntersectionSurface(floor, made);
    // A copy, so that adding list 3 leaves the pocket's own list 1 unchanged.
    AQVList<int> sides = pocket->GetFaceList1();
    sides.AddAllUnique(pocket->GetFaceList3());

    // Every curve where the floor surface meets a side surface.
    QVTagList meets;
    QVGeomUtil xn;
    const AQVList<int> surfaces = FacesOnDistinctSurfaces(sides);
    for (int i = 0; i < surfaces.GetCount(); ++i)
        xn.SurfaceSurfaceXn(floorSurface, IntersectionSurface(QVFace(surfaces[i]), made), meets);
    // The temporary surfaces served only the intersections and can go before the curves are
    // sorted; none of the later steps reads them.
    DeleteSurfaces(made);
    // Curves are taken out of meets as they are chosen. This full list is kept so that the
    // clean-up reaches those as well.
    const QVTagList all = meets;
    // Works with one to six curves; with none or with seven and more the profile is given up.
    if (meets.num_entry() >= 7 || meets.num_entry() == 0) {
        DeleteCurves(all, QVTagList());
        return 0;
    }

    // For every floor edge the parallel curve nearest to it, each curve taken once.
    QVTagList outline;
    int chosen = 0;
    bool missing = false;
    QVTagList edges;
    GetFaceEdges(floor, edges);
    for (int e = 0; e < edges.num_entry() && !missing; ++e) {
        const QVEdge edge(edges[e]);
        const QVPosition middle = edge.GetMidPos();
        QVUnitVector edgeDirection(1, 0, 0);
        const bool edgeLine = EdgeLineDirection(edge, edgeDirection);
        int best = 0;
        double reference = 0.0;
        for (int k = 0; k < meets.num_entry(); ++k) {
            const QVCurve curve(meets[k]);
            QVUnitVector direction(1, 0, 0);
            const bool line = LineDirection(curve, direction);
            QVPosition nearest;
            if (!ClosestOnCurve(curve, middle, nearest))
                continue;
            const double offset = (middle - QVPosition(0, 0, 0)).len() - (nearest - QVPosition(0, 0, 0)).len();
            if (k == 0)
                reference = offset;
            // Ties go to the later curve.
            if (AreParallel(edgeLine, edgeDirection, line, direction) &&
                std::fabs(offset) < std::fabs(reference) + QV_RESABS) {
                best = meets[k];
                reference = offset;
            }
        }
        // A chosen curve leaves the pool, so the next edge has to find another. If a floor has
        // five edges and the fourth finds none, the third edge's curve stays chosen, is already in
        // the outline and is not added again, leaving four curves.
        if (best != 0) {
            chosen = best;
            meets.remove(best);
        }
        // An edge without a curve of its own repeats the choice before it; with none before the
        // outline cannot be closed.
        if (chosen == 0)
            missing = true;
        else if (!outline.find(chosen))
            outline.push(chosen);
    }
    if (missing || outline.num_entry() == 0) {
        DeleteCurves(all, QVTagList());
        return 0;
    }
    std::vector<QVPosition> corners;
    FindCurveCorners(outline, corners);
    // Corners are matched to curves by position. One missing corner would shift those behind it to
    // the wrong curve, so the counts must agree exactly.
    if (static_cast<int>(corners.size()) != outline.num_entry()) {
        DeleteCurves(all, QVTagList());
        return 0;
    }
    std::vector<double> coordinates;
    std::vector<int> tags;
    FlattenCurveChain(outline, corners, coordinates, tags);
    QVPosition planePoint;
    QVUnitVector planeNormal;
    QVBody sheet;
    // A floor that is not planar leaves the sheet null, and the next test then cleans up and
    // returns 0.
    if (GetPlanarFaceParams(floor, planePoint, planeNormal))
        sheet = TheModelOps().MakeSheetFromCurveList(static_cast<int>(tags.size()), tags.data(), coordinates.data(),
                                                     planeNormal);
    if (sheet.IsNull() || sheet.GetNumFaces() < 1) {
        if (!sheet.IsNull())
            sheet.DeleteBody();
        DeleteCurves(all, QVTagList());
        return 0;
    }
    // The curves of the outline now bound the sheet; the others go.
    DeleteCurves(all, outline);
    // Set before the registration, which is given the pocket but not the sheet. It is also the tag
    // that TakesPartInSheets asks for: a pocket without it gets no sheet in the cluster.
    pocket->SetSheetBodyTag(sheet.GetTag());
    ProfileBuilder builder;
    AQV_Lin_List records;
    // The records are filled here, read by the registration and released right after it, so
    // nothing may hold on to them beyond this method.
    builder.FindFacesAtEdgeLoopCorners(pocket->GetEdgeList8(), sides, records);
    RegisterSectionProfileSheet(pocket, model, records);
    ProfileBuilder::DeleteSectionRecords(records);
    return 1;
}

// Passes the floor's outline through three steps: the curves with their end points, the closing of
// the gaps, and the flat arrays the kernel call takes. A 0 means that no chain came about.
int McPocketProfiler::MakeSingleSurfaceWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    if (!pocket || !model)
        return 0;
    QVTagList curves;
    std::vector<QVPosition> positions;
    // Only a starting value; CollectWallFloorCurves replaces it with the normal of the floor
    // plane, which orients the sheet.
    QVUnitVector normal(0, 0, 1);
    if (!CollectWallFloorCurves(pocket, curves, positions, normal))
        return 0;
    QVTagList closed;
    std::vector<QVPosition> joints;
    CloseCurveChain(curves, positions, closed, joints);
    std::vector<double> corners;
    std::vector<int> tags;
    if (closed.num_entry() == 0 || joints.empty() || !FlattenCurveChain(closed, joints, corners, tags))
        return 0;
    QVBody sheet =
        TheModelOps().MakeSheetFromCurveList(static_cast<int>(tags.size()), tags.data(), corners.data(), normal);
    // A sheet body without a face is of no use as a profile and is deleted instead of stored.
    if (!sheet.IsNull() && sheet.GetNumFaces() >= 1)
        StoreProfileSheet(pocket, sheet, model);
    else if (!sheet.IsNull())
        sheet.DeleteBody();
    // The chain was built: the local profile stops here even when the kernel made no sheet.
    return 1;
}

// Accepts only side faces of surface kind 1 that all lie on the surface of the first, and a planar
// floor. One face that differs ends the attempt before anything is created.
int McPocketProfiler::CollectWallFloorCurves(QVMcPocketFeature* pocket, QVTagList& curves,
                                             std::vector<QVPosition>& positions, QVUnitVector& normal) {
    if (!pocket || pocket->GetFaceList4().GetCount() == 0)
        return 0;
    AQVList<int> sides;
    pocket->AppendFaceLists5And6(sides);
    if (sides.GetCount() == 0)
        return 0;
    const QVFace wall(sides[0]);
    const QVFace floor(pocket->GetFaceList4()[0]);
    for (int i = 0; i < sides.GetCount(); ++i) {
        const QVFace side(sides[i]);
        if (GetFaceSurfaceKind(side) != 1 || (i > 0 && !AreFacesOnSameSurface(wall, side)))
            return 0;
    }
    const QVSurface floorSurface = GetSurfaceOfFace(floor);
    QVPosition planePoint;
    if (!GetPlanarFaceParams(floor, planePoint, normal))
        return 0;
    QVTagList meets;
    // Exactly two curves are needed, one on either side of the floor. A plane parallel to a
    // cylinder's axis can cut it in two lines and qualifies; a plane square to the axis cuts it in
    // one circle and does not.
    if (!QVGeomUtil().SurfaceSurfaceXn(floorSurface, GetSurfaceOfFace(wall), meets) || meets.num_entry() != 2) {
        DeleteCurves(meets, QVTagList());
        return 0;
    }
    CollectFloorLoopCurves(floor, wall, meets, curves, positions);
    // The wall-floor curves serve only as the lines' supports.
    DeleteCurves(meets, curves);
    return curves.num_entry() > 0 && !positions.empty() ? 1 : 0;
}

// Walks the outer loop in order, which becomes the order of the chain. For each curve added,
// positions gains two entries, its start and its end; CloseCurveChain depends on this pairing.
void McPocketProfiler::CollectFloorLoopCurves(const QVFace& floor, const QVFace& wall, const QVTagList& wallCurves,
                                              QVTagList& curves, std::vector<QVPosition>& positions) {
    if (floor.IsNull() || wall.IsNull() || wallCurves.num_entry() != 2)
        return;
    QVTagList coedges;
    floor.GetOuterLoop().GetCoEdges(coedges);
    const QVUnitVector normal = m_context.GetCachedPlaneNormal(floor);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        QVCoEdge beyond;
        CflFeature* blend = nullptr;
        int mark = 0;
        const int forced = m_context.ResolveBlendedConcaveEdge(coedge, beyond, blend, mark, 0, 0) ? 1 : 0;
        const MILResult<QVPosition> start = coedge.MILCoEdge::GetStartPos();
        const MILResult<QVPosition> end = coedge.MILCoEdge::GetEndPos();
        // Both ends on the wall mean that the edge already runs where the profile should, so its
        // own curve is used.
        const bool onWall = start.IsOk() && end.IsOk() && IsPointOnFace(wall, start.Value(), 0) == 1 &&
                            IsPointOnFace(wall, end.Value(), 0) == 1;
        // Other edges are moved out to a wall curve. If there is none on the right side, the
        // edge's own curve is taken unforced, so a circle is left out and the gap is bridged later
        // by CloseCurveChain.
        if (forced || onWall)
            AddEdgeCurve(coedge, curves, positions, forced);
        else if (AddWallLineForEdge(coedge, wallCurves, normal, curves, positions).IsNull())
            AddEdgeCurve(coedge, curves, positions, 0);
    }
}

// Chooses the wall curve that lies on the proper side of the edge, projects both edge ends onto it
// and adds the line between the projected points. A null result tells the caller that no curve was
// chosen and the edge is still to be handled.
QVCurve McPocketProfiler::AddWallLineForEdge(const QVCoEdge& coedge, const QVTagList& wallCurves,
                                             const QVUnitVector& normal, QVTagList& curves,
                                             std::vector<QVPosition>& positions) {
    if (coedge.IsNull() || wallCurves.num_entry() != 2)
        return QVCurve();
    const MILResult<QVPosition> s = coedge.MILCoEdge::GetStartPos();
    const MILResult<QVPosition> e = coedge.MILCoEdge::GetEndPos();
    // A closed edge has equal ends and so no direction to measure sides by; dividing by its length
    // would also be a division by zero.
    if (!s.IsOk() || !e.IsOk() || (e.Value() - s.Value()).len() <= 0.0)
        return QVCurve();
    const QVPosition start = s.Value();
    const QVPosition end = e.Value();
    const QVVector along = (end - start) / (end - start).len();
    QVCurve chosen;
    for (int k = 0; k < 2 && chosen.IsNull(); ++k) {
        const QVCurve curve(wallCurves[k]);
        QVPosition nearest;
        // If the start already lies on this curve there is no direction towards it, so the curve
        // cannot be judged and is passed over.
        if (!ClosestOnCurve(curve, start, nearest) || (nearest - start).len() <= 0.0)
            continue;
        const QVVector towards = (nearest - start) / (nearest - start).len();
        const QVVector cross = towards * along;
        // With the normal (0, 0, 1) and an edge running along (0, 1, 0), a curve towards (1, 0, 0)
        // gives the cross product (0, 0, 1) and is chosen. One towards (-1, 0, 0) gives (0, 0, -1)
        // and is refused.
        if (cross.len() > 0.0 && SameDirection(Unit(cross / cross.len()), normal))
            chosen = curve;
    }
    if (chosen.IsNull())
        return chosen;
    QVPosition a;
    QVPosition b;
    if (!ClosestOnCurve(chosen, start, a) || !ClosestOnCurve(chosen, end, b))
        return chosen;
    const QVCurve line = TheModelOps().CreateLine(a, b);
    if (!line.IsNull() && !curves.find(line.GetTag())) {
        // The line's tag and its two end points are added together, which keeps two positions to a
        // curve.
        curves.push(line.GetTag());
        positions.push_back(a);
        positions.push_back(b);
    }
    return chosen;
}

// Adds the edge's own curve with the ends in the coedge's direction. Nothing is added when a curve
// or an end is lacking.
void McPocketProfiler::AddEdgeCurve(const QVCoEdge& coedge, QVTagList& curves, std::vector<QVPosition>& positions,
                                    int force) {
    if (coedge.IsNull())
        return;
    const QVCurve curve = coedge.GetEdge().IsNull() ? QVCurve() : coedge.GetCurve();
    if (curve.IsNull())
        return;
    // A circle (also a free-form edge typed as one) enters only when forced.
    if (!force && coedge.GetCircleParams(nullptr, nullptr) == MIL_CURVE_CIRCLE)
        return;
    // Both ends are read before anything is stored, so a failure cannot leave a curve without its
    // positions.
    const MILResult<QVPosition> start = coedge.MILCoEdge::GetStartPos();
    const MILResult<QVPosition> end = coedge.MILCoEdge::GetEndPos();
    if (!start.IsOk() || !end.IsOk())
        return;
    curves.push(curve.GetTag());
    positions.push_back(start.Value());
    positions.push_back(end.Value());
}

// Puts a straight line wherever one curve does not end where the next begins. Curves from a to b
// and from c to d, with gaps at both places, become curve, line b-c, curve, line d-a with the
// joints a, b, c, d: joint i is the start of curve i.
void McPocketProfiler::CloseCurveChain(const QVTagList& curves, const std::vector<QVPosition>& positions,
                                       QVTagList& closedCurves, std::vector<QVPosition>& joints) {
    const int n = curves.num_entry();
    // Two positions are needed for each curve, as the loop reads entries 2i and 2i + 1.
    if (n == 0 || positions.size() < static_cast<size_t>(2 * n))
        return;
    joints.push_back(positions[0]);
    for (int i = 0; i < n; ++i) {
        const QVPosition& end = positions[static_cast<size_t>(2 * i + 1)];
        // After the last curve this returns to the first position, so the final gap is closed in
        // the same way as the others.
        const QVPosition& next = positions[static_cast<size_t>(i + 1 < n ? 2 * (i + 1) : 0)];
        closedCurves.push(curves[i]);
        if (SamePosition(end, next)) {
            // The end also serves as the start of the next curve. After the last curve of a chain
            // without gaps this adds the first point once more, a surplus joint that
            // FlattenCurveChain does not read.
            joints.push_back(end);
            continue;
        }
        const QVCurve line = TheModelOps().CreateLine(end, next);
        if (!line.IsNull())
            closedCurves.push(line.GetTag());
        joints.push_back(end);
        // After the last curve the next point is the very first, which already stands at the front
        // of the joints.
        if (i + 1 < n)
            joints.push_back(next);
    }
}

// Lays the chain out as the kernel call takes it: one tag and three coordinates per curve, the
// corner being the start of the curve with the same index. Joint 2 fills the entries 6, 7 and 8.
int McPocketProfiler::FlattenCurveChain(const QVTagList& curves, const std::vector<QVPosition>& joints,
                                        std::vector<double>& corners, std::vector<int>& tags) {
    const int n = curves.num_entry();
    if (n == 0 || joints.empty())
        return 0;
    corners.assign(static_cast<size_t>(3 * n), 0.0);
    tags.assign(static_cast<size_t>(n), 0);
    // Bounded by both lists: joints beyond the number of curves are ignored, and the loop does not
    // read past the last joint.
    for (int i = 0; i < n && i < static_cast<int>(joints.size()); ++i) {
        corners[static_cast<size_t>(3 * i)] = joints[static_cast<size_t>(i)].x();
        corners[static_cast<size_t>(3 * i + 1)] = joints[static_cast<size_t>(i)].y();
        corners[static_cast<size_t>(3 * i + 2)] = joints[static_cast<size_t>(i)].z();
    }
    for (int i = 0; i < n; ++i)
        tags[static_cast<size_t>(i)] = curves[i];
    return 1;
}
