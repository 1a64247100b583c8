// Strategies 3 and 4 of blend-face removal: curved edge blends (a ring all the way round, or a
// patch with two ends) and general edge blends.
#include <cmath>

#include "Chamfil/Recognise/CflRemoveShared.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The surface kind of a face: 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 free-form,
// 5 not determined; a free-form face is typed by its simplified geometry.
int CurvedSurfaceKind(const QVFace& face) {
    // A failed query, a null face and a type outside 0 to 4 all come out as 5, so callers can
    // compare with one kind and need no check of their own. For a null face the query is not made
    // at all.
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    if (face.IsNull() || face.GetSurfaceType(type, fromCache).GetValue() != 1)
        return 5;
    return type >= 0 && type <= 4 ? type : 5;
}

// Goes through the base class to the surface attached in the kernel, not the simplified geometry
// that CurvedSurfaceKind reports. The two can differ: a converted plane has kind 0 here while its
// attached surface is free-form.
QVSurface CurvedSurfaceOf(const QVFace& face) {
    return QVSurface(face.MILFace::GetSurface().GetTag());
}

// The faces adjacent to the face across all its loops, each once; empty for a face that is gone.
QVTagList CurvedAdjacentFaces(const QVFace& face) {
    // The validity test matters because callers ask again after a removal, when the blend face may
    // have been deleted; they then get an empty list and repair nothing.
    QVTagList faces;
    if (face.IsValid())
        GetAdjacentFacesByLoop(face, faces, nullptr, nullptr);
    return faces;
}

// Deletes every curve of the list but the first.
void CurvedKeepFirst(QVTagList& curves) {
    // An empty list or a single curve is left as it is. The list keeps the tags of the deleted
    // curves, so after the call only entry 0 may be used.
    for (int i = 1; i < curves.GetCount(); ++i) {
        QVCurve extra(curves[i]);
        DeleteCurveEntity(extra);
    }
}

// Gives the edge a reversed copy of the curve.
void CurvedAttachReversed(const QVGeomAttacher& attacher, const QVEdge& edge, const QVCurve& curve) {
    const QVCurve reversed = curve.GetReversed();
    if (reversed.IsValid())
        (void)attacher.AttachCurve(edge, reversed, 1, 1);
}

// The distance of the position from the plane, or from the cylinder (half-angle 0) with the axis
// through the point.
double CurvedOffAnalytic(const QVPosition& p, bool plane, const QVPosition& point, const QVUnitVector& direction,
                         double radius) {
    // On vectors % is the dot product and * the cross product. For the plane, the height along the
    // normal counts the same on both sides. For the cylinder, the part along the axis is taken out
    // first: with the axis along z through the origin, radius 5 and p = (3, 4, 7), across is (3,
    // 4, 0) with length 5, so the distance is 0.
    const QVVector d = p - point;
    if (plane)
        return std::fabs(d % direction);
    const QVVector across = d - QVVector(direction) * (d % direction);
    return std::fabs(across.len() - radius);
}

