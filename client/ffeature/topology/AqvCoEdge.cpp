/*
 * Answers how recognition faces meet, by walking the co-edge rings of their loops and following
 * partner links to the face on the other side. With fillets switched on, the variants through
 * blends look past a blend face to the one behind it. Convexities and corner kinds are computed on
 * first request and kept in the co-edge, with 2 standing for not determined. Classifying a corner
 * also sets the mark m_concaveTurn, which other queries read. Several helpers work from kernel
 * tags instead and need no linked rings.
 */
#include "ffeature/topology/AqvCoEdge.h"

#include <cmath>
#include <numbers>

#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvFace.h"
#include "ffeature/topology/AqvKernel.h"
#include "geometry/QVParBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/TopologyAccessors.h"

namespace {

int Filleted() { return aqv_controls::getFilletedFeature() ? 1 : 0; }

// Bound of every ring walk: no ring of a kernel loop is longer.
constexpr int kMaxRing = 1000000;

// Compares the kernel surfaces by tag, so two separate but geometrically equal surfaces count as
// different, and a missing surface (tag 0) matches nothing.
int SameSurface(AQV_FACE* a, AQV_FACE* b) {
    if (!a || !b) return 0;
    const int sa = MILFace(a->m_tag).GetSurface().GetTag();
    return sa != 0 && sa == MILFace(b->m_tag).GetSurface().GetTag() ? 1 : 0;
}

QVUnitVector StartTangent(const AQV_COEDGE* c) { return MILCoEdge(c->m_tag).GetStartTangent().GetValue(); }
QVUnitVector EndTangent(const AQV_COEDGE* c) { return MILCoEdge(c->m_tag).GetEndTangent().GetValue(); }

// Shifts a parameter step across the seam of a periodic direction.
double Unwrap(double d, double width) {
    // A step of about half the width or more is taken as having crossed the seam. With a width of
    // 6.283, a step of 6.0 becomes -0.283 and a step of -6.0 becomes 0.283, while 1.0 stays as it
    // is. A width of 0 leaves the step alone.
    if (width > 0.0 && std::fabs(d) > width / 2.0 - QV_RESABS) return d > QV_RESABS ? d - width : d + width;
    return d;
}

}  // namespace

AQV_COEDGE::AQV_COEDGE(int tag, AQV_COEDGE* previous, AQV_COEDGE* next, int convexity)
    : m_tag(tag), m_previous(previous), m_next(next), m_convexity(convexity) {
    // The neighbours are pointed back at the new co-edge, so the ring stays consistent in both
    // directions without further work by the caller.
    if (previous) previous->m_next = this;
    if (next) next->m_previous = this;
}

AQV_COEDGE::~AQV_COEDGE() {
    // link can give the other side a new partner without telling the old one, so its pointer is
    // cleared only when it still names this co-edge. The ring neighbours are not updated here.
    if (m_partner && m_partner->m_partner == this) m_partner->m_partner = nullptr;
    m_partner = nullptr;
}

void AQV_COEDGE::link(AQV_COEDGE* a, AQV_COEDGE* b) {
    if (!a || !b) return;
    a->m_partner = b;
    b->m_partner = a;
}

AQV_FACE* AQV_COEDGE::own_face() const { return m_loop ? m_loop->m_face : nullptr; }

AQV_FACE* AQV_COEDGE::raw_adjacent_face() const {
    return m_partner && m_partner->m_loop ? m_partner->m_loop->m_face : nullptr;
}

AQV_FACE* AQV_COEDGE::adjacent_face_through_blends() const {
    AQV_FACE* f = raw_adjacent_face();
    if (!f) return nullptr;
    // Without fillets, or beside an ordinary face, the direct neighbour is the answer, except that
    // a face with tag 0 counts as none.
    if (!Filleted() || !f->is_blend()) return f->m_tag ? f : nullptr;
    AQV_Lin_List beyond;
    f->other_side_faces(own_face(), beyond);
    if (beyond.num_entry() == 0) return nullptr;
    // Only the first face beyond the blend is considered. If that one is itself a blend, the
    // result is null; the search does not continue through a chain of blends.
    AQV_FACE* g = static_cast<AQV_FACE*>(beyond[0]);
    if (!g || g->is_blend() || g->m_tag == 0) return nullptr;
    return g;
}

