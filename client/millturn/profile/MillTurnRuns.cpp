/*
 * Runs the mill-turn recognizer for one question at a time and moves its findings into a record
 * that the caller owns. The turned-region run takes its axis point from a seed face, collects and
 * prunes the faces, then analyses them; the axis-profile run is given the axis and works straight
 * from a face list. A third entry only collects connected faces to compare two seeds. The axis is
 * static state of the recognizer class that its constructor resets, so it is set after
 * construction, and these runs must not be nested.
 */
#include "millturn/profile/MillTurnRuns.h"

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MDLReport.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/FaceSurfaceParams.h"
#include "profiles/builder/ProfileBuilder.h"
#include "turning/callback/AqvTurnCallback.h"

// The entity test passes over a body that has already gone from the session. The handles are then
// made null so that no stale tag remains.
void ReleaseMillTurnRunResults(MillTurnRunResults& results) {
    DeleteQVProfile(results.segments);
    if (!results.resultBody.IsNull() && MDLIsEntity(results.resultBody.GetTag())) results.resultBody.DeleteBody();
    if (!results.profileBody.IsNull() && MDLIsEntity(results.profileBody.GetTag())) results.profileBody.DeleteBody();
    results.resultBody = QVBody();
    results.profileBody = QVBody();
    results.resultFaceMap.RemoveAll();
    results.sameSurfaceFaces.RemoveAll();
    results.newResultFaces.RemoveAll();
}

namespace {

// The surface kind and axis of a face of revolution; 0 for any other face.
int SeedAxis(const QVFace& seed, QVPosition& point, QVUnitVector& direction) {
    if (seed.IsNull()) return 0;
    // Starts at a kind the final test rejects; only 1, 3 and 6 pass. Callers use the point and
    // direction only after a 1.
    int kind = 7;
    int approximated = 0;
    double a = 0.0;
    double b = 0.0;
    GetFaceSurfaceParamsEx(MILFace(seed.GetTag()), kind, approximated, point, direction, a, b);
    return kind == 1 || kind == 3 || kind == 6 ? 1 : 0;
}

// Must run while the recognizer lives. Its destructor deletes the profile sheet, so a copy is
// handed out, but not the result body, which passes over as it is. The segments are not part of
// this step.
void HandOver(AAQVMillTurn& recognizer, MillTurnRunResults& results) {
    results.resultBody = recognizer.GetResultBody();
    recognizer.GetResultFaceMap(results.resultFaceMap);
    recognizer.GetProfileBodyCopy(results.profileBody);
    recognizer.GetSameSurfaceFaces(results.sameSurfaceFaces);
    recognizer.GetNewResultFaces(results.newResultFaces);
}

}  // namespace

int RunTurnedRegion(const QVFace& seed, const MillTurnRunOptions& options, MillTurnRunResults& results) {
    QVPosition point;
    QVUnitVector direction;
    if (!SeedAxis(seed, point, direction)) return 0;
    AAQVMillTurn recognizer;
    recognizer.SetAxisDirection(options.direction ? *options.direction : direction);
    recognizer.SetAxisPoint(point);
    // Read back from the recognizer so that the builder works with the same direction, whether
    // given or the seed's own.
    const QVUnitVector& axis = AAQVMillTurn::AxisDirection();
    ProfileBuilder builder;
    builder.SetDirection(axis.x(), axis.y(), axis.z());
    builder.SetOrigin(point);
    recognizer.SetRegionKind(options.regionKind);
    if (options.faces) recognizer.SetUseFaceList(1);
    if (options.regionValues)
        recognizer.SetRegionFlags(options.regionValues[0], options.regionValues[1], options.regionValues[2]);
    if (options.includeNeighbourFaces) recognizer.SetIncludeNeighbourFaces(options.includeNeighbourFaces);
    recognizer.SetTolerances(0, options.tolerance1, options.tolerance2);
    if (aqv_call_turn_callback(22, nullptr) == 0) return 0;
    // The face walk, the hole judging of its neighbours and the face records measure the end
    // circles of the same cone and cylinder faces: once each for the whole run. What the run makes
    // and deletes comes after the part's faces and never takes their tags.
    const ConeFaceEndRadiiMemo measureOnce;
    recognizer.CollectFaces(seed, options.faces);
    if (aqv_call_turn_callback(17, nullptr) == 0) return 0;
    recognizer.PruneFaces();
    // Only a region collected without a face list is pruned of strays.
    if (!options.faces) recognizer.PruneStrayFaces();
    const int analysed = recognizer.Analyse(builder);
    // Comes before the result is tested, so a failed analysis still yields its segments. They are
    // new objects, because the recognizer frees its own.
    recognizer.ExportProfileSegments(results.segments);
    if (aqv_call_turn_callback(26, nullptr) == 0 || !analysed) {
        // A result body that is not handed over would be left in the session with no owner.
        QVBody unclaimed = recognizer.GetResultBody();
        if (!unclaimed.IsNull() && MDLIsEntity(unclaimed.GetTag())) unclaimed.DeleteBody();
        return 0;
    }
    HandOver(recognizer, results);
    return 1;
}

// Asks none of the requests 22, 17 and 26 itself and leaves results.segments untouched. A 1 means
// the block profile was made; the result body can still be null when the revolution fails.
int RunAxisProfile(const AQVList<int>& faces, const QVUnitVector& direction, const QVPosition& point,
                   const int* regionValues, MillTurnRunResults& results) {
    AAQVMillTurn recognizer;
    recognizer.SetAxisDirection(direction);
    recognizer.SetAxisPoint(point);
    recognizer.SetRegionKind(1);
    recognizer.SetUseFaceList(1);
    if (regionValues) recognizer.SetRegionFlags(regionValues[0], regionValues[1], regionValues[2]);
    const int result = recognizer.AnalyseAlongAxisProfile(faces);
    if (result) HandOver(recognizer, results);
    return result;
}

int AreSeedFacesInSeparateRegions(const QVFace& a, const QVFace& b, const AQVList<int>* faces,
                                  const QVUnitVector* direction) {
    if (a.IsNull() || b.IsNull() || !faces) return 0;
    QVPosition point;
    QVUnitVector axis;
    if (!SeedAxis(a, point, axis)) return 0;
    AAQVMillTurn recognizer;
    recognizer.SetAxisDirection(direction ? *direction : axis);
    recognizer.SetAxisPoint(point);
    AQVList<int> connected;
    // A failed collection answers 0, the same as when both faces are connected, so 0 does not
    // prove a connection.
    if (!recognizer.CollectConnectedRegionFaces(a, *faces, connected)) return 0;
    return connected.Find(b.GetTag()) ? 0 : 1;
}
