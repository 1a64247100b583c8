// The sweep whose path is present as edges: the edges between neighbouring faces of one segment
// run along the path.
#include <utility>
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVVertex.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

using namespace sweep_detail;

namespace {

// The number of path edges that meet at the vertex.
int PathEdgesAtVertex(int vertex, const AQVList<int>& path) {
    // Vertex 0 counts no edges, so it can never pass the test for exactly one edge by which the
    // path's free ends are found.
    if (!vertex) return 0;
    QVTagList edges;
    QVVertex(vertex).GetAllEdges(edges);
    int count = 0;
    for (int i = 0; i < edges.num_entry(); ++i)
        if (path.Find(edges[i])) ++count;
    return count;
}

QVPosition VertexPosition(int vertex) {
    return vertex ? QVVertex(vertex).GetPoint().GetValue() : QVPosition();
}

// The last edge of the face other than `path` on which the point lies; 0 for none.
int LastEdgeThrough(int face, int path, const QVPosition& p) {
    // The callers ask about an end of the path, where the path edge passes too; leaving it out
    // lets the profile edge at that end be found. The loop runs on after a hit, so at a corner
    // with several edges the later one in the face's list is returned.
    int found = 0;
    const AQVList<int> edges = FaceEdges(face);
    for (int i = 0; i < edges.GetCount(); ++i)
        if (edges[i] != path && QVEdge(edges[i]).IsOnEdge(p)) found = edges[i];
    return found;
}

}  // namespace

// Collects the edges that lie inside a segment, in an outer loop of its faces but on none of its
// boundaries, and chains them by shared vertices. A four-sided tube with two end boundaries of
// four edges has 12 loop edges, 8 of them on boundaries, which leaves 4. These four share no
// vertex, so the path keeps just the first; with more segments the chain grows from it. Returns 0
// when there is no inner edge.
int WQCSweepRecognizer::GetPathEdges(AQVList<int>& path, AQVList<QVRegion*>& regions) {
    AQVList<int> interior;
    for (int r = 0; r < regions.GetCount(); ++r) {
        QVRegion* region = regions[r];
        if (!region) continue;
        AQVList<int> loopEdges, boundaryEdges;
        const AQVList<int>& faces = region->GetFaceList();
        for (int f = 0; f < faces.GetCount(); ++f) {
            const QVTagList outer = OuterCoEdges(faces[f]);
            for (int k = 0; k < outer.num_entry(); ++k) loopEdges.AddUnique(QVCoEdge(outer[k]).GetEdge().GetTag());
        }
        AQVList<QVBoundary*>& boundaries = region->GetBoundaryList();
        for (int b = 0; b < boundaries.GetCount(); ++b)
            if (boundaries[b]) GetFinEdgeTags(*boundaries[b], boundaryEdges);
        for (int k = 0; k < loopEdges.GetCount(); ++k)
            if (!boundaryEdges.Find(loopEdges[k])) interior.AddUnique(loopEdges[k]);
    }
    if (interior.GetCount() == 0) return 0;
    if (interior.GetCount() == 1) {
        path.Append(interior[0]);
        return 1;
    }
    int current = interior[0];
    path.AddUnique(current);
    AQVList<int> rest;
    for (int i = 1; i < interior.GetCount(); ++i) rest.Append(interior[i]);
    // Passes are repeated until one adds nothing. Edges that are never reached, such as the
    // parallel ones on the other sides of the tube, stay in rest and out of the path.
    for (int added = 1; added;) {
        added = 0;
        for (int i = 0; i < rest.GetCount();) {
            const int e = rest[i];
            if (EdgesShareVertex(e, current)) {
                if (!path.Find(e)) {
                    path.Append(e);
                    rest.remove(i);
                    current = e;
                    added = 1;
                }
                // The current edge has changed, so the scan starts again from the front of rest:
                // an edge passed over before may touch the new one.
                break;
            }
            int joined = 0;
            for (int p = 0; p < path.GetCount() && !joined; ++p)
                if (path[p] != current && EdgesShareVertex(path[p], e)) joined = 1;
            if (joined && !path.Find(e)) {
                path.Append(e);
                rest.remove(i);
                current = e;
                added = 1;
                // The removal has moved the next entry to index i, so i must not advance.
                continue;
            }
            ++i;
        }
    }
    return 1;
}

