// Neighbours of faces and face sets, and the co-edges, edges and vertices of face loops picked by
// convexity and curve kind.
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVVertex.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

// The convexity code of an edge, taken on its first co-edge.
int AdjEdgeCode(int edge) { return edge ? GetEdgeFirstCoEdge(QVEdge(edge)).GetConvexity() : 8; }
// Reads the code from the edge's first co-edge, not from the co-edge passed in, so both co-edges
// of one edge give the same answer. A zero tag gives 8, which belongs to no convexity class and is
// not smooth.
int AdjCoEdgeEdgeCode(int coedge) { return coedge ? AdjEdgeCode(QVCoEdge(coedge).GetEdge().GetTag()) : 8; }
// 2 for the convex family (0, 2, 5), 1 for the concave family (1, 3, 6), else 0.
int AdjConvexityClass(int code) {
    if (code == 0 || code == 2 || code == 5) return 2;
    if (code == 1 || code == 3 || code == 6) return 1;
    return 0;
}
// Codes 2, 3 and 4 are the smooth ones. The test overlaps the families above: 2 is also convex and
// 3 is also concave.
int AdjIsSmooth(int code) { return code >= 2 && code <= 4 ? 1 : 0; }
// Narrower than class 1 of AdjConvexityClass, since code 6 is left out. Swapping one test for the
// other changes which edges a caller gets.
int AdjIsConcaveCode(int code) { return code == 1 || code == 3 ? 1 : 0; }

void AdjAddUnique(AQVList<int>& out, const QVTagList& tags) {
    for (int i = 0; i < tags.num_entry(); ++i) {
        if (tags[i]) out.AddUnique(tags[i]);
    }
}

// The faces across the loop's co-edges, the loop's own face left out.
void AdjFacesAcrossLoop(int loop, QVTagList& out) {
    QVTagList coedges;
    QVLoop(loop).GetCoEdges(coedges);
    const int own = QVLoop(loop).GetFace().GetTag();
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int face = QVCoEdge(coedges[i]).GetAdjacentFace().GetTag();
        if (face && face != own) out.PushUnique(face);
    }
}

// A loop without co-edges also gives 1, as nothing on it is concave.
int AdjLoopHasNoConcaveCoEdge(int loop) {
    QVTagList coedges;
    QVLoop(loop).GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        if (AdjIsConcaveCode(QVCoEdge(coedges[i]).GetConvexity())) return 0;
    }
    return 1;
}

}  // namespace

// Adds to what out already holds. Faces of the input set that border one another are added too,
// and the return value is the number of input faces, not of faces found.
int QVFaceUtil::AddAdjacentFaces(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList across;
        GetAdjacentFacesByLoop(QVFace(faces[i]), across, nullptr, nullptr);
        AdjAddUnique(out, across);
    }
    return faces.GetCount();
}

// Gathers the faces around the set and leaves out the set's own members. With flag 1, faces lying
// across an inner loop that has no concave co-edge are dropped as well.
void QVFaceUtil::GetFaceSetNeighbours(const QVTagList& faces, QVTagList& out, int flag) {
    for (int i = 0; i < faces.num_entry(); ++i) {
        const int face = faces[i];
        QVTagList candidates;
        GetAdjacentFacesByLoop(QVFace(face), candidates, nullptr, nullptr);
        if (flag == 1) {
            QVTagList inner;
            GetFaceOuterInnerLoops(QVFace(face), nullptr, &inner);
            for (int k = 0; k < inner.num_entry(); ++k) {
                // A single co-edge of code 1 or 3 is enough to keep the faces across this inner
                // loop as candidates.
                if (!inner[k] || !AdjLoopHasNoConcaveCoEdge(inner[k])) continue;
                QVTagList across;
                AdjFacesAcrossLoop(inner[k], across);
                for (int a = 0; a < across.num_entry(); ++a) {
                    // Repeats until remove finds nothing more, because the candidate list may hold
                    // a face more than once. The face goes even if it also borders the outer loop,
                    // but another face of the set can still bring it in.
                    while (candidates.remove(across[a])) {
                    }
                }
            }
        }
        for (int k = 0; k < candidates.num_entry(); ++k) {
            const int c = candidates[k];
            if (c && !faces.find(c)) out.PushUnique(c);
        }
    }
}

