// The refinement passes of a new record: top blends in the corners between virtual walls and end
// faces, side blends that meet a floor blend at a convex edge, blends attached to nothing of the
// pocket, and walls behind the bottom blends.
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

// The co-edges of the face (all its loops) whose neighbouring face is in the list.
AQVList<int> CommonCoEdges(int face, const AQVList<int>& faces) {
    // The result has one entry for each co-edge, not for each face: a neighbour met along three
    // edges appears three times.
    AQVList<int> out;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(face), &coedges);
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (faces.Find(QVCoEdge(coedges[i]).GetAdjacentFace().GetTag()))
            out.Add(coedges[i]);
    return out;
}

int AnyConvex(const AQVList<int>& coedges) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int n = QVCoEdge(coedges[i]).GetConvexity();
        // Both 0 and 2 count as convex here, whereas RemoveWallsBehindBottomBlends accepts only 0.
        // An empty list gives 0.
        if (n == 0 || n == 2)
            return 1;
    }
    return 0;
}

// The faces across the outer loops of the listed faces, each once.
AQVList<int> OuterNeighbours(const AQVList<int>& faces) {
    // Inner loops are left out, unlike in CommonCoEdges. Listed faces that touch each other turn
    // up in the result too, so callers have to filter them out where that matters.
    AQVList<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(faces[i]), &outer, nullptr);
        for (int c = 0; c < outer.GetCount(); ++c)
            out.AddUnique(QVCoEdge(outer[c]).GetAdjacentFace().GetTag());
    }
    return out;
}

AQVList<int> Walls3(const CMfgMcPocketInfo* record) {
    AQVList<int> walls = record->m_csfFaces;
    for (int i = 0; i < record->m_vsfFaces.GetCount(); ++i)
        walls.Add(record->m_vsfFaces[i]);
    for (int i = 0; i < record->m_sffFaces.GetCount(); ++i)
        walls.Add(record->m_sffFaces[i]);
    return walls;
}

int AnySefTouchesWalls(const CMfgMcPocketInfo* record, const AQVList<int>& walls) {
    for (int i = 0; i < record->m_sefFaces.GetCount(); ++i)
        if (CommonCoEdges(record->m_sefFaces[i], walls).GetCount() > 0)
            return 1;
    return 0;
}

// The neighbours of a blend: a vertex blend's cross faces, an edge blend's side faces.
AQVList<int> BlendNeighbours(CflFeature* blend) {
    // A missing blend, missing data or another topological type gives an empty list, which
    // DropUnattachedBlends takes as a reason to leave the blend alone.
    AQVList<int> out;
    if (!blend || !blend->GetData())
        return out;
    CflFeatureData* data = blend->GetData();
    if (blend->GetTopologicalType() == 2) {
        out = data->GetFourthIdListFaces();
    } else if (blend->GetTopologicalType() == 1) {
        out = data->GetSide1Faces();
        for (int i = 0; i < data->GetSide2Faces().GetCount(); ++i)
            out.Add(data->GetSide2Faces()[i]);
    }
    return out;
}

} // namespace

// Runs only for a record that has virtual walls, no top blends yet and no SEF face touching its
// walls. A face is added when it borders both a wall and an SEF face and is not itself a wall or
// SSF face.
void CMfgMcPocketMapper::AddCornerTopBlends(CMfgMcPocketInfo* record) {
    if (!record || record->m_vsfFaces.GetCount() == 0 || record->m_tffFaces.GetCount() != 0)
        return;
    const AQVList<int> walls = Walls3(record);
    if (AnySefTouchesWalls(record, walls))
        return;
    AQVList<int> near = record->m_ssfFaces;
    for (int i = 0; i < walls.GetCount(); ++i)
        near.Add(walls[i]);
    const AQVList<int> a = OuterNeighbours(walls);
    const AQVList<int> b = OuterNeighbours(record->m_sefFaces);
    for (int i = 0; i < b.GetCount(); ++i) {
        const int f = b[i];
        if (!a.Find(f) || near.Find(f))
            continue;
        McPocketCflFaceAttribute* mark = GetMcPocketCflFaceAttribute(f);
        // Without a feature behind it the face is not added, so the face list and m_topFillets
        // gain their entries together.
        if (!mark || !mark->GetCflFeature())
            continue;
        record->m_tffFaces.Add(f);
        record->m_topFillets.Add(mark->GetCflFeature());
    }
}

