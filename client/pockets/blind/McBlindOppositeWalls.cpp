// Opposite walls of a wall-chain pocket: the blends along the two wall walks, the faces on either
// side of the chain sorted by the side their normals face, the walls reaching farthest along and
// against the axis from the chain's longest connecting edge, and the move of a swept body onto a
// wall plane.
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

// Null comes back both for a face without the attribute and for an attribute without a feature.
// The optional second argument tells the two apart.
CflFeature* AttributedBlend(int face, int* attributed = nullptr) {
    McPocketCflFaceAttribute* attribute = GetMcPocketCflFaceAttribute(face);
    if (attributed)
        *attributed = attribute ? 1 : 0;
    return attribute ? attribute->GetFeature() : nullptr;
}

// Uses the normal at one inner point of the face. For a curved face that stands for the whole face
// in the side tests below.
QVUnitVector NormalInside(int face) {
    const QVFace f(face);
    return f.GetNormalAtPos(McPocketRunCache::GetFaceInnerPoint(f));
}

// The coedges of the faces of a that border faces of b.
QVTagList CoEdgesBordering(const AQVList<int>& a, const AQVList<int>& b) {
    QVTagList shared;
    for (int i = 0; i < a.GetCount(); ++i) {
        for (int k = 0; k < b.GetCount(); ++k) {
            // A face present in both lists is not paired with itself.
            if (a[i] == b[k])
                continue;
            shared.PushAllUnique(McPocketRunCache::GetSharedEdges(QVFace(a[i]), QVFace(b[k])));
        }
    }
    return shared;
}

} // namespace

// Looks across the outer loops of the faces owning the coedges, and collects each neighbour that
// carries a blend together with that blend. Results are added to what the lists already hold. The
// return value tells whether this call met a blend, even one already listed.
int CollectBlendNeighbours(const AQVList<int>& coedges, AQVList<int>& faces, AQVList<CflFeature*>& blends) {
    if (coedges.GetCount() == 0)
        return 0;
    int hit = 0;
    const AQVList<int> own = GetFacesOfCoEdges(coedges);
    for (int i = 0; i < own.GetCount(); ++i) {
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(QVFace(own[i]), &outer, nullptr);
        for (int k = 0; k < outer.num_entry(); ++k) {
            const QVFace g = QVCoEdge(outer[k]).GetAdjacentFace();
            CflFeature* blend = g.IsNull() ? nullptr : AttributedBlend(g.GetTag());
            if (!blend)
                continue;
            faces.AddUnique(g.GetTag());
            blends.AddUnique(blend);
            hit = 1;
        }
    }
    return hit;
}

// Gathers into local lists first, so the record stays unchanged when neither side has a blend.
// When one side has some, all four lists are replaced and those of the other side may become
// empty.
int CollectSideBlends(McWallPairRecord& record) {
    AQVList<CflFeature*> a;
    AQVList<CflFeature*> b;
    AQVList<int> af;
    AQVList<int> bf;
    CollectConvexBlendFeatures(record.ChainBlends, record.ChainCoEdges, a, af);
    CollectConvexBlendFeatures(record.ChainBlends, record.OtherCoEdges, b, bf);
    if (a.GetCount() == 0 && b.GetCount() == 0)
        return 0;
    record.ChainSideBlends = a;
    record.ChainSideBlendFaces = af;
    record.OtherSideBlends = b;
    record.OtherSideBlendFaces = bf;
    return 1;
}

// Steps over the convex outer edges of the chain faces and sorts the faces reached by their
// normal's side of the axis. With axis (1,0,0) a normal of (-1,0,0) goes to minus, (1,0,0) to
// plus, and (0,0,1) to neither. Chain faces and side blend faces are left out, so the side blends
// must already be in the record.
void CollectWallFacesBySide(const McWallPairRecord& record, AQVList<int>& plus, AQVList<int>& minus) {
    if (record.ChainFaces.GetCount() == 0)
        return;
    AQVList<int> blendFaces(record.ChainSideBlendFaces);
    blendFaces.AddAllUnique(record.OtherSideBlendFaces);
    const QVUnitVector& v = record.Axis;
    for (int i = 0; i < record.ChainFaces.GetCount(); ++i) {
        QVTagList convex;
        CollectConvexOuterCoEdges(QVFace(record.ChainFaces[i]), convex);
        for (int k = 0; k < convex.num_entry(); ++k) {
            const QVFace s = QVCoEdge(convex[k]).GetAdjacentFace();
            if (s.IsNull() || record.ChainFaces.Find(s.GetTag()) || blendFaces.Find(s.GetTag()))
                continue;
            const double along = NormalInside(s.GetTag()) % v;
            if (along < -QV_RESABS)
                minus.AddUnique(s.GetTag());
            else if (along > QV_RESABS)
                plus.AddUnique(s.GetTag());
        }
    }
    // The lists may hold faces from before this call that were never tested against the axis. This
    // pass removes those on the wrong side or perpendicular to it.
    FilterFacesByNormalSide(plus, minus, v);
}

