/*
 * Answers geometric questions about coedges, bodies, boundaries and face lists by measuring
 * closest points, directions and turning angles. The search for a blended coedge measures each
 * candidate through the closest-point function, which in turn needs the coedge's sense to convert
 * an edge parameter into a coedge parameter. The test for closed curved faces rests on the angle
 * that an outer loop sweeps about an interior point. The two face filters edit the caller's list
 * in place, and no result is kept between calls.
 */
#include "pockets/profiler/ProfilerFinalGeometry.h"

#include <cmath>
#include <limits>

#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"

namespace {

constexpr double kFinalFine = 1e-8;
constexpr double kFinalFullTurn = 6.2831853071796;

// 1 when the coedge runs along its edge: it starts where the edge starts (or, on a closed edge,
// its start tangent agrees with the edge's direction at the start).
int RunsWithEdge(const QVCoEdge& coedge, const QVEdge& edge) {
    QVPosition a;
    QVPosition b;
    // An edge without end points is taken as running with its coedge, so its parameter is later
    // used unconverted.
    if (!GetEdgeEndPoints(edge, &a, &b))
        return 1;
    const QVPosition start = GetCoEdgeStartPos(coedge);
    if (!a.ArePosSame(b, kFinalFine))
        return start.ArePosSame(a, kFinalFine) ? 1 : 0;
    // A closed edge: the coedge's parameters fall along it when it runs with the edge.
    double s0 = 0.0;
    double s1 = 0.0;
    // Both ends coincide here, so the start point cannot tell the sense and the parameter range
    // decides. A coedge that gives no range counts as running with the edge.
    return !CoEdgeParamRange(coedge, s0, s1) || s1 >= s0 ? 1 : 0;
}

// The angle the outer loop turns through about the point, seen along the normal.
double OuterLoopAngularSpan(const QVFace& face, const QVPosition& centre, const QVUnitVector& normal) {
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    double total = 0.0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        double s = 0.0;
        double e = 0.0;
        if (!CoEdgeParamRange(coedge, s, e))
            continue;
        // Each coedge is walked in 64 steps and the signed angles between successive directions
        // are added up. A circle about its centre turns 2π/64, about 0.098, per step and ends at a
        // full turn; a loop that does not enclose the point cancels out to about zero. A step must
        // turn less than half a turn, since atan2 cannot tell a larger one from a turn the other
        // way.
        const int n = 64;
        QVVector previous;
        for (int k = 0; k <= n; ++k) {
            const QVPosition p = CoEdgePositionAtParam(coedge, s + (e - s) * k / n);
            QVVector v = p - centre;
            // The part along the normal is removed, so the angle is measured in the plane even
            // when the centre lies off it.
            v = v - (v % normal) * normal;
            if (k > 0 && v.len() > 0.0 && previous.len() > 0.0)
                total += std::atan2((previous * v) % normal, previous % v);
            previous = v;
        }
    }
    // The sign depends on the sense of the loop against the normal, which callers need not know.
    return std::fabs(total);
}

} // namespace

QVPosition GetClosestPointOnCoEdge(const QVPosition& point, const QVCoEdge& coedge, double& u) {
    // Set before the null test, so a null coedge leaves a value that no real parameter is mistaken
    // for.
    u = std::numeric_limits<double>::max();
    if (coedge.IsNull())
        return QVPosition(0, 0, 0);
    const QVEdge edge = coedge.GetEdge();
    QVPosition closest;
    double t = 0.0;
    GetClosestPointOnEdge(edge, point, closest, &t);
    u = t;
    // Against the edge, the way left to the edge's end is the way covered from the coedge's start.
    // On an edge from 0 to 10 with t = 3, a coedge ranging from 0 to 10 gives u = 0 + 7 = 7, and
    // one ranging from 10 down to 0 gives u = 10 - 7 = 3. If either range cannot be read, u stays
    // the edge's parameter.
    if (!RunsWithEdge(coedge, edge)) {
        const MILResult<double> t1 = MILEdge(edge.GetTag()).GetEndParam();
        double s0 = 0.0;
        double s1 = 0.0;
        if (t1.IsOk() && CoEdgeParamRange(coedge, s0, s1))
            u = s1 > s0 ? s0 + (t1.Value() - t) : s0 - (t1.Value() - t);
    }
    return closest;
}

QVPosition FindNearestBlendedCoEdge(const QVFace& face, const QVCoEdge& g, const QVVector& direction,
                                    QVCoEdge& nearest, double& u) {
    QVPosition result(0, 0, 0);
    if (face.IsNull() || g.IsNull())
        return result;
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    McPocketRecognitionContext context;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge c(outer[i]);
        QVCoEdge beyond;
        CflFeature* blend = nullptr;
        int crossed = 0;
        if (context.ResolveBlendedEdge(c, beyond, blend, crossed, 1) != 1)
            continue;
        const QVPosition middle = c.GetMidPos();
        double t = 0.0;
        // Measured from the middle of the candidate to g, not between the closest points of the
        // two. The result is that middle, while the parameter belongs to g, so the two outputs
        // describe opposite ends of the same way.
        const QVPosition x = GetClosestPointOnCoEdge(middle, g, t);
        const QVVector w = x - middle;
        if (parallel(w, direction) != 0 && w.len() < best - QV_RESABS) {
            best = w.len();
            result = middle;
            nearest = c;
            u = t;
        }
    }
    return result;
}

