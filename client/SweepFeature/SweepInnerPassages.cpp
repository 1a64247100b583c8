// Inner passages of a sweep with islands: every convex hole of the start face is joined to a hole
// of the end face by faces swept the same way, which join the side faces. Also the one-boundary
// test and the two curve directions of the region recognition.
#include <cmath>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVLoop.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "SweepFeature/SweepSectionRecord.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

using namespace sweep_detail;

namespace {

// Upper limit on the steps of one walk from a co-edge of a hole.
constexpr int kPassageSteps = 20;

}  // namespace

// Returns 0 when the hole counts differ or a passage fails its test. With no convex holes on
// either end the loop does not run and the answer is 1.
int WQCSweepRecognizer::AddInnerPassages(SweepSectionRecord& record) {
    QVTagList a, b;
    GetConvexInnerLoops(record.startFace.GetTag(), a);
    GetConvexInnerLoops(record.endFace.GetTag(), b);
    if (a.num_entry() != b.num_entry()) return 0;
    int r = 1;
    const int kind = record.pathKind;
    for (int i = 0; i < a.num_entry() && r; ++i) {
        AQVList<int> passage;
        r = CollectPassageFaces(a[i], record.endFace.GetTag(), passage);
        if (!r) break;
        // A separate record, because the sweep tests write end faces, path and kind into the one
        // they are given; the outer sweep's own values stay as they were.
        SweepSectionRecord inner;
        inner.startFace = record.endFace;
        r = BuildSections(passage, record.capFaces, inner);
        if (!r) break;
        // The passage must pass the same test as the outside: kind 1 comes from the straight test,
        // 0 from the path test.
        r = kind == 1 ? TestStraightSweep(inner, 0) : TestPathSweep(inner, 0);
        if (!r) break;
        record.faces.AddAll(passage);
    }
    // Set however the loop ended, so only the return value tells whether all passages passed.
    record.done = 1;
    return r;
}

// Appends to `loops` without clearing it and returns how many were added; other holes are left
// out.
int WQCSweepRecognizer::GetConvexInnerLoops(int face, QVTagList& loops) {
    if (!face) return 0;
    QVTagList inner;
    GetFaceOuterInnerLoops(QVFace(face), nullptr, &inner);
    int added = 0;
    for (int i = 0; i < inner.num_entry(); ++i)
        if (IsConvexLoop(inner[i])) {
            loops.push(inner[i]);
            ++added;
        }
    return added;
}

int WQCSweepRecognizer::IsConvexLoop(int loop) {
    const QVCoEdge first = QVLoop(loop).GetFirstCoEdge();
    if (first.IsNull()) return 0;
    // The first co-edge speaks for the whole loop.
    const int code = first.GetConvexity();
    return code == 0 || code == 2;
}

// Walks from each co-edge of the hole towards the other end face. In a straight square hole each
// of the four walks crosses one wall and meets `otherEnd` on its second step, so `out` receives
// four faces. After a failure `out` may be partly filled.
int WQCSweepRecognizer::CollectPassageFaces(int loop, int otherEnd, AQVList<int>& out) {
    QVTagList coedges;
    QVLoop(loop).GetCoEdges(coedges);
    if (coedges.num_entry() == 0) return 0;
    const int start = QVLoop(loop).GetFace().GetTag();
    GeomUtil geometry;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        // From the end face across the co-edge, then on through the co-edge opposite the entry.
        QVCoEdge entry = GetPartnerCoEdge(QVCoEdge(coedges[i]));
        // Kept per walk, because walks from different co-edges may cross the same face; `out`
        // takes such a face once.
        AQVList<int> walked;
        for (int step = 0; step < kPassageSteps; ++step) {
            if (entry.IsNull()) return 0;
            const int face = entry.GetFace().GetTag();
            if (face == otherEnd) break;
            // Coming back to the face of the hole means that the passage does not lead through.
            if (face == start || !face) return 0;
            // A walk that comes round to a face it crossed runs in a circle.
            if (walked.Find(face)) return 0;
            walked.Append(face);
            out.AddUnique(face);
            QVTagList opposite;
            geometry.FindOppositeCoEdges(entry, &opposite, 0, 0, 0);
            int o = 0;
            for (int k = 0; k < opposite.num_entry() && !o; ++k)
                if (opposite[k] != entry.GetTag()) o = opposite[k];
            if (!o) {
                // A band of two closed loops (a torus or cylinder ring): the other loop lies opposite.
                const QVTagList outer = OuterCoEdges(face);
                for (int k = 0; k < outer.num_entry() && !o; ++k)
                    if (QVCoEdge(outer[k]).GetLoop().GetTag() != entry.GetLoop().GetTag()) o = outer[k];
            }
            if (!o) return 0;
            // The partner of the opposite co-edge lies on the next face, which the next step
            // enters.
            entry = GetPartnerCoEdge(QVCoEdge(o));
        }
    }
    return 1;
}

