// Fillet-bounded profile sheets of the ends of milling features.
#include "parameterizers/CMfgFilletProfileBuilder.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "profiles/ProfileBuilder.h"
#include "profiles/QVFaceUtil.h"

namespace {

const double kFilletSheetPi = 3.14159265358979;

QVUnitVector FilletSheetDirection(CMfgMillingFeature* feature) {
    double d[3] = {0.0, 0.0, 0.0};
    feature->GetDirection(d);
    return QVUnitVector(d[0], d[1], d[2]);
}

// The list owns its surfaces. Tags that are no longer live entities are skipped, and the list is
// emptied so that a second attempt can refill it.
void FilletSheetDeleteSurfaces(QVTagList& surfaces) {
    for (int i = 0; i < surfaces.num_entry(); ++i) {
        QVSurface s(surfaces[i]);
        if (MDLIsEntity(s.GetTag())) s.Delete();
    }
    surfaces.clear();
}

void FilletSheetDeleteCurves(QVTagList& curves) {
    for (int i = 0; i < curves.num_entry(); ++i) {
        QVCurve c(curves[i]);
        if (MDLIsEntity(c.GetTag())) DeleteCurveEntity(c);
    }
    curves.clear();
}

void FilletSheetDeleteCorners(AQVList<QVPosition*>& corners) {
    for (int i = 0; i < corners.GetCount(); ++i) delete corners[i];
    corners.RemoveAll();
}

double FilletSheetDistanceToFace(const QVFace& face, const QVPosition& p) {
    const MILResult<QVPosition> q = MILFace(face.GetTag()).GetClosestPointOn(p);
    return p.distance(q.GetValue());
}

// Replaces a body the feature holds by another one; the old body is the feature's and goes.
void FilletSheetStore(int old, int made) {
    // Nothing is deleted when the feature already holds the new body; the caller sets the new tag
    // afterwards, so the old one must be read before that.
    if (old != 0 && old != made && MDLIsEntity(old)) QVBody(old).DeleteBody();
}

}  // namespace

CMfgFilletProfileBuilder::~CMfgFilletProfileBuilder() { m_fillets.RemoveAll(); }

// BuildProfileSheets enters a fillet under its first blend face, and only if its support flag is
// set. Any other face of the loop gives null here and is handled as an ordinary wall.
CMfgFilletFeature* CMfgFilletProfileBuilder::FindFillet(const QVFace& face) const {
    CMfgFilletFeature* fillet = nullptr;
    if (face.IsNull() || !m_fillets.Lookup(face.GetTag(), fillet)) return nullptr;
    return fillet;
}

// Gives the first side-two face. On 0 the caller's face is left as it was, so callers that ignore
// the result depend on what they passed in.
int CMfgFilletProfileBuilder::GetFilletSideTwoFace(CMfgFilletFeature* fillet, QVFace& face) const {
    if (!fillet || fillet->GetSupportFlag() == 0) return 0;
    AQVList<int> side;
    fillet->GetSideTwoFaces(side);
    if (side.GetCount() == 0) return 0;
    face = QVFace(side[0]);
    return 1;
}

// Whether a surface was made shows in surface, not in the return value; BuildWallSurfaces tests it
// for null.
int CMfgFilletProfileBuilder::SweepCurveToSurface(const QVCurve& curve, const QVUnitVector& direction,
                                                  QVSurface& surface) {
    QVModelOps().SweepCurve(curve, QVVector(direction), surface);
    return 1;
}

// Stands in for the blend's own surface: the edge between the side-two face and the first blend
// face is swept, so the section follows that edge and not the rounding. On any 0 the surface stays
// untouched and BuildWallSurfaces copies the face's surface instead.
int CMfgFilletProfileBuilder::SweptSurfaceAtFillet(CMfgFilletFeature* fillet, const AQVList<int>& endFilletFaces,
                                                   const QVUnitVector& direction, QVSurface& surface) {
    if (!fillet) return 0;
    AQVList<int> faces;
    fillet->GetBlendFaces(faces);
    if (faces.GetCount() == 0) return 0;
    const QVFace f0(faces[0]);
    QVFace s2;
    if (!GetFilletSideTwoFace(fillet, s2)) return 0;
    const QVCoEdge coedge = GetCoEdgeBetweenFaces(s2, f0, nullptr);
    if (coedge.IsNull()) return 0;
    const QVCurve curve = GetCurveOfEdge(coedge.GetEdge());
    if (curve.IsNull()) return 0;
    QVUnitVector sweep = direction;
    // A side-two face among the end fillets keeps the feature's direction. Any other planar one is
    // swept along its own normal, and a non-planar one falls back to the feature's direction.
    if (!endFilletFaces.Find(s2.GetTag())) {
        const MILResult<int> planar = IsPlanarFace(MILFace(s2.GetTag()));
        if (planar.IsOk() && planar.GetValue()) sweep = s2.GetPlaneNormal();
    }
    return SweepCurveToSurface(curve, sweep, surface);
}

