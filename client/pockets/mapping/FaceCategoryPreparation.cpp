// Face category preparation: the last tidying of a record's face lists before its feature is
// made. SSFs must stand in the side face ring, several end faces come down to the one at the
// profile position, the extra faces of a boss-type pocket become walls with the faces that reach
// them, blend faces between walls move to the SFFs, and the blend clean-ups of a pocket follow.
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "profiles/QVFaceUtil.h"

namespace {

int IsPlanar(int face) { return face != 0 && GetFaceSurfaceKind(QVFace(face)) == 0 ? 1 : 0; }

QVTagList OuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

// The blend of the face's chamfer/fillet mark, when it carries one with a data record.
CflFeature* MarkedBlend(int face) {
    McPocketCflFaceAttribute* mark = GetMcPocketCflFaceAttribute(face);
    CflFeature* blend = mark ? mark->GetCflFeature() : nullptr;
    return blend && blend->GetData() ? blend : nullptr;
}

AQVList<int> InList(const AQVList<int>& faces, const AQVList<int>& list) {
    AQVList<int> out;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (list.Find(faces[i]))
            out.Add(faces[i]);
    return out;
}

QVUnitVector NormalAt(int face, const QVPosition& p) {
    return McPocketRecognitionContext().GetFaceNormalAtPosition(QVFace(face), p);
}

} // namespace

void CMfgMcPocketMapper::PrepareFaceCategories(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    record->m_ssfFaces = InList(record->m_ssfFaces, record->m_ninthFaces);
    ReduceEndFaces(record);
    KeepExtraFacesNearEnd(record);
    AddExtraWallFaces(record);
    MoveSideBlendsToSFFs(record);
    // The clean-ups of the record's fillet lists; each runs only for the pocket kind it serves.
    PruneDetachedSideFillets(record);
    record->RemoveSideFilletFacesFromTffs();
    record->RemoveTopBlendFacesFromCsfs();
    DropTopFilletsAtCefs(record);
}

void CMfgMcPocketMapper::ReduceEndFaces(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    if (record->m_volumeType == 2) {
        if (record->m_faceIds5.GetCount() > 1 && IsBossEndEnclosed(record) != 1)
            ChooseBossEndFace(record, record->m_faceIds5);
    } else if (record->m_faceIds6.GetCount() > 1) {
        ChooseEndFace(record, record->m_faceIds6);
    }
}

int CMfgMcPocketMapper::IsBossEndEnclosed(CMfgMcPocketInfo* record) {
    if (!record || record->m_volumeType != 2 || record->m_faceIds6.GetCount() == 0)
        return 0;
    const int reference = record->m_faceIds6[0];
    if (!IsPlanar(reference))
        return 0;
    const QVVector normal = QVFace(reference).GetPlaneNormal();
    AQVList<int> allowed;
    allowed.AddAllUnique(record->m_csfFaces);
    allowed.AddAllUnique(record->m_sffFaces);
    allowed.AddAllUnique(record->m_bffFaces);
    for (int i = 0; i < record->m_faceIds5.GetCount(); ++i) {
        const int f = record->m_faceIds5[i];
        if (!IsPlanar(f) || parallel(QVVector(QVFace(f).GetPlaneNormal()), normal) == 0)
            return 0;
        const QVTagList coedges = OuterCoEdges(f);
        for (int c = 0; c < coedges.GetCount(); ++c)
            if (!allowed.Find(QVCoEdge(coedges[c]).GetAdjacentFace().GetTag()))
                return 0;
    }
    return 1;
}

