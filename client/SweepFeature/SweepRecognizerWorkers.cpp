// The face-set tests the sweep recognizer's region recognition relies on: whether a face set closes
// a ring, the face that closes a profile, a path of faces between two faces, faces not joined to the
// rest of the body, co-edges of a face on one surface, tangency to a set and the tangent neighbour
// face at a point, matching inner loops of two end faces; with the sweep kind of a feature, the sketch
// curve codes and the chain of path edges across regions.
#include <cmath>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

using namespace sweep_detail;

// A list forms a ring when each member has exactly two distinct neighbours inside the list. A lone
// face passes when it has two outer loops, as a band closed on itself does. An empty list returns
// 1 because no face fails the test.
int WQCSweepRecognizer::IsClosedRingFaceSet(const AQVList<int>& faces) {
    // Two faces have at most one other neighbour apiece in the list, so two different shared edges
    // are asked for instead. Two half cylinders joined along two seams give 2 and pass; joined
    // along one seam they give 1 and fail.
    if (faces.GetCount() == 2) {
        AQVList<int> edges;
        const AQVList<int> shared = SharedCoEdges(faces[0], faces[1]);
        for (int i = 0; i < shared.GetCount(); ++i) edges.AddUnique(QVCoEdge(shared[i]).GetEdge().GetTag());
        return edges.GetCount() == 2 ? 1 : 0;
    }
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (faces.GetCount() == 1 && GetFaceNumOuterLoops(QVFace(faces[i])) == 2) continue;
        QVTagList around;
        GetAdjacentFacesByLoop(QVFace(faces[i]), around, nullptr, nullptr);
        AQVList<int> inSet;
        for (int k = 0; k < around.num_entry(); ++k)
            if (faces.Find(around[k])) inSet.AddUnique(around[k]);
        if (inSet.GetCount() != 2) return 0;
    }
    return 1;
}

// Works from the two ends of an open chain. An end face has one neighbour in the list; the co-edge
// opposite their shared one leads to the face beyond the chain. For a slot A-B-C, A and C are the
// ends, and both must lead to one top face or to faces on one surface. A closed ring has no such
// ends and returns 0.
int WQCSweepRecognizer::FindProfileClosingFace(const AQVList<int>& faces, AQVList<int>& out) {
    AQVList<int> candidates;
    GeomUtil geometry;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList around;
        GetAdjacentFacesByLoop(QVFace(faces[i]), around, nullptr, nullptr);
        AQVList<int> inSet;
        QVCoEdge remembered;
        for (int k = 0; k < around.num_entry(); ++k)
            if (faces.Find(around[k]) && around[k] != faces[i]) {
                inSet.AddUnique(around[k]);
                remembered = GetCoEdgeBetweenFaces(QVFace(faces[i]), QVFace(around[k]), nullptr);
            }
        if (inSet.GetCount() != 1 || remembered.IsNull()) continue;
        QVTagList opposite;
        geometry.FindOppositeCoEdges(remembered, &opposite, 0, 0, 0);
        // An end with no opposite co-edge, or with several, adds no candidate, and the count of
        // two below then rejects the list.
        if (opposite.num_entry() == 1) candidates.Append(QVCoEdge(opposite[0]).GetAdjacentFace().GetTag());
    }
    if (candidates.GetCount() != 2) return 0;
    if (candidates[0] != candidates[1] && !AreFacesOnSameSurface(QVFace(candidates[0]), QVFace(candidates[1])))
        return 0;
    // When the two ends lead to different faces of one surface, the first stands for both.
    out.AddUnique(candidates[0]);
    return 1;
}

// Breadth-style search across outer loops. The caller seeds `frontier`; an empty one returns 0.
// The three lists are working state that the search changes, and the answer is just 1 or 0:
// `visited` collects the faces touched, not an ordered path.
int WQCSweepRecognizer::FindFacePathBetween(int start, int target, QVTagList& frontier, QVTagList& previous,
                                            AQVList<int>& visited) {
    // The search goes one frontier deeper per round; the body's face count bounds the rounds.
    for (int depth = 0; depth < 100000; ++depth) {
        QVTagList neighbours;
        int advanced = 0;
        for (int i = 0; i < frontier.num_entry(); ++i) {
            const int face = frontier[i];
            // The search itself does not put `start` into `visited`, so finding it there means the
            // caller did, and `start` is then not expanded.
            if (face == start && visited.Find(face)) continue;
            QVTagList all, outer;
            GetAdjacentFacesByLoop(QVFace(face), all, &outer, nullptr);
            for (int k = 0; k < outer.num_entry(); ++k) neighbours.PushUnique(outer[k]);
            // Dropping the last two layers keeps the search from stepping back the way it came.
            neighbours.RemoveAllOf(previous);
            neighbours.RemoveAllOf(frontier);
            if (face != start && face != target) visited.AddUnique(face);
            int found = 0, added = 0;
            for (int k = 0; k < neighbours.num_entry(); ++k) {
                const int n = neighbours[k];
                if (n == target) {
                    found = 1;
                } else if (n != start && !visited.Find(n)) {
                    visited.Append(n);
                    added = 1;
                }
            }
            // The target is tested before going deeper, since a round that also added faces would
            // otherwise move on past it.
            if (found) return 1;
            if (added) {
                // `previous` has to take the old frontier before it is overwritten. The first face
                // that contributes an unvisited neighbour ends the round.
                previous = frontier;
                frontier = neighbours;
                advanced = 1;
                break;
            }
        }
        if (!advanced) return 0;
    }
    return 0;
}

