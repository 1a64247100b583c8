// Region wall registration: every edge of a bottom region is tied to the face that bounds the
// pocket there (the candidate's wall, the face beyond a blend, a blend's other support, or the
// candidate wall over an edge cut by a cover's shadow), and the candidate's bottom-blend and
// side-face data are copied onto the region. Also the face gathering of the pocket builders.
#include <cmath>

#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// The wall and blend maps are keyed by edge tag, so both coedges of an edge find the same entry. A
// null coedge gives key 0.
int EdgeTagOf(const QVCoEdge& coedge) {
    return coedge.IsNull() ? 0 : coedge.GetEdge().GetTag();
}

QVCoEdge PreviousInLoop(const QVCoEdge& coedge) {
    return coedge.IsNull() ? QVCoEdge() : CoEdgePrevious(coedge);
}

CflFeature* WallFaceBlend(int face) {
    McPocketRecognitionContext context;
    CflFeature* blend = nullptr;
    return context.GetFaceCflFeature(face, blend) ? blend : nullptr;
}

// The common way in for walls: it keeps the edge map, the edge count, the wall list and the blend
// flag in step, so a wall should not be written to the map directly.
void RegisterWall(const QVCoEdge& regionCoEdge, int wall, McPocketBottomFaceInfo& region) {
    region.RegionWallFaceByEdge.SetAt(EdgeTagOf(regionCoEdge), wall);
    region.RegionWallEdgeCount += 1;
    region.WallFaces.AddUnique(wall);
    if (WallFaceBlend(wall) != nullptr)
        region.HasBlendWall = 1;
}

int SharesFace(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i)
        if (b.Find(a[i]))
            return 1;
    return 0;
}

} // namespace

// Walls are looked up before faces beyond a blend, so a wall wins if the edge has both. When
// neither is found the face is 0, but a null coedge leaves the caller's value as it was.
int LookupRegionEdgeFace(const QVCoEdge& coedge, const McPocketBottomFaceInfo& region, int& face) {
    if (coedge.IsNull())
        return 0;
    const int edge = EdgeTagOf(coedge);
    face = 0;
    if (region.RegionWallFaceByEdge.Lookup(edge, face))
        return 1;
    face = 0;
    return region.RegionBlendFaceByEdge.Lookup(edge, face) ? 1 : 0;
}

// The candidate's own wall is preferred. Without one, the edge is followed across its blend to the
// face beyond.
void RegisterRegionEdgeOnBottomEdge(const QVCoEdge& candidateCoEdge, const QVCoEdge& regionCoEdge,
                                    const McPocketBottomFaceInfo& candidate, McPocketBottomFaceInfo& region) {
    if (candidateCoEdge.IsNull())
        return;
    int wall = 0;
    if (candidate.WallFaceByEdge.Lookup(EdgeTagOf(candidateCoEdge), wall)) {
        RegisterWall(regionCoEdge, wall, region);
    } else {
        McPocketRecognitionContext context;
        QVCoEdge beyond;
        CflFeature* blend = nullptr;
        int count = 0;
        if (context.ResolveBlendedEdge(candidateCoEdge, beyond, blend, count, 1) == 1 && !beyond.IsNull()) {
            // A face beyond a blend goes into its own map and count and is not added to WallFaces,
            // so later tests on the region's walls do not see it.
            region.RegionBlendFaceByEdge.SetAt(EdgeTagOf(regionCoEdge), beyond.GetFace().GetTag());
            region.RegionBlendEdgeCount += 1;
        }
    }
    // The pair is stored even if no face was found. TransferBottomBlendData and
    // TransferSideFaceData find the candidate edge through it. Its keys and values are coedge
    // tags, not edge tags.
    region.CandidateCoEdgeByRegionCoEdge.SetAt(regionCoEdge.GetTag(), candidateCoEdge.GetTag());
}

