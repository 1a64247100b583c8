// Island pockets inside a pocket's final profile: the inner boundaries of the pocket's sheet that
// run across its faces, the nearest smaller kind-1 pockets of the cluster along them, combined
// where they belong together and linked to the pocket as its islands (kind 4) when they stand
// above its floor.
#include <cmath>
#include <limits>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/McPocketFaceLists.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/McPocketSheetGraph.h"
#include "pockets/profiler/ProfilerSheetGrouping.h"
#include "pockets/profiler/ProfilerSheetMapping.h"
#include "pockets/profiler/ProfilerSupport.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

using mcprofiler::AsPosition;
using mcprofiler::UnitAxis;

// An empty list on either side gives false, so the callers can pass face lists without checking
// their counts first.
bool Shares(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i)
        if (b.Find(a[i]))
            return true;
    return false;
}

// The qualified call takes the MILCoEdge member itself, whatever QVCoEdge declares under the same
// name. The vertex tags are what the chain walk below compares, so two coedges meet only where
// they share a vertex, not where points merely coincide.
int StartVertex(int coedge) { return QVCoEdge(coedge).MILCoEdge::GetStartVertex().GetTag(); }
int EndVertex(int coedge) { return QVCoEdge(coedge).MILCoEdge::GetEndVertex().GetTag(); }

// The coedges can be walked end to start into one closed chain.
bool FormsClosedChain(const AQVList<int>& coedges) {
    // Walks from the first coedge, each step taking the first listed coedge that starts at the
    // current end vertex. An empty list is no chain. A single coedge that starts and ends at the
    // same vertex is one: it finds itself as its successor with one of one visited.
    const int n = coedges.GetCount();
    if (n == 0)
        return false;
    AQVList<int> visited;
    int current = coedges[0];
    for (int step = 0; step < n; ++step) {
        visited.Add(current);
        const int end = EndVertex(current);
        int next = 0;
        // The first coedge stays eligible although it is already visited, because meeting it again
        // is how the walk notices that the chain has closed.
        for (int k = 0; k < n && next == 0; ++k)
            if (StartVertex(coedges[k]) == end && (!visited.Find(coedges[k]) || coedges[k] == coedges[0]))
                next = coedges[k];
        if (next == 0)
            return false;
        // Back at the start, the ring must have used up every coedge. Four coedges forming two
        // rings of two come back after two steps, and 2 == 4 fails, so they do not count as one
        // chain.
        if (next == coedges[0])
            return visited.GetCount() == n;
        current = next;
    }
    return false;
}

// The area inside the face's outer loop: of the face itself without inner loops, else of a sheet
// made from its outer loop; -1 when that sheet cannot be made.
double OuterArea(const QVFace& face) {
    // Holes are counted as covered: a 100 by 50 face with a 20 by 10 hole gives 5000, not 4800.
    // This lets a floor be compared by its outline, whatever stands on it.
    QVTagList outer;
    QVTagList inner;
    GetFaceLoopEdges(face, &outer, &inner);
    if (inner.num_entry() == 0)
        return face.GetArea(0.1);
    QVPosition point;
    // The plane's normal is needed to build the sheet, so a face with inner loops that has no
    // plane parameters ends with -1. A face without inner loops has returned before this point and
    // may have any surface.
    QVUnitVector normal;
    if (!GetPlanarFaceParams(face, point, normal))
        return -1.0;
    QVTagList edges;
    for (int i = 0; i < outer.num_entry(); ++i)
        edges.push(QVCoEdge(outer[i]).GetEdge().GetTag());
    QVBody sheet = TheModelOps().MakeSheetFromEdges(edges, nullptr, 0, normal, 0);
    if (sheet.IsNull())
        return -1.0;
    // The area is read before the temporary sheet is deleted, since its face goes with it.
    const double area = sheet.GetFirstFace().GetArea(0.1);
    sheet.DeleteBody();
    return area;
}