// Chooses the curve closest to the midpoint of the first edge that the wall shares with the given
// faces. With no shared edge it returns 0 and leaves curve alone, so the caller keeps its default.
int CMfgFilletProfileBuilder::PickCurveNearCommonEdge(const QVFace& face, const AQVList<int>& faces,
                                                      const QVTagList& curves, QVCurve& curve) {
    if (curves.num_entry() == 0 || faces.GetCount() == 0 || face.IsNull()) return 0;
    QVTagList common;
    QVFaceUtil().CollectCommonEdgesWithFace(face.GetTag(), faces, common);
    if (common.num_entry() == 0) return 0;
    const QVPosition m = QVEdge(common[0]).GetMidPos();
    double best = std::numeric_limits<double>::max();
    int picked = 0;
    for (int i = 0; i < curves.num_entry(); ++i) {
        QVPosition closest;
        if (!GetClosestPointOnCurve(MILCurve(curves[i]), m, closest, nullptr)) continue;
        const double x = m.distance(closest);
        // The margin lets the earlier curve win when two are equally near.
        if (x < best - QV_RESABS) {
            best = x;
            curve = QVCurve(curves[i]);
            picked = 1;
        }
    }
    return picked;
}

// Yields one curve per surface in the same order, so curve i belongs to wall i; the corner and
// segment steps index by this. A surface that misses the plane fails the whole call, and curves
// pushed before it stay in the list for the caller to delete.
int CMfgFilletProfileBuilder::IntersectSurfacesWithPlane(const QVTagList& surfaces, const QVSurface& plane,
                                                         const AQVList<int>& loop, const AQVList<int>& floors,
                                                         QVTagList& curves) {
    const int n = surfaces.num_entry(), m = loop.GetCount();
    for (int i = 0; i < n; ++i) {
        // The intersection works on a copy, which is deleted on success and on failure, so the
        // caller's plane serves all the surfaces and remains the caller's to delete.
        QVSurface copy = plane.Copy();
        QVTagList found;
        const int cut = !copy.IsNull() && QVGeomUtil().SurfaceSurfaceXn(copy, QVSurface(surfaces[i]), found);
        if (!copy.IsNull()) copy.Delete();
        if (!cut || found.num_entry() == 0) {
            FilletSheetDeleteCurves(found);
            return 0;
        }
        QVCurve c(found[0]);
        // A plane can cut a surface in several curves. The one nearest the wall's edge with the
        // floors is taken, but loop[i] is known to be the wall of surface i only while the counts
        // agree; otherwise the first curve stands.
        if (found.num_entry() > 1 && m == n) {
            QVCurve near;
            if (PickCurveNearCommonEdge(QVFace(loop[i]), floors, found, near)) c = near;
        }
        // The pushed curve is a copy because everything in found is deleted next, including the
        // curve that was chosen.
        curves.push(c.Copy().GetTag());
        FilletSheetDeleteCurves(found);
    }
    return 1;
}

// Takes the first candidate point lying on the edge shared by the two walls. On 0 corners is
// unchanged, and ComputeCornerPoints goes on to its distance test.
int CMfgFilletProfileBuilder::AddCornerOnCommonEdge(const QVFace& first, const QVFace& second, int count,
                                                    const QVPosition* points, AQVList<QVPosition*>& corners) {
    if (!points || first.IsNull() || second.IsNull()) return 0;
    const QVCoEdge coedge = GetCoEdgeBetweenFaces(first, second, nullptr);
    if (coedge.IsNull()) return 0;
    const QVEdge edge = coedge.GetEdge();
    for (int i = 0; i < count; ++i) {
        if (edge.IsOnEdge(points[i])) {
            corners.Append(new QVPosition(points[i]));
            return 1;
        }
    }
    return 0;
}

