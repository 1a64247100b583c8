// Probe segments of the rim extent measurement: a probe is a segment along the measuring direction
// over the extent of one wall; the faces standing across it, and the concave edges crossing it,
// bound how far the walls of a chain reach.
#include <cmath>

#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

QVTagList ProbeOuterCoEdges(const QVFace& face) {
    QVTagList coedges;
    if (face.IsNull())
        return coedges;
    const QVLoop loop = face.GetOuterLoop();
    if (!loop.IsNull())
        loop.GetCoEdges(coedges);
    return coedges;
}

int ProbeConvexCode(int code) {
    return code == 0 || code == 2 || code == 5 ? 1 : 0;
}

// The parameter range of the coedge's start, middle and end along the probe, from its first end.
void ProbeRange(const QVCoEdge& c, const McRimProbe& probe, double& lo, double& hi) {
    const QVUnitVector n = probe.Direction();
    const QVPosition points[3] = {GetCoEdgeStartPos(c), c.GetMidPos(), GetCoEdgeEndPos(c)};
    lo = hi = (points[0] - probe.first) % n;
    for (const QVPosition& p : points) {
        const double t = (p - probe.first) % n;
        lo = t < lo ? t : lo;
        hi = t > hi ? t : hi;
    }
}

} // namespace

QVUnitVector McRimProbe::Direction() const {
    return normalise(second - first);
}

double McRimProbe::Length() const {
    const QVVector d = second - first;
    return std::sqrt(d % d);
}

int McRimProbe::MeetsBox(const QVBox& box) const {
    if (box.empty())
        return 0;
    const QVUnitVector n = Direction();
    if ((n % n) == 0.0)
        return 0;
    // The box's range along the probe against the probe's own range [0, length].
    const QVPosition lo = box.low();
    const QVPosition hi = box.high();
    double from = 0.0;
    double to = 0.0;
    int have = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const QVPosition p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                           (corner & 4) ? hi.z() : lo.z());
        const double t = (p - first) % n;
        from = have && from < t ? from : t;
        to = have && to > t ? to : t;
        have = 1;
    }
    return to >= -QV_RESABS && from <= Length() + QV_RESABS ? 1 : 0;
}

AQVList<int> GetConvexNeighbourFaces(const AQVList<int>& faces) {
    AQVList<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVTagList outer = ProbeOuterCoEdges(QVFace(faces[i]));
        for (int k = 0; k < outer.num_entry(); ++k) {
            const QVCoEdge c(outer[k]);
            if (!ProbeConvexCode(McPocketRunCache::GetEdgeConvexity(c.GetEdge())))
                continue;
            const int across = GetPartnerCoEdge(c).GetFace().GetTag();
            if (across != 0)
                out.AddUnique(across);
        }
    }
    return out;
}

AQVList<int> GetChainConvexCoEdges(const QVFace& face, const AQVList<int>& chain) {
    AQVList<int> out;
    const QVTagList outer = ProbeOuterCoEdges(face);
    for (int k = 0; k < outer.num_entry(); ++k) {
        const QVCoEdge c(outer[k]);
        if (chain.Find(c.GetTag()) && ProbeConvexCode(McPocketRunCache::GetEdgeConvexity(c.GetEdge())))
            out.AddUnique(c.GetTag());
    }
    return out;
}

