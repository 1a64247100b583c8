// Planar slit faces along the coedges where a blend meets a curved face, and the finishing of the
// faces made that way.
#include "Chamfil/Recognise/CflFilletRemover.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLEdge.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVInterval.h"

namespace {

// Deletes the curves of the list (null entries skipped).
void SlitDeleteCurves(QVTagList& curves) {
    for (int i = 0; i < curves.GetCount(); ++i) {
        QVCurve curve(curves[i]);
        if (curve.IsValid())
            DeleteCurveEntity(curve);
    }
    curves.clear();
}

// 1 when a wire body can be made on the curve between s and e; the trial body is deleted.
int SlitSpans(const QVCurve& curve, const QVPosition& s, const QVPosition& e) {
    QVInterval range;
    if (!GetCurveInterval(curve, range, &s, &e))
        return 0;
    QVBody wire;
    if (!MakeCurveWireBody(curve, range, wire))
        return 0;
    wire.DeleteBody();
    return 1;
}

// 1 when the coedge runs the way its edge's curve does.
int SlitRunsWithCurve(const QVCoEdge& coedge) {
    const int coedgeForward = coedge.MDLCoEdge::GetSense().GetValue();
    const int curveWithEdge = QVEdge(coedge.GetEdge()).MDLEdge::GetSense().GetValue();
    return (coedgeForward != 0) == (curveWithEdge != 0) ? 1 : 0;
}

// The coedges of a face's first loop from its first coedge on that face, by "next".
AQVList<int> SlitLoopCoEdges(int face) {
    AQVList<int> coedges;
    const QVLoop loop(QVFace(face).MILFace::GetFirstLoop().GetTag());
    QVCoEdge start = loop.IsNull() ? QVCoEdge() : loop.GetFirstCoEdge();
    if (start.IsNull())
        return coedges;
    if (start.GetFace().GetTag() != face)
        start = QVCoEdge(start.GetPartner().GetTag());
    QVCoEdge c = start;
    for (int guard = 0; guard < 100000 && !c.IsNull(); ++guard) {
        coedges.Append(c.GetTag());
        c = QVCoEdge(c.MILCoEdge::GetNext().GetTag());
        if (c == start)
            break;
    }
    return coedges;
}

} // namespace

