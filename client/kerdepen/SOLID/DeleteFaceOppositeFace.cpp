// The opposite-face step of the loop-hole problem: the two faces along the start edge grow across
// the opening until they meet a point on an opposite external face. The start edge is continued by
// a split edge to that point, where two short trail edges fan out along the curves on which the
// opposite face meets the start edge's right and left faces; the opening is then cut in two (the
// opposite face in the same hole) or joined with the opposite face's hole, and what is left is
// solved the same way. The trail edges have no length: they carry the curves along which the
// faces will meet, and go once the holes either side are closed.
#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "kerdepen/SOLID/DeleteFaceCurveQueries.h"
#include "kerdepen/SOLID/DeleteFaceHoleOps.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"

using namespace deleteface;

namespace {

int FaceIndex(const QVLoopHole& hole, const QVExternalFace* face) {
    for (size_t i = 0; i < hole.externalFaces.size(); ++i)
        if (hole.externalFaces[i].get() == face) return static_cast<int>(i);
    return -1;
}

// A copy of the curve of the external edge when it runs through the point.
int CurveThrough(const QVDeleteFaceProblem& solver, const QVExternalEdge& e, const QVPosition& p, double tolerance,
                 std::vector<int>& out) {
    if (e.coedge.GetTag() == 0) return 0;
    QVCurve curve;
    int sense = 1;
    solver.GetEdgeCurve(EdgeOf(e.coedge), e.isTrail, curve, sense);
    QVPosition q;
    if (!CurveClosest(curve, p, q) || (q - p).len() > tolerance) return 0;
    const QVCurve copy = CopyCurve(curve);
    if (copy.GetTag() == 0) return 0;
    out.push_back(copy.GetTag());
    return 1;
}

void SwapSense(QVVertexSense& s) {
    std::swap(s.rightCurve, s.leftCurve);
    std::swap(s.rightSense, s.leftSense);
}

}  // namespace

int QVDeleteFaceProblem::ChooseStartEdge(QVLoopHole& hole) {
    hole.startEdge = nullptr;
    QVExternalEdge* lastTrail = nullptr;
    for (auto& e : hole.externalEdges) {
        if (e->coedge.GetTag() == 0) continue;
        if (!e->isTrail) {
            hole.startEdge = e.get();
            return 1;
        }
        lastTrail = e.get();
    }
    hole.startEdge = lastTrail ? lastTrail : hole.externalEdges.empty() ? nullptr : hole.externalEdges.front().get();
    return 1;
}

