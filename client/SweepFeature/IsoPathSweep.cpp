// The sweep whose path is not present as edges: each segment's path is rebuilt as the
// isoparametric curve of its first face that crosses the face's first edge most steeply.
#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVEntityOps.h"
#include "MIL/para/MDL/QVHandleUtil.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVSweepParameterizer.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

using namespace sweep_detail;

namespace {

double LoopLength(const QVLoop& loop) {
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    double sum = 0.0;
    for (int i = 0; i < coedges.num_entry(); ++i) sum += QVCoEdge(coedges[i]).GetLength();
    return sum;
}

QVSurface SurfaceOf(int face) { return QVSurface(QVFace(face).GetSurface()); }

// The faces of the regions from..to (inclusive).
AQVList<int> FacesOf(AQVList<QVRegion*>& regions, int from, int to) {
    // Null regions are skipped and an upper index past the end is cut off.
    AQVList<int> faces;
    for (int i = from; i <= to && i < regions.GetCount(); ++i)
        if (regions[i]) AddAllUnique(faces, regions[i]->GetFaceList());
    return faces;
}

// The first co-edge of the region's boundaries whose face across is not one of `others`.
int FirstCoEdgeOutside(QVRegion* region, const AQVList<int>& others, QVCoEdge& coedge, QVPosition& point) {
    // The others are the faces of the remaining segments. A boundary co-edge that borders one of
    // them is a joint between segments, so the first that does not marks the free end of the
    // chain.
    AQVList<QVBoundary*>& boundaries = region->GetBoundaryList();
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        AQVList<int> coedges;
        GetFinCoEdgeTags(*boundaries[b], coedges);
        for (int k = 0; k < coedges.GetCount(); ++k)
            if (!others.Find(QVCoEdge(coedges[k]).GetAdjacentFace().GetTag())) {
                coedge = QVCoEdge(coedges[k]);
                point = GetCoEdgeStartPos(coedge);
                return 1;
            }
    }
    return 0;
}

int FinCoEdge(QVBoundary* boundary, QVCoEdge& coedge, QVPosition& point) {
    if (!boundary || boundary->GetCount() == 0 || !(*boundary)[0]) return 0;
    coedge = CopyCoEdgeHandle((*boundary)[0]->GetCoEdge());
    point = GetCoEdgeStartPos(coedge);
    return 1;
}

// Releases the profile bodies of a build that ends without a feature.
struct ProfileBodies {
    QVBody start, end;
    // Set once the feature holds the tags of both sheets; otherwise the destructor would delete
    // bodies that the feature refers to.
    int kept = 0;
    ~ProfileBodies() {
        if (kept) return;
        if (!start.IsNull()) start.DeleteBody();
        if (!end.IsNull()) end.DeleteBody();
    }
};

}  // namespace

// Finds where the path begins. A lone segment has no neighbour to tell its ends apart, so its
// first boundary stands for the start and FindEndCoEdge takes the last one: with two boundaries,
// index 0 and index 1. In a chain, the start is on the side of the first segment that borders no
// later segment.
int WQCSweepRecognizer::FindStartCoEdge(AQVList<QVRegion*>& regions, QVPosition& start, QVCoEdge& coedge) {
    if (regions.GetCount() == 0 || !regions[0]) return 0;
    QVRegion* region = regions[0];
    if (regions.GetCount() == 1) {
        AQVList<QVBoundary*>& boundaries = region->GetBoundaryList();
        QVBoundary* boundary = boundaries.GetCount() > 0 ? boundaries[0] : nullptr;
        if (!boundary && boundaries.GetCount() > 1) boundary = boundaries[1];
        return FinCoEdge(boundary, coedge, start);
    }
    FirstCoEdgeOutside(region, FacesOf(regions, 1, regions.GetCount() - 1), coedge, start);
    return 1;
}