int CflFilletRemover::MakeSlitFace(int coedgeTag, int& ok) {
    ok = 1;
    if (coedgeTag == 0)
        return 0;
    const QVCoEdge coedge(coedgeTag);
    const QVFace face = coedge.GetFace();
    if (faceStates.Contains(face.GetTag()))
        return face.GetTag();
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    if (face.GetSurfaceType(type, fromCache).GetValue() == 1 && type == MIL_SURFACE_PLANE)
        return 0;
    ok = 0;

    QVPosition s = coedge.MILCoEdge::GetStartPos().GetValue();
    QVPosition e = coedge.MILCoEdge::GetEndPos().GetValue();
    const QVPosition m = coedge.MILCoEdge::GetMidPos().GetValue();
    const QVVector normal = -((e - s) * (m - s));
    QVModelOps ops;
    QVSurface plane;
    if (!ops.CreatePlane(m, normal, plane) || plane.IsNull())
        return 0;

    // The curves where the plane meets the face across the coedge.
    QVTagList curves;
    {
        QVSurface across(coedge.GetAdjacentFace().MILFace::GetSurface().GetTag());
        QVSurface acrossCopy = across.IsNull() ? QVSurface() : across.Copy();
        QVSurface planeCopy = plane.Copy();
        if (acrossCopy.IsValid() && planeCopy.IsValid())
            QVGeomUtil().SurfaceSurfaceXn(acrossCopy, planeCopy, curves);
        if (acrossCopy.IsValid())
            acrossCopy.Delete();
        if (planeCopy.IsValid())
            planeCopy.Delete();
    }
    if (curves.GetCount() == 0)
        return 0;
    int candidateIndex = 0;
    if (!SlitSpans(QVCurve(curves[0]), s, e)) {
        if (curves.GetCount() < 2 || curves[1] == 0) {
            SlitDeleteCurves(curves);
            return 0;
        }
        candidateIndex = 1;
    }
    QVCurve candidate(curves[candidateIndex]);
    QVInterval range;
    if (!GetCurveInterval(candidate, range, &s, &e)) {
        QVPosition cs, ce;
        if (!GetClosestPointOnCurve(candidate, s, cs, nullptr) ||
            !GetClosestPointOnCurve(candidate, e, ce, nullptr) ||
            !GetCurveInterval(candidate, range, &cs, &ce)) {
            SlitDeleteCurves(curves);
            return 0;
        }
        s = cs;
        e = ce;
    }
    if ((EvalCurveAt(candidate, (range.low() + range.high()) / 2.0) - m).len() > 0.001) {
        const QVCurve reversed = candidate.GetReversed();
        if (reversed.IsNull()) {
            SlitDeleteCurves(curves);
            return 0;
        }
        curves.push(reversed.GetTag());
        candidate = reversed;
    }
    QVCurve copy = candidate.Copy();
    SlitDeleteCurves(curves);
    if (copy.IsNull())
        return 0;
    QVBody wire;
    const int spans = GetCurveInterval(copy, range, &s, &e) && MakeCurveWireBody(copy, range, wire);
    DeleteCurveEntity(copy);
    if (!spans)
        return 0;
    const QVEdge wireEdge = wire.GetFirstEdge();
    QVCurve slitCurve = wireEdge.IsNull() ? QVCurve() : QVCurve(wireEdge.MILEdge::GetCurve().GetTag()).Copy();
    wire.DeleteBody();
    if (slitCurve.IsNull())
        return 0;

    int sense = SlitRunsWithCurve(coedge);
    const QVPosition edgeStart = QVEdge(coedge.GetEdge()).MILEdge::GetStartPos().GetValue();
    if (!(edgeStart == s))
        sense = sense ? 0 : 1;

    const QVEulerOps euler;
    const QVGeomAttacher attacher;
    QVFace slit;
    QVEdge slitEdge;
    if (!euler.SlitEdge(coedge, slit, slitEdge) || !attacher.AttachSurface(slit, plane, 1)) {
        DeleteCurveEntity(slitCurve);
        return 0;
    }
    // With sense 0 the attacher works on a reversed copy and deletes the curve given, so a copy
    // is kept for the second try.
    QVCurve spare = slitCurve.Copy();
    const int attached = attacher.AttachCurve(slitEdge, slitCurve, sense, 1);
    if (!attached || MDLEdge(slitEdge.GetTag()).Check().GetValue() != 1) {
        QVCurve reversed = spare.IsNull() ? QVCurve() : spare.GetReversed();
        if (spare.IsValid())
            DeleteCurveEntity(spare);
        if (reversed.IsNull() || !attacher.AttachCurve(slitEdge, reversed, 1, 1)) {
            if (reversed.IsValid())
                DeleteCurveEntity(reversed);
            return 0;
        }
    } else if (spare.IsValid()) {
        DeleteCurveEntity(spare);
    }
    faceStates.SetAt(slit.GetTag(), 1);
    createdFaces.Append(slit.GetTag());
    ok = 1;
    return slit.GetTag();
}

void CflFilletRemover::FinishCreatedFaces(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        int state = 0;
        faceStates.Lookup(face, state);
        if (state == 3)
            continue;
        if (CloseFourSidedFace(face)) {
            faceStates.SetAt(face, 3);
        } else if (state == 1) {
            QVTagList edges;
            MDLFace(face).GetEdges(edges);
            AQVList<int> list;
            for (int k = 0; k < edges.GetCount(); ++k)
                list.AddUnique(edges[k]);
            RepairEdgeCurves(list);
            faceStates.SetAt(face, 2);
        }
    }
}

int CflFilletRemover::CloseFourSidedFace(int face) const {
    AQVList<int> edges;
    const AQVList<int> coedges = SlitLoopCoEdges(face);
    for (int i = 0; i < coedges.GetCount(); ++i)
        edges.Append(QVCoEdge(coedges[i]).GetEdge().GetTag());
    if (edges.GetCount() != 4)
        return 0;
    const auto chord = [](int edge) {
        const QVEdge e(edge);
        return e.MILEdge::GetEndPos().GetValue() - e.MILEdge::GetStartPos().GetValue();
    };
    const QVVector d0 = chord(edges[0]);
    for (int i = 1; i < 4; ++i) {
        if ((d0 * chord(edges[i])).len() < 1e-8) {
            if (i != 1) {
                const int second = edges[1];
                edges[1] = edges[i];
                edges[i] = second;
            }
            break;
        }
    }
    const QVEulerOps euler;
    (void)euler.CloseZip(QVEdge(edges[0]), QVEdge(edges[1]));
    if (!euler.UnslitFace(QVFace(face), QVEdge(edges[2]))) {
        (void)euler.DeleteEdge(QVEdge(edges[0]));
        const AQVList<int> now = SlitLoopCoEdges(face);
        if (now.GetCount() > 0)
            (void)euler.UnslitFace(QVFace(face), QVCoEdge(now[0]).GetEdge());
    }
    return 1;
}
