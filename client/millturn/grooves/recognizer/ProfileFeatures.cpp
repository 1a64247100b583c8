// What is left of the turned profile once the grooves are matched, as profile features: the two
// end faces, the outer profile between them and the inner profile (a bore open at one or both
// ends, or the stretches from the ends to the axis). Also the side code of every groove found.
#include <cmath>

#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "millturn/grooves/recognizer/GrooveTests.h"
#include "turning/callback/AqvTurnCallback.h"

namespace {

constexpr double kEndTolerance = 1e-8;
constexpr double kHalfPi = 3.14159265358979 / 2.0;

// These helpers pass null through, so a chain such as EndVertex(OutgoingEdge(r)) needs one test at
// its end. Whatever is not of kind 2 is taken as an edge.
AaqvVertex* AsVertex(AaqvEntity* e) { return e && e->GetKind() == 2 ? static_cast<AaqvVertex*>(e) : nullptr; }
AaqvEdge* AsEdge(AaqvEntity* e) { return e && e->GetKind() != 2 ? static_cast<AaqvEdge*>(e) : nullptr; }

AaqvEdge* OutgoingEdge(const AaqvVertex* v) { return v ? AsEdge(v->next) : nullptr; }
AaqvEdge* IncomingEdge(const AaqvVertex* v) { return v ? AsEdge(v->prev) : nullptr; }
AaqvVertex* EndVertex(const AaqvEdge* e) { return e ? AsVertex(e->next) : nullptr; }
AaqvVertex* StartVertex(const AaqvEdge* e) { return e ? AsVertex(e->prev) : nullptr; }
AaqvEdge* EdgeAfter(const AaqvEdge* e) { return OutgoingEdge(EndVertex(e)); }
AaqvEdge* EdgeBefore(const AaqvEdge* e) { return IncomingEdge(StartVertex(e)); }

// 1 when P lies straight above or below R across the axis: the line from R to P is radial.
int IsAbove(const AaqvVertex* p, const AaqvVertex* r) {
    const QVPosition a = p->GetPosition(), b = r->GetPosition();
    // Equal x is handled apart to avoid dividing by zero, so two coinciding points also count as
    // above. The test is on the angle: an x offset of 0.001 over a height of 10 is about 0.0001
    // radians off.
    const double dx = a.x() - b.x();
    const double angle = dx == 0.0 ? kHalfPi : std::atan(std::fabs((a.y() - b.y()) / dx));
    return std::fabs(angle - kHalfPi) < QV_RESABS;
}

// Starts a feature of class 1 with its first vertex; edges follow, each with its end vertex. The
// location is 0 for the outer profile, 1 and 2 for the left and right faces, and 3, 4 or 5 for the
// inner profile.
AaqvFeature* NewProfileFeature(int location, AaqvVertex* first) {
    auto* f = new AaqvFeature;
    f->SetFeatureClass(1);
    f->SetSubType(location);
    f->AddEntity(first, 0);
    return f;
}

void Append(AaqvFeature* f, AaqvEdge* edge) {
    f->AddEntity(edge, 0);
    f->AddEntity(EndVertex(edge), 0);
}

}  // namespace

// The order matters: the split can add the vertices at the axial extremes, the end faces then set
// the end and outer vertices, and the outer and inner steps read those. A callback answering 0
// stops the work, with the features added so far left in the list.
int AaqvGrooveRecogniser::AddProfileFeatures(AQV_Lin_List& features) {
    if (!m_profile) return 0;
    SplitProfileEnds();
    AaqvEdge* rightFaceEdge = nullptr;
    AaqvEdge* leftFaceEdge = nullptr;
    AddEndFaceFeatures(features, rightFaceEdge, leftFaceEdge);
    if (aqv_call_turn_callback(13, nullptr) == 0) return 0;
    AddOuterProfileFeature(features);
    void* last = features.num_entry() > 0 ? features[features.num_entry() - 1] : nullptr;
    if (aqv_call_turn_callback(14, last) == 0) return 0;
    AddInnerProfileFeatures(features);
    if (aqv_call_turn_callback(15, nullptr) == 0) return 0;
    // Side codes are set from the last feature to the first, and the list is then turned back. A
    // generic groove can take its parent's decided code, so the direction of this walk can matter.
    // Profile features have class 1 and are passed over.
    features.reverse();
    for (int i = 0; i < features.num_entry(); ++i) {
        auto* f = static_cast<AaqvFeature*>(features[i]);
        if (f && f->GetFeatureClass() == 0) aaqv::SetGrooveSideCode(f);
    }
    features.reverse();
    return 1;
}