namespace {

// Steps around the ring from the co-edge along m_next or m_previous, skipping co-edges without an
// adjacent face through blends when fillets are on; the start itself when the walk comes back to
// it, null when the ring is broken.
AQV_COEDGE* WalkRing(const AQV_COEDGE* start, AQV_COEDGE* AQV_COEDGE::*step) {
    // The step is a pointer to member, so one walk serves both directions. If no other co-edge
    // qualifies, the loop ends at the start and returns it, which callers must expect as an
    // answer.
    AQV_COEDGE* q = start->*step;
    for (int i = 0; q != start && i < kMaxRing; ++i) {
        if (!q) return nullptr;
        if (!Filleted() || q->adjacent_face_through_blends()) return q;
        q = q->*step;
    }
    return q;
}

}  // namespace

AQV_COEDGE* AQV_COEDGE::next_walk_coedge() const { return WalkRing(this, &AQV_COEDGE::m_next); }

AQV_COEDGE* AQV_COEDGE::previous_walk_coedge() const { return WalkRing(this, &AQV_COEDGE::m_previous); }

// With fillets off this is 0 even for a co-edge without a partner.
int AQV_COEDGE::lacks_walk_partner() const { return Filleted() && !adjacent_face_through_blends() ? 1 : 0; }

AQV_COEDGE* AQV_COEDGE::partner_beyond_blend() const {
    AQV_COEDGE* p = m_partner;
    if (!p) return nullptr;
    AQV_FACE* f = p->own_face();
    if (!f) return nullptr;
    if (!f->is_blend()) return p;
    AQV_FACE* g = adjacent_face_through_blends();
    if (!g || !g->m_loops || !g->m_loops->m_ring) return nullptr;
    // The search covers the first loop of the face beyond, for at most as many steps as the kernel
    // counts edges in it. It looks for the co-edge that borders the same blend from the far side.
    const int steps = aqvk::LoopEdgeCount(g->m_loops->m_tag);
    AQV_COEDGE* c = g->m_loops->m_ring;
    for (int i = 0; c && i < steps; ++i, c = c->m_next) {
        if (c->raw_adjacent_face() == f) return c;
    }
    return nullptr;
}

int AQV_COEDGE::is_blend_boundary() const {
    // The mark is set by classify_corner, so before the corner kinds have been computed the answer
    // here is 0.
    if (!m_concaveTurn) return 0;
    AQV_FACE* f = raw_adjacent_face();
    if (!f) return 0;
    AQV_FACE* g = own_face();
    const int fBlend = f->is_blend();
    const int gBlend = g ? g->is_blend() : 0;
    if (!fBlend && !gBlend) return 0;
    // The two cases test opposite things. If the neighbour is the blend, this is a boundary when
    // the own face is in neither of its side lists; if only the own face is a blend, it is one
    // when the neighbour is in a side list or is a plane (kind 0).
    if (fBlend) {
        AQV_CFL_DATA* d = f->blend_data();
        return !d->m_list1.find(g) && !d->m_list2.find(g) ? 1 : 0;
    }
    AQV_CFL_DATA* d = g->blend_data();
    return d->m_list1.find(f) || d->m_list2.find(f) || f->m_surfaceKind == 0 ? 1 : 0;
}

int AQV_COEDGE::convexity(double* angle) {
    // A value the partner already has is taken over before the kernel is asked. Otherwise the
    // kernel's answer is stored on both sides, so one edge costs one query and its two co-edges
    // agree.
    if (m_convexity == 2 && m_partner && m_partner->m_convexity != 2) {
        m_convexity = m_partner->m_convexity;
        m_angle = m_partner->m_angle;
    }
    if (m_convexity == 2) {
        double a = 0.0;
        m_convexity = coedge_convexity(m_tag, &a);
        m_angle = a;
        if (m_partner) {
            m_partner->m_convexity = m_convexity;
            m_partner->m_angle = a;
        }
    }
    if (angle) *angle = m_angle;
    return m_convexity;
}

int AQV_COEDGE::convexity_through_blends(double* angle) {
    AQV_FACE* f = raw_adjacent_face();
    // On the two blend paths the angle is not written, so a caller that passes one must give it a
    // value beforehand.
    if (Filleted() && f && f->is_blend()) return f->blend_sense();
    AQV_FACE* g = own_face();
    if (Filleted() && g && g->is_blend()) return g->blend_sense();
    return convexity(angle);
}

