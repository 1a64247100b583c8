// Undercut widths of closed milling features (end type 6): "UnderCut width1" from the first inner
// loop of the along-axis face, "UnderCut width2" from the inner loop of the against-axis face that
// leads across a concave edge or blend to the feature's side walls. Each pocket-recognition
// context is made for one query and freed before the next.
#include <cfloat>
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "parameterizers/MillingWallRoutines.h"
#include "parameterizers/UndercutWallSegment.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Serves both as the distance under which two points of a curve count as one and as the allowed
// spread between the distances measured along a loop.
constexpr double kCurvePositionTolerance = 1e-8;
// Widens a parameter window slightly at both ends, so that a value lying exactly on the seam of a
// periodic curve is left where it is and not shifted by a whole period.
constexpr double kPeriodWindow = 1e-11;
constexpr int kRaysPerCoEdge = 30;
constexpr int kCurveSamples = 20;

UndercutWallSegment* SegmentAt(const AQV_Lin_List& segments, int i) {
    return static_cast<UndercutWallSegment*>(segments[i]);
}

QVTagList FaceLoopsOf(const QVFace& face, int inner) {
    QVTagList outer, holes;
    GetFaceOuterInnerLoops(face, &outer, &holes);
    return inner ? holes : outer;
}

// A zero loop tag gives an empty list, so callers can loop over the result without a check of
// their own.
QVTagList LoopCoEdges(int loop) {
    QVTagList coedges;
    if (loop != 0) QVLoop(loop).GetCoEdges(coedges);
    return coedges;
}

QVTagList AllFaceCoEdges(const QVFace& face) {
    QVTagList coedges;
    const QVTagList outer = FaceLoopsOf(face, 0), inner = FaceLoopsOf(face, 1);
    for (int i = 0; i < outer.num_entry(); ++i) coedges.PushAll(LoopCoEdges(outer[i]));
    for (int i = 0; i < inner.num_entry(); ++i) coedges.PushAll(LoopCoEdges(inner[i]));
    return coedges;
}

// Neighbours are found across shared edges, so a face that touches at a vertex alone is not
// returned. The face itself is skipped, which matters where both sides of an edge belong to it,
// and each neighbour is listed once.
QVTagList AdjacentFaces(const QVFace& face) {
    QVTagList faces;
    const QVTagList coedges = AllFaceCoEdges(face);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge partner = QVCoEdge(coedges[i]).GetPartner();
        if (partner.IsNull()) continue;
        const int f = partner.GetFace().GetTag();
        if (f != 0 && f != face.GetTag() && !faces.find(f)) faces.push(f);
    }
    return faces;
}

QVPosition ClosestOnFace(const QVFace& face, const QVPosition& p) { return face.GetClosestPointOn(p).GetValue(); }

QVPosition CurvePoint(const QVCurve& curve, double t) { return EvalCurveAt(curve, t); }

int CurveIsPeriodic(const QVCurve& curve) { return MDLCurve(curve.GetTag()).IsPeriodic().GetValue() == 1 ? 1 : 0; }

int CurveParamOf(const QVCurve& curve, const QVPosition& p, double& t) {
    QVPosition closest;
    return GetClosestPointOnCurve(MILCurve(curve.GetTag()), p, closest, &t);
}

// The plane normal is preferred. When GetPlaneNormal yields the null vector, the normal is taken
// at an inner point of the face, so a face that is not planar still gives one representative
// direction.
QVUnitVector MeasuredNormal(const QVFace& face) {
    const QVUnitVector n = face.GetPlaneNormal();
    if (!(n == QVNullVector)) return n;
    return face.GetNormalAtPos(QVFaceUtil().GetFaceInnerPointCached(face.GetTag()));
}

// The blend feature of the face through a context made for this one question.
CflFeature* BlendOnFace(int face) {
    McPocketRecognitionContext context;
    init_pocket_recognition_context(&context);
    CflFeature* blend = nullptr;
    if (!context.GetFaceCflFeature(face, blend)) blend = nullptr;
    free_pocket_recognition_context(&context);
    return blend;
}

// Deletes the curve entities themselves and then clears the list, so no tag of a deleted curve
// stays behind. Callers that keep some of the curves must take the doomed ones out of their own
// list first.
void DeleteCurves(QVTagList& curves) {
    for (int i = 0; i < curves.num_entry(); ++i) {
        QVCurve c(curves[i]);
        DeleteCurveEntity(c);
    }
    curves.clear();
}

}  // namespace

// A segment owns its wall curve: once a curve tag has been handed to a segment, nothing else may
// delete it.
UndercutWallSegment::~UndercutWallSegment() {
    QVCurve curve(m_wallCurve);
    if (!curve.IsNull()) DeleteCurveEntity(curve);
}