// Works only on a pair of filled lists: if either is empty, the other is left unfiltered.
// Filtering can itself empty a list, so callers have to check the counts afterwards.
void FilterFacesByNormalSide(AQVList<int>& along, AQVList<int>& against, const QVVector& direction) {
    if (along.GetCount() == 0 || against.GetCount() == 0)
        return;
    AQVList<int> keptAlong;
    AQVList<int> keptAgainst;
    for (int i = 0; i < along.GetCount(); ++i) {
        if (!(NormalInside(along[i]) % direction < QV_RESABS))
            keptAlong.Add(along[i]);
    }
    for (int i = 0; i < against.GetCount(); ++i) {
        if (!(NormalInside(against[i]) % direction > -QV_RESABS))
            keptAgainst.Add(against[i]);
    }
    along = keptAlong;
    against = keptAgainst;
}

// Adds the blend's support faces, from both sides, that are not in faces. An empty faces list adds
// nothing, rather than every support.
void AddCflSupportFacesNotIn(CflFeature* blend, const AQVList<int>& faces, AQVList<int>& out) {
    CflFeatureData* data = blend ? blend->GetData() : nullptr;
    if (faces.GetCount() == 0 || !data)
        return;
    for (const AQVList<int>* side : {&data->GetSide1Faces(), &data->GetSide2Faces()}) {
        for (int i = 0; i < side->GetCount(); ++i) {
            if (!faces.Find((*side)[i]))
                out.AddUnique((*side)[i]);
        }
    }
}

// For each blend met across the coedges, moves attention from the blend to what it rests on: the
// blend face leaves others, and its supports outside faces enter out.
void CollectBlendSupportFaces(const AQVList<int>& coedges, const AQVList<int>& faces, AQVList<int>& out,
                              AQVList<int>& others) {
    if (coedges.GetCount() == 0 || faces.GetCount() == 0)
        return;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVFace g = QVCoEdge(coedges[i]).GetAdjacentFace();
        CflFeature* blend = g.IsNull() ? nullptr : AttributedBlend(g.GetTag());
        if (!blend)
            continue;
        others.Remove(g.GetTag());
        AddCflSupportFacesNotIn(blend, faces, out);
    }
}

// Measures how far the coedge extends along direction from the reference edge's midpoint, using
// the feet of its start, middle and end on that line. With the middle at 4, the start at 7 and the
// end at 1, the reach is 7 at the start.
void McBlindPocketRecognizer::GetCoEdgeReach(const QVEdge& reference, const QVCoEdge& coedge,
                                             const QVVector& direction, double& reach, QVPosition& position) {
    if (direction == QVNullVector || reference.IsNull() || coedge.IsNull())
        return;
    const QVPosition m = reference.GetMidPos();
    const QVPosition pm = coedge.GetMidPos().project(m, direction);
    const QVPosition ps = GetCoEdgeStartPos(coedge).project(m, direction);
    const QVPosition pe = GetCoEdgeEndPos(coedge).project(m, direction);
    // A coedge whose middle lies behind the reference does not count. Here and at the later exits
    // reach keeps the caller's value, since it is assigned only at the very end.
    if ((pm - m) % direction < -QV_RESABS)
        return;
    position = pm;
    double current = pm.distance(m);
    const double ds = ps.distance(m);
    if (ds > current + QV_RESABS) {
        // The distances have no sign, so an end that looks farther out may lie on the other side
        // of the reference. Such a coedge is given up.
        if ((ps - m) % direction < -QV_RESABS)
            return;
        current = ds;
        position = ps;
    }
    const double de = pe.distance(m);
    if (de > current + QV_RESABS) {
        if ((pe - m) % direction < -QV_RESABS)
            return;
        current = de;
        position = pe;
    }
    reach = current;
}