int AQV_COEDGE::start_corner_kind() {
    if (m_startKind != 2 || !m_partner) return m_startKind;
    // Both ends are classified in one go and kept. A corner that comes out as 2 is not settled and
    // is tried again on the next call; without a partner no attempt is made.
    m_startKind = classify_corner(this, m_previous);
    if (m_endKind == 2) m_endKind = classify_corner(this, m_next);
    return m_startKind;
}

int AQV_COEDGE::end_corner_kind() {
    if (m_endKind != 2 || !m_partner) return m_endKind;
    if (m_startKind == 2) m_startKind = classify_corner(this, m_previous);
    if (m_endKind == 2) m_endKind = classify_corner(this, m_next);
    return m_endKind;
}

double AQV_COEDGE::corner_angle() const {
    if (!m_next) return 0.0;
    double a = 0.0;
    EndTangent(this).angle(StartTangent(m_next), a);
    // The result is the angle between the two edges rather than the change of direction: going
    // straight on gives pi, a right-angled turn pi/2 and a full reversal 0.
    return std::numbers::pi - a;
}

int is_smooth_marked(AQV_COEDGE* c) {
    if (!c) return 0;
    // Asking for the start kind first matters, because the classification may also set
    // m_concaveTurn, which is read last in the test below.
    if (c->m_startKind == 2 && c->m_partner) c->start_corner_kind();
    return c->m_startKind == 1 || c->end_corner_kind() == 1 || c->m_concaveTurn == 1 ? 1 : 0;
}

int turns_right(const QVVector& a, const QVVector& b, const QVUnitVector& n) {
    // Parallel directions have a zero cross product with no direction to normalise, so they are
    // sorted out first and count as no right turn.
    if (parallel(a, b) != 0) return 0;
    const QVUnitVector u = normalise(a * b);
    // With the normal (0,0,1), going from (1,0,0) to (0,1,0) gives the cross product (0,0,1) and
    // the result 0; going to (0,-1,0) gives (0,0,-1) and 1. A cross product lying in the face also
    // gives 1.
    return (u % n) <= QV_RESABS ? 1 : 0;
}

