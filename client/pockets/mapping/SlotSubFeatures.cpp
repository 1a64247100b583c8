// Sub-features of a slot whose wall faces are the floor of a further feature: the new record takes
// a group of the slot's walls as its CEF faces, the faces across the group's boundary as its walls
// and sides, the slot's blends, and becomes a feature of its own that the refinement chains behind
// the slot. Also the collectors and the creation step that the sub-feature builders share.
#include <memory>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

int SubIsPlanar(int face) { return face != 0 && QVFaceUtil().GetFaceKindCached(face) == 0 ? 1 : 0; }

// 1 when every face of the group is a bottom-face candidate of the run (an empty group is).
int SubGroupIsFloor(const AQVList<int>& group) {
    for (int i = 0; i < group.GetCount(); ++i)
        if (!g_blindPocketFloorFaces.Find(group[i]))
            return 0;
    return 1;
}

// Order and repeats of a are kept, and b may hold faces that a lacks.
AQVList<int> SubMinus(const AQVList<int>& a, const AQVList<int>& b) {
    AQVList<int> out;
    for (int i = 0; i < a.GetCount(); ++i)
        if (!b.Find(a[i]))
            out.Add(a[i]);
    return out;
}

} // namespace

// Picks the side fillets with angle type 1, each once. A null entry or one without geometry ends
// the collection, and what was gathered up to there stays in the list.
void CMfgMcPocketMapper::CollectNegativeSideFillets(const CMfgMcPocketInfo* record, AQVList<CflFeature*>& out) {
    if (!record)
        return;
    for (int i = 0; i < record->m_sideFillets.GetCount(); ++i) {
        CflFeature* fillet = record->m_sideFillets[i];
        if (!fillet || !fillet->GetGeom())
            return;
        if (fillet->GetGeom()->GetAngleType() == 1)
            out.AddUnique(fillet);
    }
}

// A single face gives the coedges of its outer loop, without those of its holes. Several faces are
// merged into regions, and coedges come out only if they form exactly one. A group in separate
// pieces therefore still returns 1 but with an empty list, so callers must look at the list and
// not at the result.
int CMfgMcPocketMapper::CollectGroupBoundary(const AQVList<int>& group, AQVList<int>& coedges) {
    if (group.GetCount() == 0)
        return 0;
    if (group.GetCount() == 1) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(group[0]), &outer, nullptr);
        for (int i = 0; i < outer.GetCount(); ++i)
            coedges.Add(outer[i]);
        return 1;
    }
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(group, regions, 1);
    if (regions.GetCount() == 1 && regions[0]) {
        AQVList<QVBoundary*>& boundaries = regions[0]->GetBoundaryList();
        for (int i = 0; i < boundaries.GetCount(); ++i)
            if (boundaries[i])
                GetFinCoEdgeTags(*boundaries[i], coedges);
    }
    // The regions are owned here and freed whether or not they were used. The coedges were copied
    // out as tags, so they outlive them.
    DeleteRegionList(regions);
    return 1;
}

// Appends without a check for repeats, so a second call with the same lists doubles the entries.
// The fillets come in the order top, bottom, side, extra.
void CMfgMcPocketMapper::CollectParentFilletData(const CMfgMcPocketInfo* record, AQVList<CflFeature*>& fillets,
                                                 AQVList<int>& faces) {
    if (!record)
        return;
    for (const AQVList<CflFeature*>* list :
         {&record->m_topFillets, &record->m_bottomFillets, &record->m_sideFillets, &record->m_extraFillets})
        for (int i = 0; i < list->GetCount(); ++i)
            fillets.Add((*list)[i]);
    for (const AQVList<int>* list : {&record->m_tffFaces, &record->m_bffFaces, &record->m_sffFaces, &record->m_spareFaces})
        for (int i = 0; i < list->GetCount(); ++i)
            faces.Add((*list)[i]);
}

// Callers put the slot's CSFs into a beforehand, and b takes over everything a holds. With a={1,
// 2}, extra={3}, a VSF 4 and an SFF 5, a ends as {1, 2, 3, 4} and b as {1, 2, 3, 4, 5}. The SFFs
// are thus the difference between the two.
void CMfgMcPocketMapper::CollectWallFaceSets(CMfgMillingFeature* parent, const AQVList<int>& extra, AQVList<int>& a,
                                             AQVList<int>& b) {
    if (!parent)
        return;
    for (int i = 0; i < extra.GetCount(); ++i)
        a.Add(extra[i]);
    AQVList<int> vsfs, sffs;
    parent->GetVSFs(vsfs);
    parent->GetSFFs(sffs);
    for (int i = 0; i < vsfs.GetCount(); ++i)
        a.Add(vsfs[i]);
    for (int i = 0; i < a.GetCount(); ++i)
        b.Add(a[i]);
    for (int i = 0; i < sffs.GetCount(); ++i)
        b.Add(sffs[i]);
}