int MakeBoxProbes(const AQVList<int>& faces, const McRimProbe& probe, McRimProbe& across1, McRimProbe& across2) {
    (void)probe;
    QVBox box;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVBox faceBox = QVFace(faces[i]).GetBox();
        if (!faceBox.empty())
            box |= faceBox;
    }
    if (box.empty())
        return 0;
    const QVPosition lo = box.low();
    const QVPosition hi = box.high();
    const QVVector span = hi - lo;
    const double limit = std::sqrt(span % span) / 10.0 + 1e-8;
    const double sizes[3] = {span.x(), span.y(), span.z()};
    int thin = -1;
    for (int k = 0; k < 3; ++k)
        if (sizes[k] < limit && (thin < 0 || sizes[k] < sizes[thin]))
            thin = k;
    if (thin < 0)
        return 0;
    // The two probes cross the box along its thin axis, one at each end of the box.
    const QVVector step(thin == 0 ? sizes[0] : 0.0, thin == 1 ? sizes[1] : 0.0, thin == 2 ? sizes[2] : 0.0);
    across1.first = lo;
    across1.second = lo + step;
    across2.first = hi - step;
    across2.second = hi;
    // A box flat in the thin axis still gives probes of one unit length, so that they have a direction.
    if ((step % step) <= QV_RESABS * QV_RESABS) {
        const QVVector unit(thin == 0 ? 1.0 : 0.0, thin == 1 ? 1.0 : 0.0, thin == 2 ? 1.0 : 0.0);
        across1.first = lo - unit * QV_RESABS;
        across1.second = lo + unit * QV_RESABS;
        across2.first = hi - unit * QV_RESABS;
        across2.second = hi + unit * QV_RESABS;
    }
    return 1;
}

int FacesAgainstProbe(const QVFace& face, const McRimProbe& probe) {
    if (face.IsNull())
        return 0;
    const QVUnitVector n = probe.Direction();
    if ((n % n) == 0.0)
        return 0;
    const QVPosition inner = McPocketRunCache::GetFaceInnerPoint(face);
    const QVUnitVector normal = face.GetNormalAtPos(inner);
    if (!((normal % n) < -1e-8))
        return 0;
    // A blend face stands across the probe only when it is a concave blend (a fillet or chamfer
    // filling a corner), not when it rounds a convex edge away.
    McPocketRecognitionContext plain;
    CflFeature* blend = nullptr;
    int accepted = 1;
    if (plain.GetFaceCflFeature(face.GetTag(), blend) && blend) {
        const QVTagList outer = ProbeOuterCoEdges(face);
        accepted = 0;
        for (int k = 0; k < outer.num_entry() && !accepted; ++k) {
            const int code = McPocketRunCache::GetEdgeConvexity(QVCoEdge(outer[k]).GetEdge());
            accepted = code == 1 || code == 3 || code == 6 ? 1 : 0;
        }
    }
    free_pocket_recognition_context(&plain);
    return accepted;
}

int ProbeDistanceToFace(const QVFace& face, const McRimProbe& probe, double& distance) {
    const QVUnitVector n = probe.Direction();
    const QVTagList outer = ProbeOuterCoEdges(face);
    if ((n % n) == 0.0 || outer.num_entry() == 0)
        return 0;
    int have = 0;
    for (int k = 0; k < outer.num_entry(); ++k) {
        double lo = 0.0;
        double hi = 0.0;
        ProbeRange(QVCoEdge(outer[k]), probe, lo, hi);
        if (!have || lo < distance)
            distance = lo;
        have = 1;
    }
    return have;
}

int TouchesChainInProbe(const QVCoEdge& shared, const AQVList<int>& chainCoEdges, const McRimProbe& probe) {
    if (shared.IsNull() || chainCoEdges.GetCount() == 0)
        return 0;
    const QVUnitVector n = probe.Direction();
    const double length = probe.Length();
    const QVPosition ends[2] = {GetCoEdgeStartPos(shared), GetCoEdgeEndPos(shared)};
    for (int i = 0; i < chainCoEdges.GetCount(); ++i) {
        const QVCoEdge c(chainCoEdges[i]);
        const QVPosition others[2] = {GetCoEdgeStartPos(c), GetCoEdgeEndPos(c)};
        for (const QVPosition& a : ends)
            for (const QVPosition& b : others) {
                const QVVector d = a - b;
                if (std::sqrt(d % d) > QV_RESABS)
                    continue;
                const double t = (a - probe.first) % n;
                if (t >= -QV_RESABS && t <= length + QV_RESABS)
                    return 1;
            }
    }
    return 0;
}

int CrossesProbe(const QVCoEdge& coedge, const McRimProbe& probe) {
    if (coedge.IsNull() || probe.Length() <= QV_RESABS)
        return 0;
    double lo = 0.0;
    double hi = 0.0;
    ProbeRange(coedge, probe, lo, hi);
    return hi > 1e-8 && lo < probe.Length() - 1e-8 ? 1 : 0;
}