// Corner i is where curve i meets curve i + 1, and the last curve meets the first: of four curves,
// corner 3 joins curves 3 and 0. BuildProfileSegments depends on this numbering. One pair without
// an intersection fails the whole profile; corners appended until then are left for the caller to
// free.
int CMfgFilletProfileBuilder::ComputeCornerPoints(AQVList<int> loop, const QVTagList& curves,
                                                  AQVList<QVPosition*>& corners) {
    const int n = curves.num_entry();
    if (n == 0) return 0;
    const int m = loop.GetCount();
    // The index wraps both ways. With four walls face(-1) gives wall 3; the added m is needed
    // because % keeps the sign of a negative operand.
    auto face = [&loop, m](int i) { return m > 0 ? QVFace(loop[((i % m) + m) % m]) : QVFace(); };
    for (int i = 0; i < n; ++i) {
        const QVCurve a(curves[i]), b(curves[(i + 1) % n]);
        int count = 0;
        QVPosition* points = nullptr;
        if (!QVGeomUtil().CurveCurveXn(a, b, count, points) || count == 0 || !points) {
            delete[] points;
            return 0;
        }
        if (count == 1) {
            corners.Append(new QVPosition(points[0]));
            delete[] points;
            continue;
        }
        const QVPosition p = points[0], q = points[1];
        QVFace test, reference;
        // With several intersections the true corner is the one nearer to the test wall. For a
        // curve of kind 1 the edge shared with the next wall decides first, and failing that its
        // own wall is tested; other kinds test the next wall.
        if (GetCurveKind(a) == 1) {
            if (AddCornerOnCommonEdge(face(i), face(i + 1), count, points, corners)) {
                delete[] points;
                continue;
            }
            test = face(i);
            reference = face(i - 1);
        } else {
            test = face(i + 1);
            reference = face(i);
        }
        const double dp = FilletSheetDistanceToFace(test, p), dq = FilletSheetDistanceToFace(test, q);
        QVPosition corner;
        // Both points can be equally far from the test wall, for example when both lie on it. The
        // one nearer to a point inside the reference wall is then taken.
        if (std::fabs(dp - dq) < QV_RESABS) {
            const QVPosition x = GetPointInsideFace(MILFace(reference.GetTag())).GetValue();
            corner = x.distance(p) < x.distance(q) - QV_RESABS ? p : q;
        } else {
            corner = dp < dq - QV_RESABS ? p : q;
        }
        corners.Append(new QVPosition(corner));
        delete[] points;
    }
    return 1;
}

// Makes the curve's forward run from start to end pass along the wall and not round the far side.
// The half-turn arithmetic counts on a parameter range that begins at 0, so other kinds of curve
// and other ranges are left as they are.
void CMfgFilletProfileBuilder::OrientArcCurve(QVCurve& curve, const QVFace& wall, const QVPosition& start,
                                              const QVPosition& end, const QVFace& endFace) {
    if (curve.IsNull() || GetCurveKind(curve) != 1) return;
    QVInterval interval;
    if (!GetCurveInterval(curve, interval) || !(std::fabs(interval.low()) < QV_RESABS)) return;
    double t1 = 0.0, t2 = 0.0;
    if (!GetCurveParamAt(curve, start, &t1) || !GetCurveParamAt(curve, end, &t2)) return;
    const double tm = (t1 + t2) / 2.0;
    const QVPosition m1 = EvalCurveAt(curve, tm);
    // The point half a turn away lies on the complementary arc, and the shift goes up or down to
    // stay within one turn: 1.0 becomes about 4.14, and 4.14 becomes 1.0.
    const double tm2 = tm < kFilletSheetPi - QV_RESABS ? tm + kFilletSheetPi : tm - kFilletSheetPi;
    const QVPosition m2 = EvalCurveAt(curve, tm2);
    double d1 = 0.0, d2 = 0.0;
    const QVCoEdge rim = endFace.IsNull() ? QVCoEdge() : GetCoEdgeBetweenFaces(wall, endFace, nullptr);
    // The rim between wall and end face, when there is one, replaces the wall as the yardstick for
    // telling the two arcs apart.
    if (!rim.IsNull()) {
        const QVPosition r = rim.GetMidPos();
        d1 = r.distance(m1);
        d2 = r.distance(m2);
    } else {
        d1 = FilletSheetDistanceToFace(wall, m1);
        d2 = FilletSheetDistanceToFace(wall, m2);
    }
    // If t1 is below t2, the forward run contains tm, so m1 must be the nearer point. If t1 is
    // above t2, the run passes through the start of the range and contains the opposite point:
    // from 5.5 to 0.5 tm is 3.0, but the run's middle is near 6.14, so m2 must be the nearer one.
    const int keep = (t1 < t2 - QV_RESABS && d1 < d2 - QV_RESABS) || (t1 > t2 - QV_RESABS && d1 > d2 - QV_RESABS);
    if (keep) return;
    const MILCurve reversed = MILCurve(curve.GetTag()).Reverse();
    if (reversed.GetTag() == 0) return;
    // The old curve goes only after the reversal has produced a new one, so curve stays usable on
    // failure. Its tag changes here, and the caller has to take over the new one.
    DeleteCurveEntity(curve);
    curve = QVCurve(reversed.GetTag());
}

