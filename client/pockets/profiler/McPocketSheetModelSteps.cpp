// The sheet model completion: the cluster's pockets in axis order with their sheets' levels, the
// gap test of two-pocket clusters, the sheet graph and the maps from sheet boundary vertices and
// edges to the pockets' corner edges and wall faces. The final profiles are not built yet: the
// finishing step finds nothing to do.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/McPocketSheetGraph.h"
#include "pockets/profiler/ProfilerSheetGeometry.h"
#include "pockets/profiler/ProfilerSupport.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

using mcprofiler::AsPosition;
using mcprofiler::UnitAxis;

// X comes before P: X lies further along P's axis, or level with it and numbered lower.
bool ComesBefore(QVMcPocketFeature* x, QVMcPocketFeature* p) {
    // A null pocket sorts behind a non-null one, and of two nulls neither comes first, so the
    // nulls gather at the end of the sorted list.
    if (!x || !p)
        return x != nullptr && p == nullptr;
    const QVUnitVector a = UnitAxis(p->GetAxis());
    const QVVector offset = x->GetPosition() - p->GetPosition();
    const double length = offset.len();
    // This is the cosine of the angle between the offset and P's axis, not a distance: an offset
    // of (3, 0, 4) with axis (0, 0, 1) has length 5 and gives 0.8, so X comes first. Coinciding
    // positions would divide by zero; they get 0 and fall through to the number comparison.
    const double d = length > 0.0 ? (offset / length) % a : 0.0;
    if (d >= QV_RESABS)
        return true;
    // A pocket numbered 0 takes no part in the tie-break: neither of the two comes first, and the
    // stable sort leaves them in their cluster order.
    if (std::fabs(d) < QV_RESABS)
        return x->GetId() != 0 && p->GetId() != 0 && x->GetId() < p->GetId();
    return false;
}

// The vertices of the pocket's sheet body; a body tag of 0 means there is none and gives an empty
// list, so the callers' loops simply do nothing.
QVTagList ProfileVertices(QVMcPocketFeature* pocket) {
    QVTagList vertices;
    if (pocket->GetSheetBodyTag() != 0)
        QVBody(pocket->GetSheetBodyTag()).GetAllVertices(vertices);
    return vertices;
}

QVTagList ProfileEdges(QVMcPocketFeature* pocket) {
    QVTagList edges;
    if (pocket->GetSheetBodyTag() != 0)
        QVBody(pocket->GetSheetBodyTag()).GetAllEdges(edges);
    return edges;
}

// The boundaries of the sheet's faces; a one-face sheet uses its first boundary only.
int SheetBoundaries(QVUtilSheetFeature* sheet, QVRegion& region) {
    // A one-face sheet with an outline and two holes has three boundaries and answers 1; the
    // minimum keeps the answer at 0 when the region has no boundary at all.
    const int count = region.GetBoundaryList().GetCount();
    return sheet->GetFaces().GetCount() == 1 ? std::min(count, 1) : count;
}

// The region of the model's s-th sheet, made when first asked for.
QVRegion& SheetRegion(McPocketProfiler::SheetRegions& regions, int s, QVUtilSheetFeature* sheet) {
    // The index is the sheet's place in the model's list, so the cache holds only while that list
    // is unchanged. Both map builders use it before the sheets are split, and the second reuses
    // the regions made by the first. Growing the vector moves the pointers, not the regions, so
    // references handed out earlier stay valid.
    const size_t at = static_cast<size_t>(s);
    if (regions.size() <= at)
        regions.resize(at + 1);
    if (!regions[at])
        regions[at] = std::make_unique<QVRegion>(sheet->GetFaces(), 1);
    return *regions[at];
}