// Floods outward from the face and compares the number reached with the body's face count. A block
// of 6 faces with a closed void of 6 more reaches 6 of 12 and returns 1. A zero tag returns 0.
int WQCSweepRecognizer::HasUnconnectedFaces(int face) {
    if (!face) return 0;
    QVTagList all;
    QVBody(QVFace(face).GetBody()).GetAllFaces(all);
    AQVList<int> reached;
    reached.Append(face);
    // The list grows while it is walked, so the count is read again on each turn; unique adding
    // makes the flood end.
    for (int i = 0; i < reached.GetCount(); ++i) AddAllUnique(reached, AdjacentFaces(reached[i]));
    return reached.GetCount() == all.num_entry() ? 0 : 1;
}

// Looks for two outer co-edges with the same face, or two faces of one surface, across them. On
// success `edge` receives the edge of the second co-edge; otherwise it is left untouched, and it
// may be null.
int WQCSweepRecognizer::HasCoEdgePairOnOneSurface(const QVFace& face, QVEdge* edge) {
    const QVTagList outer = OuterCoEdges(face.GetTag());
    for (int i = 0; i < outer.num_entry(); ++i)
        for (int k = 0; k < outer.num_entry(); ++k) {
            if (k == i) continue;
            const QVFace a = QVCoEdge(outer[i]).GetAdjacentFace(), b = QVCoEdge(outer[k]).GetAdjacentFace();
            if (a.IsNull() || b.IsNull()) continue;
            if (a.GetTag() == b.GetTag() || AreFacesOnSameSurface(a, b)) {
                if (edge) *edge = QVCoEdge(outer[k]).GetEdge();
                return 1;
            }
        }
    return 0;
}

// Compares how the two end sheets stand to the path: the angle between sheet normal and path
// tangent is taken at the start and at the end. A feature without sketches keeps its kind.
void WQCSweepRecognizer::ClassifySweepKind(WQCSweepFeature* feature) {
    if (!feature || feature->GetSketches().GetCount() == 0) return;
    auto sheetNormal = [](int sheet) {
        const QVBody body(sheet);
        return sheet ? QVVector(body.GetFirstFace().GetPlaneNormal()) : QVVector();
    };
    auto tangentAt = [](int curveTag, const double* p) {
        const QVCurve curve(curveTag);
        double t = 0.0;
        QVUnitVector tangent;
        if (GetCurveParamAt(curve, QVPosition(p), &t)) EvalCurveAt(curve, t, &tangent);
        return QVVector(tangent);
    };
    const AQVList<WQCSweepSketch*>& sketches = feature->GetSketches();
    QVVector ns = sheetNormal(feature->GetStartSheet()), ne = sheetNormal(feature->GetEndSheet());
    const QVVector ts = tangentAt(sketches[0]->GetCurveTag(), feature->GetStartPointAddress());
    const QVVector te = tangentAt(sketches[sketches.GetCount() - 1]->GetCurveTag(), feature->GetEndPointAddress());
    // A plane normal may point either way along the path. Turning it to the tangent's side makes
    // the angles comparable: 170 degrees becomes 10.
    if ((ns % ts) < 0.0) ns = -ns;
    if ((ne % te) < 0.0) ne = -ne;
    double as = 0.0, ae = 0.0;
    ns.angle(ts, as);
    ne.angle(te, ae);
    const double taper = feature->GetTaperAngle();
    int kind = 3;
    // The order of tests decides overlapping cases. A taper outside the narrow band gives kind 2
    // whatever the angles are. Parallel sheets on a straight path have equal angles and get 0, so
    // kind 1 is left for parallel sheets met at different angles, such as 0 and 20 degrees. The
    // rest stay 3.
    if (!(taper > 1e-6 - QV_RESABS && taper < 1e-6 + QV_RESABS))
        kind = 2;
    else if (std::fabs(as - ae) < QV_RESABS)
        kind = 0;
    else if (parallel(ns, ne) != 0)
        kind = 1;
    feature->SetSweepKind(kind);
}

// Surface kinds 1 and 3 settle the code without reading the curve. Otherwise curve kinds 0 to 7
// are stored as they are, and a value such as -1 or 12 becomes 8.
void WQCSweepRecognizer::SetSketchCurveCode(WQCSweepSketch* sketch, const QVFace& face) {
    if (!sketch) return;
    const int kind = GetFaceSurfaceKind(face);
    if (kind == 1) {
        sketch->SetCurveCode(0);
    } else if (kind == 3) {
        sketch->SetCurveCode(1);
    } else {
        const int code = GetCurveKind(QVCurve(sketch->GetCurveTag()));
        sketch->SetCurveCode(code >= 0 && code <= 7 ? code : 8);
    }
}