// The list holds plain pointers and does not free what they point to. Call this on the list that
// owns the segments, not on the temporary selections made for each ray, which borrow the same
// pointers.
void DeleteUndercutWallSegments(AQV_Lin_List& segments) {
    for (int i = 0; i < segments.num_entry(); ++i) delete SegmentAt(segments, i);
    segments.clear();
}

// Returns 1 only when a width was measured and stored; on every other path the feature keeps the
// value it had.
int CMfgMillingFeatureParameterizer::ComputeUnderCutWidth1(CMfgMillingFeature* feature) {
    if (!feature || m_nAlongAxisFace == 0) return 0;
    const QVFace face(m_nAlongAxisFace);
    const QVTagList inner = FaceLoopsOf(face, 1);
    if (inner.num_entry() == 0) return 0;
    double width = 0.0;
    if (!MeasureUndercutWidth(feature, face, inner[0], width)) return 0;
    feature->SetUndercutWidth1(width);
    return 1;
}

int CMfgMillingFeatureParameterizer::ComputeUnderCutWidth2(CMfgMillingFeature* feature) {
    if (!feature || m_nAgainstAxisFace == 0) return 0;
    AQVList<int> faces;
    feature->GetCSFs(faces);
    // The count is tested before the SFFs are fetched, so a feature without CSFs gets no second
    // width even if it has SFFs.
    if (faces.GetCount() == 0) return 0;
    feature->GetSFFs(faces);
    const QVFace face(m_nAgainstAxisFace);
    QVTagList loops;
    FindInnerLoopBlendedToFaces(face, faces, loops);
    if (loops.num_entry() == 0) return 0;
    double width = 0.0;
    if (!MeasureUndercutWidth(feature, face, loops[0], width)) return 0;
    feature->SetUndercutWidth2(width);
    return 1;
}

// Adds at most one loop: the search ends at the first inner loop that qualifies, so the order of
// the loops decides between several candidates. Nothing is added when none qualifies.
void FindInnerLoopBlendedToFaces(const QVFace& face, const AQVList<int>& faces, QVTagList& loops) {
    const QVTagList inner = FaceLoopsOf(face, 1);
    for (int i = 0; i < inner.num_entry(); ++i) {
        const QVTagList coedges = LoopCoEdges(inner[i]);
        if (coedges.num_entry() == 0) continue;
        McPocketRecognitionContext context;
        init_pocket_recognition_context(&context);
        QVCoEdge beyond;
        CflFeature* blend = nullptr;
        int mark = 0;
        // A loop is judged by its first coedge alone. That coedge is followed across the concave
        // edge or blend, and the loop qualifies if the face reached there is in the given list.
        const int resolved = context.ResolveBlendedConcaveEdge(QVCoEdge(coedges[0]), beyond, blend, mark, 0, 1);
        free_pocket_recognition_context(&context);
        if (resolved && !beyond.IsNull() && faces.Find(beyond.GetFace().GetTag())) {
            loops.push(inner[i]);
            return;
        }
    }
}

// Runs the stages in a fixed order, each relying on the one before: walls are collected, ordered
// into a chain, turned into curve segments, joined at corners, given directions, and finally
// measured against the loop. The width is written by the last stage, so after a failure the
// caller's value is unchanged.
int MeasureUndercutWidth(CMfgMillingFeature* feature, const QVFace& face, int loop, double& width) {
    if (!feature || face.IsNull() || loop == 0) return 0;
    AQVList<int> walls;
    if (!CollectUndercutWallFaces(feature, face, walls)) return 0;
    AQVList<int> ordered;
    if (!OrderWallFaceChain(walls, face, ordered)) return 0;
    AQV_Lin_List segments;
    int ok = BuildUndercutWallSegments(feature, face, ordered, segments);
    if (ok) ok = ConnectOutlineCorners(segments, face);
    if (ok) {
        // Has to come after the corners are set, since each direction is evaluated at the
        // segment's start corner, and before the measurement, which rejects every hit on a segment
        // without its direction flag.
        SetOutlineWallDirections(segments, face);
        AQVList<int> tools;
        feature->GetToolFFs(tools);
        ok = GetUniformLoopDistance(segments, loop, tools, width);
    }
    // Reached whether or not the stages succeeded, because a stage that fails halfway can leave
    // segments, and the curves they own, in the list.
    DeleteUndercutWallSegments(segments);
    return ok;
}

int CollectUndercutWallFaces(CMfgMillingFeature* feature, const QVFace& face, AQVList<int>& walls) {
    if (!feature || face.IsNull()) return 0;
    QVTagList around;
    CollectFaceNeighbourhood(face, around);
    AQVList<int> ssfs, ends;
    feature->GetSSFs(ssfs);
    feature->GetEndFFs(ends);
    // First route: SSFs that touch the measured face directly, by an edge or a vertex.
    for (int i = 0; i < ssfs.GetCount(); ++i)
        if (around.find(ssfs[i])) walls.AddUnique(ssfs[i]);
    // Second route: where an end face lies between the measured face and a wall, the wall may not
    // touch the measured face at all, so the SSFs next to that end face are taken. AddUnique keeps
    // a wall found by both routes from entering twice.
    for (int i = 0; i < ends.GetCount(); ++i) {
        if (!around.find(ends[i])) continue;
        const QVTagList next = AdjacentFaces(QVFace(ends[i]));
        for (int k = 0; k < next.num_entry(); ++k)
            if (ssfs.Find(next[k])) walls.AddUnique(next[k]);
    }
    return walls.GetCount() > 0 ? 1 : 0;
}

