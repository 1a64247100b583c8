/*
 * Turns a projection of the body, seen against the machining direction, into pocket sheet
 * features. ComputeVisibility projects the faces from a viewpoint set off from the body's box and
 * wraps the result in a McPocketVisibilityRecord2, which mirrors the projector's faces and edges,
 * joins gaps to neighbours and attaches marks. BuildSheets then collects info records, sorts them
 * and takes wall and level records through steps in which one fills the lists the next reads,
 * ending in BuildSheetFeature. m_usedFaces carries the faces found around islands to later
 * records, so the processing order matters. A smaller Level is nearer the viewpoint throughout.
 */
#include "pockets/profiler/McPocketRecognizer2.h"

#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflRecords.h"
#include "genmill/QVFaceProjector.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketOrdering.h"
#include "pockets/model/McPocketVisible.h"
#include "pockets/profiler/McPocketSheetInfoOrder.h"
#include "profiles/QVFin.h"

// --- The projection record ----------------------------------------------------------------------

McPocketVisibilityRecord2::McPocketVisibilityRecord2(genmill::QVVisibilityInfo* projection, const QVBody& body,
                                                     const QVUnitVector& direction)
    : m_projection(projection) {
    if (!projection)
        return;
    // Maps the projector's faces to their mirrors, so that the face pointers in the projector's
    // edges can be translated below.
    std::unordered_map<const genmill::QVVisibleFace*, QVVisibleFace*> faceOf;
    const AQVList<genmill::QVVisibleFace*>& faces = projection->GetVisibleFaces();
    for (int i = 0; i < faces.GetCount(); ++i) {
        const genmill::QVVisibleFace* g = faces[i];
        if (!g)
            continue;
        auto* v = new QVVisibleFace;
        v->Faces = g->m_regions;
        v->SecondFaces = g->m_modelFaces;
        v->Level = g->m_depth;
        v->Mark = g->m_isFlat != 0 ? 1 : 0;
        faceOf[g] = v;
        m_visibleFaces.Add(v);
    }
    std::unordered_map<const genmill::QVVisibleEdge*, QVVisibleEdge*> edgeOf;
    const AQVList<genmill::QVVisibleEdge*>& edges = projection->GetVisibleEdges();
    for (int i = 0; i < edges.GetCount(); ++i) {
        const genmill::QVVisibleEdge* g = edges[i];
        if (!g)
            continue;
        auto* e = new QVVisibleEdge;
        e->Edges = g->m_sheetEdges;
        e->SecondEdges = g->m_modelEdges;
        e->Faces = g->m_sideFaces;
        // The projection's upper face is the nearer one.
        const auto near = faceOf.find(g->m_upperFace);
        // Null faces are never put in the map, so an edge with nothing on one side finds no entry
        // and gets a null end.
        const auto far = faceOf.find(g->m_lowerFace);
        e->FirstFace = near != faceOf.end() ? near->second : nullptr;
        e->SecondFace = far != faceOf.end() ? far->second : nullptr;
        edgeOf[g] = e;
        m_visibleEdges.Add(e);
    }
    // The faces' edge lists need a pass of their own, because an edge's mirror exists only after
    // the loop above. A null face is not in the map, so the lookup also guards the dereference of
    // faces[i].
    for (int i = 0; i < faces.GetCount(); ++i) {
        const auto found = faceOf.find(faces[i]);
        if (found == faceOf.end())
            continue;
        for (int k = 0; k < faces[i]->m_edges.GetCount(); ++k) {
            const auto edge = edgeOf.find(faces[i]->m_edges[k]);
            if (edge != edgeOf.end())
                found->second->Edges.AddUnique(edge->second);
        }
    }
    // Gaps go before the marks are attached: absorbing deletes visible faces and rewrites edge
    // ends, and the marks are meant for the records that remain.
    if (!body.IsNull())
        AbsorbGaps(body, direction);
    AttachVisibleFaceAttribs(m_visibleFaces);
    AttachVisibleEdgeAttribs(m_visibleEdges);
}

