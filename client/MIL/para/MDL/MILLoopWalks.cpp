// Loop walks and face collections: degenerate loops, edge counts, the co-edges and neighbouring
// faces of loops and faces, loop lengths; and the loop tests that depend on the face's type.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "geometry/QVTolerance.h"

namespace {

constexpr double kFullTurn = 6.28318530717958;
// The most fins a loop walk takes when the kernel cannot say how many the loop has.
constexpr int kWalkLimit = 1 << 20;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Walks.
// ---------------------------------------------------------------------------------------------

MILResult<int> MILLoop::IsDegenerate() const {
    // The value stays 0 as soon as a sign of a real edge turns up: a different partner co-edge, a
    // ring of more than one co-edge, or an edge with a curve. A null loop also answers 0, with
    // status MIL_OK.
    MILResult<int> result;
    if (IsNull()) return result;
    const MILCoEdge q = GetFirstCoEdge();
    if (q.IsValid()) {
        const MILCoEdge partner = q.GetPartner();
        if (partner.IsValid() && partner != q) return result;
        if (q.GetNext() != q || q.GetPrevious() != q) return result;
        const MILEdge edge = q.GetEdge();
        if (edge.IsValid() && edge.GetCurve().IsValid()) return result;
    }
    result.SetValue(1);
    return result;
}

// A degenerate loop counts as zero edges even where the kernel gives it an isolated co-edge, so
// the walks that use this count take no step on it.
MILResult<int> MILLoop::GetEdgeCount() const {
    if (IsDegenerate().GetValue() == 1) return MILResult<int>(0);
    return GetNumEdges();
}

// Walks the ring for exactly the edge count and adds to what the caller's list already holds. The
// value is that count, not the list's length.
MILResult<int> MILLoop::GetCoEdges(AqvLinkList<int>& coedges) const {
    MILResult<int> result;
    const MILResult<int> count = GetEdgeCount();
    if (count.GetStatus() != MIL_OK) return count;
    const int n = count.GetValue();
    MILCoEdge coedge = GetFirstCoEdge();
    for (int i = 0; i < n; ++i) {
        coedges.PushUnique(coedge.GetTag());
        coedge = coedge.GetNext();
    }
    result.SetValue(n);
    return result;
}

// A face met along several edges is listed once, and the value 1 reports a completed walk, not the
// number of faces.
MILResult<int> MILLoop::GetAdjacentFaces(AqvLinkList<int>& faces) const {
    MILResult<int> result;
    const MILResult<int> count = GetEdgeCount();
    if (count.GetStatus() != MIL_OK) return count;
    MILCoEdge coedge = GetFirstCoEdge();
    for (int i = 0; i < count.GetValue(); ++i) {
        faces.PushUnique(coedge.GetAdjacentFace().GetTag());
        coedge = coedge.GetNext();
    }
    result.SetValue(1);
    return result;
}

// Sums over co-edges, not distinct edges, so an edge with both of its co-edges in this loop, such
// as a seam, counts twice.
MILResult<double> MILLoop::GetLength() const {
    MILResult<double> result(0.0);
    AqvLinkList<int> coedges;
    GetCoEdges(coedges);
    double sum = 0.0;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const MILEdge edge = MILCoEdge(coedges[i]).GetEdge();
        if (edge.IsValid()) sum += edge.GetLength().GetValue();
    }
    result.SetValue(sum);
    // A degenerate loop has no co-edges to sum and ends here with length 0, so callers must read
    // the status before they use the length.
    if (std::fabs(sum) < QV_RESABS) result.SetStatus(MIL_INVALID_INPUT);
    return result;
}

MILResult<int> MILFace::GetCoEdges(AqvLinkList<int>& coedges) const {
    MILResult<int> result;
    AqvLinkList<int> loops;
    const MILResult<int> listed = GetAllLoops(loops);
    if (listed.GetStatus() != MIL_OK) {
        result.SetStatus(listed.GetStatus());
        return result;
    }
    for (int i = 0; i < loops.num_entry(); ++i) {
        const MDLLoop loop(loops[i]);
        const MDLCoEdge first = loop.GetFirstCoEdge().GetValue();
        if (first.IsNull()) continue;
        // The walk ends when the first co-edge comes back; a ring broken in the kernel (a failing
        // or null next) or one that never returns stops after as many steps as the loop has fins.
        const MILResult<int> fins = loop.GetNumEdges();
        // A count of zero falls back to the large limit too, so a loop with a lone isolated
        // co-edge still yields it here, unlike in MILLoop::GetCoEdges.
        const int limit = fins.GetStatus() == MIL_OK && fins.GetValue() > 0 ? fins.GetValue() : kWalkLimit;
        MDLCoEdge coedge = first;
        for (int step = 0; step < limit && coedge.IsValid(); ++step) {
            coedges.push(coedge.GetTag());
            const MILResult<MDLCoEdge> next = coedge.GetNext();
            if (next.GetStatus() != MIL_OK) break;
            coedge = next.GetValue();
            if (coedge == first) break;
        }
    }
    result.SetValue(coedges.num_entry());
    return result;
}