// Sorts the faces across the floor's boundary into walls and sides by the convexity of each edge.
// The record's CEF faces must be set first, because they tell which side of a blend is the floor.
// With no coedges it returns before the lists are cleared, so walls and sides set by the caller
// survive; otherwise they are replaced.
void CMfgMcPocketMapper::ClassifyWallsAcrossBoundary(CMfgMcPocketInfo* record, const AQVList<int>& coedges,
                                                     AQVList<CflFeature*>& fillets) {
    if (!record || coedges.GetCount() == 0 || record->m_cefFaces.GetCount() == 0)
        return;
    const AQVList<int> cefs = record->m_cefFaces;
    record->m_csfFaces.RemoveAll();
    record->m_ssfFaces.RemoveAll();
    AQVList<int> ring;
    AQVList<CflFeature*> met;
    McPocketRecognitionContext context;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        QVCoEdge beyond;
        CflFeature* crossed = nullptr;
        int flag = 0;
        // The concave test goes first, and the convex one runs only if it fails, with the flag
        // reset so that nothing carries over. At most one of the two is therefore set when the
        // face is sorted.
        int concave = context.ResolveBlendedConcaveEdge(c, beyond, crossed, flag, 1, 0);
        int convex = 0;
        if (concave != 1) {
            concave = 0;
            flag = 0;
            convex = context.ResolveBlendedEdge(c, beyond, crossed, flag, 0) == 1 ? 1 : 0;
        }
        if ((!concave && !convex) || flag != 0)
            continue;
        int s = c.GetAdjacentFace().GetTag();
        if (s == 0)
            continue;
        // If the face across is a blend, the face on its far side is the one wanted. For a blend
        // with side faces {10} and {20} and floor 10, s becomes 20. If neither first side face is
        // on the floor, s stays the blend face. A blend with an empty side is passed over.
        McPocketCflFaceAttribute* attribute = GetMcPocketCflFaceAttribute(s);
        CflFeature* blend = attribute ? attribute->GetCflFeature() : nullptr;
        if (blend && blend->GetData()) {
            const AQVList<int>& one = blend->GetData()->GetSide1Faces();
            const AQVList<int>& two = blend->GetData()->GetSide2Faces();
            if (one.GetCount() == 0 || two.GetCount() == 0)
                continue;
            if (cefs.Find(one[0]))
                s = two[0];
            if (cefs.Find(two[0]))
                s = one[0];
            met.Add(blend);
        }
        // The body sense swaps the roles: under option 1 a concave edge leads to a wall and a
        // convex one to a side, and under any other value the reverse.
        const int toWalls = GetBodySenseOption() == 1 ? concave : convex;
        if (toWalls)
            record->m_csfFaces.Add(s);
        else
            record->m_ssfFaces.Add(s);
        ring.Add(s);
    }
    // The ring keeps walls and sides together in boundary order, with repeats where a face meets
    // the floor along several edges. The step pass reads this list as a record's side ring.
    record->m_ninthFaces = ring;
    for (int i = 0; i < met.GetCount(); ++i)
        fillets.Add(met[i]);
}

// A face qualifies only if it shares an edge with every wall, so a single wall it does not touch
// rules it out.
void CMfgMcPocketMapper::CollectFacesTouchingAll(const AQVList<int>& ssfs, const AQVList<int>& walls,
                                                 AQVList<int>& out) {
    if (ssfs.GetCount() == 0 || walls.GetCount() == 0)
        return;
    for (int i = 0; i < ssfs.GetCount(); ++i) {
        int all = 1;
        for (int k = 0; k < walls.GetCount() && all; ++k)
            if (GetCoEdgeBetweenFaces(QVFace(ssfs[i]), QVFace(walls[k]), nullptr).IsNull())
                all = 0;
        if (all)
            out.Add(ssfs[i]);
    }
}

// Expects non-null arguments and a record whose CEF faces are set, as its callers arrange. The
// classification must precede the ends, since these are the parent's sides less the walls and
// sides just found: sides {1, 2, 3} with 2 as a side and 3 as a wall leave {1}. With keepEnds the
// caller's ends stay.
int CMfgMcPocketMapper::FinishSubFeature(CMfgMillingFeature* parent, CMfgMcPocketInfo* parentRecord,
                                         CMfgMcPocketInfo* record, const AQVList<int>& group,
                                         const AQVList<int>& walls, AQVList<CflFeature*>& fillets,
                                         const AQVList<int>& extra, int keepEnds, CMfgFeature*& made) {
    AQVList<int> boundary, faces;
    CollectGroupBoundary(group, boundary);
    CollectParentFilletData(parentRecord, fillets, faces);
    ClassifyWallsAcrossBoundary(record, boundary, fillets);
    if (!keepEnds) {
        // The parent's side faces not at the sub-feature's sides end it, but none that walls or
        // floors it: a side face of the parent that meets the new floor concavely is found across
        // the floor's boundary as a wall and cannot also bound the volume as an end.
        AQVList<int> sides;
        parent->GetSSFs(sides);
        record->m_sefFaces = SubMinus(SubMinus(SubMinus(sides, record->m_ssfFaces), record->m_csfFaces),
                                      record->m_cefFaces);
        // If every parent side is already used, the sides that touch all walls serve as ends. They
        // are not taken out of the side list.
        if (record->m_sefFaces.GetCount() == 0)
            CollectFacesTouchingAll(record->m_ssfFaces, walls, record->m_sefFaces);
    }
    record->m_pocketIntA = parentRecord->m_pocketIntA;
    return RemapPocketInfo(parent, record, &made, &fillets, &extra);
}

