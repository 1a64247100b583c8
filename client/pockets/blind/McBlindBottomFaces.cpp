// Bottom-face analysis: which candidate faces become pocket bottoms, which are floor faces of
// stepped pockets and which are left to phase two.
#include <climits>
#include <map>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "pockets/blind/McBlindBottomFaceTests.h"
#include "pockets/blind/McBlindPocketRecognizer.h"

// Sorts candidate faces into pocket bottoms, floor faces of stepped pockets and faces left for
// phase two. AnalyseBottomFaces drives the run: every candidate gets a fresh McPocketWallScan,
// which the steps fill and read in turn, so their order matters. A candidate that passes all the
// steps ends as a record made by AddBottomFace, while the floor, core and extra lists grow across
// the candidates and are stored at the end. Settings, directions and the context come from this
// object; records and face lists go to the recognizer passed as work.
void McBlindPocketRecognizer::ReadBottomFaceSwitches(int& noDirections, int& throughSlot) {
    throughSlot = m_settings.GetRecognizeThroughSlots();
    // An empty direction list counts only while through slots are recognized: with the setting at
    // 0 the result is 0 even if no direction is given.
    noDirections = throughSlot != 0 && m_directions.GetCount() == 0 ? 1 : 0;
}

int McBlindPocketRecognizer::IsConcaveBoundaryCoEdge(const QVCoEdge& coedge, int loose) {
    if (coedge.IsNull())
        return 0;
    QVCoEdge across;
    CflFeature* blend = nullptr;
    int mark = 0;
    return m_context.ResolveBlendedConcaveEdge(coedge, across, blend, mark, loose, 1);
}

// Returns 1 when the face has been handed to phase two, and the caller then drops it. The outer
// list is filled before any test, because the edge analysis that follows a return of 0 walks it;
// inner loop coedges serve the concavity test alone.
int McBlindPocketRecognizer::CheckConcaveBoundary(const QVFace& face, AQVList<int>& outer,
                                                  McBlindPocketRecognizer& work, McPocketWallScan& scan) {
    QVTagList outerTags;
    QVTagList innerTags;
    m_context.CollectFaceLoopCoEdges(face, outerTags, innerTags);
    for (int i = 0; i < outerTags.num_entry(); ++i)
        outer.Add(outerTags[i]);
    AQVList<int> all(outer);
    for (int i = 0; i < innerTags.num_entry(); ++i)
        all.Add(innerTags[i]);
    for (int i = 0; i < all.GetCount(); ++i)
        if (IsConcaveBoundaryCoEdge(QVCoEdge(all[i]), 0))
            return 0;
    // The loose test runs after the strict one has failed on all coedges. A face that passes it
    // stays in the analysis but is noted as shallow. A face without coedges passes neither loop
    // and goes to phase two.
    for (int i = 0; i < all.GetCount(); ++i) {
        if (IsConcaveBoundaryCoEdge(QVCoEdge(all[i]), 1)) {
            scan.shallowConcaveFaces.AddUnique(face.GetTag());
            return 0;
        }
    }
    work.m_phaseTwoFaces.Add(face.GetTag());
    return 1;
}

int McBlindPocketRecognizer::SortOutSteppedFace(const QVFace& face, McPocketWallScan& scan,
                                                AQVList<int>& floor, AQVList<int>& core,
                                                AQVList<int>& extra) {
    // A nonzero plainBottom lets the face continue towards a bottom record. Otherwise it is listed
    // as a floor here and the return of 1 makes the caller skip the remaining steps.
    if (scan.plainBottom != 0)
        return 0;
    floor.AddUnique(face.GetTag());
    core.AddUnique(face.GetTag());
    if (scan.undercutStep == 1)
        extra.AddUnique(face.GetTag());
    return 1;
}

