#include "pockets/PocketHoleCheck.h"

#include <cmath>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "holes/HoleEntryPoints.h"
#include "holes/HoleRecognizerOptions.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionSettings.h"

int IsHoleFaceSet(const McPocketRecognitionSettings& settings, const AQVList<int>& faces) {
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
