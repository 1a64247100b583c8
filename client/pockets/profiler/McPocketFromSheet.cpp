#include "pockets/profiler/McPocketFromSheet.h"

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "containers/AQVOrderedMap.h"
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
    if (!pocket || !sheet || sheet->m_kind == 2 || sheet->m_faces.GetCount() == 0 || !sheet->m_faces[0] ||
        sheet->m_faces[0]->Faces.GetCount() == 0)
        return 0;
    QVPosition point;
    QVUnitVector normal;
    if (!MILFace(sheet->m_faces[0]->Faces[0]).GetPlaneParams(point, normal).IsOk())
        return 0;
    const QVPosition origin = point + sheet->m_level * sheet->m_direction;
    pocket->SetReferencePoint(QVVector(origin.x(), origin.y(), origin.z()));
    return 1;
}