// The record owns its visible faces and edges as well as the projection, so pointers into them
// held elsewhere, such as the recognizer's m_visibility, end with it.
McPocketVisibilityRecord2::~McPocketVisibilityRecord2() {
    // The marks sit on the projection sheet: they come off while it still stands.
    DetachVisibleEdgeAttribs(m_visibleEdges);
    for (int i = 0; i < m_visibleEdges.GetCount(); ++i)
        delete m_visibleEdges[i];
    m_visibleEdges.RemoveAll();
    DetachVisibleFaceAttribs(m_visibleFaces);
    for (int i = 0; i < m_visibleFaces.GetCount(); ++i)
        delete m_visibleFaces[i];
    m_visibleFaces.RemoveAll();
    delete m_projection;
    m_projection = nullptr;
}

// Fires one ray from an inner point of each region until one meets the body. With two regions of
// which only the second lies over the body, the result is 1 and hit is the second region's point.
// The caller may read hit only after a 1.
int McPocketVisibilityRecord2::LiesOverBody(const QVVisibleFace* face, const QVBody& body,
                                            const QVUnitVector& direction, QVPosition& hit) {
    if (!face || body.IsNull())
        return 0;
    for (int i = 0; i < face->Faces.GetCount(); ++i) {
        const QVFace region(face->Faces[i]);
        if (region.IsNull())
            continue;
        const QVPosition start = GetFaceInnerPoint(region);
        if (body.PickNearestAlongRays(direction, &start, 1, start, hit))
            return 1;
    }
    return 0;
}

// A gap is a visible face without model faces whose ray still meets the body. It joins the
// neighbour that has the model face nearest to the hit point. Faces whose rays miss the body are
// real openings and stay as they are, which IsThroughOpening relies on later.
void McPocketVisibilityRecord2::AbsorbGaps(const QVBody& body, const QVUnitVector& direction) {
    // The gaps with the points where their rays meet the body, each fired once.
    std::vector<std::pair<QVVisibleFace*, QVPosition>> gaps;
    for (int i = 0; i < m_visibleFaces.GetCount(); ++i) {
        QVPosition hit;
        if (m_visibleFaces[i] && m_visibleFaces[i]->SecondFaces.GetCount() == 0 &&
            LiesOverBody(m_visibleFaces[i], body, direction, hit))
            gaps.emplace_back(m_visibleFaces[i], hit);
    }
    // A gap may border only other gaps until one of them has joined a neighbour: passes repeat
    // while one joins.
    for (bool changed = true; changed;) {
        // Say gap B borders only gap A, and A borders face X. Once A has joined X, their common
        // edge joins X and B, so B finds X as its neighbour in the same pass or the next. Every
        // joining shortens the list, so the passes come to an end.
        changed = false;
        // The index moves on only when the gap stays; after an erase the next gap has slid into
        // the same slot.
        for (size_t g = 0; g < gaps.size();) {
            QVVisibleFace* gap = gaps[g].first;
            const QVPosition& hit = gaps[g].second;
            QVVisibleFace* into = nullptr;
            double nearest = 0.0;
            for (int k = 0; k < gap->Edges.GetCount(); ++k) {
                const QVVisibleEdge* edge = gap->Edges[k];
                if (!edge)
                    continue;
                QVVisibleFace* other = edge->FirstFace == gap ? edge->SecondFace : edge->FirstFace;
                // A neighbour without model faces is another gap or an opening, and neither can
                // take this gap in.
                if (!other || other == gap || other->SecondFaces.GetCount() == 0)
                    continue;
                for (int f = 0; f < other->SecondFaces.GetCount(); ++f) {
                    const double d = QVFace(other->SecondFaces[f]).GetDistanceTo(hit);
                    // The first model face is taken whatever its distance, later ones only when
                    // strictly nearer, so on a tie the earlier neighbour wins.
                    if (!into || d < nearest) {
                        into = other;
                        nearest = d;
                    }
                }
            }
            if (!into) {
                ++g;
                continue;
            }
            into->Faces.AddAllUnique(gap->Faces);
            for (int k = 0; k < gap->Edges.GetCount(); ++k) {
                QVVisibleEdge* edge = gap->Edges[k];
                if (!edge)
                    continue;
                QVVisibleFace* other = edge->FirstFace == gap ? edge->SecondFace : edge->FirstFace;
                // An edge between the gap and its new owner would now lie inside one face. It
                // leaves the owner's list and loses both ends, but stays in m_visibleEdges, so the
                // destructor still deletes it.
                if (other == into || other == gap) {
                    into->Edges.Remove(edge);
                    edge->FirstFace = nullptr;
                    edge->SecondFace = nullptr;
                    continue;
                }
                // The covered face is the nearer one unless the other has a nearer level.
                const bool otherNearer = other && other->Level != 0.0 && other->Level < into->Level;
                // With into at Level 10 and other at Level 4, other becomes FirstFace. With other
                // at Level 0, at an equal or greater Level, or missing, into takes that place. The
                // other face already holds this same edge object, so just the ends need rewriting.
                edge->FirstFace = otherNearer ? other : into;
                edge->SecondFace = otherNearer ? into : other;
                into->Edges.AddUnique(edge);
            }
            // The gap's edges no longer name it at this point, so it can leave the list and be
            // deleted.
            m_visibleFaces.Remove(gap);
            delete gap;
            gaps.erase(gaps.begin() + static_cast<std::ptrdiff_t>(g));
            changed = true;
        }
    }
}

