// Refinements of a filled pocket candidate before it becomes a feature: blends lying along the rim
// take the place of the rim faces they replace, and the rim of a pocket whose walls stand in an
// inner loop of the face above is matched to that loop.
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

// The faces across the outer-loop coedges of the faces, repeats kept.
AQVList<int> LoopAdjacentFaces(const AQVList<int>& faces) {
    AQVList<int> result;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer;
        GetFaceOuterInnerLoops(QVFace(faces[i]), &outer, nullptr);
        for (int l = 0; l < outer.num_entry(); ++l) {
            QVTagList coedges;
            QVLoop(outer[l]).GetCoEdges(coedges);
            for (int k = 0; k < coedges.num_entry(); ++k) {
                const QVFace across = QVCoEdge(coedges[k]).GetAdjacentFace();
                if (!across.IsNull())
                    result.Add(across.GetTag());
            }
        }
    }
    return result;
}

int AnyIn(const AQVList<int>& faces, const AQVList<int>& list) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (list.Find(faces[i]))
            return 1;
    return 0;
}

int SignCode(CflFeature* x) {
    return x->GetGeom() ? x->GetGeom()->GetAngleType() : 0;
}

// The coedge of the face that borders the other face (null when they do not meet).
QVCoEdge CoEdgeBordering(const QVFace& face, const QVFace& other) {
    QVTagList all;
    GetFaceOuterInnerLoops(face, &all, nullptr);
    QVTagList inner;
    GetFaceOuterInnerLoops(face, nullptr, &inner);
    for (int i = 0; i < inner.num_entry(); ++i)
        all.push(inner[i]);
    for (int l = 0; l < all.num_entry(); ++l) {
        QVTagList coedges;
        QVLoop(all[l]).GetCoEdges(coedges);
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const QVCoEdge c(coedges[k]);
            if (c.GetAdjacentFace().GetTag() == other.GetTag())
                return c;
        }
    }
    return QVCoEdge();
}

int IsInnerLoopOf(const QVLoop& loop, const QVFace& face) {
    QVTagList inner;
    GetFaceOuterInnerLoops(face, nullptr, &inner);
    return inner.find(loop.GetTag()) ? 1 : 0;
}

} // namespace

void McBlindPocketRecognizer::AbsorbRimBlends(McPocketRecord* candidate) {
    if (!candidate)
        return;
    const AQVList<CflFeature*> blends(candidate->Blends);
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* x = blends[i];
        if (!x || !x->GetData() || SignCode(x) == 1)
            continue;
        CflFeatureData* data = x->GetData();
        const AQVList<int> around = LoopAdjacentFaces(data->GetBlendFaces());
        const AQVList<int> side1(data->GetSide1Faces());
        const AQVList<int> side2(data->GetSide2Faces());
        AQVList<int> sides(side1);
        for (int k = 0; k < side2.GetCount(); ++k)
            sides.Add(side2[k]);
        if (IsRimBlend(candidate, sides, around)) {
            ReplaceRimFacesByBlend(x, side1.GetCount(), side1, candidate);
            ReplaceRimFacesByBlend(x, side2.GetCount(), side2, candidate);
        }
    }
}

int McBlindPocketRecognizer::IsRimBlend(McPocketRecord* candidate, const AQVList<int>& sides,
                                        const AQVList<int>& around) {
    if (!candidate)
        return 0;
    int count = 0;
    for (int i = 0; i < sides.GetCount(); ++i) {
        if (candidate->WallFaces.Find(sides[i]) || candidate->Faces3.Find(sides[i]))
            ++count;
        if (count > 1)
            return 0;
    }
    if (!AnyIn(candidate->FloorFaces, around) || !AnyIn(candidate->WallFaces, around))
        return 0;
    if (!AnyIn(candidate->Faces5, around) && !AnyIn(candidate->Faces6, around))
        return 0;
    return AnyIn(candidate->Faces3, around);
}

void McBlindPocketRecognizer::ReplaceRimFacesByBlend(CflFeature* x, int count, const AQVList<int>& faces,
                                                     McPocketRecord* candidate) {
    if (!x || !candidate || !x->GetData())
        return;
    AQVList<int> kept;
    candidate->CollectFaces2And7(kept);
    kept.AddAllUnique(candidate->WallFaces);
    const AQVList<int>& blendFaces = x->GetData()->GetBlendFaces();
    for (int i = 0; i < count && i < faces.GetCount(); ++i) {
        const int v = faces[i];
        if (kept.Find(v))
            continue;
        for (int j = 0; j < candidate->Faces9.GetCount(); ++j) {
            if (candidate->Faces9[j] != v)
                continue;
            while (candidate->Faces3.Remove(v)) {
            }
            candidate->Faces9.remove(j);
            candidate->AuxFlag3 = 0;
            while (candidate->Blends.Remove(x)) {
            }
            candidate->Faces3.AddAllUnique(blendFaces);
            candidate->Faces9.InsertAt(blendFaces.GetCount() > 0 ? blendFaces[0] : 0, j);
        }
    }
}