// Zero tags are skipped. The list itself keeps its entries, which name deleted bodies afterwards
// and must not be used as bodies again.
void DeleteBodies(const AQVList<int>& bodies) {
    for (int i = 0; i < bodies.GetCount(); ++i)
        if (bodies[i] != 0)
            QVBody(bodies[i]).DeleteBody();
}

} // namespace

// An empty edge list gives a null body without asking the modeller. A body that is made belongs to
// the caller, who stores its tag in a pocket or deletes it.
QVBody McPocketProfiler::MakeSheetFromEdgeList(const QVTagList& edges, const QVUnitVector& normal) {
    if (edges.num_entry() == 0)
        return QVBody();
    return TheModelOps().MakeSheetFromEdges(edges, nullptr, 0, normal, 0);
}

// Appends one sheet for each usable face. Null faces, faces without an outer loop and failed
// sheets are left out, so positions in `out` need not match positions in `faces`. The caller
// deletes the sheets.
void McPocketProfiler::MakeFaceSheets(const AQVList<int>& faces, const QVUnitVector& normal, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        if (face.IsNull())
            continue;
        QVTagList outer;
        QVTagList inner;
        GetFaceOuterInnerLoops(face, &outer, &inner);
        if (outer.num_entry() == 0)
            continue;
        QVBody sheet;
        // With inner loops present only the outer loop's edges are used, so the sheet covers the
        // holes as well. `normal` matters in this branch only; the other one takes the face as it
        // is.
        if (inner.num_entry() > 0) {
            QVTagList coedges;
            QVLoop(outer[0]).GetCoEdges(coedges);
            QVTagList edges;
            for (int k = 0; k < coedges.num_entry(); ++k)
                edges.push(QVCoEdge(coedges[k]).GetEdge().GetTag());
            sheet = MakeSheetFromEdgeList(edges, normal);
        } else {
            sheet = CreateFaceSheetBody(face);
        }
        if (!sheet.IsNull())
            out.Add(sheet.GetTag());
    }
}

// Returns 1 with a new sheet in `out`, which the caller then owns, or 0 with `out` null. The given
// sheet and the pocket's profile stay unchanged, because the imprints are made on copies and all
// helper bodies are deleted before returning.
int McPocketProfiler::TrimIslandProfile(QVMcPocketFeature* pocket, const QVBody& sheet, const AQVList<int>& floors,
                                        const QVUnitVector& normal, QVBody& out) {
    out = QVBody();
    if (!pocket || sheet.IsNull() || floors.GetCount() == 0 || pocket->GetSheetBodyTag() == 0)
        return 0;
    // The island's sheet divided along the outlines of its floors, and the pieces lying on them.
    AQVList<int> floorSheets;
    MakeFaceSheets(floors, normal, floorSheets);
    QVBody divided = sheet.Copy();
    AQVList<int> pieces;
    if (!divided.IsNull()) {
        ImprintSweptSheets(floorSheets, normal, divided);
        AQVList<int> onFloors;
        FindFloorMatchingFaces(divided, floors, onFloors);
        for (int i = 0; i < onFloors.GetCount(); ++i) {
            const QVBody piece = CreateFaceSheetBody(QVFace(onFloors[i]));
            if (!piece.IsNull())
                pieces.Add(piece.GetTag());
        }
        divided.DeleteBody();
    }
    DeleteBodies(floorSheets);
    // Those pieces cut into the enclosing profile; the hole they leave bounds the island.
    QVBody profile = pieces.GetCount() > 0 ? QVBody(pocket->GetSheetBodyTag()).Copy() : QVBody();
    if (!profile.IsNull()) {
        ImprintSweptSheets(pieces, normal, profile);
        // The edges come from the imprinted copy, so the island's sheet has to be made before that
        // copy is deleted.
        QVTagList edges;
        GetSpanningFaceInnerEdges(profile, edges);
        if (edges.num_entry() > 0)
            out = MakeSheetFromEdgeList(edges, normal);
        profile.DeleteBody();
    }
    DeleteBodies(pieces);
    return out.IsNull() ? 0 : 1;
}

