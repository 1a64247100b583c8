/*
 * Walks the loops and co-edges of a face to answer which loops are outer or inner, which faces lie
 * across its edges and where two faces meet. Nearly everything starts from the proper loops,
 * meaning those left once bare vertex loops are dropped, and then follows co-edges through
 * WalkLoopCoEdges. Lists passed in are appended to, not cleared, so returned counts include what
 * they already held. FaceAdjacencyMemo keeps the result of such a walk per face for repeated
 * adjacency questions.
 */
#include "modelutil/FaceLoops.h"

#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"

namespace {

// Upper bound on the loops of a face and the co-edges of a loop walked by next: a damaged model
// whose chain never closes must not hang the walk.
constexpr int kMaxWalk = 1000000;

// Appends the co-edges of a loop in loop order, each once; value: the number walked, -1 when the
// loop has no first co-edge.
int WalkLoopCoEdges(const MILLoop& loop, QVTagList& out) {
    const MILCoEdge first = loop.GetFirstCoEdge();
    if (first.IsNull()) return -1;
    MILCoEdge c = first;
    int n = 0;
    do {
        // The list may already hold other loops' co-edges, so the returned number counts steps
        // taken, not entries added.
        out.PushUnique(c.GetTag());
        ++n;
        c = c.GetNext();
    } while (c.IsValid() && c != first && n < kMaxWalk);
    return n;
}

int FaceKind(const MILFace& face) {
    // Remains the answer if the call below does not write a kind.
    int kind = MIL_SURFACE_UNKNOWN;
    int approximated = 0;
    face.GetSurfaceType(kind, approximated);
    return kind;
}

int ProperLoopsInto(const MILFace& face, QVTagList& loops, int& status) {
    QVTagList all;
    const MILResult<int> r = face.GetAllLoops(all);
    status = r.GetStatus();
    if (status != MIL_OK) return 0;
    for (int i = 0; i < all.num_entry(); ++i) {
        const MILLoop loop(all[i]);
        // Added by tag after the status check, so a failed read leaves the caller's list as it
        // was.
        if (!IsBareVertexLoop(loop)) loops.push(loop.GetTag());
    }
    return 1;
}

}  // namespace

// A loop without co-edges counts as bare except on a cone, where it is kept as a proper loop.
// Walks over proper loops can therefore still meet a loop that has no co-edges.
int IsBareVertexLoop(const MILLoop& loop) {
    // GetFirstProperLoop and GetNextProperLoop rely on this 0 to hand back the null loop at the
    // end of a chain.
    if (loop.IsNull()) return 0;
    if (loop.GetFirstCoEdge().IsValid()) return 0;
    return FaceKind(loop.GetFace()) == MIL_SURFACE_CONE ? 0 : 1;
}

// Recognises a loop made of one co-edge that is its own next and previous, has no partner other
// than itself and whose edge carries no curve. A loop with no co-edge at all does not qualify.
int IsPointLoop(const MILLoop& loop) {
    const MILCoEdge c = loop.GetFirstCoEdge();
    if (c.IsNull()) return 0;
    if (c.GetNext() != c || c.GetPrevious() != c) return 0;
    const MILCoEdge partner = c.GetPartner();
    if (partner.IsValid() && partner != c) return 0;
    return c.GetEdge().GetCurve().IsNull();
}

MILLoop GetFirstProperLoop(const MILFace& face) {
    MILLoop loop = face.GetFirstLoop();
    for (int n = 0; loop.IsValid() && IsBareVertexLoop(loop) && n < kMaxWalk; ++n) loop = loop.GetNext();
    // The loop can still be bare here only if the walk hit its limit, and then a null loop is
    // returned.
    return IsBareVertexLoop(loop) ? MILLoop() : loop;
}

MILLoop GetNextProperLoop(const MILLoop& loop) {
    MILLoop next = loop.IsValid() ? loop.GetNext() : MILLoop();
    for (int n = 0; next.IsValid() && IsBareVertexLoop(next) && n < kMaxWalk; ++n) next = next.GetNext();
    return IsBareVertexLoop(next) ? MILLoop() : next;
}

MILResult<int> GetProperLoops(const MILFace& face, QVTagList& loops) {
    int status = MIL_OK;
    if (!ProperLoopsInto(face, loops, status)) return MILResult<int>(0, status);
    return MILResult<int>(loops.num_entry());
}

