// Profile sheets of the ends of milling features with their edge-face maps.
#include <cmath>
#include <limits>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "profiles/ProfileBuilder.h"
#include "profiles/QVFaceUtil.h"

namespace {

QVTagList ProfileSheetEdges(const QVBody& body) {
    QVTagList edges;
    body.GetAllEdges(edges);
    return edges;
}

// 1 when one end of the record has neither a fixed point nor a point where its bounding curve (or
// the simplified line or circle of its bounding edge) meets the plane: the section builder finds
// these points on the unbounded plane, whatever sheet of it bounds the section.
int SectionRecordEndMissesPlane(const ProfileBuilder& builder, const ProfileEdgeRecord& r, int atStart,
                                const QVSurface& plane, const QVPosition& planePoint,
                                const QVUnitVector& planeNormal) {
    QVPosition fixed;
    if (atStart ? r.GetStartPoint(fixed) : r.GetEndPoint(fixed)) return 0;
    int count = 0;
    QVPosition* points = nullptr;
    builder.FindRecordEndCandidates(&r, atStart, plane, planePoint, planeNormal, count, points);
    // The verdict is taken before the array goes. The array found by the search belongs to this
    // function and is freed on both outcomes; deleting a null pointer does nothing.
    const int misses = count == 0 || !points;
    delete[] points;
    return misses;
}

// 1 when the section plane is sure to leave a record without a segment, so that the section
// builder, which needs a segment from every record when it drops none, fails on any sheet of the
// plane: a record whose end misses the plane, or whose analytic surface the plane does not cross.
// A record on a B-surface is cut through its analytic copy there, and is not judged here.
int SectionPlaneMissesARecord(const ProfileBuilder& builder, const AQV_Lin_List& records, const QVSurface& plane) {
    QVPosition planePoint;
    QVUnitVector planeNormal;
    GetPlaneSurfaceParams(plane, planePoint, planeNormal);
    for (int i = 0; i < records.num_entry(); ++i) {
        const ProfileEdgeRecord* r = static_cast<const ProfileEdgeRecord*>(records[i]);
        // A null entry counts as a miss, since no segment can come from it.
        if (!r) return 1;
        if (SectionRecordEndMissesPlane(builder, *r, 1, plane, planePoint, planeNormal) ||
            SectionRecordEndMissesPlane(builder, *r, 0, plane, planePoint, planeNormal))
            return 1;
        const QVSurface surface(r->GetSurface());
        if (surface.IsBSurface()) continue;
        // The intersection works on copies, which are deleted below, so the record's surface and
        // the section plane stay as they are for the builder.
        QVSurface faceCopy = surface.Copy();
        QVSurface planeCopy = plane.Copy();
        QVTagList crossings;
        QVGeomUtil().SurfaceSurfaceXn(faceCopy, planeCopy, crossings);
        for (int k = 0; k < crossings.num_entry(); ++k) {
            QVCurve c(crossings[k]);
            if (crossings[k] != 0) DeleteCurveEntity(c);
        }
        if (!faceCopy.IsNull()) faceCopy.Delete();
        if (!planeCopy.IsNull()) planeCopy.Delete();
        // Only the number of crossing curves counts, and the list still holds it after the curves
        // are deleted. A planar wall parallel to the section plane and apart from it gives 0
        // curves and ends the search with 1.
        if (crossings.num_entry() == 0) return 1;
    }
    return 0;
}

}  // namespace

// Makes the sheet straight from the end face and maps its edges to the nearest of the given walls.
// A face without holes is copied as a sheet; one with holes is rebuilt from its outer loop. The
// outputs are touched only once a body exists, so a return of 0 leaves sheet and map alone.
int CMfgMillingFeatureParameterizer::MakeProfileSheetFromFace(AQVList<int> walls, QVFace endFace, QVBody& sheet,
                                                              AQVOrderedMap<int, int>& map) {
    if (endFace.IsNull()) return 0;
    QVBody made;
    if (endFace.GetNumInnerLoops() > 0) {
        // The outer boundary alone: the holes of the end face are filled.
        QVTagList outer, edges;
        GetFaceLoopEdges(endFace, &outer, nullptr);
        // The loop query fills its list with co-edge tags, while the sheet is built from edge
        // tags, hence the step through QVCoEdge.
        for (int i = 0; i < outer.num_entry(); ++i) edges.push(QVCoEdge(outer[i]).GetEdge().GetTag());
        const QVUnitVector n = QVFaceUtil().GetFacePlaneNormalCached(endFace.GetTag());
        made = QVModelOps().MakeSheetFromEdges(edges, nullptr, 0, n, 0);
    } else {
        made = CreateFaceSheetBody(endFace);
    }
    if (made.IsNull()) return 0;
    sheet = made;
    MapSheetEdgesToNearestFaces(sheet, walls, map);
    return 1;
}