// Segment i follows curve i from corner i - 1 to corner i, as corner i is where curve i ends on
// the next one. With four walls segment 0 runs from corner 3 to corner 0. Walls, curves and
// corners must therefore be equal in number.
int CMfgFilletProfileBuilder::BuildProfileSegments(AQVList<int> loop, QVTagList& curves,
                                                   const AQVList<QVPosition*>& corners,
                                                   AQVList<QVProfileSegment*>& segments, const QVFace& endFace) {
    const int n = loop.GetCount();
    if (n != curves.num_entry() || n != corners.GetCount()) return 0;
    for (int i = 0; i < n; ++i) {
        const QVPosition* a = corners[i == 0 ? n - 1 : i - 1];
        const QVPosition* b = corners[i];
        if (!a || !b) continue;
        QVCurve curve(curves[i]);
        OrientArcCurve(curve, QVFace(loop[i]), *a, *b, endFace);
        // A reversed arc has a new tag, which must replace the old one in the list; otherwise the
        // later cleanup would look for the deleted curve and leave the new one behind. The list
        // holds tags as pointers, hence the casts.
        curves.List()[i] = reinterpret_cast<void*>(static_cast<std::intptr_t>(curve.GetTag()));
        segments.Append(new QVProfileSegment(curve.GetTag(), a->get_coords(), b->get_coords(), 0));
    }
    return 1;
}

// Pushes one surface per face of the loop, in loop order. Swept surfaces and copies alike belong
// to the caller, who deletes them; copying keeps that deletion away from the surfaces the part's
// faces use.
int CMfgFilletProfileBuilder::BuildWallSurfaces(const AQVList<int>& endFillets, const AQVList<int>& loop,
                                                const QVUnitVector& direction, QVTagList& surfaces) {
    if (loop.GetCount() == 0) return 0;
    for (int i = 0; i < loop.GetCount(); ++i) {
        QVSurface s;
        CMfgFilletFeature* fillet = FindFillet(QVFace(loop[i]));
        if (fillet) SweptSurfaceAtFillet(fillet, endFillets, direction, s);
        if (s.IsNull()) s = QVSurface(MILFace(loop[i]).GetSurface().GetTag()).Copy();
        surfaces.push(s.GetTag());
    }
    return 1;
}

// Second attempt at a section, used when the walls' own surfaces do not give one. It replaces
// loop, so the caller must take corners and segments from the new loop. The surfaces and curves it
// fills, even partly, are the caller's to delete.
int CMfgFilletProfileBuilder::IntersectWithAdjacentFaces(CMfgMillingFeature* feature, const QVPosition& point,
                                                         AQVList<int>& loop, QVTagList& surfaces,
                                                         QVTagList& curves) {
    if (!feature) return 0;
    const QVUnitVector d = FilletSheetDirection(feature);
    AQVList<int> endFillets, floors;
    feature->GetTFFs(endFillets);
    feature->GetCEFs(floors);
    // The walls become the faces that border the floors, in the floors' loop order; a floor next to
    // another floor lies in a plane parallel to the section and is no wall.
    loop.RemoveAll();
    for (int i = 0; i < floors.GetCount(); ++i) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(floors[i]), &outer, nullptr);
        for (int k = 0; k < outer.GetCount(); ++k) {
            const int across = QVCoEdge(outer[k]).GetAdjacentFace().GetTag();
            // A wall that borders the floors along several edges is entered once, at the first of
            // them, and edges without a neighbouring face are passed over.
            if (across != 0 && !floors.Find(across) && !loop.Find(across)) loop.Append(across);
        }
    }
    if (!BuildWallSurfaces(endFillets, loop, d, surfaces)) return 0;
    QVSurface plane;
    if (!QVModelOps().CreatePlane(point, QVVector(d), plane) || plane.IsNull()) return 0;
    const int ok = IntersectSurfacesWithPlane(surfaces, plane, loop, floors, curves);
    if (MDLIsEntity(plane.GetTag())) plane.Delete();
    return ok;
}