MILResult<int> MILFace::GetFacesAcrossLoops(const AqvLinkList<int>& loops, AqvLinkList<int>& faces) const {
    MILResult<int> result;
    for (int i = 0; i < loops.num_entry(); ++i) {
        AqvLinkList<int> coedges;
        MILLoop(loops[i]).GetCoEdges(coedges);
        for (int j = 0; j < coedges.num_entry(); ++j) {
            const MILFace across = MILCoEdge(coedges[j]).GetAdjacentFace();
            // Across a seam the neighbour is this face itself, which is left out; PushUnique keeps
            // a face that touches several of the loops to one entry.
            if (across.IsValid() && across != *this) faces.PushUnique(across.GetTag());
        }
    }
    result.SetValue(faces.num_entry());
    return result;
}

// ---------------------------------------------------------------------------------------------
// Tests over the face's type.
// ---------------------------------------------------------------------------------------------

MILResult<int> MILLoop::IsExternal() const {
    MILResult<int> result;
    const MILResult<int> kernel = MDLLoop::IsExternal();
    if (kernel.GetStatus() != MIL_OK) return kernel;
    if (kernel.GetValue() == 1) {
        result.SetValue(1);
        return result;
    }
    // A kernel answer of "not external" is not final on a cone-type face: a loop that goes round
    // the axis counts as external too.
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    GetFace().GetSurfaceType(type, fromCache);
    if (type == MIL_SURFACE_CONE && WindsAroundAxis().GetValue() == 1) result.SetValue(1);
    return result;
}

// Projects samples of the loop onto the plane through the cone's position square to its axis, then
// adds up the signed angles between successive directions from that point. A full turn either way
// means the loop encircles the axis. Degenerate loops count as winding without any sampling.
MILResult<int> MILLoop::WindsAroundAxis() const {
    MILResult<int> result;
    if (IsDegenerate().GetValue() == 1) {
        result.SetValue(1);
        return result;
    }
    QVPosition z;
    QVUnitVector axis;
    double radius = 0.0, halfAngle = 0.0;
    const MILResult<int> cone = GetFace().GetConeParams(z, radius, halfAngle, axis);
    if (cone.GetStatus() != MIL_OK) return cone;
    AqvLinkList<int> coedges;
    GetCoEdges(coedges);
    std::vector<QVPosition> samples;
    // A lone co-edge may be a full circle, so it gets ten steps, 36 degrees each on a circle; the
    // atan2 angles below are unsigned, so a step must stay under half a turn.
    const int perCoEdge = coedges.num_entry() == 1 ? 10 : 4;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const MILCoEdge coedge(coedges[i]);
        double t0 = 0.0, t1 = 0.0;
        coedge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
        for (int k = 0; k < perCoEdge; ++k) {
            QVPosition p;
            // The end parameter t1 is not sampled, because the next co-edge of the ring starts at
            // that point.
            coedge.EvalAtParam(t0 + k * (t1 - t0) / perCoEdge, &p, nullptr, nullptr);
            ProjectPointToPlane(axis, z, p);
            samples.push_back(p);
        }
    }
    const int n = static_cast<int>(samples.size());
    // Skips samples that coincide with the first, since the first turn sets the reference sense;
    // if all coincide, the value stays 0.
    int j = 1;
    while (j < n && samples[j] == samples[0]) ++j;
    if (j >= n) return result;
    QVUnitVector e = normalise(samples[0] - z);
    QVUnitVector f = normalise(samples[j] - z);
    const QVUnitVector reference = normalise(e * f);
    double theta = std::atan2((e * f).len(), e % f);
    e = f;
    for (int k = j + 1; k <= n; ++k) {
        // The modulo brings the first sample back at k = n, which adds the closing turn.
        f = normalise(samples[k % n] - z);
        const QVVector c = e * f;
        if (c == QVNullVector) continue;
        const double phi = std::atan2(c.len(), e % f);
        // The directions lie in one plane, so the cross product points either along the reference
        // or against it; a 30 degree turn forward and 30 back cancel.
        const double along = c % reference;
        if (along < -QV_RESABS || std::fabs(along) < QV_RESABS) {
            theta -= phi;
        } else {
            theta += phi;
        }
        e = f;
    }
    if (std::fabs(std::fabs(theta) - kFullTurn) < QV_RESABS) result.SetValue(1);
    return result;
}