// Yields nothing while the inverted-side setting is 0. A boundary of the region over list 9 is
// accepted when it has at least two coedges, each with convexity 0, and they lie at one height
// along the pocket's axis.
void McPocketProfiler::CollectConvexBoundaries(QVMcPocketFeature* pocket, AQVList<QVBoundary*>& out) const {
    if (!pocket || m_settings.GetInvertedSide() == 0)
        return;
    QVRegion region(pocket->GetFaceList9(), 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    for (int b = 0; b < boundaries.GetCount() && boundaries[b]; ++b) {
        AQVList<int> coedges;
        GetFinCoEdgeTags(*boundaries[b], coedges);
        bool convex = true;
        for (int i = 0; i < coedges.GetCount() && convex; ++i)
            convex = QVCoEdge(coedges[i]).GetConvexity() == 0;
        // The count test also turns away an empty boundary, for which `convex` is still true
        // because the loop above never ran.
        if (!convex || coedges.GetCount() <= 1 || IsLoopAtConstantHeight(pocket, coedges) == 0)
            continue;
        // The region and its boundaries are local to this call, so an accepted boundary is rebuilt
        // as a separate heap object that outlives them. It is handed over through `out`.
        auto* boundary = new QVBoundary;
        MakeFinLoop(*boundary, coedges);
        out.Add(boundary);
    }
}

int McPocketProfiler::IsLoopAtConstantHeight(QVMcPocketFeature* pocket, const AQVList<int>& coedges) {
    if (!pocket)
        return 0;
    if (coedges.GetCount() <= 1)
        return 1;
    // Heights are distances from the pocket's position measured along its axis; % is the dot
    // product.
    const QVUnitVector axis = UnitAxis(pocket->GetAxis());
    const QVPosition origin = AsPosition(pocket->GetPosition());
    double reference = 0.0;
    // Every middle is compared with the first one, not with its neighbour, so small differences
    // cannot add up along a long loop. Fewer than two coedges have nothing to differ from and were
    // answered with 1 above.
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVPosition middle = QVCoEdge(coedges[i]).GetMidPos();
        const double height = std::fabs((middle - origin) % axis);
        if (i == 0)
            reference = height;
        else if (std::fabs(height - reference) > QV_RESABS)
            return 0;
    }
    return 1;
}

namespace {

// IsFaceAbovePlane with the interior points of both faces given by `inside`.
template <class Inside>
int FaceAbovePlane(const QVFace& face, const QVFace& planar, Inside&& inside) {
    QVPosition point;
    QVUnitVector normal;
    // A null face, or a second face without plane parameters, answers 0, the same as "not above".
    // Callers cannot tell the two apart.
    if (face.IsNull() || planar.IsNull() || !GetPlanarFaceParams(planar, point, normal))
        return 0;
    const QVPosition in = inside(face);
    // Drops the point onto the plane by removing its height along the normal. With normal (0,0,1),
    // the plane at z = 0 and a point at z = 5, the foot is at z = 0 and v is (0,0,-5), which
    // points against the normal, so the answer is 1. A point at z = -5 gives v = (0,0,5) and 0.
    const QVPosition onPlane = in - ((in - inside(planar)) % normal) * normal;
    // v has zero length when the point lies in the plane. The length test comes first in the
    // condition below, so such a point answers 0 and the division is not reached.
    const QVVector v = onPlane - in;
    // From the plane, the point must lie along the outward normal.
    if (v.len() < 1e-8 || (v / v.len()) % normal > 0.0)
        return 0;
    return 1;
}

} // namespace