// Cuts the walls with the plane through point across the feature's direction, joins the curves at
// their corners and has the closed profile made into a sheet. A failing step gives a null body.
// The segments stay with the caller, since MapEndSheetEdges reads them later.
QVBody CMfgFilletProfileBuilder::BuildEndSheet(CMfgMillingFeature* feature, const AQVList<int>& loop,
                                               const QVPosition& point, AQVList<QVProfileSegment*>& segments,
                                               const QVFace& endFace) {
    if (!feature || loop.GetCount() == 0) return QVBody();
    const QVUnitVector d = FilletSheetDirection(feature);
    AQVList<int> endFillets, floors;
    feature->GetTFFs(endFillets);
    feature->GetCEFs(floors);
    QVTagList surfaces;
    BuildWallSurfaces(endFillets, loop, d, surfaces);
    // The second attempt may replace the walls, so it works on a copy and the caller's loop is
    // preserved.
    AQVList<int> walls = loop;
    QVBody sheet;
    QVSurface plane;
    QVTagList curves;
    AQVList<QVPosition*> corners;
    int cut = 0;
    if (QVModelOps().CreatePlane(point, QVVector(d), plane) && !plane.IsNull()) {
        cut = IntersectSurfacesWithPlane(surfaces, plane, walls, floors, curves);
        if (!cut) {
            // The walls' surfaces do not all reach the end plane (B-surfaces end where their faces
            // do): cut the faces next to the floors instead.
            FilletSheetDeleteSurfaces(surfaces);
            // The failed attempt may have left some curves. They must go, or the new curves would
            // no longer line up with the walls by index.
            FilletSheetDeleteCurves(curves);
            cut = IntersectWithAdjacentFaces(feature, point, walls, surfaces, curves);
        }
    }
    if (cut && ComputeCornerPoints(walls, curves, corners) &&
        BuildProfileSegments(walls, curves, corners, segments, endFace) && segments.GetCount() > 0) {
        ProfileBuilder builder;
        if (builder.OrientClosedProfile(&segments, d, &builder, 0, 0, 0.0, 0.0)) sheet = builder.GetBody();
    }
    // Reached on success and failure alike: the surfaces, plane, curves and corners are only
    // construction aids, while the sheet is what is handed on.
    FilletSheetDeleteSurfaces(surfaces);
    if (!plane.IsNull() && MDLIsEntity(plane.GetTag())) plane.Delete();
    FilletSheetDeleteCurves(curves);
    FilletSheetDeleteCorners(corners);
    return sheet;
}

// The end planes are placed at points inside the first face of list 5 and of list 6. Type 8 takes
// its top from list 5, the other types from list 6. With list 6 empty, an open slot with islands
// uses one point for both ends, and any other feature gets 0.
int CMfgFilletProfileBuilder::GetEndReferencePoints(CMfgMillingFeature* feature, QVPosition& top,
                                                    QVPosition& bottom) {
    if (!feature) return 0;
    AQVList<int> fifth, sixth;
    feature->GetFaceIds5(fifth);
    feature->GetFaceIds6(sixth);
    if (fifth.GetCount() == 0) return 0;
    const QVPosition a = GetPointInsideFace(MILFace(fifth[0])).GetValue();
    if (sixth.GetCount() > 0) {
        const QVPosition b = GetPointInsideFace(MILFace(sixth[0])).GetValue();
        if (feature->GetType() == 8) {
            top = a;
            bottom = b;
        } else {
            top = b;
            bottom = a;
        }
        return 1;
    }
    if (feature->IsOpenSlotWithIslands() == 1) {
        top = a;
        bottom = a;
        return 1;
    }
    return 0;
}