// The faces at a vertex are the faces whose loops hold a coedge starting or ending there; they lie
// among the face's neighbours and their neighbours.
void CollectFaceNeighbourhood(const QVFace& face, QVTagList& faces) {
    if (face.IsNull()) return;
    const int self = face.GetTag();
    QVTagList vertices;
    const QVTagList coedges = AllFaceCoEdges(face);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVEdge edge = QVCoEdge(coedges[i]).GetEdge();
        const int v[2] = {GetEdgeStartVertex(edge).GetTag(), GetEdgeEndVertex(edge).GetTag()};
        for (int k : v)
            if (k != 0 && !vertices.find(k)) vertices.push(k);
    }
    const QVTagList first = AdjacentFaces(face);
    // Two rings of neighbours are gathered because a face that meets this one at a vertex alone is
    // missing from the first ring, but can be reached through a face that shares an edge with it.
    QVTagList candidates(first);
    for (int i = 0; i < first.num_entry(); ++i) {
        const QVTagList second = AdjacentFaces(QVFace(first[i]));
        for (int k = 0; k < second.num_entry(); ++k)
            if (second[k] != self && !candidates.find(second[k])) candidates.push(second[k]);
    }
    for (int i = 0; i < candidates.num_entry(); ++i) {
        const QVTagList around = AllFaceCoEdges(QVFace(candidates[i]));
        for (int k = 0; k < around.num_entry(); ++k) {
            const QVEdge edge = QVCoEdge(around[k]).GetEdge();
            if (vertices.find(GetEdgeStartVertex(edge).GetTag()) || vertices.find(GetEdgeEndVertex(edge).GetTag())) {
                if (!faces.find(candidates[i])) faces.push(candidates[i]);
                break;
            }
        }
    }
    // The edge neighbours are added regardless of the vertex test. If all edges of the face lack
    // vertices, that test finds nothing and this loop supplies the whole result.
    for (int i = 0; i < first.num_entry(); ++i)
        if (!faces.find(first[i])) faces.push(first[i]);
}

// Intersects the surface of each wall with the surface of the measured face, not the trimmed
// faces, because a blend between them can keep the faces from meeting. A wall without any
// intersection fails the whole build; segments made before that stay in the list for the caller to
// free.
int BuildUndercutWallSegments(CMfgMillingFeature* feature, const QVFace& face, const AQVList<int>& walls,
                              AQV_Lin_List& segments) {
    if (!feature || face.IsNull()) return 0;
    const QVSurface surface(face.GetSurface().GetTag());
    QVBox box = face.GetBox();
    double grown = 0.0;
    for (int i = 0; i < walls.GetCount(); ++i) {
        const QVFace wall(walls[i]);
        double e = 0.0;
        GetMaxEndBlendSizeNearFace(feature, wall, e);
        // Both boxes grow by the running total: the face box is expanded in place, while each wall
        // box is fresh and so needs the sum. With blend sizes 0.5 and then 2, the first wall is
        // searched with a margin of 0.5 and the second with 2.5, plus the small tolerances.
        grown += e + QV_RESABS;
        box.expand(e + QV_RESABS);
        QVBox wallBox = wall.GetBox();
        wallBox.expand(grown);
        const QVBox search = box & wallBox;
        QVTagList curves;
        if (!QVGeomUtil().SurfaceSurfaceXn(QVSurface(wall.GetSurface().GetTag()), surface, curves) ||
            curves.num_entry() == 0)
            return 0;
        // Two surfaces can meet in several curves, for example a plane cutting a cylinder along
        // two lines. A single curve is taken as it is, without the crossing and distance tests.
        if (curves.num_entry() > 1) KeepCurvesNearestToFace(face, curves, search);
        // From here the segment owns the curve. The search box is stored with it for the later
        // choice of segments near a ray.
        for (int k = 0; k < curves.num_entry(); ++k) segments.push(new UndercutWallSegment(curves[k], walls[i], search));
    }
    return segments.num_entry() > 0 ? 1 : 0;
}