// Grows the set in place across shared edges. A barrier face is not added and so is not walked
// through: in a chain A, B, C, D with C as barrier, a start at A gives A and B, and D stays out
// unless another way leads to it. Starting faces stay in the set even when they are in the
// barrier.
void QVFaceUtil::FloodFillFaces(const AQVList<int>& barrier, AQVList<int>& faces) {
    // Every face joins the set once, so the walk ends after the body's faces.
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList across;
        GetAdjacentFaces(MILFace(faces[i]), across);
        for (int k = 0; k < across.num_entry(); ++k) {
            const int f = across[k];
            if (f && !barrier.Find(f) && !faces.Find(f)) faces.Append(f);
        }
    }
}

// Works on all the loops that GetFaceOuterInnerLoops sorts as outer, so a face may contribute more
// than one loop here.
void QVFaceUtil::AddOuterLoopNeighbours(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer;
        GetFaceOuterInnerLoops(QVFace(faces[i]), &outer, nullptr);
        for (int k = 0; k < outer.num_entry(); ++k) {
            QVTagList across;
            AdjFacesAcrossLoop(outer[k], across);
            AdjAddUnique(out, across);
        }
    }
}

// Differs from AddOuterLoopNeighbours in its source: it asks each face for its one outer loop and
// passes over faces that have none.
void QVFaceUtil::AddOuterLoopNeighbourFaces(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVLoop loop = QVFace(faces[i]).GetOuterLoop();
        if (loop.IsNull()) continue;
        QVTagList across;
        AdjFacesAcrossLoop(loop.GetTag(), across);
        AdjAddUnique(out, across);
    }
}

// Adds to out without clearing it. Each outer neighbour is judged by the one co-edge
// GetCoEdgeBetweenFaces returns, so for a neighbour sharing several edges with the face that
// co-edge alone decides.
void QVFaceUtil::GetConcaveNeighbours(int face, AQVList<int>& out) {
    QVTagList all, outer;
    GetAdjacentFacesByLoop(QVFace(face), all, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge = GetCoEdgeBetweenFaces(QVFace(face), QVFace(outer[i]), nullptr);
        if (!coedge.IsNull() && AdjIsConcaveCode(coedge.GetConvexity())) out.AddUnique(outer[i]);
    }
}

// Clears out first, unlike GetConcaveNeighbours. Only code 0 passes; the other codes of the convex
// family, 2 and 5, are skipped.
void QVFaceUtil::GetConvexOuterNeighbours(int face, AQVList<int>& out) {
    out.RemoveAll();
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        if (coedge.GetConvexity() != 0) continue;
        const int across = coedge.GetAdjacentFace().GetTag();
        if (across) out.AddUnique(across);
    }
}

// The common co-edges lie on the faces of a, so the faces across them, which go into out, are
// faces of b. As above, only code 0 counts.
void QVFaceUtil::GetFacesAcrossConvexCommonEdges(const AQVList<int>& a, const AQVList<int>& b, AQVList<int>& out) {
    QVTagList common;
    CollectCommonEdgesOfLists(a, b, common);
    for (int i = 0; i < common.num_entry(); ++i) {
        const QVCoEdge coedge(common[i]);
        if (coedge.GetConvexity() != 0) continue;
        const int across = coedge.GetAdjacentFace().GetTag();
        if (across) out.AddUnique(across);
    }
}

