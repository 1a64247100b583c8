// Slot alternatives: the features in which a wall group of a slot becomes the floor, chained
// behind the slot, chosen by how the slot's faces group.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFaceUtil.h"

namespace {

// The co-edges of the face (all its loops) whose neighbouring face is in the list.
AQVList<int> CoEdgesAlong(int face, const AQVList<int>& faces) {
    AQVList<int> out;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(face), &coedges);
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (faces.Find(QVCoEdge(coedges[i]).GetAdjacentFace().GetTag()))
            out.Add(coedges[i]);
    return out;
}

// An empty list gives 0, the same as "none has this convexity", so callers that need an edge to
// exist must check the count themselves.
int AnyConvexity(const AQVList<int>& coedges, int a, int b) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int n = QVCoEdge(coedges[i]).GetConvexity();
        if (n == a || n == b)
            return 1;
    }
    return 0;
}

// Sets one link and does not look for the end of the chain, so the caller must pass the last
// feature chained so far.
void Chain(CMfgFeature* behind, CMfgFeature* made) {
    behind->SetNextFeature(made);
}

} // namespace

// Works in three steps: FindSlotAlternativeState picks the situation and fills extra and surfaces,
// one of the two Add methods builds and chains features for it, and the face groups are released.
// State 0 passes both branches and adds nothing.
void CMfgMcPocketMapper::AddSlotAlternatives(CMfgFeature* feature, CMfgMcPocketInfo* record) {
    auto* slot = dynamic_cast<CMfgMillingFeature*>(feature);
    if (slotAlternativesSwitch == 0 || !slot || !record)
        return;
    AQVList<int> extra;
    AQVList<AQVList<int>*> surfaces;
    const int state = FindSlotAlternativeState(slot, record, extra, surfaces);
    if (state == 1 || state == 2 || state == 5)
        AddWallGroupAlternatives(slot, state, record, extra, surfaces);
    if (state == 3 || state == 4)
        AddSideAlternatives(slot, state, record, extra, surfaces);
    // GroupWallsBySurface allocates the groups with new, and they can exist even when the state is
    // 0. Every path after FindSlotAlternativeState must therefore reach this line.
    QVFaceUtil().DeleteFaceGroups(surfaces);
}