// A face whose kernel surface is free-form but whose simplified geometry is a plane or a cylinder,
// as faces converted to B-surfaces are, gets that plane or cylinder as its surface when its
// vertices, the mid points of its coedges and its B-surface all lie on it. A converted face's
// B-surface ends at the face's boundary, where the blend meets it: the sharp edge that replaces the
// blend lies beyond it, so neither would the supports meet there nor could they carry the new edge.
// The analytic surface runs on as the analytic copy's does. Other faces are left alone.
void CurvedGiveAnalyticSurface(const QVFace& face) {
    if (face.IsNull() || !face.IsValid())
        return;
    // Only a face whose attached surface is free-form goes on. A face that already has its plane
    // or cylinder stops here, so calling this again for the same face changes nothing.
    int kernelType = MIL_SURFACE_UNKNOWN;
    if (face.MILFace::GetSurface().GetType(&kernelType).GetStatus() != MIL_OK || kernelType != MIL_SURFACE_OTHER)
        return;
    const int kind = CurvedSurfaceKind(face);
    QVPosition point;
    QVUnitVector direction;
    double radius = 0.0, halfAngle = 0.0;
    if (kind == 0) {
        if (face.GetPlaneParams(point, direction).GetStatus() != MIL_OK)
            return;
    } else if (kind == 1) {
        // A cone is refused, since CurvedOffAnalytic measures against one constant radius. The
        // negated comparison also refuses a radius that is not a number.
        if (face.GetConeParams(point, radius, halfAngle, direction).GetStatus() != MIL_OK ||
            std::fabs(halfAngle) > 1e-11 || !(radius > QV_RESABS))
            return;
    } else {
        return;
    }
    QVTagList coedges;
    face.MILFace::GetCoEdges(coedges);
    // Without coedges there would be no boundary point to test and no sample point for choosing
    // the sense further down.
    if (coedges.GetCount() == 0)
        return;
    QVPosition sample;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        const MILResult<QVPosition> mid = c.MILCoEdge::GetMidPos();
        if (mid.GetStatus() != MIL_OK)
            return;
        // The first mid point is kept as the place where the face normal and the new surface's
        // normal are compared; it has to pass the distance test like the others.
        if (i == 0)
            sample = mid.GetValue();
        if (CurvedOffAnalytic(mid.GetValue(), kind == 0, point, direction, radius) > QV_RESABS)
            return;
        // Start positions are enough to cover the vertices, because the end of a coedge is the
        // start of the next one in its loop.
        const MILResult<QVPosition> start = c.MILCoEdge::GetStartPos();
        if (start.GetStatus() == MIL_OK &&
            CurvedOffAnalytic(start.GetValue(), kind == 0, point, direction, radius) > QV_RESABS)
            return;
    }
    // The surface itself, not only the face's boundary, on the analytic one: a grid over its
    // parameter box.
    const QVSurface own = CurvedSurfaceOf(face);
    QVParBox uv;
    if (own.GetUVRange(uv).GetStatus() != MIL_OK)
        return;
    // Both ends of the ranges are included, which gives 7 by 7 = 49 points. For a u range from 0
    // to 3, i = 2 gives 0 + 3 * 2 / 6 = 1. One point off by more than QV_RESABS leaves the face
    // unchanged.
    constexpr int kGrid = 6;
    for (int i = 0; i <= kGrid; ++i) {
        for (int j = 0; j <= kGrid; ++j) {
            const double u = uv.u_range().low() + uv.u_range().length() * i / kGrid;
            const double v = uv.v_range().low() + uv.v_range().length() * j / kGrid;
            QVPosition at;
            QVUnitVector normal;
            if (!own.Evaluate(u, v, at, normal) ||
                CurvedOffAnalytic(at, kind == 0, point, direction, radius) > QV_RESABS)
                return;
        }
    }
    // The new surface is made only after all the tests have passed. Until it is attached it
    // belongs to no face, so the exits below that leave it unattached delete it.
    QVModelOps ops;
    QVSurface analytic;
    if (kind == 0) {
        if (!ops.CreatePlane(point, direction, analytic) || analytic.IsNull())
            return;
    } else if (!ops.CreateCylinder(radius, point, direction, analytic) || analytic.IsNull()) {
        return;
    }
    // The face keeps its side: the sense that turns the new surface's normal the way the face's
    // normal points.
    const QVUnitVector faceNormal = face.GetNormalAtPos(sample);
    QVUnitVector surfaceNormal;
    // A proper unit normal has length 1, so a length below 0.5 means that no direction was found
    // and the sense could not be decided.
    if (analytic.MILSurface::GetNormalAtPoint(sample, surfaceNormal).GetStatus() != MIL_OK ||
        QVVector(faceNormal).len() < 0.5 || QVVector(surfaceNormal).len() < 0.5) {
        analytic.Delete();
        return;
    }
    // With a face normal of (0, 0, 1) and a surface normal of (0, 0, -1) the product is -1 and the
    // sense 0; normals pointing the same way give 1. A wrong sense would turn the face inside out.
    const int sense = QVVector(faceNormal) % QVVector(surfaceNormal) > 0.0 ? 1 : 0;
    if (!QVGeomAttacher().AttachSurface(face, analytic, sense))
        analytic.Delete();
}

