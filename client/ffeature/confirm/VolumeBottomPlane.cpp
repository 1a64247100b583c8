/*
 * Finds the bottom faces of a volume by looking past the neighbours of a clue face, measured
 * against the clue's plane. Construction fixes the plane, the candidate list and the side mode.
 * CollectFarFaces then steps across the neighbours and fills two lists, split by convexity, and
 * SelectBottomFaces takes the nearest parallel planes from one and checks them against the other.
 * Both rest on projecting points onto the clue face, and Beyond decides which side is forbidden.
 * Coplanar faces are gathered during the final check, so AppendCoplanarFaces has something to give
 * only after it.
 */
#include "ffeature/confirm/VolumeBottomPlane.h"

#include <cmath>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/confirm/SetupHelpers.h"
#include "ffeature/topology/AqvFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

double plane_dot(const QVVector& a, const QVVector& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }

// A point on a planar face's plane, with its normal; 0 when the face is not planar.
int plane_of(AQV_FACE* face, QVPosition& point, QVUnitVector& normal) {
    if (!face || !is_planar_face(face)) return 0;
    QVUnitVector n;
    if (MILFace(face->m_tag).GetPlaneParams(point, n).GetStatus() != 0) return 0;
    // The normal from GetPlaneParams is dropped in favour of planar_face_normal, which also
    // supplies m_normal, so that both directions come from the same source when they are compared.
    normal = planar_face_normal(face);
    return normal.len() > 0.0 ? 1 : 0;
}

// Calls fn on every coedge of every loop of the face, each loop from its first walk coedge once
// round; 0 when a walk breaks.
template <class Fn>
int each_loop_coedge(AQV_FACE* face, Fn fn) {
    for (AQV_LOOP* loop = face->m_loops; loop; loop = loop->m_next) {
        AQV_COEDGE* first = loop->first_walk_coedge();
        if (!first) continue;
        AQV_COEDGE* c = first;
        for (int k = 0, n = loop->ring_size() + 1; k < n; ++k) {
            // A positive result goes on to the next coedge; 0 reports a failure and a negative
            // value an early stop, and both go back to the caller unchanged.
            const int r = fn(loop, c);
            if (r <= 0) return r;
            c = c->next_walk_coedge();
            if (!c) return 0;
            if (c == first) break;
        }
    }
    return 1;
}

}  // namespace

VolumeBottomPlane::VolumeBottomPlane(AQV_FACE* clue, AQV_Lin_List* candidates, int sideMode)
    : m_clue(clue), m_candidates(candidates), m_sideMode(sideMode) {
    m_candidateCount = candidates ? candidates->num_entry() : 0;
    if (!clue) {
        m_valid = m_candidateCount > 0;
        return;
    }
    m_faceTag = clue->m_tag;
    const QVUnitVector n = planar_face_normal(clue);
    m_normal = n;
    int kind = 5;
    int approx = 0;
    QVUnitVector axis;
    double first = 0.0;
    double second = 0.0;
    const int data = GetFaceSurfaceData(QVFace(clue->m_tag), kind, approx, m_planePoint, axis, first, second);
    if (!data) m_planePoint = QVPosition();
    // An empty candidate list, missing surface data or a zero normal leaves the object invalid,
    // and the accept tests and FaceStaysInside then return 0.
    m_valid = m_candidateCount > 0 && data && n.len() > 0.0;
}

// Mode 0 forbids the side against the normal, mode 1 the side along it: d = -5 gives 1 in mode 0
// and 0 in mode 1. Distances within QV_RESABS are beyond in neither mode.
int VolumeBottomPlane::Beyond(double d) const {
    return (m_sideMode == 0 && d < -QV_RESABS) || (m_sideMode == 1 && d > QV_RESABS) ? 1 : 0;
}

// The return value is 1 only when side is 1. A 0 stands for a point on the plane or beyond it, not
// for a failure, so side is the value to read.
int VolumeBottomPlane::PointSide(const QVPosition& point, const QVVector& normal, const QVPosition& planePoint,
                                 int& side) const {
    const double d = plane_dot(point - planePoint, normal);
    if (std::fabs(d) < QV_RESABS) {
        side = 0;
        return 0;
    }
    if (Beyond(d)) {
        side = -1;
        return 0;
    }
    side = 1;
    return 1;
}

