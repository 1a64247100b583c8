// Corner-through pockets from one run of reflex coedges of a planar start face: the walls below the
// run, the single far face all walls reach, the end faces on both sides of the opening, the
// chamfers and fillets crossed on the way, the ordered chain of faces around the pocket with its
// corner edges, the machining direction and the reference position (a record of kind 5).
#include <cfloat>
#include <cmath>

#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVVertex.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/through/McThroughPocketRecognizer.h"

namespace {

// Gives the first face tag of a blend, the single tag that stands for a whole blend in the lists
// and map entries below. A null blend or one without data gives 0, and so does an empty face list,
// so 0 has to be read as "no face" by whoever uses the result.
int FirstBlendFace(CflFeature* blend) {
    return blend && blend->GetData() ? blend->GetData()->GetBlendFaces().FirstOrZero() : 0;
}

// The faces that meet at the vertex, each once.
AQVList<int> FacesAtVertex(int vertex) {
    // The set is built from the edges that end at the vertex, through the faces on their fins. Two
    // edges at a corner usually report the same face between them, so the faces are added
    // uniquely.
    AQVList<int> faces;
    QVTagList edges;
    QVVertex(vertex).GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVTagList around;
        CollectEdgeFinFaces(QVEdge(edges[i]), around);
        for (int k = 0; k < around.num_entry(); ++k)
            faces.AddUnique(around[k]);
    }
    return faces;
}

// The neighbours come from the loops of the face. Two faces can meet along several edges, so the
// raw list may repeat a tag and is reduced to distinct ones here.
AQVList<int> AdjacentFaces(int face) {
    QVTagList all;
    GetAdjacentFacesByLoop(QVFace(face), all, nullptr, nullptr);
    AQVList<int> out;
    for (int i = 0; i < all.num_entry(); ++i)
        out.AddUnique(all[i]);
    return out;
}

int SharesAnyFace(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i)
        if (b.Find(a[i]))
            return 1;
    return 0;
}

} // namespace

// Crosses from the start face over the wall to the face beyond for each coedge of the run, and
// succeeds when all of them end on one and the same face. The outputs are only added to or set to
// 1, never reset, so the caller passes an empty list and zeroed flags. After a return of 0 they
// may be partly filled.
int McCornerThroughPocketRecognizer::FindFarFace(const AQVList<int>& run, AQVList<int>& farFaces, int& adjoins,
                                                 int& topBlend, int& farBlend) {
    for (int i = 0; i < run.GetCount(); ++i) {
        const QVCoEdge e(run[i]);
        QVCoEdge w;
        CflFeature* top = nullptr;
        int n = 0;
        // One coedge without a resolved partner rejects the whole run, since a pocket with a wall
        // of unknown extent has no certain far face.
        if (!m_context.ResolveBlendedEdge(e, w, top, n, 1) || w.IsNull())
            return 0;
        QVCoEdge opposite;
        m_context.FindOppositeCoEdgeAcrossBlends(w, opposite, 1, 0, 0, 0);
        if (opposite.IsNull())
            return 0;
        CflFeature* far = nullptr;
        const QVCoEdge beyond = m_context.GetCoEdgeAcrossBlend(opposite, far, n);
        QVCoEdge g;
        CflFeature* x = nullptr;
        if (!m_context.ResolveBlendedEdge(opposite, g, x, n, 1) || beyond.IsNull())
            return 0;
        farFaces.AddUnique(beyond.GetFace().GetTag());
        const int across = e.GetAdjacentFace().GetTag();
        // A blend counts as adjoining when the face across the run's coedge is one of its side
        // faces, or when its topological type is 2. The second test also applies to a blend
        // without data.
        auto touches = [&](CflFeature* blend) {
            CflFeatureData* data = blend->GetData();
            return (data && (data->GetSide1Faces().Find(across) || data->GetSide2Faces().Find(across))) ||
                   blend->GetTopologicalType() == 2;
        };
        if (top) {
            topBlend = 1;
            if (touches(top))
                adjoins = 1;
        }
        if (far) {
            farBlend = 1;
            if (touches(far))
                adjoins = 1;
        }
    }
    // Three coedges that reach faces 40, 40 and 40 leave one entry and give 1, while 40, 40 and 52
    // leave two and give 0. An empty run adds nothing and gives 0 as well.
    return farFaces.GetCount() == 1 ? 1 : 0;
}