// A slit face at the partner of the blend-loop coedge when the face across is curved; the face made
// (or met again) is appended to madeFaces. 0 when making it failed.
int CurvedSlitAcross(CflFilletRemover& remover, const QVCoEdge& coedge, AQVList<int>& madeFaces) {
    int ok = 0;
    // Success and the face are reported separately: ok with a face of 0 means that there was
    // nothing to make, and it must not be taken for a failure.
    const int face = remover.MakeSlitFace(coedge.GetPartner().GetTag(), ok);
    if (!ok)
        return 0;
    if (face != 0)
        madeFaces.Append(face);
    return 1;
}

// The faces around the blend face get the analytic surfaces of their simplified geometry.
void CurvedGiveAnalyticSurfacesAround(const QVFace& blend) {
    const QVTagList faces = CurvedAdjacentFaces(blend);
    for (int i = 0; i < faces.GetCount(); ++i)
        CurvedGiveAnalyticSurface(QVFace(faces[i]));
}

} // namespace

// Picks the method by counting the blend's coedges that belong to neither side. None means that
// the blend closes on itself as a ring, two means a patch with two ends; any other count removes
// nothing and returns 0.
int CflFilletRemover::RemoveCurvedEdgeBlend(CflFeature* feature, int body) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data)
        return 0;
    const QVFace blend(data->GetBlendFaces().FirstOrZero());
    QVTagList coedges;
    blend.MILFace::GetCoEdges(coedges);
    int ends = 0;
    // The side lists are searched by coedge tag here, whereas RemoveGeneralEdgeBlend compares edge
    // tags with its list of spring edges.
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (!data->GetSide1Edges().Find(coedges[i]) && !data->GetSide2Edges().Find(coedges[i]))
            ++ends;
    int result = 0;
    // This has to come before the removal, which types the supports and intersects their surfaces;
    // a surface that stops at the blend would give no sharp edge.
    if (ends == 0 || ends == 2)
        CurvedGiveAnalyticSurfacesAround(blend);
    if (ends == 0)
        result = RemoveRingBlend(feature, body);
    else if (ends == 2)
        result = RemoveCurvedBlendWithEnds(feature, body);
    // Runs after a failed removal as well. If the removal deleted the blend face, the list of
    // neighbours is empty and this does nothing.
    RepairFaultyFaces(CurvedAdjacentFaces(blend));
    return result;
}

