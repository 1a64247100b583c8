// Turning angles along the openings: every external face keeps the total angle through which its
// boundary turns along the opening (its open chain). A step that grows the faces along the start
// edge into an opposite face makes two trail edges; the pair of candidate curves, and the sense of
// each, that best fits the turning the three faces still owe is the step's vertex sense. The
// totals are brought up to date after each step.
#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "kerdepen/SOLID/DeleteFaceCurveQueries.h"
#include "kerdepen/SOLID/DeleteFaceHoleOps.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"

using namespace deleteface;

namespace {

// Half and full turn in radians. All turning totals and steps below are in these units.
constexpr double kPi = 3.14159265358979;
constexpr double kFullTurn = 6.28318530717958;

// Returns the angle from a to b in the range -pi to pi, positive when the turn is
// counter-clockwise about n. From (1,0,0) to (0,1,0) about (0,0,1) the cross product is (0,0,1),
// so the result is +pi/2; with a and b swapped it is -pi/2. A vector of no length gives 0, and
// exactly opposite vectors give +pi because their cross product cannot carry a sign.
double SignedAngle(const QVVector& a, const QVVector& b, const QVVector& n) {
    const double la = a.len(), lb = b.len();
    if (la <= 1e-300 || lb <= 1e-300) return 0.0;
    const QVVector ua = a / la, ub = b / lb;
    // Rounding can push the dot product of two unit vectors slightly past 1, so it is clamped.
    const double dot = std::clamp(ua % ub, -1.0, 1.0);
    const QVVector cross = ua * ub;
    const double angle = std::atan2(cross.len(), dot);
    return cross % n < -QV_RESABS ? -angle : angle;
}

// The tangent plane of a face: 3-D on a plane, the parameter plane elsewhere.
struct TangentPlane {
    QVFace face;
    QVSurface surface;
    int planar = 1;

    explicit TangentPlane(const QVFace& f) : face(f), surface(FaceSurface(f)) { planar = surface.GetType() == 0; }

