// Fillet-radius checks of floor faces: the radius of a constant fillet face, the blends held by
// face lists, concave inner edges, fillets of uneven radii around a floor that its pocket does not
// all hold, the sheet-edge map of a pocket made from a sheet body, and the axis and wall direction
// checks of faces.
#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// Answers questions about faces from the blend feature attached to them and from their surface
// parameters. The radius, blend-list and uneven-radius functions all reach the feature through the
// face attribute, and read a radius only from constant-edge fillets. The two direction checks
// share one routine and differ in whether planes are admitted. The sheet-edge mapping is separate:
// it pairs edges by their middles and writes the result to the pocket.
constexpr double kRadiusTolerance = 1e-8;

CflFeature* FaceBlend(int face) {
    McPocketCflFaceAttribute* attribute = GetMcPocketCflFaceAttribute(face);
    return attribute ? attribute->GetFeature() : nullptr;
}

// 1 with the absolute radius when the blend is a constant-edge fillet.
int ConstantFilletRadius(CflFeature* blend, double& radius) {
    CflGeom* geom = blend ? blend->GetGeom() : nullptr;
    // The kind must be tested before the cast, because only kind 1 is treated as a
    // CflConstEdgeFillet. On failure radius keeps the caller's value.
    if (!geom || geom->GetKind() != 1)
        return 0;
    radius = std::fabs(static_cast<CflConstEdgeFillet*>(geom)->GetRadius());
    return 1;
}

int HasSideFace(CflFeature* blend, int face) {
    CflFeatureData* data = blend ? blend->GetData() : nullptr;
    if (!data)
        return 0;
    return data->GetSide1Faces().Find(face) || data->GetSide2Faces().Find(face) ? 1 : 0;
}

// The return value tells whether the surface kind can be judged, and flag gives the verdict: 0
// when the face runs along the direction, 1 otherwise. Since flag is also 1 for a null or
// unsupported face, callers must read the return value first. For direction Z, a plane with normal
// X clears flag and a plane with normal Z leaves it at 1.
int DirectionCheck(const QVFace& face, const QVVector& direction, int& flag, int planes) {
    flag = 1;
    if (face.IsNull())
        return 0;
    int kind = 7;
    int approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0;
    double second = 0.0;
    GetFaceSurfaceParamsEx(face, kind, approximated, point, axis, first, second);
    if (kind == 1 || kind == 5) {
        if (parallel(axis, direction) != 0)
            flag = 0;
        return 1;
    }
    if (planes && kind == 0) {
        // Normalising makes the product depend on the angle alone, so the tolerance means the same
        // for a direction of any non-zero length.
        if (std::fabs(face.GetPlaneNormal() % normalise(direction)) < QV_RESABS)
            flag = 0;
        return 1;
    }
    return 0;
}

} // namespace

int GetFaceFilletRadius(const QVFace& face, double& radius) {
    if (face.IsNull())
        return 0;
    return ConstantFilletRadius(FaceBlend(face.GetTag()), radius);
}

// A blend shared by several faces appears once, in the order first met, and faces without a blend
// add nothing.
AQVList<CflFeature*> CollectFaceBlendFeatures(const AQVList<int>& first, const AQVList<int>& second) {
    AQVList<CflFeature*> blends;
    for (const AQVList<int>* faces : {&first, &second}) {
        for (int i = 0; i < faces->GetCount(); ++i) {
            CflFeature* blend = FaceBlend((*faces)[i]);
            if (blend)
                blends.AddUnique(blend);
        }
    }
    return blends;
}

int FaceHasConcaveInnerEdge(const QVFace& face) {
    if (face.IsNull())
        return 0;
    QVTagList inner;
    McPocketRunCache::GetFaceLoopEdges(face, nullptr, &inner);
    for (int i = 0; i < inner.num_entry(); ++i) {
        const int code = McPocketRunCache::GetEdgeConvexity(QVCoEdge(inner[i]).GetEdge());
        if (code == 1 || code == 3)
            return 1;
    }
    return 0;
}

