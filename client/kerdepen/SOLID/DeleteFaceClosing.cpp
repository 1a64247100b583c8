// Closing a rubber face: giving it the surface of its kept neighbours, or cutting it into pieces
// that each lie on one of them.
#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"
#include "modelutil/FaceComparisons.h"

using namespace deleteface;

namespace {

// Closing steps a solve may take: each cut adds a face, so a body needs few; the bound keeps a
// face that no cut resolves from running on.
constexpr int kMaxClosingSteps = 256;
constexpr double kOnSurface = 1e-7;

struct Neighbour {
    int face = 0;
    int surface = 0;
    int original = 0;  // a kept face of the body, not a closing piece
};


// 1 when the segment from a to b lies on the surface (sampled inside).
int SegmentOnSurface(int surface, const QVPosition& a, const QVPosition& b) {
    for (double t : {0.25, 0.5, 0.75}) {
        const QVPosition p = a + (b - a) * t;
        if (SurfaceDistance(surface, p) > kOnSurface) return 0;
    }
    return 1;
}

// The point where the ray from `start` along the unit direction first meets the surface, ahead of
// it: Newton steps on the surface's tangent planes. 0 when the ray runs along the surface.
int RayHitsSurface(int surface, const QVPosition& start, const QVVector& direction, double angleTolerance,
                   double& t) {
    QVPosition x = start;
    t = 0.0;
    for (int step = 0; step < 12; ++step) {
        QVPosition q;
        QVVector n;
        const double d = SurfaceDistance(surface, x, &q, &n);
        if (d >= 1e299) return 0;
        if (d < 1e-10 && step > 0) return t > kOnSurface ? 1 : 0;
        const double denom = n % direction;
        if (std::fabs(denom) < std::sin(angleTolerance)) return 0;
        t += (n % (q - x)) / denom;
        x = start + direction * t;
    }
    return SurfaceDistance(surface, x) < kOnSurface && t > kOnSurface ? 1 : 0;
}

int InsideBox(const QVBox& box, const QVPosition& p) {
    const QVPosition lo = box.low(), hi = box.high();
    for (int i = 0; i < 3; ++i)
        if (p[i] < lo[i] - 1e-6 || p[i] > hi[i] + 1e-6) return 0;
    return 1;
}

int AttachLine(const QVEdge& edge, const QVPosition& a, const QVPosition& b) {
    QVPosition s, e;
    if (!VertexPosition(EdgeStartVertex(edge), s)) return 0;
    const bool forward = (s - a).len() <= (s - b).len();
    QVCurve line = QVModelOps().CreateLine(forward ? a : b, forward ? b : a);
    if (line.GetTag() == 0) return 0;
    (void)e;
    return QVGeomAttacher().AttachCurve(edge, line, 1, 1);
}

}  // namespace

int QVDeleteFaceProblem::ExtendedSurface(int face) {
    // A B-surface ends where its face's patch ends, short of an opening it must close: the face
    // takes a copy extended over the body's box (the same surface where the face lies).
    const int surface = FaceSurface(QVFace(face));
    if (surface == 0 || !QVSurface(surface).IsBSurface() || Contains(m_extendedSurfaces, surface)) return surface;
    QVBox box = m_box;
    const QVPosition lo = box.low(), hi = box.high();
    const double margin = (hi - lo).len() * 0.1 + 1.0;
    const QVVector grow(margin, margin, margin);
    box = QVBox(lo - grow, hi + grow);
    QVSurface extended;
    if (!QVModelOps().ExtendSurface(nullptr, QVSurface(surface), box, extended, nullptr) || extended.GetTag() == 0)
        return surface;
    if (!QVGeomAttacher().AttachSurface(QVFace(face), extended, FaceSense(QVFace(face)))) {
        extended.Delete();
        return surface;
    }
    m_extendedSurfaces.push_back(extended.GetTag());
    return extended.GetTag();
}