int McPocketVisibilityRecord2::GetViewingBody() const {
    return m_projection ? m_projection->GetProjectionSheet() : 0;
}

// --- The recognizer -----------------------------------------------------------------------------

namespace {

// The visible edges of the model edges of the fins.
AQVList<QVVisibleEdge*> VisibleEdgesOfFins(const AQVList<QVFin*>& fins) {
    AQVList<int> edges;
    GetFinEdgeTags(fins, edges);
    AQVList<QVVisibleEdge*> visible;
    CollectVisibleEdgesOfEdges(edges, visible);
    return visible;
}

// Frees the fins, the loop lists and the entries. A loop that is still needed has to be copied
// first, as the callers do with CopyFinLoop or AppendLoopCopy.
void DeleteLoops(AQVList<AQVList<QVFin*>*>& loops) {
    for (int i = 0; i < loops.GetCount(); ++i) {
        if (!loops[i])
            continue;
        DeleteFinLoop(*loops[i]);
        delete loops[i];
    }
    loops.RemoveAll();
}

// Appends new fins on the loop's coedges to the target.
void AppendLoopCopy(AQVList<QVFin*>& target, const AQVList<QVFin*>& loop) {
    // The target gets fins of its own, so the source loop can be deleted separately without
    // leaving the target with dead pointers.
    AQVList<QVFin*> copy;
    CopyFinLoop(copy, loop);
    target.AddAll(copy);
}

// m_fins is filled with copies and never shares fins with m_loopFins, so deleting both loops frees
// no fin twice.
void ReleaseInfoFins(McPocketSheetFeatureInfo* info) {
    // The fin loops of a record belong to it; its destructor leaves them.
    DeleteFinLoop(info->m_loopFins);
    // A profile loop of several loops is one list of fins.
    DeleteFinLoop(info->m_fins);
}

} // namespace

McPocketRecognizer2::McPocketRecognizer2(const McPocketRecognitionSettings& settings) : m_settings(settings) {}

McPocketRecognizer2::~McPocketRecognizer2() {
    // An exception leaving a destructor would end the program, so a failure while taking the marks
    // off is swallowed.
    try {
        if (!m_body.IsNull())
            RemoveMcPocketCflFaceMarks(m_body);
    } catch (...) {
    }
    // The record is not deleted here: Recognize handed it to its caller through the record
    // argument.
    m_visibility = nullptr;
}

// Returns 1 once the sheets are built and 0 when there is no body, no projection or no visible
// face. The record is set before that check, so a caller can receive a non-null record together
// with a 0.
int McPocketRecognizer2::Recognize(int* body, AQVList<int>& faces, AQVList<McPocketSheetFeature*>& sheets,
                                   QVVisibilityRecord*& record) {
    sheets.RemoveAll();
    m_body = QVBody(body ? *body : 0);
    McPocketVisibilityRecord2* made = m_body.IsNull() ? nullptr : ComputeVisibility(faces);
    record = made;
    if (!made || made->m_visibleFaces.GetCount() == 0)
        return 0;
    BuildSheets(made, sheets);
    return 1;
}