int WQCSweepRecognizer::FindEndCoEdge(AQVList<QVRegion*>& regions, QVPosition& end, QVCoEdge& coedge) {
    const int n = regions.GetCount();
    if (n == 0 || !regions[n - 1]) return 0;
    QVRegion* region = regions[n - 1];
    if (n == 1) {
        AQVList<QVBoundary*>& boundaries = region->GetBoundaryList();
        if (boundaries.GetCount() == 0) return 0;
        return FinCoEdge(boundaries[boundaries.GetCount() - 1], coedge, end);
    }
    // The mirror of the start search: the last segment is tested against the faces of all the
    // segments before it.
    FirstCoEdgeOutside(region, FacesOf(regions, 0, n - 2), coedge, end);
    return 1;
}

// Makes the curve of the surface through the point, at the first parameter for direction 0 and at
// the second for direction 1. Another direction leaves the curve as it was, so callers check the
// direction first.
void WQCSweepRecognizer::MakeIsoPathCurve(const QVPosition& point, const QVSurface& surface, int direction,
                                          QVCurve& curve) {
    double uv[2] = {0.0, 0.0};
    surface.GetParam(point, uv);
    // A pair of zeros may be the true parameters or the start values left by a failed query, so it
    // is looked up again from the nearest point of the surface. That happens only within 1e-6: a
    // point 2e-7 away is retried, one 0.001 away keeps the zeros.
    if (uv[0] == 0.0 && uv[1] == 0.0) {
        QVPosition nearest;
        if (GetClosestPointOnGeometry(surface.GetEntity(), point, nearest)) {
            const double d = nearest.distance(point);
            if (d > -1e-6 && d < 1e-6) surface.GetParam(nearest, uv);
        }
    }
    if (direction == 0)
        surface.MakeIsoparamCurve(curve, 0, uv[0]);
    else if (direction == 1)
        surface.MakeIsoparamCurve(curve, 1, uv[1]);
}

// Returns the first co-edge of the boundary that passes through the point. At a vertex two edges
// qualify, and the order of the boundary decides.
int WQCSweepRecognizer::FindBoundaryCoEdgeAt(QVBoundary* boundary, const QVPosition& point, QVCoEdge& coedge) {
    if (!boundary) return 0;
    AQVList<int> coedges;
    GetFinCoEdgeTags(*boundary, coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        QVPosition closest;
        if (GetClosestPointOnEdge(QVCoEdge(coedges[i]).GetEdge(), point, closest, nullptr) &&
            closest.distance(point) < QV_RESABS) {
            coedge = QVCoEdge(coedges[i]);
            return 1;
        }
    }
    return 0;
}

// Finds where the path leaves a segment that it enters at start. The boundary co-edge under start
// leads to the co-edges opposite to it, and the point where the path meets one of those is the
// segment's end.
int WQCSweepRecognizer::GetSegmentEnds(const QVCurve& path, const QVPosition& start, QVRegion* region,
                                       QVPosition& segmentStart, QVPosition& segmentEnd) {
    if (!region) return 0;
    AQVList<QVBoundary*>& boundaries = region->GetBoundaryList();
    GeomUtil geometry;
    QVGeomUtil kernel;
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        QVCoEdge first;
        if (!FindBoundaryCoEdgeAt(boundaries[b], start, first)) continue;
        QVTagList opposite;
        geometry.FindOppositeCoEdges(first, &opposite, 1, 0, 0);
        for (int i = 0; i < opposite.num_entry(); ++i) {
            const QVCoEdge c(opposite[i]);
            const QVCurve curve = c.GetEdge().GetCurve();
            int count = 0;
            QVPosition* points = nullptr;
            if (kernel.CurveCurveXn(curve, path, count, points)) {
                segmentStart = start;
                // Several crossings leave the end ambiguous, so just a single one is accepted;
                // otherwise the result is 0 and segmentEnd keeps its former value. The array is
                // released in both cases.
                const int found = count == 1;
                if (found) segmentEnd = points[0];
                delete[] points;
                return found;
            }
            // Curves that pass each other with a tiny gap may give no intersection. The opposite
            // edge's start is projected onto the path and from there back onto the edge, and a gap
            // below 1e-6 counts as a meeting.
            QVPosition onPath, onEdge;
            if (GetClosestPointOnCurve(path, GetCoEdgeStartPos(c), onPath, nullptr) &&
                GetClosestPointOnCurve(curve, onPath, onEdge, nullptr) && onEdge.distance(onPath) < 1e-6) {
                segmentStart = start;
                segmentEnd = onEdge;
                return 1;
            }
        }
    }
    return 0;
}

