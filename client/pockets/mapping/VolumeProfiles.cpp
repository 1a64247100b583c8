// The per-pocket record of a machining volume and its profile sheets: the volume's bottom sheet is
// the pocket's own (a kernel copy, its edge-face map carried over) or one built from the floor,
// and its top sheet the bottom sheet moved to the top level, the single wall cut by the top end
// face, or the wall section at the top reference point.
#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/mapping/CMfgMcVolMapper.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

QVUnitVector VolumeAxis(const CMfgMcPocketInfo* record) {
    return QVUnitVector(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
}

void MakeVolumeShape(int sheet, CMfgShape*& shape) {
    if (sheet == 0)
        return;
    CMfgShape* made = nullptr;
    CMfgMillingFeatureParameterizer().CreateMfgShapeFromFace(QVBody(sheet).GetFirstFace(), made);
    if (!made)
        return;
    delete shape;
    shape = made;
}

} // namespace

CMfgMcPocketInfo* CMfgMcVolMapper::MakeVolumeRecord(QVMcPocketFeature* pocket) {
    if (!pocket || pocket->GetDepth() == 0.0)
        return nullptr;
    auto* record = new CMfgMcPocketInfo;
    record->m_pocket = pocket;
    record->m_pocketIntB = pocket->GetAuxFlag8();
    record->m_pocketIntD = pocket->GetAuxFlag4();
    record->m_cefFaces = pocket->GetFaceList4();
    record->m_sefFaces = pocket->GetFaceList5();
    record->m_sefFaces.AddAll(pocket->GetFaceList6());
    record->m_csfFaces = pocket->GetFaceList1();
    record->m_ssfFaces = pocket->GetFaceList3();
    record->m_vsfFaces = pocket->GetFaceList2();
    record->m_vsfFaces.AddAll(pocket->GetFaceList7());
    record->m_ninthFaces = pocket->GetFaceList9();
    record->m_eighthIds = pocket->GetCornerEdges();
    QVVector axis = pocket->GetAxis();
    if (axis.len() > 0.0)
        axis /= axis.len();
    record->m_axis[0] = axis.x();
    record->m_axis[1] = axis.y();
    record->m_axis[2] = axis.z();
    record->m_volumeType = 1;
    record->m_endType = 1;
    record->m_faceIds6 = record->m_sefFaces;
    record->m_faceIds5 = record->m_cefFaces;
    const double depth = pocket->GetDepth();
    record->m_maxDepth = depth;
    const QVVector p = pocket->GetReferencePoint();
    record->m_bottomCentroid = QVPosition(p.x(), p.y(), p.z());
    record->m_topCentroid = QVPosition(p.x(), p.y(), p.z()) - depth * axis;
    record->m_pocketIntA = pocket->GetAuxFlag7();
    record->m_bottomEdgeFaceMap = pocket->GetEdgeFaceMap();
    record->m_bottomBody = pocket->GetBodyTagRef();
    record->m_extraFillets = pocket->GetCflFeatures();
    return record;
}

void CMfgMcVolMapper::MakeProfileShapes(CMfgMcPocketInfo* record, int copyFlag) {
    if (!record || record->m_pocketIntB != 0)
        return;
    if (MakeBottomSheet(record, copyFlag) == 1)
        MakeVolumeShape(record->m_bottomBody, record->m_bottomShape);
    if (MakeTopSheet(record) == 1)
        MakeVolumeShape(record->m_topBody, record->m_topShape);
}

int CMfgMcVolMapper::MakeBottomSheet(CMfgMcPocketInfo* record, int copyFlag) {
    if (!record)
        return 0;
    if (copyFlag != 0 && record->m_bottomBody != 0)
        return CMfgMcPocketMapper::CopyBottomSheet(record);
    // The pocket keeps its own sheet; the record lets go of it.
    record->m_bottomBody = 0;
    record->m_bottomEdgeFaceMap.RemoveAll();
    if (record->m_cefFaces.GetCount() == 0)
        return 0;
    QVBody sheet;
    AQVOrderedMap<int, int> map;
    const int r = CMfgMillingFeatureParameterizer().MakeProfileSheetFromFace(
        record->m_ninthFaces, QVFace(record->m_cefFaces[0]), sheet, map);
    if (r == 1 && !sheet.IsNull()) {
        record->m_bottomBody = sheet.GetTag();
        record->m_bottomEdgeFaceMap = map;
    } else if (!sheet.IsNull()) {
        sheet.DeleteBody();
    }
    return r;
}