int IsPointInsideBody(const QVPosition& point, const QVBody& body) {
    if (body.IsNull())
        return 0;
    QVTagList faces;
    body.GetAllFaces(faces);
    QVPosition nearest;
    int nearestFace = 0;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < faces.num_entry(); ++i) {
        const MILResult<QVPosition> c = MILFace(faces[i]).GetClosestPointOn(point);
        if (!c.IsOk())
            continue;
        const double d = (c.Value() - point).len();
        // On a tie the first face met is kept, as happens when the nearest point lies on an edge
        // shared by two faces; the edge test below then decides instead of that face's normal.
        if (d < best) {
            best = d;
            nearest = c.Value();
            nearestFace = faces[i];
        }
    }
    // Zero means that no face gave a closest point; a point on the surface counts as outside.
    if (nearestFace == 0 || best < kFinalFine)
        return 0;
    const QVFace face(nearestFace);
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVEdge edge = QVCoEdge(coedges[i]).GetEdge();
        // On an edge two normals meet and one alone can mislead, so the convexity of the edge
        // answers. The first edge found to hold the nearest point settles it.
        if (!edge.IsOnEdge(nearest))
            continue;
        switch (GetEdgeFirstCoEdge(edge).GetConvexity()) {
        case 1:
        case 3:
            return 1;
        default:
            return 0;
        }
    }
    // For a top face at z = 10 with its normal up, a point at z = 8 gives +2 and is inside, and a
    // point at z = 12 gives -2 and is outside.
    return (nearest - point) % face.GetNormalAtPos(nearest) > kFinalFine ? 1 : 0;
}

QVBoundary* FindBoundaryOnPlane(const AQVList<QVBoundary*>& boundaries, const QVPosition& point,
                                const QVUnitVector& normal) {
    if (boundaries.GetCount() == 0)
        return nullptr;
    for (int i = 0; i < boundaries.GetCount(); ++i) {
        QVBoundary* boundary = boundaries[i];
        if (!boundary || boundary->GetCount() == 0)
            continue;
        AQVList<int> coedges;
        GetFinCoEdgeTags(*boundary, coedges);
        if (coedges.GetCount() == 0)
            continue;
        // One point stands for the whole boundary, so this relies on the boundary being planar and
        // parallel to the wanted plane.
        const QVPosition p = GetCoEdgeStartPos(QVCoEdge(coedges[0]));
        if (std::fabs((p - point) % normal) <= kFinalFine)
            return boundary;
    }
    // The fallback is the first entry as it stands, also when the loop passed over it as null or
    // empty.
    return boundaries[0];
}

int KeepFacesTouchingPocket(const McPocketSheetModel* model, QVMcPocketFeature* a, QVMcPocketFeature* b,
                            const QVUtilSheetFeature* sheet, AQVList<int>& faces) {
    // The cast serves the lookup alone, since the list holds non-const pointers; the sheet is not
    // changed.
    if (model && model->m_mergedSheets.Find(const_cast<QVUtilSheetFeature*>(sheet)))
        return 1;
    if (!a || !b || b->GetFaceList6().GetCount() != 0 || faces.GetCount() <= 1)
        return 1;
    AQVList<int> touching;
    touching.AddAllUnique(a->GetFaceList1());
    touching.AddAllUnique(a->GetFaceList4());
    AQVList<int> blends;
    CollectCflFeatureFaces(a->GetCflFeatures(), blends);
    touching.AddAllUnique(blends);
    QVFaceUtil util;
    // The index advances when a face stays. After a removal the next face slides into the same
    // place: dropping the second of three puts the third at index 1, where it is tested next.
    for (int i = 0; i < faces.GetCount();) {
        QVTagList common;
        util.CollectCommonEdgesWithFace(faces[i], touching, common);
        if (common.num_entry() == 0)
            faces.remove(i);
        else
            ++i;
    }
    return faces.GetCount() > 0 ? 1 : 0;
}

void DropClosedCurvedFaces(AQVList<int>& faces) {
    AQVList<int> kept;
    AQVList<int> straight;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        QVTagList outer;
        GetFaceLoopEdges(face, &outer, nullptr);
        bool hasLine = false;
        for (int k = 0; k < outer.num_entry() && !hasLine; ++k)
            hasLine = QVCoEdge(outer[k]).GetSimpleCurveKind(nullptr, nullptr) == 0;
        // One straight edge is enough to keep a face, whatever its other edges are, so the angle
        // is not measured for it.
        if (hasLine) {
            straight.AddUnique(faces[i]);
            continue;
        }
        QVPosition planePoint;
        QVUnitVector normal;
        // A curved outline on a face that is not planar has no single normal to measure about, so
        // such a face is kept.
        if (GetPlanarFaceParams(face, planePoint, normal)) {
            const double span = OuterLoopAngularSpan(face, GetFaceInteriorPoint(face), normal);
            // The span must match a full turn within 2e-8. A disc reaches it and is dropped; a
            // loop with a coedge that gives no range sums to less and stays.
            if (std::fabs(span - kFinalFullTurn) <= 2 * kFinalFine)
                continue;
        }
        kept.Add(faces[i]);
    }
    kept.AddAllUnique(straight);
    faces = kept;
}
