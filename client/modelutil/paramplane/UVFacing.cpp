/*
 * Tests segments of the query q against segments of the candidate k and stops at the first pair
 * that faces or crosses. A pair must overlap in extent and not be perpendicular; then one point is
 * picked on each segment, and the two points are checked against both segments' in-plane normals.
 * SegmentsCrossUV is asked when that check fails, provided the boxes touch and no end points
 * coincide.
 */
#include "modelutil/paramplane/UVFacing.h"

#include <cmath>

#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"

namespace {

// A near-zero vector becomes exactly zero, so the strict sign tests on the dot products do not
// count a projection that lands on a segment's end.
QVVector Within(const QVVector& v) { return IsVectorWithin(v, QV_RESNOR) ? QVVector() : v; }

}  // namespace

// The ends of each segment must lie on opposite sides of the other's line. With p1 (0,0), p2
// (2,0), p3 (1,-1), p4 (1,1) the cross products with d1 are -2 and 2 along the plane's axis, so
// their unit dot product is -1 and the test goes on. Parallel segments, collinear ones included,
// give 0.
int SegmentsCrossUV(const QVPosition& p1, const QVPosition& p2, const QVPosition& p3, const QVPosition& p4) {
    const QVVector d1 = p2 - p1, d2 = p4 - p3;
    if (parallel(d1, d2) != 0) return 0;
    if (QVVector(normalise(d1 * (p3 - p1))) % QVVector(normalise(d1 * (p4 - p1))) > QV_RESNOR) return 0;
    if (QVVector(normalise(d2 * (p1 - p3))) % QVVector(normalise(d2 * (p2 - p3))) > QV_RESNOR) return 0;
    QVPosition x;
    return QVIntersectLineLine(p1, p3, normalise(d1), normalise(d2), x);
}

int UVPolylinesFace(const UVPolyline& k, const UVPolyline& q, const QVVector& n, int* overlap) {
    int found = 0, overlapped = 0;
    for (size_t bi = 0; bi + 1 < q.size() && !found; ++bi) {
        const QVPosition b0 = LiftUV(q[bi]), b1 = LiftUV(q[bi + 1]);
        const QVVector d = b1 - b0;
        const QVUnitVector m = normalise(n * d);
        const QVParBox boxB(q[bi], q[bi + 1]);
        for (size_t ai = 0; ai + 1 < k.size() && !found; ++ai) {
            const QVPosition a0 = LiftUV(k[ai]), a1 = LiftUV(k[ai + 1]);
            const QVVector h = a1 - a0;
            const QVParBox boxA(k[ai], k[ai + 1]);
            const QVPosition f0 = a0.project_on_plane(b0, m), f1 = a1.project_on_plane(b0, m);
            const QVVector va0 = Within(f0 - b0), vb0 = Within(f0 - b1), va1 = Within(f1 - b0), vb1 = Within(f1 - b1);
            // The vectors from b0 and from b1 to a foot oppose each other when the foot lies
            // between them: with b0 at 0, b1 at 4 and f0 at 1 they are 1 and -3.
            const bool endInside = va0 % vb0 < 0.0 || va1 % vb1 < 0.0;
            // Catches a segment of k that spans the one of q with both feet outside it, such as
            // feet at -1 and 5 around 0 to 4.
            const bool covers = va0 % va1 < 0.0 || va0 % vb1 < 0.0 || vb0 % va1 < 0.0 || vb0 % vb1 < 0.0;
            const QVParBox common = boxA & boxB;
            const bool touching = (boxA && boxB) != 0;
            const int extent = ParBoxHasExtent(common);
            if (!endInside && !covers && !extent) continue;
            // Perpendicular pairs leave before overlapped is set, so they do not report an
            // overlap.
            if (std::fabs(QVVector(normalise(d)) % QVVector(normalise(h))) < QV_RESNOR) continue;
            overlapped = 1;
            QVPosition x, y;
            if (extent) {
                if (IntervalHasExtent(common.u_range())) {
                    const double u = common.u_range().mid_pt();
                    x = QVPosition(u, InterpolateVAtU(u, q[bi], q[bi + 1]), 0.0);
                    y = QVPosition(u, InterpolateVAtU(u, k[ai], k[ai + 1]), 0.0);
                } else {
                    const double v = common.v_range().mid_pt();
                    x = QVPosition(InterpolateUAtV(v, q[bi], q[bi + 1]), v, 0.0);
                    y = QVPosition(InterpolateUAtV(v, k[ai], k[ai + 1]), v, 0.0);
                }
            } else if (va0 % vb0 < 0.0) {
                x = f0;
                y = a0;
            } else if (va1 % vb1 < 0.0) {
                x = f1;
                y = a1;
            } else {
                // The feet enclose the segment of q, so its end nearer to f0 is used, and the same
                // fraction along k's segment gives the point opposite. Feet at -1 and 5 with b0 at
                // 0 and b1 at 4 give la 1, l 6 and f 1/6.
                const double la = va0.len(), lb = vb0.len(), l = (f1 - f0).len();
                double f = 0.0;
                if (lb > la) {
                    x = b0;
                    f = l > 0.0 ? la / l : 0.0;
                } else {
                    x = b1;
                    f = l > 0.0 ? lb / l : 0.0;
                }
                y = interpolate(f, a0, a1);
            }
            const QVUnitVector ma = normalise(n * h);
            if (HeadsBackAlongSegment(x, y, QVVector(ma)) && HeadsBackAlongSegment(y, x, QVVector(m))) {
                found = 1;
            } else if (touching && !AreParPositionsEqual(q[bi], k[ai]) && !AreParPositionsEqual(q[bi], k[ai + 1]) &&
                       !AreParPositionsEqual(q[bi + 1], k[ai]) && !AreParPositionsEqual(q[bi + 1], k[ai + 1]) &&
                       SegmentsCrossUV(b0, b1, a0, a1)) {
                found = 1;
            }
        }
    }
    if (overlap) *overlap = overlapped;
    return found;
}