int VolumeBottomPlane::CollectFarFaces(int allAround, AQV_Lin_List* excluded) {
    if (!m_clue || !m_clue->m_loops) return 0;
    AQV_COEDGE* first = m_clue->m_loops->first_walk_coedge();
    if (!first) return 0;
    AQV_COEDGE* q = first;
    int done = 0;
    for (int turn = 0, bound = m_clue->m_loops->ring_size() + 1; !done && q && turn < bound; ++turn) {
        AQV_FACE* across = q->adjacent_face_through_blends();
        if (!(excluded && excluded->find(across))) {
            AQV_COEDGE* r = q->partner_beyond_blend();
            if (!r) return 0;
            const int a = r->convexity_through_blends();
            AQV_FACE* m = r->own_face();
            const int size = r->m_loop ? r->m_loop->ring_size() + 1 : 1;
            AQV_COEDGE* x = r->next_walk_coedge();
            // One neighbour can border the clue along several coedges in a row. q moves along with
            // x so that this neighbour is searched once, and reaching first again ends the outer
            // walk.
            for (int k = 0; x && x->adjacent_face_through_blends() == m_clue && k < size; ++k) {
                AQV_COEDGE* qn = q->next_walk_coedge();
                if (qn && qn->adjacent_face_through_blends() == m) {
                    q = qn;
                    if (q == first) done = 1;
                }
                x = x->next_walk_coedge();
                if (x == r) return 0;
            }
            if (!x) return 0;
            if (!done) {
                // In a four-sided neighbour with r on the clue, x on the next neighbour, y
                // opposite r and z on the previous neighbour, x is stepped over and the search
                // starts at y. z is looked at only with allAround.
                AQV_COEDGE* y = x->next_walk_coedge();
                if (!y) return 0;
                AQV_COEDGE* start = y;
                for (int k = 0; k < size; ++k) {
                    AQV_FACE* f = y->adjacent_face_through_blends();
                    if (!f) return 0;
                    if (f != m_clue && !IsCandidate(f)) {
                        if (y->convexity_through_blends() == a) {
                            m_sameConvexity.add(f);
                        } else {
                            m_far.add(f);
                        }
                    }
                    if (!allAround) break;
                    y = y->next_walk_coedge();
                    if (!y || y == r || y == start) break;
                }
            }
        }
        if (done) break;
        q = q->next_walk_coedge();
        if (!q || q == first) break;
    }
    // m_far has to be filtered first: AcceptSameConvexityFace turns down a face that is still in
    // m_far, so one dropped here can still be kept in the second list.
    for (int i = 0; i < m_far.num_entry();) {
        int ok = 0;
        if (AcceptFarFace(list_face(m_far, i), ok) && ok) {
            ++i;
        } else {
            m_far.remove(i);
        }
    }
    for (int i = 0; i < m_sameConvexity.num_entry();) {
        int ok = 0;
        if (AcceptSameConvexityFace(list_face(m_sameConvexity, i), ok) && ok) {
            ++i;
        } else {
            m_sameConvexity.remove(i);
        }
    }
    return 1;
}

int VolumeBottomPlane::AcceptFarFace(AQV_FACE* face, int& ok) {
    ok = 0;
    if (!m_valid || !face) return 0;
    if (m_candidateCount == 0) return 1;
    AQV_Lin_List around;
    face->collect_partner_faces(&around, 1, 0, nullptr);
    AQV_FACE* only = nullptr;
    int count = 0;
    for (int i = 0; i < around.num_entry(); ++i) {
        if (IsCandidate(around[i])) {
            ++count;
            only = list_face(around, i);
        }
    }
    // A far face that touches no candidate is turned down and one that touches two or more is
    // taken. With exactly one, their shared edge must project onto the clue face.
    if (count == 0) return 1;
    if (count >= 2) {
        ok = 1;
        return 1;
    }
    return CoEdgeProjectsInto(coedge_between(face, only), ok, nullptr);
}

