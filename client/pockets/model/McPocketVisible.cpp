/*
 * Translates between visible records and the face and edge tags of the model, and builds sheets
 * from candidate descriptions. The attach passes mark the model's faces and edges, and the lookups
 * by tag find a record through those marks, so they find nothing for an entity that has not been
 * marked. The edge searches start from one visible edge, step across a blend on the model's
 * coedges and return to a visible edge. Boundary selection works on a region made from the face
 * tags and compares the boxes of its loops.
 */
#include "pockets/model/McPocketVisible.h"

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketEdgeTests.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

// The box of the faces across the coedges of a boundary.
QVBox BoundaryBox(const AQVList<int>& coedges) {
    // The box is measured on the whole faces across the loop, not on the loop's own edges. Tag 0
    // means that no face lies across, and such a coedge adds nothing.
    AQVList<int> faces;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int f = QVCoEdge(coedges[i]).GetAdjacentFace().GetTag();
        if (f != 0)
            faces.AddUnique(f);
    }
    return QVFaceUtil().FaceListBox(faces);
}

AQVList<int> BoundaryCoEdges(const AQVList<QVFin*>* boundary) {
    AQVList<int> coedges;
    if (boundary)
        GetFinCoEdgeTags(*boundary, coedges);
    return coedges;
}

} // namespace

int AttachVisibleEdgeAttribs(const AQVList<QVVisibleEdge*>& records) {
    for (int i = 0; i < records.GetCount(); ++i)
        AttachMcPocketVisibleEdgeAttribs(records[i]);
    return records.GetCount();
}

int DetachVisibleEdgeAttribs(const AQVList<QVVisibleEdge*>& records) {
    for (int i = 0; i < records.GetCount(); ++i) {
        if (!records[i])
            continue;
        // A copy: taking a mark off must not disturb the walk over the record's own list.
        const AQVList<int> edges = records[i]->Edges;
        for (int k = 0; k < edges.GetCount(); ++k)
            RemoveMcPocketVisibleEdgeAttrib(edges[k]);
    }
    return records.GetCount();
}

int AttachVisibleFaceAttribs(const AQVList<QVVisibleFace*>& records) {
    for (int i = 0; i < records.GetCount(); ++i)
        AttachMcPocketVisibleFaceAttribs(records[i]);
    return records.GetCount();
}

int DetachVisibleFaceAttribs(const AQVList<QVVisibleFace*>& records) {
    for (int i = 0; i < records.GetCount(); ++i) {
        if (!records[i])
            continue;
        // Copied for the same reason as the edge list in DetachVisibleEdgeAttribs.
        const AQVList<int> faces = records[i]->Faces;
        for (int k = 0; k < faces.GetCount(); ++k)
            RemoveMcPocketVisibleFaceAttrib(faces[k]);
    }
    return records.GetCount();
}

int CollectVisibleFaceFaces(const AQVList<QVVisibleFace*>& faces, AQVList<int>& out) {
    out.RemoveAll();
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i])
            out.AddAll(faces[i]->Faces);
    return faces.GetCount();
}

int CollectVisibleFaceSecondFaces(const AQVList<QVVisibleFace*>& faces, AQVList<int>& out) {
    out.RemoveAll();
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i])
            out.AddAll(faces[i]->SecondFaces);
    return faces.GetCount();
}

int CollectVisibleEdgeEdges(const AQVList<QVVisibleEdge*>& edges, AQVList<int>& out) {
    out.RemoveAll();
    for (int i = 0; i < edges.GetCount(); ++i)
        if (edges[i])
            out.AddAll(edges[i]->Edges);
    return edges.GetCount();
}

// Unlike the collectors above, this one does not empty the output, so several calls can gather
// into one list without repeats.
int CollectVisibleFacesOfFaces(const AQVList<int>& faces, AQVList<QVVisibleFace*>& out) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (QVVisibleFace* v = GetMcPocketVisibleFace(faces[i]))
            out.AddUnique(v);
    return faces.GetCount();
}

int CollectVisibleEdgesOfEdges(const AQVList<int>& edges, AQVList<QVVisibleEdge*>& out) {
    for (int i = 0; i < edges.GetCount(); ++i)
        if (QVVisibleEdge* v = GetMcPocketVisibleEdge(edges[i]))
            out.AddUnique(v);
    return edges.GetCount();
}

// Two coedges of one edge put its tag into the list twice; the unique add in
// CollectVisibleEdgesOfEdges still gives one record.
void CollectVisibleEdgesOfCoEdges(const AQVList<int>& coedges, AQVList<QVVisibleEdge*>& out) {
    AQVList<int> edges;
    for (int i = 0; i < coedges.GetCount(); ++i)
        edges.Add(QVCoEdge(coedges[i]).GetEdge().GetTag());
    CollectVisibleEdgesOfEdges(edges, out);
}