// Finds faces through the edges that meet at the face's vertices, so faces touching it at a mere
// corner are found along with those sharing an edge.
void QVFaceUtil::GetFaceVertexNeighbours(int face, AQVList<int>& out) {
    QVTagList vertices;
    GetFaceVertices(QVFace(face), vertices);
    QVTagList edges;
    for (int v = 0; v < vertices.num_entry(); ++v) {
        if (!vertices[v]) continue;
        QVTagList atVertex;
        QVVertex(vertices[v]).GetAllEdges(atVertex);
        // An edge joining two of the face's vertices is met at both, so it is kept once.
        for (int e = 0; e < atVertex.num_entry(); ++e) edges.PushUnique(atVertex[e]);
    }
    for (int e = 0; e < edges.num_entry(); ++e) {
        if (!edges[e]) continue;
        const QVCoEdge s = GetEdgeFirstCoEdge(QVEdge(edges[e]));
        if (s.IsNull()) continue;
        const int f1 = s.GetFace().GetTag();
        const int f2 = s.GetAdjacentFace().GetTag();
        // For an edge of the face itself, the face on the other side counts only when the edge
        // lies on an outer loop of this face. The loop must therefore be read from the co-edge on
        // this face, which is s here and its partner in the next branch.
        if (f1 == face) {
            if (f2 && IsOuterLoop(s.GetLoop())) out.AddUnique(f2);
        } else if (f2 == face) {
            const QVCoEdge partner = GetPartnerCoEdge(s);
            if (f1 && !partner.IsNull() && IsOuterLoop(partner.GetLoop())) out.AddUnique(f1);
        } else {
            // The edge only ends at a vertex of the face, so both of its faces meet the face
            // there.
            if (f1) out.AddUnique(f1);
            if (f2) out.AddUnique(f2);
        }
    }
}

// Joins the neighbours across the outer loops with those at the vertices. The first step appends
// without looking for repeats, so a face already in out can be listed again; the vertex step adds
// only new faces.
void QVFaceUtil::GetFaceNeighbourhood(int face, AQVList<int>& out) {
    if (face == 0) return;
    QVTagList all, outer;
    GetAdjacentFacesByLoop(QVFace(face), all, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        if (outer[i]) out.Append(outer[i]);
    }
    GetFaceVertexNeighbours(face, out);
}

// Both steps add only faces that out lacks. Members of the set that border or touch one another
// are added as well, and the number of input faces is returned.
int QVFaceUtil::AddFaceSetNeighbourhood(const AQVList<int>& faces, AQVList<int>& out) {
    AddOuterLoopNeighbours(faces, out);
    return AddFaceSetVertexNeighbours(faces, out);
}

int QVFaceUtil::AddFaceSetVertexNeighbours(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) GetFaceVertexNeighbours(faces[i], out);
    return faces.GetCount();
}

// Builds the neighbourhood in a list of its own and intersects it with the given faces; face 0
// touches nothing.
int QVFaceUtil::TouchesAnyFace(int face, const AQVList<int>& faces) {
    if (face == 0) return 0;
    AQVList<int> around;
    GetFaceNeighbourhood(face, around);
    return around.Intersection(faces).GetCount() > 0 ? 1 : 0;
}

// An empty list gives 0, not the 1 that the loop alone would lead to. One face without a common
// co-edge settles the answer.
int QVFaceUtil::AllFacesBorderFace(int face, const AQVList<int>& faces) {
    if (faces.GetCount() == 0) return 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (GetCoEdgeBetweenFaces(QVFace(faces[i]), QVFace(face), nullptr).IsNull()) return 0;
    }
    return 1;
}

// Returns how many faces were tested; the matches are read from out, where a face listed twice in
// the input appears twice.
int QVFaceUtil::CollectFacesTouchedByOuterBoundary(int face, const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (DoesOuterBoundaryTouchFace(face, faces[i])) out.Append(faces[i]);
    }
    return faces.GetCount();
}