int classify_corner(AQV_COEDGE* a, AQV_COEDGE* b) {
    if (!a || !b) return 2;
    AQV_FACE* fa = a->raw_adjacent_face();
    AQV_FACE* fb = b->raw_adjacent_face();
    if (!fa || !fb) return 2;
    // The same face lies across both co-edges, so there is no second neighbour to compare with;
    // the marks on the co-edge stay untouched.
    if (fa == fb) return 0;
    const int ca = a->convexity();
    const int cb = b->convexity();
    int r = convexity_between(fa, fb);
    // The co-edge that comes first at the common vertex and the one that follows it.
    const bool bBefore = b == a->m_previous;
    AQV_COEDGE* p = bBefore ? b : a;
    AQV_COEDGE* n = bBefore ? a : b;
    // The two neighbours do not border each other, so their convexity says nothing and the turn of
    // the edges within the face decides. Both choices of normal belong to co-edge a, taken at the
    // vertex it shares with b.
    if (r == 2) {
        if (a->m_tag == 0 || b->m_tag == 0) return 2;
        const QVUnitVector normal = bBefore ? MILCoEdge(n->m_tag).GetStartFaceNormal().GetValue()
                                            : MILCoEdge(p->m_tag).GetEndFaceNormal().GetValue();
        return turns_right(EndTangent(p), StartTangent(n), normal);
    }
    if (ca == cb && aqvk::IsPlanar(fa->m_tag) && SameSurface(fa, fb)) r = ca;
    // The value is inverted when at least two of the three convexities are 1. For ca = 1, cb = 1,
    // r = 0 the sum is 2 and r becomes 1; for 1, 0, 1 it becomes 0; for 0, 0, 1 the sum is 1 and r
    // stays 1.
    if ((ca == 1) + (cb == 1) + (r == 1) >= 2) r = 1 - r;
    const int e = QVCoEdge(a->m_tag).GetCurveCircleParams(nullptr, nullptr);
    AQV_FACE* own = a->own_face();
    const int k = own ? own->m_surfaceKind : 5;
    // On a face that is not a plane the value found so far is dropped and the corner is judged
    // again from the tangents. A co-edge without an own face is handled the same way, as kind 5.
    if (k != 0) {
        const QVUnitVector t1 = EndTangent(p);
        const QVUnitVector t2 = StartTangent(n);
        const QVUnitVector normal = MILCoEdge(p->m_tag).GetEndFaceNormal().GetValue();
        if (parallel(t1, t2) != 0 &&
            QVCoEdge(p->m_tag).GetAdjacentFace().GetTag() != QVCoEdge(n->m_tag).GetAdjacentFace().GetTag()) {
            // Parallel tangents show no turn, so the junction query decides between different
            // neighbours. An answer other than 1 or 2 ends as 0, since turns_right gives 0 for
            // parallel directions.
            const int j = ModelQueryCoEdges().ClassifyTangentCoEdgeJunction(QVCoEdge(a->m_tag), QVCoEdge(b->m_tag));
            r = j == 2 ? 0 : j == 1 ? 1 : turns_right(t1, t2, normal);
        } else {
            r = turns_right(t1, t2, normal);
        }
        if (e != 0 && fa->m_surfaceKind != 0 && own) {
            const MILCoEdge mc(a->m_tag);
            const QVPosition s = mc.GetStartPos().GetValue();
            const QVPosition m = mc.GetMidPos().GetValue();
            const QVPosition t = mc.GetEndPos().GetValue();
            const MDLSurface surface = MILFace(own->m_tag).GetSurface();
            double us[2] = {0, 0}, um[2] = {0, 0}, ut[2] = {0, 0};
            QVParBox range;
            if (surface.GetParam(s, us).IsOk() && surface.GetParam(m, um).IsOk() &&
                surface.GetParam(t, ut).IsOk() && surface.GetUVRange(range).IsOk()) {
                // The bend of a circular edge is measured in the surface's parameter plane, from
                // start to middle to end. Steps are unwrapped first, as an edge crossing the seam
                // would otherwise appear to jump back.
                const double wu = range.u_range().high() - range.u_range().low();
                const double wv = range.v_range().high() - range.v_range().low();
                const double d1u = Unwrap(um[0] - us[0], wu), d1v = Unwrap(um[1] - us[1], wv);
                const double d2u = Unwrap(ut[0] - um[0], wu), d2v = Unwrap(ut[1] - um[1], wv);
                // The sign of this cross product tells which way the edge bends: steps (1,0) and
                // then (0,1) give 1, the reverse order gives -1. A face whose sense is 0 runs
                // against its surface, so the sign is switched. Values within the tolerance set
                // neither mark.
                double z = d1u * d2v - d1v * d2u;
                const MILResult<int> sense = MDLFace(own->m_tag).GetSense();
                if (sense.IsOk() && sense.GetValue() == 0) z = -z;
                if (z < -QV_RESABS && r == 0) a->m_concaveTurn = 1;
                if (z > QV_RESABS) a->m_bend = 1;
            }
        }
    } else if (e != 0) {
        const MILCoEdge mc(a->m_tag);
        const QVPosition s = mc.GetStartPos().GetValue();
        const QVPosition m = mc.GetMidPos().GetValue();
        const QVPosition t = mc.GetEndPos().GetValue();
        // On a plane two chords are enough to see the bend. A counter-clockwise quarter circle
        // seen against the normal, from (1,0) over (0.71,0.71) to (0,1), turns left, so m_bend is
        // set. A right bend sets m_concaveTurn instead, and only when the corner is 0.
        const QVUnitVector g = normalise(m - s);
        const QVUnitVector h = normalise(t - m);
        const QVUnitVector normal = mc.GetMidFaceNormal().GetValue();
        if (turns_right(g, h, normal) != 1) {
            a->m_bend = 1;
        } else if (r == 0) {
            a->m_concaveTurn = 1;
        }
    }
    return r;
}

AQV_CFL_DATA::AQV_CFL_DATA(CflFeature* feature, const AQV_Lin_List& side1, const AQV_Lin_List& side2,
                           const AQV_Lin_List& further)
    : m_feature(feature), m_list1(side1), m_list2(side2), m_list3(further) {}

AQV_Lin_List* AQV_CFL_DATA::list(int which) {
    switch (which) {
        case 1: return &m_list1;
        case 2: return &m_list2;
        case 3: return &m_list3;
        default: return nullptr;
    }
}