// Narrows faces from the candidates to those owning or bordering the farthest coedges. Reaches of
// 5, 8, 8 and 3 go as follows: 5 is kept, the first 8 clears the list, the second 8 joins it as a
// tie, and 3 is skipped.
int McBlindPocketRecognizer::FindFarthestWallCoEdges(const QVVector& direction, const QVEdge& reference,
                                                     const QVTagList& coedges, AQVList<int>& faces,
                                                     QVPosition& position) {
    if (direction == QVNullVector || reference.IsNull() || faces.GetCount() == 0 || coedges.num_entry() == 0)
        return 0;
    double best = 0.0;
    AQVList<int> reached;
    QVPosition at;
    int result = 0;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        double r = 0.0;
        QVPosition rp;
        GetCoEdgeReach(reference, c, direction, r, rp);
        if (r < best - QV_RESABS)
            continue;
        if (r >= best + QV_RESABS)
            reached.RemoveAll();
        best = r;
        at = rp;
        const int own = c.GetFace().GetTag();
        const int across = c.GetAdjacentFace().GetTag();
        // The coedge's own face is preferred; the face across is taken only if the own one is no
        // candidate. If neither is listed, no face is added although the result becomes 1, so
        // callers must still check that faces is not empty.
        if (faces.Find(own))
            reached.AddUnique(own);
        else if (faces.Find(across))
            reached.AddUnique(across);
        result = 1;
    }
    faces = reached;
    position = at;
    return result;
}

// Finds the two walls facing each other over the chain and the width between them. Candidates come
// from the side blends and the chain's convex neighbours, and the farthest on each side win. The
// record is written only after every test has passed.
int McBlindPocketRecognizer::FindOppositeWallPair(McWallPairRecord& record) {
    if (record.ChainCoEdges.GetCount() == 0 || record.OtherCoEdges.GetCount() == 0 ||
        record.ChainFaces.GetCount() == 0)
        return 0;
    AQVList<int> minus;
    AQVList<int> plus;
    CollectBlendSideFaces(record.ChainCoEdges, record.ChainFaces, minus);
    CollectBlendSideFaces(record.OtherCoEdges, record.ChainFaces, plus);
    CollectWallFacesBySide(record, plus, minus);
    if (plus.GetCount() == 0 || minus.GetCount() == 0)
        return 0;
    // The side blends count as part of the chain here, so a wall that meets the chain only through
    // a blend still contributes coedges.
    AQVList<int> around(record.ChainFaces);
    around.AddAllUnique(record.ChainSideBlendFaces);
    around.AddAllUnique(record.OtherSideBlendFaces);
    const QVTagList plusCoEdges = CoEdgesBordering(plus, around);
    const QVTagList minusCoEdges = CoEdgesBordering(minus, around);
    AQVList<int> walk;
    AQVList<int> edges;
    if (!ChainFacesByAdjacency(QVFace(record.ChainFaces[0]), record.ChainFaces, walk, edges))
        return 0;
    // The longest connecting edge gives one common origin for both directions; on equal lengths
    // the first stays. If there are no edges it remains null and the searches below return 0.
    QVEdge longest;
    double length = -1.0;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const double l = QVEdge(edges[i]).GetLength();
        if (longest.IsNull() || l > length + QV_RESABS) {
            longest = QVEdge(edges[i]);
            length = l;
        }
    }
    QVPosition plusAt;
    QVPosition minusAt;
    // Both searches project onto the same line through the same midpoint, so the two positions
    // differ only along the axis. Reaches of 6 along it and 4 against it give a width of 10.
    if (!FindFarthestWallCoEdges(record.Axis, longest, plusCoEdges, plus, plusAt) ||
        !FindFarthestWallCoEdges(-record.Axis, longest, minusCoEdges, minus, minusAt))
        return 0;
    if (plusAt == minusAt || plus.GetCount() == 0 || minus.GetCount() == 0)
        return 0;
    record.Walls1 = plus;
    record.Walls2 = minus;
    record.Position1 = plusAt;
    record.Position2 = minusAt;
    record.Width = minusAt.distance(plusAt);
    return 1;
}

// Shifts the body along direction until the inner point of its first face lies in the plane
// through position. With that point at (0,0,2), position (5,5,9) and direction (0,0,1), s is 7 and
// the shift is (0,0,7); the sideways offset is ignored. The direction must have unit length,
// because it enters both s and the shift.
void McBlindPocketRecognizer::MoveBodyToPlane(const QVBody& body, const QVPosition& position,
                                              const QVVector& direction) {
    if (body.IsNull())
        return;
    const QVFace first = body.GetFirstFace();
    if (first.IsNull())
        return;
    const QVPosition q = McPocketRunCache::GetFaceInnerPoint(first);
    const double s = (position - q) % direction;
    QVBody moved(body);
    moved.Transform(GetTranslateTransf(s * direction));
}
