// Deleting a feature's faces into rubber faces and describing each opening as a loop hole.
#include <algorithm>
#include <set>

#include "MIL/para/MDL/MDLVertex.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"
#include "modelutil/FaceComparisons.h"

using namespace deleteface;

namespace {



// Walks once around the vertex from the coedge that ends at it and answers 1 when every edge at
// the vertex was passed: the faces around it form one fan.
int VertexIsManifold(const QVCoEdge& c, int vertex) {
    std::vector<int> edges = VertexEdges(vertex);
    const int n = static_cast<int>(edges.size());
    QVCoEdge u = c;
    // Next(c) leaves the vertex, so meeting it as a partner means the walk has come full circle.
    // With three edges the walk takes off one edge a step and stops in the third, when the partner
    // is this coedge.
    const int after = Next(c).GetTag();
    for (int step = 0; step < n; ++step) {
        auto it = std::find(edges.begin(), edges.end(), EdgeOf(u));
        if (it != edges.end()) edges.erase(it);
        const QVCoEdge p = Partner(u);
        // A coedge without a partner is an open border, so the faces cannot close around the
        // vertex.
        if (p.GetTag() == 0) return 0;
        if (p.GetTag() == after) break;
        u = Previous(p);
        if (u.GetTag() == 0) return 0;
    }
    auto it = std::find(edges.begin(), edges.end(), EdgeOf(QVCoEdge(after)));
    if (it != edges.end()) edges.erase(it);
    // An edge still listed was not reached by turning around the vertex from c, so it belongs to
    // another fan that shares just the vertex.
    return edges.empty() ? 1 : 0;
}

}  // namespace

int QVDeleteFaceProblem::DeleteFacesToRubber(QVBody body, const std::vector<int>& faces, std::vector<int>& newFaces,
                                             int localCheck) {
    if (faces.empty()) return 0;
    // A stage run on its own (outside a solve) measures its targets against this body.
    if (m_input == nullptr) {
        m_body = body;
        m_box = body.GetBox();
    }
    const std::set<int> doomed(faces.begin(), faces.end());
    // The edges along the outline of the face set and the vertices on them.
    std::vector<int> boundary;
    std::set<int> boundaryVertices;
    for (int face : faces) {
        for (int c : FaceCoEdges(QVFace(face))) {
            const QVCoEdge p = Partner(QVCoEdge(c));
            // An edge is on the outline when the face across it stays. Edges between two doomed
            // faces and edges with no partner are left out.
            if (p.GetTag() == 0 || doomed.count(FaceOf(p))) continue;
            PushUnique(boundary, EdgeOf(QVCoEdge(c)));
            boundaryVertices.insert(StartVertex(QVCoEdge(c)));
            boundaryVertices.insert(EndVertex(QVCoEdge(c)));
        }
    }
    if (boundary.empty()) return 0;  // every face of the body, or a shell of its own
    // Every vertex inside the face set must be surrounded by one fan of faces.
    std::set<int> checked;
    for (int face : faces) {
        for (int c : FaceCoEdges(QVFace(face))) {
            const int v = EndVertex(QVCoEdge(c));
            // Outline vertices keep some of their faces and are not tested here. The checked set
            // spares a repeated walk, since a vertex is met once for each coedge that ends at it.
            if (v == 0 || boundaryVertices.count(v) || checked.count(v)) continue;
            if (!VertexIsManifold(QVCoEdge(c), v)) return 0;
            checked.insert(v);
        }
    }
    QVTagList faceList, group, closing;
    for (int f : faces) faceList.push(f);
    for (int e : boundary) group.push(e);
    if (!QVEulerOps().DeleteFaces(faceList, localCheck, 1, &group, closing)) return 0;
    for (int i = 0; i < closing.GetCount(); ++i) PushUnique(newFaces, closing[i]);
    (void)body;
    // The rubber faces are appended and the result is judged on the whole list, so the caller
    // passes an empty list, as MakeRubberFaces does.
    return newFaces.empty() ? 0 : 1;
}

// Takes ownership of the hole and refuses a null one. Adding A with 3 external edges, B with 1 and
// C with 2, in that order, leaves the list as C, A, B.
int QVDeleteFaceProblem::AddLoopHole(std::unique_ptr<QVLoopHole> hole) {
    if (!hole) return 0;
    // Holes with one external edge are solved last, in the order built; the others first, the most
    // recently built first.
    if (hole->externalEdges.size() == 1)
        m_loopHoles.push_back(std::move(hole));
    else
        m_loopHoles.insert(m_loopHoles.begin(), std::move(hole));
    return 1;
}

