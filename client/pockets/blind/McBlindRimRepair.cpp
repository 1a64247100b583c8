// Rim repair of pocket candidates: blend faces that only join two walls leave the rim, corner faces
// and corner blends that touch the floor at a single vertex enter it, chamfers between walls join
// the walls, and gaps left where a floor blend ends between two rim faces are closed.
#include <cmath>

#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVVertex.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

// Adjacency here means at least one common edge; two faces that only meet at a vertex give 0.
int ShareEdge(int a, int b) {
    return McPocketRunCache::GetSharedEdges(QVFace(a), QVFace(b)).num_entry() > 0 ? 1 : 0;
}

// The position of the face's first occurrence in the rim, 0 when it is not there.
int RimPosition(const AQVList<int>& rim, int face) {
    for (int i = 0; i < rim.GetCount(); ++i)
        if (rim[i] == face)
            return i;
    return 0;
}

// Each support must have kind 1 or 4, so a blend with one side of another kind is refused whatever
// the other side is.
int BothSupportsPlain(CflFeatureData* data) {
    const int s1 = data->GetSide1Support();
    const int s2 = data->GetSide2Support();
    return (s1 == 1 || s1 == 4) && (s2 == 1 || s2 == 4) ? 1 : 0;
}

// Nothing here separates the coedges by loop; FirstOuterLoopCoEdges does that where a single loop
// is needed.
AQVList<int> OuterLoopCoEdges(const QVFace& face) {
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    AQVList<int> coedges;
    for (int i = 0; i < outer.num_entry(); ++i)
        coedges.Add(outer[i]);
    return coedges;
}

// The coedges of the face's first outer loop, in loop order.
AQVList<int> FirstOuterLoopCoEdges(const QVFace& face) {
    QVTagList loops;
    GetFaceOuterInnerLoops(face, &loops, nullptr);
    AQVList<int> coedges;
    if (loops.num_entry() == 0)
        return coedges;
    const AQVList<int> all = OuterLoopCoEdges(face);
    for (int i = 0; i < all.GetCount(); ++i)
        if (QVCoEdge(all[i]).GetLoop().GetTag() == loops[0])
            coedges.Add(all[i]);
    return coedges;
}

// Zero tags are skipped, so an edge without a start or end vertex, as a closed ring edge can be,
// adds nothing for it. An edge that closes on one vertex adds that vertex once.
void AddEdgeVertices(const QVEdge& edge, AQVList<int>& vertices) {
    const int start = edge.GetStartVertex().GetTag();
    const int end = edge.GetEndVertex().GetTag();
    if (start)
        vertices.AddUnique(start);
    if (end)
        vertices.AddUnique(end);
}

// Tag 0 counts as a vertex without edges, so it cannot pass the more-than-three test of
// InsertRimCornerFaces.
int VertexEdgeCount(int vertex) {
    if (!vertex)
        return 0;
    QVTagList edges;
    McPocketRunCache::GetVertexEdges(vertex, edges);
    return edges.num_entry();
}

// 1 when every coedge is a straight line along the first one's direction (either sense).
int AreCoEdgesCollinearLines(const AQVList<int>& coedges) {
    QVUnitVector first;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        if (coedge.GetSimpleCurveKind(nullptr, nullptr) != 0)
            return 0;
        const QVUnitVector chord = normalise(GetCoEdgeEndPos(coedge) - GetCoEdgeStartPos(coedge));
        if (i == 0) {
            first = chord;
        } else {
            // Only directions are compared, not positions: the caller passes edges that meet at
            // one vertex, where parallel lines are also collinear. Taking the absolute value lets
            // products of 1 and -1 both pass, while 0.7 fails.
            const double d = chord % first;
            if (std::fabs(std::fabs(d) - 1.0) > QV_RESABS)
                return 0;
        }
    }
    return 1;
}

// The faces across the loops of the faces (outer loops only when asked), each once.
AQVList<int> AdjacentFacesOfList(const AQVList<int>& faces, int outerOnly) {
    AQVList<int> adjacent;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList all;
        QVTagList outer;
        McPocketRunCache::GetAdjacentFacesByLoop(QVFace(faces[i]), all, &outer, nullptr);
        const QVTagList& chosen = outerOnly ? outer : all;
        for (int k = 0; k < chosen.num_entry(); ++k)
            if (chosen[k])
                adjacent.AddUnique(chosen[k]);
    }
    return adjacent;
}

} // namespace