int CMfgMcVolMapper::MakeTopSheet(CMfgMcPocketInfo* record) {
    if (!record)
        return 0;
    const QVUnitVector a = VolumeAxis(record);
    int body = 0;
    AQVOrderedMap<int, int> map;
    int r = 0;
    if (record->m_bottomBody != 0 && record->m_subType == 0 && record->m_draftType == 1 &&
        std::fabs(record->m_draftAngle) < QV_RESABS) {
        r = record->MakeTopProfileFromBottom(body, map);
    } else if (record->m_ninthFaces.GetCount() == 1 && record->m_faceIds6.GetCount() != 0) {
        QVBody sheet;
        r = CMfgMillingFeatureParameterizer().MakeProfileSheetFromIntersection(
            -a, record->m_ninthFaces, QVFace(record->m_faceIds6[0]), sheet, map);
        body = sheet.GetTag();
    } else {
        return MakeSheetFromSection(record, record->m_topCentroid, -a);
    }
    if (r == 1 && body != 0) {
        record->m_topBody = body;
        record->m_topEdgeFaceMap = map;
    } else if (body != 0) {
        QVBody(body).DeleteBody();
    }
    return r;
}

int CMfgMcVolMapper::MakeSheetFromSection(CMfgMcPocketInfo* record, const QVPosition& position,
                                          const QVUnitVector& direction) {
    if (!record || record->m_ninthFaces.GetCount() == 0)
        return 0;
    ProfileBuilder builder;
    AQV_Lin_List records;
    if (record->m_stepOpen != 0) {
        if (record->m_eighthIds.GetCount() != record->m_ninthFaces.GetCount())
            return 0;
        builder.FindFacesAtEdgeLoopCorners(record->m_eighthIds, record->m_ninthFaces, records);
    } else {
        builder.ProcessFaceLoopCorners(record->m_ninthFaces, records, nullptr, 0);
    }
    AQVList<int> sides = record->m_csfFaces;
    sides.AddAllUnique(record->m_vsfFaces);
    sides.AddAllUnique(record->m_auxVirtualFaces);
    const QVUnitVector a = VolumeAxis(record);
    builder.SetRecordDirectionsFromFaceSets(records, record->m_volumeType == 2 ? a : -a, record->m_ssfFaces, sides);
    const QVBox box = QVBody(m_part).GetBox();
    QVBody sheet;
    AQVOrderedMap<int, int> map;
    const int r = CMfgMillingFeatureParameterizer().MakeProfileSheetFromSections(records, box, position, direction,
                                                                                sheet, map, 0, 0, 0);
    ProfileBuilder::DeleteSectionRecords(records);
    if (r == 1 && !sheet.IsNull()) {
        record->m_topBody = sheet.GetTag();
        record->m_topEdgeFaceMap = map;
        return 1;
    }
    if (!sheet.IsNull())
        sheet.DeleteBody();
    return 0;
}

void CMfgMcVolMapper::HandProfilesToFeature(CMfgMcPocketInfo* record, CMfgMillingFeature* feature) {
    if (!record || !feature)
        return;
    feature->SetTopProfileSheet(record->m_topBody);
    feature->SetTopShape(record->m_topShape);
    feature->SetTopEdgeFaceMap(record->m_topEdgeFaceMap);
    feature->SetBottomProfileSheet(record->m_bottomBody);
    feature->SetBottomShape(record->m_bottomShape);
    feature->SetBottomEdgeFaceMap(record->m_bottomEdgeFaceMap);
    record->m_topBody = 0;
    record->m_bottomBody = 0;
    record->m_topShape = nullptr;
    record->m_bottomShape = nullptr;
}
