// Hole records built by hand over the faces of a fixture part: the hole segments that a recognizer
// would give for faces of revolution about a known axis, chained and layered as the chain builder
// would, so that the coaxial, suppression and groove steps can be tested on real kernel bodies.
#pragma once

#include <vector>

#include "containers/AQVList.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "holes/chains/QVHoleLayer.h"

namespace handchains {

// The fixtures' lengths are in metres: one mm.
constexpr double kMm = 0.001;
inline const QVUnitVector kUp(0.0, 0.0, 1.0);
inline const QVUnitVector kDown(0.0, 0.0, -1.0);

// Faces of the body whose boundary points all lie at the radius from the axis line and that reach
// along the axis (walls of that radius).
std::vector<int> FacesAtRadius(int body, const QVPosition& point, const QVUnitVector& axis, double radius);
// Faces of the body whose boundary points all lie at the axial position t (along axis from point).
std::vector<int> FacesAtHeight(int body, const QVPosition& point, const QVUnitVector& axis, double t);

struct HandHole {
    int face = 0;             // the segment's own face
    int end1Type = 2, end2Type = 2;
    int end1Bottom = 0, end2Bottom = 0;  // 1: the faces across that end close it (bottom faces)
    int shape = 1;
};

// Owns what it makes: holes, chains and layers are deleted with it.
class HandModel {
public:
    HandModel() = default;
    HandModel(const HandModel&) = delete;
    HandModel& operator=(const HandModel&) = delete;
    ~HandModel();

    // One segment of the face about the axis (point, axis); its axis points from end 2 to end 1
    // along `axis`, its ends are the face's extreme boundaries along it.
    QVHoleFeature* Hole(const HandHole& spec, const QVPosition& point, const QVUnitVector& axis);
    // A chain of the holes in chain order (their axes its direction), with the given type.
    QVHoleChain* Chain(const std::vector<QVHoleFeature*>& holes, int chainType, int volumeType = 1);
    // A chain that only has a place on an axis: origin, far end, type and volume type, no holes.
    QVHoleChain* BareChain(const QVPosition& origin, const QVPosition& axisEnd, int chainType, int volumeType = 1);
    QVHoleLayer* Layer(const std::vector<QVHoleChain*>& chains);
    // Records that the holes of `from` end on the holes of `on`.
    static void EndsOn(QVHoleFeature* from, QVHoleFeature* on);
    // Forgets a chain that a step deleted.
    void Forget(QVHoleChain* chain);

    AQVList<QVHoleFeature*> holes;
    AQVList<QVHoleChain*> chains;
    AQVList<QVHoleLayer*> layers;
};

// The body's face tags in the body's order.
std::vector<int> BodyFaces(int body);
// 1 when the kernel's full check finds no fault in the body.
int BodyIsValid(int body);

}  // namespace handchains