// The rim is a cycle, so its first and last positions are neighbours too. With the rim 10, 20, 30,
// 40 and the face 7, the pair 20 and 30 gives 10, 20, 7, 30, 40, and the pair 40 and 10 puts 7 at
// the end. Swapping a and b changes nothing, because the faces are always laid out in rim order.
// The result is the number of faces inserted; when a and b are not neighbours it is 0 and the rim
// stays as it was.
int InsertFacesBetween(AQVList<int>& rim, int a, int b, const AQVList<int>& faces) {
    const int n = rim.GetCount();
    const int pa = RimPosition(rim, a);
    const int pb = RimPosition(rim, b);
    // The wraparound case comes first, so in a rim of just two faces, whose positions 0 and 1 are
    // also neighbours in the plain sense, the faces go to the end.
    if ((pa == 0 && pb == n - 1) || (pb == 0 && pa == n - 1)) {
        for (int i = 0; i < faces.GetCount(); ++i)
            rim.Add(faces[i]);
        return faces.GetCount();
    }
    if (std::abs(pa - pb) == 1) {
        // The insertion index moves on with each face; inserting them all at one index would
        // reverse their order.
        int at = pa > pb ? pa : pb;
        for (int i = 0; i < faces.GetCount(); ++i)
            rim.InsertAt(faces[i], at++);
        return faces.GetCount();
    }
    return 0;
}

static int InsertFaceBetween(AQVList<int>& rim, int a, int b, int face) {
    AQVList<int> one;
    one.Add(face);
    return InsertFacesBetween(rim, a, b, one);
}

// The feature is cleared first, so a caller that reuses its variable in a loop does not carry over
// the feature of an earlier face.
int McBlindPocketRecognizer::IsRimBlendFace(int face, CflFeature*& feature) {
    feature = nullptr;
    return face && m_context.GetFaceCflFeature(face, feature) && feature ? 1 : 0;
}

// Marking and removing are separate passes: the neighbours of each face are read from the
// untouched rim, and only then are the marked faces taken out of Faces9, Faces3 and WallFaces.
// Their features are kept in Blends.
void McBlindPocketRecognizer::RemoveRimBlendFaces(McPocketRecord* candidate) {
    if (!candidate)
        return;
    AQVList<int> rim(candidate->Faces9);
    AQVList<int> sides(candidate->Faces3);
    AQVList<int> walls(candidate->WallFaces);
    AQVList<int> marked;
    AQVList<CflFeature*> features;
    const int n = rim.GetCount();
    for (int i = 0; i < n; ++i) {
        const int x = rim[i];
        CflFeature* feature = nullptr;
        if (!IsRimBlendFace(x, feature))
            continue;
        // Adding n before the modulo keeps the index from going negative: with n = 5 the face
        // before position 0 is at 4.
        const int before = rim[(i + n - 1) % n];
        const int after = rim[(i + 1) % n];
        // In a rim of two faces both neighbours are the same face anyway, so the test only tells
        // something for n above 2. In the rim 10, 7, 10, 20 the blend face 7 lies between two
        // occurrences of 10 and is marked.
        const bool sameNeighbour = before == after && n > 2;
        // When the two neighbours share an edge, the rim stays connected without the blend face
        // between them.
        const bool torusBetween = ShareEdge(before, after) && GetFaceSurfaceKind(QVFace(x)) == 3;
        if (sameNeighbour || torusBetween) {
            marked.AddUnique(x);
            features.AddUnique(feature);
        }
    }
    for (int i = 0; i < marked.GetCount(); ++i) {
        rim.Remove(marked[i]);
        sides.Remove(marked[i]);
        walls.Remove(marked[i]);
    }
    // Taking 7 out of 10, 7, 10, 20 leaves 10 twice in a row, and one of the two is dropped here,
    // also where the pair spans the end of the list. The index stays put after a removal, so
    // longer runs collapse as well. A single remaining face would equal itself through the modulo,
    // hence the size test. Here remove takes an index, while Remove above takes a face.
    for (int i = 0; i < rim.GetCount() && rim.GetCount() > 1;) {
        if (rim[i] == rim[(i + 1) % rim.GetCount()])
            rim.remove(i);
        else
            ++i;
    }
    candidate->Faces9 = rim;
    candidate->Faces3 = sides;
    candidate->WallFaces = walls;
    for (int i = 0; i < features.GetCount(); ++i)
        candidate->Blends.Add(features[i]);
}