// Finds both interior points anew on each call, while IsFloorAbovePlane applies the same test to
// remembered ones.
int McPocketProfiler::IsFaceAbovePlane(const QVFace& face, const QVFace& planar) {
    return FaceAbovePlane(face, planar, [](const QVFace& f) { return GetFaceInteriorPoint(f); });
}

const QVPosition& McPocketProfiler::FloorInteriorPoint(const QVFace& face) {
    // Points are remembered by face tag and not refreshed here, so an entry holds only as long as
    // the tag names the same unchanged face.
    auto it = m_floorPoints.find(face.GetTag());
    // The face-property cache holds the point the recognizers found for the floor when they
    // placed its pocket's reference point.
    if (it == m_floorPoints.end())
        it = m_floorPoints.emplace(face.GetTag(), QVFaceUtil().GetFaceInnerPointCached(face.GetTag())).first;
    return it->second;
}

int McPocketProfiler::IsFloorAbovePlane(const QVFace& face, const QVFace& planar) {
    // The lambda returns the point by value, so the test works on copies and does not hold
    // references into the map while a second lookup may add to it.
    return FaceAbovePlane(face, planar, [this](const QVFace& f) { return FloorInteriorPoint(f); });
}

// Returns 1 when a kind-4 child of the pocket already shares a list-4 face with the island; the
// caller then does not link the island as another child. The first such child ends the search.
int McPocketProfiler::MergeWithExistingIsland(QVMcPocketFeature* pocket, QVMcPocketFeature* island) {
    if (!pocket || !island)
        return 0;
    AQVList<QVMcPocketFeature*>& children = pocket->GetChildPockets();
    for (int i = 0; i < children.GetCount(); ++i) {
        QVMcPocketFeature* child = children[i];
        if (!child || child == island || child->GetKind() != 4 || !Shares(island->GetFaceList4(), child->GetFaceList4()))
            continue;
        // The longer list 1 is kept: a child with three faces takes over an island's five, while
        // equal counts leave the child as it is. Both must already have lists 1 and 3 exchanged,
        // which DeriveIslandPockets does before calling.
        if (child->GetFaceList1().GetCount() < island->GetFaceList1().GetCount())
            child->SetFaceList1(island->GetFaceList1());
        return 1;
    }
    return 0;
}

