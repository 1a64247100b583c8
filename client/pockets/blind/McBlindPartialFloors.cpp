// Bottom faces of partly visible floors: a floor face whose walls do not close may still hold the
// bottom of a pocket over part of its area. Its outer edges are walked one by one; the faces
// standing above the failed edges cut a sheet copy of the floor, and each piece that passes the
// bottom-face tests becomes a bottom face carrying the piece.
#include <cmath>

#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindBottomFaceTests.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

// The face across the coedge, or the face beyond it when that face is a blend face.
int FaceBeyondBlend(McPocketRecognitionContext& context, const QVCoEdge& coedge) {
    if (coedge.IsNull())
        return 0;
    const int across = coedge.GetFace().GetTag();
    CflFeature* blend = nullptr;
    if (!context.GetFaceCflFeature(across, blend) || !blend)
        return across;
    CflFeature* x = nullptr;
    int n = 0;
    const QVCoEdge beyond = context.GetCoEdgeAcrossBlend(GetPartnerCoEdge(coedge), x, n);
    return beyond.IsNull() ? across : beyond.GetFace().GetTag();
}

} // namespace

int McBlindPocketRecognizer::IsPartialVisibilityOn() {
    const McPocketRecognitionSettings settings(m_settings);
    return settings.GetPartialVisibleFeatures();
}

void McBlindPocketRecognizer::AnalysePartialBottomFaces(const AQVList<int>& core, const AQVList<int>& floors,
                                                        AQVList<int>& done, McBlindPocketRecognizer& work) {
    if (core.GetCount() == 0)
        return;
    AQVList<int> finished;
    GetBottomFaceTags(work.m_bottomFaces, finished);
    finished.AddAllUnique(work.m_phaseTwoFaces);
    for (int i = 0; i < core.GetCount(); ++i) {
        const QVFace face(core[i]);
        if (finished.Find(face.GetTag()) || HasConcaveInnerCoEdge(face.GetTag()) ||
            IsWallOfLargeBottom(face.GetTag(), floors))
            continue;
        McPocketWallScan floorScan;
        QVPosition position;
        AQVList<int> walls;
        CollectPartialWallFaces(walls, face, finished, core, position, floorScan);
        if (floorScan.passedEdgeCount == 0 && floorScan.openEdgeCount != 0)
            continue;
        AddOverlappingFaces(face.GetTag(), finished, walls);
        AQVList<int> cutWalls;
        McPocketBottomFaceInfo info = MakePartialFloorInfo(floorScan);
        AQVList<int> sheets = CutPartialFloorSheet(face, position, walls, cutWalls, floorScan, info);
        DropCoveredSheets(face.GetTag(), core, sheets);
        for (int s = 0; s < sheets.GetCount(); ++s) {
            QVBody copy = QVBody(sheets[s]).Copy();
            McPocketWallScan scan;
            if (!copy.IsNull() && AnalysePartialSheet(face, copy, cutWalls, floorScan, scan, info)) {
                const int blendWall = scan.hasBlendedEdge == 0 && scan.hasBlendWall == 1 ? 1 : 0;
                AddBottomFace(face, blendWall, 0, scan, work);
                done.AddUnique(face.GetTag());
            } else if (!copy.IsNull()) {
                copy.DeleteBody();
            }
        }
        for (int s = 0; s < sheets.GetCount(); ++s) {
            QVBody sheet(sheets[s]);
            sheet.DeleteBody();
        }
    }
}

AQVList<int>& McBlindPocketRecognizer::CollectPartialWallFaces(AQVList<int>& walls, const QVFace& face,
                                                               const AQVList<int>& done, const AQVList<int>& core,
                                                               QVPosition& position, McPocketWallScan& scan) {
    walls.RemoveAll();
    if (face.IsNull())
        return walls;
    AQVList<int> others(core);
    others.Remove(face.GetTag());
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge c(outer[i]);
        if (IsShadowedShortEdge(face, c))
            continue;
        if (AnalyseBottomEdge(c, 0, 0, scan))
            continue;
        if (scan.parallelCurvedAxes == 1 || scan.edgeBlends.GetCount() > 0) {
            walls.RemoveAll();
            break;
        }
        AQVList<int> above;
        FindFloorAboveEdge(c, done, above);
        if (above.GetCount() == 0) {
            walls.RemoveAll();
            break;
        }
        AQVList<int> candidates(others);
        candidates.RemoveList(scan.failedTopFaces);
        if (IsEdgeShadowed(c, candidates, above)) {
            walls.RemoveAll();
            break;
        }
        walls.AddUnique(above[0]);
        position = c.GetMidPos();
        scan.failedTopFaces.RemoveAll();
    }
    return walls;
}