// A loop counts as inner whenever IsExternal does not give 1. Passing null for one list drops
// those loops from the count as well: one outer and two inner loops with inner null give 1.
MILResult<int> ClassifyFaceLoops(const MILFace& face, QVTagList* outer, QVTagList* inner) {
    QVTagList loops;
    int status = MIL_OK;
    if (!ProperLoopsInto(face, loops, status)) return MILResult<int>(0, status);
    for (int i = 0; i < loops.num_entry(); ++i) {
        const MILLoop loop(loops[i]);
        if (loop.IsExternal().GetValue() == 1) {
            if (outer) outer->push(loop.GetTag());
        } else if (inner) {
            inner->push(loop.GetTag());
        }
    }
    return MILResult<int>((outer ? outer->num_entry() : 0) + (inner ? inner->num_entry() : 0));
}

MILResult<int> CountFaceLoops(const MILFace& face) {
    QVTagList loops;
    return GetProperLoops(face, loops);
}

MILResult<int> CountFaceOuterLoops(const MILFace& face) {
    QVTagList outer;
    return ClassifyFaceLoops(face, &outer, nullptr);
}

MILLoop GetOuterProperLoop(const MILFace& face) {
    const MILLoop first = GetFirstProperLoop(face);
    MILLoop loop = first;
    for (int n = 0; loop.IsValid() && n < kMaxWalk; ++n) {
        if (loop.IsExternal().GetValue() == 1) return loop;
        loop = GetNextProperLoop(loop);
        // Ends the search if the chain leads back to its first loop.
        if (loop == first) break;
    }
    return MILLoop();
}

MILResult<int> GetCoEdgesByLoopKind(const MILFace& face, QVTagList* outer, QVTagList* inner) {
    QVTagList outerLoops, innerLoops;
    const MILResult<int> r = ClassifyFaceLoops(face, &outerLoops, &innerLoops);
    if (r.GetStatus() != MIL_OK) return MILResult<int>(0, r.GetStatus());
    if (outer) {
        // A loop without co-edges adds nothing here and does not stop the others, unlike in
        // GetCoEdgesTowardFace.
        for (int i = 0; i < outerLoops.num_entry(); ++i) WalkLoopCoEdges(MILLoop(outerLoops[i]), *outer);
    }
    if (inner) {
        for (int i = 0; i < innerLoops.num_entry(); ++i) WalkLoopCoEdges(MILLoop(innerLoops[i]), *inner);
    }
    return MILResult<int>((outer ? outer->num_entry() : 0) + (inner ? inner->num_entry() : 0));
}

MILResult<int> GetCoEdgesOfLoops(const MILFace& face, QVTagList& coedges) {
    QVTagList outer, inner;
    const MILResult<int> r = GetCoEdgesByLoopKind(face, &outer, &inner);
    if (r.GetStatus() != MIL_OK) return MILResult<int>(0, r.GetStatus());
    // Outer co-edges come first, so their order in the list precedes that of the inner ones.
    coedges.PushAllUnique(outer);
    coedges.PushAllUnique(inner);
    return MILResult<int>(coedges.num_entry());
}

// The value 1 means the walk was completed, not that a co-edge was found; check the list for that.
// A null other face is an ordinary 0, not a failed status.
MILResult<int> GetCoEdgesTowardFace(const MILFace& face, const MILFace& other, QVTagList& coedges) {
    if (other.IsNull()) return MILResult<int>(0);
    QVTagList own, theirs;
    int status = MIL_OK;
    if (!ProperLoopsInto(face, own, status)) return MILResult<int>(0, status);
    if (!ProperLoopsInto(other, theirs, status)) return MILResult<int>(0, status);
    // Walk the face with fewer loops; from the other face take the partners, which lie on this one.
    const bool fromOther = theirs.num_entry() < own.num_entry();
    // If this face has 3 loops and the other has 1, only that single loop is walked. With equal
    // counts this face's own loops are used.
    const QVTagList& loops = fromOther ? theirs : own;
    const MILFace& target = fromOther ? face : other;
    for (int i = 0; i < loops.num_entry(); ++i) {
        QVTagList cs;
        // Co-edges found in earlier loops stay in the list even though the value is 0.
        if (WalkLoopCoEdges(MILLoop(loops[i]), cs) < 0) return MILResult<int>(0);
        for (int j = 0; j < cs.num_entry(); ++j) {
            const MILCoEdge c(cs[j]);
            if (c.GetAdjacentFace() != target) continue;
            // The result must lie on this face, so a co-edge found on the other face is exchanged
            // for its partner, or skipped if it has none.
            const MILCoEdge found = fromOther ? c.GetPartner() : c;
            if (found.IsValid()) coedges.PushUnique(found.GetTag());
        }
    }
    return MILResult<int>(1);
}

