// Pocket wall ordering: the side face ring and side edge ring of a record walked from the model's
// topology (around the floor of a blind pocket, from side face to side face or along an end face of
// a through pocket), turned to the winding sense of the record's volume type.
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "profiles/QVFaceUtil.h"

namespace {

constexpr double kNoAngleYet = 6.28318530717958;

QVUnitVector RecordAxis(const CMfgMcPocketInfo* record) {
    return QVUnitVector(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
}

AQVList<int> OuterLoopCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    AQVList<int> out;
    for (int i = 0; i < outer.GetCount(); ++i)
        out.Add(outer[i]);
    return out;
}

AQVList<int> AdjacentFaces(int face) {
    QVTagList all;
    GetAdjacentFacesByLoop(QVFace(face), all, nullptr, nullptr);
    AQVList<int> out;
    for (int i = 0; i < all.GetCount(); ++i)
        out.Add(all[i]);
    return out;
}

// The coedges between the SSF faces after the first and the CSF and SFF faces.
QVTagList SideWallCoEdges(const CMfgMcPocketInfo* record, const AQVList<int>& ssfs) {
    AQVList<int> others = ssfs;
    if (others.GetCount() > 0)
        others.remove(0);
    AQVList<int> walls = record->m_csfFaces;
    walls.AddAll(record->m_sffFaces);
    QVTagList coedges;
    QVFaceUtil().CollectCommonEdgesOfLists(others, walls, coedges);
    return coedges;
}

double LineAngle(const QVVector& t, const QVUnitVector& axis) {
    double c = std::fabs(t % axis);
    if (c > 1.0)
        c = 1.0;
    return std::acos(c);
}

// The face across a blend feature from `from`, when the blend's first face is `face`.
int OtherSupport(CflFeature* blend, int from, int face, int& out) {
    if (!blend || !blend->GetData())
        return 0;
    CflFeatureData* data = blend->GetData();
    const AQVList<int>& faces = data->GetBlendFaces();
    if (faces.GetCount() == 0 || faces[0] != face)
        return 0;
    const AQVList<int>& one = data->GetSide1Faces();
    const AQVList<int>& two = data->GetSide2Faces();
    if (one.GetCount() == 0 || two.GetCount() == 0)
        return 1;
    if (one[0] == from)
        out = two[0];
    else if (two[0] == from)
        out = one[0];
    return 1;
}

} // namespace

int CMfgMcPocketMapper::OrderPocketWalls(CMfgMcPocketInfo* record) {
    if (!record)
        return 0;
    AQVList<int> walls, edges;
    if (record->m_cefFaces.GetCount() != 0) {
        WalkWallsAroundFloor(record, walls);
        FillWallGaps(record, walls);
        CollectRingEdges(walls, edges);
    } else {
        WalkThroughWalls(record, walls);
        if (walls.GetCount() == 0)
            WalkWallsFromFarSide(record, walls);
        record->m_closedRing = 0;
    }
    if (walls.GetCount() < 2)
        return 0;
    const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(walls[0]), QVFace(walls[1]), nullptr);
    if (!c.IsNull()) {
        const double d = c.GetMidTangent() % RecordAxis(record);
        if ((d < -QV_RESABS && record->m_volumeType == 1) || (d > QV_RESABS && record->m_volumeType == 2)) {
            walls.Reverse();
            edges.Reverse();
        }
    }
    record->m_ninthFaces.RemoveAll();
    record->m_ninthFaces.AddAll(walls);
    record->m_eighthIds.RemoveAll();
    record->m_eighthIds.AddAll(edges);
    return 1;
}

void CMfgMcPocketMapper::WalkWallsAroundFloor(CMfgMcPocketInfo* record, AQVList<int>& walls) {
    if (!record || record->m_cefFaces.GetCount() == 0)
        return;
    walls = record->m_ninthFaces;
    if (walls.GetCount() != 0)
        return;
    AQVList<int> set;
    set.AddAllUnique(record->m_csfFaces);
    set.AddAllUnique(record->m_sffFaces);
    set.AddAllUnique(record->m_ssfFaces);
    const int floor = record->m_cefFaces[0];
    const AQVList<int> coedges = OuterLoopCoEdges(floor);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        int q = QVCoEdge(coedges[i]).GetAdjacentFace().GetTag();
        if (record->m_bffFaces.Find(q)) {
            for (int b = 0; b < record->m_bottomFillets.GetCount(); ++b)
                if (OtherSupport(record->m_bottomFillets[b], floor, q, q))
                    break;
        }
        if (set.Find(q))
            walls.AddUnique(q);
        else
            record->m_closedRing = 0;
    }
    if (walls.GetCount() != set.GetCount() || set.GetCount() < coedges.GetCount())
        walls.RemoveAll();
}