McPocketVisibilityRecord2* McPocketRecognizer2::ComputeVisibility(const AQVList<int>& faces) {
    QVVector machining;
    m_settings.GetMachiningDirection(machining);
    const QVUnitVector d = normalise(machining);
    if (d == QVNullUnitVector)
        return nullptr;
    // v points back toward the viewer, against the machining direction d.
    const QVUnitVector v(-d.x(), -d.y(), -d.z());
    const QVBox box = m_body.GetBox();
    if (box.empty())
        return nullptr;
    const QVPosition farthest = GetFarthestPointOnBoxAlongDirection(box, v);
    const QVPosition nearest = GetFarthestPointOnBoxAlongDirection(box, d);
    // The depth of the box along the view. For d = (0, 0, -1) and a box from z = 0 to z = 50,
    // farthest is at z = 50, nearest at z = 0 and extent is 50, which puts the viewpoint at z = 50
    // + 50 * m_viewpointFactor.
    const double extent = std::fabs((farthest - nearest) % v);
    const QVPosition viewpoint = farthest + (extent * m_viewpointFactor) * v;
    genmill::QVFaceProjector projector;
    genmill::QVVisibilityInfo* info = nullptr;
    projector.Analyse(m_body, faces, viewpoint, v, info);
    if (!info)
        return nullptr;
    // The record takes over info and is given d instead of v, because its gap rays have to run
    // from the projection into the body.
    return new McPocketVisibilityRecord2(info, m_body, d);
}

int McPocketRecognizer2::BuildSheets(QVVisibilityRecord* record, AQVList<McPocketSheetFeature*>& sheets) {
    m_visibility = record;
    if (!record)
        return 0;
    QVVector machining;
    m_settings.GetMachiningDirection(machining);
    const QVUnitVector d = normalise(machining);
    // The blends of the cover faces are recognized when a query first asks for them, through the
    // pocket chamfer/fillet marks.
    AQVList<McPocketSheetFeatureInfo*> infos;
    AQVList<McPocketSheetFeatureInfo*> collected;
    CollectSheetInfos(record, d, collected);
    // A face without covering face makes a wall sheet only over a real opening.
    for (int i = 0; i < collected.GetCount(); ++i) {
        // Kind 2 records stand for faces without a covering face. Those whose rays still meet the
        // body are dropped and deleted here, since they never reach the release loop at the end.
        if (collected[i]->m_kind != 2 || IsThroughOpening(collected[i]->m_face, d))
            infos.Add(collected[i]);
        else
            delete collected[i];
    }
    // The order decides the result: an island found under an earlier record marks faces as used,
    // and ProcessLevelInfo may then skip a later record on one of them.
    infos.Sort(CompareSheetInfos);
    for (int i = 0; i < infos.GetCount(); ++i) {
        McPocketSheetFeatureInfo* info = infos[i];
        if (info->m_kind == 2)
            ProcessWallInfo(info, sheets);
        else if (info->m_kind == 1)
            ProcessLevelInfo(info, sheets);
    }
    for (int i = 0; i < infos.GetCount(); ++i) {
        ReleaseInfoFins(infos[i]);
        delete infos[i];
    }
    return 1;
}

// The edge split comes first because both collecting steps walk m_lowerEdges. A wall record needs
// no profile loop, as its edges are taken straight from the visible face.
void McPocketRecognizer2::ProcessWallInfo(McPocketSheetFeatureInfo* info, AQVList<McPocketSheetFeature*>& sheets) {
    info->m_faces.AddUnique(info->m_face);
    SplitProfileEdges(info);
    CollectOuterFaces(info);
    CollectAcrossFaces(info);
    BuildSheetFeature(info, sheets);
}

void McPocketRecognizer2::ProcessLevelInfo(McPocketSheetFeatureInfo* info, AQVList<McPocketSheetFeature*>& sheets) {
    // A face already taken by an island gets no second sheet, unless m_hasLowerNeighbour is set:
    // then it can carry islands itself and is still processed.
    if (!info->m_hasLowerNeighbour && m_usedFaces.Find(info->m_face))
        return;
    info->m_faces.AddUnique(info->m_face);
    AQVList<AQVList<QVFin*>*> inner;
    AQVList<AQVList<QVFin*>*> outer;
    SplitVisibleFaceBoundaries(info->m_faces, inner, outer);
    // Without an outer boundary there is no profile and so no sheet; both sets of loops are freed
    // before leaving.
    if (outer.GetCount() == 0 || !outer[0]) {
        DeleteLoops(inner);
        DeleteLoops(outer);
        return;
    }
    // Replaces the loop the record came with. The first outer loop is copied because DeleteLoops
    // frees the original right after.
    DeleteFinLoop(info->m_loopFins);
    CopyFinLoop(info->m_loopFins, *outer[0]);
    DeleteLoops(outer);
    // The next steps depend on each other in this order: the blends are found from m_loopFins, the
    // profile loop needs the blends in m_regionFaces, the split reads m_fins, and the outer faces
    // are reached from m_lowerEdges. The inner loops must live until the islands are done.
    CollectBlendNeighbours(info);
    BuildProfileLoop(info);
    SplitProfileEdges(info);
    CollectOuterFaces(info);
    ProcessIslandLoops(info, inner, sheets);
    DeleteLoops(inner);
    BuildSheetFeature(info, sheets);
}

