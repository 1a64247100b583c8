// The boundary sheet of a pocket whose floor faces surround islands with concave inner loops: the
// outline of the bottom sheet's pocket faces, laid at the pocket's position, with the walls behind
// its edges sorted by the side they face.
#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/McPocketSheetGraph.h"
#include "pockets/profiler/ProfilerSupport.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

using mcprofiler::AsPosition;
using mcprofiler::UnitAxis;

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

// The edge of the list that the sheet edge lies on: both ends and the middle on it.
int MatchedEdge(const QVEdge& edge, const QVTagList& edges) {
    const QVPosition start = GetEdgeStartPos(edge);
    const QVPosition end = edge.GetEndPos();
    const QVPosition middle = edge.GetMidPos();
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge other(edges[i]);
        if (other.IsOnEdge(start) && other.IsOnEdge(end) && other.IsOnEdge(middle))
            return edges[i];
    }
    return 0;
}

} // namespace

int McPocketProfiler::HandleConcaveInnerLoops(McPocketClusterInfo* info, QVMcPocketFeature* pocket) {
    if (!info || !pocket || pocket->GetKind() != 1 || pocket->GetFaceList4().GetCount() <= 1)
        return 0;
    bool counts = false;
    const AQVList<int>& floors = pocket->GetFaceList4();
    for (int i = 0; i < floors.GetCount() && !counts; ++i)
        counts = HasConcaveInnerLoop(QVFace(floors[i]));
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
    const QVFace face = sheet.GetFirstFace();
    QVPosition planePoint;
    QVUnitVector normal;
    if (face.IsNull() || !GetPlanarFaceParams(face, planePoint, normal)) {
        sheet.DeleteBody();
        return;
    }
    if (m_settings.GetInvertedSide() == 0)
        normal = -normal;
    const AQVOrderedMap<int, int>& walls = model->m_faceMaps[McBoundaryFaceMap];
    QVTagList coedges;
    face.GetOuterLoop().GetCoEdges(coedges);
    AQVList<int> all;
    AQVList<int> inside;
    AQVList<int> other;
    AQVOrderedMap<int, int> ties; // sheet edge -> wall
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        const QVEdge edge = coedge.GetEdge();
        const int matched = MatchedEdge(edge, edges);
        int wall = 0;
        if (matched == 0 || !walls.Lookup(matched, wall) || wall == 0)
            continue;
        ties.SetAt(edge.GetTag(), wall);
        all.AddUnique(wall);
        if (pocket->GetFaceList1().Find(wall)) {
            inside.AddUnique(wall);
            continue;
        }
        QVVector tangent = coedge.GetMidTangent();
        if (m_settings.GetInvertedSide() == 0)
            tangent = -tangent;
        const QVVector across = normal * tangent;
        const QVFace w(wall);
        QVPosition point;
        QVUnitVector wallNormal;
        if (!GetPlanarFaceParams(w, point, wallNormal)) {
            const QVPosition middle = coedge.GetMidPos();
            const MILResult<QVPosition> closest = MILFace(wall).GetClosestPointOn(middle);
            wallNormal = w.GetNormalAtPos(closest.IsOk() ? closest.Value() : middle);
        }
        if (across % wallNormal > QV_RESABS)
            inside.AddUnique(wall);
        else
            other.AddUnique(wall);
    }
    // The sheet comes onto the plane through the pocket's position normal to its axis.
    const QVUnitVector axis = UnitAxis(pocket->GetAxis());
    const double d = (planePoint - AsPosition(pocket->GetPosition())) % axis;
    if (std::fabs(d) > 1e-8)
        sheet.Transform(GetTranslateTransf(-d * axis));
    pocket->SetSheetBodyTag(sheet.GetTag());
    pocket->SetEdgeFaceMap(ties);
    AQVList<int> first;
    AQVList<int> third;
    for (int i = 0; i < all.GetCount(); ++i) {
        if (inside.Find(all[i]))
            first.Add(all[i]);
        else if (other.Find(all[i]))
            third.Add(all[i]);
    }
    pocket->SetFaceList9(all);
    pocket->SetFaceList1(first);
    pocket->SetFaceList3(third);
}
