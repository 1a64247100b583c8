#include "turning/TurnRegionFeatureFilter.h"

#include "featuremodel/CMfgFeature.h"
#include "process/MillTurnFeatureInfo.h"

namespace {

// Interpretation chains are short; the bound only guards against a cycle.
constexpr int kMaxChainLength = 100000;

}  // namespace

int TurnRegionFeatureFilter::ReadMillTurnCodes(CMfgFeature* const* feature, int* first, int* second, int* flag) {
    if (!feature || !*feature) return 0;
    auto* info = dynamic_cast<CMfgMillTurnFeatureInfo*>((*feature)->GetFeatureInfo());
    if (!info) return 0;
    if (first) *first = info->GetAxisRelation();
    if (second) *second = info->GetParentKind();
    if (flag) *flag = info->GetBossOnAxis();
    return 1;
}

int TurnRegionFeatureFilter::IsKeptForKind3(CMfgFeature* const* feature) {
    if (!feature || !*feature) return 0;
    int first = 0, second = 0, flag = 0;
    ReadMillTurnCodes(feature, &first, &second, &flag);
    if (flag) return 1;
    if (first == 2 && second == 1) return 1;
    return first == 3 && (*feature)->GetCategory() == 0 ? 1 : 0;
}

int TurnRegionFeatureFilter::IsKeptForKind4Extra(CMfgFeature* const* feature) {
    int first = 0;
    ReadMillTurnCodes(feature, &first, nullptr, nullptr);
    return first != 5 ? 1 : 0;
}

int TurnRegionFeatureFilter::IsFeatureKeptForRegion(CMfgFeature* const* feature, const int* kind) {
    if (!feature || !*feature) return 0;
    const int k = kind ? *kind : 0;
    if (k == 1) return 0;
    if (k == 3) return IsKeptForKind3(feature);
    if (k == 4) return IsKeptForKind3(feature) || IsKeptForKind4Extra(feature) ? 1 : 0;
    return 1;
}

int TurnRegionFeatureFilter::IsChainKeptForRegion(CMfgFeature** feature, const int* kind) {
    if (!feature) return 0;
    for (int step = 0; *feature && step < kMaxChainLength; ++step) {
        if (IsFeatureKeptForRegion(feature, kind)) return 1;
        (*feature)->GetNextFeature(*feature);
    }
    *feature = nullptr;
    return 0;
}