// The steps build on each other: each writes its lists back to the candidate, and the next one
// reads them from there. A non-zero AuxFlag4 turns the whole repair off, while Kind 4 or a zero
// AuxFlag3 only skips the closing pass at the end.
void McBlindPocketRecognizer::RepairRim(McPocketRecord* candidate, const AQVList<int>& coedges) {
    if (!candidate || candidate->AuxFlag4 != 0)
        return;
    InsertRimCornerFaces(candidate);
    BridgeRimGaps(candidate);
    AddWallChamfers(coedges, candidate);
    if (candidate->Kind != 4 && candidate->AuxFlag3 != 0) {
        // CloseRimGap inserts into Faces9, so the pairs are taken from a copy, where the indices
        // keep naming the same neighbours. The modulo pairs the last face with the first.
        const AQVList<int> rim(candidate->Faces9);
        const int n = rim.GetCount();
        for (int i = 0; i < n; ++i)
            CloseRimGap(candidate, rim[i], rim[(i + 1) % n]);
    }
}

// Matches the edges of the face against those at the vertex and reports each common edge by its
// first coedge, which may belong to the face on the other side. An edge that the face uses twice
// is reported once, and the list is added to, not cleared.
int McBlindPocketRecognizer::GetFaceCoEdgesAtVertex(int vertex, int face, AQVList<int>& coedges) {
    if (!vertex || !face)
        return 0;
    QVTagList edges;
    McPocketRunCache::GetVertexEdges(vertex, edges);
    QVTagList faceCoEdges;
    GetFaceAllLoopEdges(QVFace(face), &faceCoEdges);
    int found = 0;
    for (int i = 0; i < faceCoEdges.num_entry(); ++i) {
        const QVEdge edge = QVCoEdge(faceCoEdges[i]).GetEdge();
        if (edges.find(edge.GetTag())) {
            coedges.AddUnique(QVCoEdge(edge.GetFirstCoEdge()).GetTag());
            found = 1;
        }
    }
    return found;
}

// The face is taken only with exactly two neighbours, both walls, that do not already share an
// edge, and with a concave edge towards at least one of them. The result tells that the face
// joined the walls; it enters the rim where the two walls are neighbours there.
int McBlindPocketRecognizer::InsertCornerFace(int face, const AQVList<int>& neighbours, AQVList<int>& walls,
                                              AQVList<int>& rim) {
    if (!face || neighbours.GetCount() != 2)
        return 0;
    const int a = neighbours[0];
    const int b = neighbours[1];
    bool concave = false;
    for (int side : {a, b}) {
        const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(face), QVFace(side));
        for (int i = 0; i < shared.num_entry() && !concave; ++i) {
            // Codes 1 and 3 are read as concave and codes 0 and 2 as convex throughout these
            // functions.
            const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(shared[i]));
            concave = code == 1 || code == 3;
        }
    }
    if (!concave || ShareEdge(a, b))
        return 0;
    if (!walls.Find(a) || !walls.Find(b))
        return 0;
    walls.AddUnique(face);
    InsertFaceBetween(rim, a, b, face);
    return 1;
}

