// Whether a created feature stays: its slot chain, overhangs over the edges of its end faces, a
// single end face blocked from below, and inner loops in the walls of its blind slots. Also the
// choice of islands that bring CSF faces not taken yet, when islands are re-attached.
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "profiles/QVFaceUtil.h"

namespace {

int AcceptHasInnerLoops(int face) {
    if (face == 0)
        return 0;
    QVTagList inner;
    GetFaceOuterInnerLoops(QVFace(face), nullptr, &inner);
    return inner.GetCount() > 0 ? 1 : 0;
}

int AcceptAnyInnerLoops(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (AcceptHasInnerLoops(faces[i]))
            return 1;
    return 0;
}

int AcceptIsPlanar(int face) { return face != 0 && QVFaceUtil().GetFaceKindCached(face) == 0 ? 1 : 0; }

} // namespace

int CMfgMcPocketMapper::CheckSlotChain(CMfgFeature* feature, CMfgMcPocketInfo* record, CMfgPtrList& chain,
                                       int& reject) {
    if (!feature) {
        reject = 0;
        return 1;
    }
    const int hasVsf = record && record->m_vsfFaces.GetCount() > 0 ? 1 : 0;
    chain.AddTail(feature);
    CMfgFeature* next = nullptr;
    feature->GetNextFeature(next);
    // A chain never holds a feature twice; the guard keeps a linked ring from looping.
    for (int guard = 0; next && guard < 10000 && !chain.Find(next); ++guard) {
        chain.AddTail(next);
        CMfgFeature* after = nullptr;
        next->GetNextFeature(after);
        next = after;
    }
    for (auto pos = chain.GetHeadPosition(); pos;) {
        auto* member = static_cast<CMfgFeature*>(chain.GetNext(pos));
        if (!member)
            continue;
        auto* slot = dynamic_cast<CMfgMillingFeature*>(member);
        if (member->GetType() != 6 || !slot) {
            reject = 0;
            break;
        }
        if (slot->GetEndType() == 1) {
            AQVList<int> ends;
            slot->GetCEFs(ends);
            if (AcceptAnyInnerLoops(ends)) {
                reject = 0;
                return 1;
            }
        } else if (!hasVsf) {
            reject = 0;
            break;
        }
    }
    return 1;
}

int CMfgMcPocketMapper::CheckEndFaceOverhangs(CMfgMcPocketInfo* record, int& reject) {
    reject = 0;
    if (!record)
        return 1;
    for (int i = 0; i < record->m_cefFaces.GetCount() && reject == 0; ++i) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(record->m_cefFaces[i]), &outer, nullptr);
        for (int c = 0; c < outer.GetCount() && reject == 0; ++c)
            IsOverhangingOppositeEdge(outer[c], reject);
    }
    return 1;
}

void CMfgMcPocketMapper::IsOverhangingOppositeEdge(int coedge, int& overhang) {
    if (coedge == 0)
        return;
    const QVCoEdge c(coedge);
    const QVFace a = c.GetFace();
    const QVCoEdge p = GetPartnerCoEdge(c);
    if (a.IsNull() || p.IsNull() || !AcceptIsPlanar(a.GetTag()))
        return;
    const QVEdge edgeC = p.GetEdge();
    QVTagList opposite;
    GeomUtil().FindOppositeCoEdges(p, &opposite, 0, 0, 0);
    const QVUnitVector n = a.GetPlaneNormal();
    // The point inside the face, through which the ends of an opposite edge are projected, is
    // found for the first opposite edge that gets that far.
    QVPosition inside;
    bool hasInside = false;
    for (int i = 0; i < opposite.GetCount(); ++i) {
        const QVCoEdge q(opposite[i]);
        const int code = q.GetConvexity();
        if (code == 0 || code == 2)
            continue;
        const QVFace s = q.GetAdjacentFace();
        if (s.IsNull() || !(AcceptIsPlanar(a.GetTag()) || AcceptIsPlanar(s.GetTag())))
            continue;
        if (parallel(QVVector(n), QVVector(s.GetPlaneNormal())) == 0)
            continue;
        const QVEdge edgeQ = q.GetEdge();
        if ((edgeQ.GetMidPos() - edgeC.GetMidPos()) % QVVector(n) <= 0.0)
            continue;
        QVPosition start, end;
        if (GetEdgeEndPoints(edgeQ, &start, &end) == 0)
            continue;
        if (!hasInside) {
            inside = GetFaceInteriorPoint(a);
            hasInside = true;
        }
        const QVPosition s0 = start.project_on_plane(inside, n);
        const QVPosition s1 = end.project_on_plane(inside, n);
        if (edgeC.IsOnEdge(s0) == 1 && edgeC.IsOnEdge(s1) == 1) {
            overhang = 1;
            return;
        }
    }
}