void McPocketRecognizer2::ProcessIslandLoops(McPocketSheetFeatureInfo* info,
                                             const AQVList<AQVList<QVFin*>*>& innerLoops,
                                             AQVList<McPocketSheetFeature*>& sheets) {
    if (!info->m_hasLowerNeighbour)
        return;
    for (int i = 0; i < innerLoops.GetCount(); ++i) {
        if (!innerLoops[i])
            continue;
        // The island record lives on the stack and its destructor leaves the fins alone, so they
        // are released by hand at the end of each round, whether or not the loop proved to be
        // raised.
        McPocketSheetFeatureInfo island;
        island.m_kind = 4;
        island.m_direction = info->m_direction;
        island.m_face = info->m_face;
        island.m_faces.Add(info->m_face);
        CopyFinLoop(island.m_loopFins, *innerLoops[i]);
        if (IsRaisedLoop(&island)) {
            CollectBlendNeighbours(&island);
            BuildProfileLoop(&island);
            SplitProfileEdges(&island);
            CollectOuterFaces(&island);
            // These are the faces reached across the island's walls, cut down to the nearest level
            // by CollectOuterFaces. Marking them used keeps a later level record from making
            // another sheet on them.
            m_usedFaces.AddAllUnique(island.m_lowerFaces);
            BuildSheetFeature(&island, sheets);
        }
        ReleaseInfoFins(&island);
    }
}

// One edge with a nearer face is enough. On a face at Level 20, a loop edge whose FirstFace is at
// Level 5 makes the loop an island, while the rim of a hole, whose FirstFace is the face itself at
// 20, does not.
int McPocketRecognizer2::IsRaisedLoop(const McPocketSheetFeatureInfo* info) const {
    if (!info || !info->m_face)
        return 0;
    const AQVList<QVVisibleEdge*> edges = VisibleEdgesOfFins(info->m_loopFins);
    for (int i = 0; i < edges.GetCount(); ++i)
        if (edges[i] && edges[i]->FirstFace && edges[i]->FirstFace->Level < info->m_face->Level - QV_RESABS)
            return 1;
    return 0;
}

// Open means that no region's ray meets the body. A null body or a null face counts as open too.
int McPocketRecognizer2::IsThroughOpening(const QVVisibleFace* face, const QVUnitVector& direction) const {
    QVPosition hit;
    return m_body.IsNull() || !McPocketVisibilityRecord2::LiesOverBody(face, m_body, direction, hit) ? 1 : 0;
}

// Sorts the faces along the loop into plain ones and blends, and keeps the blends as region faces.
// The first verdict on a face stands: one met first over an edge with side faces is plain, even if
// a later edge would have made it a blend.
void McPocketRecognizer2::CollectBlendNeighbours(McPocketSheetFeatureInfo* info) {
    AQVList<QVVisibleFace*> plain;
    AQVList<QVVisibleFace*> blend;
    plain.Add(info->m_face);
    auto sortFace = [&](QVVisibleEdge* edge, QVVisibleFace* face) {
        if (!edge || !face || plain.Find(face) || blend.Find(face))
            return;
        CflFeature* feature = nullptr;
        if (edge->Faces.GetCount() == 0 && IsBlendVisibleFace(m_context, face, feature))
            blend.Add(face);
        else
            plain.Add(face);
    };
    const AQVList<QVVisibleEdge*> edges = VisibleEdgesOfFins(info->m_loopFins);
    for (int i = 0; i < edges.GetCount(); ++i) {
        sortFace(edges[i], edges[i] ? edges[i]->FirstFace : nullptr);
        sortFace(edges[i], edges[i] ? edges[i]->SecondFace : nullptr);
    }
    // A blend can touch the loop at a corner alone and share no loop edge with it. Such faces are
    // looked for only when the edges have already shown a blend.
    if (blend.GetCount() > 0) {
        AQVList<int> corners;
        GetCornerCoEdges(info->m_loopFins, corners);
        AQVList<QVVisibleEdge*> cornerEdges;
        CollectVisibleEdgesOfCoEdges(corners, cornerEdges);
        for (int i = 0; i < cornerEdges.GetCount(); ++i) {
            sortFace(cornerEdges[i], cornerEdges[i] ? cornerEdges[i]->FirstFace : nullptr);
            sortFace(cornerEdges[i], cornerEdges[i] ? cornerEdges[i]->SecondFace : nullptr);
        }
    }
    info->m_regionFaces.RemoveAll();
    for (int i = 0; i < blend.GetCount(); ++i) {
        CflFeature* feature = nullptr;
        // The test is repeated to get the feature, and blends without one are left out.
        if (IsBlendVisibleFace(m_context, blend[i], feature) && feature)
            info->m_regionFaces.Add(blend[i]);
    }
    info->m_hasRegionFaces = info->m_regionFaces.GetCount() > 0 ? 1 : 0;
}