// Walks a face the first time its tag is asked for and returns the stored entry afterwards. Later
// changes to the model are not noticed, so a memo must not be used across them. A failed read is
// stored too, with ok unset, and is not tried again.
const FaceAdjacencyMemo::Walk& FaceAdjacencyMemo::Of(const MILFace& face) {
    const auto found = m_walks.find(face.GetTag());
    if (found != m_walks.end()) return found->second;
    Walk walk;
    QVTagList loops;
    int status = MIL_OK;
    if (ProperLoopsInto(face, loops, status)) {
        walk.ok = 1;
        walk.loops = loops.num_entry();
        // As GetCoEdgesTowardFace walks: loop by loop, stopping at a loop without co-edges.
        for (int i = 0; i < loops.num_entry(); ++i) {
            QVTagList cs;
            if (WalkLoopCoEdges(MILLoop(loops[i]), cs) < 0) break;
            for (int j = 0; j < cs.num_entry(); ++j) {
                const MILCoEdge c(cs[j]);
                // A new entry starts at 0. Bit 1 records that some co-edge faces that neighbour,
                // and bit 2 that one of those has a partner. Two co-edges towards the same face,
                // one of them with a partner, leave 3.
                int& mark = walk.toward[c.GetAdjacentFace().GetTag()];
                mark |= 1;
                if (c.GetPartner().IsValid()) mark |= 2;
            }
        }
    }
    return m_walks.emplace(face.GetTag(), std::move(walk)).first->second;
}

int FaceAdjacencyMemo::SharesEdge(const MILFace& face, const MILFace& other) {
    if (other.IsNull()) return 0;
    // The map's nodes stay where they are as it grows, so both references hold.
    const Walk& own = Of(face);
    const Walk& theirs = Of(other);
    if (!own.ok || !theirs.ok) return 0;
    // The face with fewer loops is walked; from the other face only co-edges with partners count.
    const bool fromOther = theirs.loops < own.loops;
    const Walk& walked = fromOther ? theirs : own;
    const auto mark = walked.toward.find((fromOther ? face : other).GetTag());
    if (mark == walked.toward.end()) return 0;
    // Walking from the other face needs bit 2, because GetCoEdgesTowardFace can return a co-edge
    // of this face only through a partner.
    return (mark->second & (fromOther ? 2 : 1)) != 0 ? 1 : 0;
}

// Returns the first match in loop order and writes the same co-edge to the reference, null when
// there is none. The loop output is written only on a match.
MILCoEdge FindCoEdgeBetweenFaces(const MILFace& face, MILCoEdge& coedge, const MILFace& other, MILLoop* loop) {
    coedge = MILCoEdge();
    if (other.IsNull()) return coedge;
    MILLoop l = GetFirstProperLoop(face);
    // A cone's point loop has no partner co-edge and so no neighbour to offer; it is passed over
    // when it comes first.
    if (l.IsValid() && FaceKind(face) == MIL_SURFACE_CONE && IsPointLoop(l)) l = GetNextProperLoop(l);
    for (int n = 0; l.IsValid() && n < kMaxWalk; ++n, l = GetNextProperLoop(l)) {
        QVTagList cs;
        // A loop without co-edges ends the whole search, so loops after it are not looked at.
        if (WalkLoopCoEdges(l, cs) < 0) return coedge;
        for (int j = 0; j < cs.num_entry(); ++j) {
            const MILCoEdge c(cs[j]);
            if (c.GetAdjacentFace() == other) {
                coedge = c;
                if (loop) *loop = l;
                return coedge;
            }
        }
    }
    return coedge;
}