// Gives the largest blend size among the feature's end faces that share an edge with the wall, or
// 0 when there is none, so the result can be added to a margin unconditionally.
void GetMaxEndBlendSizeNearFace(CMfgMillingFeature* feature, const QVFace& wall, double& size) {
    size = 0.0;
    if (!feature || wall.IsNull()) return;
    AQVList<int> ends;
    feature->GetEndFFs(ends);
    const QVTagList adjacent = AdjacentFaces(wall);
    for (int i = 0; i < ends.GetCount(); ++i) {
        if (!adjacent.find(ends[i])) continue;
        double s = 0.0;
        GetBlendSize(BlendOnFace(ends[i]), s);
        if (s > size + QV_RESABS) size = s;
    }
}

// Leaves size untouched for a missing blend or another geometry kind, so the caller must
// initialise it. The kind is checked before each cast because it decides which class the geometry
// has.
void GetBlendSize(CflFeature* blend, double& size) {
    const CflGeom* geom = blend ? blend->GetGeom() : nullptr;
    if (!geom) return;
    switch (geom->GetKind()) {
        case 1: size = static_cast<const CflConstEdgeFillet*>(geom)->GetRadius(); break;
        case 3: size = static_cast<const CflVertexFillet*>(geom)->GetRadius(); break;
        case 4: size = static_cast<const CflEdgeChamfer*>(geom)->GetWidth(); break;
        default: break;
    }
}

// Ranks the curves by their largest distance to the face, so a curve that passes close by at one
// point but runs away elsewhere counts as far. A curve within QV_RESABS of the current best is not
// dropped, so more than one can remain. Dropped curves are deleted, not just unlisted.
void KeepCurvesNearestToFace(const QVFace& face, QVTagList& curves, const QVBox& box) {
    // Crossing curves must go first: their distance to the face is small, so they would otherwise
    // win the comparison below.
    RemoveCurvesCrossingFace(face, curves, box);
    if (curves.num_entry() == 0) return;
    QVTagList dropped;
    int c0 = curves[0];
    double d0 = GetMaxCurveDistanceToFace(QVCurve(c0), face, box);
    for (int i = 1; i < curves.num_entry(); ++i) {
        const double d = GetMaxCurveDistanceToFace(QVCurve(curves[i]), face, box);
        if (d > d0 + QV_RESABS) {
            dropped.push(curves[i]);
        } else if (d < d0 - QV_RESABS) {
            dropped.push(c0);
            c0 = curves[i];
            d0 = d;
        }
    }
    curves.RemoveAllOf(dropped);
    DeleteCurves(dropped);
}

void RemoveCurvesCrossingFace(const QVFace& face, QVTagList& curves, const QVBox& box) {
    QVTagList crossing;
    for (int i = 0; i < curves.num_entry(); ++i)
        if (CurveCrossesFaceInterior(QVCurve(curves[i]), face, box)) crossing.push(curves[i]);
    curves.RemoveAllOf(crossing);
    DeleteCurves(crossing);
}

// Works by sampling: 21 points, both ends included, so a range of 0 to 10 is tested every 0.5. A
// crossing shorter than the spacing can fall between two samples.
int CurveCrossesFaceInterior(const QVCurve& curve, const QVFace& face, const QVBox& box) {
    const QVInterval range = GetCurveRangeInBox(curve, box);
    if (range.empty()) return 0;
    for (int i = 0; i <= kCurveSamples; ++i) {
        const double t = range.low() + i * (range.high() - range.low()) / kCurveSamples;
        // The sample is replaced by its closest point on the face before the test, so a point off
        // the face is judged by where it lands on it.
        if (IsPointOnFace(face, ClosestOnFace(face, CurvePoint(curve, t)), 1) == 1) return 1;
    }
    return 0;
}

double GetMaxCurveDistanceToFace(const QVCurve& curve, const QVFace& face, const QVBox& box) {
    const QVInterval range = GetCurveRangeInBox(curve, box);
    double best = 0.0;
    if (range.empty()) return best;
    for (int i = 0; i <= kCurveSamples; ++i) {
        const double t = range.low() + i * (range.high() - range.low()) / kCurveSamples;
        const QVPosition p = CurvePoint(curve, t);
        double d = p.distance(ClosestOnFace(face, p));
        // Distances below the tolerance count as exactly zero, so numerical noise does not decide
        // between curves that lie on the face.
        if (d < QV_RESABS) d = 0.0;
        if (d > best) best = d;
    }
    return best;
}

// The box matters when the curve has no usable interval of its own. Otherwise the curve's full
// interval is returned, not clipped to the box. An empty box always gives the default interval.
QVInterval GetCurveRangeInBox(const QVCurve& curve, const QVBox& box) {
    if (box.empty() || curve.IsNull()) return QVInterval();
    QVInterval interval;
    if (!GetCurveInterval(curve, interval)) return QVInterval();
    // Unbounded curves may report infinities or huge finite bounds; DBL_MAX, about 1.8e308, passes
    // isfinite but is caught by the 1e300 limit. Sampling over such a range would be meaningless.
    const bool unusable = interval.empty() || !std::isfinite(interval.low()) || !std::isfinite(interval.high()) ||
                          std::fabs(interval.low()) > 1e300 || std::fabs(interval.high()) > 1e300;
    if (unusable || GetCurveKind(curve) == 0) return GetCurveRangeFromBoxCorners(curve, box);
    return interval;
}