int QVDeleteFaceProblem::MakeRubberFaces(QVBody body, const std::vector<int>& faces) {
    std::vector<int> rubber;
    int ok = DeleteFacesToRubber(body, faces, rubber, 1);
    if (!ok) {
        if (m_trace) m_trace->Text("Making rubber faces failed\n");
        return 0;
    }
    if (m_trace) {
        m_trace->Text("Rubber faces created : ");
        m_trace->Count(static_cast<int>(rubber.size()));
        m_trace->End();
        m_trace->End();
    }
    for (int f : rubber) PushUnique(m_rubberFaces, f);
    // All holes are built before the first is prepared, because building fills m_externalFaces and
    // BuildSubstituteCurves sizes its box from that whole list.
    for (int f : rubber) {
        std::unique_ptr<QVLoopHole> hole = BuildLoopHole(QVFace(f), ok);
        if (!ok) break;
        AddLoopHole(std::move(hole));
    }
    // Preparing comes before splitting, so the substitute curves are made while the kept edges
    // still have their first end vertices. Both passes finish for all holes before any hole is
    // solved.
    for (size_t i = 0; ok && i < m_loopHoles.size(); ++i) {
        ok = PrepareLoopHole(*m_loopHoles[i]);
        if (ok) ok = SplitDegenerateVertices(*m_loopHoles[i]);
    }
    for (size_t i = 0; ok && i < m_loopHoles.size(); ++i) {
        QVLoopHole& hole = *m_loopHoles[i];
        if (hole.solved) continue;
        hole.visited = 1;
        ok = SolveLoopHole(hole);
        if (ok) ok = FinishLoopHole(hole);
    }
    // The holes go on success and failure alike, and their external edges and faces go with them.
    // m_rubberFaces and the curve table stay.
    m_loopHoles.clear();
    return ok;
}

std::unique_ptr<QVLoopHole> QVDeleteFaceProblem::BuildLoopHole(const QVFace& rubberFace, int& ok) {
    ok = 1;
    auto hole = std::make_unique<QVLoopHole>();
    hole->face = rubberFace;
    for (int loop : FaceLoops(rubberFace)) {
        const std::vector<int> coedges = LoopCoEdges(QVLoop(loop));
        if (coedges.empty()) continue;  // a vertex loop
        std::vector<std::unique_ptr<QVExternalEdge>> edges;
        std::vector<int> facesAfter;
        std::vector<std::unique_ptr<QVDegenerateVertex>> degenerate;
        for (size_t k = 0; ok && k < coedges.size(); ++k) {
            const QVCoEdge c(coedges[k]);
            const QVCoEdge n(coedges[(k + 1) % coedges.size()]);
            const int v = EndVertex(c);
            // Partner(c) starts at v and Partner(n) ends there. If they follow each other in one
            // kept face, the opening just bends at v and there is nothing to record.
            if (Previous(Partner(c)).GetTag() == Partner(n).GetTag()) continue;  // no kept edge meets v
            QVCoEdge u = Previous(Partner(c));
            const int count = static_cast<int>(VertexEdges(v).size());
            int walked = 0;
            // Turns around v through the kept faces, from the face beside c to the face beside n.
            // One kept edge gives one external edge and no degenerate vertex; three kept edges
            // give three external edges and two degenerate vertices, one for each edge after the
            // first.
            while (ok) {
                auto edge = std::make_unique<QVExternalEdge>();
                edge->coedge = u;
                const QVFace across(FaceOf(Partner(u)));
                edge->sameSurface = AreFacesOnSameSurface(QVFace(FaceOf(u)), across) ? 1 : 0;
                m_externalEdges.push_back(EdgeOf(u));
                facesAfter.push_back(across.GetTag());
                edges.push_back(std::move(edge));
                u = Previous(Partner(u));
                if (Partner(u).GetTag() == n.GetTag() || u.GetTag() == 0) {
                    // The walk ran off an open border before it reached n, so the whole hole is
                    // given up.
                    if (u.GetTag() == 0) ok = 0;
                    break;
                }
                auto dv = std::make_unique<QVDegenerateVertex>();
                dv->keptCoEdge = u;
                dv->rubberCoEdge = c;
                degenerate.push_back(std::move(dv));
                // No more kept edges can be met than v has edges, so passing that count means the
                // walk is not closing and must be stopped.
                if (static_cast<int>(degenerate.size()) > count || ++walked > count) ok = 0;
            }
        }
        if (!ok) break;
        const size_t k = edges.size();
        // Face i lies between external edge i and the next one, and the last face wraps round to
        // edge 0. With a single edge, both of its sides are the same face.
        for (size_t i = 0; i < k; ++i) {
            QVExternalEdge& a = *edges[i];
            QVExternalEdge& b = *edges[(i + 1) % k];
            auto face = std::make_unique<QVExternalFace>();
            face->face = QVFace(facesAfter[i]);
            face->faceTags.push_back(facesAfter[i]);
            face->loop = QVLoop(LoopOf(b.coedge));
            // The kept face runs against the rubber loop, so its chain enters the opening on the
            // later edge's coedge and leaves on the partner of the earlier edge's coedge.
            face->chainStart = face->gapStart = b.coedge;
            face->chainEnd = face->gapEnd = Partner(a.coedge);
            a.rightFace = face.get();
            b.leftFace = face.get();
            PushUnique(m_externalFaces, facesAfter[i]);
            hole->externalFaces.push_back(std::move(face));
        }
        if (k == 0) {
            // No kept edge meets the opening: the face around it is the one neighbour.
            const QVCoEdge partner = Partner(QVCoEdge(coedges.front()));
            auto face = std::make_unique<QVExternalFace>();
            face->face = QVFace(FaceOf(partner));
            face->faceTags.push_back(face->face.GetTag());
            face->loop = QVLoop(LoopOf(partner));
            // This edge keeps a null coedge, which marks it as having no real edge.
            // PrepareLoopHole and BuildSubstituteCurves pass over it, yet it still counts as one
            // external edge in AddLoopHole.
            auto edge = std::make_unique<QVExternalEdge>();
            edge->leftFace = edge->rightFace = face.get();
            PushUnique(m_externalFaces, face->face.GetTag());
            hole->externalFaces.push_back(std::move(face));
            edges.push_back(std::move(edge));
        }
        // Moving the owning pointers leaves the objects where they are, so the leftFace and
        // rightFace pointers set above stay valid.
        for (auto& e : edges) hole->externalEdges.push_back(std::move(e));
        for (auto& d : degenerate) hole->degenerateVertices.push_back(std::move(d));
    }
    if (!ok) return nullptr;
    return hole;
}