// Puts the regions in the order of the path by matching each edge to the region that holds the
// faces on both its sides. Unequal counts return 0 and leave regions untouched. When some edge
// finds no region, the matched ones go to dropped, if given, and regions keeps the unmatched: with
// three edges and two matches, dropped gains two and regions is left with one.
int WQCSweepRecognizer::OrderRegionsByPath(const AQVList<int>& path, AQVList<QVRegion*>& regions,
                                           AQVList<QVRegion*>* dropped) {
    if (path.GetCount() != regions.GetCount()) return 0;
    AQVList<QVRegion*> pool = regions;
    regions.RemoveAll();
    for (int i = 0; i < path.GetCount(); ++i) {
        const QVCoEdge c = GetEdgeFirstCoEdge(QVEdge(path[i]));
        const int f = c.GetFace().GetTag(), g = c.GetAdjacentFace().GetTag();
        for (int p = 0; p < pool.GetCount(); ++p) {
            QVRegion* region = pool[p];
            if (region && region->GetFaceList().Find(f) && region->GetFaceList().Find(g)) {
                regions.AddUnique(region);
                // A matched region leaves the pool, so it cannot serve a second edge of the path.
                pool.remove(p);
                break;
            }
        }
    }
    if (regions.GetCount() == path.GetCount()) return 1;
    if (dropped)
        for (int i = 0; i < regions.GetCount(); ++i) dropped->Append(regions[i]);
    regions = pool;
    return 0;
}

// The last step shared by the edge path and the isoparametric path builds: it stores the sheets,
// sketches, end points and normal in the feature. The caller's sketch list comes back empty.
void WQCSweepRecognizer::CompleteFeature(WQCSweepFeature* feature, AQVList<QVRegion*>& regions,
                                         const QVBody& startBody, const QVBody& endBody,
                                         AQVList<WQCSweepSketch*>& sketches, const QVPosition& start,
                                         const QVPosition& end, const QVVector& normal) {
    AQVList<int> gathered;
    for (int r = 0; r < regions.GetCount(); ++r)
        if (regions[r]) AddAllUnique(gathered, regions[r]->GetFaceList());
    int remainder = 2;
    if (gathered.GetCount() > 0) {
        QVTagList all;
        QVBody(QVFace(gathered[0]).GetBody()).GetAllFaces(all);
        int left = 0;
        for (int i = 0; i < all.num_entry(); ++i)
            if (!gathered.Find(all[i])) ++left;
        // Counts the body's faces that belong to no segment. A box swept along one edge has 6
        // faces, 4 of them gathered, so 2 are left and the kind is 1; from three upwards, or with
        // no gathered face, it is 2.
        remainder = left < 3 ? 1 : 2;
    }
    feature->SetRemainderKind(remainder);
    feature->SetStartSheet(startBody.GetTag());
    feature->SetEndSheet(endBody.GetTag());
    feature->SetSketches(sketches);
    // The feature has the sketches now. The isoparametric build deletes whatever is still in its
    // list when it ends, so leaving them here would destroy sketches that the feature refers to.
    sketches.RemoveAll();
    const double p[3] = {start.x(), start.y(), start.z()};
    const double q[3] = {end.x(), end.y(), end.z()};
    const double n[3] = {normal.x(), normal.y(), normal.z()};
    feature->SetStartPoint(p);
    feature->SetEndPoint(q);
    feature->SetProfileNormal(n);
}