// Projects the eight box corners onto the curve and spans the parameters found. For a line along x
// with unit speed from the origin and a box from x = 2 to x = 5, this gives 2 to 5.
QVInterval GetCurveRangeFromBoxCorners(const QVCurve& curve, const QVBox& box) {
    const QVPosition lo = box.low(), hi = box.high();
    double low = DBL_MAX, high = -DBL_MAX;
    for (int k = 0; k < 8; ++k) {
        // The three bits of k choose low or high for x, y and z: k = 5 takes high x, low y and
        // high z.
        const QVPosition corner(k & 1 ? hi.x() : lo.x(), k & 2 ? hi.y() : lo.y(), k & 4 ? hi.z() : lo.z());
        double t = 0.0;
        if (!CurveParamOf(curve, corner, t)) continue;
        if (t < low) low = t;
        if (t > high) high = t;
    }
    // Still true with the starting values if no corner could be projected, which is how that
    // failure is recognised.
    if (low > high) return QVInterval();
    return QVInterval(low, high);
}

// Supplies the ray length from the size of the loop's own face: a box of 3 by 4 by 0 gives 5. With
// no coedges or an empty box the length is left as the caller set it.
void GetLoopFaceDiagonal(const QVTagList& coedges, double& length) {
    if (coedges.num_entry() == 0) return;
    const QVBox box = QVCoEdge(coedges[0]).GetFace().GetBox();
    if (box.empty()) return;
    length = (box.high() - box.low()).len();
}

void GetCoEdgeInFaceDirection(const QVCoEdge& coedge, double t, QVVector& direction) {
    QVPosition p;
    QVUnitVector tangent, normal;
    if (!coedge.EvalAtParam(t, &p, &tangent, &normal)) return;
    // Normal cross tangent lies in the face, at right angles to the coedge. With normal (0,0,1)
    // and tangent (1,0,0) it is (0,1,0), the left side of the travel direction, where the face
    // lies by the usual coedge convention.
    direction = QVVector(normal) * QVVector(tangent);
}

// For each ray the nearest wall counts, and over all rays the farthest of those hits is kept. The
// result is 1 only if some hit exceeds the incoming distance, so the caller starts from a very low
// value.
int GetFarthestWallHitFromCoEdge(const QVCoEdge& coedge, AQV_Lin_List& segments, double rayLength,
                                 double& distance) {
    double t0 = 0.0, t1 = 0.0;
    if (coedge.IsNull() || !CoEdgeParamRange(coedge, t0, t1)) return 0;
    int raised = 0;
    for (int i = 0; i < kRaysPerCoEdge; ++i) {
        // The rays start at the first parameter and stop one step short of the last: a range of 0
        // to 3 gives 0, 0.1 and so on up to 2.9. The end point is normally the start of the next
        // coedge.
        const double t = t0 + i * (t1 - t0) / kRaysPerCoEdge;
        const QVPosition p = CoEdgePositionAtParam(coedge, t);
        QVVector d;
        GetCoEdgeInFaceDirection(coedge, t, d);
        if (d.len() < QV_RESABS) continue;
        const QVVector u = normalise(d);
        const QVPosition end = p + u * rayLength;
        AQV_Lin_List near;
        if (!SelectSegmentsNearRay(p, end, segments, near)) continue;
        QVCurve ray = QVModelOps().CreateLine(p, end);
        if (ray.IsNull()) continue;
        double hit = DBL_MAX;
        GetNearestWallHit(near, p, u, ray, hit);
        // The ray is a real curve entity made for this one test, so it has to be deleted before
        // the next round or every ray would leave one in the model.
        DeleteCurveEntity(ray);
        if (hit < DBL_MAX && hit > distance) {
            distance = hit;
            raised = 1;
        }
    }
    return raised;
}

int SelectSegmentsNearRay(const QVPosition& start, const QVPosition& end, AQV_Lin_List& segments,
                          AQV_Lin_List& selected) {
    QVBox rayBox(start, end);
    rayBox.expand(QV_RESABS);
    for (int i = 0; i < segments.num_entry(); ++i) {
        UndercutWallSegment* s = SegmentAt(segments, i);
        QVBox box = s->GetSearchBox();
        // Equal corners mark an outline formed by one closed wall curve, or by a wall without
        // extent. The wall face's own box, grown by its diagonal, is used instead of the search
        // box: a 3 by 4 by 0 box is grown by 5.
        if (s->GetStartCorner() == s->GetEndCorner()) {
            box = QVFace(s->GetWallFace()).GetBox();
            if (!box.empty()) box.expand((box.high() - box.low()).len());
        } else {
            box.expand(QV_RESABS);
        }
        if (box && rayBox) selected.push(s);
    }
    return selected.num_entry() > 0 ? 1 : 0;
}