// Works in three passes whose order matters. The first walks from each run coedge down to the far
// face and fills walls and endBlends. The second needs both lists to find the blends that start at
// the run's vertices. The third leaves the run on both sides along the loop and uses the walls to
// tell a tangent blend from an end face. The map records, per start-face coedge, the faces met
// from it.
void McCornerThroughPocketRecognizer::CollectWallsAndEndFaces(const AQVList<int>& run,
                                                              AQVOrderedMap<int, AQVList<int>>& map,
                                                              const AQVList<int>& farFaces, AQVList<int>& walls,
                                                              AQVList<int>& ends, AQVList<CflFeature*>& endBlends,
                                                              AQVList<CflFeature*>& wallBlends) {
    // The first and last entries of the run are read without further checks below, so an empty run
    // has to leave here.
    if (run.GetCount() == 0)
        return;
    const int startFace = QVCoEdge(run[0]).GetFace().GetTag();
    for (int i = 0; i < run.GetCount(); ++i) {
        const QVCoEdge e(run[i]);
        AQVList<int> faces;
        CflFeature* x = nullptr;
        int n = 0;
        QVCoEdge h = m_context.GetCoEdgeAcrossBlend(e, x, n);
        // A blend crossed right at the start face belongs to the opening of the pocket, so it goes
        // to endBlends and not to the wall blends.
        if (x)
            endBlends.AddUnique(x);
        // Steps from face to face until the far face is reached. With wall 12, blend 30 and wall
        // 14 on the way, faces becomes 12, 30, 14, walls gains 12 and 14, and wallBlends gains the
        // blend of face 30.
        while (!h.IsNull() && !farFaces.Find(h.GetFace().GetTag())) {
            const int face = h.GetFace().GetTag();
            CflFeature* blend = nullptr;
            const bool isBlend = m_context.GetFaceCflFeature(face, blend) && blend;
            // A blend is entered under its first face, so a blend made of several faces is
            // recognised when the walk meets another of them. A repeated entry, or 0 for a blend
            // without faces, ends the walk, which also keeps it from circling.
            const int entry = isBlend ? FirstBlendFace(blend) : face;
            if (!entry || faces.Find(entry))
                break;
            faces.Add(entry);
            if (isBlend)
                wallBlends.AddUnique(blend);
            else
                walls.AddUnique(face);
            QVCoEdge opposite;
            m_context.FindOppositeCoEdgeAcrossBlends(h, opposite, 0, 0, 0, 0);
            if (opposite.IsNull())
                break;
            CflFeature* crossed = nullptr;
            h = m_context.GetCoEdgeAcrossBlend(opposite, crossed, n);
            // The blend crossed in the last step, between a wall and the far face, is the
            // counterpart of the one at the start face and joins it in endBlends.
            if (!h.IsNull() && farFaces.Find(h.GetFace().GetTag()) && crossed)
                endBlends.AddUnique(crossed);
        }
        map.SetAt(e.GetTag(), faces);
    }

    for (int i = 0; i < run.GetCount(); ++i) {
        const QVCoEdge e(run[i]);
        AQVList<int> vertices;
        vertices.Add(e.GetStartVertex().GetTag());
        // Each coedge supplies its start vertex and the last one also its end vertex. A run of
        // three coedges in sequence therefore visits four vertices, with the inner junctions
        // handled once.
        if (i == run.GetCount() - 1)
            vertices.Add(e.GetEndVertex().GetTag());
        for (int v = 0; v < vertices.GetCount(); ++v) {
            AQVList<CflFeature*> vertexBlends;
            if (CollectVertexBlends(startFace, vertices[v], walls, endBlends, vertexBlends) != 1)
                continue;
            // The face tags are copied before MoveCapBlends runs, because that call takes entries
            // out of vertexBlends. The map thus keeps the faces of moved blends too.
            AQVList<int> collected;
            for (int k = 0; k < vertexBlends.GetCount(); ++k)
                collected.AddUnique(FirstBlendFace(vertexBlends[k]));
            if (MoveCapBlends(vertexBlends, endBlends, startFace, farFaces) == 0)
                wallBlends.AddAllUnique(vertexBlends);
            map[e.GetTag()].AddAllUnique(collected);
        }
    }

    QVTagList all;
    GetCoEdgesOfLoops(QVFace(startFace), all);
    // The budget is the number of coedges in the loops of the start face and is shared by both
    // directions. It bounds the walk when tangent blends follow one another right round the loop.
    int budget = all.num_entry();
    for (int direction = 0; direction < 2; ++direction) {
        // The first direction goes backwards from the start of the run, the second forwards from
        // its end. When both sides yield a face, ends[0] is therefore the one before the run and
        // ends[1] the one after it; the chain built later relies on this order.
        QVCoEdge current = direction == 0 ? CoEdgePrevious(QVCoEdge(run[0])) : QVCoEdge(run[run.GetCount() - 1]).GetNext();
        while (budget-- > 0 && !current.IsNull()) {
            QVCoEdge across;
            CflFeature* x = nullptr;
            int n = 0;
            if (!m_context.ResolveBlendedEdge(current, across, x, n, 1) || across.IsNull())
                break;
            const int g = across.GetFace().GetTag();
            CflFeature* blend = nullptr;
            // A blend that runs smoothly into a wall still belongs to the pocket's side, so it is
            // recorded as a wall blend and the walk moves one coedge further.
            if (m_context.GetFaceCflFeature(g, blend) && blend &&
                IsTangentWallBlend(FirstBlendFace(blend), walls) == 1) {
                map[current.GetTag()].AddUnique(FirstBlendFace(blend));
                wallBlends.AddUnique(blend);
                current = direction == 0 ? CoEdgePrevious(current) : current.GetNext();
                continue;
            }
            // The first face that is not such a blend closes this side and ends the walk. Each
            // direction adds at most one end face, and the same face met on both sides is listed
            // once.
            map[current.GetTag()].AddUnique(g);
            ends.AddUnique(g);
            break;
        }
    }
}