int QVDeleteFaceProblem::SolveLoopHole(QVLoopHole& hole) {
    // The loop-hole problem first, under a mark of its own; where it finds no way (an opening that
    // needs a face to grow along a curve towards an opposite face), the hole goes back to what it
    // was and the surface-and-cut rules close it.
    std::vector<int> edgeLoops;
    for (int l : FaceLoops(hole.face))
        if (!LoopCoEdges(QVLoop(l)).empty()) edgeLoops.push_back(l);
    if (edgeLoops.size() > 1) {
        // A face over several openings (the faces deleted run from one to the other, as a hole's
        // wall does): one face per opening, each with its own loop hole.
        std::vector<int> pieces{hole.face.GetTag()};
        for (size_t i = 1; i < edgeLoops.size(); ++i) {
            QVFace piece;
            if (!QVEulerOps().MakeFaceFromLoop(QVLoop(edgeLoops[i]), piece)) return 0;
            m_rubberFaces.push_back(piece.GetTag());
            pieces.push_back(piece.GetTag());
        }
        for (int p : pieces) {
            int ok = 1;
            std::unique_ptr<QVLoopHole> sub = BuildLoopHole(QVFace(p), ok);
            if (!ok || !sub || !PrepareLoopHole(*sub) || !SplitDegenerateVertices(*sub)) return 0;
            sub->visited = 1;
            if (!SolveLoopHole(*sub) || !FinishLoopHole(*sub)) return 0;
        }
        hole.solved = 1;
        return 1;
    }
    MILPartitionMark mark;
    if (mark.Make(m_body)) {
        const std::vector<int> rubber = m_rubberFaces;
        const std::vector<int> extended = m_extendedSurfaces;
        if (SolveInnerLoopHole(hole)) {
            mark.Delete(m_body);
            ++m_holesByProblem;
            return 1;
        }
        const int back = mark.GoTo(m_body);
        mark.Delete(m_body);
        if (!back) return 0;
        m_rubberFaces = rubber;
        m_extendedSurfaces = extended;
        hole.newEdges.clear();
        hole.closedEdges.clear();
        hole.solved = 0;
    }
    ++m_holesByFallback;
    return CloseRubberFace(hole.face, 0);
}