namespace {

// Calls visit(coedge, loop) for each co-edge of every loop of the face, each ring once, until it
// answers true; returns that co-edge.
template <class Visit>
AQV_COEDGE* ForEachCoEdge(AQV_FACE* face, Visit visit, AQV_LOOP** found = nullptr) {
    int loops = 0;
    for (AQV_LOOP* loop = face->m_loops; loop && loops < kMaxRing; loop = loop->m_next, ++loops) {
        AQV_COEDGE* c = loop->m_ring;
        for (int i = 0; c && i < kMaxRing; ++i) {
            if (visit(c)) {
                // The loop is written only on a hit, so callers clear their pointer before the
                // search.
                if (found) *found = loop;
                return c;
            }
            c = c->m_next;
            if (c == loop->m_ring) break;
        }
    }
    return nullptr;
}

}  // namespace

int faces_adjacent(AQV_FACE* face, AQV_FACE* other) {
    // The null check also keeps a missing face from matching co-edges without a partner, whose
    // adjacent face is null as well.
    if (!face || !other) return 0;
    return ForEachCoEdge(face, [&](AQV_COEDGE* c) { return c->raw_adjacent_face() == other; }) ? 1 : 0;
}

namespace {

// The blend face next to the face that has the other face among the faces beyond it; null when
// there is none.
AQV_FACE* BlendBetween(AQV_FACE* face, AQV_FACE* other) {
    AQV_Lin_List around;
    face->collect_adjacent_faces(&around, 0, 0, nullptr, nullptr);
    for (int i = 0; i < around.num_entry(); ++i) {
        AQV_FACE* blend = static_cast<AQV_FACE*>(around[i]);
        if (!blend || !blend->is_blend()) continue;
        AQV_Lin_List beyond;
        // The faces beyond are asked for as seen from the given face, so the blend has to connect
        // the two faces across its width.
        blend->other_side_faces(face, beyond);
        if (beyond.find(other)) return blend;
    }
    return nullptr;
}

}  // namespace

int faces_adjacent_through_blends(AQV_FACE* face, AQV_FACE* other) {
    if (!face || !other) return 0;
    if (!Filleted()) return faces_adjacent(face, other);
    // Faces that touch directly count as adjacent even with fillets on; a blend between them is
    // looked for only afterwards.
    if (faces_adjacent(face, other)) return 1;
    return BlendBetween(face, other) ? 1 : 0;
}

int faces_share_vertex(AQV_FACE* face, AQV_FACE* other) {
    if (!face || !other) return 0;
    AqvLinkList<int> mine, theirs;
    MILFace(face->m_tag).GetCoEdges(mine);
    MILFace(other->m_tag).GetCoEdges(theirs);
    for (int i = 0; i < mine.GetCount(); ++i) {
        const int s = MILCoEdge(mine[i]).GetStartVertex().GetTag();
        const int e = MILCoEdge(mine[i]).GetEndVertex().GetTag();
        for (int j = 0; j < theirs.GetCount(); ++j) {
            // Comparing the start vertices of the other face is enough, because in a closed ring
            // each vertex is the start of some co-edge. Tag 0 is skipped, or two edges without
            // vertices would seem to share one.
            const int v = MILCoEdge(theirs[j]).GetStartVertex().GetTag();
            if (v && (v == s || v == e)) return 1;
        }
    }
    return 0;
}

namespace {

// Calls visit on every co-edge of the kernel face's loops, from its first proper loop on, each ring
// once (and at most kMaxRing steps); stops at the first co-edge visit accepts and returns it (0
// when none).
template <class Visit>
int FirstKernelCoEdge(int face, Visit visit) {
    for (QVLoop loop = GetFaceFirstLoop(QVFace(face)); !loop.IsNull(); loop = QVLoop(loop.GetNext())) {
        const QVCoEdge first(loop.GetFirstCoEdge());
        QVCoEdge c = first;
        for (int step = 0; !c.IsNull() && step < kMaxRing; ++step) {
            if (visit(c)) return c.GetTag();
            c = c.GetNext();
            if (c == first) break;
        }
    }
    return 0;
}

int FaceAcross(const QVCoEdge& coedge) { return GetPartnerCoEdge(coedge).GetFace().GetTag(); }

}  // namespace

