// What the recognizer's second half asks of the blind recognizer: completing a kind-1 candidate
// from a rim chain, the parallel-rim test, the cached bottom-face ray, and the smaller face and
// blend queries of its rim steps.
#include <cfloat>
#include <cmath>

#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// The radius of a constant-radius fillet, else 0.
double ServiceFilletRadius(const CflFeature* feature) {
    if (!feature || feature->GetType() != 1)
        return 0.0;
    const auto* geom = dynamic_cast<const CflConstEdgeFillet*>(feature->GetGeom());
    return geom ? geom->GetRadius() : 0.0;
}

} // namespace

void McBlindPocketRecognizer::CompleteKindOneCandidate(McPocketRecord* candidate, const QVTagList& chain,
                                                       const AQVList<int>& extraWalls) {
    if (!candidate)
        return;
    candidate->Kind = 1;
    CollectRimFaces(candidate, chain);
    candidate->WallFaces.AddAllUnique(extraWalls);
    candidate->Faces9.AddAllUnique(extraWalls);
    if (IsAxisCentredBottom(candidate))
        candidate->IsMillTurnFlat = 1;
    AQVList<int> walked;
    for (int i = 0; i < chain.num_entry(); ++i)
        walked.Add(chain[i]);
    RemoveRimBlendFaces(candidate);
    RepairRim(candidate, walked);
    FindCornerEdges(candidate);
    if (candidate->Kind != 4)
        SortWallFaces(candidate);
    if (candidate->IsMillTurnFlat == 0)
        m_context.CollectPocketCflFeatures(candidate, chain);
    // The blends that are bottom faces themselves belong to the pocket too.
    for (int i = 0; i < candidate->FloorFaces.GetCount(); ++i) {
        CflFeature* blend = nullptr;
        if (m_context.GetFaceCflFeature(candidate->FloorFaces[i], blend) && blend)
            candidate->Blends.Add(blend);
    }
    AddFilletNeighbourFaces(candidate);
    AdoptChamferFaces(candidate);
    m_context.OrientPocketWallPair(*candidate, chain);
    FindCandidateFarFaces(candidate);
    AbsorbRimBlends(candidate);
    FindCornerEdges(candidate);
}

int HasNonParallelRimFaces(McBlindPocketRecognizer& recognizer, const QVTagList& chain) {
    if (chain.num_entry() == 0)
        return 0;
    AQVList<int> faces;
    for (int i = 0; i < chain.num_entry(); ++i)
        faces.Add(QVCoEdge(chain[i]).GetFace().GetTag());
    for (int i = 0; i < faces.GetCount(); ++i)
        if (GetFaceSurfaceKind(QVFace(faces[i])) != 0)
            return 1;
    if (faces.GetCount() == 1)
        return 0;
    McPocketRecognitionContext& context = recognizer.GetContext();
    const QVUnitVector first = context.GetCachedPlaneNormal(QVFace(faces[0]));
    for (int i = 1; i < faces.GetCount(); ++i)
        if (parallel(first, context.GetCachedPlaneNormal(QVFace(faces[i]))) != 1)
            return 1;
    return 0;
}

int CastBottomFaceRay(McBlindPocketRecognizer& recognizer, McPocketBottomFace& record) {
    const QVFace face = record.Face;
    const int tag = face.GetTag();
    int cached = 0;
    if (g_bottomFaceRayHits.Lookup(tag, cached))
        return cached;
    if (record.Value3 != 0) // a floor around an island sees its own island
        return 0;
    const QVBody body = GetBodyOfFace(face);
    if (body.IsNull())
        return 0;
    const MILResult<QVPosition> inside = GetPointInsideFace(face);
    if (inside.GetStatus() != MIL_OK)
        return 0;
    const QVPosition start = inside.GetValue();
    const QVUnitVector normal = recognizer.GetContext().GetCachedPlaneNormal(face);
    QVPosition hitPoint(0, 0, 0);
    const int hit = body.PickNearestAlongRays(normal, &start, 1, start, hitPoint) ? 1 : 0;
    const QVBox box = face.GetBox();
    const QVVector span = box.high() - box.low();
    const double diagonal = box.empty() ? 0.0 : std::sqrt(span % span);
    const int atOrigin = hitPoint.x() == 0.0 && hitPoint.y() == 0.0 && hitPoint.z() == 0.0;
    const QVVector ray = hitPoint - start;
    const double distance = atOrigin ? 0.0 : std::sqrt(ray % ray);
    g_bottomFaceRayHits.SetAt(tag, hit);
    g_bottomFaceBlocked.SetAt(tag, hit && distance < diagonal - QV_RESABS ? 1 : 0);
    return hit;
}

int GetLargestFilletEdgeDirection(const QVFace& face, QVUnitVector& direction) {
    if (face.IsNull())
        return 0;
    QVTagList coedges;
    const QVLoop outer = face.GetOuterLoop();
    if (!outer.IsNull())
        outer.GetCoEdges(coedges);
    AQVList<int> seen;
    int kept = 0;
    double keptRadius = 0.0;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int across = GetPartnerCoEdge(QVCoEdge(coedges[i])).GetFace().GetTag();
        if (across == 0 || !seen.AddUnique(across))
            continue;
        const McPocketCflFaceAttribute* mark = GetMcPocketCflFaceAttribute(across);
        const CflFeature* blend = mark ? mark->GetFeature() : nullptr;
        if (!blend || blend->GetType() != 1)
            continue;
        const double radius = std::fabs(ServiceFilletRadius(blend));
        if (kept == 0 || radius > keptRadius - 1e-8) {
            kept = across;
            keptRadius = radius;
        }
    }
    if (kept == 0)
        return 0;
    const QVCoEdge c = McPocketRunCache::GetCoEdgeBetweenFaces(face, QVFace(kept));
    if (c.IsNull())
        return 0;
    direction = normalise(GetCoEdgeEndPos(c) - GetCoEdgeStartPos(c));
    return 1;
}

void CollectFloorFacesOfPockets(const AQVList<QVMcPocketFeature*>& pockets, AQVList<int>& out) {
    for (int i = 0; i < pockets.GetCount(); ++i) {
        if (!pockets[i])
            continue;
        AQVList<int> faces;
        pockets[i]->CollectFaceLists2And7(faces);
        for (int k = 0; k < faces.GetCount(); ++k)
            if (g_blindPocketFloorFaces.Find(faces[k]))
                out.AddUnique(faces[k]);
    }
}

int AcceptAnyFace(int, int, int, int) {
    return 1;
}
