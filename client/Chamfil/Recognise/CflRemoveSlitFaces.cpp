// Planar slit faces along the coedges where a blend meets a curved face, and the finishing of the
// faces made that way.
#include "Chamfil/Recognise/CflRemoveShared.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLEdge.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVInterval.h"

namespace {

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

} // namespace

int CflFilletRemover::MakeSlitFace(int coedgeTag, int& ok) {
    ok = 1;
    if (coedgeTag == 0)
        return 0;
    const QVCoEdge coedge(coedgeTag);
    const QVFace face = coedge.GetFace();
    if (faceStates.Contains(face.GetTag()))
        return face.GetTag();
    if (CflRemovalIsPlanar(face))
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
    CflRemovalIntersectCopies(QVSurface(coedge.GetAdjacentFace().MILFace::GetSurface().GetTag()), plane, curves);
    if (curves.GetCount() == 0)
        return 0;
    int candidateIndex = 0;
    if (!SlitSpans(QVCurve(curves[0]), s, e)) {
        if (curves.GetCount() < 2 || curves[1] == 0) {
            DeleteCurves(curves);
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
            DeleteCurves(curves);
            return 0;
        }
        s = cs;
        e = ce;
    }
    if ((EvalCurveAt(candidate, (range.low() + range.high()) / 2.0) - m).len() > 0.001) {
        const QVCurve reversed = candidate.GetReversed();
        if (reversed.IsNull()) {
            DeleteCurves(curves);
            return 0;
        }
        curves.push(reversed.GetTag());
        candidate = reversed;
    }
    QVCurve copy = candidate.Copy();
    DeleteCurves(curves);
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

    QVFace slit;
    QVEdge slitEdge;
    if (!CflRemovalSlitOntoPlane(coedge, plane, slit, slitEdge)) {
        DeleteCurveEntity(slitCurve);
        return 0;
    }
    const QVGeomAttacher attacher;
    // The slit curve runs from S to E: it runs with the new edge exactly when that edge starts at S
    // (a curve attached against its edge would bound the rest of a closed curve).
    const QVPosition newStart = slitEdge.MILEdge::GetStartPos().GetValue();
    const int sense = (newStart - s).len() <= (newStart - e).len() ? 1 : 0;
    // With sense 0 the attacher works on a reversed copy and deletes the curve given, so a copy
    // is kept for the second try.
    QVCurve spare = slitCurve.Copy();
    const int attached = attacher.AttachCurve(slitEdge, slitCurve, sense, 1);
    // The new edge lies where the coedge's edge lay: an edge that misses the coedge's middle runs
    // round the rest of a closed curve and gets the curve the other way.
    const bool alongCoEdge = attached && (slitEdge.MILEdge::GetMidPos().GetValue() - m).len() <= 0.001;
    if (!attached || !alongCoEdge || MDLEdge(slitEdge.GetTag()).Check().GetValue() != 1) {
        // The other way round from the first try: the curve reversed after a try with it as it
        // runs, the curve as it runs after a try with a reversed copy.
        QVCurve other = spare;
        if (sense == 1) {
            other = spare.IsNull() ? QVCurve() : spare.GetReversed();
            if (spare.IsValid())
                DeleteCurveEntity(spare);
        }
        if (other.IsNull() || !attacher.AttachCurve(slitEdge, other, 1, 1)) {
            if (other.IsValid())
                DeleteCurveEntity(other);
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
        // Only a face the remover made is closed away: a four-sided face of the part stays.
        if (state != 0 && CloseFourSidedFace(face)) {
            faceStates.SetAt(face, 3);
        } else if (state == 1) {
            RepairEdgeCurves(CflRemovalFaceEdges(face));
            faceStates.SetAt(face, 2);
        }
    }
}

int CollapseFourSidedFace(int face) {
    AQVList<int> edges;
    const AQVList<int> coedges = CflRemovalLoopCoEdges(QVFace(face));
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
        const AQVList<int> now = CflRemovalLoopCoEdges(QVFace(face));
        if (now.GetCount() > 0)
            (void)euler.UnslitFace(QVFace(face), QVCoEdge(now[0]).GetEdge());
    }
    return 1;
}

int CflFilletRemover::CloseFourSidedFace(int face) const {
    return CollapseFourSidedFace(face);
}