// Finds a first blend at the vertex that borders an end blend, then follows neighbouring blends
// from there. Without end blends no face can pass the first test, so the result is 0. Blends are
// added to vertexBlends without clearing it, and the result tells whether the list holds
// something, so the caller passes an empty one.
int McCornerThroughPocketRecognizer::CollectVertexBlends(int startFace, int vertex, const AQVList<int>& walls,
                                                         const AQVList<CflFeature*>& endBlends,
                                                         AQVList<CflFeature*>& vertexBlends) {
    AQVList<int> endBlendFaces;
    for (int i = 0; i < endBlends.GetCount(); ++i)
        endBlendFaces.AddUnique(FirstBlendFace(endBlends[i]));
    AQVList<int> around = FacesAtVertex(vertex);
    around.RemoveList(endBlendFaces);
    // Faces already accounted for as walls or end blends are marked as known from the start, so
    // the walk does not turn back into them.
    AQVList<int> known = endBlendFaces;
    known.AddAllUnique(walls);
    int current = 0;
    for (int i = 0; i < around.GetCount() && !current; ++i) {
        if (around[i] == startFace || !SharesAnyFace(AdjacentFaces(around[i]), endBlendFaces))
            continue;
        CflFeature* blend = nullptr;
        if (m_context.GetFaceCflFeature(around[i], blend) && blend) {
            vertexBlends.AddUnique(blend);
            current = FirstBlendFace(blend);
            known.AddUnique(current);
        }
    }
    while (current) {
        const AQVList<int> next = AdjacentFaces(current);
        int found = 0;
        for (int i = 0; i < next.GetCount() && !found; ++i) {
            if (known.Find(next[i]))
                continue;
            CflFeature* blend = nullptr;
            if (!m_context.GetFaceCflFeature(next[i], blend) || !blend)
                continue;
            const AQVList<int> beside = AdjacentFaces(next[i]);
            // A neighbouring blend is followed only while it still borders an end blend or a wall.
            // Otherwise the walk could run off along blends that have nothing to do with this
            // pocket.
            if (!SharesAnyFace(beside, endBlendFaces) && !SharesAnyFace(beside, walls))
                continue;
            vertexBlends.AddUnique(blend);
            found = FirstBlendFace(blend);
            known.AddUnique(found);
        }
        current = found;
    }
    return vertexBlends.GetCount() > 0 ? 1 : 0;
}

