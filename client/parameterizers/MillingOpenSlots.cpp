// Depths of open slots with islands: a slot open at one side whose floor carries bosses is deepened
// to a bounding plane or island of its region, and its top profile sheet follows.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "parameterizers/MillingWallRoutines.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

QVUnitVector OpenSlotDirection(CMfgMillingFeature* feature) {
    double d[3] = {0, 0, 0};
    feature->GetDirection(d);
    return QVUnitVector(QVVector(d[0], d[1], d[2]));
}

// A planar face whose normal runs against the direction.
int IsPlaneFacingAgainst(QVFaceUtil& util, int face, const QVUnitVector& d) {
    // The zero tag is ruled out before the cached queries. The value -1 stands for opposite
    // directions, so a plane facing along d is refused.
    return face != 0 && util.GetFaceKindCached(face) == 0 && parallel(util.GetFacePlaneNormalCached(face), d) == -1;
}

// The distance between two parallel planar faces; 0 when they are not parallel planes.
int OpenSlotPlaneDistance(QVFaceUtil& util, int a, int b, double& distance) {
    const QVUnitVector na = util.GetFacePlaneNormalCached(a), nb = util.GetFacePlaneNormalCached(b);
    if (na == QVNullVector || nb == QVNullVector || parallel(na, nb) == 0) return 0;
    // The difference of two arbitrary inner points is measured along the normal, so their sideways
    // offset drops out. A difference of (7, 2, 5) with normal (0, 0, 1) gives 5. The output is not
    // written when the faces do not qualify.
    distance = std::fabs((util.GetFaceInnerPointCached(a) - util.GetFaceInnerPointCached(b)) % nb);
    return 1;
}

int IsPlanarFaceTag(int face) {
    const MILResult<int> planar = IsPlanarFace(MILFace(face));
    return planar.GetStatus() == MIL_OK && planar.GetValue() == 1;
}

}  // namespace

// Pairs each top edge with a bottom edge whose midpoint lies straight above or below it, and
// copies that edge's face. This has to run after the top sheet has moved or been replaced, while
// the bottom sheet and its map are valid.
void CMfgMillingFeatureParameterizer::RebuildTopEdgeFaceMap(CMfgMillingFeature* feature) {
    if (!feature) return;
    const QVBody top(feature->GetTopProfileSheet()), bottom(feature->GetBottomProfileSheet());
    if (top.IsNull() || bottom.IsNull()) return;
    const QVUnitVector n = QVFaceUtil().GetFacePlaneNormalCached(bottom.GetFirstFace().GetTag());
    AQVOrderedMap<int, int> bottomMap;
    feature->GetBottomProfile(bottomMap);
    QVTagList pool, topEdges;
    bottom.GetAllEdges(pool);
    top.GetAllEdges(topEdges);
    AQVOrderedMap<int, int> map;
    for (int i = 0; i < topEdges.num_entry(); ++i) {
        const int t = topEdges[i];
        // The entry is made before the search, so an edge without a partner is still in the map,
        // with 0.
        map[t] = 0;
        const QVPosition mt = QVEdge(t).GetMidPos();
        for (int k = 0; k < pool.num_entry(); ++k) {
            const QVPosition me = QVEdge(pool[k]).GetMidPos();
            // Equal midpoints are accepted separately because their difference is a zero vector,
            // which has no direction to compare.
            if (parallel(mt - me, n) == 0 && !(mt == me)) continue;
            int face = 0;
            bottomMap.Lookup(pool[k], face);
            map[t] = face;
            // A bottom edge is used for one top edge at most. Removing it shifts the list, so the
            // loop has to end here.
            pool.RemoveAt(k);
            break;
        }
    }
    feature->SetTopEdgeFaceMap(map);
}

// The depth passed in is the limit to beat, and it rises with each deeper island. If none beats
// it, the result is 0 and both outputs keep their values. An island without CEFs can raise the
// depth without changing the face.
int CMfgMillingFeatureParameterizer::FindDeepestIsland(CMfgMillingFeature* feature, double& depth, QVFace& face) {
    if (!feature) return 0;
    int result = 0;
    CMfgPtrList islands;
    feature->GetIslands(islands);
    for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
        auto* island = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(islands.GetNext(pos)));
        if (!island || !(island->GetMaxDepth() > depth)) continue;
        result = 1;
        depth = island->GetMaxDepth();
        AQVList<int> floors;
        island->GetCEFs(floors);
        if (floors.GetCount() > 0) face = QVFace(floors[0]);
    }
    return result;
}