// Accepts a face when one of its loops borders candidates only, or when an edge towards a face
// that is no candidate projects onto the clue. Both the return value and ok must be 1 for the face
// to be kept.
int VolumeBottomPlane::AcceptSameConvexityFace(AQV_FACE* face, int& ok) {
    ok = 0;
    if (!m_valid || !face) return 0;
    if (m_far.find(face)) return 1;
    AQV_LOOP* current = nullptr;
    int allCandidates = 1;
    const int walked = each_loop_coedge(face, [&](AQV_LOOP* loop, AQV_COEDGE* c) -> int {
        // A change of loop settles the verdict on the loop just finished; the last loop has no
        // successor and is settled after the walk.
        if (loop != current) {
            if (current && allCandidates) ok = 1;
            current = loop;
            allCandidates = 1;
        }
        AQV_FACE* across = c->adjacent_face_through_blends();
        if (!across) return 0;
        if (IsCandidate(across)) return 1;
        allCandidates = 0;
        int hit = 0;
        if (!EdgeProjectsInto(c->m_tag, hit, nullptr)) return 0;
        if (hit) {
            ok = 1;
            return -1;
        }
        return 1;
    });
    if (walked == 0) return 0;
    if (walked > 0 && current && allCandidates) ok = 1;
    return 1;
}

int VolumeBottomPlane::CoEdgeProjectsInto(AQV_COEDGE* coedge, int& ok, const QVPosition* point) {
    if (!coedge || !MILCoEdge(coedge->m_tag).GetEdge().GetTag()) return 0;
    return EdgeProjectsInto(coedge->m_tag, ok, point);
}

int VolumeBottomPlane::EdgeProjectsInto(int coedge, int& ok, const QVPosition* point) {
    ok = 0;
    if (!m_clue) return 0;
    const MILCoEdge c(coedge);
    const MILFace clue(m_clue->m_tag);
    const QVUnitVector n = normalise(m_normal);
    auto projects = [&](const QVPosition& p) {
        // With the plane at z = 0 and n = (0, 0, 1), the point (3, 4, 7) has d = 7 and its foot is
        // (3, 4, 0). n must have unit length for this to hold.
        const double d = plane_dot(p - m_planePoint, n);
        const QVPosition onPlane = p - QVVector(n.x() * d, n.y() * d, n.z() * d);
        return clue.IsPointOnFace(onPlane, 0).GetValue() == 1 ? 1 : 0;
    };
    ok = projects(point ? *point : c.GetMidPos().GetValue());
    if (ok || point) return 1;
    double t0 = 0.0;
    double t1 = 0.0;
    if (c.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).GetStatus() != 0) return 1;
    // An edge can cross the clue face although its middle misses it, so nine inner points are
    // tried: parameters 0 to 20 give 2, 4 and so on up to 18. A given point is tested alone.
    for (int i = 1; i <= 9 && !ok; ++i) {
        QVPosition p;
        if (c.EvalAtParam(t0 + (t1 - t0) * i / 10.0, &p, nullptr, nullptr).GetStatus() != 0) continue;
        ok = projects(p);
    }
    return 1;
}

int VolumeBottomPlane::FaceStaysInside(int face, int& ok, AQV_FACE* reference) {
    ok = 0;
    if (!m_valid || !face) return 0;
    const MILFace ref(reference ? reference->m_tag : m_faceTag);
    AqvLinkList<int> coedges;
    MILFace(face).GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const MILCoEdge c(coedges[i]);
        const QVPosition points[2] = {c.GetStartPos().GetValue(), c.GetMidPos().GetValue()};
        for (const QVPosition& p : points) {
            // Side and normal are taken at the closest point, so a curved reference works too. A
            // point beyond it counts against the face only if it also projects onto the clue face,
            // whichever reference is used.
            const QVPosition closest = ref.GetClosestPointOn(p).GetValue();
            const QVUnitVector normal = ref.GetNormalAtPoint(closest).GetValue();
            if (!Beyond(plane_dot(p - closest, normal))) continue;
            int hit = 0;
            EdgeProjectsInto(coedges[i], hit, &p);
            if (hit) return 1;
        }
    }
    ok = 1;
    return 1;
}