// Reduces the slot to a few counts and lets ChooseSlotAlternativeState decide; 0 means no
// alternative. On return extra holds the blend faces added to the walls, and surfaces holds groups
// the caller has to release, also when 0 is returned after grouping.
int CMfgMcPocketMapper::FindSlotAlternativeState(CMfgMillingFeature* slot, CMfgMcPocketInfo* record,
                                                 AQVList<int>& extra, AQVList<AQVList<int>*>& surfaces) {
    if (!slot || !record || PocketHasBossChild(record) == 1 || record->m_cornerSlot == 1 ||
        record->m_teeSlot == 1)
        return 0;
    QVFaceUtil util;
    AQVList<int> csf, sides, sff, vsf;
    slot->GetCSFs(csf);
    slot->GetSSFs(sides);
    slot->GetSFFs(sff);
    slot->GetVSFs(vsf);
    AQVList<int> floors, ends;
    slot->GetCEFs(floors);
    slot->GetSEFs(ends);
    // Every situation wants a floor and one or two groups of side faces (ChooseSlotAlternativeState):
    // without them the wall groups are not asked for.
    if (sides.GetCount() == 0 || floors.GetCount() == 0)
        return 0;
    const int m = QVFaceUtil().CountConnectedFaceGroups(sides);
    if (m == 0 || m > 2)
        return 0;
    // Two lists on purpose: walls is grouped by surface, while all also holds the SFFs and is
    // counted by connection. Two walls joined only through a side blend are two surfaces but one
    // connected group.
    AQVList<int> walls = csf;
    walls.AddAllUnique(vsf);
    AQVList<int> all = walls;
    all.AddAllUnique(sff);
    // One side fillet of angle type 1 is enough to set this.
    int concaveSide = 0;
    for (int i = 0; i < record->m_sideFillets.GetCount(); ++i) {
        CflFeature* x = record->m_sideFillets[i];
        if (x && x->GetGeom() && x->GetGeom()->GetAngleType() == 1)
            concaveSide = 1;
    }
    // The wall groups are counted once, over the wall-like blend faces too when they join.
    int n = -1;
    if (record->m_pocketIntC != 0) {
        n = QVFaceUtil().CountConnectedFaceGroups(all);
        // Blend faces are called in only when the walls alone group too poorly: two side groups
        // with fewer than two wall groups (m = 2, n = 1), or no wall group at all and no side
        // fillet of angle type 1.
        if ((m == 2 && n < 2) || (m <= 2 && n == 0 && !concaveSide))
            CollectWallLikeBlendFaces(slot, record, extra);
        if (extra.GetCount() > 0) {
            walls.AddAllUnique(extra);
            all.AddAllUnique(extra);
            // The count was made without the extra faces, so it is marked stale and taken again
            // below over the longer list.
            n = -1;
        }
    }
    // GroupWallsBySurface empties the list it is given, hence the copy.
    AQVList<int> grouped = walls;
    GroupWallsBySurface(grouped, surfaces);
    const int k = surfaces.GetCount();
    if (k < 1 || k > 3)
        return 0;
    if (n < 0)
        n = QVFaceUtil().CountConnectedFaceGroups(all);
    AQVList<int> planar;
    util.CollectPlanarFaces(all, planar);
    // The floor edges are compared only in this situation; in the others
    // ChooseSlotAlternativeState receives 0.
    const bool opposedCase = sides.GetCount() >= 2 && k == 2 && m == 2 && n == 2;
    const int noPerpendicular = opposedCase ? NoPerpendicularFloorEdges(slot) : 0;
    return ChooseSlotAlternativeState(sides.GetCount(), k, m, n, ends.GetCount() > 0 ? 1 : 0, concaveSide,
                                      planar.GetCount(), noPerpendicular);
}

// An island on the floor rules out every reading here. States 1 and 2 also need walls that pass
// WallsJoinConcave; state 5 does not ask for it.
void CMfgMcPocketMapper::AddWallGroupAlternatives(CMfgMillingFeature* slot, int state,
                                                  CMfgMcPocketInfo* record, const AQVList<int>& extra,
                                                  AQVList<AQVList<int>*>& surfaces) {
    AQVList<int> floors;
    slot->GetCEFs(floors);
    if (FloorHasIslandLoop(floors) == 1)
        return;
    if ((state == 1 || state == 2) && WallsJoinConcave(slot) != 1)
        return;
    CMfgFeature* a1 = nullptr;
    CMfgFeature* a2 = nullptr;
    // State 1 tries each of the two wall groups as a feature of its own, so it needs exactly two.
    // The fillets list is shared by both calls.
    if (state == 1 && surfaces.GetCount() == 2) {
        AQVList<CflFeature*> fillets;
        if (MakeSubFeatureFromWallGroup(slot, record, *surfaces[0], extra, fillets, a1) == 1)
            Chain(slot, a1);
        // If the first group gave no feature, the second hangs directly behind the slot, so the
        // chain has no gap.
        if (MakeSubFeatureFromWallGroup(slot, record, *surfaces[1], extra, fillets, a2) == 1)
            Chain(a1 ? a1 : slot, a2);
    } else if (state == 2) {
        if (MakeSubFeatureFromWallGroups(slot, record, surfaces, extra, a1) == 1)
            Chain(slot, a1);
    } else if (state == 5) {
        if (MakeSubFeatureFromPlanarWalls(slot, record, extra, a1) == 1)
            Chain(slot, a1);
    }
}

