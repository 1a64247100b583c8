// Record merging: records of one cluster that describe one pocket become one record, when their
// merged walls close into a ring around the pocket.
#include <algorithm>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// The nine face lists that a merge unites, in the order CEF, CSF, SSF, SEF, VSF, second VSF, BFF,
// TFF, SFF.
void AddNineLists(CMfgMcPocketInfo* target, const CMfgMcPocketInfo* source) {
    // Each list becomes a union, so a face that both records hold is listed once. The volume type,
    // the ring lists, the bottom body and its edge map are not touched here.
    target->m_cefFaces.AddAllUnique(source->m_cefFaces);
    target->m_csfFaces.AddAllUnique(source->m_csfFaces);
    target->m_ssfFaces.AddAllUnique(source->m_ssfFaces);
    target->m_sefFaces.AddAllUnique(source->m_sefFaces);
    target->m_vsfFaces.AddAllUnique(source->m_vsfFaces);
    target->m_auxVirtualFaces.AddAllUnique(source->m_auxVirtualFaces);
    target->m_bffFaces.AddAllUnique(source->m_bffFaces);
    target->m_tffFaces.AddAllUnique(source->m_tffFaces);
    target->m_sffFaces.AddAllUnique(source->m_sffFaces);
}

} // namespace

// Ranks are positions in the given list, and each BFF and CSF face maps to the ranks of the
// records that hold it. False means that the index is empty and the caller has to search without
// it.
bool McPocketMergeIndex::Build(const McPocketInfoList& records) {
    *this = McPocketMergeIndex();
    for (int i = 0; i < records.GetCount(); ++i) {
        CMfgMcPocketInfo* r = records[i];
        const int rank = static_cast<int>(m_records.size());
        // Null entries are stored too, so that a rank stays equal to the position in the list.
        m_records.push_back(r);
        if (!r)
            continue;
        // m_rankOf holds one rank for a record. A record listed twice would keep its second
        // position alive after Remove, so the whole index is given up.
        if (!m_rankOf.emplace(r, rank).second) {
            *this = McPocketMergeIndex();
            return false;
        }
        for (int f = 0; f < r->m_bffFaces.GetCount(); ++f)
            m_byBlendFace[r->m_bffFaces[f]].push_back(rank);
        for (int f = 0; f < r->m_csfFaces.GetCount(); ++f)
            m_bySideFace[r->m_csfFaces[f]].push_back(rank);
    }
    return true;
}

// Returns the records still in the index that hold a BFF or CSF face of the given record, in the
// order of the list the index was built from. If a BFF face yields ranks 1 and 3 and a CSF face
// yields 0 and 3, the gathered 1, 3, 0, 3 becomes 0, 1, 3.
std::vector<CMfgMcPocketInfo*> McPocketMergeIndex::Sharing(const CMfgMcPocketInfo& record) const {
    std::vector<int> ranks;
    auto gather = [&](const AQVList<int>& faces, const std::unordered_map<int, std::vector<int>>& index) {
        for (int f = 0; f < faces.GetCount(); ++f) {
            const auto found = index.find(faces[f]);
            if (found == index.end())
                continue;
            // Removed records leave a null at their rank while the face maps still name that rank,
            // hence the test.
            for (int rank : found->second)
                if (m_records[static_cast<std::size_t>(rank)])
                    ranks.push_back(rank);
        }
    };
    gather(record.m_bffFaces, m_byBlendFace);
    gather(record.m_csfFaces, m_bySideFace);
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    std::vector<CMfgMcPocketInfo*> out;
    out.reserve(ranks.size());
    for (int rank : ranks)
        out.push_back(m_records[static_cast<std::size_t>(rank)]);
    return out;
}

// Only the slot is cleared. The other ranks do not shift and the face maps need no update; a
// record that is unknown or already removed changes nothing.
void McPocketMergeIndex::Remove(const CMfgMcPocketInfo* record) {
    const auto found = m_rankOf.find(record);
    if (found != m_rankOf.end())
        m_records[static_cast<std::size_t>(found->second)] = nullptr;
}