    // Off a plane the angles are measured in parameter space, so the normal is the parameter
    // plane's z axis, flipped when the face runs against its surface. This must stay paired with
    // Map and Chord, which deliver vectors in that same space.
    QVVector Normal(const QVPosition& at) const {
        if (!planar) return QVVector(0.0, 0.0, FaceSense(face) ? 1.0 : -1.0);
        QVVector n;
        return FaceNormalAt(face, at, n) ? n : QVVector(0.0, 0.0, 1.0);
    }
    // Projects a 3-D tangent onto the unit derivative directions and rescales it to unit length.
    // When the surface gives no parameters or derivatives, the 3-D tangent comes back unchanged.
    QVVector Map(const QVPosition& p, const QVVector& t) const {
        if (planar) return t;
        double uv[2] = {0.0, 0.0};
        QVPosition q;
        QVUnitVector du, dv, n;
        if (!surface.GetParam(p, uv) || !surface.GetUnitDerivatives(uv[0], uv[1], q, du, dv, n)) return t;
        const QVVector m(t % du, t % dv, 0.0);
        return m.len() > 1e-300 ? m / m.len() : m;
    }
    // A failed parameter lookup yields the zero vector, which GapTurning then handles like a gap
    // that is already closed.
    QVVector Chord(const QVPosition& a, const QVPosition& b) const {
        if (planar) return b - a;
        double ua[2] = {0.0, 0.0}, ub[2] = {0.0, 0.0};
        if (!surface.GetParam(a, ua) || !surface.GetParam(b, ub)) return QVVector(0.0, 0.0, 0.0);
        return QVVector(ub[0] - ua[0], ub[1] - ua[1], 0.0);
    }
};

QVPosition StartPos(const QVCoEdge& c) { return c.MILCoEdge::GetStartPos().GetValue(); }
QVPosition EndPos(const QVCoEdge& c) { return c.MILCoEdge::GetEndPos().GetValue(); }

// A keep of 0 flips the tangent, which lets a caller test the reversed sense of a curve without
// attaching it again. The position stays the coedge's own start.
QVVector StartTangent(const TangentPlane& plane, const QVCoEdge& c, int keep) {
    const QVVector t = plane.Map(StartPos(c), c.GetStartTangent());
    return keep ? t : t * -1.0;
}

QVVector EndTangent(const TangentPlane& plane, const QVCoEdge& c, int keep) {
    const QVVector t = plane.Map(EndPos(c), c.GetEndTangent());
    return keep ? t : t * -1.0;
}

// Compares only the two end tangents, so a straight edge in a plane gives 0 and a quarter circle
// gives pi/2 in size. The normal is taken at the start, and a null coedge adds nothing.
double CoEdgeTurning(const QVCoEdge& c, const QVFace& face) {
    if (c.GetTag() == 0) return 0.0;
    const TangentPlane plane(face);
    return SignedAngle(StartTangent(plane, c, 1), EndTangent(plane, c, 1), plane.Normal(StartPos(c)));
}

double CornerTurning(const QVCoEdge& p, const QVCoEdge& q, const QVFace& face, int keepP, int keepQ) {
    if (p.GetTag() == 0 || q.GetTag() == 0) return 0.0;
    const TangentPlane plane(face);
    return SignedAngle(EndTangent(plane, p, keepP), StartTangent(plane, q, keepQ), plane.Normal(EndPos(p)));
}

// Measures the turn from the end of p into the straight chord across the gap, and from that chord
// into the start of q. The return value is the sum of the sizes, while before and after keep their
// signs: heading +x, chord +y, then +x again about +z gives +pi/2, -pi/2 and a result of pi.
double GapTurning(const QVCoEdge& p, const QVCoEdge& q, const QVFace& face, int keepP, int keepQ, double& before,
                  double& after) {
    if (p.GetTag() == 0 || q.GetTag() == 0) return 0.0;
    const TangentPlane plane(face);
    const QVVector tp = EndTangent(plane, p, keepP), tq = StartTangent(plane, q, keepQ);
    const QVVector n = plane.Normal(EndPos(p));
    QVVector g = plane.Chord(EndPos(p), StartPos(q));
    // With no gap left, the signed corner angle is returned and before and after are not written,
    // which is why callers set them to 0 first.
    if (g.len() <= 1e-8) return SignedAngle(tp, tq, n);
    g = g / g.len();
    before = SignedAngle(tp, g, n);
    after = SignedAngle(g, tq, n);
    return std::fabs(before) + std::fabs(after);
}

// Takes a step off the turning still owed and charges the part that does not help: the whole step
// when it goes the wrong way, or the excess when it overshoots. With 1.0 owed, a step of 1.5 costs
// 0.5 and leaves -0.5; a step of -0.5 costs 0.5 and leaves 1.5. The cost depends on what is owed
// at that moment, so the order of the calls matters.
void AccumulateTurning(double& remaining, double step, double& variation) {
    if ((remaining > 0.0) != (step > 0.0)) variation += std::fabs(step);
    else if (std::fabs(step) > std::fabs(remaining)) variation += std::fabs(step - remaining);
    remaining -= step;
}

// An angle is known only up to a full turn, so the step is moved by one turn against its sign when
// that brings the sum closer to what is owed. With -3.0 owed and sum and step both 3.0, the step
// becomes about -3.28. A step of 0 is left alone, and sum is not updated for the caller.
void WrapTurningStep(double remaining, double sum, double& step) {
    const double c = step > 0.0 ? -kFullTurn : step < 0.0 ? kFullTurn : 0.0;
    if (std::fabs(c + sum - remaining) < std::fabs(sum - remaining)) step += c;
}

// Adds the corners and the coedges lying strictly between first and last. For a chain first, a,
// last that is the corner first-a, the turning of a, and the corner a-last.
double ChainTurning(const QVCoEdge& first, const QVCoEdge& last) {
    double total = 0.0;
    const QVFace face(FaceOf(first));
    QVCoEdge q = first;
    // The loop's coedge count plus one limits the walk, so it ends even if last is never met.
    const int bound = static_cast<int>(LoopCoEdges(QVLoop(LoopOf(first))).size()) + 1;
    for (int step = 0; step < bound; ++step) {
        const QVCoEdge next = Next(q);
        if (next.GetTag() == 0) break;
        total += CornerTurning(q, next, face, 1, 1);
        if (next.GetTag() == last.GetTag()) break;
        total += CoEdgeTurning(next, face);
        q = next;
    }
    // When last follows first directly there is nothing between them, and last's own turning is
    // added to the single corner.
    if (Next(first).GetTag() == last.GetTag()) total += CoEdgeTurning(last, face);
    return total;
}

int ExternalFaceOn(const QVExternalFace* f) { return f != nullptr && f->face.GetTag() != 0; }

}  // namespace

int QVDeleteFaceProblem::ComputeChainTurnings(QVLoopHole* hole) const {
    if (hole == nullptr) return 0;
    for (auto& f : hole->externalFaces) {
        // A face without an open chain still has its whole boundary to close, so it owes one full
        // turn.
        if (f->chainStart.GetTag() == 0 || f->chainEnd.GetTag() == 0)
            f->turning = kFullTurn;
        else
            f->turning = ChainTurning(f->chainStart, f->chainEnd);
    }
    return 1;
}