// Looks for a face that hangs over the candidate. It gathers the planar faces met across concave
// edges of the walls, keeps those that point against the bottom's normal and lie above it, and
// samples them from the lowest upwards.
void McBlindPocketRecognizer::CheckOverhang(const QVFace& face, int throughSlot, McPocketWallScan& scan,
                                            AQVList<int>& floor, AQVList<int>& core) {
    if (throughSlot == 0)
        return;
    const QVUnitVector normal = m_context.GetCachedPlaneNormal(face);
    // The point inside the face is found when a facing wall is first measured from it.
    bool innerFound = false;
    QVPosition inner;
    AQVList<int> measured;
    AQVList<int> near;
    std::multimap<double, int> byHeight;
    for (int w = 0; w < scan.wallFaces.GetCount(); ++w) {
        QVTagList outerTags;
        QVTagList innerTags;
        m_context.CollectFaceLoopCoEdges(QVFace(scan.wallFaces[w]), outerTags, innerTags);
        AQVList<int> coedges;
        for (int i = 0; i < outerTags.num_entry(); ++i)
            coedges.AddUnique(outerTags[i]);
        for (int i = 0; i < innerTags.num_entry(); ++i)
            coedges.AddUnique(innerTags[i]);
        for (int i = 0; i < coedges.GetCount(); ++i) {
            const QVCoEdge coedge(coedges[i]);
            QVCoEdge across;
            CflFeature* blend = nullptr;
            int mark = 0;
            if (!m_context.ResolveBlendedConcaveEdge(coedge, across, blend, mark, 0, 1) || across.IsNull())
                continue;
            const QVFace other = across.GetFace();
            // A wall's neighbour can be reached over several coedges, so measured keeps it from
            // entering the height map twice.
            if (other.IsNull() || measured.Find(other.GetTag()))
                continue;
            const QVUnitVector n = m_context.GetCachedPlaneNormal(other);
            // Keeps faces that look down on the bottom. With a bottom normal of (0,0,1), a ceiling
            // with normal (0,0,-1) gives -1 and stays, while an upright wall gives 0 and is
            // dropped.
            if (n.len() < 0.5 || n % normal > -QV_RESABS)
                continue;
            if (!innerFound) {
                inner = McPocketRunCache::GetFaceInnerPoint(face);
                innerFound = true;
            }
            const MILResult<QVPosition> nearest = other.GetClosestPointOn(inner);
            // The height is measured along the bottom's normal from its inner point to the nearest
            // point of the other face; level and lower faces are dropped by the next test.
            const double h = normal % (nearest.GetValue() - inner);
            if (h < QV_RESABS)
                continue;
            measured.Add(other.GetTag());
            byHeight.emplace(std::fabs(h), other.GetTag());
            if (std::fabs(h) < scan.minWallDistance)
                near.Add(other.GetTag());
        }
    }
    // Too many faces to sample: this candidate is not tested for overhangs; the floor faces that
    // earlier candidates found stay.
    if (byHeight.size() > 100)
        return;
    // The map runs in ascending height and the first overhang ends the search. The test itself
    // adds the face to core, and floor gets it too if the overhanging face is near. With faces at
    // heights 5 and 12 and minWallDistance 8, a hit at 5 fills both lists, but a miss at 5 and a
    // hit at 12 fills core alone.
    for (const auto& entry : byHeight) {
        if (DoesFaceOverhangBottomFace(face, QVFace(entry.second), core)) {
            if (near.Find(entry.second))
                floor.AddUnique(face.GetTag());
            break;
        }
    }
}

void McBlindPocketRecognizer::DetectIslandEdges(const QVFace& face, McPocketWallScan& scan) {
    QVTagList outerTags;
    QVTagList innerTags;
    m_context.CollectFaceLoopCoEdges(face, outerTags, innerTags);
    // One strictly concave coedge on an inner loop is enough for an island; a hole whose edges are
    // all convex leaves the flag as it was.
    for (int i = 0; i < innerTags.num_entry(); ++i) {
        if (IsConcaveBoundaryCoEdge(QVCoEdge(innerTags[i]), 0)) {
            scan.hasIsland = 1;
            return;
        }
    }
}

void McBlindPocketRecognizer::CheckWallAxes(const QVFace& face, McPocketWallScan& scan) {
    if (scan.parallelCurvedAxes == 1)
        return;
    AQVList<int> walls(scan.wallFaces);
    AQVList<int> floors;
    floors.Add(face.GetTag());
    const AQVList<int> none;
    // The axis check wants a pocket record, so a temporary one is built on the stack with the
    // walls and this single floor. Results other than 1 and 2 leave wallAxesOk unchanged.
    QVUtilPocketFeature record(walls, none, floors, none, none, none, 0);
    QVPocketParameterizer parameterizer;
    const int result =
        parameterizer.CheckPocketWallAxes(walls, &record, m_context.GetCachedPlaneNormal(face), nullptr);
    if (result == 1 || result == 2)
        scan.wallAxesOk = 1;
}

int McBlindPocketRecognizer::HasZeroArea(const QVFace& face) {
    const double limit = QV_RESABS * QV_RESABS;
    if (!McPocketRunCache::IsFaceAreaBelow(face, limit))
        return 0;
    // The limit is a squared length tolerance because it bounds an area. The first test caps the
    // area from above; this one also demands more than -limit, so a clearly negative area does not
    // count as zero.
    return McPocketRunCache::GetFaceArea(face) > -limit ? 1 : 0;
}