// 1 when p lies on the line along the axis through the given point. The part of the offset along
// the axis is taken away and the rest measured: from the origin with axis (0, 0, 1), the point (0,
// 0, 7) leaves length 0 and answers 1, while (3, 0, 7) leaves 3 and answers 0. The axis must have
// unit length for the subtraction to be exact.
int OnAxisLine(const QVPosition& through, const QVUnitVector& axis, const QVPosition& p) {
    const QVVector offset = p - through;
    const QVVector across = offset - (offset % axis) * axis;
    return across.len() <= QV_RESABS ? 1 : 0;
}

} // namespace

// Defined in this source, where McPocketSheetGraph is a complete type, because destroying the held
// graph needs its full definition.
McPocketProfiler::SheetGraphHolder::~SheetGraphHolder() = default;

// Sorts the pockets and walks them once, raising a running level whenever a pocket does not share
// its floor surface with the one before it. The level becomes the group number of the pocket's
// sheet, which the sheet graph reads later. The sorted order also replaces the cluster's own, so
// later steps walk the pockets from the furthest along the axis.
void McPocketProfiler::AssignSheetLevels(QVMcPocketCluster* cluster) {
    if (!cluster)
        return;
    std::vector<QVMcPocketFeature*> sorted;
    for (int i = 0; i < cluster->GetPockets().GetCount(); ++i)
        sorted.push_back(cluster->GetPockets()[i]);
    std::stable_sort(sorted.begin(), sorted.end(), ComesBefore);
    AQVList<int> islandFloors;
    int level = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        QVMcPocketFeature* pocket = sorted[i];
        if (pocket && pocket->GetKind() == 4)
            islandFloors.AddAllUnique(pocket->GetFaceList4());
        if (i > 0) {
            QVMcPocketFeature* previous = sorted[i - 1];
            if (!previous || !pocket)
                continue;
            // The first face of list 4 stands for the pocket's floor. Three pockets whose first
            // two have floors on one surface and whose third lies deeper get levels 0, 0 and 1.
            // When either pocket of a pair has no such face, the surfaces can't be compared and
            // the level goes up.
            if (previous->GetFaceList4().GetCount() > 0 && pocket->GetFaceList4().GetCount() > 0) {
                if (!AreFacesOnSameSurface(QVFace(previous->GetFaceList4()[0]), QVFace(pocket->GetFaceList4()[0])))
                    ++level;
            } else {
                ++level;
            }
        }
        if (pocket && pocket->GetSheetFeature())
            pocket->GetSheetFeature()->SetGroup(level);
    }
    AQVList<QVMcPocketFeature*> ordered;
    for (QVMcPocketFeature* p : sorted)
        ordered.Add(p);
    cluster->SetPockets(ordered);
    cluster->SetProfileFaces(islandFloors);
}

// Answers 0 to stop the completion and 1 to go on. A case that can't be measured, such as a
// missing pocket, an empty face list or a face that is not planar, answers 1.
int McPocketProfiler::CheckPocketGap(QVMcPocketCluster* cluster) {
    if (!cluster)
        return 1;
    AQVList<QVMcPocketFeature*> walled;
    for (int i = 0; i < cluster->GetPockets().GetCount(); ++i) {
        QVMcPocketFeature* p = cluster->GetPockets()[i];
        // A null entry is kept on purpose of the count: whether it makes the count differ from two
        // or is one of the two, the test below then answers 1.
        if (!p || p->GetFaceList1().GetCount() > 0)
            walled.Add(p);
    }
    if (walled.GetCount() != 2 || !walled[0] || !walled[1])
        return 1;
    QVMcPocketFeature* a = walled[0];
    QVMcPocketFeature* b = walled[1];
    if (a->GetKind() != 2 && b->GetKind() != 1)
        return 1;
    double longest = 0.0;
    for (int i = 0; i < a->GetEdgeList8().GetCount(); ++i)
        longest = std::max(longest, QVEdge(a->GetEdgeList8()[i]).GetLength());
    if (a->GetFaceList5().GetCount() == 0 || b->GetFaceList4().GetCount() == 0)
        return 1;
    QVPosition pa;
    QVPosition pb;
    QVUnitVector na;
    QVUnitVector nb;
    const QVFace fa(a->GetFaceList5()[0]);
    const QVFace fb(b->GetFaceList4()[0]);
    if (!GetPlanarFaceParams(fa, pa, na) || !GetPlanarFaceParams(fb, pb, nb))
        return 1;
    const QVPosition inside = GetFaceInteriorPoint(fa);
    // The gap is measured along the second face's normal, so a sideways shift between the two
    // interior points does not count. With a longest edge of 3 the limit is 30: a gap of 29
    // answers 1, a gap of 30 answers 0, since the tolerance puts the limit itself on the stopping
    // side.
    const double distance = std::fabs((inside - GetFaceInteriorPoint(fb)) % nb);
    return distance > 10.0 * longest - QV_RESABS ? 0 : 1;
}

