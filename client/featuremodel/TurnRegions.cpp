#include "featuremodel/TurnRegions.h"

#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "ffeature/control/AqvNotification.h"
#include "modelutil/TopologyAccessors.h"

namespace {

QVOutcome Failed() { return QVOutcome(make_category_error_code(QV_BASE_CATEGORY, 0)); }

}  // namespace

TqvRegionInfo::~TqvRegionInfo() {
    delete m_pRegion;
    m_pRegion = nullptr;
    DeleteQVProfile(m_Profile);
    m_Features.RemoveAll();
}

int TqvRegionInfo::GetFaces(AQVList<int>& faces) const {
    if (m_pRegion) {
        AQVList<int> own;
        m_pRegion->GetFaces(own);
        faces.AddAll(own);
    }
    return faces.GetCount();
}

void TqvRegionInfo::GetAxisDirection(double d[3]) const {
    if (m_pRegion)
        m_pRegion->GetAxisDirection(d);
    else
        Copy3(nullptr, d);
}

void TqvRegionInfo::GetAxisPosition(double p[3]) const {
    if (m_pRegion)
        m_pRegion->GetAxisPosition(p);
    else
        Copy3(nullptr, p);
}

void TqvRegionInfo::SetProfile(const AQVList<QVProfileSegment*>& profile) {
    if (&profile == &m_Profile) return;
    DeleteQVProfile(m_Profile);
    m_Profile = profile;
}

int TqvRegionInfo::KeepProfilePastRun() {
    int replaced = 0;
    for (int i = 0; i < m_Profile.GetCount(); ++i) {
        QVProfileSegment* segment = m_Profile[i];
        const int curve = segment ? segment->GetCurve() : 0;
        if (curve == 0) continue;
        const int kept = TheModelOps().CopyCurveOutOfWorkingPartition(curve);
        if (kept == curve) continue;
        QVCurve old(curve);
        DeleteCurveEntity(old);
        segment->SetCurve(kept);
        if (kept != 0) ++replaced;
    }
    return replaced;
}

QVOutcome aqv_turn_delete_body(int body) {
    if (body == 0) return Failed();
    QVBody handle(body);
    return handle.MILBody::DeleteBody().IsOk() ? QVOutcome(0) : Failed();
}

TqvRegionInfo* MakeTurnRegionInfo(TqvRegion** region) {
    if (!region || !*region) return nullptr;
    TqvRegionInfo* info = new TqvRegionInfo;
    const int kind = (*region)->GetRegionKind();
    info->SetRegion(*region);
    info->SetRegionKind(kind >= 0 && kind <= 2 ? kind : 5);
    *region = nullptr;
    return info;
}

void DeleteTurnRegionInfos(CMfgPtrList& records) {
    for (CMfgPtrList::POSITION pos = records.GetHeadPosition(); pos;)
        delete static_cast<TqvRegionInfo*>(records.GetNext(pos));
    records.RemoveAll();
}

int DeleteTurnBody(int body) { return aqv_status_ok(aqv_turn_delete_body(body)); }