// Turns the two spring edges of a ring into one sharp edge. Normally the supports are intersected,
// the curve goes onto edge r, and edge s is deleted together with the blend face. When the support
// at s is a torus, the blend face is kept instead: it gets a cone or plane built from the torus's
// tangent directions along s, and r moves to where that surface cuts the other support.
int CflFilletRemover::RemoveRingBlend(CflFeature* feature, int /*body*/) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data || data->GetSide1Edges().GetCount() == 0 || data->GetSide2Edges().GetCount() == 0)
        return 0;
    const QVFace blend(data->GetBlendFaces().FirstOrZero());
    const QVCoEdge c1(data->GetSide1Edges()[0]), c2(data->GetSide2Edges()[0]);
    // Kind 1 covers cones as well as cylinders. When neither support is of that kind, r is the
    // coedge of side 2.
    const bool c1OnCylinder = CurvedSurfaceKind(c1.GetAdjacentFace()) == 1;
    const QVCoEdge r = c1OnCylinder ? c1 : c2;
    const QVCoEdge s = c1OnCylinder ? c2 : c1;
    const QVFace gr = r.GetAdjacentFace(), gs = s.GetAdjacentFace();
    const bool tangentSurface = CurvedSurfaceKind(gs) == 3;

    QVModelOps ops;
    QVSurface t;
    QVSurface first, second;
    QVSurface grCopy;
    if (tangentSurface) {
        const QVPosition ps = s.MILCoEdge::GetStartPos().GetValue();
        const QVPosition pm = s.MILCoEdge::GetMidPos().GetValue();
        const QVVector ns = s.MILCoEdge::GetStartFaceNormal().GetValue();
        const QVVector nm = s.MILCoEdge::GetMidFaceNormal().GetValue();
        const QVVector ts = s.MILCoEdge::GetStartTangent().GetValue();
        const QVVector tm = s.MILCoEdge::GetMidTangent().GetValue();
        // The normal crossed with the tangent gives the direction that lies in the support and
        // runs straight across the edge. The lines in this direction from the start and the mid
        // point of s meet at the apex of the tangent cone.
        const QVVector ds = CflRemovalUnit(ns * ts), dm = CflRemovalUnit(nm * tm);
        QVPosition apex;
        const int found = CflRemovalLineLineNearest(ps, ds, pm, dm, apex);
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        QVCurve(s.GetEdge().MILEdge::GetCurve().GetTag()).GetCircleParams(centre, axis, radius);
        const QVVector ax = CflRemovalUnit(centre - apex);
        double cosine = ax % CflRemovalUnit(ps - apex);
        // Rounding can push the cosine just past 1 or -1, where acos would return not-a-number.
        // For a circle of radius 3 with the apex 4 from its centre, ps is 5 from the apex, the
        // cosine is 0.8 and phi about 0.6435 radians.
        cosine = cosine > 1.0 ? 1.0 : (cosine < -1.0 ? -1.0 : cosine);
        const double phi = std::acos(cosine);
        if (!found || std::fabs(phi) < QV_RESABS)
            (void)ops.CreatePlane(ps, ns, t);
        else
            (void)ops.CreateCone(&radius, &phi, centre, ax, ts, t);
        grCopy = CurvedSurfaceOf(gr).Copy();
        first = t;
        second = grCopy;
    } else {
        first = CurvedSurfaceOf(gs);
        second = CurvedSurfaceOf(gr);
    }
    QVTagList curves;
    if (first.IsValid() && second.IsValid())
        QVGeomUtil().SurfaceSurfaceXn(first, second, curves);
    // Only the copy may be deleted. In the other case first and second are the surfaces that the
    // support faces still use.
    if (tangentSurface && grCopy.IsValid())
        grCopy.Delete();
    if (curves.GetCount() == 0)
        return 0;
    CurvedKeepFirst(curves);
    const QVCurve k(curves[0]);

    const QVGeomAttacher attacher;
    const QVEulerOps euler;
    const QVEdge rEdge(r.GetEdge()), sEdge(s.GetEdge());
    // The curve goes onto r while both edges and the blend face still exist. If attaching fails,
    // the curve belongs to no edge and is deleted, and the topology is as it was.
    if (!attacher.AttachCurve(rEdge, k, 1, 1) && k.IsValid()) {
        QVCurve unused = k;
        DeleteCurveEntity(unused);
        return 0;
    }
    if (!tangentSurface) {
        // The ring form of the deletion is tried first and the general one only if that fails.
        // Either takes away s and the blend face, which leaves r as the edge between the two
        // supports.
        if (!euler.DeleteRingFace(sEdge, blend))
            (void)euler.DeleteEdgeWithFace(sEdge, blend);
    } else {
        (void)attacher.AttachSurface(blend, t, 1);
    }
    // The curve is read back from the edge, so that the reversed copy is made from what is
    // attached now.
    const QVCurve attachedCurve(rEdge.MILEdge::GetCurve().GetTag());
    if (MDLFace(gs.GetTag()).Check().GetValue() != 1)
        CurvedAttachReversed(attacher, rEdge, attachedCurve);
    // In the torus case the blend face is still there and is bounded by r, so it is checked along
    // with the support at r. The curve is read afresh because the step above may have reversed it
    // already; a second reversal then restores the first direction.
    if (tangentSurface &&
        (MDLFace(gr.GetTag()).Check().GetValue() != 1 || MDLFace(blend.GetTag()).Check().GetValue() != 1))
        CurvedAttachReversed(attacher, rEdge, QVCurve(rEdge.MILEdge::GetCurve().GetTag()));
    return 1;
}