// At each vertex this looks for a face that is no blend, is not yet in the rim, the walls, the
// floor or Faces3, and has an edge ending there. At most one face is taken per vertex. The walls
// and rim are updated in place, so a face taken at one vertex is passed over at the next.
void McBlindPocketRecognizer::InsertPlainCornerFaces(const AQVList<int>& vertices,
                                                     const AQVList<int>& neighbours,
                                                     McPocketRecord* candidate, AQVList<int>& walls,
                                                     AQVList<int>& rim) {
    if (candidate->FloorFaces.GetCount() == 0)
        return;
    const int bottom = candidate->FloorFaces[0];
    for (int v = 0; v < vertices.GetCount(); ++v) {
        AQVList<int> coedges;
        if (!GetFaceCoEdgesAtVertex(vertices[v], bottom, coedges))
            continue;
        bool convex = false;
        for (int i = 0; i < coedges.GetCount() && !convex; ++i) {
            const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(coedges[i]));
            convex = code == 0 || code == 2;
        }
        // The floor's edges have to run straight through the vertex without a convex one among
        // them. A bend in the floor's outline there rules the vertex out.
        if (convex || !AreCoEdgesCollinearLines(coedges))
            continue;
        QVTagList vertexEdges;
        McPocketRunCache::GetVertexEdges(vertices[v], vertexEdges);
        for (int k = 0; k < neighbours.GetCount(); ++k) {
            const int q = neighbours[k];
            CflFeature* feature = nullptr;
            if (IsRimBlendFace(q, feature) || rim.Find(q) || walls.Find(q) || candidate->FloorFaces.Find(q) ||
                candidate->Faces3.Find(q))
                continue;
            QVTagList qCoEdges;
            GetFaceAllLoopEdges(QVFace(q), &qCoEdges);
            bool atVertex = false;
            for (int i = 0; i < qCoEdges.num_entry() && !atVertex; ++i)
                atVertex = vertexEdges.find(QVCoEdge(qCoEdges[i]).GetEdge().GetTag()) != 0;
            if (!atVertex)
                continue;
            AQVList<int> wallNeighbours;
            // Only walls across the outer loop count. InsertCornerFace wants exactly two of them,
            // so a face with one or three wall neighbours is left alone.
            const AQVList<int> across = AdjacentFacesOfList(AQVList<int>().Add(q), 1);
            for (int i = 0; i < across.GetCount(); ++i)
                if (walls.Find(across[i]))
                    wallNeighbours.Add(across[i]);
            if (InsertCornerFace(q, wallNeighbours, walls, rim))
                break;
        }
    }
}

// Serves a rim that passes the same support twice. In the rim 20, 30, 40, 20 with supports 20 and
// 40 the first positions are 0 and 2, so c is 2 and x is 20. The occurrence of 20 at position 0 is
// too far away, the one at 3 is next to c, and position becomes 3: the blend goes between 40 and
// the second 20.
int McBlindPocketRecognizer::FindBlendRimPosition(McPocketRecord* candidate, int face, int& position) {
    CflFeature* feature = nullptr;
    if (!IsRimBlendFace(face, feature) || candidate->Faces9.Find(face) || !feature->GetData())
        return 0;
    CflFeatureData* data = feature->GetData();
    if (!BothSupportsPlain(data) || data->GetSide1Faces().GetCount() == 0 ||
        data->GetSide2Faces().GetCount() == 0)
        return 0;
    const AQVList<int>& rim = candidate->Faces9;
    const int s1 = data->GetSide1Faces()[0];
    const int s2 = data->GetSide2Faces()[0];
    // RimPosition gives 0 both for the first face and for a missing one, so membership has to be
    // settled before the positions are compared.
    if (!rim.Find(s1) || !rim.Find(s2))
        return 0;
    const int p1 = RimPosition(rim, s1);
    const int p2 = RimPosition(rim, s2);
    if (std::abs(p1 - p2) == 1)
        return 0;
    const int c = p1 > p2 ? p1 : p2;
    const int x = p1 > p2 ? s2 : s1;
    for (int k = 0; k < rim.GetCount(); ++k) {
        if (rim[k] == x && std::abs(k - c) == 1) {
            position = k > c ? k : c;
            return 1;
        }
    }
    return 0;
}