void McBlindPocketRecognizer::MatchInnerRim(McPocketRecord* candidate) {
    if (!candidate || candidate->Faces3.GetCount() == 0 || candidate->Faces6.GetCount() == 0 ||
        candidate->WallFaces.GetCount() == 0)
        return;
    const AQVList<int>& walls = candidate->WallFaces;
    if (walls.GetCount() > 1) {
        bool shared = false;
        for (int i = 0; i < walls.GetCount() && !shared; ++i)
            for (int j = i + 1; j < walls.GetCount() && !shared; ++j)
                shared = McPocketRunCache::GetSharedEdges(QVFace(walls[i]), QVFace(walls[j])).num_entry() > 0;
        if (!shared)
            return;
    }
    if (!IsBottomEnclosedByWalls(candidate))
        return;
    const QVFace u(candidate->Faces6[0]);
    const QVCoEdge border = CoEdgeBordering(QVFace(walls[0]), u);
    if (border.IsNull())
        return;
    const QVLoop loop = QVCoEdge(border.GetPartner()).GetLoop();
    if (!IsInnerLoopOf(loop, u))
        return;
    QVTagList loopCoEdges;
    loop.GetCoEdges(loopCoEdges);
    AQVList<int> w(walls);
    AQVList<int> q;
    if (!CollectInnerRimFaces(candidate, loopCoEdges, q, w))
        return;
    if (w.GetCount() != loopCoEdges.num_entry())
        return;
    candidate->Faces3.RemoveAll();
    candidate->WallFaces = w;
    candidate->Faces9 = q;
    candidate->InnerRimCoEdges.RemoveAll();
    for (int i = 0; i < loopCoEdges.num_entry(); ++i)
        candidate->InnerRimCoEdges.Add(loopCoEdges[i]);
    candidate->HasInnerRim = 1;
}

int McBlindPocketRecognizer::IsBottomEnclosedByWalls(McPocketRecord* candidate) {
    if (!candidate || candidate->FloorFaces.GetCount() == 0)
        return 0;
    McPocketRecognitionContext context;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(QVFace(candidate->FloorFaces[0]), &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge c(outer[i]);
        const QVFace s = c.GetAdjacentFace();
        CflFeature* blend = nullptr;
        if (!s.IsNull() && context.GetFaceCflFeature(s.GetTag(), blend) && blend && blend->GetData()) {
            const AQVList<int>& side1 = blend->GetData()->GetSide1Faces();
            const AQVList<int>& side2 = blend->GetData()->GetSide2Faces();
            if (side1.GetCount() > 0 && side2.GetCount() > 0) {
                if (!candidate->WallFaces.Find(side1[0]) && !candidate->WallFaces.Find(side2[0]))
                    return 0;
                continue;
            }
        }
        if (!candidate->WallFaces.Find(s.GetTag()) && context.GetCode(c) != 0)
            return 0;
    }
    return 1;
}

int McBlindPocketRecognizer::CollectInnerRimFaces(McPocketRecord* candidate, const QVTagList& loop,
                                                  AQVList<int>& rim, AQVList<int>& walls) {
    if (!candidate)
        return 0;
    const int n = loop.num_entry();
    for (int i = 0; i < n; ++i) {
        const QVCoEdge e(loop[i]);
        const QVCoEdge partner(e.GetPartner());
        QVCoEdge found;
        m_context.FindOppositeCoEdgeAcrossBlends(partner, found, 0, 0, 0, 0);
        if (found.IsNull())
            return 0;
        const int a = partner.GetFace().GetTag();
        rim.Add(a);
        if (m_context.GetCode(found) != 0 || candidate->FloorFaces.Find(a) || candidate->Faces9.Find(a))
            continue;
        const QVFace before = QVCoEdge(loop[i == 0 ? n - 1 : i - 1]).GetAdjacentFace();
        const QVCoEdge between = CoEdgeBordering(before, QVFace(a));
        if (between.IsNull())
            return 0;
        const int code = m_context.GetCode(between);
        if ((code != 1 && code != 3) || HasConcaveInnerLoop(QVFace(a)))
            return 0;
        walls.AddUnique(a);
    }
    return 1;
}

int McBlindPocketRecognizer::HasConcaveInnerLoop(const QVFace& face) {
    QVTagList inner;
    GetFaceOuterInnerLoops(face, nullptr, &inner);
    for (int l = 0; l < inner.num_entry(); ++l) {
        QVTagList coedges;
        QVLoop(inner[l]).GetCoEdges(coedges);
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(coedges[k]));
            if (code == 1 || code == 3)
                return 1;
        }
    }
    return 0;
}

void McBlindPocketRecognizer::FinishCandidate(McPocketRecord*) {
    // Nothing is left to settle on a candidate once its rim is matched.
}
