/*
 * Finds the closed boundary loops of a set of faces and groups faces into connected regions. The
 * co-edges of the faces' loops go into BuildBoundaries, which keeps those whose partner is not
 * among them and chains them by turning about their end vertices. The region owns the resulting
 * loops in an outer and an inner list, and the edge, face and box queries read whatever those
 * lists hold at the time. The inner list stays empty until it is computed explicitly, and
 * separating inner boundaries also shrinks the outer list.
 */
#include "profiles/QVRegion.h"

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Bound of one turn about a vertex and of one walk along a sheet's open boundary; a body's
// topology never needs that many steps, a damaged one must not hang the walk.
constexpr int kMaxTurnSteps = 100000;

// Tag 0 stands for no co-edge and gives 0 again in these three helpers, so chains such as
// Partner(Previous(Partner(q))) need a test only at the end.
int Partner(int coedge) { return coedge ? MILCoEdge(coedge).GetPartner().GetTag() : 0; }
int Previous(int coedge) { return coedge ? MILCoEdge(coedge).GetPrevious().GetTag() : 0; }
int Next(int coedge) { return coedge ? MILCoEdge(coedge).GetNext().GetTag() : 0; }

void AddAllUnique(AQVList<int>& list, const QVTagList& tags) {
    for (int i = 0; i < tags.num_entry(); ++i) list.AddUnique(tags[i]);
}

// 1 when the boundary's first fin lies in an outer loop of its face.
int StartsInOuterLoop(const QVBoundary* boundary) {
    if (!boundary || boundary->GetCount() == 0 || !(*boundary)[0]) return 0;
    // The first fin decides for the whole boundary, even when its fins lie on several faces.
    return IsOuterLoop(MILCoEdge((*boundary)[0]->GetCoEdge().GetTag()).GetLoop());
}

// The union of the boxes of the fins' edges.
QVBox BoundaryBox(const QVBoundary* boundary) {
    QVBox box;
    for (int i = 0; i < boundary->GetCount(); ++i) {
        const QVFin* fin = (*boundary)[i];
        if (!fin) continue;
        const MILResult<QVBox> edgeBox = MILEdge(fin->GetCoEdge().GetEdge().GetTag()).GetBox();
        // An edge whose box cannot be computed is left out, so the union can be smaller than the
        // boundary or stay empty.
        if (edgeBox.IsOk()) box |= edgeBox.Value();
    }
    return box;
}

// An empty box counts as length 0, so its corners are not read.
double Diagonal(const QVBox& box) { return box.empty() ? 0.0 : (box.high() - box.low()).len(); }

}  // namespace

QVRegion::QVRegion(const AQVList<int>& faces, int withInnerLoops) {
    // The face list has to be filled first, because the boundary computation reads it instead of
    // taking the faces as an argument.
    for (int i = 0; i < faces.GetCount(); ++i) m_faces.AddUnique(faces[i]);
    ComputeOuterBoundaries(withInnerLoops);
}

QVRegion::~QVRegion() { ClearBoundaries(); }

// Deleting a boundary also deletes its fins, through its destructor.
void QVRegion::Release(AQVList<QVBoundary*>& boundaries) { boundaries.DeleteAll(); }

void QVRegion::ClearBoundaries() {
    Release(m_boundaries);
    Release(m_innerBoundaries);
}

void QVRegion::ComputeOuterBoundaries(int withInnerLoops) {
    QVFaceUtil util;
    AQVList<int> coedges;
    for (int i = 0; i < m_faces.GetCount(); ++i) {
        const int face = m_faces[i];
        QVTagList outer;
        QVTagList inner;
        // The lists hold co-edge tags, in spite of the method's name; BuildBoundaries looks up
        // their partners. Leaving out inner loops changes the result where a region face fills the
        // hole of another: with them, the co-edges on both sides of the hole cancel out, without
        // them the filling face's outer loop remains a boundary.
        util.GetFaceOuterInnerEdges(face, &outer, withInnerLoops ? &inner : nullptr);
        AddAllUnique(coedges, outer);
        AddAllUnique(coedges, inner);
        QVTagList edges;
        GetFaceEdges(MILFace(face), edges);
        AddAllUnique(m_edges, edges);
    }
    // Hands ownership of the new loops to the region and deletes the loops they replace.
    SetOuterBoundaries(BuildBoundaries(coedges));
}

