// The three ways the groove recognizer of a turned region drives the mill-turn profile recognizer:
// the turned-region run from a seed face, the axis-profile run over a face list, and the test whether
// two candidate seed faces lie in one connected region.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "millturn/profile/AAQVMillTurn.h"

// What a run hands back; the receiver owns all of it (ReleaseMillTurnRunResults frees it).
struct MillTurnRunResults {
    // A copy of every profile segment, also when the run ends without a result.
    MillTurnSegmentList segments;
    QVBody resultBody;
    // Result-body face to the model face whose section produced it.
    AQVOrderedMap<int, int> resultFaceMap;
    // A copy of the planar profile sheet.
    QVBody profileBody;
    AQVOrderedMap<int, AQVList<int>> sameSurfaceFaces;
    // Result-body faces that stand for no model face (closing lines of the profile).
    AQVList<int> newResultFaces;
};

// Deletes the segments and both bodies and empties the record.
void ReleaseMillTurnRunResults(MillTurnRunResults& results);

struct MillTurnRunOptions {
    // Null: the seed's own axis direction.
    const QVUnitVector* direction = nullptr;
    // Null: no face list; the region is collected over the whole body.
    const AQVList<int>* faces = nullptr;
    int regionKind = 0;
    // The three region values (reverse axial order, value 2, order by end distance), when given.
    const int* regionValues = nullptr;
    int includeNeighbourFaces = 0;
    double tolerance1 = 0.002;
    double tolerance2 = 0.001;
};

// The turned-region run: 1 with the results filled, 0 when the seed is no face of revolution (then
// nothing is built), a step fails or the turn callback refuses one of its stages (requests 22, 17,
// 26 here, and those of the steps). The profile segments are handed back whatever the analysis
// gave, unless the run stopped before it.
int RunTurnedRegion(const QVFace& seed, const MillTurnRunOptions& options, MillTurnRunResults& results);
// The axis-profile run over the faces about the axis: 1 with the results filled when the block
// profile could be made.
int RunAxisProfile(const AQVList<int>& faces, const QVUnitVector& direction, const QVPosition& point,
                   const int* regionValues, MillTurnRunResults& results);
// 1 when the region connected to face a within the list holds at least two faces and not face b; 0
// when a or b is null, no list is given, or a is no face of revolution.
int AreSeedFacesInSeparateRegions(const QVFace& a, const QVFace& b, const AQVList<int>* faces,
                                  const QVUnitVector* direction);
