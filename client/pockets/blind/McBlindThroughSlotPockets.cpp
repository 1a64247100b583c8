// The pocket of an accepted undercut through slot: the blends at both ends, the start point, the
// completion mark, and a profile sheet holding the slot's cross-section with the map from each
// sheet edge to the slot face it lies on.
#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketCompletionMarks.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// The slot faces of the chain order (Faces9 of the record) that are also slot faces.
AQVList<int> ChainSlotFaces(const McPocketRecord& record) {
    AQVList<int> faces;
    for (int i = 0; i < record.Faces9.GetCount(); ++i)
        if (record.WallFaces.Find(record.Faces9[i]))
            faces.Add(record.Faces9[i]);
    return faces;
}

// The edges where the front end blends meet the slot faces smoothly; 1 when there are at least as
// many as slot faces.
int CollectBlendedSectionEdges(const McPocketRecord& record, QVTagList& edges) {
    const AQVList<int> slot = ChainSlotFaces(record);
    AQVList<int> blendFaces;
    CollectCflFeatureFaces(record.SideBlends, blendFaces);
    for (int g = 0; g < slot.GetCount(); ++g) {
        for (int b = 0; b < blendFaces.GetCount(); ++b) {
            const QVCoEdge coedge =
                McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(blendFaces[b]), QVFace(slot[g]));
            if (!coedge.IsNull() && McPocketRunCache::GetCoEdgeConvexity(coedge) == 2)
                edges.PushUnique(coedge.GetEdge().GetTag());
        }
    }
    return edges.num_entry() >= record.WallFaces.GetCount() ? 1 : 0;
}

} // namespace

QVTagList CollectSectionEdges(const McPocketRecord& record) {
    QVTagList edges;
    if (record.Faces5.GetCount() == 0 || record.Faces9.GetCount() == 0 || record.WallFaces.GetCount() == 0)
        return edges;
    if (record.SideBlends.GetCount() > 0 && CollectBlendedSectionEdges(record, edges))
        return edges;
    const AQVList<int> slot = ChainSlotFaces(record);
    for (int f = 0; f < record.Faces5.GetCount(); ++f) {
        for (int g = 0; g < slot.GetCount(); ++g) {
            const QVCoEdge coedge =
                McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(slot[g]), QVFace(record.Faces5[f]));
            if (!coedge.IsNull() && McPocketRunCache::GetCoEdgeConvexity(coedge) == 0)
                edges.PushUnique(coedge.GetEdge().GetTag());
        }
    }
    return edges;
}

QVTagList CollectConvexSlotEdges(const McPocketRecord& record) {
    QVTagList edges;
    for (int f = 0; f < record.Faces9.GetCount(); ++f) {
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(QVFace(record.Faces9[f]), &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            const QVCoEdge coedge(outer[i]);
            const int code = McPocketRunCache::GetCoEdgeConvexity(coedge);
            if (code == 0 || code == 2)
                edges.PushUnique(coedge.GetEdge().GetTag());
        }
    }
    return edges;
}

void McBlindPocketRecognizer::CollectEndBlends(McPocketRecord& record) {
    const AQVList<CflFeature*> back = CollectEndBlendsOf(record.Faces6, record.WallFaces);
    const AQVList<CflFeature*> front = CollectEndBlendsOf(record.Faces5, record.WallFaces);
    record.BottomBlends = back;
    record.SideBlends = front;
    record.Blends = back;
    record.Blends.AddAll(front);
}

int McBlindPocketRecognizer::MakeSectionPlane(const QVPosition& position, const QVUnitVector& axis,
                                              QVBody& sheet) {
    QVModelOps ops;
    QVSurface plane;
    if (!ops.CreatePlane(position, QVVector(axis), plane) || plane.IsNull())
        return 0;
    QVParBox box;
    QVBody made;
    if (MDLSurface(plane.GetTag()).GetUVRange(box).IsOk())
        ops.MakeSheetFromSurface(plane, box, made);
    if (made.IsNull()) {
        if (MDLIsEntity(plane.GetTag()))
            plane.Delete();
        return 0;
    }
    sheet = made;
    return 1;
}