// Set members that already share an edge with the face are skipped; one tangent meeting with
// another member is enough for 1. If there is no other member, as with an empty set, the answer is
// also 1.
int WQCSweepRecognizer::IsTangentToFaceSet(int face, AQVList<int> faces) {
    int metOther = 0;
    const QVTagList candidateLoop = OuterCoEdges(face);
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (!GetCoEdgeBetweenFaces(QVFace(faces[i]), QVFace(face), nullptr).IsNull()) continue;
        metOther = 1;
        const QVTagList otherLoop = OuterCoEdges(faces[i]);
        for (int a = 0; a < candidateLoop.num_entry(); ++a)
            for (int b = 0; b < otherLoop.num_entry(); ++b) {
                const QVEdge ea = QVCoEdge(candidateLoop[a]).GetEdge(), eb = QVCoEdge(otherLoop[b]).GetEdge();
                QVPosition as, ae, bs, be;
                if (GetEdgeEndPoints(ea, &as, &ae) != 2 || GetEdgeEndPoints(eb, &bs, &be) != 2) continue;
                QVPosition shared;
                // One common end is tested per edge pair: when both ends coincide, the start of
                // the first edge is used.
                if (as == bs || as == be)
                    shared = as;
                else if (ae == bs || ae == be)
                    shared = ae;
                else
                    continue;
                double ta = 0.0, tb = 0.0;
                QVUnitVector ua, ub;
                const QVCurve ca = ea.GetCurve(), cb = eb.GetCurve();
                if (!GetCurveParamAt(ca, shared, &ta) || !GetCurveParamAt(cb, shared, &tb)) continue;
                EvalCurveTangent(ca, ta, ua);
                EvalCurveTangent(cb, tb, ub);
                // Curve directions are independent of how the edges meet, so opposite tangents
                // count as tangent too.
                if (ua == ub || ua == -ub) return 1;
            }
    }
    return metOther ? 0 : 1;
}

// For each face, takes the last edge in loop order that holds the point and is not the ignored
// one, and tests the face across it with IsTangentToFaceSet. The first that passes is returned,
// otherwise a null face.
QVFace WQCSweepRecognizer::FindTangentNeighbourFace(AQVList<int> faces, const QVPosition& point, int ignoredEdge) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        int last = 0;
        const AQVList<int> edges = FaceEdges(faces[i]);
        for (int k = 0; k < edges.GetCount(); ++k)
            if (edges[k] != ignoredEdge && QVEdge(edges[k]).IsOnEdge(point)) last = edges[k];
        if (!last) continue;
        const QVCoEdge c = GetEdgeFirstCoEdge(QVEdge(last));
        QVFace neighbour = c.GetAdjacentFace();
        // The edge's first co-edge may lie on either side, so the side that is not the current
        // face is chosen.
        if (neighbour.GetTag() == faces[i]) neighbour = c.GetFace();
        if (IsTangentToFaceSet(neighbour.GetTag(), faces)) return neighbour;
    }
    return QVFace();
}


// Keeps the first edge and rebuilds the list behind it, reading each later region through its
// first face. A region that offers no fitting edge adds nothing, and the chain goes on from the
// last edge found. The checks up front leave the list untouched; an empty region met later returns
// 0 with the list already rewritten.
int WQCSweepRecognizer::ChainPathEdgesAcrossRegions(AQVList<int>& edges, AQVList<QVRegion*>& regions) {
    if (edges.GetCount() == 0 || regions.GetCount() < 2) return 0;
    if (!regions[0] || regions[0]->GetFaceList().GetCount() == 0) return 0;
    int current = edges[0];
    int currentFace = regions[0]->GetFaceList()[0];
    edges.RemoveAll();
    edges.Append(current);
    for (int r = 1; r < regions.GetCount(); ++r) {
        if (!regions[r]) continue;
        if (regions[r]->GetFaceList().GetCount() == 0) return 0;
        const int face = regions[r]->GetFaceList()[0];
        const QVTagList outer = OuterCoEdges(face);
        for (int k = 0; k < outer.num_entry(); ++k) {
            const int edge = QVCoEdge(outer[k]).GetEdge().GetTag();
            int a = 0, b = 0;
            EdgeFaces(edge, a, b);
            if (EdgesShareVertex(edge, current) && a != currentFace && b != currentFace) {
                edges.Append(edge);
                current = edge;
                // This also ends the choice for the region: the remaining edges of this loop
                // border `face`, so the test above now rejects them.
                currentFace = face;
            }
        }
    }
    return 1;
}


// Compares the number of holes, not their shape or place: one hole in each face matches, none in
// either matches, one against two does not.
int WQCSweepRecognizer::HaveMatchingInnerLoops(const AQVList<int>& faces) {
    if (faces.GetCount() != 2) return 0;
    for (int i = 0; i < 2; ++i)
        if (GetFaceNumOuterLoops(QVFace(faces[i])) < 1) return 0;
    return QVFace(faces[0]).GetNumInnerLoops() == QVFace(faces[1]).GetNumInnerLoops() ? 1 : 0;
}

