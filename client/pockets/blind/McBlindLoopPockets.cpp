// Two builders on the loops of a bottom face: the kind-1 pocket of a closed ring of walls around
// an inner loop that no loop builder used, standing on the floors recorded for its walls, and the
// test that a wall region behind an outer loop is a ring of its own above the face.
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"


int McBlindPocketRecognizer::BuildLoopPocket(int loop, QVMcPocketFeature*& pocket) {
    pocket = nullptr;
    AQVList<int> walls;
    if (loop == 0 || !GetLoopWalls(loop, walls) || walls.GetCount() == 0)
        return 0;
    AQVList<int> remaining(walls);
    AQVList<int> floors;
    if (!ReplaceFacesByRecordedBottoms(remaining, floors))
        return 0;
    if (!CollectPlanarFacesBeyondBlends(remaining, walls, floors))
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

int McBlindPocketRecognizer::CheckLoopFloors(const AQVList<int>& floors, const AQVList<int>& walls) {
    return AreValidFloorFaces(floors, walls);
}

int McBlindPocketRecognizer::GetWallCornerEdges(const AQVList<int>& walls, AQVList<int>& edges) {
    return walls.GetCount() > 0 ? CollectWallCornerEdges(walls, edges) : 0;
}

void McBlindPocketRecognizer::CollectLoopBlends(int loop, const AQVList<int>& walls, McPocketRecord* candidate) {
    if (!candidate || loop == 0 || walls.GetCount() == 0)
        return;
    // The blends crossed from the opening loop, those between the walls and the faces beyond their
    // concave edges, and those that are walls themselves.
    AQVList<CflFeature*> crossed;
    CollectLoopBlendFeatures(QVLoop(loop), crossed);
    AQVList<CflFeature*> beside;
    CollectCflFeaturesOfConcaveNeighbours(walls, beside);
    AQVList<CflFeature*> own;
    CollectCflFeaturesOfFaces(walls, own);
    candidate->Blends.AddAllUnique(crossed);
    candidate->BottomBlends.AddAllUnique(crossed);
    candidate->Blends.AddAllUnique(beside);
    candidate->SideBlends.AddAllUnique(beside);
    candidate->Blends.AddAllUnique(own);
    candidate->TopBlends.AddAllUnique(own);
    if (beside.GetCount() > 0)
        candidate->AuxFlag3 = 1;
}

// A region pocket stands on the face as a ring: the test of the ring regions gives its walls.
int McBlindPocketRecognizer::AcceptRegionPocket(const QVFace& face, QVRegion* region, AQVList<int>& walls) {
    return IsRingRegionOverFace(face, region, walls);
}