void McBlindPocketRecognizer::InsertRimCornerFaces(McPocketRecord* candidate) {
    if (!candidate || candidate->FloorFaces.GetCount() == 0)
        return;
    const QVFace bottom(candidate->FloorFaces[0]);
    const AQVList<int> outer = OuterLoopCoEdges(bottom);
    bool concave = false;
    for (int i = 0; i < outer.GetCount() && !concave; ++i) {
        const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(outer[i]));
        concave = code == 1 || code == 3;
    }
    AQVList<int> vertices;
    // With a concave edge on the floor's outer loop only the vertices of that loop count;
    // otherwise those of every loop of the floor are used. The same flag decides further down
    // whether neighbours are looked up across outer loops or across all loops.
    if (concave) {
        for (int i = 0; i < outer.GetCount(); ++i)
            AddEdgeVertices(QVCoEdge(outer[i]).GetEdge(), vertices);
    } else {
        QVTagList all;
        GetFaceVertices(bottom, all);
        for (int i = 0; i < all.num_entry(); ++i)
            if (all[i])
                vertices.AddUnique(all[i]);
    }
    // At a plain corner the floor and two walls meet in three edges. A fourth edge shows that a
    // further face reaches the vertex.
    AQVList<int> manyEdged;
    for (int i = 0; i < vertices.GetCount(); ++i)
        if (VertexEdgeCount(vertices[i]) > 3)
            manyEdged.Add(vertices[i]);
    if (manyEdged.GetCount() == 0)
        return;
    AQVList<int> walls(candidate->WallFaces);
    AQVList<int> rim(candidate->Faces9);
    AQVList<int> sides(candidate->Faces3);
    const AQVList<int> neighbours = AdjacentFacesOfList(rim, concave ? 1 : 0);
    // Plain faces go first, because the blends handled below look for their supports in the walls,
    // and a corner face added here can be such a support.
    InsertPlainCornerFaces(manyEdged, neighbours, candidate, walls, rim);
    for (int i = 0; i < neighbours.GetCount(); ++i) {
        const int a = neighbours[i];
        CflFeature* feature = nullptr;
        if (!IsRimBlendFace(a, feature) || rim.Find(a) || !feature->GetData() ||
            !BothSupportsPlain(feature->GetData()))
            continue;
        CflFeatureData* data = feature->GetData();
        if (data->GetSide1Faces().GetCount() == 0 || data->GetSide2Faces().GetCount() == 0)
            continue;
        const int s1 = data->GetSide1Faces()[0];
        const int s2 = data->GetSide2Faces()[0];
        const bool wall1 = walls.Find(s1) != 0;
        const bool wall2 = walls.Find(s2) != 0;
        const bool side1 = sides.Find(s1) != 0;
        const bool side2 = sides.Find(s2) != 0;
        // The lists that hold the two supports decide where the blend goes. Between two walls it
        // becomes a wall itself, between a wall and a side face it only enters the rim, and
        // between two side faces it becomes a side face, provided the rim had a place for it.
        if (wall1 && wall2) {
            walls.AddUnique(a);
            InsertFaceBetween(rim, s1, s2, a);
        } else if (wall1 && side2) {
            InsertFaceBetween(rim, s1, s2, a);
        } else if (side1 && wall2) {
            if (!InsertFaceBetween(rim, s1, s2, a)) {
                // The probe carries the working rim, which the candidate does not have until the
                // end of this method, so the position found fits the list that is inserted into.
                McPocketRecord probe;
                probe.Faces9 = rim;
                int position = 0;
                if (FindBlendRimPosition(&probe, a, position))
                    rim.InsertAt(a, position);
            }
        } else if (side1 && side2) {
            if (InsertFaceBetween(rim, s1, s2, a))
                sides.AddUnique(a);
        }
    }
    candidate->WallFaces = walls;
    candidate->Faces9 = rim;
    candidate->Faces3 = sides;
}

// Keeps only blends that have a floor face among their own side faces, each feature once. Every
// feature collected here has its data, which AddWallChamfers relies on without asking again.
void McBlindPocketRecognizer::CollectBottomBlends(const AQVList<int>& coedges, McPocketRecord* candidate,
                                                  AQVList<CflFeature*>& blends) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVFace across = QVCoEdge(coedges[i]).GetAdjacentFace();
        CflFeature* feature = nullptr;
        if (across.IsNull() || !IsRimBlendFace(across.GetTag(), feature) || !feature->GetData())
            continue;
        CflFeatureData* data = feature->GetData();
        bool onBottom = false;
        for (int b = 0; b < candidate->FloorFaces.GetCount() && !onBottom; ++b)
            onBottom = data->GetSide1Faces().Find(candidate->FloorFaces[b]) ||
                       data->GetSide2Faces().Find(candidate->FloorFaces[b]);
        if (onBottom)
            blends.AddUnique(feature);
    }
}