// Scores one pair of senses, s1 for the right trail and s2 for the left; a lower variation is a
// better fit. The tangents are read from the trail coedges, so the candidate curves must already
// be attached to their edges. When a needed face is absent it returns 0 and leaves variation
// unset.
int QVDeleteFaceProblem::ClosingVariation(QVLoopHole& hole, QVLoopHoleProblem& problem, int s1, int s2,
                                          double& variation) {
    (void)hole;
    const QVExternalEdge* e = problem.startEdge;
    const QVOppositeResult* result = problem.result;
    if (!e || !result || !ExternalFaceOn(e->rightFace) || !ExternalFaceOn(e->leftFace) || !ExternalFaceOn(result->face))
        return 0;
    const QVExternalFace& r = *e->rightFace;
    const QVExternalFace& l = *e->leftFace;
    const QVExternalFace& o = *result->face;
    // A negative distance puts the opposite point behind the start edge. The neighbouring coedges
    // are then read reversed (fwd is 0), and half a turn is added for the right face and taken off
    // for the left.
    const int behind = result->distance < 0.0 ? 1 : 0, fwd = behind ? 0 : 1;
    const QVCoEdge cR = problem.rightTrail, cL = problem.leftTrail;
    variation = 0.0;
    // The right face.
    double rem = r.turning + (behind ? kPi : 0.0), var = 0.0;
    // The fixed neighbour and its corner are charged before the gap, so the wrap below sees only
    // the turning that the gap has to supply.
    AccumulateTurning(rem, CoEdgeTurning(Next(cR), r.face), var);
    AccumulateTurning(rem, CornerTurning(cR, Next(cR), r.face, s1, fwd), var);
    double before = 0.0, after = 0.0;
    GapTurning(r.chainStart, cR, r.face, 1, s1, before, after);
    WrapTurningStep(rem, after + before, after);
    AccumulateTurning(rem, after, var);
    AccumulateTurning(rem, before, var);
    variation += var;
    // The left face.
    rem = l.turning - (behind ? kPi : 0.0);
    var = 0.0;
    // Mirror image of the right face: the trail comes after its neighbour here, and the gap runs
    // from the trail to the chain's end.
    AccumulateTurning(rem, CoEdgeTurning(CoEdgePrevious(cL), l.face), var);
    AccumulateTurning(rem, CornerTurning(CoEdgePrevious(cL), cL, l.face, fwd, s2), var);
    before = after = 0.0;
    GapTurning(cL, l.chainEnd, l.face, s2, 1, before, after);
    WrapTurningStep(rem, before + after, before);
    AccumulateTurning(rem, before, var);
    AccumulateTurning(rem, after, var);
    variation += var;
    // The opposite face.
    if (o.chainStart.GetTag() != 0) {
        rem = o.turning;
        var = 0.0;
        // The opposite face sees the trails through their partners, in the order left then right,
        // so the senses are passed as s2, s1.
        AccumulateTurning(rem, CornerTurning(Partner(cL), Partner(cR), o.face, s2, s1), var);
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        GapTurning(o.chainStart, Partner(cL), o.face, 1, s2, x1, x2);
        GapTurning(Partner(cR), o.chainEnd, o.face, s1, 1, y1, y2);
        // The first wrap weighs both gaps together. The second one runs after x2 and x1 are taken
        // off, so it weighs only the gap at the chain's end.
        WrapTurningStep(rem, x2 + x1 + y1 + y2, x2);
        AccumulateTurning(rem, x2, var);
        AccumulateTurning(rem, x1, var);
        WrapTurningStep(rem, y1 + y2, y1);
        AccumulateTurning(rem, y1, var);
        AccumulateTurning(rem, y2, var);
        variation += var;
    }
    return 1;
}