// Carries the edge recorded for a profile vertex over to the sheet boundary vertex that lies on
// the same line along the cluster axis. It needs the model's sheet-to-pocket map, which
// BuildSheetMaps stores before calling it.
void McPocketProfiler::BuildCornerEdgeMap(McPocketClusterInfo* info, SheetRegions& regions) {
    McPocketSheetModel* model = info->m_sheetModel;
    QVVector axisVector;
    info->m_cluster->GetAxis(axisVector);
    const QVUnitVector axis = UnitAxis(axisVector);
    const AQVOrderedMap<int, int> source = model->m_faceMaps[McProfileVertexMap];
    AQVOrderedMap<int, int> map;
    for (int s = 0; s < model->m_sheets.GetCount(); ++s) {
        QVUtilSheetFeature* sheet = model->m_sheets[s];
        QVMcPocketFeature* pocket = nullptr;
        if (!sheet || !model->m_sheetFeatures.Lookup(sheet, pocket) || !pocket)
            continue;
        const QVTagList vertices = ProfileVertices(pocket);
        QVRegion& region = SheetRegion(regions, s, sheet);
        const int boundaries = SheetBoundaries(sheet, region);
        for (int b = 0; b < boundaries; ++b) {
            AQVList<int> corners;
            GetFinVertexTags(*region.GetBoundaryList()[b], corners);
            for (int v = 0; v < vertices.num_entry(); ++v) {
                int edge = 0;
                if (!source.Lookup(vertices[v], edge))
                    continue;
                const QVPosition at = QVVertex(vertices[v]).GetPoint().Value();
                for (int w = 0; w < corners.GetCount(); ++w) {
                    // A corner that already has an edge keeps it, also when a later sheet shares
                    // that corner. The break below lets a profile vertex claim at most one corner
                    // per boundary.
                    if (map.Contains(corners[w]) || !OnAxisLine(at, axis, QVVertex(corners[w]).GetPoint().Value()))
                        continue;
                    map.SetAt(corners[w], edge);
                    break;
                }
            }
        }
    }
    model->m_faceMaps[McCornerEdgeMap] = map;
}