// Lowers distance only when a nearer hit is found. The caller passes DBL_MAX, and that value
// coming back means that no wall was hit.
void GetNearestWallHit(AQV_Lin_List& segments, const QVPosition& start, const QVVector& direction,
                       const QVCurve& ray, double& distance) {
    for (int i = 0; i < segments.num_entry(); ++i) {
        UndercutWallSegment* s = SegmentAt(segments, i);
        int count = 0;
        QVPosition* points = nullptr;
        if (!QVGeomUtil().CurveCurveXn(ray, QVCurve(s->GetWallCurve()), count, points)) continue;
        const double d = GetNearestValidHit(s, points, start, count, direction);
        delete[] points;
        if (d < distance) distance = d;
    }
}

double GetNearestValidHit(UndercutWallSegment* segment, const QVPosition* hits, const QVPosition& start, int count,
                          const QVVector& direction) {
    double best = DBL_MAX;
    if (!segment || !hits) return best;
    const QVCurve curve(segment->GetWallCurve());
    for (int i = 0; i < count; ++i) {
        double t = 0.0;
        if (!GetCurveParamAt(curve, hits[i], &t)) continue;
        const QVVector v = hits[i] - start;
        // A hit at the ray's own start has no direction and would win as distance zero, so it is
        // dropped together with hits that do not lie along the ray direction.
        if (v.len() < QV_RESABS || parallel(v, direction) != 1) continue;
        if (!IsHitOnSegment(segment, hits[i])) continue;
        const double d = v.len();
        if (d < best) best = d;
    }
    return best;
}

// The wall curve comes from untrimmed surfaces and can run past the outline's corners, so a
// geometric intersection counts only if it falls on the stretch between them.
int IsHitOnSegment(UndercutWallSegment* segment, const QVPosition& hit) {
    if (!segment || !segment->GetHasDirection()) return 0;
    const QVCurve curve(segment->GetWallCurve());
    const int periodic = CurveIsPeriodic(curve);
    if (segment->GetStartCorner() == segment->GetEndCorner()) {
        if (periodic) return 1;
        QVInterval range;
        if (!GetCurveInterval(curve, range)) return 0;
        const QVPosition lo = CurvePoint(curve, range.low()), hi = CurvePoint(curve, range.high());
        const QVPosition mid = CurvePoint(curve, 0.5 * (range.low() + range.high()));
        // Recognises a closed curve that is not flagged periodic: its ends coincide but its middle
        // lies elsewhere. The middle test keeps out a curve shrunk to a point. An open curve with
        // equal corners accepts just the corner itself.
        if (lo.ArePosSame(hi, kCurvePositionTolerance) && !mid.ArePosSame(lo, kCurvePositionTolerance)) return 1;
        return hit == segment->GetStartCorner() ? 1 : 0;
    }
    return IsHitBetweenCorners(periodic, curve, segment, hit);
}

// Shifts x by whole periods into the window from a to b. With a window of 0 to 6.283 and that same
// period, 7 becomes 0.717. If the window is narrower than the period and a shift jumps over it,
// the entry value is returned: 5 in a window of 1 to 2 would go to -1.283, so it stays 5.
double NormaliseIntoInterval(double x, double a, double b, double period) {
    if (!(period > 0.0)) return x;
    const double lo = a - kPeriodWindow, hi = b + kPeriodWindow;
    const double entry = x;
    // Enough steps to cross any window the curve's parameters can give; a jump past it ends them.
    for (int step = 0; step < 1000 && x <= lo; ++step) {
        x += period;
        if (x >= hi) return entry;
    }
    for (int step = 0; step < 1000 && x >= hi; ++step) {
        x -= period;
        if (x <= lo) return entry;
    }
    return (x > lo && x < hi) ? x : entry;
}

