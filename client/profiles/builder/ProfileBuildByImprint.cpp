// The section of a chain of faces found by imprinting each face's surface with the section, and
// the neighbours of a face on distinct surfaces.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// Builds the same kind of profile segments by another route: a record's surface is made into a
// sheet and imprinted on a copy of the section, and the new edge supplies the curve. The ends are
// then looked up, the curve is turned to run across the face, and a segment is added. As each
// record must yield one segment, a missing curve ends the walk and a missing end shows up in the
// final count. A separate method lists a face's neighbours, keeping one for each distinct surface.
constexpr double kImprintEps = 1e-8;
constexpr double kImprintPi = 3.14159265358979;

// The record's section curve: the first new edge's curve of the imprint of the record's surface
// sheet and a copy of the section, else the first curve where the two surfaces meet. A new curve
// owned by the caller; null when neither gives one.
QVCurve ImprintSectionCurve(const ProfileEdgeRecord* r, const QVBody& section, QVTagList& made) {
    const QVSurface surface(r->GetSurface());
    QVParBox box;
    QVCurve curve;
    QVBody sheet;
    if (MDLSurface(r->GetSurface()).GetUVRange(box).GetStatus() == 0) TheModelOps().MakeSheetFromSurface(surface, box, sheet);
    // Imprinting adds edges to its target, so each record works on a fresh copy and the caller's
    // section stays unmarked. The copy's tag goes into made, and the caller must delete those
    // bodies.
    QVBody copy = section.Copy();
    if (!copy.IsNull()) made.push(copy.GetTag());
    if (!sheet.IsNull() && !copy.IsNull()) {
        QVTagList targets, tools, newEdges, second, third, fourth;
        targets.push(copy.GetFirstFace().GetTag());
        tools.push(sheet.GetFirstFace().GetTag());
        if (TheModelOps().ImprintFaces(targets, tools, newEdges, second, third, fourth) && newEdges.num_entry() > 0)
            curve = GetCurveOfEdge(QVEdge(newEdges[0])).Copy();
    }
    // The curve was copied out of the imprinted body above, so the sheet can go whether or not the
    // imprint succeeded.
    if (!sheet.IsNull()) sheet.DeleteBody();
    if (!curve.IsNull()) return curve;
    QVSurface a = surface.Copy(), b = GetSurfaceOfFace(section.GetFirstFace()).Copy();
    QVTagList crossings;
    QVGeomUtil().SurfaceSurfaceXn(a, b, crossings);
    // The first crossing is handed over without copying and the others are deleted, so the caller
    // has exactly one curve to release.
    if (crossings.num_entry() > 0) curve = QVCurve(crossings[0]);
    for (int i = 1; i < crossings.num_entry(); ++i) {
        QVCurve extra(crossings[i]);
        DeleteCurveEntity(extra);
    }
    if (!a.IsNull()) a.Delete();
    if (!b.IsNull()) b.Delete();
    return curve;
}

}  // namespace