void CMfgMcPocketMapper::MergeClusterPocketInfos(McPocketInfoList& records) {
    // Both lists are working copies: candidates holds the records that may still join another,
    // order drives the loop. The caller's list shrinks only when a merge succeeds.
    McPocketInfoList candidates = records;
    McPocketInfoList order = records;
    if (records.GetCount() < 2)
        return;
    // The candidates' faces do not change while they are candidates: only the record under way
    // (no longer a candidate) takes the faces of those that join it.
    McPocketMergeIndex index;
    McPocketMergeIndex* sharing = index.Build(records) ? &index : nullptr;
    for (int i = 0; i < order.GetCount(); ++i) {
        CMfgMcPocketInfo* p = order[i];
        if (!p)
            continue;
        // The record must leave both the list and the index before the gathering, or it would
        // match its own faces and join itself.
        candidates.Remove(p);
        if (sharing)
            sharing->Remove(p);
        // The merge is tried on a scratch record, so p keeps its faces when no ring is found.
        auto* merged = new CMfgMcPocketInfo;
        CopyPocketInfoFaces(p, merged);
        McPocketInfoList group;
        // Gathered records leave the candidates even when the ring test then fails. They stay in
        // order, though, and still get their own turn as p.
        GatherMergeablePocketInfos(merged, candidates, group, sharing);
        AQVList<int> ringFaces, ringEdges;
        if (group.GetCount() > 0 && FindWallRing(merged, ringFaces, ringEdges) == 1) {
            // The order of these three calls matters. The sheet has to be built before the
            // transfer copies its body and edge map, and p has to be emptied first because the
            // transfer only adds: without that, p would keep its old SSF faces, which the rebuild
            // has cleared from the merged record.
            RebuildBottomProfileSheet(merged, ringFaces, ringEdges);
            ClearPocketInfoFaces(p);
            TransferMergedPocketInfo(merged, p);
            // Each success takes the group out of order, so repeating p comes to an end.
            for (int g = 0; g < group.GetCount(); ++g) {
                records.Remove(group[g]);
                order.Remove(group[g]);
            }
            // The records are freed only after the lists and the index have let go of them, so no
            // later pass can reach a deleted one.
            DeletePocketInfos(group);
            // p is tried again with its enlarged faces; only records after it can join.
            --i;
        }
        delete merged;
    }
}

// Two conditions must hold: a shared BFF or CSF face, and end faces that lie on one surface. The
// volume type is not compared here; GatherMergeablePocketInfos does that before it calls.
int CMfgMcPocketMapper::CanMergePocketInfos(CMfgMcPocketInfo* a, CMfgMcPocketInfo* b) {
    if (!a || !b)
        return 0;
    return ((BottomBlendFacesShared(a, b) || SideFacesShared(a, b)) && EndFacesOnOneSurface(a, b)) ? 1 : 0;
}

int CMfgMcPocketMapper::BottomBlendFacesShared(CMfgMcPocketInfo* a, CMfgMcPocketInfo* b) {
    if (!a || !b)
        return 0;
    return QVFaceUtil().FaceListsShareFace(a->m_bffFaces, b->m_bffFaces) ? 1 : 0;
}

int CMfgMcPocketMapper::SideFacesShared(CMfgMcPocketInfo* a, CMfgMcPocketInfo* b) {
    if (!a || !b)
        return 0;
    return QVFaceUtil().FaceListsShareFace(a->m_csfFaces, b->m_csfFaces) ? 1 : 0;
}

int CMfgMcPocketMapper::EndFacesOnOneSurface(CMfgMcPocketInfo* a, CMfgMcPocketInfo* b) {
    if (!a || !b)
        return 0;
    // A record without end faces cannot merge, since there is no floor to compare.
    if (a->m_cefFaces.GetCount() == 0 || b->m_cefFaces.GetCount() == 0)
        return 0;
    AQVList<int> all = a->m_cefFaces;
    for (int i = 0; i < b->m_cefFaces.GetCount(); ++i)
        all.Add(b->m_cefFaces[i]);
    // Comparing against the first face replaces a test of each pair: two faces in a and three in b
    // need four comparisons.
    const QVFace first(all[0]);
    for (int i = 1; i < all.GetCount(); ++i)
        if (!AreFacesOnSameSurface(first, QVFace(all[i])))
            return 0;
    return 1;
}