// Replaces the rounded patch by flat faces that meet in a corner. The two end edges and the spring
// edge h are split, two new edges divide the blend into three faces, the new vertices move to the
// corner points, and planes and straight lines are put on the result. The face next to u is then
// dropped if the corner falls outside u's circle.
int CflFilletRemover::RemoveCurvedBlendWithEnds(CflFeature* feature, int /*body*/) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data || data->GetSide1Edges().GetCount() == 0 || data->GetSide2Edges().GetCount() == 0)
        return 0;
    const QVFace blend(data->GetBlendFaces().FirstOrZero());
    const QVCoEdge g(data->GetSide1Edges()[0]), f(data->GetSide2Edges()[0]);
    const QVFace e1 = g.GetAdjacentFace(), e2 = f.GetAdjacentFace();
    const bool e1Planar = CurvedSurfaceKind(e1) == 0, e2Planar = CurvedSurfaceKind(e2) == 0;
    const int convexity = g.GetConvexity();
    const bool smooth = convexity >= 2 && convexity <= 4;
    // Side 2 takes the role of u only if its support is planar and not in faceStates, and side 1
    // falls short in some way: not planar, in faceStates, or joined at an edge whose convexity is
    // outside 2 to 4. When both sides qualify, u stays on side 1.
    const bool swap = e2Planar && !faceStates.Contains(e2.GetTag()) &&
                      (!e1Planar || faceStates.Contains(e1.GetTag()) || !smooth);
    const QVCoEdge u = swap ? f : g;
    const QVCoEdge h = swap ? g : f;

    AQVList<int> ends, madeFaces;
    QVCoEdge start = u;
    // The walk has to follow the blend's own loop, so a coedge that lies on the support is
    // exchanged for its partner.
    if (start.GetFace().GetTag() != blend.GetTag())
        start = QVCoEdge(start.GetPartner().GetTag());
    QVCoEdge c = start;
    // The limit ends the walk even if the links never lead back to the start. The ends are
    // collected in loop order, so x1 is the first end met after u and x2 the second.
    for (int guard = 0; guard < 100000 && !c.IsNull(); ++guard) {
        if (!data->GetSide1Edges().Find(c.GetTag()) && !data->GetSide2Edges().Find(c.GetTag())) {
            if (!CurvedSlitAcross(*this, c, madeFaces))
                return 0;
            ends.Append(c.GetTag());
        }
        c = QVCoEdge(c.MILCoEdge::GetNext().GetTag());
        if (c == start)
            break;
    }
    if (!CurvedSlitAcross(*this, h, madeFaces))
        return 0;
    QVPosition ou;
    QVVector radiusVector;
    u.GetSimpleCurveKind(&ou, &radiusVector);
    const double ru = radiusVector.len();
    if (ends.GetCount() != 2)
        return 0;
    const QVCoEdge x1(ends[0]), x2(ends[1]);

    // Vertices and positions are taken before the splits, because splitting an edge gives it a new
    // end vertex.
    const MILVertex sV = x1.MILCoEdge::GetStartVertex(), vc = h.MILCoEdge::GetStartVertex();
    const MILVertex vb = x2.MILCoEdge::GetStartVertex(), vr = x2.MILCoEdge::GetEndVertex();
    const QVPosition ps = sV.GetPoint().GetValue(), pc = vc.GetPoint().GetValue();
    const QVPosition pb = vb.GetPoint().GetValue(), pr = vr.GetPoint().GetValue();
    CflRemovalVertexPositions at;
    for (const QVCoEdge* coedge : {&x1, &h, &x2})
        CflRemovalRecordEnds(QVEdge(coedge->GetEdge()), at);
    QVPosition z, a3, a;
    if (!GetCoEdgeCorner(x1.GetTag(), z) || !GetCoEdgeCorner(h.GetTag(), a3) ||
        !GetCoEdgeCorner(x2.GetTag(), a))
        return 0;
    // Each cross product is the normal of the plane through an end corner and the two vertices
    // beside it. With z = (0, 0, 0), ps = (1, 0, 0) and pc = (0, 1, 0), n1 is (0, 0, 1). The lines
    // from z along n1 and from a along n2 give j, the point where the three flat faces meet.
    const QVVector n1 = CflRemovalUnit((ps - z) * (pc - z));
    const QVVector n2 = CflRemovalUnit((pb - a) * (pr - a));
    QVPosition j;
    if (!CflRemovalLineLineNearest(z, n1, a, n2, j))
        return 0;
    const double dist = (j - ou).len();

    const QVEulerOps euler;
    const QVEdge x1Edge(x1.GetEdge()), hEdge(h.GetEdge()), x2Edge(x2.GetEdge());
    MILVertex q, p, m, l;
    QVEdge p1, o, n, lEdge, jn, gEdge;
    QVFace mFace, hf;
    // The calls up to the second MakeEdgeFace depend on one another: the first three make q, p and
    // m, the next edge joins m to q, its split yields l, and the last edge joins p to l. Three
    // edges then meet at l, with blend, mFace and hf around it.
    if (!euler.SplitEdge(x1Edge, sV, q, p1))
        return 0;
    if (!euler.SplitEdge(hEdge, vc, p, o))
        return 0;
    if (!euler.SplitEdge(x2Edge, vb, m, n))
        return 0;
    if (!euler.MakeEdgeFace(QVLoop(h.MILCoEdge::GetLoop().GetTag()), m, q, lEdge, mFace))
        return 0;
    if (!euler.SplitEdge(lEdge, lEdge.MILEdge::GetStartVertex(), l, jn))
        return 0;
    // The loop is asked for again, since the first MakeEdgeFace divided the face and h may now lie
    // in a different loop.
    if (!euler.MakeEdgeFace(QVLoop(h.MILCoEdge::GetLoop().GetTag()), p, l, gEdge, hf))
        return 0;

    if (!CflRemovalMoveVertex(q, z, at) || !CflRemovalMoveVertex(p, a3, at) || !CflRemovalMoveVertex(m, a, at) ||
        !CflRemovalMoveVertex(l, j, at))
        return 0;
    // Each plane is fixed by one point and two directions lying in it. For the blend these run
    // from pc to a3 and to z: with pc = (0, 0, 0), a3 = (1, 0, 0) and z = (0, 1, 0) the normal is
    // (0, 0, 1).
    if (!CflRemovalPutPlane(blend, z, CflRemovalUnit((a3 - pc) * (z - pc))) ||
        !CflRemovalPutPlane(mFace, a, CflRemovalUnit((a - pr) * (z - ps))) ||
        !CflRemovalPutPlane(hf, a, CflRemovalUnit((a - pb) * (a3 - pb))))
        return 0;
    const QVEdge straight[9] = {x1Edge, p1, hEdge, o, x2Edge, n, lEdge, gEdge, jn};
    for (const QVEdge& edge : straight)
        if (!CflRemovalPutMappedLine(edge, at, edge == n ? 0 : 1))
            return 0;
    // If j lies outside the circle of u, u's edge and mFace are deleted together, and the support
    // on that side runs up to the new edges. With ru = 2, a distance of 2.5 deletes them, while a
    // distance of exactly 2 keeps mFace as a flat face of its own.
    if (dist > ru + 1e-8 && !euler.DeleteEdgeWithFace(QVEdge(u.GetEdge()), mFace))
        return 0;
    FinishCreatedFaces(madeFaces);
    RepairFaultyFaces(CurvedAdjacentFaces(e2));
    RepairFaultyFaces(CurvedAdjacentFaces(e1));
    return 1;
}

