#include "featuremodel/TurnRegions.h"

#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "ffeature/control/AqvNotification.h"
#include "modelutil/TopologyAccessors.h"

namespace {

QVOutcome Failed() { return QVOutcome(make_category_error_code(QV_BASE_CATEGORY, 0)); }

int IsNullAxis(const double axis[3]) {
    return !axis || (axis[0] == 0.0 && axis[1] == 0.0 && axis[2] == 0.0) ? 1 : 0;
}

// The turn profile recognition that splits a body into regions is not part of this library build:
// the operations answer no regions.
QVOutcome FindRegions(int, const double*) { return Failed(); }

int Announce(int event) {
    CMfgProgressRecord record(event, nullptr);
    return aqv_invoke_progress_callback(&record);
}

// Steps 1 to 3 and 5 to 6 around one turn operation.
template <class Find>
void CollectRegions(int* body, const double axis[3], CMfgPtrList& records, Find find) {
    if (!body || IsNullAxis(axis)) return;
    if (QVBody(*body).GetNumFaces() <= 1) return;
    const char* name = aqv_get_library_name();
    if (!name || !*name) aqv_set_library_name("Corvane");
    if (Announce(23) == 0) return;
    AQVList<TqvRegion*> regions;
    find(regions);
    Announce(24);
    for (int i = 0; i < regions.GetCount(); ++i) {
        TqvRegion* region = regions[i];
        if (TqvRegionInfo* info = MakeTurnRegionInfo(&region)) records.AddTail(info);
    }
    regions.RemoveAll();
}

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

QVOutcome aqv_turn_find_regions(int body, const AQVList<int>&, AQVList<TqvRegion*>&, const double*,
                                const double axis[3], int) {
    return FindRegions(body, axis);
}

QVOutcome aqv_turn_find_regions_at_points(int body, const AQVList<double*>&, AQVList<TqvRegion*>&, const double*,
                                          const double axis[3], int) {
    return FindRegions(body, axis);
}

QVOutcome aqv_turn_find_body_regions(int body, AQVList<TqvRegion*>&, const double*, const double axis[3], int) {
    return FindRegions(body, axis);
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

void MakeTurnRegionsFromFaces(int* body, const AQVList<int>& faces, const double axis[3], const double position[3],
                              CMfgPtrList& records) {
    CollectRegions(body, axis, records, [&](AQVList<TqvRegion*>& regions) {
        aqv_turn_find_regions(*body, faces, regions, position, axis, 1);
    });
}

void MakeTurnRegionsAtPoints(int* body, int* count, const double* points, const double axis[3],
                             const double position[3], CMfgPtrList& records) {
    CollectRegions(body, axis, records, [&](AQVList<TqvRegion*>& regions) {
        AQVList<double*> blocks;
        const int n = count && points ? *count : 0;
        for (int i = 0; i < n; ++i) blocks.Append(new double[3]{points[3 * i], points[3 * i + 1], points[3 * i + 2]});
        aqv_turn_find_regions_at_points(*body, blocks, regions, position, axis, 1);
        for (int i = 0; i < blocks.GetCount(); ++i) delete[] blocks[i];
    });
}

void MakeBodyTurnRegions(int* body, const double axis[3], const double position[3], CMfgPtrList& records) {
    CollectRegions(body, axis, records, [&](AQVList<TqvRegion*>& regions) {
        aqv_turn_find_body_regions(*body, regions, position, axis, 1);
    });
}

void MakeTurnRegionsWithEdges(int* body, const AQVList<int>& edges, const double axis[3], const double position[3],
                              CMfgPtrList& records) {
    CollectRegions(body, axis, records, [&](AQVList<TqvRegion*>& regions) {
        AQVList<double*> points;
        for (int i = 0; i < edges.GetCount(); ++i) {
            QVPosition start, end;
            if (!GetEdgeEndPoints(QVEdge(edges[i]), &start, &end)) continue;
            for (const QVPosition* p : {&start, &end}) points.Append(new double[3]{p->x(), p->y(), p->z()});
        }
        aqv_turn_find_regions_at_points(*body, points, regions, position, axis, 1);
        for (int i = 0; i < points.GetCount(); ++i) delete[] points[i];
    });
}

int DeleteTurnBody(int body) { return aqv_status_ok(aqv_turn_delete_body(body)); }

int TurnApiPlaceholder(void*, void*, void*) { return 0; }