// Grows the merged record until no candidate fits. The search restarts after each join because the
// new faces can reach a record that did not fit before: if A shares a face only with B, and B
// shares one with C, then C can join A once B has.
void CMfgMcPocketMapper::GatherMergeablePocketInfos(CMfgMcPocketInfo* merged, McPocketInfoList& candidates,
                                                    McPocketInfoList& group, McPocketMergeIndex* index) {
    bool found = true;
    while (found) {
        found = false;
        if (index) {
            // The index covers the BFF and CSF faces, the two lists that CanMergePocketInfos
            // checks for a shared face, so this shorter list stands in for the full scan below and
            // also takes the earliest match first.
            for (CMfgMcPocketInfo* q : index->Sharing(*merged)) {
                if (q->m_volumeType != merged->m_volumeType || CanMergePocketInfos(merged, q) != 1)
                    continue;
                AddPocketInfoFaces(merged, q);
                group.Add(q);
                candidates.Remove(q);
                index->Remove(q);
                found = true;
                // The list being walked was made for the old faces, so it is dropped and asked for
                // again after a join.
                break;
            }
            continue;
        }
        for (int i = 0; i < candidates.GetCount(); ++i) {
            CMfgMcPocketInfo* q = candidates[i];
            if (!q || q->m_volumeType != merged->m_volumeType || CanMergePocketInfos(merged, q) != 1)
                continue;
            AddPocketInfoFaces(merged, q);
            group.Add(q);
            candidates.remove(i);
            found = true;
            break;
        }
    }
}

// Faces are added to what the target already holds, so a true copy needs an empty target. The
// volume type is set as well, because the gathering compares candidates against it.
void CMfgMcPocketMapper::CopyPocketInfoFaces(CMfgMcPocketInfo* source, CMfgMcPocketInfo* target) {
    if (!source || !target)
        return;
    AddNineLists(target, source);
    target->m_volumeType = source->m_volumeType;
}

void CMfgMcPocketMapper::AddPocketInfoFaces(CMfgMcPocketInfo* target, CMfgMcPocketInfo* source) {
    if (!source || !target)
        return;
    AddNineLists(target, source);
}

// The lists and the edge map are added to the survivor's, while the bottom body and the volume
// type replace its own. Axis, depth and positions are not carried over: the survivor keeps the
// values it had.
void CMfgMcPocketMapper::TransferMergedPocketInfo(CMfgMcPocketInfo* merged, CMfgMcPocketInfo* survivor) {
    if (!merged || !survivor)
        return;
    survivor->m_cefFaces.AddAllUnique(merged->m_cefFaces);
    survivor->m_csfFaces.AddAllUnique(merged->m_csfFaces);
    survivor->m_sefFaces.AddAllUnique(merged->m_sefFaces);
    survivor->m_ssfFaces.AddAllUnique(merged->m_ssfFaces);
    survivor->m_bffFaces.AddAllUnique(merged->m_bffFaces);
    survivor->m_tffFaces.AddAllUnique(merged->m_tffFaces);
    survivor->m_vsfFaces.AddAllUnique(merged->m_vsfFaces);
    survivor->m_auxVirtualFaces.AddAllUnique(merged->m_auxVirtualFaces);
    survivor->m_sffFaces.AddAllUnique(merged->m_sffFaces);
    survivor->m_ninthFaces.AddAllUnique(merged->m_ninthFaces);
    survivor->m_eighthIds.AddAllUnique(merged->m_eighthIds);
    survivor->m_bottomBody = merged->m_bottomBody;
    survivor->m_volumeType = merged->m_volumeType;
    auto pos = merged->m_bottomEdgeFaceMap.GetStartPosition();
    while (pos) {
        int edge = 0, face = 0;
        merged->m_bottomEdgeFaceMap.GetNextAssoc(pos, edge, face);
        survivor->m_bottomEdgeFaceMap.SetAt(edge, face);
    }
}