// The first wall that shares an outer-loop edge with the blend face decides, and later walls are
// not looked at. Every edge shared with that wall must have convexity code 2 or 3; one other code
// makes the answer 0. A blend face of 0 or one that meets no wall gives 0 too.
int McCornerThroughPocketRecognizer::IsTangentWallBlend(int blendFace, const AQVList<int>& walls) const {
    if (!blendFace)
        return 0;
    for (int i = 0; i < walls.GetCount(); ++i) {
        QVTagList outer;
        GetCoEdgesByLoopKind(QVFace(walls[i]), &outer, nullptr);
        int shared = 0;
        int smooth = 1;
        for (int k = 0; k < outer.num_entry(); ++k) {
            const QVCoEdge c(outer[k]);
            if (c.GetAdjacentFace().GetTag() != blendFace)
                continue;
            shared = 1;
            const int code = McPocketRunCache::GetCoEdgeConvexity(c);
            if (code != 2 && code != 3)
                smooth = 0;
        }
        if (shared)
            return smooth;
    }
    return 0;
}

// Moves the blends that touch the start face or a far face from vertexBlends to endBlends, since
// they lie at the ends of the pocket's depth and not along its walls. Both lists are changed in
// place, and the result is 1 as soon as one blend was moved.
int McCornerThroughPocketRecognizer::MoveCapBlends(AQVList<CflFeature*>& vertexBlends,
                                                   AQVList<CflFeature*>& endBlends, int startFace,
                                                   const AQVList<int>& farFaces) {
    int moved = 0;
    for (int i = 0; i < vertexBlends.GetCount();) {
        const QVFace face(FirstBlendFace(vertexBlends[i]));
        int touches = AreFacesAdjacentOrTouching(face, QVFace(startFace), 1) == 1 ? 1 : 0;
        for (int k = 0; !touches && k < farFaces.GetCount(); ++k)
            touches = AreFacesAdjacentOrTouching(face, QVFace(farFaces[k]), 1) == 1 ? 1 : 0;
        if (touches) {
            endBlends.AddUnique(vertexBlends[i]);
            // The index stays put after a removal because the next entry slides into the freed
            // place. Advancing here as well would skip that entry.
            vertexBlends.remove(i);
            moved = 1;
        } else {
            ++i;
        }
    }
    return moved;
}

