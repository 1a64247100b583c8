#include "pockets/PocketHoleCheck.h"

#include <cmath>
#include <utility>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "holes/HoleEntryPoints.h"
#include "holes/HoleRecognizerOptions.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

int IsHoleFaceSetUncached(const McPocketRecognitionSettings& settings, const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (GetFaceSurfaceKind(QVFace(faces[i])) == 0)
            return 0;
    // Merging split faces stays on: a hole whose wall is split into halves is seeded from one half
    // and would be refused without its other half.
    HoleRecognizerOptions options;
    options.SetDepressionSense(settings.GetBodyOrientation());
    // A zero upper limit would refuse every hole and let holes pass as pockets: it means no limit.
    const double limit = settings.GetHoleUpperLimitDiameter();
    if (!(settings.GetHoleCheck() == 1 && std::fabs(limit) <= QV_RESABS))
        options.SetUpperLimitDiameter(limit);
    HoleChainBuilderOptions chainOptions;
    chainOptions.SetMinimumWrapAngle(settings.GetHoleMinimumWrapAngle());
    HoleGrowthSettings growth;
    growth.mode = 0;

    AQVList<QVHoleFeature*> holes;
    AQVList<QVHoleChain*> chains;
    aqv_stop_notify_application();
    aqv_recognize_holes_on_faces(faces, &holes, &options, &growth);
    aqv_build_hole_chains(&holes, &chains, &chainOptions);
    aqv_restart_notify_application();

    int result = 0;
    const int c = chains.GetCount();
    if (c == 1) {
        AQVList<QVHoleFeature*>& chainHoles = chains[0]->GetHoles();
        QVHoleFeature* first = chainHoles.GetCount() > 0 ? chainHoles[0] : nullptr;
        result = first && first->GetFaces().GetCount() == faces.GetCount() ? 1 : 0;
    } else if (c >= 2) {
        int held = 0;
        for (int i = 0; i < c; ++i)
            held += chains[i]->GetHoles().GetCount();
        result = held == holes.GetCount() ? 1 : 0;
    }
    aqv_delete_hole_chains(chains);
    aqv_delete_hole_features(holes);
    return result;
}

} // namespace

int IsHoleFaceSet(const McPocketRecognitionSettings& settings, const AQVList<int>& faces) {
    // The through recognizers ask about the same walls again for another clue of the same loop of
    // walls, and each answer runs the hole recognizer: in a run, the answer for a set of the part's
    // faces is kept (the test reads only the faces and the settings, and leaves no hole attributes
    // behind).
    McPocketRunCache* cache = McPocketRunCache::Active();
    bool keep = cache != nullptr && faces.GetCount() > 0;
    for (int i = 0; keep && i < faces.GetCount(); ++i)
        keep = cache->OwnsFace(faces[i]);
    if (!keep)
        return IsHoleFaceSetUncached(settings, faces);
    std::vector<int> tags;
    for (int i = 0; i < faces.GetCount(); ++i)
        tags.push_back(faces[i]);
    std::pair<std::vector<int>, std::vector<double>> key(
        std::move(tags), std::vector<double>{static_cast<double>(settings.GetBodyOrientation()),
                                             settings.GetHoleUpperLimitDiameter(),
                                             static_cast<double>(settings.GetHoleCheck()),
                                             settings.GetHoleMinimumWrapAngle()});
    const auto known = cache->holeFaceSets.find(key);
    if (known != cache->holeFaceSets.end())
        return known->second;
    const int result = IsHoleFaceSetUncached(settings, faces);
    cache->holeFaceSets.emplace(std::move(key), result);
    return result;
}