int QVDeleteFaceProblem::CloseRubberFace(const QVFace& face, int depth) {
    if (++m_steps > kMaxClosingSteps || depth > kMaxClosingSteps) return 0;
    if (FaceSurface(face) != 0) return 1;
    std::vector<Neighbour> around;
    for (int c : FaceCoEdges(face)) {
        const int nf = FaceOf(Partner(QVCoEdge(c)));
        if (nf == 0 || nf == face.GetTag()) continue;
        Neighbour n;
        n.face = nf;
        n.surface = FaceSurface(QVFace(nf));
        n.original = n.surface != 0 && !Contains(m_rubberFaces, nf);
        if (n.original) n.surface = ExtendedSurface(nf);
        if (n.surface != 0) around.push_back(n);
    }
    // The surfaces around the face, one per group of neighbours on the same surface.
    std::vector<int> originals, surfaces, originalFaces, surfaceFaces;
    auto group = [](std::vector<int>& tags, std::vector<int>& faces, const Neighbour& n) {
        for (size_t i = 0; i < tags.size(); ++i)
            if (tags[i] == n.surface || AreFacesOnSameSurface(QVFace(faces[i]), QVFace(n.face))) return;
        tags.push_back(n.surface);
        faces.push_back(n.face);
    };
    for (const Neighbour& n : around) {
        group(surfaces, surfaceFaces, n);
        if (n.original) group(originals, originalFaces, n);
    }
    const int originalFace = originalFaces.empty() ? 0 : originalFaces.front();
    if (originals.size() == 1)
        return QVGeomAttacher().AttachSurface(face, QVSurface(originals.front()), FaceSense(QVFace(originalFace)));
    const std::vector<int> loops = FaceLoops(face);
    if (originals.empty()) return 0;
    if (loops.size() > 1) {
        // A face over several openings (the faces deleted run from one to the other, as a hole's
        // wall does): one face per opening, each closed on its own.
        std::vector<int> pieces{face.GetTag()};
        for (size_t i = 1; i < loops.size(); ++i) {
            QVFace piece;
            if (!QVEulerOps().MakeFaceFromLoop(QVLoop(loops[i]), piece)) return 0;
            m_rubberFaces.push_back(piece.GetTag());
            pieces.push_back(piece.GetTag());
        }
        for (int p : pieces)
            if (!CloseRubberFace(QVFace(p), depth + 1)) return 0;
        return 1;
    }
    const QVLoop loop(loops.front());
    const std::vector<int> coedges = LoopCoEdges(loop);
    std::vector<int> vertices;
    for (int c : coedges) vertices.push_back(EndVertex(QVCoEdge(c)));
    // An edge of the loop between the two vertices that runs where the cut would (a cut beside an
    // arc between the same vertices is another edge).
    auto joined = [&](int a, int b, const QVPosition& pa, const QVPosition& pb) {
        const QVPosition mid = pa + (pb - pa) * 0.5;
        for (int c : coedges) {
            const int s = StartVertex(QVCoEdge(c)), e = EndVertex(QVCoEdge(c));
            if (!((s == a && e == b) || (s == b && e == a))) continue;
            if ((QVEdge(EdgeOf(QVCoEdge(c))).GetMidPos() - mid).len() <= 1e3 * kOnSurface) return true;
        }
        return false;
    };
    auto once = [&](int v) { return std::count(vertices.begin(), vertices.end(), v) == 1; };
    QVEulerOps euler;
    // A cut between two vertices along a line on two of the surfaces around the face.
    for (size_t i = 0; i < vertices.size(); ++i) {
        for (size_t j = i + 1; j < vertices.size(); ++j) {
            const int a = vertices[i], b = vertices[j];
            if (a == b || !once(a) || !once(b)) continue;
            QVPosition pa, pb;
            if (!VertexPosition(a, pa) || !VertexPosition(b, pb) || (pa - pb).len() <= m_options.pointTolerance ||
                joined(a, b, pa, pb))
                continue;
            int on = 0;
            for (int s : surfaces) on += SegmentOnSurface(s, pa, pb);
            if (on < 2) continue;
            QVEdge newEdge;
            QVFace newFace;
            if (!euler.MakeEdgeFace(loop, MILVertex(a), MILVertex(b), newEdge, newFace)) return 0;
            if (!AttachLine(newEdge, pa, pb)) return 0;
            m_rubberFaces.push_back(newFace.GetTag());
            return CloseRubberFace(face, depth + 1) && CloseRubberFace(newFace, depth + 1);
        }
    }
    // No cut: carry a kept edge that ends on the face on into it, to the first surface around the
    // face that it meets.
    const std::vector<int> own = [&] {
        std::vector<int> edges;
        for (int c : coedges) edges.push_back(EdgeOf(QVCoEdge(c)));
        return edges;
    }();
    for (size_t i = 0; i < coedges.size(); ++i) {
        const int v = vertices[i];
        QVPosition pv;
        if (!once(v) || !VertexPosition(v, pv)) continue;
        for (int e : VertexEdges(v)) {
            if (Contains(own, e)) continue;
            const QVEdge edge(e);
            const int far = EdgeStartVertex(edge) == v ? EdgeEndVertex(edge) : EdgeStartVertex(edge);
            QVPosition pf, point;
            QVVector lineDirection;
            if (!VertexPosition(far, pf) || !edge.GetLineParams(point, lineDirection)) continue;
            QVVector d = pv - pf;
            if (d.len() <= m_options.pointTolerance) continue;
            d = d / d.len();
            // The edge already goes on into the face: an earlier step carried it.
            bool carried = false;
            for (int c : coedges) {
                const QVCoEdge ce(c);
                const int other = StartVertex(ce) == v ? EndVertex(ce) : EndVertex(ce) == v ? StartVertex(ce) : 0;
                QVPosition q;
                if (!other || !VertexPosition(other, q) || (q - pv).len() <= m_options.pointTolerance) continue;
                const QVVector w = (q - pv) / (q - pv).len();
                if (w % d > std::cos(m_options.angleTolerance * 0.01)) carried = true;
            }
            if (carried) continue;
            double best = 1e300;
            for (int s : surfaces) {
                double t = 0.0;
                if (SegmentOnSurface(s, pf, pv)) continue;  // the edge lies on it
                if (RayHitsSurface(s, pv, d, m_options.angleTolerance, t) && t < best && InsideBox(m_box, pv + d * t))
                    best = t;
            }
            if (best >= 1e299) continue;
            const QVPosition hit = pv + d * best;
            bool known = false;
            for (int w : vertices) {
                QVPosition q;
                if (VertexPosition(w, q) && (q - hit).len() <= m_options.pointTolerance) known = true;
            }
            if (known) continue;
            MILVertex newVertex;
            QVEdge newEdge;
            if (!euler.MakeEdge(loop, QVCoEdge(coedges[i]), newVertex, newEdge)) return 0;
            if (!QVGeomAttacher().AttachPoint(newVertex, hit) || !AttachLine(newEdge, pv, hit)) return 0;
            return CloseRubberFace(face, depth + 1);
        }
    }
    return 0;
}