// Closes gaps in a rough chain. Where two neighbours in the list do not touch, one face that
// touches both is put between them, and at the end the chain is reversed. Chain 10, 20, 30 with
// face 25 between 20 and 30 becomes 10, 20, 25, 30 and leaves as 30, 25, 20, 10.
void McCornerThroughPocketRecognizer::OrderFaceChain(const AQVOrderedMap<int, AQVList<int>>& map,
                                                     const AQVList<int>& allowed, AQVList<int>& chain) {
    // Collects the faces met during the walks, whatever coedge they were stored under. A face can
    // fill a gap only if it is in this set and in allowed, so unrelated neighbours stay out of the
    // chain.
    AQVList<int> known;
    auto pos = map.GetStartPosition();
    while (pos) {
        int key = 0;
        AQVList<int> faces;
        map.GetNextAssoc(pos, key, faces);
        known.AddAllUnique(faces);
    }
    for (int i = 0; i + 1 < chain.GetCount(); ++i) {
        const int a = chain[i];
        const int b = chain[i + 1];
        if (AreFacesAdjacent(QVFace(a), QVFace(b)) == 1)
            continue;
        const AQVList<int> around = AdjacentFaces(a);
        for (int k = 0; k < around.GetCount(); ++k) {
            const int f = around[k];
            if (f == a || f == b || !known.Find(f) || !allowed.Find(f))
                continue;
            if (AreFacesAdjacent(QVFace(f), QVFace(b)) != 1)
                continue;
            chain.InsertAt(f, i + 1);
            ++i; // the inserted face is not paired again
            break;
        }
    }
    chain.Reverse();
}

// For each pair of successive chain faces, picks one shared edge as the corner edge. Pairs without
// a common edge add nothing, so the list can be shorter than the number of pairs. The last face is
// not paired with the first, as the pocket is open there.
void McCornerThroughPocketRecognizer::CollectChainCornerEdges(int startFace, const AQVList<int>& chain,
                                                              AQVList<int>& corners) {
    const QVFace start(startFace);
    for (int i = 0; i + 1 < chain.GetCount(); ++i) {
        const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(chain[i]), QVFace(chain[i + 1]));
        int best = 0;
        double nearest = DBL_MAX;
        for (int k = 0; k < shared.num_entry(); ++k) {
            const QVCoEdge c(shared[k]);
            const double a = start.GetDistanceTo(GetCoEdgeStartPos(c));
            const double b = start.GetDistanceTo(GetCoEdgeEndPos(c));
            // An edge is rated by its nearer end. With end distances of 0 and 12 against 5 and 12
            // the ratings are 0 and 5, and the first edge wins. On a tie the edge found earlier
            // stays.
            const double d = std::fmin(a, b);
            if (d < nearest) {
                nearest = d;
                best = c.GetEdge().GetTag();
            }
        }
        if (best)
            corners.Add(best);
    }
}

// Needs Axis, WallFaces, Faces5 and Faces6 to be filled in already. Start and far faces are passed
// together as end faces to the depth computation, and the second of the two positions it returns
// becomes the reference point. The depth value itself is not kept.
int McCornerThroughPocketRecognizer::LocateCornerPocket(McPocketRecord& record) {
    if (record.Axis.len() < 0.5)
        return 0;
    AQVList<int> walls = record.WallFaces;
    AQVList<int> ends = record.Faces6;
    ends.AddAllUnique(record.Faces5);
    AQVList<int> none;
    QVUtilPocketFeature u(walls, none, none, ends, none, none, 5);
    QVPocketParameterizer parameterizer;
    double depth = 0.0;
    QVPosition first;
    QVPosition second;
    if (!parameterizer.ComputeDepth(&u, record.Axis, depth, &first, &second))
        return 0;
    record.ReferencePoint = second;
    return 1;
}

