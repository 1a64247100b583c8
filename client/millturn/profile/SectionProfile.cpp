// The half-plane section of the turned region: the cutting sheet on one side of the axis, and the
// section of the region's faces with it into the unordered turn profile.
#include <algorithm>

#include "MIL/para/MDL/MDLEntity.h"
#include "geometry/QVTolerance.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVBox.h"
#include "geometry/QVParBox.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/TurnAxisRelations.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"
#include "turning/callback/AqvTurnCallback.h"

// The cutting sheet is the rectangle in the plane through the axis that reaches from the axis, over
// the axial extent of the part's box, out to the box's farthest corner from the axis, both widened
// by 1.0 as the box is: it holds the whole half-section of the part as the box-bounded half of the
// plane would, and it is made from its four corners at once, with no imprint and no section.
QVBody AAQVMillTurn::MakeHalfPlaneSheet(const QVPosition& point, const QVUnitVector& normal) const {
    if (m_faces.GetCount() == 0) return QVBody();
    const QVUnitVector w = normalise(QVVector(normal) * QVVector(s_axisDirection));
    QVBox box = GetBodyOfFace(QVFace(m_faces[0])).GetBox();
    box.expand(1.0);
    const QVPosition low = box.low();
    const QVPosition high = box.high();
    const QVPosition foot = s_axisPoint.project_on_plane(point, s_axisDirection) ;
    double t0 = 0.0;
    double t1 = 0.0;
    double reach = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const QVPosition c((corner & 1) ? high.x() : low.x(), (corner & 2) ? high.y() : low.y(),
                           (corner & 4) ? high.z() : low.z());
        const double t = (c - foot) % QVVector(s_axisDirection);
        const QVPosition onAxis = foot + t * QVVector(s_axisDirection);
        t0 = corner == 0 ? t : std::min(t0, t);
        t1 = corner == 0 ? t : std::max(t1, t);
        reach = std::max(reach, (c - onAxis) % QVVector(w));
    }
    if (t1 - t0 <= QV_RESABS || reach <= QV_RESABS) return QVBody();
    const QVVector a(s_axisDirection);
    const QVPosition corners[4] = {foot + t0 * a, foot + t1 * a, foot + t1 * a + reach * QVVector(w),
                                   foot + t0 * a + reach * QVVector(w)};
    const int kinds[4] = {0, 0, 0, 0};
    const double radii[4] = {0.0, 0.0, 0.0, 0.0};
    const QVPosition centres[4];
    return TheModelOps().MakeSheetFromProfile(4, corners, normal, kinds, radii, centres);
}

int AAQVMillTurn::BuildSectionProfile(const QVBody& section, ProfileBuilder& builder) {
    const QVFace G = section.GetFirstFace();
    const QVPosition P = GetFaceInteriorPoint(G);
    m_radialDirection = normalise(P - TurnAxisFoot(P));
    m_workFaces.RemoveAll();
    CollectInwardRegionFaces(m_givenFaces, m_workFaces);
    m_workFaces.Sort(CompareFacesAlongAxis, 0, -1);
    int count = m_faces.GetCount();
    if (aqv_call_turn_callback(18, &count) == 0) return 0;
    AQV_Lin_List records;
    BuildFaceProfileRecords(records, m_faces, m_coaxialEdges);
    if (records.num_entry() == 0) return 0;
    while (m_coaxialEdges.GetCount() > 0) m_coaxialEdges.Remove(m_coaxialEdges[0]);
    ProfileBuilderOptions options;
    options.SetMakeSheet(0);
    options.SetUseAnalyticFallback(1);
    options.SetAxis(s_axisDirection, s_axisPoint);
    options.CopyInto(builder);
    if (m_profile) {
        // A profile of an earlier section: its segments wait with the owned ones.
        for (int i = 0; i < m_profile->GetCount(); ++i) m_ownedSegments.AddUnique((*m_profile)[i]);
        m_profile->RemoveAll();
        delete m_profile;
        m_profile = nullptr;
    }
    // Face by face: the builder names the faces of its segments only when every face it is given
    // gives one, and a face that the section only touches (along its edge, as on B-surfaces) gives
    // none. Without trimming, each face's segment does not depend on the others.
    m_profile = new MillTurnSegmentList;
    for (int i = 0; i < records.num_entry(); ++i) {
        AQV_Lin_List one;
        one.push(records[i]);
        MillTurnSegmentList* made = nullptr;
        builder.BuildProfileSegments(one, section, made, 1, 0, 1, 0, 0);
        if (!made) continue;
        for (int k = 0; k < made->GetCount(); ++k) m_profile->Append((*made)[k]);
        delete made;
    }
    m_segmentFaces = builder.GetSegmentFaces();
    DeleteProfileRecords(records);
    return 1;
}