// Does for boundary edges what the corner map does for vertices: finds the profile edge that lines
// up with the boundary edge along the axis and takes over the face recorded for it.
void McPocketProfiler::BuildBoundaryFaceMap(McPocketClusterInfo* info, SheetRegions& regions) {
    McPocketSheetModel* model = info->m_sheetModel;
    QVVector axisVector;
    info->m_cluster->GetAxis(axisVector);
    const QVUnitVector axis = UnitAxis(axisVector);
    const AQVOrderedMap<int, int> source = model->m_faceMaps[McProfileEdgeMap];
    AQVOrderedMap<int, int> map;
    for (int s = 0; s < model->m_sheets.GetCount(); ++s) {
        QVUtilSheetFeature* sheet = model->m_sheets[s];
        QVMcPocketFeature* pocket = nullptr;
        if (!sheet || !model->m_sheetFeatures.Lookup(sheet, pocket) || !pocket)
            continue;
        const QVTagList profileEdges = ProfileEdges(pocket);
        // The profile edges' boxes, each found on first use: an edge whose box lies plainly off the
        // axis through a boundary edge's middle cannot line up with it, and its closest point is
        // not looked for.
        std::vector<QVBox> profileBoxes(static_cast<size_t>(profileEdges.num_entry()));
        std::vector<char> boxed(static_cast<size_t>(profileEdges.num_entry()), 0);
        QVRegion& region = SheetRegion(regions, s, sheet);
        const int boundaries = SheetBoundaries(sheet, region);
        for (int b = 0; b < boundaries; ++b) {
            AQVList<int> edges;
            GetFinEdgeTags(*region.GetBoundaryList()[b], edges);
            for (int e = 0; e < edges.GetCount(); ++e) {
                // An edge shared by two sheets keeps the face found through the first; if the
                // first found none, the later sheet gets its try.
                if (map.Contains(edges[e]))
                    continue;
                bool matched = false;
                // How each profile edge lines up with this edge along the axis does not depend on
                // the tolerance: it is measured once, and only an edge within the tolerance is
                // matched (which measures it again and finds its substitute).
                const QVPosition middle = QVEdge(edges[e]).GetMidPos();
                std::vector<double> alignment(static_cast<size_t>(profileEdges.num_entry()));
                for (int k = 0; k < profileEdges.num_entry(); ++k) {
                    const size_t at = static_cast<size_t>(k);
                    if (!boxed[at]) {
                        const MILResult<QVBox> box = QVEdge(profileEdges[k]).GetBox();
                        if (box.IsOk())
                            profileBoxes[at] = box.Value();
                        boxed[at] = 1;
                    }
                    // Every tolerance tried stays below QV_RESABS: outside that window an edge
                    // matches at none of them.
                    alignment[at] = MayAlignAlongAxis(profileBoxes[at], middle, axis, QV_RESABS)
                                        ? AxisAlignment(QVEdge(profileEdges[k]), middle, axis)
                                        : -1.0;
                }
                // The tolerance grows tenfold from the normal resolution while below the linear one.
                for (double t = QV_RESNOR; !matched && t < QV_RESABS; t *= 10.0) {
                    // Tight tolerances are tried on all profile edges before a looser one, so a
                    // close match wins over a rough one that stands earlier in the list.
                    for (int k = 0; k < profileEdges.num_entry() && !matched; ++k) {
                        const double x = alignment[static_cast<size_t>(k)];
                        // The -1 given to edges ruled out by their box lies outside this window at
                        // any tolerance tried, and the negated form also turns away a value that
                        // is not a number.
                        if (!(1.0 - t < x && x < 1.0 + t))
                            continue;
                        QVEdge substitute;
                        if (!MatchEdgeAlongAxis(QVEdge(profileEdges[k]), QVEdge(edges[e]), axis, t, substitute))
                            continue;
                        // Set before the face is looked up: a matched edge with no recorded face
                        // ends the search and stays out of the map, instead of taking the face of
                        // a looser match.
                        matched = true;
                        const int used = substitute.IsNull() ? profileEdges[k] : substitute.GetTag();
                        int face = 0;
                        if (source.Lookup(used, face))
                            map.SetAt(edges[e], face);
                    }
                }
            }
        }
    }
    model->m_faceMaps[McBoundaryFaceMap] = map;
}

