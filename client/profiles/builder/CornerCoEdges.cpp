// Corner coedges of wall faces and the side of a face's edges against a planar face.
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// Lower bound for a twentieth of the box diagonal, which would otherwise reach 0 for a face of no
// size.
constexpr double kMinSampleStep = 1e-7;

// The face's coedge of the edge: the edge's first coedge, or its partner when only that one lies
// on the face; null when neither does.
QVCoEdge CornerFaceCoEdge(const QVFace& face, const QVEdge& edge) {
    const QVCoEdge first = GetEdgeFirstCoEdge(edge);
    if (first.IsNull()) return QVCoEdge();
    if (first.GetFace().GetTag() == face.GetTag()) return first;
    const QVCoEdge partner = GetPartnerCoEdge(first);
    if (!partner.IsNull() && partner.GetFace().GetTag() == face.GetTag()) return partner;
    return QVCoEdge();
}

}  // namespace

double ProfileBuilder::FaceSampleStep(const QVFace& face) const {
    if (face.IsNull()) return 0.0;
    const QVBox box = face.GetBox();
    double step = box.low().distance(box.high()) / 20.0;
    if (step < kMinSampleStep) return kMinSampleStep;
    // On a cylinder, a cone whose half angle is nearly 0, the step is held to a tenth of the
    // radius. With a diagonal of 40 and a radius of 5 it drops from 2 to 0.5.
    if (GetFaceSurfaceKind(face) == 1) {
        QVPosition point;
        double radius = 0.0, halfAngle = 0.0;
        QVUnitVector axis;
        const MILResult<int> cone = face.GetConeParams(point, radius, halfAngle, axis);
        if (cone.GetStatus() == 0 && cone.GetValue() == 1 && std::fabs(halfAngle) < QV_RESABS &&
            step > radius / 10.0)
            step = radius / 10.0;
    }
    return step;
}

int ProfileBuilder::IsConcaveCoEdge(const QVCoEdge& coedge) const {
    if (coedge.IsNull()) return 0;
    const int kind = coedge.GetConvexity();
    return kind == 1 || kind == 3 ? 1 : 0;
}

// Walks back along the loop over concave edges that join tangentially and adds up their lengths.
// The limit is the smaller sample step of the two faces at the start: with a limit of 0.5, three
// edges of 0.2 reach 0.6 and give 0. A chain that ends before passing the limit gives 1.
int ProfileBuilder::IsShortConcaveTangentChain(const QVCoEdge& coedge) const {
    if (!IsConcaveCoEdge(coedge)) return 0;
    const double limit = std::fmin(FaceSampleStep(coedge.GetFace()), FaceSampleStep(coedge.GetAdjacentFace()));
    double total = 0.0;
    int result = 1;
    QVCoEdge s = coedge;
    for (;;) {
        int stop = 0;
        if (IsConcaveCoEdge(s)) {
            total += s.GetEdge().GetLength();
            if (total > limit) {
                result = 0;
                stop = 1;
            }
        } else {
            stop = 1;
        }
        // The start tangent has to be read before stepping back, because it is compared with the
        // end tangent of the coedge before it. The tag test ends the walk when a smooth loop comes
        // round to its start.
        const QVUnitVector t = s.GetStartTangent();
        s = CoEdgePrevious(s);
        if (stop || s.IsNull() || s.GetTag() == coedge.GetTag() || parallel(s.GetEndTangent(), t) != 1) break;
    }
    return result;
}

