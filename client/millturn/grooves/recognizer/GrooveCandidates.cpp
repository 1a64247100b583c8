// The candidate chains of a profile: stretches that can hold a groove, from the runs of concave
// vertices and the concave edges, grown forward and backward while the profile stays on the open
// side of the chord from the chain's first vertex.
#include <cmath>

#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvProfilePlane.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"

namespace {

bool IsConcave(const AaqvEntity* e) { return e && e->convexity == 0; }

AaqvFeature* Candidate(AQV_Lin_List& list, int i) { return static_cast<AaqvFeature*>(list[i]); }

int ContainedInAny(AQV_Lin_List& candidates, AaqvEntity* e) {
    for (int i = 0; i < candidates.num_entry(); ++i)
        if (Candidate(candidates, i) && Candidate(candidates, i)->FindEntity(e, nullptr)) return 1;
    return 0;
}

AaqvEdge* FirstEdge(const AaqvFeature* f) { return f->GetEdge(0); }
AaqvEdge* LastEdge(const AaqvFeature* f) { return f->GetEdgeCount() > 0 ? f->GetEdge(f->GetEdgeCount() - 1) : nullptr; }

// The z of the unit vector of a x b; 0 for parallel vectors.
double TurnZ(const QVVector& a, const QVVector& b) {
    const QVVector c = a * b;
    return c.len() > 0.0 ? normalise(c).z() : 0.0;
}

// Appends the chain's entities from position `from` on to f.
void AppendFrom(AaqvFeature* f, const AaqvFeature* g, int from) {
    for (int k = from; k < g->GetEntityCount(); ++k) f->AddEntity(g->GetEntity(k), 0);
}

int GrowForward(AQV_Lin_List& candidates, int a) {
    AaqvFeature* f = Candidate(candidates, a);
    if (!f) return 0;
    AaqvEdge* first = FirstEdge(f);
    AaqvEdge* last = LastEdge(f);
    if (!first || !last || !first->prev || !first->prev->IsKind(2)) return 0;
    const QVPosition ps = aaqv::PositionOf(first->prev);
    AaqvEdge* x = aaqv::EdgeAfter(last);
    if (!x) return 0;
    int extended = 0;
    // Each cycle adds the entities of one edge or of one chain; the profile is finite, so a cycle
    // that adds nothing ends the growth, and a bound keeps a broken chain from running on.
    for (int guard = 0; x && guard < 100000; ++guard) {
        const QVPosition pt = aaqv::PositionOf(x->next);
        const QVVector d = pt - ps;
        bool blocked = false, collinear = false;
        for (int k = 0; k < f->GetEdgeCount(); ++k) {
            const AaqvEdge* edge = f->GetEdge(k);
            if (!edge) continue;
            const double z = TurnZ(d, aaqv::PositionOf(edge->next) - ps);
            if (z < -QV_RESABS) {
                blocked = true;
                break;
            }
            if (z > -QV_RESABS && z < QV_RESABS) collinear = true;
        }
        if (blocked || f->FindEntity(x, nullptr)) break;
        bool grew = false;
        for (int g = a + 1; g < candidates.num_entry(); ++g) {
            AaqvFeature* other = Candidate(candidates, g);
            if (!other || !other->FindEntity(x, nullptr)) continue;
            AppendFrom(f, other, 1);
            candidates.remove(g);
            delete other;
            x = LastEdge(f);
            grew = true;
            break;
        }
        if (!grew && !collinear) {
            f->AddEntity(x, 0);
            f->AddEntity(x->next, 0);
            grew = true;
        }
        if (!grew) break;
        extended = 1;
        x = aaqv::EdgeAfter(x);
    }
    return extended;
}

int GrowBackward(AQV_Lin_List& candidates, int& a) {
    AaqvFeature* f = Candidate(candidates, a);
    if (!f) return 0;
    AaqvEdge* first = FirstEdge(f);
    AaqvEdge* last = LastEdge(f);
    if (!first || !last || !last->next || !last->next->IsKind(2)) return 0;
    const QVPosition pt = aaqv::PositionOf(last->next);
    AaqvEdge* x = aaqv::EdgeBefore(first);
    int extended = 0;
    for (int guard = 0; x && guard < 100000; ++guard) {
        if (IsConcave(x) && x->GetCurveType() != 0 && x->next && !IsConcave(x->next)) break;
        const QVPosition ps = aaqv::PositionOf(x->prev);
        const QVVector d = ps - pt;
        bool blocked = false, collinear = false;
        for (int k = 0; k < f->GetEdgeCount(); k += 2) {
            const AaqvEdge* edge = f->GetEdge(k);
            if (!edge) continue;
            const double z = TurnZ(d, aaqv::PositionOf(edge->prev) - pt);
            if (z > QV_RESABS) {
                blocked = true;
                break;
            }
            if (z > -QV_RESABS && z < QV_RESABS) collinear = true;
        }
        if (blocked || f->FindEntity(x, nullptr)) break;
        bool grew = false;
        for (int g = a - 1; g >= 0; --g) {
            AaqvFeature* other = Candidate(candidates, g);
            if (!other || !other->FindEntity(x, nullptr)) continue;
            for (int k = other->GetEntityCount() - 2; k >= 0; --k) f->AddEntity(other->GetEntity(k), 1);
            candidates.remove(g);
            delete other;
            --a;
            x = FirstEdge(f);
            grew = true;
            break;
        }
        if (!grew && !collinear) {
            f->AddEntity(x, 1);
            f->AddEntity(x->prev, 1);
            grew = true;
        }
        if (!grew) break;
        extended = 1;
        x = aaqv::EdgeBefore(x);
    }
    return extended;
}

}  // namespace