// Turns the path so that it runs from start into the segment. The face normal crossed with the
// boundary's direction points into the face, since a loop keeps its face on the left. With normal
// (0,0,1) and boundary direction (1,0,0), inward is (0,1,0); a path tangent of (0,-1,0) gives a
// product of -1, and the path is reversed.
void WQCSweepRecognizer::OrientPathCurve(const QVCurve& path, const QVPosition& start, QVRegion* region,
                                         QVCurve& oriented) {
    // Set first, so that each early return below hands back the path unchanged.
    oriented = path;
    if (!region || region->GetFaceList().GetCount() == 0) return;
    const int f0 = region->GetFaceList()[0];
    const QVSurface surface = SurfaceOf(f0);
    double uv[2] = {0.0, 0.0};
    surface.GetParam(start, uv);
    QVPosition foot;
    QVUnitVector normal;
    surface.Evaluate(uv[0], uv[1], foot, normal);
    // The surface normal and the curve tangent know nothing of the face and the co-edge that use
    // them. Both senses have to be applied, here and for the tangent below, or inward would point
    // out of the face.
    if (QVFace(f0).GetSense().GetValue() == 0) normal = -normal;
    QVCoEdge c;
    int found = 0;
    AQVList<QVBoundary*>& boundaries = region->GetBoundaryList();
    for (int b = 0; b < boundaries.GetCount() && !found; ++b) found = FindBoundaryCoEdgeAt(boundaries[b], start, c);
    if (!found) return;
    // The co-edge found lies on the region's first face by construction of the path; when it does
    // not, the orientation still goes on from it.
    QVPosition closest;
    double t = 0.0;
    const QVEdge edge = c.GetEdge();
    if (!GetClosestPointOnEdge(edge, foot, closest, &t)) return;
    QVUnitVector tangent;
    EvalCurveAt(edge.GetCurve(), t, &tangent);
    if (c.GetSense().GetValue() == 0) tangent = -tangent;
    const QVUnitVector inward = normalise(QVVector(normal) * QVVector(tangent));
    if ((CurveTangentAt(path, foot) % inward) < 0.0) oriented = path.GetReversed();
}

// The fallback for a profile that could not be cut: the cap face itself is copied as the profile
// sheet. A result of 1 with a null body means that there is no cap, or none that borders the
// region, and the build goes on without this profile.
int WQCSweepRecognizer::CapProfileBody(const QVFace& cap, QVRegion* region, QVBody& body) {
    if (cap.IsNull() || !region) return 1;
    const AQVList<int>& faces = region->GetFaceList();
    const QVTagList capOuter = OuterCoEdges(cap.GetTag()), capInner = InnerCoEdges(cap.GetTag());
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(faces[i]), cap, nullptr);
        if (c.IsNull()) continue;
        // The co-edge found may belong to the swept face. The loop to be measured is the cap's, so
        // the partner is taken when neither list of the cap holds the co-edge.
        if (!capOuter.find(c.GetTag()) && !capInner.find(c.GetTag())) c = GetPartnerCoEdge(c);
        if (c.IsNull()) continue;
        const QVLoop loop = c.GetLoop();
        if (loop.IsNull()) continue;
        double outerLength = 0.0;
        for (int k = 0; k < capOuter.num_entry(); ++k) outerLength += QVCoEdge(capOuter[k]).GetLength();
        // The cap can be the profile only if the segment runs along its whole outer loop. A 10 by
        // 10 cap has an outer length of 40; a segment that starts at a round hole of radius 2 in
        // it borders a loop of about 12.57, and the result is 0.
        if (!Within(LoopLength(loop), outerLength)) return 0;
        body = CreateFaceSheetBody(cap);
        return body.IsNull() ? 0 : 1;
    }
    return 1;
}

