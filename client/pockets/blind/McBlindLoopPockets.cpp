// Two builders on the loops of a bottom face: the kind-1 pocket of a closed ring of walls around
// an inner loop that no loop builder used, standing on the floors recorded for its walls, and the
// test that a wall region behind an outer loop is a ring of its own above the face.
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

// The face across the coedge, through a blend when one lies there; 0 when the coedge does not
// resolve either way.
int ResolveLoopWall(McPocketRecognitionContext& context, const QVCoEdge& c) {
    QVCoEdge r;
    CflFeature* x = nullptr;
    int n = 0;
    if (context.ResolveBlendedEdge(c, r, x, n, 1) && !r.IsNull())
        return r.GetFace().GetTag();
    x = nullptr;
    n = 0;
    if (context.ResolveBlendedConcaveEdge(c, r, x, n, 1, 1) && !r.IsNull())
        return r.GetFace().GetTag();
    return 0;
}

} // namespace

int McBlindPocketRecognizer::BuildLoopPocket(int loop, QVMcPocketFeature*& pocket) {
    pocket = nullptr;
    AQVList<int> walls;
    if (loop == 0 || !GetLoopWalls(loop, walls) || walls.GetCount() == 0)
        return 0;
    AQVList<int> remaining(walls);
    AQVList<int> floors;
    if (!GetRecordedFloors(remaining, floors))
        return 0;
    if (!GetPlanarFacesBeyondWalls(remaining, walls, floors))
        return 0;
    if (!CheckLoopFloors(floors, walls))
        return 0;
    AQVList<int> corners;
    if (!GetWallCornerEdges(walls, corners))
        return 0;
    McPocketRecord candidate;
    candidate.Kind = 1;
    candidate.FloorFaces = floors;
    candidate.Faces6.Add(QVLoop(loop).GetFace().GetTag());
    candidate.WallFaces = walls;
    candidate.Faces9 = walls;
    candidate.CornerEdges = corners;
    CollectLoopBlends(loop, walls, &candidate);
    return m_context.BuildPocketFeature(candidate, pocket);
}

int McBlindPocketRecognizer::GetLoopWalls(int loop, AQVList<int>& walls) {
    // The faces across the loop's coedges through blends, in reverse loop order.
    AQVList<int> found;
    if (loop == 0 || !CollectLoopWallFaces(QVLoop(loop), found))
        return 0;
    walls.AddAll(found);
    return 1;
}

int McBlindPocketRecognizer::GetRecordedFloors(AQVList<int>& walls, AQVList<int>& floors) {
    int added = 0;
    for (int i = 0; i < walls.GetCount();) {
        const auto range = g_secondHalfRecords.equal_range(walls[i]);
        if (range.first == range.second) {
            ++i;
            continue;
        }
        for (auto it = range.first; it != range.second; ++it)
            if (floors.AddUnique(it->second))
                added = 1;
        walls.remove(i);
    }
    return added;
}

int McBlindPocketRecognizer::GetPlanarFacesBeyondWalls(const AQVList<int>& walls, const AQVList<int>& all,
                                                        AQVList<int>& faces) {
    for (int i = 0; i < walls.GetCount(); ++i) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(walls[i]), &coedges);
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const int across = ResolveLoopWall(m_context, QVCoEdge(coedges[k]));
            if (across == 0 || all.Find(across) || IsPlanarFace(QVFace(across)).GetValue() != 1)
                continue;
            faces.AddUnique(across);
        }
    }
    return faces.GetCount() > 1 ? 1 : 0;
}

int McBlindPocketRecognizer::CheckLoopFloors(const AQVList<int>& floors, const AQVList<int>& walls) {
    return AreValidFloorFaces(floors, walls);
}

int McBlindPocketRecognizer::GetWallCornerEdges(const AQVList<int>& walls, AQVList<int>& edges) {
    return walls.GetCount() > 0 ? CollectWallCornerEdges(walls, edges) : 0;
}

void McBlindPocketRecognizer::CollectLoopBlends(int loop, const AQVList<int>& walls, McPocketRecord* candidate) {
    if (!candidate)
        return;
    QVTagList coedges;
    QVLoop(loop).GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        CflFeature* x = nullptr;
        if (m_context.GetFaceCflFeature(QVCoEdge(coedges[i]).GetAdjacentFace().GetTag(), x) && x) {
            candidate->Blends.AddUnique(x);
            candidate->BottomBlends.AddUnique(x);
        }
    }
    for (int w = 0; w < walls.GetCount(); ++w) {
        QVTagList around;
        GetAdjacentFacesByLoop(QVFace(walls[w]), around, nullptr, nullptr);
        for (int k = 0; k < around.num_entry(); ++k) {
            CflFeature* x = nullptr;
            if (around[k] && m_context.GetFaceCflFeature(around[k], x) && x) {
                candidate->Blends.AddUnique(x);
                candidate->SideBlends.AddUnique(x);
                candidate->AuxFlag3 = 1;
            }
        }
    }
}

// A region pocket stands on the face as a ring: the test of the ring regions gives its walls.
int McBlindPocketRecognizer::AcceptRegionPocket(const QVFace& face, QVRegion* region, AQVList<int>& walls) {
    return IsRingRegionOverFace(face, region, walls);
}
