// Imprinted B-curves that copy a stretch of a line or an arc of the split: a curve exported as a
// B-curve approximating part of a circle (an outline's lobe round a bore) weaves across the circle
// by up to the exporter's precision, well beyond the edges' tolerances. The two are one edge there:
// the copy is left out of the split and the curve it copies is cut where the copy ends, so the
// region between them (a sliver no wider than the copy's straying) is no face of its own.
#include "pk/ops/PlanarFaceSplitSteps.h"

#include <algorithm>
#include <cmath>

namespace kivu::pk::ops::planar_split {

namespace {

// Points of each stretch between the free curve's samples at which its distance from the curve it
// may copy is read.
constexpr int kPointsPerStretch = 8;

} // namespace

double Split::CopyDistance(int i, int j) const {
    const Curve &c = curves_[i], &o = curves_[j];
    const std::vector<FreeCurve2::Sample>& samples = c.g.free->Samples();
    const double bend_o = o.g.arc ? 1.0 / o.g.r : 0.0;
    double far = 0.0, margin = 0.0;
    for (size_t k = 0; k + 1 < samples.size(); ++k) {
        const double u0 = samples[k].u, u1 = samples[k + 1].u, h = (u1 - u0) / kPointsPerStretch;
        for (int m = 0; m < kPointsPerStretch; ++m) {
            double s = 0.0, d = 0.0;
            Nearest(o.g, At(c.g, u0 + m * h), s, d);
            far = std::max(far, d);
        }
        if (far > kCopyBand)
            return far;
        // Between the points read, the two curves part from the chord joining them by at most their
        // sagittas over it: the free curve turning evenly through its stretch, the arc by its radius.
        const double bend_c = u1 > u0 ? samples[k].turn / (u1 - u0) : 0.0;
        margin = std::max(margin, 0.125 * h * h * (2.0 * bend_c + bend_o));
    }
    double s = 0.0, d = 0.0;
    Nearest(o.g, c.g.b, s, d);
    return std::max(far, d) + margin;
}

bool Split::LeaveOutCopies() {
    copy_of_.assign(n_, -1);
    bool any = false;
    for (int i = static_cast<int>(n_target_); i < n_; ++i) {
        const Curve& c = curves_[i];
        if (!c.g.free || !(c.g.length > 2.0 * kCopyBand))
            continue;
        for (int j = 0; j < n_ && copy_of_[i] < 0; ++j) {
            const Curve& o = curves_[j];
            if (j == i || o.g.free || !Overlap(c, o, 0.0))
                continue;
            // Both ends on the copied curve within the tolerance, where the meeting of ends cuts it.
            double s = 0.0, da = 0.0, db = 0.0;
            Nearest(o.g, c.g.a, s, da);
            Nearest(o.g, c.g.b, s, db);
            if (da > tol_ || db > tol_)
                continue;
            // Every point within the band; a copy straying no farther than the tolerance's reach is
            // one edge with the curve by the splitter's own judgement, left to it.
            const double far = CopyDistance(i, j);
            if (far <= kCopyBand && far > 2.0 * tol_)
                copy_of_[i] = j;
        }
        any = any || copy_of_[i] >= 0;
    }
    if (!any)
        return true;
    // Ends of other curves near a copy must lie on the curve it copies, or at an end of the copy:
    // one ending on the copy off that curve would end loose once the copy is left out.
    for (int i = 0; i < n_; ++i) {
        const int j = copy_of_[i];
        if (j < 0)
            continue;
        const Curve& c = curves_[i];
        for (int k = 0; k < n_; ++k) {
            if (k == i || k == j || !Overlap(c, curves_[k], kCopyBand))
                continue;
            for (const P2 end : {curves_[k].g.a, curves_[k].g.b}) {
                double s = 0.0, d = 0.0;
                Nearest(c.g, end, s, d);
                if (d > kCopyBand + near_ || Norm(end - c.g.a) <= 2.0 * tol_ || Norm(end - c.g.b) <= 2.0 * tol_)
                    continue;
                Nearest(curves_[j].g, end, s, d);
                if (d > tol_)
                    return Refuse("an end near a copied stretch off the curve it copies");
            }
        }
    }
    return true;
}

} // namespace kivu::pk::ops::planar_split