// An edge with a face on one side only leaves the output as it was, so the caller must set it
// before the call.
void OtherVisibleFaceOfEdge(QVVisibleEdge* e, QVVisibleFace* v, QVVisibleFace*& out) {
    if (!e || !v || !e->FirstFace || !e->SecondFace)
        return;
    if (e->FirstFace == v)
        out = e->SecondFace;
    else if (e->SecondFace == v)
        out = e->FirstFace;
}

int HasLowerVisibleNeighbour(QVVisibleFace* v) {
    if (!v || v->Level == 0.0)
        return 0;
    for (int i = 0; i < v->Edges.GetCount(); ++i) {
        QVVisibleEdge* e = v->Edges[i];
        if (!e || !e->FirstFace)
            continue;
        const double b = e->FirstFace->Level;
        // Level 0 stands for no level and must not pass as low: for a face at 5.0, a neighbour at
        // 0.0 is skipped although 0 is smaller. The tolerance keeps faces at practically the same
        // level from counting as lower.
        if (b < v->Level - QV_RESABS && b != 0.0)
            return 1;
    }
    return 0;
}

// A marked face or an empty second list gives 0 without a lookup. The output goes into the lookup
// of each second face in turn, so it may have changed even when a later face makes the result 0.
int IsBlendVisibleFace(McPocketRecognitionContext& context, QVVisibleFace* v, CflFeature*& out) {
    if (!v || v->Mark != 0 || v->SecondFaces.GetCount() == 0)
        return 0;
    for (int i = 0; i < v->SecondFaces.GetCount(); ++i)
        if (!context.GetFaceCflFeature(v->SecondFaces[i], out))
            return 0;
    return 1;
}

void FindOppositeVisibleEdge(McPocketRecognitionContext& context, QVVisibleEdge* e, QVVisibleEdge*& out,
                             int force) {
    if (!e)
        return;
    // The edge itself is the fallback answer: every early return below leaves it in place, so a
    // caller that gets its own edge back knows that no other was found.
    out = e;
    // An edge that has faces of its own is its own answer, unless force is 1.
    if (force != 1 && e->Faces.GetCount() != 0)
        return;
    QVVisibleFace* v = e->FirstFace;
    if (!v || v->Mark != 0 || e->Edges.GetCount() == 0 || v->Faces.GetCount() == 0)
        return;
    const int f = v->Faces[0];
    // The search must start from the coedge on the visible face's side. An edge has one coedge on
    // each side, so when the first lies on another face its partner is tried, and if neither fits
    // the search is given up.
    QVCoEdge q = GetEdgeFirstCoEdge(QVEdge(e->Edges[0]));
    if (q.GetFace().GetTag() != f)
        q = GetPartnerCoEdge(q);
    if (q.IsNull() || q.GetFace().GetTag() != f)
        return;
    QVCoEdge r;
    context.FindOppositeCoEdgeAcrossBlends(q, r, 0, 0, 0, 0);
    if (r.IsNull())
        return;
    // The opposite edge may carry no visible-edge mark; the fallback then stays.
    if (QVVisibleEdge* found = GetMcPocketVisibleEdge(r.GetEdge().GetTag()))
        out = found;
}

void FindVisibleEdgeAcrossBlend(McPocketRecognitionContext& context, QVVisibleEdge* e, QVVisibleFace* v,
                                QVVisibleEdge*& out, CflFeature*& x) {
    if (!e)
        return;
    // As in FindOppositeVisibleEdge, the starting edge is the answer until a better one is found.
    out = e;
    if (!v || !IsBlendVisibleFace(context, v, x))
        return;
    if (e->SecondEdges.GetCount() == 0)
        return;
    const int g = e->SecondEdges[0];
    const QVCoEdge q = GetEdgeFirstCoEdge(QVEdge(g));
    QVCoEdge r;
    // Picks the coedge that has the blend across it. If the first coedge lies on one of v's second
    // faces its partner is taken; if such a face is across it, the coedge is used as it is.
    if (v->SecondFaces.Find(q.GetFace().GetTag()))
        r = GetPartnerCoEdge(q);
    else if (v->SecondFaces.Find(q.GetAdjacentFace().GetTag()))
        r = q;
    else
        return;
    int scratch = 0;
    const QVCoEdge s = context.GetCoEdgeAcrossBlend(r, x, scratch);
    const int sEdge = s.GetEdge().GetTag();
    // Arriving at the starting edge means that the blend was not crossed.
    if (sEdge == g)
        return;
    const QVFace sFace = s.GetFace();
    for (int i = 0; i < v->Edges.GetCount(); ++i) {
        QVVisibleEdge* candidate = v->Edges[i];
        if (!candidate || candidate == e)
            continue;
        // A candidate fits if it holds the edge reached or, failing that, if its first face lies
        // on the same surface as the face reached. The first fit in v's edge order wins, so that
        // order matters. Edge tag 0 is never searched for.
        if ((sEdge != 0 && candidate->SecondEdges.Find(sEdge)) ||
            (candidate->Faces.GetCount() > 0 && !sFace.IsNull() &&
             McPocketRunCache::AreFacesOnSameSurface(QVFace(candidate->Faces[0]), sFace))) {
            out = candidate;
            return;
        }
    }
}