void CMfgMcPocketMapper::ChooseBossEndFace(CMfgMcPocketInfo* record, AQVList<int> candidates) {
    if (!record)
        return;
    MarkTiedTopFaces(record);
    const QVVector a(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    const QVPosition q = record->m_bottomCentroid;
    AQVList<int> all;
    all.AddAllUnique(candidates);
    int chosen = 0;
    if (candidates.GetCount() > 1) {
        double best = -2.0;
        const AQVList<int> scan = candidates;
        for (int i = 0; i < scan.GetCount(); ++i) {
            const int f = scan[i];
            if (IsPointOnFace(QVFace(f), q, 0) == 1) {
                const double d = QVVector(NormalAt(f, q)) % a;
                if (d > best + QV_RESABS) {
                    chosen = f;
                    best = d;
                }
            } else {
                candidates.Remove(f);
                if (candidates.GetCount() == 0)
                    return;
            }
        }
    } else if (candidates.GetCount() == 1) {
        chosen = candidates[0];
    }
    if (chosen == 0)
        return;
    AQVList<int> result, ends;
    result.Add(chosen);
    ends.Add(chosen);
    for (int i = 0; i < all.GetCount(); ++i)
        if (all[i] != chosen && AreFacesOnSameSurface(QVFace(chosen), QVFace(all[i])) == 1)
            ends.AddUnique(all[i]);
    record->m_faceIds5 = result;
    record->m_cefFaces = ends;
}

void CMfgMcPocketMapper::ChooseEndFace(CMfgMcPocketInfo* record, AQVList<int> candidates) {
    if (!record)
        return;
    const QVVector a(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    const QVPosition q = record->m_topCentroid;
    const AQVList<int> all = candidates;
    if (candidates.GetCount() > 1) {
        double best = 2.0;
        int chosen = 0;
        const AQVList<int> scan = candidates;
        for (int i = 0; i < scan.GetCount(); ++i) {
            const int f = scan[i];
            if (IsPointOnFace(QVFace(f), q, 0) == 1) {
                const double d = QVVector(NormalAt(f, q)) % a;
                if (d < best - QV_RESABS) {
                    chosen = f;
                    best = d;
                }
            } else {
                candidates.Remove(f);
                if (candidates.GetCount() == 0)
                    return;
            }
        }
        candidates.RemoveAll();
        if (chosen != 0)
            candidates.Add(chosen);
    }
    if (candidates.GetCount() != 1)
        return;
    record->m_faceIds6 = candidates;
    AQVList<int> ends;
    if (record->m_endType == 3)
        ends.AddAllUnique(record->m_faceIds5);
    ends.AddAllUnique(record->m_faceIds6);
    // A feature that opens onto a floor it splits (a narrow slot below the two ledges of a wide
    // one) starts from every face of that floor: the end faces on the chosen face's surface stay.
    const int chosen = candidates[0];
    for (int i = 0; i < all.GetCount(); ++i)
        if (all[i] != chosen && AreFacesOnSameSurface(QVFace(chosen), QVFace(all[i])) == 1)
            ends.AddUnique(all[i]);
    record->m_sefFaces = ends;
}

void CMfgMcPocketMapper::KeepExtraFacesNearEnd(CMfgMcPocketInfo* record) {
    if (!record || record->m_pocketKind != 4 || record->m_pocketIds.GetCount() == 0 ||
        record->m_cefFaces.GetCount() == 0)
        return;
    QVTagList around;
    GetAdjacentFacesByLoop(QVFace(record->m_cefFaces[0]), around, nullptr, nullptr);
    AQVList<int> kept;
    for (int i = 0; i < record->m_pocketIds.GetCount(); ++i) {
        bool near = false;
        for (int k = 0; k < around.GetCount() && !near; ++k)
            near = around[k] == record->m_pocketIds[i];
        if (near)
            kept.Add(record->m_pocketIds[i]);
    }
    record->m_pocketIds = kept;
}

void CMfgMcPocketMapper::AddExtraWallFaces(CMfgMcPocketInfo* record) {
    if (!record || record->m_pocketKind != 4 || record->m_pocketIds.GetCount() == 0 ||
        record->m_cefFaces.GetCount() == 0)
        return;
    const QVTagList coedges = OuterCoEdges(record->m_cefFaces[0]);
    const AQVList<int> extra = record->m_pocketIds;
    record->m_csfFaces.AddAllUnique(extra);
    record->m_ninthFaces.AddAllUnique(extra);
    for (int c = 0; c < coedges.GetCount(); ++c) {
        const int r = QVCoEdge(coedges[c]).GetAdjacentFace().GetTag();
        if (r == 0 || record->m_csfFaces.Find(r))
            continue;
        const QVTagList across = OuterCoEdges(r);
        bool touches = false;
        for (int k = 0; k < across.GetCount() && !touches; ++k)
            touches = extra.Find(QVCoEdge(across[k]).GetAdjacentFace().GetTag()) != 0;
        if (touches) {
            record->m_csfFaces.AddUnique(r);
            record->m_ninthFaces.AddUnique(r);
        }
    }
    AQVList<int> walk;
    if (QVFaceUtil().CollectConnectedFaces(record->m_ninthFaces, walk) == 1) {
        record->m_csfFaces.AddAllUnique(walk);
        record->m_ninthFaces = walk;
        RebuildSideEdgeRing(record);
    }
}

void CMfgMcPocketMapper::RebuildSideEdgeRing(CMfgMcPocketInfo* record) {
    if (!record || record->m_pocketKind != 4)
        return;
    const AQVList<int>& ring = record->m_ninthFaces;
    const int n = ring.GetCount();
    AQVList<int> edges;
    for (int i = 0; i < n; ++i) {
        const QVTagList shared = GetSharedEdges(QVFace(ring[i]), QVFace(ring[(i + 1) % n]));
        const int tag = shared.GetCount() == 1 ? QVCoEdge(shared[0]).GetEdge().GetTag() : 0;
        edges.AddUnique(tag);
    }
    // One pair without a single shared edge still gives n tags; two such pairs do not.
    if (edges.GetCount() == n)
        record->m_eighthIds = edges;
}

void CMfgMcPocketMapper::MoveSideBlendsToSFFs(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    AQVList<int> walls, moved;
    walls.AddAllUnique(record->m_csfFaces);
    walls.AddAllUnique(record->m_vsfFaces);
    walls.AddAllUnique(record->m_sffFaces);
    if (walls.GetCount() <= 1)
        return;
    for (int i = 0; i < walls.GetCount(); ++i) {
        const int q = walls[i];
        if (record->m_bffFaces.Find(q))
            continue;
        CflFeature* blend = MarkedBlend(q);
        if (!blend)
            continue;
        const AQVList<int> l1 = blend->GetData()->GetSide1Faces(), l2 = blend->GetData()->GetSide2Faces();
        AQVList<int> k1 = InList(l1, walls), k2 = InList(l2, walls);
        if (record->m_ssfFaces.GetCount() > 0 && (k1.GetCount() == 0) != (k2.GetCount() == 0)) {
            AQVList<int>& empty = k1.GetCount() == 0 ? k1 : k2;
            const AQVList<int>& side = k1.GetCount() == 0 ? l1 : l2;
            empty = InList(side, record->m_ssfFaces);
            if (empty.GetCount() == 0)
                record->AdoptSideFillets(q, side, empty, moved);
        }
        if (k1.GetCount() > 0 && k2.GetCount() > 0) {
            record->m_sideFillets.AddUnique(blend);
            record->m_sffFaces.AddUnique(q);
            moved.AddUnique(q);
        }
    }
    for (int i = 0; i < moved.GetCount(); ++i) {
        record->m_csfFaces.Remove(moved[i]);
        record->m_vsfFaces.Remove(moved[i]);
    }
}
