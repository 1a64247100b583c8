/*
 * Applies a scale factor to features reached by walking islands and chains of next features. Each
 * public function builds one set of visited features and hands it down through the Into helpers,
 * so the set lasts for a single call and a second call scales the same features again. The walks
 * may overlap freely, because the parameters are changed in ScaleOnce alone and it consults the
 * set first.
 */
#include "featuremodel/CMfgFeatureScaling.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVTolerance.h"

namespace {

using Scaled = std::unordered_set<CMfgFeature*>;

// ScaleParameters takes no argument, so the factor is stored on the feature before it runs.
void ScaleOnce(CMfgFeature* feature, double factor, Scaled& done) {
    if (!feature || !done.insert(feature).second) return;
    feature->SetScaleFactor(factor);
    feature->ScaleParameters();
}

// The chain behind the feature (the feature excluded), each member once; a chain that runs back
// into itself ends where it meets a member again.
std::vector<CMfgFeature*> Successors(CMfgFeature* feature) {
    std::vector<CMfgFeature*> chain;
    // The start counts as walked, so a chain A, B, A yields just B.
    std::unordered_set<CMfgFeature*> walked{feature};
    CMfgFeature* next = nullptr;
    if (feature) feature->GetNextFeature(next);
    while (next && walked.insert(next).second) {
        chain.push_back(next);
        CMfgFeature* after = nullptr;
        next->GetNextFeature(after);
        next = after;
    }
    return chain;
}

int HasIslands(CMfgFeature* feature) {
    const int type = feature ? feature->GetType() : 0;
    return type == 4 || type == 5 || type == 6 || type == 8;
}

void ScaleIslandsAndSuccessorsInto(CMfgFeature* feature, double factor, Scaled& done) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (milling) {
        CMfgPtrList islands;
        milling->GetIslands(islands);
        for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
            auto* island = static_cast<CMfgFeature*>(islands.GetNext(pos));
            if (!island) continue;
            ScaleOnce(island, factor, done);
            for (CMfgFeature* member : Successors(island)) ScaleOnce(member, factor, done);
        }
    }
    // The feature's own chain is walked even when the cast above failed and there were no islands
    // to visit.
    for (CMfgFeature* member : Successors(feature)) ScaleOnce(member, factor, done);
}

void ScaleFeatureInto(CMfgFeature* feature, double factor, Scaled& done) {
    if (!feature) return;
    ScaleOnce(feature, factor, done);
    if (HasIslands(feature)) ScaleIslandsAndSuccessorsInto(feature, factor, done);
}

}  // namespace

void ScaleFeature(CMfgFeature** feature, double factor) {
    if (!feature || !*feature) return;
    Scaled done;
    ScaleFeatureInto(*feature, factor, done);
}

void ScaleIslandsAndSuccessors(CMfgFeature* feature, double factor) {
    if (!feature) return;
    // Seeding the set with the feature keeps it unscaled even when an island or a chain leads back
    // to it.
    Scaled done{feature};
    ScaleIslandsAndSuccessorsInto(feature, factor, done);
}

void ScaleFeatures(CMfgPtrList& features, double factor) {
    if (std::fabs(factor) < QV_RESABS || std::fabs(factor - 1.0) < QV_RESABS) return;
    Scaled done;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        ScaleFeatureInto(feature, factor, done);
        // Successors go through ScaleFeatureInto, so their islands are reached too. With A and its
        // successor B both listed, B is scaled during A's turn and skipped in its own.
        for (CMfgFeature* member : Successors(feature)) ScaleFeatureInto(member, factor, done);
    }
}