// Works from the blend registered on the previous region edge, so that edge must come first. Both
// supports of the blend must include a candidate wall, else nothing is stored.
void RegisterRegionEdgeOnBlendSide(const QVCoEdge& candidateCoEdge, const QVCoEdge& regionCoEdge,
                                   const McPocketBottomFaceInfo& candidate, McPocketBottomFaceInfo& region) {
    if (candidateCoEdge.IsNull())
        return;
    int previous = 0;
    if (!LookupRegionEdgeFace(PreviousInLoop(regionCoEdge), region, previous) || previous == 0)
        return;
    CflFeature* blend = WallFaceBlend(previous);
    if (blend == nullptr || blend->GetData() == nullptr)
        return;
    const AQVList<int>& side1 = blend->GetData()->GetSide1Faces();
    const AQVList<int>& side2 = blend->GetData()->GetSide2Faces();
    if (!SharesFace(side1, candidate.WallFaces) || !SharesFace(side2, candidate.WallFaces))
        return;
    // The support that the region does not have yet is the one on the far side of the blend. With
    // supports {11} and {12} and region wall 11, the choice is 12. If the region has both or
    // neither, the side is undecided and nothing is registered.
    const int onSide1 = SharesFace(side1, region.WallFaces);
    const int onSide2 = SharesFace(side2, region.WallFaces);
    int chosen = 0;
    if (onSide1 && !onSide2 && side2.GetCount() > 0)
        chosen = side2[0];
    else if (onSide2 && !onSide1 && side1.GetCount() > 0)
        chosen = side1[0];
    if (chosen == 0)
        return;
    RegisterWall(regionCoEdge, chosen, region);
    region.CandidateCoEdgeByRegionCoEdge.SetAt(regionCoEdge.GetTag(), candidateCoEdge.GetTag());
}

// The edge takes over the face of the edge before it, whether that was a wall or a face beyond a
// blend, and stores it as a wall. Without a registered predecessor nothing happens.
void RegisterRegionEdgeFromPrevious(const QVCoEdge& regionCoEdge, McPocketBottomFaceInfo& region) {
    if (regionCoEdge.IsNull())
        return;
    int previous = 0;
    if (LookupRegionEdgeFace(PreviousInLoop(regionCoEdge), region, previous))
        RegisterWall(regionCoEdge, previous, region);
}

// Tells whether an outer edge of the face lies straight over the position. For (5,5,0) and
// direction +z, an edge along x at y=5, z=10 has its closest point at (5,5,10), and the difference
// (0,0,10) runs along the direction. An edge below gives the opposite sense and fails.
int HasEdgeAbovePosition(const QVFace& face, const QVPosition& position, const QVUnitVector& direction) {
    if (face.IsNull())
        return 0;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVEdge edge = QVCoEdge(outer[i]).GetEdge();
        // The box test spares the closest point query for edges that do not pass over the
        // position.
        if (!BoxContainsPositionInTwoAxes(GetEdgeBox(edge), position))
            continue;
        QVPosition closest;
        if (GetClosestPointOnEdge(edge, position, closest, nullptr) && parallel(closest - position, direction) == 1)
            return 1;
    }
    return 0;
}

// A cut edge has no candidate edge to take a wall from, so the wall is sought above its midpoint.
// The first match in list order wins. If none matches, nothing is stored and the caller is not
// told.
void RegisterRegionCutEdge(const QVCoEdge& regionCoEdge, const AQVList<int>& walls, const QVUnitVector& normal,
                           McPocketBottomFaceInfo& region) {
    if (regionCoEdge.IsNull())
        return;
    const QVPosition mid = regionCoEdge.GetMidPos();
    for (int i = 0; i < walls.GetCount(); ++i) {
        const QVFace wall(walls[i]);
        if (BoxContainsPositionInTwoAxes(wall.GetBox(), mid) && HasEdgeAbovePosition(wall, mid, normal)) {
            RegisterWall(regionCoEdge, walls[i], region);
            return;
        }
    }
}