// Filters the model's sheets down to possible islands, keeps the nearest along `boundary`,
// detaches their sheets and combines those that belong together. The pockets returned are not
// linked yet; DeriveIslandPockets does that.
AQVList<QVMcPocketFeature*> McPocketProfiler::CollectIslandPockets(QVMcPocketFeature* pocket, McPocketClusterInfo* info,
                                                                   const AQVList<int>& boundary) {
    AQVList<QVMcPocketFeature*> result;
    if (!info || !pocket || !pocket->GetSheetFeature() || !info->m_sheetModel)
        return result;
    McPocketSheetModel* model = info->m_sheetModel;
    const AQVList<int> enclosing = pocket->GetFaceList3();
    // Without a profile sheet the area stays 0, and then no candidate that has a floor passes the
    // size test below. Candidates without list-4 faces are not measured and can still pass.
    double area = 0.0;
    if (pocket->GetSheetBodyTag() != 0 && !QVBody(pocket->GetSheetBodyTag()).GetFirstFace().IsNull())
        area = QVBody(pocket->GetSheetBodyTag()).GetFirstFace().GetArea(0.1);
    AQVList<QVMcPocketFeature*> candidates;
    AQVList<QVUtilSheetFeature*> sheets;
    const AQVList<QVUtilSheetFeature*> all = model->m_sheets;
    for (int i = 0; i < all.GetCount(); ++i) {
        QVUtilSheetFeature* sheet = all[i];
        QVMcPocketFeature* other = nullptr;
        if (!sheet || sheet == pocket->GetSheetFeature() || sheet->GetGroup() == mcprofiler::kTopSheetLevel ||
            !model->m_sheetFeatures.Lookup(sheet, other) || !other || other->GetKind() != 1 ||
            !HaveParallelAxes(other, pocket))
            continue;
        AQVList<int> walls = other->GetFaceList1();
        walls.AddAllUnique(other->GetFaceList2());
        walls.AddAllUnique(other->GetFaceList7());
        // A candidate needs faces in list 3, and neither these nor its faces in lists 1, 2 and 7
        // may occur in the pocket's own list 3. One shared face is enough to rule it out.
        const AQVList<int>& sides = other->GetFaceList3();
        if (sides.GetCount() == 0 || Shares(sides, enclosing) || Shares(walls, enclosing))
            continue;
        // Only floors smaller than the pocket's profile.
        if (other->GetFaceList4().GetCount() > 0) {
            // The first floor stands for all of them and is measured with its holes filled. For a
            // profile of 5000, a floor outline of 1200 stays and one of 5000 is dropped; so is a
            // floor whose area could not be found (-1).
            const double floorArea = OuterArea(QVFace(other->GetFaceList4()[0]));
            if (floorArea < 0.0 || floorArea > area - 1e-8)
                continue;
        }
        // The sheet is added only together with a new candidate, which keeps both lists parallel:
        // sheets[i] is the sheet of candidates[i] for the two calls below.
        if (candidates.AddUnique(other))
            sheets.Add(sheet);
    }
    if (candidates.GetCount() > 0) {
        // This step may empty the list, hence the second count test. The sheets are detached
        // before the pockets are combined, while each candidate still has its own sheet beside it.
        KeepNearestFloorPockets(candidates, sheets, boundary);
        if (candidates.GetCount() > 0)
            DetachPocketSheets(candidates, sheets, info, m_sheetGraph.graph.get());
        result = candidates;
    }
    CombineIslandPockets(result, info, boundary, pocket);
    return result;
}

// Changes `candidates` in place. The chained pockets are taken out of it, and either come back
// unchanged or are replaced by the one pocket they were merged into. Fewer than two candidates are
// left alone.
void McPocketProfiler::CombineIslandPockets(AQVList<QVMcPocketFeature*>& candidates, McPocketClusterInfo* info,
                                            const AQVList<int>& boundary, QVMcPocketFeature* pocket) {
    if (candidates.GetCount() < 2 || !info || !pocket)
        return;
    // The run of the first candidate: each pocket followed by one whose faces touch its own and
    // whose floors lie on its floor surfaces.
    AQVList<QVMcPocketFeature*> group;
    ChainConnectedPockets(candidates, group);
    if (group.GetCount() < 2) {
        // A run of one pocket is nothing to merge, so that pocket goes back to the front where it
        // came from.
        candidates.InsertAt(group[0], 0);
        return;
    }
    // The merged pockets that leave the cluster are deleted when the cluster's steps end.
    AQVList<QVMcPocketFeature*> inCluster;
    // Membership is noted before the merge, because the merge works on the cluster and its pocket
    // list may differ afterwards.
    for (int g = 1; g < group.GetCount() && info->m_cluster; ++g)
        if (info->m_cluster->GetPockets().Find(group[g]))
            inCluster.AddUnique(group[g]);
    QVMcPocketFeature* island = nullptr;
    MergePocketRun(group, info->m_cluster, island);
    if (!island) {
        // Inserting at the front from the last to the first restores the order: for A, B, C the
        // list grows as C, then B C, then A B C.
        for (int g = group.GetCount() - 1; g >= 0; --g)
            candidates.InsertAt(group[g], 0);
        return;
    }
    // The pocket that carries the merged result lives on and must not be retired with the others.
    for (int g = 0; g < inCluster.GetCount(); ++g)
        if (inCluster[g] != island)
            m_retired.AddUnique(inCluster[g]);
    // The merged pocket gets a profile made from the boundary it was found along. It then goes to
    // the end: with A and B merged out of A, B, C, the list becomes C followed by the merged
    // pocket.
    BuildIslandProfile(island, pocket, boundary);
    candidates.Add(island);
}