// Decides by parameter whether the hit lies between the corners. On a periodic curve two arcs join
// the same corners, so the segment's direction at its start corner has to pick one first.
int IsHitBetweenCorners(int periodic, const QVCurve& curve, UndercutWallSegment* segment, const QVPosition& hit) {
    if (!segment) return 0;
    double t0 = 0.0, t1 = 0.0;
    if (!CurveParamOf(curve, segment->GetStartCorner(), t0) || !CurveParamOf(curve, segment->GetEndCorner(), t1))
        return 0;
    QVInterval range;
    const int ranged = GetCurveInterval(curve, range);
    double period = 0.0;
    if (periodic && ranged) {
        period = range.high() - range.low();
        t0 = NormaliseIntoInterval(t0, range.low(), range.high(), period);
        t1 = NormaliseIntoInterval(t1, range.low(), range.high(), period);
        const QVVector D = segment->GetInwardDirection();
        const bool atEnd = std::fabs(t0 - range.low()) < kPeriodWindow || std::fabs(t0 - range.high()) < kPeriodWindow ||
                           std::fabs(t1 - range.low()) < kPeriodWindow || std::fabs(t1 - range.high()) < kPeriodWindow;
        // A corner on the seam can be read as either end of the range, which may put the other
        // corner on the wrong side. With a period of 6.283, t0 = 0 and t1 = 5, a midpoint lying
        // against D moves t1 to -1.283, the short way back across the seam.
        if (atEnd && ((CurvePoint(curve, 0.5 * (t0 + t1)) - CurvePoint(curve, t0)) % D) < 0.0)
            t1 = t0 > t1 ? t1 + period : t1 - period;
        double m = 0.5 * (t0 + t1);
        // If the midpoint still lies against D, the complementary arc is taken, starting at the
        // larger parameter. Corners at 1 and 2 with period 6.283 become the arc from 2 to 7.283.
        if (((CurvePoint(curve, m) - segment->GetStartCorner()) % D) < 0.0) {
            const double a = t0, b = t1;
            t0 = a > b ? a : b;
            t1 = t0 + (period - std::fabs(b - a));
        }
    }
    const double m = 0.5 * (t0 + t1);
    double th = 0.0;
    if (!CurveParamOf(curve, hit, th)) return 0;
    // The hit must be brought into the same window as the chosen arc, which may extend beyond the
    // curve's base range. For the arc from 2 to 7.283, a hit at 0.5 becomes 6.783 and is accepted.
    if (periodic && period > 0.0) th = NormaliseIntoInterval(th, t0 < t1 ? t0 : t1, t0 < t1 ? t1 : t0, period);
    auto within = [th](double a, double b) {
        const double lo = a < b ? a : b, hi = a < b ? b : a;
        return th >= lo - QV_RESABS && th <= hi + QV_RESABS;
    };
    return within(t0, m) || within(m, t1) ? 1 : 0;
}

// Looks at the face on the other side of the coedge, since a blend there separates the loop from
// the wall it belongs to. The offset stays as given when there is no partner.
void GetBlendOffsetAtCoEdge(const QVCoEdge& coedge, const AQVList<int>& faces, double& offset) {
    if (coedge.IsNull()) return;
    const QVCoEdge partner = coedge.GetPartner();
    if (partner.IsNull()) return;
    const QVFace across = partner.GetFace();
    GetBlendOffset(BlendOnFace(across.GetTag()), faces, coedge, across, offset);
}

void GetBlendOffset(CflFeature* blend, const AQVList<int>& faces, const QVCoEdge& coedge, const QVFace& across,
                    double& offset) {
    // Blends on faces outside the given list add nothing; the caller's starting offset of 0 then
    // stands.
    if (!blend || !blend->GetGeom() || !faces.Find(across.GetTag())) return;
    const CflGeom* geom = blend->GetGeom();
    if (blend->GetType() == 1) {
        int type = 0, cached = 0;
        // For blends of this type the offset is the radius read from the face's own surface: the
        // cone's radius, the torus's minor radius or the sphere's radius. Absolute values are used
        // because such radii can carry a sign.
        across.GetSurfaceType(type, cached);
        if (type == 1) {
            QVPosition p;
            QVUnitVector axis;
            double radius = 0.0, half = 0.0;
            if (across.GetConeParams(p, radius, half, axis).GetValue() == 1) offset = std::fabs(radius);
        } else if (type == 3) {
            QVPosition c;
            QVUnitVector axis;
            double major = 0.0, minor = 0.0;
            if (across.GetTorusParams(c, major, minor, axis).GetValue() == 1) offset = std::fabs(minor);
        } else if (type == 2) {
            QVPosition c;
            double radius = 0.0;
            if (across.GetSphereParams(c, radius) == 1) offset = std::fabs(radius);
        }
        return;
    }
    if (blend->GetType() == 2 && geom->GetKind() == 4) {
        const auto* chamfer = static_cast<const CflEdgeChamfer*>(geom);
        const CflFeatureData* data = blend->GetData();
        // The chamfer's edge lists are searched with the partner's tag because the coedge on the
        // chamfer face is the partner, not the loop's own coedge.
        const int partner = coedge.GetPartner().GetTag();
        double a = 0.0;
        if (data && data->GetSide1Edges().Find(partner))
            a = chamfer->GetAngle1();
        else if (data && data->GetSide2Edges().Find(partner))
            a = chamfer->GetAngle2();
        // Projects the chamfer width through the angle of the side the loop is on: width 2 at 60
        // degrees gives 1. If the edge is in neither list the angle stays 0 and the full width is
        // used.
        offset = std::cos(a) * chamfer->GetWidth();
    }
}

void GetMaxBlendOffsetAlongLoop(int loop, const AQVList<int>& faces, double& offset) {
    offset = 0.0;
    const QVTagList coedges = LoopCoEdges(loop);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        double o = 0.0;
        GetBlendOffsetAtCoEdge(QVCoEdge(coedges[i]), faces, o);
        if (o > offset + QV_RESABS) offset = o;
    }
}

