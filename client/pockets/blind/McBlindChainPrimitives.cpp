// Wall-chain primitives: the face lists of a chain, blend splits, lengths, concave steps between
// faces, the greedy chaining of faces by adjacency, the start position of a chain, the wall coedge
// most aligned with a direction, and the vertex and box lookups the chain tests share.
#include <cfloat>
#include <cmath>

#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

// A null edge yields 8, a value outside the codes 0 to 3 that this file tests for.
// HasConcaveTagEdge therefore passes over it, while HasSharpStepBetweenFaces, which accepts only 0
// and 2 as harmless, counts it as a sharp step.
int CachedEdgeCode(const QVEdge& edge) {
    if (edge.IsNull())
        return 8;
    return McPocketRunCache::GetEdgeConvexity(edge);
}

// The outer-loop coedges of the face whose convexity code (at the coedge) is a or b.
void CollectOuterCoEdgesWithCode(const QVFace& face, int a, int b, QVTagList& out) {
    // Results are added to out without emptying it, so a caller can gather the coedges of several
    // faces in one list.
    if (face.IsNull())
        return;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(outer[i]));
        if (code == a || code == b)
            out.PushUnique(outer[i]);
    }
}

} // namespace

AQVList<int> GetFacesOfCoEdges(const AQVList<int>& coedges) {
    AQVList<int> faces;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVFace face = QVCoEdge(coedges[i]).GetFace();
        // Coedges without a face are skipped and repeated faces merge, so the result may be
        // shorter than the chain and its indices do not match those of the coedges.
        if (!face.IsNull())
            faces.AddUnique(face.GetTag());
    }
    return faces;
}

AQVList<int> GetSideFacesOfChain(const AQVList<int>& coedges, const AQVList<int>& faces) {
    AQVList<int> sides;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        const QVFace own = coedge.GetFace();
        if (!own.IsNull() && !faces.Find(own.GetTag())) {
            sides.AddUnique(own.GetTag());
            // A coedge contributes at most one face. With faces {5}, a coedge on face 9 gives 9
            // here, and a coedge on face 5 bordering 9 gives 9 through the lookup below, still
            // listed once.
            continue;
        }
        const QVFace across = coedge.GetAdjacentFace();
        if (!across.IsNull() && !faces.Find(across.GetTag()))
            sides.AddUnique(across.GetTag());
    }
    return sides;
}

AQVList<CflFeature*> SplitBlendFaces(const AQVList<int>& faces, AQVList<int>& plain) {
    AQVList<CflFeature*> blends;
    for (int i = 0; i < faces.GetCount(); ++i) {
        McPocketCflFaceAttribute* attribute = GetMcPocketCflFaceAttribute(faces[i]);
        // An attribute without a feature is treated like no attribute, so that face goes to plain.
        // Several faces of one blend give a single feature entry.
        CflFeature* feature = attribute ? attribute->GetFeature() : nullptr;
        if (feature)
            blends.AddUnique(feature);
        else
            plain.AddUnique(faces[i]);
    }
    return blends;
}

void CollectConcaveOuterCoEdges(const QVFace& face, QVTagList& coedges) {
    CollectOuterCoEdgesWithCode(face, 1, 3, coedges);
}

void CollectConvexOuterCoEdges(const QVFace& face, QVTagList& coedges) {
    CollectOuterCoEdgesWithCode(face, 0, 2, coedges);
}

// Lengths add up per list entry: two coedges of the same edge count its length twice, and an empty
// list gives 0.
double GetCoEdgeListLength(const AQVList<int>& coedges) {
    double length = 0.0;
    for (int i = 0; i < coedges.GetCount(); ++i)
        length += GetCoEdgeCurveLength(QVCoEdge(coedges[i]));
    return length;
}

double GetCoEdgeTagListLength(const QVTagList& coedges) {
    double length = 0.0;
    for (int i = 0; i < coedges.num_entry(); ++i)
        length += GetCoEdgeCurveLength(QVCoEdge(coedges[i]));
    return length;
}

