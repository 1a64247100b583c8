// The face-list road of the profile: the outward-facing segment first, the pool chained end to end
// (a second time with a looser tolerance when the first fails), the neighbour profile spliced in,
// the chain made to run head to tail and closed when its ends do not meet.
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/SegmentGeometry.h"
#include "profiles/builder/ProfileBuilder.h"
#include "turning/geometry/TurnAxisGeometry.h"

void AAQVMillTurn::AssembleFaceListProfile() {
    if (!m_profile) return;
    // The pool twice: in order, and as the fallback of the second chaining.
    MillTurnSegmentList traced(*m_profile);
    MillTurnSegmentList pool(*m_profile);
    const MillTurnSegmentList outline = OrderProfileSegments();
    // The trace took its segments out of the profile; the profile becomes the traced chain.
    m_profile->RemoveAll();
    for (int i = 0; i < outline.GetCount(); ++i) m_profile->AddUnique(outline[i]);
    for (int i = 0; i < traced.GetCount();) {
        QVProfileSegment* s = traced[i];
        if (m_profile->Find(s)) {
            ++i;
            continue;
        }
        traced.Remove(s);
        if (m_profile->GetCount() > 0) pool.Remove(s);
        // Segments left out wait with the owned ones (a degenerate one too, so none is lost).
        m_ownedSegments.AddUnique(s);
    }
    if (m_profile->GetCount() == 0) {
        // No outer trace: the whole pool goes to the chaining below.
        for (int i = 0; i < pool.GetCount(); ++i) {
            m_profile->AddUnique(pool[i]);
            m_ownedSegments.Remove(pool[i]);
        }
    }
    ProfileBuilder builder;
    const double loose = 1e-6;
    MoveOuterSegmentToFront(*m_profile);
    AQV_Lin_List chain;
    if (builder.ChainProfileSegments(m_profile, chain, nullptr)) {
        m_profile->RemoveAll();
        for (int i = 0; i < chain.num_entry(); ++i) m_profile->AddUnique(static_cast<QVProfileSegment*>(chain[i]));
    } else {
        const int k = chain.num_entry();
        AQV_Lin_List second;
        const int chained = builder.ChainProfileSegments(&pool, second, &loose);
        m_profile->RemoveAll();
        const AQV_Lin_List& taken = chained ? second : chain;
        const int count = chained ? second.num_entry() : k;
        for (int i = 0; i < count; ++i) m_profile->AddUnique(static_cast<QVProfileSegment*>(taken[i]));
        // Segments the partial chain left out wait with the owned ones; those it took are the
        // profile's again.
        for (int i = 0; i < pool.GetCount(); ++i) {
            if (!m_profile->Find(pool[i]))
                m_ownedSegments.AddUnique(pool[i]);
            else
                m_ownedSegments.Remove(pool[i]);
        }
    }
    if (m_includeNeighbourFaces && m_extraProfile) {
        RemoveRepeatedSegments(*m_extraProfile);
        DropOutwardNeighbourSegments(*m_extraProfile);
        MergeNeighbourProfile(*m_profile, *m_extraProfile);
    }
    builder.AlignSegmentDirections(m_profile, loose);
    if (!IsProfileClosed(*m_profile)) {
        CloseOpenProfile(*m_profile);
        RemoveDanglingSegments(*m_profile);
    }
}

void AAQVMillTurn::MoveOuterSegmentToFront(MillTurnSegmentList& list) const {
    for (int i = 0; i < list.GetCount(); ++i) {
        QVProfileSegment* s = list[i];
        if (!s) continue;
        int face = 0;
        int qualifies = 0;
        if (m_segmentFaces.Lookup(s, face))
            qualifies = GetFaceSideAboutAxis(QVFace(face), s_axisPoint, s_axisDirection) == 1;
        else
            qualifies = m_auxSegmentFaces.Contains(s);
        if (!qualifies) continue;
        if (i != 0) {
            list.Remove(s);
            list.InsertAt(s, 0);
        }
        return;
    }
}

void AAQVMillTurn::RemoveDanglingSegments(MillTurnSegmentList& list) {
    int n = list.GetCount();
    for (int i = 0; i < n;) {
        QVProfileSegment* s = list[i];
        QVProfileSegment* p = list[(i + n - 1) % n];
        QVProfileSegment* q = list[(i + 1) % n];
        if (!s || !p || !q) {
            ++i;
            continue;
        }
        const QVPosition ss = SegmentStart(s);
        const QVPosition se = SegmentEnd(s);
        auto endOf = [](const QVProfileSegment* t, const QVPosition& x) { return x == SegmentStart(t) || x == SegmentEnd(t); };
        if ((endOf(p, ss) && endOf(q, se)) || (endOf(q, ss) && endOf(p, se))) {
            ++i;
            continue;
        }
        list.Remove(s);
        m_ownedSegments.AddUnique(s);
        --n;
    }
}