void CMfgMcPocketMapper::ReleaseBottomSideBlends(CMfgMcPocketInfo* record) {
    if (!record || record->m_endType != 1 || record->m_volumeType != 1)
        return;
    // Copies are walked, since the loop moves entries out of both of the record's lists.
    const AQVList<int> faces = record->m_sffFaces;
    const AQVList<CflFeature*> features = record->m_sideFillets;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int f = faces[i];
        for (int j = 0; j < features.GetCount(); ++j) {
            CflFeature* x = features[j];
            // A feature is matched by its first blend face only.
            if (!x || !x->GetData() || x->GetData()->GetBlendFaces().FirstOrZero() != f)
                continue;
            const bool convex = AnyConvex(CommonCoEdges(f, record->m_bffFaces)) ||
                                AnyConvex(CommonCoEdges(f, record->m_cefFaces));
            // More than one neighbour among the virtual sides keeps the blend a side blend.
            int virtualNeighbours = 0;
            const AQVList<int> neighbours = OuterNeighbours([&] {
                AQVList<int> one;
                one.Add(f);
                return one;
            }());
            // The neighbours are unique, so a virtual wall met along two edges counts once. A
            // blend with a convex edge and one virtual neighbour is released; with two it stays.
            for (int n = 0; n < neighbours.GetCount(); ++n)
                if (record->m_vsfFaces.Find(neighbours[n]))
                    ++virtualNeighbours;
            if (!convex || virtualNeighbours > 1)
                continue;
            // Face and feature move as a pair, so that the other-blend lists stay in step with the
            // side lists.
            record->m_sffFaces.Remove(f);
            record->m_sideFillets.Remove(x);
            record->m_otherBlendFaces.Add(f);
            record->m_extraFillets.Add(x);
        }
    }
}

// Decides for each extra, top and bottom fillet whether it hangs on the pocket. The set of kept
// faces starts with the walls, the floor and the side blends and grows with each fillet accepted,
// so a later fillet may be held by an earlier one. There is one pass in that order, and a dropped
// fillet is not tried again.
void CMfgMcPocketMapper::DropUnattachedBlends(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    AQVList<int> blendFaces = record->m_tffFaces;
    for (const AQVList<int>* list : {&record->m_bffFaces, &record->m_otherBlendFaces, &record->m_sffFaces})
        for (int i = 0; i < list->GetCount(); ++i)
            blendFaces.Add((*list)[i]);
    // Maps a blend face to its feature. The side fillets come last, so they win when a face
    // belongs to several features.
    AQVOrderedMap<int, CflFeature*> owner;
    for (const AQVList<CflFeature*>* list :
         {&record->m_extraFillets, &record->m_topFillets, &record->m_bottomFillets, &record->m_sideFillets}) {
        for (int i = 0; i < list->GetCount(); ++i) {
            CflFeature* x = (*list)[i];
            if (!x || !x->GetData())
                continue;
            const AQVList<int>& faces = x->GetData()->GetBlendFaces();
            for (int k = 0; k < faces.GetCount(); ++k)
                if (blendFaces.Find(faces[k]))
                    owner.SetAt(faces[k], x);
        }
    }
    AQVList<int> keep;
    keep.AddAllUnique(record->m_sffFaces);
    keep.AddAllUnique(record->m_cefFaces);
    keep.AddAllUnique(record->m_csfFaces);
    keep.AddAllUnique(record->m_vsfFaces);
    AQVList<CflFeature*> sideSet = record->m_sideFillets;

    AQVList<CflFeature*> candidates = record->m_extraFillets;
    for (int i = 0; i < record->m_topFillets.GetCount(); ++i)
        candidates.Add(record->m_topFillets[i]);
    for (int i = 0; i < record->m_bottomFillets.GetCount(); ++i)
        candidates.Add(record->m_bottomFillets[i]);
    for (int i = 0; i < candidates.GetCount(); ++i) {
        CflFeature* x = candidates[i];
        // Covers the side fillets as well as those already kept through a neighbour's group.
        if (!x || sideSet.Find(x))
            continue;
        const AQVList<int> neighbours = BlendNeighbours(x);
        if (neighbours.GetCount() == 0)
            continue;
        int attached = 0;
        AQVList<CflFeature*> group;
        for (int g = 0; g < neighbours.GetCount() && !attached; ++g) {
            const int face = neighbours[g];
            CflFeature* y = nullptr;
            // A fillet is attached in three ways: a neighbour is a kept face, a neighbour belongs
            // to a side or kept fillet, or the blend that owns the neighbour touches a kept face
            // itself. So if blend A meets only blend B and B meets a wall, both are kept.
            if (keep.Find(face)) {
                attached = 1;
            } else if (owner.Lookup(face, y) && y) {
                if (sideSet.Find(y)) {
                    attached = 1;
                } else {
                    const AQVList<int> around = BlendNeighbours(y);
                    for (int k = 0; k < around.GetCount() && !attached; ++k)
                        if (keep.Find(around[k]))
                            attached = 1;
                    if (attached)
                        group.Add(y);
                }
            }
        }
        if (attached) {
            group.Add(x);
            for (int g = 0; g < group.GetCount(); ++g) {
                // The data needs no null test: owner holds only features with data, and x had
                // neighbours, which come from its data.
                const AQVList<int>& faces = group[g]->GetData()->GetBlendFaces();
                for (int k = 0; k < faces.GetCount(); ++k)
                    if (blendFaces.Find(faces[k]))
                        keep.AddUnique(faces[k]);
                sideSet.AddUnique(group[g]);
            }
            continue;
        }
        const AQVList<int>& faces = x->GetData()->GetBlendFaces();
        for (int k = 0; k < faces.GetCount(); ++k) {
            if (!blendFaces.Find(faces[k]))
                continue;
            record->m_tffFaces.Remove(faces[k]);
            record->m_bffFaces.Remove(faces[k]);
            record->m_otherBlendFaces.Remove(faces[k]);
            // Without this, a later fillet could still look up the dropped blend and be held by
            // it.
            owner.RemoveKey(faces[k]);
        }
        // The fillet may have come from any of the three lists, so it is removed from all of them.
        record->m_topFillets.Remove(x);
        record->m_bottomFillets.Remove(x);
        record->m_extraFillets.Remove(x);
    }
}