// Compares the blends across the floor's outer edges with those of the pocket that name this floor
// as a side face. For example, if the pocket holds one of two such blends, with radii 2 and 3 and
// one end each, the result is 1.
int HasUnevenFilletRadii(const QVFace& face, const AQVList<CflFeature*>& pocketBlends) {
    if (face.IsNull())
        return 0;
    AQVList<CflFeature*> known;
    for (int i = 0; i < pocketBlends.GetCount(); ++i) {
        if (HasSideFace(pocketBlends[i], face.GetTag()))
            known.AddUnique(pocketBlends[i]);
    }
    AQVList<CflFeature*> around;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        if (McPocketRunCache::GetEdgeConvexity(coedge.GetEdge()) != 3)
            continue;
        CflFeature* blend = FaceBlend(coedge.GetAdjacentFace().GetTag());
        if (blend)
            around.AddUnique(blend);
    }
    // Only the counts are compared, not the members; equal counts, including none on either side,
    // are taken as the pocket holding them all.
    if (around.GetCount() == known.GetCount())
        return 0;
    double reference = 0.0;
    int seen = 0;
    int differs = 0;
    for (int i = 0; i < around.GetCount(); ++i) {
        double radius = 0.0;
        // One blend that is not a constant fillet settles the whole question as 0, whatever the
        // radii met before it.
        if (!ConstantFilletRadius(around[i], radius))
            return 0;
        // A reference near zero means none has been taken yet. This comes before the test of the
        // ends, so a blend that is not itself judged can still supply the radius for the next one.
        if (std::fabs(reference) < kRadiusTolerance)
            reference = radius;
        CflFeatureData* data = around[i]->GetData();
        const int ends = data ? data->GetFifthIdList().GetCount() : 0;
        if (ends == 1 || ends == 2) {
            seen = 1;
            if (std::fabs(radius - reference) >= kRadiusTolerance) {
                reference = radius;
                differs = 1;
            }
        }
    }
    return seen && differs ? 1 : 0;
}

void MapSheetEdgesToFaces(QVMcPocketFeature* pocket, const QVTagList& coedges, const AQVOrderedMap<int, int>& map) {
    if (!pocket)
        return;
    AQVOrderedMap<int, int> mapped;
    const QVBody body(pocket->GetSheetBodyTag());
    const QVFace first = body.IsNull() ? QVFace() : body.GetFirstFace();
    if (!first.IsNull()) {
        AqvLinkList<int> edges;
        GetFaceEdges(first, edges);
        AQVList<int> used;
        for (int i = 0; i < edges.num_entry(); ++i) {
            const QVPosition middle = QVEdge(edges[i]).GetMidPos();
            for (int k = 0; k < coedges.num_entry(); ++k) {
                const QVEdge g = QVCoEdge(coedges[k]).GetEdge();
                // An edge already matched is passed over, so two sheet edges with the same middle
                // take different model edges instead of sharing one.
                if (g.IsNull() || used.Find(g.GetTag()) || !(g.GetMidPos() == middle))
                    continue;
                int face = 0;
                if (map.Lookup(g.GetTag(), face))
                    mapped.SetAt(edges[i], face);
                // Marked as used even when the map holds no face for it, in which case the sheet
                // edge simply gets no entry.
                used.Add(g.GetTag());
                break;
            }
        }
    }
    // Reached without a sheet body or face as well, so the pocket's earlier map is then replaced
    // by an empty one.
    pocket->SetEdgeFaceMap(mapped);
}

int CheckAxialFaceDirection(const QVFace& face, const QVVector& direction, int& flag) {
    return DirectionCheck(face, direction, flag, 0);
}

int CheckWallFaceDirection(const QVFace& face, const QVVector& direction, int& flag) {
    return DirectionCheck(face, direction, flag, 1);
}