// Makes the sheet from the curve in which the first wall's surface meets the end face's surface.
// It serves ends bounded by one closed curve, such as the circle where a cylinder meets a plane
// square to its axis; an open curve gives 0. Working surfaces and curves are deleted on the way
// out.
int CMfgMillingFeatureParameterizer::MakeProfileSheetFromIntersection(const QVUnitVector& normal,
                                                                      const AQVList<int>& walls,
                                                                      const QVFace& endFace, QVBody& sheet,
                                                                      AQVOrderedMap<int, int>& map) {
    if (walls.GetCount() == 0 || endFace.IsNull()) return 0;
    // Only the first wall is read: the one closed curve stands for the whole boundary, so further
    // walls add nothing to the sheet or the map.
    const QVFace w(walls[0]);
    QVSurface a = QVSurface(w.GetSurface().GetTag()).Copy();
    QVSurface b = QVSurface(endFace.GetSurface().GetTag()).Copy();
    QVTagList curves;
    const int cut = !a.IsNull() && !b.IsNull() && QVGeomUtil().SurfaceSurfaceXn(a, b, curves);
    if (!a.IsNull()) a.Delete();
    if (!b.IsNull()) b.Delete();
    auto deleteCurves = [&curves] {
        for (int i = 0; i < curves.num_entry(); ++i) {
            QVCurve c(curves[i]);
            DeleteCurveEntity(c);
        }
    };
    if (!cut || curves.num_entry() == 0) {
        deleteCurves();
        return 0;
    }
    QVCurve k;
    if (curves.num_entry() == 1) {
        k = QVCurve(curves[0]).Copy();
    } else {
        // Several curves, as when a plane cuts a torus in two circles, need a choice. The end
        // face's outer loop must then be a single co-edge, and the curve passing closest to its
        // start point is taken.
        QVTagList outer;
        GetFaceLoopEdges(endFace, &outer, nullptr);
        if (outer.num_entry() != 1) {
            deleteCurves();
            return 0;
        }
        const QVPosition s = QVCoEdge(outer[0]).GetStartPos().GetValue();
        int nearest = 0;
        double best = 0.0;
        for (int i = 0; i < curves.num_entry(); ++i) {
            QVPosition closest;
            if (!GetClosestPointOnCurve(MILCurve(curves[i]), s, closest, nullptr)) {
                deleteCurves();
                return 0;
            }
            const double d = s.distance(closest);
            // A nearest tag of 0 means that no curve has been taken yet, so the first one is
            // accepted whatever its distance.
            if (nearest == 0 || d < best) {
                nearest = curves[i];
                best = d;
            }
        }
        // The chosen curve is copied because deleteCurves removes every curve in the list, this
        // one included.
        k = QVCurve(nearest).Copy();
    }
    deleteCurves();
    if (k.IsNull()) return 0;
    double low = 0.0, high = 0.0;
    int f1 = 0, f2 = 0;
    QVPosition pl, ph;
    QVUnitVector tangent;
    const int ranged = k.GetParamRange(low, high, f1, f2).GetStatus() == MIL_OK &&
                       k.EvalAtParam(low, pl, tangent).GetStatus() == MIL_OK &&
                       k.EvalAtParam(high, ph, tangent).GetStatus() == MIL_OK;
    // The curve must close on itself: its points at the low and high parameter have to coincide.
    // That common point then serves as the one corner of the sheet's boundary.
    if (!ranged || !(pl == ph)) {
        DeleteCurveEntity(k);
        return 0;
    }
    const int curve = k.GetTag();
    const double corner[3] = {ph.x(), ph.y(), ph.z()};
    QVBody made = QVModelOps().MakeSheetFromCurves(1, &curve, corner, normal, nullptr, 0.0);
    // With no body made, the copied curve still belongs to this function and is deleted here.
    if (made.IsNull()) {
        DeleteCurveEntity(k);
        return 0;
    }
    if (made.GetNumFaces() != 1) {
        made.DeleteBody();
        sheet = QVBody();
        return 0;
    }
    QVTagList edges;
    GetFaceEdges(MILFace(made.GetFirstFace().GetTag()), edges);
    sheet = made;
    if (edges.num_entry() > 0) map[edges[0]] = w.GetTag();
    return 1;
}