// A disc-like patch has one boundary and gives 1; the open wall of a tube has two and gives 0.
int WQCSweepRecognizer::HasOneBoundary(const AQVList<int>& faces) {
    if (faces.GetCount() == 0) return 0;
    return QVRegion(faces, 1).GetBoundaryList().GetCount() == 1 ? 1 : 0;
}

int GetCurveChordNormal(const QVCurve& curve, QVUnitVector& normal) {
    QVInterval range;
    if (curve.IsNull() || !GetCurveInterval(curve, range)) return 0;
    const double s = range.low(), e = range.high();
    // An unbounded curve has no usable middle or quarter point.
    if (!std::isfinite(s) || !std::isfinite(e)) return 0;
    // The end point is left out, since on a closed curve it coincides with the start. On a unit
    // circle run from 0 to 2 pi the points are (1,0), (-1,0) and (0,1), so a * b is (0,0,-2) and
    // the normal is -z.
    const QVPosition p0 = EvalCurveAt(curve, s), pm = EvalCurveAt(curve, s + (e - s) / 2.0),
                     pq = EvalCurveAt(curve, s + (e - s) / 4.0);
    const QVVector a = pm - p0, b = pq - p0, c = pq - pm;
    for (const QVVector& k : {a * b, a * c, b * c})
        if (k.len() > QV_RESABS) {
            normal = normalise(k);
            return 1;
        }
    // Points on one line span no plane; `normal` is left unchanged.
    return 0;
}

int GetCurveLineDirection(const QVCurve& curve, QVUnitVector& direction) {
    if (curve.IsNull()) return 0;
    const int kind = GetCurveKind(curve);
    if (kind == 0) {
        QVPosition point;
        QVVector along;
        if (!GetCurveLineParams(curve, point, along) || along.len() < QV_RESABS) return 0;
        direction = normalise(along);
        return 1;
    }
    if (kind == 1 || kind == 2) return 0;
    QVInterval range;
    if (!GetCurveInterval(curve, range)) return 0;
    // A curve of another kind may still be straight. A temporary wire is built from it, and the
    // curve kind of its single edge decides.
    QVBody wire;
    if (!MakeCurveWireBody(curve, range, wire) || wire.IsNull()) return 0;
    int result = 0;
    QVTagList edges;
    wire.GetAllEdges(edges);
    if (edges.num_entry() == 1) {
        const QVEdge edge(edges[0]);
        QVPosition s, e;
        // The edge needs two distinct end points, or there would be no direction to normalise.
        if (GetEdgeCurveKind(edge) == 0 && GetEdgeEndPoints(edge, &s, &e) == 2 &&
            (e - s).len() > QV_RESABS) {
            direction = normalise(e - s);
            result = 1;
        }
    }
    // Reached whether or not a direction was found, so the temporary wire does not stay behind.
    wire.DeleteBody();
    return result;
}
