// Top and bottom of the elements and grooves of one side of the part follow the axial order of the
// part's two end faces: a feature whose side's end face comes first along the axis has its top and
// bottom exchanged.
#include <algorithm>

#include "featuremodel/CMfgTurnFeature.h"
#include "geometry/QVTolerance.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

QVPosition SegmentStart(const QVProfileSegment* segment) {
    double p[3];
    segment->GetStartPos(p);
    return QVPosition(p);
}

QVPosition SegmentEnd(const QVProfileSegment* segment) {
    double p[3];
    segment->GetEndPos(p);
    return QVPosition(p);
}

template <class T> void ExchangeValues(T& a, T& b) {
    T t = a;
    a = b;
    b = t;
}

}  // namespace

int CMfgTurnFeatureMapper::GetAxialExtent(CMfgTurnFeature* feature, double& lowest, double& highest) const {
    if (!feature) return 0;
    TurnSegmentList segments;
    feature->CopyProfile(segments);
    if (segments.GetCount() == 0 || !segments[0] || !segments[segments.GetCount() - 1]) return 0;
    double lo = 1e8, hi = -1e8;
    const QVProfileSegment* ends[2] = {segments[0], segments[segments.GetCount() - 1]};
    for (const QVProfileSegment* s : ends)
        for (const QVPosition& p : {SegmentStart(s), SegmentEnd(s)}) {
            const double c = AxialCoordinate(p);
            if (c < lo - QV_RESABS) lo = c;
            if (c > hi + QV_RESABS) hi = c;
        }
    lowest = lo;
    highest = hi;
    return 1;
}

int CMfgTurnFeatureMapper::OuterLocationFromEndProfiles(CMfgTurnFeature* feature, const CMfgPtrList& features) const {
    int r = feature->GetFeatureLocation();
    double m0 = 0.0, m1 = 0.0;
    GetAxialExtent(feature, m0, m1);
    double x = -1e8;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* profile = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
        if (!profile || profile->GetType() != 23) continue;
        double e0 = 0.0, e1 = 0.0;
        GetAxialExtent(profile, e0, e1);
        if (e0 >= x - QV_RESABS && e0 < m0 + QV_RESABS && e1 > m1 - QV_RESABS) {
            r = profile->GetFeatureLocation();
            x = e0;
        }
    }
    return r;
}

int CMfgTurnFeatureMapper::InnerLocationFromEnclosures(CMfgTurnFeature* feature, const CMfgPtrList& features) const {
    const int r = feature->GetFeatureLocation();
    double m0 = 0.0, m1 = 0.0;
    GetAxialExtent(feature, m0, m1);
    double lo7 = 1e8, hi7 = -1e8, lo8 = 1e8, hi8 = -1e8;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* inner = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
        if (!inner || (inner->GetType() != 19 && inner->GetType() != 22)) continue;
        double e0 = 0.0, e1 = 0.0;
        GetAxialExtent(inner, e0, e1);
        int g = inner->GetFeatureLocation();
        // An internal end profile of the inner diameter opens at the left end.
        if (inner->GetType() == 22 && g == 2) g = 7;
        if (g == 7) {
            lo7 = std::min(lo7, e0);
            hi7 = std::max(hi7, e1);
        } else if (g == 8) {
            lo8 = std::min(lo8, e0);
            hi8 = std::max(hi8, e1);
        }
    }
    if (lo7 < m0 + QV_RESABS && hi7 > m1 - QV_RESABS) return 7;
    if (lo8 < m0 + QV_RESABS && hi8 > m1 - QV_RESABS) return 8;
    return r;
}

void CMfgTurnFeatureMapper::ApplyEndFaceOrder(CMfgTurnFeature* feature, int side) const {
    const double a = AxialCoordinate(rightEndPoint), b = AxialCoordinate(leftEndPoint);
    const int rightFirst = a < b - QV_RESABS;
    if (side == 3 || side == 5 || side == 7) {
        if (!rightFirst) SwapTopAndBottom(feature);
    } else if (side == 4 || side == 6 || side == 8) {
        if (rightFirst) SwapTopAndBottom(feature);
    }
}

void CMfgTurnFeatureMapper::SwapTopAndBottom(CMfgTurnFeature* feature) {
    if (!feature) return;
    const double top = feature->GetTopRadius(), bottom = feature->GetBottomRadius();
    feature->SetTopRadius(bottom);
    feature->SetBottomRadius(top);
    CMfgPtrList first, second;
    feature->GetTopFilletFeatures(first);
    feature->GetBottomFilletFeatures(second);
    feature->SetTopFilletFeatures(second);
    feature->SetBottomFilletFeatures(first);
    double p[3], q[3];
    feature->GetTopRefPos(p);
    feature->GetBottomRefPos(q);
    feature->SetTopRefPos(q);
    feature->SetBottomRefPos(p);
    if (auto* element = dynamic_cast<CMfgElementaryFeature*>(feature)) {
        int t = element->GetTopEndType(), b = element->GetBottomEndType();
        ExchangeValues(t, b);
        element->SetTopEndType(t);
        element->SetBottomEndType(b);
    }
    if (auto* groove = dynamic_cast<CMfgGrooveFeature*>(feature)) {
        CMfgPtrList a, b;
        groove->GetSideFilletFeaturesA(a);
        groove->GetSideFilletFeaturesB(b);
        groove->SetSideFilletFeaturesA(b);
        groove->SetSideFilletFeaturesB(a);
    }
}

void CMfgTurnFeatureMapper::OrientTopAndBottom(const CMfgPtrList& features) const {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
        if (!feature) continue;
        const int type = feature->GetType();
        if (type != 19 && type != 20 && type != 24) continue;
        int side = feature->GetFeatureLocation();
        if (side == 1) side = OuterLocationFromEndProfiles(feature, features);
        else if (side == 2) side = InnerLocationFromEnclosures(feature, features);
        ApplyEndFaceOrder(feature, side);
    }
}