QVBody CMfgFilletProfileBuilder::TranslatedSheetCopy(CMfgMillingFeature* feature, const QVBody& sheet,
                                                     const QVUnitVector& direction) {
    if (!feature || sheet.IsNull()) return QVBody();
    const double h = feature->GetMaxDepth();
    // The top lies along the direction for type 8 and against it for the others: with direction
    // (0,0,-1) and depth 10 another type moves the copy by (0,0,10).
    const QVVector v = feature->GetType() == 8 ? QVVector(direction) * h : QVVector(direction) * (-h);
    QVBody copy = sheet.Copy();
    if (copy.IsNull()) return QVBody();
    QVTransf transform;
    transform.set_translation_part(v);
    MILBody handle(copy.GetTag());
    if (!handle.Transform(transform).IsOk()) {
        // A copy that could not be moved would lie on the bottom sheet, so it is deleted and a
        // null body returned.
        copy.DeleteBody();
        return QVBody();
    }
    return QVBody(handle.GetTag());
}

int CMfgFilletProfileBuilder::BuildEndSheets(CMfgMillingFeature* feature, AQVList<int> loop,
                                             AQVList<QVProfileSegment*>& top, AQVList<QVProfileSegment*>& bottom) {
    if (!feature || loop.GetCount() == 0) return 0;
    const QVUnitVector d = FilletSheetDirection(feature);
    QVPosition topPoint, bottomPoint;
    // Without both reference points the end planes have no place; nothing is built.
    if (!GetEndReferencePoints(feature, topPoint, bottomPoint)) return 0;
    QVFace bottomFace, topFace;
    // Only end type 1 supplies end faces. For the others they stay null, and OrientArcCurve
    // measures to the wall itself.
    if (feature->GetEndType() == 1) {
        AQVList<int> floors, ends;
        feature->GetCEFs(floors);
        feature->GetSEFs(ends);
        if (floors.GetCount() > 0) bottomFace = QVFace(floors[0]);
        if (ends.GetCount() > 0) topFace = QVFace(ends[0]);
    }
    // The bottom comes first because the top may be made as a moved copy of it.
    const QVBody bottomSheet = BuildEndSheet(feature, loop, bottomPoint, bottom, bottomFace);
    QVBody topSheet;
    const double a = feature->GetDraftAngle();
    // Without draft the section is the same at both ends, so the bottom sheet is copied. The top
    // segments then stay empty, which tells MapEndSheetEdges to pair the edges by depth.
    if (feature->GetDraftType() != 0 && -QV_RESABS < a && a < QV_RESABS)
        topSheet = TranslatedSheetCopy(feature, bottomSheet, d);
    else
        topSheet = BuildEndSheet(feature, loop, topPoint, top, topFace);
    // The old sheet is released before its tag is overwritten, also when the new sheet is null.
    FilletSheetStore(feature->GetBottomProfileSheet(), bottomSheet.GetTag());
    feature->SetBottomProfileSheet(bottomSheet.GetTag());
    FilletSheetStore(feature->GetTopProfileSheet(), topSheet.GetTag());
    feature->SetTopProfileSheet(topSheet.GetTag());
    return 1;
}

// Segment j lies on wall loop[j], so finding the segment with an edge's end points gives the wall.
// Walls, segments and edges must be equal in number, or the map stays empty.
int CMfgFilletProfileBuilder::MapSheetEdgesBySegments(const QVBody& sheet, AQVList<int> loop,
                                                      const AQVList<QVProfileSegment*>& segments,
                                                      AQVOrderedMap<int, int>& map) {
    const int s = segments.GetCount();
    if (s == 0 || loop.GetCount() != s || sheet.IsNull()) return 0;
    QVTagList edges;
    sheet.GetAllEdges(edges);
    if (edges.num_entry() != s) return 0;
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVPosition p, q;
        if (GetEdgeEndPoints(QVEdge(edges[i]), &p, &q) != 2) continue;
        for (int j = 0; j < s; ++j) {
            const QVPosition a = SegmentStartPos(segments[j]), b = SegmentEndPos(segments[j]);
            // Both directions are accepted, as a sheet edge may run against its segment.
            if ((a == p && b == q) || (a == q && b == p)) {
                map[edges[i]] = loop[j];
                break;
            }
        }
    }
    return 1;
}