void QVRegion::ComputeInnerBoundaries() {
    QVFaceUtil util;
    AQVList<int> coedges;
    for (int i = 0; i < m_faces.GetCount(); ++i) {
        QVTagList inner;
        util.GetFaceOuterInnerEdges(m_faces[i], nullptr, &inner);
        AddAllUnique(coedges, inner);
    }
    // Inner loops are matched only against each other here, so a hole filled by another face of
    // the region still gives a boundary.
    AQVList<QVBoundary*> built = BuildBoundaries(coedges);
    Release(m_innerBoundaries);
    m_innerBoundaries = built;
}

AQVList<QVBoundary*> QVRegion::BuildBoundaries(const AQVList<int>& coedges) {
    AQVList<int> open;  // boundary co-edges not yet walked
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int c = coedges[i];
        // A co-edge whose partner is also in the set lies between two of its faces and is dropped.
        // For two faces sharing one edge, both co-edges of that edge go and the rest form the
        // outline. A co-edge without a partner stays.
        if (c && !coedges.Find(Partner(c))) open.AddUnique(c);
    }
    // Keeps the full set while the open list shrinks, so that a turn also stops at boundary
    // co-edges already walked.
    const AQVList<int> all(open);
    AQVList<QVBoundary*> result;
    // Every pass of the inner walk takes one co-edge out of `open`, so the walks together take at
    // most its count of steps.
    while (open.GetCount() > 0) {
        int q = open[0];
        const int start = q;
        AQVList<int> loop;
        for (;;) {
            open.Remove(q);
            loop.Append(q);
            // The co-edge leaving q's end vertex on the next face about that vertex.
            int p = Partner(Previous(Partner(q)));
            // The turn starts on the face across q and passes through faces outside the set until
            // it meets a boundary co-edge. At a corner of three faces with only q's face in the
            // set, the first candidate lies on the third face and one more turn reaches the
            // co-edge following q. Where the set touches itself at a vertex, this picks the first
            // boundary co-edge met from the outside.
            if (p && !all.Find(p)) {
                AQVList<int> visited;
                visited.Append(p);
                for (int step = 0; step < kMaxTurnSteps; ++step) {
                    p = Partner(Previous(p));
                    // Besides success, the turn ends at a missing partner, which leaves p at 0 for
                    // the open-vertex case below, and on coming round to a co-edge seen before. In
                    // the latter case p is not in the open list, so the loop is closed there.
                    if (!p || visited.Find(p) || all.Find(p) || p == q) break;
                    visited.Append(p);
                }
            }
            if (!p) {
                // An open vertex: go on along q's loop, crossing over partners.
                p = Next(q);
                // A co-edge inside the set is crossed: the walk moves to its partner's face and
                // takes the next co-edge there, until one on the boundary turns up.
                for (int step = 0; p && !all.Find(p) && p != q; ++step) {
                    if (step >= kMaxTurnSteps) {
                        p = 0;
                        break;
                    }
                    p = Next(Partner(p));
                }
                if (!p) {
                    // One walk that cannot go on discards the loops already finished too, so the
                    // caller gets either every loop or none.
                    Release(result);
                    return result;
                }
            }
            if (!open.Find(p)) break;  // back at the start or at a co-edge already walked
            q = p;
            if (q == start) break;
        }
        QVBoundary* boundary = new QVBoundary;
        MakeFinLoop(*boundary, loop);
        result.AddUnique(boundary);
    }
    return result;
}

void QVRegion::ResetFaces(const AQVList<int>& faces) {
    ClearBoundaries();
    for (int i = 0; i < faces.GetCount(); ++i) m_faces.AddUnique(faces[i]);
    ComputeOuterBoundaries(1);
}