int AaqvGrooveRecogniser::BuildCandidates(AQV_Lin_List& candidates) {
    if (!m_profile) return 0;
    const int count = m_profile->GetEntityCount();
    // Runs of concave vertices, each with the edge before and after it.
    for (int p = 0; p < count; p += 2) {
        AaqvEntity* v = m_profile->GetEntity(p);
        if (!v || !v->IsKind(2) || !IsConcave(v) || !v->prev || !v->prev->prev) continue;
        auto* f = new AaqvFeature;
        f->AddEntity(v->prev->prev, 0);
        f->AddEntity(v->prev, 0);
        f->AddEntity(v, 0);
        bool closed = false;
        int q = p + 2;
        for (; q < count; q += 2) {
            AaqvEntity* w = m_profile->GetEntity(q);
            if (!w || !w->prev) break;
            f->AddEntity(w->prev, 0);
            f->AddEntity(w, 0);
            if (!IsConcave(w)) {
                closed = true;
                break;
            }
        }
        p = q;
        if (closed) {
            candidates.push(f);
            continue;
        }
        // The run wraps round to the first vertex, which closes it when it is convex.
        AaqvEntity* w0 = m_profile->GetEntity(0);
        if (q >= count && w0 && w0->prev && !IsConcave(w0) && !f->FindEntity(w0, nullptr)) {
            f->AddEntity(w0->prev, 0);
            f->AddEntity(w0, 0);
            candidates.push(f);
        } else {
            delete f;
        }
        break;
    }
    // Concave edges not yet in a chain.
    for (int p = 1; p < count; p += 2) {
        AaqvEntity* e = m_profile->GetEntity(p);
        if (!e || !e->IsKind(1) || !IsConcave(e) || !e->prev || !e->next) continue;
        if (ContainedInAny(candidates, e)) continue;
        auto* f = new AaqvFeature;
        f->AddEntity(e->prev, 0);
        f->AddEntity(e, 0);
        f->AddEntity(e->next, 0);
        candidates.push(f);
    }
    // Growth until nothing changes; every change adds profile entities to a chain or merges two
    // chains, so the passes end.
    for (int pass = 0; pass < 10000; ++pass) {
        int changed = 0;
        for (int i = 0; i < candidates.num_entry(); ++i) {
            changed |= GrowForward(candidates, i);
            changed |= GrowBackward(candidates, i);
        }
        if (!changed) break;
    }
    return 1;
}