// Makes the island's sheet from the boundary's edges, trims it where possible and stores it with
// its edge ties. If no sheet can be made, the island keeps the sheet tag and edge map it had.
void McPocketProfiler::BuildIslandProfile(QVMcPocketFeature* island, QVMcPocketFeature* pocket,
                                          const AQVList<int>& boundary) {
    if (!island || !pocket || boundary.GetCount() == 0)
        return;
    QVTagList edges;
    for (int i = 0; i < boundary.GetCount(); ++i) {
        const int edge = QVCoEdge(boundary[i]).GetEdge().GetTag();
        // Two coedges can lie on the same edge; it goes into the sheet's outline once.
        if (edge != 0 && !edges.find(edge))
            edges.push(edge);
    }
    const QVUnitVector axis = UnitAxis(island->GetAxis());
    QVBody sheet = edges.num_entry() > 0 ? MakeSheetFromEdgeList(edges, axis) : QVBody();
    if (sheet.IsNull())
        return;
    MovePocketSheetToOrigin(island, sheet);
    // Where the boundary runs outside the island's floors, the sheet is cut back to them.
    QVBody trimmed;
    if (TrimIslandProfile(pocket, sheet, island->GetFaceList4(), axis, trimmed) == 1) {
        // The untrimmed sheet is deleted before its handle is overwritten, since nothing else
        // would refer to that body any more. The trimmed one is a new body and needs its own move.
        sheet.DeleteBody();
        sheet = trimmed;
        MovePocketSheetToOrigin(island, sheet);
    }
    // The tag is stored first because the mapping call below receives only the island and has to
    // find the sheet through it.
    island->SetSheetBodyTag(sheet.GetTag());
    AQVOrderedMap<int, int> ties;
    MapSheetEdgesToWallFaces(island, ties);
    island->SetEdgeFaceMap(ties);
}

// Pairs kind-4 pockets with the kind-1 pockets whose list 4 shares a face with their list 6. An
// island may be linked to several pockets, as the search does not stop at the first match.
void McPocketProfiler::LinkRecognizedIslands(QVMcPocketCluster* cluster) {
    if (!cluster)
        return;
    const AQVList<QVMcPocketFeature*>& pockets = cluster->GetPockets();
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* island = pockets[i];
        if (!island || island->GetKind() != 4 || island->GetFaceList6().GetCount() == 0)
            continue;
        for (int k = 0; k < pockets.GetCount(); ++k) {
            QVMcPocketFeature* pocket = pockets[k];
            if (!pocket || pocket == island || pocket->GetKind() != 1 || !HaveParallelAxes(pocket, island) ||
                !Shares(island->GetFaceList6(), pocket->GetFaceList4()))
                continue;
            // The pocket's list 4 cannot be empty here, because Shares has just found a common
            // face in it. An island without list-4 faces skips the height test and is linked.
            if (island->GetFaceList4().GetCount() > 0 &&
                IsFloorAbovePlane(QVFace(island->GetFaceList4()[0]), QVFace(pocket->GetFaceList4()[0])) == 0)
                continue;
            // Both directions are set and the opposite relation is removed, so the two are not
            // parent and child of each other at once. AddUnique keeps a repeated run from doubling
            // the links.
            island->GetChildPockets().Remove(pocket);
            island->GetParentPockets().AddUnique(pocket);
            pocket->GetChildPockets().AddUnique(island);
            pocket->GetParentPockets().Remove(island);
        }
    }
}