int ProfileBuilder::IsEdgeBehindPlaneFace(const QVFace& face, const QVEdge& q, const QVEdge& r, const QVFace& plane,
                                          const int* guard) const {
    if (face.IsNull() || q.IsNull() || r.IsNull() || plane.IsNull()) return 0;
    const QVCoEdge k = CornerFaceCoEdge(face, q);
    if (!k.IsNull()) {
        const QVCoEdge before = CoEdgePrevious(k);
        // A concave coedge just before q's is accepted only if its chain is short and no nonzero
        // guard is given.
        if (IsConcaveCoEdge(before)) {
            if (guard && *guard != 0) return 0;
            if (!IsShortConcaveTangentChain(before)) return 0;
        }
    }
    const QVUnitVector n = plane.GetPlaneNormal();
    const QVPosition x = GetFaceInteriorPoint(plane);
    // Both midpoints are dropped onto the normal line through x, so uq and ur point along n or
    // against it. At heights -2 and 3 they are opposed and the result is 1. With both on one side,
    // q's side decides: below the plane gives 1, above gives 0.
    const QVPosition mq = q.GetMidPos().project(x, n);
    const QVPosition mr = r.GetMidPos().project(x, n);
    const QVUnitVector uq = normalise(mq - x), ur = normalise(mr - x);
    if ((uq % ur) < -QV_RESABS) return 1;
    return (n % uq) < -QV_RESABS ? 1 : 0;
}

QVCoEdge ProfileBuilder::FindListedCoEdgeAroundLoop(const QVTagList& listed, const QVCoEdge& coedge,
                                                    const int* mode) const {
    if (coedge.IsNull() || listed.num_entry() == 0) return QVCoEdge();
    const ModelQueryCoEdges query;
    const int jn = query.ClassifyTangentCoEdgeJunction(coedge, coedge.GetNext());
    const int jp = query.ClassifyTangentCoEdgeJunction(coedge, CoEdgePrevious(coedge));
    const int m = mode ? *mode : 0;
    // Mode 1 looks only at the junction with the next coedge to turn the walk backwards; other
    // modes, and no mode, look at both junctions.
    const int backwards = (m != 1 && (jn == 1 || jp == 1)) || (m == 1 && jn == 1);
    QVCoEdge from = coedge;
    for (;;) {
        const QVCoEdge to = backwards ? CoEdgePrevious(from) : from.GetNext();
        if (to.IsNull()) return QVCoEdge();
        // The direct neighbour of the start is passed over even when listed. In a loop c, 1, 2, 3
        // with 1 and 3 listed, the forward walk from c returns 3. Coming back to c ends the search
        // with null.
        if (from.GetTag() != coedge.GetTag() && FindTagInList(listed, to.GetTag(), nullptr)) return to;
        if (to.GetTag() == coedge.GetTag()) return QVCoEdge();
        from = to;
    }
}

void ProfileBuilder::ChooseCornerCoEdges(const QVTagList& a, const QVTagList& b, QVCoEdge& outA, QVCoEdge& outB,
                                         const int* mode) const {
    outA = QVCoEdge();
    outB = QVCoEdge();
    const int na = a.num_entry(), nb = b.num_entry();
    if (na > 0) outA = QVCoEdge(a[0]);
    if (nb > 0) outB = QVCoEdge(b[0]);
    // The first entries are the default choice. Only a single coedge in a against several in b
    // leads to a search round the loop, and b's first entry stays if that finds nothing.
    if (na == 1 && nb >= 2) {
        const QVCoEdge found = FindListedCoEdgeAroundLoop(b, outA, mode);
        if (!found.IsNull()) outB = found;
    }
}

void ProfileBuilder::KeepCoEdgesOfEndEdge(const ProfileEdgeRecord* record, QVTagList& coedges) const {
    int endEdge = 0;
    if (coedges.num_entry() < 2 || !record || !record->GetEndEdge(endEdge)) return;
    const int k = GetEdgeFirstCoEdge(QVEdge(endEdge)).GetTag();
    QVTagList kept;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int c = coedges[i];
        // A coedge lies on the end edge if it is the edge's first coedge or the partner of it. If
        // none of the listed ones does, the list comes out empty; lists of fewer than two were
        // left alone above.
        if ((c == k || GetPartnerCoEdge(QVCoEdge(c)).GetTag() == k) && !FindTagInList(kept, c, nullptr)) kept.push(c);
    }
    coedges = kept;
}