// Looks for contact that the topology does not show, so pairs already reported as adjacent or
// touching give 0. The test is one-sided: points of p's outer boundary are tried on q, not the
// reverse.
int DoesOuterBoundaryTouchFace(int p, int q) {
    if (AreFacesAdjacentOrTouching(QVFace(p), QVFace(q), 1)) return 0;
    const MILResult<QVBox> pBox = MILFace(p).GetBox();
    const MILResult<QVBox> qBox = MILFace(q).GetBox();
    // Faces whose boxes do not overlap cannot touch, which saves the point tests. A box that
    // cannot be had also ends in 0.
    if (!pBox.IsOk() || !qBox.IsOk() || !(pBox.Value() && qBox.Value())) return 0;
    QVTagList outer;
    GetFaceLoopEdges(QVFace(p), &outer, nullptr);
    const MILFace other(q);
    // Samples two points per co-edge, the middle and the start; the end is the start of the next
    // co-edge in the loop. Contact that misses these points is not noticed.
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        if (other.IsPointOnFace(coedge.GetMidPos(), 0).GetValue() == 1) return 1;
        if (other.IsPointOnFace(GetCoEdgeStartPos(coedge), 0).GetValue() == 1) return 1;
    }
    return 0;
}

int IsCoEdgeOnInnerLoop(int coedge, int face) {
    QVTagList inner;
    GetFaceLoopEdges(QVFace(face), nullptr, &inner);
    return coedge && inner.find(coedge) ? 1 : 0;
}

// Not symmetric: only inner loops of faces in a count. With a plate face in a and the sides of a
// boss standing on it in b the result is 1; with the lists swapped, the shared edges lie on the
// sides' outer loops and it is 0.
int QVFaceUtil::DoFacesMeetAtInnerLoop(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i) {
        AQVList<int> one;
        one.Append(a[i]);
        for (int j = 0; j < b.GetCount(); ++j) {
            QVTagList common;
            CollectCommonEdgesWithFace(b[j], one, common);
            for (int k = 0; k < common.num_entry(); ++k) {
                // The common co-edges lie on b's face, so the partner is taken to get the co-edge
                // on a's face before its inner loops are searched.
                if (IsCoEdgeOnInnerLoop(GetPartnerCoEdge(QVCoEdge(common[k])).GetTag(), a[i])) return 1;
            }
        }
    }
    return 0;
}

// Walks the shorter list and searches the longer one; the answer does not depend on which is
// which.
int QVFaceUtil::FaceListsShareFace(const AQVList<int>& a, const AQVList<int>& b) {
    const AQVList<int>& scanned = a.GetCount() < b.GetCount() ? a : b;
    const AQVList<int>& other = a.GetCount() < b.GetCount() ? b : a;
    for (int i = 0; i < scanned.GetCount(); ++i) {
        if (other.Find(scanned[i])) return 1;
    }
    return 0;
}

// Keeps the order and the repeats of a, and adds to what out already holds.
void QVFaceUtil::KeepFacesInList(const AQVList<int>& a, const AQVList<int>& b, AQVList<int>& out) {
    for (int i = 0; i < a.GetCount(); ++i) {
        if (b.Find(a[i])) out.Append(a[i]);
    }
}

// Keeps the co-edges of the concave family (1, 3, 6), judged on the edge's first co-edge. Either
// list may be null when it is not wanted.
void QVFaceUtil::FilterFaceLoopEdgesByConvexity(int face, QVTagList* outer, QVTagList* inner) {
    QVTagList o, n;
    GetFaceOuterInnerEdges(face, &o, &n);
    // The null test sits in the loop condition, so a list that was not asked for is never written
    // to.
    for (int i = 0; outer && i < o.num_entry(); ++i) {
        if (AdjConvexityClass(AdjCoEdgeEdgeCode(o[i])) == 1) outer->PushUnique(o[i]);
    }
    for (int i = 0; inner && i < n.num_entry(); ++i) {
        if (AdjConvexityClass(AdjCoEdgeEdgeCode(n[i])) == 1) inner->PushUnique(n[i]);
    }
}