// Builds one sharp edge between the two ends of the blend. Its curve comes from intersecting the
// supports or, failing that, from a shifted spring curve. The ends are split and straightened to
// their corners, the new edge divides the blend face in two, and each half is deleted together
// with one spring edge.
int CflFilletRemover::RemoveGeneralEdgeBlend(CflFeature* feature, int /*body*/) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data)
        return 0;
    const AQVList<int> side1 = data->GetSide1Edges(), side2 = data->GetSide2Edges();
    const AQVList<int> springEdges = CflRemovalSpringEdges(*data);
    const QVFace blend(data->GetBlendFaces().FirstOrZero());
    QVCoEdge start;
    if (!CflRemovalLoopStart(blend, start))
        return 0;
    CurvedGiveAnalyticSurfacesAround(blend);

    AQVList<int> visited, endEdges, madeFaces;
    QVCoEdge c = start;
    for (int guard = 0; guard < 100000 && !c.IsNull(); ++guard) {
        // The visited coedges are those of the blend's loop; onBlend uses them later to tell which
        // coedge of an end edge lies on the blend.
        visited.Append(c.GetTag());
        const int edge = c.GetEdge().GetTag();
        if (!springEdges.Find(edge)) {
            endEdges.Append(edge);
            if (!CurvedSlitAcross(*this, c, madeFaces))
                return 0;
        }
        c = QVCoEdge(c.MILCoEdge::GetNext().GetTag());
        if (c == start)
            break;
    }
    if (endEdges.GetCount() != 2)
        return 0;
    const QVEdge w(endEdges[0]), s(endEdges[1]);
    const auto onBlend = [&](const QVEdge& edge) {
        QVCoEdge coedge(edge.MILEdge::GetFirstCoEdge().GetTag());
        if (!visited.Find(coedge.GetTag()))
            coedge = QVCoEdge(coedge.GetPartner().GetTag());
        return coedge;
    };
    // The corners are found while the end edges are still whole, and a missing corner stops the
    // removal before any split.
    const QVCoEdge r = onBlend(w), q = onBlend(s);
    QVPosition mr, pq;
    if (!GetCoEdgeCorner(r.GetTag(), mr) || !GetCoEdgeCorner(q.GetTag(), pq))
        return 0;
    if (side1.GetCount() == 0 || side2.GetCount() == 0)
        return 0;
    const QVCoEdge springQ(side1[0]), springR(side2[0]);
    const QVFace acrossQ = springQ.GetAdjacentFace(), acrossR = springR.GetAdjacentFace();

    QVTagList curves;
    const QVSurface surfaceQ = CurvedSurfaceOf(acrossQ), surfaceR = CurvedSurfaceOf(acrossR);
    if (surfaceQ.IsValid() && surfaceR.IsValid())
        QVGeomUtil().SurfaceSurfaceXn(surfaceQ, surfaceR, curves);
    QVCurve sharp;
    if (curves.GetCount() > 0) {
        CurvedKeepFirst(curves);
        sharp = QVCurve(curves[0]);
    } else {
        // The supports do not meet: the spring curve on the far side of a planar support, moved
        // onto the corner of the end on the other side.
        MILCurve base;
        QVPosition y0, z0;
        // The curve is taken from the side opposite the planar support and shifted as a whole, so
        // it keeps its shape. With y0 = (1, 0, 0) and z0 = (1, 0, 2) the shift is (0, 0, 2). If
        // neither support is planar there is no curve to use, and the result is 0.
        if (CurvedSurfaceKind(acrossQ) == 0) {
            base = springR.MILCoEdge::GetCurve();
            y0 = springR.MILCoEdge::GetStartPos().GetValue();
            z0 = pq;
        } else if (CurvedSurfaceKind(acrossR) == 0) {
            base = springQ.MILCoEdge::GetCurve();
            y0 = springQ.MILCoEdge::GetStartPos().GetValue();
            z0 = mr;
        } else {
            return 0;
        }
        if (base.IsNull())
            return 0;
        QVTransf shift;
        shift.set_translation_part(z0 - y0);
        MILCurve moved;
        base.Transform(shift, moved);
        sharp = QVCurve(moved.GetTag());
        if (sharp.IsNull())
            return 0;
    }

    // The end positions are stored before the splits, because StraightenSplitEdge needs the
    // original ends of w and s.
    const QVPosition ew0 = w.MILEdge::GetStartPos().GetValue(), ew1 = w.MILEdge::GetEndPos().GetValue();
    const QVPosition es0 = s.MILEdge::GetStartPos().GetValue(), es1 = s.MILEdge::GetEndPos().GetValue();
    const QVEulerOps euler;
    MILVertex va, vd;
    QVEdge zw, zs;
    (void)euler.SplitEdge(w, w.MILEdge::GetStartVertex(), va, zw);
    (void)euler.SplitEdge(s, s.MILEdge::GetStartVertex(), vd, zs);
    const QVPosition qs = springQ.MILCoEdge::GetStartPos().GetValue(),
                     qe = springQ.MILCoEdge::GetEndPos().GetValue();
    // The order is 1 only when the spring edge runs from the start of s to the start of w: qs =
    // es0 and qe = ew0 gives 1, and the new edge is made from va to vd. In the opposite direction,
    // or if the spring misses one of the two starts, it is 0 and the edge is made from vd to va.
    const int order =
        (qs == ew0 || qe == ew0) && (qs == es0 || qe == es0) && !(qs == ew0 && qe == es0) ? 1 : 0;
    QVEdge ae;
    QVFace ag;
    const QVLoop loopQ(springQ.MILCoEdge::GetLoop().GetTag());
    (void)(order ? euler.MakeEdgeFace(loopQ, va, vd, ae, ag) : euler.MakeEdgeFace(loopQ, vd, va, ae, ag));
    AQVList<int> changed;
    if (!StraightenSplitEdge(w, mr, va, zw, ew0, ew1, changed) ||
        !StraightenSplitEdge(s, pq, vd, zs, es0, es1, changed))
        return 0;
    // The new edge must be in place before the springs go. Deleting the first spring takes the
    // blend face with it and deleting the second takes ag, after which ae alone separates the two
    // supports.
    const QVGeomAttacher attacher;
    (void)attacher.AttachCurve(ae, sharp, 1, 1);
    (void)euler.DeleteEdgeWithFace(QVEdge(springQ.GetEdge()), blend);
    (void)euler.DeleteEdgeWithFace(QVEdge(springR.GetEdge()), ag);
    // The new edge joins the straightened ones, so that its curve is included in the repair.
    changed.Append(ae.GetTag());
    RepairEdgeCurves(changed);
    FinishCreatedFaces(madeFaces);

    const QVCoEdge aeFirst(ae.MILEdge::GetFirstCoEdge().GetTag());
    const QVFace f1 = aeFirst.GetFace(), f2 = aeFirst.GetAdjacentFace();
    const auto passes = [](const QVFace& face) { return MDLFace(face.GetTag()).Check().GetValue() == 1; };
    if (passes(f1) && passes(f2))
        return 1;
    // A curve running the wrong way is the first thing tried when a face fails its check. Both
    // faces are then checked anew, and the second check also sees what the repair around f1 has
    // changed; neighbours are repaired only for a face that still fails.
    CurvedAttachReversed(attacher, ae, QVCurve(ae.MILEdge::GetCurve().GetTag()));
    if (!passes(f1))
        RepairFaultyFaces(CurvedAdjacentFaces(f1));
    if (!passes(f2))
        RepairFaultyFaces(CurvedAdjacentFaces(f2));
    return 1;
}