// Starts from the blends along the floor and looks across the loops of each one's first blend face
// for further blends that rest on walls. A face that joins the walls counts at once, so it can
// support a chamfer found later.
void McBlindPocketRecognizer::AddWallChamfers(const AQVList<int>& coedges, McPocketRecord* candidate) {
    if (!candidate)
        return;
    AQVList<CflFeature*> collected;
    CollectBottomBlends(coedges, candidate, collected);
    AQVList<int> walls(candidate->WallFaces);
    AQVList<int> rim(candidate->Faces9);
    for (int i = 0; i < collected.GetCount(); ++i) {
        CflFeatureData* data = collected[i]->GetData();
        if (data->GetBlendFaces().GetCount() == 0)
            continue;
        QVTagList loops;
        GetFaceAllLoopEdges(QVFace(data->GetBlendFaces()[0]), &loops);
        for (int k = 0; k < loops.num_entry(); ++k) {
            const QVFace r = QVCoEdge(loops[k]).GetAdjacentFace();
            CflFeature* other = nullptr;
            if (r.IsNull() || walls.Find(r.GetTag()) || !IsRimBlendFace(r.GetTag(), other) ||
                collected.Find(other))
                continue;
            // A chamfer between two walls: its face joins the walls, between its two supports.
            AQVList<int> side1;
            AQVList<int> side2;
            if (!GetChamferSideFacesInList(other, walls, side1, side2))
                continue;
            walls.AddUnique(r.GetTag());
            if (!rim.Find(r.GetTag()))
                InsertFaceBetweenSideFaces(r.GetTag(), rim, side1, side2);
        }
    }
    candidate->WallFaces = walls;
    candidate->Faces9 = rim;
}

// For two successive rim faces without a common edge this looks for a floor blend whose far side
// has several faces, one of them at the gap. The other faces of that side are then chained into
// the rim from c towards b.
void McBlindPocketRecognizer::BridgeRimGaps(McPocketRecord* candidate) {
    if (!candidate || candidate->AuxFlag3 == 0 || candidate->FloorFaces.GetCount() == 0)
        return;
    const AQVList<int> loop = FirstOuterLoopCoEdges(QVFace(candidate->FloorFaces[0]));
    if (loop.GetCount() == 0)
        return;
    AQVList<int> rim(candidate->Faces9);
    AQVList<int> sides(candidate->Faces3);
    AQVList<int> walls(candidate->WallFaces);
    // The rim may grow inside the loop. Its size is read again in each round and the inserted
    // faces are visited in their turn, so what remains between the last inserted face and b is
    // examined too.
    for (int i = 0; i < rim.GetCount(); ++i) {
        const int n = rim.GetCount();
        const int c = rim[i];
        const int b = rim[(i + 1) % n];
        if (c == b || ShareEdge(c, b))
            continue;
        AQVList<int> fill;
        int w = 0;
        for (int k = 0; k < loop.GetCount() && fill.GetCount() == 0; ++k) {
            CflFeature* feature = nullptr;
            int mark = 0;
            const QVCoEdge beyond = m_context.GetCoEdgeAcrossBlend(QVCoEdge(loop[k]), feature, mark);
            if (!feature || !feature->GetData() || beyond.IsNull())
                continue;
            w = beyond.GetFace().GetTag();
            if (w != c && w != b)
                continue;
            CflFeatureData* data = feature->GetData();
            // A side with a single face holds nothing but w itself and could not fill a gap.
            if (data->GetSide1Faces().Find(w) && data->GetSide1Faces().GetCount() > 1)
                fill = data->GetSide1Faces();
            else if (data->GetSide2Faces().Find(w) && data->GetSide2Faces().GetCount() > 1)
                fill = data->GetSide2Faces();
        }
        if (fill.GetCount() == 0)
            continue;
        // The new faces follow w: into the walls for 1, into the side faces for 2, and into the
        // rim alone for 0. The search loop ends as soon as fill has faces, so w is still the face
        // that supplied them.
        const int filed = walls.Find(w) ? 1 : (sides.Find(w) ? 2 : 0);
        fill.Remove(w);
        AQVList<int> chain;
        int end = c;
        // Each face taken becomes the end that the next one has to share an edge or a surface
        // with. Removing it moves the following face to index x, so x advances only past a face
        // that does not fit. The chain is complete once it reaches b.
        for (int x = 0; x < fill.GetCount();) {
            const int face = fill[x];
            if (ShareEdge(face, end) || McPocketRunCache::AreFacesOnSameSurface(QVFace(face), QVFace(end)) == 1) {
                end = face;
                chain.Add(face);
                fill.remove(x);
                if (ShareEdge(face, b) || McPocketRunCache::AreFacesOnSameSurface(QVFace(face), QVFace(b)) == 1)
                    break;
            } else {
                ++x;
            }
        }
        if (chain.GetCount() == 0)
            continue;
        if (i == n - 1) {
            for (int k = 0; k < chain.GetCount(); ++k)
                if (!rim.Find(chain[k]))
                    rim.Add(chain[k]);
        } else {
            int at = i + 1;
            for (int k = 0; k < chain.GetCount(); ++k)
                if (!rim.Find(chain[k]))
                    rim.InsertAt(chain[k], at++);
        }
        if (filed == 1)
            walls.AddAllUnique(chain);
        else if (filed == 2)
            sides.AddAllUnique(chain);
    }
    candidate->Faces9 = rim;
    candidate->Faces3 = sides;
    candidate->WallFaces = walls;
}

