/*
 * Finds one machining direction for a feature from its faces. GetFeatureChainAxis tessellates the
 * faces, checks the accessibility of all facets together and lets ChooseAccessDirection pick from
 * the results. ComputeFeatureChainAxis does the same for a chain and falls back on the shared axis
 * of its turned faces. The caller's axis is written only once a direction has been found.
 */
#include "featuremodel/CMfgGenericMillingFeature.h"

#include <cmath>
#include <memory>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILTessFacet.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVAccessiblityAlgo.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "featuremodel/CMfgUserFeature.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// A null vector stays null instead of being normalised, and callers read zero length as no
// direction.
QVVector UnitOf(const QVVector& v) { return v.len() > 0.0 ? QVVector(normalise(v)) : QVVector(); }

}  // namespace

QVVector ChooseAccessDirection(const std::vector<QVVector>& probable, const std::vector<QVVector>& ranked,
                               const std::vector<QVVector>& candidates) {
    if (!probable.empty()) {
        const std::size_t m = ranked.size();
        if (m == 0) return UnitOf(probable.front());
        if (m == 1) return UnitOf(ranked.front());
        // The mean of (1,0,0) and (0,1,0) becomes about (0.707, 0.707, 0). Opposed directions such
        // as (0,0,1) and (0,0,-1) cancel to the null vector, which counts as no direction.
        QVVector sum;
        for (const QVVector& r : ranked) sum = sum + r;
        return UnitOf(sum / static_cast<double>(m));
    }
    if (candidates.empty()) return QVVector();
    std::vector<QVVector> order;
    QVAccessiblityAlgo::RankProbableVisibileDirection(candidates, order);
    return UnitOf(order.empty() ? candidates.front() : order.front());
}

QVOutcome GetFeatureChainAxis(CMfgFeature* feature, QVUnitVector& axis) {
    QVOutcome outcome(0);
    if (!feature) return outcome;
    AQVList<int> faces;
    feature->GetFaces(faces);
    if (faces.GetCount() == 0) return outcome;

    // Keeps every face's facet set alive until the function returns, beyond the check that works
    // on the facets taken from them.
    std::vector<std::unique_ptr<MILFaceFacetSet>> sets;
    AqvLinkList<QVTessFacet> facets;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        const QVBox box = face.GetBox();
        const double d = (box.high() - box.low()).len();
        sets.push_back(std::make_unique<MILFaceFacetSet>());
        // The second argument follows the size of the face: a box diagonal of 40 gives 2.
        face.Facet(10000.0, d / 20.0, *sets.back());
        const AqvLinkList<MILTessFacet>& own = sets.back()->GetFacets();
        for (int j = 0; j < own.num_entry(); ++j) facets.push(own[j]);
    }

    QVAccessiblityAlgo algo;
    algo.PerformAccesiblityCheck(facets);
    std::vector<QVVector> candidates;
    // The face normals are gathered only when the check found no probable direction, the one case
    // in which ChooseAccessDirection looks at them.
    if (algo.GetProbableVisibleDirections().empty())
        for (int i = 0; i < faces.GetCount(); ++i) {
            const MILFace face(faces[i]);
            const QVPosition inside = GetFaceInteriorPoint(QVFace(faces[i]));
            candidates.push_back(face.GetNormalAtPoint(inside).GetValue());
        }
    const QVVector direction =
        ChooseAccessDirection(algo.GetProbableVisibleDirections(), algo.GetRankedDirections(), candidates);
    // Written as a negated comparison so that a NaN length is refused as well.
    if (!(direction.len() > 0.0)) {
        outcome.code = make_category_error_code(QV_BASE_CATEGORY, 0);
        return outcome;
    }
    axis = normalise(direction);
    return outcome;
}

namespace {

// The common axis of the cylinders and cones among the faces, pointing as the first one's: 1 when
// there is at least one and all are parallel, else 0.
int CommonTurnedFaceAxis(const AQVList<int>& faces, QVUnitVector& axis) {
    QVUnitVector common;
    int found = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        int kind = 7, approximated = 0;
        QVPosition point;
        QVUnitVector own;
        double first = 0.0, second = 0.0;
        // Faces of other kinds, and those whose surface data cannot be read, are skipped and do
        // not spoil the result.
        if (!GetFaceSurfaceData(QVFace(faces[i]), kind, approximated, point, own, first, second) || kind != 1)
            continue;
        // A turned face without a usable axis rules out a common one.
        if (!(own.len() > 0.0)) return 0;
        if (!found) {
            common = own;
            found = 1;
        } else if (std::fabs(std::fabs(common % own) - 1.0) > QV_RESNOR) {
            return 0;
        }
    }
    if (found) axis = common;
    return found;
}

}  // namespace

QVOutcome ComputeFeatureChainAxis(CMfgFeatureChain* chain, QVUnitVector& axis) {
    if (!chain) return QVOutcome(make_category_error_code(QV_BASE_CATEGORY, 0));
    QVOutcome outcome = GetFeatureChainAxis(chain, axis);
    if (outcome.IsOk()) return outcome;
    // The faces of a chain of holes may show no access direction (a lone through-hole wall); their
    // common axis is the chain's axis then.
    AQVList<int> faces;
    chain->GetFaces(faces);
    // A common axis turns the failure into success; without one the outcome of the first attempt
    // is passed on.
    if (CommonTurnedFaceAxis(faces, axis)) return QVOutcome(0);
    return outcome;
}