void CMfgMcPocketMapper::FillWallGaps(CMfgMcPocketInfo* record, AQVList<int>& walls) {
    if (!record)
        return;
    AQVList<int> gaps = record->m_sffFaces;
    gaps.AddAll(record->m_otherBlendFaces);
    for (int i = 0; i < walls.GetCount(); ++i) {
        const int a = walls[i];
        const int b = walls[i + 1 < walls.GetCount() ? i + 1 : 0];
        const AQVList<int> nearA = AdjacentFaces(a);
        if (nearA.Find(b))
            continue;
        const AQVList<int> nearB = AdjacentFaces(b);
        int gap = 0;
        for (int x = 0; x < nearA.GetCount() && !gap; ++x)
            for (int y = 0; y < nearB.GetCount() && !gap; ++y)
                if (nearA[x] == nearB[y] && gaps.Find(nearA[x]))
                    gap = nearA[x];
        if (gap) {
            walls.InsertAt(gap, i + 1);
        } else {
            record->m_closedRing = 0;
        }
    }
}

void CMfgMcPocketMapper::WalkThroughWalls(CMfgMcPocketInfo* record, AQVList<int>& walls) {
    if (!record || record->m_ssfFaces.GetCount() == 0)
        return;
    const int s = record->m_ssfFaces[0];
    walls.Add(s);
    AQVList<int> candidates;
    candidates.AddAllUnique(record->m_csfFaces);
    candidates.AddAllUnique(record->m_sffFaces);
    if (record->m_ssfFaces.GetCount() > 1) {
        int chosen = 0;
        if (PickClosingSideFace(record, record->m_ssfFaces, chosen))
            candidates.AddUnique(chosen);
    }
    QVFace start(s);
    WalkAdjacentFaces(start, candidates, walls);
    candidates.AddUnique(s);
    if (walls.GetCount() != candidates.GetCount()) {
        walls.RemoveAll();
        WalkWallsAlongEndFace(record, walls);
        if (walls.GetCount() != candidates.GetCount())
            walls.RemoveAll();
    }
}

int CMfgMcPocketMapper::PickClosingSideFace(CMfgMcPocketInfo* record, const AQVList<int>& ssfs, int& closing) {
    closing = 0;
    if (!record || ssfs.GetCount() < 2)
        return 0;
    if (ssfs.GetCount() == 2) {
        closing = ssfs[1];
        return 1;
    }
    const QVUnitVector axis = RecordAxis(record);
    const QVTagList coedges = SideWallCoEdges(record, ssfs);
    double best = kNoAngleYet;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        const QVVector t = coedge.GetMidTangent();
        double along = 0.0;
        if (QVVector(axis).angle(t, along) != 0 && std::fabs(along) < QV_RESABS) {
            closing = coedge.GetFace().GetTag();
            break;
        }
        const double a = LineAngle(t, axis);
        if (a < best - QV_RESABS) {
            best = a;
            closing = coedge.GetFace().GetTag();
        }
    }
    if (closing == 0)
        closing = ssfs[1];
    return 1;
}

void CMfgMcPocketMapper::WalkWallsFromFarSide(CMfgMcPocketInfo* record, AQVList<int>& walls) {
    if (!record || record->m_ssfFaces.GetCount() < 3)
        return;
    int far = 0;
    if (PickFarSideFace(record, record->m_ssfFaces, far) == 0) {
        walls.RemoveAll();
        return;
    }
    const int s = record->m_ssfFaces[0];
    walls.Add(s);
    AQVList<int> candidates;
    candidates.AddAllUnique(record->m_csfFaces);
    candidates.AddAllUnique(record->m_sffFaces);
    candidates.AddUnique(far);
    QVFace start(s);
    WalkAdjacentFaces(start, candidates, walls);
    candidates.AddUnique(s);
    if (walls.GetCount() != candidates.GetCount())
        walls.RemoveAll();
}

int CMfgMcPocketMapper::PickFarSideFace(CMfgMcPocketInfo* record, const AQVList<int>& ssfs, int& far) {
    far = 0;
    if (!record || ssfs.GetCount() < 3)
        return 0;
    QVTagList coedges;
    CollectAxialSideCoEdges(record, ssfs, coedges);
    return FarthestCoEdgeFace(ssfs[0], coedges, far);
}

void CMfgMcPocketMapper::CollectAxialSideCoEdges(CMfgMcPocketInfo* record, const AQVList<int>& ssfs,
                                                 QVTagList& coedges) {
    if (!record || ssfs.GetCount() == 0)
        return;
    const QVUnitVector axis = RecordAxis(record);
    const QVTagList found = SideWallCoEdges(record, ssfs);
    double best = kNoAngleYet;
    for (int i = 0; i < found.GetCount(); ++i) {
        const double a = LineAngle(QVCoEdge(found[i]).GetMidTangent(), axis);
        if (a < best + QV_RESABS) {
            best = a;
            bool listed = false;
            for (int k = 0; k < coedges.GetCount() && !listed; ++k)
                listed = coedges[k] == found[i];
            if (!listed)
                coedges.push(found[i]);
        }
    }
}