// Needs the coedge pairs that the wall walk leaves in the record. The copied entries stay keyed by
// the candidate's edges, not the region's.
void TransferBottomBlendData(const QVFace& face, const QVBody& body, const McPocketBottomFaceInfo& candidate,
                             McPocketBottomFaceInfo& record) {
    if (face.IsNull() || body.IsNull())
        return;
    QVTagList coedges;
    GetBodyOuterCoEdges(body, coedges);
    int haveFirst = 0;
    double first = 0.0;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        int candidateCoEdge = 0;
        // Edges cut by a shadow have no pair and carry no blend data.
        if (!record.CandidateCoEdgeByRegionCoEdge.Lookup(coedges[i], candidateCoEdge))
            continue;
        const int edge = EdgeTagOf(QVCoEdge(candidateCoEdge));
        int blendFace = 0;
        if (candidate.BottomBlendFaceByEdge.Lookup(edge, blendFace)) {
            record.BottomBlendFaceByEdge.SetAt(edge, blendFace);
            record.HasBottomBlend = 1;
        }
        double size = 0.0;
        if (candidate.BottomBlendSizeByEdge.Lookup(edge, size)) {
            if (!haveFirst) {
                first = size;
                haveFirst = 1;
            }
            // Sizes are compared with the first one found, and the flag can only fall from 1 to 0:
            // sizes 2, 2, 3 clear it at the third.
            if (record.UniformBottomBlend == 1 && !(std::fabs(size - first) < QV_RESABS))
                record.UniformBottomBlend = 0;
            double kept = 0.0;
            // A size already recorded for the edge is left alone, although it still takes part in
            // the uniformity test above.
            if (!record.BottomBlendSizeByEdge.Lookup(edge, kept))
                record.BottomBlendSizeByEdge.SetAt(edge, size);
        }
    }
}

// Uses the same coedge pairs as TransferBottomBlendData, so it too must follow the walk.
void TransferSideFaceData(const QVFace& face, const QVBody& body, const McPocketBottomFaceInfo& candidate,
                          McPocketBottomFaceInfo& record) {
    if (face.IsNull() || body.IsNull())
        return;
    QVTagList coedges;
    GetBodyOuterCoEdges(body, coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        int candidateCoEdge = 0;
        if (!record.CandidateCoEdgeByRegionCoEdge.Lookup(coedges[i], candidateCoEdge))
            continue;
        const int edge = EdgeTagOf(QVCoEdge(candidateCoEdge));
        int side = 0;
        if (candidate.SideFaceByEdge.Lookup(edge, side)) {
            record.SideFaceByEdge.SetAt(edge, side);
            record.SideFaces.AddUnique(side);
        }
        int flag = 0, kept = 0;
        // A flag already in the record is kept, while the side face above is written again each
        // time.
        if (candidate.SideFlagByEdge.Lookup(edge, flag) && !record.SideFlagByEdge.Lookup(edge, kept))
            record.SideFlagByEdge.SetAt(edge, flag);
    }
}

AQVList<int> GetFacesAcrossStraightEdges(const QVFace& face) {
    AQVList<int> faces;
    if (face.IsNull())
        return faces;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        // Edges of other curve kinds are passed over, and so are edges with no face on their other
        // side, whose tag is 0.
        if (GetEdgeCurveKind(coedge.GetEdge()) == 0) {
            const int across = coedge.GetAdjacentFace().GetTag();
            if (across != 0)
                faces.AddUnique(across);
        }
    }
    return faces;
}

// Merges three face lists of each pocket into the caller's list, which is added to, not cleared.
// Null entries are skipped, and a face shared by several pockets appears once.
void GatherPocketFaceLists(const AQVList<QVMcPocketFeature*>& features, AQVList<int>& faces) {
    for (int i = 0; i < features.GetCount(); ++i) {
        QVMcPocketFeature* pocket = features[i];
        if (pocket == nullptr)
            continue;
        faces.AddAllUnique(AQVList<int>(pocket->GetFaceList1()));
        faces.AddAllUnique(AQVList<int>(pocket->GetFaceList2()));
        faces.AddAllUnique(AQVList<int>(pocket->GetFaceList7()));
    }
}
