// The profiler's entries outside a pipeline run.
#include "pockets/profiler/McPocketProfileEntries.h"

#include "geometry/QVTolerance.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

namespace {

McPocketRecognitionSettings SettingsCopy(const McPocketRecognitionSettings* settings) {
    return settings ? McPocketRecognitionSettings(*settings) : McPocketRecognitionSettings();
}

// Switch 3 carries the body orientation while the profiler runs and is 1 after, also after a throw.
struct OrientationScope {
    explicit OrientationScope(const McPocketRecognitionSettings& settings) {
        SetQVGlobalMode(3, settings.GetBodyOrientation());
    }
    ~OrientationScope() { SetQVGlobalMode(3, 1); }
};

} // namespace

QVOutcome aqv_mcpocket_profile_features(int* body, AQVList<QVMcPocketFeature*>& features,
                                        const McPocketRecognitionSettings* given) {
    const McPocketRecognitionSettings settings = SettingsCopy(given);
    try {
        OrientationScope orientation(settings);
        McPocketProfiler profiler(settings);
        const int tag = body ? *body : 0;
        // The profile is made as in a cluster run; the registrations go to a sheet model of the
        // call's own, which no later step reads.
        McPocketSheetModel model;
        for (int i = 0; i < features.GetCount(); ++i)
            if (features[i])
                profiler.MakeLocalProfile(features[i], tag, &model);
    } catch (...) {
        return QVOutcome(McPocketErrorCode(MCPOCKET_ERROR_exception));
    }
    return QVOutcome();
}

QVOutcome aqv_mcpocket_local_profile(int* body, QVMcPocketCluster* cluster, McPocketClusterInfo** info,
                                     const McPocketRecognitionSettings* given) {
    const McPocketRecognitionSettings settings = SettingsCopy(given);
    try {
        McPocketProfiler profiler(settings);
        profiler.ProfileSingleCluster(body, cluster, info);
    } catch (...) {
        return QVOutcome(McPocketErrorCode(MCPOCKET_ERROR_exception));
    }
    return QVOutcome();
}

QVOutcome aqv_mcpocket_final_profile(QVMcPocketCluster* cluster, QVUtilSheetFeature* sheet,
                                     McPocketClusterInfo* info, const McPocketRecognitionSettings* given) {
    const McPocketRecognitionSettings settings = SettingsCopy(given);
    try {
        OrientationScope orientation(settings);
        McPocketProfiler profiler(settings);
        profiler.ComputeFinalProfile(cluster, sheet, info);
    } catch (...) {
        return QVOutcome(McPocketErrorCode(MCPOCKET_ERROR_exception));
    }
    return QVOutcome();
}