int AaqvGrooveRecogniser::AddEndFaceFeatures(AQV_Lin_List& features, AaqvEdge*& rightFaceEdge,
                                             AaqvEdge*& leftFaceEdge) {
    AaqvVertex* first = AsVertex(m_profile->GetEntity(0));
    if (!first) return 0;
    const int count = m_profile->GetEntityCount();
    // The right end: the largest x, of equal ones the lowest.
    AaqvVertex* r = first;
    for (int k = 2; k < count; k += 2) {
        AaqvVertex* v = AsVertex(m_profile->GetEntity(k));
        if (!v) continue;
        const double vx = v->GetPosition().x(), rx = r->GetPosition().x();
        if (vx > rx + kEndTolerance ||
            (std::fabs(vx - rx) < kEndTolerance && v->GetPosition().y() < r->GetPosition().y() - kEndTolerance))
            r = v;
    }
    m_rightEndVertex = r;
    AaqvFeature* right = NewProfileFeature(2, r);
    AaqvEdge* er = nullptr;
    AaqvVertex* n = EndVertex(OutgoingEdge(r));
    // The edge leaving R belongs to the face only if its two ends agree in x to within 1e-6.
    // Otherwise the right feature holds just the vertex R, and the outer profile starts there.
    if (n && std::fabs(r->GetPosition().x() - n->GetPosition().x()) < 100.0 * kEndTolerance) {
        er = OutgoingEdge(r);
        rightFaceEdge = er;
        right->AddEntity(er, 0);
        right->AddEntity(n, 0);
    }
    features.add(right);
    // The left end: the smallest x, of equal ones the lowest.
    AaqvVertex* l = first;
    for (int k = 2; k < count; k += 2) {
        AaqvVertex* v = AsVertex(m_profile->GetEntity(k));
        if (!v) continue;
        const double vx = v->GetPosition().x(), lx = l->GetPosition().x();
        if (vx < lx - kEndTolerance ||
            (std::fabs(vx - lx) < kEndTolerance && v->GetPosition().y() < l->GetPosition().y() - kEndTolerance))
            l = v;
    }
    m_leftEndVertex = l;
    AaqvVertex* m = StartVertex(IncomingEdge(l));
    if (!m) return 0;
    AaqvFeature* left = NewProfileFeature(1, l);
    AaqvEdge* el = nullptr;
    if (std::fabs(l->GetPosition().x() - m->GetPosition().x()) < kEndTolerance) {
        el = IncomingEdge(l);
        leftFaceEdge = el;
        // The left face is gathered against the profile's direction, from L backwards, and its
        // entities are therefore added with 1 instead of 0.
        left->AddEntity(el, 1);
        left->AddEntity(m, 1);
    }
    features.add(left);
    // The right end face goes on past a face groove to the last profile point straight above R.
    if (er) {
        AaqvEdge* stop = el ? el : IncomingEdge(l);
        if (!stop) return 0;
        AaqvEdge* z = nullptr;
        int steps = count;
        // z is overwritten at each point above R, so the last one counts. For R (10,0), (10,5),
        // (8,5), (8,7), (10,7), (10,12), (0,12), z ends as the edge leaving (10,12); the groove
        // joins the right face and the outer profile starts at (10,12). The step count ends a walk
        // that never meets stop.
        for (AaqvEdge* x = EdgeAfter(er); x && x != stop && steps-- > 0; x = EdgeAfter(x)) {
            AaqvVertex* p = EndVertex(x);
            if (p && IsAbove(p, r)) z = EdgeAfter(x);
        }
        if (z) {
            m_outerStart = StartVertex(z);
            for (AaqvEdge* x = EdgeAfter(er); x && x != z; x = EdgeAfter(x)) Append(right, x);
            rightFaceEdge = EdgeBefore(z);
        } else {
            m_outerStart = n;
        }
    } else {
        m_outerStart = r;
    }
    // And the left end face back past a face groove to the last point straight above L.
    if (el) {
        AaqvEdge* stop = er ? er : OutgoingEdge(r);
        AaqvEdge* z = nullptr;
        int steps = count;
        // Here z is the edge before the point above L, so its end vertex is that point and becomes
        // the end of the outer profile.
        for (AaqvEdge* x = EdgeBefore(el); x && x != stop && steps-- > 0; x = EdgeBefore(x)) {
            AaqvVertex* p = StartVertex(x);
            if (!p) return 0;
            if (IsAbove(p, l)) z = EdgeBefore(x);
        }
        if (z) {
            m_outerEnd = EndVertex(z);
            for (AaqvEdge* x = EdgeBefore(el); x && x != z; x = EdgeBefore(x)) {
                left->AddEntity(x, 1);
                left->AddEntity(StartVertex(x), 1);
            }
            leftFaceEdge = EdgeAfter(z);
        } else {
            m_outerEnd = m;
        }
    } else {
        m_outerEnd = l;
    }
    return 1;
}

