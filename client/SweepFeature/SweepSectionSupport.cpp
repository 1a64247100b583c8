/*
 * Puts integer-tag wrappers around kernel queries on faces, edges and co-edges, so that section
 * recognition can ask about planes, shared ends and adjacency without building handles itself. The
 * query half holds no state: each call looks its entities up again by tag. The other half disposes
 * of results, and there order counts, because a feature's sheets and curves can be reached only
 * through the tags it and its sketches hold.
 */
#include "SweepFeature/SweepSectionSupport.h"

#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

namespace sweep_section {

double ToDegrees(double radians) { return radians * 180.0 / 3.14159265358979; }

double AngleDegrees(const QVVector& a, const QVVector& b) {
    double angle = 0.0;
    if (!a.angle(b, angle)) return 0.0;
    return ToDegrees(angle);
}

QVUnitVector UnitPlaneNormal(int face) {
    if (!face) return QVNullUnitVector;
    const QVUnitVector n = GetPlanarFaceNormal(MILFace(face)).GetValue();
    return n.normalize();
}

int IsParallelUnit(const QVUnitVector& a, const QVUnitVector& b, double tolerance) {
    const double dot = static_cast<const QVVector&>(a) % static_cast<const QVVector&>(b);
    // The inner fabs makes opposite normals count as parallel: a dot of -1 gives |1 - 1| = 0 and
    // passes, while perpendicular vectors give |0 - 1| = 1 and fail.
    return std::fabs(std::fabs(dot) - 1.0) < tolerance ? 1 : 0;
}

void EdgeEnds(int edge, QVPosition& start, QVPosition& end) {
    const QVEdge e(edge);
    start = GetEdgeStartPos(e);
    end = e.GetEndPos();
}

int EdgesTouch(int edgeA, int edgeB) {
    if (!edgeA || !edgeB) return 0;
    QVPosition sa, ea, sb, eb;
    EdgeEnds(edgeA, sa, ea);
    EdgeEnds(edgeB, sb, eb);
    return (sa.distance(sb) < QV_RESABS || sa.distance(eb) < QV_RESABS || ea.distance(sb) < QV_RESABS ||
            ea.distance(eb) < QV_RESABS)
               ? 1
               : 0;
}

// The four end pairings are tried in turn and the first match decides, so two edges that share
// both ends are measured from the first edge's start. With A from (0,0,0) to (1,0,0) and B from
// (1,2,0) to (1,0,0), only the two end positions meet, which gives a = (-1,0,0) and b = (0,2,0).
// On a return of 0 both outputs are left as they were.
int ChordsFromSharedEnd(const QVPosition& sa, const QVPosition& ea, const QVPosition& sb, const QVPosition& eb,
                        QVVector& a, QVVector& b) {
    if (sa.distance(sb) < QV_RESABS) {
        a = ea - sa;
        b = eb - sb;
    } else if (sa.distance(eb) < QV_RESABS) {
        a = ea - sa;
        b = sb - eb;
    } else if (ea.distance(sb) < QV_RESABS) {
        a = sa - ea;
        b = eb - sb;
    } else if (ea.distance(eb) < QV_RESABS) {
        a = sa - ea;
        b = sb - eb;
    } else {
        return 0;
    }
    return 1;
}

int CoEdgesTouch(int a, int b) {
    if (!a || !b) return 0;
    return EdgesTouch(QVCoEdge(a).GetEdge().GetTag(), QVCoEdge(b).GetEdge().GetTag());
}

QVTagList FirstOuterLoopCoEdges(int face) {
    QVTagList coedges;
    if (!face) return coedges;
    const QVLoop loop = QVFace(face).GetOuterLoop();
    if (!loop.IsNull()) loop.GetCoEdges(coedges);
    return coedges;
}

int ShareEdge(int a, int b) { return a && b && AreFacesAdjacentOrTouching(QVFace(a), QVFace(b), 0) ? 1 : 0; }

int ConvexityToward(int face, int other) {
    const QVCoEdge coedge = GetCoEdgeBetweenFaces(QVFace(face), QVFace(other), nullptr);
    if (coedge.IsNull()) return 8;
    return coedge.GetConvexity();
}

QVPosition InteriorPoint(int face) { return GetFaceInteriorPoint(QVFace(face)); }

int PointOnFace(int face, const QVPosition& point) { return IsPointOnFace(QVFace(face), point, 0); }

void CollectEndPlaneFaces(const QVTagList& faces, int first, int second, QVTagList& out) {
    const QVUnitVector n1 = UnitPlaneNormal(first);
    const QVUnitVector n2 = UnitPlaneNormal(second);
    const QVPosition p1 = InteriorPoint(first);
    const QVPosition p2 = InteriorPoint(second);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const int face = faces[i];
        // Curved faces must go first, since the plane normal read below has a meaning only for
        // planar ones.
        if (!IsPlanar(face)) continue;
        const QVUnitVector m = UnitPlaneNormal(face);
        const QVPosition at = InteriorPoint(face);
        // Parallel normals alone would also accept offset planes. With the first end on z = 0, a
        // face on z = 5 passes the normal test but fails the point test.
        if (IsParallelUnit(m, n1, kTightTolerance) && p1.is_on_plane(at, m)) {
            out.PushUnique(face);
            continue;
        }
        if (IsParallelUnit(m, n2, kTightTolerance) && p2.is_on_plane(at, m)) out.PushUnique(face);
        if (out.num_entry() == 2) break;
    }
}

// The tag is tested before use and the handle is reset afterwards, so a second call on the same
// handle does nothing.
void DeleteBodyIfAlive(QVBody& body) {
    if (body.GetTag() != 0 && MDLIsEntity(body.GetTag())) body.DeleteBody();
    body = QVBody();
}

// Works on a local handle, so the caller's own tag value is unchanged and no longer names a body
// once the call has deleted it.
void DeleteBodyIfAlive(int tag) {
    QVBody body(tag);
    DeleteBodyIfAlive(body);
}

void DeleteBodiesExcept(const QVTagList& bodies, int keep) {
    for (int i = 0; i < bodies.num_entry(); ++i)
        if (bodies[i] != keep) DeleteBodyIfAlive(bodies[i]);
}

void DiscardSweepFeature(WQCSweepFeature* feature) {
    if (!feature) return;
    DeleteBodyIfAlive(feature->GetStartSheet());
    // Both ends may name one sheet, which must be deleted just once.
    if (feature->GetEndSheet() != feature->GetStartSheet()) DeleteBodyIfAlive(feature->GetEndSheet());
    for (int i = 0; i < feature->GetSketches().GetCount(); ++i) {
        const WQCSweepSketch* sketch = feature->GetSketches()[i];
        if (!sketch || !sketch->GetCurveTag()) continue;
        QVCurve curve(sketch->GetCurveTag());
        DeleteCurveEntity(curve);
    }
    // Comes last because the destructor deletes the sketches, and the curve tags read in the loop
    // above live in them.
    delete feature;
}

}  // namespace sweep_section