// Serves a top sheet that is the bottom one moved by the maximum depth. Each top edge takes the
// wall of a bottom edge whose midpoint is that depth away: at depth 10, midpoints (0,0,10) and
// (0,0,0) match, while (5,0,0) is about 11.18 away and does not.
int CMfgFilletProfileBuilder::MapTopEdgesByDepth(CMfgMillingFeature* feature, const AQVOrderedMap<int, int>& bottom,
                                                 AQVOrderedMap<int, int>& top) {
    if (!feature || bottom.GetCount() == 0) return 0;
    const QVBody topSheet(feature->GetTopProfileSheet()), bottomSheet(feature->GetBottomProfileSheet());
    if (topSheet.IsNull() || bottomSheet.IsNull()) return 0;
    QVTagList topEdges, bottomEdges;
    topSheet.GetAllEdges(topEdges);
    bottomSheet.GetAllEdges(bottomEdges);
    if (topEdges.num_entry() != bottom.GetCount()) return 0;
    const double h = feature->GetMaxDepth();
    for (int i = 0; i < topEdges.num_entry(); ++i) {
        const QVPosition m = QVEdge(topEdges[i]).GetMidPos();
        for (int k = 0; k < bottomEdges.num_entry(); ++k) {
            const double x = m.distance(QVEdge(bottomEdges[k]).GetMidPos());
            if (!(h - QV_RESABS < x && x < h + QV_RESABS)) continue;
            int face = 0;
            // A partner without a wall ends the mapping with 0; entries made before it remain in
            // top, and MapEndSheetEdges judges the map by its size.
            if (!bottom.Lookup(bottomEdges[k], face) || face == 0) return 0;
            top[topEdges[i]] = face;
            break;
        }
    }
    return 1;
}

int CMfgFilletProfileBuilder::MapEndSheetEdges(CMfgMillingFeature* feature, AQVList<int> loop,
                                               const AQVList<QVProfileSegment*>& top,
                                               const AQVList<QVProfileSegment*>& bottom) {
    const int n = bottom.GetCount();
    if (!feature || n == 0) return 0;
    AQVOrderedMap<int, int> mb, mt;
    // The bottom map has to be filled first, because pairing by depth reads the walls from it. The
    // return values are not needed, since the counts below decide.
    MapSheetEdgesBySegments(QVBody(feature->GetBottomProfileSheet()), loop, bottom, mb);
    if (top.GetCount() > 0)
        MapSheetEdgesBySegments(QVBody(feature->GetTopProfileSheet()), loop, top, mt);
    else
        MapTopEdgesByDepth(feature, mb, mt);
    // A map is stored only when it covers as many edges as there are bottom segments; an
    // incomplete one leaves the feature's map as it was.
    if (mt.GetCount() == n) feature->SetTopEdgeFaceMap(mt);
    if (mb.GetCount() == n) feature->SetBottomEdgeFaceMap(mb);
    return 1;
}

// Each shape is made from the first face of its stored sheet, so the sheets must be set on the
// feature beforehand. A missing sheet leaves a null shape, which also replaces the old one.
int CMfgFilletProfileBuilder::CreateEndShapes(CMfgMillingFeature* feature) {
    if (!feature) return 0;
    CMfgMillingFeatureParameterizer parameterizer;
    CMfgShape* topShape = nullptr;
    CMfgShape* bottomShape = nullptr;
    const QVBody topSheet(feature->GetTopProfileSheet()), bottomSheet(feature->GetBottomProfileSheet());
    if (!topSheet.IsNull()) parameterizer.CreateMfgShapeFromFace(topSheet.GetFirstFace(), topShape);
    if (!bottomSheet.IsNull()) parameterizer.CreateMfgShapeFromFace(bottomSheet.GetFirstFace(), bottomShape);
    // The feature owns its shapes: one it held is replaced, not left behind.
    if (feature->GetTopShape() != topShape) delete feature->GetTopShape();
    feature->SetTopShape(topShape);
    if (feature->GetBottomShape() != bottomShape) delete feature->GetBottomShape();
    feature->SetBottomShape(bottomShape);
    return 1;
}

// Walks from the first face to a neighbour not yet used until none is left. There is no
// backtracking: a dead end returns 0 with a partly filled loop, which the caller must clear before
// trying another order.
int CMfgFilletProfileBuilder::OrderWallFaces(const AQVList<int>& faces, AQVList<int>& loop) {
    if (faces.GetCount() == 0) return 0;
    AQVList<int> rest = faces;
    int current = faces[0];
    loop.Append(current);
    rest.Remove(current);
    QVFaceUtil util;
    while (rest.GetCount() > 0) {
        AQVList<int> around;
        util.GetFaceNeighbourhood(current, around);
        int next = 0;
        for (int i = 0; i < around.GetCount() && !next; ++i) {
            const int q = around[i];
            if (q != current && rest.Find(q) && !loop.Find(q)) next = q;
        }
        if (!next) return 0;
        loop.Append(next);
        rest.Remove(next);
        current = next;
    }
    return loop.GetCount() == faces.GetCount() ? 1 : 0;
}

