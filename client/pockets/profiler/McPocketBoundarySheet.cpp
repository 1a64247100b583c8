// The boundary sheet of a pocket whose floor faces surround islands with concave inner loops: the
// outline of the bottom sheet's pocket faces, laid at the pocket's origin level, with the walls
// behind its edges sorted by the side they face and the corner edges where its side faces meet.
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/McPocketSheetGraph.h"
#include "pockets/profiler/ProfilerSheetMapping.h"
#include "pockets/profiler/ProfilerSupport.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

using mcprofiler::UnitAxis;

// Only the inner loops are read, the outer one being passed as null, so a floor without islands
// gives false. One coedge with convexity code 1 or 3 is enough.
bool HasConcaveInnerLoop(const QVFace& face) {
    QVTagList inner;
    GetFaceLoopEdges(face, nullptr, &inner);
    for (int i = 0; i < inner.num_entry(); ++i) {
        const int code = QVCoEdge(inner[i]).GetConvexity();
        if (code == 1 || code == 3)
            return true;
    }
    return false;
}

} // namespace

// Returns 1 once the pocket has been handed to MakeBoundarySheet, whatever that call returned, and
// 0 when the pocket does not qualify.
int McPocketProfiler::HandleConcaveInnerLoops(McPocketClusterInfo* info, QVMcPocketFeature* pocket) {
    if (!info || !pocket || pocket->GetKind() != 1 || pocket->GetFaceList4().GetCount() <= 1)
        return 0;
    bool counts = false;
    const AQVList<int>& floors = pocket->GetFaceList4();
    for (int i = 0; i < floors.GetCount() && !counts; ++i)
        counts = HasConcaveInnerLoop(QVFace(floors[i]));
    // The pocket needs a sheet feature, such as MakePocketSheets gives it, and the graph must list
    // no next-level sheet for that feature.
    McPocketSheetGraph* graph = m_sheetGraph.graph.get();
    if (!counts || !pocket->GetSheetFeature() || !graph || !info->m_sheetModel ||
        graph->GetNextLevelSheets(pocket->GetSheetFeature()).GetCount() > 0)
        return 0;
    MakeBoundarySheet(info->m_sheetModel, pocket);
    return 1;
}

int McPocketProfiler::MakeBoundarySheet(McPocketSheetModel* model, QVMcPocketFeature* pocket) {
    if (!model || !pocket || model->GetBody().IsNull())
        return 0;
    const QVBody& bottom = model->GetBody();
    const QVBox whole = bottom.GetBox();
    QVTagList faces;
    bottom.GetAllFaces(faces);
    AQVList<int> kept;
    QVTagList edges;
    for (int i = 0; i < faces.num_entry(); ++i) {
        // A face as large as the whole bottom sheet is the one around the pocket outlines, not a
        // pocket's own face. If there is no other face, kept stays empty and the call ends with 0
        // below.
        if (QVFace(faces[i]).GetBox() == whole)
            continue;
        kept.Add(faces[i]);
        QVTagList own;
        GetFaceEdges(QVFace(faces[i]), own);
        for (int k = 0; k < own.num_entry(); ++k)
            if (!edges.find(own[k]))
                edges.push(own[k]);
    }
    if (kept.GetCount() == 0)
        return 0;
    QVRegion region(kept, 1);
    QVBoundary* boundary = region.GetOuterBoundary();
    if (!boundary)
        return 0;
    AQVList<int> outline;
    mcprofiler::GetBoundingEdgeTags(*boundary, outline);
    QVTagList tags;
    for (int i = 0; i < outline.GetCount(); ++i)
        tags.push(outline[i]);
    // The sheet stays null when the outline has no edges. The classification is then skipped, and
    // the result is still 1.
    QVBody sheet;
    if (tags.num_entry() > 0)
        sheet = TheModelOps().MakeSheetFromEdges(tags, nullptr, 0, -UnitAxis(pocket->GetAxis()), 0);
    if (!sheet.IsNull())
        ClassifyBoundaryFaces(model, edges, pocket, sheet);
    return 1;
}

void McPocketProfiler::ClassifyBoundaryFaces(McPocketSheetModel* model, const QVTagList& edges,
                                             QVMcPocketFeature* pocket, QVBody& sheet) {
    if (!model || !pocket || sheet.IsNull())
        return;
    // The sheet's edges paired with the bottom sheet's edges they were made from.
    QVTagList coedges;
    QVUnitVector normal;
    QVPosition planePoint;
    const AQVOrderedMap<int, int> matched = MapSheetFaceEdges(edges, sheet, coedges, normal, planePoint);
    if (m_settings.GetInvertedSide() == 0)
        normal = -normal;
    const AQVOrderedMap<int, int>& walls = model->m_faceMaps[McBoundaryFaceMap];
    QVTagList bottomEdges;
    AQVList<int> all;
    AQVList<int> inside;
    AQVList<int> other;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        // The lookup comes before the wall test, so edges without a wall pass through it too
        // before MapPocketSheetEdges is given bottomEdges.
        const QVEdge edge = SubstituteMappedEdge(coedge, matched, bottomEdges);
        int wall = 0;
        if (!walls.Lookup(edge.GetTag(), wall) || wall == 0)
            continue;
        all.AddUnique(wall);
        // Faces of list 1 count as inside without a geometric test.
        if (pocket->GetFaceList1().Find(wall)) {
            inside.AddUnique(wall);
            continue;
        }
        QVVector tangent = coedge.GetMidTangent();
        if (m_settings.GetInvertedSide() == 0)
            tangent = -tangent;
        // The cross product of sheet normal and edge tangent lies in the sheet's plane, square to
        // the edge. Its dot product with the wall normal therefore tells which way the wall faces.
        const QVVector across = normal * tangent;
        const QVFace w(wall);
        QVPosition point;
        QVUnitVector wallNormal;
        // A curved wall has no single normal: it is taken at the wall point closest to the middle
        // of the edge, or at the middle itself when that query fails.
        if (!GetPlanarFaceParams(w, point, wallNormal)) {
            const QVPosition middle = coedge.GetMidPos();
            const MILResult<QVPosition> closest = MILFace(wall).GetClosestPointOn(middle);
            wallNormal = w.GetNormalAtPos(closest.IsOk() ? closest.Value() : middle);
        }
        // With across (1, 0, 0), a wall normal (1, 0, 0) gives 1 and goes to inside, while (-1, 0,
        // 0) gives -1 and goes to other, as does a normal square to across, which gives 0. A wall
        // behind two edges can land in both lists, since AddUnique guards only the list it is
        // called on.
        if (across % wallNormal > QV_RESABS)
            inside.AddUnique(wall);
        else
            other.AddUnique(wall);
    }
    // The sheet comes to the pocket's origin level, its edges tied to the walls behind the bottom
    // sheet edges straight along the axis from them; the walls facing away are its side faces.
    const AQVOrderedMap<int, int> ties = MapPocketSheetEdges(pocket, walls, bottomEdges, planePoint, sheet);
    UpdatePocketFromSheet(all, other, inside, ties, pocket);
}