// An empty chain or null section returns 0 before segments is assigned. Later failures return 0
// with the new list, possibly part filled, left to the caller.
int ProfileBuilder::BuildProfileSegmentsByImprint(AQV_Lin_List& records, const QVBody& section,
                                                  QVSegmentList*& segments, int allowOpen, int spare) {
    if (records.num_entry() == 0 || section.IsNull()) return 0;
    segments = new QVSegmentList;
    const QVFace sectionFace = section.GetFirstFace();
    QVPosition planePoint;
    QVUnitVector planeNormal;
    GetPlaneSurfaceParams(GetSurfaceOfFace(sectionFace), planePoint, planeNormal);
    QVTagList sectionCopies;
    int failed = 0;
    for (int i = 0; i < records.num_entry() && !failed; ++i) {
        const ProfileEdgeRecord* r = static_cast<const ProfileEdgeRecord*>(records[i]);
        if (!r) continue;
        QVCurve curve = ImprintSectionCurve(r, section, sectionCopies);
        if (curve.IsNull()) {
            // Unlike a missing end, a missing curve stops the walk; the section copies are still
            // deleted before the return.
            failed = 1;
            break;
        }
        // One end: the fixed point, else a candidate on the section face (and on the bounding curve
        // when two are).
        auto endOf = [&](int atStart, QVPosition& point) {
            if (atStart ? r->GetStartPoint(point) : r->GetEndPoint(point)) return 1;
            int curveTag = 0, edgeTag = 0;
            EndBounds(r, atStart, curveTag, edgeTag);
            const QVCurve bound(curveTag);
            int count = 0;
            QVPosition* points = nullptr;
            // When the bounding curve's kind gives no answer, the section curve itself is
            // intersected with the bound. Any array from the first attempt is released before the
            // pointer is used again.
            if (!FindSectionEndCandidates(QVEdge(edgeTag), bound, planePoint, planeNormal, count, points) &&
                !bound.IsNull()) {
                delete[] points;
                points = nullptr;
                count = 0;
                QVGeomUtil().CurveCurveXn(curve, bound, count, points);
            }
            int chosen = 0;
            // A lone candidate counts only if it lies on the section face; otherwise the end is
            // missing and the record gets no segment.
            if (count == 1 && IsPointOnFace(sectionFace, points[0], 0) == 1) {
                point = points[0];
                chosen = 1;
            } else if (count >= 2) {
                const int on0 = IsPointOnFace(sectionFace, points[0], 0) == 1;
                const int on1 = IsPointOnFace(sectionFace, points[1], 0) == 1;
                if (on0 && on1) {
                    for (int k = 0; k < 2; ++k)
                        if (bound.IsNull() || bound.IsPointOnCurve(points[k]).GetValue() == 1) {
                            point = points[k];
                            chosen = 1;
                        }
                } else if (on0 || on1) {
                    point = points[on1 ? 1 : 0];
                    chosen = 1;
                }
            }
            delete[] points;
            return chosen;
        };
        QVPosition start, end;
        if (!endOf(1, start) || !endOf(0, end)) {
            DeleteCurveEntity(curve);
            continue;
        }
        int startCurveTag = 0;
        QVPosition fixedStart;
        if (QVSurface(r->GetSurface()).GetType() != 0 && !r->GetStartPoint(fixedStart) &&
            r->GetStartCurve(startCurveTag) && startCurveTag != 0) {
            const QVSurface surface(r->GetSurface());
            double uv[2] = {0.0, 0.0};
            QVPosition foot;
            QVUnitVector normal;
            surface.GetParam(start, uv);
            surface.Evaluate(uv[0], uv[1], foot, normal);
            double t = 0.0;
            QVUnitVector tangent;
            if (GetCurveParamAt(QVCurve(startCurveTag), start, &t)) EvalCurveAt(QVCurve(startCurveTag), t, &tangent);
            // As normal and tangent are both taken at the start point, this direction is the one
            // in which the curve should leave that point. It is compared with the curve's own
            // tangent there.
            QVUnitVector d = normalise(normal * tangent);
            if (r->GetReverseNormal()) d = -d;
            double ts = 0.0, te = 0.0;
            // The parameters feed the half circle test below. With ts at pi and te at 0 the gap is
            // pi and the record's own direction is used; with ts at 0 and te at pi the first
            // condition fails and the computed direction stays.
            GetCurveParamAt(curve, start, &ts);
            GetCurveParamAt(curve, end, &te);
            // Only half circles keep the record's own direction: their two arcs cannot be told
            // apart by the ends.
            if (r->GetUseOwnDirection() && te < ts + QV_RESABS && std::fabs(std::fabs(te - ts) - kImprintPi) < kImprintEps)
                d = r->GetDirection();
            QVUnitVector along;
            EvalCurveAt(curve, ts, &along);
            if ((d % along) < 0.0) {
                QVCurve reversed = curve.GetReversed();
                if (!reversed.IsNull()) {
                    DeleteCurveEntity(curve);
                    curve = reversed;
                }
            }
        }
        QVProfileSegment* segment = new QVProfileSegment(curve.GetTag(), start.get_coords(), end.get_coords(), 0);
        segment->SetCurveOrientation(PROFILE_UNORIENTED);
        DeleteCurveEntity(curve);
        segments->Add(segment);
    }
    for (int i = 0; i < sectionCopies.num_entry(); ++i) QVBody(sectionCopies[i]).DeleteBody();
    if (failed) return 0;
    if (records.num_entry() != segments->GetCount()) return 0;
    RecordSegmentFaces(segments, records);
    if (options.makeSheet) {
        // Here a profile that cannot be oriented, or that leaves no body, makes the whole call
        // fail.
        if (!OrientClosedProfile(segments, planeNormal, this, allowOpen, spare, 0.0, 0.0) || body.IsNull()) return 0;
    }
    return 1;
}

// The output lists are added to and not cleared, so a surface already in them on entry counts as
// seen. For neighbours A, B and C with B on the same surface as A, faces gains A and C.
void ProfileBuilder::CollectDistinctSurfaceNeighbours(const AQVList<int>& neighbours, const QVFace& face,
                                                      AQVList<int>& faces, AQVList<int>& surfaces,
                                                      AQVList<int>& edges) const {
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    for (int i = 0; i < neighbours.GetCount(); ++i) {
        const QVFace neighbour(neighbours[i]);
        const QVSurface surface = GetSurfaceOfFace(neighbour);
        if (surface.IsNull()) continue;
        int seen = 0;
        // Equal tags settle the matter cheaply; otherwise the geometry is compared, so two
        // separate surfaces of the same shape count as one.
        for (int k = 0; k < surfaces.GetCount() && !seen; ++k)
            seen = surface.GetTag() == surfaces[k] || surface.IsSameGeometry(QVSurface(surfaces[k])) == 1;
        if (seen) continue;
        faces.Add(neighbour.GetTag());
        surfaces.Add(surface.GetTag());
        // Takes the first edge shared with the neighbour, even if they share several. A neighbour
        // that borders none of the face's loops adds nothing to edges, so that list need not line
        // up with the other two.
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const QVCoEdge coedge(coedges[k]);
            if (coedge.GetAdjacentFace().GetTag() == neighbour.GetTag()) {
                edges.Add(coedge.GetEdge().GetTag());
                break;
            }
        }
    }
}