int McBlindPocketRecognizer::AcceptWalls(const QVFace&, McPocketWallScan& scan) {
    AQVList<int> walls(scan.wallFaces);
    (void)walls;
    return 0;
}

void McBlindPocketRecognizer::AddBottomFace(const QVFace& face, int blendWall, int noDirections,
                                            McPocketWallScan& scan, McBlindPocketRecognizer& work) {
    // The record is allocated here and stays in use through the pointer stored in
    // work.m_bottomFaces, so it must not be deleted in this method.
    McPocketBottomFace* record = new McPocketBottomFace(
        face.GetTag(), scan.edgeCount, scan.openEdgeCount, blendWall, scan.topFacesParallel, scan.hasIsland,
        scan.wallAxesOk, scan.topFaces, scan.uniformFilletRadius, scan.parallelCurvedAxes, 100);
    record->Normal = m_context.GetCachedPlaneNormal(face);
    if (noDirections == 1 && scan.hasIsland == 0) {
        AQVList<CflFeature*> fillets(scan.bottomFillets);
        if (AreSeparateSingleBlends(fillets, &scan.filletMeetsOtherFillet)) {
            AQVList<int> walls(scan.wallFaces);
            // HasFacingPlanarWalls also returns 1 when there is no planar wall, so a face with
            // curved walls alone does not get the marker.
            if (!HasFacingPlanarWalls(walls))
                record->Marker = INT_MAX;
        }
    }
    if (scan.hasSheet == 1) {
        record->Map1 = scan.sheetEdgeWallFaces;
        record->Map2 = scan.sheetEdgeSideFaces;
        record->Map3 = scan.edgeBlendFaces;
        record->Map4 = scan.sheetCoEdgeMap;
        record->MapsSet = 1;
        record->Body = scan.sheetBody;
    }
    AQVList<int> walls;
    // With a sheet, the walls to register are the values of the edge-to-wall map. Several edges
    // can share one wall, hence AddUnique.
    if (scan.hasSheet == 1) {
        auto pos = scan.sheetEdgeWallFaces.GetStartPosition();
        while (pos) {
            int key = 0;
            int value = 0;
            scan.sheetEdgeWallFaces.GetNextAssoc(pos, key, value);
            walls.AddUnique(value);
        }
    } else {
        walls = scan.wallFaces;
    }
    RegisterBottomFaceWalls(face.GetTag(), walls);
    work.m_bottomFaces.Add(record);
}

void McBlindPocketRecognizer::AnalyseBottomFaces(const AQVList<int>& candidates,
                                                 McBlindPocketRecognizer& work) {
    // With no candidates, work keeps whatever floor lists it already had, since the assignments at
    // the end are not reached.
    if (candidates.GetCount() == 0)
        return;
    AQVList<int> floor;
    AQVList<int> core;
    AQVList<int> extra;
    int noDirections = 0;
    int throughSlot = 0;
    ReadBottomFaceSwitches(noDirections, throughSlot);
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const QVFace face(candidates[i]);
        McPocketWallScan scan;
        AQVList<int> outer;
        if (CheckConcaveBoundary(face, outer, work, scan))
            continue;
        AnalyseBottomEdges(face, outer, noDirections, throughSlot, scan);
        if (SortOutSteppedFace(face, scan, floor, core, extra))
            continue;
        CheckOverhang(face, throughSlot, scan, floor, core);
        DetectIslandEdges(face, scan);
        // A blended edge overrides a blend wall: with both flags at 1 the result is 0.
        const int blendWall = scan.hasBlendedEdge == 0 && scan.hasBlendWall == 1 ? 1 : 0;
        CheckWallAxes(face, scan);
        // A face of zero area gets no record, yet CheckOverhang may already have put it in core or
        // floor, and it stays there.
        if (HasZeroArea(face))
            continue;
        AcceptWalls(face, scan);
        AddBottomFace(face, blendWall, noDirections, scan, work);
    }
    // Floors that are only partly visible along the axis get bottom faces of their own.
    AQVList<int> partlyVisible;
    if (IsPartialVisibilityOn() != 0)
        AnalysePartialBottomFaces(core, floor, partlyVisible, work);
    // Grouping comes after the partial analysis so that the bottom faces added there are grouped
    // as well.
    GroupBottomFacesByAxis(work);
    work.m_floorFaces = floor;
    // Partly visible floors are taken out of the floor and core lists, but the extra list is
    // stored whole.
    work.m_floorFaces.RemoveList(partlyVisible);
    work.m_coreFloorFaces = core;
    work.m_coreFloorFaces.RemoveList(partlyVisible);
    work.m_extraFloorFaces = extra;
}
