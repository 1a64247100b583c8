// Lock seats and spherical seats of the turned profile. A lock seat is a short flank that leans
// back over the axial stretch beside it (the seat of a lock nut or a clamping ring), inclined to
// the radial direction by an angle within the run's lock seat range; a spherical seat is a
// profile edge on a sphere whose centre lies on the turning axis. Both are searched on the outer
// and inner profile stretches of a region, each under its own turn option.
#include <cmath>

#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "modelutil/FaceSurfaceParams.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

constexpr int kSeatOuter = 0, kSeatInnerLeft = 3, kSeatInnerRight = 4, kSeatInner = 5;
constexpr int kLockSeatType = 33, kSphericalSeatType = 34;

AaqvEdge* SeatEntityOf(const TqvEdge& edge) {
    AaqvEdge* entity = nullptr;
    edge.GetEntity(entity);
    return entity;
}

int IsBlendEntity(const AaqvEdge* entity) {
    return entity && (dynamic_cast<const AaqvChamfer*>(entity) || dynamic_cast<const AaqvFillet*>(entity)) ? 1 : 0;
}

// The pairs of direction letters of a flank leaning back over its neighbour: on the outer side
// the profile runs towards smaller x ("E"), on the inner side towards larger x ("A").
int IsLeaningPair(int location, char first, char second) {
    if (location == kSeatOuter) return (first == 'H' && second == 'E') || (first == 'E' && second == 'B');
    if (location == kSeatInnerLeft || location == kSeatInnerRight || location == kSeatInner)
        return (first == 'D' && second == 'A') || (first == 'A' && second == 'F');
    return 0;
}

}  // namespace

void CMfgTurnFeatureMapper::MakeSeat(const TqvFeature* feature, int first, int last, int type,
                                     CMfgFeature** out) const {
    if (!out || !feature || !feature->GetFeature()) return;
    const QVTransf transform = feature->GetFeature()->GetPlacement();
    TurnSegmentList segments;
    AQVList<int> faces;
    CollectEdgeSegments(feature, first, last, transform, faces, segments);
    CMfgFeatureFactory factory;
    auto* seat = dynamic_cast<CMfgTurnFeature*>(factory.CreateFeature(type, nullptr));
    if (!seat) {
        for (int i = 0; i < segments.GetCount(); ++i) delete segments[i];
        return;
    }
    seat->SetCategory(5);
    seat->SetFeatureLocation(feature->GetSubType() != kSeatOuter ? 2 : 1);
    seat->SetProfile(segments);
    seat->SetPrimaryFaces(faces);
    *out = seat;
}

int CMfgTurnFeatureMapper::IsLockSeatPair(const TqvEdge& edge, int location, int j, int& last) const {
    if (!m_millTurnProcess) return 0;
    AaqvEdge* e = SeatEntityOf(edge);
    if (!e) return 0;
    TqvEdge nextEdge;
    edge.GetNextEdge(nextEdge);
    AaqvEdge* f = SeatEntityOf(nextEdge);
    if (!f) return 0;
    // A chamfer or fillet between the two is stepped over and belongs to the seat.
    if (IsBlendEntity(f)) {
        TqvEdge afterBlend;
        nextEdge.GetNextEdge(afterBlend);
        f = SeatEntityOf(afterBlend);
        last = j + 2;
    } else {
        last = j + 1;
    }
    if (!f || f == e) return 0;
    const char c1 = e->directionCode, c2 = f->directionCode;
    if (!IsLeaningPair(location, c1, c2)) return 0;
    const AaqvEdge* inclined = c1 == 'A' || c1 == 'E' ? f : e;
    const QVUnitVector tangent = inclined->GetCoEdge().GetMidTangent();
    const double along = std::fabs(tangent.y());
    const double angle = std::acos(along > 1.0 ? 1.0 : along) * 180.0 / 3.14159265358979;
    return angle > minLockSeatAngle - 1e-8 && angle < maxLockSeatAngle + 1e-8 ? 1 : 0;
}

void CMfgTurnFeatureMapper::MapLockSeats(const AQVList<TqvFeature*>& features, CMfgPtrList& result) {
    for (int k = 0; k < features.GetCount(); ++k) {
        const TqvFeature* feature = features[k];
        if (!feature) continue;
        const int location = feature->GetSubType();
        const int n = feature->GetEdgeCount();
        for (int j = 0; j + 1 < n; ++j) {
            TqvEdge edge;
            feature->GetEdge(edge, j);
            int last = j;
            // A blend at the end of the stretch leaves the seat without its second flank.
            if (!IsLockSeatPair(edge, location, j, last) || last >= n) continue;
            CMfgFeature* seat = nullptr;
            MakeSeat(feature, j, last, kLockSeatType, &seat);
            if (seat) result.AddTail(seat);
        }
    }
}

int CMfgTurnFeatureMapper::IsSphericalSeatEdge(const TqvEdge& edge) const {
    const AaqvEdge* entity = SeatEntityOf(edge);
    if (!entity || IsBlendEntity(entity)) return 0;
    const int face = entity->GetModelFace().GetTag();
    if (!face) return 0;
    int kind = 7, approximated = 0;
    QVPosition centre;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceParamsEx(MILFace(face), kind, approximated, centre, direction, first, second);
    if (kind != 2) return 0;
    const double length = std::sqrt(axisDirection[0] * axisDirection[0] + axisDirection[1] * axisDirection[1] +
                                    axisDirection[2] * axisDirection[2]);
    if (length < QV_RESABS) return 0;
    // The centre's foot on the turning axis is the centre itself.
    double u[3], along = 0.0;
    for (int i = 0; i < 3; ++i) {
        u[i] = axisDirection[i] / length;
        along += (centre[i] - axisPoint[i]) * u[i];
    }
    for (int i = 0; i < 3; ++i)
        if (std::fabs(axisPoint[i] + along * u[i] - centre[i]) > QV_RESABS) return 0;
    return 1;
}

void CMfgTurnFeatureMapper::MapSphericalSeats(const AQVList<TqvFeature*>& features, CMfgPtrList& result) {
    for (int k = 0; k < features.GetCount(); ++k) {
        const TqvFeature* feature = features[k];
        if (!feature) continue;
        for (int j = 0; j < feature->GetEdgeCount(); ++j) {
            TqvEdge edge;
            feature->GetEdge(edge, j);
            if (!IsSphericalSeatEdge(edge)) continue;
            CMfgFeature* seat = nullptr;
            MakeSeat(feature, j, j, kSphericalSeatType, &seat);
            if (seat) result.AddTail(seat);
        }
    }
}