void SplitVisibleFaceBoundaries(const AQVList<QVVisibleFace*>& faces, AQVList<AQVList<QVFin*>*>& others,
                                AQVList<AQVList<QVFin*>*>& outer) {
    AQVList<int> tags;
    CollectVisibleFaceFaces(faces, tags);
    QVRegion region(tags, 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    AQVList<AQVList<QVFin*>*> loops;
    for (int i = 0; i < boundaries.GetCount(); ++i) {
        auto* loop = new AQVList<QVFin*>;
        MakeFinLoop(*loop, BoundaryCoEdges(boundaries[i]));
        loops.Add(loop);
    }
    // A region without boundaries leaves both output lists untouched.
    if (loops.GetCount() == 0)
        return;
    AQVList<QVFin*>* candidate = loops[0];
    const QVBox reference = BoundaryBox(BoundaryCoEdges(loops[0]));
    for (int i = 1; i < loops.GetCount(); ++i)
        if (BoundaryBox(BoundaryCoEdges(loops[i])) >> reference)
            candidate = loops[i];
    outer.Add(candidate);
    // This replaces the content of `others`, while `outer` is added to. Taking the candidate out
    // afterwards leaves each new loop in just one of the two lists, so a caller that deletes both
    // frees no loop twice.
    others = loops;
    others.Remove(candidate);
}

// Tags are added behind what the output already holds, and the result counts both: with 3 tags in
// it before and a boundary of 4 coedges, it returns 7.
int GetFaceSetOuterBoundary(const AQVList<int>& faces, AQVList<int>& out) {
    QVRegion region(faces, 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() == 1) {
        out.AddAll(BoundaryCoEdges(boundaries[0]));
    } else if (boundaries.GetCount() > 1) {
        const QVBox reference = BoundaryBox(BoundaryCoEdges(boundaries[0]));
        int chosen = 0;
        for (int i = 1; i < boundaries.GetCount(); ++i) {
            const QVBox box = BoundaryBox(BoundaryCoEdges(boundaries[i]));
            if (IsBoxInsideBox(&box, &reference))
                chosen = i;
        }
        out.AddAll(BoundaryCoEdges(boundaries[chosen]));
    }
    return out.GetCount();
}

int GetSheetOuterBoundary(const QVUtilSheetFeature* sheet, AQVList<int>& out) {
    if (!sheet)
        return 0;
    return sheet->GetOuterBoundaryCoEdges(out);
}

int BuildSheetFeature(const McPocketSheetFeatureInfo* info, AQVList<McPocketSheetFeature*>& sheets) {
    if (!info)
        return 0;
    // No face set is made here; m_utilSheet stays null on the new sheet.
    auto* sheet = new McPocketSheetFeature;
    sheet->m_direction = info->m_direction;
    sheet->m_lowerEdges = info->m_lowerEdges;
    sheet->m_otherEdges = info->m_otherEdges;
    sheet->m_faceIds = info->m_faceIds;
    sheet->m_hasRegionFaces = info->m_hasRegionFaces;
    sheet->m_spare = info->m_spare;
    sheet->m_kind = info->m_kind;
    sheet->m_level = info->m_face ? info->m_face->Level : 0.0;
    // For a boundary loop the roles are exchanged: the record's lower faces become the sheet's own
    // faces and its faces become the neighbours, and the region and crossed lists change places
    // too.
    if (info->m_kind == 4) {
        sheet->m_faces = info->m_lowerFaces;
        sheet->m_neighbourFaces = info->m_faces;
        sheet->m_regionFaces = info->m_crossedFaces;
        sheet->m_crossedFaces = info->m_regionFaces;
        // A sheet without an own visible face is dropped, never left unowned.
        if (sheet->m_faces.GetCount() == 0 || !sheet->m_faces[0]) {
            delete sheet;
            return 0;
        }
        // The level set above came from the record's face, which is a neighbour here, so the first
        // own face replaces it.
        sheet->m_level = sheet->m_faces[0]->Level;
    } else {
        sheet->m_faces = info->m_faces;
        sheet->m_neighbourFaces = info->m_lowerFaces;
        sheet->m_regionFaces = info->m_regionFaces;
        sheet->m_crossedFaces = info->m_crossedFaces;
    }
    // Numbered before it is added: in a list of 2 sheets the new one gets 3.
    sheet->m_number = sheets.GetCount() + 1;
    sheets.Add(sheet);
    return 1;
}