// Finds the floor blends that lead up to p and to q by comparing the face beyond each outer floor
// edge. The loop at q's blend is then followed forward and the one at p's backward. The second
// search reads the rim as the first left it, so a face already inserted is not counted again.
void McBlindPocketRecognizer::CloseRimGap(McPocketRecord* candidate, int p, int q) {
    if (!candidate || p == q || ShareEdge(p, q) || candidate->FloorFaces.GetCount() == 0)
        return;
    const AQVList<int> outer = OuterLoopCoEdges(QVFace(candidate->FloorFaces[0]));
    int pBlend = 0;
    int qBlend = 0;
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVCoEdge e(outer[i]);
        CflFeature* feature = nullptr;
        int mark = 0;
        const QVCoEdge beyond = m_context.GetCoEdgeAcrossBlend(e, feature, mark);
        // A coedge beyond that is just the partner means no blend was crossed, so there is no
        // blend face to remember.
        if (beyond.IsNull() || beyond == GetPartnerCoEdge(e))
            continue;
        const int face = beyond.GetFace().GetTag();
        const int blendFace = e.GetAdjacentFace().GetTag();
        if (face == p)
            pBlend = blendFace;
        if (face == q)
            qBlend = blendFace;
    }
    if (qBlend) {
        CflFeature* feature = nullptr;
        if (!IsRimBlendFace(qBlend, feature))
            return;
        CollectBlendEndFaces(candidate, feature, 1, p, q);
    }
    if (pBlend) {
        CflFeature* feature = nullptr;
        if (!IsRimBlendFace(pBlend, feature))
            return;
        CollectBlendEndFaces(candidate, feature, 0, p, q);
    }
}

