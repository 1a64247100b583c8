#include "featuremodel/CMfgFeatureScaling.h"

#include <cmath>
#include <unordered_set>

#include "featuremodel/CMfgFeature.h"
#include "geometry/QVTolerance.h"

namespace {

void ScaleOnce(CMfgFeature* feature, double factor, std::unordered_set<CMfgFeature*>& done) {
    if (!feature || !done.insert(feature).second) return;
    feature->SetScaleFactor(factor);
    feature->ScaleParameters();
}

// The feature and its chain successors, each once; a chain that runs back into itself ends there.
void ScaleChain(CMfgFeature* feature, double factor, std::unordered_set<CMfgFeature*>& done) {
    std::unordered_set<CMfgFeature*> walked;
    for (CMfgFeature* f = feature; f && walked.insert(f).second;) {
        ScaleOnce(f, factor, done);
        CMfgFeature* next = nullptr;
        f->GetNextFeature(next);
        f = next;
    }
}

}  // namespace

void ScaleFeature(CMfgFeature** feature, double factor) {
    if (!feature || !*feature) return;
    std::unordered_set<CMfgFeature*> done;
    ScaleOnce(*feature, factor, done);
}

void ScaleIslandsAndSuccessors(CMfgFeature* feature, double factor) {
    if (!feature) return;
    std::unordered_set<CMfgFeature*> done{feature};
    ScaleChain(feature, factor, done);
}

void ScaleFeatures(CMfgPtrList& features, double factor) {
    if (std::fabs(factor) < QV_RESABS || std::fabs(factor - 1.0) < QV_RESABS) return;
    std::unordered_set<CMfgFeature*> done;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        ScaleChain(feature, factor, done);
    }
}
