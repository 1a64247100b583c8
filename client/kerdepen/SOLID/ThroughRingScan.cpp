#include "kerdepen/SOLID/ThroughRingScan.h"

#include "ffeature/topology/AqvCoEdge.h"
#include "ffeature/topology/AqvFace.h"

namespace {

int Skipped(AQV_COEDGE* c) { return c->lacks_walk_partner(); }
int ClassOf(AQV_COEDGE* c) { return c->convexity_through_blends(); }

// The runs of one ring, from the run of its first significant link on. 0 when a run has no
// builder answer, -1 for a broken ring, else the builder's answer.
int ScanRing(AQV_LOOP* loop, WQCAffUpdate*& out, const ThroughRunBuilder& build) {
    // Every walk below passes each link at most once; the bound keeps a damaged ring from running on.
    const int bound = loop->ring_size() + 2;
    AQV_COEDGE* q = loop->m_ring;
    if (Skipped(q)) q = q->next_walk_coedge();
    if (!q) return -1;
    AQV_COEDGE* firstRunFirst = nullptr;
    for (int runs = 0; runs < bound; ++runs) {
        const int a = ClassOf(q);
        // The run's end: past q over links that are skipped or of q's class, until back at q.
        AQV_COEDGE* e = q->next_walk_coedge();
        for (int k = 0; e && e != q && (Skipped(e) || ClassOf(e) == a); ++k) {
            if (k > bound) return -1;
            e = e->next_walk_coedge();
        }
        AQV_COEDGE* last = e ? e->previous_walk_coedge() : nullptr;
        if (!last) return -1;
        // The run's start: back from q over the same links, until the run's last link.
        AQV_COEDGE* s = q->previous_walk_coedge();
        for (int k = 0; s && s != last && (Skipped(s) || ClassOf(s) == a); ++k) {
            if (k > bound) return -1;
            s = s->previous_walk_coedge();
        }
        AQV_COEDGE* first = s ? s->next_walk_coedge() : nullptr;
        if (!first) return -1;
        if (!firstRunFirst) firstRunFirst = first;
        // Every link of the run is asked (asking settles its corner kinds and turn flags, which
        // the builder reads), then the builder is called once when one qualified.
        int qualifies = 0;
        AQV_COEDGE* c = first;
        for (int k = 0;; ++k) {
            if (!c || k > bound) return -1;
            if (!Skipped(c) && is_smooth_marked(c)) qualifies = 1;
            if (c == last) break;
            c = c->next_walk_coedge();
        }
        if (qualifies) {
            if (const int r = build(first, last, out)) return r;
        }
        q = last->next_walk_coedge();
        if (!q) return -1;
        if (q == firstRunFirst) return 0;
    }
    return 0;
}

}  // namespace

int ScanThroughRings(AQV_FACE* face, WQCAffUpdate*& out, const ThroughRunBuilder& build) {
    out = nullptr;
    if (!face || !face->m_loops) return 0;
    // A face has a handful of loops; the bound only keeps a damaged chain from running on.
    int loops = 0;
    for (AQV_LOOP* loop = face->m_loops; loop && loops < (1 << 16); loop = loop->m_next, ++loops) {
        if (loop != face->m_loops && !loop->m_outer) break;
        if (!loop->m_ring) continue;
        const int r = ScanRing(loop, out, build);
        if (r < 0) return 0;
        if (r) return r;
    }
    return 0;
}