int CMfgMillingFeatureParameterizer::FindHighestIsland(CMfgMillingFeature* feature, double& height,
                                                         AQVList<int>& faces) {
    if (!feature) return 0;
    int result = 0;
    CMfgPtrList islands;
    feature->GetIslands(islands);
    for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
        auto* island = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(islands.GetNext(pos)));
        if (!island) continue;
        double h = 0.0;
        // One island that cannot be measured spoils the comparison, so what was gathered so far is
        // discarded and the caller has to choose another way.
        if (ComputeIslandHeight(feature, island, h) != 1) {
            faces.RemoveAll();
            height = 0.0;
            return 0;
        }
        // An island has to be higher by more than the tolerance, so among equal ones the first is
        // kept. The list is emptied before its CEFs are read, which keeps faces of a lower island
        // out.
        if (h > height + QV_RESABS) {
            result = 1;
            height = h;
            faces.RemoveAll();
            island->GetCEFs(faces);
        }
    }
    return result;
}

int CMfgMillingFeatureParameterizer::ComputeIslandHeight(CMfgMillingFeature* feature, CMfgMillingFeature* island,
                                                         double& height) {
    if (!feature || !island) return 0;
    AQVList<int> floors, islandFloors, all;
    feature->GetCEFs(floors);
    if (floors.GetCount() == 0) return 0;
    island->GetCEFs(islandFloors);
    island->GetFaces(all);
    AQVList<int> walls;
    for (int i = 0; i < all.GetCount(); ++i)
        if (!islandFloors.Find(all[i])) walls.AddUnique(all[i]);
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(walls, regions, 1);
    // The island's other faces must form one connected region with two boundaries, like the side
    // of a tube. A split region or an extra opening gives no height.
    int ok = regions.GetCount() == 1 && regions[0]->GetBoundaryList().GetCount() == 2;
    AQVList<int> coedges;
    if (ok)
        for (int b = 0; b < 2; ++b) GetFinCoEdgeTags(*regions[0]->GetBoundaryList()[b], coedges);
    // The coedge tags are copied out before the regions are deleted, because the boundaries belong
    // to them. The deletion comes before the return so that the failing case releases them as
    // well.
    DeleteRegionList(regions);
    if (!ok) return 0;
    // The island's extent over the slot floor: the spread along the floor's normal of the floor's
    // outer loops and of those boundary and island co-edges that rise above the floor.
    GetFacePartnerCoEdges(islandFloors, coedges);
    double depth = 0.0;
    if (!GetCoEdgeDepthFromFloor(coedges, floors, depth)) return 0;
    height = depth;
    return 1;
}