int find_touching_coedge(int face, int coedge) {
    if (face == 0 || coedge == 0) return 0;
    // Only the end of the given co-edge is compared, by position and not by vertex tag. A caller
    // that goes round a whole ring still covers each of its corners.
    const QVPosition end = GetCoEdgeEndPos(QVCoEdge(coedge));
    return FirstKernelCoEdge(
        face, [&](const QVCoEdge& d) { return GetCoEdgeStartPos(d) == end || GetCoEdgeEndPos(d) == end; });
}

int faces_touch_at_vertex(AQV_FACE* face, AQV_FACE* other) {
    if (!face || !other) return 0;
    const int own = face->m_tag;
    const int hit = FirstKernelCoEdge(own, [&](const QVCoEdge& c) {
        const int d = find_touching_coedge(other->m_tag, c.GetTag());
        if (d == 0) return false;
        const QVCoEdge touching(d);
        return FaceAcross(CoEdgePrevious(touching)) != own && FaceAcross(touching.GetNext()) != own;
    });
    return hit != 0 ? 1 : 0;
}

void find_coedge_to(AQV_FACE* face, AQV_FACE* other, AQV_COEDGE*& coedge, AQV_LOOP*& loop) {
    coedge = nullptr;
    loop = nullptr;
    if (!face || !other) return;
    coedge = ForEachCoEdge(face, [&](AQV_COEDGE* c) { return c->raw_adjacent_face() == other; }, &loop);
}

void find_coedge_to_through_blends(AQV_FACE* face, AQV_FACE* other, AQV_COEDGE*& coedge, AQV_LOOP*& loop) {
    if (!Filleted()) return find_coedge_to(face, other, coedge, loop);
    coedge = nullptr;
    loop = nullptr;
    if (!face || !other) return;
    coedge = ForEachCoEdge(face, [&](AQV_COEDGE* c) { return c->adjacent_face_through_blends() == other; }, &loop);
}

AQV_COEDGE* find_coedge_to_any(AQV_Lin_List* faces, AQV_FACE* face) {
    if (!face || !faces) return nullptr;
    const int filleted = Filleted();
    // The order of the list takes precedence over the order of the ring: a co-edge to an earlier
    // face wins even if one to a later face comes first in the loop.
    for (int i = 0; i < faces->num_entry(); ++i) {
        AQV_FACE* item = static_cast<AQV_FACE*>((*faces)[i]);
        if (!item) continue;
        AQV_COEDGE* c = ForEachCoEdge(face, [&](AQV_COEDGE* x) {
            return (filleted ? x->adjacent_face_through_blends() : x->raw_adjacent_face()) == item;
        });
        if (c) return c;
    }
    return nullptr;
}

int convexity_between(AQV_FACE* face, AQV_FACE* other) {
    AQV_COEDGE* c = nullptr;
    AQV_LOOP* loop = nullptr;
    find_coedge_to(face, other, c, loop);
    // When the faces share several edges, the first co-edge found speaks for all of them.
    return c ? c->convexity() : 2;
}

int convexity_between_through_blends(AQV_FACE* face, AQV_FACE* other) {
    if (!face) return 2;
    if (!Filleted() || faces_adjacent(face, other)) return convexity_between(face, other);
    AQV_FACE* blend = BlendBetween(face, other);
    return blend ? blend->blend_sense() : 2;
}

int coedge_convexity(int coedge, double* angle) {
    double a = 0.0;
    const int code = aqvk::CoEdgeConvexityCode(coedge, &a);
    if (angle) *angle = a;
    // The kernel codes are reduced to 1 or 0 here. The value 2 is not returned, which leaves it
    // free to mean not determined in the cached fields.
    return code == 0 || code == 2 || code == 5 ? 1 : 0;
}

int kernel_convexity_between(int face, int other) {
    // Works from kernel tags alone and stores nothing, so it can be used before the recognition
    // loops are built and linked; 2 means that no co-edge between the faces was found.
    const int c = aqvk::CoEdgeBetweenFaces(face, other);
    if (!c) return 2;
    const int code = aqvk::CoEdgeConvexityCode(c, nullptr);
    return code == 0 || code == 2 || code == 5 ? 1 : 0;
}

AQV_FACE* face_at(AQV_Lin_List* list, int index) {
    if (!list || index < 0 || index >= list->num_entry()) return nullptr;
    return static_cast<AQV_FACE*>((*list)[index]);
}