// State 4 yields at most one feature. State 3 can yield two, the wall reading first and the side
// step behind it, and either may be missing.
void CMfgMcPocketMapper::AddSideAlternatives(CMfgMillingFeature* slot, int state, CMfgMcPocketInfo* record,
                                             const AQVList<int>& extra, AQVList<AQVList<int>*>& surfaces) {
    AQVList<int> floors;
    slot->GetCEFs(floors);
    if (FloorHasIslandLoop(floors) == 1)
        return;
    CMfgFeature* a1 = nullptr;
    if (state == 4) {
        if (MakeSubFeatureFromSteppedWalls(slot, record, extra, surfaces, a1) == 1)
            Chain(slot, a1);
    } else if (state == 3) {
        AQVList<CflFeature*> fillets;
        if (MakeSubFeatureFromWalls(slot, record, extra, fillets, a1) == 1)
            Chain(slot, a1);
        // The side-step sub-feature takes the two faces the walls run between as the ends of a
        // through slot along the walls, and that reading then leads. It is kept only for a groove
        // cut into one face (a V groove across a block: two slanted walls meeting in a line, open
        // at both ends), whose through slot opens onto that face alone. A step along an edge of a
        // block opens onto two faces (its top and the block's side), and so does any corner step:
        // read as a through slot it would run along the step, as deep as the block is long, or
        // along a triangular step's hypotenuse with a floor that narrows to nothing at both ends.
        // A step is a slot machined from above down to its floor, which the other readings give.
        CMfgFeature* along = nullptr;
        if (MakeSubFeatureFromSideStep(slot, record, extra, fillets, along) == 1) {
            // The new feature is owned here until it is chained, so a rejected one is deleted on
            // the spot.
            if (IsSlotAcrossOneFace(along) == 1)
                Chain(a1 ? a1 : slot, along);
            else
                delete along;
        }
    }
}

// Also answers 0 for null or for a feature that is no CMfgMillingFeature, because the cast then
// gives null.
int CMfgMcPocketMapper::IsSlotAcrossOneFace(CMfgFeature* feature) {
    auto* slot = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!slot || slot->GetType() != 6 || slot->GetEndType() != 3 || slot->GetSlotType() == 2)
        return 0;
    AQVList<int> sides;
    slot->GetSSFs(sides);
    if (sides.GetCount() < 2)
        return 0;
    // Comparing with the first face is enough: if each shares its surface, they all share one. Two
    // halves of a top face split by a groove pass; a top face and a block side do not.
    for (int i = 1; i < sides.GetCount(); ++i)
        if (AreFacesOnSameSurface(QVFace(sides[0]), QVFace(sides[i])) != 1)
            return 0;
    return 1;
}

// The two collectors share out blends that touch each other: a top blend bordering a BFF is taken,
// while a bottom blend bordering a TFF is skipped. Such a pair thus adds its top face, not both.
void CMfgMcPocketMapper::CollectWallLikeBlendFaces(CMfgMillingFeature* slot, CMfgMcPocketInfo* record,
                                                   AQVList<int>& out) {
    if (!slot || !record)
        return;
    AQVList<int> tff, bff, a, b;
    slot->GetTFFs(tff);
    slot->GetBFFs(bff);
    if (tff.GetCount() > 0)
        CollectTopWallBlendFaces(slot, record->m_topFillets, a);
    if (bff.GetCount() > 0)
        CollectBottomWallBlendFaces(slot, record->m_bottomFillets, b);
    out.AddAll(a);
    out.AddAll(b);
}

void CMfgMcPocketMapper::CollectTopWallBlendFaces(CMfgMillingFeature* slot,
                                                  const AQVList<CflFeature*>& fillets, AQVList<int>& out) {
    if (!slot || fillets.GetCount() == 0)
        return;
    AQVList<int> bff, cef;
    slot->GetBFFs(bff);
    slot->GetCEFs(cef);
    for (int i = 0; i < fillets.GetCount(); ++i) {
        CflFeature* f = fillets[i];
        if (!f || !f->GetData())
            continue;
        const int r = f->GetData()->GetBlendFaces().FirstOrZero();
        const AQVList<int> onFloor = CoEdgesAlong(r, cef);
        // A blend touching a CEF must meet all these conditions. One that misses any of them can
        // still enter below by bordering a BFF.
        if (f->GetData()->HasSupportOtherThan1Or4() == 1 && f->GetGeom() &&
            f->GetGeom()->GetAngleType() == 2 && f->GetTopologicalType() == 1 && onFloor.GetCount() > 0) {
            out.Add(r);
        } else if (CoEdgesAlong(r, bff).GetCount() > 0) {
            out.Add(r);
        }
    }
}

