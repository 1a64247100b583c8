// Whether a face set is one swept segment, and the profile of a swept face set at a plane.
#include "SweepFeature/WQCSweepRecognizer.h"

#include "SweepFeature/SweepRecognizerSupport.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "modelutil/paramplane/LoopClassification.h"
#include "parameterizers/QVSweepParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"

using namespace sweep_detail;

int WQCSweepRecognizer::AnalyseSweptFaces(const AQVList<int>& faces, QVEdge* guide, QVUnitVector* direction,
                                          double* taper) {
    if (faces.GetCount() == 0) return 0;
    // For a single face with one outer loop, a co-edge pair on the face decides. Direction and
    // taper are not written on this path, so callers must initialise them.
    if (faces.GetCount() == 1 && CountFaceOuterLoops(QVFace(faces[0])) == 1)
        return HasCoEdgePairOnOneSurface(QVFace(faces[0]), guide);

    QVUtilPocketFeature carrier;
    AQVList<int> walls = faces;
    carrier.SetWalls(walls);
    SweepRecognitionOptions options;
    options.SetSweepTolerance(settings.tolerance);
    options.SetSweepVolumeType(1);
    QVSweepParameterizer parameterizer(options);
    QVEdge chosen;
    const int result = parameterizer.FindSweepEdge(&carrier, chosen, taper, direction, 0);
    // Two planar walls are reported without taper, whatever angle the search produced.
    if (faces.GetCount() == 2 && taper && IsPlanar(faces[0]) && IsPlanar(faces[1])) *taper = 0.0;
    // Written even when the search fails, so the guide may be used only after a nonzero result.
    if (guide) *guide = chosen;
    return result;
}

int WQCSweepRecognizer::GetProfileBody(const AQVList<int>& faces, const QVPosition& point, const QVVector& normal,
                                       QVBody& body) {
    if (faces.GetCount() == 0) return 0;
    QVUtilPocketFeature carrier;
    AQVList<int> walls = faces;
    carrier.SetWalls(walls);
    // Decides how the profile is closed. A closed ring needs nothing more, and a lone open face
    // has its own builder. Several open faces need closing faces set as side faces before the
    // build, and without them no profile is made. The flag is also handed to the parameterizer by
    // address.
    int ring = IsClosedRingFaceSet(faces);
    if (ring == 0 && faces.GetCount() == 1) return GetSingleFaceProfileBody(QVFace(faces[0]), point, normal, body);
    if (ring == 0) {
        AQVList<int> closing;
        if (!FindProfileClosingFace(faces, closing)) return 0;
        carrier.SetSideFaces(closing);
    }
    QVSweepParameterizer parameterizer;
    // A build that reports success without a body made no profile.
    return parameterizer.BuildSweepProfile(&carrier, point, normal, body, &ring) == 1 && !body.IsNull() ? 1 : 0;
}