// Adds the boundary faces of the wall ring, floor and bottom blends taken together, but only when
// they form exactly one region. Otherwise the caller's list is left as it was, and
// RemoveWallsBehindBottomBlends reads an empty list as no ground for removing a wall.
void CMfgMcPocketMapper::CollectPocketBoundaryFaces(CMfgMcPocketInfo* record, AQVList<int>& faces) {
    if (!record)
        return;
    AQVList<int> all = record->m_ninthFaces;
    for (int i = 0; i < record->m_cefFaces.GetCount(); ++i)
        all.Add(record->m_cefFaces[i]);
    for (int i = 0; i < record->m_bffFaces.GetCount(); ++i)
        all.Add(record->m_bffFaces[i]);
    if (all.GetCount() == 0)
        return;
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(all, regions, 1);
    if (regions.GetCount() == 1) {
        AQVList<int> boundary;
        regions[0]->GetBoundaryFaces(boundary);
        faces.AddAllUnique(boundary);
    }
    // The regions belong to this method and are freed whatever their number.
    DeleteRegionList(regions);
}

// Takes out a wall that meets a counted bottom blend at an edge of convexity 0, touches no SEF
// face and is not on the pocket's boundary. The flag removed is set to 1 on a removal but not
// cleared otherwise, so the caller must initialise it.
void CMfgMcPocketMapper::RemoveWallsBehindBottomBlends(CMfgMcPocketInfo* record, int& removed) {
    if (!record || record->m_cefFaces.GetCount() == 0 || record->m_bffFaces.GetCount() == 0 ||
        record->m_csfFaces.GetCount() == 0)
        return;
    // The bottom blends that meet the floor at a convex edge do not count.
    AQVList<int> convexFaces;
    for (int i = 0; i < record->m_cefFaces.GetCount(); ++i) {
        const AQVList<int> coedges = CommonCoEdges(record->m_cefFaces[i], record->m_bffFaces);
        for (int c = 0; c < coedges.GetCount(); ++c)
            if (QVCoEdge(coedges[c]).GetConvexity() == 0)
                convexFaces.AddUnique(QVCoEdge(coedges[c]).GetAdjacentFace().GetTag());
    }
    AQVList<int> bff;
    for (int i = 0; i < record->m_bffFaces.GetCount(); ++i)
        if (!convexFaces.Find(record->m_bffFaces[i]))
            bff.Add(record->m_bffFaces[i]);
    if (bff.GetCount() == 0)
        return;
    // The boundary is computed for the first wall that needs it and then reused. It is not
    // refreshed when a wall leaves m_ninthFaces, so the walls are judged against the same state.
    bool boundaryDone = false;
    AQVList<int> boundary;
    // The copy keeps the loop steady while walls are removed from the record.
    const AQVList<int> walls = record->m_csfFaces;
    for (int i = 0; i < walls.GetCount(); ++i) {
        const int r = walls[i];
        if (CommonCoEdges(r, record->m_sefFaces).GetCount() > 0)
            continue;
        const AQVList<int> coedges = CommonCoEdges(r, bff);
        for (int c = 0; c < coedges.GetCount(); ++c) {
            if (QVCoEdge(coedges[c]).GetConvexity() != 0)
                continue;
            if (!boundaryDone) {
                CollectPocketBoundaryFaces(record, boundary);
                boundaryDone = true;
            }
            if (boundary.GetCount() == 0 || boundary.Find(r))
                continue;
            record->m_ninthFaces.Remove(r);
            record->m_csfFaces.Remove(r);
            record->m_sffFaces.Remove(r);
            removed = 1;
            // The wall is gone, so its remaining co-edges need no test.
            break;
        }
    }
}