// Builds the feature when path[i] belongs to regions[i], which is why the two counts must agree.
// It finds the free ends of the path, derives a section direction at each, cuts the profiles there
// and turns the edges into sketches that run from start to end. A return of 0 comes before the
// feature is made; after that the build always succeeds.
int WQCSweepRecognizer::BuildEdgePathSweep(const AQVList<int>& path, AQVList<QVRegion*>& regions,
                                           WQCSweepFeature** out) {
    const int n = path.GetCount();
    if (!out || n == 0 || regions.GetCount() != n) return 0;
    const int firstEdge = path[0], lastEdge = path[n - 1];

    int startVertex = 0;
    // A free end is a vertex where exactly one path edge meets. If the first edge runs from A to B
    // and the second leaves from B, A counts 1 and B counts 2, so A is the start. On a closed path
    // no vertex counts 1, and the edge's own start vertex is used instead.
    for (int v : {EdgeStartVertex(firstEdge), EdgeEndVertex(firstEdge)})
        if (!startVertex && PathEdgesAtVertex(v, path) == 1) startVertex = v;
    if (!startVertex) startVertex = EdgeStartVertex(firstEdge);
    int endVertex = 0;
    for (int v : {EdgeStartVertex(lastEdge), EdgeEndVertex(lastEdge)})
        if (!endVertex && v != startVertex && PathEdgesAtVertex(v, path) == 1) endVertex = v;
    if (!endVertex) endVertex = EdgeEndVertex(lastEdge);
    const QVPosition start = VertexPosition(startVertex), end = VertexPosition(endVertex);

    QVRegion* firstRegion = regions[0];
    QVRegion* lastRegion = regions[n - 1];
    if (!firstRegion || !lastRegion) return 0;

    QVVector startDirection, endDirection;
    if (Within(taperAngle, 0.0)) {
        QVCurve firstCopy = QVEdge(firstEdge).GetCurve().Copy();
        QVCurve lastCopy = QVEdge(lastEdge).GetCurve().Copy();
        const int faceA = GetEdgeFirstCoEdge(QVEdge(firstEdge)).GetFace().GetTag();
        const int faceB = GetEdgeFirstCoEdge(QVEdge(lastEdge)).GetFace().GetTag();

        int startCap = 0;
        // The profile edge through the start separates the swept face from the cap. Its first
        // co-edge may lie on either of the two, so whichever face is not the swept one is taken.
        if (const int profile = LastEdgeThrough(faceA, firstEdge, start)) {
            const QVCoEdge c = GetEdgeFirstCoEdge(QVEdge(profile));
            startCap = c.GetAdjacentFace().GetTag();
            if (startCap == faceA) startCap = c.GetFace().GetTag();
        }
        if (startCap && IsPlanar(startCap))
            startDirection = QVFace(startCap).GetPlaneNormal();
        else
            startDirection = CurveTangentAt(firstCopy, start);

        int endCap = 0;
        if (const int profile = LastEdgeThrough(faceB, lastEdge, end)) {
            const QVCoEdge c = GetEdgeFirstCoEdge(QVEdge(profile));
            endCap = c.GetAdjacentFace().GetTag();
            if (endCap == faceB) endCap = c.GetFace().GetTag();
        }
        // The end has a step that the start lacks: a cap that fails the tangency test is replaced
        // by the neighbour found near the end point. When that yields no planar face, the path
        // tangent gives the direction.
        if (!IsTangentToFaceSet(endCap, lastRegion->GetFaceList()))
            endCap = FindTangentNeighbourFace(lastRegion->GetFaceList(), end, lastEdge).GetTag();
        if (endCap && IsPlanar(endCap))
            endDirection = QVFace(endCap).GetPlaneNormal();
        else
            endDirection = CurveTangentAt(lastCopy, end);
        DeleteCurveEntity(firstCopy);
        DeleteCurveEntity(lastCopy);
    } else {
        // With a taper the directions come from analysing the swept faces instead of the caps. If
        // first and last region are the same, d still holds the first result and serves both ends.
        QVUnitVector d;
        AnalyseSweptFaces(firstRegion->GetFaceList(), nullptr, &d, nullptr);
        startDirection = d;
        if (firstRegion != lastRegion) AnalyseSweptFaces(lastRegion->GetFaceList(), nullptr, &d, nullptr);
        endDirection = d;
    }

    QVBody startBody, endBody;
    GetProfileBody(firstRegion->GetFaceList(), start, startDirection, startBody);
    GetProfileBody(lastRegion->GetFaceList(), end, endDirection, endBody);
    // One profile is enough for a feature, so the build gives up only when both are missing.
    if (startBody.IsNull() && endBody.IsNull()) return 0;

    auto* feature = new WQCSweepFeature;
    *out = feature;

    QVVector planeNormal;
    int fitted = 0;
    if (n > 1) {
        std::vector<QVPosition> points;
        for (int i = 0; i < n; ++i) {
            // Both ends of each edge are collected, so two joined edges give four points, with the
            // shared one twice; this does not change the plane.
            points.push_back(GetEdgeStartPos(QVEdge(path[i])));
            points.push_back(QVEdge(path[i]).GetEndPos());
        }
        QVPosition onPlane;
        QVUnitVector fit;
        if (FitPlaneToPoints(points.data(), static_cast<int>(points.size()), onPlane, fit)) {
            planeNormal = fit;
            fitted = 1;
        }
    }
    if (!fitted) {
        // A single edge, or points that give no plane, leave the normal to the first edge itself:
        // it is perpendicular to the edge's tangent and to the surface normal at its start. A
        // tangent of (0,0,1) and a surface normal of (1,0,0) give (0,1,0).
        const QVCoEdge c = GetEdgeFirstCoEdge(QVEdge(firstEdge));
        const QVSurface surface(c.GetFace().GetSurface());
        const QVPosition at = GetEdgeStartPos(QVEdge(firstEdge));
        const QVCurve curve = QVEdge(firstEdge).GetCurve();
        double t = 0.0;
        QVUnitVector tangent;
        if (GetCurveParamAt(curve, at, &t)) EvalCurveAt(curve, t, &tangent);
        QVVector d1, d2;
        double k1 = 0.0, k2 = 0.0;
        QVUnitVector surfaceNormal;
        surface.EvalAtPos(at, d1, k1, d2, k2, surfaceNormal);
        planeNormal = normalise(QVVector(tangent) * QVVector(surfaceNormal));
    }

    // The sketches run along the path from its start point, each from the end of the one before:
    // a path edge that runs against the path gives its sketch from its end to its start, with the
    // curve copy turned to run the same way.
    AQVList<WQCSweepSketch*> sketches;
    QVPosition at = start;
    for (int i = 0; i < n; ++i) {
        const QVEdge edge(path[i]);
        QVPosition a = GetEdgeStartPos(edge), b = edge.GetEndPos();
        // With the sketch chain at (0,0,0), an edge from (5,0,0) to (0,0,0) runs against the path.
        // The distance test decides when neither end matches exactly.
        const int against = !(a == at) && (b == at || b.distance(at) < a.distance(at));
        QVCurve copy = edge.GetCurve().Copy();
        const int withCurve = GetEdgeCurveOrientation(edge) ? 1 : 0;
        // The two flags are equal in just the cases where the copy would run the wrong way: curve
        // with the edge but edge against the path (1 and 1), or curve against the edge and edge
        // with the path (0 and 0). Two opposite turns cancel out, and the copy stays.
        if (withCurve == against) {
            QVCurve reversed = copy.GetReversed();
            DeleteCurveEntity(copy);
            copy = reversed;
        }
        if (against) std::swap(a, b);
        const double pa[3] = {a.x(), a.y(), a.z()}, pb[3] = {b.x(), b.y(), b.z()};
        const int tag = copy.GetTag();
        sketches.Append(new WQCSweepSketch(&tag, pa, pb));
        // After the swap b is the far end in path direction, so the next edge is measured from
        // there.
        at = b;
    }
    CompleteFeature(feature, regions, startBody, endBody, sketches, start, end, planeNormal);
    feature->SetTaperAngle(taperAngle);
    // Classification comes last, when the feature has its sketches, sheets and taper angle.
    ClassifySweepKind(feature);
    return 1;
}
