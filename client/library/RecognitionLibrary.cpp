#include "library/RecognitionLibrary.h"

#include "SweepFeature/SweepMapperRegistration.h"
#include "genmill/mapping/GenericMillingMapperRegistration.h"
#include "genmill/structural/StructuralMapperRegistration.h"
#include "holes/grooves/BlockProfileHoleFaces.h"
#include "holes/mapping/HoleMapperRegistration.h"
#include "ffeature/control/extract/FeatureExtraction.h"
#include "kerdepen/SOLID/FeatureSolid.h"
#include "kerdepen/SOLID/Sheet/McSheetDeleteFaceSolver.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "millturn/grooves/port/GrooveRecogniserPort.h"
#include "parameterizers/MillingParameterizerRegistration.h"
#include "patterns/PatternMapperRegistration.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/mapping/PocketMapperRegistration.h"
#include "pockets/profiler/McPocketSecondGenerationRoad.h"
#include "pockets/through/McThroughPocketRecognizer.h"
#include "process/GroupingMapperRegistration.h"
#include "turning/callback/AqvTurnCallback.h"

void StartRecognitionLibrary() {
    // The family mappers the automatic, local and interactive processes plan.
    RegisterHoleMappers();
    // The outer block profile of a turned part leaves out the faces of its holes from the first run
    // on: set here once, and not by the first hole mapper, so that turn regions made before any
    // hole run and those made after it come from the same block profile.
    InstallBlockProfileHoleFaceFinder();
    // The structural feature mapper with the core pocket and machining-volume mappers.
    RegisterStructuralFeatureMappers();
    RegisterPatternMappers();
    RegisterGenericMillingMappers();
    RegisterSweepMappers();
    // The pocket mapper and the pocket recognizer stages it runs.
    RegisterPocketMappers();
    RegisterMcThroughPocketRecognizers();
    RegisterMcBlindPocketRecognizer();
    RegisterMcPocketSecondGenerationRoad();
    // The pocket sheet model's mergers in solver mode take sheet features out of the body through
    // the face-deletion solver.
    RegisterSheetDeleteFaceSolver();
    // The feature extraction splits chain features into their segments through the break chain.
    SetAffChainBreaker(&BreakAffChain);
    // The milling feature getters (edge contours, smallest fillet radii) reach the parameterizer.
    RegisterMillingParameterizer();
    // The feature grouper reaches the recognizers above it through its mapper factory.
    RegisterGroupingMapper();
    // The turn recognizers ask for the named groove templates through the turn callback module,
    // which stands below groove recognition.
    SetGrooveTemplateSource(&aaqv::aqv_groove_template_library);
    // The region worker of turn feature mapping makes its groove recognizers through the port of
    // the turn callback module.
    RegisterGrooveRecogniser();
}
