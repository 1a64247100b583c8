// The pocket of a bottom face that carries a sheet copy of itself: the sheet's edge maps name the
// walls and side faces directly, the sheet's loop gives the order of the rim and the blends met
// on it, so the pocket is filled without walking the model.
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

AQVList<int> SheetMapValues(const AQVOrderedMap<int, int>& map) {
    AQVList<int> values;
    auto pos = map.GetStartPosition();
    while (pos) {
        int key = 0;
        int value = 0;
        map.GetNextAssoc(pos, key, value);
        values.AddUnique(value);
    }
    return values;
}

int SheetShareEdge(int a, int b) {
    return a != 0 && b != 0 && !McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(a), QVFace(b)).IsNull() ? 1
                                                                                                       : 0;
}

// The faces across the straight edges of the face's outer loop, each once.
AQVList<int> SheetStraightEdgeNeighbours(int face) {
    AQVList<int> out;
    QVTagList coedges;
    const QVLoop outer = QVFace(face).GetOuterLoop();
    if (!outer.IsNull())
        outer.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (GetEdgeCurveKind(c.GetEdge()) != 0)
            continue;
        const int across = GetPartnerCoEdge(c).GetFace().GetTag();
        if (across != 0)
            out.AddUnique(across);
    }
    return out;
}

// The coedges of the outer loop of the sheet's first face, from its first coedge round to it.
std::vector<int> SheetSheetLoopCoEdges(const QVBody& sheet) {
    std::vector<int> out;
    if (sheet.IsNull())
        return out;
    const QVFace face = sheet.GetFirstFace();
    if (face.IsNull())
        return out;
    const QVLoop loop = face.GetOuterLoop();
    if (loop.IsNull())
        return out;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i)
        out.push_back(coedges[i]);
    return out;
}

} // namespace

AQVList<QVMcPocketFeature*> McBlindPocketRecognizer::BuildSheetPocket(McPocketBottomFace* record) {
    AQVList<QVMcPocketFeature*> result;
    if (!record || record->BodyTaken)
        return result;
    McPocketRecord candidate;
    candidate.Kind = 1;
    candidate.FromBottomSheet = 1;
    candidate.FloorFaces.Add(record->Face.GetTag());
    CollectSheetWalls(*record, candidate);
    CollectSheetRimBlends(*record, candidate);
    OrderSheetRimFaces(*record, candidate);
    FindCornerEdges(&candidate);
    if (candidate.Kind != 4)
        SortWallFaces(&candidate);
    QVMcPocketFeature* feature = nullptr;
    if (AcceptPocketCandidate(&candidate, 0, feature, 0, 0) && feature) {
        // The pocket owns the sheet from here on; the record keeps its area but no longer the body.
        record->GetArea();
        record->BodyTaken = 1;
        feature->SetSheetBodyTag(record->Body.GetTag());
        feature->SetHasFloorSheet(1);
        result.AddUnique(feature);
    }
    return result;
}

void McBlindPocketRecognizer::CollectSheetWalls(McPocketBottomFace& record, McPocketRecord& candidate) {
    candidate.WallFaces.AddAllUnique(SheetMapValues(record.Map1));
    candidate.Faces3.AddAllUnique(SheetMapValues(record.Map2));
    CloseWallRing(record, candidate);
}

void McBlindPocketRecognizer::CloseWallRing(McPocketBottomFace&, McPocketRecord& candidate) {
    AQVList<int> set(candidate.WallFaces);
    set.AddAllUnique(candidate.Faces3);
    if (set.GetCount() == 0)
        return;
    AQVList<int> bridges;
    for (int i = 0; i < set.GetCount(); ++i) {
        const int s = set[i];
        int touching = 0;
        for (int k = 0; k < set.GetCount(); ++k)
            if (set[k] != s && SheetShareEdge(s, set[k]))
                ++touching;
        if (touching >= 2)
            continue;
        const AQVList<int> neighbours = SheetStraightEdgeNeighbours(s);
        for (int k = 0; k < neighbours.GetCount(); ++k) {
            const int f = neighbours[k];
            if (GetFaceSurfaceKind(QVFace(f)) != 1 || set.Find(f))
                continue;
            const AQVList<int> beyond = SheetStraightEdgeNeighbours(f);
            for (int m = 0; m < beyond.GetCount(); ++m) {
                if (beyond[m] != s && set.Find(beyond[m])) {
                    bridges.AddUnique(f);
                    break;
                }
            }
        }
    }
    candidate.WallFaces.AddAllUnique(bridges);
}

void McBlindPocketRecognizer::CollectSheetRimBlends(McPocketBottomFace& record, McPocketRecord& candidate) {
    McPocketRecognitionContext context;
    AQVList<CflFeature*> onRim;
    for (int sheetCoEdge : SheetSheetLoopCoEdges(record.Body)) {
        int modelCoEdge = 0;
        if (!record.Map4.Lookup(sheetCoEdge, modelCoEdge) || modelCoEdge == 0)
            continue;
        int blendFace = 0;
        if (!record.Map3.Lookup(QVCoEdge(modelCoEdge).GetEdge().GetTag(), blendFace) || blendFace == 0)
            continue;
        CflFeature* blend = nullptr;
        if (context.GetFaceCflFeature(blendFace, blend) && blend)
            onRim.AddUnique(blend);
    }
    AQVList<CflFeature*> meeting;
    context.CollectEndBlends(&candidate, onRim, meeting);
    candidate.Blends.AddAll(onRim);
    candidate.Blends.AddAll(meeting);
    free_pocket_recognition_context(&context);
}

void McBlindPocketRecognizer::OrderSheetRimFaces(McPocketBottomFace& record, McPocketRecord& candidate) {
    AQVList<int> floorAndSides(candidate.FloorFaces);
    floorAndSides.AddAllUnique(candidate.Faces3);
    if (floorAndSides.GetCount() == 0)
        return;
    AQVList<int> rim;
    for (int sheetCoEdge : SheetSheetLoopCoEdges(record.Body)) {
        // The model face of the sheet edge: its wall face, else its side face.
        QVFace model;
        GetBottomFaceEdgeWall(QVCoEdge(sheetCoEdge), record, model);
        const int face = model.GetTag();
        if (face == 0)
            continue;
        if (rim.GetCount() == 0) {
            rim.Add(face);
            continue;
        }
        const int last = rim[rim.GetCount() - 1];
        // Touching: a coedge of the face whose partner lies on the last face (a face touches
        // itself only across a seam).
        const QVCoEdge shared = McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(face), QVFace(last));
        if (!shared.IsNull()) {
            rim.Add(face);
            continue;
        }
        for (int k = 0; k < floorAndSides.GetCount(); ++k) {
            const int q = floorAndSides[k];
            if (q != face && SheetShareEdge(q, face) && SheetShareEdge(q, last)) {
                rim.Add(q);
                break;
            }
        }
        rim.Add(face);
    }
    candidate.Faces9.AddAll(rim);
}