int AaqvGrooveRecogniser::AddOuterProfileFeature(AQV_Lin_List& features) {
    if (!m_profile || !m_outerStart) return 0;
    AaqvFeature* outer = NewProfileFeature(0, m_outerStart);
    int steps = m_profile->GetEntityCount();
    // If start and end are the same vertex, the feature holds that vertex alone. The step count
    // keeps a closed profile from being walked for ever.
    for (AaqvVertex* q = m_outerStart; q && q != m_outerEnd && steps-- > 0; q = EndVertex(OutgoingEdge(q))) {
        AaqvEdge* e = OutgoingEdge(q);
        if (!e) break;
        Append(outer, e);
    }
    features.add(outer);
    return 1;
}

// Walks on from the left end until q, the edge leaving the right end, closes the way round. The
// one step count is shared by the three loops.
int AaqvGrooveRecogniser::AddInnerProfileFeatures(AQV_Lin_List& features) {
    if (!m_profile || !m_rightEndVertex || !m_leftEndVertex) return 0;
    AaqvEdge* q = OutgoingEdge(m_rightEndVertex);
    AaqvEdge* r = OutgoingEdge(m_leftEndVertex);
    if (!r) return 0;
    AaqvFeature* first = NewProfileFeature(3, m_leftEndVertex);
    int steps = m_profile->GetEntityCount();
    while (r && r != q && steps-- > 0) {
        const AaqvVertex* s = StartVertex(r);
        // Stops before adding an edge that starts on the axis. If L is itself on the axis, the
        // first feature holds only L.
        if (s && std::fabs(s->GetPosition().y()) < QV_RESABS) break;
        Append(first, r);
        r = EdgeAfter(r);
    }
    features.add(first);
    // The right end was reached without meeting the axis, so the bore is open at both ends and the
    // feature changes from 3 to 5. A bore from (0,3) to (10,3) is such a case.
    if (r == q) {
        first->SetSubType(5);
        return 1;
    }
    // Skips the edges that end on the axis. With L (0,0), (4,0), (4,3) and R (10,3), the edge to
    // (4,0) is skipped and the second feature starts at (4,0).
    while (r && r != q && steps-- > 0) {
        const AaqvVertex* e = EndVertex(r);
        if (!e || std::fabs(e->GetPosition().y()) > QV_RESABS) break;
        r = EdgeAfter(r);
    }
    if (!r) return 0;
    // When the axis edge runs right up to R, r already equals q and this feature holds only R.
    AaqvFeature* second = NewProfileFeature(4, StartVertex(r));
    while (r && r != q && steps-- > 0) {
        Append(second, r);
        r = EdgeAfter(r);
    }
    features.add(second);
    return 1;
}