void QVRegion::SetOuterBoundaries(AQVList<QVBoundary*> boundaries) {
    // Boundaries present in both lists must survive, so only those missing from the new list are
    // deleted. This lets SeparateInnerBoundaries pass a subset of the current boundaries.
    for (int i = 0; i < m_boundaries.GetCount(); ++i) {
        QVBoundary* old = m_boundaries[i];
        if (old && !boundaries.Find(old)) delete old;
    }
    m_boundaries.RemoveAll();
    m_boundaries = boundaries;
}

QVBoundary* QVRegion::GetOuterBoundary() {
    // A single boundary is returned without testing its loop or its box.
    if (m_boundaries.GetCount() == 1) return m_boundaries[0];
    QVBox regionBox;
    for (int i = 0; i < m_faces.GetCount(); ++i) {
        const MILResult<QVBox> faceBox = MILFace(m_faces[i]).GetBox();
        if (faceBox.IsOk()) regionBox |= faceBox.Value();
    }
    for (int i = 0; i < m_boundaries.GetCount(); ++i) {
        QVBoundary* boundary = m_boundaries[i];
        if (!StartsInOuterLoop(boundary)) continue;
        // With one face the box comparison is not needed: the first boundary starting in an outer
        // loop is taken.
        if (m_faces.GetCount() == 1) return boundary;
        if (BoundaryBox(boundary) == regionBox) return boundary;
    }
    return nullptr;
}

QVBoundary* QVRegion::GetLargestOuterBoundary() {
    if (m_boundaries.GetCount() == 1) return m_boundaries[0];
    QVBoundary* best = nullptr;
    double bestDiagonal = 0.0;
    for (int i = 0; i < m_boundaries.GetCount(); ++i) {
        QVBoundary* boundary = m_boundaries[i];
        if (!StartsInOuterLoop(boundary)) continue;
        const double diagonal = Diagonal(BoundaryBox(boundary));
        // The first candidate is accepted even with diagonal 0. After that a gain within the
        // tolerance does not count, so among boundaries of practically equal size the earliest in
        // the list stays chosen.
        if (!best || diagonal > bestDiagonal + QV_RESABS) {
            best = boundary;
            bestDiagonal = diagonal;
        }
    }
    return best;
}

void QVRegion::GetOuterBoundaryEdges(AQVList<int>& edges) {
    for (int i = 0; i < m_boundaries.GetCount(); ++i) {
        if (m_boundaries[i]) GetFinEdgeTags(*m_boundaries[i], edges);
    }
}

void QVRegion::GetInteriorEdges(AQVList<int>& edges) {
    AQVList<int> outer;
    GetOuterBoundaryEdges(outer);
    for (int i = 0; i < m_edges.GetCount(); ++i) {
        // Depends on the current outer list: once SeparateInnerBoundaries has dropped a boundary,
        // its edges count as interior unless a remaining boundary uses them.
        if (!outer.Find(m_edges[i])) edges.AddUnique(m_edges[i]);
    }
}

int QVRegion::GetBoundaryFaces(AQVList<int>& faces) {
    // The inner list adds something only after the inner boundaries have been computed.
    const AQVList<QVBoundary*>* lists[2] = {&m_boundaries, &m_innerBoundaries};
    for (const AQVList<QVBoundary*>* list : lists) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const QVBoundary* boundary = (*list)[i];
            for (int f = 0; boundary && f < boundary->GetCount(); ++f) {
                const int face = MILCoEdge((*boundary)[f]->GetCoEdge().GetTag()).GetFace().GetTag();
                if (face) faces.AddUnique(face);
            }
        }
    }
    return 1;
}

void QVRegion::GetNeighbourFaces(AQVList<int>& faces) {
    const AQVList<QVBoundary*>* lists[2] = {&m_boundaries, &m_innerBoundaries};
    for (const AQVList<QVBoundary*>* list : lists) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const QVBoundary* boundary = (*list)[i];
            for (int f = 0; boundary && f < boundary->GetCount(); ++f) {
                const int across = Partner((*boundary)[f]->GetCoEdge().GetTag());
                // A co-edge with nothing across it adds no face. Faces are not checked against the
                // region: with boundaries made from outer loops only, a region face surrounding
                // another one can appear here.
                const int face = across ? MILCoEdge(across).GetFace().GetTag() : 0;
                if (face) faces.AddUnique(face);
            }
        }
    }
}