// The convex counterpart of the filter above: codes 0, 2 and 5, with the same handling of null
// lists.
void QVFaceUtil::FilterFaceLoopConvexEdges(int face, QVTagList* outer, QVTagList* inner) {
    QVTagList o, n;
    GetFaceOuterInnerEdges(face, &o, &n);
    for (int i = 0; outer && i < o.num_entry(); ++i) {
        if (AdjConvexityClass(AdjCoEdgeEdgeCode(o[i])) == 2) outer->PushUnique(o[i]);
    }
    for (int i = 0; inner && i < n.num_entry(); ++i) {
        if (AdjConvexityClass(AdjCoEdgeEdgeCode(n[i])) == 2) inner->PushUnique(n[i]);
    }
}

// Counts co-edges of codes 1, 3 and 6. The result can exceed what GetOuterConcaveCoEdges gives for
// the same face, as that one leaves out code 6.
int QVFaceUtil::CountOuterConcaveCoEdges(int face) {
    if (face == 0) return 0;
    QVTagList outer;
    FilterFaceLoopEdgesByConvexity(face, &outer, nullptr);
    return outer.num_entry();
}

// A face without an outer loop leaves the list empty, so nothing is added. Codes 2 and 5 count
// here, unlike in GetConvexOuterNeighbours.
void QVFaceUtil::GetOuterLoopConvexCoEdges(int face, QVTagList& out) {
    const QVLoop loop = QVFace(face).GetOuterLoop();
    QVTagList coedges;
    if (!loop.IsNull()) loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        if (AdjConvexityClass(AdjCoEdgeEdgeCode(coedges[i])) == 2) out.PushUnique(coedges[i]);
    }
}

void QVFaceUtil::GetOuterLoopConcaveLineCoEdges(int face, QVTagList& out) {
    const QVLoop loop = QVFace(face).GetOuterLoop();
    QVTagList coedges;
    if (!loop.IsNull()) loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        // The convexity is read on this very co-edge, not on the edge's first one, and curve kind
        // 0 stands for a straight line.
        if (AdjIsConcaveCode(coedge.GetConvexity()) && GetEdgeCurveKind(coedge.GetEdge()) == 0)
            out.PushUnique(coedges[i]);
    }
}

void QVFaceUtil::KeepLineCoEdges(const QVTagList& coedges, QVTagList& out) {
    for (int i = 0; i < coedges.num_entry(); ++i) {
        if (coedges[i] && GetEdgeCurveKind(QVCoEdge(coedges[i]).GetEdge()) == 0) out.PushUnique(coedges[i]);
    }
}

// Turns co-edges into edges, so a concave edge between two faces of the set, which yields a
// co-edge on each, is listed once.
int QVFaceUtil::GetOuterConcaveEdges(const AQVList<int>& faces, AQVList<int>& out) {
    QVTagList coedges;
    GetOuterConcaveCoEdges(faces, coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) out.AddUnique(QVCoEdge(coedges[i]).GetEdge().GetTag());
    return faces.GetCount();
}

int QVFaceUtil::GetOuterConcaveCoEdges(const AQVList<int>& faces, QVTagList& out) {
    for (int f = 0; f < faces.GetCount(); ++f) {
        QVTagList outer;
        GetFaceOuterInnerEdges(faces[f], &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            if (AdjIsConcaveCode(QVCoEdge(outer[i]).GetConvexity())) out.PushUnique(outer[i]);
        }
    }
    return faces.GetCount();
}