// Stores the face-to-sheet and sheet-to-pocket maps first, since the steps after them read both
// from the model. The corner and boundary maps are built while the sheets are still whole;
// splitting then changes the sheet list, and the profiling that follows sees the changed cluster.
void McPocketProfiler::BuildSheetMaps(McPocketClusterInfo* info) {
    McPocketSheetModel* model = info->m_sheetModel;
    AQVOrderedMap<QVUtilSheetFeature*, QVMcPocketFeature*> sheetPockets;
    for (int i = 0; i < info->m_cluster->GetPockets().GetCount(); ++i) {
        QVMcPocketFeature* pocket = info->m_cluster->GetPockets()[i];
        if (pocket && pocket->GetSheetFeature())
            sheetPockets.SetAt(pocket->GetSheetFeature(), pocket);
    }
    AQVOrderedMap<int, QVUtilSheetFeature*> faceSheets;
    for (int s = 0; s < model->m_sheets.GetCount(); ++s) {
        QVUtilSheetFeature* sheet = model->m_sheets[s];
        if (!sheet)
            continue;
        for (int k = 0; k < sheet->GetFaces().GetCount(); ++k)
            faceSheets.SetAt(sheet->GetFaces()[k], sheet);
    }
    model->m_faceSheets = faceSheets;
    model->m_sheetFeatures = sheetPockets;
    SheetRegions regions;
    BuildCornerEdgeMap(info, regions);
    BuildBoundaryFaceMap(info, regions);
    if (m_settings.GetSplitSheets() == 1) {
        SplitDisconnectedSheets(info);
        ProfileAllSheets(info);
    }
}

void McPocketProfiler::ProfileAllSheets(McPocketClusterInfo* info) {
    if (!info || !info->m_cluster || !info->m_sheetModel)
        return;
    McPocketSheetModel* model = info->m_sheetModel;
    const AQVList<QVMcPocketFeature*> pockets = info->m_cluster->GetPockets();
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* pocket = pockets[i];
        QVUtilSheetFeature* sheet = pocket ? pocket->GetSheetFeature() : nullptr;
        if (!sheet)
            continue;
        if (sheet->GetFaces().GetCount() == 1 && pocket->GetSheetBodyTag() != 0) {
            // A profile that laid on the sheet's only face covers it exactly needs no final profile.
            QVBody copy = QVBody(pocket->GetSheetBodyTag()).Copy();
            const QVFace face(sheet->GetFaces()[0]);
            MoveBodyOntoFacePlane(copy, face);
            const int same = !copy.IsNull() && FacesCoincideByBox(copy.GetFirstFace(), face);
            if (!copy.IsNull())
                copy.DeleteBody();
            if (same)
                continue;
        }
        // A sheet is queued once, however many times its pockets pass here.
        model->m_mergedSheets.AddUnique(sheet);
        BuildFinalProfileSheet(pocket, model);
    }
}

// Hands the separate face groups of a disconnected sheet to neighbouring sheets and takes the
// sheet and its pocket out of the model. The sheet list and the face map are edited as local
// copies and written back at the end, while the graph's levels, the target sheets and the cluster
// are changed in place.
int McPocketProfiler::SplitDisconnectedSheets(McPocketClusterInfo* info) {
    if (!info || !info->m_cluster || !info->m_sheetModel || !m_sheetGraph.graph)
        return 0;
    McPocketSheetModel* model = info->m_sheetModel;
    AQVList<QVUtilSheetFeature*> sheets = model->m_sheets;
    AQVOrderedMap<int, QVUtilSheetFeature*> faceSheets = model->m_faceSheets;
    AQVOrderedMap<int, int>& levels = m_sheetGraph.graph->GetLevelMap();
    // A copy, because pockets are removed from the cluster's own list inside the loop, which would
    // shift the entries still to be visited.
    const AQVList<QVMcPocketFeature*> pockets = info->m_cluster->GetPockets();
    QVFaceUtil util;
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* pocket = pockets[i];
        QVUtilSheetFeature* sheet = pocket ? pocket->GetSheetFeature() : nullptr;
        if (!sheet)
            continue;
        AQVList<AQVList<int>*> groups;
        util.SplitIntoConnectedFaceGroups(sheet->GetFaces(), groups);
        const int count = groups.GetCount();
        for (int g = 0; g < count && count > 1; ++g) {
            QVRegion region(*groups[g], 1);
            AQVList<int> around;
            region.GetNeighbourFaces(around);
            QVUtilSheetFeature* target = nullptr;
            for (int k = 0; k < around.GetCount(); ++k) {
                QVUtilSheetFeature* other = nullptr;
                if (!faceSheets.Lookup(around[k], other) || !other || other == sheet || other->GetGroup() < 0)
                    continue;
                // The lowest level among the neighbours wins, and the first one found on a tie:
                // neighbours at levels 3, 1 and 1 give the first sheet at level 1.
                if (!target || other->GetGroup() < target->GetGroup())
                    target = other;
            }
            for (int k = 0; k < groups[g]->GetCount() && target; ++k) {
                const int face = (*groups[g])[k];
                // The face map, the target's face list and the level map must change together, or
                // a face would belong to one sheet and carry the level of another. A later pocket
                // with the target sheet is grouped with these faces included.
                faceSheets.SetAt(face, target);
                target->GetFaces().AddUnique(face);
                levels.SetAt(face, target->GetGroup());
            }
        }
        util.DeleteFaceGroups(groups);
        // One connected group leaves the pocket as it was; any other count, also none for a sheet
        // without faces, retires it.
        if (count == 1)
            continue;
        // The pocket leaves the cluster now; it is unlinked from its relations and deleted when the
        // cluster's steps end, since the run still holds it until then.
        sheets.Remove(sheet);
        model->m_sheetFeatures.RemoveKey(sheet);
        info->m_cluster->GetPockets().Remove(pocket);
        m_retired.Add(pocket);
    }
    model->m_sheets = sheets;
    model->m_faceSheets = faceSheets;
    return 1;
}