// The profile starts with the loop itself. Where blends adjoin it, the boundary of the face joined
// with its blends is added, so m_fins can hold several closed loops in one list.
void McPocketRecognizer2::BuildProfileLoop(McPocketSheetFeatureInfo* info) {
    AppendLoopCopy(info->m_fins, info->m_loopFins);
    if (info->m_regionFaces.GetCount() == 0)
        return;
    AQVList<QVVisibleFace*> region(info->m_regionFaces);
    region.AddAll(info->m_faces);
    AQVList<AQVList<QVFin*>*> inner;
    AQVList<AQVList<QVFin*>*> outer;
    SplitVisibleFaceBoundaries(region, inner, outer);
    if (info->m_kind == 1) {
        if (outer.GetCount() > 0 && outer[0])
            AppendLoopCopy(info->m_fins, *outer[0]);
    } else if (info->m_kind == 4) {
        if (inner.GetCount() == 1) {
            AppendLoopCopy(info->m_fins, *inner[0]);
        } else if (inner.GetCount() > 1) {
            // The joined region has an inner loop for every island or hole in the face. The one
            // wanted runs along faces that lie directly across this island's own loop. With
            // islands A and B and blends around A, B's loop lies on the plain face, meets none of
            // A's blends and is passed over.
            AQVList<int> across;
            GetFinAdjacentFaceTags(info->m_loopFins, across);
            for (int i = 0; i < inner.GetCount(); ++i) {
                AQVList<int> faces;
                GetFinFaceTags(*inner[i], faces);
                int meets = 0;
                for (int k = 0; k < faces.GetCount() && !meets; ++k)
                    meets = across.Find(faces[k]) ? 1 : 0;
                if (meets)
                    AppendLoopCopy(info->m_fins, *inner[i]);
            }
        }
    }
    DeleteLoops(inner);
    DeleteLoops(outer);
}

void McPocketRecognizer2::SplitProfileEdges(McPocketSheetFeatureInfo* info) {
    if (!info->m_face)
        return;
    // A wall record has no covering face to compare levels with, so all edges of its face count.
    if (info->m_kind == 2) {
        for (int i = 0; i < info->m_face->Edges.GetCount(); ++i)
            if (info->m_face->Edges[i])
                info->m_lowerEdges.AddUnique(info->m_face->Edges[i]);
        return;
    }
    const double level = info->m_face->Level;
    const AQVList<QVVisibleEdge*> edges = VisibleEdgesOfFins(info->m_fins);
    for (int i = 0; i < edges.GetCount(); ++i) {
        QVVisibleEdge* edge = edges[i];
        if (!edge)
            continue;
        const QVVisibleFace* near = edge->FirstFace;
        // The edge is kept as lower when a face with a smaller, nonzero Level borders it and there
        // is a face on its far side. For a record at Level 20, an edge under a face at Level 5
        // goes to m_lowerEdges, and one whose FirstFace is the record's own face goes to
        // m_otherEdges. Islands keep no other edges.
        if (near && near->Level != 0.0 && near->Level < level && edge->SecondFace)
            info->m_lowerEdges.AddUnique(edge);
        else if (info->m_kind != 4)
            info->m_otherEdges.AddUnique(edge);
    }
}