void CMfgMcPocketMapper::CollectBottomWallBlendFaces(CMfgMillingFeature* slot,
                                                     const AQVList<CflFeature*>& fillets, AQVList<int>& out) {
    if (!slot || fillets.GetCount() == 0)
        return;
    AQVList<int> tff, cef;
    slot->GetTFFs(tff);
    slot->GetCEFs(cef);
    for (int i = 0; i < fillets.GetCount(); ++i) {
        CflFeature* f = fillets[i];
        if (!f || !f->GetData() || f->GetData()->HasSupportOtherThan1Or4() != 1)
            continue;
        const int s = f->GetData()->GetBlendFaces().FirstOrZero();
        if (tff.GetCount() > 0 && CoEdgesAlong(s, tff).GetCount() > 0)
            continue;
        const AQVList<int> onFloor = CoEdgesAlong(s, cef);
        // The count is checked first because AnyConvexity also gives 0 for a blend that does not
        // touch a CEF at all. A single floor edge of convexity 0 or 2 rejects the blend.
        if (onFloor.GetCount() > 0 && AnyConvexity(onFloor, 0, 2) == 0)
            out.Add(s);
    }
}

// Empties faces and appends groups made with new, which the caller must release. Each pass has to
// remove at least the seed faces[0], as the loop runs until the list is empty.
void CMfgMcPocketMapper::GroupWallsBySurface(AQVList<int>& faces, AQVList<AQVList<int>*>& groups) {
    QVFaceUtil util;
    while (faces.GetCount() > 0) {
        AQVList<int> group;
        util.CollectFacesOnSameSurface(faces[0], faces, group);
        // Faces on one surface must also hang together. For {1, 2, 3} with 1 and 3 coplanar but
        // apart, the group {1, 3} is dropped and only {2} is kept, so the caller counts one group.
        const bool single = group.GetCount() < 2 || QVFaceUtil().CountConnectedFaceGroups(group) == 1;
        // Removed before the test below, so a scattered group is discarded for good and not tried
        // again face by face.
        faces.RemoveList(group);
        if (group.GetCount() > 0 && single)
            groups.Add(new AQVList<int>(group));
    }
}

// Every wall must border another wall, and no join may have the wrong convexity. A single wall
// therefore gives 0.
int CMfgMcPocketMapper::WallsJoinConcave(CMfgMillingFeature* slot) {
    if (!slot)
        return 0;
    AQVList<int> sff, csf, vsf;
    slot->GetSFFs(sff);
    slot->GetCSFs(csf);
    slot->GetVSFs(vsf);
    // Works on the local list, so that blends barely attached to the walls do not fail the test
    // for the whole slot.
    if (sff.GetCount() > 0)
        DropLooseSideBlends(slot, sff);
    AQVList<int> walls = csf;
    for (int i = 0; i < sff.GetCount(); ++i)
        walls.Add(sff[i]);
    for (int i = 0; i < vsf.GetCount(); ++i)
        walls.Add(vsf[i]);
    if (walls.GetCount() == 0)
        return 0;
    for (int i = 0; i < walls.GetCount(); ++i) {
        AQVList<int> others = walls;
        // Without this, an edge where the face meets itself would count as a join to another wall.
        others.Remove(walls[i]);
        const AQVList<int> joins = CoEdgesAlong(walls[i], others);
        if (joins.GetCount() == 0)
            return 0;
        // m_bodySense swaps the meaning of the codes: with 1, joins of convexity 0 or 2 are
        // refused, otherwise those of 1 or 3.
        if (m_bodySense == 1 ? AnyConvexity(joins, 0, 2) : AnyConvexity(joins, 1, 3))
            return 0;
    }
    return 1;
}