// Returns 0 only when the input does not qualify: a null argument, another kind than 1, or no
// sheet feature or sheet model. Any other run returns 1, also when it finds no island.
int McPocketProfiler::DeriveIslandPockets(QVMcPocketFeature* pocket, McPocketClusterInfo* info) {
    if (!pocket || pocket->GetKind() != 1 || !pocket->GetSheetFeature() || !info || !info->m_sheetModel)
        return 0;
    QVUtilSheetFeature* sheet = pocket->GetSheetFeature();
    // The inner-loop coedges of the sheet's faces.
    const AQVList<int> holes = CollectInnerLoopCoEdges(sheet->GetFaces());
    QVRegion region(sheet->GetFaces(), 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    // A single boundary is the sheet's outline, so nothing lies inside it.
    if (boundaries.GetCount() == 1)
        return 1;
    AQVList<int> outer;
    sheet->GetOuterBoundaryCoEdges(outer);
    const AQVOrderedMap<int, int>& walls = info->m_sheetModel->m_faceMaps[McBoundaryFaceMap];
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b])
            continue;
        AQVList<int> coedges;
        GetFinCoEdgeTags(*boundaries[b], coedges);
        if (coedges.GetCount() == 0)
            continue;
        // A hole inside one face, or the outer boundary, bounds no island.
        AQVList<int> inner;
        for (int i = 0; i < coedges.GetCount(); ++i)
            if (holes.Find(coedges[i]))
                inner.Add(coedges[i]);
        // An empty `inner` is no closed chain, so a boundary without hole coedges goes on. That is
        // the case for an opening across the common edge of two faces, where each face has its
        // part in its outer loop. Four coedges that are one face's complete hole do close and are
        // skipped. The first coedge is enough to recognize the outer boundary.
        if (FormsClosedChain(inner) || outer.Find(coedges[0]))
            continue;
        // One edge tied to a nonzero face in the boundary map is enough for the boundary to be
        // followed.
        bool alongWalls = false;
        for (int i = 0; i < coedges.GetCount() && !alongWalls; ++i) {
            int wall = 0;
            alongWalls = walls.Lookup(QVCoEdge(coedges[i]).GetEdge().GetTag(), wall) && wall != 0;
        }
        if (!alongWalls)
            continue;
        AQVList<QVMcPocketFeature*> islands = CollectIslandPockets(pocket, info, coedges);
        for (int i = 0; i < islands.GetCount(); ++i) {
            QVMcPocketFeature* island = islands[i];
            if (!island)
                continue;
            // A candidate whose floor is level with the pocket's floor or below it is no island
            // and keeps its kind and lists. The test is left out when either pocket has no list-4
            // face.
            if (island->GetFaceList4().GetCount() > 0 && pocket->GetFaceList4().GetCount() > 0 &&
                IsFloorAbovePlane(QVFace(island->GetFaceList4()[0]), QVFace(pocket->GetFaceList4()[0])) == 0)
                continue;
            // List 6 records the floors the island stands on; LinkRecognizedIslands finds the
            // island's pockets by it.
            island->SetFaceList6(pocket->GetFaceList4());
            // Lists 1 and 3 change places, which needs the copy because the next line overwrites
            // list 1: {11} and {21, 22} become {21, 22} and {11}. This has to come before the
            // merge test, which compares list 1 with that of islands already exchanged.
            const AQVList<int> first = island->GetFaceList1();
            island->SetFaceList1(island->GetFaceList3());
            island->SetFaceList3(first);
            if (MergeWithExistingIsland(pocket, island) == 1)
                continue;
            island->SetKind(4);
            island->GetChildPockets().Remove(pocket);
            island->GetParentPockets().AddUnique(pocket);
            pocket->GetChildPockets().AddUnique(island);
            pocket->GetParentPockets().Remove(island);
            island->SetWallLessMark(0);
            // A pocket with nothing in lists 1 and 2 is marked wall-less once it has an island,
            // and its list 6 is emptied. The island's own mark is cleared just above.
            if (pocket->GetFaceList1().GetCount() == 0 && pocket->GetFaceList2().GetCount() == 0) {
                pocket->SetWallLessMark(1);
                pocket->SetFaceList6(AQVList<int>());
            }
        }
    }
    return 1;
}
