// The projections of a set built one after another: the silhouette steps and the imprints, within
// the edge limit.
#include "genmill/QVProjectionSteps.h"

namespace genmill {

using namespace projecting;

int QVFaceProjector::BuildProjections(QVProjectionSet* set) {
    if (!set) return 0;
    // The side faces describe this analysis only.
    m_sideFaces.RemoveAll();
    m_tooComplex = 0;
    for (int i = 0; i < set->m_faces.GetCount(); ++i) {
        QVFaceProjection* projection = nullptr;
        if (CreateProjection(set->m_faces[i], set->m_planePoint, set->m_direction, projection) && projection)
            set->m_projections.Add(projection);
    }
    // The projection sheet only gains edges as outlines are imprinted on it, so when the outlines
    // that will surely be imprinted already give it more edges than the limit, the analysis would
    // stop on the limit at the latest after the last of them: it stops here instead, before the
    // rest of the faces are projected and before the silhouette and the imprints (which grow dearer
    // with every step) are worked out. So it does when one of the projections made will surely
    // leave the silhouette an edge without a model edge, for a caller that throws such a result
    // away.
    AQVList<QVFaceProjection*> projected, dropped;
    AQVList<QVFaceProjection*> ahead;
    int leastCounted = -1;
    const int stopped = m_buildSilhouette ? ProjectUntilSureToStop(*set, projected, dropped, ahead, leastCounted) : 0;
    if (stopped != 0) {
        m_tooComplex = stopped == 1 ? 1 : 0;
        m_inexact = stopped == 2 ? 1 : 0;
        return 1;
    }
    for (int i = 0; i < set->m_projections.GetCount(); ++i) {
        QVFaceProjection* projection = set->m_projections[i];
        if (projected.Find(projection)) continue;
        if (!ProjectFace(*projection, set->m_planePoint, set->m_direction, set->m_templateSheet) ||
            projection->m_projectedBody == 0)
            dropped.Add(projection);
    }
    // The list sort gathers before the pivot what compares negative with the pivot first; the
    // comparator is turned round so that the list runs in projection order (nearest first).
    set->m_projections.Sort(
        [](QVFaceProjection* const& pivot, QVFaceProjection* const& item) { return CompareProjections(item, pivot); });
    const auto overLimit = [&](const QVBody& body) {
        return m_edgeLimit > 0 && !body.IsNull() && EdgesOf(body).num_entry() > m_edgeLimit;
    };
    // Every projection is made now. When one of them will surely leave the silhouette an edge with
    // no model edge behind it, a result that is to be thrown away as inexact is not worked out: the
    // analysis stops before the silhouette and the imprints.
    if (m_stopWhenInexact && m_buildSilhouette &&
        HasSurelyUnmappedOutline(set->m_projections, dropped, set->m_direction, set->m_templateSheet.GetBox())) {
        m_inexact = 1;
        return 1;
    }
    // The projections kept so far: the silhouette lies within their union.
    AQVList<QVFaceProjection*> kept;
    // Those that surely show and are still to come will be imprinted on the sheet as it stands
    // (unless the analysis stops before), which already holds the exact imprints of the kept ones:
    // where the fewest edges the sheet can have once they are imprinted exceed the limit, the
    // analysis stops before the subtractions and unions that would lead there.
    int aheadEdges = 0;
    for (int i = 0; i < ahead.GetCount(); ++i) aheadEdges += EdgesOf(QVBody(ahead[i]->m_projectedBody)).num_entry();
    int sheetEdgesCounted = EdgesOf(set->m_projectionSheet).num_entry();
    // The edges of the outlines imprinted since the last count (the pass's last one, over the sheet
    // and the outlines sure to show, to begin with) that were not among those sure to show: each
    // adds to what the sheet will hold once those are imprinted as well.
    int addedEdges = 0;
    // Counted again whenever the sheet has gained edges and could, with all the edges still to
    // come, outgrow the limit; or when the edges added since the last count would, each adding two
    // to it (itself and a split where it crosses another, as in the projection pass), take that
    // count past the limit: crossings give the sheet more edges than its outlines have.
    const auto surelyOutgrows = [&] {
        if (ahead.GetCount() == 0) return false;
        const int sheetEdges = EdgesOf(set->m_projectionSheet).num_entry();
        if (sheetEdges == sheetEdgesCounted) return false;
        if (sheetEdges + aheadEdges <= m_edgeLimit && !(leastCounted >= 0 && leastCounted + 2 * addedEdges > m_edgeLimit))
            return false;
        sheetEdgesCounted = sheetEdges;
        AQVList<int> bodies;
        for (int k = 0; k < ahead.GetCount(); ++k) bodies.Add(ahead[k]->m_projectedBody);
        leastCounted = CountLeastImprintedEdges(set->m_projectionSheet, bodies);
        addedEdges = 0;
        return leastCounted > m_edgeLimit;
    };
    // A projection imprinted, or dropped after all, is no longer to come; one imprinted that was
    // not sure to show adds its edges.
    const auto passed = [&](QVFaceProjection* projection, int imprinted) {
        const int edges = EdgesOf(QVBody(projection->m_projectedBody)).num_entry();
        if (ahead.Remove(projection))
            aheadEdges -= edges;
        else if (imprinted)
            addedEdges += edges;
    };
    // Each imprint converts and searches the whole sheet, which grows with every outline, so the
    // outlines of the kept projections are listed (in `toImprint`, with `listedEdges` edges) and
    // imprinted all at once: after the silhouette steps, or as soon as the edges of the sheet, the
    // listed outlines and those sure to show still to come pass half the limit. From there the steps
    // go one by one as the sheet grows, near the limit choosing their way by its edges and stopping
    // as soon as it passes the limit: the outlines' crossings can take the sheet that far, which the
    // imprint all at once would find only after every subtraction and union of the silhouette steps
    // had been made. Away from the limit what the sheet's edges decide between the steps only
    // chooses the cheaper of two ways to the same silhouette (the subtraction before the union, the
    // union made or owed, the imprint before the silhouette step), and the sheet holding a set of
    // outlines is the same whatever the order they were imprinted in. The outlines are listed, too,
    // while the sheet's least count (the last one taken, over the sheet and the outlines sure to show)
    // with two more for every edge of the outlines listed since that were not sure to show stays
    // within three quarters of the limit: the sheet is then not expected to come near the limit, and
    // the imprints one by one, each converting the whole sheet, would only cost more. So it is where
    // many outlines that share their edges pass half the limit by their edges alone, though their
    // imprint holds far fewer.
    const auto farFromLimit = [&] {
        return leastCounted >= 0 && 4 * (leastCounted + 2 * addedEdges) <= 3 * m_edgeLimit;
    };
    int listing = m_edgeLimit <= 0 || 2 * (EdgesOf(set->m_projectionSheet).num_entry() + aheadEdges) <= m_edgeLimit ||
                  farFromLimit();
    QVTagList toImprint;
    int listedEdges = 0;
    const auto imprintListed = [&] {
        ImprintAll(toImprint, set->m_projectionSheet);
        toImprint = QVTagList();
        listedEdges = 0;
    };
    // The silhouette steps and the imprints, one projection after another in projection order.
    for (int i = 0; i < set->m_projections.GetCount(); ++i) {
        QVFaceProjection* projection = set->m_projections[i];
        if (dropped.Find(projection)) continue;
        const QVBody projected(projection->m_projectedBody);
        if (!listing && surelyOutgrows()) {
            m_tooComplex = 1;
            break;
        }
        // The silhouette step and the imprint work on different bodies, and the analysis stops once
        // either outgrows the limit. A projection that surely shows is imprinted in any case, so
        // near the limit it is imprinted first: when that takes the sheet beyond the limit, or the
        // sheet with the projections still to come surely will, the subtraction and the unions, the
        // dearest steps of a large silhouette, are not made only to be thrown away.
        int imprintedFirst = 0;
        const int surelyShown = ahead.Find(projection) ? 1 : 0;
        if (!listing && m_buildSilhouette && ImprintGoesFirst(*set, *projection, kept, surelyShown)) {
            ImprintProjection(projected, set->m_projectionSheet);
            passed(projection, 1);
            if (overLimit(set->m_projectionSheet) || surelyOutgrows()) {
                m_tooComplex = 1;
                break;
            }
            imprintedFirst = 1;
        }
        if (m_buildSilhouette && !AddToSilhouette(*set, *projection, kept, surelyShown)) {
            dropped.Add(projection);
            passed(projection, 0);
            continue;
        }
        kept.Add(projection);
        set->ForgetLeftOut(kept);
        // A silhouette beyond the limit stops the analysis whatever the imprint gives.
        if (overLimit(set->CurrentSilhouette())) {
            m_tooComplex = 1;
            break;
        }
        if (listing) {
            toImprint.push(projection->m_projectedBody);
            listedEdges += EdgesOf(projected).num_entry();
            passed(projection, 1);
            if (m_edgeLimit > 0 &&
                2 * (EdgesOf(set->m_projectionSheet).num_entry() + listedEdges + aheadEdges) > m_edgeLimit &&
                !farFromLimit()) {
                imprintListed();
                listing = 0;
                if (overLimit(set->m_projectionSheet)) {
                    m_tooComplex = 1;
                    break;
                }
            }
            continue;
        }
        if (!imprintedFirst) {
            ImprintProjection(projected, set->m_projectionSheet);
            passed(projection, 1);
        }
        if (overLimit(set->m_projectionSheet)) {
            m_tooComplex = 1;
            break;
        }
        // The silhouette's edges lie on the outlines imprinted on the sheet, split where those
        // cross, so the silhouette has no more edges than the sheet: while the sheet keeps within
        // half the limit, sheets waiting to be united into the silhouette cannot take it beyond
        // the limit. Past that it is made whole and counted.
        // (The first projection kept, while it stands for the silhouette, is no sheet to unite.)
        const int toUnite = set->m_pendingSilhouette.GetCount() - (set->m_silhouette.IsNull() ? 1 : 0);
        if (m_buildSilhouette && toUnite > 0 && m_edgeLimit > 0 &&
            2 * EdgesOf(set->m_projectionSheet).num_entry() > m_edgeLimit) {
            // The union here is only counted: when the most edges it can have keep within the
            // limit it is owed instead, and made (as it would be now) before the silhouette is next
            // worked on; after the last projection it is not made at all.
            if (SilhouetteSurelyWithinLimit(*set)) {
                set->m_unionOwed = 1;
                continue;
            }
            // The next projection's step begins by asking whether the sheet with the outlines sure
            // to show still to come surely outgrows the limit. Nothing that question reads changes
            // before then, so it is asked now: when the answer stops the analysis, the union (the
            // dearest step of a large silhouette) is not made only to be counted.
            int later = 0;
            for (int k = i + 1; k < set->m_projections.GetCount() && !later; ++k)
                later = dropped.Find(set->m_projections[k]) ? 0 : 1;
            if (later && surelyOutgrows()) {
                m_tooComplex = 1;
                break;
            }
            MakeSilhouetteWhole(*set);
            set->ForgetLeftOut(kept);
            if (overLimit(set->m_silhouette)) {
                m_tooComplex = 1;
                break;
            }
        }
    }
    if (!m_tooComplex && listing) {
        imprintListed();
        if (overLimit(set->m_projectionSheet)) m_tooComplex = 1;
    }
    for (int i = 0; i < dropped.GetCount(); ++i) {
        set->m_projections.Remove(dropped[i]);
        set->TakeOverPending(dropped[i]->m_projectedBody);
        delete dropped[i];
    }
    return 1;
}


}  // namespace genmill