// Tries each right curve with each left curve in up to four sense pairs and keeps the lowest
// variation. The trail edges are used as scratch space during the search and receive the winning
// curves at the end.
int QVDeleteFaceProblem::ChooseVertexSense(QVLoopHole& hole, QVLoopHoleProblem& problem) {
    if (problem.rightCurves.empty() || problem.leftCurves.empty() || !problem.result) return 0;
    const QVPosition x = problem.result->point;
    const QVEdge right(EdgeOf(problem.rightTrail)), left(EdgeOf(problem.leftTrail));
    double best = 1000.0;
    size_t bi = 0, bj = 0;
    int b1 = 1, b2 = 1;
    // A curve that starts at the opposite point keeps its direction, one that ends there is reversed.
    auto fixedSense = [&](int curve, int& sense) {
        // Reports 1 only when an end of the curve lies within 1e-8 of the opposite point. Closed
        // curves and those with bounds beyond 1e12 have no usable ends, so both senses stay open
        // for them.
        double low = 0.0, high = 0.0;
        QVPosition a, b;
        if (CurveIsClosed(QVCurve(curve)) || !CurveInterval(QVCurve(curve), low, high) ||
            std::fabs(low) > 1e12 || std::fabs(high) > 1e12 || !CurveAt(QVCurve(curve), low, a) ||
            !CurveAt(QVCurve(curve), high, b))
            return 0;
        // The comma operator stores the sense first and then returns 1.
        if ((a - x).len() <= 1e-8) return sense = 1, 1;
        if ((b - x).len() <= 1e-8) return sense = 0, 1;
        return 0;
    };
    auto attach = [](const QVEdge& edge, int curve, int sense) {
        // Each attachment uses a fresh copy, so the candidate itself remains available for the
        // other pairs. A copy that cannot be attached is deleted here.
        QVCurve copy = CopyCurve(QVCurve(curve));
        if (copy.GetTag() == 0) return 0;
        if (QVGeomAttacher().AttachCurve(edge, copy, sense, 1)) return 1;
        DeleteCurve(copy.GetTag());
        return 0;
    };
    for (size_t i = 0; i < problem.rightCurves.size(); ++i) {
        for (size_t j = 0; j < problem.leftCurves.size(); ++j) {
            // One attachment in forward sense serves all four combinations, since ClosingVariation
            // reverses the tangents itself.
            attach(right, problem.rightCurves[i], 1);
            attach(left, problem.leftCurves[j], 1);
            int pairs[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
            int fixed1 = 1, fixed2 = 1;
            const int has1 = fixedSense(problem.rightCurves[i], fixed1);
            const int has2 = fixedSense(problem.leftCurves[j], fixed2);
            for (auto& pr : pairs) {
                // A fixed sense overwrites its column, which can make pairs repeat: a fixed right
                // sense of 0 gives 0-1, 0-0, 0-1, 0-0. Repeats change nothing, because only a
                // strictly lower value replaces the best.
                if (has1) pr[0] = fixed1;
                if (has2) pr[1] = fixed2;
            }
            double values[4];
            for (int k = 0; k < 4; ++k)
                if (!ClosingVariation(hole, problem, pairs[k][0], pairs[k][1], values[k])) return 0;
            for (int k = 0; k < 4; ++k) {
                if (values[k] < best) {
                    best = values[k];
                    bi = i;
                    bj = j;
                    b1 = pairs[k][0];
                    b2 = pairs[k][1];
                }
            }
        }
    }
    // The edges still carry the last pair tried, so the best one is attached again, this time with
    // its real senses.
    attach(right, problem.rightCurves[bi], b1);
    attach(left, problem.leftCurves[bj], b2);
    auto sense = std::make_unique<QVVertexSense>();
    sense->rightCurve = QVCurve(problem.rightCurves[bi]);
    sense->leftCurve = QVCurve(problem.leftCurves[bj]);
    sense->rightSense = b1;
    sense->leftSense = b2;
    // The plain pointer is taken before the move; the list then owns the object, whose address
    // does not change.
    problem.sense = sense.get();
    problem.senses.push_back(std::move(sense));
    return 1;
}

int QVDeleteFaceProblem::UpdateTurningsAfterSplit(QVLoopHole& hole, QVLoopHoleProblem& problem, QVLoopHole& h1,
                                                  QVLoopHole& h2) {
    const QVOppositeResult* result = problem.result;
    if (!result) return 0;
    // For result kind 0 the last external face of each hole gets a new chain start, the partner of
    // the first face's chain end, and its turning is measured afresh across the gap. Other kinds
    // continue from the trail edges at the front of each hole.
    if (result->kind == 0) {
        for (QVLoopHole* h : {&h1, &h2}) {
            if (h->externalFaces.empty()) {
                if (h == &h2) return 1;
                continue;
            }
            QVExternalFace* f = h->externalFaces.front().get();
            QVExternalFace* g = h->externalFaces.back().get();
            if (!f || !g) return 0;
            g->chainStart = Partner(f->chainEnd);
            double before = 0.0, after = 0.0;
            g->turning = GapTurning(g->chainStart, g->chainEnd, QVFace(FaceOf(g->chainStart)), 1, 1, before, after);
        }
        return 1;
    }
    if (IndexOf(hole, problem.startEdge) < 0 || h1.externalEdges.empty() || h2.externalEdges.empty()) return 0;
    return UpdateTurningsAtTrails(problem, h1.externalEdges.front().get(), h2.externalEdges.front().get(), nullptr);
}

int QVDeleteFaceProblem::UpdateTurningsAfterClosing(QVLoopHole& hole, QVLoopHoleProblem& problem,
                                                    QVLoopHole& remaining) {
    const QVOppositeResult* result = problem.result;
    if (!result) return 0;
    if (result->kind == 0) return 1;
    if (IndexOf(hole, problem.startEdge) < 0) return 0;
    QVExternalEdge *x = nullptr, *y = nullptr;
    // The trail edges are found by edge tag, since their place in the remaining hole's list is not
    // known here.
    for (auto& e : remaining.externalEdges) {
        if (e->coedge.GetTag() && EdgeOf(e->coedge) == EdgeOf(problem.rightTrail)) x = e.get();
        if (e->coedge.GetTag() && EdgeOf(e->coedge) == EdgeOf(problem.leftTrail)) y = e.get();
    }
    if (!x || !y) return 0;
    return UpdateTurningsAtTrails(problem, x, y, &remaining);
}

// Moves the chain ends onto the trail edges and takes off the turning that the step has used. A
// null joined means the hole was split in two; otherwise it is the single hole that remains.
int QVDeleteFaceProblem::UpdateTurningsAtTrails(QVLoopHoleProblem& problem, QVExternalEdge* x, QVExternalEdge* y,
                                                QVLoopHole* joined) {
    const QVOppositeResult* result = problem.result;
    if (!x || !y || !result || !result->face) return 0;
    const int behind = result->distance < 0.0 ? 1 : 0, fwd = behind ? 0 : 1;
    const QVFace faceO = result->face->face;
    QVExternalFace* xr = x->rightFace;
    QVExternalFace* yl = y->leftFace;
    if (!xr || !yl) return 0;
    const QVCoEdge px = Partner(x->coedge);
    double corner = CornerTurning(px, Next(px), xr->face, 1, fwd) + (behind ? kPi : 0.0);
    double turn = CoEdgeTurning(Next(px), xr->face);
    xr->chainEnd = px;
    xr->turning -= corner + turn;
    const QVCoEdge before = CoEdgePrevious(y->coedge);
    corner = CornerTurning(before, y->coedge, yl->face, fwd, 1) - (behind ? kPi : 0.0);
    turn = CoEdgeTurning(before, yl->face);
    yl->chainStart = y->coedge;
    yl->turning -= corner + turn;
    QVExternalFace* xl = x->leftFace;
    QVExternalFace* yr = y->rightFace;
    // With the two outer faces done, a missing face on the inner side means there is no opposite
    // chain to share out, and that counts as success.
    if (!xl || !yr) return 1;
    const QVCoEdge py = Partner(y->coedge);
    if (joined == nullptr) {
        double t = xl->turning;
        // These corners read the old chain ends, so they must be computed before either end is
        // overwritten below.
        const double a = CornerTurning(py, x->coedge, faceO, 1, 1);
        const double b = CornerTurning(x->coedge, yr->chainEnd, faceO, 1, 1);
        double c = CornerTurning(xl->chainStart, py, faceO, 1, 1);
        xl->chainStart = x->coedge;
        WrapTurningStep(t, c + b + a, c);
        // The old total is divided at the trails. With t 3.0, a 1.5, b 0.5 and c 1.0 no wrap is
        // needed: xl keeps 0.5, which equals b, and yr gets 1.0.
        xl->turning = t - c - a;
        yr->chainEnd = py;
        yr->turning = c;
        return 1;
    }
    const double a = CornerTurning(py, x->coedge, faceO, 1, 1);
    // Two separate faces divide the chain as in a split, but here c is used without a wrap.
    if (xl != yr) {
        const double c = CornerTurning(xl->chainStart, py, faceO, 1, 1);
        xl->chainStart = x->coedge;
        xl->turning -= c + a;
        yr->chainEnd = py;
        yr->turning = c;
        return 1;
    }
    const int iy = IndexOf(*joined, y);
    if (iy < 0 || iy >= static_cast<int>(joined->externalFaces.size())) return 0;
    // One face holds both sides, so its chain now runs from x to the partner of y, and only the
    // corner between the trails is taken off.
    xl->chainStart = x->coedge;
    xl->chainEnd = py;
    joined->externalFaces[iy]->turning -= a;
    return 1;
}