// Turns all the slot's walls, with extra faces and VSFs, into one floor. A single wall that is not
// a bottom-face candidate rejects the whole attempt.
int CMfgMcPocketMapper::MakeSubFeatureFromWalls(CMfgMillingFeature* slot, CMfgMcPocketInfo* record,
                                                const AQVList<int>& extra, AQVList<CflFeature*>& fillets,
                                                CMfgFeature*& made) {
    made = nullptr;
    if (!slot || !record)
        return 0;
    AQVList<int> walls, all;
    slot->GetCSFs(walls);
    CollectWallFaceSets(slot, extra, walls, all);
    if (!SubGroupIsFloor(walls))
        return 0;
    auto sub = std::make_unique<CMfgMcPocketInfo>();
    sub->m_cefFaces = walls;
    return FinishSubFeature(slot, record, sub.get(), walls, walls, fillets, extra, 0, made);
}

// Only the group becomes the floor, yet the full wall list is still gathered: the fallback search
// for ends tests against all the walls.
int CMfgMcPocketMapper::MakeSubFeatureFromWallGroup(CMfgMillingFeature* slot, CMfgMcPocketInfo* record,
                                                    AQVList<int> group, const AQVList<int>& extra,
                                                    AQVList<CflFeature*>& fillets, CMfgFeature*& made) {
    made = nullptr;
    if (!slot || !record || !SubGroupIsFloor(group))
        return 0;
    AQVList<int> walls, all;
    slot->GetCSFs(walls);
    CollectWallFaceSets(slot, extra, walls, all);
    auto sub = std::make_unique<CMfgMcPocketInfo>();
    sub->m_cefFaces = group;
    return FinishSubFeature(slot, record, sub.get(), group, walls, fillets, extra, 0, made);
}

// Curved walls are left out before the floor test, so they cannot block it as they would in
// MakeSubFeatureFromWalls. The fillets gathered here stay local and do not reach the caller.
int CMfgMcPocketMapper::MakeSubFeatureFromPlanarWalls(CMfgMillingFeature* slot, CMfgMcPocketInfo* record,
                                                      const AQVList<int>& extra, CMfgFeature*& made) {
    made = nullptr;
    if (!slot || !record)
        return 0;
    AQVList<int> walls, all;
    slot->GetCSFs(walls);
    CollectWallFaceSets(slot, extra, walls, all);
    AQVList<int> planar;
    for (int i = 0; i < walls.GetCount(); ++i)
        if (SubIsPlanar(walls[i]))
            planar.Add(walls[i]);
    if (!SubGroupIsFloor(planar))
        return 0;
    auto sub = std::make_unique<CMfgMcPocketInfo>();
    sub->m_cefFaces = planar;
    AQVList<CflFeature*> fillets;
    return FinishSubFeature(slot, record, sub.get(), planar, walls, fillets, extra, 0, made);
}

// Tries the groups in order and stops at the first that yields a feature, so their order decides
// between several that would do. The slot's roles are turned round: its sides become the ends,
// which keepEnds preserves.
int CMfgMcPocketMapper::MakeSubFeatureFromWallGroups(CMfgMillingFeature* slot, CMfgMcPocketInfo* record,
                                                     AQVList<AQVList<int>*>& groups,
                                                     const AQVList<int>& extra, CMfgFeature*& made) {
    made = nullptr;
    if (!slot || !record)
        return 0;
    AQVList<int> walls, all;
    slot->GetCSFs(walls);
    CollectWallFaceSets(slot, extra, walls, all);
    AQVList<int> sides, ends, floors;
    slot->GetSSFs(sides);
    slot->GetSEFs(ends);
    slot->GetCEFs(floors);
    QVFaceUtil util;
    for (int g = 0; g < groups.GetCount(); ++g) {
        if (!groups[g])
            continue;
        const AQVList<int>& group = *groups[g];
        if (!SubGroupIsFloor(group))
            continue;
        // A group needs at least two edges in common with the full wall set, so with one or none
        // it is skipped.
        QVTagList shared;
        util.CollectCommonEdgesOfLists(group, all, shared);
        if (shared.GetCount() <= 1)
            continue;
        auto sub = std::make_unique<CMfgMcPocketInfo>();
        sub->m_cefFaces = group;
        sub->m_sefFaces = sides;
        // These walls and the sides below hold only if the group has no single boundary; otherwise
        // the classification replaces them.
        sub->m_csfFaces = SubMinus(walls, group);
        sub->m_csfFaces.AddAllUnique(floors);
        sub->m_ssfFaces = ends;
        // A fresh list for each group keeps the fillets of a failed attempt out of the next one.
        AQVList<CflFeature*> fillets;
        if (FinishSubFeature(slot, record, sub.get(), group, walls, fillets, extra, 1, made) == 1)
            return 1;
    }
    return 0;
}