int IsChainSpanValid(const AQVList<int>& coedges) {
    if (coedges.GetCount() < 2)
        return 0;
    const AQVList<int> faces = GetFacesOfCoEdges(coedges);
    if (faces.GetCount() == 1) {
        // The start value 7 differs from the 0 tested below, so a single-face chain is rejected
        // only when the call really writes 0 into type.
        int type = 7;
        int fromCache = 0;
        QVFace(faces[0]).GetSimplifiedSurfaceType(type, fromCache);
        if (type == 0)
            return 0;
    }
    return 1;
}

int HasSharpStepBetweenFaces(const AQVList<int>& faces) {
    for (int i = 0; i + 1 < faces.GetCount(); ++i) {
        const QVCoEdge shared =
            McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(faces[i]), QVFace(faces[i + 1]));
        // Neighbours in the list need not touch; a pair without a shared coedge is no step and
        // does not end the search.
        if (shared.IsNull())
            continue;
        const int code = CachedEdgeCode(shared.GetEdge());
        if (code != 0 && code != 2)
            return 1;
    }
    return 0;
}

int HasConcaveTagEdge(const QVTagList& coedges) {
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int code = CachedEdgeCode(QVCoEdge(coedges[i]).GetEdge());
        if (code == 1 || code == 3)
            return 1;
    }
    return 0;
}

int HasConcaveStepAlongChain(const AQVList<int>& coedges) {
    // Each face appears once, in first-met order, so coedges on faces A, A, B lead to one
    // comparison, A with B. Unlike HasSharpStepBetweenFaces, every edge the pair shares is
    // examined, not just one coedge.
    const AQVList<int> faces = GetFacesOfCoEdges(coedges);
    for (int i = 0; i + 1 < faces.GetCount(); ++i) {
        const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(faces[i]), QVFace(faces[i + 1]));
        if (shared.num_entry() > 0 && HasConcaveTagEdge(shared))
            return 1;
    }
    return 0;
}

int HasConcaveCommonEdge(const AQVList<int>& faces) {
    if (faces.GetCount() == 0)
        return 0;
    // Counts shared edges to tell "touching without a concave edge" from "not touching". Two faces
    // sharing two convex edges give 2 and the result 0; a single face forms no pair, so the count
    // stays 0 and the result is 1.
    int common = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        for (int j = i + 1; j < faces.GetCount(); ++j) {
            const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(faces[i]), QVFace(faces[j]));
            common += shared.num_entry();
            if (HasConcaveTagEdge(shared))
                return 1;
        }
    }
    return common > 0 ? 0 : 1;
}

// The walk never backtracks. If A borders B and C, but B borders only A, the list A, B, C started
// at A goes to B, finds no way on and returns 0 with chain A, B. A failed entry check leaves chain
// untouched; edges is only added to, never emptied.
int ChainFacesByAdjacency(const QVFace& start, const AQVList<int>& faces, AQVList<int>& chain,
                          AQVList<int>& edges) {
    if (start.IsNull() || faces.GetCount() == 0 || !faces.Find(start.GetTag()))
        return 0;
    chain.RemoveAll();
    chain.Add(start.GetTag());
    AQVList<int> remaining;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (faces[i] != start.GetTag())
            remaining.AddUnique(faces[i]);
    }
    QVFace current = start;
    // Starting at 1 lets a list holding only the start face skip the loop and report success.
    int progressed = 1;
    while (remaining.GetCount() > 0 && progressed) {
        progressed = 0;
        for (int i = 0; i < remaining.GetCount(); ++i) {
            const int r = remaining[i];
            if (chain.Find(r))
                continue;
            const QVCoEdge between = McPocketRunCache::GetCoEdgeBetweenFaces(current, QVFace(r));
            if (between.IsNull())
                continue;
            edges.AddUnique(between.GetEdge().GetTag());
            chain.AddUnique(r);
            remaining.Remove(r);
            current = QVFace(r);
            progressed = 1;
            // The scan must restart here, because remaining has just shrunk and the next face has
            // to border the new current one.
            break;
        }
    }
    return progressed;
}