void QVRegion::SeparateInnerBoundaries() {
    ComputeInnerBoundaries();
    AQVList<int> innerCoEdges;
    for (int i = 0; i < m_innerBoundaries.GetCount(); ++i) {
        if (m_innerBoundaries[i]) GetFinCoEdgeTags(*m_innerBoundaries[i], innerCoEdges);
    }
    AQVList<QVBoundary*> kept;
    for (int i = 0; i < m_boundaries.GetCount(); ++i) {
        QVBoundary* boundary = m_boundaries[i];
        if (!boundary) continue;
        AQVList<int> own;
        GetFinCoEdgeTags(*boundary, own);
        int shared = 0;
        // Stops at the first common co-edge; one is enough to drop the whole boundary.
        for (int c = 0; c < own.GetCount() && !shared; ++c) shared = innerCoEdges.Find(own[c]);
        if (!shared) kept.Append(boundary);
    }
    // Deletes the dropped boundaries. The inner list has fins of its own on the same co-edges, so
    // it is not affected.
    SetOuterBoundaries(kept);
}

int QVRegion::HasMarkedEdge() {
    // The value -1 means not yet determined.
    if (m_edgeMark != -1) return m_edgeMark;
    // No per-edge mark is defined, so no edge of the region carries one.
    m_edgeMark = 0;
    return m_edgeMark;
}

int GroupFacesIntoRegions(const AQVList<int>& faces, AQVList<QVRegion*>& regions, int withInnerLoops) {
    QVFaceUtil util;
    AQVList<int> work(faces);
    while (work.GetCount() > 0) {
        AQVList<int> group;
        group.Append(work[0]);
        // Removes by position here, whereas Remove below takes the face tag.
        work.remove(0);
        // Breadth-first: the group grows behind the walk; every face joins it at most once.
        for (int i = 0; i < group.GetCount() && group.GetCount() < faces.GetCount(); ++i) {
            QVTagList outer;
            QVTagList inner;
            // Connections are followed through inner loops whatever withInnerLoops says; that flag
            // only affects the boundaries of the finished region. If faces 1 and 3 share an edge
            // and 2 stands apart, the input 1, 2, 3 gives the regions {1, 3} and {2}.
            util.GetFaceOuterInnerEdges(group[i], &outer, &inner);
            AQVList<int> coedges;
            AddAllUnique(coedges, outer);
            AddAllUnique(coedges, inner);
            for (int c = 0; c < coedges.GetCount(); ++c) {
                const int across = Partner(coedges[c]);
                const int face = across ? MILCoEdge(across).GetFace().GetTag() : 0;
                if (!face || !faces.Find(face) || group.Find(face)) continue;
                group.Append(face);
                // Taking the face out of the work list keeps it from becoming the seed of a second
                // region.
                work.Remove(face);
            }
        }
        regions.Append(new QVRegion(group, withInnerLoops));
    }
    return 1;
}

void DeleteRegionList(AQVList<QVRegion*>& regions) {
    // Every entry is deleted, so a region may be listed only once.
    for (int i = 0; i < regions.GetCount(); ++i) delete regions[i];
    regions.RemoveAll();
}

std::vector<std::vector<int>> GetRegionBoundaryLoops(const AQVList<int>& faces) {
    std::vector<std::vector<int>> loops;
    // The region is local and frees its fins on return, so the tags are copied out into plain
    // vectors. If the boundary walk fails, the result is empty.
    QVRegion region(faces, 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    for (int i = 0; i < boundaries.GetCount(); ++i) {
        if (!boundaries[i]) continue;
        AQVList<int> tags;
        GetFinCoEdgeTags(*boundaries[i], tags);
        std::vector<int>& loop = loops.emplace_back();
        for (int j = 0; j < tags.GetCount(); ++j) loop.push_back(tags[j]);
    }
    return loops;
}
