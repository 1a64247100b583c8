// Hand-built hole features for the chain builder's tests: holes on one axis described by their end
// centres, radii, end types and face tags, with a pool that frees holes and chains at the end of a
// test, and a recorder of the hole events that the steps send.
#pragma once

#include <initializer_list>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "containers/AQVList.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVPosition.h"

namespace chaintest {

struct HoleLayout {
    QVPosition end1;  // far end: the axis points from end2 towards end1
    QVPosition end2;
    double r1 = 1.0;
    double r2 = 1.0;
    int end1Type = 1;
    int end2Type = 2;
    int volumeType = 1;
    int shape = 1;
    int partial = 0;
    double wrapAngle = 6.283185307179586;
    std::vector<int> faces;
    std::vector<int> end1Faces;
    std::vector<int> end2Faces;
    std::vector<int> end1BottomFaces;
    std::vector<int> end2BottomFaces;
};

AQVList<int> Tags(const std::vector<int>& tags);

// Owns every hole and chain it hands out or adopts, and deletes them when it goes; holes and
// chains that a step deleted must be forgotten first.
class Pool {
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool();

    QVHoleFeature* Hole(const HoleLayout& layout);
    // A chain holding the holes in order, each pointing at it, its direction from the first hole.
    QVHoleChain* Chain(std::initializer_list<QVHoleFeature*> holes);
    void Adopt(QVHoleChain* chain);
    void Adopt(const AQVList<QVHoleChain*>& chains);
    void Forget(QVHoleFeature* hole);
    void ForgetChain(QVHoleChain* chain);

private:
    std::vector<QVHoleFeature*> m_holes;
    std::vector<QVHoleChain*> m_chains;
};

// A hole along z between z = zLow and z = zHigh, with end 1 at zHigh.
HoleLayout AlongZ(double zLow, double zHigh, double radius);

AQVList<QVHoleFeature*> HoleList(std::initializer_list<QVHoleFeature*> holes);

// The z component of a chain's direction.
double DirZ(QVHoleChain* chain);

// Records the event index of every hole event and the chain-count payloads; answers 0 (stop) to
// the n-th event of a chosen index.
class EventRecorder : public CQVCallBackFunc {
public:
    EventRecorder();
    ~EventRecorder() override;
    int OnNotify(QVCallBackRecord* record) override;
    void StopAt(int index, int occurrence = 1) {
        m_stopIndex = index;
        m_stopOccurrence = occurrence;
    }
    int Count(int index) const;

    std::vector<int> indices;
    std::vector<int> counts;  // payloads of the events that carry a count

private:
    int m_stopIndex = -1;
    int m_stopOccurrence = 1;
};

}  // namespace chaintest