// A looser walk than OrderWallFaces: touching faces count as neighbours too, and with useFillets
// set a gap may be bridged through a fillet's side-two face. A direct neighbour is preferred, and
// a dead end again leaves ordered partly filled.
int CMfgFilletProfileBuilder::OrderFacesAround(CMfgMillingFeature* feature, const AQVList<int>& faces,
                                               AQVList<int>& ordered, int useFillets) {
    if (!feature || faces.GetCount() == 0) return 0;
    auto adjacent = [](const QVFace& a, const QVFace& b) {
        return !a.IsNull() && !b.IsNull() && AreFacesAdjacentOrTouching(a, b, 0) != 0;
    };
    AQVList<int> rest = faces;
    QVFace cur(faces[0]);
    ordered.Add(cur.GetTag());
    rest.Remove(cur.GetTag());
    QVFace ref;
    // Without a fillet on this wall ref stays null, and the adjacency test answers false for null
    // faces.
    if (useFillets) GetFilletSideTwoFace(FindFillet(cur), ref);
    while (rest.GetCount() > 0) {
        int next = 0;
        for (int i = 0; i < rest.GetCount() && !next; ++i)
            if (adjacent(cur, QVFace(rest[i]))) next = rest[i];
        QVFace q;
        // Two walls that meet only through a fillet: the fillet's side-two faces bridge them.
        for (int i = 0; !next && useFillets && i < rest.GetCount(); ++i) {
            const QVFace r(rest[i]);
            GetFilletSideTwoFace(FindFillet(r), q);
            if (adjacent(ref, q) || adjacent(r, q) || adjacent(ref, cur)) next = rest[i];
        }
        if (!next) return 0;
        ordered.Add(next);
        rest.Remove(next);
        ref = q;
        cur = QVFace(next);
    }
    return 1;
}

// Gathers the side faces and the fillets' blend faces into one wall list. The fillets must be
// entered before BuildFromWalls runs, since the ordering and the wall surfaces look them up by
// face.
int CMfgFilletProfileBuilder::BuildProfileSheets(CMfgMillingFeature* feature) {
    if (!feature) return 0;
    AQVList<int> walls;
    feature->GetCSFs(walls);
    feature->GetSSFs(walls);
    feature->GetVSFs(walls);
    feature->GetVSFFs(walls);
    feature->GetSFFs(walls);
    CMfgPtrList fillets;
    feature->GetBottomFilletFeatures(fillets);
    feature->GetTopFilletFeatures(fillets);
    for (CMfgPtrList::POSITION pos = fillets.GetHeadPosition(); pos;) {
        auto* fillet = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(fillets.GetNext(pos)));
        if (!fillet) continue;
        AQVList<int> faces;
        fillet->GetBlendFaces(faces);
        // A blend face may already be among the walls, and a second entry would upset the
        // ordering, which visits each wall once.
        walls.AddAllUnique(faces);
        // A fillet without the support flag still gives its blend faces as walls, but is not
        // entered, so their own surfaces are cut.
        if (fillet->GetSupportFlag() && faces.GetCount() > 0) EnterFillet(faces[0], fillet);
    }
    return BuildFromWalls(feature, walls);
}

// The result tells whether the walls could be ordered, not whether sheets were made: the results
// of the later steps are not passed on.
int CMfgFilletProfileBuilder::BuildFromWalls(CMfgMillingFeature* feature, const AQVList<int>& walls) {
    if (!feature) return 0;
    AQVList<int> loop;
    if (!OrderWallFaces(walls, loop)) {
        // The failed walk leaves its partial order behind, and the second one appends to the same
        // list.
        loop.RemoveAll();
        if (!OrderFacesAround(feature, walls, loop, 1)) return 0;
    }
    AQVList<QVProfileSegment*> top, bottom;
    BuildEndSheets(feature, loop, top, bottom);
    MapEndSheetEdges(feature, loop, top, bottom);
    // The segments are freed only now because the edge maps are derived from them.
    DeleteQVProfile(top);
    DeleteQVProfile(bottom);
    CreateEndShapes(feature);
    return 1;
}
