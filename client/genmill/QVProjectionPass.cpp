// The projection pass: the faces projected in projection order until the analysis is sure to stop.
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "genmill/QVLeastEdgeSteps.h"
#include "genmill/QVProjectionSteps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace genmill {

using namespace projecting;

int QVFaceProjector::ProjectUntilSureToStop(QVProjectionSet& set, AQVList<QVFaceProjection*>& projected,
                                            AQVList<QVFaceProjection*>& dropped,
                                            AQVList<QVFaceProjection*>& surelyShown, int& least) {
    least = -1;
    const int count = set.m_projections.GetCount();
    if (m_edgeLimit <= 0 || count == 0) return 0;
    // The projection order without projecting: a projection that is made takes the depth of the
    // face's point nearest the plane, so these are the depths the order is sorted by (that of a
    // projection that cannot be made does not count, it is dropped).
    std::vector<double> depth(static_cast<size_t>(count));
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        depth[static_cast<size_t>(i)] = NearestDepth(set.m_projections[i]->m_face, set.m_planePoint, set.m_direction);
        order[static_cast<size_t>(i)] = i;
    }
    auto group = [&](int i) { return set.m_projections[i]->m_edgeClass != 0 ? 0 : 1; };
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return group(x) != group(y) ? group(x) < group(y) : depth[static_cast<size_t>(x)] < depth[static_cast<size_t>(y)];
    });
    // Whether each projection is made, or dropped, as the lists say (kept along with them, which
    // the loops below would otherwise search for every point and candidate), and the box of each
    // one made, widened by the margin below.
    std::vector<char> made(static_cast<size_t>(count), 0), isDropped(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        made[static_cast<size_t>(i)] = projected.Find(set.m_projections[i]) ? 1 : 0;
        isDropped[static_cast<size_t>(i)] = dropped.Find(set.m_projections[i]) ? 1 : 0;
    }
    std::vector<QVBox> madeBox(static_cast<size_t>(count));
    std::vector<char> boxed(static_cast<size_t>(count), 0);
    auto project = [&](int i) {
        QVFaceProjection* projection = set.m_projections[i];
        if (made[static_cast<size_t>(i)]) return;
        made[static_cast<size_t>(i)] = 1;
        projected.Add(projection);
        if (!ProjectFaceAtDepth(*projection, set.m_planePoint, set.m_direction, set.m_templateSheet,
                                &depth[static_cast<size_t>(i)]) ||
            projection->m_projectedBody == 0) {
            dropped.Add(projection);
            isDropped[static_cast<size_t>(i)] = 1;
        }
    };
    // The projections that the silhouette step will surely keep, each of them imprinted on the
    // projection sheet unless the analysis stops before. Projections whose depths lie within the
    // order's tolerance of each other may come in either order, so each is tried against all
    // those that can come before it: those of an earlier group, and those of its own group up
    // to its depth and the tolerance.
    AQVList<int> shown;
    // Far beyond the modeller's confusion distance, so that what lies outside by this much is no
    // sliver the subtraction may leave out.
    const double margin = 1e-5;
    int edgesAtLastCount = 0, edgesShown = 0, leastAtLastCount = 0;
    // The projections shown stay as they are for the rest of the pass, and every count reads them
    // all again: their pieces are read once.
    KeptPieces kept;
    // A projection not made yet lies within the box of its face projected onto the plane, widened
    // by a hundredth of that box's size (far more than a traced outline overshoots the face, a
    // thousandth of its size) and the margin: what lies outside that box lies outside its projection.
    std::vector<QVBox> reach(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QVBox box = GetProjectedBox(set.m_projections[i]->m_faceBox, set.m_planePoint, set.m_direction);
        const QVPosition low = box.low(), high = box.high();
        const double e = 1e-2 * low.distance(high) + 10.0 * QV_RESABS + margin;
        reach[static_cast<size_t>(i)] =
            QVBox(QVPosition(low[0] - e, low[1] - e, low[2] - e), QVPosition(high[0] + e, high[1] + e, high[2] + e));
    }
    const auto grown = [&](const QVBox& box) { return Grown(box, margin); };
    // The box a point is tried against for projection c: its projected box widened by the margin
    // once it is made (its box is then final), else its reach.
    const auto boxOf = [&](int c) -> const QVBox& {
        const size_t k = static_cast<size_t>(c);
        if (!made[k]) return reach[k];
        if (!boxed[k]) madeBox[k] = grown(set.m_projections[c]->m_projectedBox), boxed[k] = 1;
        return madeBox[k];
    };
    // For a caller that throws inexact results away, the test made once every face is projected
    // (HasSurelyUnmappedOutline) is tried as the projections are made, those still to come standing
    // in as their reach boxes, which hold them widened by the margin: an outline edge it finds then
    // passes the test against them all. The projections made stay in the test to the end, so one
    // that fails against them is not tried again.
    const QVBox sheetBox = set.m_templateSheet.GetBox();
    std::vector<char> ruledOut(static_cast<size_t>(count), 0);
    CoveredOutline covered;
    int madeAtLastTest = 0;
    const auto surelyInexact = [&] {
        if (projected.GetCount() == madeAtLastTest) return false;
        madeAtLastTest = projected.GetCount();
        AQVList<QVFaceProjection*> made;
        std::vector<QVBox> unmade;
        std::unordered_map<int, int> perFace;
        for (int j = 0; j < count; ++j) {
            QVFaceProjection* projection = set.m_projections[j];
            if (dropped.Find(projection)) continue;
            ++perFace[projection->m_face];
            if (projected.Find(projection))
                made.Add(projection);
            else
                unmade.push_back(reach[static_cast<size_t>(j)]);
        }
        for (int j = 0; j < count; ++j) {
            QVFaceProjection* projection = set.m_projections[j];
            if (ruledOut[static_cast<size_t>(j)] || !made.Find(projection) || perFace[projection->m_face] != 1)
                continue;
            if (HasUnmappedOutlineEdge(*projection, made, unmade, set.m_direction, sheetBox, margin, &covered))
                return true;
            if (unmade.empty() ||
                !HasUnmappedOutlineEdge(*projection, made, {}, set.m_direction, sheetBox, margin, &covered))
                ruledOut[static_cast<size_t>(j)] = 1;
        }
        return false;
    };
    // The projections among the candidates (those that can come before one) whose boxes may hold
    // the point, made where they are not yet.
    const auto holdingAmong = [&](const std::vector<int>& candidates) {
        return [&, candidates](const QVPosition& p, AQVList<QVFaceProjection*>& holding) {
            for (const int c : candidates) {
                QVFaceProjection* other = set.m_projections[c];
                if (!(boxOf(c) >> p)) continue;
                project(c);
                if (!isDropped[static_cast<size_t>(c)]) holding.AddUnique(other);
            }
        };
    };
    // Projections whose edges all lie under earlier ones and which the points ten margins beside
    // those found showing nowhere, with their candidates and the points found covered. The points
    // closer to the edges cost more, and are tried on them only once their edges could take the
    // count near the limit: they show as surely through a narrower gap, but they are counted
    // towards the limit only, the silhouette step subtracting them from the silhouette like any
    // other.
    struct Unproven {
        QVFaceProjection* projection;
        std::vector<int> candidates;
        std::vector<BesidePoint> covered;
    };
    std::vector<Unproven> unproven;
    int unprovenEdges = 0;
    const auto proveThroughNarrowGaps = [&] {
        if (unproven.empty() || 2 * (edgesShown + unprovenEdges) <= m_edgeLimit) return;
        for (const Unproven& u : unproven) {
            if (!ShowsThroughNarrowGap(*u.projection, u.covered, margin, holdingAmong(u.candidates))) continue;
            shown.Add(u.projection->m_projectedBody);
            edgesShown += EdgesOf(QVBody(u.projection->m_projectedBody)).num_entry();
        }
        unproven.clear();
        unprovenEdges = 0;
    };
    for (size_t k = 0; k < order.size(); ++k) {
        if (m_stopWhenInexact && surelyInexact()) return 2;
        const int i = order[k];
        project(i);
        QVFaceProjection* projection = set.m_projections[i];
        if (isDropped[static_cast<size_t>(i)]) continue;
        // Those that can come before it. A projection beside it can neither hide it nor hold any of
        // the points the test tries, so only those whose boxes hold one of them are made and tried:
        // the test then answers as it would with them all.
        std::vector<int> candidates;
        for (size_t m = 0; m < order.size(); ++m) {
            const int j = order[m];
            if (j == i) continue;
            if (group(j) > group(i) || (group(j) == group(i) && depth[static_cast<size_t>(j)] > depth[static_cast<size_t>(i)] + QV_RESABS))
                break;
            if (!isDropped[static_cast<size_t>(j)]) candidates.push_back(j);
        }
        int surely = 1;
        if (!candidates.empty()) {
            const QVTagList edges = EdgesOf(QVBody(projection->m_projectedBody));
            std::vector<char> near(candidates.size(), 0);
            int beside = 0;
            for (int e = 0; e < edges.num_entry() && !beside; ++e) {
                const QVEdge edge(edges[e]);
                for (const QVPosition& p : {GetEdgeStartPos(edge), edge.GetMidPos()}) {
                    int held = 0;
                    for (size_t c = 0; c < candidates.size(); ++c)
                        if (boxOf(candidates[c]) >> p) held = near[c] = 1;
                    if (!held) beside = 1;
                }
            }
            if (edges.num_entry() == 0) {
                surely = 0;
            } else if (!beside) {
                AQVList<QVFaceProjection*> before;
                for (size_t c = 0; c < candidates.size(); ++c) {
                    if (!near[c]) continue;
                    project(candidates[c]);
                    if (!isDropped[static_cast<size_t>(candidates[c])]) before.Add(set.m_projections[candidates[c]]);
                }
                surely = IsSurelyShown(*projection, before, margin);
                // Where the projection's own edges all lie under earlier ones, it may still show
                // through a hole of one of them or a gap between them.
                std::vector<BesidePoint> covered;
                if (!surely)
                    surely = ShowsBesideEarlier(*projection, before, set.m_direction, margin,
                                                holdingAmong(candidates), covered);
                if (!surely && !covered.empty()) {
                    unproven.push_back({projection, candidates, std::move(covered)});
                    unprovenEdges += edges.num_entry();
                }
            }
        }
        const int edgesBefore = edgesShown;
        if (surely) {
            shown.Add(projection->m_projectedBody);
            surelyShown.Add(projection);
            edgesShown += EdgesOf(QVBody(projection->m_projectedBody)).num_entry();
        }
        proveThroughNarrowGaps();
        if (edgesShown == edgesBefore) continue;
        // The count grows dearer with the edges: it is taken again only when they have grown by a
        // quarter since the last time, and once all projections are made. Crossings split edges,
        // so it may pass the limit before the edges themselves do: it is taken from half the limit.
        // It is also taken when the edges shown since the last count would, each adding two to it
        // (itself and a split where it crosses another), take that count past the limit: near the
        // limit a few more outlines may settle the answer, and each one projected costs more than
        // the count (traced outlines above all).
        const int grownByAQuarter = 4 * edgesShown >= 5 * edgesAtLastCount;
        const int mayPassTheLimit =
            edgesAtLastCount > 0 && leastAtLastCount + 2 * (edgesShown - edgesAtLastCount) > m_edgeLimit;
        if (2 * edgesShown > m_edgeLimit && (grownByAQuarter || mayPassTheLimit)) {
            edgesAtLastCount = edgesShown;
            leastAtLastCount = CountLeastImprintedEdges(set.m_projectionSheet, shown, kept);
            if (leastAtLastCount > m_edgeLimit) return 1;
        }
    }
    if (edgesShown == 0) return 0;
    if (edgesAtLastCount != edgesShown) leastAtLastCount = CountLeastImprintedEdges(set.m_projectionSheet, shown, kept);
    least = leastAtLastCount;
    return leastAtLastCount > m_edgeLimit ? 1 : 0;
}

}  // namespace genmill
