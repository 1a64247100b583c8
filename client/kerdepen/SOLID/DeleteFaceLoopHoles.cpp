// Closing a loop hole by the loop-hole problem: a hole inside one kept face takes that face's
// surface; a hole with a start edge looks for an opposite external edge that the start edge's
// straight line runs into across the opening (the codefined case), joins the two edges' end
// vertices by an edge on that line, gives the faces on either side the surfaces of the kept faces
// they continue where they border nothing else, and solves the holes left on either side the same
// way. With multipleSolutions on, a failed step dissolves its new edges and the next opposite
// result is tried, and each complete solution is offered to the application.
#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "kerdepen/SOLID/DeleteFaceCurveQueries.h"
#include "kerdepen/SOLID/DeleteFaceHoleOps.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"
#include "modelutil/TopologyAccessors.h"

using namespace deleteface;

namespace {

// Loop-hole problems a solve may open: each splits a hole or closes one, so a body needs few; the
// bound keeps backtracking over many candidates from running on.
constexpr int kMaxLoopHoleSteps = 512;

}  // namespace

namespace deleteface {

// The coedge of the opening that follows the external edge's end vertex on the side of its left
// face: its loop is the part of the opening the edge ends on.
QVCoEdge ContinuationCoEdge(const QVExternalEdge& e) {
    const QVCoEdge c = Partner(Next(e.coedge));
    return c.GetTag() ? Next(c) : QVCoEdge();
}

int IndexOf(const QVLoopHole& hole, const QVExternalEdge* edge) {
    for (size_t i = 0; i < hole.externalEdges.size(); ++i)
        if (hole.externalEdges[i].get() == edge) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<QVExternalEdge> CopyEdge(const QVExternalEdge& e) {
    auto copy = std::make_unique<QVExternalEdge>(e);
    copy->leftFace = copy->rightFace = nullptr;
    return copy;
}

// Appends a copy of the face; it becomes the right face of edge j and the left face of edge j + 1.
void AppendFace(QVLoopHole& hole, const QVExternalFace& face) {
    hole.externalFaces.push_back(std::make_unique<QVExternalFace>(face));
    const size_t j = hole.externalFaces.size() - 1;
    const size_t n = hole.externalEdges.size();
    if (n == 0) return;
    hole.externalEdges[j % n]->rightFace = hole.externalFaces[j].get();
    hole.externalEdges[(j + 1) % n]->leftFace = hole.externalFaces[j].get();
}

void ChooseFirstEdge(QVLoopHole& hole) {
    hole.startEdge = nullptr;
    for (auto& e : hole.externalEdges)
        if (e->coedge.GetTag()) {
            hole.startEdge = e.get();
            return;
        }
}

void MergeInto(std::vector<int>& into, const std::vector<int>& from) {
    for (int t : from) PushUnique(into, t);
}

}  // namespace deleteface

int QVDeleteFaceProblem::SolveInnerLoopHole(QVLoopHole& hole) {
    if (++m_problemSteps > kMaxLoopHoleSteps) return 0;
    if (hole.startEdge == nullptr || hole.startEdge->coedge.GetTag() == 0) {
        if (m_trace) m_trace->Text("Inner Loop Hole Problem\n\n");
        return CloseByNeighbourSurface(hole);
    }
    QVLoopHoleProblem problem;
    problem.startEdge = hole.startEdge;
    if (!FindOppositeResults(hole, problem.results)) return SolveLoopHoleProblem(hole, nullptr);
    problem.result = problem.results.front().get();
    return SolveLoopHoleProblem(hole, &problem);
}

int QVDeleteFaceProblem::SolveLoopHoleProblem(QVLoopHole& hole, QVLoopHoleProblem* problem) {
    if (m_trace) {
        m_trace->End();
        m_trace->Text("Loop Hole Problem Begin\n");
        m_trace->Text("Total External Edges : ");
        m_trace->Count(static_cast<int>(hole.externalEdges.size()));
        m_trace->End();
    }
    if (problem == nullptr || problem->result == nullptr) return 0;
    if (problem->result->kind != 0) return SolveOppositeFace(hole, *problem);
    return SolveCodefined(hole, *problem);
}

int QVDeleteFaceProblem::CloseByNeighbourSurface(QVLoopHole& hole) {
    for (int l : FaceLoops(hole.face)) {
        const std::vector<int> coedges = LoopCoEdges(QVLoop(l));
        if (coedges.empty()) continue;
        const QVCoEdge partner = Partner(QVCoEdge(coedges.front()));
        if (partner.GetTag() == 0) return 0;
        const MILLoop around(LoopOf(partner));
        const MILResult<int> external = around.IsExternal();
        // An opening along the outer loop of a face is not a hole inside that face.
        if (!external.IsOk() || external.GetValue()) return 0;
        const int neighbour = FaceOf(partner);
        if (FaceSurface(QVFace(neighbour)) == 0 || Contains(m_rubberFaces, neighbour)) return 0;
        const int surface = ExtendedSurface(neighbour);
        return QVGeomAttacher().AttachSurface(hole.face, QVSurface(surface), FaceSense(QVFace(neighbour)));
    }
    return 0;
}

int QVDeleteFaceProblem::MayAdoptSurface(const QVFace& face) const {
    for (int l : FaceLoops(face)) {
        const std::vector<int> coedges = LoopCoEdges(QVLoop(l));
        for (size_t i = 0; i < coedges.size(); ++i) {
            const int across = FaceOf(Partner(QVCoEdge(coedges[i])));
            if (across == face.GetTag()) return 0;
            const int after = FaceOf(Partner(QVCoEdge(coedges[(i + 1) % coedges.size()])));
            if (across != after && Contains(m_externalFaces, across) && Contains(m_externalFaces, after)) return 0;
        }
    }
    return 1;
}

int QVDeleteFaceProblem::AdoptNeighbourSurface(const QVFace& face, const QVFace& neighbour) {
    int sense = FaceSense(neighbour);
    // A face that the neighbour would reach over (an edge of it already lies on the neighbour
    // away from their common border) faces the other way.
    for (int c : FaceCoEdges(face)) {
        const QVCoEdge ce(c);
        if (FaceOf(Partner(ce)) == neighbour.GetTag()) continue;
        QVPosition a, b;
        if (!VertexPosition(StartVertex(ce), a) || !VertexPosition(EndVertex(ce), b) || (a - b).len() <= kCoincident)
            continue;
        if (IsPointOnFace(neighbour, QVEdge(EdgeOf(ce)).GetMidPos(), 1)) {
            sense = sense ? 0 : 1;
            break;
        }
    }
    const int surface = ExtendedSurface(neighbour.GetTag());
    if (surface == 0) return 0;
    return QVGeomAttacher().AttachSurface(face, QVSurface(surface), sense);
}

int QVDeleteFaceProblem::SplitCodefined(QVLoopHole& hole, QVLoopHoleProblem& problem) {
    QVExternalEdge* e0 = problem.startEdge;
    QVExternalEdge* eo = problem.result->edge;
    if (!e0 || !eo || IndexOf(hole, e0) < 0 || IndexOf(hole, eo) < 0) return 0;
    if (!e0->leftFace || !e0->rightFace) return 0;
    const int vs = EndVertex(e0->coedge), vo = EndVertex(eo->coedge);
    const QVCoEdge k0 = ContinuationCoEdge(*e0), ko = ContinuationCoEdge(*eo);
    const int u = LoopOf(k0), q = LoopOf(ko);
    const int f = FaceOf(k0);
    if (!u || !q || !vs || !vo || vs == vo || !Contains(m_rubberFaces, f) || FaceOf(ko) != f) return 0;
    QVPosition ps, po;
    if (!VertexPosition(vs, ps) || !VertexPosition(vo, po)) return 0;
    m_rubberFaces.erase(std::remove(m_rubberFaces.begin(), m_rubberFaces.end(), f), m_rubberFaces.end());
    QVEulerOps euler;
    QVEdge newEdge;
    if (u == q) {
        QVFace newFace;
        if (!euler.MakeEdgeFace(QVLoop(u), MILVertex(vs), MILVertex(vo), newEdge, newFace)) return 0;
    } else if (!euler.DeleteMakeEdge(QVLoop(u), QVLoop(q), MILVertex(vs), MILVertex(vo), newEdge)) {
        return 0;
    }
    const QVCoEdge p = CoEdgeStartingAt(newEdge, vs);
    const int s = FaceOf(p), r = FaceOf(Partner(p));
    if (!s || !r) return 0;
    PushUnique(m_rubberFaces, s);
    PushUnique(m_rubberFaces, r);
    // The new edge carries the start edge's curve on up to the opposite edge's end; a straight
    // one runs on the line between the two ends, which meet it exactly.
    QVCurve startCurve;
    int startSense = 1;
    GetEdgeCurve(EdgeOf(e0->coedge), e0->isTrail, startCurve, startSense);
    if (CurveType(startCurve) == 0 && (ps - po).len() > kCoincident) {
        QVCurve line = QVModelOps().CreateLine(ps, po);
        if (line.GetTag() == 0) return 0;
        if (!QVGeomAttacher().AttachCurve(newEdge, line, StartVertex(p) == vs ? CoEdgeSense(p) : 1 - CoEdgeSense(p), 1)) {
            DeleteCurve(line.GetTag());
            return 0;
        }
    } else if (!AttachStartEdgeCurve(newEdge, e0->coedge, StartVertex(p), e0->isTrail,
                                     problem.result->distance > 0.0 ? 1 : 0)) {
        return 0;
    }
    {
        QVCurve curve;
        int sense = 1;
        GetEdgeCurve(newEdge.GetTag(), 1, curve, sense);
        QVPosition q;
        if (!CurveClosest(curve, ps, q) || (q - ps).len() > m_options.pointTolerance || !CurveClosest(curve, po, q) ||
            (q - po).len() > m_options.pointTolerance)
            return 0;
    }
    if ((ps - po).len() <= kCoincident) hole.closedEdges.push_back(newEdge.GetTag());
    hole.newEdges.push_back(newEdge.GetTag());
    const QVFace faceS(s), faceR(r);
    const int needS = MayAdoptSurface(faceS), needR = MayAdoptSurface(faceR);
    int okS = needS ? AdoptNeighbourSurface(faceS, e0->leftFace->face) : 1;
    int okR = needR ? AdoptNeighbourSurface(faceR, e0->rightFace->face) : 1;
    int ok = okS && okR;
    if (m_options.multipleSolutions && ok) {
        if (needS) okS = QVFace(faceS).MDLFace::Check().IsOk();
        if (needR) okR = QVFace(faceR).MDLFace::Check().IsOk();
        if (!okS || !okR) {
            if (m_trace && !okS) (m_trace->Text("Check failed :"), m_trace->Tag(e0->leftFace->face.GetTag()), m_trace->End());
            if (m_trace && !okR) (m_trace->Text("Check failed :"), m_trace->Tag(e0->rightFace->face.GetTag()), m_trace->End());
            return 0;
        }
        int complete = 1;
        for (int rubber : m_rubberFaces)
            if (FaceSurface(QVFace(rubber)) == 0) complete = 0;
        if (complete) {
            ++m_offeredSolutions;
            ok = aqv_notify_application(CodeOf(QVUTIL_EVENT_CATEGORY, "QV_SUPPRESSION_POST_SUPPRESS"), nullptr) ? 1 : 0;
            if (!ok && m_trace) m_trace->Text("Backtracking for Multiple Solutions \n");
        }
    }
    return ok;
}

int QVDeleteFaceProblem::SolveCodefined(QVLoopHole& hole, QVLoopHoleProblem& problem) {
    QVExternalEdge* e0 = problem.startEdge;
    QVExternalEdge* eo = problem.result ? problem.result->edge : nullptr;
    if (!problem.result || problem.result->hole != &hole) return 0;
    const int n = static_cast<int>(hole.externalEdges.size());
    const int i0 = IndexOf(hole, e0), io = IndexOf(hole, eo);
    if (i0 < 0 || io < 0) return 0;
    if (m_trace) m_trace->Text("Codefined Loop Hole Problem\n\n");
    if (!SplitCodefined(hole, problem)) return 0;
    // The edges after E0 and before Eo go to A, those after Eo and before E0 to B.
    const int d = (n + io - i0) % n;
    auto a = std::make_unique<QVLoopHole>(), b = std::make_unique<QVLoopHole>();
    for (int i = i0; i < i0 + n; ++i) {
        const int k = i % n;
        if (k == i0 || k == io) continue;
        (i - i0 <= d ? a : b)->externalEdges.push_back(CopyEdge(*hole.externalEdges[k]));
    }
    const int na = static_cast<int>(a->externalEdges.size()), nb = static_cast<int>(b->externalEdges.size());
    for (int i = i0 + 1; i <= i0 + na; ++i) AppendFace(*a, *hole.externalFaces[i % n]);
    for (int i = i0 + na + 2; i <= i0 + n - 1; ++i) AppendFace(*b, *hole.externalFaces[i % n]);
    if (na > 0 && !a->externalFaces.empty()) a->externalFaces.back()->faceTags.push_back(hole.externalFaces[i0]->face.GetTag());
    if (nb > 0 && !b->externalFaces.empty()) b->externalFaces.back()->faceTags.push_back(hole.externalFaces[io]->face.GetTag());
    ChooseFirstEdge(*a);
    ChooseFirstEdge(*b);
    QVLoopHole* h1 = nb < na ? b.get() : a.get();
    QVLoopHole* h2 = h1 == a.get() ? b.get() : a.get();
    int r1 = 1, r2 = 1;
    if (!h1->externalEdges.empty()) r1 = SolveInnerLoopHole(*h1);
    if (r1 && !h2->externalEdges.empty()) r2 = SolveInnerLoopHole(*h2);
    if (r1 && r2) {
        for (QVLoopHole* h : {a.get(), b.get()}) {
            MergeInto(hole.newEdges, h->newEdges);
            MergeInto(hole.closedEdges, h->closedEdges);
        }
        hole.solved = 1;
        return 1;
    }
    if (!m_options.multipleSolutions) return 0;
    ++m_backtracks;
    for (QVLoopHole* h : {a.get(), b.get()})
        if (h->solved) DissolveLoopHole(*h);
    DissolveLoopHole(hole);
    auto it = std::find_if(problem.results.begin(), problem.results.end(),
                           [&](const auto& r) { return r.get() == problem.result; });
    if (it == problem.results.end() || it + 1 == problem.results.end()) return 0;
    problem.result = (it + 1)->get();
    return SolveLoopHoleProblem(hole, &problem);
}

int QVDeleteFaceProblem::DissolveLoopHole(QVLoopHole& hole) {
    QVEulerOps euler;
    for (auto it = hole.newEdges.rbegin(); it != hole.newEdges.rend(); ++it) {
        const QVEdge edge(*it);
        const QVCoEdge first(edge.GetFirstCoEdge().GetTag());
        const QVCoEdge partner = Partner(first);
        if (first.GetTag() == 0 || partner.GetTag() == 0) continue;
        const int f1 = FaceOf(first), f2 = FaceOf(partner);
        if (f1 != f2) {
            m_rubberFaces.erase(std::remove(m_rubberFaces.begin(), m_rubberFaces.end(), f1), m_rubberFaces.end());
            m_rubberFaces.erase(std::remove(m_rubberFaces.begin(), m_rubberFaces.end(), f2), m_rubberFaces.end());
            // The merged face is the opening again, for the next step to close.
            if (euler.DeleteEdgeWithFace(edge, QVFace(f2))) PushUnique(m_rubberFaces, f1);
        } else if (Next(first).GetTag() == partner.GetTag()) {
            euler.MergeVertices(edge, MILVertex(EndVertex(first)));
        } else if (Next(partner).GetTag() == first.GetTag()) {
            euler.MergeVertices(edge, MILVertex(EndVertex(partner)));
        }
    }
    hole.newEdges.clear();
    hole.closedEdges.clear();
    hole.solved = 0;
    return 1;
}