// Copies the sheet, moves the copy by shift and carries the edge-to-wall map over to the copy's
// edges. The given sheet is not moved. Edges are paired by mid point along the sheet's normal, so
// the shift should run along that normal for the walls to be found again.
int CMfgMillingFeatureParameterizer::MakeTranslatedProfileSheet(const QVVector& shift, QVBody sheet,
                                                                const AQVOrderedMap<int, int>& map, QVBody& moved,
                                                                AQVOrderedMap<int, int>& movedMap) {
    QVBody copy = sheet.Copy();
    if (copy.IsNull()) return 0;
    const QVUnitVector n = QVFaceUtil().GetFacePlaneNormalCached(sheet.GetFirstFace().GetTag());
    MILBody handle(copy.GetTag());
    const MILResult<int> r = handle.Transform(GetTranslateTransf(shift));
    // Both the status and the value must report success; otherwise the copy is deleted, and moved
    // and movedMap keep what they held.
    if (r.GetStatus() != MIL_OK || r.GetValue() != 1) {
        copy.DeleteBody();
        return 0;
    }
    copy = QVBody(handle.GetTag());
    const QVTagList original = ProfileSheetEdges(sheet), edges = ProfileSheetEdges(copy);
    // The original edges' mid points, taken once for every moved edge.
    std::vector<QVPosition> mids;
    mids.reserve(original.num_entry());
    for (int k = 0; k < original.num_entry(); ++k) mids.push_back(QVEdge(original[k]).GetMidPos());
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVPosition m2 = QVEdge(edges[i]).GetMidPos();
        // Every moved edge gets an entry, and 0 stands for no wall found.
        movedMap[edges[i]] = 0;
        for (int k = 0; k < original.num_entry(); ++k) {
            const QVPosition& m = mids[k];
            // Mid points pair when they coincide or differ along the normal only. With normal
            // (0,0,1) and shift (0,0,5), mid point (2,0,0) moves to (2,0,5), and the difference
            // (0,0,5) is parallel; against the mid point (0,3,0) the difference (2,-3,5) is not,
            // so that edge is passed over.
            if (parallel(m2 - m, n) == 0 && !(m2 == m)) continue;
            int face = 0;
            if (map.Lookup(original[k], face)) {
                movedMap[edges[i]] = face;
                break;
            }
        }
    }
    moved = copy;
    return 1;
}

// Gets the profile at the far end of a drafted feature by sweeping the sheet into a temporary
// solid, over the maximum depth along the first floor's normal, and copying the solid's far cap.
// Each original edge then passes its wall on to the nearest edge of that cap.
int CMfgMillingFeatureParameterizer::MakeTaperedProfileSheet(CMfgMillingFeature* feature, const QVBody& sheet,
                                                             const AQVOrderedMap<int, int>& map, QVBody& tapered,
                                                             AQVOrderedMap<int, int>& taperedMap) {
    if (!feature) return 0;
    AQVList<int> floors;
    feature->GetCEFs(floors);
    if (floors.GetCount() == 0) return 0;
    const QVUnitVector n = QVFace(floors[0]).GetPlaneNormal();
    const double a = feature->GetDraftAngle();
    const double h = feature->GetMaxDepth();
    QVBody solid;
    if (!sheet.SweepWithTaper(QVVector(n) * h, -a, solid) || solid.IsNull()) return 0;
    QVTagList faces;
    solid.GetAllFaces(faces);
    QVBody made;
    for (int i = 0; i < faces.num_entry() && made.IsNull(); ++i) {
        const QVUnitVector fn = QVFace(faces[i]).GetPlaneNormal();
        // The dot product with the sweep direction picks the far cap: its outward normal gives 1,
        // while the starting cap gives -1 and side faces fall between. The sheet is a separate
        // body, so the solid can be deleted after the loop.
        if (std::fabs((fn % n) - 1.0) < QV_RESABS) made = CreateFaceSheetBody(QVFace(faces[i]));
    }
    solid.DeleteBody();
    if (made.IsNull()) return 0;
    QVTagList pool = ProfileSheetEdges(made);
    const QVTagList original = ProfileSheetEdges(sheet);
    for (int i = 0; i < original.num_entry() && pool.num_entry() > 0; ++i) {
        const QVPosition m = QVEdge(original[i]).GetMidPos();
        int chosen = -1;
        double best = std::numeric_limits<double>::max();
        for (int k = 0; k < pool.num_entry(); ++k) {
            const double d = m.distance(QVEdge(pool[k]).GetMidPos());
            // A later edge must be nearer by more than QV_RESABS to replace the chosen one, so
            // among equal distances the first in the pool wins and rounding noise does not decide.
            if (chosen < 0 || d < best - QV_RESABS) {
                chosen = k;
                best = d;
            }
        }
        int face = 0;
        map.Lookup(original[i], face);
        taperedMap[pool[chosen]] = face;
        // A matched edge leaves the pool, so no two original edges share one tapered edge. The
        // outcome therefore depends on the order of the original edges.
        pool.RemoveAt(chosen);
    }
    tapered = made;
    return 1;
}