int VolumeBottomPlane::SelectBottomFaces(AQV_Lin_List& bottoms) {
    AQV_Lin_List others;
    double best = -1.0;
    for (int i = 0; i < m_far.num_entry(); ++i) {
        AQV_FACE* p = list_face(m_far, i);
        if (!m_valid || !m_faceTag || !p) continue;
        QVPosition point;
        QVUnitVector np;
        const int planar = plane_of(p, point, np);
        if (planar) {
            int side = 0;
            PointSide(point, m_normal, m_planePoint, side);
            if (side != 1) continue;
        } else {
            int ok = 0;
            if (!FaceStaysInside(p->m_tag, ok, nullptr) || !ok) continue;
        }
        if (planar && plane_dot(np, m_normal) >= -QV_RESABS && parallel(np, m_normal) != 0) {
            const double t = std::fabs(plane_dot(point - m_planePoint, normalise(m_normal)));
            if (t < QV_RESABS) continue;
            // Distances of 8, 5, 5 and 9 leave the two faces at 5: the 8 is cleared when the first
            // 5 arrives, and the 9 is passed over without joining others. The negative start value
            // marks that nothing has been found yet.
            if (best < 0.0 || t < best - QV_RESABS) {
                bottoms.clear();
                best = t;
                bottoms.push(p);
            } else if (std::fabs(t - best) <= QV_RESABS) {
                bottoms.push(p);
            }
        } else {
            others.push(p);
        }
    }
    if (bottoms.num_entry() &&
        (!CheckBottomParallels(bottoms, m_sameConvexity) || !CheckBottomParallels(bottoms, others))) {
        bottoms.clear();
        return 0;
    }
    return bottoms.num_entry() ? 1 : 0;
}

int VolumeBottomPlane::CheckBottomParallels(AQV_Lin_List& bottoms, AQV_Lin_List& others) {
    // The first bottom can stand for the rest, because SelectBottomFaces keeps only faces at the
    // same distance within QV_RESABS.
    AQV_FACE* first = list_face(bottoms, 0);
    if (!first) return 0;
    QVPosition point;
    QVUnitVector nb;
    if (!plane_of(first, point, nb)) return 0;
    for (int i = 0; i < others.num_entry(); ++i) {
        AQV_FACE* q = list_face(others, i);
        if (!q) continue;
        QVPosition qp;
        QVUnitVector nq;
        if (plane_of(q, qp, nq) && parallel(nq, nb) != 0) {
            // In mode 0 a parallel face at d = -3 refuses the bottoms and one at d = 3 passes;
            // mode 1 reverses this. A coplanar face is collected or refuses them, depending on
            // m_acceptCoplanar.
            const double d = plane_dot(qp - point, nb);
            if (std::fabs(d) < QV_RESABS) {
                if (!m_acceptCoplanar) return 0;
                m_coplanar.add(q);
            } else if (Beyond(d)) {
                return 0;
            }
            continue;
        }
        int ok = 0;
        if (!FaceStaysInside(q->m_tag, ok, first) || !ok) return 0;
    }
    return 1;
}

// A zero normal means that there is no plane to measure, so the edges of the face are tested
// instead. That route gives only 1 or -1, and -1 also when the test could not run.
int VolumeBottomPlane::FaceSide(int face, const QVVector& normal, const QVPosition& point, int& side) {
    if (normal.len() > 0.0) return PointSide(point, normal, m_planePoint, side);
    int ok = 0;
    const int r = FaceStaysInside(face, ok, nullptr);
    side = ok ? 1 : -1;
    return r;
}

int VolumeBottomPlane::SetAcceptCoplanar(int skip, int value) {
    if (skip) return 0;
    m_acceptCoplanar = value;
    return 1;
}

int VolumeBottomPlane::GetAcceptCoplanar(int skip, int& value) const {
    if (skip) return 0;
    value = m_acceptCoplanar;
    return 1;
}

int VolumeBottomPlane::AppendCoplanarFaces(AQV_Lin_List& list) {
    list.push(m_coplanar);
    return 1;
}