int McBlindPocketRecognizer::MakeProfileSheet(McPocketRecord& record, QVBody& body) {
    const QVPosition position = record.ReferencePoint;
    const QVUnitVector axis = record.Axis;
    QVModelOps ops;
    QVBody sheet;
    const QVTagList section = CollectSectionEdges(record);
    if (section.num_entry() > 0 && section.num_entry() >= record.WallFaces.GetCount()) {
        sheet = ops.MakeSheetFromEdges(section, nullptr, 0, axis, 0);
        if (!sheet.IsNull() && record.SideBlends.GetCount() > 0)
            MoveBodyToPlane(sheet, position, QVVector(axis));
    }
    if (sheet.IsNull()) {
        QVBody plane;
        if (MakeSectionPlane(position, axis, plane)) {
            QVTagList edges;
            for (int f = 0; f < record.WallFaces.GetCount(); ++f) {
                QVTagList faceEdges;
                GetFaceEdges(QVFace(record.WallFaces[f]), faceEdges);
                for (int e = 0; e < faceEdges.num_entry(); ++e)
                    edges.PushUnique(faceEdges[e]);
            }
            QVTagList imprinted;
            if (edges.num_entry() > 0 && ops.ImprintEdgeCurvesNormal(plane, edges, imprinted, 1) &&
                imprinted.num_entry() > 0)
                sheet = ops.MakeSheetFromEdges(imprinted, nullptr, 0, axis, 0);
            plane.DeleteBody();
        }
    }
    if (sheet.IsNull())
        return 0;
    body = sheet;
    return 1;
}

void McBlindPocketRecognizer::MapSheetEdgesToWalls(QVMcPocketFeature* pocket, const McPocketRecord& record,
                                                   const QVTagList& slotEdges, const QVUnitVector& axis) {
    if (!pocket || record.WallFaces.GetCount() == 0 || pocket->GetSheetBodyTag() == 0)
        return;
    const QVFace face = QVBody(pocket->GetSheetBodyTag()).GetFirstFace();
    if (face.IsNull() || GetFaceSurfaceKind(face) != 0)
        return;
    QVTagList sheetEdges;
    GetFaceEdges(face, sheetEdges);
    AQVOrderedMap<int, int> map;
    for (int i = 0; i < sheetEdges.num_entry(); ++i) {
        const int p = sheetEdges[i];
        const QVPosition m = QVEdge(p).GetMidPos();
        for (int k = 0; k < slotEdges.num_entry() && !map.Contains(p); ++k) {
            const QVPosition n = QVEdge(slotEdges[k]).GetMidPos();
            if (((n - m) * QVVector(axis)).len() >= QV_RESABS - 1e-8)
                continue;
            // The sheet edge lies on the slot face of the slot edge's first coedge, or across it.
            const QVCoEdge coedge = GetEdgeFirstCoEdge(QVEdge(slotEdges[k]));
            if (coedge.IsNull())
                continue;
            const int own = coedge.GetFace().GetTag();
            const int across = coedge.GetAdjacentFace().GetTag();
            if (record.WallFaces.Find(own))
                map.SetAt(p, own);
            else if (record.WallFaces.Find(across))
                map.SetAt(p, across);
        }
    }
    if (map.GetCount() == sheetEdges.num_entry() - 1)
        for (int i = 0; i < sheetEdges.num_entry(); ++i)
            if (!map.Contains(sheetEdges[i]))
                map.SetAt(sheetEdges[i], 0);
    pocket->SetEdgeFaceMap(map);
}

void McBlindPocketRecognizer::CreateCompletedPocket(const QVFace& floor, McPocketRecord& record,
                                                    AQVList<QVMcPocketFeature*>& features) {
    if (floor.IsNull())
        return;
    QVPosition position;
    if (!FindSlotStartPos(floor, record.Faces5, position))
        return;
    record.ReferencePoint = position;
    // The conversion hands the blends to the pocket; the ends keep their own lists.
    QVMcPocketFeature* pocket = nullptr;
    if (!m_context.BuildPocketFeature(record, pocket) || !pocket)
        return;
    if (record.CompletionMark != 1) {
        delete pocket;
        return;
    }
    McPocketCompletionMarks::Set(pocket->GetId(), 1);
    QVBody sheet;
    if (MakeProfileSheet(record, sheet)) {
        pocket->SetSheetBodyTag(sheet.GetTag());
        MapSheetEdgesToWalls(pocket, record, CollectConvexSlotEdges(record), record.Axis);
    }
    features.AddUnique(pocket);
}
