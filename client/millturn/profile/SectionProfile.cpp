// The half-plane section of the turned region: the cutting sheet on one side of the axis, and the
// section of the region's faces with it into the unordered turn profile.
#include "MIL/para/MDL/MDLEntity.h"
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

QVBody AAQVMillTurn::MakeHalfPlaneSheet(const QVPosition& point, const QVUnitVector& normal) const {
    QVBody result;
    const QVUnitVector w = normalise(QVVector(normal) * QVVector(s_axisDirection));
    if (m_faces.GetCount() == 0) return result;
    QVBox box = GetBodyOfFace(QVFace(m_faces[0])).GetBox();
    box.expand(1.0);
    QVModelOps ops;
    QVSurface plane;
    if (!ops.CreatePlane(point, normal, plane)) return result;
    QVParBox uv;
    QVBody sheet;
    if (plane.GetUVRange(uv).GetStatus() == MIL_OK) ops.MakeSheetFromSurface(plane, uv, sheet);
    QVBody trimmed;
    if (!sheet.IsNull()) {
        if (!ModelQueryBox().FindFaceBoundedByBoxImprint(box, sheet, trimmed)) trimmed = QVBody();
        sheet.DeleteBody();
    }
    if (MDLIsEntity(plane.GetTag())) plane.Delete();
    if (trimmed.IsNull()) return result;
    QVTagList front;
    QVTagList back;
    trimmed.Section(s_axisPoint, w, front, back);
    QVBody half;
    if (front.GetCount() > 0) {
        half = QVBody(front[0]);
        for (int i = 1; i < front.GetCount(); ++i) QVBody(front[i]).DeleteBody();
        for (int i = 0; i < back.GetCount(); ++i) QVBody(back[i]).DeleteBody();
    } else if (back.GetCount() > 0) {
        half = QVBody(back[0]);
        for (int i = 1; i < back.GetCount(); ++i) QVBody(back[i]).DeleteBody();
    }
    if (!half.IsNull()) {
        if (!ModelQueryBox().FindFaceBoundedByBoxImprint(box, half, result)) result = QVBody();
        if (half.GetTag() != trimmed.GetTag() && half.GetTag() != result.GetTag()) half.DeleteBody();
    }
    if (!trimmed.IsNull() && trimmed.GetTag() != result.GetTag() && MDLIsEntity(trimmed.GetTag()))
        trimmed.DeleteBody();
    return result;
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