int McBlindPocketRecognizer::AnalyseBottomEdge(const QVCoEdge& c, int noDirections, int throughSlot,
                                               McPocketWallScan& scan) {
    const QVFace face = c.GetFace();
    McPocketBottomEdge edge;
    edge.bottomCoEdge = c;
    const int loose = scan.shallowConcaveFaces.Find(face.GetTag()) ? 1 : 0;
    CflFeature* blend = nullptr;
    int mark = 0;
    if (!m_context.ResolveBlendedConcaveEdge(c, edge.wallCoEdge, blend, mark, loose, 1)) {
        ++scan.openEdgeCount;
        return 1;
    }
    double radius = 0.0;
    RecordEdgeBlend(face, blend, radius, noDirections, scan);
    if (blend)
        RecordSheetEdgeBlend(c.GetEdge().GetTag(), blend, radius, scan);
    if (mark == 1 && blend)
        scan.edgeBlends.AddUnique(blend);
    if (!AnalyseWallFace(face, edge, scan))
        return 0;
    if (!ResolveWallTopEdge(blend, mark, edge)) {
        RecordFailedTopFace(edge, scan);
        return 0;
    }
    if (edge.rimConvex == 0) {
        MeasureTopFaceAngle(face, blend, mark, throughSlot, edge);
        DetectUndercutStep(face, edge);
        if (!CheckWallTop(edge, scan)) {
            RecordFailedTopFace(edge, scan);
            return 0;
        }
    }
    UpdateWallDistance(face, edge, throughSlot, scan);
    int firstTop = 1;
    if (!CheckTopFace(face, firstTop, edge, scan)) {
        RecordFailedTopFace(edge, scan);
        return 0;
    }
    ++scan.passedEdgeCount;
    return 1;
}

int McBlindPocketRecognizer::AnalysePartialSheet(const QVFace& face, const QVBody& sheet, const AQVList<int>& walls,
                                                 McPocketWallScan& floorScan, McPocketWallScan& scan,
                                                 const McPocketBottomFaceInfo& candidate) {
    if (face.IsNull() || sheet.IsNull())
        return 0;
    scan.hasIsland = 0;
    scan.hasSheet = 1;
    scan.topFaces.AddAllUnique(walls);
    // A whole floor is walked like a bottom face; a piece cut by covering faces has its edges tied
    // to walls through the floor's edges and the walls around the covers.
    const int whole = walls.GetCount() == 0 ? 1 : 0;
    if (whole ? !AnalyseSheetEdges(face, sheet, floorScan, scan) : !AnalyseRegionSheet(face, sheet, candidate, scan))
        return 0;
    CheckWallAxes(face, scan);
    if (scan.wallAxesOk == 0)
        return 0;
    scan.sheetBody = sheet;
    if (whole) {
        FillSheetMaps(face, sheet, floorScan, scan);
        FillSheetEdgeMaps(face, sheet, floorScan, scan);
    }
    return 1;
}

// --- Sheet services of the partly visible pass ---------------------------------------------------

void RecordSheetEdgeBlend(int edge, CflFeature* blend, double radius, McPocketWallScan& scan) {
    (void)radius;
    if (edge == 0 || !blend)
        return;
    scan.bottomFillets.AddUnique(blend);
    // The blend face on the floor edge, for the rim blends of the sheet's pocket.
    if (blend->GetData() && blend->GetData()->GetBlendFaces().GetCount() > 0)
        scan.edgeBlendFaces.SetAt(edge, blend->GetData()->GetBlendFaces()[0]);
}

