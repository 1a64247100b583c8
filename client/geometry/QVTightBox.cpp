// Boxes fitted to point sets: the box of least base area about a direction and the box of least
// volume about the facet normals of the 3-D hull.
#include <cfloat>
#include <cmath>

#include "geometry/QVConvexHull.h"
#include "geometry/QVTolerance.h"

namespace {

std::vector<const QVPosition*> ToVector(const AqvLinkList<const QVPosition>& points) {
    std::vector<const QVPosition*> v;
    v.reserve(points.num_entry());
    for (int i = 0; i < points.num_entry(); ++i) v.push_back(points.GetAtOrNull(i));
    return v;
}

// Deletes the facets of a hull fit on every way out.
class FacetsGuard {
public:
    explicit FacetsGuard(std::vector<QVTessFacet*>& facets) : m_facets(facets) {}
    FacetsGuard(const FacetsGuard&) = delete;
    FacetsGuard& operator=(const FacetsGuard&) = delete;
    ~FacetsGuard() {
        for (QVTessFacet* f : m_facets) delete f;
        m_facets.clear();
    }

private:
    std::vector<QVTessFacet*>& m_facets;
};

}  // namespace

int QVConvexHull::MinimumAreaRectangle(const std::vector<QVPosition>& outline, QV3DBox& rectangle) {
    const int k = static_cast<int>(outline.size());
    if (k < 3) return 0;
    std::vector<QV3DBox> candidates;
    int best = -1;
    double bestArea = 1e25;
    // Every edge of the closed outline is a candidate side, the closing edge from the last vertex
    // back to the first included: the least rectangle may rest on it alone.
    for (int i = 1; i <= k; ++i) {
        const int ia = i - 1;
        const int ib = i % k;
        const QVUnitVector d = normalise(outline[ia] - outline[ib]);
        bool repeated = false;
        for (const QV3DBox& c : candidates) {
            const QVUnitVector X = c.GetBoxXDir();
            if ((d * X).len() < 1e-8 || std::fabs(d % X) < 1e-8) {
                repeated = true;
                break;
            }
        }
        if (repeated) continue;

        QVPosition O = outline[ia];
        QVPosition E = outline[ib];
        double L = (O - E).len();
        double H = 0.0;
        QVPosition F;
        const QVUnitVector side = normalise(d * QVZAxis);
        for (int j = 0; j < k; ++j) {
            if (j == ia || j == ib) continue;
            const QVPosition& q = outline[j];
            const QVPosition e = q.project(O, d);
            const double d1 = (e - O).len();
            const double d2 = (e - E).len();
            if (!(L - 1e-8 < d1 + d2 && d1 + d2 < L + 1e-8)) {
                if (d1 < d2 - 1e-8) {
                    O = e;
                    L = d2;
                } else {
                    E = e;
                    L = d1;
                }
            }
            const double h = (q - e).len();
            if (h > H + 1e-8) {
                H = h;
                F = q;
            }
        }
        F = F.project(O, side);

        QV3DBox candidate;
        candidate.SetBoxOrigin(O);
        candidate.SetBoxBoundaries(E, F, O);
        candidates.push_back(candidate);
        const double area = L * H;
        if (area <= bestArea + 1e-8) {
            bestArea = area;
            best = static_cast<int>(candidates.size()) - 1;
        }
    }
    if (best < 0) return 0;
    rectangle = candidates[best];
    return 1;
}

int QVConvexHull::FitTightBoxAlongDirection(const QVUnitVector& direction, const std::vector<const QVPosition*>& points,
                                            QV3DBox& box) {
    std::vector<QVPosition> work;
    QVTransf back;
    double zmin = 0.0, zmax = 0.0;
    int mode = 0;
    if (!ProjectAlongDirection(direction, points, work, back, zmin, zmax, mode) || work.size() < 2) return 0;
    for (QVPosition& w : work) w.set_z(0.0);
    std::vector<QVPosition> outline;
    if (!MonotoneChainHull2D(work, outline)) return 0;
    QV3DBox rectangle;
    if (!MinimumAreaRectangle(outline, rectangle)) return 0;

    QVPosition O, X, Y, Z;
    rectangle.GetBoxOrigin(O);
    rectangle.GetBoxBoundaries(X, Y, Z);
    QV3DBox result;
    if (mode == -1) {
        // The direction is -z: the base lies at the top and X, Y are exchanged so that X x Y runs
        // along the direction.
        O.set_z(zmax);
        X.set_z(zmax);
        Y.set_z(zmax);
        Z.set_z(zmin);
        result.SetBoxOrigin(O);
        result.SetBoxBoundaries(Y, X, Z);
    } else {
        O.set_z(zmin);
        X.set_z(zmin);
        Y.set_z(zmin);
        Z.set_z(zmax);
        result.SetBoxOrigin(O);
        result.SetBoxBoundaries(X, Y, Z);
        if (mode == 0) result.Transform(back);
    }
    box = result;
    return 1;
}

int QVConvexHull::FindTightBoundingBoxInUserDir(const QVUnitVector& direction,
                                                const AqvLinkList<const QVPosition>& points, QV3DBox& box) const {
    return FitTightBoxAlongDirection(direction, ToVector(points), box);
}

int QVConvexHull::FindTightestBoundingBox(std::vector<QVPosition*>& points, QV3DBox& box) const {
    const double p = m_padding;
    HullFitContext context;
    if (p == -1.0) {
        // Tolerances from the data.
    } else if (p >= 0.0) {
        context.explicitPadding = 1;
        context.planeTolerance = p;
    } else {
        return 0;  // below zero other than -1, or not a number
    }

    std::vector<const QVPosition*> hullPoints;
    std::vector<QVTessFacet*> facets;
    FacetsGuard guard(facets);
    if (!ConvexHull3D(context, points, hullPoints, facets)) return 0;

    std::vector<QVUnitVector> directions;
    for (const QVTessFacet* f : facets) {
        const QVUnitVector& nrm = f->GetNormal();
        bool taken = false;
        for (const QVUnitVector& d : directions) {
            if (parallel(nrm, d) != 0) {
                taken = true;
                break;
            }
        }
        if (!taken) directions.push_back(nrm);
    }

    QV3DBox result;
    double bestVolume = DBL_MAX;
    for (const QVUnitVector& d : directions) {
        QV3DBox candidate;
        FitTightBoxAlongDirection(d, hullPoints, candidate);
        const double volume = candidate.GetBoxVolume();
        if (candidate.IsBoxDataSet() && volume != 0.0 && volume < bestVolume) {
            result = candidate;
            bestVolume = volume;
        }
    }
    // A hull along none of whose facet normals a box could be fitted gives no box; reporting
    // success with an unset box would hand the caller nothing usable.
    if (!result.IsBoxDataSet()) return 0;
    result.Expand(context.planeTolerance);
    box = result;
    return 1;
}
