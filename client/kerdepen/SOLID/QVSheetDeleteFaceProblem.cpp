/*
 * Takes a group of faces out of a sheet body in place and lets neighbouring faces take over the
 * area. RemoveSheetFeature runs the steps under a partition mark: DeleteFeatureFaces turns the
 * group into rubber faces, CloseRubberFace settles an owner for each, and MergeSameOwnerFaces
 * dissolves the edges between faces whose owners agree. The owner map links the steps, since the
 * owner written while closing decides what melts. CreateOwnerMap has to come first, because
 * removal accepts no map but the one this solver holds.
 */
#include "kerdepen/SOLID/QVSheetDeleteFaceProblem.h"

#include <algorithm>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"

using namespace deleteface;

namespace {

void Erase(std::vector<int>& list, int tag) { list.erase(std::remove(list.begin(), list.end(), tag), list.end()); }

// The faces across the face's edges, each once, in loop order.
std::vector<int> AdjacentFaces(int face) {
    std::vector<int> out;
    for (int c : FaceCoEdges(QVFace(face))) {
        const int nf = FaceOf(Partner(QVCoEdge(c)));
        if (nf != 0 && nf != face) PushUnique(out, nf);
    }
    return out;
}

}  // namespace

int QVSheetFaceOwnerMap::Owner(int face) const {
    int owner = -1;
    return owners.Lookup(face, owner) ? owner : -1;
}

// Building a new map destroys the one returned before, so a pointer from an earlier call must not
// be used again.
QVSheetFaceOwnerMap* QVSheetDeleteFaceProblem::CreateOwnerMap(QVBody body, const std::vector<Feature>& features) {
    m_map = std::make_unique<QVSheetFaceOwnerMap>();
    m_map->body = body.GetTag();
    for (const Feature& f : features)
        for (int face : f.faces) m_map->owners.SetAt(face, f.owner);
    return m_map.get();
}

int QVSheetDeleteFaceProblem::RemoveSheetFeature(QVSheetFaceOwnerMap* map, const Feature& feature,
                                                 const QVSheetDeleteFaceOptions* options) {
    if (map == nullptr || map != m_map.get()) return 0;
    m_current = &feature;
    // A null argument keeps the options of the previous call, or the defaults on a first call.
    if (options) m_options = *options;
    m_rubber.clear();
    m_external.clear();
    m_changed.clear();
    m_removed = feature.faces;
    const QVBody body(m_map->body);
    MILPartitionMark mark;
    if (!mark.Make(body)) return 0;
    std::vector<int> newFaces;
    int ok = DeleteFeatureFaces(feature.faces, newFaces);
    if (ok) {
        m_rubber = newFaces;
        for (int f : newFaces) {
            ok = CloseRubberFace(f);
            if (!ok) break;
        }
    }
    // A merge that dissolves no edge returns 0, so with merging on such a removal counts as failed
    // and is rolled back.
    if (ok && m_options.merge == 1) ok = MergeSameOwnerFaces();
    if (!ok) mark.GoTo(body);
    mark.Delete(body);
    m_current = nullptr;
    return ok;
}

int QVSheetDeleteFaceProblem::DeleteFeatureFaces(const std::vector<int>& faces, std::vector<int>& newFaces) {
    if (faces.empty() || m_current == nullptr) return 0;
    if (faces.size() == 1) {
        newFaces = faces;  // the one face takes the place of the rubber face
    } else {
        QVDeleteFaceProblem deleter;
        if (!deleter.DeleteFacesToRubber(QVBody(m_map->body), faces, newFaces, 1)) return 0;
        for (int f : faces) m_map->owners.RemoveKey(f);
    }
    for (int f : newFaces) m_map->owners.SetAt(f, m_current->owner);
    return 1;
}

int QVSheetDeleteFaceProblem::CloseRubberFace(int face) {
    QVDeleteFaceProblem builder;
    int ok = 0;
    // The hole is built to learn its external faces, which Melted later tells apart from rubber
    // faces, and its start edge, which is read after PrepareLoopHole.
    std::unique_ptr<QVLoopHole> hole = builder.BuildLoopHole(QVFace(face), ok);
    if (!ok || !hole) return 0;
    for (int f : builder.GetExternalFaces()) PushUnique(m_external, f);
    builder.PrepareLoopHole(*hole);
    if (m_options.assignment != 0) return AssignHoleOwner(face);
    if (hole->startEdge == nullptr) return AdoptOwnerAndSurface(face);
    return 0;  // a hole that kept edges meet cannot be closed without assignment
}

