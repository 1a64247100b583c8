// Completion of a blind run: the floor faces of the bottom-face phases and the isolated bottom
// faces are looked at again; a face without a pocket, or whose pocket may be replaced, is freed
// and used by the rim-walk builders, and the pockets on stepped floors with an undercut step are
// rebuilt.
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketCflLookup.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

int IsParallelEitherSense(const QVVector& a, const QVVector& b) {
    if (a.len() < QV_RESNOR || b.len() < QV_RESNOR)
        return 0;
    const QVUnitVector ua(a.x(), a.y(), a.z());
    const QVUnitVector ub(b.x(), b.y(), b.z());
    return QVVector(ua) == QVVector(ub) || QVVector(ua) == QVVector(-ub.x(), -ub.y(), -ub.z()) ? 1 : 0;
}

// Takes the pocket out of the result and off its faces; the caller deletes or restores it.
void DetachPocket(QVMcPocketFeature* pocket, AQVList<QVMcPocketFeature*>& features) {
    features.Remove(pocket);
    RemoveMcPocketFeatureMarks(pocket);
}

void DeletePocket(QVMcPocketFeature* pocket, AQVList<QVMcPocketFeature*>& features) {
    DetachPocket(pocket, features);
    delete pocket;
}

} // namespace

void McBlindPocketRecognizer::CompletePockets(const McPocketRecognitionSettings& settings,
                                              McBlindPocketRecognizer& work, AQVList<int>& isolated,
                                              AQVList<QVMcPocketFeature*>& features) {
    if (settings.GetRecognizeThroughSlots() == 0)
        return;
    AQVList<McPocketBottomFace*> records(work.m_bottomFaces);
    AQVList<int> floors(work.m_floorFaces);
    floors.AddAll(isolated);
    const AQVList<int> extra(work.m_extraFloorFaces);
    AQVList<int> free;
    CollectFreeFloorFaces(floors, features, free);
    BuildSingleFacePockets(free, features);
    RegrowIsolatedFacePockets(isolated, features);
    free.RemoveList(isolated);
    FindWallChainPockets(free, features);
    RebuildExtraFloorPockets(extra, records, floors, features);
    BuildExtraFloorPockets(extra, features);
}

void McBlindPocketRecognizer::CollectFreeFloorFaces(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features,
                                                    AQVList<int>& free) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        McPocketFeatureFaceAttrib* attrib = GetMcPocketFeatureFaceAttrib(face);
        if (!attrib) {
            free.AddUnique(face);
            continue;
        }
        QVMcPocketFeature* pocket = attrib->GetFeature();
        if (!pocket)
            continue;
        if (!IsParallelEitherSense(pocket->GetAxis(), QVVector(QVFace(face).GetPlaneNormal())))
            continue;
        if (!pocket->GetFaceList4().Find(face))
            continue;
        if (!IsRimStartFace(QVFace(face), 0))
            continue;
        DeletePocket(pocket, features);
        free.AddUnique(face);
    }
}

void McBlindPocketRecognizer::RegrowIsolatedFacePockets(const AQVList<int>& faces,
                                                        AQVList<QVMcPocketFeature*>& features) {
    if (faces.GetCount() == 0)
        return;
    AQVList<int> free;
    CollectFreeFloorFaces(faces, features, free);
    AQVList<QVMcPocketFeature*> regrown;
    FindWallChainPockets(free, regrown);
    for (int i = 0; i < regrown.GetCount(); ++i) {
        QVMcPocketFeature* pocket = regrown[i];
        if (!pocket)
            continue;
        AQVList<int> walls;
        walls.AddAllUnique(pocket->GetFaceList1());
        AQVList<int> blendFaces;
        CollectCflFeatureFaces(pocket->GetCflFeatures(), blendFaces);
        walls.AddAllUnique(blendFaces);
        if (AreCurvedWallsConcave(walls)) {
            features.AddUnique(pocket);
        } else {
            RemoveMcPocketFeatureMarks(pocket);
            delete pocket;
        }
    }
}

int McBlindPocketRecognizer::AreCurvedWallsConcave(const AQVList<int>& faces) {
    if (faces.GetCount() == 0)
        return 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        if (IsPlanarFace(face).GetValue() == 1)
            continue;
        int kind = 7;
        int approximated = 0;
        QVPosition point;
        QVUnitVector axis;
        double first = 0.0;
        double second = 0.0;
        GetFaceSurfaceParamsEx(face, kind, approximated, point, axis, first, second);
        const QVPosition inside = McPocketRunCache::GetFaceInnerPoint(face);
        const QVUnitVector normal = m_context.GetFaceNormalAtPosition(face, inside);
        // The point's foot on the axis line; the unit vector from the point to it points at the axis.
        const QVVector offset = inside - point;
        const QVPosition foot = point + (offset % axis) * QVVector(axis);
        const QVVector towards = foot - inside;
        if (axis.len() < 0.5 || towards.len() < QV_RESNOR)
            return 0;
        const QVUnitVector unit(towards.x(), towards.y(), towards.z());
        if (!(normal % unit > -QV_RESABS))
            return 0;
    }
    return 1;
}

void McBlindPocketRecognizer::RebuildExtraFloorPockets(const AQVList<int>& extra,
                                                       AQVList<McPocketBottomFace*>& records, AQVList<int>& floors,
                                                       AQVList<QVMcPocketFeature*>& features) {
    if (extra.GetCount() == 0)
        return;
    AQVList<int> done;
    for (int i = 0; i < extra.GetCount(); ++i) {
        const int face = extra[i];
        if (done.Find(face))
            continue;
        McPocketFeatureFaceAttrib* attrib = GetMcPocketFeatureFaceAttrib(face);
        QVMcPocketFeature* pocket = attrib ? attrib->GetFeature() : nullptr;
        if (!pocket)
            continue;
        if (!NeedsFilletReRecognition(QVFace(face), pocket) || !IsFilletBoundedPlanarFloor(QVFace(face), m_context))
            continue;
        // The pocket leaves the result and its faces so that the rebuild can use them; it is
        // deleted when the rebuild gave any of its faces a new pocket (two pockets must not claim
        // one face), else it goes back as it was.
        const int position = features.Find(pocket) ? 1 : 0;
        AQVList<int> own;
        pocket->CollectFaceLists1And4(own);
        own.AddUnique(face);
        DetachPocket(pocket, features);
        RebuildPocketOnFloorFace(QVFace(face), records, floors, features, done);
        int claimed = 0;
        for (int k = 0; k < own.GetCount() && !claimed; ++k)
            claimed = GetMcPocketFeatureFaceAttrib(own[k]) ? 1 : 0;
        if (claimed) {
            delete pocket;
            continue;
        }
        AttachPocketFeatureFaceAttribs(pocket);
        AttachPocketSupportFaceAttribs(pocket);
        if (position)
            features.AddUnique(pocket);
    }
}

// --- Builders and tests of the second half that completion calls ---------------------------------

// The single-face pockets of the second half: undercut through slots on the free faces.
int McBlindPocketRecognizer::BuildSingleFacePockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& pockets) {
    return RecognizeThroughSlots(faces, pockets);
}

// The second half's pockets over the extra floor faces: the blend-bounded face pass.
void McBlindPocketRecognizer::BuildExtraFloorPockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& pockets) {
    RecognizeBlendBoundedFaces(faces, pockets);
}