// Gathers the edges along which two of the feature's CSF or SFF faces meet, over outer and inner
// loops alike.
void CMfgMillingFeatureParameterizer::CollectWallWallEdges(CMfgMillingFeature* feature, AQVList<int>& edges) {
    if (!feature) return;
    AQVList<int> walls;
    feature->GetCSFs(walls);
    feature->GetSFFs(walls);
    for (int i = 0; i < walls.GetCount(); ++i) {
        QVTagList outer, inner;
        GetFaceLoopEdges(QVFace(walls[i]), &outer, &inner);
        for (const QVTagList* loop : {&outer, &inner})
            for (int k = 0; k < loop->num_entry(); ++k) {
                const QVCoEdge c((*loop)[k]);
                // A shared edge is met twice, once from each of its walls, and AddUnique keeps it
                // once: four walls meeting at four corners give eight hits and four edges.
                if (walls.Find(c.GetAdjacentFace().GetTag())) edges.AddUnique(c.GetEdge().GetTag());
            }
    }
}

// Finds a point and direction from the edges between walls. Each edge gives its end nearer the end
// face, with the tangent there pointing out of the edge; the record chosen is one whose point lies
// behind all the others along its own direction. Returns 0, with the outputs untouched, when no
// record qualifies.
int CMfgMillingFeatureParameterizer::FindProfileReferenceFrame(QVFace endFace, QVPosition& point,
                                                               QVUnitVector& direction, CMfgMillingFeature* feature) {
    AQVList<int> edges;
    CollectWallWallEdges(feature, edges);
    struct FrameRecord {
        QVPosition p;
        QVUnitVector t;
    };
    std::vector<FrameRecord> records;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVCoEdge c = GetEdgeFirstCoEdge(QVEdge(edges[i]));
        const QVPosition s = c.GetStartPos().GetValue(), e = c.GetEndPos().GetValue();
        const MILResult<QVPosition> cs = endFace.GetClosestPointOn(s), ce = endFace.GetClosestPointOn(e);
        const double ds = s.distance(cs.GetValue()), de = e.distance(ce.GetValue());
        // The start tangent points into the edge and is reversed, while the end tangent already
        // points out. Equal distances take the end point.
        if (de > ds)
            records.push_back({s, -c.GetStartTangent()});
        else
            records.push_back({e, c.GetEndTangent()});
    }
    int result = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        int qualifies = 1;
        for (size_t j = 0; j < records.size() && qualifies; ++j) {
            if (j == i) continue;
            const QVPosition& q = records[j].p;
            // This is the part of the offset that runs along the record's direction. For direction
            // (0,0,1), a point 2 above the plane gives (0,0,2), whose unit vector has dot product
            // 1; one 2 below gives -1 and rules the record out.
            const QVVector towards = q - q.project_on_plane(records[i].p, records[i].t);
            if (!(std::fabs(normalise(towards) % records[i].t - 1.0) < QV_RESABS)) qualifies = 0;
        }
        // The loop does not stop at a hit, so the last qualifying record wins. A single record has
        // nothing to be compared with and always qualifies.
        if (qualifies) {
            point = records[i].p;
            direction = records[i].t;
            result = 1;
        }
    }
    return result;
}