int CMfgMcPocketMapper::CheckBlockedSingleEndFace(CMfgMcPocketInfo* record, int& reject) {
    reject = 0;
    if (!record || record->m_cefFaces.GetCount() != 1)
        return 1;
    if (record->m_vsfFaces.GetCount() == 0 && record->m_auxVirtualFaces.GetCount() == 0)
        return 1;
    const int end = record->m_cefFaces[0];
    const QVVector axis(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    if (axis.len() < QV_RESNOR)
        return 1;
    const QVUnitVector up(axis);
    const QVVector v = -1.0 * record->m_maxDepth * QVVector(up);
    const QVPosition moved = GetFaceInteriorPoint(QVFace(end)) + v;
    const QVBox shadow = GetProjectedBox(QVFace(end).GetBox(), moved, QVUnitVector(-1.0 * QVVector(up)));
    AQVList<int> candidates;
    CollectSefSideNeighbours(record, candidates);
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const int q = candidates[i];
        if (!AcceptIsPlanar(q) || FaceHasConcaveEdgeToVsf(q, record) == 0)
            continue;
        if (!(QVFace(q).GetBox() && shadow))
            continue;
        if (TranslatedFaceMeetsFace(q, end, v) == 1) {
            reject = 1;
            return 1;
        }
    }
    return 1;
}

int CMfgMcPocketMapper::CheckChainInnerLoops(CMfgPtrList& chain, int& reject) {
    if (chain.GetCount() == 1)
        return 1;
    for (auto pos = chain.GetHeadPosition(); pos;) {
        auto* slot = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(chain.GetNext(pos)));
        if (!slot || slot->GetType() != 6 || slot->GetEndType() != 1)
            continue;
        AQVList<int> walls;
        slot->GetCSFs(walls);
        slot->GetVSFs(walls);
        if (AcceptAnyInnerLoops(walls))
            return 1;
    }
    reject = 0;
    return 1;
}

void CMfgMcPocketMapper::SelectIslandsWithNewCsfs(const CMfgPtrList& islands, AQVList<int>& takenCsfs,
                                                  CMfgPtrList& out) {
    for (auto pos = islands.GetHeadPosition(); pos;) {
        auto* island = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(islands.GetNext(pos)));
        if (!island)
            continue;
        AQVList<int> csfs;
        island->GetCSFs(csfs);
        bool allTaken = true;
        for (int i = 0; i < csfs.GetCount() && allTaken; ++i)
            if (!takenCsfs.Find(csfs[i]))
                allTaken = false;
        if (allTaken)
            continue;
        takenCsfs.AddAllUnique(csfs);
        out.AddTail(island);
    }
}

void CMfgMcPocketMapper::ReattachIslands(CMfgFeature* replaced, AQVList<int>& takenCsfs, CMfgPtrList& features) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(replaced);
    if (!milling || !milling->HasIslands())
        return;
    CMfgPtrList islands, selected;
    milling->GetIslandList(islands);
    SelectIslandsWithNewCsfs(islands, takenCsfs, selected);
    for (auto pos = selected.GetHeadPosition(); pos;) {
        auto* island = static_cast<CMfgFeature*>(selected.GetNext(pos));
        milling->RemoveIsland(island);
        if (!features.Find(island))
            features.AddTail(island);
    }
}

int CMfgMcPocketMapper::DropCreatedFeature(CMfgFeature* feature, CMfgMcPocketInfo* record) {
    int reject = 1;
    CMfgPtrList chain;
    CheckSlotChain(feature, record, chain, reject);
    if (reject == 1)
        CheckEndFaceOverhangs(record, reject);
    if (reject == 0)
        CheckBlockedSingleEndFace(record, reject);
    if (reject == 1)
        CheckChainInnerLoops(chain, reject);
    return reject;
}
