#include "pockets/profiler/McPocketFromSheet.h"

#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "pockets/model/McPocketOrdering.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/McPocketVisible.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// A visible face's covering face is flat along the direction (or it has none).
bool IsFlat(const QVVisibleFace* face) {
    return face && face->Mark != 0;
}

} // namespace

void McPocketFromSheet::SetFloorFaces(QVMcPocketFeature* pocket, const McPocketSheetFeature* sheet) {
    if (!pocket || !sheet || sheet->m_kind == 2)
        return;
    AQVList<int> cover;
    CollectVisibleFaceSecondFaces(sheet->m_faces, cover);
    pocket->SetFaceList4(cover);
}

void McPocketFromSheet::SetWallFaces(QVMcPocketFeature* pocket, const McPocketSheetFeature* sheet) {
    if (!pocket || !sheet)
        return;
    AQVList<int> first;
    AQVList<int> others;
    AQVList<int> all;
    AQVOrderedMap<int, int> map;
    if (sheet->m_kind == 2) {
        for (int i = 0; i < sheet->m_lowerEdges.GetCount(); ++i) {
            const QVVisibleEdge* edge = sheet->m_lowerEdges[i];
            if (!edge)
                continue;
            AQVList<int> walls(edge->Faces);
            if (walls.GetCount() == 0) {
                if (!edge->FirstFace || IsFlat(edge->FirstFace))
                    continue;
                walls = edge->FirstFace->SecondFaces;
            }
            if (walls.GetCount() == 0)
                continue;
            first.AddAllUnique(walls);
            if (edge->Edges.GetCount() > 0)
                map.SetAt(edge->Edges[0], walls[0]);
        }
        all = first;
    } else {
        if (sheet->m_faces.GetCount() == 0 || !sheet->m_faces[0])
            return;
        const double level = sheet->m_faces[0]->Level;
        AQVList<int> coedges;
        if (sheet->m_utilSheet)
            sheet->m_utilSheet->GetOuterBoundaryCoEdges(coedges);
        AQVList<int> edgeTags;
        for (int i = 0; i < coedges.GetCount(); ++i)
            edgeTags.Add(QVCoEdge(coedges[i]).GetEdge().GetTag());
        AQVList<QVVisibleEdge*> edges;
        CollectVisibleEdgesOfEdges(edgeTags, edges);
        for (int i = 0; i < edges.GetCount(); ++i) {
            const QVVisibleEdge* edge = edges[i];
            if (!edge)
                continue;
            const bool rising = edge->FirstFace && edge->SecondFace && level > edge->FirstFace->Level;
            AQVList<int> walls(edge->Faces);
            if (walls.GetCount() == 0) {
                const QVVisibleFace* beside = rising ? edge->FirstFace : edge->SecondFace;
                if (!beside || IsFlat(beside))
                    continue;
                walls = beside->SecondFaces;
            }
            if (walls.GetCount() == 0)
                continue;
            const bool toFirst = sheet->m_kind == 4 ? !rising : rising;
            (toFirst ? first : others).AddAllUnique(walls);
            all.AddAll(walls);
            if (edge->Edges.GetCount() > 0)
                map.SetAt(edge->Edges[0], walls[0]);
        }
    }
    pocket->SetEdgeFaceMap(map);
    pocket->SetFaceList1(first);
    pocket->SetFaceList3(others);
    pocket->SetFaceList9(all);
}

int McPocketFromSheet::SetOrigin(QVMcPocketFeature* pocket, const McPocketSheetFeature* sheet) {
    if (!pocket || !sheet)
        return 0;
    if (sheet->m_kind == 2) {
        // A through sheet has no floor level of its own: the origin is the far end of the depth
        // measured from the walls to the faces around the opening and across the rim.
        AQVList<int> walls = pocket->GetFaceList1();
        AQVList<int> ends = pocket->GetFaceList6();
        ends.AddAllUnique(pocket->GetFaceList5());
        QVUtilPocketFeature record;
        record.SetWalls(walls);
        record.SetEndFaces(ends);
        double depth = 0.0;
        QVPosition first;
        QVPosition second;
        if (!QVPocketParameterizer().ComputeDepth(&record, sheet->m_direction, depth, &first, &second))
            return 0;
        pocket->SetReferencePoint(QVVector(second.x(), second.y(), second.z()));
        return 1;
    }
    if (sheet->m_faces.GetCount() == 0 || !sheet->m_faces[0] || sheet->m_faces[0]->Faces.GetCount() == 0)
        return 0;
    QVPosition point;
    QVUnitVector normal;
    if (!MILFace(sheet->m_faces[0]->Faces[0]).GetPlaneParams(point, normal).IsOk())
        return 0;
    const QVPosition origin = point + sheet->m_level * sheet->m_direction;
    pocket->SetReferencePoint(QVVector(origin.x(), origin.y(), origin.z()));
    return 1;
}

int McPocketFromSheet::SetSheetBody(QVMcPocketFeature* pocket, const McPocketSheetFeature* sheet) {
    if (!pocket || !sheet || !sheet->m_utilSheet || sheet->m_utilSheet->GetFaces().GetCount() == 0)
        return 0;
    const QVUtilSheetFeature* util = sheet->m_utilSheet;
    AQVList<int> coedges;
    util->GetOuterBoundaryCoEdges(coedges);
    QVTagList edges;
    AQVList<int> boundary;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int edge = QVCoEdge(coedges[i]).GetEdge().GetTag();
        edges.push(edge);
        boundary.Add(edge);
    }
    QVPosition point;
    QVUnitVector normal;
    if (edges.num_entry() == 0 || !MILFace(util->GetFaces()[0]).GetPlaneParams(point, normal).IsOk())
        return 0;
    QVBody body = TheModelOps().MakeSheetFromEdges(edges, nullptr, 0, normal, 0);
    if (body.IsNull())
        return 0;
    if (body.GetNumFaces() == 0) {
        body.DeleteBody();
        return 0;
    }
    const QVVector o = pocket->GetReferencePoint();
    const QVPosition origin(o.x(), o.y(), o.z());
    const QVVector toPlane = point - origin;
    const double dist = std::fabs(toPlane % normal);
    QVUnitVector along = normal;
    if (toPlane.len() > 0.0 && (toPlane / toPlane.len()) % normal > QV_RESABS)
        along = QVUnitVector(-normal.x(), -normal.y(), -normal.z());
    body.Transform(GetTranslateTransf(dist * along));
    QVTagList sheetEdges;
    body.GetAllEdges(sheetEdges);
    AQVList<int> targets;
    for (int i = 0; i < sheetEdges.num_entry(); ++i)
        targets.Add(sheetEdges[i]);
    AQVOrderedMap<int, int> map;
    MatchEdgesAlongDirection(boundary, targets, pocket->GetEdgeFaceMap(), map, along);
    if (map.GetCount() != sheetEdges.num_entry()) {
        body.DeleteBody();
        return 0;
    }
    pocket->SetEdgeFaceMap(map);
    pocket->SetSheetBodyTag(body.GetTag());
    return 1;
}