// Walks from each lower edge to the opposite edge e1 and on over a blend to e2. If e2 is e1, no
// blend was crossed and the face at e1 is itself the result; otherwise that face goes to
// m_crossedFaces and the one at e2 to m_lowerFaces.
void McPocketRecognizer2::CollectOuterFaces(McPocketSheetFeatureInfo* info) {
    for (int i = 0; i < info->m_lowerEdges.GetCount(); ++i) {
        QVVisibleEdge* e1 = nullptr;
        FindOppositeVisibleEdge(m_context, info->m_lowerEdges[i], e1, 0);
        if (!e1)
            continue;
        QVVisibleFace* near = e1->FirstFace;
        QVVisibleEdge* e2 = nullptr;
        CflFeature* blend = nullptr;
        FindVisibleEdgeAcrossBlend(m_context, e1, near, e2, blend);
        if (!e2)
            continue;
        // A vertex fillet ends the walk: its face is crossed and nothing lies beyond it.
        if (blend && blend->GetGeom() && blend->GetGeom()->GetKind() == 3) {
            if (near)
                info->m_crossedFaces.AddUnique(near);
            continue;
        }
        if (e2 != e1 && near)
            info->m_crossedFaces.AddUnique(near);
        if (e2->FirstFace)
            info->m_lowerFaces.AddUnique(e2->FirstFace);
    }
    if (info->m_kind != 4 || info->m_lowerFaces.GetCount() == 0)
        return;
    AQVList<QVVisibleFace*> sorted(info->m_lowerFaces);
    sorted.Sort(CompareVisibleFacesByLevel);
    // Nearest first, and only the faces at the nearest level.
    AQVList<QVVisibleFace*> kept;
    // The sort leaves the nearest faces at the end, so the walk runs backward. From Levels 5, 5
    // and 12 both faces at 5 are kept and the one at 12 ends the loop.
    for (int i = sorted.GetCount() - 1; i >= 0; --i) {
        if (kept.GetCount() > 0 && sorted[i]->Level != kept[0]->Level)
            break;
        kept.Add(sorted[i]);
    }
    info->m_lowerFaces = kept;
}

// Finds the model faces that lie beyond the edges of an opening, as tags in m_faceIds. Edges for
// which some step finds nothing add no tag.
void McPocketRecognizer2::CollectAcrossFaces(McPocketSheetFeatureInfo* info) {
    if (info->m_kind != 2)
        return;
    for (int i = 0; i < info->m_lowerEdges.GetCount(); ++i) {
        const QVVisibleEdge* edge = info->m_lowerEdges[i];
        if (!edge)
            continue;
        AQVList<int> sides(edge->Faces);
        // An edge without side faces of its own borrows the model faces of its nearer visible
        // face.
        if (sides.GetCount() == 0 && edge->FirstFace)
            sides = edge->FirstFace->SecondFaces;
        if (sides.GetCount() == 0 || edge->SecondEdges.GetCount() == 0)
            continue;
        QVCoEdge c = GetEdgeFirstCoEdge(QVEdge(edge->SecondEdges[0]));
        if (c.IsNull())
            continue;
        // The edge's first coedge may lie on either of its faces; the walk has to start from the
        // one on the side face.
        if (c.GetFace().GetTag() != sides[0])
            c = GetPartnerCoEdge(c);
        if (c.IsNull())
            continue;
        const QVUnitVector n = m_context.GetFaceNormalAtPosition(c.GetFace(), c.GetMidPos());
        QVCoEdge from;
        // A wall's normal is perpendicular to the machining direction. For direction (0, 0, -1), a
        // normal of (1, 0, 0) gives 0 and the wall is crossed to its far edge, while (0, 0, 1)
        // gives 1 and the walk just steps to the neighbouring face.
        if (std::fabs(n % info->m_direction) < QV_RESABS) {
            // A wall: the coedge across it, past any blends.
            m_context.FindOppositeCoEdgeAcrossBlends(c, from, 1, 0, 0, 0);
        } else {
            from = GetPartnerCoEdge(c);
        }
        if (from.IsNull())
            continue;
        CflFeature* crossed = nullptr;
        int count = 0;
        const QVCoEdge beyond = m_context.GetCoEdgeAcrossBlend(from, crossed, count);
        if (beyond.IsNull() || beyond.GetFace().IsNull())
            continue;
        info->m_faceIds.AddUnique(beyond.GetFace().GetTag());
    }
}
