// Wall chamfer reassignment: a chamfer on the rim of a blind pocket that the recognizer put into
// both the CSFs and the TFFs, although its direction lies close to (but not on) the pocket axis,
// is a side blend of the wall: it moves to the SFFs and its blend to the side blends.
#include "MIL/para/MDL/QVCoEdge.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"
#include "modelutil/CoEdgeJunction.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "profiles/QVFaceUtil.h"

namespace {

// A chamfer this close to the axis (radians, strictly less) still counts as a wall chamfer.
constexpr double kWallChamferAngle = 0.35;

} // namespace

int CMfgMcPocketMapper::GetFaceAxisAngle(int face, CMfgMcPocketInfo* record, double& angle) {
    if (!record) return 0;
    QVFaceUtil util;
    int surfaceClass = 0;
    QVPosition point;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
    if (!util.GetFaceSurfaceParams(face, surfaceClass, point, direction, first, second)) return 1;
    const QVVector axis(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    const QVVector d(direction.x(), direction.y(), direction.z());
    if (d.len() < QV_RESABS) return 1;
    double value = angle;
    if (axis.angle(d, value)) angle = value;
    return 1;
}

int CMfgMcPocketMapper::FindTopChamferOfFace(int face, CMfgMcPocketInfo* record, CflFeature*& feature) {
    feature = nullptr;
    if (!record) return 0;
    for (int i = 0; i < record->m_topFillets.GetCount(); ++i) {
        CflFeature* f = record->m_topFillets[i];
        if (!f || !f->GetGeom() || !f->GetData()) continue;
        if (f->GetGeom()->GetAngleType() != 2) continue;
        const AQVList<int>& blends = f->GetData()->GetBlendFaces();
        if ((blends.GetCount() > 0 ? blends[0] : 0) != face) continue;
        feature = f;
        return 1;
    }
    return 0;
}

void CMfgMcPocketMapper::MoveChamferToSide(int face, CMfgMcPocketInfo* record) {
    CflFeature* feature = nullptr;
    if (!FindTopChamferOfFace(face, record, feature)) return;
    record->m_csfFaces.Remove(face);
    record->m_sffFaces.AddUnique(face);
    record->m_sideFillets.AddUnique(feature);
    record->m_tffFaces.Remove(face);
    record->m_topFillets.Remove(feature);
    if (record->m_cefFaces.GetCount() == 0) return;
    QVFaceUtil util;
    QVTagList outer;
    util.GetFaceOuterInnerEdges(record->m_cefFaces[0], &outer, nullptr);
    int convex = 0;
    for (int i = 0; i < outer.GetCount(); ++i)
        if (ClassifyEdgeConvexity(QVCoEdge(outer[i]).GetConvexity()) == 2) ++convex;
    if (convex <= 1 || record->m_ssfFaces.GetCount() != 1) return;
    AQVList<int> supports;
    const AQVList<int>& side1 = feature->GetData()->GetSide1Faces();
    const AQVList<int>& side2 = feature->GetData()->GetSide2Faces();
    for (int i = 0; i < side1.GetCount(); ++i) supports.AddUnique(side1[i]);
    for (int i = 0; i < side2.GetCount(); ++i) supports.AddUnique(side2[i]);
    for (int i = 0; i < supports.GetCount(); ++i) {
        if (record->m_csfFaces.Find(supports[i])) continue;
        record->m_ssfFaces.AddUnique(supports[i]);
        record->m_ninthFaces.AddUnique(supports[i]);
    }
}

void CMfgMcPocketMapper::ReassignWallChamfers(CMfgMcPocketInfo* record) {
    if (!record || record->m_pocketKind != 1) return;
    AQVList<int> candidates;
    for (int i = 0; i < record->m_csfFaces.GetCount(); ++i)
        if (record->m_tffFaces.Find(record->m_csfFaces[i])) candidates.Add(record->m_csfFaces[i]);
    for (int i = 0; i < candidates.GetCount(); ++i) {
        double angle = 0.0;
        GetFaceAxisAngle(candidates[i], record, angle);
        if ((angle > QV_RESABS || angle < -QV_RESABS) && angle < kWallChamferAngle)
            MoveChamferToSide(candidates[i], record);
    }
}