// The bottom body and the volume type stay as they are; in a merge the transfer that follows
// overwrites both.
void CMfgMcPocketMapper::ClearPocketInfoFaces(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    record->m_cefFaces.RemoveAll();
    record->m_csfFaces.RemoveAll();
    record->m_sefFaces.RemoveAll();
    record->m_ssfFaces.RemoveAll();
    record->m_bffFaces.RemoveAll();
    record->m_tffFaces.RemoveAll();
    record->m_vsfFaces.RemoveAll();
    record->m_auxVirtualFaces.RemoveAll();
    record->m_sffFaces.RemoveAll();
    record->m_ninthFaces.RemoveAll();
    record->m_eighthIds.RemoveAll();
    record->m_bottomEdgeFaceMap.RemoveAll();
}

// The list still holds the pointers afterwards, so the caller must not read its entries again.
void CMfgMcPocketMapper::DeletePocketInfos(McPocketInfoList& records) {
    for (int i = 0; i < records.GetCount(); ++i)
        delete records[i];
}

// Returns 1 when the walls close into a ring, with its faces in ringFaces and its edges in
// ringEdges. A record without SSF faces is refused at once. After a failure the two output lists
// may be partly filled, so they count only with a result of 1.
int CMfgMcPocketMapper::FindWallRing(CMfgMcPocketInfo* record, AQVList<int>& ringFaces,
                                     AQVList<int>& ringEdges) {
    if (!record || record->m_ssfFaces.GetCount() == 0)
        return 0;
    AQVList<int> walls = record->m_vsfFaces;
    for (int i = 0; i < record->m_auxVirtualFaces.GetCount(); ++i)
        walls.Add(record->m_auxVirtualFaces[i]);
    AQVList<int> all;
    all.AddAllUnique(walls);
    all.AddAllUnique(record->m_csfFaces);
    all.AddAllUnique(record->m_sffFaces);
    all.AddAllUnique(record->m_tffFaces);
    all.AddAllUnique(record->m_bffFaces);
    all.AddAllUnique(record->m_cefFaces);

    // The outer boundary of the region of all faces must run clear of the floor, not be all circles.
    QVRegion region(all, 1);
    QVBoundary* boundary = region.GetOuterBoundary();
    if (!boundary)
        boundary = region.GetLargestOuterBoundary();
    if (!boundary)
        return 0;
    AQVList<int> coedges;
    GetFinCoEdgeTags(*boundary, coedges);
    if (coedges.GetCount() == 0)
        return 0;
    bool allCircles = true;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        // A single boundary co-edge on an end face rejects the record, as the floor would then lie
        // open at the rim.
        if (record->m_cefFaces.Find(coedge.GetFace().GetTag()))
            return 0;
        if (GetEdgeCurveKind(coedge.GetEdge()) != 1)
            allCircles = false;
    }
    if (allCircles)
        return 0;

    // The ring is sought among the VSF, second VSF, CSF and SFF faces only. The top and bottom
    // blends and the floor helped to form the region above but cannot be part of the ring.
    AQVList<int> faces = record->m_vsfFaces;
    for (int i = 0; i < record->m_auxVirtualFaces.GetCount(); ++i)
        faces.Add(record->m_auxVirtualFaces[i]);
    for (int i = 0; i < record->m_csfFaces.GetCount(); ++i)
        faces.Add(record->m_csfFaces[i]);
    for (int i = 0; i < record->m_sffFaces.GetCount(); ++i)
        faces.Add(record->m_sffFaces[i]);
    ringFaces.RemoveAll();
    if (QVFaceUtil().CollectConnectedFaces(faces, ringFaces) != 1)
        return 0;
    return CollectRingEdges(ringFaces, ringEdges);
}

