// Minimum side, bottom and top fillet radii of milling features.
#include <cmath>
#include <vector>

#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"

namespace {

// 1 concave, 2 convex: the blend's own angle type, else the sign of its first value (a concave
// blend stores its radius negative).
int BlendConvexityOfFillet(CMfgFilletFeature* blend) {
    const int stored = blend->GetAngleType();
    if (stored == 1 || stored == 2) return stored;
    const int n = blend->GetValueCount();
    // A blend with neither a usable angle type nor a value is taken as convex.
    if (n <= 0) return 2;
    std::vector<double> values(static_cast<size_t>(n), 0.0);
    blend->GetValues(values.data());
    return values[0] < 0.0 ? 1 : 2;
}

// A coedge of one face against the other of the selected convexity (1 concave, 0 convex).
int FacePairMeetsWithConvexity(int a, int b, int selector) {
    // Any selector other than 0 or 1 matches no edge, so the result is then 0. Faces with no
    // common edge give 0 as well.
    const QVTagList shared = GetSharedEdges(QVFace(a), QVFace(b));
    for (int k = 0; k < shared.num_entry(); ++k) {
        const int code = QVCoEdge(shared[k]).GetConvexity();
        if ((selector == 1 && code == 1) || (selector == 0 && code == 0)) return 1;
    }
    return 0;
}

}  // namespace

// Tries each pair of different positions once and stops at the first match. A list of fewer than
// two faces gives 0.
int CMfgMillingFeatureParameterizer::FacesMeetWithConvexity(const AQVList<int>& faces, int selector) {
    const int n = faces.GetCount();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (FacePairMeetsWithConvexity(faces[i], faces[j], selector)) return 1;
    return 0;
}

int CMfgMillingFeatureParameterizer::FaceListsMeetWithConvexity(const AQVList<int>& first,
                                                                const AQVList<int>& second, int selector) {
    for (int i = 0; i < first.GetCount(); ++i)
        for (int j = 0; j < second.GetCount(); ++j)
            if (FacePairMeetsWithConvexity(first[i], second[j], selector)) return 1;
    return 0;
}

// Selector 1 leaves out convex blends and selector 0 leaves out concave ones. A result of 0 means
// that no radius was taken, so callers cannot tell it from a sharp edge by the number alone.
double CMfgMillingFeatureParameterizer::GetMinFilletRadius(const CMfgPtrList& blends, int selector) {
    double result = 0.0;
    // A result at 0 counts as nothing taken yet.
    auto update = [&result](double candidate) {
        // Radii of 5, 3 and 4 give 3. A candidate of about 0 does not hold, because the next one
        // replaces it: 0 followed by 4 gives 4.
        if ((result > -QV_RESABS && result < QV_RESABS) || candidate < result - QV_RESABS) result = candidate;
    };
    for (CMfgPtrList::POSITION pos = blends.GetHeadPosition(); pos;) {
        // The list stores untyped pointers, so they are cast to the base class first. The dynamic
        // cast then gives null for a feature that is no fillet.
        auto* blend = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(blends.GetNext(pos)));
        if (!blend || blend->GetKind() == 2) continue;
        const int convexity = BlendConvexityOfFillet(blend);
        if ((selector == 1 && convexity == 2) || (selector == 0 && convexity == 1)) continue;
        const int n = blend->GetValueCount();
        if (n <= 0) continue;
        std::vector<double> values(static_cast<size_t>(n), 0.0);
        blend->GetValues(values.data());
        switch (blend->GetGeometryType()) {
            case 1:
            // The sign carries the convexity, so just the size is compared.
            case 3: update(std::fabs(values[0])); break;
            case 2: {
                // The first value is a count, followed by groups of four whose last entry is the
                // radius. With a count of 2 and nine values the radii are at 4 and 8. The bound on
                // n stops a count that is larger than the array.
                const int points = static_cast<int>(values[0]);
                for (int i = 0; i < points && 4 * i + 4 < n; ++i) update(std::fabs(values[4 * i + 4]));
                break;
            }
            default: break;
        }
    }
    return result;
}

