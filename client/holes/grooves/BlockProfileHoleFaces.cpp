// The hole faces that the outer block profile of a turned part leaves out: the holes recognized
// among its faces (partial holes with interactions, holes with protrusions and spherical holes
// included, bosses left out), handed to the axis profile builder through its hole-face hook.
#include "holes/grooves/BlockProfileHoleFaces.h"

#include "featuremodel/QVHoleRecords.h"
#include "holes/HoleEntryPoints.h"
#include "holes/HoleRecognizerOptions.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "profiles/QVFaceUtil.h"

int FindBlockProfileHoleFaces(const AQVList<int>& faces, AQVList<int>& excluded) {
    HoleRecognizerOptions options;
    options.SetRecognizeBoss(0);
    options.SetRecognizePartialBoss(0);
    options.SetRecognizePartialHoleWithInteraction(1);
    options.SetRecognizeHoleWithProtrusion(1);
    options.SetRecognizeSphericalHole(1);
    AQVList<QVHoleFeature*> holes;
    const QVOutcome status = aqv_recognize_holes_on_faces(faces, &holes, &options, nullptr);
    if (aqv_status_ok(status)) {
        for (int i = 0; i < holes.GetCount(); ++i) {
            AQVList<int> holeFaces;
            if (holes[i])
                holes[i]->GetAllFaces(holeFaces, 1);
            excluded.AddAllUnique(holeFaces);
        }
    }
    if (holes.GetCount() > 0)
        aqv_delete_hole_features(holes);
    aqv_clear_entity_list_cache();
    return 1;
}

void InstallBlockProfileHoleFaceFinder() {
    SetBlockProfileHoleFaceFinder(&FindBlockProfileHoleFaces);
}