// Rebuilds the path segment by segment. Each segment's curve passes through the point where the
// last one ended and is cut at the opposite boundary, while the profiles are taken at the two
// outer ends. The feature is made after the last step that can fail, so until then the two guard
// objects below release the bodies and sketches on each early return.
int WQCSweepRecognizer::BuildIsoPathSweep(AQVList<QVRegion*>& regions, WQCSweepFeature** out) {
    const int n = regions.GetCount();
    if (!out || n < 1) return 0;
    QVPosition startPoint;
    QVCoEdge startCoEdge;
    if (!FindStartCoEdge(regions, startPoint, startCoEdge)) return 0;
    const QVFace startCap = startCoEdge.GetAdjacentFace();
    if (!regions[0] || regions[0]->GetFaceList().GetCount() == 0) return 0;

    QVFace f0(regions[0]->GetFaceList()[0]);
    const QVSurface s0 = SurfaceOf(f0.GetTag());
    QVSweepParameterizer parameterizer;
    // A value that is no valid direction, so a query that leaves it untouched is caught by the
    // test below.
    int direction = -10;
    parameterizer.GetIsoDirection(f0, direction);
    if (direction != 0 && direction != 1) return 0;

    QVCurve v;
    MakeIsoPathCurve(startPoint, s0, direction, v);
    QVUnitVector pathTangent = CurveTangentAt(v, startPoint);
    QVVector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    QVUnitVector surfaceNormal;
    s0.EvalAtPos(startPoint, d1, k1, d2, k2, surfaceNormal);
    // Perpendicular to both the path and the surface at the start point, this becomes the normal
    // stored in the feature.
    const QVVector planeNormal = normalise(QVVector(pathTangent) * QVVector(surfaceNormal));

    QVPosition segStart, segEnd;
    GetSegmentEnds(v, startPoint, regions[0], segStart, segEnd);
    QVPosition p = segStart, q = segEnd;
    if (n > 1 && startPoint == segEnd) std::swap(p, q);

    QVVector startDirection;
    if (IsPlanar(startCap.GetTag()))
        startDirection = startCap.GetPlaneNormal();
    else
        startDirection = CurveTangentAt(v, p);

    ProfileBodies bodies;
    if (!GetProfileBody(regions[0]->GetFaceList(), p, startDirection, bodies.start)) {
        if (!bodies.start.IsNull()) bodies.start.DeleteBody();
        // The handle is reset after the deletion, so the guard's destructor does not delete the
        // same body a second time.
        bodies.start = QVBody();
        if (!CapProfileBody(startCap, regions[0], bodies.start)) return 0;
    }

    AQVList<WQCSweepSketch*> sketches;
    // Deletes the sketches still in the list when the build ends early. After CompleteFeature the
    // list is empty and nothing is deleted. It refers to the list and is declared after it, so it
    // is destroyed while the list still exists.
    struct SketchOwner {
        AQVList<WQCSweepSketch*>& list;
        ~SketchOwner() {
            for (int i = 0; i < list.GetCount(); ++i) delete list[i];
        }
    } sketchOwner{sketches};
    auto addSketch = [&](const QVCurve& curve, const QVPosition& a, const QVPosition& b, QVRegion* region,
                         const QVFace& face) {
        QVCurve used = curve;
        // A curve of kind 0 goes in as it is; the others are turned to run from a into the
        // segment.
        if (GetCurveKind(curve) != 0) OrientPathCurve(curve, a, region, used);
        const int tag = used.GetTag();
        const double pa[3] = {a.x(), a.y(), a.z()}, pb[3] = {b.x(), b.y(), b.z()};
        auto* sketch = new WQCSweepSketch(&tag, pa, pb);
        SetSketchCurveCode(sketch, face);
        sketches.Append(sketch);
    };
    addSketch(v, p, q, regions[0], f0);

    QVPosition endPoint = q;
    if (n == 1) {
        QVPosition unused;
        QVCoEdge endCoEdge;
        if (!FindEndCoEdge(regions, unused, endCoEdge)) return 0;
        const QVFace endCap = endCoEdge.GetAdjacentFace();
        QVVector endDirection;
        if (IsPlanar(endCap.GetTag()))
            endDirection = endCap.GetPlaneNormal();
        else
            endDirection = CurveTangentAt(v, q);
        // For this surface type the two caps must have equal or opposite normals: (0,0,1) with
        // (0,0,-1) passes, (0,0,1) with (0,1,0) ends the build. The start profile has been cut by
        // now, so of the two directions just the end's still has an effect.
        if (s0.GetType() == 1) {
            startDirection = startCap.GetPlaneNormal();
            endDirection = endCap.GetPlaneNormal();
            if (!(startDirection == endDirection) && !(startDirection == -endDirection)) return 0;
        }
        if (!GetProfileBody(regions[0]->GetFaceList(), q, endDirection, bodies.end)) return 0;
    } else {
        QVPosition current = p, previousEnd = q, previousStart = p;
        for (int i = 1; i < n; ++i) {
            if (!regions[i] || regions[i]->GetFaceList().GetCount() == 0) return 0;
            // Steps to the end of the previous segment that has not been used yet. With a first
            // segment from p to q, current is p, so u becomes q; if the second then runs from q to
            // r, the next u is r.
            const QVPosition u = current == previousEnd ? previousStart : previousEnd;
            current = u;
            QVFace fi(regions[i]->GetFaceList()[0]);
            int code = -10;
            parameterizer.GetIsoDirection(fi, code);
            if (code != 0 && code != 1) return 0;
            QVCurve curve;
            MakeIsoPathCurve(u, SurfaceOf(fi.GetTag()), code, curve);
            GetSegmentEnds(curve, current, regions[i], segStart, segEnd);
            // Keeps the segment running away from the joint, as the next segment starts from its
            // far end.
            if (segEnd == current) std::swap(segStart, segEnd);
            addSketch(curve, segStart, segEnd, regions[i], fi);
            previousStart = segStart;
            previousEnd = segEnd;
            if (i == n - 1) {
                // The tangent is the default direction at the end of the chain and gives way to
                // the cap's normal when the cap is planar.
                QVVector endDirection = CurveTangentAt(curve, segEnd);
                QVPosition unused;
                QVCoEdge endCoEdge;
                if (!FindEndCoEdge(regions, unused, endCoEdge)) return 0;
                const QVFace endCap = endCoEdge.GetAdjacentFace();
                if (IsPlanar(endCap.GetTag())) endDirection = endCap.GetPlaneNormal();
                if (!GetProfileBody(regions[i]->GetFaceList(), segEnd, endDirection, bodies.end)) {
                    if (!bodies.end.IsNull()) bodies.end.DeleteBody();
                    bodies.end = QVBody();
                    // As at the start, a profile that cannot be cut is replaced by the cap itself,
                    // and the build fails only if that is refused.
                    if (!CapProfileBody(endCap, regions[i], bodies.end)) return 0;
                }
                endPoint = segEnd;
            }
        }
    }

    auto* feature = new WQCSweepFeature;
    CompleteFeature(feature, regions, bodies.start, bodies.end, sketches, p, endPoint, planeNormal);
    // The order matters: the guard lets go of the bodies only after the feature has taken their
    // tags.
    bodies.kept = 1;
    ClassifySweepKind(feature);
    *out = feature;
    return 1;
}