int QVDeleteFaceProblem::PrepareLoopHole(QVLoopHole& hole) {
    hole.startEdge = nullptr;
    for (auto& e : hole.externalEdges) {
        if (e->coedge.GetTag() != 0) {
            hole.startEdge = e.get();
            break;
        }
    }
    // With no real external edge there is no curve to continue, and the hole counts as prepared.
    if (hole.startEdge == nullptr) return 1;
    if (!BuildSubstituteCurves(&hole)) return 0;
    return ComputeChainTurnings(&hole);
}

int QVDeleteFaceProblem::SplitDegenerateVertices(QVLoopHole& hole) {
    int ok = 1;
    for (auto& dv : hole.degenerateVertices) {
        // The vertex is read afresh for each entry, because an earlier split at the same place may
        // have changed which vertex the kept edge ends at.
        const int v = EndVertex(dv->keptCoEdge);
        QVCoEdge r = dv->rubberCoEdge;
        const int n = static_cast<int>(LoopCoEdges(QVLoop(LoopOf(r))).size());
        int steps = 0;
        // Moves along the rubber loop to the coedge that now ends at v. More steps than the loop
        // has coedges means v is not on it.
        while (EndVertex(r) != v) {
            r = Next(r);
            if (++steps > n) return 0;
        }
        MILVertex newVertex;
        // A failed split does not stop the remaining ones, but the result stays 0.
        if (!QVEulerOps().SplitVertex(MILVertex(v), dv->keptCoEdge, r, dv->edge, newVertex)) ok = 0;
    }
    return ok;
}

int QVDeleteFaceProblem::FinishLoopHole(QVLoopHole& hole) {
    QVEulerOps euler;
    for (auto& dv : hole.degenerateVertices) {
        if (dv->edge.GetTag() == 0) continue;
        const std::vector<int> faces = EdgeFaces(dv->edge);
        const int kept = FaceOf(dv->keptCoEdge);
        int f = 0;
        for (int face : faces)
            if (face != kept) f = face;
        // The split edge must separate the kept face from one other face. If both its sides are
        // the kept face, f is still 0 and the hole fails.
        if (f == 0 || !Contains(faces, kept)) return 0;
        if (AllEdgesClosed(QVFace(f))) {
            // The tag is taken off the list before the face is deleted, so the list does not keep
            // the tag of a dead face.
            m_rubberFaces.erase(std::remove(m_rubberFaces.begin(), m_rubberFaces.end(), f), m_rubberFaces.end());
            if (!euler.DeleteEdgeWithFace(dv->edge, QVFace(f))) return 0;
        }
    }
    for (int e : hole.closedEdges) {
        if (!euler.MergeVertices(QVEdge(e), MILVertex(EdgeEndVertex(QVEdge(e))))) return 0;
    }
    // Set after all deletions and merges have succeeded; MakeRubberFaces passes over holes that
    // carry this mark.
    hole.solved = 1;
    return 1;
}