// Removes the pocket from the lists of its relatives on all four sides before deleting it, so none
// keeps a pointer to it. This also holds between two retired pockets: the first unlinks itself
// from the second before the second is handled. Emptying the list at the end makes a repeated call
// harmless.
void McPocketProfiler::DeleteRetiredPockets() {
    for (int i = 0; i < m_retired.GetCount(); ++i) {
        QVMcPocketFeature* pocket = m_retired[i];
        AQVList<QVMcPocketFeature*>& following = pocket->GetFollowingPockets();
        for (int k = 0; k < following.GetCount(); ++k)
            if (following[k])
                following[k]->RemovePrecedingPocket(pocket);
        AQVList<QVMcPocketFeature*>& preceding = pocket->GetPrecedingPockets();
        for (int k = 0; k < preceding.GetCount(); ++k)
            if (preceding[k])
                preceding[k]->RemoveFollowingPocket(pocket);
        AQVList<QVMcPocketFeature*>& children = pocket->GetChildPockets();
        for (int k = 0; k < children.GetCount(); ++k)
            if (children[k])
                children[k]->GetParentPockets().Remove(pocket);
        AQVList<QVMcPocketFeature*>& parents = pocket->GetParentPockets();
        for (int k = 0; k < parents.GetCount(); ++k)
            if (parents[k])
                parents[k]->GetChildPockets().Remove(pocket);
        delete pocket;
    }
    m_retired.RemoveAll();
}

// The order matters: the gap test takes its two pockets in the sorted order, the graph records the
// levels just assigned, and splitting inside BuildSheetMaps does nothing without a graph. When the
// gap test stops the run, the new pocket order and levels remain in the cluster, but no new graph
// or maps are made.
int McPocketProfiler::CompleteSheetModel(McPocketClusterInfo* info) {
    if (!info || !info->m_cluster || !info->m_sheetModel)
        return 0;
    AssignSheetLevels(info->m_cluster);
    if (CheckPocketGap(info->m_cluster) == 0)
        return 0;
    m_sheetGraph.graph.reset(new McPocketSheetGraph);
    m_sheetGraph.graph->SetMode(m_settings.GetSheetGraphMode());
    m_sheetGraph.graph->Initialise(info->m_sheetModel->GetBody(), info->m_sheetModel->m_sheets);
    BuildSheetMaps(info);
    return 1;
}