// The index runs on across loops: if the first loop has 4 co-edges and the third of the next loop
// matches, the result is 4 + 2 = 6. A cone's point loop is not skipped here, so its co-edge takes
// up an index.
MILResult<int> GetCoEdgeIndexTowardFace(const MILFace& face, const MILFace& other) {
    if (other.IsNull()) return MILResult<int>(-1);
    int passed = 0;
    MILLoop l = GetFirstProperLoop(face);
    for (int n = 0; l.IsValid() && n < kMaxWalk; ++n, l = GetNextProperLoop(l)) {
        QVTagList cs;
        if (WalkLoopCoEdges(l, cs) < 0) return MILResult<int>(-1);
        for (int j = 0; j < cs.num_entry(); ++j, ++passed) {
            if (MILCoEdge(cs[j]).GetAdjacentFace() == other) return MILResult<int>(passed);
        }
    }
    return MILResult<int>(-1);
}

MILCoEdge GetCoEdgeOfEdge(const MILFace& face, MILCoEdge& coedge, const MILEdge& edge) {
    coedge = MILCoEdge();
    QVTagList ofEdge, ofFace;
    edge.GetAllCoEdges(ofEdge);
    face.GetCoEdges(ofFace);
    for (int i = 0; i < ofEdge.num_entry(); ++i) {
        // An edge can have two co-edges on one face, as a seam does; the first in the edge's own
        // order is then taken.
        if (ofFace.find(ofEdge[i])) {
            coedge = MILCoEdge(ofEdge[i]);
            break;
        }
    }
    return coedge;
}

namespace {

void AddFacesAcross(const MILFace& face, const QVTagList& loops, QVTagList& faces) {
    for (int i = 0; i < loops.num_entry(); ++i) {
        QVTagList cs;
        WalkLoopCoEdges(MILLoop(loops[i]), cs);
        for (int j = 0; j < cs.num_entry(); ++j) {
            // A co-edge without a partner (the fin of a vertex loop, an open edge) has no face across.
            if (MILCoEdge(cs[j]).GetPartner().IsNull()) continue;
            const MILFace across = MILCoEdge(cs[j]).GetAdjacentFace();
            // Across a seam lies the face itself, which must not be listed as its own neighbour.
            if (across.IsValid() && across != face) faces.PushUnique(across.GetTag());
        }
    }
}

}  // namespace

MILResult<int> GetAdjacentFaces(const MILFace& face, QVTagList& faces) {
    QVTagList loops;
    int status = MIL_OK;
    if (!ProperLoopsInto(face, loops, status)) return MILResult<int>(0, status);
    AddFacesAcross(face, loops, faces);
    return MILResult<int>(faces.num_entry());
}

// A face that borders both an outer and an inner loop enters both lists and is counted twice.
MILResult<int> GetAdjacentFacesByLoopKind(const MILFace& face, QVTagList* outer, QVTagList* inner) {
    QVTagList outerLoops, innerLoops;
    const MILResult<int> r = ClassifyFaceLoops(face, &outerLoops, &innerLoops);
    if (r.GetStatus() != MIL_OK) return MILResult<int>(0, r.GetStatus());
    if (outer) AddFacesAcross(face, outerLoops, *outer);
    if (inner) AddFacesAcross(face, innerLoops, *inner);
    return MILResult<int>((outer ? outer->num_entry() : 0) + (inner ? inner->num_entry() : 0));
}

MILResult<int> FindAdjacentFaces(const MILFace& face, QVTagList& faces) { return GetAdjacentFaces(face, faces); }
MILResult<int> ListAdjacentFaces(const MILFace& face, QVTagList& faces) { return GetAdjacentFaces(face, faces); }
MILResult<int> FindAdjacentFacesByLoopKind(const MILFace& face, QVTagList* outer, QVTagList* inner) {
    return GetAdjacentFacesByLoopKind(face, outer, inner);
}
MILResult<int> ListAdjacentFacesByLoopKind(const MILFace& face, QVTagList* outer, QVTagList* inner) {
    return GetAdjacentFacesByLoopKind(face, outer, inner);
}

int AreFacesAdjacent(const MILFace& face, const MILFace& other) {
    MILCoEdge c;
    return FindCoEdgeBetweenFaces(face, c, other, nullptr).IsValid();
}