int QVDeleteFaceProblem::SolveOppositeFace(QVLoopHole& h, QVLoopHoleProblem& pb) {
    QVExternalEdge* g0 = pb.startEdge;
    QVOppositeResult* result = pb.result;
    if (!g0 || !result || !result->face || !result->hole) return 0;
    if (m_trace) m_trace->Text("Opposite Face Loop Hole Problem\n\n");
    QVLoopHole* ho = result->hole;
    const int n = static_cast<int>(h.externalEdges.size());
    const int i0 = IndexOf(h, g0);
    const int io = FaceIndex(*ho, result->face);
    if (i0 < 0 || io < 0 || n == 0) return 0;
    ++m_oppositeFaceSteps;
    QVEulerOps euler;
    QVGeomAttacher attach;
    // Joining: the two holes' rubber faces become one.
    if (ho != &h) {
        std::vector<int> merged;
        if (!DeleteFacesToRubber(m_body, {h.face.GetTag(), ho->face.GetTag()}, merged, 0) || merged.size() != 1)
            return 0;
        m_rubberFaces.erase(std::remove_if(m_rubberFaces.begin(), m_rubberFaces.end(),
                                           [&](int f) { return f == h.face.GetTag() || f == ho->face.GetTag(); }),
                            m_rubberFaces.end());
        PushUnique(m_rubberFaces, merged.front());
        h.face = ho->face = QVFace(merged.front());
        ho->visited = 1;
    }
    // The split edge g from the start vertex to h, and the trail edges d and c at h.
    const int vs = EndVertex(g0->coedge);
    const QVCoEdge k = ContinuationCoEdge(*g0);
    const QVCoEdge into = Previous(k);
    if (k.GetTag() == 0 || EndVertex(into) != vs) return 0;
    const QVLoop loop(LoopOf(k));
    MILVertex hv, fv, ev;
    QVEdge g, d, c;
    if (!euler.MakeEdge(loop, into, hv, g)) return 0;
    const QVCoEdge gIn = CoEdgeEndingAt(g, hv.GetTag());
    if (!euler.MakeEdge(loop, gIn, fv, d) || !euler.MakeEdge(loop, gIn, ev, c)) return 0;
    const QVPosition p = result->point;
    if (!attach.AttachPoint(hv, p)) return 0;
    const int positive = result->distance >= 0.0 ? 1 : 0;
    if (!AttachStartEdgeCurve(g, g0->coedge, vs, g0->isTrail, positive)) return 0;
    if (!attach.AttachPoint(fv, p) || !attach.AttachPoint(ev, p)) return 0;
    QVCoEdge s = CoEdgeStartingAt(d, fv.GetTag());
    QVCoEdge r = CoEdgeEndingAt(c, ev.GetTag());
    pb.splitCoEdge = CoEdgeEndingAt(g, hv.GetTag());
    pb.rightTrail = s;
    pb.leftTrail = r;
    QVPosition startPos;
    const int atStart = VertexPosition(vs, startPos) && (startPos - p).len() <= 1e-8 ? 1 : 0;
    // The trails' candidate curves: a neighbour edge of the hole that runs through the point, else
    // the curves on which the opposite face meets the start edge's two faces.
    std::vector<int> cr, cl;
    int rightFound = 0, leftFound = 0, isoR = 0, isoL = 0;
    if (ho == &h) {
        if (io == (i0 + 1) % n) rightFound = CurveThrough(*this, *h.externalEdges[(i0 + 1) % n], p, m_options.pointTolerance, cr);
        if (io == (i0 + n - 2) % n)
            leftFound = CurveThrough(*this, *h.externalEdges[(i0 + n - 1) % n], p, m_options.pointTolerance, cl);
    }
    if (!g0->rightFace || !g0->leftFace) {
        for (int t : cr) DeleteCurve(t);
        for (int t : cl) DeleteCurve(t);
        return 0;
    }
    if (!rightFound && !FindCandidateCurves(g0->rightFace->face, result->face->face, p, cr, isoR)) {
        for (int t : cl) DeleteCurve(t);
        for (int t : cr) DeleteCurve(t);
        return 0;
    }
    if (!leftFound && !FindCandidateCurves(g0->leftFace->face, result->face->face, p, cl, isoL)) {
        for (int t : cr) DeleteCurve(t);
        for (int t : cl) DeleteCurve(t);
        return 0;
    }
    pb.rightCurves = cr;
    pb.leftCurves = cl;
    if (!ChooseVertexSense(h, pb) || pb.sense == nullptr) return 0;
    if (m_trace) {
        m_trace->Text("Opposite point found\n");
        m_trace->Text("Right trail\n");
        m_trace->Text("Left trail\n");
    }
    auto e1 = std::make_unique<QVExternalEdge>();
    e1->coedge = Partner(s);
    e1->isTrail = 1;
    e1->origin = g0;
    e1->side = 1;
    e1->isoCurve = isoR;
    auto e2 = std::make_unique<QVExternalEdge>();
    e2->coedge = r;
    e2->isTrail = 1;
    e2->origin = g0;
    e2->side = 2;
    e2->isoCurve = isoL;
    if (ho == &h) {
        // The split: A from the right trail to the opposite face, B from there back to the left trail.
        auto ha = std::make_unique<QVLoopHole>(), hb = std::make_unique<QVLoopHole>();
        ha->face = hb->face = h.face;
        ha->externalEdges.push_back(std::move(e1));
        for (int i = i0 + 1; i <= (io >= i0 + 1 ? io : io + n); ++i) ha->externalEdges.push_back(CopyEdge(*h.externalEdges[i % n]));
        hb->externalEdges.push_back(std::move(e2));
        const int na = static_cast<int>(ha->externalEdges.size());
        for (int i = i0 + na; i <= i0 + n - 1; ++i) hb->externalEdges.push_back(CopyEdge(*h.externalEdges[i % n]));
        const int nfaces = static_cast<int>(h.externalFaces.size());
        for (int i = i0; i <= i0 + na - 1; ++i) AppendFace(*ha, *h.externalFaces[i % nfaces]);
        for (int i = i0 + na - 1; i <= i0 + n - 1; ++i) AppendFace(*hb, *h.externalFaces[i % nfaces]);
        if (m_options.chooseStartEdge) {
            ChooseStartEdge(*ha);
            ChooseStartEdge(*hb);
        } else {
            ha->startEdge = ha->externalEdges.front().get();
            hb->startEdge = hb->externalEdges.front().get();
        }
        int ok = UpdateTurningsAfterSplit(h, pb, *ha, *hb);
        if (ok && hb->externalEdges.size() < ha->externalEdges.size()) {
            std::swap(ha, hb);
            std::swap(s, r);
            std::swap(d, c);
            std::swap(fv, ev);
            SwapSense(*pb.sense);
        }
        auto retry = [&](QVLoopHole& hole, const QVEdge& trail, const QVCurve& curve, int sense) {
            if (hole.solved) return 0;
            QVCurve copy = CopyCurve(curve);
            if (copy.GetTag() == 0) return 0;
            if (!attach.AttachCurve(trail, copy, sense ? 0 : 1, 1)) {
                DeleteCurve(copy.GetTag());
                return 0;
            }
            return SolveInnerLoopHole(hole);
        };
        int r1 = ok ? SolveInnerLoopHole(*ha) : 0;
        if (m_options.multipleSolutions && !r1) {
            r1 = retry(*ha, d, pb.sense->rightCurve, pb.sense->rightSense);
            if (!r1 && ha->solved) DissolveLoopHole(*ha);
        }
        int r2 = r1 ? SolveInnerLoopHole(*hb) : 0;
        ok = r1 && r2;
        if (m_options.multipleSolutions && !ok && r1 && !hb->solved) {
            r2 = retry(*hb, c, pb.sense->leftCurve, pb.sense->leftSense);
            ok = r1 && r2;
        }
        if (ok) {
            if (!euler.MergeVertices(d, fv) || !euler.MergeVertices(c, ev)) return 0;
            PushUnique(h.newEdges, g.GetTag());
            if (atStart) PushUnique(h.closedEdges, g.GetTag());
            for (QVLoopHole* sub : {ha.get(), hb.get()}) {
                MergeInto(h.newEdges, sub->newEdges);
                MergeInto(h.closedEdges, sub->closedEdges);
            }
            h.solved = 1;
            return 1;
        }
        if (!m_options.multipleSolutions) return 0;
        // Backtracking: the step's edges go and the next opposite result is tried.
        ++m_backtracks;
        for (QVLoopHole* sub : {ha.get(), hb.get()})
            if (sub->solved) DissolveLoopHole(*sub);
        if (!euler.MergeVertices(c, ev) || !euler.MergeVertices(d, fv) || !euler.MergeVertices(g, hv)) return 0;
        auto it = std::find_if(pb.results.begin(), pb.results.end(),
                               [&](const auto& x) { return x.get() == pb.result; });
        if (it == pb.results.end() || it + 1 == pb.results.end()) return 0;
        pb.result = (it + 1)->get();
        return SolveLoopHoleProblem(h, &pb);
    }
    // The join: one hole runs from the left trail round the opposite face's hole to the right
    // trail and on round this hole.
    const int m = static_cast<int>(ho->externalEdges.size());
    auto hj = std::make_unique<QVLoopHole>();
    hj->face = h.face;
    hj->externalEdges.push_back(std::move(e2));
    for (int i = 1; i <= m; ++i) {
        const QVExternalEdge& x = *ho->externalEdges[(io + i) % m];
        if (x.coedge.GetTag() == 0) break;
        hj->externalEdges.push_back(CopyEdge(x));
    }
    const int kj = static_cast<int>(hj->externalEdges.size());
    hj->externalEdges.push_back(std::move(e1));
    for (int i = 1; i <= n - 1; ++i) hj->externalEdges.push_back(CopyEdge(*h.externalEdges[(i0 + i) % n]));
    const int mf = static_cast<int>(ho->externalFaces.size());
    const int fromOpposite = m > 1 ? m + 1 : 1;
    for (int i = 0; i < fromOpposite && mf > 0; ++i) AppendFace(*hj, *ho->externalFaces[(io + i) % mf]);
    const int nf = static_cast<int>(h.externalFaces.size());
    for (int i = 0; i < nf; ++i) AppendFace(*hj, *h.externalFaces[(i0 + i) % nf]);
    if (m_options.chooseStartEdge)
        ChooseStartEdge(*hj);
    else
        hj->startEdge = hj->externalEdges.front().get();
    if (kj < static_cast<int>(hj->externalFaces.size())) hj->skipFaces.push_back(hj->externalFaces[kj].get());
    int ok = UpdateTurningsAfterClosing(h, pb, *hj);
    if (ok) ok = SolveInnerLoopHole(*hj);
    if (ok) {
        if (!euler.MergeVertices(d, fv) || !euler.MergeVertices(c, ev)) return 0;
        h.solved = 1;
        ho->solved = 1;
    }
    return ok;
}