void McBlindPocketRecognizer::CollectBlendEndFaces(McPocketRecord* candidate, CflFeature* feature,
                                                   int forward, int p, int q) {
    if (!candidate || !feature || !feature->GetData() || candidate->FloorFaces.GetCount() == 0)
        return;
    CflFeatureData* data = feature->GetData();
    const int bottom = candidate->FloorFaces[0];
    // The side whose faces include the floor is the near one; the walk starts on its first edge.
    const bool swap = data->GetSide2Faces().Find(bottom) != 0;
    const AQVList<int>& nearSide = swap ? data->GetSide2Edges() : data->GetSide1Edges();
    const AQVList<int>& farSide = swap ? data->GetSide1Edges() : data->GetSide2Edges();
    if (nearSide.GetCount() == 0)
        return;
    const QVCoEdge start(nearSide[0]);
    AQVList<int> collected;
    QVCoEdge c = forward ? start.GetNext() : QVCoEdge(start.GetPrevious());
    int guard = 0;
    // Ends at the first edge of the far side, after a full round, or at the step limit. Another
    // near edge on the way discards what was gathered: for near, e1, near, e2, far only e2
    // remains, the end edge between the two sides.
    while (!c.IsNull() && c != start && !farSide.Find(c.GetTag()) && guard++ < 10000) {
        if (nearSide.Find(c.GetTag()))
            collected.RemoveAll();
        else
            collected.Add(c.GetTag());
        c = forward ? c.GetNext() : QVCoEdge(c.GetPrevious());
    }
    collected.RemoveList(data->GetFourthIdList());
    // The backward walk meets the edges in reverse, so turning them round gives loop order for
    // both senses.
    if (!forward)
        collected.Reverse();
    AQVList<int> ends;
    for (int i = 0; i < collected.GetCount(); ++i) {
        const QVFace across = QVCoEdge(collected[i]).GetAdjacentFace();
        if (across.IsNull())
            continue;
        CflFeature* other = nullptr;
        if (IsRimBlendFace(across.GetTag(), other) && ShareEdge(across.GetTag(), bottom))
            continue;
        ends.AddUnique(across.GetTag());
    }
    if (!CheckBlendEndFace(candidate, feature, p, q, ends))
        return;
    // A successful check leaves exactly one face in the list, so the first entry exists.
    candidate->Faces3.AddUnique(ends[0]);
    InsertRimFaces(candidate, p, q, ends);
}

// Takes the faces already in the rim out of the caller's list and goes on only when a single one
// is left. With an angle type other than 1 that is enough. With 1, the curve in which the floor
// and a support of the blend would meet must also hit the remaining face.
int McBlindPocketRecognizer::CheckBlendEndFace(McPocketRecord* candidate, CflFeature* feature, int p, int q,
                                               AQVList<int>& faces) {
    faces.RemoveList(candidate->Faces9);
    if (faces.GetCount() != 1)
        return 0;
    const int sign = feature->GetGeom() ? feature->GetGeom()->GetAngleType() : 0;
    if (sign != 1)
        return 1;
    if (candidate->FloorFaces.GetCount() == 0 || !feature->GetData())
        return 0;
    CflFeatureData* data = feature->GetData();
    const auto isSupport = [data](int f) {
        return data->GetSide1Faces().Find(f) || data->GetSide2Faces().Find(f);
    };
    const int s = isSupport(p) ? p : (isSupport(q) ? q : 0);
    if (!s)
        return 0;
    const QVGeomUtil util;
    QVTagList curves;
    const QVSurface bottomSurface = GetSurfaceOfFace(QVFace(candidate->FloorFaces[0]));
    const QVSurface supportSurface = GetSurfaceOfFace(QVFace(s));
    int result = 0;
    if (util.SurfaceSurfaceXn(bottomSurface, supportSurface, curves) && curves.num_entry() > 0) {
        int count = 0;
        QVPosition* points = nullptr;
        const QVFace w(faces[0]);
        if (util.SurfaceCurveXn(GetSurfaceOfFace(w), QVCurve(curves[0]), count, points)) {
            // The points lie on the unbounded surface of the face, so each is tested against the
            // face itself; one inside is enough.
            for (int i = 0; i < count && !result; ++i)
                result = IsPointOnFace(w, points[i], 0);
        }
        // The point array belongs to the caller of SurfaceCurveXn. It stays null when no array was
        // made, and deleting null does nothing.
        delete[] points;
    }
    // All the intersection curves are deleted, although only the first is used, and only after the
    // test has finished with it.
    for (int i = 0; i < curves.num_entry(); ++i) {
        QVCurve curve(curves[i]);
        curve.DeleteCurve();
    }
    return result;
}

void McBlindPocketRecognizer::InsertRimFaces(McPocketRecord* candidate, int p, int q,
                                             const AQVList<int>& faces) {
    AQVList<int> rim(candidate->Faces9);
    InsertFacesBetween(rim, p, q, faces);
    candidate->Faces9 = rim;
}