MILResult<int> GetVertexTags(const MILFace& face, QVTagList& vertices) {
    QVTagList edges;
    const MILResult<int> r = face.GetEdges(edges);
    if (r.GetStatus() != MIL_OK) return MILResult<int>(0, r.GetStatus());
    for (int i = 0; i < edges.num_entry(); ++i) {
        const MILEdge e(edges[i]);
        // A closed edge has the same vertex at both ends, and neighbouring edges share one, so
        // duplicates are filtered. Vertices that belong to no edge are not reported.
        vertices.PushUnique(e.GetStartVertex().GetTag());
        vertices.PushUnique(e.GetEndVertex().GetTag());
    }
    return MILResult<int>(vertices.num_entry());
}

// Succeeds only for a cone with exactly two outer loops, one of which is a point loop. A value of
// 0 with a good status means the face has another shape. On that result the apex is the origin and
// the loop outputs are untouched.
MILResult<int> GetConeApexAndLoops(const MILFace& face, QVPosition& apex, MILLoop* apexLoop, MILLoop* baseLoop) {
    apex = QVPosition(0.0, 0.0, 0.0);
    QVTagList outer;
    const MILResult<int> r = ClassifyFaceLoops(face, &outer, nullptr);
    if (r.GetStatus() != MIL_OK) return MILResult<int>(0, r.GetStatus());
    if (outer.num_entry() != 2) return MILResult<int>(0);
    if (FaceKind(face) != MIL_SURFACE_CONE) return MILResult<int>(0);
    MILLoop pointLoop, otherLoop;
    if (IsPointLoop(MILLoop(outer[0]))) {
        pointLoop = outer[0];
        otherLoop = outer[1];
    } else if (IsPointLoop(MILLoop(outer[1]))) {
        pointLoop = outer[1];
        otherLoop = outer[0];
    } else {
        return MILResult<int>(0);
    }
    QVPosition found;
    // The position goes to a local first, so apex keeps the origin if the query fails.
    const MILResult<int> a = pointLoop.GetConeApex(found);
    if (a.GetStatus() != MIL_OK || a.GetValue() != 1) return MILResult<int>(0);
    apex = found;
    if (apexLoop) *apexLoop = pointLoop;
    if (baseLoop) *baseLoop = otherLoop;
    return MILResult<int>(1);
}

// Compares the direction of turn at every corner of the outer loop and answers 0 as soon as one
// turns against the first. Only corners are examined, not how an edge bends between them. A cone
// with an apex loop is answered 0 before any of this.
MILResult<int> IsOuterLoopConvex(const MILFace& face) {
    QVPosition apex;
    if (GetConeApexAndLoops(face, apex, nullptr, nullptr).GetValue() == 1) return MILResult<int>(0);
    // A face without an outer loop (a torus ring between two winding circles) counts its outer loop's
    // edges as none; the null loop is not asked, which would report a failure for a plain answer.
    const MILLoop loop = GetOuterProperLoop(face);
    if (loop.IsNull()) return MILResult<int>(1);
    const int edgeCount = loop.GetEdgeCount().GetValue();
    // Loops of one or two edges are accepted without looking at their corners.
    if (edgeCount <= 2) return MILResult<int>(1);
    MILCoEdge c = loop.GetFirstCoEdge();
    double reference = 0.0;
    // Running once per edge includes the last corner, where the loop returns to its first co-edge.
    for (int i = 0; i < edgeCount && c.IsValid(); ++i) {
        double t0 = 0.0, t1 = 0.0;
        QVPosition endPos;
        c.GetStartEndParamsPos(&t0, &t1, nullptr, &endPos);
        QVUnitVector tangent1, normal;
        c.EvalAtParam(t1, nullptr, &tangent1, &normal);
        const MILCoEdge next = c.GetNext();
        double s0 = 0.0, s1 = 0.0;
        QVPosition nextStart;
        next.GetStartEndParamsPos(&s0, &s1, &nextStart, nullptr);
        QVUnitVector tangent2;
        // The tangent is needed at the corner itself, so the end of the next co-edge that meets
        // this one is chosen.
        next.EvalAtParam(nextStart == endPos ? s0 : s1, nullptr, &tangent2, nullptr);
        // The sign tells which way the loop turns as seen along the surface normal. With normal
        // +z, going from +x to +y gives 1, and going from +y to +x, as at a notch, gives -1.
        const double turn = normalise(tangent1 * tangent2) % normal;
        if (i == 0) {
            reference = turn;
        } else if ((turn < 0.0 && reference > 0.0) || (turn > 0.0 && reference < 0.0)) {
            return MILResult<int>(0);
        }
        c = next;
    }
    return MILResult<int>(1);
}