QVPosition GetChainStartPosition(const AQVList<int>& chain, const QVPosition& first, const QVPosition& second,
                                 const AQVList<int>& firstEnd, const AQVList<int>& secondEnd, int& found) {
    found = 0;
    QVPosition result = first;
    for (int i = 0; i < firstEnd.GetCount() && !found; ++i) {
        if (chain.Find(firstEnd[i])) {
            found = 1;
            result = first;
        }
    }
    for (int i = 0; i < secondEnd.GetCount() && !found; ++i) {
        if (chain.Find(secondEnd[i])) {
            found = 1;
            result = second;
        }
    }
    return result;
}

QVVector GetInFaceNormal(const QVCoEdge& coedge) {
    if (coedge.IsNull())
        return QVNullVector;
    const QVFace face = coedge.GetFace();
    if (face.IsNull())
        return QVNullVector;
    const QVUnitVector t = coedge.GetMidTangent();
    const QVUnitVector n = face.GetNormalAtPos(coedge.GetMidPos());
    // The cross product lies in the face's tangent plane, square to the edge: normal (0,0,1) and
    // tangent (1,0,0) give (0,1,0).
    return normalise(n * t);
}

QVCoEdge FindMostAlignedWallCoEdge(const AQVList<int>& coedges, const QVVector& direction) {
    QVCoEdge best;
    // The lowest possible score lets the first eligible coedge win even when its alignment is 0.
    double score = -DBL_MAX;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge s(coedges[i]);
        if (s.IsNull() || parallel(s.GetMidTangent(), direction) != 0)
            continue;
        // The sign is dropped, so products of 0.3 and -0.9 select the second coedge. Its normal
        // may then point against the direction, which OrientAlongWallCoEdge can correct by
        // reversing the direction.
        const double value = std::fabs(GetInFaceNormal(s) % direction);
        if (value > score) {
            best = s;
            score = value;
        }
    }
    return best;
}

void OrientAlongWallCoEdge(const QVCoEdge& coedge, QVVector& direction) {
    if (coedge.IsNull())
        return;
    if (GetInFaceNormal(coedge) % direction < 0.0)
        direction = -direction;
}

QVVertex GetEdgeVertexAt(const QVCoEdge& coedge, const QVPosition& position) {
    const QVEdge edge = coedge.IsNull() ? QVEdge() : coedge.GetEdge();
    if (edge.IsNull())
        return QVVertex();
    const QVVertex start = GetEdgeStartVertex(edge);
    if (!start.IsNull() && start.GetPoint().GetValue() == position)
        return start;
    // The end vertex is returned without comparing its point, so a position at neither end also
    // lands here.
    return GetEdgeEndVertex(edge);
}

void CollectConvexEdgeCoEdgesAtVertex(const QVVertex& vertex, AQVList<int>& coedges) {
    if (vertex.IsNull())
        return;
    QVTagList edges;
    McPocketRunCache::GetVertexEdges(vertex.GetTag(), edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        // Only code 0 passes; code 2, which CollectConvexOuterCoEdges also accepts, is left out.
        if (CachedEdgeCode(edge) != 0)
            continue;
        const QVCoEdge first = GetEdgeFirstCoEdge(edge);
        if (!first.IsNull())
            coedges.AddUnique(first.GetTag());
    }
}

int BoxContainsPositionInTwoAxes(const QVBox& box, const QVPosition& position) {
    // One axis may be missed by any distance. For a box from 0 to 10 on each axis, (5,5,40) scores
    // 2 and counts as inside, while (5,40,40) scores 1 and does not.
    const int inside = (box.x_range() >> position.x() ? 1 : 0) + (box.y_range() >> position.y() ? 1 : 0) +
                       (box.z_range() >> position.z() ? 1 : 0);
    return inside >= 2 ? 1 : 0;
}