// The result is 0 when two walls meet in a sharp concave edge, -1 when there are no side fillets,
// and otherwise the smallest radius that is not convex. A null feature also gives 0.
double CMfgMillingFeatureParameterizer::GetMinSideFilletRadius(CMfgMillingFeature* feature) {
    if (!feature) return 0.0;
    AQVList<int> faces;
    feature->GetCSFs(faces);
    AQVList<int> vsfs;
    feature->GetVSFs(vsfs);
    for (int i = 0; i < vsfs.GetCount(); ++i) faces.Append(vsfs[i]);
    // One sharp concave edge decides the result, whatever fillets exist elsewhere on the walls.
    if (FacesMeetWithConvexity(faces, 1)) return 0.0;
    CMfgPtrList fillets;
    feature->GetSideFilletFeatures(fillets);
    // The bottom and top versions have no such case and return 0 for an empty list.
    if (fillets.IsEmpty()) return -1.0;
    return GetMinFilletRadius(fillets, 1);
}

namespace {

// Unlike the side radius, the bottom and top radii also count the SFFs as walls. A face listed
// twice is just tested twice and does not change the outcome.
AQVList<int> MillingWallFacesForRadii(CMfgMillingFeature* feature) {
    AQVList<int> walls, sffs, vsfs;
    feature->GetCSFs(walls);
    feature->GetSFFs(sffs);
    feature->GetVSFs(vsfs);
    for (int i = 0; i < sffs.GetCount(); ++i) walls.Append(sffs[i]);
    for (int i = 0; i < vsfs.GetCount(); ++i) walls.Append(vsfs[i]);
    return walls;
}

}  // namespace

// A sharp concave edge between a CEF and a wall gives 0 before the fillets are looked at.
// Otherwise convex blends are left out and the smallest remaining radius is returned.
double CMfgMillingFeatureParameterizer::GetMinBottomFilletRadius(CMfgMillingFeature* feature) {
    if (!feature) return 0.0;
    const AQVList<int> walls = MillingWallFacesForRadii(feature);
    AQVList<int> floors;
    feature->GetCEFs(floors);
    if (FaceListsMeetWithConvexity(floors, walls, 1)) return 0.0;
    CMfgPtrList fillets;
    feature->GetBottomFilletFeatures(fillets);
    return GetMinFilletRadius(fillets, 1);
}

// The convexity is the opposite of the bottom's, both for the sharp edge that gives 0 and for the
// blends that are counted.
double CMfgMillingFeatureParameterizer::GetMinTopFilletRadius(CMfgMillingFeature* feature) {
    if (!feature) return 0.0;
    const AQVList<int> walls = MillingWallFacesForRadii(feature);
    AQVList<int> tops;
    feature->GetSEFs(tops);
    if (FaceListsMeetWithConvexity(tops, walls, 0)) return 0.0;
    CMfgPtrList fillets;
    feature->GetTopFilletFeatures(fillets);
    return GetMinFilletRadius(fillets, 0);
}

// Both fillet lists are gathered into one, which relies on the getters adding to it. Faces are
// added to the caller's list for blends with a nonzero support flag.
void CMfgMillingFeatureParameterizer::CollectSupportedBlendFaces(CMfgMillingFeature* feature, AQVList<int>& faces) {
    if (!feature) return;
    CMfgPtrList blends;
    feature->GetBottomFilletFeatures(blends);
    feature->GetTopFilletFeatures(blends);
    for (CMfgPtrList::POSITION pos = blends.GetHeadPosition(); pos;) {
        auto* blend = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(blends.GetNext(pos)));
        if (blend && blend->GetSupportFlag() != 0) blend->GetBlendFaces(faces);
    }
}