MILResult<int> MILLoop::IsIgnorableVertexLoop() const {
    MILResult<int> result;
    const MILFace face = GetFace();
    if (face.IsNull()) return result;
    // A vertex loop has no co-edge on an edge (the kernel may give it an isolated co-edge).
    const MILCoEdge first = GetFirstCoEdge();
    if (first.IsValid() && first.GetEdge().IsValid()) return result;
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    face.GetSurfaceType(type, fromCache);
    // On a cone-type face a vertex loop is kept, in line with WindsAroundAxis, which counts a
    // degenerate loop as winding.
    if (type != MIL_SURFACE_CONE) result.SetValue(1);
    return result;
}

MILLoop MILLoop::GetNextSignificant() const {
    MILLoop next = GetNext();
    // Each step moves on to a further loop of the face; the number of loops bounds the walk.
    AqvLinkList<int> loops;
    // The list serves only for its length, which stops the walk if GetNext keeps returning
    // ignorable loops.
    GetFace().GetAllLoops(loops);
    for (int i = 0; i <= loops.num_entry() && next.IsValid(); ++i) {
        if (next.IsIgnorableVertexLoop().GetValue() != 1) return next;
        next = next.GetNext();
    }
    return MILLoop();
}

MILResult<int> MILLoop::GetConeApex(QVPosition& apex) const {
    MILResult<int> result;
    const MILFace face = GetFace();
    if (face.IsNull()) return result;
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    QVPosition z;
    QVUnitVector axis;
    double radius = 0.0, halfAngle = 0.0;
    if (GetFaceSurfaceParams(face, type, fromCache, z, axis, radius, halfAngle).GetValue() == 0) return result;
    // A zero half angle means parallel sides and no apex, and it would make the tangent below a
    // zero divisor.
    if (type != MIL_SURFACE_CONE || std::fabs(halfAngle) < QV_RESABS) return result;
    if (radius == 0.0) {
        apex = z;
        result.SetValue(1);
        return result;
    }
    // The apex lies radius / tan(halfAngle) from z along the axis: radius 10 gives 10 at 45
    // degrees and about 17.32 at 30. Which way along the axis is settled below.
    QVVector w = std::fabs(radius / std::tan(halfAngle)) * axis;
    const QVPosition q = face.GetClosestPointOn(z).GetValue();
    QVUnitVector n = face.GetNormalAtPoint(q).GetValue();
    const QVPosition foot = q.project(z, axis);
    // foot - q points from the surface to the axis, so this turns the normal outward. A cone's
    // outward normal leans towards its apex, so a negative component along the axis puts the apex
    // on the other side of z.
    if ((n % normalise(foot - q)) > 0.0) n = -n;
    if ((axis % n) < 0.0) w = -w;
    apex = z + w;
    result.SetValue(1);
    return result;
}

MILResult<int> MILFace::GetOuterLoopEdges(AqvLinkList<int>& edges) const {
    MILResult<int> result;
    const MILLoop outer = GetOuterLoop(*this);
    AqvLinkList<int> coedges;
    if (outer.IsValid()) outer.GetCoEdges(coedges);
    // Repeats are kept, so an edge used twice by the outer loop appears twice.
    for (int i = 0; i < coedges.num_entry(); ++i) edges.push(MILCoEdge(coedges[i]).GetEdge().GetTag());
    result.SetValue(edges.num_entry());
    return result;
}

// Moves position in place along the normal, which must have unit length. The returned value is the
// distance left after the move: with the plane z = 0, (1, 2, 5) becomes (1, 2, 0) and 0 comes
// back.
double ProjectPointToPlane(const QVUnitVector& normal, const QVPosition& point, QVPosition& position) {
    const double d = (position - point) % normal;
    position -= d * normal;
    return (position - point) % normal;
}