// Keeps a blend that has at least two co-edges on the CSFs and VSFs. Co-edges are counted, not
// faces, so two edges on the same wall suffice. Without walls the list stays as it is.
void CMfgMcPocketMapper::DropLooseSideBlends(CMfgMillingFeature* slot, AQVList<int>& sideBlends) {
    AQVList<int> csf, vsf;
    slot->GetCSFs(csf);
    slot->GetVSFs(vsf);
    AQVList<int> walls = csf;
    walls.AddAllUnique(vsf);
    if (walls.GetCount() == 0 || sideBlends.GetCount() == 0)
        return;
    // Runs backwards so that a removal does not shift the entries still to be visited.
    for (int i = sideBlends.GetCount() - 1; i >= 0; --i)
        if (CoEdgesAlong(sideBlends[i], walls).GetCount() < 2)
            sideBlends.remove(i);
}

int CMfgMcPocketMapper::FloorHasIslandLoop(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList inner;
        GetFaceLoopEdges(QVFace(faces[i]), nullptr, &inner);
        for (int c = 0; c < inner.GetCount(); ++c) {
            const int n = QVCoEdge(inner[c]).GetConvexity();
            // A boss standing on the floor meets it in a concave edge, while a hole through it has
            // a convex rim and is passed over. Which codes count as concave depends on
            // m_bodySense, and one such co-edge is enough.
            if (m_bodySense == 1 ? (n == 1 || n == 3) : (n == 0 || n == 2))
                return 1;
        }
    }
    return 0;
}

// Returns 1 when no two floor edges on different CEFs are square to each other, and also at once
// when the hole check setting is 1.
int CMfgMcPocketMapper::NoPerpendicularFloorEdges(CMfgMillingFeature* slot) {
    if (!slot)
        return 0;
    if (runSettings.GetHoleCheck() == 1)
        return 1;
    AQVList<int> cef, sff;
    slot->GetCEFs(cef);
    slot->GetSFFs(sff);
    AQVList<int> edges;
    for (int i = 0; i < cef.GetCount(); ++i) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(cef[i]), &outer, nullptr);
        for (int c = 0; c < outer.GetCount(); ++c) {
            const QVCoEdge coedge(outer[c]);
            const int n = coedge.GetConvexity();
            if (n != 1 && n != 3)
                continue;
            const int across = coedge.GetAdjacentFace().GetTag();
            // Edges along a side blend are left out, but only if the face is both an SFF and
            // marked as a fillet face.
            if (sff.Find(across) && GetMcPocketCflFaceAttribute(across))
                continue;
            edges.Add(outer[c]);
        }
    }
    // With fewer than two edges there is no pair to compare, and the answer is 0, not 1.
    if (edges.GetCount() < 2)
        return 0;
    // Every pair of concave floor edges is held against each other, not only the pairs with the
    // first: a square pair on two floor faces is enough.
    std::vector<QVUnitVector> tangents;
    // Runs parallel to tangents: the same index means the same edge.
    std::vector<int> faces;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVCoEdge coedge(edges[i]);
        tangents.push_back(coedge.GetMidTangent());
        faces.push_back(coedge.GetFace().GetTag());
    }
    // Each pair is visited once, and pairs on the same floor face are ignored. Tangents (1,0,0)
    // and (0,1,0) give 0 and end the search; at 45 degrees the product is about 0.707 and the
    // search goes on. The absolute value makes the direction of travel irrelevant.
    for (size_t i = 0; i < tangents.size(); ++i)
        for (size_t j = i + 1; j < tangents.size(); ++j)
            if (faces[j] != faces[i] && std::abs(tangents[i] % tangents[j]) < 1e-8)
                return 0;
    return 1;
}