// Edges come before faces in this signature, the reverse of RebuildBottomProfileSheet. Both are
// lists of int, so a swapped call would compile unnoticed.
void CMfgMcPocketMapper::SetWallRing(CMfgMcPocketInfo* record, const AQVList<int>& ringEdges,
                                     const AQVList<int>& ringFaces) {
    if (!record)
        return;
    record->m_ninthFaces.RemoveAll();
    record->m_eighthIds.RemoveAll();
    record->m_ssfFaces.RemoveAll();
    record->m_ninthFaces = ringFaces;
    record->m_eighthIds = ringEdges;
}

void CMfgMcPocketMapper::RebuildBottomProfileSheet(CMfgMcPocketInfo* record, const AQVList<int>& ringFaces,
                                                   const AQVList<int>& ringEdges) {
    if (!record)
        return;
    // The ring is stored before the sheet is made, so the depth computation inside
    // MakeProfileSheet already sees an empty SSF list.
    SetWallRing(record, ringEdges, ringFaces);
    // No step sets the ring flag, so the two-sheet ring variant never runs.
    int body = 0;
    AQVOrderedMap<int, int> map;
    MakeProfileSheet(record, ringFaces, body, map);
    // When no sheet could be made, body is still 0 and the map empty, and these values replace the
    // record's former ones.
    record->m_bottomBody = body;
    record->m_bottomEdgeFaceMap = map;
}

// Relies on the order of the faces: each must touch the next, and the last must touch the first.
// Four faces are tested as pairs 0-1, 1-2, 2-3 and 3-0. A single face is paired with itself, so it
// needs an edge with the same face on both sides.
int CMfgMcPocketMapper::CollectRingEdges(const AQVList<int>& ring, AQVList<int>& edges) {
    const int n = ring.GetCount();
    for (int i = 0; i < n; ++i) {
        const int a = ring[i];
        const int b = ring[i + 1 < n ? i + 1 : 0];
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(a), &coedges);
        int found = 0;
        for (int c = 0; c < coedges.GetCount() && !found; ++c) {
            const QVCoEdge coedge(coedges[c]);
            if (coedge.GetAdjacentFace().GetTag() != b)
                continue;
            // Only the first edge shared with the next face is taken. With two faces both pairs
            // may name the same edge, which is then listed once.
            edges.AddUnique(coedge.GetEdge().GetTag());
            found = 1;
        }
        if (!found)
            return 0;
    }
    return 1;
}

// Writes sheetBody and edgeFaceMap only when the sheet is made; otherwise they keep what the
// caller put in.
void CMfgMcPocketMapper::MakeProfileSheet(CMfgMcPocketInfo* record, const AQVList<int>& faces, int& sheetBody,
                                          AQVOrderedMap<int, int>& edgeFaceMap) {
    if (!record || faces.GetCount() == 0 || record->m_cefFaces.GetCount() == 0)
        return;
    SetRecordDepthAndPositions(record);
    ProfileBuilder builder;
    AQV_Lin_List sections;
    builder.ProcessFaceLoopCorners(faces, sections, nullptr, 0);
    // The first end face stands for the whole floor: its inner point and the normal there place
    // the sheet, while the box comes from the body that owns the first wall.
    const QVFace floor(record->m_cefFaces[0]);
    const QVPosition point = GetFaceInnerPoint(floor);
    const MILResult<QVUnitVector> normal = floor.GetNormalAtPoint(point);
    const QVBox box = GetBodyOfFace(QVFace(faces[0])).GetBox();
    if (normal.GetStatus() == MIL_OK) {
        CMfgMillingFeatureParameterizer parameterizer;
        QVBody sheet;
        AQVOrderedMap<int, int> map;
        if (parameterizer.MakeProfileSheetFromSections(sections, box, point, normal.GetValue(), sheet, map, 0,
                                                       0, 0) &&
            !sheet.IsNull()) {
            sheetBody = sheet.GetTag();
            edgeFaceMap = map;
        }
    }
    // The list does not free its section records by itself, so this call must be reached whether
    // or not a sheet was made.
    ProfileBuilder::DeleteSectionRecords(sections);
}