void McBlindPocketRecognizer::RecordFailedTopFace(const McPocketBottomEdge& edge, McPocketWallScan& scan) {
    const int face = FaceBeyondBlend(m_context, edge.topCoEdge);
    if (face != 0)
        scan.failedTopFaces.AddUnique(face);
}

// The services of the partly visible pass are those of the covered bottom faces: a floor face
// whose failed edges stand under faces above it is a bottom face partly covered by them.
int HasConcaveInnerCoEdge(int face) {
    return HasBlendedInnerLoopEdge(QVFace(face));
}

int IsWallOfLargeBottom(int face, const AQVList<int>& floors) {
    return IsWallOfLargerBottomFace(QVFace(face), floors);
}

int FindFloorAboveEdge(const QVCoEdge& coedge, const AQVList<int>& faces, AQVList<int>& above) {
    AQVList<int> nearest;
    FindNearestCoverFace(coedge, faces, nearest);
    above.AddAllUnique(nearest);
    return nearest.GetCount() > 0 ? 1 : 0;
}

int IsEdgeShadowed(const QVCoEdge& coedge, const AQVList<int>& faces, const AQVList<int>& above) {
    return HasFaceBelowCover(coedge, faces, above);
}

void AddOverlappingFaces(int face, const AQVList<int>& faces, AQVList<int>& walls) {
    CollectParallelFacesOver(QVFace(face), faces, walls);
}

McPocketBottomFaceInfo MakePartialFloorInfo(const McPocketWallScan& scan) {
    McPocketBottomFaceInfo info;
    info.WallFaces = scan.wallFaces;
    info.WallFaceByEdge = scan.edgeFaces;
    info.BottomBlendFaceByEdge = scan.edgeBlendFaces;
    info.BottomBlendSizeByEdge = scan.edgeBlendSizes;
    return info;
}

AQVList<int> CutPartialFloorSheet(const QVFace& face, const QVPosition& position, const AQVList<int>& walls,
                                  AQVList<int>& cutWalls, McPocketWallScan& scan, McPocketBottomFaceInfo& info) {
    AQVList<int> sheets;
    cutWalls.RemoveAll();
    if (face.IsNull())
        return sheets;
    if (walls.GetCount() == 0) {
        // Nothing stands over the floor: it is taken whole.
        const QVBody sheet = CreateFaceSheetBody(face);
        if (!sheet.IsNull())
            sheets.Add(sheet.GetTag());
        return sheets;
    }
    // The shadows of the faces over the floor are cut out of its sheet at the floor's level; the
    // walls around those faces become walls of the floor's pieces.
    const QVTagList regions = SubtractCoverShadows(face, position, walls, cutWalls, info);
    for (int i = 0; i < regions.num_entry(); ++i)
        sheets.AddUnique(regions[i]);
    scan.wallFaces.AddAllUnique(info.CoverWallFaces);
    return sheets;
}

void DropCoveredSheets(int face, const AQVList<int>& core, AQVList<int>& sheets) {
    QVTagList regions;
    for (int i = 0; i < sheets.GetCount(); ++i)
        regions.PushUnique(sheets[i]);
    RemoveCoveredRegions(QVFace(face), core, regions);
    sheets.RemoveAll();
    for (int i = 0; i < regions.num_entry(); ++i)
        sheets.Add(regions[i]);
}

int McBlindPocketRecognizer::AnalyseRegionSheet(const QVFace& face, const QVBody& sheet,
                                                const McPocketBottomFaceInfo& candidate, McPocketWallScan& scan) {
    scan.edgeCount = 0;
    scan.openEdgeCount = 0;
    if (face.IsNull() || sheet.IsNull())
        return 0;
    // A piece of the floor: each of its edges must be tied to a wall, the floor's own walls on the
    // floor's edges and the walls around the covering faces on the cut edges.
    McPocketBottomFaceInfo region;
    region.IsRegion = 1;
    region.SideFaces.AddAllUnique(scan.topFaces);
    if (!AssignRegionWalls(face, sheet, candidate, region))
        return 0;
    scan.edgeCount = region.RegionWallEdgeCount + region.RegionBlendEdgeCount;
    if (scan.edgeCount == 0)
        return 0;
    scan.wallFaces.AddAllUnique(region.WallFaces);
    if (region.HasBlendWall)
        scan.hasBlendWall = 1;
    TransferBottomBlendData(face, sheet, candidate, region);
    TransferSideFaceData(face, sheet, candidate, region);
    if (region.HasBottomBlend)
        scan.hasBlendedEdge = 1;
    if (region.UniformBottomBlend == 0)
        scan.uniformFilletRadius = 0;
    scan.sheetEdgeWallFaces = region.RegionWallFaceByEdge;
    scan.sheetEdgeSideFaces = region.RegionBlendFaceByEdge;
    scan.sheetCoEdgeMap = region.CandidateCoEdgeByRegionCoEdge;
    scan.edgeBlendFaces = region.BottomBlendFaceByEdge;
    scan.edgeBlendSizes = region.BottomBlendSizeByEdge;
    scan.partialFaces.AddAllUnique(region.SideFaces);
    return 1;
}