int AllDistancesEqual(const std::vector<double>& distances) {
    if (distances.empty()) return 0;
    for (double d : distances)
        if (!(d > distances[0] - kCurvePositionTolerance && d < distances[0] + kCurvePositionTolerance)) return 0;
    return 1;
}

// Fallback for two walls whose curves do not intersect. It takes an end of the edge the walls
// share and projects it onto the first wall's curve, so the corner lies on that curve.
int GetCornerFromFaces(const QVFace& first, const QVFace& second, const QVFace& measured, const QVCurve& curve,
                       QVPosition& corner) {
    if (first.IsNull() || second.IsNull() || measured.IsNull()) return 0;
    const QVCoEdge shared = GetCoEdgeBetweenFaces(first, second, nullptr);
    if (shared.IsNull()) return 0;
    const QVVector T = shared.GetMidTangent();
    const QVVector N = measured.GetPlaneNormal();
    const QVPosition reference =
        (T % N) < QV_RESABS ? GetCoEdgeEndPos(shared.GetPartner()) : GetCoEdgeEndPos(shared);
    QVPosition closest;
    if (!GetClosestPointOnCurve(MILCurve(curve.GetTag()), reference, closest, nullptr)) return 0;
    corner = closest;
    return 1;
}

// Treats the segments as a closed ring, so they must already be in chain order. Each corner is
// written as the end of one segment and the start of the next, which makes neighbours share the
// identical point.
int ConnectOutlineCorners(AQV_Lin_List& segments, const QVFace& measured) {
    const int n = segments.num_entry();
    if (n == 0) return 0;
    for (int i = 0; i < n; ++i) {
        UndercutWallSegment* a = SegmentAt(segments, i);
        // The modulo closes the ring: with four segments the last pair is 3 and 0. A single
        // segment is paired with itself and gets equal corners, which the hit tests treat as a
        // closed outline.
        UndercutWallSegment* b = SegmentAt(segments, (i + 1) % n);
        int count = 0;
        QVPosition* points = nullptr;
        QVPosition corner;
        if (QVGeomUtil().CurveCurveXn(QVCurve(a->GetWallCurve()), QVCurve(b->GetWallCurve()), count, points) &&
            count > 0 && points) {
            corner = points[0];
        } else if (!GetCornerFromFaces(QVFace(a->GetWallFace()), QVFace(b->GetWallFace()), measured,
                                       QVCurve(a->GetWallCurve()), corner)) {
            delete[] points;
            return 0;
        }
        delete[] points;
        a->SetEndCorner(corner);
        b->SetStartCorner(corner);
    }
    return 1;
}

void SetOutlineWallDirections(AQV_Lin_List& segments, const QVFace& measured) {
    if (measured.IsNull()) return;
    const QVVector N = MeasuredNormal(measured);
    for (int i = 0; i < segments.num_entry(); ++i) {
        UndercutWallSegment* s = SegmentAt(segments, i);
        const QVFace wall(s->GetWallFace());
        QVPosition p = s->GetStartCorner();
        QVSurface(wall.GetSurface().GetTag()).GetClosestPoint(s->GetStartCorner(), p);
        const QVVector n = wall.GetNormalAtPos(p);
        // The cross product is perpendicular to both normals, so it runs along the wall's curve at
        // the start corner. Normals (0,0,1) and (1,0,0) give (0,1,0). That is why it can tell
        // which of two arcs leaves the corner the right way.
        const QVVector d = N * n;
        if (d.len() > QV_RESABS) s->SetInwardDirection(normalise(d));
        s->SetHasDirection(1);
    }
}

// A width exists only if every coedge that hits a wall gives the same total; an uneven gap returns
// 0 and leaves width unchanged. Coedges whose rays hit nothing are passed over, but at least one
// must hit.
int GetUniformLoopDistance(AQV_Lin_List& segments, int loop, const AQVList<int>& toolFaces, double& width) {
    if (loop == 0 || segments.num_entry() == 0) return 0;
    const QVTagList coedges = LoopCoEdges(loop);
    double L = 0.0;
    GetLoopFaceDiagonal(coedges, L);
    std::vector<double> recorded;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        double d = -DBL_MAX;
        if (!GetFarthestWallHitFromCoEdge(c, segments, L, d)) continue;
        double offset = 0.0;
        GetBlendOffsetAtCoEdge(c, toolFaces, offset);
        // The blend offset is added before comparing, so blended and sharp parts of the loop can
        // agree: a hit at 4.0 with a 0.5 fillet equals a hit at 4.5 without one.
        recorded.push_back(d + offset);
    }
    if (recorded.empty() || !AllDistancesEqual(recorded)) return 0;
    // The values can still differ within the tolerance, so the largest is reported.
    double best = recorded[0];
    for (double d : recorded)
        if (d > best) best = d;
    width = best;
    return 1;
}