int CMfgMcPocketMapper::FarthestCoEdgeFace(int face, const QVTagList& coedges, int& chosen) {
    if (face == 0 || coedges.GetCount() == 0 || QVFaceUtil().GetFaceKindCached(face) != 0)
        return 0;
    chosen = QVCoEdge(coedges[0]).GetFace().GetTag();
    if (coedges.GetCount() == 1)
        return 1;
    const QVPosition p = GetFaceInnerPoint(QVFace(face));
    const QVUnitVector n = QVFace(face).GetPlaneNormal();
    const QVPosition m0 = QVCoEdge(coedges[0]).GetMidPos().project_on_plane(p, n);
    const QVVector v = m0 - p;
    double r = v.len();
    // The first coedge is both the reference and the answer until a later one lies as far or
    // farther along its direction.
    for (int i = 1; i < coedges.GetCount(); ++i) {
        const QVPosition m = QVCoEdge(coedges[i]).GetMidPos().project(p, v);
        const double x = (m - p).len();
        if (x > r - QV_RESABS) {
            chosen = QVCoEdge(coedges[i]).GetFace().GetTag();
            r = x;
        }
    }
    return 1;
}

void CMfgMcPocketMapper::WalkWallsAlongEndFace(CMfgMcPocketInfo* record, AQVList<int>& walls) {
    if (!record || record->m_ssfFaces.GetCount() == 0)
        return;
    AQVList<CflFeature*> endBlends = record->m_bottomFillets;
    endBlends.AddAll(record->m_topFillets);
    if (record->m_ssfFaces.GetCount() == 1)
        WalkEndLoopFromSide(record, endBlends, walls);
    else
        WalkEndLoop(record, endBlends, walls);
}

void CMfgMcPocketMapper::WalkEndLoopFromSide(CMfgMcPocketInfo* record, AQVList<CflFeature*>& endBlends,
                                             AQVList<int>& walls) {
    if (!record || record->m_ssfFaces.GetCount() != 1 || record->m_sefFaces.GetCount() == 0)
        return;
    const int s = record->m_ssfFaces[0];
    AQVList<int> set = record->m_csfFaces;
    set.AddAll(record->m_sffFaces);
    set.AddAll(record->m_ssfFaces);
    AQVList<int> blends = record->m_bffFaces;
    blends.AddAll(record->m_tffFaces);
    const int e = record->m_sefFaces[0];
    const AQVList<int> loop = OuterLoopCoEdges(e);
    int at = -1;
    for (int i = 0; i < loop.GetCount() && at < 0; ++i)
        if (QVCoEdge(loop[i]).GetAdjacentFace().GetTag() == s)
            at = i;
    if (at < 0)
        return;
    walls.AddUnique(s);
    for (int k = 1; k < loop.GetCount(); ++k) {
        int q = QVCoEdge(loop[(at + k) % loop.GetCount()]).GetAdjacentFace().GetTag();
        if (blends.Find(q))
            FaceBehindBlend(endBlends, e, q);
        if (set.Find(q))
            walls.AddUnique(q);
    }
}

void CMfgMcPocketMapper::WalkEndLoop(CMfgMcPocketInfo* record, AQVList<CflFeature*>& endBlends,
                                     AQVList<int>& walls) {
    if (!record || record->m_sefFaces.GetCount() == 0)
        return;
    AQVList<int> set = record->m_csfFaces;
    set.AddAll(record->m_sffFaces);
    set.AddAll(record->m_ssfFaces);
    if (set.GetCount() == 0)
        return;
    AQVList<int> blends = record->m_bffFaces;
    blends.AddAll(record->m_tffFaces);
    const int e = record->m_sefFaces[0];
    const AQVList<int> loop = OuterLoopCoEdges(e);
    for (int i = 0; i < loop.GetCount(); ++i) {
        int q = QVCoEdge(loop[i]).GetAdjacentFace().GetTag();
        if (blends.Find(q))
            FaceBehindBlend(endBlends, e, q);
        if (set.Find(q))
            walls.AddUnique(q);
    }
}

void CMfgMcPocketMapper::FaceBehindBlend(AQVList<CflFeature*>& blends, int from, int& face) {
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* blend = blends[i];
        if (!blend || !blend->GetData())
            continue;
        const AQVList<int>& faces = blend->GetData()->GetBlendFaces();
        if (faces.GetCount() == 0 || faces[0] != face)
            continue;
        const AQVList<int>& one = blend->GetData()->GetSide1Faces();
        const AQVList<int>& two = blend->GetData()->GetSide2Faces();
        if (one.GetCount() == 0 || two.GetCount() == 0)
            continue;
        if (one[0] == from)
            face = two[0];
        else if (two[0] == from)
            face = one[0];
        return;
    }
}
