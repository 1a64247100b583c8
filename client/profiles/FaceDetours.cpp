// Detours of the common boundary of two faces split from one surface: the runs of co-edges by which
// that boundary leaves the straight line of its shared edges and comes back to it.
#include <cmath>
#include <numbers>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVPlanarIntersect.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

// 1 when the two co-edges' edges lie on one curve and their boxes overlap.
int DetourSameEdgeCurve(const QVCoEdge& a, const QVCoEdge& b, const GeomUtil& geom) {
    if (a.GetEdge() == b.GetEdge()) return 1;
    const MILResult<QVBox> ba = MILEdge(a.GetEdge().GetTag()).GetBox();
    const MILResult<QVBox> bb = MILEdge(b.GetEdge().GetTag()).GetBox();
    if (!ba.IsOk() || !bb.IsOk() || !(ba.Value() && bb.Value())) return 0;
    return geom.CoEdgesOnSameCurve(a, b);
}

// 1 when the run shows a detour on a surface of the class: on a plane every co-edge counts and the
// middles of its edges must turn clockwise about the normal; on cylinders, cones and tori a
// co-edge counts unless it is a circle about the axis or of curve kind 4.
int DetourRunCounts(const AQVList<int>& run, int surfaceClass, const QVUnitVector& n) {
    int counted = 0;
    std::vector<QVPosition> middles;
    for (int i = 0; i < run.GetCount(); ++i) {
        const QVCoEdge coedge(run[i]);
        if (surfaceClass == 1 || surfaceClass == 3) {
            const QVCurve curve = coedge.GetCurve();
            const int kind = GetCurveKind(curve);
            QVPosition centre;
            QVVector axis;
            double radius = 0.0;
            const int aboutAxis = kind == 1 && curve.GetCircleParams(centre, axis, radius) && parallel(axis, n) != 0;
            if (!aboutAxis && kind != 4) ++counted;
        } else if (surfaceClass == 0) {
            ++counted;
            middles.push_back(coedge.GetEdge().GetMidPos());
        }
    }
    if (counted == 0) return 0;
    if (surfaceClass != 0) return 1;
    return GetSignedAreaOfPolygon(static_cast<int>(middles.size()), middles.data(), n) <= -QV_AREA_TOLERANCE ? 1 : 0;
}

}  // namespace

int QVFaceUtil::GetDetourCoEdgeRuns(int q, int r, AQV_Lin_List& out) {
    if (!AreFacesOnSameSurface(QVFace(q), QVFace(r))) return 0;
    const QVTagList onQ = GetSharedEdges(QVFace(q), QVFace(r));
    if (onQ.num_entry() < 2) return 0;
    AQVList<int> shared;
    for (int i = 0; i < onQ.num_entry(); ++i) shared.AddUnique(onQ[i]);
    for (int i = 0; i < onQ.num_entry(); ++i) shared.AddUnique(GetPartnerCoEdge(QVCoEdge(onQ[i])).GetTag());

    const GeomUtil geom;
    const QVCoEdge f(onQ[0]);
    QVPosition refStart = GetCoEdgeStartPos(f);
    QVVector refChord = GetCoEdgeEndPos(f) - refStart;
    std::vector<AQVList<int>*> candidates;
    AQVList<int> buffer;
    // Each step moves past at least one co-edge of q's loop; a loop is walked at most twice round.
    const int limit = 2 * (QVCoEdge(f).GetLoop().GetNumCoEdges() + 1);
    QVCoEdge current = f;
    for (int steps = 0; steps < limit; ++steps) {
        int appended = 0;
        QVCoEdge g = current.GetNext();
        for (int guard = 0; !g.IsNull() && !shared.Find(g.GetTag()) && guard < limit; ++guard) {
            buffer.Append(g.GetTag());
            ++appended;
            g = g.GetNext();
        }
        if (g.IsNull()) break;
        const QVPosition gStart = GetCoEdgeStartPos(g);
        double angle = 0.0;
        if (appended && refChord.angle(gStart - refStart, angle) && std::fabs(angle) >= QV_RESABS) {
            buffer.RemoveAll();  // g does not continue the straight line
            appended = 0;
        }
        refStart = gStart;
        refChord = GetCoEdgeEndPos(g) - gStart;
        if (appended) {
            int acrossR = 0;
            QVCoEdge s = GetPartnerCoEdge(g);
            s = s.IsNull() ? s : s.GetNext();
            for (int guard = 0; !s.IsNull() && !shared.Find(s.GetTag()) && guard < limit; ++guard) {
                buffer.Append(s.GetTag());
                ++acrossR;
                s = s.GetNext();
            }
            if (acrossR) {
                candidates.push_back(new AQVList<int>(buffer));
                buffer.RemoveAll();
            }
        }
        current = g;
        if (DetourSameEdgeCurve(g, f, geom)) break;
    }

    int surfaceClass = 5;
    QVPosition axisPoint;
    QVUnitVector n;
    double first = 0.0, second = 0.0;
    const int haveParams = GetFaceSurfaceParams(q, surfaceClass, axisPoint, n, first, second);
    for (AQVList<int>* run : candidates) {
        int keep = haveParams && DetourRunCounts(*run, surfaceClass, n);
        if (keep && surfaceClass == 1) {
            QVTagList tags;
            for (int i = 0; i < run->GetCount(); ++i) tags.push((*run)[i]);
            if (GetAngularSpanAroundAxis(tags, n, axisPoint, 1) > std::numbers::pi - QV_RESABS) keep = 0;
        }
        if (keep)
            out.add(run);
        else
            delete run;
    }
    return out.num_entry();
}