// Bounds the unbounded plane by the box, first by the direct rectangle and, where that gives no
// sheet, by the surface's parameter range trimmed with a box imprint. If neither gives a sheet,
// the plane itself is deleted, so the caller's handle may then name a dead entity.
int CMfgMillingFeatureParameterizer::MakeBoxedPlaneSheet(QVSurface plane, const QVBox& box, const QVVector& normal,
                                                         QVBody& sheet) {
    if (plane.IsNull()) return 0;
    // The box grown across the plane, so that the plane cuts it even where the box is flat.
    QVBox grown = box;
    // The growth follows the normal's components: for (0,0,1) the z extent alone grows by 0.05
    // here, before the small expansion of the whole box.
    grown.offset_along_x(std::fabs(0.05 * normal.x()));
    grown.offset_along_y(std::fabs(0.05 * normal.y()));
    grown.offset_along_z(std::fabs(0.05 * normal.z()));
    grown.expand(0.001);
    // A plane square to the box is cut by it in a rectangle of its parameters: no imprint needed.
    if (QVModelOps().MakeSheetOfPlaneInBox(plane, grown, sheet) && !sheet.IsNull()) return 1;
    QVParBox range;
    QVBody made;
    if (!MDLSurface(plane.GetTag()).GetUVRange(range).IsOk() ||
        !QVModelOps().MakeSheetFromSurface(plane, range, made) || made.IsNull()) {
        if (MDLIsEntity(plane.GetTag())) plane.Delete();
        return 0;
    }
    sheet = made;
    QVBody trimmed;
    // Trimming is optional: when the imprint gives no bounded face, the sheet over the full
    // parameter range is kept and the call still succeeds.
    if (ModelQueryBox().FindFaceBoundedByBoxImprint(grown, sheet, trimmed) == 1 && !trimmed.IsNull()) {
        sheet.DeleteBody();
        sheet = trimmed;
    }
    return 1;
}

// Every section sheet is taken as it was built.
int CMfgMillingFeatureParameterizer::AcceptProfileSheet(const AQV_Lin_List& /*records*/, const QVBody& /*sheet*/) {
    return 1;
}

// Cuts the records with the plane through point and maps the edges of the resulting one-face sheet
// to walls. A nonzero a asks for trimming and brings b into play; with a at 0, c is used instead.
// The plane and the boxed sheet are working entities, and only the finished sheet is handed out.
int CMfgMillingFeatureParameterizer::MakeProfileSheetFromSections(AQV_Lin_List& records, const QVBox& box,
                                                                  const QVPosition& point, const QVUnitVector& normal,
                                                                  QVBody& sheet, AQVOrderedMap<int, int>& map, int a,
                                                                  int b, int c) {
    if (std::fabs(normal.x()) < QV_RESABS && std::fabs(normal.y()) < QV_RESABS && std::fabs(normal.z()) < QV_RESABS)
        return 0;
    QVSurface plane;
    if (!QVModelOps().CreatePlane(point, normal, plane) || plane.IsNull()) return 0;
    auto deletePlane = [&plane] {
        // The entity test is needed because MakeBoxedPlaneSheet may already have deleted the plane
        // behind this handle.
        if (MDLIsEntity(plane.GetTag())) plane.Delete();
    };
    // Without trimming the builder keeps every record, and a record the plane misses fails the
    // section before the bounded sheet (an imprint for a plane oblique to the box) is made.
    if (!a && SectionPlaneMissesARecord(ProfileBuilder(), records, plane)) {
        deletePlane();
        sheet = QVBody();
        return 0;
    }
    QVBody boxed;
    if (!MakeBoxedPlaneSheet(plane, box, normal, boxed) || boxed.IsNull()) {
        deletePlane();
        return 0;
    }
    ProfileBuilder builder;
    QVSegmentList* segments = nullptr;
    const int built = a ? builder.BuildProfileSegments(records, boxed, segments, 1, 0, b, a, 0)
                        : builder.BuildProfileSegments(records, boxed, segments, 0, 0, 0, 0, c);
    QVBody made;
    // The result is copied out of the builder, so the sheet handed to the caller does not depend
    // on the builder's own body.
    builder.PeekBody().CopyOrNull(made);
    boxed.DeleteBody();
    if (!built || made.IsNull() || !AcceptProfileSheet(records, made)) {
        ProfileBuilder::FreeProfileSegmentList(segments);
        deletePlane();
        if (!made.IsNull()) made.DeleteBody();
        sheet = QVBody();
        return 0;
    }
    // The mapping reads both the builder and the segments, so the segment list is freed only after
    // it.
    QVPocketParameterizer().MapSectionEdgesToWalls(builder, segments, records, made, map);
    ProfileBuilder::FreeProfileSegmentList(segments);
    deletePlane();
    // A section in several pieces is refused. The map is filled before this test, so its entries
    // are meaningful only when 1 is returned.
    if (made.GetNumFaces() != 1) {
        made.DeleteBody();
        sheet = QVBody();
        return 0;
    }
    sheet = made;
    return 1;
}