// With farthest 1 the slot gets the largest depth among its candidates, and with 0 the smallest. A
// slot is left unchanged if any related type 8 feature is unsuitable, its first floor is no plane
// facing against the direction, or no depth is found.
void CMfgMillingFeatureParameterizer::ExtendOpenSlotsWithIslands(CMfgPtrList& features, int farthest) {
    QVFaceUtil util;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* s = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
        if (!s || s->GetType() != 6 || !s->IsOpenSlotWithIslands()) continue;
        CMfgPtrList related;
        CMfgFeature::CollectRelatedFeatures(s, related, 2);
        const QVUnitVector d = OpenSlotDirection(s);
        AQVList<int> D;
        int ok = 1, curved = 0;
        for (CMfgPtrList::POSITION at = related.GetHeadPosition(); at;) {
            auto* r = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(related.GetNext(at)));
            if (!r || r == s || r->GetType() != 8) continue;
            // A negative draft angle or a generic protrusion rules out the whole slot, not just
            // this one feature.
            if (r->GetDraftAngle() < -QV_RESABS || r->IsGenericProtrusion()) {
                ok = 0;
                break;
            }
            QVPosition P;
            s->GetBottomProfilePosition(P);
            AQVList<int> floors;
            r->GetCEFs(floors);
            if (floors.GetCount() > 0) {
                const QVPosition i = GetFaceInnerPoint(QVFace(floors[0]));
                // Features lying beyond the slot's bottom are passed over. With d (0, 0, -1) and
                // the bottom at height 0, a floor at height 5 gives 5 and is kept, while one at -2
                // gives -2 and is not.
                if (d % (P - i) < -QV_RESABS) continue;
                D.AddAllUnique(floors);
                if (util.GetFaceKindCached(floors[0]) != 0) curved = 1;
            } else {
                curved = 1;
            }
        }
        if (!ok) continue;
        // The slot's own end faces join the islands' floors as candidates, which relies on the
        // getter adding to D.
        s->GetFaceIds6(D);
        AQVList<int> floors;
        s->GetCEFs(floors);
        if (floors.GetCount() == 0 || !IsPlaneFacingAgainst(util, floors[0], d)) continue;
        const int a = floors[0];

        int found = 0;
        double v = 0.0;
        QVFace b;
        AQVList<int> I;
        // Planes cannot describe a curved island top, so the measured height is tried first. If
        // that fails, the planar candidates are used after all.
        if (curved && farthest == 1) found = FindHighestIsland(s, v, I);
        if (!found) {
            for (int k = 0; k < D.GetCount(); ++k) {
                const int p = D[k];
                double w = 0.0;
                if (!IsPlaneFacingAgainst(util, p, d) || !OpenSlotPlaneDistance(util, a, p, w)) continue;
                // The first candidate is taken whatever its distance. From 4, 9 and 6, farthest 1
                // ends with 9 and farthest 0 with 4.
                if (!found || (farthest == 1 && w > v + QV_RESABS) || (farthest == 0 && w < v - QV_RESABS)) {
                    found = 1;
                    b = QVFace(p);
                    v = w;
                }
            }
        }
        // A depth of about 0 means that no distance was found or that the chosen plane is level
        // with the floor. The islands' own stored depths are used then, and if none is positive
        // the slot is left alone.
        if (v > -QV_RESABS && v < QV_RESABS) {
            double deepest = 0.0;
            found = FindDeepestIsland(s, deepest, b);
            if (found) v = deepest;
        }
        if (!found) continue;

        // The sheet is moved first: the depth, the end faces and the sheet change together or not
        // at all, so a sheet that cannot be moved leaves the slot as it was.
        const double h0 = s->GetMaxDepth();
        const int sheet = s->GetTopProfileSheet();
        if (sheet != 0) {
            MILBody moved(sheet);
            // The sheet moves against d by the change in depth. Going from 5 to 8 with d (0, 0,
            // -1) raises it by 3, and a smaller depth moves it back.
            const MILResult<int> r = moved.Transform(GetTranslateTransf(QVVector(-d) * (v - h0)));
            if (r.GetStatus() != MIL_OK || r.GetValue() != 1) continue;
            s->SetTopProfileSheet(moved.GetTag());
        }
        // The end faces are replaced, not extended. They are the chosen plane or the faces of the
        // highest island.
        AQVList<int> ends;
        if (!b.IsNull()) ends.Append(b.GetTag());
        for (int k = 0; k < I.GetCount(); ++k) ends.Append(I[k]);
        s->SetFaceIds6(ends);
        s->SetMaxDepth(v);
        // The map is rebuilt last because it reads the edges of the sheet that was stored above.
        if (sheet != 0) RebuildTopEdgeFaceMap(s);
    }
}

// Measures the depth again from the floor and the end face, so the end faces must be settled
// before this runs. A slot needs exactly one of each, both planar. Just the depth is written.
void CMfgMillingFeatureParameterizer::ComputeOpenSlotDepths(CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* s = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
        if (!s || s->GetType() != 6 || !s->IsOpenSlotWithIslands()) continue;
        AQVList<int> floors, ends;
        s->GetCEFs(floors);
        s->GetFaceIds6(ends);
        // A slot that does not qualify keeps its depth; the slots after it are still measured.
        if (floors.GetCount() != 1 || ends.GetCount() != 1 || !IsPlanarFaceTag(floors[0]) || !IsPlanarFaceTag(ends[0]))
            continue;
        const MILResult<QVPosition> p = GetPointInsideFace(MILFace(floors[0]));
        const MILResult<QVPosition> q = GetPointInsideFace(MILFace(ends[0]));
        const QVUnitVector n = QVFace(floors[0]).GetPlaneNormal();
        if (p.GetStatus() != MIL_OK || q.GetStatus() != MIL_OK || n == QVNullVector) continue;
        // The end point is projected on the line through p along the floor's normal, so the
        // sideways offset does not count. With p at the origin, q at (3, 4, 10) and normal (0, 0,
        // 1) the foot is (0, 0, 10) and the depth 10.
        const QVPosition foot = q.GetValue().project(p.GetValue(), n);
        s->SetMaxDepth(p.GetValue().distance(foot));
    }
}