// An edge shared by two faces of the set gives two entries, one co-edge from each face.
void QVFaceUtil::GetOuterLoopCoEdges(const AQVList<int>& faces, QVTagList& out) {
    for (int f = 0; f < faces.GetCount(); ++f) {
        const QVLoop loop = QVFace(faces[f]).GetOuterLoop();
        if (loop.IsNull()) continue;
        QVTagList coedges;
        loop.GetCoEdges(coedges);
        for (int i = 0; i < coedges.num_entry(); ++i) out.PushUnique(coedges[i]);
    }
}

// Takes the ends of each edge as the edge has them, whichever way the co-edge runs, so the list
// need not follow the loop's order. A closed edge without vertices adds nothing.
void QVFaceUtil::GetOuterLoopVertices(int face, QVTagList& out) {
    const QVLoop loop = QVFace(face).GetOuterLoop();
    if (loop.IsNull()) return;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVEdge edge = QVCoEdge(coedges[i]).GetEdge();
        const int start = GetEdgeStartVertex(edge).GetTag();
        const int end = GetEdgeEndVertex(edge).GetTag();
        if (start) out.PushUnique(start);
        if (end) out.PushUnique(end);
    }
}

int QVFaceUtil::CollectFacesWithTangentOuterEdge(const AQVList<int>& faces, AQVList<int>& out) {
    for (int f = 0; f < faces.GetCount(); ++f) {
        QVTagList outer;
        GetFaceOuterInnerEdges(faces[f], &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            // One outer edge of code 2, 3 or 4 is enough for the face to count.
            if (AdjIsSmooth(AdjCoEdgeEdgeCode(outer[i]))) {
                out.AddUnique(faces[f]);
                break;
            }
        }
    }
    return faces.GetCount();
}

// Everything outside the convex family counts as non-convex, including code 4, which is neither
// convex nor concave. Without inner loops the result is 0.
int QVFaceUtil::FaceHasNonConvexInnerEdge(int face) {
    QVTagList inner;
    GetFaceOuterInnerEdges(face, nullptr, &inner);
    for (int i = 0; i < inner.num_entry(); ++i) {
        const int code = QVCoEdge(inner[i]).GetConvexity();
        if (code != 0 && code != 2 && code != 5) return 1;
    }
    return 0;
}

// Compares the number of distinct vertices with the number of co-edges, which are equal on a
// simple closed loop.
int QVFaceUtil::FaceHasLoopWithRepeatedVertex(int face) {
    if (face == 0) return 0;
    QVTagList loops;
    GetFaceLoops(QVFace(face), loops);
    for (int l = 0; l < loops.num_entry(); ++l) {
        QVTagList coedges;
        QVLoop(loops[l]).GetCoEdges(coedges);
        QVTagList vertices;
        for (int i = 0; i < coedges.num_entry(); ++i) {
            const QVEdge edge = QVCoEdge(coedges[i]).GetEdge();
            const int start = GetEdgeStartVertex(edge).GetTag();
            const int end = GetEdgeEndVertex(edge).GetTag();
            if (start) vertices.PushUnique(start);
            if (end) vertices.PushUnique(end);
        }
        const int c = coedges.num_entry();
        const int b = vertices.num_entry();
        // A square has 4 of each and passes. Two triangles meeting in one corner have 6 co-edges
        // but 5 vertices, so the result is 1. A lone closed edge without a vertex (1 and 0) is a
        // plain ring and is let through.
        if (c > 0 && b != c && !(c == 1 && b == 0)) return 1;
    }
    return 0;
}

int QVFaceUtil::IsPointOnOuterLoop(int face, const QVPosition& point) {
    if (face == 0) return 0;
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        if (QVCoEdge(outer[i]).GetEdge().IsOnEdge(point) == 1) return 1;
    }
    return 0;
}

// A face without edges gives 1, as no edge is found that is not straight.
int QVFaceUtil::AllFaceEdgesStraight(int face) {
    QVTagList edges;
    GetFaceEdges(MILFace(face), edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        if (GetEdgeCurveKind(QVEdge(edges[i])) != 0) return 0;
    }
    return 1;
}