int McBlindPocketRecognizer::AnalyseSheetEdges(const QVFace& face, const QVBody& sheet, McPocketWallScan& floorScan,
                                               McPocketWallScan& scan) {
    (void)floorScan;
    scan.edgeCount = 0;
    scan.openEdgeCount = 0;
    if (sheet.IsNull())
        return 0;
    // The sheet is the floor taken whole: its edges are the floor's outer edges.
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    AQVList<int> coedges;
    for (int i = 0; i < outer.num_entry(); ++i)
        coedges.Add(outer[i]);
    AnalyseBottomEdges(face, coedges, 0, 0, scan);
    return scan.edgeCount > 0 ? 1 : 0;
}

void McBlindPocketRecognizer::FillSheetMaps(const QVFace&, const QVBody& sheet, McPocketWallScan&,
                                            McPocketWallScan& scan) {
    // Each sheet edge takes the wall across the floor edge it lies on.
    for (int sheetFace : modelops::BodyFaces(sheet.GetTag())) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(sheetFace), &coedges);
        for (int i = 0; i < coedges.num_entry(); ++i) {
            const QVEdge sheetEdge = QVCoEdge(coedges[i]).GetEdge();
            const QVPosition m = sheetEdge.GetMidPos();
            auto pos = scan.edgeFaces.GetStartPosition();
            while (pos) {
                int edge = 0;
                int wall = 0;
                scan.edgeFaces.GetNextAssoc(pos, edge, wall);
                if ((QVEdge(edge).GetMidPos() - m).len() < QV_RESABS) {
                    scan.sheetEdgeWallFaces.SetAt(sheetEdge.GetTag(), wall);
                    break;
                }
            }
        }
    }
}

void McBlindPocketRecognizer::FillSheetEdgeMaps(const QVFace& face, const QVBody& sheet, McPocketWallScan&,
                                                McPocketWallScan& scan) {
    // Each sheet coedge takes the floor coedge it lies on; a sheet edge without a wall takes the
    // face across that floor coedge as its side face.
    if (face.IsNull() || sheet.IsNull())
        return;
    QVTagList floorCoEdges;
    GetFaceAllLoopEdges(face, &floorCoEdges);
    for (int sheetFace : modelops::BodyFaces(sheet.GetTag())) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(sheetFace), &coedges);
        for (int i = 0; i < coedges.num_entry(); ++i) {
            const QVCoEdge sheetCoEdge(coedges[i]);
            const int sheetEdge = sheetCoEdge.GetEdge().GetTag();
            const QVPosition m = sheetCoEdge.GetMidPos();
            for (int k = 0; k < floorCoEdges.num_entry(); ++k) {
                const QVCoEdge floorCoEdge(floorCoEdges[k]);
                if ((floorCoEdge.GetMidPos() - m).len() >= QV_RESABS)
                    continue;
                scan.sheetCoEdgeMap.SetAt(sheetCoEdge.GetTag(), floorCoEdge.GetTag());
                const QVFace across = floorCoEdge.GetAdjacentFace();
                if (!scan.sheetEdgeWallFaces.Contains(sheetEdge) && !across.IsNull())
                    scan.sheetEdgeSideFaces.SetAt(sheetEdge, across.GetTag());
                break;
            }
        }
    }
}