int QVSheetDeleteFaceProblem::AssignHoleOwner(int face) {
    const int own = m_map->Owner(face);
    int owner = own;
    if (m_options.assignment == 3) {
        owner = m_options.fixedOwner;
    } else {
        // With own owner 2 and neighbours of owners 5, 3 and 1, assignment 1 takes 5 first (owner
        // still equals own), then the lower 3, and skips 1; assignment 2 ends with 5. If no
        // neighbour qualifies, the face keeps its owner and the hole still counts as closed.
        for (int n : AdjacentFaces(face)) {
            const int c = m_map->Owner(n);
            if (c <= own) continue;
            if (m_options.assignment == 1 && (owner == own || c < owner)) owner = c;
            if (m_options.assignment == 2 && c > owner) owner = c;
        }
    }
    m_map->owners.SetAt(face, owner);
    return 1;
}

// Needs exactly one distinct neighbouring face, with a greater owner. The surface comes over
// together with that face's sense, so both faces are oriented alike on it.
int QVSheetDeleteFaceProblem::AdoptOwnerAndSurface(int face) {
    const std::vector<int> around = AdjacentFaces(face);
    if (around.size() != 1) return 0;
    const int own = m_map->Owner(face), c = m_map->Owner(around.front());
    if (c <= own) return 0;
    m_map->owners.SetAt(face, c);
    return QVGeomAttacher().AttachSurface(QVFace(face), QVSurface(FaceSurface(QVFace(around.front()))),
                                          FaceSense(QVFace(around.front())));
}

// Keeps the map and the lists in step once `gone` has been absorbed by `into`. A rubber face just
// drops off its list, while an external face was a kept face of the body and is therefore reported
// as removed.
void QVSheetDeleteFaceProblem::Melted(int gone, int into) {
    m_map->owners.RemoveKey(gone);
    Erase(m_changed, gone);
    if (Contains(m_rubber, gone)) {
        Erase(m_rubber, gone);
    } else if (Contains(m_external, gone)) {
        Erase(m_external, gone);
        m_removed.push_back(gone);
        if (Contains(m_external, into)) PushUnique(m_changed, into);
    }
    if (m_options.assignment != 0) PushUnique(m_changed, into);
}

int QVSheetDeleteFaceProblem::MergeSameOwnerFaces() {
    QVEulerOps euler;
    // Vertex pass: two edges along a rubber face that meet at a vertex of no other edge, between
    // faces of one owner, become one.
    for (int r : std::vector<int>(m_rubber)) {
        for (int c : FaceCoEdges(QVFace(r))) {
            const QVCoEdge ce(c);
            if (!FaceOf(ce)) continue;
            const QVCoEdge next = Next(ce);
            // The loop across the edge runs the other way, so with two edges at the vertex the
            // partner of next comes directly before the partner of ce; a third edge would come
            // between them.
            if (Previous(Partner(ce)).GetTag() != Partner(next).GetTag()) continue;
            if (LoopCoEdges(QVLoop(LoopOf(ce))).size() <= 2 || !SameOwner(FaceOf(ce), FaceOf(Partner(ce)))) continue;
            euler.MergeEdgesAtVertex(MILVertex(EndVertex(ce)), QVEdge(EdgeOf(next)), 0);
        }
    }
    // Face pass: each rubber face melts into the neighbours of its owner.
    int dissolved = 0;
    for (int r : std::vector<int>(m_rubber)) {
        // The loop runs over a copy because Melted erases from m_rubber, and a face still in the
        // copy may have melted in an earlier round.
        if (!Contains(m_rubber, r)) continue;
        std::vector<int> edges, inside;
        for (int c : FaceCoEdges(QVFace(r))) PushUnique(edges, EdgeOf(QVCoEdge(c)));
        for (int e : edges) {
            if (!MDLIsEntity(e)) continue;
            // The edge's coedge on the rubber face, or (once the face melted) its first one.
            QVCoEdge ce(QVEdge(e).GetFirstCoEdge());
            for (int c : FaceCoEdges(QVFace(r)))
                if (EdgeOf(QVCoEdge(c)) == e) ce = QVCoEdge(c);
            // If the rubber face shares edges e1 and e3 with a face A of its owner, deleting e1
            // melts it into A; e3 then has A on both sides and waits in the inside list until the
            // loop ends.
            const int g = FaceOf(ce), f = FaceOf(Partner(ce)), edge = EdgeOf(ce);
            if (g == 0 || f == 0 || edge == 0 || !SameOwner(g, f)) continue;
            if (g != f) {
                if (!euler.DeleteEdgeWithFace(QVEdge(edge), QVFace(g))) return 0;
                Melted(g, f);
            } else {
                inside.push_back(edge);  // an edge left inside the face g melted into
            }
            ++dissolved;
        }
        if (!inside.empty() && !DissolveEdgesInsideFace(inside)) return 0;
    }
    // Edges dissolved inside a face leave their vertices as loops of their own: they go too.
    QVTagList vertices;
    QVBody(m_map->body).GetAllVertices(vertices);
    for (int i = 0; i < vertices.GetCount(); ++i)
        if (VertexEdges(vertices[i]).empty()) euler.DeleteVertex(MILVertex(vertices[i]));
    return dissolved > 0 ? 1 : 0;
}