// Runs the steps in the order in which they depend on each other: far face, walls and ends,
// blends, chain, corner edges, reference point. The caller's record is written only after the last
// step has succeeded, so a return of 0 leaves it unchanged.
int McCornerThroughPocketRecognizer::BuildCornerPocket(int startFace, const AQVList<int>& run,
                                                       McPocketRecord& record) {
    const MILResult<QVUnitVector> normal = GetPlanarFaceNormal(QVFace(startFace));
    if (normal.GetStatus() != MIL_OK || normal.Value().len() < 0.5)
        return 0;
    const QVUnitVector n = normal.Value();
    // The machining direction is opposite to the start face's normal: a normal of (0, 0, 1) gives
    // (0, 0, -1).
    const QVUnitVector direction(-n.x(), -n.y(), -n.z());
    AQVList<int> farFaces;
    int adjoins = 0;
    int topBlend = 0;
    int farBlend = 0;
    if (FindFarFace(run, farFaces, adjoins, topBlend, farBlend) != 1)
        return 0;
    AQVOrderedMap<int, AQVList<int>> map;
    AQVList<int> walls;
    AQVList<int> ends;
    AQVList<CflFeature*> endBlends;
    AQVList<CflFeature*> wallBlends;
    CollectWallsAndEndFaces(run, map, farFaces, walls, ends, endBlends, wallBlends);
    if (walls.GetCount() == 0)
        return 0;
    AQVList<CflFeature*> blends = wallBlends;
    // The blends at the start and far ends are counted as part of the pocket only if FindFarFace
    // met a blend at one of these ends.
    if (topBlend || farBlend)
        blends.AddAllUnique(endBlends);
    AQVList<int> blendFaces;
    for (int i = 0; i < blends.GetCount(); ++i)
        blendFaces.AddUnique(FirstBlendFace(blends[i]));
    // Only wall blends, walls and end faces may fill gaps in the chain. The blends in endBlends
    // are left out because they border start or far face and would lead the chain off the pocket's
    // sides.
    AQVList<int> allowed;
    for (int i = 0; i < wallBlends.GetCount(); ++i)
        allowed.AddUnique(FirstBlendFace(wallBlends[i]));
    allowed.AddAllUnique(walls);
    allowed.AddAllUnique(ends);
    // A wall or blend face that already carries a pocket feature attribute is taken, and the run
    // is given up. The test of the blend faces skips 0, the entry left by a blend without faces.
    for (int i = 0; i < walls.GetCount(); ++i)
        if (GetMcPocketFeatureFaceAttrib(walls[i]))
            return 0;
    for (int i = 0; i < blendFaces.GetCount(); ++i)
        if (blendFaces[i] && GetMcPocketFeatureFaceAttrib(blendFaces[i]))
            return 0;
    // The rough chain runs from one end face over the walls to the other. OrderFaceChain expects
    // this sequence, fills in the blends between and reverses it.
    AQVList<int> chain;
    if (ends.GetCount() > 0)
        chain.Add(ends[0]);
    chain.AddAll(walls);
    if (ends.GetCount() > 1)
        chain.Add(ends[1]);
    OrderFaceChain(map, allowed, chain);
    AQVList<int> corners;
    CollectChainCornerEdges(startFace, chain, corners);

    McPocketRecord local;
    local.Axis = direction;
    local.Kind = 5;
    // Faces5 holds the far face and Faces6 the start face. LocateCornerPocket reads both from this
    // local record, so they have to be set before it is called.
    local.Faces5 = farFaces;
    local.Faces6.Add(startFace);
    local.WallFaces = walls;
    local.Faces3 = ends;
    local.Faces9 = chain;
    local.CornerEdges = corners;
    local.Blends = blends;
    local.AuxFlag3 = farBlend;
    local.AuxFlag4 = adjoins;
    if (LocateCornerPocket(local) != 1)
        return 0;
    // The fields are copied one at a time, which leaves the other members of the caller's record
    // as they were.
    record.Axis = local.Axis;
    record.Kind = local.Kind;
    record.Faces5 = local.Faces5;
    record.Faces6 = local.Faces6;
    record.WallFaces = local.WallFaces;
    record.Faces3 = local.Faces3;
    record.Faces9 = local.Faces9;
    record.CornerEdges = local.CornerEdges;
    record.Blends = local.Blends;
    record.AuxFlag3 = local.AuxFlag3;
    record.AuxFlag4 = local.AuxFlag4;
    record.ReferencePoint = local.ReferencePoint;
    return 1;
}
